#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class RegistryReply;

// The node's heartbeat to its registry, on a thread of its own: the node's
// thread also writes the cards, and a slow card write or a long IS-05 request
// must not make the heartbeat late. A beat is due every kPeriodMs from the
// start; an unanswered one is sent once more at once, and after a failed one
// (an error status, or no answer twice) the next goes kRetryMs later, so the
// registry's own timer of the node is fed even while the node decides whether
// to move on. A period that ends while its beat is still on the wire sends its
// beat when the answer comes. The heartbeat shares
// the registry with the registration client one request at a time: it goes
// before a waiting registration, and waits for one on the wire, but never
// longer than that registration's own time-out, which the node's thread may
// be too busy to enforce.
//
// start, stop, claimWire, releaseWire and generation are called on the node's
// thread; everything else runs on the heartbeat's own, which owns the object
// (moved there by the caller).
class Heartbeat : public QObject {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 5000;
    // After a failed beat: the registry times nodes out after 12 s by default,
    // and a failed beat may itself have taken two 2 s time-outs.
    static constexpr int kRetryMs = 1000;

    Heartbeat();
    ~Heartbeat() override;

    // Beats `nodeId` at host:port (API version 12 or 13) every kPeriodMs from
    // now, the first at once when `beatNow`. Replaces any earlier start.
    void start(const QString& host, int port, int version, const QString& nodeId, bool beatNow);
    // No beat from now on; one in flight is aborted and its answer dropped.
    void stop();
    // The generation of the latest start or stop: an answer of an earlier
    // one is stale.
    int generation() const { return int(state.load() >> 1); }

    // The registration client's turn on the wire: false while a beat is due
    // or on the wire. Every true is followed by releaseWire when its request
    // chain ends.
    bool claimWire();
    void releaseWire();
    // An empty critical section: the node's thread passes it after its last
    // call, before it ends the heartbeat's thread; the destructor passes it
    // first. Qt ends a thread through locks the race detector cannot see.
    void syncEnd() const;

    // Tests only, set while no heartbeat exists: onRun runs on the heartbeat's thread as a
    // start takes effect there, before its first beat; onClaim after each claimWire, with its
    // answer. A test holds the thread in onRun to see what the node's thread does meanwhile.
    static void setHooksForTest(std::function<void(const QString& url)> onRun, std::function<void(bool claimed)> onClaim);

signals:
    // A beat's end, once the retry of an unanswered one is spent: `ok` for a
    // 2xx answer, else `status` (0: no answer at all) and `reason` ("status
    // 500", "Connection refused"...). After a failure the beats go on, the
    // next kRetryMs later, until a stop or the next start.
    void answered(int generation, int status, bool ok, const QString& reason);

private slots:
    void run(int generation, const QString& url);
    void halt();
    void trySend();
    void onFinished(RegistryReply* reply);

private:
    enum Wire : int { Free = 0, Registration = 1, Beat = 2 };
    void send();
    // A new generation, the beat due or not; the node's thread.
    int renew(bool beatDue);
    // The beat of generation g made due, or done; nothing once g is over.
    void markDue(int g, bool beatDue);
    bool isDue(int g) const { return state.load() == (int64_t(g) << 1 | 1); }

    // Shared with the node's thread.
    mutable std::mutex endHandoff;
    // The generation times two, plus one while a beat is due: one word, so a
    // timer of a stopped start cannot leave a beat due that no start asked for.
    std::atomic<int64_t> state{0};
    std::atomic<int> wire{Free};
    std::atomic<int64_t> registrationSinceMs{0};

    // The heartbeat's thread only.
    QTimer* periodTimer = nullptr;
    QTimer* waitTimer = nullptr;
    QTimer* retryTimer = nullptr;
    RegistryReply* inFlight = nullptr;
    // A period ended while its predecessor's beat was on the wire: due once that is answered.
    bool beatOwed = false;
    int runGeneration = -1;
    QString url;
    int noAnswerCount = 0;
};
