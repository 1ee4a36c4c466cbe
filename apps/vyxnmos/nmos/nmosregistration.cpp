// The node controller's registration side: registry discovery and choice,
// the node's own advertisement and the registration state machine.
#include "nmos/nmos.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include "applog/applog.h"
#include "bonjour/mdns.h"
#include "bonjour/registryaddress.h"
#include "ember/tcpserver.h"
#include "nmos/dnsquery.h"
#include "nmos/heartbeat.h"
#include "nmos/httppost.h"
#include "nmos/hwinterface.h"
#include "nmos/node.h"
#include "nmos/resource.h"
#include "nmos/resourceid.h"

namespace {
const int kBrowseWindowMs = 4000;
const int kBrowseRetryMs = 15000;
// Each find extends its window, yet the mDNS side of a cycle ends at most this
// long after the cycle began: a host that keeps announcing (or flapping) an
// instance must not keep the node from choosing. The first window ends in
// time to leave the second a whole one.
const int kBrowseCycleCapMs = 4 * kBrowseWindowMs;
// Priorities from here up mean "do not use".
const int kUnusablePriority = 200;
const char kNodeServiceType[] = "_nmos-node._tcp";
const char kRegisterType[] = "_nmos-register._tcp";
const char kRegistrationType[] = "_nmos-registration._tcp";

QString describe(const QString& id, int status)
{
    Resource* r = Resource::findById(id);
    if (!r)
        return QStringLiteral("%1 - %2").arg(id).arg(status);
    return QStringLiteral("%1 %2 - %3").arg(id, HttpPost::describe(r)).arg(status);
}
}  // namespace

QString Nmos::makeResourceUuid(const QString& a, const QString& b, int n, const QString& c)
{
    return ::makeResourceUuid(a, b, n, c);
}

// ---------------------------------------------------------------------------
// Set-up, start and stop.

void Nmos::initRegistration()
{
    if (heartbeat)
        return;  // wired once; a second init only rebuilds the resources
    heartbeat = new Heartbeat();
    heartbeatThread = new QThread();
    heartbeat->moveToThread(heartbeatThread);
    connect(heartbeat, &Heartbeat::answered, this, &Nmos::heartbeatAnswered);
    // Runs in the thread as it ends: the heartbeat goes with its thread.
    connect(heartbeatThread, &QThread::finished, heartbeat, &QObject::deleteLater);
    heartbeatThread->start();
    registrationClock.start();
    if (mdns) {
        connect(mdns, &Mdns::foundRegistry, this, &Nmos::foundRegistry);
        connect(mdns, &Mdns::registryWithdrawn, this, &Nmos::registryWithdrawn);
        connect(mdns, qOverload<const char*>(&Mdns::error), this, &Nmos::registryError);
    }
    browseWindowTimer = new QTimer();
    browseWindowTimer->setSingleShot(true);
    browseWindowTimer->setInterval(kBrowseWindowMs);
    connect(browseWindowTimer, &QTimer::timeout, this, &Nmos::browseWindowTimedOut);
    browseRetryTimer = new QTimer();
    browseRetryTimer->setSingleShot(true);
    browseRetryTimer->setInterval(kBrowseRetryMs);
    connect(browseRetryTimer, &QTimer::timeout, this, [this] {
        if (currentRegistry)
            searchBeside();
        else
            browseForServer();
    });
}

void Nmos::startRegistration()
{
    initRegistration();  // a start before init still has its timers
    HttpPost* client = HttpPost::instance();
    connect(client, &HttpPost::postSucceeded, this, &Nmos::postSucceeded, Qt::UniqueConnection);
    connect(client, &HttpPost::postFailed, this, &Nmos::postFailed, Qt::UniqueConnection);
    currentRegistry = nullptr;
    republishPending = false;
    publishNode();
    noAnswerCount = 0;
    refusals.clear();
    postCursor = 0;
    toldRegistered = false;
    toldNoRegistry = false;
    toldRegistrationFailure.clear();
    stopHeartbeat();
    pendingRequest = NoRequest;
    browseForServer();
}

void Nmos::stopRegistration()
{
    if (mdns) {
        mdns->stopBrowse();
        mdns->unpublish();
    }
    stopHeartbeat();
    // A discovery cycle left running would choose a registry and advertise
    // the stopped node again; the next start begins a new cycle anyway.
    if (browseWindowTimer)
        browseWindowTimer->stop();
    if (browseRetryTimer)
        browseRetryTimer->stop();
    searchingBeside = false;
    dropUnicastQuery();
    // Before the web server's stop: it serves this thread's events while it
    // waits, and a late answer must not reach the stopping node.
    disconnect(HttpPost::instance(), nullptr, this, nullptr);
}

void Nmos::releaseRegistration()
{
    if (heartbeatThread) {
        heartbeat->stop();
        heartbeat->syncEnd();
        heartbeatThread->quit();
        heartbeatThread->wait();
        delete heartbeatThread;
        heartbeatThread = nullptr;
        heartbeat = nullptr;
    }
    dropUnicastQuery();
    // Before the node's members and connections go: each query is released
    // on its own thread, and only then is its thread deleted here.
    endUnicastWorkers();
    delete browseWindowTimer;
    browseWindowTimer = nullptr;
    delete browseRetryTimer;
    browseRetryTimer = nullptr;
    currentRegistry = nullptr;
    qDeleteAll(registries);
    registries.clear();
}

void Nmos::startStopEmber()
{
    if (emberEnabled) {
        if (emberServer)
            return;
        APP_LOG(AppLog::Info, QStringLiteral("starting Ember"));
        const QHostAddress address = emberBindAddress.isEmpty() ? QHostAddress(QHostAddress::Any)
                                                                : QHostAddress(emberBindAddress);
        emberServer = new TcpServer(nullptr, this, emberPortWanted, address);
    } else if (emberServer) {
        APP_LOG(AppLog::Info, QStringLiteral("stopping Ember"));
        delete emberServer;
        emberServer = nullptr;
    }
}

void Nmos::setEmberSwitchForTest(bool on, quint16 port, const QString& bindAddress)
{
    emberEnabled = on;
    emberPortWanted = port;
    emberBindAddress = bindAddress;
    startStopEmber();
}

QString Nmos::listenRefusal(quint16 port) const
{
    // The server library keeps no reason; ask the socket layer the same question.
    QTcpServer probe;
    const QHostAddress address = httpBindAddress.isEmpty() ? QHostAddress(QHostAddress::Any)
                                                           : QHostAddress(httpBindAddress);
    return probe.listen(address, port) ? QStringLiteral("server could not start") : probe.errorString();
}

// ---------------------------------------------------------------------------
// Registration state machine: one request at a time, from the work tick.

void Nmos::markAllUnpostedLocked()
{
    const std::unique_lock<std::shared_mutex> lock = lockForChange();
    Resource::markAllUnposted();
}

void Nmos::endRequest()
{
    pendingRequest = NoRequest;
    if (heartbeat)
        heartbeat->releaseWire();
}

void Nmos::startHeartbeat(bool beatNow)
{
    beating = true;
    if (heartbeat && currentRegistry && nodeResource)
        heartbeat->start(currentRegistry->address, currentRegistry->port, currentRegistry->version,
                         nodeResource->getId(), beatNow);
}

void Nmos::stopHeartbeat()
{
    beating = false;
    if (heartbeat)
        heartbeat->stop();
}

void Nmos::registrationWork()
{
    if (republishPending) {
        publishNode();
        republishPending = false;
    }
    if (pendingRequest != NoRequest || !currentRegistry)
        return;
    if (Resource* next = nextToRegister()) {
        // A due heartbeat goes first.
        if (!heartbeat || !heartbeat->claimWire())
            return;
        const int version = currentRegistry->version;
        inFlightIndex = Resource::all().indexOf(next);
        inFlightVersion = next->getVersion();
        HttpPost::instance()->postResource(next, next->registrationBody(version), version);
        pendingRequest = ResourceRequest;
        return;
    }
    // A Node held back is no registration.
    if (!nodeResource || !nodeResource->isPosted())
        return;
    tellRegisteredOnce();
    hw->setStatus(QStringLiteral("Registered"),
                  currentRegistry->unicast ? QStringLiteral("DNS-SD") : QStringLiteral("MDNS"),
                  currentRegistry->address, QString::number(currentRegistry->port),
                  QString::number(currentRegistry->priority));
}

Resource* Nmos::nextToRegister()
{
    const qint64 now = registrationClock.elapsed();
    const auto due = [&](const Resource* r) {
        return !r->isPosted() && !refusals.heldBack(r->getId(), r->getVersion(), now);
    };
    // Every other resource names the Node as its ancestor: a registry takes none before it.
    if (nodeResource && !nodeResource->isPosted())
        return due(nodeResource) ? nodeResource : nullptr;
    const QList<Resource*>& list = Resource::all();
    const int n = list.size();
    for (int k = 0; k < n; ++k) {
        const int i = (postCursor + k) % n;
        if (due(list[i])) {
            postCursor = (i + 1) % n;
            return list[i];
        }
    }
    return nullptr;
}

void Nmos::tellRegisteredOnce()
{
    if (toldRegistered || !currentRegistry)
        return;
    toldRegistered = true;
    int posted = 0;
    for (const Resource* r : Resource::all())
        posted += r->isPosted() ? 1 : 0;
    const int held = Resource::all().size() - posted;
    APP_LOG(AppLog::Info, QStringLiteral("registered with registry at %1:%2: %3 resources%4")
                              .arg(currentRegistry->address)
                              .arg(currentRegistry->port)
                              .arg(posted)
                              .arg(held > 0 ? QStringLiteral(", %1 refused").arg(held) : QString()));
}

void Nmos::registerEverythingAgain()
{
    markAllUnpostedLocked();
    stopHeartbeat();
    // From the head of the list: parents before their children.
    postCursor = 0;
    toldRegistered = false;
}

void Nmos::holdBack(Resource* r, int status, const QString& why)
{
    const bool refusal = status >= 400 && status < 500;
    if (!refusals.refuse(r->getId(), inFlightVersion, why, registrationClock.elapsed(),
                         refusal ? RefusalBackoff::kMaxMs : RefusalBackoff::kFailureMaxMs) ||
        !refusal ||
        !currentRegistry)
        return;
    APP_LOG(AppLog::Info, QStringLiteral("Error: registry at %1:%2 refused %3 %4 (%5): %6; posted again after %7 s, "
                                         "the wait doubling up to %8 s, or at its next change")
                              .arg(currentRegistry->address)
                              .arg(currentRegistry->port)
                              .arg(Resource::kindWord(r->getType()), r->getId(), HttpPost::describe(r), why)
                              .arg(RefusalBackoff::kFirstMs / 1000)
                              .arg(RefusalBackoff::kMaxMs / 1000));
}

void Nmos::leaveRegistry(const QString& reason)
{
    if (!currentRegistry)
        return;
    RegistryEntry* other = nullptr;
    for (RegistryEntry* e : registries) {
        if (e != currentRegistry && e->valid && e->priority < kUnusablePriority &&
            (!other || e->priority < other->priority))
            other = e;
    }
    const QString line = QStringLiteral("Error: registry at %1:%2 failing: %3; ")
                             .arg(currentRegistry->address)
                             .arg(currentRegistry->port)
                             .arg(reason);
    if (!other) {
        // Leaving the only registry would have the node unheard of until discovery found it again,
        // long after the registry had timed the node out: it stays, and is beaten on.
        if (toldRegistrationFailure != reason) {
            toldRegistrationFailure = reason;
            APP_LOG(AppLog::Info, line + QStringLiteral("no other registry: it is tried again"));
        }
        // One gone for good is replaced by one that discovery finds meanwhile; a search that
        // found none is run again after the retry's wait.
        if (!browseRetryTimer->isActive())
            searchBeside();
        return;
    }
    APP_LOG(AppLog::Info, line + QStringLiteral("moving to registry at %1:%2").arg(other->address).arg(other->port));
    APP_LOG(AppLog::Debug, QStringLiteral("marking registry at %1:%2 as invalid")
                               .arg(currentRegistry->address)
                               .arg(currentRegistry->port));
    currentRegistry->valid = false;
    APP_LOG(AppLog::Debug, QStringLiteral("next registry"));
    selectRegistry();
}

void Nmos::heartbeatAnswered(int generation, int status, bool ok, const QString& reason)
{
    if (!heartbeat || generation != heartbeat->generation())
        return;  // of a start since replaced or stopped
    if (ok) {
        APP_LOG(AppLog::Verbose, QStringLiteral("heartbeat succeeded"));
        if (!toldRegistrationFailure.isEmpty() && currentRegistry) {
            toldRegistrationFailure.clear();
            APP_LOG(AppLog::Info, QStringLiteral("registry at %1:%2 answers again")
                                      .arg(currentRegistry->address)
                                      .arg(currentRegistry->port));
        }
        // The wire is free again: a waiting registration need not wait for the tick.
        registrationWork();
        return;
    }
    APP_LOG(AppLog::Debug, QStringLiteral("post failed for heartbeat - %1").arg(status));
    if (status < 400 || status >= 500) {
        leaveRegistry(QStringLiteral("heartbeat: ") + reason);
        return;
    }
    // The registry does not know the node: register everything again, same versions.
    if (currentRegistry)
        APP_LOG(AppLog::Info, QStringLiteral("registry at %1:%2 does not know the node (heartbeat: %3): registering "
                                             "it again")
                                  .arg(currentRegistry->address)
                                  .arg(currentRegistry->port)
                                  .arg(reason));
    registerEverythingAgain();
}

void Nmos::postSucceeded(QString id, int status)
{
    noAnswerCount = 0;
    switch (pendingRequest) {
    case NodeDeleteRequest:
        APP_LOG(AppLog::Debug, QStringLiteral("Resource deleted"));
        break;
    default: {
        Resource* r = Resource::findById(id);
        if (!r)
            break;
        if (r->getType() == ResourceType::Node) {
            if (status == 200) {
                // The registry still held a node of ours: remove it, then
                // register everything from scratch.
                APP_LOG(AppLog::Debug, QStringLiteral("            Got 200, deleting node"));
                // The wire stays ours: the deletion follows at once.
                if (currentRegistry)
                    HttpPost::instance()->deleteResource(QStringLiteral("nodes"), r->getId(),
                                                         currentRegistry->version);
                registerEverythingAgain();
                // Without a registry nothing was sent: nothing to wait for.
                if (currentRegistry)
                    pendingRequest = NodeDeleteRequest;
                else
                    endRequest();
                return;
            }
            startHeartbeat(false);
        }
        refusals.accept(id);
        // A change while the registration was on the wire is registered again.
        if (r->getVersion() == inFlightVersion) {
            const std::unique_lock<std::shared_mutex> lock = lockForChange();
            r->setPosted(true);
        }
        APP_LOG(AppLog::Debug, QStringLiteral("post succeeded for resource with ID: %1").arg(describe(id, status)));
        break;
    }
    }
    if (!toldRegistrationFailure.isEmpty() && currentRegistry) {
        toldRegistrationFailure.clear();
        APP_LOG(AppLog::Info,
                QStringLiteral("registry at %1:%2 answers again").arg(currentRegistry->address).arg(currentRegistry->port));
    }
    endRequest();
    // The next one at once: a registration per tick falls behind a busy controller.
    registrationWork();
}

void Nmos::postFailed(QString id, int status)
{
    const QString reason = HttpPost::instance()->failureReason();
    if (status == 0) {
        // No answer at all: the same request once more.
        if (++noAnswerCount < 2) {
            postCursor = inFlightIndex;
            endRequest();
            return;
        }
    }
    noAnswerCount = 0;
    const PendingRequest was = pendingRequest;
    endRequest();
    if (was == NodeDeleteRequest) {
        APP_LOG(AppLog::Debug, QStringLiteral("delete failed for resource with ID: %1").arg(describe(id, status)));
        registerEverythingAgain();
        return;
    }
    APP_LOG(AppLog::Debug, QStringLiteral("post failed for resource with ID: %1").arg(describe(id, status)));
    Resource* r = Resource::findById(id);
    if (status < 400 || status >= 500) {
        if (r)
            holdBack(r, status, reason);
        leaveRegistry(QStringLiteral("registration: ") + reason);
        return;
    }
    if (!r)
        return;
    const QString why = HttpPost::refusalText(status, HttpPost::instance()->failureBody());
    // A child refused for want of its node: the registry lost it. Once per version of the
    // child: a registry that says so of a node it holds must not have it deleted in a loop.
    static const QRegularExpression lostNode(QStringLiteral("\\bparents?\\b|no such node|unknown node|node .*not found"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (r->getType() != ResourceType::Node && (status == 404 || lostNode.match(why).hasMatch()) &&
        !refusals.refused(id, inFlightVersion)) {
        refusals.refuse(id, inFlightVersion, why, registrationClock.elapsed());
        if (currentRegistry)
            APP_LOG(AppLog::Info, QStringLiteral("registry at %1:%2 does not know the node (%3 %4: %5): registering "
                                                 "it again")
                                      .arg(currentRegistry->address)
                                      .arg(currentRegistry->port)
                                      .arg(Resource::kindWord(r->getType()), id, why));
        registerEverythingAgain();
        return;
    }
    // The refusal is this resource's alone: the rest stays registered, the heartbeat goes on.
    holdBack(r, status, why);
    registrationWork();
}

// ---------------------------------------------------------------------------
// Discovery and choice of the registry.

void Nmos::browseForServer()
{
    searchingBeside = false;
    hw->setStatus(QStringLiteral("No registry"), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" -"),
                  QStringLiteral(" "));
    clearRegistries();
    QString fixedAddress;
    int fixedPort = 0;
    int fixedVersion = 0;
    if (hw->getFixedRegistry(fixedAddress, fixedPort, fixedVersion)) {
        APP_LOG(AppLog::Info, QStringLiteral("using fixed registry at %1:%2 v%3")
                                  .arg(fixedAddress)
                                  .arg(fixedPort)
                                  .arg(fixedVersion == 12 ? QStringLiteral("1.2") : QStringLiteral("1.3")));
        // No discovery: a late mDNS error must not open a browse window.
        multicastBrowseState = 2;
        unicastBrowseState = 2;
        addRegistry(fixedAddress, fixedPort, 0, fixedVersion, false);
        selectRegistry();
        return;
    }
    browseAll();
}

void Nmos::searchBeside()
{
    // Only while the registry in use fails, one cycle at a time.
    if (!currentRegistry || toldRegistrationFailure.isEmpty() || searchingBeside)
        return;
    browseRetryTimer->stop();
    QString fixedAddress;
    int fixedPort = 0;
    int fixedVersion = 0;
    if (hw->getFixedRegistry(fixedAddress, fixedPort, fixedVersion))
        return;  // nothing to discover
    // The list holds this cycle's finds beside the registry in use: one given up earlier may be back.
    for (int i = registries.size() - 1; i >= 0; --i) {
        if (registries[i] != currentRegistry)
            delete registries.takeAt(i);
    }
    APP_LOG(AppLog::DnsDebug, QStringLiteral("searching for another registry beside the failing one"));
    searchingBeside = true;
    browseAll();
}

void Nmos::browseCycleDone()
{
    if (!searchingBeside || !currentRegistry) {
        selectRegistry();
        return;
    }
    searchingBeside = false;
    if (toldRegistrationFailure.isEmpty())
        return;  // it answers again: kept
    bool other = false;
    for (const RegistryEntry* e : qAsConst(registries))
        other = other || (e != currentRegistry && e->valid && e->priority < kUnusablePriority);
    if (!other) {
        browseRetryTimer->start();
        return;
    }
    leaveRegistry(toldRegistrationFailure);
}

void Nmos::browseAll()
{
    multicastBrowseState = 0;
    unicastBrowseState = 0;
    APP_LOG(AppLog::DnsDebug, QStringLiteral("starting mDNS browse for _nmos-register"));
    if (mdns)
        mdns->browse(kRegisterType);
    browseCycleClock.start();
    windowStartMs = 0;
    windowFinds.clear();
    armBrowseWindow();

    APP_LOG(AppLog::DnsDebug, QStringLiteral("starting unicast browse"));
    // A browse of an earlier cycle may still run: its thread releases it, and
    // its late signals must not end this cycle.
    dropUnicastQuery();
    DnsQuery* query = new DnsQuery();
    unicastQuery = query;
    const int generation = unicastGeneration;
    connect(query, &DnsQuery::browseSucceeded, this, [this, generation](QString addr, int port, int pri, int version) {
        if (generation == unicastGeneration)
            uniRegistryFound(addr, port, pri, version);
    });
    connect(query, &DnsQuery::browseFailed, this, [this, generation](QString errMsg) {
        if (generation == unicastGeneration)
            uniBrowseError(errMsg);
    });
    connect(query, &DnsQuery::finished, this, [this, generation] {
        if (generation == unicastGeneration)
            uniBrowseDone();
    });
    const bool registerAdded = query->addQuery(QString::fromLatin1(kRegisterType));
    const bool registrationAdded = query->addQuery(QString::fromLatin1(kRegistrationType));
    if (registerAdded || registrationAdded) {
        QThread* worker = new QThread();
        query->moveToThread(worker);
        unicastQueryInThread = true;
        connect(worker, &QThread::started, query, &DnsQuery::process);
        connect(query, &DnsQuery::finished, worker, &QThread::quit, Qt::DirectConnection);
        // Runs in the worker as it ends: the query goes with its thread.
        connect(worker, &QThread::finished, query, &QObject::deleteLater);
        connect(worker, &QThread::finished, this, [this, worker] { forgetUnicastWorker(worker); });
        unicastWorkers.append(worker);
        worker->start();
        return;
    }
    APP_LOG(AppLog::DnsDebug, QStringLiteral("unicast browser: unable to add queries"));
    if (unicastBrowseState != 2)
        uniBrowseDone();
}

void Nmos::dropUnicastQuery()
{
    if (!unicastQuery)
        return;
    // A query that never got a thread is still ours. A started one is never
    // touched again here: its thread releases it as it ends, and the bumped
    // generation silences whatever it still has queued for us.
    if (!unicastQueryInThread)
        delete unicastQuery;
    unicastQuery = nullptr;
    unicastQueryInThread = false;
    ++unicastGeneration;
}

void Nmos::forgetUnicastWorker(QThread* worker)
{
    if (!unicastWorkers.removeOne(worker))
        return;
    // Its finished signal comes before the query is released there.
    worker->wait();
    delete worker;
}

void Nmos::endUnicastWorkers()
{
    for (QThread* worker : qAsConst(unicastWorkers)) {
        worker->requestInterruption();
        worker->quit();
    }
    for (QThread* worker : qAsConst(unicastWorkers)) {
        worker->wait();
        delete worker;
    }
    unicastWorkers.clear();
}

void Nmos::armBrowseWindow()
{
    // The window ends 4 s after the last find still there, and never past the cap.
    qint64 last = windowStartMs;
    for (const WindowFind& f : qAsConst(windowFinds))
        last = qMax(last, f.atMs);
    const qint64 end = qMin<qint64>(last + kBrowseWindowMs, browseWindowCapMs());
    browseWindowTimer->start(int(qMax<qint64>(0, end - browseCycleClock.elapsed())));
}

qint64 Nmos::browseWindowCapMs() const
{
    return multicastBrowseState == 0 ? kBrowseCycleCapMs - kBrowseWindowMs : kBrowseCycleCapMs;
}

void Nmos::browseWindowTimedOut()
{
    // Instances found in the window and still resolving hold it open: a flood
    // of them ahead of a registry must not end the window before it is seen.
    if (mdns && multicastBrowseState != 2 && mdns->resolving()) {
        const qint64 left = browseWindowCapMs() - browseCycleClock.elapsed();
        if (left > 0) {
            browseWindowTimer->start(int(qMin<qint64>(250, left)));
            return;
        }
    }
    multicastBrowseDone();
}

bool Nmos::isOwnEndpoint(const QString& address, int port) const
{
    if (port != advertisedHttpPort())
        return false;
    QHostAddress a(address);
    bool mapped = false;
    const quint32 v4 = a.toIPv4Address(&mapped);
    if (mapped)
        a = QHostAddress(v4);
    return !a.isNull() && (a.isLoopback() || QNetworkInterface::allAddresses().contains(a));
}

void Nmos::foundRegistry(char* addr, int port, int pri, int version)
{
    const QString address = QString::fromUtf8(addr);
    if (isOwnEndpoint(address, port)) {
        APP_LOG(AppLog::DnsDebug, QStringLiteral("mdns: ") + registrySkippedLine(address, port, QStringLiteral("the node itself")));
        return;
    }
    if (multicastBrowseState != 2) {
        windowFinds.append({address, port, browseCycleClock.elapsed()});
        armBrowseWindow();
    }
    APP_LOG(
        AppLog::DnsDebug,
        QStringLiteral("mdns found registry: %1, port=%2 pri=%3 ver=%4").arg(address).arg(port).arg(pri).arg(version));
    addRegistry(address, port, pri, version, false);
}

void Nmos::registryWithdrawn(char* addr, int port)
{
    const QString address = QString::fromUtf8(addr);
    const int before = windowFinds.size();
    for (int i = windowFinds.size() - 1; i >= 0; --i)
        if (windowFinds[i].address == address && windowFinds[i].port == port)
            windowFinds.removeAt(i);
    if (windowFinds.size() != before && multicastBrowseState != 2)
        armBrowseWindow();
}

void Nmos::registryError(const char* err)
{
    APP_LOG(AppLog::DnsDebug, QStringLiteral("error finding registry: %1").arg(QString::fromUtf8(err)));
    // A publication's error (a name collision among them) leaves the browse alone.
    if (Mdns::isBrowseFailure(err))
        multicastBrowseDone();
}

void Nmos::multicastBrowseDone()
{
    if (multicastBrowseState == 2)
        return;
    APP_LOG(AppLog::DnsDebug, QStringLiteral("multicast browse done"));
    if (mdns)
        mdns->stopBrowse();
    browseWindowTimer->stop();
    if (multicastBrowseState == 1) {
        multicastBrowseState = 2;
    } else {
        APP_LOG(AppLog::DnsDebug, QStringLiteral("starting mDNS browse for _nmos-registration"));
        multicastBrowseState = 1;
        windowStartMs = browseCycleClock.elapsed();
        windowFinds.clear();
        armBrowseWindow();
        if (mdns)
            mdns->browse(kRegistrationType);
    }
    if (multicastBrowseState == 2 && unicastBrowseState == 2)
        browseCycleDone();
}

void Nmos::uniRegistryFound(QString addr, int port, int pri, int version)
{
    if (isOwnEndpoint(addr, port)) {
        APP_LOG(AppLog::DnsDebug, QStringLiteral("unicast: ") + registrySkippedLine(addr, port, QStringLiteral("the node itself")));
        return;
    }
    APP_LOG(AppLog::Info, QStringLiteral("unicast found registry: %1, port=%2, pri=%3 vers=%4")
                              .arg(addr)
                              .arg(port)
                              .arg(pri)
                              .arg(version));
    addRegistry(addr, port, pri, version, true);
}

void Nmos::uniBrowseError(QString errMsg)
{
    APP_LOG(AppLog::DnsDebug, QStringLiteral("unicast browse error: %1").arg(errMsg));
}

void Nmos::uniBrowseDone()
{
    if (unicastBrowseState == 2)
        return;
    dropUnicastQuery();
    APP_LOG(AppLog::DnsDebug, QStringLiteral("unicast browse done"));
    unicastBrowseState = 2;
    if (multicastBrowseState == 2)
        browseCycleDone();
}

void Nmos::addRegistry(const QString& address, int port, int priority, int version, bool unicast)
{
    const int code = version == 12 ? 12 : 13;
    for (RegistryEntry* e : registries) {
        if (e->address == address && e->port == port && e->unicast == unicast) {
            // Same priority: keep the entry as it is, given up or not.
            if (e->priority != priority) {
                e->priority = priority;
                e->valid = true;
                e->version = code;
            }
            return;
        }
    }
    RegistryEntry* e = new RegistryEntry;
    e->address = address;
    e->port = port;
    e->priority = priority;
    e->valid = true;
    e->unicast = unicast;
    e->version = code;
    registries.append(e);
}

void Nmos::selectRegistry()
{
    APP_LOG(AppLog::DnsDebug, QStringLiteral("checking registry"));
    RegistryEntry* best = nullptr;
    for (RegistryEntry* e : registries) {
        if (e->valid && e->priority < kUnusablePriority && (!best || e->priority < best->priority))
            best = e;
    }
    if (!best) {
        APP_LOG(AppLog::DnsDebug, QStringLiteral("No registry, restarting browse"));
        if (!toldNoRegistry) {
            toldNoRegistry = true;
            APP_LOG(AppLog::Info, QStringLiteral("Error: no registry found by mDNS, unicast DNS-SD or the settings: "
                                                 "searched for again every %1 s")
                                      .arg(kBrowseRetryMs / 1000));
        }
        clearRegistries();
        browseRetryTimer->start();
        return;
    }
    const bool change = currentRegistry != nullptr;
    if (!change)
        republishPending = true;
    if (best != currentRegistry) {
        // What one registry refused, another may take.
        refusals.clear();
        postCursor = 0;
        toldRegistered = false;
        toldRegistrationFailure.clear();
    }
    toldNoRegistry = false;
    currentRegistry = best;
    APP_LOG(AppLog::DnsDebug, QStringLiteral("Registry changed: %1, port=%2").arg(best->address).arg(best->port));
    hw->setRegistryAddress(best->address);
    HttpPost::instance()->setRegistry(best->address, best->port);
    // A new registry hears from the node first, before any registration; one
    // chosen after none was left too, when the node was beating.
    if (change || beating)
        startHeartbeat(true);
    hw->setStatus(QStringLiteral("Registering"), best->unicast ? QStringLiteral("DNS-SD") : QStringLiteral("MDNS"),
                  best->address, QString::number(best->port), QString::number(best->priority));
    publishNode();
}

void Nmos::clearRegistries()
{
    const RegistryEntry* previous = currentRegistry;
    currentRegistry = nullptr;
    // Nothing to beat; beating stays set for the registry chosen next.
    if (heartbeat)
        heartbeat->stop();
    if (previous || republishPending) {
        publishNode();
        republishPending = false;
    }
    qDeleteAll(registries);
    registries.clear();
}

void Nmos::publishNode()
{
    if (currentRegistry && currentRegistry->version == 13)
        return;
    APP_LOG(
        AppLog::Debug,
        QStringLiteral("publishing entry - %1").arg(currentRegistry ? QStringLiteral("nover") : QStringLiteral("ver")));
    QStringList records{QStringLiteral("api_proto=http"), QStringLiteral("api_ver=v1.2,v1.3")};
    if (!currentRegistry) {
        records << QStringLiteral("ver_slf=0") << QStringLiteral("ver_src=0") << QStringLiteral("ver_flw=0")
                << QStringLiteral("ver_dvc=0") << QStringLiteral("ver_snd=0") << QStringLiteral("ver_rcv=0");
    }
    if (mdns)
        mdns->publish(kNodeServiceType, advertisedHttpPort(), records);
}
