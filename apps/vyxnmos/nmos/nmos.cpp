#include "nmos/nmos.h"

#include <QEvent>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <chrono>

#include "applog/applog.h"
#include "ember/tcpserver.h"
#include "nmos/device.h"
#include "nmos/flow.h"
#include "nmos/hwinterface.h"
#include "nmos/manifestfetch.h"
#include "nmos/node.h"
#include "nmos/patchcheck.h"
#include "nmos/receiver.h"
#include "nmos/resource.h"
#include "nmos/resourceid.h"
#include "nmos/sender.h"
#include "nmos/source.h"
#include "nmos/transport.h"
#include "nmos/webserver.h"

namespace {
// How long the GUI thread tries for the state lock before it blocks.
const int kLockSpinUs = 200;
}  // namespace

// Readers on the GUI thread need no lock: it is the only writer, and it may
// already hold the lock for writing (the lock is not recursive).
class Nmos::ReadGuard {
public:
    explicit ReadGuard(const Nmos* nmos)
        : lock_(QThread::currentThread() == nmos->thread() ? nullptr : &nmos->stateLock_)
    {
        if (lock_)
            lock_->lock_shared();
    }
    ~ReadGuard()
    {
        if (lock_)
            lock_->unlock_shared();
    }
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;

private:
    std::shared_mutex* lock_;
};

Nmos::Nmos(QObject* parent, HWInterface* hwInterface, Mdns* mdnsObject)
    : QObject(parent), hw(hwInterface), mdns(mdnsObject)
{
    // The web server's blocking queued signals carry reply pointers.
    qRegisterMetaType<QString*>("QString*");
    qRegisterMetaType<int*>("int*");
}

Nmos::~Nmos()
{
    // No manifest arrives once the node goes; its connections call back into the node.
    stopManifestFetch();
    delete emberServer;
    emberServer = nullptr;
    delete webServer;
    webServer = nullptr;
    delete workTimer;
    releaseRegistration();
    clearTransports();
}

void Nmos::clearTransports()
{
    const std::unique_lock<std::shared_mutex> lock = lockForChange();
    deleteTransports();
}

void Nmos::deleteTransports()
{
    qDeleteAll(stagedTransports);
    qDeleteAll(activeTransports);
    stagedTransports.clear();
    activeTransports.clear();
}

// ---------------------------------------------------------------------------
// Node controller: construction, start and stop. Registration, discovery and
// the mDNS advertisement hook in here.

void Nmos::init(int deviceCount)
{
    // The card's answers first: the lock is never held while the card answers.
    QList<NetworkInterfaceInfo> interfaces;
    for (int card = 0; card < deviceCount; ++card)
        interfaces += hw->getInterfaces(card, 0);
    const QString host = hw->getHostName();
    Resource::Batch batch;
    Node* node = new Node(QStringLiteral("VYX NMOS Node"), makeResourceUuid(host, QStringLiteral("node"), 0, QString()),
                          host, interfaces, hw);
    {
        const std::unique_lock<std::shared_mutex> lock = lockForChange();
        deleteTransports();
        Resource::deleteAll();
        batch.commit();
        nodeResource = node;
    }
    connect(this, &Nmos::setVideoSDP, hw, &HWInterface::setVideoSDP);
    connect(this, &Nmos::setAudioSDP, hw, &HWInterface::setAudioSDP);
    connect(this, &Nmos::setAncSDP, hw, &HWInterface::setAncSDP);
    if (!workTimer) {
        workTimer = new QTimer();
        connect(workTimer, &QTimer::timeout, this, &Nmos::doAnyWork);
    }
    initRegistration();
    startManifestFetch();
    startStopNmos();
    startStopEmber();
}

void Nmos::stopServing()
{
    stopManifestFetch();
    if (webServer)
        webServer->stop();
}

void Nmos::startManifestFetch()
{
    if (manifestFetch)
        return;
    manifestFetch = new ManifestFetch();
    fetchThread = new QThread();
    manifestFetch->moveToThread(fetchThread);
    connect(manifestFetch, &ManifestFetch::fetched, this, &Nmos::manifestFetched);
    // Runs in the thread as it ends: the fetch, and every exchange of it, goes with its thread.
    connect(fetchThread, &QThread::finished, manifestFetch, &QObject::deleteLater);
    fetchThread->start();
}

void Nmos::stopManifestFetch()
{
    if (!fetchThread)
        return;
    // The thread only ever waits in its event loop: it ends at once.
    fetchThread->quit();
    fetchThread->wait();
    delete fetchThread;
    fetchThread = nullptr;
    manifestFetch = nullptr;
    pendingTargets.clear();
}

void Nmos::enable(bool enabled)
{
    if (enabled == nmosEnabled)
        return;
    nmosEnabled = enabled;
    startStopNmos();
}

void Nmos::setHttpEndpoint(quint16 port, const QString& bindAddress)
{
    httpPortWanted = port;
    httpBindAddress = bindAddress;
}

int Nmos::httpPort() const
{
    return webServer ? webServer->port() : 0;
}

int Nmos::advertisedHttpPort() const
{
    const int served = httpPort();
    return served ? served : httpPortWanted;
}

void Nmos::startStopNmos()
{
    if (nmosEnabled) {
        APP_LOG(AppLog::Info,
                QStringLiteral("starting NMOS on %1, port %2").arg(QHostInfo::localHostName()).arg(httpPortWanted));
        APP_LOG(AppLog::Info, QStringLiteral("local domain name=%1").arg(QHostInfo::localDomainName()));
        webServer = new WebServer(this);
        connect(webServer, &WebServer::setStagedTransport, this, &Nmos::setStagedTransport,
                Qt::BlockingQueuedConnection);
        connect(webServer, &WebServer::setTarget, this, &Nmos::setTarget, Qt::BlockingQueuedConnection);
        connect(webServer, &WebServer::setBulkTransport, this, &Nmos::setBulkTransport,
                Qt::BlockingQueuedConnection);
        listenFailure.clear();
        listenOrRetry();
        return;
    }
    if (listenRetryTimer)
        listenRetryTimer->stop();
    if (workTimer)
        workTimer->stop();
    if (webServer) {
        APP_LOG(AppLog::Info, QStringLiteral("stopping NMOS"));
        stopRegistration();
        // Serves the GUI thread's queue while it waits, so a PATCH blocked in
        // one of the slots below still completes.
        webServer->stop();
        disconnect(webServer, nullptr, this, nullptr);
        delete webServer;
        webServer = nullptr;
    }
    {
        const std::unique_lock<std::shared_mutex> lock = lockForChange();
        Resource::markAllUnposted();
    }
    const QString blank = QStringLiteral(" ");
    hw->setStatus(QStringLiteral("NMOS disabled"), blank, blank, blank, blank);
}

void Nmos::listenOrRetry()
{
    if (!webServer)
        return;
    if (webServer->start(QHostInfo::localHostName().toUtf8().constData(), httpPortWanted,
                         httpBindAddress.toUtf8().constData())) {
        if (!listenFailure.isEmpty())
            APP_LOG(AppLog::Info, QStringLiteral("web server started on port %1").arg(httpPort()));
        listenFailure.clear();
        startRegistration();
        if (workTimer)
            workTimer->start(100);
        return;
    }
    const QString reason = listenRefusal(httpPortWanted);
    if (reason != listenFailure)
        APP_LOG(AppLog::Info, QStringLiteral("Error: web server failed to start on port %1: %2; nothing is registered "
                                             "or advertised until it starts, tried again every %3 s")
                                  .arg(httpPortWanted)
                                  .arg(reason)
                                  .arg(kListenRetryMs / 1000));
    else
        APP_LOG(AppLog::Debug, QStringLiteral("web server failed to start on port %1 again: %2").arg(httpPortWanted).arg(reason));
    listenFailure = reason;
    if (!listenRetryTimer) {
        listenRetryTimer = new QTimer(this);
        listenRetryTimer->setSingleShot(true);
        connect(listenRetryTimer, &QTimer::timeout, this, &Nmos::listenOrRetry);
    }
    listenRetryTimer->start(kListenRetryMs);
}

void Nmos::doAnyWork()
{
    activateDueTransports();
    registrationWork();
}

// ---------------------------------------------------------------------------
// Resource creation and identifiers.

namespace {
struct StreamKind {
    const char* src;
    const char* flow;
    const char* tx;
    const char* rx;
    const char* word;
    ResourceFormat format;
};
const StreamKind kKinds[] = {
    {"srcvideo", "flowvideo", "txvideo", "rxvideo", "Video", ResourceFormat::Video},
    {"srcaudio", "flowaudio", "txaudio", "rxaudio", "Audio", ResourceFormat::Audio},
    {"srcanc", "flowanc", "txanc", "rxanc", "Anc", ResourceFormat::Anc},
};
}  // namespace

void Nmos::createResources(int card, int videoSenders, int audioSenders, int ancSenders, int videoReceivers,
                           int audioReceivers, int ancReceivers)
{
    const int senders[] = {videoSenders, audioSenders, ancSenders};
    const int receivers[] = {videoReceivers, audioReceivers, ancReceivers};
    {
        // Built without the lock, for every constructor asks the card; no
        // reader sees them before the commit below.
        Resource::Batch batch;
        QList<QPair<Transport*, Transport*>> transports;
        const QString nodeId = nodeResource->getId();
        Device* device = new Device(hw->getDeviceDescription(card),
                                    makeResourceUuid(nodeId, QStringLiteral("device"), card, QString()), nodeId,
                                    card, card, hw);
        const QString deviceId = device->getId();
        auto addTransports = [this, &transports](const QString& id) {
            Transport* staged = new Transport(hw, id, nullptr);
            Transport* active = new Transport(hw, id, nullptr);
            active->activateFrom(staged);
            active->takeCardReceive();
            transports.append(qMakePair(staged, active));
        };
        for (int k = 0; k < 3; ++k) {
            const StreamKind& kind = kKinds[k];
            const QString word = QString::fromLatin1(kind.word);
            for (int n = 0; n < senders[k]; ++n) {
                Source* source = new Source(word + QStringLiteral(" Source"),
                                            makeResourceUuid(deviceId, QString::fromLatin1(kind.src), n, QString()),
                                            kind.format, deviceId, n + 1, card, hw);
                Flow* flow = new Flow(word + QStringLiteral(" Flow"),
                                      makeResourceUuid(deviceId, QString::fromLatin1(kind.flow), n, QString()),
                                      kind.format, deviceId, source->getId(), n + 1, card, hw);
                Sender* sender = new Sender(word + QStringLiteral(" Sender"),
                                            makeResourceUuid(deviceId, QString::fromLatin1(kind.tx), n, QString()),
                                            kind.format, deviceId, flow->getId(), n + 1, card, hw);
                addTransports(sender->getId());
            }
        }
        for (int k = 0; k < 3; ++k) {
            const StreamKind& kind = kKinds[k];
            for (int n = 0; n < receivers[k]; ++n) {
                Receiver* receiver = new Receiver(QString::fromLatin1(kind.word) + QStringLiteral(" Receiver"),
                                                  makeResourceUuid(deviceId, QString::fromLatin1(kind.rx), n, QString()),
                                                  kind.format, deviceId, n + 1, card, hw);
                addTransports(receiver->getId());
            }
        }
        const std::unique_lock<std::shared_mutex> lock = lockForChange();
        batch.commit();
        for (const auto& pair : transports) {
            stagedTransports.insert(pair.first->getResourceId(), pair.first);
            activeTransports.insert(pair.second->getResourceId(), pair.second);
        }
    }
    updateResources(card);
}

void Nmos::updateResources(int card)
{
    // The card's answers first, without the lock, so HTTP readers are served
    // while the card is slow; then the changes in one locked step. The list
    // and the tables change only on this thread, so reading them here needs
    // no lock.
    const QList<Resource*> resources = Resource::listByChannel(card);
    QList<Transport*> senderTransports;
    for (Resource* r : resources) {
        r->readHardware();
        Transport* active = r->getType() == ResourceType::Sender ? activeTransports.value(r->getId()) : nullptr;
        if (active)
            active->readCard();
        senderTransports.append(active);
    }
    const std::unique_lock<std::shared_mutex> lock = lockForChange();
    for (int i = 0; i < resources.size(); ++i) {
        Resource* r = resources[i];
        r->applyHardware();
        if (senderTransports[i] && senderTransports[i]->applyCard())
            r->renewVersionAtReadTime();
    }
}

void Nmos::takeCardActive(const QString& id)
{
    // As updateResources: the card first, then the change in one locked step.
    Transport* active = activeTransports.value(id);
    if (!active)
        return;
    active->readCard();
    const std::unique_lock<std::shared_mutex> lock = lockForChange();
    Resource* r = Resource::findById(id);
    if (active->applyCard() && r && r->getType() == ResourceType::Sender)
        r->renewVersionAtReadTime();
    active->takeCardLegs();
}

// ---------------------------------------------------------------------------
// IS-05 staging, activation and the node's read operations.

namespace {
// Runs syncReply when a slot leaves, whichever way it leaves.
struct ReplyHandoff {
    const Nmos* nmos;
    ~ReplyHandoff() { nmos->syncReply(); }
};
}  // namespace

std::unique_lock<std::shared_mutex> Nmos::lockForChange() const
{
    // Readers hold the lock for moments only, but a writer that blocks is put
    // to sleep until the last reader leaves, and on a busy machine its wake-up
    // alone can take milliseconds (an IS-05 PATCH waits for it). Trying for a
    // short while first nearly always finds the lock free.
    std::unique_lock<std::shared_mutex> lock(stateLock_, std::defer_lock);
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kLockSpinUs);
    do {
        if (lock.try_lock())
            return lock;
    } while (std::chrono::steady_clock::now() < until);
    lock.lock();
    return lock;
}

void Nmos::syncReply() const
{
    std::lock_guard<std::mutex> handoff(replyHandoff);
}

bool Nmos::event(QEvent* e)
{
    if (e->type() == QEvent::MetaCall)
        syncReply();  // before Qt reads a blocking call's arguments in place
    return QObject::event(e);
}

QStringList Nmos::multiStreamTargets(const QString& id, const QString& text) const
{
    QStringList targets;
    if (!text.contains(QLatin1String("a=group:MULTI-2SI")))
        return targets;
    ReadGuard guard(this);
    Resource* addressed = Resource::findById(id);
    if (addressed && addressed->getType() != ResourceType::Sender && addressed->isVideo()) {
        // One multi-stream SDP feeds the video receivers of this card
        // only; the other cards' and the audio/anc receivers keep theirs.
        for (Resource* r : Resource::listByKind(ResourceType::Receiver)) {
            if (r->getChannel() == addressed->getChannel() && r->isVideo())
                targets.append(r->getId());
        }
    }
    return targets;
}

QString Nmos::refusalOfAny(const QStringList& targets, const QString& body)
{
    for (const QString& target : targets) {
        Transport* staged = stagedTransports.value(target);
        if (!staged)
            continue;
        bool taken = false;
        {
            const std::unique_lock<std::shared_mutex> lock = lockForChange();
            taken = staged->checkPatch(body);
        }
        if (!taken)
            return QStringLiteral("receiver %1: %2").arg(target, staged->patchError());
    }
    return QString();
}

void Nmos::setStagedTransport(QString id, QString data, QString* resp, int* respCode)
{
    const ReplyHandoff handoff{this};
    *respCode = patchTransport(id, data, resp);
}

int Nmos::patchTransport(const QString& id, const QString& body, QString* reply)
{
    const QStringList targets = multiStreamTargets(id, body);
    if (targets.isEmpty())
        return applyStagedTransport(id, body, reply);
    // All or nothing: every receiver it feeds must take the body before any
    // of them is changed.
    const QString why = refusalOfAny(targets, body);
    if (!why.isEmpty()) {
        *reply = QString::fromUtf8(PatchCheck::refusalBody(why));
        return 400;
    }
    int code = 200;
    for (const QString& target : targets) {
        QString answer;
        const int c = applyStagedTransport(target, body, &answer);
        if (target == id) {
            *reply = answer;
            code = c;
        }
    }
    return code;
}

QString Nmos::transportFileRefusal(const QString& receiverId, const QString& sdp)
{
    Transport* staged = stagedTransports.value(receiverId);
    if (!staged || staged->getIsSender())
        return QStringLiteral("names no receiver of this node");
    const QJsonObject file{{QStringLiteral("data"), sdp}, {QStringLiteral("type"), QStringLiteral("application/sdp")}};
    const QString body = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("transport_file"), file}}).toJson(QJsonDocument::Compact));
    const QStringList targets = multiStreamTargets(receiverId, sdp);
    if (!targets.isEmpty())
        return refusalOfAny(targets, body);
    const std::unique_lock<std::shared_mutex> lock = lockForChange();
    return staged->checkPatch(body) ? QString() : staged->patchError();
}

bool Nmos::writeReceiverSdp(const QString& id, const QString& sdp, const QString& what)
{
    const QString why = transportFileRefusal(id, sdp);
    if (!why.isEmpty()) {
        APP_LOG(AppLog::Info, QStringLiteral("Error: receiver %1: %2 refused: %3").arg(id, what, why));
        return false;
    }
    setReceiverSdp(id, sdp);
    return true;
}

bool Nmos::writeReceiverSdp(const QString& id, const QString& sdp)
{
    return writeReceiverSdp(id, sdp, QStringLiteral("Ember+ SDP write"));
}

int Nmos::applyStagedTransport(const QString& id, const QString& body, QString* reply)
{
    Transport* staged = stagedTransports.value(id);
    if (!staged) {
        *reply = QString();
        return 404;
    }
    bool activationRequested = false;
    bool ok = false;
    {
        const std::unique_lock<std::shared_mutex> lock = lockForChange();
        ok = staged->parsePatch(body, &activationRequested);
    }
    if (!ok) {
        *reply = QString::fromUtf8(PatchCheck::refusalBody(staged->patchError()));
        return 400;
    }
    if (staged->isImmediate()) {
        const QString why = activate(id, reply);
        if (why.isEmpty())
            return 200;
        *reply = QString::fromUtf8(PatchCheck::cardRefusalBody(why));
        return 500;
    }
    *reply = staged->toJson();
    return activationRequested && staged->getActivationNs() != 0 ? 202 : 200;
}

void Nmos::setBulkTransport(bool senders, QString data, QString* resp)
{
    const ReplyHandoff handoff{this};
    *resp = QString();
    const QByteArray bytes = data.toUtf8();
    // Before Qt's reader: it leaks on a repeated member name.
    const QString bodyWhy = PatchCheck::bodyError(bytes);
    const QJsonDocument doc = bodyWhy.isEmpty() ? QJsonDocument::fromJson(bytes) : QJsonDocument();
    if (!doc.isArray()) {
        APP_LOG(AppLog::Debug, QStringLiteral("error parsing json data"));
        return;
    }
    QJsonArray answers;
    for (const QJsonValue& element : doc.array()) {
        const QJsonObject item = element.toObject();
        const QJsonValue idValue = item.value(QLatin1String("id"));
        const QString id = idValue.toString();
        QJsonObject result;
        result.insert(QStringLiteral("id"), idValue);
        Transport* staged = stagedTransports.value(id);
        if (staged && staged->getIsSender() != senders) {
            // A receiver id in the senders' endpoint (or the reverse) is not
            // this endpoint's resource: not staged.
            result.insert(QStringLiteral("code"), 404);
            answers.append(result);
            continue;
        }
        bool activationRequested = false;
        bool ok = false;
        QString why;
        if (!staged) {
            why = QStringLiteral("id: names no %1 of this node").arg(senders ? QLatin1String("sender")
                                                                             : QLatin1String("receiver"));
        } else if (!item.value(QLatin1String("params")).isObject()) {
            why = QStringLiteral("params: must be an object");
        } else {
            const std::unique_lock<std::shared_mutex> lock = lockForChange();
            ok = staged->parsePatchJson(item.value(QLatin1String("params")).toObject(), &activationRequested);
            if (!ok)
                why = QStringLiteral("params.") + staged->patchError();
        }
        const QString cardWhy = ok && staged->isImmediate() ? activate(id, resp) : QString();
        if (!cardWhy.isEmpty()) {
            result = QJsonDocument::fromJson(PatchCheck::cardRefusalBody(cardWhy)).object();
            result.insert(QStringLiteral("id"), idValue);
        } else if (ok) {
            result.insert(QStringLiteral("code"), 200);
        } else {
            result.insert(QStringLiteral("code"), 400);
            result.insert(QStringLiteral("error"), QStringLiteral("bad parameters"));
            result.insert(QStringLiteral("debug"), why);
        }
        answers.append(result);
    }
    *resp = QString::fromUtf8(QJsonDocument(answers).toJson(QJsonDocument::Compact));
}

QString Nmos::activate(const QString& id, QString* reply)
{
    APP_LOG(AppLog::Debug, QStringLiteral("****************Activating!!*************"));
    forgetTarget(id);
    QString activeJson;
    Transport::State before;
    Transport::State activated;
    {
        const std::unique_lock<std::shared_mutex> lock = lockForChange();
        Transport* staged = stagedTransports.value(id);
        Transport* active = activeTransports.value(id);
        if (!staged || !active)
            return QString();
        // Worked out here, shown only once the card took it: readers see the parameters as
        // they were until then.
        before = active->snapshot();
        active->activateFrom(staged);
        if (reply)
            *reply = staged->toJson();
        activeJson = active->toJson();
        activated = active->snapshot();
        active->restore(before);
        // Carried out (or failed) once: a scheduled one is not tried again on the next tick.
        staged->clearActivation();
    }
    // Outside the lock: the card is slow, and the bridge may ask the node meanwhile.
    const QString why = hw->setHardwareParams(id, activeJson);
    if (!why.isEmpty())
        return why;
    const std::unique_lock<std::shared_mutex> lock = lockForChange();
    Transport* staged = stagedTransports.value(id);
    Transport* active = activeTransports.value(id);
    if (!staged || !active)
        return QString();
    active->restore(activated);
    Resource* r = Resource::findById(id);
    if (r)
        r->setPosted(false);
    if (r && r->getType() == ResourceType::Receiver)
        static_cast<Receiver*>(r)->setSubscription(staged->getSenderId(), active->getMasterEnable());
    else if (r && r->getType() == ResourceType::Sender)
        static_cast<Sender*>(r)->setSubscription(staged->getReceiverId(), active->getMasterEnable());
    return QString();
}

void Nmos::activateDueTransports()
{
    QStringList due;
    for (auto it = stagedTransports.cbegin(); it != stagedTransports.cend(); ++it) {
        if (it.value()->isDue())
            due.append(it.key());
    }
    for (const QString& id : due) {
        const QString why = activate(id, nullptr);
        if (!why.isEmpty())
            APP_LOG(AppLog::Info, QStringLiteral("Error: %1: scheduled activation not taken by the card, "
                                                 "nothing changed: %2")
                                      .arg(id, why));
    }
}

void Nmos::setReceiverSdp(const QString& id, const QString& sdp)
{
    ResourceFormat format = ResourceFormat::None;
    {
        const std::unique_lock<std::shared_mutex> lock = lockForChange();
        Transport* active = activeTransports.value(id);
        if (!active)
            return;
        active->setTransportFile(sdp);
        if (Resource* r = Resource::findById(id))
            format = r->getFormat();
    }
    if (format == ResourceFormat::Video)
        emit setVideoSDP(id, sdp);
    else if (format == ResourceFormat::Audio)
        emit setAudioSDP(id, sdp);
    else
        emit setAncSDP(id, sdp);
}

void Nmos::setTarget(QString id, QString data)
{
    const ReplyHandoff handoff{this};
    // A target is the sender the receiver is to take: its id and the manifest its href names,
    // which is applied as a PATCH of it would be once fetched. Transport values the body carries
    // would reach the card with none of a PATCH's checks, so nothing else of it is used.
    const QByteArray bytes = data.toUtf8();
    const QString why = ManifestFetch::targetError(bytes);
    Transport* staged = stagedTransports.value(id);
    if (!why.isEmpty() || !staged || staged->getIsSender()) {
        APP_LOG(AppLog::Debug, QStringLiteral("target of receiver %1 refused: %2").arg(id, why));
        return;
    }
    // The newest request wins: a manifest still on the way is not applied.
    forgetTarget(id);
    const QJsonObject sender = QJsonDocument::fromJson(bytes).object();
    if (sender.isEmpty()) {
        const QString refused = hw->setHardwareParams(id, QStringLiteral("{}"));
        if (!refused.isEmpty())
            APP_LOG(AppLog::Info,
                    QStringLiteral("Error: receiver %1: unsubscribe not taken by the card: %2").arg(id, refused));
        return;
    }
    const QJsonValue href = sender.value(QLatin1String("manifest_href"));
    if (href.isUndefined() || !manifestFetch) {
        APP_LOG(AppLog::Debug, QStringLiteral("target of receiver %1 names no manifest: nothing applied").arg(id));
        return;
    }
    const PendingTarget target{++targetGeneration, sender.value(QLatin1String("id")).toString(), href.toString()};
    pendingTargets.insert(id, target);
    ManifestFetch* fetch = manifestFetch;
    QMetaObject::invokeMethod(
        fetch, [fetch, id, target] { fetch->fetch(id, target.url, target.generation); }, Qt::QueuedConnection);
}

void Nmos::forgetTarget(const QString& receiverId)
{
    const auto it = pendingTargets.constFind(receiverId);
    if (it == pendingTargets.cend())
        return;
    APP_LOG(AppLog::Debug, QStringLiteral("manifest %1 of receiver %2 dropped: a later request changed the receiver")
                               .arg(it->url, receiverId));
    pendingTargets.erase(it);
    if (ManifestFetch* fetch = manifestFetch)
        QMetaObject::invokeMethod(fetch, [fetch, receiverId] { fetch->cancel(receiverId); }, Qt::QueuedConnection);
}

void Nmos::manifestFetched(const QString& receiverId, const QString& url, quint64 generation, bool ok,
                           const QString& text)
{
    const auto it = pendingTargets.constFind(receiverId);
    if (it == pendingTargets.cend() || it->generation != generation) {
        // Cancelled after it had ended: forgetTarget said so.
        emit manifestSettled(receiverId);
        return;
    }
    const QString senderId = it->senderId;
    pendingTargets.erase(it);
    if (!ok) {
        APP_LOG(AppLog::Debug, QStringLiteral("Download %1 failed: %2").arg(url, text));
        emit manifestSettled(receiverId);
        return;
    }
    // As the controller's own PATCH of the receiver would be: the same checks, the same card
    // writes, the same /active and subscription.
    const QJsonObject file{{QStringLiteral("data"), text}, {QStringLiteral("type"), QStringLiteral("application/sdp")}};
    const QJsonObject body{{QStringLiteral("sender_id"), senderId},
                           {QStringLiteral("master_enable"), true},
                           {QStringLiteral("transport_file"), file},
                           {QStringLiteral("activation"), QJsonObject{{QStringLiteral("mode"),
                                                                       QStringLiteral("activate_immediate")}}}};
    QString reply;
    const int code = patchTransport(receiverId, QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)),
                                    &reply);
    if (code >= 400) {
        const QString why = QJsonDocument::fromJson(reply.toUtf8()).object().value(QLatin1String("debug")).toString();
        APP_LOG(AppLog::Info, QStringLiteral("Error: receiver %1: manifest %2 refused: %3").arg(receiverId, url, why));
    }
    emit manifestSettled(receiverId);
}

QString Nmos::getNodeId() const
{
    ReadGuard guard(this);
    return nodeResource ? nodeResource->getId() : QString();
}

QStringList Nmos::getIds(ResourceType type) const
{
    ReadGuard guard(this);
    return Resource::idsByKind(type);
}

QStringList Nmos::getDeviceIds() const { return getIds(ResourceType::Device); }
QStringList Nmos::getSourceIds() const { return getIds(ResourceType::Source); }
QStringList Nmos::getFlowIds() const { return getIds(ResourceType::Flow); }
QStringList Nmos::getSenderIds() const { return getIds(ResourceType::Sender); }
QStringList Nmos::getReceiverIds() const { return getIds(ResourceType::Receiver); }

QString Nmos::getResourceJson(const QString& id, int version) const
{
    ReadGuard guard(this);
    Resource* r = Resource::findById(id);
    return r ? r->toJsonText(version) : QString();
}

QString Nmos::getResourceListJson(const QStringList& ids, int version) const
{
    ReadGuard guard(this);
    QString out = QStringLiteral("[");
    for (const QString& id : ids) {
        if (Resource* r = Resource::findById(id)) {
            out += r->toJsonText(version);
            out += QLatin1Char(',');
        }
    }
    if (out.size() > 1)
        out.chop(1);
    out += QLatin1Char(']');
    return out;
}

bool Nmos::hasResource(ResourceType type, const QString& id) const
{
    ReadGuard guard(this);
    const Resource* r = Resource::findById(id);
    return r && r->getType() == type;
}

QByteArray Nmos::resourceJsonBytes(ResourceType type, const QString& id, int version) const
{
    ReadGuard guard(this);
    Resource* r = Resource::findById(id);
    return r && r->getType() == type ? r->jsonBytes(version) : QByteArray();
}

QByteArray Nmos::resourceListBytes(ResourceType type, int version) const
{
    ReadGuard guard(this);
    return Resource::listJson(type, version);
}

QByteArray Nmos::stagedTransportBytes(const QString& id) const
{
    ReadGuard guard(this);
    const Transport* t = stagedTransports.value(id);
    return t ? t->jsonBytes() : QByteArray();
}

QByteArray Nmos::activeTransportBytes(const QString& id) const
{
    ReadGuard guard(this);
    const Transport* t = activeTransports.value(id);
    return t ? t->jsonBytes() : QByteArray();
}

QString Nmos::getConstraints(const QString& id) const
{
    ReadGuard guard(this);
    Resource* r = Resource::findById(id);
    return r ? r->constraintsJson() : QString();
}

QString Nmos::getStagedTransport(const QString& id) const
{
    ReadGuard guard(this);
    Transport* t = stagedTransports.value(id);
    return t ? t->toJson() : QString();
}

QString Nmos::getActiveTransport(const QString& id) const
{
    ReadGuard guard(this);
    Transport* t = activeTransports.value(id);
    return t ? t->toJson() : QString();
}

QString Nmos::getTransportFile(const QString& id) const
{
    ReadGuard guard(this);
    Transport* t = activeTransports.value(id);
    if (!t)
        return QString();
    // Readers run side by side under the read lock; the cache fill is theirs alone.
    std::lock_guard<std::mutex> sdp(sdpLock);
    return t->getTransportFile();
}

int Nmos::getResourceIndex(const QString& id) const
{
    ReadGuard guard(this);
    Resource* r = Resource::findById(id);
    return r ? r->getIndex() : -1;
}

bool Nmos::isSender(const QString& id) const
{
    ReadGuard guard(this);
    Resource* r = Resource::findById(id);
    return r && r->getType() == ResourceType::Sender;
}

bool Nmos::isVideo(const QString& id) const
{
    ReadGuard guard(this);
    Resource* r = Resource::findById(id);
    return r && r->isVideo();
}

void Nmos::getDeviceInfo(QString& softwareVersion, QString& serialNumber, QString& hardwareName,
                         QString& deviceName) const
{
    hw->getDeviceInfo(softwareVersion, serialNumber, hardwareName, deviceName);
}

bool Nmos::isAudio(const QString& id) const
{
    ReadGuard guard(this);
    Resource* r = Resource::findById(id);
    return r && r->isAudio();
}
