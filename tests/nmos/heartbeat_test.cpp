#include "nmos/heartbeat.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>

#include <memory>

#include "nmos/httppost.h"
#include "tests/nmos/support/fakeregistry.h"
#include "tests/nmos/support/registrationenv.h"

namespace {

const char kNodeId[] = "559d549a-37a2-3b0f-803a-bb31f63403c4";
const QString kLocal = QStringLiteral("127.0.0.1");

struct Answered {
    int generation;
    int status;
    bool ok;
};

// The node's heartbeat, here on the test's thread so that the test decides what runs
// between two of its steps, against a registry of the test's own that records the order
// and the overlap of what it gets.
class HeartbeatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureRegistrationApp();
        hw = std::make_unique<RecordingHW>();
        registry = std::make_unique<FakeRegistry>([this](const FakeRegistry::Request& r, int) { return script(r); });
        port = registry->listen();
        ASSERT_NE(0, port);
        beat = std::make_unique<Heartbeat>();
        QObject::connect(beat.get(), &Heartbeat::answered, beat.get(),
                         [this](int g, int status, bool ok) { answers.append({g, status, ok}); });
    }
    void TearDown() override
    {
        for (RegistryReply* r : registrations)
            delete r;
        beat->stop();
        beat.reset();
        registry.reset();
        QCoreApplication::removePostedEvents(hw.get());
    }
    void start(bool beatNow, int version = 13) { beat->start(kLocal, port, version, QString::fromLatin1(kNodeId), beatNow); }
    // The start's own run on the heartbeat's thread (queued) has been through.
    bool waitForRun()
    {
        return FakeRegistry::waitUntil([&] { return periodTimer()->isActive(); }, 5000);
    }
    QTimer* periodTimer() const
    {
        // The repeating one; the other waits for the wire, once at a time.
        for (QTimer* t : beat->findChildren<QTimer*>())
            if (!t->isSingleShot())
                return t;
        return nullptr;
    }
    // The period's end, now: what the timer does when it fires.
    void firePeriod()
    {
        QTimerEvent fired(periodTimer()->timerId());
        QCoreApplication::sendEvent(periodTimer(), &fired);
    }
    // A registration as the node's client sends one when the heartbeat gives it the wire.
    RegistryReply* postRegistration()
    {
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(kLocal);
        url.setPort(port);
        url.setPath(QStringLiteral("/x-nmos/registration/v1.3/resource"));
        auto* reply = new RegistryReply("POST", url, true, "{\"type\":\"node\"}", nullptr);
        QObject::connect(reply, &RegistryReply::finished, beat.get(), [this](RegistryReply*) { beat->releaseWire(); });
        reply->start();
        registrations.append(reply);
        return reply;
    }
    // Beats that the heartbeat has on the wire now.
    int beatsInFlight() const
    {
        int n = 0;
        for (RegistryReply* r : beat->findChildren<RegistryReply*>())
            n += r->isRunning() ? 1 : 0;
        return n;
    }
    QStringList kinds() const
    {
        QStringList out;
        for (const FakeRegistry::Request& r : registry->requests())
            out << (r.path.contains(QLatin1String("/health/nodes/")) ? QStringLiteral("beat") : QStringLiteral("node"));
        return out;
    }
    void expectNoOverlap() { EXPECT_TRUE(registry->overlaps().isEmpty()) << registry->overlaps().join('\n').toStdString(); }

    std::function<FakeRegistry::Answer(const FakeRegistry::Request&)> script = [](const FakeRegistry::Request&) {
        return FakeRegistry::reply(200);
    };
    std::unique_ptr<RecordingHW> hw;
    std::unique_ptr<FakeRegistry> registry;
    int port = 0;
    std::unique_ptr<Heartbeat> beat;
    QList<Answered> answers;
    QList<RegistryReply*> registrations;
};

// A registration that asks for the wire while a beat is due waits: the registry hears the
// beat first, then the registration, never both at once.
TEST_F(HeartbeatTest, ADueBeatGoesBeforeAWaitingRegistration)
{
    start(true);
    // Asked before the heartbeat's thread has even begun: the start made the beat due.
    const bool claimed = beat->claimWire();
    if (claimed)
        postRegistration();
    EXPECT_FALSE(claimed);
    ASSERT_TRUE(FakeRegistry::waitUntil(
        [&] {
            if (registrations.isEmpty() && beat->claimWire())
                postRegistration();
            return registry->requests().size() == 2 && registry->requests().last().endedMs >= 0;
        },
        10000))
        << registry->lines().join('\n').toStdString();
    EXPECT_EQ(QStringList({"beat", "node"}), kinds());
    expectNoOverlap();
}

// A beat that falls due while a registration is on the wire waits for its end.
TEST_F(HeartbeatTest, ABeatDueWhileARegistrationIsOnTheWireWaitsForIt)
{
    script = [](const FakeRegistry::Request& r) {
        return r.path.contains(QLatin1String("/health/")) ? FakeRegistry::reply(200) : FakeRegistry::hangUp();
    };
    start(false);
    ASSERT_TRUE(waitForRun());
    ASSERT_TRUE(beat->claimWire());
    RegistryReply* registration = postRegistration();
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return registry->requests().size() == 1; }, 5000));
    firePeriod();
    EXPECT_FALSE(beat->claimWire()) << "the beat is due";
    // Whatever the heartbeat put on the wire has reached the registry before the registration ends.
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return registry->requests().size() == 1 + beatsInFlight(); }, 5000));
    registration->abort();
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return answers.size() == 1; }, 5000))
        << registry->lines().join('\n').toStdString();
    EXPECT_EQ(QStringList({"node", "beat"}), kinds());
    EXPECT_TRUE(answers[0].ok);
    expectNoOverlap();
}

// The period's timer may fire on the heartbeat's thread between a stop on the node's and
// the stop's own halt there: the beat it makes due is of the stopped start, and neither goes
// nor keeps the registration client off the wire.
TEST_F(HeartbeatTest, ATimerFiringBetweenStopAndItsHaltLeavesNoBeatDue)
{
    start(false);
    ASSERT_TRUE(waitForRun());
    const int before = beat->generation();
    beat->stop();  // its halt is queued, not yet run
    firePeriod();
    EXPECT_EQ(0, beatsInFlight());
    FakeRegistry::waitUntil([&] { return periodTimer()->isActive() == false; }, 5000);  // the halt
    EXPECT_EQ(before + 1, beat->generation());
    EXPECT_TRUE(beat->claimWire()) << "a beat of the stopped start is still due";
    beat->releaseWire();
    EXPECT_TRUE(registry->requests().isEmpty()) << registry->lines().join('\n').toStdString();
}

// Regression: a period that ended while the beat before it was on the wire lost its beat:
// both shared one due bit, which the answer then cleared, and the next beat came a period late.
TEST_F(HeartbeatTest, APeriodEndingWhileABeatIsOnTheWireSendsItsBeatOnTheAnswer)
{
    int beats = 0;
    script = [&](const FakeRegistry::Request&) {
        return ++beats == 1 ? FakeRegistry::after(500, 200) : FakeRegistry::reply(200);
    };
    start(true);
    ASSERT_TRUE(waitForRun());
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return registry->requests().size() == 1; }, 5000));
    ASSERT_EQ(1, beatsInFlight());
    firePeriod();
    // Well before the next period: the owed beat follows the answer.
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return answers.size() == 2; }, Heartbeat::kPeriodMs - 1000))
        << registry->lines().join('\n').toStdString();
    EXPECT_TRUE(answers[0].ok);
    EXPECT_TRUE(answers[1].ok);
    EXPECT_EQ(2, registry->requests().size());
    expectNoOverlap();
}

// Regression: after a failed beat the heartbeat stopped until the node had chosen again, some
// 15 s with a single registry: a registry that times nodes out after 12 s dropped the node.
struct FailedBeatCase {
    const char* name;
    FakeRegistry::Answer first;
    int status;
};
const FailedBeatCase kFailedBeats[] = {
    {"server_error_500", FakeRegistry::reply(500), 500},
    {"unavailable_503", FakeRegistry::reply(503), 503},
};

class HeartbeatFailed : public HeartbeatTest, public ::testing::WithParamInterface<FailedBeatCase> {};

TEST_P(HeartbeatFailed, BeatsAgainAfterItsRetryTime)
{
    int beats = 0;
    script = [&](const FakeRegistry::Request&) { return ++beats == 1 ? GetParam().first : FakeRegistry::reply(200); };
    start(true);
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return answers.size() == 2; }, 3 * Heartbeat::kRetryMs))
        << registry->lines().join('\n').toStdString();
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(GetParam().status, answers[0].status);
    EXPECT_TRUE(answers[1].ok);
    const QList<FakeRegistry::Request>& got = registry->requests();
    ASSERT_EQ(2, got.size());
    EXPECT_GE(got[1].receivedMs - got[0].endedMs, Heartbeat::kRetryMs - 100);
}

INSTANTIATE_TEST_SUITE_P(Nmos, HeartbeatFailed, ::testing::ValuesIn(kFailedBeats),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct PathCase {
    const char* name;
    int version;
    const char* base;
};
const PathCase kPathCases[] = {
    {"v12", 12, "/x-nmos/registration/v1.2"},
    {"v13", 13, "/x-nmos/registration/v1.3"},
    {"above_13", 14, "/x-nmos/registration/v1.3"},
};

class HeartbeatPath : public HeartbeatTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(HeartbeatPath, GoesToTheNodesHealthWithoutABody)
{
    start(true, GetParam().version);
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return answers.size() == 1; }, 5000));
    ASSERT_EQ(1, registry->requests().size());
    EXPECT_EQ(QStringList({"POST " + QString::fromLatin1(GetParam().base) + "/health/nodes/" + kNodeId}),
              registry->lines());
    EXPECT_TRUE(registry->requests()[0].body.isEmpty());
    EXPECT_TRUE(registry->requests()[0].contentType.isEmpty());
    EXPECT_TRUE(answers[0].ok);
    EXPECT_EQ(beat->generation(), answers[0].generation);
    // The heartbeat logs its post, never an answer.
    const QStringList log = hw->messages();
    EXPECT_TRUE(log.contains(QStringLiteral("did post heartbeat")));
    EXPECT_TRUE(log.filter(QStringLiteral("post result: ")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Nmos, HeartbeatPath, ::testing::ValuesIn(kPathCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct BeatAnswerCase {
    const char* name;
    FakeRegistry::Answer answer;
    bool ok;
    int status;
    bool overCap;
};
const QByteArray kPiece(64 * 1024, 'x');
const QByteArray kOverCap(int(HttpPost::kMaxAnswerBytes) + 1, 'z');
const BeatAnswerCase kBeatAnswers[] = {
    {"ok", FakeRegistry::reply(200), true, 200, false},
    {"not_found", FakeRegistry::reply(404, "{\"code\":404}"), false, 404, false},
    {"server_error", FakeRegistry::reply(500), false, 500, false},
    {"redirect", FakeRegistry::reply(302), false, 302, false},
    {"over_cap", FakeRegistry::reply(200, kOverCap), false, 200, true},
    {"endless", FakeRegistry::stream(200, false, true, kPiece), false, 200, true},
    {"endless_chunks", FakeRegistry::stream(200, true, true, kPiece), false, 200, true},
};

class HeartbeatAnswer : public HeartbeatTest, public ::testing::WithParamInterface<BeatAnswerCase> {};

TEST_P(HeartbeatAnswer, StatusDecidesTheAnswerAndTheCapEndsIt)
{
    const BeatAnswerCase& tc = GetParam();
    script = [&](const FakeRegistry::Request&) { return tc.answer; };
    start(true);
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return answers.size() == 1; }, 10000));
    EXPECT_EQ(tc.ok, answers[0].ok);
    EXPECT_EQ(tc.status, answers[0].status);
    // An answer is no reason to send again: only none at all is.
    EXPECT_EQ(1, registry->requests().size());
    const QStringList log = hw->messages();
    EXPECT_FALSE(log.contains(QStringLiteral("reply aborting, timed out")));
    EXPECT_EQ(tc.overCap, log.contains(QStringLiteral("reply aborting, answer over %1 bytes").arg(HttpPost::kMaxAnswerBytes)));
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return registry->requests().value(0).endedMs >= 0; }, 10000));
    EXPECT_LT(registry->requests().value(0).bodyBytesSent, 64 * 1024 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Nmos, HeartbeatAnswer, ::testing::ValuesIn(kBeatAnswers),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(HeartbeatTest, ARefusedConnectionIsTriedOnceMoreThenFailsWithoutStatus)
{
    registry.reset();  // nothing listens on the port now
    start(true);
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return answers.size() == 1; }, 10000));
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(0, answers[0].status);
    EXPECT_EQ(2, hw->messages().count(QStringLiteral("did post heartbeat")));
}

TEST_F(HeartbeatTest, AHangingRegistryIsLeftAfterTheBeatsTimeTwice)
{
    script = [](const FakeRegistry::Request&) { return FakeRegistry::hangUp(); };
    start(true);
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return answers.size() == 1; }, 2 * HttpPost::kShortTimeoutMs + 4000));
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(0, answers[0].status);
    // Timed on the heartbeat, which owns the timer.
    const QList<GiveUp> giveUps = giveUpsOf(hw->stampedMessages());
    ASSERT_EQ(2, giveUps.size());
    for (const GiveUp& g : giveUps) {
        EXPECT_GE(g.afterMs, HttpPost::kShortTimeoutMs - 100);
        EXPECT_LE(g.afterMs, HttpPost::kShortTimeoutMs + 1000);
    }
    EXPECT_EQ(2, registry->requests().size());
}

}  // namespace
