#pragma once

#include <cstdint>

#include "httpd/httpdbatchwriter.h"
#include "httpd/httpdresult.h"

class Httpd;
class HttpdFifo;
class HttpdTcpSocket;

struct HttpdHeader {
    char* name;
    char* value;
};

// One parsed request. Built by parse() on the connection's stack, released
// after the answer. Texts are owned by the request.
class HttpdRequest {
public:
    enum Flag : uint8_t {
        kClose = 1,       // close the connection after this answer
        kHasVersion = 2,  // the request line carried a version word
        kStatusSent = 4,  // the status line has been written
    };
    static constexpr int kMaxHeaders = 48;
    static constexpr size_t kLineBytes = 1024;
    static constexpr uint32_t kRequestLineTimeoutMs = 160000;
    static constexpr uint32_t kHeaderLineTimeoutMs = 30000;
    // What 48 full header lines hold; continuation lines count towards it.
    static constexpr size_t kMaxHeaderBytes = kMaxHeaders * kLineBytes;

    HttpdRequest();
    ~HttpdRequest();
    HttpdRequest(const HttpdRequest&) = delete;
    HttpdRequest& operator=(const HttpdRequest&) = delete;

    // Reads one request. False (method null) when it could not be read: time-out,
    // kick, stop, peer closed, empty first line, too many headers, no memory,
    // a head not whole within the server's head time-out (HttpdLimits), or a
    // refused head (headRefused()). A Transfer-Encoding beside a Content-Length
    // is read as chunked; with it, with "identity" and with any coding in an
    // HTTP/1.0 request the connection closes after the answer.
    // `waitStartMs` (httpdNowMs, 0: now) is when the wait for this head began: the head
    // time-out counts from then, as the server's waiting room held it before.
    bool parse(HttpdTcpSocket* socket, uint32_t peerAddress, Httpd* server, int64_t waitStartMs = 0);
    // First header of that name, ignoring case; null when absent.
    const char* header(const char* name) const;
    // "host:port" for absolute locations, computed once; null when unknown.
    const char* host();
    // Reads the whole body into `fifo`: 0 when all of it arrived; 2 stop,
    // 3 time-out, 5 peer closed, 4/8 malformed chunks, 7 FIFO full. A body
    // above HttpdLimits::kLargestClientBodyBytes is answered 413 here (one whose
    // length says so before any of it is read), one beyond the server's body budget (HttpdLimits) 503 with the FIFO emptied (7 returned
    // either way; later output of the handler is dropped). Any failure closes
    // the connection. An HTTP/1.1 head with "Expect: 100-continue" gets its
    // "100 Continue" here, once its body is not refused at once: only a
    // handler that wants the body asks for it.
    HttpdResult readBody(HttpdFifo* fifo, int timeoutSeconds);
    void release();

    // Status line only (header block left open).
    HttpdResult sendStatus(int code);
    // False for HEAD and for 100, 101, 204, 304.
    bool bodyAllowed(int code) const;
    // A header line written after the standard ones; the one added last comes first.
    bool addResponseHeader(const char* name, const char* value);

    bool close() const { return (flags & kClose) != 0; }
    void setClose() { flags |= kClose; }
    bool hasVersion() const { return (flags & kHasVersion) != 0; }
    bool statusSent() const { return (flags & kStatusSent) != 0; }
    // The request announced a body that has not been read (completely).
    bool bodyPending() const;
    // The request line or a header line filled the line buffer, or the
    // header lines together went over kMaxHeaderBytes (answered 400).
    bool lineTooLong() const { return lineTooLong_; }
    // A header line is malformed (a name that is not one token, no colon, a
    // NUL) or the body's framing is ambiguous: several lengths that differ, a
    // length that is not plain digits, a folded length or coding, a transfer
    // coding other than "chunked" or "identity" alone (answered 400).
    bool badHead() const { return badHead_; }
    // The head is answered 400 and the connection closed.
    bool headRefused() const { return lineTooLong_ || badHead_; }
    // The last parse failed as the head was not whole within the head time-out.
    bool headTimedOut() const { return headTimedOut_; }
    // The head asks for an expectation other than "100-continue" (answered 417).
    bool expectationUnmet() const { return expectationUnmet_; }

    // Test-only: shortens the line budgets of every later parse (0 restores them).
    static void setLineTimeoutsForTest(uint32_t requestLineMs, uint32_t headerLineMs);
    // The line budgets in force (the waiting room applies them too).
    static uint32_t requestLineTimeoutMs();
    static uint32_t headerLineTimeoutMs();

    HttpdHeader* headers = nullptr;
    uint64_t headerCount = 0;
    HttpdTcpSocket* socket = nullptr;
    char* line = nullptr;
    char* method = nullptr;          // null when parsing failed
    char* path = nullptr;            // never null after a successful parse
    char* query = nullptr;
    char* absoluteUri = nullptr;
    char* hostText = nullptr;        // cache of host()
    Httpd* server = nullptr;
    uint32_t peerAddress = 0;        // network byte order
    uint16_t version = 0x90;         // major * 256 + minor; 0x90 is HTTP/0.9
    uint8_t flags = kClose;
    HttpdBatchWriter writer;
    char* extraHeaders = nullptr;

private:
    bool parseHeaders(uint32_t timeoutMs, int64_t headDeadlineMs);
    bool readHeadLine(char* buffer, size_t size, uint32_t timeoutMs, int64_t headDeadlineMs);
    // Reads the body's framing from the headers; false when it is ambiguous.
    // *closeAfter when the connection must not serve another request.
    bool decideFraming(bool* closeAfter);
    // From the Expect headers: a 100 owed, or an expectation not met.
    void decideExpectation();
    bool chargeBody(uint64_t capacity);
    void releaseBodyCharge();
    HttpdResult refuseBody(int code);
    bool bodyRead_ = false;
    bool bodyRefused_ = false;
    bool lineTooLong_ = false;
    bool headTimedOut_ = false;
    bool badHead_ = false;
    bool continueWanted_ = false;    // a 100 Continue is owed before the body is read
    bool expectationUnmet_ = false;
    bool bodyChunked_ = false;   // the body is chunked
    bool codingGiven_ = false;   // a Transfer-Encoding was accepted
    uint64_t bodyLength_ = 0;    // Content-Length; 0 when absent
    uint64_t bodyCharge_ = 0;  // of the server's body budget, until release()
};
