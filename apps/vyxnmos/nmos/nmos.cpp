#include "nmos/nmos.h"

#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "applog/applog.h"
#include "ember/tcpserver.h"
#include "httpd/httpdthreadpool.h"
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
}

Nmos::~Nmos()
{
    // No manifest arrives once the node goes; its connections call back into the node. The
    // card writes end first: their outcome comes back here.
    stopCardWriters(-1);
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
    writesStopped = false;
    answers.open();
    startManifestFetch();
    startStopNmos();
    startStopEmber();
}

bool Nmos::stopServing()
{
    stopManifestFetch();
    // Every worker waiting for an answer is answered now, so the server's stop takes no longer
    // than its connections' own ends.
    answers.close();
    const bool ended = stopCardWriters(kStopWriteMs);
    if (!ended)
        APP_LOG(AppLog::Info,
                QStringLiteral("Error: a card write has not come back within %1 s: not waited for").arg(kStopWriteMs / 1000));
    if (webServer)
        webServer->stop();
    return ended;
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
        // A worker waits for this thread with a bound only, and the stop ends that wait.
        answers.close();
        webServer->stop();
        answers.open();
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

bool Nmos::updateResources(int card)
{
    // This thread never waits for a card write: one that does not come back would hold it.
    if (!hw->holdCard(card)) {
        readWhenFree(card, QString());
        return false;
    }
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
    hw->releaseCard(card);
    const std::unique_lock<std::shared_mutex> lock = lockForChange();
    for (int i = 0; i < resources.size(); ++i) {
        Resource* r = resources[i];
        r->applyHardware();
        if (senderTransports[i] && senderTransports[i]->applyCard())
            r->renewVersionAtReadTime();
    }
    return true;
}

void Nmos::readWhenFree(int card, const QString& id)
{
    // The retry is on its way while anything waits for it: it takes them all at once.
    const bool armed = !cardsDue.isEmpty() || !activeDue.isEmpty();
    if (id.isEmpty())
        cardsDue.insert(card);
    else
        activeDue.insert(id);
    if (armed)
        return;
    QTimer::singleShot(kCardRetryMs, this, [this] {
        const QSet<int> cards = std::exchange(cardsDue, {});
        const QSet<QString> ids = std::exchange(activeDue, {});
        for (int k : cards)
            updateResources(k);
        for (const QString& due : ids)
            takeCardActive(due);
    });
}

void Nmos::takeCardActive(const QString& id)
{
    if (QThread::currentThread() != thread()) {
        // From a card's writes thread: the node's tables change on this thread only.
        onNodeThread([this, id] { takeCardActive(id); });
        return;
    }
    // As updateResources: the card first, then the change in one locked step.
    Transport* active = activeTransports.value(id);
    if (!active)
        return;
    const int card = Resource::channelOf(id);
    if (!hw->holdCard(card)) {
        readWhenFree(card, id);
        return;
    }
    active->readCard();
    hw->releaseCard(card);
    const std::unique_lock<std::shared_mutex> lock = lockForChange();
    Resource* r = Resource::findById(id);
    if (active->applyCard() && r && r->getType() == ResourceType::Sender)
        r->renewVersionAtReadTime();
    active->takeCardLegs();
}

// ---------------------------------------------------------------------------
// IS-05 staging, activation and the node's read operations.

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

void Nmos::onNodeThread(std::function<void()> work)
{
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    // A queue of the node's own: the race detector sees its lock, and one event takes all of it.
    {
        std::lock_guard<std::mutex> lock(inboxLock);
        inbox.push_back(std::move(work));
        if (inboxPosted)
            return;
        inboxPosted = true;
    }
    QMetaObject::invokeMethod(this, [this] { takeInbox(); }, Qt::QueuedConnection);
}

void Nmos::takeInbox()
{
    std::deque<std::function<void()>> taken;
    {
        std::lock_guard<std::mutex> lock(inboxLock);
        taken.swap(inbox);
        inboxPosted = false;
    }
    for (const std::function<void()>& work : taken)
        work();
}

int Nmos::requestPatch(const QString& id, const QString& body, QString* reply)
{
    return awaitAnswer(
        [this, id, body](Answered answered, Wanted wanted) { patchTransport(id, body, answered, wanted); }, reply,
        answerBoundMs);
}

int Nmos::requestBulk(bool isSender, const QString& body, QString* reply)
{
    return awaitAnswer(
        [this, isSender, body](Answered answered, Wanted wanted) {
            bulkTransport(isSender, body, [answered](const QString& text) { answered(200, text); }, wanted);
        },
        // Each entry's card write has the bound of a PATCH.
        reply, answerBoundMs * std::max(1, int(QJsonDocument::fromJson(body.toUtf8()).array().size())));
}

int Nmos::awaitAnswer(std::function<void(Answered, Wanted)> request, QString* reply, int boundMs)
{
    const std::shared_ptr<AnswerBoard::Answer> answer = answers.make();
    onNodeThread([this, request, answer] {
        if (answers.abandoned(answer))
            return;
        request([this, answer](int code, const QString& text) { answers.give(answer, code, text); },
                [this, answer] { return !answers.abandoned(answer); });
    });
    ++waitingWorkers;
    bool given;
    {
        // The card's answer: no place of the HTTP server's workers is held meanwhile.
        const HttpdThreadPool::OutsideWait outside;
        given = answers.wait(answer, boundMs);
    }
    --waitingWorkers;
    if (given) {
        *reply = answer->body;
        return answer->code;
    }
    return unanswered(reply, boundMs);
}

int Nmos::unanswered(QString* reply, int boundMs)
{
    if (answers.isClosed()) {
        *reply = QString::fromUtf8(PatchCheck::unavailableBody(QStringLiteral("the node is stopping")));
        return 503;
    }
    // What the card is still writing shows in /active once it took it; what it has not begun
    // is dropped.
    *reply = QString::fromUtf8(PatchCheck::cardRefusalBody(
        QStringLiteral("the card has not answered within %1 ms: an activation not yet begun is dropped, "
                       "one under way shows in /active once the card took it")
            .arg(boundMs)));
    return 500;
}

void Nmos::requestTarget(const QString& id, const QString& body)
{
    // The newest target of a receiver wins: one still waiting for this thread when a newer one
    // comes is dropped, so that a flood of targets costs this thread one per receiver and turn.
    quint64 mine = 0;
    {
        std::lock_guard<std::mutex> lock(inboxLock);
        mine = ++latestTargets[id];
    }
    onNodeThread([this, id, body, mine] {
        {
            std::lock_guard<std::mutex> lock(inboxLock);
            if (latestTargets.value(id) != mine)
                return;
        }
        setTarget(id, body);
    });
}

namespace {
// The writers a stop left in a write that did not come back: never destroyed, so that they
// stay reachable to the end.
std::vector<CardQueue*>* const leftWriters = new std::vector<CardQueue*>;
} // namespace

bool Nmos::stopCardWriters(int boundMs)
{
    writesStopped = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    bool ended = true;
    for (CardQueue* writer : qAsConst(cardWriters)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (writer->stop(boundMs < 0 ? -1 : std::max<int>(0, int(left.count())))) {
            delete writer;
        } else {
            // Still in its write: what it holds is never freed, but stays reachable.
            leftWriters->push_back(writer);
            ended = false;
        }
    }
    cardWriters.clear();
    return ended;
}

void Nmos::writeCard(const QString& id, std::function<QString()> write, std::function<void(const QString&)> settled)
{
    ++inFlight;
    const auto back = [this, settled](const QString& why) {
        onNodeThread([this, settled, why] {
            --inFlight;
            settled(why);
        });
    };
    const int card = Resource::channelOf(id);
    CardQueue* writer = writesStopped ? nullptr : hw->cardQueue(card);
    if (!writer && !writesStopped)
        writer = cardWriters.value(card);
    if (!writer && !writesStopped) {
        writer = new CardQueue();
        cardWriters.insert(card, writer);
    }
    if (!writer || !writer->post([write, back] { back(write()); })) {
        --inFlight;
        settled(QStringLiteral("the node is stopping"));
    }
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

void Nmos::patchTransport(const QString& id, const QString& body, Answered answered, Wanted wanted)
{
    const QStringList targets = multiStreamTargets(id, body);
    if (targets.isEmpty()) {
        applyStagedTransport(id, body, std::move(answered), std::move(wanted));
        return;
    }
    // All or nothing: every receiver it feeds must take the body before any
    // of them is changed.
    const QString why = refusalOfAny(targets, body);
    if (!why.isEmpty()) {
        answered(400, QString::fromUtf8(PatchCheck::refusalBody(why)));
        return;
    }
    bool immediate = false;
    for (const QString& target : targets) {
        Transport* staged = stagedTransports.value(target);
        if (!staged)
            continue;
        bool activationRequested = false;
        bool ok = false;
        {
            const std::unique_lock<std::shared_mutex> lock = lockForChange();
            ok = staged->parsePatch(body, &activationRequested);
        }
        if (!ok) {
            answered(400, QString::fromUtf8(PatchCheck::refusalBody(
                              QStringLiteral("receiver %1: %2").arg(target, staged->patchError()))));
            return;
        }
        if (activationRequested && staged->mode())
            forgetTarget(target);
        immediate = immediate || staged->isImmediate();
    }
    Transport* addressed = stagedTransports.value(id);
    if (!immediate) {
        answered(addressed && addressed->mode() && addressed->getActivationNs() != 0 ? 202 : 200,
                 addressed ? addressed->toJson() : QString());
        return;
    }
    activateGroup(targets, id, [answered](const QString& refused, const QString& reply) {
        if (refused.isEmpty())
            answered(200, reply);
        else
            answered(500, QString::fromUtf8(PatchCheck::cardRefusalBody(refused)));
    }, std::move(wanted));
}

void Nmos::activateGroup(const QStringList& ids, const QString& addressed, Activated activated, Wanted wanted)
{
    struct Member {
        QString id;
        QString json;
        // The active parameters from before, which put a receiver that took it back.
        QString before;
        Transport::State state;
        QString peerId;
    };
    std::vector<Member> members;
    QString reply;
    {
        const std::unique_lock<std::shared_mutex> lock = lockForChange();
        for (const QString& id : ids) {
            Transport* staged = stagedTransports.value(id);
            Transport* active = activeTransports.value(id);
            if (!staged || !active)
                continue;
            Member m;
            m.id = id;
            m.before = active->toJson();
            const Transport::State before = active->snapshot();
            active->activateFrom(staged);
            m.json = active->toJson();
            m.state = active->snapshot();
            active->restore(before);
            m.peerId = staged->getSenderId();
            if (id == addressed)
                reply = staged->toJson();
            staged->clearActivation();
            members.push_back(m);
        }
    }
    // One job on the card's thread, so that nothing comes between the receivers' writes: once one
    // is refused, those that took it are given their parameters from before again.
    const auto shown = std::make_shared<std::vector<bool>>(members.size(), false);
    const auto notPutBack = std::make_shared<std::vector<bool>>(members.size(), false);
    HWInterface* card = hw;
    writeCard(
        addressed, [card, members, shown, notPutBack, wanted]() -> QString {
            if (wanted && !wanted())
                return QStringLiteral("not carried out: nobody waits for it any more");
            for (size_t i = 0; i < members.size(); ++i) {
                const QString why = card->setHardwareParams(members[i].id, members[i].json);
                if (why.isEmpty()) {
                    (*shown)[i] = true;
                    continue;
                }
                for (size_t j = 0; j < i; ++j) {
                    const QString back = card->setHardwareParams(members[j].id, members[j].before);
                    if (back.isEmpty()) {
                        (*shown)[j] = false;
                        continue;
                    }
                    (*notPutBack)[j] = true;
                    APP_LOG(AppLog::Info, QStringLiteral("Error: receiver %1: not put back after receiver %2 refused "
                                                         "the activation: %3")
                                              .arg(members[j].id, members[i].id, back));
                }
                return QStringLiteral("receiver %1: %2").arg(members[i].id, why);
            }
            return QString();
        },
        [this, members, shown, notPutBack, activated, reply](const QString& why) {
            for (size_t i = 0; i < members.size(); ++i) {
                if ((*shown)[i])
                    showActivated(members[i].id, members[i].state, members[i].peerId);
                // Its put-back refused: what the card holds.
                if ((*notPutBack)[i])
                    takeCardActive(members[i].id);
            }
            activated(why, why.isEmpty() ? reply : QString());
        });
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

void Nmos::applyStagedTransport(const QString& id, const QString& body, Answered answered, Wanted wanted)
{
    Transport* staged = stagedTransports.value(id);
    if (!staged) {
        answered(404, QString());
        return;
    }
    bool activationRequested = false;
    bool ok = false;
    {
        const std::unique_lock<std::shared_mutex> lock = lockForChange();
        ok = staged->parsePatch(body, &activationRequested);
    }
    if (!ok) {
        answered(400, QString::fromUtf8(PatchCheck::refusalBody(staged->patchError())));
        return;
    }
    // Accepted, immediate or scheduled, it is newer than a target still fetching its manifest;
    // dropped here, not when it runs: a scheduled one accepted before a target is older than it.
    if (activationRequested && staged->mode())
        forgetTarget(id);
    if (staged->isImmediate()) {
        activate(
            id,
            [answered](const QString& why, const QString& reply) {
                if (why.isEmpty())
                    answered(200, reply);
                else
                    answered(500, QString::fromUtf8(PatchCheck::cardRefusalBody(why)));
            },
            std::move(wanted));
        return;
    }
    answered(activationRequested && staged->getActivationNs() != 0 ? 202 : 200, staged->toJson());
}

namespace {
// One bulk request's entries, answered together once the last card write came back.
struct BulkAnswers {
    QJsonArray results;
    int open = 0;
    std::function<void(const QString&)> answered;
    void settleOne()
    {
        if (--open == 0)
            answered(QString::fromUtf8(QJsonDocument(results).toJson(QJsonDocument::Compact)));
    }
};
}  // namespace

void Nmos::bulkTransport(bool senders, const QString& data, std::function<void(const QString&)> answered,
                         Wanted wanted)
{
    const QByteArray bytes = data.toUtf8();
    // Before Qt's reader: it leaks on a repeated member name.
    const QString bodyWhy = PatchCheck::bodyError(bytes);
    const QJsonDocument doc = bodyWhy.isEmpty() ? QJsonDocument::fromJson(bytes) : QJsonDocument();
    if (!doc.isArray()) {
        APP_LOG(AppLog::Debug, QStringLiteral("error parsing json data"));
        answered(QString());
        return;
    }
    const auto bulk = std::make_shared<BulkAnswers>();
    bulk->answered = std::move(answered);
    // Held open while the entries are handed over, so that one settled at once does not end it.
    bulk->open = 1;
    for (const QJsonValue& element : doc.array()) {
        const QJsonObject item = element.toObject();
        const QJsonValue idValue = item.value(QLatin1String("id"));
        const QString id = idValue.toString();
        const int index = bulk->results.size();
        bulk->results.append(QJsonObject{{QStringLiteral("id"), idValue}});
        Transport* staged = stagedTransports.value(id);
        if (staged && staged->getIsSender() != senders) {
            // A receiver id in the senders' endpoint (or the reverse) is not
            // this endpoint's resource: not staged.
            bulk->results[index] = QJsonObject{{QStringLiteral("id"), idValue}, {QStringLiteral("code"), 404}};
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
        if (!ok) {
            bulk->results[index] = QJsonObject{{QStringLiteral("id"), idValue},
                                               {QStringLiteral("code"), 400},
                                               {QStringLiteral("error"), QStringLiteral("bad parameters")},
                                               {QStringLiteral("debug"), why}};
            continue;
        }
        bulk->results[index] = QJsonObject{{QStringLiteral("id"), idValue}, {QStringLiteral("code"), 200}};
        if (activationRequested && staged->mode())
            forgetTarget(id);
        if (!staged->isImmediate())
            continue;
        ++bulk->open;
        activate(
            id,
            [bulk, index, idValue](const QString& cardWhy, const QString&) {
                if (!cardWhy.isEmpty()) {
                    QJsonObject result = QJsonDocument::fromJson(PatchCheck::cardRefusalBody(cardWhy)).object();
                    result.insert(QStringLiteral("id"), idValue);
                    bulk->results[index] = result;
                }
                bulk->settleOne();
            },
            wanted);
    }
    bulk->settleOne();
}

void Nmos::activate(const QString& id, Activated activated, Wanted wanted)
{
    APP_LOG(AppLog::Debug, QStringLiteral("****************Activating!!*************"));
    QString activeJson;
    QString reply;
    QString peerId;
    Transport::State activatedState;
    {
        const std::unique_lock<std::shared_mutex> lock = lockForChange();
        Transport* staged = stagedTransports.value(id);
        Transport* active = activeTransports.value(id);
        if (!staged || !active) {
            activated(QString(), QString());
            return;
        }
        // Worked out here, shown only once the card took it: readers see the parameters as
        // they were until then.
        const Transport::State before = active->snapshot();
        active->activateFrom(staged);
        reply = staged->toJson();
        peerId = staged->getIsSender() ? staged->getReceiverId() : staged->getSenderId();
        activeJson = active->toJson();
        activatedState = active->snapshot();
        active->restore(before);
        // Carried out (or failed) once: a scheduled one is not tried again on the next tick.
        staged->clearActivation();
    }
    HWInterface* card = hw;
    // On the card writes' thread, after every write handed over before: the newest request for
    // a resource is the last the card takes.
    writeCard(
        id, [card, id, activeJson, wanted]() -> QString {
            if (wanted && !wanted())
                return QStringLiteral("not carried out: nobody waits for it any more");
            return card->setHardwareParams(id, activeJson);
        },
        [this, id, activated, activatedState, reply, peerId](const QString& why) {
            if (!why.isEmpty()) {
                activated(why, QString());
                return;
            }
            showActivated(id, activatedState, peerId);
            activated(QString(), reply);
        });
}

void Nmos::showActivated(const QString& id, const Transport::State& activatedState, const QString& peerId)
{
    const std::unique_lock<std::shared_mutex> lock = lockForChange();
    Transport* staged = stagedTransports.value(id);
    Transport* active = activeTransports.value(id);
    if (!staged || !active)
        return;
    active->restore(activatedState);
    Resource* r = Resource::findById(id);
    if (r)
        r->setPosted(false);
    if (r && r->getType() == ResourceType::Receiver)
        static_cast<Receiver*>(r)->setSubscription(peerId, active->getMasterEnable());
    else if (r && r->getType() == ResourceType::Sender)
        static_cast<Sender*>(r)->setSubscription(peerId, active->getMasterEnable());
}

void Nmos::activateDueTransports()
{
    QStringList due;
    for (auto it = stagedTransports.cbegin(); it != stagedTransports.cend(); ++it) {
        if (it.value()->isDue())
            due.append(it.key());
    }
    for (const QString& id : due) {
        activate(id, [id](const QString& why, const QString&) {
            if (!why.isEmpty())
                APP_LOG(AppLog::Info, QStringLiteral("Error: %1: scheduled activation not taken by the card, "
                                                     "nothing changed: %2")
                                          .arg(id, why));
        });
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
        // Newer than a scheduled activation staged before it, as a manifest's activation would be:
        // that one does not run later and subscribe the receiver again.
        {
            const std::unique_lock<std::shared_mutex> lock = lockForChange();
            if (staged->mode() && !staged->isImmediate()) {
                APP_LOG(AppLog::Debug,
                        QStringLiteral("scheduled activation of receiver %1 cancelled: an unsubscribe came after it").arg(id));
                staged->clearActivation();
            }
        }
        HWInterface* card = hw;
        writeCard(id, [card, id] { return card->setHardwareParams(id, QStringLiteral("{}")); },
                  [this, id](const QString& refused) {
                      if (!refused.isEmpty()) {
                          APP_LOG(AppLog::Info, QStringLiteral("Error: receiver %1: unsubscribe not taken by the card: %2")
                                                    .arg(id, refused));
                          return;
                      }
                      // The card took it: no subscription, no file (the card side removed its own).
                      const std::unique_lock<std::shared_mutex> lock = lockForChange();
                      if (Transport* active = activeTransports.value(id))
                          active->takeUnsubscribe();
                      if (Resource* r = Resource::findById(id); r && r->getType() == ResourceType::Receiver)
                          static_cast<Receiver*>(r)->setSubscription(QString(), false);
                  });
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
    patchTransport(receiverId, QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)),
                   [this, receiverId, url](int code, const QString& reply) {
                       if (code >= 400) {
                           const QString why = QJsonDocument::fromJson(reply.toUtf8())
                                                   .object()
                                                   .value(QLatin1String("debug"))
                                                   .toString();
                           APP_LOG(AppLog::Info, QStringLiteral("Error: receiver %1: manifest %2 refused: %3")
                                                     .arg(receiverId, url, why));
                       }
                       emit manifestSettled(receiverId);
                   });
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
