#pragma once

#include <QHostAddress>
#include <QList>
#include <QTcpServer>

class EmberNodeView;
class TcpClient;

// The Ember+ listener: one TcpClient per accepted consumer connection, all on
// the thread of the node controller's event loop.
class TcpServer : public QTcpServer {
    Q_OBJECT
public:
    static constexpr quint16 kEmberPort = 9000;

    // Listens at once; a failed listen is logged and leaves a server that
    // accepts nothing. `node` is not owned and must outlive the server.
    TcpServer(QObject* parent, EmberNodeView* node, quint16 port = kEmberPort,
              const QHostAddress& address = QHostAddress(QHostAddress::Any));
    // Destroys every client first, closing their sockets.
    ~TcpServer() override;

    int clientCount() const { return clients.size(); }

public slots:
    void acceptClient();
    void clientDisconnected(TcpClient* client);

private:
    // In order of acceptance; owned.
    QList<TcpClient*> clients;
    EmberNodeView* node;
};
