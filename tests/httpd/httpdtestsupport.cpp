/*
 * Gives the tests a byte-exact client, a scripted handler, a server around it and a connected
 * socket pair. RawClient gathers input through fill() into one buffer, from which the read methods
 * cut heads and bodies; what they do not take stays for the next call. TestHandler picks an answer
 * by the path behind its prefix, and TestServer ties its life to that of the server. Waiting loops
 * turn their time-out into one deadline on nowMs(), so slow partial input cannot stretch it. The
 * free functions build predictable bodies and take answers apart again.
 */
#include "tests/httpd/httpdtestsupport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "httpd/httpddynamicoutput.h"
#include "httpd/httpdfifo.h"
#include "httpd/httpdprintf.h"
#include "httpd/httpdrequest.h"
#include "httpd/httpdtcpsocket.h"

namespace {

// Steady clock, so a change of the system time cannot move a deadline.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

RawClient::~RawClient()
{
    close();
}

bool RawClient::connect(int port)
{
    return connectWithReceiveBuffer(port, 0);
}

bool RawClient::connectWithReceiveBuffer(int port, int bytes)
{
    return open(port, bytes, nullptr);
}

bool RawClient::connectFrom(const char* sourceAddress, int port)
{
    return open(port, 0, sourceAddress);
}

// All connect variants end here; a buffer size of 0 and a null source leave the system's defaults.
// Closing first drops the old descriptor, buffered bytes and end mark, so one client can connect
// repeatedly. After a failed step the descriptor stays in fd_ until close() or the destructor.
bool RawClient::open(int port, int receiveBuffer, const char* sourceAddress)
{
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0)
        return false;
    // Has to come before connect, because the handshake already settles how the receive window is
    // scaled.
    if (receiveBuffer > 0 && setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer) != 0)
        return false;
    sockaddr_in sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    // The same structure serves twice: first as the source, with port 0 so that the system picks
    // one, then overwritten with the loopback destination.
    if (sourceAddress) {
        if (inet_pton(AF_INET, sourceAddress, &sa.sin_addr) != 1 ||
            ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
            return false;
    }
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

bool RawClient::send(const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into a false result instead of SIGPIPE.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool RawClient::fill(int timeoutMs)
{
    if (eof_ || fd_ < 0)
        return false;
    pollfd p = {fd_, POLLIN, 0};
    // A time-out returns false with eof_ unchanged, which is how callers tell a silent server from
    // a closed one.
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    char chunk[65536];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    // A reset counts as the end just like an orderly close, and eof_ then makes later calls return
    // at once.
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
}

// On a time-out the partial head stays in buffer_, so a later call can go on from there. Bytes
// after the blank line stay too: they are the body or the next answer.
std::string RawClient::readHead(int timeoutMs)
{
    const int64_t deadline = nowMs() + timeoutMs;
    size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
        int64_t left = deadline - nowMs();
        if (left <= 0 || !fill(static_cast<int>(left)))
            return std::string();
    }
    std::string head = buffer_.substr(0, end + 4);
    buffer_.erase(0, end + 4);
    return head;
}

std::string RawClient::readResponse(int timeoutMs)
{
    // Head and body share this deadline, so a late head leaves less time for the body.
    const int64_t deadline = nowMs() + timeoutMs;
    std::string head = readHead(timeoutMs);
    if (head.empty())
        return head;
    auto waitFor = [&](size_t bytes) {
        while (buffer_.size() < bytes) {
            int64_t left = deadline - nowMs();
            if (left <= 0 || !fill(static_cast<int>(left)))
                return false;
        }
        return true;
    };
    if (headerOf(head, "Transfer-encoding") == "chunked") {
        size_t end;
        // The last chunk either opens the body or follows the CRLF of an earlier chunk. In
        // "3\r\nabc\r\n0\r\n\r\n" the search matches at 6, and 6 + 7 gives all 13 bytes. The
        // framing is kept in the result for dechunk() to check.
        while ((end = buffer_.find("\r\n0\r\n\r\n")) == std::string::npos &&
               buffer_.compare(0, 5, "0\r\n\r\n") != 0) {
            int64_t left = deadline - nowMs();
            if (left <= 0 || !fill(static_cast<int>(left)))
                return std::string();
        }
        size_t total = buffer_.compare(0, 5, "0\r\n\r\n") == 0 ? 5 : end + 7;
        std::string body = buffer_.substr(0, total);
        buffer_.erase(0, total);
        return head + body;
    }
    std::string length = headerOf(head, "Content-length");
    // headerOf() compares case, so both spellings are tried.
    if (length.empty())
        length = headerOf(head, "Content-Length");
    if (!length.empty()) {
        size_t n = std::stoul(length);
        if (!waitFor(n))
            return std::string();
        std::string body = buffer_.substr(0, n);
        buffer_.erase(0, n);
        return head + body;
    }
    // Without a length or chunks only the close marks the end, so an answer still open at the
    // deadline counts as incomplete and yields an empty string.
    bool closed = false;
    std::string rest = readUntilClose(static_cast<int>(deadline - nowMs()), &closed);
    return closed ? head + rest : std::string();
}

std::string RawClient::readUntilClose(int timeoutMs, bool* closed)
{
    const int64_t deadline = nowMs() + timeoutMs;
    while (!eof_) {
        int64_t left = deadline - nowMs();
        if (left <= 0)
            break;
        // The result is not needed: the loop condition sees the end through eof_, and the deadline
        // covers a time-out.
        fill(static_cast<int>(left));
    }
    if (closed)
        *closed = eof_;
    std::string all;
    // Hands over everything, including bytes buffered by earlier calls, and leaves the buffer
    // empty. This happens after a time-out as well.
    all.swap(buffer_);
    return all;
}

bool RawClient::closedWithin(int timeoutMs, std::string* extra)
{
    bool closed = false;
    std::string rest = readUntilClose(timeoutMs, &closed);
    // Bytes received before the close do not make the result false; a test that expects silence
    // has to look at them here.
    if (extra)
        *extra = rest;
    return closed;
}

void RawClient::resetOnClose()
{
    // Lingering switched on with a time of zero makes close() drop unsent data and send a reset.
    // It must be set while the descriptor is still open.
    linger l = {1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

void RawClient::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    eof_ = false;
    buffer_.clear();
}

TestHandler::TestHandler() : HttpdHandler("/t/") {}

void TestHandler::release()
{
    released_ = true;
}

bool TestHandler::handle(HttpdRequest* request)
{
    const char* rest = prefixMatch(request->path, prefix);
    if (!rest)
        return false;
    // Counted before the answer is made, so a test can see that a request has arrived while "wait"
    // still blocks it. A path that matches no case is taken off again at the end.
    ++handled;
    bool head = std::strcmp(request->method, "HEAD") == 0;
    std::string what(rest);
    if (what.rfind("body/", 0) == 0) {
        std::string body = bodyBytes(std::stoul(what.substr(5)));
        HttpdDynamicOutput out(request, head);
        request->server->sendStatus(request, 200);
        out.addHeader("Content-Type", "text/plain");
        out.endHeaders();
        out.body()->write(body.size(), body.data());
        return true;
    }
    if (what.rfind("raw/", 0) == 0) {
        std::string body = bodyBytes(std::stoul(what.substr(4)));
        std::string all = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        // This answer goes past HttpdDynamicOutput. After a failed write the client may hold half
        // of it, so the connection cannot carry another one.
        if (request->socket->write(all.size(), all.data()) != kHttpdOk)
            request->setClose();
        return true;
    }
    if (what.rfind("late/", 0) == 0) {
        std::string body = bodyBytes(std::stoul(what.substr(5)));
        request->server->sendStatus(request, 200);
        HttpdDynamicOutput out(request, head);
        out.endHeaders();
        out.body()->write(body.size(), body.data());
        return true;
    }
    if (what == "echo" || what.rfind("echo/", 0) == 0) {
        HttpdFifo fifo;
        // Plain "echo" waits up to 5 s, while "echo/2" takes the 2 behind the slash. The body is
        // read before any output is opened.
        HttpdResult r = request->readBody(&fifo, what == "echo" ? 5 : std::stoi(what.substr(5)));
        // Stored before answering, so a test can check it even if the client is gone and never
        // sees X-Read.
        lastReadResult = r;
        HttpdDynamicOutput out(request, head);
        request->server->sendStatus(request, 200);
        char result[16];
        std::snprintf(result, sizeof result, "%d", static_cast<int>(r));
        out.addHeader("X-Read", result);
        out.endHeaders();
        // Whatever arrived is echoed even when the read failed, which shows how far it got.
        if (fifo.count())
            out.body()->write(static_cast<size_t>(fifo.count()), fifo.data());
        return true;
    }
    if (what.rfind("status/", 0) == 0) {
        HttpdDynamicOutput out(request, head);
        request->sendStatus(std::stoi(what.substr(7)));
        out.endHeaders();
        return true;
    }
    if (what == "wait") {
        // released_ is never set back, so after release() every later "wait" answers at once.
        while (!released_)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        HttpdDynamicOutput out(request, head);
        request->server->sendStatus(request, 200);
        out.endHeaders();
        httpdPrintf(out.body(), "done");
        return true;
    }
    --handled;
    return false;
}

TestServer::TestServer() : server(new Httpd("testhost", 0))
{
    server->addHandler(&handler);
}

TestServer::~TestServer()
{
    // The order matters. A request blocked in "wait" has to be let go before the server is
    // stopped. The handler is unlinked last but still here, because members are destroyed in
    // reverse order and it goes before the server that points to it.
    handler.release();
    server->stop(1);
    server->unlinkHandler(&handler);
}

bool TestServer::start()
{
    static const char* const kOptions[] = {"bind:127.0.0.1", nullptr};
    return httpdInitialise() == kHttpdOk && server->start(kOptions);
}

std::string bodyOf(const std::string& response)
{
    size_t end = response.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : response.substr(end + 4);
}

std::string dechunk(const std::string& body, bool* ok)
{
    std::string out;
    size_t p = 0;
    *ok = false;
    for (;;) {
        size_t lineEnd = body.find("\r\n", p);
        if (lineEnd == std::string::npos)
            return std::string();
        // Sizes are hexadecimal. For "3\r\nabc\r\n0\r\n\r\n" the data starts at 3, the next size
        // line at 8, and after the zero size p is 11, where exactly one CRLF must be left.
        size_t size = std::stoul(body.substr(p, lineEnd - p), nullptr, 16);
        p = lineEnd + 2;
        if (size == 0) {
            *ok = body.compare(p, std::string::npos, "\r\n") == 0;
            return *ok ? out : std::string();
        }
        // The data and its closing CRLF must both be there, so a chunk cut short is an error and
        // not a shorter text.
        if (p + size + 2 > body.size() || body.compare(p + size, 2, "\r\n") != 0)
            return std::string();
        out += body.substr(p, size);
        p += size + 2;
    }
}

std::string headerOf(const std::string& response, const std::string& name)
{
    // The CRLF in front ties the match to the start of a line, so "Length" does not match inside
    // "Content-Length".
    std::string key = "\r\n" + name + ": ";
    size_t at = response.find(key);
    size_t headEnd = response.find("\r\n\r\n");
    // A match behind the blank line belongs to the body and counts as absent.
    if (at == std::string::npos || (headEnd != std::string::npos && at > headEnd))
        return std::string();
    size_t start = at + key.size();
    return response.substr(start, response.find("\r\n", start) - start);
}

std::string bodyBytes(size_t n)
{
    // Doubling whole alphabets: a byte loop over many megabytes is slow under the race detector.
    std::string s = "abcdefghijklmnopqrstuvwxyz";
    // For n = 60 the length goes 26, 52, 60. Each copy starts at a multiple of 26, so the byte at
    // i is always letter i % 26. For n below 26 the loop is skipped and resize cuts the alphabet.
    while (s.size() < n)
        s.append(s, 0, n - s.size() < s.size() ? n - s.size() : s.size());
    s.resize(n);
    return s;
}

#include <sys/un.h>

#include "httpd/httpdtcpsocket.h"

struct SocketPair::Trickler {
    std::thread thread;
};

SocketPair::SocketPair() : socket(new HttpdTcpSocket())
{
    int fds[2] = {-1, -1};
    // If no pair can be made, peer stays -1 and the socket unattached, so the test fails at its
    // first check.
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
        socket->attach(nullptr, fds[0]);
        peer = fds[1];
    }
}

SocketPair::~SocketPair()
{
    // Joined before the peer is closed, because the thread sends on that descriptor number and the
    // system could give it to another file. A test therefore lasts at least as long as its
    // trickle.
    if (trickler_) {
        trickler_->thread.join();
        delete trickler_;
    }
    closePeer();
    delete socket;
}

void SocketPair::send(const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(peer, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

void SocketPair::trickle(const std::string& bytes, int gapMs, bool shutdownAfter)
{
    // The pair keeps one trickler and joins only that, so call this once per pair. The thread
    // works on copies of the bytes and the descriptor.
    trickler_ = new Trickler;
    int fd = peer;
    trickler_->thread = std::thread([fd, bytes, gapMs, shutdownAfter] {
        for (char c : bytes) {
            // A failed send means that the server side has closed, and the rest is dropped.
            if (::send(fd, &c, 1, MSG_NOSIGNAL) != 1)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        }
        if (shutdownAfter)
            ::shutdown(fd, SHUT_WR);
    });
}

std::string SocketPair::received(int timeoutMs)
{
    std::string all;
    const int64_t deadline = nowMs() + timeoutMs;
    for (;;) {
        int64_t left = deadline - nowMs();
        pollfd p = {peer, POLLIN, 0};
        // End of stream, error and time-out all finish the loop the same way and return what came
        // so far.
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char chunk[4096];
        ssize_t n = ::recv(peer, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        all.append(chunk, static_cast<size_t>(n));
    }
    return all;
}

void SocketPair::closePeer()
{
    if (peer >= 0)
        ::close(peer);
    peer = -1;
}
