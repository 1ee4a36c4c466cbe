// The program's registration against a stand-in registry on 127.0.0.1 that keeps what it is
// sent, as a registry does: a refused resource, failed heartbeats, and the lines they leave.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <QJsonArray>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "tests/e2e/nodeprocess.h"
#include "tests/nmos/support/fakeregistry.h"

namespace {

const int kStartMs = 180000;
const int kEventMs = 60000;
// Node, device and 12 each of sources, flows, senders and receivers.
const int kResourceCount = 50;
// The node's heartbeat period.
const int kBeatPeriodMs = 5000;

QJsonObject bodyOf(const FakeRegistry::Request& r)
{
    return QJsonDocument::fromJson(r.body).object();
}

bool isBeat(const FakeRegistry::Request& r)
{
    return r.path.contains(QLatin1String("/health/nodes/"));
}

bool isRegistration(const FakeRegistry::Request& r)
{
    return r.method == QLatin1String("POST") && r.path.endsWith(QLatin1String("/resource"));
}

// The registration of video sender 1.
bool isTxVideo1(const FakeRegistry::Request& r)
{
    const QJsonObject o = bodyOf(r);
    return isRegistration(r) && o.value(QLatin1String("type")).toString() == QLatin1String("sender") &&
           o.value(QLatin1String("data")).toObject().value(QLatin1String("label")).toString().endsWith(
               QLatin1String("TxVideo1"));
}

// Lines of the log from `from` on that begin with "Error:" (after the time stamp).
QStringList errorLines(const NodeProcess& node, int from = 0)
{
    QStringList out;
    for (int i = from; i < node.lineCount(); ++i)
        if (node.lines()[i].mid(18).startsWith(QLatin1String("Error:")))
            out << node.lines()[i];
    return out;
}

// The stand-in keeps the resources it accepted, by id, and drops them all with the node's
// deletion; `answer` decides each request before the keeping.
class KeepingRegistry {
public:
    using Decide = std::function<FakeRegistry::Answer(const FakeRegistry::Request&)>;
    explicit KeepingRegistry(NodeWorld& world)
    {
        registry = std::make_unique<FakeRegistry>([this](const FakeRegistry::Request& r, int) {
            const FakeRegistry::Answer a = decide ? decide(r) : FakeRegistry::reply(isBeat(r) ? 200 : 201);
            if (a.hang || a.status < 200 || a.status > 299)
                return a;
            if (isBeat(r))
                goodBeatsMs << r.receivedMs;
            if (r.method == QLatin1String("DELETE") && r.path.contains(QLatin1String("/resource/nodes/"))) {
                ++nodeDeletions;
                kept.clear();
            } else if (isRegistration(r)) {
                kept.insert(bodyOf(r).value(QLatin1String("data")).toObject().value(QLatin1String("id")).toString(),
                            r.body);
            }
            return a;
        });
        port = registry->listen();
        world.setSetting(QStringLiteral("RegistryIp"), QStringLiteral("127.0.0.1"));
        world.setSetting(QStringLiteral("RegistryPort"), port);
        world.setSetting(QStringLiteral("RegistryVersion"), 13);
    }
    // The longest time between two beats answered 2xx from `sinceMs` on.
    qint64 longestGoodBeatGapMs(qint64 sinceMs) const
    {
        qint64 longest = 0;
        qint64 last = -1;
        for (qint64 at : goodBeatsMs) {
            if (at < sinceMs)
                continue;
            if (last >= 0)
                longest = qMax(longest, at - last);
            last = at;
        }
        return longest;
    }
    QString lines() const { return registry->lines().join(QLatin1Char('\n')); }

    std::unique_ptr<FakeRegistry> registry;
    Decide decide;
    int port = 0;
    QHash<QString, QByteArray> kept;
    QList<qint64> goodBeatsMs;
    int nodeDeletions = 0;
};

class RegistrationE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!enterE2ENamespace())
            GTEST_SKIP() << "runs only through tests/e2e/netns-avahi.sh (ctest -L e2e), which gives it a "
                            "private network namespace with a dummy interface and its own avahi-daemon";
    }
};

// Regression: a registry refusing one sender had the node delete itself and register
// everything again without end, some 300 requests in 30 s, the registry holding a third of
// the node at a time, and nothing said at the default log level.
TEST_F(RegistrationE2E, ARegistryRefusingOneSenderKeepsEverythingElseAndTheHeartbeat)
{
    NodeWorld world;
    ASSERT_TRUE(world.ok());
    KeepingRegistry registry(world);
    registry.decide = [](const FakeRegistry::Request& r) {
        if (isTxVideo1(r))
            return FakeRegistry::reply(400, R"({"code":400,"error":"sender refused","debug":"bad format"})");
        return FakeRegistry::reply(isBeat(r) ? 200 : 201);
    };
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    ASSERT_TRUE(serveUntil([&] { return registry.kept.size() == kResourceCount - 1; }, kStartMs))
        << registry.lines().toStdString();
    ASSERT_TRUE(node.waitForLine(QStringLiteral("registered with registry at 127.0.0.1:%1: %2 resources, 1 refused")
                                     .arg(registry.port)
                                     .arg(kResourceCount - 1),
                                 kEventMs))
        << node.log().toStdString();
    const auto refusedPosts = [&] {
        int n = 0;
        for (const FakeRegistry::Request& r : registry.registry->requests())
            n += isTxVideo1(r) ? 1 : 0;
        return n;
    };
    const int refusedBefore = refusedPosts();
    const qint64 fromMs = registry.registry->elapsedMs();
    // Sampled every second for 20 s: the rest stays held all the while.
    int samples = 0;
    int short_ = 0;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        ++samples;
        short_ += registry.kept.size() < kResourceCount - 1 ? 1 : 0;
    });
    sample.start(1000);
    serveUntil([&] { return samples >= 20; }, 30000);
    sample.stop();
    EXPECT_EQ(0, short_) << "samples with resources missing";
    EXPECT_EQ(0, registry.nodeDeletions);
    // After 1, 2, 4, 8, 16 s: at most five in the 20 s, whatever had come before.
    EXPECT_LE(refusedPosts() - refusedBefore, 5) << registry.lines().toStdString();
    EXPECT_GE(refusedPosts(), 2) << "tried again";
    EXPECT_LE(registry.longestGoodBeatGapMs(fromMs), 6000) << registry.lines().toStdString();
    const QStringList errors = errorLines(node);
    ASSERT_EQ(1, errors.size()) << node.log().toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("refused sender ")) &&
                errors[0].contains(QStringLiteral("status 400, error: sender refused, debug: bad format")))
        << errors[0].toStdString();
    // The end's own line reaches stderr.
    node.terminate();
    int code = -1;
    ASSERT_TRUE(node.waitForExit(kEventMs, &code));
    EXPECT_GE(node.find(QStringLiteral("stopping NMOS")), 0) << node.log().toStdString();
}

// The node's own view: id -> version of every resource its Node API lists.
QHash<QString, QString> nodeVersions()
{
    QHash<QString, QString> out;
    const QJsonObject self = QJsonDocument::fromJson(http("GET", "/x-nmos/node/v1.3/self").body).object();
    out.insert(self.value(QLatin1String("id")).toString(), self.value(QLatin1String("version")).toString());
    for (const char* kind : {"devices", "sources", "flows", "senders", "receivers"}) {
        const QByteArray body = http("GET", QByteArray("/x-nmos/node/v1.3/") + kind + "/").body;
        for (const QJsonValue& v : QJsonDocument::fromJson(body).array()) {
            const QJsonObject o = v.toObject();
            out.insert(o.value(QLatin1String("id")).toString(), o.value(QLatin1String("version")).toString());
        }
    }
    return out;
}

// Regression: one registration per 100 ms tick from the head of the list: under a controller
// activating senders all the while, the receivers were never registered and a dozen resources
// stayed stale in the registry.
TEST_F(RegistrationE2E, ActivationsWhileRegisteringLeaveTheRegistrysCopyCurrent)
{
    NodeWorld world;
    ASSERT_TRUE(world.ok());
    KeepingRegistry registry(world);
    QHash<QString, QString> keptVersions;
    registry.decide = [&](const FakeRegistry::Request& r) {
        if (isRegistration(r)) {
            const QJsonObject data = bodyOf(r).value(QLatin1String("data")).toObject();
            keptVersions.insert(data.value(QLatin1String("id")).toString(), data.value(QLatin1String("version")).toString());
        }
        return FakeRegistry::reply(isBeat(r) ? 200 : 201);
    };
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    QStringList senders;
    for (const QJsonValue& v : QJsonDocument::fromJson(http("GET", "/x-nmos/node/v1.3/senders/").body).array())
        senders << v.toObject().value(QLatin1String("id")).toString();
    ASSERT_FALSE(senders.isEmpty());
    // A controller activating the senders one after another, 12.5 times a second, from the
    // node's first answer on; the pace is the controller's own.
    QElapsedTimer since;
    since.start();
    std::atomic<bool> stop{false};
    std::atomic<int> activations{0};
    std::thread controller([&] {
        for (int i = 0; !stop; ++i) {
            const QString& id = senders[i % senders.size()];
            const QByteArray patch =
                QStringLiteral(R"({"activation":{"mode":"activate_immediate"},"transport_params":[{"destination_port":%1},{}]})")
                    .arg(5000 + 2 * (i % 100))
                    .toUtf8();
            if (http("PATCH", "/x-nmos/connection/v1.1/single/senders/" + id.toUtf8() + "/staged", patch).status == 200)
                ++activations;
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
        }
    });
    // Every resource reaches the registry within 10 s while the load goes on, and the load
    // runs 10 s in all.
    const bool all = serveUntil([&] { return registry.kept.size() == kResourceCount; }, 10000);
    const qint64 allMs = since.elapsed();
    serveUntil([] { return false; }, int(qMax<qint64>(0, 10000 - since.elapsed())));
    stop = true;
    controller.join();
    EXPECT_TRUE(all) << registry.kept.size() << " of " << kResourceCount << " after " << allMs << " ms";
    EXPECT_GE(activations.load(), 60);
    // Within 5 s of the last change the registry holds every version the node shows.
    QHash<QString, QString> want;
    std::atomic<bool> read{false};
    std::thread reader([&] {
        want = nodeVersions();
        read = true;
    });
    serveUntil([&] { return read.load(); }, kEventMs);
    reader.join();
    ASSERT_EQ(kResourceCount, want.size());
    EXPECT_TRUE(serveUntil([&] { return keptVersions == want; }, 5000));
    int stale = 0;
    for (auto it = want.cbegin(); it != want.cend(); ++it)
        stale += keptVersions.value(it.key()) != it.value() ? 1 : 0;
    EXPECT_EQ(0, stale) << "resources stale in the registry";
}

struct BeatFaultCase {
    const char* name;
    int faultMs;  // how long the registry misbehaves, from the next beat on
    bool hang;    // no answer at all; else 500
    int onlyBeats;  // 500 to this many beats, then well (0: by time)
};
const BeatFaultCase kBeatFaults[] = {
    {"one_500", 0, false, 1},
    {"hang_6s", 6000, true, 0},
    {"errors_20s", 20000, false, 0},
};

class RegistrationBeatFault : public RegistrationE2E, public ::testing::WithParamInterface<BeatFaultCase> {};

// Regression: with its only registry, one failed heartbeat had the node give the registry up
// and come back some 15 s later, after a registry that times nodes out at 12 s had removed it.
TEST_P(RegistrationBeatFault, TheNodeBeatsAgainSoonAndIsNeverRegisteredAgain)
{
    const BeatFaultCase& tc = GetParam();
    NodeWorld world;
    ASSERT_TRUE(world.ok());
    KeepingRegistry registry(world);
    qint64 faultFromMs = -1;
    int failedBeats = 0;
    registry.decide = [&](const FakeRegistry::Request& r) {
        const bool inFault = faultFromMs >= 0 && (tc.onlyBeats > 0 ? failedBeats < tc.onlyBeats
                                                                   : r.receivedMs < faultFromMs + tc.faultMs);
        if (inFault && (isBeat(r) || tc.hang)) {
            ++failedBeats;
            return tc.hang ? FakeRegistry::hangUp() : FakeRegistry::reply(500);
        }
        return FakeRegistry::reply(isBeat(r) ? 200 : 201);
    };
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    ASSERT_TRUE(serveUntil([&] { return registry.kept.size() == kResourceCount; }, kStartMs))
        << registry.lines().toStdString();
    ASSERT_TRUE(serveUntil([&] { return registry.goodBeatsMs.size() >= 1; }, kEventMs));
    EXPECT_TRUE(node.waitForLine(QStringLiteral("registered with registry at 127.0.0.1:%1: %2 resources")
                                     .arg(registry.port)
                                     .arg(kResourceCount),
                                 kEventMs))
        << node.log().toStdString();
    const int postsBefore = registry.registry->resourcePosts();
    faultFromMs = registry.registry->elapsedMs();
    const int faultEndMs = tc.onlyBeats > 0 ? 6000 : tc.faultMs;
    // Three good beats after the fault's end.
    const auto goodSince = [&](qint64 ms) {
        int n = 0;
        for (qint64 at : registry.goodBeatsMs)
            n += at >= ms ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(serveUntil([&] { return failedBeats > 0 && goodSince(faultFromMs + faultEndMs) >= 3; }, kEventMs))
        << registry.lines().toStdString();
    qint64 firstGood = -1;
    for (qint64 at : registry.goodBeatsMs)
        if (at >= faultFromMs + faultEndMs && firstGood < 0)
            firstGood = at;
    if (tc.onlyBeats > 0) {
        // Between the good beat before the failure and the one after it.
        EXPECT_LE(registry.longestGoodBeatGapMs(faultFromMs - kBeatPeriodMs), 8000) << registry.lines().toStdString();
    } else {
        // Heard again soon once it answers: a failed beat is tried again within 2 s.
        EXPECT_LE(firstGood - (faultFromMs + faultEndMs), 6000) << registry.lines().toStdString();
    }
    EXPECT_LE(registry.longestGoodBeatGapMs(firstGood), 6000) << registry.lines().toStdString();
    // The registry kept the node: nothing was registered again, nothing deleted.
    EXPECT_EQ(postsBefore, registry.registry->resourcePosts()) << registry.lines().toStdString();
    EXPECT_EQ(0, registry.nodeDeletions);
    // A hang may cost one attempt (sent again at once) or two (a failure): told only for a failure.
    if (!tc.hang) {
        EXPECT_GE(node.find(QStringLiteral("Error: registry at 127.0.0.1:%1 failing: heartbeat: status 500; no other "
                                           "registry: it is tried again")
                                .arg(registry.port)),
                  0)
            << node.log().toStdString();
        EXPECT_EQ(1, errorLines(node).size()) << node.log().toStdString();
        EXPECT_TRUE(
            node.waitForLine(QStringLiteral("registry at 127.0.0.1:%1 answers again").arg(registry.port), kEventMs))
            << node.log().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(E2E, RegistrationBeatFault, ::testing::ValuesIn(kBeatFaults),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
