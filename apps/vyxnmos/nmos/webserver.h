#pragma once

#include <QObject>
#include <QString>

class Httpd;
class Nmos;
class BaseRequestHandler;
class NodeRequestHandler;
class ConnectionRequestHandler;
class OptionsRequestHandler;
class SdpRequestHandler;

// The node's HTTP API front: the embedded server, its five NMOS handlers, and
// the signals through which the handlers hand every change to the node
// controller (connected blocking queued, so the emitting worker waits).
class WebServer : public QObject {
    Q_OBJECT
public:
    WebServer(Nmos* nmos, QObject* parent = nullptr);
    ~WebServer() override;

    // False when the server library or the listener could not start.
    // `bindAddress` empty listens on every interface; tests pass 127.0.0.1.
    bool start(const char* hostName, quint16 port, const char* bindAddress = "");
    // Waits for the running connections. Called on the node's thread, it keeps
    // serving that thread's events meanwhile: a connection may be waiting in a
    // blocking queued call for exactly this thread.
    void stop();
    // The port listened on (the real one when started with port 0), or 0.
    int port() const;

    // Removes one trailing "/" and then one leading "/".
    static void trimSlashes(QByteArray& path);

    void emitStagedTransport(const QString& id, const QString& data, QString* resp, int* respCode);
    void emitBulkTransport(bool isSender, const QString& data, QString* resp);
    void emitTarget(const QString& id, const QString& data);

signals:
    void setStagedTransport(QString id, QString data, QString* resp, int* respCode);
    void setBulkTransport(bool isSender, QString data, QString* resp);
    void setTarget(QString id, QString data);

private:
    void destroyHandlers();

    Httpd* server = nullptr;
    BaseRequestHandler* baseHandler = nullptr;
    NodeRequestHandler* nodeHandler = nullptr;
    ConnectionRequestHandler* connectionHandler = nullptr;
    OptionsRequestHandler* optionsHandler = nullptr;
    SdpRequestHandler* sdpHandler = nullptr;
    Nmos* nmos;
};
