/*
 * Tests request parsing, the host name, body reading and the rules for response bodies, all over
 * real sockets. The parse table runs twice, once with the whole input waiting and once byte by
 * byte, so the result cannot depend on how the data arrives. Body tests parse first and then call
 * readBody(), which relies on the framing headers found by the parse. Other tests check the size
 * limits from both sides and end a waiting call from a second thread, either through the socket
 * itself or through the listener it is attached to.
 */
#include "httpd/httpdrequest.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "httpd/httpd.h"
#include "httpd/httpdfifo.h"
#include "httpd/httpdtcpsocket.h"
#include "tests/httpd/httpdtestsupport.h"

namespace {

struct ParseCase {
    const char* name;
    std::string input;
    bool ok;
    std::string method, path, query;  // query "-" = none
    uint16_t version;
    // hasVersion tells whether a version word was present, not whether it was understood.
    // "FOO/1.0" gives version 0x90 with hasVersion true, so headers are still read, while "GET /x"
    // gives 0x90 with false and reads none. Both close the connection.
    bool hasVersion, close;
    std::vector<std::pair<std::string, std::string>> headers;
};

// In a failing row only the input and ok are compared; the other columns are fillers, because
// expectParsed() stops after checking that no method was set.
const ParseCase kParseCases[] = {
    {"path_and_query", "GET /a?x=1 HTTP/1.1\r\n\r\n", true, "GET", "/a", "x=1", 0x101, true, false, {}},
    {"http10_closes", "GET /a HTTP/1.0\r\n\r\n", true, "GET", "/a", "-", 0x100, true, true, {}},
    {"http10_keep_alive_any_case", "GET /a HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true, "GET", "/a",
     "-", 0x100, true, false, {{"Connection", "Keep-Alive"}}},
    {"close_token_in_list", "GET /a HTTP/1.1\r\nConnection: foo, close\r\n\r\n", true, "GET", "/a", "-",
     0x101, true, true, {{"Connection", "foo, close"}}},
    {"keep_is_not_keep_alive", "GET /a HTTP/1.0\r\nConnection: keep\r\n\r\n", true, "GET", "/a", "-", 0x100,
     true, true, {{"Connection", "keep"}}},
    {"first_connection_header_decides",
     "GET /a HTTP/1.0\r\nconnection: keep-alive\r\nConnection: close\r\n\r\n", true, "GET", "/a", "-", 0x100,
     true, false, {{"connection", "keep-alive"}, {"Connection", "close"}}},
    // A folded line reads as the unfolded one: "chun" and " ked" must not join into "chunked".
    {"continuation_joins_with_a_space", "GET / HTTP/1.1\r\nX-A: 1\r\n 2\r\n\r\n", true, "GET", "/", "-", 0x101,
     true, false, {{"X-A", "1 2"}}},
    // The value is what follows the colon, as every other peer reads it.
    {"no_space_after_colon", "GET / HTTP/1.1\r\nHost:example\r\n\r\n", true, "GET", "/", "-", 0x101, true,
     false, {{"Host", "example"}}},
    {"value_white_space_trimmed", "GET / HTTP/1.1\r\nX-B: \t  v \t\r\nX-C:a:b c\r\n\r\n", true, "GET", "/", "-",
     0x101, true, false, {{"X-B", "v"}, {"X-C", "a:b c"}}},
    {"bare_lf_lines", "GET / HTTP/1.1\nX-C: 3\n\n", true, "GET", "/", "-", 0x101, true, false, {{"X-C", "3"}}},
    {"leading_space_and_runs", "  PUT   /p   HTTP/1.1 trailing words\r\n\r\n", true, "PUT", "/p", "-",
     0x101, true, false, {}},
    {"absolute_target", "GET http://myhost:4003/x-nmos HTTP/1.1\r\n\r\n", true, "GET", "/x-nmos", "-",
     0x101, true, false, {}},
    {"scheme_without_path_stays", "GET http://myhost HTTP/1.1\r\n\r\n", true, "GET", "http://myhost", "-",
     0x101, true, false, {}},
    {"odd_version_word", "GET / FOO/1.0\r\n\r\n", true, "GET", "/", "-", 0x90, true, true, {}},
    {"version_numbers", "GET / http/2.7\r\n\r\n", true, "GET", "/", "-", 0x207, true, false, {}},
    {"http09_reads_no_headers", "GET /x\r\n", true, "GET", "/x", "-", 0x90, false, true, {}},
    {"method_only", "GET\r\n", true, "GET", "", "-", 0x90, false, true, {}},
    {"empty_first_line", "\r\nGET / HTTP/1.1\r\n\r\n", false, "", "", "-", 0, false, true, {}},
    {"continuation_first", "GET / HTTP/1.1\r\n X: 1\r\n\r\n", false, "", "", "-", 0, false, true, {}},
    {"peer_closes_in_headers", "GET / HTTP/1.1\r\nX: 1\r\n", false, "", "", "-", 0, false, true, {}},
};

class RequestParse : public ::testing::TestWithParam<ParseCase> {
protected:
    // Every case ends by its last byte or the peer's end, never by the budget:
    // a loaded machine may stretch the trickle's gaps far past 1 ms.
    void SetUp() override { HttpdRequest::setLineTimeoutsForTest(30000, 30000); }
    // The setter is static and its values outlast a single request, so later tests must not
    // inherit the long limits.
    void TearDown() override { HttpdRequest::setLineTimeoutsForTest(0, 0); }
};

// ASSERT macros leave only the function they stand in and need it to return void. Here the helper
// is the last step of its callers, so nothing runs on after a failed assertion.
void expectParsed(const ParseCase& tc, HttpdRequest& r, bool ok)
{
    ASSERT_EQ(tc.ok, ok);
    if (!ok) {
        // A null method is how a request shows that it holds no parsed result.
        EXPECT_EQ(nullptr, r.method);
        return;
    }
    EXPECT_STREQ(tc.method.c_str(), r.method);
    EXPECT_STREQ(tc.path.c_str(), r.path);
    if (tc.query == "-")
        EXPECT_EQ(nullptr, r.query);
    else
        EXPECT_STREQ(tc.query.c_str(), r.query);
    EXPECT_EQ(tc.version, r.version);
    EXPECT_EQ(tc.hasVersion, r.hasVersion());
    EXPECT_EQ(tc.close, r.close());
    // Must stop the helper on a mismatch, or the loop below could index past the headers that were
    // parsed.
    ASSERT_EQ(tc.headers.size(), r.headerCount);
    for (size_t i = 0; i < tc.headers.size(); ++i) {
        EXPECT_EQ(tc.headers[i].first, r.headers[i].name);
        EXPECT_EQ(tc.headers[i].second, r.headers[i].value);
    }
}

TEST_P(RequestParse, AllAtOnce)
{
    SocketPair pair;
    pair.send(GetParam().input);
    pair.closePeer();
    HttpdRequest r;
    expectParsed(GetParam(), r, r.parse(pair.socket, 0, nullptr));
}

// Splits every CR LF pair, folded line and header name between reads, which shows up any step that
// assumes a whole line is there at once.
TEST_P(RequestParse, OneByteAtATime)
{
    SocketPair pair;
    pair.trickle(GetParam().input, 1, true);
    HttpdRequest r;
    bool ok = r.parse(pair.socket, 0, nullptr);
    expectParsed(GetParam(), r, ok);
}

INSTANTIATE_TEST_SUITE_P(Httpd, RequestParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// A line over the limit has to fail the parse and set lineTooLong(). Handing it on in pieces would
// let its tail be read as another header or request.
TEST(RequestParseLimits, LongLinesAreRefusedNotSplit)
{
    struct Case {
        const char* name;
        std::string input;
    } cases[] = {
        {"request_line", "GET /" + std::string(1100, 'a') + " HTTP/1.1\r\n\r\n"},
        {"header_line", "GET / HTTP/1.1\r\nX: " + std::string(1100, 'b') + "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SocketPair pair;
        pair.send(c.input);
        HttpdRequest r;
        EXPECT_FALSE(r.parse(pair.socket, 0, nullptr));
        EXPECT_TRUE(r.lineTooLong());
    }
    // 1022 bytes and CR LF fill the buffer exactly once the LF arrives: accepted.
    SocketPair pair;
    std::string line = "GET /" + std::string(1022 - 14, 'c') + " HTTP/1.1";
    ASSERT_EQ(1022u, line.size());
    pair.send(line + "\n\r\n");
    HttpdRequest r;
    EXPECT_TRUE(r.parse(pair.socket, 0, nullptr));
    EXPECT_FALSE(r.lineTooLong());
}

// Names run from H0 to H47 in the accepted case. Looking up "h47" shows that the last slot is
// usable and that names are compared without regard to case.
TEST(RequestParseLimits, FortyEightHeadersButNotFortyNine)
{
    for (int count : {48, 49}) {
        SCOPED_TRACE(count);
        std::string input = "GET / HTTP/1.1\r\n";
        for (int i = 0; i < count; ++i)
            input += "H" + std::to_string(i) + ": " + std::to_string(i) + "\r\n";
        SocketPair pair;
        pair.send(input + "\r\n");
        HttpdRequest r;
        bool ok = r.parse(pair.socket, 0, nullptr);
        EXPECT_EQ(count == 48, ok);
        if (ok) {
            EXPECT_EQ(48u, r.headerCount);
            EXPECT_STREQ("47", r.header("h47"));
        }
    }
}

TEST(RequestParseLimits, KickAndStopEndAWaitingParse)
{
    HttpdTcpSocket listener;
    static const char* const kOptions[] = {"bind:127.0.0.1", nullptr};
    ASSERT_TRUE(listener.open());
    // Port 0 lets the system choose a free port. No client connects; the listener is needed only
    // as the source of the stop signal.
    ASSERT_TRUE(listener.listen(0, kOptions));
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "kick");
        int fds[2];
        ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
        HttpdTcpSocket socket;
        // Attaching to the listener is what lets its signalStop() reach a wait on this socket.
        ASSERT_TRUE(socket.attach(&listener, fds[0]));
        std::thread signaller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (stop)
                listener.signalStop();
            else
                socket.signalAbort();
        });
        HttpdRequest r;
        auto start = std::chrono::steady_clock::now();
        // Nothing is sent and the peer end stays open, so within the 2 seconds allowed below only
        // the signal can end this call.
        EXPECT_FALSE(r.parse(&socket, 0, nullptr));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        // The thread uses the socket and the flag by reference, so it has to finish before this
        // pass of the loop ends.
        signaller.join();
        ::close(fds[1]);
    }
}

// The name comes from the Host header, the absolute target or the server, depending on what the
// request offers. The server's port is added when the name has none, except for port 80, which is
// the default for http and can be left out.
TEST(RequestHost, FromHostHeaderAbsoluteTargetOrServerName)
{
    struct Case {
        const char* name;
        int port;
        std::string input;
        const char* want;
    } cases[] = {
        {"header_gets_port", 4003, "GET / HTTP/1.1\r\nHost: a.b\r\n\r\n", "a.b:4003"},
        {"header_with_port_kept", 4003, "GET / HTTP/1.1\r\nHost: a.b:99\r\n\r\n", "a.b:99"},
        {"port_80_not_added", 80, "GET / HTTP/1.1\r\nHost: a.b\r\n\r\n", "a.b"},
        {"absolute_target", 4003, "GET http://myhost:4003/x-nmos HTTP/1.1\r\n\r\n", "myhost:4003"},
        {"server_name", 4003, "GET / HTTP/1.1\r\n\r\n", "node:4003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Httpd server("node", c.port);
        SocketPair pair;
        pair.send(c.input);
        HttpdRequest r;
        ASSERT_TRUE(r.parse(pair.socket, 0, &server));
        EXPECT_STREQ(c.want, r.host());
    }
}

struct BodyCase {
    const char* name;
    std::string input;  // request and what follows it
    // Upper limit of the fifo that receives the body; it sets how much readBody() can store,
    // whatever length the request announces.
    uint64_t fifoMax;
    bool closePeer;
    HttpdResult want;
    // What the fifo holds afterwards, on failure too: five of ten announced bytes stay there when
    // the peer closes early.
    std::string body;
};

// The two fifo limits show that space is reserved 1024 bytes at a time. A maximum of 2048 takes
// two such steps out of 3000 bytes and refuses the third. A maximum of 1000 cannot grant even the
// first, so a body of only 10 bytes is refused with nothing stored.
const BodyCase kBodyCases[] = {
    {"content_length", "POST / HTTP/1.1\r\nContent-length: 4\r\n\r\nabcdNEXT", HttpdFifo::kNoMaximum, false,
     kHttpdOk, "abcd"},
    {"no_length_is_empty", "POST / HTTP/1.1\r\n\r\nNEXT", HttpdFifo::kNoMaximum, false, kHttpdOk, ""},
    {"identity_coding", "POST / HTTP/1.1\r\nTransfer-encoding: Identity\r\nContent-length: 2\r\n\r\nxy",
     HttpdFifo::kNoMaximum, false, kHttpdOk, "xy"},
    {"chunked", "POST / HTTP/1.1\r\nTransfer-encoding: Chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\nNEXT",
     HttpdFifo::kNoMaximum, false, kHttpdOk, "hello"},
    {"fifo_maximum", "POST / HTTP/1.1\r\nContent-length: 3000\r\n\r\n" + std::string(3000, 'z'), 2048, false,
     kHttpdNoMemory, std::string(2048, 'z')},
    {"fifo_maximum_below_1024", "POST / HTTP/1.1\r\nContent-length: 10\r\n\r\n0123456789", 1000, false,
     kHttpdNoMemory, ""},
    {"peer_closes_mid_body", "POST / HTTP/1.1\r\nContent-length: 10\r\n\r\n01234", HttpdFifo::kNoMaximum,
     true, kHttpdIoError, "01234"},
    {"chunked_cut_short", "POST / HTTP/1.1\r\nTransfer-encoding: chunked\r\n\r\n5\r\nhello\r\n",
     HttpdFifo::kNoMaximum, true, kHttpdIoError, "hello"},
    {"chunk_without_crlf", "POST / HTTP/1.1\r\nTransfer-encoding: chunked\r\n\r\n2\r\nhiXX0\r\n\r\n",
     HttpdFifo::kNoMaximum, false, kHttpdInvalid, "hi"},
};

class RequestBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(RequestBody, ReadsExactlyTheBody)
{
    const BodyCase& tc = GetParam();
    SocketPair pair;
    pair.send(tc.input);
    // Only the peer's sending half is shut, so the server side sees the end of the data while the
    // connection can still carry a response.
    if (tc.closePeer)
        ::shutdown(pair.peer, SHUT_WR);
    HttpdRequest r;
    ASSERT_TRUE(r.parse(pair.socket, 0, nullptr));
    HttpdFifo fifo(0, tc.fifoMax);
    EXPECT_EQ(tc.want, r.readBody(&fifo, 1));
    // An unused fifo has a null data pointer, which must not be passed to std::string.
    EXPECT_EQ(tc.body, std::string(fifo.data() ? fifo.data() : "", fifo.count()));
    if (tc.want != kHttpdOk) {
        // The rest of a broken body must never be read as a request.
        EXPECT_TRUE(r.close());
        return;
    }
    EXPECT_FALSE(r.bodyPending());
    // The size is tested first because size() - 4 would wrap around for a shorter input.
    if (tc.input.size() >= 4 && tc.input.compare(tc.input.size() - 4, 4, "NEXT") == 0) {
        // Not one byte of what follows the body was taken.
        char next[4];
        EXPECT_EQ(kHttpdOk, pair.socket->readExactly(next, 4, 1));
        EXPECT_EQ("NEXT", std::string(next, 4));
    }
}

INSTANTIATE_TEST_SUITE_P(Httpd, RequestBody, ::testing::ValuesIn(kBodyCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(RequestBodyWait, TimeOutAndStopWhileWaiting)
{
    {
        SocketPair pair;
        // Two of the five announced bytes arrive and the peer stays open, so the read can end only
        // by its time limit.
        pair.send("POST / HTTP/1.1\r\nContent-length: 5\r\n\r\nab");
        HttpdRequest r;
        ASSERT_TRUE(r.parse(pair.socket, 0, nullptr));
        HttpdFifo fifo;
        // Running out of time has a result of its own, separate from the kHttpdIoError of a peer
        // that closes early.
        EXPECT_EQ(kHttpdTimeout, r.readBody(&fifo, 1));
    }
    HttpdTcpSocket listener;
    static const char* const kOptions[] = {"bind:127.0.0.1", nullptr};
    ASSERT_TRUE(listener.open());
    ASSERT_TRUE(listener.listen(0, kOptions));
    int fds[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    HttpdTcpSocket socket;
    // The second half needs a socket tied to a listener, which the plain pair above is not set up
    // with here.
    ASSERT_TRUE(socket.attach(&listener, fds[0]));
    std::string request = "POST / HTTP/1.1\r\nContent-length: 5\r\n\r\nab";
    ASSERT_EQ(static_cast<ssize_t>(request.size()), ::send(fds[1], request.data(), request.size(), 0));
    HttpdRequest r;
    ASSERT_TRUE(r.parse(&socket, 0, nullptr));
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        listener.signalStop();
    });
    HttpdFifo fifo;
    // The limit is 10 here instead of 1, so that the stop after 50 ms comes well before it and
    // kHttpdStopped cannot be confused with a timeout.
    EXPECT_EQ(kHttpdStopped, r.readBody(&fifo, 10));
    stopper.join();
    ::close(fds[1]);
}

TEST(RequestResponseHeaders, LastAddedComesFirst)
{
    HttpdRequest r;
    ASSERT_TRUE(r.addResponseHeader("A", "1"));
    ASSERT_TRUE(r.addResponseHeader("B", "2"));
    // Each new header is put in front of the earlier ones, and every line carries its own CR LF,
    // so the text can be copied into a header block as it is.
    EXPECT_STREQ("B: 2\r\nA: 1\r\n", r.extraHeaders);
}

TEST(RequestBodyAllowed, HeadAndBodilessCodes)
{
    SocketPair pair;
    // Both requests go out in one send. The second parse succeeds only if the first took no byte
    // beyond its own blank line.
    pair.send("HEAD / HTTP/1.1\r\n\r\nGET / HTTP/1.1\r\n\r\n");
    HttpdRequest head;
    ASSERT_TRUE(head.parse(pair.socket, 0, nullptr));
    // A 200 normally has a body, so it is the HEAD method that rules it out here.
    EXPECT_FALSE(head.bodyAllowed(200));
    HttpdRequest get;
    ASSERT_TRUE(get.parse(pair.socket, 0, nullptr));
    // For a GET the code decides: these four are defined to have no body, and writing one would be
    // taken for the start of the next response.
    for (int code : {100, 101, 204, 304})
        EXPECT_FALSE(get.bodyAllowed(code)) << code;
    for (int code : {200, 201, 404, 500})
        EXPECT_TRUE(get.bodyAllowed(code)) << code;
}

} // namespace
