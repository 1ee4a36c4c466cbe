#include "nmos/webserver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <thread>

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

WebServer::WebServer(Nmos* node, QObject* parent) : QObject(parent), nmos(node)
{
    // Runs on the emitting worker before the node's blocking queued slot is
    // posted (connected first, so called first): publishes the arguments to
    // the GUI thread in a way the race detector sees, see Nmos::syncReply.
    connect(this, &WebServer::setStagedTransport, this, [this] { nmos->syncReply(); }, Qt::DirectConnection);
    connect(this, &WebServer::setBulkTransport, this, [this] { nmos->syncReply(); }, Qt::DirectConnection);
    connect(this, &WebServer::setTarget, this, [this] { nmos->syncReply(); }, Qt::DirectConnection);
}

WebServer::~WebServer()
{
    stop();
}

bool WebServer::start(const char* hostName, quint16 portNumber, const char* bindAddress)
{
    if (server)
        return true;
    if (!initialiseLibrary())
        return false;
    server = new Httpd(hostName, portNumber);
    optionsHandler = new OptionsRequestHandler("");
    sdpHandler = new SdpRequestHandler(nmos);
    nodeHandler = new NodeRequestHandler(nmos, this);
    connectionHandler = new ConnectionRequestHandler(nmos, this);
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
    delete server;
    server = nullptr;
    destroyHandlers();
    return false;
}

void WebServer::stop()
{
    if (!server)
        return;
    Httpd* s = server;
    if (QCoreApplication::instance() && QThread::currentThread() == thread()) {
        // A handler may sit in a blocking queued call to this very thread;
        // keep delivering events until every connection has ended.
        QEventLoop loop;
        std::atomic<bool> finished{false};
        std::thread stopper([&] {
            s->stop(1);
            finished = true;
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        });
        while (!finished)
            loop.exec();
        stopper.join();
    } else {
        s->stop(1);
    }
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
    if (path.endsWith('/'))
        path.chop(1);
    if (path.startsWith('/'))
        path.remove(0, 1);
}

void WebServer::emitStagedTransport(const QString& id, const QString& data, QString* resp, int* respCode)
{
    emit setStagedTransport(id, data, resp, respCode);
    nmos->syncReply();
}

void WebServer::emitBulkTransport(bool isSender, const QString& data, QString* resp)
{
    emit setBulkTransport(isSender, data, resp);
    nmos->syncReply();
}

void WebServer::emitTarget(const QString& id, const QString& data)
{
    emit setTarget(id, data);
    nmos->syncReply();
}
