/*
 * Speaks HTTP over plain POSIX sockets, so that a test controls the exact bytes sent and sees the
 * exact bytes returned. An exchange connects to loopback, sends, then lets readUntil collect bytes
 * while parseResponse is tried again on all that has arrived, until the answer is whole, the peer
 * closes or the deadline passes. finalResponse takes over the descriptor and closes it. The
 * event-serving helper stands apart: it keeps Qt's loop running while such a blocking exchange
 * runs on another thread.
 */
#include "tests/nmos/webtestclient.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Returns true only for a whole response. It runs again on the growing buffer after each read, so
// a false result may leave the status and headers of a partial answer in `out`.
bool parseResponse(const QByteArray& raw, WebResponse* out, bool closed)
{
    const int end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = raw.left(end).split('\n');
    out->statusLine = lines.value(0).trimmed();
    // "HTTP/1.1 200 OK" gives 200; a line without a second word gives 0, since value(1) is then
    // empty.
    out->status = out->statusLine.split(' ').value(1).toInt();
    // An earlier attempt on a shorter buffer may have filled the list already.
    out->headers.clear();
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon > 0)
            out->headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    const QByteArray rest = raw.mid(end + 4);
    // Chunked coding is tested first, so it wins over a Content-Length.
    if (out->header("Transfer-encoding").toLower() == "chunked") {
        QByteArray body;
        int pos = 0;
        for (;;) {
            const int eol = rest.indexOf("\r\n", pos);
            if (eol < 0)
                return false;
            bool ok = false;
            const int size = rest.mid(pos, eol - pos).toInt(&ok, 16);
            // For "5\r\nhello\r\n0\r\n\r\n" the first eol is 1, the data starts at 3 and pos moves
            // to 10; the zero chunk then needs 11 + 2 + 0 + 2 = 15 bytes, the whole text.
            if (!ok || rest.size() < eol + 2 + size + 2)
                return false;
            if (size == 0)
                break;
            body += rest.mid(eol + 2, size);
            pos = eol + 2 + size + 2;
        }
        out->body = body;
        return true;
    }
    const QByteArray length = out->header("Content-length");
    if (!length.isEmpty()) {
        if (rest.size() < length.toInt())
            return false;
        out->body = rest.left(length.toInt());
        return true;
    }
    out->body = rest;
    // Without a length only the close of the connection marks the end of the body.
    return closed;
}

}  // namespace

QByteArray WebResponse::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.toLower() == name.toLower())
            return h.second;
    }
    return QByteArray();
}

QList<QByteArray> WebResponse::handlerHeaderNames() const
{
    QList<QByteArray> names;
    for (const auto& h : headers) {
        const QByteArray n = h.first.toLower();
        // Compared in lower case but returned as spelled on arrival, repeats included.
        if (n != "server" && n != "date" && n != "connection" && n != "transfer-encoding" &&
            n != "content-length")
            names.append(h.first);
    }
    return names;
}

namespace {

int connectTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void sendAll(int fd, const QByteArray& bytes)
{
    size_t sent = 0;
    while (sent < size_t(bytes.size())) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; SIGPIPE would end the
        // test process.
        const ssize_t n = send(fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
}

// Reads into `raw` until `done` holds for what arrived, the server closes
// (`*closed`) or the time is up; whether `done` held.
template <typename Done>
bool readUntil(int fd, std::chrono::steady_clock::time_point deadline, QByteArray* raw, bool* closed, Done done)
{
    *closed = false;
    // Tested before the first read, because `raw` may already hold all that is wanted.
    while (!done(*raw)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        pollfd p{fd, POLLIN, 0};
        // Short waits bring the loop back to the deadline check about every 50 ms.
        if (poll(&p, 1, 50) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            *closed = true;
            return false;
        }
        raw->append(buf, int(n));
    }
    return true;
}

// Reads the rest of one answer, of which `raw` arrived already, and closes `fd`.
WebResponse finalResponse(int fd, std::chrono::steady_clock::time_point deadline, const QByteArray& raw)
{
    WebResponse out;
    out.raw = raw;
    bool closed = false;
    out.ok = readUntil(fd, deadline, &out.raw, &closed,
                       [&](const QByteArray& r) { return parseResponse(r, &out, false); });
    // The close may be what completes a body without a length; a body short of its Content-Length
    // still fails here.
    if (!out.ok && closed)
        out.ok = parseResponse(out.raw, &out, true);
    close(fd);
    return out;
}

}  // namespace

WebResponse webExchange(int port, const QByteArray& request, int timeoutMs, bool endWrites)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return WebResponse();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    sendAll(fd, request);
    if (endWrites)
        shutdown(fd, SHUT_WR);
    return finalResponse(fd, deadline, QByteArray());
}

WebResponse webExchangeAfterContinue(int port, const QByteArray& head, const QByteArray& body,
                                     QByteArray* interim, int timeoutMs)
{
    interim->clear();
    const int fd = connectTo(port);
    if (fd < 0)
        return WebResponse();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    sendAll(fd, head);
    QByteArray raw;
    bool closed = false;
    readUntil(fd, deadline, &raw, &closed, [](const QByteArray& r) { return r.contains("\r\n\r\n"); });
    if (raw.startsWith("HTTP/1.1 100 ")) {
        const int end = raw.indexOf("\r\n\r\n") + 4;
        *interim = raw.left(end);
        // Bytes after the interim answer belong to the final one and stay in `raw`.
        raw.remove(0, end);
        sendAll(fd, body);
    }
    return finalResponse(fd, deadline, raw);
}

QByteArray webRequest(const QByteArray& method, const QByteArray& path, const QByteArray& body)
{
    QByteArray r = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    // Null means no body; an empty but non-null body still sends Content-Length: 0.
    if (!body.isNull())
        r += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    r += "\r\n" + body;
    return r;
}

void runWhileServingEvents(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::thread t([&] {
        work();
        // Set before the wake-up is posted; the other way round, the loop could handle the event,
        // still see false and wait again.
        done = true;
        // Wakes the wait below.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    t.join();
}
