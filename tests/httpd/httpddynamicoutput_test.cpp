/*
 * Drives the response side over a real socket pair: status lines and pages, the dynamic output,
 * the chunked and batching writers, redirects and no-cache headers. Most tests parse a request in
 * an Exchange, write a response through its request, then compare the bytes that answer() collects
 * from the peer. Whether the connection stays open is checked through close() on the request,
 * because it depends on whether the client can tell where the body ends. The writer classes are
 * also tested alone against a sink that fails on demand.
 */
#include "httpd/httpddynamicoutput.h"

#include <gtest/gtest.h>
#include <string>

#include "httpd/httpd.h"
#include "httpd/httpdbatchwriter.h"
#include "httpd/httpdmemory.h"
#include "httpd/httpdprintf.h"
#include "httpd/httpdrequest.h"
#include "httpd/httpdresponse.h"
#include "httpd/httpdtcpsocket.h"
#include "tests/httpd/httpdtestsupport.h"

namespace {

// A parsed request over a socket pair; what the server side writes is read
// back from the peer once the server side has shut its output.
struct Exchange {
    explicit Exchange(const std::string& request) : server("node", 4003)
    {
        pair.send(request);
        ok = req.parse(pair.socket, 0, &server);
    }
    std::string answer()
    {
        // Flush comes before the shutdown, since bytes still held in the writer could not be sent
        // afterwards.
        req.writer.flush();
        pair.socket->shutdownOutput();
        return pair.received();
    }
    // Members are destroyed in reverse order, so req goes before the pair and the server whose
    // addresses it was given in parse().
    Httpd server;
    SocketPair pair;
    HttpdRequest req;
    bool ok = false;
};

std::string statusLineOf(const std::string& answer)
{
    return answer.substr(0, answer.find("\r\n"));
}

TEST(HttpdSendStatus, NonOkWritesAPageAndCloses)
{
    Exchange x("GET / HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(x.ok);
    x.server.sendStatus(&x.req, 201);
    EXPECT_TRUE(x.req.close());
    std::string a = x.answer();
    EXPECT_EQ("HTTP/1.1 201 Created", statusLineOf(a));
    EXPECT_EQ("close", headerOf(a, "Connection"));
    EXPECT_EQ("text/html", headerOf(a, "Content-type"));
    EXPECT_EQ("<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n<html><head><title>201 Created</title>"
              "</head><body>\n</body></html>\n\n",
              bodyOf(a));
}

TEST(HttpdSendStatus, RequestStatusLineLeavesTheBlockOpen)
{
    Exchange x("GET / HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(x.ok);
    // Unlike the server's sendStatus(), this one writes no page and no closing blank line, so a
    // caller can still add headers.
    x.req.sendStatus(202);
    EXPECT_FALSE(x.req.close());
    EXPECT_TRUE(x.req.statusSent());
    std::string a = x.answer();
    EXPECT_EQ("HTTP/1.1 202 Accepted", statusLineOf(a));
    // The block was left open, so the blank line that would end it is supplied here for the header
    // lookup.
    EXPECT_EQ("keep-alive", headerOf(a + "\r\n", "Connection"));
    EXPECT_EQ(std::string::npos, a.find("\r\n\r\n"));
}

TEST(HttpdSendStatus, ExtraHeadersFollowTheStandardOnes)
{
    Exchange x("GET / HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(x.ok);
    x.req.addResponseHeader("X-One", "1");
    x.server.sendStatus(&x.req, 200);
    std::string a = x.answer();
    EXPECT_NE(std::string::npos, a.find("\r\nConnection: keep-alive\r\nX-One: 1\r\n")) << a;
}

TEST(HttpdSendStatus, Http09GetsNoStatusLine)
{
    Exchange x("GET /x\r\n");
    ASSERT_TRUE(x.ok);
    x.server.sendStatus(&x.req, 404);
    std::string a = x.answer();
    // rfind with position 0 can match only at index 0, which makes this a test for the prefix: the
    // page comes first, with no status line or headers.
    EXPECT_EQ(0u, a.rfind("<!DOCTYPE", 0)) << a;
}

struct FindCase {
    const char* name;
    int code;
    // The major number is in the high byte and the minor in the low one, so 0x101 is HTTP/1.1 and
    // 0x100 is HTTP/1.0. HTTP/0.9 is written as 0x90, outside that scheme.
    uint16_t version;
    int wantCode;
    const char* wantReason;
};

// A code that the client's version lacks falls back to the plain code of its class: 207 becomes
// 200 for HTTP/1.0, and 413 becomes 400. A code with no row at all, such as 600, becomes 500. The
// first and last rows are looked up to catch a search that stops one short.
const FindCase kFindCases[] = {
    {"created_for_http11", 201, 0x101, 201, "Created"},
    {"created_for_http09_is_ok", 201, 0x90, 200, "OK"},
    {"multistatus_for_http10_is_ok", 207, 0x100, 200, "OK"},
    {"unknown_is_500", 600, 0x101, 500, "Internal Server Error"},
    {"bad_request_stays_for_http09", 400, 0x90, 400, "Bad Request"},
    {"too_large_for_http10_is_400", 413, 0x100, 400, "Bad Request"},
    {"locked", 423, 0x101, 423, "Locked"},
    {"last_row", 507, 0x101, 507, "Insufficient space"},
    {"first_row", 100, 0x101, 100, "Continue"},
};

class HttpdFindStatus : public ::testing::TestWithParam<FindCase> {};

TEST_P(HttpdFindStatus, PicksTheRowForTheVersion)
{
    const HttpdStatusEntry* e = httpdFindStatus(GetParam().code, GetParam().version);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(GetParam().wantCode, e->code);
    EXPECT_STREQ(GetParam().wantReason, e->reason);
}

INSTANTIATE_TEST_SUITE_P(Httpd, HttpdFindStatus, ::testing::ValuesIn(kFindCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(HttpdOutput, Http09BodyOnlyThenClose)
{
    Exchange x("GET /x\r\n");
    ASSERT_TRUE(x.ok);
    {
        // No call here finishes the response; that happens when out is destroyed. The inner scope
        // therefore has to end before close() and the answer are checked, and the other output
        // tests do the same.
        HttpdDynamicOutput out(&x.req);
        x.server.sendStatus(&x.req, 200);
        out.addHeader("Content-Type", "text/plain");
        out.endHeaders();
        httpdPrintf(out.body(), "hello");
    }
    EXPECT_TRUE(x.req.close());
    EXPECT_EQ("hello", x.answer());
}

TEST(HttpdOutput, HeadOnlyCountsTheBody)
{
    // The expected tail of 24 characters is CR LF, the 18 of "Content-length: 57" and two more CR
    // LF pairs. With an empty body no length is written, so the block ends right after the
    // Connection header.
    for (int length : {57, 0}) {
        SCOPED_TRACE(length);
        Exchange x("HEAD / HTTP/1.1\r\n\r\n");
        ASSERT_TRUE(x.ok);
        {
            HttpdDynamicOutput out(&x.req, true);
            x.server.sendStatus(&x.req, 200);
            out.endHeaders();
            std::string body(static_cast<size_t>(length), 'q');
            // The body is written as for a GET; the head-only output counts it and drops it.
            out.body()->write(body.size(), body.data());
        }
        std::string a = x.answer();
        if (length)
            EXPECT_EQ("\r\nContent-length: 57\r\n\r\n", a.substr(a.size() - 24));
        else
            EXPECT_EQ("keep-alive\r\n\r\n", a.substr(a.size() - 14));
        EXPECT_EQ(std::string::npos, a.find('q'));
        EXPECT_FALSE(x.req.close());
    }
}

// An HTTP/1.0 client cannot take chunks, so keeping its connection open needs a Content-length.
// The length is known only after the last write, which is why the output holds the body back until
// then.
TEST(HttpdOutput, ContentLengthForHttp10KeepAlive)
{
    Exchange x("GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
    ASSERT_TRUE(x.ok);
    std::string body = bodyBytes(1500);  // spans three 512-byte blocks
    {
        HttpdDynamicOutput out(&x.req);
        x.server.sendStatus(&x.req, 200);
        out.addHeader("Content-Type", "text/plain");
        out.endHeaders();
        out.body()->write(body.size(), body.data());
    }
    std::string a = x.answer();
    EXPECT_EQ("1500", headerOf(a, "Content-length"));
    EXPECT_EQ("text/plain", headerOf(a, "Content-Type"));
    EXPECT_EQ(body, bodyOf(a));
    EXPECT_FALSE(x.req.close());
}

TEST(HttpdOutput, OutOfMemoryWhileBufferingSendsTheRestUntilClose)
{
    Exchange x("GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
    ASSERT_TRUE(x.ok);
    std::string body = bodyBytes(1200);
    {
        HttpdDynamicOutput out(&x.req);
        x.server.sendStatus(&x.req, 200);
        out.endHeaders();
        // The 600 bytes fill one block of 512 and put 88 in the second. The next 600 fill its
        // remaining 424 and need a third block for the last 176, which is the allocation made to
        // fail.
        ASSERT_EQ(kHttpdOk, out.body()->write(600, body.data()));
        httpdSetAllocationFailuresForTest(2);  // the next block, and its retry
        EXPECT_EQ(kHttpdOk, out.body()->write(600, body.data() + 600));
        // Cleared before the scope ends, so that no leftover failure can hit the destructor or a
        // later test.
        httpdSetAllocationFailuresForTest(0);
    }
    // With the buffering given up, the length can no longer be announced, so closing the
    // connection is what marks the end of the body. No byte is lost: the buffered part goes out
    // first.
    EXPECT_TRUE(x.req.close());
    std::string a = x.answer();
    EXPECT_EQ("", headerOf(a, "Content-length"));
    EXPECT_EQ(body, bodyOf(a));
}

// Fails every write from the given one on (1-based); records what got through.
class FailingSink : public HttpdWritable {
public:
    explicit FailingSink(int failFrom) : failFrom_(failFrom) {}
    HttpdResult write(size_t length, const void* data) override
    {
        // Refused calls are counted too, and once the limit is reached each later call fails as
        // well.
        if (++calls >= failFrom_)
            return kHttpdIoError;
        got.append(static_cast<const char*>(data), length);
        return kHttpdOk;
    }
    int calls = 0;
    std::string got;

private:
    int failFrom_;
};

TEST(HttpdChunkedSink, FramesChunksAndFailsForGoodAfterAFailedWrite)
{
    FailingSink ok(1000);
    HttpdChunkedSink sink(&ok);
    // The sink gets its buffer here, in a separate step that can report failure, before the first
    // write.
    ASSERT_TRUE(sink.allocate());
    std::string body = bodyBytes(1030);
    EXPECT_EQ(kHttpdOk, sink.write(body.size(), body.data()));
    EXPECT_EQ(kHttpdOk, sink.finish());
    // 1030 bytes make a full chunk of 1024, which is 400 in hexadecimal, and a rest of 6 that is
    // sent only by finish(), ahead of the zero chunk.
    EXPECT_EQ("400\r\n" + body.substr(0, 1024) + "\r\n6\r\n" + body.substr(1024) + "\r\n0\r\n\r\n", ok.got);
    EXPECT_EQ(3, ok.calls);  // each chunk in one write, then the last chunk

    FailingSink failing(2);
    HttpdChunkedSink broken(&failing);
    ASSERT_TRUE(broken.allocate());
    EXPECT_EQ(kHttpdOk, broken.write(1024, body.data()));
    EXPECT_EQ(kHttpdIoError, broken.write(1024, body.data()));
    // A single byte would fit in the buffer and could report success; it fails because the sink
    // remembers the earlier error. Carrying on would leave a gap in the chunk framing.
    EXPECT_EQ(kHttpdIoError, broken.write(1, body.data()));
    EXPECT_EQ(kHttpdIoError, broken.finish());
}

TEST(HttpdBatchWriter, GathersSmallWritesAndPassesLargeOnes)
{
    FailingSink target(1000);
    HttpdBatchWriter writer(&target);
    std::string big = bodyBytes(2000);
    EXPECT_EQ(kHttpdOk, writer.write(big.size(), big.data()));  // nothing buffered: straight through
    EXPECT_EQ(1, target.calls);
    EXPECT_EQ(kHttpdOk, writer.write(10, "0123456789"));
    EXPECT_EQ(kHttpdOk, writer.write(1020, big.data()));  // fills the batch, 6 left over
    EXPECT_EQ(2, target.calls);
    // 10 + 1020 = 1030, so one batch of 1024 went to the target and 6 bytes wait for flush().
    EXPECT_EQ(6u, writer.fill());
    EXPECT_EQ(kHttpdOk, writer.flush());
    EXPECT_EQ(3, target.calls);
    EXPECT_EQ(big + "0123456789" + big.substr(0, 1020), target.got);
}

TEST(HttpdOutput, FailedWriteClosesTheConnection)
{
    Exchange x("GET / HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(x.ok);
    x.pair.closePeer();
    {
        HttpdDynamicOutput out(&x.req);
        x.server.sendStatus(&x.req, 200);
        out.endHeaders();
        // More than the batch writer gathers, so the data has to reach the socket, and the error
        // is visible before out is destroyed.
        std::string body = bodyBytes(5000);
        out.body()->write(body.size(), body.data());
        EXPECT_NE(kHttpdOk, out.error());
    }
    EXPECT_TRUE(x.req.close());
}

// The Host value carries characters that are special in HTML. They go into the Location header as
// they are but must be escaped in the page. The host names no port, so the server's 4003 is added,
// and the query of the old target is appended to the new path.
TEST(HttpdRedirect, AbsoluteLocationAndEscapedLink)
{
    Exchange x("GET /old?a=1 HTTP/1.1\r\nHost: h\"<x>\r\n\r\n");
    ASSERT_TRUE(x.ok);
    EXPECT_EQ(kHttpdOk, httpdRedirectWithQuery(&x.req, 302, "/new"));
    EXPECT_TRUE(x.req.close());
    std::string a = x.answer();
    EXPECT_EQ("HTTP/1.1 302 Found", statusLineOf(a));
    EXPECT_EQ("http://h\"<x>:4003/new?a=1", headerOf(a, "Location"));
    EXPECT_NE(std::string::npos,
              a.find("<p>The page is <a href=\"http://h&quot;&lt;x&gt;:4003/new?a=1\">here.</a>")) << a;
    // The search starts at the end of the headers, because the Location header legitimately
    // contains the unescaped text.
    EXPECT_EQ(std::string::npos, a.find("<x>", a.find("\r\n\r\n")));
}

// Regression: a redirect without a page (HEAD, 304) left its header block open.
TEST(HttpdRedirect, WithoutAPageEndsTheHeaderBlock)
{
    const char* const kRequests[] = {"HEAD /old HTTP/1.1\r\n\r\n", "GET /old HTTP/1.0\r\n\r\n"};
    const int kCodes[] = {302, 304};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(kRequests[i]);
        Exchange x(kRequests[i]);
        ASSERT_TRUE(x.ok);
        EXPECT_EQ(kHttpdOk, httpdRedirect(&x.req, kCodes[i], "http://elsewhere/new"));
        std::string a = x.answer();
        EXPECT_EQ("http://elsewhere/new", headerOf(a, "Location"));
        ASSERT_NE(std::string::npos, a.find("\r\n\r\n"));
        // The blank line must be the last thing sent: the 4 is its length, and anything after it
        // would be a body the client does not expect.
        EXPECT_EQ(a.size(), a.find("\r\n\r\n") + 4) << a;
    }
}

TEST(HttpdRedirect, SchemeLocationKeptAndNoHostIs500)
{
    Exchange x("GET / HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(x.ok);
    EXPECT_EQ(kHttpdOk, httpdRedirect(&x.req, 301, "https://elsewhere/x"));
    EXPECT_EQ("https://elsewhere/x", headerOf(x.answer(), "Location"));

    SocketPair pair;
    pair.send("GET / HTTP/1.1\r\n\r\n");
    Httpd nameless(nullptr, 4003);
    HttpdRequest r;
    ASSERT_TRUE(r.parse(pair.socket, 0, &nameless));
    // With neither a Host header nor a server name there is nothing to build an absolute location
    // from. The caller gets kHttpdNoMemory while the client is sent a 500.
    EXPECT_EQ(kHttpdNoMemory, httpdRedirect(&r, 302, "/x"));
    // This request lives outside an Exchange, so the steps of answer() are repeated by hand in the
    // same order.
    r.writer.flush();
    pair.socket->shutdownOutput();
    EXPECT_EQ("HTTP/1.1 500 Internal Server Error", statusLineOf(pair.received()));
}

TEST(HttpdNoCacheHeaders, ByVersion)
{
    struct Case {
        const char* request;
        const char* want;
    } cases[] = {
        {"GET / HTTP/1.1\r\n\r\n", "Expires: Thu, 01 Jan 1970 01:00:00 GMT\r\nCache-control: no-store\r\n"},
        {"GET / HTTP/1.0\r\n\r\n", "Expires: Thu, 01 Jan 1970 01:00:00 GMT\r\nPragma: no-cache\r\n"},
        {"GET /\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        Exchange x(c.request);
        ASSERT_TRUE(x.ok);
        EXPECT_EQ(kHttpdOk, httpdWriteNoCacheHeaders(&x.req, httpdHeaderWriter(&x.req)));
        EXPECT_EQ(c.want, x.answer());
    }
}

} // namespace
