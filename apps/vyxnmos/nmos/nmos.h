#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "ember/embernodeview.h"
#include "nmos/activations.h"
#include "nmos/refusalbackoff.h"
#include "nmos/transport.h"

enum class ResourceType : int32_t;
class DnsQuery;
class Heartbeat;
class HWInterface;
class ManifestFetch;
class Mdns;
class Node;
class QThread;
class QTimer;
class Resource;
class TcpServer;
class Transport;
class WebServer;

// One registry found by discovery or configured; owned by the node's list.
// Identified by address text, port and source together.
struct RegistryEntry {
    QString address;
    int port = 0;
    int priority = 0;  // lower is preferred; 200 and above is never chosen
    bool valid = true;
    bool unicast = false;
    int version = 13;  // Registration API 12 (v1.2) or 13 (v1.3)
};

// The node controller: the resource model, the staged and active IS-05
// transports and the HTTP API. Lives on the GUI thread; HTTP workers read its
// state through the read operations below (under the state lock) and hand
// every change to that thread (the request* operations), waiting for its answer
// at most kAnswerMs. The card writes of activations run on a thread of each card
// (CardQueue), so that neither the node's thread nor a worker waits on a card
// without a bound, and a card that does not answer holds up no other card. The Ember+ provider it starts sees it as an EmberNodeView.
class Nmos : public QObject, public EmberNodeView {
    Q_OBJECT
public:
    // Where the HTTP API listens in the field.
    static constexpr quint16 kHttpPort = 4003;

    Nmos(QObject* parent, HWInterface* hw, Mdns* mdns);
    ~Nmos() override;

    // ---- node controller ----
    void init(int deviceCount);
    void enable(bool enabled);
    void startStopNmos();
    // Ends the manifest fetches, the card writes and the HTTP API's connections: after it no
    // other thread reads the node. False when a card write has not come back within
    // kStopWriteMs: its thread is left to it, and the card objects it uses must outlive the
    // process's end.
    bool stopServing();
    // How long an HTTP worker waits for the node's answer to a PATCH or a bulk request.
    static constexpr int kAnswerMs = 5000;
    // How long the stop waits for a card write under way.
    static constexpr int kStopWriteMs = 2000;
    // Test seam: the bound of kAnswerMs.
    void setAnswerBoundMs(int ms) { answerBoundMs = ms; }
    // Where the HTTP API listens; kHttpPort on every interface unless changed
    // before the start. Tests and the harness bind 127.0.0.1 (port 0: any free).
    void setHttpEndpoint(quint16 port, const QString& bindAddress);
    // The port actually listened on, 0 while stopped or while the listen fails.
    int httpPort() const;
    // How often a listen that failed is tried again.
    static constexpr int kListenRetryMs = 3000;
    // The port the node's links and its advertisement carry: the one listened on, else
    // (stopped, or the start failed) the one asked for.
    int advertisedHttpPort() const;

    // ---- resource creation ----
    void createResources(int card, int videoSenders, int audioSenders, int ancSenders, int videoReceivers,
                         int audioReceivers, int ancReceivers);
    // The card's resources as it answers now (on the node's thread). False while a write holds
    // the card: it is read once the card is free, kCardRetryMs apart.
    bool updateResources(int card);
    // After a write of the resource's activated parameters that the card did not take whole:
    // its active parameters show what the card holds now (on the node's thread; called from
    // another, handed to it; while a write holds the card, once it is free).
    void takeCardActive(const QString& id);
    static constexpr int kCardRetryMs = 250;
    // Test hook: the card reads waiting for their card to be free.
    int cardReadsDue() const { return int(cardsDue.size() + activeDue.size()); }
    // Name-based resource id of a + b + n + c; see resourceid.h.
    static QString makeResourceUuid(const QString& a, const QString& b, int n, const QString& c);

    // ---- registry choice and the node's advertisement (GUI thread) ----
    // Adds the registry, or revalidates a known one whose priority changed.
    void addRegistry(const QString& address, int port, int priority, int version, bool unicast);
    // Uses the best valid registry, or empties the list and browses again
    // after 15 s when none is left.
    void selectRegistry();
    void clearRegistries();
    void publishNode();
    // Starts or stops the Ember+ provider by its switch, which stays off in
    // the program.
    void startStopEmber();
    // Test hook, called by nothing in the program: sets the Ember+ switch and
    // starts or stops the provider on `port` of `bindAddress` (empty: every
    // address; port 0: any free one).
    void setEmberSwitchForTest(bool on, quint16 port = 9000, const QString& bindAddress = QString());
    // The running provider, or null.
    TcpServer* emberServerForTest() const { return emberServer; }

    // ---- IS-05 staging and activation (GUI thread) ----
    // The answer to a request: its code and body.
    using Answered = std::function<void(int code, const QString& body)>;
    // An activation's end: "" when the card took it, with the staged JSON as activated; else
    // what the card refused.
    using Activated = std::function<void(const QString& why, const QString& staged)>;
    // Whether the one who asked still waits for the outcome: if not, a card write not yet
    // begun is dropped.
    using Wanted = std::function<bool()>;
    // Answered (at once, or once the card answered) 200, 202 (scheduled activation pending),
    // 400 (rejected), 404 or 500 (the card did not take the activation; the body is the error
    // naming what it refused).
    void applyStagedTransport(const QString& id, const QString& body, Answered answered, Wanted wanted = Wanted());
    // An IS-05 PATCH of one sender's or receiver's staged parameters, a multi-stream SDP
    // staged on every video receiver it feeds or on none: the code and body of its answer.
    void patchTransport(const QString& id, const QString& body, Answered answered, Wanted wanted = Wanted());
    // A bulk request's answer: the JSON array of the entries' results, "" for a body that is
    // not an array.
    void bulkTransport(bool isSender, const QString& body, std::function<void(const QString&)> answered,
                       Wanted wanted = Wanted());
    // Carries out the staged activation, all or nothing: its card write goes to the card
    // writes' thread, and the active parameters, the subscription and the version change only
    // once the card took it, here. `activated` then runs here with "" and the staged JSON as
    // activated; else with what the card refused, the active parameters as they were and the
    // staged activation cleared.
    void activate(const QString& id, Activated activated, Wanted wanted = Wanted());
    // The staged activations of the receivers one multi-stream SDP feeds, as one: one card job
    // writes them in turn, and once the card refuses one, those that took it are put back with
    // their active parameters from before. `activated` runs here with "" and the addressed one's
    // staged JSON; else with the refusal, naming the receiver, and every active parameter as it
    // was, but for a receiver whose put-back the card refused, which shows the card.
    void activateGroup(const QStringList& ids, const QString& addressed, Activated activated, Wanted wanted);
    // Card writes handed over whose outcome has not been taken here yet. Test hook.
    int activationsInFlight() const { return inFlight; }
    // HTTP workers waiting for an answer of this thread. Test hook, any thread.
    int workersWaiting() const { return waitingWorkers; }
    // Why a receiver would refuse `sdp` as its transport file, "" when it
    // takes it: the checks of an IS-05 PATCH carrying it, a multi-stream SDP
    // by every video receiver of the card. Changes nothing (GUI thread).
    QString transportFileRefusal(const QString& receiverId, const QString& sdp);
    // The only way for a text from outside to become a receiver's SDP: when
    // transportFileRefusal passes it, stored in the receiver's active
    // transport and handed to the hardware's SDP slot of its format. Else the
    // error line "Error: receiver ID: WHAT refused: REASON" and false, nothing
    // changed. An empty text (no file) always passes.
    bool writeReceiverSdp(const QString& id, const QString& sdp, const QString& what);
    // An Ember+ consumer's write: writeReceiverSdp as an "Ember+ SDP write".
    bool writeReceiverSdp(const QString& id, const QString& sdp) override;
    // The manifest fetches in flight that may still be applied (GUI thread).
    int pendingTargetCount() const { return pendingTargets.size(); }

    // ---- reads (any thread); "" / false / -1 for an unknown id; the JSON
    // texts rendered afresh ----
    QString getNodeId() const;
    // The ids of every resource of the kind, in list order.
    QStringList getIds(ResourceType type) const;
    QStringList getDeviceIds() const;
    QStringList getSourceIds() const;
    QStringList getFlowIds() const;
    QStringList getSenderIds() const override;
    QStringList getReceiverIds() const override;
    QString getResourceJson(const QString& id, int version) const;
    // "[a,b]" of the JSON of `ids` (unknown ones skipped), read in one go.
    QString getResourceListJson(const QStringList& ids, int version) const;
    QString getConstraints(const QString& id) const;
    QString getStagedTransport(const QString& id) const;
    QString getActiveTransport(const QString& id) const;
    QString getTransportFile(const QString& id) const override;
    int getResourceIndex(const QString& id) const;
    bool isSender(const QString& id) const;
    bool isVideo(const QString& id) const override;
    bool isAudio(const QString& id) const;
    HWInterface* getHwInterface() const { return hw; }
    // The card's identity, from the hardware interface.
    void getDeviceInfo(QString& softwareVersion, QString& serialNumber, QString& hardwareName,
                       QString& deviceName) const override;

    // ---- the HTTP handlers' reads (any thread): the same JSON as UTF-8, from
    // the renderings kept until the next change ----
    // True when a resource of kind `type` has the id.
    bool hasResource(ResourceType type, const QString& id) const;
    // The JSON of the resource with the id when it is of kind `type`, else "".
    QByteArray resourceJsonBytes(ResourceType type, const QString& id, int version) const;
    // "[a,b]" of every resource of the kind in list order, read in one go.
    QByteArray resourceListBytes(ResourceType type, int version) const;
    // "" for an id without a transport.
    QByteArray stagedTransportBytes(const QString& id) const;
    QByteArray activeTransportBytes(const QString& id) const;

    // Guards the resource list, the resources and both transport tables with
    // the transports in them. Written only on the GUI thread, which takes it
    // exclusively around every change (never across a blocking queued call or
    // a nested event loop); other threads read under it shared. A standard
    // lock, not Qt's: the race detector sees through it.
    std::shared_mutex& stateLock() const { return stateLock_; }

    // ---- the HTTP workers' changes (any thread but the node's) ----
    // An IS-05 PATCH: handed to the node's thread; its answer, or 500 when none came within
    // kAnswerMs, 503 when the node stops meanwhile.
    int requestPatch(const QString& id, const QString& body, QString* reply);
    // A bulk request, as requestPatch with kAnswerMs for each entry; "" for a body that is not an
    // array.
    int requestBulk(bool isSender, const QString& body, QString* reply);
    // A receiver's target: handed to the node's thread, not waited for; dropped there when a
    // newer one of the receiver came meanwhile.
    void requestTarget(const QString& id, const QString& body);
    // Runs `work` on the node's thread after what was handed over before it; at once when
    // called there. Any thread.
    void onNodeThread(std::function<void()> work);

signals:
    void setVideoSDP(QString id, QString sdp);
    void setAudioSDP(QString id, QString sdp);
    void setAncSDP(QString id, QString sdp);
    // A receiver target's manifest fetch has ended: applied, refused, failed or dropped.
    void manifestSettled(QString receiverId);

public slots:
    // A receiver's target, checked by the Node API: {} unsubscribes at once; a sender's
    // manifest is fetched off this thread and applied as an immediate activation of the
    // receiver only if no later target or activation of it came meanwhile.
    void setTarget(QString id, QString data);
    void doAnyWork();

    // ---- registration and discovery ----
    void foundRegistry(char* addr, int port, int pri, int version);
    // An instance found by mDNS went away: it extends the window no more.
    void registryWithdrawn(char* addr, int port);
    void registryError(const char* err);
    void uniRegistryFound(QString addr, int port, int pri, int version);
    void uniBrowseError(QString errMsg);
    void uniBrowseDone();
    void postSucceeded(QString id, int status);
    void postFailed(QString id, int status);
    // A heartbeat's end, from the heartbeat's thread.
    void heartbeatAnswered(int generation, int status, bool ok, const QString& reason);
    void multicastBrowseDone();
    void browseForServer();
    // A discovery cycle beside the failing registry in use, which is beaten on meanwhile: its end
    // moves to a registry found, or keeps the one in use (searched again later while it fails).
    void searchBeside();
    // Both browses of a cycle have ended.
    void browseCycleDone();

private:
    // Hands `request` to this thread and waits for its answer (any other thread).
    int awaitAnswer(std::function<void(Answered, Wanted)> request, QString* reply, int boundMs);
    // A worker's answer when the node gave none in time: 503 while it stops, else 500.
    int unanswered(QString* reply, int boundMs);
    // Runs what other threads handed over (onNodeThread), in order.
    void takeInbox();
    // Hands `write` to the writes' thread of the card of resource `id` and its outcome
    // `settled` back here.
    void writeCard(const QString& id, std::function<QString()> write, std::function<void(const QString&)> settled);
    // Ends every card's writes' thread, each within what is left of `boundMs` (negative: no
    // bound); false when one has not ended, which is then left to its write.
    bool stopCardWriters(int boundMs);
    class ReadGuard;
    // The state lock held exclusively, for a change on the GUI thread.
    std::unique_lock<std::shared_mutex> lockForChange() const;
    // The video receivers of the card that a multi-stream SDP in `text`
    // addressed to `id` feeds; empty for any other text or resource.
    QStringList multiStreamTargets(const QString& id, const QString& text) const;
    // Why one of `targets` would refuse the PATCH body, naming that receiver;
    // "" when every one takes it.
    QString refusalOfAny(const QStringList& targets, const QString& body);
    // Unchecked: only writeReceiverSdp calls it.
    void setReceiverSdp(const QString& id, const QString& sdp);
    // A later target or accepted activation (immediate or scheduled) of the receiver: its
    // manifest, if one is on the way, is no longer to be applied.
    void forgetTarget(const QString& receiverId);
    // An activation the card took, shown: the active parameters, the version and the subscription.
    void showActivated(const QString& id, const Transport::State& activatedState, const QString& peerId);
    void manifestFetched(const QString& receiverId, const QString& url, quint64 generation, bool ok,
                         const QString& text);
    void startManifestFetch();
    void stopManifestFetch();
    void activateDueTransports();
    void clearTransports();
    void deleteTransports();  // the caller holds the state lock

    // ---- registration and discovery (nmosregistration.cpp) ----
    // Heartbeats go on their own (Heartbeat): only the registration client's requests are here.
    enum PendingRequest : int32_t { NoRequest = 0, ResourceRequest = 1, NodeDeleteRequest = 3 };
    void initRegistration();
    void startRegistration();
    void stopRegistration();
    void releaseRegistration();
    void registrationWork();
    // The registration client's request chain ended: the wire is the heartbeat's again.
    void endRequest();
    // Beats the current registry from now on (the first at once when `beatNow`).
    void startHeartbeat(bool beatNow);
    void stopHeartbeat();
    // Gives the current registry up for this discovery cycle and moves to the next valid one;
    // with none left the current one stays in use and is beaten on. `reason` for the log.
    void leaveRegistry(const QString& reason);
    // The mDNS and unicast browses of a discovery cycle.
    void browseAll();
    // Every resource registered again from the Node on: the registry lost the node.
    void registerEverythingAgain();
    // The next resource to register: the Node first while it is not registered, then the first
    // one due from the cursor on, round the list, so that every changed resource is reached
    // before any is posted twice. Null when none is due (held back ones are not).
    Resource* nextToRegister();
    // The registry refused the resource of the request (or failed it with no other registry
    // to go to): held back, logged once per version and reason.
    void holdBack(Resource* r, int status, const QString& why);
    // Once per registry: every resource is posted or held back.
    void tellRegisteredOnce();
    void markAllUnpostedLocked();
    void dropUnicastQuery();
    void forgetUnicastWorker(QThread* worker);
    void endUnicastWorkers();
    // Why the socket layer refuses a listen on the node's endpoint (the server keeps no reason).
    QString listenRefusal(quint16 port) const;
    // Starts the web server's listen. Registration, the heartbeat and the advertisement start
    // only once it listens: the node never names an address that it does not serve. A failed
    // listen is tried again every kListenRetryMs, with an error line for each new reason.
    void listenOrRetry();
    // (Re)starts the mDNS window timer for the window's end as it now stands.
    void armBrowseWindow();
    // The latest the current mDNS window may end, on browseCycleClock.
    qint64 browseWindowCapMs() const;
    void browseWindowTimedOut();
    // The node's own HTTP API: an advertisement of it is no registry.
    bool isOwnEndpoint(const QString& address, int port) const;

    bool emberEnabled = false;
    bool republishPending = false;
    // The heartbeat and its thread, made once by initRegistration; the thread owns the object.
    Heartbeat* heartbeat = nullptr;
    QThread* heartbeatThread = nullptr;
    // The node is beating its registry (from the Node's registration on): a new registry is
    // beaten at once. Stays set while no registry is chosen.
    bool beating = false;
    QTimer* browseWindowTimer = nullptr;
    QTimer* browseRetryTimer = nullptr;
    PendingRequest pendingRequest = NoRequest;
    TcpServer* emberServer = nullptr;
    quint16 emberPortWanted = 9000;
    QString emberBindAddress;
    DnsQuery* unicastQuery = nullptr;
    // Once moved to its thread the query is that thread's to release: it
    // may be gone before its finished signal arrives here.
    bool unicastQueryInThread = false;
    // Bumped whenever a query is dropped: its late signals are ignored.
    int unicastGeneration = 0;
    // The threads of started queries, dropped ones too, until the node sees
    // them end: their queries signal the node, so it ends them before it goes.
    QList<QThread*> unicastWorkers;
    RegistryEntry* currentRegistry = nullptr;
    QList<RegistryEntry*> registries;
    // 0 browsing, 2 done; nothing runs until the first cycle starts.
    int unicastBrowseState = 2;
    // 0 first mDNS window, 1 second, 2 done.
    int multicastBrowseState = 2;
    // Since the cycle began; when the window began, and the finds still there
    // that extend it (ms on that clock).
    QElapsedTimer browseCycleClock;
    qint64 windowStartMs = 0;
    struct WindowFind {
        QString address;
        int port;
        qint64 atMs;
    };
    QList<WindowFind> windowFinds;
    int noAnswerCount = 0;
    // Refused resources and when each is tried again; emptied for a new registry.
    RefusalBackoff refusals;
    QElapsedTimer registrationClock;
    // Index into the resource list where the search for the next resource to post begins.
    int postCursor = 0;
    // The resource list's index and the version of the registration on the wire.
    int inFlightIndex = 0;
    QString inFlightVersion;
    // What the default log last said, so that each line comes once per change.
    bool toldRegistered = false;
    bool toldNoRegistry = false;
    // The running discovery cycle is one beside the registry in use.
    bool searchingBeside = false;
    QString toldRegistrationFailure;
    QString toldBeatFailure;

    // A target whose manifest is on the way: the fetch's generation and the sender named.
    struct PendingTarget {
        quint64 generation;
        QString senderId;
        QString url;
    };
    QHash<QString, PendingTarget> pendingTargets;
    quint64 targetGeneration = 0;
    // The fetch and its thread, which owns it; null once stopped.
    ManifestFetch* manifestFetch = nullptr;
    QThread* fetchThread = nullptr;

    bool nmosEnabled = true;
    QTimer* workTimer = nullptr;
    Node* nodeResource = nullptr;
    QHash<QString, Transport*> stagedTransports;
    QHash<QString, Transport*> activeTransports;
    HWInterface* hw;
    Mdns* mdns;
    WebServer* webServer = nullptr;
    QTimer* listenRetryTimer = nullptr;
    // Reads of cards a write held (this thread's), each retried kCardRetryMs later.
    QSet<int> cardsDue;
    QSet<QString> activeDue;
    void readWhenFree(int card, const QString& id);
    // Why the last listen failed; empty once it listens.
    QString listenFailure;

    quint16 httpPortWanted = kHttpPort;
    QString httpBindAddress;
    mutable std::shared_mutex stateLock_;
    // Guards the sender SDP cache that readers fill (under the shared lock).
    mutable std::mutex sdpLock;
    // What other threads handed to this one, and whether a take of it is on the way.
    std::mutex inboxLock;
    std::deque<std::function<void()>> inbox;
    bool inboxPosted = false;
    // The number of the last target handed over for each receiver (under inboxLock).
    QHash<QString, quint64> latestTargets;
    AnswerBoard answers;
    std::atomic<int> answerBoundMs{kAnswerMs};
    // Each card's writes' thread by card, made at its first write; none once stopped.
    QHash<int, CardQueue*> cardWriters;
    bool writesStopped = false;
    int inFlight = 0;
    // Workers waiting in request* (test hook: workersWaiting).
    std::atomic<int> waitingWorkers{0};
};
