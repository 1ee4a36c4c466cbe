/*
 * Builds the embedded HTTP server with its handlers, opens the listener and takes it all down
 * again. The server pointer doubles as the running flag that start, stop and port test. The
 * handlers are owned here and freed only after the server they were registered with.
 */
#include "nmos/webserver.h"

#include <atomic>

#include "httpd/httpd.h"
#include "nmos/baserequesthandler.h"
#include "nmos/connectionrequesthandler.h"
#include "nmos/noderequesthandler.h"
#include "nmos/optionsrequesthandler.h"
#include "nmos/nmos.h"
#include "nmos/sdprequesthandler.h"

namespace {
// The server library is initialised once per process; a failure is retried
// on the next start.
bool initialiseLibrary()
{
    static std::atomic<bool> done{false};
    if (done)
        return true;
    if (httpdInitialise() != kHttpdOk)
        return false;
    done = true;
    return true;
}
}  // namespace

WebServer::WebServer(Nmos* node, QObject* parent) : QObject(parent), nmos(node) {}

WebServer::~WebServer()
{
    stop();
}

bool WebServer::start(const char* hostName, quint16 portNumber, const char* bindAddress)
{
    // A start while running succeeds without looking at the new host, port or address.
    if (server)
        return true;
    if (!initialiseLibrary())
        return false;
    server = new Httpd(hostName, portNumber);
    optionsHandler = new OptionsRequestHandler("");
    sdpHandler = new SdpRequestHandler(nmos);
    nodeHandler = new NodeRequestHandler(nmos);
    connectionHandler = new ConnectionRequestHandler(nmos);
    baseHandler = new BaseRequestHandler();
    server->addHandler(optionsHandler);
    server->addHandler(sdpHandler);
    server->addHandler(nodeHandler);
    server->addHandler(connectionHandler);
    server->addHandler(baseHandler);

    const QByteArray bind = QByteArray("bind:") + bindAddress;
    const char* withBind[] = {bind.constData(), nullptr};
    const char* none[] = {nullptr};
    if (server->start(bindAddress && *bindAddress ? withBind : none))
        return true;
    // Back to the stopped state, so a later start builds everything anew.
    delete server;
    server = nullptr;
    destroyHandlers();
    return false;
}

void WebServer::stop()
{
    // Lets the destructor run after an explicit stop, or after a start that failed.
    if (!server)
        return;
    Httpd* s = server;
    // No handler waits for this thread without a bound, and the node ends those waits first.
    s->stop(1);
    delete s;
    server = nullptr;
    destroyHandlers();
}

int WebServer::port() const
{
    return server ? server->port() : 0;
}

void WebServer::destroyHandlers()
{
    delete connectionHandler;
    connectionHandler = nullptr;
    delete nodeHandler;
    nodeHandler = nullptr;
    delete optionsHandler;
    optionsHandler = nullptr;
    delete baseHandler;
    baseHandler = nullptr;
    delete sdpHandler;
    sdpHandler = nullptr;
}

void WebServer::trimSlashes(QByteArray& path)
{
    // The trailing slash goes first, so "/" becomes empty; "//x//" keeps its inner pair as "/x/".
    if (path.endsWith('/'))
        path.chop(1);
    if (path.startsWith('/'))
        path.remove(0, 1);
}
