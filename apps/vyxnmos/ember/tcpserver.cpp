/*
 * Accepts consumer connections in a loop of its own and keeps one TcpClient for each. The
 * constructor works out the connection bound, listens, and watches the listener through a separate
 * notifier that calls acceptClient(). When an accept fails for lack of resources, that notifier is
 * switched off and a single-shot timer switches it on again. A client leaves the list before its
 * deferred deletion, both when it disconnects and when it is closed to make room, so the
 * destructor deletes only clients that are still listed.
 */
#include "ember/tcpserver.h"

#include <QSocketNotifier>
#include <QTcpSocket>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "applog/applog.h"
#include "ember/tcpclient.h"
#include "httpd/httpdlimits.h"

namespace {

uint64_t openFileSoftLimit()
{
    rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) != 0)
        return 1024;  // the usual default, should the limit be unreadable
    return files.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<uint64_t>(files.rlim_cur);
}

}  // namespace

// The clamps come before the cast to int, so even an unlimited descriptor count fits. If HTTP
// leaves 224 descriptors, half is 112 and so is the result; 512 or more left gives 256, and fewer
// than 16 gives 8.
int TcpServer::connectionsFor(uint64_t openFileLimit)
{
    const uint64_t http = static_cast<uint64_t>(HttpdLimits::connectionsFor(openFileLimit)) *
                          HttpdLimits::kDescriptorsPerConnection;
    // Unsigned subtraction would wrap to a huge number if the HTTP share exceeded the limit, hence
    // the comparison first.
    const uint64_t left = openFileLimit > http ? openFileLimit - http : 0;
    const uint64_t room = left / 2 / kDescriptorsPerConnection;
    if (room < static_cast<uint64_t>(kMinConnections))
        return kMinConnections;
    if (room > static_cast<uint64_t>(kMaxConnections))
        return kMaxConnections;
    return static_cast<int>(room);
}

TcpServer::TcpServer(QObject* parent, EmberNodeView* nodeController, quint16 port, const QHostAddress& address)
    : QTcpServer(parent), node(nodeController), maxClients(connectionsFor(openFileSoftLimit()))
{
    acceptRetry.setSingleShot(true);
    acceptRetry.setInterval(kAcceptRetryMs);
    connect(&acceptRetry, &QTimer::timeout, this, [this] {
        if (acceptNotifier)
            acceptNotifier->setEnabled(true);
    });
    if (!listen(address, port)) {
        APP_LOG(AppLog::Info, QStringLiteral("Ember+ cannot listen on %1 port %2: %3")
                                  .arg(address.toString())
                                  .arg(port)
                                  .arg(errorString()));
        // acceptNotifier is still null here; the timer's lambda and acceptClient() both test for
        // that.
        return;
    }
    // Qt's notifier stays off for good: nothing here takes a pending connection,
    // which is what would turn it on again.
    pauseAccepting();
    acceptNotifier = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(acceptNotifier, &QSocketNotifier::activated, this, &TcpServer::acceptClient);
}

TcpServer::~TcpServer()
{
    // Runs before the base class destructor deletes the sockets, which are children of this
    // server.
    qDeleteAll(clients);
    clients.clear();
}

// Open connections stay as they are. From then on an arrival at or above the bound replaces one
// client, so lowering the bound does not by itself shrink the list.
void TcpServer::setMaxConnections(int count)
{
    maxClients = count < 1 ? 1 : count;
}

void TcpServer::acceptClient()
{
    if (!acceptNotifier)
        return;
    // Drains the queue until the listener reports that nothing is waiting. accept4() sets both
    // flags in one step, so no child process can inherit the descriptor in between.
    for (;;) {
        const int descriptor = ::accept4(int(socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            // These two concern a single attempt, so the next connection is tried at once.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // EMFILE, ENFILE, ENOBUFS: the connection stays queued until a
            // descriptor is free again.
            const int error = errno;
            acceptNotifier->setEnabled(false);
            acceptRetry.start();
            // The Info line appears once per run of failures, the Debug line below for each; the
            // next successful accept clears the flag.
            if (!acceptFailing)
                APP_LOG(AppLog::Info, QStringLiteral("Ember+ cannot accept a connection: %1; trying again every %2 ms")
                                          .arg(QString::fromLocal8Bit(strerror(error)))
                                          .arg(kAcceptRetryMs));
            acceptFailing = true;
            APP_LOG(AppLog::Debug, QStringLiteral("Ember+ accept failed: %1").arg(QString::fromLocal8Bit(strerror(error))));
            return;
        }
        acceptFailing = false;
        QTcpSocket* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            ::close(descriptor);
            delete socket;
            continue;
        }
        // Makes room before the newcomer is appended, so the newcomer cannot be the one chosen.
        if (clients.size() >= maxClients)
            closeLongestIdle();
        TcpClient* client = new TcpClient(socket, node);
        APP_LOG(AppLog::Debug, QStringLiteral("Ember+ client connected from %1").arg(client->peerText()));
        connect(client, &TcpClient::disconnected, this, &TcpServer::clientDisconnected);
        clients.append(client);
    }
}

// The strict comparison lets the earlier accepted client lose a tie, as the list is in order of
// acceptance.
void TcpServer::closeLongestIdle()
{
    TcpClient* idlest = nullptr;
    for (TcpClient* c : qAsConst(clients)) {
        if (!idlest || c->lastReadAt() < idlest->lastReadAt())
            idlest = c;
    }
    if (!idlest)
        return;
    // Cut first, so that a disconnected() raised while the socket closes cannot reach
    // clientDisconnected() for a client already being removed.
    disconnect(idlest, nullptr, this, nullptr);
    clients.removeOne(idlest);
    APP_LOG(AppLog::Debug, QStringLiteral("Ember+ at its bound of %1 connections: closed the one idle longest, from %2")
                               .arg(maxClients)
                               .arg(idlest->peerText()));
    // Its descriptor is free at once; the object goes once control is back in
    // the event loop, as a read of its own may be running below us.
    idlest->closeSocket();
    idlest->deleteLater();
}

void TcpServer::clientDisconnected(TcpClient* client)
{
    if (!client)
        return;
    disconnect(client, nullptr, this, nullptr);
    clients.removeOne(client);
    APP_LOG(AppLog::Debug, QStringLiteral("Ember+ client disconnected, %1 still connected").arg(clients.size()));
    // We are inside the socket's own disconnected() emission: both go once
    // control is back in the event loop.
    client->deleteLater();
}
