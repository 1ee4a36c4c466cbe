#include "httpd/httpd.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

#include "httpd/httpdlimits.h"
#include "httpd/httpdrequest.h"
#include "httpd/httpdthreadpool.h"
#include "tests/httpd/httpdtestsupport.h"

namespace {

// The head of a many-megabyte answer leaves only once the whole body is made: how long to wait
// for it on a busy machine (a wait, not a bound on the server).
const int kBigAnswerMs = 60000;

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class HttpdServer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }
    void TearDown() override { HttpdRequest::setLineTimeoutsForTest(0, 0); }

    RawClient connected()
    {
        RawClient c;
        EXPECT_TRUE(c.connect(server.port()));
        return c;
    }
    TestServer server;
};

TEST_F(HttpdServer, ChunksA3000ByteBodyIn400_400_3b8AndStaysOpen)
{
    RawClient c;
    ASSERT_TRUE(c.connect(server.port()));
    ASSERT_TRUE(c.send("GET /t/body/3000 HTTP/1.1\r\nHost: a\r\n\r\n"));
    std::string r = c.readResponse();
    ASSERT_EQ(0u, r.rfind("HTTP/1.1 200 OK\r\n", 0)) << r;
    EXPECT_EQ("chunked", headerOf(r, "Transfer-encoding"));
    EXPECT_EQ("keep-alive", headerOf(r, "Connection"));
    EXPECT_EQ("Kestrin/2.71 (Win32; E21)", headerOf(r, "Server"));
    EXPECT_EQ("", headerOf(r, "Content-length"));
    std::string body = bodyBytes(3000);
    std::string want = "400\r\n" + body.substr(0, 1024) + "\r\n400\r\n" + body.substr(1024, 1024) +
                       "\r\n3b8\r\n" + body.substr(2048) + "\r\n0\r\n\r\n";
    EXPECT_EQ(want, bodyOf(r));

    ASSERT_TRUE(c.send("GET /t/body/3 HTTP/1.1\r\n\r\n"));
    std::string second = c.readResponse();
    EXPECT_EQ("3\r\nabc\r\n0\r\n\r\n", bodyOf(second));
}

TEST_F(HttpdServer, DateHeaderIsEnglishGmt)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send("GET /t/body/1 HTTP/1.1\r\n\r\n"));
    std::string date = headerOf(c.readResponse(), "Date");
    // e.g. "Tue, 15 Dec 2026 19:45:12 GMT"
    ASSERT_EQ(29u, date.size()) << date;
    EXPECT_NE(std::string::npos, std::string("SunMonTueWedThuFriSat").find(date.substr(0, 3)));
    EXPECT_EQ(", ", date.substr(3, 2));
    EXPECT_NE(std::string::npos, std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(date.substr(8, 3)));
    EXPECT_EQ(" GMT", date.substr(25));
}

struct Http10Case {
    const char* name;
    std::string request;
    std::string contentLength;  // "" = none
    bool staysOpen;
};

const Http10Case kHttp10Cases[] = {
    {"keep_alive_gets_content_length",
     "GET /t/body/3000 HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", "3000", true},
    {"no_keep_alive_body_ends_with_close", "GET /t/body/3000 HTTP/1.0\r\n\r\n", "", false},
    {"status_sent_first_buffers_for_length", "GET /t/late/3000 HTTP/1.0\r\n\r\n", "3000", false},
};

class HttpdHttp10 : public HttpdServer, public ::testing::WithParamInterface<Http10Case> {};

TEST_P(HttpdHttp10, FramesTheBodyAsTheConnectionAllows)
{
    const Http10Case& tc = GetParam();
    RawClient c = connected();
    ASSERT_TRUE(c.send(tc.request));
    std::string head = c.readHead();
    ASSERT_EQ(0u, head.rfind("HTTP/1.1 200 OK\r\n", 0)) << head;
    EXPECT_EQ(tc.contentLength, headerOf(head, "Content-length"));
    EXPECT_EQ("", headerOf(head, "Transfer-encoding"));
    EXPECT_EQ(tc.staysOpen ? "keep-alive" : "close", headerOf(head, "Connection"));
    if (tc.staysOpen) {
        // No close ends this body: read until its length arrived (a loaded machine may be slow).
        std::string body;
        for (int i = 0; i < 40 && body.size() < 3000; ++i)
            body += c.readUntilClose(100);
        EXPECT_EQ(bodyBytes(3000), body);
        ASSERT_TRUE(c.send("GET /t/body/2 HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"));
        EXPECT_EQ("ab", bodyOf(c.readResponse()));
    } else {
        bool closed = false;
        EXPECT_EQ(bodyBytes(3000), c.readUntilClose(3000, &closed));
        EXPECT_TRUE(closed);
    }
}

INSTANTIATE_TEST_SUITE_P(Httpd, HttpdHttp10, ::testing::ValuesIn(kHttp10Cases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(HttpdServer, Http09GetGetsTheBareBodyThenClose)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send("GET /t/body/10\r\n"));
    bool closed = false;
    EXPECT_EQ("abcdefghij", c.readUntilClose(3000, &closed));
    EXPECT_TRUE(closed);
}

TEST_F(HttpdServer, Http09OtherMethodGetsTheErrorTextAndNoStatusLine)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send("POST /x\r\n"));
    bool closed = false;
    // A wait for the close, not a bound: the race detector on a busy machine parses slowly.
    std::string all = c.readUntilClose(30000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ("<html><head><title>Error</title></head>\n<body>Your client sent an invalid POST request "
              "without a\nprotocol version (assuming HTTP v0.9).\n<p>The request can not be "
              "processed.</body></html>",
              all);
    EXPECT_EQ(0, server.handler.handled.load());
}

TEST_F(HttpdServer, UnhandledRequestGets404PageAndClose)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send("DELETE /x HTTP/1.1\r\nHost: a\r\n\r\n"));
    bool closed = false;
    // A wait for the close, not a bound: the race detector on a busy machine parses slowly.
    std::string all = c.readUntilClose(30000, &closed);
    EXPECT_TRUE(closed);
    ASSERT_EQ(0u, all.rfind("HTTP/1.1 404 Not Found\r\n", 0)) << all;
    EXPECT_EQ("close", headerOf(all, "Connection"));
    EXPECT_EQ("text/html", headerOf(all, "Content-type"));
    EXPECT_EQ("<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n<html><head><title>404 Not Found"
              "</title></head><body>\nThe document requested was not found on this server.\n"
              "</body></html>\n\n",
              bodyOf(all));
}

TEST_F(HttpdServer, HeadCountsTheBodyAndKeepsTheConnection)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send("HEAD /t/body/57 HTTP/1.1\r\n\r\n"));
    std::string head = c.readHead();
    EXPECT_EQ("57", headerOf(head, "Content-length"));
    EXPECT_EQ("", headerOf(head, "Transfer-encoding"));
    // No body bytes may follow: the next answer must start right away.
    ASSERT_TRUE(c.send("GET /t/body/1 HTTP/1.1\r\n\r\n"));
    std::string next = c.readResponse();
    EXPECT_EQ(0u, next.rfind("HTTP/1.1 200 OK\r\n", 0)) << next;
}

// Regression: a HEAD answered with an error status left its header block open.
TEST_F(HttpdServer, HeadOf404EndsTheHeaderBlockAndCloses)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send("HEAD /nothing HTTP/1.1\r\n\r\n"));
    bool closed = false;
    // A wait for the close, not a bound: the race detector on a busy machine parses slowly.
    std::string all = c.readUntilClose(30000, &closed);
    EXPECT_TRUE(closed);
    ASSERT_EQ(0u, all.rfind("HTTP/1.1 404 Not Found\r\n", 0)) << all;
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ("\r\n\r\n", all.substr(all.size() - 4));
    EXPECT_EQ(std::string::npos, all.find("<html>"));
}

// Regression: OPTIONS * carried no length, so a keep-alive client waited for the close.
TEST_F(HttpdServer, OptionsStarIsAnsweredByTheServerWithALength)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send("OPTIONS * HTTP/1.1\r\nHost: a\r\n\r\n"));
    std::string r = c.readResponse(2000);
    ASSERT_EQ(0u, r.rfind("HTTP/1.1 200 OK\r\n", 0)) << r;
    EXPECT_EQ("OPTIONS,GET,HEAD,POST", headerOf(r, "Allow"));
    EXPECT_EQ("0", headerOf(r, "Content-Length"));
    EXPECT_EQ("keep-alive", headerOf(r, "Connection"));
    ASSERT_TRUE(c.send("GET /t/body/1 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(0u, c.readResponse().rfind("HTTP/1.1 200 OK\r\n", 0));
    EXPECT_EQ(1, server.handler.handled.load());
}

TEST_F(HttpdServer, StarWithAnotherMethodGets400)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send("GET * HTTP/1.1\r\n\r\n"));
    bool closed = false;
    // A wait for the close, not a bound: the race detector on a busy machine parses slowly.
    std::string all = c.readUntilClose(30000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(0u, all.rfind("HTTP/1.1 400 Bad Request\r\n", 0)) << all;
}

std::string withHeaders(int count)
{
    std::string request = "GET /t/body/2 HTTP/1.1\r\n";
    for (int i = 0; i < count; ++i)
        request += "X-H" + std::to_string(i) + ": v\r\n";
    return request + "\r\n";
}

TEST_F(HttpdServer, FortyEightHeadersAreAcceptedTheFortyNinthCloses)
{
    RawClient ok = connected();
    ASSERT_TRUE(ok.send(withHeaders(48)));
    EXPECT_EQ("2\r\nab\r\n0\r\n\r\n", bodyOf(ok.readResponse()));

    RawClient tooMany = connected();
    ASSERT_TRUE(tooMany.send(withHeaders(49)));
    std::string extra;
    EXPECT_TRUE(tooMany.closedWithin(3000, &extra));
    EXPECT_EQ("", extra);
}

TEST_F(HttpdServer, EmptyLineBeforeTheRequestClosesWithoutAnswer)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send("\r\nGET /t/body/2 HTTP/1.1\r\n\r\n"));
    std::string extra;
    EXPECT_TRUE(c.closedWithin(3000, &extra));
    EXPECT_EQ("", extra);
}

TEST_F(HttpdServer, PipelinedRequestAfterAContentLengthBody)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send("POST /t/echo HTTP/1.1\r\nContent-length: 4\r\n\r\nabcd"
                       "GET /t/body/5 HTTP/1.1\r\n\r\n"));
    std::string first = c.readResponse();
    EXPECT_EQ("0", headerOf(first, "X-Read"));
    EXPECT_EQ("4\r\nabcd\r\n0\r\n\r\n", bodyOf(first));
    std::string second = c.readResponse();
    EXPECT_EQ("5\r\nabcde\r\n0\r\n\r\n", bodyOf(second));
}

TEST_F(HttpdServer, ChunkedRequestBodyIsDecoded)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send("POST /t/echo HTTP/1.1\r\nTransfer-encoding: chunked\r\n\r\n"
                       "5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\n\r\n"
                       "GET /t/body/1 HTTP/1.1\r\n\r\n"));
    std::string first = c.readResponse();
    EXPECT_EQ("0", headerOf(first, "X-Read"));
    bool ok = false;
    EXPECT_EQ("hello world", dechunk(bodyOf(first), &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ("1\r\na\r\n0\r\n\r\n", bodyOf(c.readResponse()));
}

// Regression: without Content-length or Transfer-encoding the body was read until close.
TEST_F(HttpdServer, RequestWithoutLengthHasAnEmptyBody)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send("POST /t/echo HTTP/1.1\r\nHost: a\r\n\r\n"));
    std::string r = c.readResponse(2000);
    EXPECT_EQ("0", headerOf(r, "X-Read"));
    EXPECT_EQ("0\r\n\r\n", bodyOf(r));
}

// Regression: a body the handler never read was parsed as the next request.
TEST_F(HttpdServer, UnreadBodyClosesTheConnection)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send("POST /t/body/2 HTTP/1.1\r\nContent-length: 26\r\n\r\n"
                       "GET /t/body/9 HTTP/1.1\r\n\r\n"));
    std::string r = c.readResponse();
    EXPECT_EQ("2\r\nab\r\n0\r\n\r\n", bodyOf(r));
    std::string extra;
    EXPECT_TRUE(c.closedWithin(3000, &extra));
    EXPECT_EQ("", extra);
}

// The request hidden where one peer's framing ends and another's does not.
const std::string kHidden = "GET /t/body/7 HTTP/1.1\r\nHost: a\r\n\r\n";
const std::string kHiddenLength = std::to_string(kHidden.size());

struct FramingCase {
    const char* name;
    std::string headers;  // after the request line, up to the blank line
    std::string body;     // sent before the hidden request
    std::string statusLine;
    bool http10 = false;
};

// A literal with the NUL bytes it holds.
template <size_t N>
std::string bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}

const std::string kBad = "HTTP/1.1 400 Bad Request\r\n";
const std::string kOk = "HTTP/1.1 200 OK\r\n";

const FramingCase kAmbiguousFramings[] = {
    {"two_lengths_that_differ", "Content-Length: 0\r\nContent-Length: " + kHiddenLength + "\r\n", "",
     kBad},
    {"length_list_that_differs", "Content-Length: 0, " + kHiddenLength + "\r\n", "", kBad},
    {"space_before_colon", "Content-Length : " + kHiddenLength + "\r\n", "", kBad},
    {"tab_before_colon", "Content-Length\t: " + kHiddenLength + "\r\n", "", kBad},
    {"length_with_plus", "Content-Length: +" + kHiddenLength + "\r\n", "", kBad},
    {"length_with_trailing_text", "Content-Length: 0x23\r\n", "", kBad},
    {"empty_length", "Content-Length:\r\n", "", kBad},
    {"length_member_empty", "Content-Length: 0,,0\r\n", "", kBad},
    {"line_without_colon", "Transfer-Encoding chunked\r\n", "0\r\n\r\n", kBad},
    {"nul_in_name", bytes("Content-Length\0: 35\r\n"), "", kBad},
    {"nul_in_length", bytes("Content-Length: 0\0" "35\r\n"), "", kBad},
    {"cr_in_name", "Content\rLength: " + kHiddenLength + "\r\n", "", kBad},
    {"folded_coding", "Transfer-Encoding: chunk\r\n ed\r\n", "0\r\n\r\n", kBad},
    {"coding_folded_onto_its_own_line", "Transfer-Encoding:\r\n chunked\r\n", "0\r\n\r\n", kBad},
    {"folded_length", "Content-Length: 0\r\n " + kHiddenLength + "\r\n", "", kBad},
    {"identity_then_chunked", "Transfer-Encoding: identity\r\nTransfer-Encoding: chunked\r\n", "",
     kBad},
    {"chunked_twice", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n",
     kBad},
    {"unknown_coding", "Transfer-Encoding: gzip\r\n", "", kBad},
    {"chunked_then_gzip", "Transfer-Encoding: chunked, gzip\r\n", "0\r\n\r\n", kBad},
    {"empty_coding", "Transfer-Encoding: ,\r\n", "", kBad},
    // Read as chunked, never as the length says, and nothing more is read after it.
    {"chunked_beside_length", "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n", "0\r\n\r\n",
     kOk},
    {"length_beside_chunked", "Content-Length: 300\r\nTransfer-Encoding: Chunked\r\n", "0\r\n\r\n",
     kOk},
    {"identity_alone", "Transfer-Encoding: identity\r\n", "", kOk},
    {"identity_beside_length", "Transfer-Encoding: identity\r\nContent-Length: 0\r\n", "", kOk},
    {"chunked_in_http10_keep_alive", "Connection: keep-alive\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n",
     kOk, true},
};

class HttpdAmbiguousFraming : public HttpdServer, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(HttpdAmbiguousFraming, TheHiddenRequestIsNeverAnswered)
{
    const FramingCase& tc = GetParam();
    RawClient c = connected();
    ASSERT_TRUE(c.send(std::string("POST /t/echo HTTP/1.") + (tc.http10 ? "0" : "1") + "\r\n" + tc.headers + "\r\n" +
                       tc.body + kHidden));
    bool closed = false;
    // A wait for the close, not a bound: the race detector on a busy machine parses slowly.
    std::string all = c.readUntilClose(30000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(0u, all.rfind(tc.statusLine, 0)) << all.substr(0, 300);
    EXPECT_EQ("close", headerOf(all, "Connection"));
    EXPECT_EQ(std::string::npos, all.find("HTTP/1.1", 1)) << all;
    EXPECT_EQ(std::string::npos, all.find("abcdefg")) << all;
    if (tc.statusLine.find(" 400 ") != std::string::npos) {
        EXPECT_EQ(0, server.handler.handled.load());
    }
}

INSTANTIATE_TEST_SUITE_P(Httpd, HttpdAmbiguousFraming, ::testing::ValuesIn(kAmbiguousFramings),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Forms every peer reads alike: the body is the hidden request's bytes, and the
// request after it is the next one.
const FramingCase kPlainFramings[] = {
    {"no_space_after_colon", "Content-Length:" + kHiddenLength + "\r\n", "", ""},
    {"leading_zeros", "Content-Length: 00" + kHiddenLength + "\r\n", "", ""},
    {"same_length_twice", "Content-Length: " + kHiddenLength + "\r\ncontent-length: " + kHiddenLength + "\r\n", "", ""},
    {"same_length_list", "Content-Length: " + kHiddenLength + " ,\t" + kHiddenLength + "\r\n", "", ""},
    {"white_space_around_length", "Content-Length:\t " + kHiddenLength + " \t\r\n", "", ""},
};

class HttpdPlainFraming : public HttpdServer, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(HttpdPlainFraming, TheBodyIsReadByItsLength)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send("POST /t/echo HTTP/1.1\r\n" + GetParam().headers + "\r\n" + kHidden +
                       "GET /t/body/2 HTTP/1.1\r\n\r\n"));
    std::string first = c.readResponse();
    EXPECT_EQ("0", headerOf(first, "X-Read")) << first;
    bool ok = false;
    EXPECT_EQ(kHidden, dechunk(bodyOf(first), &ok));
    EXPECT_EQ("keep-alive", headerOf(first, "Connection"));
    EXPECT_EQ("2\r\nab\r\n0\r\n\r\n", bodyOf(c.readResponse()));
}

INSTANTIATE_TEST_SUITE_P(Httpd, HttpdPlainFraming, ::testing::ValuesIn(kPlainFramings),
                         [](const auto& tp) { return std::string(tp.param.name); });

struct RefusedCase {
    const char* name;
    std::string request;
    std::string statusLine;
};

const RefusedCase kRefusedCases[] = {
    {"long_request_line", "GET /" + std::string(2000, 'a') + " HTTP/1.1\r\n\r\n",
     "HTTP/1.1 400 Bad Request\r\n"},
    {"request_line_of_exactly_1023_bytes", "GET /" + std::string(1023 - 5, 'a') + "\r\n\r\n",
     "HTTP/1.1 400 Bad Request\r\n"},
    {"long_header_line", "GET /t/body/1 HTTP/1.1\r\nX-Long: " + std::string(1500, 'b') + "\r\n\r\n",
     "HTTP/1.1 400 Bad Request\r\n"},
    // Regression: continuation lines grew one header value without end.
    {"endless_continuation_lines",
     "GET /t/body/1 HTTP/1.1\r\nX-A: 1\r\n" + [] {
         std::string lines;
         for (int i = 0; i < 100; ++i)
             lines += " " + std::string(1000, 'c') + "\r\n";
         return lines;
     }() + "\r\n",
     "HTTP/1.1 400 Bad Request\r\n"},
    // Refused from its length alone: no byte of it is read.
    {"declared_body_over_cap", "POST /t/echo HTTP/1.1\r\nContent-length: 65537\r\n\r\n",
     "HTTP/1.1 413 Request Entity Too Large\r\n"},
    {"absurd_length_does_not_wrap",
     "POST /t/echo HTTP/1.1\r\nContent-length: 18446744073709551620\r\n\r\n",
     "HTTP/1.1 413 Request Entity Too Large\r\n"},
};

class HttpdRefused : public HttpdServer, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(HttpdRefused, AnswersOnceAndCloses)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send(GetParam().request));
    bool closed = false;
    // A wait for the close, not a bound: the race detector on a busy machine parses slowly.
    std::string all = c.readUntilClose(30000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(0u, all.rfind(GetParam().statusLine, 0)) << all.substr(0, 200);
    EXPECT_EQ("close", headerOf(all, "Connection"));
    // Only one status line: nothing of the handler's own answer follows.
    EXPECT_EQ(std::string::npos, all.find("HTTP/1.1", 1));
}

INSTANTIATE_TEST_SUITE_P(Httpd, HttpdRefused, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(HttpdServer, ChunkedBodyOverTheCapIsRefusedWith413)
{
    RawClient c = connected();
    const size_t chunk = 16 * 1024;
    std::string request = "POST /t/echo HTTP/1.1\r\nTransfer-encoding: chunked\r\n\r\n";
    ASSERT_TRUE(c.send(request));
    std::string quarter = "4000\r\n" + std::string(chunk, 'x') + "\r\n";
    // Four full chunks reach the cap exactly; the fifth goes over it.
    for (int i = 0; i < 5; ++i)
        if (!c.send(quarter))
            break;  // the server may close while we still send
    std::string head = c.readHead(15000);
    EXPECT_EQ(0u, head.rfind("HTTP/1.1 413 Request Entity Too Large\r\n", 0)) << head;
    EXPECT_TRUE(c.closedWithin(5000));
    c.close();
    // The handler stores the result once the refused rest has been dropped.
    for (int i = 0; i < 300 && server.handler.lastReadResult.load() < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(static_cast<int>(kHttpdNoMemory), server.handler.lastReadResult.load());
}

TEST_F(HttpdServer, RequestLineBudgetClosesAnIdleConnection)
{
    HttpdRequest::setLineTimeoutsForTest(300, 300);
    RawClient c = connected();
    auto start = Clock::now();
    ASSERT_TRUE(c.send("GE"));
    std::string extra;
    EXPECT_TRUE(c.closedWithin(3000, &extra));
    EXPECT_EQ("", extra);
    EXPECT_GE(msSince(start), 250);
}

// Regression trap: the budget covers the whole line; a trickling peer must not renew it.
TEST_F(HttpdServer, HeaderLineBudgetCoversTheWholeLine)
{
    HttpdRequest::setLineTimeoutsForTest(5000, 400);
    RawClient c = connected();
    ASSERT_TRUE(c.send("GET /t/body/1 HTTP/1.1\r\n"));
    auto start = Clock::now();
    std::string trickle = "X-Slow: 0123456789abcdefghijklmnopqrstuvwxyz\r\n\r\n";
    bool closed = false;
    for (char ch : trickle) {
        if (!c.send(std::string(1, ch)))
            break;
        if (c.closedWithin(100)) {
            closed = true;
            break;
        }
    }
    EXPECT_TRUE(closed);
    EXPECT_LT(msSince(start), 2000);
    EXPECT_EQ(0, server.handler.handled.load());
}

TEST_F(HttpdServer, StopWithAnIdleKeepAliveClientReturnsWithinASecond)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send("GET /t/body/1 HTTP/1.1\r\n\r\n"));
    ASSERT_FALSE(c.readResponse().empty());
    auto start = Clock::now();
    server.server->stop(1);
    EXPECT_LT(msSince(start), 1200);
    EXPECT_EQ(static_cast<int>(Httpd::kStopped), server.server->state());
    EXPECT_EQ(0, server.server->activeCount());
    EXPECT_TRUE(c.closedWithin(1000));
}

TEST_F(HttpdServer, StopModeZeroAsksKeptAliveConnectionsToClose)
{
    RawClient c = connected();
    ASSERT_TRUE(c.send("GET /t/body/1 HTTP/1.1\r\n\r\n"));
    ASSERT_FALSE(c.readResponse().empty());
    auto start = Clock::now();
    server.server->stop(0);
    EXPECT_LT(msSince(start), 1200);
    EXPECT_TRUE(c.closedWithin(1000));
}

TEST_F(HttpdServer, StartWhileRunningChangesNothing)
{
    int port = server.port();
    EXPECT_TRUE(server.server->start(nullptr));
    EXPECT_EQ(port, server.port());
    RawClient c = connected();
    ASSERT_TRUE(c.send("GET /t/body/1 HTTP/1.1\r\n\r\n"));
    EXPECT_FALSE(c.readResponse().empty());
}

TEST_F(HttpdServer, RestartBindsTheSamePortAtOnce)
{
    int port = server.port();
    {
        // Leave a connection the server closed first: its side sits in TIME_WAIT.
        RawClient c = connected();
        ASSERT_TRUE(c.send("GET /nothing HTTP/1.1\r\n\r\n"));
        EXPECT_TRUE(c.closedWithin(3000));
    }
    server.server->stop(1);
    static const char* const kOptions[] = {"bind:127.0.0.1", nullptr};
    ASSERT_TRUE(server.server->start(kOptions));
    EXPECT_EQ(port, server.port());
    RawClient again = connected();
    ASSERT_TRUE(again.send("GET /t/body/1 HTTP/1.1\r\n\r\n"));
    EXPECT_FALSE(again.readResponse().empty());
}

TEST_F(HttpdServer, ClientResetMidAnswerLeavesTheServerServing)
{
    for (int i = 0; i < 3; ++i) {
        RawClient c = connected();
        ASSERT_TRUE(c.send("GET /t/body/8000000 HTTP/1.1\r\n\r\n"));
        ASSERT_FALSE(c.readHead(kBigAnswerMs).empty());
        c.resetOnClose();
        c.close();
    }
    // Still alive (no SIGPIPE) and still answering; every connection ended.
    RawClient c = connected();
    ASSERT_TRUE(c.send("GET /t/body/1 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ("1\r\na\r\n0\r\n\r\n", bodyOf(c.readResponse()));
    c.close();
    // The reset workers may still be dropping their 8 MB bodies.
    for (int i = 0; i < 500 && server.server->activeCount() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(0, server.server->activeCount());
}

// Polls what only the server knows (its counts) until `condition` holds.
bool serverReaches(const std::function<bool()>& condition, int ms = 10000)
{
    for (int i = 0; i < ms / 5; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

int openDescriptors()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// A server started with limits of the test's choosing.
class HttpdLimited : public ::testing::Test {
protected:
    bool start(const HttpdLimits& limits)
    {
        server.server->setLimits(limits);
        return server.start();
    }
    bool startWithBound(int connections)
    {
        HttpdLimits limits = HttpdLimits::forDescriptorLimit();
        limits.maxConnections = connections;
        return start(limits);
    }
    // Connects and waits until the server holds `active` connections, so
    // that it took them in the order of these calls.
    void connectInTurn(RawClient* client, int active)
    {
        ASSERT_TRUE(client->connect(server.port()));
        ASSERT_TRUE(serverReaches([&] { return httpd().activeCount() == active; }));
    }
    // Starts with that send deadline; `client` asks for an answer far beyond
    // the socket buffers and reads only its head.
    void startWithAClientThatStopsReading(uint32_t answerStallMs, RawClient* client)
    {
        HttpdLimits limits = HttpdLimits::forDescriptorLimit();
        limits.answerStallMs = answerStallMs;
        ASSERT_TRUE(start(limits));
        ASSERT_TRUE(client->connect(server.port()));
        ASSERT_TRUE(client->send("GET /t/body/20000000 HTTP/1.1\r\n\r\n"));
        ASSERT_FALSE(client->readHead(kBigAnswerMs).empty());
    }
    Httpd& httpd() { return *server.server; }
    TestServer server;
};

// Regression: a connection held its socket, a copy of the stop event and a kick event.
TEST_F(HttpdLimited, AConnectionCostsItsSocketAndOneDescriptorMore)
{
    ASSERT_TRUE(start(HttpdLimits::forDescriptorLimit()));
    const int before = openDescriptors();
    std::vector<RawClient> clients(10);
    for (RawClient& c : clients)
        ASSERT_TRUE(c.connect(server.port()));
    ASSERT_TRUE(serverReaches([&] { return httpd().activeCount() == 10; }));
    // Each connection here also counts the client's own socket. A connection is
    // counted from its accept on; its wake event comes a moment later, on its worker.
    const int expected = 10 * (1 + HttpdLimits::kDescriptorsPerConnection);
    ASSERT_TRUE(serverReaches([&] { return openDescriptors() - before >= expected; }));
    EXPECT_EQ(expected, openDescriptors() - before);
}

// Regression: silent connections held every worker, and a new client got no answer.
TEST_F(HttpdLimited, NewClientIsServedWhileTheBoundIsFullOfSilentConnections)
{
    ASSERT_TRUE(startWithBound(4));
    std::vector<RawClient> silent(4);
    for (int i = 0; i < 4; ++i)
        ASSERT_NO_FATAL_FAILURE(connectInTurn(&silent[i], i + 1));
    RawClient fresh;
    ASSERT_TRUE(fresh.connect(server.port()));
    ASSERT_TRUE(fresh.send("GET /t/body/3 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ("3\r\nabc\r\n0\r\n\r\n", bodyOf(fresh.readResponse()));
    std::string extra;
    EXPECT_TRUE(silent[0].closedWithin(5000, &extra)) << "the one that waited longest";
    EXPECT_EQ("", extra);
    EXPECT_EQ(1u, httpd().counters().madeRoom);
    // The others were left alone: one of them is served when it asks.
    ASSERT_TRUE(silent[1].send("GET /t/body/2 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ("2\r\nab\r\n0\r\n\r\n", bodyOf(silent[1].readResponse()));
    // The one closed is counted out once its job has ended, a moment after its close.
    EXPECT_TRUE(serverReaches([&] { return httpd().activeCount() == 4; }));
    EXPECT_EQ(4, httpd().activeCount());
}

TEST_F(HttpdLimited, EachNewConnectionAtTheBoundClosesTheOldestSilentOne)
{
    ASSERT_TRUE(startWithBound(4));
    std::vector<RawClient> clients(16);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NO_FATAL_FAILURE(connectInTurn(&clients[i], i < 4 ? i + 1 : 4));
        if (i >= 4) {
            EXPECT_TRUE(clients[i - 4].closedWithin(5000));
        }
    }
    EXPECT_EQ(12u, httpd().counters().madeRoom);
}

// Regression: each header line had its own budget, so a head could take 48 of them.
TEST_F(HttpdLimited, HeadSentALineAtATimeIsClosedAtTheHeadDeadline)
{
    HttpdLimits limits = HttpdLimits::forDescriptorLimit();
    limits.headTimeoutMs = 800;
    ASSERT_TRUE(start(limits));
    RawClient c;
    auto start = Clock::now();
    ASSERT_TRUE(c.connect(server.port()));
    ASSERT_TRUE(c.send("GET /t/body/1 HTTP/1.1\r\n"));
    // Each line well within its own budget; fewer than the 48 headers a request may have.
    bool closed = false;
    std::string extra;
    for (int i = 0; i < 40 && !closed; ++i) {
        if (!c.send("X-" + std::to_string(i) + ": v\r\n"))
            break;
        closed = c.closedWithin(150, &extra);
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ("", extra);
    EXPECT_GE(msSince(start), 800 - 1);  // the server counts whole milliseconds
    const HttpdCounters counts = httpd().counters();
    EXPECT_EQ(1u, counts.headTimeouts);
    EXPECT_GE(counts.lastHeadWaitMs, 800u);
    EXPECT_LT(counts.lastHeadWaitMs, 800u + 2000u);
    EXPECT_EQ(0, server.handler.handled.load());
}

// Regression: every held-open body kept its megabytes, with no bound over all of them.
TEST_F(HttpdLimited, BodyBeyondTheSharedBudgetIsAnswered503)
{
    HttpdLimits limits = HttpdLimits::forDescriptorLimit();
    limits.bodyBudgetBytes = 32 * 1024;
    limits.uncountedBodyBytes = 1024;
    ASSERT_TRUE(start(limits));
    RawClient holder;
    ASSERT_TRUE(holder.connect(server.port()));
    ASSERT_TRUE(holder.send("POST /t/echo/120 HTTP/1.1\r\nContent-length: 60000\r\n\r\n" +
                            std::string(30 * 1024, 'h')));
    ASSERT_TRUE(serverReaches([&] { return httpd().counters().bodyBytesHeld >= 29 * 1024; }));

    RawClient big;
    ASSERT_TRUE(big.connect(server.port()));
    ASSERT_TRUE(big.send("POST /t/echo HTTP/1.1\r\nContent-length: 16384\r\n\r\n" + std::string(16384, 'b')));
    bool closed = false;
    // A wait for the close, not a bound: the refused rest is drained for a while.
    std::string all = big.readUntilClose(30000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(0u, all.rfind("HTTP/1.1 503 Service Unavailable\r\n", 0)) << all.substr(0, 200);
    EXPECT_EQ("close", headerOf(all, "Connection"));
    EXPECT_EQ(std::string::npos, all.find("HTTP/1.1", 1));
    EXPECT_EQ(1u, httpd().counters().bodyRefusals);

    // A body within what each request holds uncounted is taken all the same.
    RawClient small;
    ASSERT_TRUE(small.connect(server.port()));
    ASSERT_TRUE(small.send("POST /t/echo HTTP/1.1\r\nContent-length: 500\r\n\r\n" + std::string(500, 's')));
    std::string r = small.readResponse(10000);
    EXPECT_EQ("0", headerOf(r, "X-Read"));
    bool ok = false;
    EXPECT_EQ(std::string(500, 's'), dechunk(bodyOf(r), &ok));
}

// Regression: a client that stopped reading kept its worker in send, and stop waited for ever.
TEST_F(HttpdLimited, StopDoesNotWaitForAClientThatStopsReading)
{
    // A send deadline that cannot run out here: a stop that waited for the writer would wait it.
    RawClient c;
    ASSERT_NO_FATAL_FAILURE(startWithAClientThatStopsReading(600000, &c));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the socket buffers fill up
    EXPECT_EQ(1, httpd().activeCount());
    auto start = Clock::now();
    httpd().stop(1);
    // Far below the deadline, far above what a busy machine adds to the stop's 500 ms polls.
    EXPECT_LT(msSince(start), 30000);
    EXPECT_EQ(0, httpd().activeCount());
}

// Regression: a peer that never read its answer kept the worker (and a stop(0)) for ever.
TEST_F(HttpdLimited, AClientThatNeverReadsLosesItsWorkerAtTheSendDeadline)
{
    RawClient c;
    ASSERT_NO_FATAL_FAILURE(startWithAClientThatStopsReading(300, &c));
    for (int i = 0; i < 250 && httpd().activeCount() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(0, httpd().activeCount());
    EXPECT_EQ(1u, httpd().counters().answerTimeouts);
}

// Regression: answers the kernel had taken whole for a peer that never read them held the
// connection for as long as the next request line may take.
TEST_F(HttpdLimited, PipelinedAnswersNeverReadCloseTheConnectionAtTheSendDeadline)
{
    HttpdLimits limits = HttpdLimits::forDescriptorLimit();
    limits.answerStallMs = 300;
    ASSERT_TRUE(start(limits));
    RawClient c;
    ASSERT_TRUE(c.connectWithReceiveBuffer(server.port(), 4096));
    // Far less than the kernel holds for it: the server answers them all and waits for the next.
    std::string requests;
    for (int i = 0; i < 20; ++i)
        requests += "GET /t/body/1000 HTTP/1.1\r\n\r\n";
    ASSERT_TRUE(c.send(requests));
    ASSERT_TRUE(serverReaches([&] { return server.handler.handled.load() == 20; }));
    EXPECT_TRUE(serverReaches([&] { return httpd().activeCount() == 0; }));
    EXPECT_EQ(1u, httpd().counters().answerTimeouts);
}

// A peer that sends `pieces` from a thread, `gapMs` apart, until it has sent
// them all, the server closes, or the test ends.
class SlowSender {
public:
    SlowSender(int fd, std::vector<std::string> pieces, int gapMs)
        : thread_([this, fd, pieces, gapMs] {
              for (const std::string& piece : pieces) {
                  if (::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(piece.size()))
                      return;
                  ++sent_;
                  std::unique_lock<std::mutex> guard(lock_);
                  if (cv_.wait_for(guard, std::chrono::milliseconds(gapMs), [this] { return done_; }))
                      return;
              }
          })
    {
    }
    ~SlowSender()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

    // The pieces sent so far.
    int sent() const { return sent_; }

private:
    std::mutex lock_;  // guards done_
    std::condition_variable cv_;
    bool done_ = false;
    std::atomic<int> sent_{0};
    std::thread thread_;
};

std::vector<std::string> bytesOf(const std::string& text)
{
    std::vector<std::string> bytes;
    for (char c : text)
        bytes.emplace_back(1, c);
    return bytes;
}

struct PaceCase {
    const char* name;
    std::string head;                 // the handler waits a minute for each part of the body
    std::vector<std::string> pieces;  // then sent 100 ms apart
    int atLeastMs;                    // before the server may close
};

const PaceCase kPaceCases[] = {
    {"content_length_a_byte_at_a_time", "POST /t/echo/60 HTTP/1.1\r\nContent-length: 60000\r\n\r\n",
     bytesOf(std::string(600, 'x')), 2000},
    {"chunked_a_byte_at_a_time", "POST /t/echo/60 HTTP/1.1\r\nTransfer-encoding: chunked\r\n\r\n",
     bytesOf("ffff\r\n" + std::string(600, 'x')), 2000},
    // Far more than the rate asks at first, then nothing: the burst buys only the window.
    {"all_at_once_but_the_last_byte", "POST /t/echo/60 HTTP/1.1\r\nContent-length: 20000\r\n\r\n",
     {std::string(19999, 'x')}, 4000},
};

class HttpdBodyPace : public HttpdLimited, public ::testing::WithParamInterface<PaceCase> {};

// Regression: a body sent a byte now and then held its connection for as long as the bytes came.
TEST_P(HttpdBodyPace, BodyBehindItsRateIsClosedWhileOneThatKeepsItIsServed)
{
    HttpdLimits limits = HttpdLimits::forDescriptorLimit();
    limits.bodyBytesPerSecond = 500;
    limits.bodyGraceMs = 2000;
    limits.bodyWindowMs = 2000;
    ASSERT_TRUE(start(limits));
    const PaceCase& tc = GetParam();

    RawClient slow, paced;
    ASSERT_TRUE(slow.connect(server.port()));
    ASSERT_TRUE(paced.connect(server.port()));
    auto started = Clock::now();
    ASSERT_TRUE(slow.send(tc.head));
    // Four times the rate in pieces of a second's worth, for longer than grace and window.
    ASSERT_TRUE(paced.send("POST /t/echo/60 HTTP/1.1\r\nContent-length: 10000\r\n\r\n"));
    SlowSender slowBody(slow.fd(), tc.pieces, 100);
    SlowSender pacedBody(paced.fd(), std::vector<std::string>(20, std::string(500, 'p')), 250);

    bool closed = false;
    std::string answer = slow.readUntilClose(30000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_GE(msSince(started), tc.atLeastMs);
    EXPECT_EQ("3", headerOf(answer, "X-Read")) << answer.substr(0, 200);
    EXPECT_TRUE(serverReaches([&] { return httpd().counters().bodyTimeouts == 1; }));

    std::string r = paced.readResponse(30000);
    EXPECT_EQ("0", headerOf(r, "X-Read"));
    bool ok = false;
    EXPECT_EQ(std::string(10000, 'p'), dechunk(bodyOf(r), &ok));
    EXPECT_EQ(1u, httpd().counters().bodyTimeouts);
}

INSTANTIATE_TEST_SUITE_P(Httpd, HttpdBodyPace, ::testing::ValuesIn(kPaceCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// How a connection falls behind: what it sends, and whether the server then
// waits for its head, its body or for room to answer.
enum class Behind { kHead, kBody, kChunkedBody, kAnswer };

const char* requestFor(Behind phase)
{
    switch (phase) {
    case Behind::kHead:
        return "";
    case Behind::kBody:
        return "POST /t/echo/60 HTTP/1.1\r\nContent-length: 1000\r\n\r\n";
    case Behind::kChunkedBody:
        return "POST /t/echo/60 HTTP/1.1\r\nTransfer-encoding: chunked\r\n\r\n";
    case Behind::kAnswer:
        return "GET /t/raw/20000000 HTTP/1.1\r\n\r\n";  // and never read
    }
    return "";
}

struct BehindCase {
    const char* name;
    // Connected in this order, so the first is longest behind. An answer is
    // behind since the peer last took a byte, which goes on until the socket
    // buffers are full: it comes last.
    std::vector<Behind> order;
};

const BehindCase kBehindCases[] = {
    {"head_body_chunked_answer", {Behind::kHead, Behind::kBody, Behind::kChunkedBody, Behind::kAnswer}},
    {"chunked_head_body_answer", {Behind::kChunkedBody, Behind::kHead, Behind::kBody, Behind::kAnswer}},
    {"body_chunked_head_answer", {Behind::kBody, Behind::kChunkedBody, Behind::kHead, Behind::kAnswer}},
};

class HttpdBehind : public HttpdLimited, public ::testing::WithParamInterface<BehindCase> {};

// Regression: at the bound only connections without a whole head were closed for a new one;
// a body read a byte at a time or an answer never taken kept its place.
TEST_P(HttpdBehind, EachNewConnectionAtTheBoundClosesTheOneLongestBehindWhateverItsPhase)
{
    const std::vector<Behind>& order = GetParam().order;
    HttpdLimits limits = HttpdLimits::forDescriptorLimit();
    limits.maxConnections = static_cast<int>(order.size()) + 1;
    // None of them ends by its own bound here.
    limits.bodyGraceMs = limits.bodyWindowMs = limits.answerStallMs = 600000;
    ASSERT_TRUE(start(limits));

    // The oldest of all, busy in its handler: it owes nothing and is left alone.
    RawClient busy;
    ASSERT_TRUE(busy.connect(server.port()));
    ASSERT_TRUE(busy.send("GET /t/wait HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(serverReaches([&] { return server.handler.handled.load() == 1; }));

    std::vector<RawClient> behind(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        const int handled = server.handler.handled.load();
        ASSERT_TRUE(behind[i].connect(server.port()));
        ASSERT_TRUE(behind[i].send(requestFor(order[i])));
        // Past its head, so that what the server counts is the wait for the body or the answer.
        if (order[i] != Behind::kHead) {
            EXPECT_TRUE(serverReaches([&] { return server.handler.handled.load() == handled + 1; }));
        }
        if (order[i] == Behind::kAnswer) {
            ASSERT_FALSE(behind[i].readHead(kBigAnswerMs).empty());
        }
        EXPECT_TRUE(serverReaches([&] { return httpd().counters().behind == static_cast<int>(i) + 1; }));
    }
    // Each new one is kept busy in turn, so that it owes nothing either.
    const int handled = server.handler.handled.load();
    std::vector<RawClient> fresh(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(fresh[i].connect(server.port()));
        ASSERT_TRUE(fresh[i].send("GET /t/wait HTTP/1.1\r\n\r\n"));
        EXPECT_TRUE(serverReaches([&] { return server.handler.handled.load() == handled + static_cast<int>(i) + 1; }));
        EXPECT_TRUE(behind[i].closedWithin(10000));
    }
    EXPECT_EQ(order.size(), httpd().counters().madeRoom);
    server.handler.release();
    EXPECT_EQ("4\r\ndone\r\n0\r\n\r\n", bodyOf(busy.readResponse(10000)));
    for (RawClient& c : fresh)
        EXPECT_EQ("4\r\ndone\r\n0\r\n\r\n", bodyOf(c.readResponse(10000)));
}

INSTANTIATE_TEST_SUITE_P(Httpd, HttpdBehind, ::testing::ValuesIn(kBehindCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Each body is behind only until its first bytes are read; with 8 pieces it is 8 s ahead of
// its pace, so a loaded machine that holds up a sender for a moment makes none of them the one
// furthest behind (which a cut takes first).
bool wellAhead(const std::vector<std::unique_ptr<SlowSender>>& senders)
{
    return serverReaches([&] {
        for (const auto& sender : senders)
            if (sender->sent() < 8)
                return false;
        return true;
    });
}

// How one peer holds its places: each keeps every pace, so none is behind.
enum class Holding { kBodyKeepingThePace, kRequestInItsHandler };

struct HoldingCase {
    const char* name;
    Holding how;
};

void PrintTo(const HoldingCase& c, std::ostream* os)
{
    *os << c.name;
}

const HoldingCase kHoldingCases[] = {
    {"bodies_keeping_the_pace", Holding::kBodyKeepingThePace},
    {"requests_in_their_handler", Holding::kRequestInItsHandler},
};

class HttpdOnePeer : public HttpdLimited, public ::testing::WithParamInterface<HoldingCase> {};

// Regression: at the bound only a connection behind was asked to close, so one peer whose
// connections all kept the pace held every place, and every other peer's was closed unanswered.
TEST_P(HttpdOnePeer, AnotherAddressIsServedWhileOnePeerHoldsEveryPlace)
{
    const int bound = 4;
    ASSERT_TRUE(startWithBound(bound));
    const bool bodies = GetParam().how == Holding::kBodyKeepingThePace;
    std::vector<RawClient> holders(bound);
    std::vector<std::unique_ptr<SlowSender>> senders;
    for (int i = 0; i < bound; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(holders[i].connect(server.port()));
        // Four times the pace, for longer than the test.
        ASSERT_TRUE(holders[i].send(bodies ? "POST /t/echo/60 HTTP/1.1\r\nContent-length: 60000\r\n\r\n"
                                           : "GET /t/wait HTTP/1.1\r\n\r\n"));
        if (bodies)
            senders.emplace_back(new SlowSender(holders[i].fd(), std::vector<std::string>(200, std::string(500, 'p')), 250));
        ASSERT_TRUE(serverReaches([&] { return server.handler.handled.load() == i + 1; }));
    }
    ASSERT_TRUE(wellAhead(senders));
    ASSERT_TRUE(serverReaches([&] { return httpd().counters().behind == 0; }));

    RawClient other;
    ASSERT_TRUE(other.connectFrom("127.0.0.2", server.port()));
    ASSERT_TRUE(other.send("GET /t/body/3 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ("3\r\nabc\r\n0\r\n\r\n", bodyOf(other.readResponse(10000)));
    EXPECT_EQ(1u, httpd().counters().madeRoom);
    // The one whose request has run longest gave its place; a body is cut, a handler's answer
    // still leaves.
    server.handler.release();
    bool closed = false;
    const std::string first = holders[0].readUntilClose(30000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(bodies ? "3" : "", headerOf(first, "X-Read")) << first.substr(0, 200);
    if (!bodies) {
        for (int i = 1; i < bound; ++i)
            EXPECT_EQ("4\r\ndone\r\n0\r\n\r\n", bodyOf(holders[i].readResponse(10000)));
    }
    // The one from the other address keeps its place while the first peer's come and go.
    std::vector<RawClient> more(3);
    for (RawClient& c : more) {
        ASSERT_TRUE(c.connect(server.port()));
        ASSERT_TRUE(c.send("GET /t/body/1 HTTP/1.1\r\n\r\n"));
        EXPECT_FALSE(c.readResponse(10000).empty());
    }
    ASSERT_TRUE(other.send("GET /t/body/2 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ("2\r\nab\r\n0\r\n\r\n", bodyOf(other.readResponse(10000)));
}

INSTANTIATE_TEST_SUITE_P(Httpd, HttpdOnePeer, ::testing::ValuesIn(kHoldingCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Regression: the connection longest behind was closed whoever held the other places, so a
// peer with many of them closed the one of a peer with one.
TEST_F(HttpdLimited, RoomComesFromTheAddressThatHoldsTheMostPlaces)
{
    ASSERT_TRUE(startWithBound(4));
    // Longest behind of all, but its address holds one place.
    RawClient lone;
    ASSERT_TRUE(lone.connectFrom("127.0.0.2", server.port()));
    ASSERT_TRUE(serverReaches([&] { return httpd().activeCount() == 1; }));
    // The other address holds three: two busy, then one behind.
    std::vector<RawClient> busy(2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NO_FATAL_FAILURE(connectInTurn(&busy[i], i + 2));
        ASSERT_TRUE(busy[i].send("GET /t/wait HTTP/1.1\r\n\r\n"));
        ASSERT_TRUE(serverReaches([&] { return server.handler.handled.load() == i + 1; }));
    }
    RawClient silent;
    ASSERT_NO_FATAL_FAILURE(connectInTurn(&silent, 4));

    // Of that address, the one behind first, though the busy ones are older.
    RawClient third;
    ASSERT_TRUE(third.connectFrom("127.0.0.3", server.port()));
    ASSERT_TRUE(third.send("GET /t/body/3 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ("3\r\nabc\r\n0\r\n\r\n", bodyOf(third.readResponse(10000)));
    EXPECT_TRUE(silent.closedWithin(10000));
    // Then, with none of it behind, the one whose request has run longest.
    RawClient fourth;
    ASSERT_TRUE(fourth.connectFrom("127.0.0.4", server.port()));
    ASSERT_TRUE(fourth.send("GET /t/body/2 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ("2\r\nab\r\n0\r\n\r\n", bodyOf(fourth.readResponse(10000)));
    EXPECT_EQ(2u, httpd().counters().madeRoom);
    server.handler.release();
    bool closed = false;
    EXPECT_EQ("4\r\ndone\r\n0\r\n\r\n", bodyOf(busy[0].readUntilClose(10000, &closed)));
    EXPECT_TRUE(closed);
    EXPECT_EQ("4\r\ndone\r\n0\r\n\r\n", bodyOf(busy[1].readResponse(10000)));
    // The lone one was left alone.
    ASSERT_TRUE(lone.send("GET /t/body/1 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ("1\r\na\r\n0\r\n\r\n", bodyOf(lone.readResponse(10000)));
}

// The pool's ceiling for one test: every worker there is, so that a test can hold them all.
struct CeilingAtTheWorkersThereAre {
    CeilingAtTheWorkersThereAre() : workers(HttpdThreadPool::workerCount())
    {
        HttpdThreadPool::setWorkerLimitForTest(workers);
    }
    ~CeilingAtTheWorkersThereAre() { HttpdThreadPool::setWorkerLimitForTest(0); }
    const int workers;
};

// Regression: every open connection held a worker from its accept to its close and the pool
// grew by one for each: past a thousand threads under a flood of clients.
TEST_F(HttpdLimited, ConnectionsBetweenRequestsHoldNoWorker)
{
    ASSERT_TRUE(start(HttpdLimits::forDescriptorLimit()));
    const int many = 4 * HttpdLimits::kRequestWorkers;
    std::vector<RawClient> kept(many), silent(many);
    for (RawClient& c : kept) {
        ASSERT_TRUE(c.connect(server.port()));
        ASSERT_TRUE(c.send("GET /t/body/1 HTTP/1.1\r\n\r\n"));
        ASSERT_FALSE(c.readResponse().empty());
    }
    for (RawClient& c : silent)
        ASSERT_TRUE(c.connect(server.port()));
    ASSERT_TRUE(serverReaches([&] { return httpd().activeCount() == 2 * many; }));
    EXPECT_TRUE(serverReaches([] { return HttpdThreadPool::idleCount() == HttpdThreadPool::workerCount(); }))
        << HttpdThreadPool::idleCount() << " of " << HttpdThreadPool::workerCount() << " idle";
    EXPECT_LE(HttpdThreadPool::workerCount(), HttpdLimits::kRequestWorkers);
    RawClient fresh;
    ASSERT_TRUE(fresh.connect(server.port()));
    ASSERT_TRUE(fresh.send("GET /t/body/3 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ("3\r\nabc\r\n0\r\n\r\n", bodyOf(fresh.readResponse()));
    // Each kept one is served again when it asks.
    for (RawClient& c : kept) {
        ASSERT_TRUE(c.send("GET /t/body/2 HTTP/1.1\r\n\r\n"));
        EXPECT_EQ("2\r\nab\r\n0\r\n\r\n", bodyOf(c.readResponse()));
    }
    EXPECT_LE(HttpdThreadPool::workerCount(), HttpdLimits::kRequestWorkers);
}

// Regression: with every worker busy a new connection was closed unanswered, or another one
// was closed to make a worker free.
TEST_F(HttpdLimited, ARequestWaitsForAWorkerAndIsServedWhenOneFrees)
{
    ASSERT_TRUE(start(HttpdLimits::forDescriptorLimit()));
    CeilingAtTheWorkersThereAre ceiling;
    std::vector<RawClient> busy(ceiling.workers);
    for (int i = 0; i < ceiling.workers; ++i) {
        ASSERT_TRUE(busy[i].connect(server.port()));
        ASSERT_TRUE(busy[i].send("GET /t/wait HTTP/1.1\r\n\r\n"));
        ASSERT_TRUE(serverReaches([&] { return server.handler.handled.load() == i + 1; }));
    }
    ASSERT_EQ(0, HttpdThreadPool::idleCount());
    RawClient waiting;
    ASSERT_TRUE(waiting.connect(server.port()));
    ASSERT_TRUE(waiting.send("GET /t/body/3 HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(serverReaches([&] { return httpd().activeCount() == ceiling.workers + 1; }));
    EXPECT_EQ(ceiling.workers, server.handler.handled.load());
    server.handler.release();
    EXPECT_EQ("3\r\nabc\r\n0\r\n\r\n", bodyOf(waiting.readResponse(10000)));
    for (RawClient& c : busy)
        EXPECT_EQ("4\r\ndone\r\n0\r\n\r\n", bodyOf(c.readResponse(10000)));
    // Waiting for a worker is no cause to close anything.
    EXPECT_EQ(0u, httpd().counters().madeRoom);
    EXPECT_EQ(0u, httpd().counters().workerCuts);
}

// Regression: one peer whose bodies all kept the pace held every worker, and a request of
// another address waited for as long as they lasted.
TEST_F(HttpdLimited, AnotherAddressGetsAWorkerWhileOnePeerHoldsThemAll)
{
    ASSERT_TRUE(start(HttpdLimits::forDescriptorLimit()));
    CeilingAtTheWorkersThereAre ceiling;
    std::vector<RawClient> holders(ceiling.workers);
    std::vector<std::unique_ptr<SlowSender>> senders;
    for (int i = 0; i < ceiling.workers; ++i) {
        ASSERT_TRUE(holders[i].connect(server.port()));
        ASSERT_TRUE(holders[i].send("POST /t/echo/60 HTTP/1.1\r\nContent-length: 60000\r\n\r\n"));
        // Four times the pace, for longer than the test.
        senders.emplace_back(new SlowSender(holders[i].fd(), std::vector<std::string>(200, std::string(500, 'p')), 250));
        ASSERT_TRUE(serverReaches([&] { return server.handler.handled.load() == i + 1; }));
    }
    ASSERT_EQ(0, HttpdThreadPool::idleCount());
    ASSERT_TRUE(wellAhead(senders));
    ASSERT_TRUE(serverReaches([&] { return httpd().counters().behind == 0; }));
    // A request of the same address waits its turn: no cut for it.
    RawClient same;
    ASSERT_TRUE(same.connect(server.port()));
    ASSERT_TRUE(same.send("GET /t/body/1 HTTP/1.1\r\n\r\n"));
    RawClient other;
    ASSERT_TRUE(other.connectFrom("127.0.0.2", server.port()));
    ASSERT_TRUE(other.send("GET /t/body/3 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ("3\r\nabc\r\n0\r\n\r\n", bodyOf(other.readResponse(10000)));
    EXPECT_EQ(1u, httpd().counters().workerCuts);
    EXPECT_EQ(0u, httpd().counters().madeRoom);
    // The one whose request has run longest gave its worker: its body is cut.
    bool closed = false;
    const std::string first = holders[0].readUntilClose(30000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ("3", headerOf(first, "X-Read")) << first.substr(0, 200);
}

// Regression: a body that kept the pace held its connection for as long as it lasted.
TEST_F(HttpdLimited, BodyThatKeepsThePaceEndsAtItsDeadline)
{
    HttpdLimits limits = HttpdLimits::forDescriptorLimit();
    limits.bodyBytesPerSecond = 500;
    limits.bodyDeadlineMs = 3000;
    ASSERT_TRUE(start(limits));
    RawClient c;
    ASSERT_TRUE(c.connect(server.port()));
    auto started = Clock::now();
    ASSERT_TRUE(c.send("POST /t/echo/60 HTTP/1.1\r\nContent-length: 60000\r\n\r\n"));
    // Four times the pace, for far longer than the deadline.
    SlowSender body(c.fd(), std::vector<std::string>(200, std::string(500, 'p')), 250);
    bool closed = false;
    const std::string answer = c.readUntilClose(30000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_GE(msSince(started), 3000);
    EXPECT_EQ("3", headerOf(answer, "X-Read")) << answer.substr(0, 200);
    EXPECT_TRUE(serverReaches([&] { return httpd().counters().bodyTimeouts == 1; }));
}

struct ExpectCase {
    const char* name;
    std::string head;
    std::string body;    // sent once the 100 came, or at once when none is owed
    bool continues;      // a 100 Continue comes first
    const char* status;  // of the final answer
    int handled;         // by the handler
};

void PrintTo(const ExpectCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

const ExpectCase kExpectCases[] = {
    {"length", "POST /t/echo HTTP/1.1\r\nExpect: 100-continue\r\nContent-length: 5\r\n\r\n", "hello", true,
     "HTTP/1.1 200 OK", 1},
    {"chunked_any_case", "POST /t/echo HTTP/1.1\r\nExpect: 100-Continue\r\nTransfer-encoding: chunked\r\n\r\n",
     "5\r\nhello\r\n0\r\n\r\n", true, "HTTP/1.1 200 OK", 1},
    // A refused head gets its final status alone: the client sends nothing more.
    {"no_handler", "POST /nothing HTTP/1.1\r\nExpect: 100-continue\r\nContent-length: 5\r\n\r\n", "", false,
     "HTTP/1.1 404 Not Found", 0},
    {"too_large", "POST /t/echo HTTP/1.1\r\nExpect: 100-continue\r\nContent-length: 5000000\r\n\r\n", "", false,
     "HTTP/1.1 413 Request Entity Too Large", 1},
    {"bad_framing", "POST /t/echo HTTP/1.1\r\nExpect: 100-continue\r\nContent-length: 5, 6\r\n\r\n", "", false,
     "HTTP/1.1 400 Bad Request", 0},
    {"other_expectation", "POST /t/echo HTTP/1.1\r\nExpect: something\r\nContent-length: 5\r\n\r\n", "", false,
     "HTTP/1.1 417 Expectation Failed", 0},
    {"continue_and_another", "POST /t/echo HTTP/1.1\r\nExpect: 100-continue, something\r\nContent-length: 5\r\n\r\n",
     "", false, "HTTP/1.1 417 Expectation Failed", 0},
    // An HTTP/1.0 client sends its body at once and must never see a 100.
    {"http10", "POST /t/echo HTTP/1.0\r\nExpect: 100-continue\r\nContent-length: 5\r\n\r\n", "hello", false,
     "HTTP/1.1 200 OK", 1},
};

class HttpdExpect : public HttpdServer, public ::testing::WithParamInterface<ExpectCase> {};

// Regression: a client that waits for the 100 before its body was never sent one, and its
// body was cut by the pace.
TEST_P(HttpdExpect, A100ComesOnlyForABodyThatIsWanted)
{
    const ExpectCase& tc = GetParam();
    RawClient c = connected();
    ASSERT_TRUE(c.send(tc.continues ? tc.head : tc.head + tc.body));
    if (tc.continues) {
        ASSERT_EQ(kContinue, c.readHead(10000));
        ASSERT_TRUE(c.send(tc.body));
    }
    const std::string answer = c.readResponse(10000);
    EXPECT_EQ(0u, answer.rfind(std::string(tc.status) + "\r\n", 0)) << answer.substr(0, 200);
    if (std::strcmp(tc.status, "HTTP/1.1 200 OK") == 0) {
        EXPECT_EQ("0", headerOf(answer, "X-Read"));
        bool ok = false;
        const std::string body = headerOf(answer, "Transfer-encoding") == "chunked" ? dechunk(bodyOf(answer), &ok)
                                                                                      : bodyOf(answer);
        EXPECT_EQ("hello", body);
    } else {
        EXPECT_TRUE(c.closedWithin(10000));
    }
    EXPECT_EQ(tc.handled, server.handler.handled.load());
}

INSTANTIATE_TEST_SUITE_P(Httpd, HttpdExpect, ::testing::ValuesIn(kExpectCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(HttpdOpenFiles, SoftLimitIsRaisedToTheHardLimit)
{
    rlimit files;
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &files));
    if (files.rlim_max == RLIM_INFINITY || files.rlim_max < 512)
        GTEST_SKIP() << "the hard open-file limit leaves no room to lower the soft one";
    const rlimit was = files;
    files.rlim_cur = 256;
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &files));
    const int lowBound = HttpdLimits::forDescriptorLimit().maxConnections;
    EXPECT_TRUE(httpdRaiseOpenFileLimit());
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &files));
    EXPECT_EQ(was.rlim_max, files.rlim_cur);
    EXPECT_GT(HttpdLimits::forDescriptorLimit().maxConnections, lowBound);
    setrlimit(RLIMIT_NOFILE, &was);
}

class NamedHandler : public HttpdHandler {
public:
    explicit NamedHandler(const char* p) : HttpdHandler(p) {}
    bool handle(HttpdRequest*) override { return false; }
};

TEST(HttpdHandlers, AreTriedLongestPrefixFirstEmptyLast)
{
    Httpd server("h", 0);
    NamedHandler empty(""), sdp("/sdp"), node("/x-nmos/node"), connection("/x-nmos/connection"),
        base("/x-nmos");
    for (HttpdHandler* h : std::vector<HttpdHandler*>{&empty, &sdp, &node, &connection, &base})
        server.addHandler(h);
    std::vector<std::string> order;
    for (HttpdHandler* h = server.handlers(); h; h = h->next)
        order.push_back(h->prefix);
    EXPECT_EQ((std::vector<std::string>{"/x-nmos/connection", "/x-nmos/node", "/x-nmos", "/sdp", ""}), order);

    EXPECT_EQ(&node, server.removeHandler("/x-nmos/node"));
    EXPECT_EQ(nullptr, server.removeHandler("/x-nmos/node"));
    server.unlinkHandler(&empty);
    order.clear();
    for (HttpdHandler* h = server.handlers(); h; h = h->next)
        order.push_back(h->prefix);
    EXPECT_EQ((std::vector<std::string>{"/x-nmos/connection", "/x-nmos", "/sdp"}), order);
}

TEST(HttpdHandlers, EqualLengthsKeepRegistrationOrder)
{
    Httpd server("h", 0);
    NamedHandler a("/aa"), b("/bb"), c("/c");
    server.addHandler(&a);
    server.addHandler(&c);
    server.addHandler(&b);
    std::vector<std::string> order;
    for (HttpdHandler* h = server.handlers(); h; h = h->next)
        order.push_back(h->prefix);
    EXPECT_EQ((std::vector<std::string>{"/aa", "/bb", "/c"}), order);
}

TEST(HttpdStart, FailsWithoutHostNameCopyOrWhenThePortIsTaken)
{
    ASSERT_EQ(kHttpdOk, httpdInitialise());
    Httpd noHost(nullptr, 0);
    EXPECT_FALSE(noHost.start(nullptr));

    static const char* const kOptions[] = {"bind:127.0.0.1", nullptr};
    Httpd first("h", 0);
    ASSERT_TRUE(first.start(kOptions));
    Httpd second("h", first.port());
    EXPECT_FALSE(second.start(kOptions));
    EXPECT_EQ(static_cast<int>(Httpd::kStopped), second.state());
    first.stop(1);
}

} // namespace
