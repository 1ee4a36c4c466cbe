#include "nmos/nmos.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QTimer>

#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "bonjour/mdns.h"
#include "nmos/dnsquery.h"
#include "nmos/heartbeat.h"
#include "nmos/httppost.h"
#include "nmos/resource.h"
#include "tests/nmos/harness/fakecard.h"
#include "tests/nmos/support/fakeregistry.h"
#include "tests/nmos/support/nodecalls.h"
#include "tests/nmos/support/registrationenv.h"

namespace {

const QString kLocal = QStringLiteral("127.0.0.1");
// What one card with a video and an audio sender registers, in order.
const QStringList kAllKinds = {"node", "device", "source", "flow", "sender", "source", "flow", "sender"};
const QStringList kVersionRecords = {"ver_slf=0", "ver_src=0", "ver_flw=0",
                                     "ver_dvc=0", "ver_snd=0", "ver_rcv=0"};

QJsonObject bodyOf(const FakeRegistry::Request& r)
{
    return QJsonDocument::fromJson(r.body).object();
}

// "node", "device", ... for a registration, "heartbeat", or "DELETE <tail>".
QString kindOf(const FakeRegistry::Request& r)
{
    if (r.method == QLatin1String("DELETE"))
        return QStringLiteral("DELETE ") + r.path.section(QLatin1Char('/'), -2);
    if (r.path.contains(QLatin1String("/health/nodes/")))
        return QStringLiteral("heartbeat");
    return bodyOf(r).value(QLatin1String("type")).toString();
}

QStringList kindsOf(const QList<FakeRegistry::Request>& requests)
{
    QStringList out;
    for (const FakeRegistry::Request& r : requests)
        out << kindOf(r);
    return out;
}

QString idOf(const FakeRegistry::Request& r)
{
    return bodyOf(r).value(QLatin1String("data")).toObject().value(QLatin1String("id")).toString();
}

QString versionOf(const FakeRegistry::Request& r)
{
    return bodyOf(r).value(QLatin1String("data")).toObject().value(QLatin1String("version")).toString();
}

QByteArray txtOf(const QStringList& records)
{
    QByteArray out;
    for (const QString& r : records)
        out += char(r.size()) + r.toUtf8();
    return out;
}

// The dns_sd library talks D-Bus, and so does Qt's network bearer thread;
// neither is instrumented, and the race detector flags their shared
// connection state. Under it the node runs without mDNS and the published
// records go unchecked.
#if defined(__SANITIZE_THREAD__)
const bool kCheckMdns = false;
#else
const bool kCheckMdns = true;
#endif

// What a bound read on the registry's side (a request's arrival, not the
// node's own timer) may take more under the race detector: the heartbeat's
// thread sets up its connection there several times slower, and on a loaded
// machine (the sanitizer runs beside the others) the node's thread came to a
// move 3.5 s late. The bounds themselves are held by the build without it.
#if defined(__SANITIZE_THREAD__)
const qint64 kRegistrySideSlackMs = 4000;
#else
const qint64 kRegistrySideSlackMs = 0;
#endif

Mdns* testMdns()
{
    return kCheckMdns ? Mdns::instance() : nullptr;
}

// The TXT rdata of the node's last publication is that of `records`.
void expectPublished(const QStringList& records)
{
    if (!kCheckMdns)
        return;
    QZeroConf* zc = Mdns::instance()->zeroConf();
    ASSERT_TRUE(zc);
    EXPECT_EQ(txtOf(records), zc->txtRecordData());
}

// The node with one card (a video and an audio sender) against scripted
// registries: `primary` is the fixed registry, `secondary` one more added to
// the list. Nothing of mDNS or unicast DNS-SD runs with a fixed registry.
class RegistrationRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureRegistrationApp();
        ASSERT_TRUE(waitForIdleClient(6000));
        static bool mdnsReady = false;
        if (kCheckMdns && !mdnsReady) {
            Mdns::instance()->setup("00001", "VYX OvraIP S2110", "host1");
            mdnsReady = true;
        }
        hw = std::make_unique<RecordingHW>();
        configureFakeCard(hw.get(), 0, 1, false);
        registry = std::make_unique<FakeRegistry>(
            [this](const FakeRegistry::Request& r, int) { return r.port == primary ? primaryScript(r) : secondaryScript(r); });
        primary = registry->listen();
        secondary = registry->listen();
        ASSERT_NE(0, primary);
        ASSERT_NE(0, secondary);
    }
    void TearDown() override
    {
        if (nmos)
            nmos->enable(false);
        nmos.reset();
        EXPECT_TRUE(waitForIdleClient(6000));
        registry.reset();
        Resource::deleteAll();
        QCoreApplication::removePostedEvents(hw.get());
    }
    void start(int version = 13)
    {
        hw->setFixedRegistry(kLocal, primary, version);
        nmos = std::make_unique<Nmos>(nullptr, hw.get(), testMdns());
        nmos->setHttpEndpoint(0, kLocal);
        nmos->init(1);
        nmos->createResources(0, 1, 1, 0, 0, 0, 0);
        for (Resource* r : Resource::all())
            ids << r->getId();
    }
    bool waitForRequests(int port, int count, int timeoutMs)
    {
        return FakeRegistry::waitUntil([&] { return registry->requestsTo(port).size() >= count; }, timeoutMs);
    }
    void expectNoOverlap() { EXPECT_TRUE(registry->overlaps().isEmpty()) << registry->overlaps().join('\n').toStdString(); }
    QStringList statusLine(const char* state, int port, int priority)
    {
        return {QString::fromLatin1(state), QStringLiteral("MDNS"), kLocal, QString::number(port),
                QString::number(priority)};
    }
    const QStringList noRegistry = {"No registry", " ", " ", " -", " "};

    std::function<FakeRegistry::Answer(const FakeRegistry::Request&)> primaryScript = [](const FakeRegistry::Request&) {
        return FakeRegistry::reply(201);
    };
    // A registry that has never heard of the node.
    std::function<FakeRegistry::Answer(const FakeRegistry::Request&)> secondaryScript =
        [](const FakeRegistry::Request& r) {
            return kindOf(r) == QLatin1String("heartbeat") ? FakeRegistry::reply(404) : FakeRegistry::reply(201);
        };
    std::unique_ptr<RecordingHW> hw;
    std::unique_ptr<FakeRegistry> registry;
    int primary = 0;
    int secondary = 0;
    std::unique_ptr<Nmos> nmos;
    QStringList ids;  // the resource list, in order
};

TEST_F(RegistrationRun, NodeAnsweredOkIsDeletedThenEverythingRegistersAndBeats)
{
    int nodePosts = 0;
    int beats = 0;
    primaryScript = [&](const FakeRegistry::Request& r) {
        const QString kind = kindOf(r);
        if (kind == QLatin1String("node"))
            return FakeRegistry::reply(++nodePosts == 1 ? 200 : 201);
        if (kind == QLatin1String("heartbeat"))
            return FakeRegistry::reply(++beats == 1 ? 404 : 200);
        return FakeRegistry::reply(kind.startsWith(QLatin1String("DELETE")) ? 204 : 201);
    };
    start(13);
    const int expected = 2 + kAllKinds.size() + 1 + kAllKinds.size();
    ASSERT_TRUE(waitForRequests(primary, expected, 60000)) << registry->lines().join('\n').toStdString();
    const QList<FakeRegistry::Request> got = registry->requestsTo(primary);
    const QString nodeId = nmos->getNodeId();
    ASSERT_EQ(ids.first(), nodeId);

    QStringList want = {"node", "DELETE nodes/" + nodeId};
    want << kAllKinds << "heartbeat" << kAllKinds;
    EXPECT_EQ(toStd(want), toStd(kindsOf(got).mid(0, expected)));

    const QString base = QStringLiteral("/x-nmos/registration/v1.3");
    EXPECT_EQ(base + "/resource/nodes/" + nodeId, got[1].path);
    EXPECT_EQ(base + "/health/nodes/" + nodeId, got[10].path);
    QStringList registeredIds;
    for (int i = 0; i < expected; ++i) {
        SCOPED_TRACE(i);
        if (i == 1 || i == 10)
            continue;
        EXPECT_EQ(QStringLiteral("POST"), got[i].method);
        EXPECT_EQ(base + "/resource", got[i].path);
        EXPECT_EQ(QByteArray("application/json"), got[i].contentType);
        // Compact: exactly what the JSON writes without white space.
        EXPECT_EQ(QJsonDocument::fromJson(got[i].body).toJson(QJsonDocument::Compact), got[i].body);
        if (i >= 2 && i < 10)
            registeredIds << bodyOf(got[i]).value(QLatin1String("data")).toObject().value(QLatin1String("id")).toString();
    }
    EXPECT_EQ(toStd(ids), toStd(registeredIds));
    // Registering again keeps every version: nothing changed.
    EXPECT_EQ(versionOf(got[0]), versionOf(got[2]));
    for (int i = 0; i < kAllKinds.size(); ++i) {
        SCOPED_TRACE(kAllKinds[i].toStdString());
        EXPECT_EQ(versionOf(got[2 + i]), versionOf(got[11 + i]));
    }
    // The heartbeat clock starts at the Node's 201, not before.
    const qint64 beatAfterMs = got[10].receivedMs - got[2].endedMs;
    EXPECT_GE(beatAfterMs, 4900);
    EXPECT_LE(beatAfterMs, 6200 + kRegistrySideSlackMs);
    expectNoOverlap();

    EXPECT_EQ(toStd(QList<QStringList>({noRegistry, statusLine("Registering", primary, 0), statusLine("Registered", primary, 0)})),
              toStd(hw->statusLines()));
    const QStringList log = hw->messages();
    EXPECT_TRUE(log.contains(QStringLiteral("using fixed registry at 127.0.0.1:%1 v1.3").arg(primary)));
    EXPECT_TRUE(log.contains(QStringLiteral("            Got 200, deleting node")));
    EXPECT_TRUE(log.contains(QStringLiteral("Resource deleted")));
    // A v1.3 registry leaves the first advertisement as it was.
    expectPublished(QStringList{"api_proto=http", "api_ver=v1.2,v1.3"} + kVersionRecords);
}

struct VersionCase {
    const char* name;
    int version;
    const char* base;
    bool versionRecords;  // still advertised once the registry is in use
};
const VersionCase kVersionCases[] = {
    {"v12", 12, "/x-nmos/registration/v1.2", false},
    {"v13", 13, "/x-nmos/registration/v1.3", true},
};

class RegistrationVersion : public RegistrationRun, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(RegistrationVersion, PathAndAdvertisementFollowTheRegistry)
{
    start(GetParam().version);
    ASSERT_TRUE(waitForRequests(primary, kAllKinds.size(), 60000));
    FakeRegistry::waitUntil([] { return false; }, 300);  // the renewal of the next tick
    EXPECT_EQ(toStd(kAllKinds), toStd(kindsOf(registry->requestsTo(primary))));
    for (const FakeRegistry::Request& r : registry->requestsTo(primary))
        EXPECT_EQ(QString::fromLatin1(GetParam().base) + "/resource", r.path);
    QStringList records{"api_proto=http", "api_ver=v1.2,v1.3"};
    if (GetParam().versionRecords)
        records << kVersionRecords;
    expectPublished(records);
    expectNoOverlap();
}

INSTANTIATE_TEST_SUITE_P(Nmos, RegistrationVersion, ::testing::ValuesIn(kVersionCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(RegistrationRun, HangingRegistryIsRetriedOnceThenLeft)
{
    primaryScript = [](const FakeRegistry::Request&) { return FakeRegistry::hangUp(); };
    // The heartbeat's thread is held as the new registry's start reaches it, until the node's
    // thread has asked for the wire: a registration that would not wait for the due beat goes
    // first then, whatever the machine's timing.
    std::promise<void> asked;
    std::future<void> askedOnce = asked.get_future();
    std::atomic<bool> held{false};
    std::atomic<bool> told{false};
    const QString secondaryPort = QStringLiteral(":%1/").arg(secondary);
    Heartbeat::setHooksForTest(
        [&](const QString& url) {
            if (!url.contains(secondaryPort) || held.exchange(true))
                return;
            askedOnce.wait_for(std::chrono::seconds(30));
        },
        [&](bool) {
            if (held && !told.exchange(true))
                asked.set_value();
        });
    const std::shared_ptr<void> unhook(nullptr, [this](void*) {
        if (nmos)
            nmos->enable(false);
        nmos.reset();  // its heartbeat's thread ends with it
        Heartbeat::setHooksForTest(nullptr, nullptr);
    });
    start(13);
    nmos->addRegistry(kLocal, secondary, 10, 13, false);
    ASSERT_TRUE(waitForRequests(secondary, 1 + kAllKinds.size(), 60000)) << registry->lines().join('\n').toStdString();
    EXPECT_TRUE(FakeRegistry::waitUntil([&] { return hw->status().value(0) == QLatin1String("Registered"); }, 30000));

    const QList<FakeRegistry::Request> first = registry->requestsTo(primary);
    ASSERT_EQ(toStd(QStringList({"node", "node"})), toStd(kindsOf(first)));
    // Timed on the node, which owns the 4 s timer: the registry's own stamps come later than
    // the node's start by however long a busy machine delays reading the request.
    const QList<GiveUp> giveUps = giveUpsOf(hw->stampedMessages());
    ASSERT_EQ(2, giveUps.size());
    for (const GiveUp& g : giveUps) {
        EXPECT_GE(g.afterMs, 3900);
        EXPECT_LE(g.afterMs, 5000);
    }
    EXPECT_LE(giveUps[0].nextMs, 1000) << "retried on the next tick";
    const QList<FakeRegistry::Request> second = registry->requestsTo(secondary);
    // The new registry hears a heartbeat first; its 404 has everything registered.
    EXPECT_EQ(toStd(QStringList{"heartbeat"} + kAllKinds), toStd(kindsOf(second).mid(0, 1 + kAllKinds.size())));
    EXPECT_GE(giveUps[1].nextMs, 0);
    EXPECT_LE(giveUps[1].nextMs, 1000);
    expectNoOverlap();
    EXPECT_EQ(toStd(QList<QStringList>({noRegistry, statusLine("Registering", primary, 0),
                                  statusLine("Registering", secondary, 10), statusLine("Registered", secondary, 10)})),
              toStd(hw->statusLines()));
    const QStringList log = hw->messages();
    EXPECT_EQ(2, log.count(QStringLiteral("reply aborting, timed out")));
    EXPECT_TRUE(log.contains(QStringLiteral("marking registry at 127.0.0.1:%1 as invalid").arg(primary)));
}

TEST_F(RegistrationRun, UnansweredHeartbeatIsSentOnceMoreThenTheRegistryIsLeft)
{
    primaryScript = [](const FakeRegistry::Request& r) {
        return kindOf(r) == QLatin1String("heartbeat") ? FakeRegistry::hangUp() : FakeRegistry::reply(201);
    };
    start(13);
    nmos->addRegistry(kLocal, secondary, 10, 13, false);
    ASSERT_TRUE(waitForRequests(secondary, 1 + kAllKinds.size(), 60000)) << registry->lines().join('\n').toStdString();
    const QList<FakeRegistry::Request> first = registry->requestsTo(primary);
    EXPECT_EQ(toStd(kAllKinds + QStringList{"heartbeat", "heartbeat"}), toStd(kindsOf(first)));
    ASSERT_EQ(kAllKinds.size() + 2, first.size());
    // Timed on the node, which owns the 2 s timer.
    const QList<GiveUp> giveUps = giveUpsOf(hw->stampedMessages());
    ASSERT_EQ(2, giveUps.size());
    EXPECT_GE(giveUps[0].afterMs, 1900);
    EXPECT_GE(giveUps[1].afterMs, 1900);
    EXPECT_LE(giveUps[0].nextMs, 1000) << "sent again on the next tick";
    const QList<FakeRegistry::Request> second = registry->requestsTo(secondary);
    EXPECT_EQ(toStd(QStringList{"heartbeat"} + kAllKinds), toStd(kindsOf(second).mid(0, 1 + kAllKinds.size())));
    expectNoOverlap();
}

struct BeatAnswerCase {
    const char* name;
    FakeRegistry::Answer answer;  // to every heartbeat
    int status;                   // what the node logs of it
    bool overCap;
};
const QByteArray kBeatPiece(64 * 1024, 'x');
const BeatAnswerCase kBeatAnswerCases[] = {
    {"endless_chunks", FakeRegistry::stream(200, true, true, kBeatPiece), 200, true},
    {"endless_length", FakeRegistry::stream(200, false, true, kBeatPiece), 200, true},
    {"redirect", FakeRegistry::reply(302), 302, false},
};

class RegistrationBeatAnswer : public RegistrationRun, public ::testing::WithParamInterface<BeatAnswerCase> {};

TEST_P(RegistrationBeatAnswer, FailsTheBeatAndTheRegistryIsLeft)
{
    const BeatAnswerCase& tc = GetParam();
    primaryScript = [&](const FakeRegistry::Request& r) {
        return kindOf(r) == QLatin1String("heartbeat") ? tc.answer : FakeRegistry::reply(201);
    };
    start(13);
    nmos->addRegistry(kLocal, secondary, 10, 13, false);
    ASSERT_TRUE(waitForRequests(secondary, 1 + kAllKinds.size(), 60000)) << registry->lines().join('\n').toStdString();
    // A status came, so the beat is not sent again.
    EXPECT_EQ(toStd(kAllKinds + QStringList{"heartbeat"}), toStd(kindsOf(registry->requestsTo(primary))));
    // The registry saw the node go, long before it had sent all it would.
    const auto beat = [&] { return registry->requestsTo(primary).value(kAllKinds.size()); };
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return beat().endedMs >= 0; }, 10000));
    EXPECT_LT(beat().bodyBytesSent, 64 * 1024 * 1024);
    const QStringList log = hw->messages();
    EXPECT_TRUE(log.contains(QStringLiteral("post failed for heartbeat - %1").arg(tc.status)));
    EXPECT_FALSE(log.contains(QStringLiteral("heartbeat succeeded")));
    EXPECT_TRUE(log.contains(QStringLiteral("marking registry at 127.0.0.1:%1 as invalid").arg(primary)));
    // Stopped by the cap, not by the time-out.
    EXPECT_FALSE(log.contains(QStringLiteral("reply aborting, timed out")));
    EXPECT_EQ(tc.overCap, log.contains(QStringLiteral("reply aborting, answer over %1 bytes").arg(HttpPost::kMaxAnswerBytes)));
    expectNoOverlap();
}

INSTANTIATE_TEST_SUITE_P(Nmos, RegistrationBeatAnswer, ::testing::ValuesIn(kBeatAnswerCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(RegistrationRun, ServerErrorMovesToTheNextRegistryAtOnce)
{
    primaryScript = [](const FakeRegistry::Request&) { return FakeRegistry::reply(500); };
    start(13);
    nmos->addRegistry(kLocal, secondary, 10, 13, false);
    ASSERT_TRUE(waitForRequests(secondary, 1 + kAllKinds.size(), 60000)) << registry->lines().join('\n').toStdString();
    const QList<FakeRegistry::Request> first = registry->requestsTo(primary);
    EXPECT_EQ(toStd(QStringList{"node"}), toStd(kindsOf(first))) << "no retry after a 500";
    const QList<FakeRegistry::Request> second = registry->requestsTo(secondary);
    EXPECT_EQ(toStd(QStringList{"heartbeat"} + kAllKinds), toStd(kindsOf(second).mid(0, 1 + kAllKinds.size())));
    EXPECT_LE(second[0].receivedMs - first[0].endedMs, 1000 + kRegistrySideSlackMs);
    expectNoOverlap();
}

// A registry that refuses one resource: the refusal is that resource's, tried again after
// 1 s, 2 s, 4 s ...; nothing else is posted again and the node is never deleted for it.
// Regression: every refusal had the node register everything again, a request storm that
// never ended and left the registry without most of the node.
struct RefusalCase {
    const char* name;
    int refused;  // its place in the resource list: 0 the Node
    int status;
    const char* body;
    const char* logged;  // what the node's line shows of the answer
};
const RefusalCase kRefusalCases[] = {
    {"sender_400", 4, 400, R"({"code":400,"error":"sender refused","debug":"format unknown"})",
     "status 400, error: sender refused, debug: format unknown"},
    {"device_403", 1, 403, R"({"code":403,"error":"forbidden","debug":null})", "status 403, error: forbidden"},
    {"flow_409", 3, 409, R"({"code":409,"error":"flow held by another node"})",
     "status 409, error: flow held by another node"},
    {"node_409", 0, 409, R"({"code":409,"error":"node held elsewhere","debug":"version older"})",
     "status 409, error: node held elsewhere, debug: version older"},
    {"no_body_400", 7, 400, "", "status 400"},
};

class RegistrationRefusal : public RegistrationRun, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RegistrationRefusal, OnlyTheRefusedResourceIsPostedAgainWithABackoff)
{
    const RefusalCase& tc = GetParam();
    primaryScript = [&](const FakeRegistry::Request& r) {
        if (kindOf(r) != QLatin1String("heartbeat") && idOf(r) == ids.value(tc.refused))
            return FakeRegistry::reply(tc.status, tc.body);
        return FakeRegistry::reply(kindOf(r) == QLatin1String("heartbeat") ? 200 : 201);
    };
    start(13);
    const QString refusedId = ids.value(tc.refused);
    const auto refusedPosts = [&] {
        QList<FakeRegistry::Request> out;
        for (const FakeRegistry::Request& r : registry->requestsTo(primary))
            if (kindOf(r) != QLatin1String("heartbeat") && idOf(r) == refusedId)
                out << r;
        return out;
    };
    // Sent at 0, 1, 3 and 7 s after the first refusal.
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return refusedPosts().size() >= 4; }, 20000))
        << registry->lines().join('\n').toStdString();
    const QList<FakeRegistry::Request> refused = refusedPosts();
    // Timed on the node, which holds the resource back: each retry waits at least its turn
    // after the answer before it.
    EXPECT_GE(refused[3].receivedMs - refused[0].endedMs, 1000 + 2000 + 4000 - 300);
    EXPECT_GE(refused[1].receivedMs - refused[0].endedMs, 1000 - 100);
    // Every other resource once; a refused Node takes no child with it.
    const QList<FakeRegistry::Request> got = registry->requestsTo(primary);
    for (int i = 0; i < ids.size(); ++i) {
        if (i == tc.refused)
            continue;
        SCOPED_TRACE(ids[i].toStdString());
        int posts = 0;
        for (const FakeRegistry::Request& r : got)
            posts += kindOf(r) != QLatin1String("heartbeat") && idOf(r) == ids[i] ? 1 : 0;
        EXPECT_EQ(tc.refused == 0 ? 0 : 1, posts);
    }
    for (const FakeRegistry::Request& r : got)
        EXPECT_NE(QStringLiteral("DELETE"), r.method) << "the node is never deleted for a refusal";
    // The heartbeat goes on beside a refused child (its first due 5 s after the Node's 201;
    // waited for, as the race detector slows its connection); a refused Node has none.
    const auto beats = [&] { return kindsOf(registry->requestsTo(primary)).count(QStringLiteral("heartbeat")); };
    if (tc.refused == 0)
        EXPECT_EQ(0, beats());
    else
        EXPECT_TRUE(FakeRegistry::waitUntil([&] { return beats() >= 1; }, 10000));
    expectNoOverlap();
    // One line, however often it was refused; registered with the rest.
    int errors = 0;
    for (const QString& line : hw->messages())
        errors += line.startsWith(QLatin1String("Error:")) ? 1 : 0;
    EXPECT_EQ(1, errors) << hw->messages().join('\n').toStdString();
    const QString kind = Resource::kindWord(Resource::findById(refusedId)->getType());
    const QString want = QStringLiteral("Error: registry at 127.0.0.1:%1 refused %2 %3 (").arg(primary).arg(kind, refusedId);
    bool named = false;
    for (const QString& line : hw->messages())
        named = named || (line.startsWith(want) && line.contains(QString::fromLatin1(tc.logged) + "; posted again after 1 s"));
    EXPECT_TRUE(named) << hw->messages().join('\n').toStdString();
    if (tc.refused != 0) {
        EXPECT_TRUE(hw->messages().contains(
            QStringLiteral("registered with registry at 127.0.0.1:%1: %2 resources, 1 refused").arg(primary).arg(ids.size() - 1)))
            << hw->messages().join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Nmos, RegistrationRefusal, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A new version of a refused resource is posted at once, not at the end of its backoff.
TEST_F(RegistrationRun, ANewVersionOfARefusedResourceIsPostedAtOnce)
{
    std::atomic<bool> refuse{true};
    primaryScript = [&](const FakeRegistry::Request& r) {
        if (kindOf(r) == QLatin1String("sender") && refuse)
            return FakeRegistry::reply(400, R"({"error":"no"})");
        return FakeRegistry::reply(kindOf(r) == QLatin1String("heartbeat") ? 200 : 201);
    };
    start(13);
    const auto posts = [&] {
        int n = 0;
        for (const FakeRegistry::Request& r : registry->requestsTo(primary))
            n += idOf(r) == ids[4] ? 1 : 0;
        return n;
    };
    // Refused, then again after 1 s: the next try would be 2 s later.
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return posts() >= 2; }, 20000));
    refuse = false;
    const qint64 changedMs = registry->elapsedMs();
    {
        Resource* sender = Resource::findById(ids[4]);
        ASSERT_TRUE(sender);
        hw->setTimeNs(5000000000ull);  // the change's new version
        sender->setPosted(false);
    }
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return posts() >= 3; }, 20000));
    qint64 at = -1;
    for (const FakeRegistry::Request& r : registry->requestsTo(primary))
        if (idOf(r) == ids[4] && r.receivedMs >= changedMs && at < 0)
            at = r.receivedMs;
    EXPECT_LE(at - changedMs, 900) << "within the tick, not after the backoff";
}

// A child refused for want of its node: the registry lost the node, and everything is
// registered again from the Node on; the child itself comes after its 1 s.
TEST_F(RegistrationRun, AChildRefusedForItsMissingParentRegistersEverythingAgain)
{
    int senderPosts = 0;
    primaryScript = [&](const FakeRegistry::Request& r) {
        if (kindOf(r) == QLatin1String("sender") && ++senderPosts == 1)
            return FakeRegistry::reply(400, R"({"code":400,"error":"parent resource not found"})");
        return FakeRegistry::reply(kindOf(r) == QLatin1String("heartbeat") ? 200 : 201);
    };
    start(13);
    const int expected = 5 + kAllKinds.size();
    ASSERT_TRUE(waitForRequests(primary, expected, 30000)) << registry->lines().join('\n').toStdString();
    EXPECT_TRUE(FakeRegistry::waitUntil([&] { return hw->status().value(0) == QLatin1String("Registered"); }, 30000));
    QStringList registrations;
    for (const QString& k : kindsOf(registry->requestsTo(primary)))
        if (k != QLatin1String("heartbeat"))
            registrations << k;
    // The Node first, each resource once more; the refused sender after its wait.
    EXPECT_EQ(toStd(kAllKinds.mid(0, 5) + QStringList{"node", "device", "source", "flow", "source", "flow", "sender", "sender"}),
              toStd(registrations));
    EXPECT_TRUE(hw->messages().contains(QStringLiteral("registry at 127.0.0.1:%1 does not know the node (sender %2: "
                                                       "status 400, error: parent resource not found): registering it again")
                                            .arg(primary)
                                            .arg(ids[4])))
        << hw->messages().join('\n').toStdString();
    expectNoOverlap();
}

// Regression: one resource per tick from the head of the list, so a sender that kept
// changing was posted again and again while the resources after it were never registered;
// and a change made while its registration was on the wire was taken as registered.
TEST_F(RegistrationRun, ASenderChangingFastStarvesNoneAndTheRegistryEndsWithEveryVersion)
{
    QHash<QString, QString> held;  // what the registry keeps: id -> version
    Resource* busy = nullptr;
    uint64_t nowNs = 2000000000ull;
    // A change is a new version: the card's clock has moved on.
    const auto change = [&] {
        hw->setTimeNs(nowNs += 1000000);
        busy->setPosted(false);
    };
    bool changeOnTheWire = false;
    primaryScript = [&](const FakeRegistry::Request& r) {
        if (kindOf(r) == QLatin1String("heartbeat"))
            return FakeRegistry::reply(200);
        held.insert(idOf(r), versionOf(r));
        if (changeOnTheWire && idOf(r) == ids[4]) {
            changeOnTheWire = false;
            change();
        }
        return FakeRegistry::after(30, 201);
    };
    start(13);
    busy = Resource::findById(ids[4]);
    ASSERT_TRUE(busy);
    QTimer load;
    QObject::connect(&load, &QTimer::timeout, change);
    ASSERT_TRUE(waitForRequests(primary, 1, 10000));
    load.start(20);
    // Under the load every resource reaches the registry, at its rate, not after it.
    EXPECT_TRUE(FakeRegistry::waitUntil([&] { return held.size() == ids.size(); }, 3000))
        << registry->lines().join('\n').toStdString();
    load.stop();
    // Once more, changed again while its registration is on the wire.
    changeOnTheWire = true;
    change();
    ASSERT_TRUE(FakeRegistry::waitUntil(
        [&] {
            for (Resource* r : Resource::all())
                if (!r->isPosted())
                    return false;
            return !HttpPost::instance()->isBusy();
        },
        10000));
    for (Resource* r : Resource::all()) {
        SCOPED_TRACE(r->getId().toStdString());
        EXPECT_EQ(r->getVersion().toStdString(), held.value(r->getId()).toStdString());
    }
    expectNoOverlap();
}

// Regression: a Node posted while its only registry answered 503 was held back ever longer, up to
// a minute, so a registry well again after 16 s heard from the node only 16 s later.
TEST_F(RegistrationRun, AFailingRegistryIsTriedAgainAtLeastEveryFiveSeconds)
{
    std::atomic<qint64> firstMs{-1};
    primaryScript = [&](const FakeRegistry::Request& r) {
        if (kindOf(r) == QLatin1String("node")) {
            qint64 none = -1;
            firstMs.compare_exchange_strong(none, r.receivedMs);
            if (r.receivedMs - firstMs < 16000)
                return FakeRegistry::reply(503);
        }
        return FakeRegistry::reply(kindOf(r) == QLatin1String("heartbeat") ? 200 : 201);
    };
    start(13);
    ASSERT_TRUE(waitForRequests(primary, 1, 10000));
    ASSERT_TRUE(FakeRegistry::waitUntil(
        [&] { return kindsOf(registry->requestsTo(primary)).contains(QStringLiteral("device")); }, 40000))
        << registry->lines().join('\n').toStdString();
    QList<qint64> nodeAt;
    for (const FakeRegistry::Request& r : registry->requestsTo(primary))
        if (kindOf(r) == QLatin1String("node"))
            nodeAt << r.receivedMs;
    for (int i = 1; i < nodeAt.size(); ++i)
        EXPECT_LE(nodeAt[i] - nodeAt[i - 1], RefusalBackoff::kFailureMaxMs + 1000 + kRegistrySideSlackMs) << i;
}

// Regression: with its only registry, one heartbeat answered 500 had the node give the
// registry up: the next beat came some 15 s later, after the registry had timed it out.
TEST_F(RegistrationRun, AFailedHeartbeatToTheOnlyRegistryIsSentAgainWithinTwoSeconds)
{
    std::atomic<int> beats{0};
    primaryScript = [&](const FakeRegistry::Request& r) {
        if (kindOf(r) == QLatin1String("heartbeat"))
            return FakeRegistry::reply(++beats == 1 ? 500 : 200);
        return FakeRegistry::reply(201);
    };
    start(13);
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return beats >= 2; }, 30000)) << registry->lines().join('\n').toStdString();
    QList<FakeRegistry::Request> got;
    for (const FakeRegistry::Request& r : registry->requestsTo(primary))
        if (kindOf(r) == QLatin1String("heartbeat"))
            got << r;
    ASSERT_GE(got.size(), 2);
    EXPECT_GE(got[1].receivedMs - got[0].endedMs, Heartbeat::kRetryMs - 100);
    EXPECT_LE(got[1].receivedMs - got[0].endedMs, 2000 + kRegistrySideSlackMs);
    // Nothing registered again: the registry kept the node.
    QStringList registrations;
    for (const QString& k : kindsOf(registry->requestsTo(primary)))
        if (k != QLatin1String("heartbeat"))
            registrations << k;
    EXPECT_EQ(toStd(kAllKinds), toStd(registrations));
    ASSERT_TRUE(FakeRegistry::waitUntil(
        [&] { return hw->messages().contains(QStringLiteral("registry at 127.0.0.1:%1 answers again").arg(primary)); }, 5000));
    EXPECT_TRUE(hw->messages().contains(QStringLiteral("Error: registry at 127.0.0.1:%1 failing: heartbeat: status 500; "
                                                       "no other registry: it is tried again")
                                            .arg(primary)))
        << hw->messages().join('\n').toStdString();
    expectNoOverlap();
}

// With a second registry, a failed heartbeat moves the node there at once.
TEST_F(RegistrationRun, AFailedHeartbeatMovesToTheNextRegistry)
{
    primaryScript = [](const FakeRegistry::Request& r) {
        return FakeRegistry::reply(kindOf(r) == QLatin1String("heartbeat") ? 503 : 201);
    };
    start(13);
    nmos->addRegistry(kLocal, secondary, 10, 13, false);
    ASSERT_TRUE(waitForRequests(secondary, 1 + kAllKinds.size(), 30000)) << registry->lines().join('\n').toStdString();
    const QList<FakeRegistry::Request> first = registry->requestsTo(primary);
    EXPECT_EQ(toStd(kAllKinds + QStringList{"heartbeat"}), toStd(kindsOf(first)));
    const QList<FakeRegistry::Request> second = registry->requestsTo(secondary);
    EXPECT_EQ(toStd(QStringList{"heartbeat"} + kAllKinds), toStd(kindsOf(second).mid(0, 1 + kAllKinds.size())));
    EXPECT_LE(second[0].receivedMs - first.last().endedMs, 2000 + kRegistrySideSlackMs);
    EXPECT_TRUE(hw->messages().contains(QStringLiteral("Error: registry at 127.0.0.1:%1 failing: heartbeat: status 503; "
                                                       "moving to registry at 127.0.0.1:%2")
                                            .arg(primary)
                                            .arg(secondary)))
        << hw->messages().join('\n').toStdString();
    expectNoOverlap();
}

TEST_F(RegistrationRun, StopAndStartRegistersEverythingAgain)
{
    start(13);
    ASSERT_TRUE(waitForRequests(primary, kAllKinds.size(), 60000));
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return hw->status().value(0) == QLatin1String("Registered"); }, 30000));
    const QList<FakeRegistry::Request> before = registry->requestsTo(primary);

    nmos->enable(false);
    EXPECT_EQ(toStd(QStringList({"NMOS disabled", " ", " ", " ", " "})), toStd(hw->status()));
    expectPublished({});  // withdrawn
    FakeRegistry::waitUntil([] { return false; }, 300);
    EXPECT_EQ(before.size(), registry->requestsTo(primary).size()) << "nothing sent while stopped";

    nmos->enable(true);
    expectPublished(QStringList{"api_proto=http", "api_ver=v1.2,v1.3"} + kVersionRecords);
    ASSERT_TRUE(waitForRequests(primary, 2 * kAllKinds.size(), 60000));
    const QList<FakeRegistry::Request> got = registry->requestsTo(primary);
    EXPECT_EQ(toStd(kAllKinds + kAllKinds), toStd(kindsOf(got).mid(0, 2 * kAllKinds.size())));
    for (int i = 0; i < kAllKinds.size(); ++i)
        EXPECT_EQ(versionOf(got[i]), versionOf(got[kAllKinds.size() + i])) << kAllKinds[i].toStdString();
    expectNoOverlap();
}

// Registry choice without any network: the node's discovery slots are fed
// the way the mDNS and unicast browses would feed them.
class RegistryChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureRegistrationApp();
        hw = std::make_unique<RecordingHW>();
        nmos = std::make_unique<Nmos>(nullptr, hw.get(), nullptr);
        nmos->setHttpEndpoint(0, kLocal);
        nmos->init(1);
    }
    void TearDown() override
    {
        nmos.reset();
        Resource::deleteAll();
        QCoreApplication::removePostedEvents(hw.get());
    }
    void found(const char* address, int port, int pri)
    {
        QByteArray a(address);
        nmos->foundRegistry(a.data(), port, pri, 13);
    }
    // Ends both mDNS windows; the unicast side found no name server.
    void endWindows()
    {
        nmos->multicastBrowseDone();
        nmos->multicastBrowseDone();
    }
    std::unique_ptr<RecordingHW> hw;
    std::unique_ptr<Nmos> nmos;
};

struct Found {
    const char* address;
    int pri;
};
struct ChoiceCase {
    const char* name;
    QList<Found> found;
    const char* chosen;  // "" none
    int chosenPri;
};
const ChoiceCase kChoiceCases[] = {
    {"lowest_priority", {{"192.0.2.1", 10}, {"192.0.2.2", 5}}, "192.0.2.2", 5},
    {"first_of_equals", {{"192.0.2.1", 5}, {"192.0.2.2", 5}}, "192.0.2.1", 5},
    {"priority_200_never", {{"192.0.2.1", 200}}, "", 0},
    {"below_200_taken", {{"192.0.2.1", 200}, {"192.0.2.2", 199}}, "192.0.2.2", 199},
    {"none_found", {}, "", 0},
};

class RegistryChoiceCases : public RegistryChoice, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(RegistryChoiceCases, BestValidRegistryIsChosen)
{
    for (const Found& f : GetParam().found)
        found(f.address, 80, f.pri);
    endWindows();
    const QString chosen = QString::fromLatin1(GetParam().chosen);
    EXPECT_EQ(chosen, hw->registryAddress());
    const QStringList log = hw->messages();
    if (chosen.isEmpty()) {
        EXPECT_TRUE(log.contains(QStringLiteral("No registry, restarting browse")));
        EXPECT_EQ(toStd(QStringList({"No registry", " ", " ", " -", " "})), toStd(hw->status()));
    } else {
        EXPECT_EQ(toStd(QStringList({"Registering", "MDNS", chosen, "80", QString::number(GetParam().chosenPri)})), toStd(hw->status()));
    }
}

INSTANTIATE_TEST_SUITE_P(Nmos, RegistryChoiceCases, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(RegistryChoice, GivenUpRegistryComesBackOnlyWithANewPriority)
{
    found("192.0.2.1", 80, 10);
    found("192.0.2.2", 80, 5);
    endWindows();
    ASSERT_EQ(QStringLiteral("192.0.2.2"), hw->registryAddress());
    nmos->postFailed(QStringLiteral("beat"), 500);  // gives .2 up
    EXPECT_EQ(QStringLiteral("192.0.2.1"), hw->registryAddress());

    found("192.0.2.2", 80, 5);  // same priority: stays given up
    nmos->postFailed(QStringLiteral("beat"), 500);
    // The last one left stays in use: leaving it would leave the node unheard of.
    EXPECT_EQ(QStringLiteral("192.0.2.1"), hw->registryAddress());
    EXPECT_FALSE(hw->messages().contains(QStringLiteral("No registry, restarting browse")));

    // A new cycle (the retry) rebuilds the list: .2 is usable again.
    nmos->browseForServer();
    found("192.0.2.2", 80, 5);
    found("192.0.2.3", 80, 7);
    endWindows();
    ASSERT_EQ(QStringLiteral("192.0.2.2"), hw->registryAddress());
    nmos->postFailed(QStringLiteral("beat"), 503);
    EXPECT_EQ(QStringLiteral("192.0.2.3"), hw->registryAddress());
    found("192.0.2.2", 80, 3);  // found again with another priority: usable again
    nmos->postFailed(QStringLiteral("beat"), 500);
    EXPECT_EQ(QStringLiteral("192.0.2.2"), hw->registryAddress());
    EXPECT_EQ(toStd(QStringList({"Registering", "MDNS", "192.0.2.2", "80", "3"})), toStd(hw->status()));
}

// Regression: the only registry failing was kept and beaten on, and no discovery ran again: one
// gone for good was never replaced by the one that took its place.
TEST_F(RegistryChoice, AFailingOnlyRegistryIsKeptWhileASearchFindsAnother)
{
    const QString searching = QStringLiteral("searching for another registry beside the failing one");
    found("192.0.2.1", 80, 10);
    endWindows();
    ASSERT_EQ(QStringLiteral("192.0.2.1"), hw->registryAddress());
    nmos->postFailed(QStringLiteral("beat"), 500);
    nmos->postFailed(QStringLiteral("beat"), 503);  // one search at a time
    EXPECT_EQ(1, hw->messages().count(searching)) << hw->messages().join('\n').toStdString();
    EXPECT_EQ(QStringLiteral("192.0.2.1"), hw->registryAddress());  // kept meanwhile

    // Nothing else found: still kept, not left for none.
    endWindows();
    EXPECT_EQ(QStringLiteral("192.0.2.1"), hw->registryAddress());
    EXPECT_FALSE(hw->messages().contains(QStringLiteral("No registry, restarting browse")));

    // The next search finds one: taken, even of a worse priority.
    nmos->searchBeside();  // the retry
    EXPECT_EQ(2, hw->messages().count(searching));
    found("192.0.2.2", 80, 20);
    endWindows();
    EXPECT_EQ(QStringLiteral("192.0.2.2"), hw->registryAddress());
    EXPECT_EQ(toStd(QStringList({"Registering", "MDNS", "192.0.2.2", "80", "20"})), toStd(hw->status()));
    const QStringList moved = hw->messages().filter(QStringLiteral("moving to registry at 192.0.2.2:80"));
    ASSERT_EQ(1, moved.size()) << hw->messages().join('\n').toStdString();
    EXPECT_TRUE(moved[0].startsWith(QStringLiteral("Error: registry at 192.0.2.1:80 failing: registration: ")));

    // One that answers again before the search ends is kept.
    nmos->postFailed(QStringLiteral("beat"), 500);
    EXPECT_EQ(3, hw->messages().count(searching));
    nmos->postSucceeded(QStringLiteral("beat"), 200);
    found("192.0.2.3", 80, 5);
    endWindows();
    EXPECT_EQ(QStringLiteral("192.0.2.2"), hw->registryAddress());
}

// Regression: with no registry anywhere nothing was said at the default level.
TEST_F(RegistryChoice, NoRegistryFoundIsToldOnceUntilOneIsFound)
{
    const QString line = QStringLiteral("Error: no registry found by mDNS, unicast DNS-SD or the settings: searched "
                                        "for again every 15 s");
    nmos->browseForServer();
    endWindows();
    EXPECT_EQ(1, hw->messages().count(line)) << hw->messages().join('\n').toStdString();
    nmos->browseForServer();  // the retry: still none
    endWindows();
    EXPECT_EQ(1, hw->messages().count(line));
    nmos->browseForServer();
    found("192.0.2.1", 80, 10);
    endWindows();
    ASSERT_EQ(QStringLiteral("192.0.2.1"), hw->registryAddress());
    nmos->browseForServer();  // gone again: a new change
    endWindows();
    EXPECT_EQ(2, hw->messages().count(line));
}

TEST_F(RegistryChoice, FirstMdnsErrorEndsTheWindowAtOnce)
{
    found("192.0.2.1", 80, 10);
    nmos->registryError("Browser failed!");
    nmos->registryError("Browser failed!");
    EXPECT_EQ(QStringLiteral("192.0.2.1"), hw->registryAddress());
    const QStringList log = hw->messages();
    EXPECT_TRUE(log.contains(QStringLiteral("error finding registry: Browser failed!")));
    EXPECT_TRUE(log.contains(QStringLiteral("starting mDNS browse for _nmos-registration")));
}

TEST_F(RegistryChoice, UnicastRegistryShowsAsDnsSd)
{
    nmos->uniRegistryFound(QStringLiteral("192.0.2.5"), 8080, 1, 12);
    endWindows();
    EXPECT_EQ(toStd(QStringList({"Registering", "DNS-SD", "192.0.2.5", "8080", "1"})), toStd(hw->status()));
    const QStringList log = hw->messages();
    EXPECT_TRUE(log.contains(QStringLiteral("unicast found registry: 192.0.2.5, port=8080, pri=1 vers=12")));
    // A v1.2 registry gets the advertisement without the version records.
    EXPECT_TRUE(log.contains(QStringLiteral("publishing entry - nover")));
}

TEST_F(RegistryChoice, EachFindRestartsTheBrowseWindow)
{
    const QString second = QStringLiteral("starting mDNS browse for _nmos-registration");
    QElapsedTimer t;
    t.start();
    FakeRegistry::waitUntil([&] { return t.elapsed() >= 3000; }, 4000);
    ASSERT_FALSE(hw->messages().contains(second));
    const qint64 foundMs = t.elapsed();
    found("192.0.2.1", 80, 10);  // 3 s in: the window now ends 4 s after this
    FakeRegistry::waitUntil([&] { return t.elapsed() >= foundMs + 3500; }, 4000);
    EXPECT_FALSE(hw->messages().contains(second)) << "window ended 4 s after its start";
    EXPECT_TRUE(FakeRegistry::waitUntil([&] { return hw->messages().contains(second); }, 30000));
    // A window timer may run up to 5 % short.
    EXPECT_GE(t.elapsed(), foundMs + 3800);
}

// The node's own API advertised as a registry is never taken, from either source; the same
// address at another port is a registry on the node's host.
struct OwnCase {
    const char* name;
    bool unicast;
    const char* address;  // "" the host's first address that is not loopback
    bool ownPort;
    bool chosen;
};
const OwnCase kOwnCases[] = {
    {"mdns_loopback", false, "127.0.0.1", true, false},
    {"mdns_other_loopback", false, "127.0.0.2", true, false},
    {"mdns_host_address", false, "", true, false},
    {"unicast_loopback", true, "127.0.0.1", true, false},
    {"unicast_mapped_loopback", true, "::ffff:127.0.0.1", true, false},
    {"unicast_host_address", true, "", true, false},
    {"mdns_loopback_other_port", false, "127.0.0.1", false, true},
    {"unicast_host_address_other_port", true, "", false, true},
};

class RegistryOwnEndpoint : public RegistryChoice, public ::testing::WithParamInterface<OwnCase> {};

TEST_P(RegistryOwnEndpoint, IsNeverTheRegistry)
{
    const OwnCase& c = GetParam();
    QString address = QString::fromLatin1(c.address);
    if (address.isEmpty()) {
        for (const QHostAddress& a : QNetworkInterface::allAddresses())
            if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol && address.isEmpty())
                address = a.toString();
        if (address.isEmpty())
            GTEST_SKIP() << "the host has no address but loopback";
    }
    const int own = nmos->httpPort();
    ASSERT_NE(0, own);
    const int port = c.ownPort ? own : (own == 65535 ? own - 1 : own + 1);
    if (c.unicast) {
        nmos->uniRegistryFound(address, port, 10, 13);
    } else {
        QByteArray a = address.toUtf8();
        nmos->foundRegistry(a.data(), port, 10, 13);
    }
    endWindows();
    EXPECT_EQ(c.chosen ? address : QString(), hw->registryAddress());
    const QString skipped = QStringLiteral("skipping registry at %1:%2: the node itself").arg(address).arg(port);
    bool logged = false;
    for (const QString& m : hw->messages())
        logged = logged || m.endsWith(skipped);
    EXPECT_EQ(!c.chosen, logged);
}

INSTANTIATE_TEST_SUITE_P(Nmos, RegistryOwnEndpoint, ::testing::ValuesIn(kOwnCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(RegistryChoice, PublicationErrorsLeaveTheBrowseWindowAlone)
{
    const QString second = QStringLiteral("starting mDNS browse for _nmos-registration");
    nmos->registryError("Service name collistion!");
    nmos->registryError("Service registration failed!");
    QStringList log = hw->messages();
    EXPECT_TRUE(log.contains(QStringLiteral("error finding registry: Service name collistion!")));
    EXPECT_TRUE(log.contains(QStringLiteral("error finding registry: Service registration failed!")));
    EXPECT_FALSE(log.contains(second));
    nmos->registryError("Browser failed!");
    EXPECT_TRUE(hw->messages().contains(second));
}

// When the node logged `text` first, on its own clock; -1 never.
qint64 loggedAt(const RecordingHW& hw, const QString& text)
{
    for (const RecordingHW::Stamped& m : hw.stampedMessages())
        if (m.msg == text)
            return m.ms;
    return -1;
}

TEST_F(RegistryChoice, FindsExtendTheWindowsOnlyUpToTheCycleCap)
{
    // A new instance every second, never withdrawn: each would extend its window by 4 s.
    int n = 0;
    QTimer announcer;
    QObject::connect(&announcer, &QTimer::timeout, [&]() {
        found(QStringLiteral("192.0.2.%1").arg(++n).toLatin1().constData(), 80, 250);
    });
    announcer.start(1000);
    const QString checking = QStringLiteral("checking registry");
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return loggedAt(*hw, checking) >= 0; }, 40000))
        << hw->messages().join('\n').toStdString();
    announcer.stop();
    const qint64 start = loggedAt(*hw, QStringLiteral("starting mDNS browse for _nmos-register"));
    const qint64 second = loggedAt(*hw, QStringLiteral("starting mDNS browse for _nmos-registration"));
    const qint64 choice = loggedAt(*hw, checking);
    ASSERT_GE(start, 0);
    // The first window leaves the second a whole one of the 16 s; a timer may run 5 % short.
    EXPECT_GE(second - start, 11400);
    EXPECT_LE(second - start, 12000 + 1000);
    EXPECT_GE(choice - start, 15200);
    EXPECT_LE(choice - start, 16000 + 1000);
    EXPECT_GE(n, 14) << "the finds went on to the end";
}

TEST_F(RegistryChoice, AWithdrawnFindNoLongerExtendsItsWindow)
{
    found("192.0.2.1", 80, 10);
    const qint64 start = loggedAt(*hw, QStringLiteral("starting mDNS browse for _nmos-register"));
    // 2 s in another host announces an instance and withdraws it half a second later.
    QTimer::singleShot(2000, [&]() { found("192.0.2.9", 80, 250); });
    QTimer::singleShot(2500, [&]() {
        QByteArray a("192.0.2.9");
        nmos->registryWithdrawn(a.data(), 80);
    });
    const QString second = QStringLiteral("starting mDNS browse for _nmos-registration");
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return loggedAt(*hw, second) >= 0; }, 30000));
    ASSERT_GE(loggedAt(*hw, QStringLiteral("mdns found registry: 192.0.2.9, port=80 pri=250 ver=13")), 0);
    // 4 s after the first find, not after the withdrawn one.
    EXPECT_GE(loggedAt(*hw, second) - start, 3800);
    EXPECT_LE(loggedAt(*hw, second) - start, 5000);
}

TEST(RegistryFixed, UsedWithoutDiscovery)
{
    ensureRegistrationApp();
    RecordingHW hw;
    hw.setFixedRegistry(QStringLiteral("192.0.2.10"), 80, 13);
    {
        Nmos nmos(nullptr, &hw, nullptr);
        nmos.setHttpEndpoint(0, kLocal);
        nmos.init(1);
        // Stop before any tick: nothing is sent to the unreachable address.
        nmos.enable(false);
    }
    const QStringList log = hw.messages();
    EXPECT_TRUE(log.contains(QStringLiteral("using fixed registry at 192.0.2.10:80 v1.3")));
    EXPECT_FALSE(log.contains(QStringLiteral("starting mDNS browse for _nmos-register")));
    EXPECT_FALSE(log.contains(QStringLiteral("starting Ember")));
    EXPECT_EQ(QStringLiteral("192.0.2.10"), hw.registryAddress());
    ASSERT_GE(hw.statusLines().size(), 2);
    EXPECT_EQ(toStd(QStringList({"Registering", "MDNS", "192.0.2.10", "80", "0"})), toStd(hw.statusLines()[1]));
    Resource::deleteAll();
    QCoreApplication::removePostedEvents(&hw);
}

}  // namespace

namespace {

// Points the unicast browse at a resolver file for one test.
class ResolverFile {
public:
    explicit ResolverFile(const QByteArray& contents) : saved(qgetenv("VYX_RESOLV_CONF"))
    {
        file.open();
        file.write(contents);
        file.flush();
        qputenv("VYX_RESOLV_CONF", file.fileName().toLocal8Bit());
    }
    ~ResolverFile() { qputenv("VYX_RESOLV_CONF", saved); }

private:
    QByteArray saved;
    QTemporaryFile file;
};

// Regression: the browse of the first start ending after a restart released
// the restart's own browse and ended its cycle early.
TEST(RegistryUnicast, BrowseOfAnEarlierStartLeavesTheNewOneAlone)
{
    ensureRegistrationApp();
    // Nothing answers on 127.0.0.1:53: each browse ends after its query time-out.
    ResolverFile resolver("nameserver 127.0.0.1\n");
    RecordingHW hw;
    const QString quit = QStringLiteral("thread quitting");
    const QString done = QStringLiteral("unicast browse done");
    {
        Nmos nmos(nullptr, &hw, nullptr);
        nmos.setHttpEndpoint(0, kLocal);
        nmos.init(1);
        // Each browse lasts 2 to 3 s: the first ends well before the second.
        FakeRegistry::waitUntil([] { return false; }, 1500);
        nmos.enable(false);
        nmos.enable(true);
        ASSERT_TRUE(FakeRegistry::waitUntil([&] { return hw.messages().count(quit) >= 2 && hw.messages().contains(done); },
                                            8000))
            << hw.messages().join('\n').toStdString();
        FakeRegistry::waitUntil([] { return false; }, 200);
        const QStringList log = hw.messages();
        const int secondQuit = log.indexOf(quit, log.indexOf(quit) + 1);
        EXPECT_GT(log.indexOf(done), secondQuit) << "the cycle ended with the earlier browse";
        EXPECT_EQ(1, log.count(done));
        nmos.enable(false);
    }
    Resource::deleteAll();
    QCoreApplication::removePostedEvents(&hw);
}

// Gives each question sent during one test a time-out of its own.
class QueryTimeout {
public:
    explicit QueryTimeout(qint64 ms) : saved(DnsQuery::setQueryTimeoutForTest(ms)) {}
    ~QueryTimeout() { DnsQuery::setQueryTimeoutForTest(saved); }

private:
    qint64 saved;
};

// Regression: a node that went while its unicast query was still asking left
// the query's thread to release it later, racing the node's own end.
TEST(RegistryUnicast, NodeThatGoesEndsItsQueryFirst)
{
    ensureRegistrationApp();
    // Nothing answers on 127.0.0.1:53. With the usual 2 s a slow run (the
    // race detector symbolizes its first reports on this thread) saw the
    // queries time out before the node went; with 30 s only a node that
    // waits its query out sees a time-out, 30 s on.
    ResolverFile resolver("nameserver 127.0.0.1\n");
    const QueryTimeout timeout(30000);
    RecordingHW hw;
    const auto logged = [&hw] {
        QStringList out;
        for (const RecordingHW::Stamped& m : hw.stampedMessages())
            out << m.msg;
        return out;
    };
    {
        Nmos nmos(nullptr, &hw, nullptr);
        nmos.setHttpEndpoint(0, kLocal);
        nmos.init(1);
        ASSERT_TRUE(FakeRegistry::waitUntil(
            [&] { return !logged().filter(QRegularExpression(QStringLiteral("^sent dns query "))).isEmpty(); },
            8000))
            << logged().join('\n').toStdString();
    }
    // Logged on the query's thread as it went: before the node's end returned.
    const QStringList log = logged();
    EXPECT_TRUE(log.contains(QStringLiteral("thread quitting"))) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("DnsQuery going away!")));
    EXPECT_TRUE(log.filter(QRegularExpression(QStringLiteral(" timed out$"))).isEmpty())
        << log.join('\n').toStdString();
    Resource::deleteAll();
    QCoreApplication::removePostedEvents(&hw);
}

// Another process holds the node's port: the node names no address of its own to anyone
// (registry, heartbeat, advertisement) until its own listen takes the port.
TEST(RegistryFixed, NothingIsRegisteredOrAdvertisedUntilTheNodesOwnListenSucceeds)
{
    ensureRegistrationApp();
    // A bound for what must come, generous for a loaded machine under the race detector.
    const int kWaitMs = 60000;
    ASSERT_TRUE(waitForIdleClient(6000));
    FakeRegistry registry([](const FakeRegistry::Request& r, int) {
        return FakeRegistry::reply(kindOf(r) == QLatin1String("heartbeat") ? 200 : 201);
    });
    const int registryPort = registry.listen();
    ASSERT_NE(0, registryPort);
    auto taken = std::make_unique<QTcpServer>();
    ASSERT_TRUE(taken->listen(QHostAddress::LocalHost, 0));
    const quint16 port = taken->serverPort();
    RecordingHW hw;
    configureFakeCard(&hw, 0, 1, false);
    hw.setFixedRegistry(kLocal, registryPort, 13);
    const QString failed = QStringLiteral("Error: web server failed to start on port %1: ").arg(port);
    const QString again = QStringLiteral("web server failed to start on port %1 again: ").arg(port);
    const auto count = [&hw](const QString& prefix) {
        int n = 0;
        for (const QString& m : hw.messages())
            n += m.startsWith(prefix) ? 1 : 0;
        return n;
    };
    {
        Nmos nmos(nullptr, &hw, testMdns());
        nmos.setHttpEndpoint(port, kLocal);
        nmos.init(1);
        nmos.createResources(0, 1, 1, 0, 0, 0, 0);
        // Two retries seen on the node's own timer: long past the moment a registration would begin.
        ASSERT_TRUE(FakeRegistry::waitUntil([&] { return count(again) >= 2; }, kWaitMs))
            << hw.messages().join('\n').toStdString();
        EXPECT_EQ(1, count(failed)) << "one error line for one reason";
        for (const FakeHW::LoggedMessage& m : hw.loggedMessages())
            if (m.msg.startsWith(failed)) {
                EXPECT_EQ(HWInterface::MsgInfo, m.type);
                EXPECT_TRUE(m.msg.contains(QLatin1String("already in use"))) << m.msg.toStdString();
            }
        EXPECT_EQ(0, nmos.httpPort());
        EXPECT_TRUE(registry.requests().isEmpty()) << registry.lines().join('\n').toStdString();
        EXPECT_TRUE(hw.registryAddress().isEmpty());
        EXPECT_FALSE(hw.messages().contains(QStringLiteral("using fixed registry at 127.0.0.1:%1 v1.3").arg(registryPort)));
        EXPECT_FALSE(hw.messages().contains(QStringLiteral("publishing entry - ver"))) << "advertised";

        // The port comes free: the next try takes it, then everything registers and beats.
        taken.reset();
        ASSERT_TRUE(FakeRegistry::waitUntil([&] { return nmos.httpPort() == port; }, kWaitMs));
        EXPECT_TRUE(hw.messages().contains(QStringLiteral("web server started on port %1").arg(port)));
        ASSERT_TRUE(FakeRegistry::waitUntil(
            [&] { return kindsOf(registry.requests()).contains(QStringLiteral("heartbeat")) &&
                         registry.resourcePosts() >= kAllKinds.size(); },
            kWaitMs))
            << registry.lines().join('\n').toStdString();
        EXPECT_EQ(QStringLiteral("node"), kindOf(registry.requests().first()));
        EXPECT_EQ(1, count(failed));
        nmos.enable(false);
    }
    EXPECT_TRUE(waitForIdleClient(6000));
    Resource::deleteAll();
    QCoreApplication::removePostedEvents(&hw);
}

}  // namespace

namespace {

// A scripted registry served on a thread of its own, so that it answers while the test holds
// the node's thread. Every call reaches it on its thread.
class RegistryThread {
public:
    explicit RegistryThread(FakeRegistry::Script script)
    {
        thread.start();
        context.moveToThread(&thread);
        onThread([&] {
            registry = new FakeRegistry(script);
            port = registry->listen();
        });
    }
    ~RegistryThread()
    {
        onThread([&] { delete registry; });
        thread.quit();
        thread.wait();
    }
    QList<FakeRegistry::Request> requests()
    {
        QList<FakeRegistry::Request> out;
        onThread([&] { out = registry->requestsTo(port); });
        return out;
    }
    int port = 0;

private:
    void onThread(const std::function<void()>& f)
    {
        QMetaObject::invokeMethod(&context, f, Qt::BlockingQueuedConnection);
    }
    QThread thread;
    QObject context;
    FakeRegistry* registry = nullptr;
};

// A card whose writes hold the node's thread until the test lets them go.
class HeldCardHW : public RecordingHW {
public:
    std::function<void()> duringWrite;
    QString setHardwareParams(const QString& id, const QString& data) override
    {
        const QString why = RecordingHW::setHardwareParams(id, data);
        if (duringWrite)
            duringWrite();
        return why;
    }
};

QList<qint64> beatStamps(const RecordingHW& hw)
{
    QList<qint64> out;
    for (const RecordingHW::Stamped& m : hw.stampedMessages()) {
        if (m.msg == QLatin1String("did post heartbeat"))
            out << m.ms;
    }
    return out;
}

// Regression: the heartbeat was sent from the node's own thread, which also writes the card:
// one slow card write (or a bulk request writing it thousands of times) held every heartbeat
// back, and the registry let the node expire.
TEST(RegistryHeartbeat, KeepsItsPeriodWhileACardWriteHoldsTheNodesThread)
{
    ensureRegistrationApp();
    ASSERT_TRUE(waitForIdleClient(6000));
    RegistryThread registry([](const FakeRegistry::Request& r, int) {
        return FakeRegistry::reply(kindOf(r) == QLatin1String("heartbeat") ? 200 : 201);
    });
    ASSERT_NE(0, registry.port);
    HeldCardHW hw;
    configureFakeCard(&hw, 0, 1, false);
    hw.setFixedRegistry(kLocal, registry.port, 13);
    {
        Nmos nmos(nullptr, &hw, nullptr);
        nmos.setHttpEndpoint(0, kLocal);
        nmos.init(1);
        nmos.createResources(0, 1, 1, 0, 0, 0, 0);
        ASSERT_TRUE(FakeRegistry::waitUntil([&] { return !beatStamps(hw).isEmpty(); }, 60000));

        // A write that lasts three heartbeat periods, without this thread's event loop.
        const int beatsBefore = beatStamps(hw).size();
        QElapsedTimer held;
        hw.duringWrite = [&] {
            held.start();
            while (beatStamps(hw).size() < beatsBefore + 3 && held.elapsed() < 60000)
                QThread::msleep(5);
        };
        QString reply;
        const int code = nodecalls::patch(nmos, nmos.getSenderIds().value(0),
                                          QStringLiteral(R"({"activation":{"mode":"activate_immediate"}})"), &reply);
        hw.duringWrite = nullptr;
        EXPECT_EQ(200, code);
        const QList<qint64> stamps = beatStamps(hw);
        ASSERT_GE(stamps.size(), beatsBefore + 3) << "no heartbeat while the card was written";
        // On the node's own clock: each beat within its period of the one before.
        for (int i = beatsBefore; i < stamps.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_LE(stamps[i] - stamps[i - 1], Heartbeat::kPeriodMs + 300);
        }
        const auto answered = [&] {
            int n = 0;
            for (const FakeRegistry::Request& r : registry.requests())
                n += kindOf(r) == QLatin1String("heartbeat") && r.status == 200 ? 1 : 0;
            return n;
        };
        EXPECT_TRUE(FakeRegistry::waitUntil([&] { return answered() >= stamps.size(); }, 10000))
            << "the registry heard and answered each: " << answered() << " of " << stamps.size();
        nmos.enable(false);
    }
    EXPECT_TRUE(waitForIdleClient(6000));
    Resource::deleteAll();
    QCoreApplication::removePostedEvents(&hw);
}

}  // namespace
