#include "ember/tcpserver.h"

#include <QTcpSocket>

#include "applog/applog.h"
#include "ember/tcpclient.h"

namespace {

// A peer reached over the dual-stack listener is shown by its IPv4 address.
QString peerText(const QTcpSocket* socket)
{
    bool ipv4 = false;
    const quint32 address = socket->peerAddress().toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(address).toString() : socket->peerAddress().toString();
}

}  // namespace

TcpServer::TcpServer(QObject* parent, EmberNodeView* nodeController, quint16 port, const QHostAddress& address)
    : QTcpServer(parent), node(nodeController)
{
    connect(this, &QTcpServer::newConnection, this, &TcpServer::acceptClient);
    if (!listen(address, port)) {
        APP_LOG(AppLog::Info, QStringLiteral("Ember+ cannot listen on %1 port %2: %3")
                                  .arg(address.toString())
                                  .arg(port)
                                  .arg(errorString()));
    }
}

TcpServer::~TcpServer()
{
    qDeleteAll(clients);
    clients.clear();
}

void TcpServer::acceptClient()
{
    QTcpSocket* socket = nextPendingConnection();
    if (!socket)
        return;
    APP_LOG(AppLog::Debug, QStringLiteral("Ember+ client connected from %1 port %2")
                               .arg(peerText(socket))
                               .arg(socket->peerPort()));
    TcpClient* client = new TcpClient(socket, node);
    connect(client, &TcpClient::disconnected, this, &TcpServer::clientDisconnected);
    clients.append(client);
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
