#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "httpd/httpd.h"
#include "httpd/httpdhandler.h"

// A raw TCP client for answers byte by byte as they left the server.
class RawClient {
public:
    RawClient() = default;
    ~RawClient();
    bool connect(int port);
    // With SO_RCVBUF set first, so that the window it offers stays that small.
    bool connectWithReceiveBuffer(int port, int bytes);
    // From another loopback address ("127.0.0.2"), as a second peer would.
    bool connectFrom(const char* sourceAddress, int port);
    bool send(const std::string& bytes);
    // One whole answer: headers, then a chunked, Content-length or
    // close-delimited body. Empty when nothing complete came in `timeoutMs`.
    std::string readResponse(int timeoutMs = 5000);
    // The head of the next answer only (for HEAD, 1xx/204/304, or open-ended ones).
    std::string readHead(int timeoutMs = 5000);
    // Everything until the server closes; `closed` tells whether it did.
    std::string readUntilClose(int timeoutMs, bool* closed = nullptr);
    // True when the server closes (EOF or reset) within `timeoutMs` with nothing more sent.
    bool closedWithin(int timeoutMs, std::string* extra = nullptr);
    // Sends RST instead of FIN on close.
    void resetOnClose();
    void close();
    int fd() const { return fd_; }

private:
    bool open(int port, int receiveBuffer, const char* sourceAddress);
    bool fill(int timeoutMs);  // reads more into buffer_; false on time-out or close
    int fd_ = -1;
    bool eof_ = false;
    std::string buffer_;
};

// Test handler: answers paths under "/t/":
//   /t/body/N        200 with N body bytes; output opened before the status line
//   /t/late/N        200 with N bytes; status line sent before the output is opened
//   /t/raw/N         200 with N bytes and a Content-Length, in one write to the socket
//   /t/echo          reads the body and answers it back, X-Read: readBody's result
//   /t/echo/N        the same, waiting up to N s for each part of the body
//   /t/status/N      HttpdRequest::sendStatus(N), no body
//   /t/wait          waits until release() before answering 200
// HEAD gets a head-only output. Anything else is declined.
class TestHandler : public HttpdHandler {
public:
    TestHandler();
    bool handle(HttpdRequest* request) override;
    void release();
    std::atomic<int> handled{0};
    std::atomic<int> lastReadResult{-1};

private:
    std::atomic<bool> released_{false};
};

// Server on 127.0.0.1 with a free port and a TestHandler.
class TestServer {
public:
    TestServer();
    ~TestServer();
    bool start();
    int port() const { return server->port(); }
    std::unique_ptr<Httpd> server;
    TestHandler handler;
};

// The body of a body-carrying answer (after the blank line).
std::string bodyOf(const std::string& response);
// Decodes a chunked body; empty and *ok false when the framing is broken.
std::string dechunk(const std::string& body, bool* ok);
// The value of a response header, or "" when absent (case-sensitive name).
std::string headerOf(const std::string& response, const std::string& name);
std::string bodyBytes(size_t n);

class HttpdTcpSocket;

// A connected pair: `socket` is the server's side, `peer` the client's fd.
struct SocketPair {
    SocketPair();
    ~SocketPair();
    void send(const std::string& bytes);
    // Sends one byte at a time from a thread, `gapMs` apart; with
    // `shutdownAfter` the peer then ends its side as a client that is done.
    void trickle(const std::string& bytes, int gapMs, bool shutdownAfter = false);
    // Everything the server side wrote, after it has been closed or shut down.
    std::string received(int timeoutMs = 2000);
    void closePeer();
    HttpdTcpSocket* socket;
    int peer = -1;

private:
    struct Trickler;
    Trickler* trickler_ = nullptr;
};
