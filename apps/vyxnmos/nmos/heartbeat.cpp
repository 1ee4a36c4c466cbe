#include "nmos/heartbeat.h"

#include <QUrl>
#include <QVariant>

#include <chrono>

#include "applog/applog.h"
#include "nmos/httppost.h"

namespace {

// Heartbeats sent by the process; only paces the "beat" log line.
std::atomic<int> beatCount{0};

// While a beat waits for a registration on the wire, it looks again this often.
const int kWaitStepMs = 20;

std::function<void(const QString&)> gRunHook;
std::function<void(bool)> gClaimHook;

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Heartbeat::Heartbeat()
{
    periodTimer = new QTimer(this);
    // A coarse 5 s timer may beat 250 ms early, and registries time nodes out.
    periodTimer->setTimerType(Qt::PreciseTimer);
    connect(periodTimer, &QTimer::timeout, this, [this] {
        // The due bit is still set for the beat on the wire; its answer clears it.
        if (inFlight)
            beatOwed = true;
        markDue(runGeneration, true);
        trySend();
    });
    retryTimer = new QTimer(this);
    retryTimer->setSingleShot(true);
    retryTimer->setTimerType(Qt::PreciseTimer);
    connect(retryTimer, &QTimer::timeout, this, [this] {
        markDue(runGeneration, true);
        trySend();
    });
    waitTimer = new QTimer(this);
    waitTimer->setSingleShot(true);
    connect(waitTimer, &QTimer::timeout, this, &Heartbeat::trySend);
}

Heartbeat::~Heartbeat()
{
    syncEnd();
    // A reply still in flight is a child: it goes with us.
    inFlight = nullptr;
}

int Heartbeat::renew(bool beatDue)
{
    int64_t old = state.load();
    while (!state.compare_exchange_weak(old, ((old >> 1) + 1) << 1 | (beatDue ? 1 : 0))) {
    }
    return int((old >> 1) + 1);
}

void Heartbeat::markDue(int g, bool beatDue)
{
    int64_t expected = int64_t(g) << 1 | (beatDue ? 0 : 1);
    state.compare_exchange_strong(expected, int64_t(g) << 1 | (beatDue ? 1 : 0));
}

void Heartbeat::start(const QString& host, int port, int version, const QString& nodeId, bool beatNow)
{
    // Here, not on the heartbeat's thread: the next registration must already
    // see that a beat goes first.
    const int g = renew(beatNow);
    QUrl u;
    u.setScheme(QStringLiteral("http"));
    u.setHost(host, QUrl::DecodedMode);
    u.setPort(port);
    u.setPath(QStringLiteral("/x-nmos/registration/v1.") + (version < 13 ? QLatin1Char('2') : QLatin1Char('3')) +
              QStringLiteral("/health/nodes/") + nodeId);
    const QString text = u.toString();
    QMetaObject::invokeMethod(this, [this, g, text] { run(g, text); }, Qt::QueuedConnection);
}

void Heartbeat::syncEnd() const
{
    std::lock_guard<std::mutex> handoff(endHandoff);
}

void Heartbeat::stop()
{
    renew(false);
    QMetaObject::invokeMethod(this, &Heartbeat::halt, Qt::QueuedConnection);
}

void Heartbeat::setHooksForTest(std::function<void(const QString& url)> onRun, std::function<void(bool claimed)> onClaim)
{
    gRunHook = std::move(onRun);
    gClaimHook = std::move(onClaim);
}

bool Heartbeat::claimWire()
{
    int expected = Free;
    const bool claimed = !(state.load() & 1) && wire.compare_exchange_strong(expected, Registration);
    if (claimed)
        registrationSinceMs = nowMs();
    if (gClaimHook)
        gClaimHook(claimed);
    return claimed;
}

void Heartbeat::releaseWire()
{
    int expected = Registration;
    if (wire.compare_exchange_strong(expected, Free) && (state.load() & 1))
        QMetaObject::invokeMethod(this, &Heartbeat::trySend, Qt::QueuedConnection);
}

void Heartbeat::run(int g, const QString& text)
{
    halt();
    if (gRunHook)
        gRunHook(text);
    runGeneration = g;
    url = text;
    periodTimer->start(kPeriodMs);
    trySend();
}

void Heartbeat::halt()
{
    periodTimer->stop();
    waitTimer->stop();
    retryTimer->stop();
    noAnswerCount = 0;
    beatOwed = false;
    runGeneration = -1;
    // Whether a beat is due is the caller's: start and stop set it on the node's thread, so a
    // registration asked for before this runs already sees whether a beat goes first.
    if (RegistryReply* reply = inFlight) {
        inFlight = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
        wire.store(Free);
    }
}

void Heartbeat::trySend()
{
    if (runGeneration < 0 || !isDue(runGeneration) || inFlight)
        return;
    int expected = Free;
    if (!wire.compare_exchange_strong(expected, Beat)) {
        // A registration is on the wire. Its answer may already be in and
        // waiting for the node's thread, which is busy; past its time-out it
        // is over either way.
        if (expected == Registration && nowMs() - registrationSinceMs < HttpPost::kRegistrationTimeoutMs) {
            waitTimer->start(kWaitStepMs);
            return;
        }
        wire.store(Beat);
    }
    send();
}

void Heartbeat::send()
{
    const int count = ++beatCount;
    if (count % 50 == 0)
        APP_LOG(AppLog::Debug, QStringLiteral("beat %1").arg(count));
    APP_LOG(AppLog::Verbose, QStringLiteral("url: %1").arg(url));
    // The registration client's exchange: its answer is capped the same way.
    auto* reply = new RegistryReply("POST", QUrl(url), false, QByteArray(), this);
    inFlight = reply;
    reply->setProperty("generation", runGeneration);
    connect(reply, &RegistryReply::finished, this, &Heartbeat::onFinished);
    reply->start();
    APP_LOG(AppLog::Verbose, QStringLiteral("did post heartbeat"));
    // After the line, as the registration client's: the registry gets its full time from it.
    new ReplyTimeout(reply, HttpPost::kShortTimeoutMs);
}

void Heartbeat::onFinished(RegistryReply* reply)
{
    reply->deleteLater();
    if (reply != inFlight)
        return;
    inFlight = nullptr;
    wire.store(Free);
    const int g = reply->property("generation").toInt();
    const int status = reply->status();
    // Only a 2xx: a redirect is not followed, and means nothing was heard.
    const bool ok = reply->answered() && status >= 200 && status <= 299;
    if (!ok && status == 0 && ++noAnswerCount < 2) {
        // No answer at all: once more at once.
        trySend();
        return;
    }
    noAnswerCount = 0;
    markDue(g, false);
    QString reason;
    if (!ok) {
        reason = reply->answered() ? QStringLiteral("status %1").arg(status) : reply->failure();
        APP_LOG(AppLog::Debug, QStringLiteral("there was an error"));
        APP_LOG(AppLog::Debug, QStringLiteral("error: %1").arg(reason));
        // Beaten again soon, here or at the registry the node moves to (a new start); the
        // regular period counts from that beat.
        beatOwed = false;
        if (g == runGeneration) {
            periodTimer->start(kPeriodMs);
            retryTimer->start(kRetryMs);
        }
    } else if (beatOwed && g == runGeneration) {
        beatOwed = false;
        markDue(g, true);
        trySend();
    }
    emit answered(g, status, ok, reason);
}
