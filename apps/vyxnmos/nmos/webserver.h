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

// The node's HTTP API front: the embedded server and its five NMOS handlers,
// which hand every change to the node controller (Nmos::request*).
class WebServer : public QObject {
    Q_OBJECT
public:
    WebServer(Nmos* nmos, QObject* parent = nullptr);
    ~WebServer() override;

    // False when the server library or the listener could not start.
    // `bindAddress` empty listens on every interface; tests pass 127.0.0.1.
    bool start(const char* hostName, quint16 port, const char* bindAddress = "");
    // Waits for the running connections; the node has ended their waits for it before.
    void stop();
    // The port listened on (the real one when started with port 0), or 0.
    int port() const;

    // Removes one trailing "/" and then one leading "/".
    static void trimSlashes(QByteArray& path);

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
