#pragma once

#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTimer>

#include <cstdint>

class EmberNodeView;
class QSocketNotifier;
class TcpClient;

// The Ember+ listener: one TcpClient per accepted consumer connection, all on
// the thread of the node controller's event loop.
class TcpServer : public QTcpServer {
    Q_OBJECT
public:
    static constexpr quint16 kEmberPort = 9000;
    // A consumer connection costs its socket.
    static constexpr int kDescriptorsPerConnection = 1;
    static constexpr int kMinConnections = 8;
    // The node's event loop polls every connection on each turn; a provider is
    // browsed by a few control systems.
    static constexpr int kMaxConnections = 256;
    // An accept refused for want of descriptors is tried again after this
    // long: the listener stays readable, and trying at once would spin.
    static constexpr int kAcceptRetryMs = 500;

    // Listens at once; a failed listen is logged and leaves a server that
    // accepts nothing. `node` is not owned and must outlive the server. The
    // connection bound comes from the open-file soft limit as it stands now.
    TcpServer(QObject* parent, EmberNodeView* node, quint16 port = kEmberPort,
              const QHostAddress& address = QHostAddress(QHostAddress::Any));
    // Destroys every client first, closing their sockets.
    ~TcpServer() override;

    int clientCount() const { return clients.size(); }
    // Consumers held at once: half of what the HTTP server leaves of
    // `openFileLimit` (the other half stays with the rest of the process),
    // within kMinConnections..kMaxConnections.
    static int connectionsFor(uint64_t openFileLimit);
    int maxConnections() const { return maxClients; }
    // Tests: another bound (at least 1) from now on.
    void setMaxConnections(int count);

public slots:
    // Takes every connection waiting on the listener; at the bound the
    // consumer idle longest is closed for each new one.
    void acceptClient();
    void clientDisconnected(TcpClient* client);

private:
    void closeLongestIdle();

    // In order of acceptance; owned.
    QList<TcpClient*> clients;
    EmberNodeView* node;
    int maxClients = kMinConnections;
    // Qt's own accept retries at once when descriptors run out: the listener's
    // readiness is watched here instead.
    QSocketNotifier* acceptNotifier = nullptr;
    QTimer acceptRetry;
    bool acceptFailing = false;
};
