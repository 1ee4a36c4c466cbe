#include "ember/tcpserver.h"

#include <QDebug>
#include <QTcpSocket>

#include "applog/applog.h"
#include "ember/tcpclient.h"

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
    qDebug() << "got Ember+ client";
    QTcpSocket* socket = nextPendingConnection();
    if (!socket)
        return;
    TcpClient* client = new TcpClient(socket, node);
    connect(client, &TcpClient::disconnected, this, &TcpServer::clientDisconnected);
    clients.append(client);
}

void TcpServer::clientDisconnected(TcpClient* client)
{
    qDebug() << "Ember+ client disconnected";
    if (!client)
        return;
    disconnect(client, nullptr, this, nullptr);
    clients.removeOne(client);
    // We are inside the socket's own disconnected() emission: both go once
    // control is back in the event loop.
    client->deleteLater();
}
