/*
 * Plays HTTP registries on loopback sockets, driven entirely by Qt signals, so nothing is accepted
 * or answered unless the owning thread's event loop runs, for instance inside waitUntil(). A new
 * connection gets an entry in the connections hash; readFrom() collects its bytes there, cuts out
 * complete requests, logs each one, checks for overlap and then asks the script what to send. The
 * log is only ever appended to, so an index into it stays valid and ties a connection's open
 * request to its record. That record gets its end time when the answer is written or, for hung and
 * streamed ones, when closed() runs.
 */
#include "tests/nmos/support/fakeregistry.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

FakeRegistry::FakeRegistry(Script s, QObject* parent) : QObject(parent), script(std::move(s))
{
    // The zero point for receivedMs and endedMs on every port, so times from different registries
    // can be compared.
    clock.start();
}

FakeRegistry::~FakeRegistry()
{
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        // abort() can emit disconnected, and closed() would then erase from the hash this loop is
        // walking; cutting the signals first prevents that.
        disconnect(it.key(), nullptr, this, nullptr);
        it.key()->abort();
        delete it.key();
    }
}

int FakeRegistry::listen()
{
    auto* server = new QTcpServer(this);
    // Port 0 lets the system pick a free port, which serverPort() reports below.
    if (!server->listen(QHostAddress::LocalHost, 0)) {
        delete server;
        return 0;
    }
    connect(server, &QTcpServer::newConnection, this, [this, server] { accept(server); });
    servers.append(server);
    return server->serverPort();
}

QList<FakeRegistry::Request> FakeRegistry::requestsTo(int port) const
{
    QList<Request> out;
    for (const Request& r : log) {
        if (r.port == port)
            out.append(r);
    }
    return out;
}

// Matches the end of the path: a POST to /v1.3/resource counts, one to /v1.3/resource/nodes does
// not.
int FakeRegistry::resourcePosts() const
{
    int n = 0;
    for (const Request& r : log)
        if (r.method == QLatin1String("POST") && r.path.endsWith(QLatin1String("/resource")))
            ++n;
    return n;
}

void FakeRegistry::setScript(Script s)
{
    // Applies from the next request on; the index passed to the new script keeps counting through
    // the whole log.
    script = std::move(s);
}

QStringList FakeRegistry::lines() const
{
    QStringList out;
    for (const Request& r : log)
        out << r.method + QLatin1Char(' ') + r.path;
    return out;
}

bool FakeRegistry::waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

FakeRegistry::Answer FakeRegistry::reply(int status, const QByteArray& body)
{
    Answer a;
    a.status = status;
    a.body = body;
    return a;
}

FakeRegistry::Answer FakeRegistry::after(int delayMs, int status, const QByteArray& body)
{
    Answer a = reply(status, body);
    a.delayMs = delayMs;
    return a;
}

FakeRegistry::Answer FakeRegistry::hangUp()
{
    Answer a;
    a.hang = true;
    a.status = 0;
    return a;
}

FakeRegistry::Answer FakeRegistry::stream(int status, bool chunked, bool endless, const QByteArray& body)
{
    Answer a = reply(status, body);
    a.chunked = chunked;
    a.endless = endless;
    return a;
}

void FakeRegistry::answerStreamed(QTcpSocket* socket, int index, const Answer& a)
{
    // Open until the client closes: its end is when it stopped reading.
    connections[socket].open = index;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " Scripted\r\nContent-Type: application/json\r\n";
    head += a.chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                      : "Content-Length: " + QByteArray(a.endless ? "999999999999" : QByteArray::number(a.body.size())) +
                            "\r\n";
    socket->write(head + "\r\n");
    // A chunk is its size in hex, a line end, the bytes and another line end, so a body of 26
    // bytes is announced as 1a.
    const QByteArray piece = a.chunked ? QByteArray::number(a.body.size(), 16) + "\r\n" + a.body + "\r\n" : a.body;
    if (!a.endless) {
        socket->write(piece);
        if (a.chunked)
            socket->write("0\r\n\r\n");
        log[index].bodyBytesSent = a.body.size();
        return;
    }
    // More goes out only as the client takes it.
    auto more = [this, socket, index, piece, size = a.body.size()] {
        if (!connections.contains(socket))
            return;
        // Fills the socket's buffer to about four pieces: with an unchunked body of 1000 bytes and
        // nothing pending it writes four times, then waits for bytesWritten. Once the client stops
        // reading, the buffer and bodyBytesSent stop growing too. The count is of bytes handed to
        // the socket, not of bytes received.
        while (socket->bytesToWrite() < 4 * piece.size()) {
            socket->write(piece);
            log[index].bodyBytesSent += size;
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, this, more);
    more();
}

void FakeRegistry::accept(QTcpServer* server)
{
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        connections.insert(socket, Connection());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { closed(socket); });
        // Bytes may have arrived before readyRead was connected, so look once without waiting for
        // the signal.
        readFrom(socket);
    }
}

void FakeRegistry::closed(QTcpSocket* socket)
{
    // Reached from the disconnected signal and directly from checkOverlap(); whichever comes
    // second finds no entry and does nothing.
    auto it = connections.find(socket);
    if (it == connections.end())
        return;
    if (it->open >= 0)
        log[it->open].endedMs = clock.elapsed();
    connections.erase(it);
    disconnect(socket, nullptr, this, nullptr);
    // This may run inside the socket's own signal or while checkOverlap() still holds the pointer,
    // so deletion is left to the event loop.
    socket->deleteLater();
}

void FakeRegistry::checkOverlap(QTcpSocket* socket, int index)
{
    // keys() returns a copy, which is needed because closed() erases entries during the loop.
    for (QTcpSocket* other : connections.keys()) {
        if (other == socket || connections.value(other).open < 0)
            continue;
        // A client that gave up has closed already; its close may simply not
        // have been read yet.
        if (other->state() == QAbstractSocket::ConnectedState)
            other->waitForDisconnected(100);
        if (other->state() != QAbstractSocket::ConnectedState)
            closed(other);
        if (connections.contains(other) && connections.value(other).open >= 0) {
            const Request& open = log.at(connections.value(other).open);
            overlapped << QStringLiteral("%1 %2 while %3 %4 was open")
                              .arg(log.at(index).method, log.at(index).path, open.method, open.path);
        }
    }
}

void FakeRegistry::readFrom(QTcpSocket* socket)
{
    if (!connections.contains(socket))
        return;
    connections[socket].buffer += socket->readAll();
    for (;;) {
        // Looked up afresh each round; don't use this reference after checkOverlap(), which can
        // change the hash.
        Connection& c = connections[socket];
        const int headEnd = c.buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> headLines = c.buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = headLines.value(0).trimmed().split(' ');
        Request r;
        r.method = QString::fromLatin1(requestLine.value(0));
        r.path = QString::fromLatin1(requestLine.value(1));
        int length = 0;
        for (int i = 1; i < headLines.size(); ++i) {
            const QByteArray line = headLines.at(i).trimmed();
            const int colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toInt();
            else if (name == "content-type")
                r.contentType = value;
        }
        // With the head ending at offset 50 and a Content-Length of 20, 74 bytes must be there;
        // until then the buffer is kept untouched for the next readyRead. Without a Content-Length
        // the body counts as empty.
        if (c.buffer.size() < headEnd + 4 + length)
            return;
        r.body = c.buffer.mid(headEnd + 4, length);
        c.buffer.remove(0, headEnd + 4 + length);
        r.receivedMs = clock.elapsed();
        r.port = socket->localPort();
        const int index = log.size();
        log.append(r);
        // The request has to be in the log by now, as checkOverlap() reads its method and path by
        // index.
        checkOverlap(socket, index);
        if (!connections.contains(socket))
            return;
        const Answer a = script(log.at(index), index);
        if (a.hang) {
            // Stays open until the client closes, so requests on other connections meanwhile count
            // as overlaps.
            connections[socket].open = index;
            return;
        }
        log[index].status = a.status;
        if (a.chunked || a.endless) {
            answerStreamed(socket, index, a);
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " Scripted\r\n";
        out += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\n\r\n";
        out += a.body;
        if (a.delayMs > 0) {
            connections[socket].open = index;
            // The socket is the timer's context, so the timer dies with it; the check inside
            // covers a socket already closed but not yet deleted.
            QTimer::singleShot(a.delayMs, socket, [this, socket, index, out] {
                if (!connections.contains(socket))
                    return;
                connections[socket].open = -1;
                log[index].endedMs = clock.elapsed();
                socket->write(out);
            });
            return;
        }
        log[index].endedMs = clock.elapsed();
        socket->write(out);
    }
}
