// The program end to end on a simulated card, inside the private namespace of netns-avahi.sh:
// a dummy interface d0 (10.99.0.2), a real avahi-daemon on lo, a stub registry on 127.0.0.1.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/nodeprocess.h"
#include "tests/nmos/webtestclient.h"
#include "tests/nmos/support/fakeregistry.h"
#include "tests/nmos/support/schemavalidator.h"
#include "tests/nmos/support/loopbackhttpserver.h"

namespace {

// A bound for what must come (start-up, registration, a log line), generous for a loaded machine
// and a sanitizer build; the waits end with the event.
const int kStartMs = 180000;
const int kEventMs = 60000;
// Node, device and 12 each of sources, flows, senders and receivers.
const int kResourceCount = 50;
const QString kDummyIp = QStringLiteral("10.99.0.2");

QJsonArray jsonArray(const HttpAnswer& a)
{
    return QJsonDocument::fromJson(a.body).array();
}

QJsonObject jsonObject(const HttpAnswer& a)
{
    return QJsonDocument::fromJson(a.body).object();
}

QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The card's last 32 microcontroller commands but the poll's neighbour questions (command 13),
// which go on all the while.
QList<QByteArray> mcuCommandsBesideThePoll(NodeWorld& world)
{
    QList<QByteArray> lines;
    const QByteArray log =
        world.simCtl({QStringLiteral("mcu"), QStringLiteral("0"), QStringLiteral("log"), QStringLiteral("32")});
    for (const QByteArray& line : log.split('\n')) {
        if (!line.isEmpty() && line != "cmd=13" && !line.startsWith("cmd=13,"))
            lines.append(line);
    }
    return lines;
}

// The log keeps the last 32: older commands may have left it since, but none may have come.
::testing::AssertionResult noMcuCommandSince(const QList<QByteArray>& before, const QList<QByteArray>& after)
{
    if (after.size() <= before.size() && before.mid(before.size() - after.size()) == after)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a command reached the microcontroller: last now '"
                                         << (after.isEmpty() ? "" : after.last().toStdString()) << "'";
}

// The id of the resource of a kind whose label ends with the given text.
QString idByLabel(const char* kind, const QString& labelEnd)
{
    for (const QJsonValue& v : jsonArray(http("GET", QByteArray("/x-nmos/node/v1.3/") + kind + "/"))) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("label")).toString().endsWith(labelEnd))
            return o.value(QStringLiteral("id")).toString();
    }
    return QString();
}

// Ends the program as SIGTERM does (waiting for its exit) or as kill -9 does.
void endNode(NodeProcess& node, bool hard)
{
    if (hard) {
        node.kill();
        return;
    }
    node.terminate();
    int code = -1;
    ASSERT_TRUE(node.waitForExit(kEventMs, &code));
}

class BridgeE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!enterE2ENamespace())
            GTEST_SKIP() << "runs only through tests/e2e/netns-avahi.sh (ctest -L e2e), which gives it a "
                            "private network namespace with a dummy interface and its own avahi-daemon";
    }

    // The stub registry as the program's fixed registry.
    void useFixedRegistry(NodeWorld& world)
    {
        registry = std::make_unique<FakeRegistry>(
            [](const FakeRegistry::Request& r, int) {
                return FakeRegistry::reply(r.path.contains(QLatin1String("/health/")) ? 200 : 201);
            });
        registryPort = registry->listen();
        world.setSetting(QStringLiteral("RegistryIp"), QStringLiteral("127.0.0.1"));
        world.setSetting(QStringLiteral("RegistryPort"), registryPort);
        world.setSetting(QStringLiteral("RegistryVersion"), 13);
    }

    int resourcePosts() const { return registry->resourcePosts(); }

    // Resource POSTs to the stub registry whose body names the id.
    int postsOf(const QString& id) const
    {
        int n = 0;
        for (const FakeRegistry::Request& r : registry->requests())
            if (r.method == QLatin1String("POST") && r.path.endsWith(QLatin1String("/resource")) &&
                r.body.contains(id.toUtf8()))
                ++n;
        return n;
    }

    std::unique_ptr<FakeRegistry> registry;
    int registryPort = 0;
};

TEST_F(BridgeE2E, StartsUpWithTheLogSequenceAndRegisters)
{
    NodeWorld world;
    ASSERT_TRUE(world.ok());
    useFixedRegistry(world);
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    const QStringList sequence = {
        QStringLiteral("starting"),
        QStringLiteral("Scanning for devices ..."),
        QStringLiteral("Found 1 device(s)"),
        QStringLiteral("Found VYX OvraIP S2110 device"),
        QStringLiteral("Waiting for device ready ..."),
        QStringLiteral("                               ready"),
        QStringLiteral("found interface d0 with ip ") + kDummyIp,
        QStringLiteral("using interface: d0 - ") + kDummyIp,
        QStringLiteral("dev: 0"),
        QStringLiteral("   ips=192.168.10.21, 192.168.20.21"),
        QStringLiteral("   videoFmt="),
        QStringLiteral("starting NMOS on"),
    };
    int at = 0;
    for (const QString& line : sequence) {
        SCOPED_TRACE(line.toStdString());
        at = node.find(line, at);
        ASSERT_GE(at, 0) << node.log().toStdString();
    }
    // Every resource reaches the fixed registry: node, device, 12 sources, flows, senders and receivers.
    EXPECT_TRUE(serveUntil([&]() { return resourcePosts() >= kResourceCount; }, kStartMs))
        << registry->lines().join(QLatin1Char('\n')).toStdString();
    const QJsonObject self = jsonObject(http("GET", "/x-nmos/node/v1.3/self"));
    EXPECT_TRUE(QString::fromUtf8(compact(self)).contains(kDummyIp)) << compact(self).toStdString();
}

struct CountCase {
    const char* name;
    const char* deviceId;
    bool disableAnc;
    int senders;
    int receivers;
};

const CountCase kCountCases[] = {
    {"ovra", "0x10646706", false, 12, 12},
    {"ovra_rgb12", "0x10646707", false, 12, 0},
    {"ev", "0x10710851", false, 12, 12},
    {"ev_rgb12", "0x10710852", false, 12, 0},
    {"ovra_without_anc", "0x10646706", true, 8, 8},
};

class BridgeCounts : public BridgeE2E, public ::testing::WithParamInterface<CountCase> {};

TEST_P(BridgeCounts, SendersAndReceiversFollowTheModel)
{
    const CountCase& c = GetParam();
    NodeWorld world(QString::fromLatin1(c.deviceId));
    if (c.disableAnc)
        world.setSetting(QStringLiteral("disableAnc"), true);
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    EXPECT_EQ(c.senders, jsonArray(http("GET", "/x-nmos/node/v1.3/senders/")).size());
    EXPECT_EQ(c.receivers, jsonArray(http("GET", "/x-nmos/node/v1.3/receivers/")).size());
}

INSTANTIATE_TEST_SUITE_P(Models, BridgeCounts, ::testing::ValuesIn(kCountCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(BridgeE2E, SecondStartEndsAtOnceAndAStartAfterAKillRuns)
{
    NodeWorld world;
    NodeProcess first(world);
    first.start();
    ASSERT_TRUE(first.waitForNode(kStartMs)) << first.log().toStdString();
    NodeProcess second(world);
    second.start();
    int code = -1;
    ASSERT_TRUE(second.waitForExit(kEventMs, &code));
    EXPECT_EQ(0, code);
    EXPECT_EQ(-1, second.find(QStringLiteral("Scanning for devices"))) << second.log().toStdString();
    EXPECT_EQ(200, http("GET", "/x-nmos/node/v1.3/self").status);

    first.kill();
    NodeProcess third(world);
    third.start();
    EXPECT_TRUE(third.waitForNode(kStartMs)) << third.log().toStdString();
}

TEST_F(BridgeE2E, TerminateEndsTheEventLoopWithCodeZero)
{
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    node.terminate();
    int code = -1;
    ASSERT_TRUE(node.waitForExit(kEventMs, &code));
    EXPECT_EQ(0, code);
}

// A connection to the program's port 4003, or -1.
int connectToNode()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const timeval wait = {2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(4003);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Requests in flight while the program is told to end: PATCHes of a sender's staged parameters
// (each a blocking call into the node's thread and a card write), reads of the receivers, and
// requests sent only in part.
class RequestFlood {
public:
    explicit RequestFlood(const QString& sender)
    {
        const QByteArray body = R"({"master_enable":true,"activation":{"mode":"activate_immediate"}})";
        const QByteArray patch = "PATCH /x-nmos/connection/v1.1/single/senders/" + sender.toUtf8() +
                                 "/staged HTTP/1.1\r\nHost: n\r\nConnection: close\r\nContent-Type: application/json\r\n"
                                 "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        const QByteArray get = "GET /x-nmos/node/v1.3/receivers/ HTTP/1.1\r\nHost: n\r\nConnection: close\r\n\r\n";
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([this, patch] { exchangeUntilStopped(patch); });
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([this, get] { exchangeUntilStopped(get); });
        threads.emplace_back([this] {
            const QByteArray part = "PATCH /x-nmos/connection/v1.1/single/senders/x/staged HTTP/1.1\r\nContent-Length: 100\r\n\r\n{";
            while (!stop && halfSent.size() < 64) {
                const int fd = connectToNode();
                if (fd >= 0 && ::send(fd, part.constData(), size_t(part.size()), MSG_NOSIGNAL) > 0)
                    halfSent.push_back(fd);
                else if (fd >= 0)
                    ::close(fd);
            }
        });
    }
    ~RequestFlood()
    {
        stop = true;
        for (std::thread& t : threads)
            t.join();
        for (int fd : halfSent)
            ::close(fd);
    }
    int answers() const { return answered; }

private:
    void exchangeUntilStopped(const QByteArray& request)
    {
        while (!stop) {
            const int fd = connectToNode();
            if (fd < 0)
                continue;
            char head[16] = {};
            if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size() &&
                ::recv(fd, head, sizeof head - 1, MSG_WAITALL) > 0 && QByteArray(head).startsWith("HTTP/1.1 "))
                ++answered;
            ::close(fd);
        }
    }

    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::vector<int> halfSent;  // its thread's until joined
    std::vector<std::thread> threads;
};

// The shared-memory blocks the test's programs made that are still there.
// SIGTERM or SIGINT in each phase of the program's life: it ends within 5 s with code 0 by the
// Quit entry's path, takes no further start-up step and leaves no shared-memory block behind.
struct EndCase {
    const char* name;
    bool withCard;
    int readyAfterMs;
    const char* waitFor;  // the line that shows the phase
    bool flood;
    int signal;
};

const EndCase kEndCases[] = {
    {"scan", false, 200, "Scanning for devices ...", false, SIGTERM},
    {"scan_sigint", false, 200, "Scanning for devices ...", false, SIGINT},
    {"card_not_ready_yet", true, 90000, "Waiting for device ready ...", false, SIGTERM},
    {"card_never_ready", true, 24 * 3600 * 1000, "Waiting for device ready ...", false, SIGINT},
    {"requests_in_flight", true, 200, "local domain name=", true, SIGTERM},
    // A closed terminal.
    {"hang_up", true, 200, "local domain name=", true, SIGHUP},
    // The soft CPU-time limit (`ulimit -t`) reached: SIGKILL follows at the hard one.
    {"cpu_limit", true, 200, "local domain name=", false, SIGXCPU},
};

class BridgeEnds : public BridgeE2E, public ::testing::WithParamInterface<EndCase> {};

TEST_P(BridgeEnds, WithinFiveSecondsWithCodeZeroAndNoSharedMemoryLeft)
{
    const EndCase& c = GetParam();
    NodeWorld world(QStringLiteral("0x10646706"), c.readyAfterMs);
    QProcessEnvironment env = world.environment();
    if (!c.withCard)
        env.remove(QStringLiteral("VYX_QRX4_SIM_CONFIG"));
    NodeProcess node(world);
    node.start(QStringList(), env);
    ASSERT_TRUE(node.waitForLine(QString::fromLatin1(c.waitFor), kStartMs)) << node.log().toStdString();
    std::unique_ptr<RequestFlood> flood;
    if (c.flood) {
        ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
        const QJsonArray senders = jsonArray(http("GET", "/x-nmos/node/v1.3/senders/"));
        ASSERT_FALSE(senders.isEmpty());
        flood = std::make_unique<RequestFlood>(senders[0].toObject().value(QStringLiteral("id")).toString());
        ASSERT_TRUE(serveUntil([&] { return flood->answers() >= 50; }, kEventMs));
    }
    const int told = node.lineCount();
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(0, ::kill(pid_t(node.pid()), c.signal));
    int code = -1;
    ASSERT_TRUE(node.waitForExit(kEventMs, &code)) << node.log().toStdString();
    EXPECT_LT(clock.elapsed(), 5000);
    flood.reset();
    EXPECT_EQ(0, code) << node.log().toStdString();
    if (!c.flood) {
        for (const char* step : {"                               ready", "starting NMOS on"})
            EXPECT_EQ(-1, node.find(QString::fromLatin1(step), told)) << node.log().toStdString();
    }
    EXPECT_EQ(QStringList(), sharedBlocksLeft(world));
}

INSTANTIATE_TEST_SUITE_P(E2E, BridgeEnds, ::testing::ValuesIn(kEndCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The receiver's IS-04 subscription, as "<sender id>/<active>".
QString subscriptionOf(const QString& receiver)
{
    const QJsonObject o = jsonObject(http("GET", "/x-nmos/node/v1.3/receivers/" + receiver.toUtf8()));
    const QJsonObject s = o.value(QStringLiteral("subscription")).toObject();
    return s.value(QStringLiteral("sender_id")).toString() + QLatin1Char('/') +
           (s.value(QStringLiteral("active")).toBool() ? QStringLiteral("true") : QStringLiteral("false"));
}

TEST_F(BridgeE2E, ReceiverTargetFetchesTheManifestAndSubscribes)
{
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    const QString sdp = QStringLiteral(
        "v=0\r\no=- 1 1 IN IP4 192.168.10.40\r\ns=peer\r\nt=0 0\r\nm=video 5100 RTP/AVP 96\r\n"
        "c=IN IP4 239.30.1.1/64\r\na=source-filter: incl IN IP4 239.30.1.1 192.168.10.40\r\n"
        "a=rtpmap:96 raw/90000\r\n");
    LoopbackHttpServer peer(LoopbackHttpServer::answerWith("200 OK", sdp.toStdString()));
    ASSERT_TRUE(peer.start());
    const QString receiver = idByLabel("receivers", QStringLiteral("RxVideo1"));
    ASSERT_FALSE(receiver.isEmpty());
    const QString senderId = QStringLiteral("0b3f8c8e-6a49-4d0c-a9c4-0123456789ab");
    const QByteArray target = compact(QJsonObject{
        {QStringLiteral("id"), senderId},
        {QStringLiteral("manifest_href"), QStringLiteral("http://127.0.0.1:%1/sender.sdp").arg(peer.port())}});
    const QByteArray path = "/x-nmos/node/v1.3/receivers/" + receiver.toUtf8() + "/target";
    const HttpAnswer put = http("PUT", path, target);
    ASSERT_EQ(202, put.status) << put.body.toStdString();
    EXPECT_TRUE(serveUntil([&]() { return subscriptionOf(receiver) == senderId + QStringLiteral("/true"); }, 1000))
        << subscriptionOf(receiver).toStdString();
    EXPECT_EQ(1, peer.connections());
    const QJsonObject active =
        jsonObject(http("GET", "/x-nmos/connection/v1.1/single/receivers/" + receiver.toUtf8() + "/active"));
    EXPECT_EQ(sdp, active.value(QStringLiteral("transport_file")).toObject().value(QStringLiteral("data")).toString());

    ASSERT_EQ(202, http("PUT", path, "{}").status);
    EXPECT_TRUE(serveUntil([&]() { return subscriptionOf(receiver) == QStringLiteral("/false"); }, 1000))
        << subscriptionOf(receiver).toStdString();
}

// With the node up: card 0's agent on (simCtl runs qrx4sim-ctl on the card's state, true when
// it succeeded), then the first video receiver takes `sdp` by a PATCH, which the slot keeps in
// rxvideo1_1.sdp of userStore; the receiver's id.
void giveAgentReceiverSdp(NodeProcess& node, const std::function<bool(const QStringList&)>& simCtl,
                          const QString& userStore, const QString& sdp, QString& receiver)
{
    ASSERT_TRUE(simCtl({QStringLiteral("agent"), QStringLiteral("0"), QStringLiteral("on")}));
    ASSERT_TRUE(node.waitForLine(QStringLiteral("Agent is running"), kEventMs)) << node.log().toStdString();
    receiver = idByLabel("receivers", QStringLiteral("RxVideo1"));
    ASSERT_FALSE(receiver.isEmpty());
    const QByteArray body = compact(QJsonObject{
        {QStringLiteral("activation"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("activate_immediate")}}},
        {QStringLiteral("transport_file"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("application/sdp")}, {QStringLiteral("data"), sdp}}}});
    const HttpAnswer patch =
        http("PATCH", "/x-nmos/connection/v1.1/single/receivers/" + receiver.toUtf8() + "/staged", body);
    ASSERT_EQ(200, patch.status) << patch.body.toStdString();
    const QString file = userStore + QStringLiteral("rxvideo1_1.sdp");
    ASSERT_TRUE(serveUntil([&]() { return QFile::exists(file); }, kEventMs)) << node.log().toStdString();
}

// A start in agent mode whose first video receiver takes `sdp` (giveAgentReceiverSdp); the
// receiver's id. The node is left running.
void storeAgentReceiverSdp(const NodeWorld& world, NodeProcess& node, const QString& sdp, QString& receiver)
{
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    giveAgentReceiverSdp(
        node, [&](const QStringList& args) { return !world.simCtl(args).isNull(); }, world.userStore(), sdp, receiver);
}

TEST_F(BridgeE2E, AgentModeReceiverSdpIsKeptAndRestoredAfterARestart)
{
    NodeWorld world;
    const QString sdp = QStringLiteral(
        "v=0\no=- 7 7 IN IP4 192.168.10.50\ns=cam\nt=0 0\nm=video 5200 RTP/AVP 98\n"
        "c=IN IP4 239.40.1.1/64\na=rtpmap:98 raw/90000\n");
    QString receiver;
    {
        NodeProcess node(world);
        ASSERT_NO_FATAL_FAILURE(storeAgentReceiverSdp(world, node, sdp, receiver));
        QFile file(world.userStore() + QStringLiteral("rxvideo1_1.sdp"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(sdp, QString::fromUtf8(file.readAll()));
        // The SDP reached the receiver through the SDP slot: the stream refresh is asked for.
        EXPECT_FALSE(world.simCtl({QStringLiteral("peek"), QStringLiteral("0"), QStringLiteral("10189")})
                         .contains("= 0x00000000"))
            << world.simCtl({QStringLiteral("peek"), QStringLiteral("0"), QStringLiteral("10189")}).toStdString();
        ASSERT_NO_FATAL_FAILURE(endNode(node, false));
    }
    NodeProcess again(world);
    again.start();
    ASSERT_TRUE(again.waitForNode(kStartMs)) << again.log().toStdString();
    const QJsonObject active =
        jsonObject(http("GET", "/x-nmos/connection/v1.1/single/receivers/" + receiver.toUtf8() + "/active"));
    EXPECT_EQ(sdp, active.value(QStringLiteral("transport_file")).toObject().value(QStringLiteral("data")).toString())
        << compact(active).toStdString();
}

// The stored SDP of a receiver swapped, by the other user a store was handed to (uid 65534),
// between two starts: the next start neither serves it nor hangs on it, and says why.
struct SwappedSdpCase {
    const char* name;
    bool (*swap)(const QString& sdpFile, const QString& secret);
    const char* why;
};

const SwappedSdpCase kSwappedSdps[] = {
    {"link_to_a_root_only_file",
     [](const QString& sdpFile, const QString& secret) {
         const QByteArray file = QFile::encodeName(sdpFile);
         return QFile::remove(sdpFile) && symlink(QFile::encodeName(secret).constData(), file.constData()) == 0 &&
                lchown(file.constData(), 65534, 65534) == 0;
     },
     "is a symbolic link"},
    {"fifo",
     [](const QString& sdpFile, const QString&) {
         return QFile::remove(sdpFile) && mkfifo(QFile::encodeName(sdpFile).constData(), 0644) == 0;
     },
     "is not a regular file"},
};

class SwappedSdp : public BridgeE2E, public ::testing::WithParamInterface<SwappedSdpCase> {};

TEST_P(SwappedSdp, IsRefusedAtTheNextStart)
{
    const SwappedSdpCase& c = GetParam();
    NodeWorld world;
    const QString secret = world.path(QStringLiteral("secret.sdp"));
    const QByteArray secretSdp("v=0\no=- 9 9 IN IP4 192.168.10.66\ns=root only\nt=0 0\n"
                               "m=video 5300 RTP/AVP 96\nc=IN IP4 239.66.6.6/64\n");
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(secretSdp);
    }
    ASSERT_EQ(0, chmod(QFile::encodeName(secret).constData(), 0600));
    const QString sdpFile = world.userStore() + QStringLiteral("rxvideo1_1.sdp");
    QString receiver;
    {
        NodeProcess node(world);
        const QString sdp = QStringLiteral("v=0\no=- 7 7 IN IP4 192.168.10.50\ns=cam\nt=0 0\nm=video 5200 RTP/AVP 98\n"
                                           "c=IN IP4 239.40.1.1/64\na=rtpmap:98 raw/90000\n");
        ASSERT_NO_FATAL_FAILURE(storeAgentReceiverSdp(world, node, sdp, receiver));
        ASSERT_NO_FATAL_FAILURE(endNode(node, false));
    }
    ASSERT_TRUE(c.swap(sdpFile, secret));
    NodeProcess again(world);
    again.start();
    ASSERT_TRUE(again.waitForNode(kStartMs)) << again.log().toStdString();
    ASSERT_TRUE(again.waitForLine(QStringLiteral("stored SDP refused: '%1' %2").arg(sdpFile, QLatin1String(c.why)),
                                  kEventMs))
        << again.log().toStdString();
    // The line comes from the restore: what /active shows now is what the start made of it.
    const HttpAnswer active = http("GET", "/x-nmos/connection/v1.1/single/receivers/" + receiver.toUtf8() + "/active");
    ASSERT_EQ(200, active.status);
    EXPECT_FALSE(active.body.contains("root only")) << active.body.toStdString();
    // The start puts the receiver's own file (or none) in place of what it refused, on the
    // card's thread, just after.
    const QByteArray path = QFile::encodeName(sdpFile);
    const auto replaced = [&path] {
        struct stat st;
        return lstat(path.constData(), &st) != 0 || S_ISREG(st.st_mode);
    };
    QElapsedTimer clock;
    clock.start();
    while (!replaced() && clock.elapsed() < kEventMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(replaced());
    QFile left(sdpFile);
    if (left.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(left.readAll().contains("root only"));
    }
}

INSTANTIATE_TEST_SUITE_P(BridgeE2E, SwappedSdp, ::testing::ValuesIn(kSwappedSdps),
                         [](const auto& p) { return std::string(p.param.name); });

// A damaged settings database is moved aside and says where; settings values out of range
// are refused and logged, and the choice is made as without them.
TEST_F(BridgeE2E, ADamagedStoreAndSettingsOutOfRangeAreLogged)
{
    NodeWorld world;
    const QString db = world.userStore() + QStringLiteral("com.vyx.devicesettings");
    {
        QFile file(db);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    world.setSetting(QStringLiteral("RegistryIp"), QStringLiteral("127.0.0.1"));
    world.setSetting(QStringLiteral("RegistryPort"), 70000);
    world.setSetting(QStringLiteral("RegistryVersion"), 13);
    world.setSetting(QStringLiteral("HaveSelected"), true);
    world.setSetting(QStringLiteral("Interface"), QStringLiteral("nosuch0"));
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    int moved = -1;
    ASSERT_TRUE(node.waitForLine(QStringLiteral("device settings store '%1' was damaged").arg(db), kEventMs, 0, &moved))
        << node.log().toStdString();
    const QString line = node.lines()[moved];
    const int to = line.indexOf(QLatin1String("moved aside to '"));
    ASSERT_GE(to, 0) << line.toStdString();
    const QString kept = line.mid(to + 16, line.indexOf(QLatin1Char('\''), to + 16) - to - 16);
    EXPECT_TRUE(kept.startsWith(db + QLatin1Char('_'))) << kept.toStdString();
    EXPECT_TRUE(QFile::exists(kept)) << kept.toStdString();
    EXPECT_TRUE(node.waitForLine(
        QStringLiteral("Error: fixed registry refused: RegistryPort '70000' is not a port of 1-65535"), kEventMs))
        << node.log().toStdString();
    EXPECT_TRUE(node.waitForLine(QStringLiteral("Error: interface nosuch0 of the settings"), kEventMs))
        << node.log().toStdString();
    EXPECT_GE(node.find(QStringLiteral("using interface: d0 - ") + kDummyIp), 0) << node.log().toStdString();
    EXPECT_LT(node.find(QStringLiteral("using fixed registry")), 0) << node.log().toStdString();
    const QJsonObject self = jsonObject(http("GET", "/x-nmos/node/v1.3/self"));
    EXPECT_EQ(QStringLiteral("http://") + kDummyIp + QStringLiteral(":4003"), self.value(QStringLiteral("href")).toString())
        << compact(self).toStdString();
}

// Root's group is a group of root's alone: no other member, nobody else's primary group.
bool rootsGroupIsItsOwn()
{
    const struct group* g = getgrgid(0);
    if (!g)
        return false;
    for (char** member = g->gr_mem; *member; ++member)
        if (std::string(*member) != "root")
            return false;
    bool alone = true;
    setpwent();
    while (const struct passwd* user = getpwent())
        if (user->pw_gid == 0 && user->pw_uid != 0)
            alone = false;
    endpwent();
    return alone;
}

// An ordinary user's umask (002, with a group of their own) in the layout of scripts/run.sh:
// stores, settings and the card's state under build/run of the checkout, every folder made
// under that umask (0775). The program finds its card, keeps its stores and writes its SDP
// files, now and at the next start.
TEST_F(BridgeE2E, UnderAnOrdinaryUsersUmaskInTheRunLayoutFindsItsCardAndKeepsItsStores)
{
    if (geteuid() != 0 || !rootsGroupIsItsOwn())
        GTEST_SKIP() << "needs root with a group of root's alone (root's primary, no other member or user)";
    NodeWorld world;
    ASSERT_TRUE(world.ok());
    const QString run = world.path(QStringLiteral("checkout/build/run"));
    const mode_t before = umask(002);
    const bool made = QDir().mkpath(run + QStringLiteral("/user")) && QDir().mkpath(run + QStringLiteral("/system")) &&
                      QDir().mkpath(run + QStringLiteral("/config"));
    umask(before);
    ASSERT_TRUE(made);
    struct stat st {};
    ASSERT_EQ(0, stat(run.toLocal8Bit().constData(), &st));
    ASSERT_EQ(0775u, st.st_mode & 07777) << "the folders are as the umask makes them";
    QFile config(world.configPath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    QJsonObject sim = QJsonDocument::fromJson(config.readAll()).object();
    config.close();
    const QString state = run + QStringLiteral("/vyx-qrx4sim-ovra-ip.state");
    sim[QStringLiteral("stateFile")] = state;
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(QJsonDocument(sim).toJson());
    config.close();
    QProcessEnvironment env = world.environment();
    const QString userStore = run + QStringLiteral("/user/");
    env.insert(QStringLiteral("VYX_USER_STORE"), userStore);
    env.insert(QStringLiteral("VYX_SYSTEM_STORE"), run + QStringLiteral("/system/"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), run + QStringLiteral("/config"));
    const QString sdp = QStringLiteral(
        "v=0\no=- 7 7 IN IP4 192.168.10.50\ns=cam\nt=0 0\nm=video 5200 RTP/AVP 98\n"
        "c=IN IP4 239.40.1.1/64\na=rtpmap:98 raw/90000\n");
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        NodeProcess node(world);
        umask(002);
        node.start(QStringList(), env);
        umask(before);
        ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
        EXPECT_GE(node.find(QStringLiteral("Found 1 device(s)")), 0) << node.log().toStdString();
        EXPECT_EQ(12, jsonArray(http("GET", "/x-nmos/node/v1.3/senders/")).size());
        // In agent mode a receiver's SDP is kept in a file of the user store.
        const auto simCtl = [&](const QStringList& args) {
            QProcess ctl;
            ctl.start(QStringLiteral(VYX_SIM_CTL), QStringList{QStringLiteral("--state"), state} + args);
            return ctl.waitForFinished(kEventMs) && ctl.exitStatus() == QProcess::NormalExit && ctl.exitCode() == 0;
        };
        QString receiver;
        ASSERT_NO_FATAL_FAILURE(giveAgentReceiverSdp(node, simCtl, userStore, sdp, receiver));
        EXPECT_TRUE(QFile::exists(userStore + QStringLiteral("com.vyx.devicesettings")));
        // Another user cannot open it at all, nor a journal it leaves.
        struct stat db {};
        ASSERT_EQ(0, stat((userStore + QStringLiteral("com.vyx.devicesettings")).toLocal8Bit().constData(), &db));
        EXPECT_EQ(0u, db.st_mode & 0007);
        EXPECT_LT(node.find(QStringLiteral("writable by group or others")), 0) << node.log().toStdString();
        EXPECT_LT(node.find(QStringLiteral("refused")), 0) << node.log().toStdString();
        endNode(node, false);
    }
}

// The resolved "=" lines of avahi-browse for a type, as fields.
QList<QStringList> browse(const QString& type)
{
    QProcess p;
    p.start(QStringLiteral("avahi-browse"), {QStringLiteral("-rpt"), type});
    p.waitForFinished(kEventMs);
    QList<QStringList> lines;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("="))
            lines << QString::fromUtf8(line).split(QLatin1Char(';'));
    return lines;
}

TEST_F(BridgeE2E, AdvertisesItselfAndRegistersWithARegistryFoundByMdns)
{
    registry = std::make_unique<FakeRegistry>([](const FakeRegistry::Request& r, int) {
        return FakeRegistry::reply(r.path.contains(QLatin1String("/health/")) ? 200 : 201);
    });
    registryPort = registry->listen();
    ASSERT_NE(0, registryPort);
    QProcess publisher;
    publisher.setProcessChannelMode(QProcess::MergedChannels);
    publisher.start(QStringLiteral("avahi-publish"),
                    {QStringLiteral("-s"), QStringLiteral("reg"), QStringLiteral("_nmos-register._tcp"),
                     QString::number(registryPort), QStringLiteral("api_proto=http"), QStringLiteral("api_ver=v1.3"),
                     QStringLiteral("pri=10")});
    QByteArray published;
    ASSERT_TRUE(serveUntil(
        [&]() {
            published += publisher.readAll();
            return published.contains("Established");
        },
        kEventMs))
        << published.toStdString();

    NodeWorld world;
    world.setSetting(QStringLiteral("dnsDebug"), true);
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    EXPECT_TRUE(serveUntil([&]() { return resourcePosts() >= kResourceCount; }, kStartMs))
        << node.log().toStdString();
    QList<QStringList> lines;
    ASSERT_TRUE(serveUntil([&]() { return !(lines = browse(QStringLiteral("_nmos-node._tcp"))).isEmpty(); }, kEventMs));
    const QString txt = lines[0].mid(9).join(QLatin1Char(';'));
    EXPECT_TRUE(txt.contains(QLatin1String("api_proto=http"))) << txt.toStdString();
    EXPECT_TRUE(txt.contains(QLatin1String("api_ver=v1.2,v1.3"))) << txt.toStdString();
    EXPECT_EQ(QStringLiteral("4003"), lines[0].value(8));
    publisher.terminate();
    publisher.waitForFinished(2000);
}

// A listener of another user (uid 65534) on port 4003 of `address`, made before the program
// starts and held until release.
class ForeignListener {
public:
    explicit ForeignListener(const char* address)
    {
        int ready[2];
        int hold[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            char ok = 0;
            if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                const int on = 1;
                setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
                sockaddr_in sa = {};
                sa.sin_family = AF_INET;
                sa.sin_port = htons(4003);
                ::inet_pton(AF_INET, address, &sa.sin_addr);
                if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && ::listen(fd, 16) == 0)
                    ok = 1;
            }
            ssize_t ignored = ::write(ready[1], &ok, 1);
            (void)ignored;
            char c;
            ignored = ::read(hold[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        holdFd = hold[1];
        char ok = 0;
        listening = pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
    }
    ~ForeignListener() { release(); }
    void release()
    {
        if (holdFd < 0)
            return;
        ::close(holdFd);
        holdFd = -1;
        ::waitpid(pid, nullptr, 0);
    }

    bool listening = false;

private:
    pid_t pid = -1;
    int holdFd = -1;
};

struct SquatCase {
    const char* name;
    const char* address;
};

const SquatCase kSquatCases[] = {
    {"every_address", "0.0.0.0"},
    {"interface_address", "10.99.0.2"},
};

class BridgeSquattedPort : public BridgeE2E, public ::testing::WithParamInterface<SquatCase> {};

// Another user holds the node's port: the registry and mDNS hear of the node only once the
// node's own server listens there, after the port came free.
TEST_P(BridgeSquattedPort, NothingIsRegisteredUntilTheNodeListensItself)
{
    ForeignListener squatter(GetParam().address);
    ASSERT_TRUE(squatter.listening);
    NodeWorld world;
    useFixedRegistry(world);
    world.setSetting(QStringLiteral("debugLog"), true);
    NodeProcess node(world);
    node.start();
    int at = -1;
    ASSERT_TRUE(node.waitForLine(QStringLiteral("Error: web server failed to start on port 4003: "), kStartMs, 0, &at))
        << node.log().toStdString();
    EXPECT_TRUE(node.lines()[at].contains(QLatin1String("already in use"))) << node.lines()[at].toStdString();
    // Two more tries on the program's own timer, long past when registration would have begun.
    const QString again = QStringLiteral("web server failed to start on port 4003 again: ");
    int second = -1;
    ASSERT_TRUE(node.waitForLine(again, kEventMs, at) && node.waitForLine(again, kEventMs, node.find(again, at) + 1, &second))
        << node.log().toStdString();
    EXPECT_EQ(-1, node.find(QStringLiteral("Error: web server failed"), at + 1)) << "one error line for one reason";
    EXPECT_TRUE(registry->requests().isEmpty()) << registry->lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(browse(QStringLiteral("_nmos-node._tcp")).isEmpty());

    squatter.release();
    ASSERT_TRUE(node.waitForLine(QStringLiteral("web server started on port 4003"), kEventMs, second))
        << node.log().toStdString();
    EXPECT_TRUE(serveUntil([&]() { return resourcePosts() >= kResourceCount; }, kStartMs))
        << registry->lines().join(QLatin1Char('\n')).toStdString();
    const QJsonObject self = jsonObject(http("GET", "/x-nmos/node/v1.3/self"));
    EXPECT_EQ(QStringLiteral("http://") + kDummyIp + QStringLiteral(":4003"), self.value(QStringLiteral("href")).toString())
        << compact(self).toStdString();
    EXPECT_TRUE(serveUntil([&]() { return !browse(QStringLiteral("_nmos-node._tcp")).isEmpty(); }, kEventMs));
}

INSTANTIATE_TEST_SUITE_P(E2E, BridgeSquattedPort, ::testing::ValuesIn(kSquatCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(BridgeE2E, AnOutsideLinkAddressChangeRefreshesTheCardsResources)
{
    NodeWorld world;
    world.setSetting(QStringLiteral("debugLog"), true);
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    const QString sender = idByLabel("senders", QStringLiteral("TxVideo1"));
    const QByteArray sdpPath = "/x-nmos/node/v1.3/senders/" + sender.toUtf8();
    const int mark = node.lineCount();
    // Link 1's own address (network byte order): 192.168.10.77.
    ASSERT_FALSE(world.simCtl({QStringLiteral("poke"), QStringLiteral("0"), QStringLiteral("0x40014"),
                               QStringLiteral("0x4D0AA8C0")})
                     .isNull());
    int changed = -1;
    ASSERT_TRUE(node.waitForLine(QStringLiteral("Network parameters have changed"), kEventMs, mark, &changed))
        << node.log().toStdString();
    EXPECT_TRUE(node.waitForLine(QStringLiteral("updating resources"), kEventMs, changed)) << node.log().toStdString();
    // Once seen, the new address is no change any more.
    EXPECT_EQ(-1, node.find(QStringLiteral("Network parameters have changed"), changed + 1));
    EXPECT_EQ(200, http("GET", sdpPath).status);
}

// Video stream 1's transmit block of link 1 on the simulated card (bank 0): destination
// address and port.
const QString kTxVideo1DestIp = QStringLiteral("0x8402A");
const QString kTxVideo1DestPort = QStringLiteral("0x8402F");

QString bankedValue(const NodeWorld& world, const QString& reg)
{
    const QByteArray out = world.simCtl({QStringLiteral("peek-bank"), QStringLiteral("0"), reg, QStringLiteral("0")});
    const int eq = out.indexOf("= ");
    return eq < 0 ? QString() : QString::fromLatin1(out.mid(eq + 2, 10));
}

// A count the tool lists for the card ("requests", "late"), -1 when it gave no answer.
qint64 listedCount(const NodeWorld& world, const QByteArray& name)
{
    const QByteArray key = ' ' + name + '=';
    const QByteArray out = world.simCtl({QStringLiteral("list")});
    const int at = out.indexOf(key);
    return at < 0 ? -1 : out.mid(at + key.size()).split(' ').value(0).toLongLong();
}

// The card's driver requests so far: every poll tick reads the card many times.
qint64 cardRequests(const NodeWorld& world)
{
    return listedCount(world, "requests");
}

// The card's requests a hang fault holds now.
qint64 lateRequests(const NodeWorld& world)
{
    return listedCount(world, "late");
}

// Serves events until the program has polled the card for a good while (several ticks).
bool waitForPolls(const NodeWorld& world)
{
    const qint64 start = cardRequests(world);
    return serveUntil([&]() { return cardRequests(world) > start + 400; }, kEventMs);
}

QByteArray senderPatch(const QString& ip, int port)
{
    return compact(QJsonObject{
        {QStringLiteral("activation"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("activate_immediate")}}},
        {QStringLiteral("transport_params"),
         QJsonArray{QJsonObject{{QStringLiteral("destination_ip"), ip}, {QStringLiteral("destination_port"), port}},
                    QJsonObject{}}}});
}

QByteArray stagedPath(const char* kind, const QString& id)
{
    return QByteArray("/x-nmos/connection/v1.1/single/") + kind + "/" + id.toUtf8() + "/staged";
}

TEST_F(BridgeE2E, DirectModeSenderPatchProgramsTheCardWithTheLinksCycled)
{
    NodeWorld world;
    world.setSetting(QStringLiteral("debugLog"), true);
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    const QString sender = idByLabel("senders", QStringLiteral("TxVideo1"));
    ASSERT_FALSE(sender.isEmpty());
    ASSERT_EQ(QStringLiteral("0xef0a0101"), bankedValue(world, kTxVideo1DestIp));
    const QByteArray enables = world.simCtl({QStringLiteral("peek"), QStringLiteral("0"), QStringLiteral("0x85400")});

    const int mark = node.lineCount();
    const HttpAnswer patch = http("PATCH", stagedPath("senders", sender), senderPatch(QStringLiteral("239.10.9.9"), 6000));
    ASSERT_EQ(200, patch.status) << patch.body.toStdString();
    EXPECT_EQ(QStringLiteral("0xef0a0909"), bankedValue(world, kTxVideo1DestIp));
    EXPECT_EQ(QStringLiteral("0x00001770"), bankedValue(world, kTxVideo1DestPort));
    // Enabled again afterwards: the enables are as before and the pushed SDP names the new group.
    EXPECT_EQ(enables, world.simCtl({QStringLiteral("peek"), QStringLiteral("0"), QStringLiteral("0x85400")}));
    const QByteArray pushed =
        world.simCtl({QStringLiteral("sdp-print"), QStringLiteral("0"), QStringLiteral("txvideo1.sdp")});
    EXPECT_TRUE(pushed.contains("c=IN IP4 239.10.9.9/")) << pushed.toStdString();
    EXPECT_TRUE(pushed.contains("m=video 6000 ")) << pushed.toStdString();
    // The bridge's own write is no outside change.
    ASSERT_TRUE(waitForPolls(world));
    EXPECT_EQ(-1, node.find(QStringLiteral("Video params changed"), mark)) << node.log().toStdString();

    // Equal values write nothing: not one command reaches the card's microcontroller.
    const QList<QByteArray> before = mcuCommandsBesideThePoll(world);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_EQ(200, http("PATCH", stagedPath("senders", sender), senderPatch(QStringLiteral("239.10.9.9"), 6000)).status);
    EXPECT_TRUE(noMcuCommandSince(before, mcuCommandsBesideThePoll(world)));
}

// Video receiver 1's receive filter of link 1 on the simulated card: destination address and port.
const QString kRxVideo1DestIp = QStringLiteral("0x84403");
const QString kRxVideo1DestPort = QStringLiteral("0x84405");

QString registerValue(const NodeWorld& world, const QString& reg)
{
    const QByteArray out = world.simCtl({QStringLiteral("peek"), QStringLiteral("0"), reg});
    const int eq = out.indexOf("= ");
    return eq < 0 ? QString() : QString::fromLatin1(out.mid(eq + 2, 10));
}

// An address text as the card's register holds it ("239.10.1.2" -> "0xef0a0102").
QString registerText(const QString& address)
{
    uint32_t v = 0;
    for (const QString& part : address.split(QLatin1Char('.')))
        v = (v << 8) | part.toUInt();
    return QStringLiteral("0x%1").arg(v, 8, 16, QLatin1Char('0'));
}

QString portText(int port)
{
    return QStringLiteral("0x%1").arg(port, 8, 16, QLatin1Char('0'));
}

QJsonObject activeLeg(const QString& receiver)
{
    return jsonObject(http("GET", "/x-nmos/connection/v1.1/single/receivers/" + receiver.toUtf8() + "/active"))
        .value(QStringLiteral("transport_params"))
        .toArray()
        .at(0)
        .toObject();
}

QByteArray receiverPatch(const QJsonObject& members)
{
    QJsonObject body = members;
    body[QStringLiteral("activation")] = QJsonObject{{QStringLiteral("mode"), QStringLiteral("activate_immediate")}};
    return compact(body);
}

QJsonObject oneLeg(const QString& ip, int port)
{
    return QJsonObject{{QStringLiteral("transport_params"),
                        QJsonArray{QJsonObject{{QStringLiteral("multicast_ip"), ip},
                                               {QStringLiteral("destination_port"), port}}}}};
}

// Starts the node and activates `members` on its first video receiver at once; that receiver's id.
void startAndActivateFirstVideoReceiver(NodeProcess& node, const QJsonObject& members, QString& receiver)
{
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    receiver = idByLabel("receivers", QStringLiteral("RxVideo1"));
    ASSERT_EQ(200, http("PATCH", stagedPath("receivers", receiver), receiverPatch(members)).status);
}

// Regression: a sender's two-leg SDP put its second leg on the card's receive filter, and a
// later one-leg PATCH left the card unchanged while /active showed the new port.
TEST_F(BridgeE2E, DirectModeReceiverTakesLegZeroOfATwoLegSdpThenAOneLegPatch)
{
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    const QString receiver = idByLabel("receivers", QStringLiteral("RxVideo1"));
    const QString sender = idByLabel("senders", QStringLiteral("TxVideo2"));
    ASSERT_FALSE(receiver.isEmpty());
    const HttpAnswer file =
        http("GET", "/x-nmos/connection/v1.1/single/senders/" + sender.toUtf8() + "/transportfile");
    ASSERT_EQ(200, file.status);
    ASSERT_TRUE(file.body.contains("a=group:DUP 1 2")) << file.body.toStdString();
    const HttpAnswer patch = http(
        "PATCH", stagedPath("receivers", receiver),
        receiverPatch({{QStringLiteral("transport_file"),
                        QJsonObject{{QStringLiteral("type"), QStringLiteral("application/sdp")},
                                    {QStringLiteral("data"), QString::fromUtf8(file.body)}}}}));
    ASSERT_EQ(200, patch.status) << patch.body.toStdString();
    QJsonObject leg = activeLeg(receiver);
    EXPECT_EQ(QStringLiteral("239.10.1.2"), leg.value(QStringLiteral("multicast_ip")).toString());
    EXPECT_EQ(registerText(leg.value(QStringLiteral("multicast_ip")).toString()), registerValue(world, kRxVideo1DestIp));
    EXPECT_EQ(portText(leg.value(QStringLiteral("destination_port")).toInt()), registerValue(world, kRxVideo1DestPort));

    ASSERT_EQ(200, http("PATCH", stagedPath("receivers", receiver), receiverPatch(oneLeg(QStringLiteral("239.10.5.5"), 6100))).status);
    leg = activeLeg(receiver);
    EXPECT_EQ(6100, leg.value(QStringLiteral("destination_port")).toInt());
    EXPECT_EQ(registerText(QStringLiteral("239.10.5.5")), registerValue(world, kRxVideo1DestIp));
    EXPECT_EQ(portText(6100), registerValue(world, kRxVideo1DestPort));
}

// Regression: after a restart (SIGTERM or kill -9) a receiver's /active showed port 5004 and no
// address while the card still received the activated stream.
TEST_F(BridgeE2E, AReceiverActivatedBeforeARestartShowsTheCardsReceiveInActive)
{
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "kill" : "terminate");
        NodeWorld world;
        QString receiver;
        {
            NodeProcess node(world);
            ASSERT_NO_FATAL_FAILURE(
                startAndActivateFirstVideoReceiver(node, oneLeg(QStringLiteral("239.30.0.9"), 23456), receiver));
            ASSERT_NO_FATAL_FAILURE(endNode(node, hard));
        }
        NodeProcess again(world);
        again.start();
        ASSERT_TRUE(again.waitForNode(kStartMs)) << again.log().toStdString();
        const QJsonObject leg = activeLeg(receiver);
        EXPECT_EQ(QStringLiteral("239.30.0.9"), leg.value(QStringLiteral("multicast_ip")).toString()) << compact(leg).toStdString();
        EXPECT_EQ(23456, leg.value(QStringLiteral("destination_port")).toInt());
        EXPECT_EQ(registerText(QStringLiteral("239.30.0.9")), registerValue(world, kRxVideo1DestIp));
        EXPECT_EQ(portText(23456), registerValue(world, kRxVideo1DestPort));
        ASSERT_NO_FATAL_FAILURE(endNode(again, false));
    }
}

// Regression: a receiver target made the program fetch a page of its own loopback and take its
// text as the receiver's SDP: shown in /active, written to the stored file, handed to the card.
TEST_F(BridgeE2E, ReceiverTargetWhoseManifestIsNoSdpChangesNothing)
{
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    const QString receiver = idByLabel("receivers", QStringLiteral("RxVideo1"));
    ASSERT_FALSE(receiver.isEmpty());
    const QByteArray targetPath = "/x-nmos/node/v1.3/receivers/" + receiver.toUtf8() + "/target";
    const QByteArray activePath = "/x-nmos/connection/v1.1/single/receivers/" + receiver.toUtf8() + "/active";
    const auto target = [](const QString& sender, const QString& url) {
        return compact(QJsonObject{{QStringLiteral("id"), sender}, {QStringLiteral("manifest_href"), url}});
    };

    // A manifest that is taken first, so that there is a file, a subscription and a receive filter to keep.
    const QString sdp = QStringLiteral(
        "v=0\no=- 1 1 IN IP4 192.168.10.40\ns=peer\nt=0 0\nm=video 5100 RTP/AVP 96\n"
        "c=IN IP4 239.30.1.1/64\na=source-filter: incl IN IP4 239.30.1.1 192.168.10.40\na=rtpmap:96 raw/90000\n");
    LoopbackHttpServer sender(LoopbackHttpServer::answerWith("200 OK", sdp.toStdString()));
    ASSERT_TRUE(sender.start());
    const QString senderId = QStringLiteral("0b3f8c8e-6a49-4d0c-a9c4-0123456789ab");
    ASSERT_EQ(202, http("PUT", targetPath, target(senderId, QStringLiteral("http://127.0.0.1:%1/sender.sdp").arg(sender.port()))).status);
    ASSERT_TRUE(serveUntil([&]() { return subscriptionOf(receiver) == senderId + QStringLiteral("/true"); }, kEventMs))
        << subscriptionOf(receiver).toStdString();
    QFile file(world.userStore() + QStringLiteral("rxvideo1_1.sdp"));
    // The subscription shows before the card's write is done and the file stored.
    ASSERT_TRUE(serveUntil([&]() { return file.exists(); }, kEventMs));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    file.close();
    ASSERT_EQ(sdp.toUtf8(), stored);
    const QByteArray active = http("GET", activePath).body;
    ASSERT_TRUE(active.contains("m=video 5100 ")) << active.toStdString();
    const QString destination = registerValue(world, kRxVideo1DestIp);
    const QString port = registerValue(world, kRxVideo1DestPort);
    ASSERT_EQ(registerText(QStringLiteral("239.30.1.1")), destination);
    ASSERT_EQ(portText(5100), port);

    LoopbackHttpServer secret(LoopbackHttpServer::answerWith("200 OK", "token=not-for-controllers\n"));
    ASSERT_TRUE(secret.start());
    const QString url = QStringLiteral("http://127.0.0.1:%1/secret").arg(secret.port());
    const int mark = node.lineCount();
    ASSERT_EQ(202, http("PUT", targetPath, target(QStringLiteral("9c2d1e4f-0000-4000-8000-00000000cafe"), url)).status);
    // The refusal is the event to wait for; what it left is checked also when it never came.
    EXPECT_TRUE(node.waitForLine(QStringLiteral("Error: receiver %1: manifest %2 refused: transport_file.data: "
                                                "not an SDP: line 1 is not \"v=0\"")
                                     .arg(receiver, url),
                                 kEventMs, mark))
        << node.log().toStdString();
    EXPECT_EQ(1, secret.connections());
    EXPECT_EQ(active.toStdString(), http("GET", activePath).body.toStdString());
    EXPECT_EQ((senderId + QStringLiteral("/true")).toStdString(), subscriptionOf(receiver).toStdString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.toStdString(), file.readAll().toStdString());
    EXPECT_EQ(destination, registerValue(world, kRxVideo1DestIp));
    EXPECT_EQ(port, registerValue(world, kRxVideo1DestPort));
}

// Regression: a target's own transport values and SDP reached the card with none of a PATCH's
// checks (port 99999 as 34463, an SDP address 999.1.1.1 as 255.255.255.255) and, in agent mode,
// the receive record and the stored SDP file that the next start restores.
TEST_F(BridgeE2E, ATargetsOwnTransportValuesReachNeitherTheCardNorTheStore)
{
    const QByteArray bad[] = {
        R"({"id":"s","transport_params":[{"multicast_ip":"239.77.0.1","destination_port":99999}]})",
        R"({"transport_params":[{"destination_port":"auto"}],"transport_file":{"type":"application/sdp",)"
        R"("data":"v=0\no=- 1 1 IN IP4 10.0.0.5\ns=x\nt=0 0\nm=video 5300 RTP/AVP 96\nc=IN IP4 999.1.1.1/64\n"}})",
        R"({"transport_file":{"type":"application/sdp","data":"m=video 5300 RTP/AVP 96\nc=IN IP4 239.77.0.2/64\n"},)"
        R"("manifest_href":"file:///etc/hostname"})",
    };
    const QString sdp = QStringLiteral(
        "v=0\no=- 1 1 IN IP4 192.168.10.40\ns=peer\nt=0 0\nm=video 5100 RTP/AVP 96\n"
        "c=IN IP4 239.30.1.1/64\na=source-filter: incl IN IP4 239.30.1.1 192.168.10.40\na=rtpmap:96 raw/90000\n");
    for (const bool agent : {false, true}) {
        SCOPED_TRACE(agent ? "agent" : "direct");
        NodeWorld world;
        NodeProcess node(world);
        node.start();
        ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
        if (agent) {
            ASSERT_FALSE(world.simCtl({QStringLiteral("agent"), QStringLiteral("0"), QStringLiteral("on")}).isNull());
            ASSERT_TRUE(node.waitForLine(QStringLiteral("Agent is running"), kEventMs)) << node.log().toStdString();
        }
        const QString receiver = idByLabel("receivers", QStringLiteral("RxVideo1"));
        ASSERT_FALSE(receiver.isEmpty());
        const QByteArray targetPath = "/x-nmos/node/v1.3/receivers/" + receiver.toUtf8() + "/target";
        const QByteArray activePath = "/x-nmos/connection/v1.1/single/receivers/" + receiver.toUtf8() + "/active";
        const QStringList record = {QStringLiteral("vdata-dump"), QStringLiteral("0"), QStringLiteral("rv13")};
        const QByteArray recordBefore = world.simCtl(record);
        const QString destination = registerValue(world, kRxVideo1DestIp);
        const QString port = registerValue(world, kRxVideo1DestPort);
        const QByteArray active = http("GET", activePath).body;
        QFile file(world.userStore() + QStringLiteral("rxvideo1_1.sdp"));
        ASSERT_FALSE(file.exists());
        // Refused before anything is handed on.
        for (const QByteArray& body : bad) {
            SCOPED_TRACE(body.toStdString());
            ASSERT_EQ(400, http("PUT", targetPath, body).status);
            EXPECT_EQ(destination.toStdString(), registerValue(world, kRxVideo1DestIp).toStdString());
            EXPECT_EQ(port.toStdString(), registerValue(world, kRxVideo1DestPort).toStdString());
            EXPECT_EQ(recordBefore.toStdString(), world.simCtl(record).toStdString());
            EXPECT_FALSE(file.exists());
            EXPECT_EQ(active.toStdString(), http("GET", activePath).body.toStdString());
        }

        // The same members beside a good manifest: the manifest alone is taken.
        LoopbackHttpServer sender(LoopbackHttpServer::answerWith("200 OK", sdp.toStdString()));
        ASSERT_TRUE(sender.start());
        const QString senderId = QStringLiteral("0b3f8c8e-6a49-4d0c-a9c4-0123456789ab");
        QJsonObject good = QJsonDocument::fromJson(bad[1]).object();
        good[QStringLiteral("id")] = senderId;
        good[QStringLiteral("manifest_href")] = QStringLiteral("http://127.0.0.1:%1/sender.sdp").arg(sender.port());
        ASSERT_EQ(202, http("PUT", targetPath, compact(good)).status);
        // Answered at once: the manifest is applied when it is in.
        EXPECT_TRUE(serveUntil([&]() { return subscriptionOf(receiver) == senderId + QStringLiteral("/true"); },
                               kEventMs))
            << subscriptionOf(receiver).toStdString();
        EXPECT_EQ(1, sender.connections());
        ASSERT_TRUE(serveUntil([&]() { return file.exists(); }, kEventMs));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(sdp.toStdString(), file.readAll().toStdString());
        file.close();
        const QJsonObject now = jsonObject(http("GET", activePath));
        EXPECT_EQ(sdp, now.value(QStringLiteral("transport_file")).toObject().value(QStringLiteral("data")).toString());
        if (agent) {
            EXPECT_NE(recordBefore, world.simCtl(record));
            EXPECT_EQ(destination, registerValue(world, kRxVideo1DestIp));
        } else {
            EXPECT_EQ(registerText(QStringLiteral("239.30.1.1")), registerValue(world, kRxVideo1DestIp));
            EXPECT_EQ(portText(5100), registerValue(world, kRxVideo1DestPort));
        }
    }
}

TEST_F(BridgeE2E, AgentModeSenderPatchChangesOnlyTheDeviceSettings)
{
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    ASSERT_FALSE(world.simCtl({QStringLiteral("agent"), QStringLiteral("0"), QStringLiteral("on")}).isNull());
    ASSERT_TRUE(node.waitForLine(QStringLiteral("Agent is running"), kEventMs)) << node.log().toStdString();
    const QString sender = idByLabel("senders", QStringLiteral("TxVideo1"));
    ASSERT_FALSE(sender.isEmpty());
    const QStringList dump = {QStringLiteral("vdata-dump"), QStringLiteral("0"), QStringLiteral("tv13")};
    const QByteArray before = world.simCtl(dump);
    // Start-up asked for refreshes when it restored the receivers' SDP: as if the agent took them.
    ASSERT_FALSE(world.simCtl({QStringLiteral("poke"), QStringLiteral("0"), QStringLiteral("10189"), QStringLiteral("0")})
                     .isNull());
    const HttpAnswer patch = http("PATCH", stagedPath("senders", sender), senderPatch(QStringLiteral("239.10.9.9"), 6000));
    ASSERT_EQ(200, patch.status) << patch.body.toStdString();
    const QByteArray after = world.simCtl(dump);
    EXPECT_NE(before, after);
    EXPECT_TRUE(after.contains(QByteArray("239.10.9.9").toHex())) << after.toStdString();
    // The card's own transmit configuration is the agent's to change, and no refresh is asked.
    EXPECT_EQ(QStringLiteral("0xef0a0101"), bankedValue(world, kTxVideo1DestIp));
    EXPECT_TRUE(world.simCtl({QStringLiteral("peek"), QStringLiteral("0"), QStringLiteral("10189")})
                    .contains("= 0x00000000"));
}

// http() while this thread serves events, so that the program's log is read meanwhile: with
// the debug log on, the answers it logs would fill the pipe and hold the program up.
HttpAnswer servedHttp(const QByteArray& method, const QByteArray& path, const QByteArray& body = QByteArray())
{
    HttpAnswer a;
    runWhileServingEvents([&] { a = http(method, path, body); });
    return a;
}

QStringList everySendersConstraints()
{
    QStringList all;
    const QJsonArray senders = QJsonDocument::fromJson(servedHttp("GET", "/x-nmos/node/v1.3/senders/").body).array();
    for (const QJsonValue& v : senders) {
        const QByteArray id = v.toObject().value(QStringLiteral("id")).toString().toUtf8();
        all << QString::fromUtf8(servedHttp("GET", "/x-nmos/connection/v1.1/single/senders/" + id + "/constraints").body);
    }
    return all;
}

QByteArray activeOf(const char* kind, const QString& id)
{
    return servedHttp("GET", QByteArray("/x-nmos/connection/v1.1/single/") + kind + "/" + id.toUtf8() + "/active").body;
}

QByteArray twoLegPatch(const QString& ip1, const QString& ip2, int port)
{
    return compact(QJsonObject{
        {QStringLiteral("activation"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("activate_immediate")}}},
        {QStringLiteral("transport_params"),
         QJsonArray{QJsonObject{{QStringLiteral("destination_ip"), ip1}, {QStringLiteral("destination_port"), port}},
                    QJsonObject{{QStringLiteral("destination_ip"), ip2}, {QStringLiteral("destination_port"), port}}}}});
}

// idByLabel while the test's own servers keep answering.
QString servedIdByLabel(const char* kind, const QString& labelEnd)
{
    QString id;
    runWhileServingEvents([&] { id = idByLabel(kind, labelEnd); });
    return id;
}

// Regression: with a register's reads failing, a sender PATCH was answered 200 and wrote 0 into
// its payload type (the served SDP then said RTP/AVP 0), a receiver PATCH of its group alone
// zeroed the filter's payload type, and a sender whose SDP push never reached the
// microcontroller was answered 200 while the card's own SDP kept the previous activation's.
TEST_F(BridgeE2E, AnActivationTheCardCannotReadOrWhosePushDoesNotArriveChangesNothing)
{
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    const auto idOf = servedIdByLabel;
    const QString sender = idOf("senders", QStringLiteral("TxVideo1"));
    const QString receiver = idOf("receivers", QStringLiteral("RxVideo1"));
    const QStringList sim = {QStringLiteral("fault"), QStringLiteral("0")};
    const QByteArray pushedBefore =
        world.simCtl({QStringLiteral("sdp-print"), QStringLiteral("0"), QStringLiteral("txvideo1.sdp")});
    const struct {
        const char* name;
        bool sender;
        // The register whose reads fail, or "" for the microcontroller's FIFO stalled.
        const char* unread;
        // What the 500's debug says.
        const char* debug;
        // The registers of the stream that must keep their values.
        QStringList kept;
    } cases[] = {
        {"sender_payload_type", true, "0x80012", "ReadTransmitStream failed: register 0x80012 not read",
         {QStringLiteral("0x80012"), QStringLiteral("0x80010"), QStringLiteral("0x85400")}},
        {"receiver_payload_type", false, "0x84406", "ReadReceiveStream failed: register 0x84406 not read",
         {QStringLiteral("0x84403"), QStringLiteral("0x84405"), QStringLiteral("0x84406"), QStringLiteral("0x84408"),
          QStringLiteral("0x84400")}},
        {"sender_push_held", true, "", "the stream's SDP did not reach the microcontroller",
         {QStringLiteral("0x80012"), QStringLiteral("0x85400")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = c.sender ? sender : receiver;
        const char* kind = c.sender ? "senders" : "receivers";
        const QByteArray active = activeOf(kind, id);
        QStringList before;
        for (const QString& reg : c.kept)
            before << registerValue(world, reg);
        if (*c.unread) {
            ASSERT_FALSE(world.simCtl(sim + QStringList{QStringLiteral("fail-read"), QLatin1String(c.unread)}).isNull());
        } else {
            ASSERT_FALSE(world.simCtl({QStringLiteral("mcu"), QStringLiteral("0"), QStringLiteral("fifo-accept"),
                                       QStringLiteral("0")})
                             .isNull());
        }
        const int mark = node.lineCount();
        const HttpAnswer a = servedHttp(
            "PATCH", stagedPath(kind, id),
            c.sender ? senderPatch(QStringLiteral("239.9.9.9"), 5004)
                     : receiverPatch(QJsonObject{{QStringLiteral("transport_params"),
                                                  QJsonArray{QJsonObject{{QStringLiteral("multicast_ip"),
                                                                          QStringLiteral("239.9.9.10")}}}}}));
        EXPECT_EQ(500, a.status) << a.body.toStdString();
        const QString debug = jsonObject(a).value(QStringLiteral("debug")).toString();
        EXPECT_TRUE(debug.contains(QLatin1String(c.debug))) << debug.toStdString();
        EXPECT_TRUE(node.waitForLine(QStringLiteral("Error: ") + debug, kEventMs, mark)) << node.log().toStdString();
        ASSERT_FALSE(world.simCtl(sim + QStringList{QStringLiteral("clear")}).isNull());
        ASSERT_FALSE(world.simCtl({QStringLiteral("mcu"), QStringLiteral("0"), QStringLiteral("fifo-accept"),
                                   QStringLiteral("off")})
                         .isNull());
        QStringList after;
        for (const QString& reg : c.kept)
            after << registerValue(world, reg);
        EXPECT_EQ(before, after);
        EXPECT_EQ(active, activeOf(kind, id));
        EXPECT_EQ(pushedBefore,
                  world.simCtl({QStringLiteral("sdp-print"), QStringLiteral("0"), QStringLiteral("txvideo1.sdp")}));
    }
    // The card reads and takes again: so does the activation, with the payload type as it was.
    const QString payloadType = registerValue(world, QStringLiteral("0x80012"));
    const HttpAnswer a = servedHttp("PATCH", stagedPath("senders", sender), senderPatch(QStringLiteral("239.9.9.9"), 5004));
    EXPECT_EQ(200, a.status) << a.body.toStdString();
    EXPECT_EQ(payloadType, registerValue(world, QStringLiteral("0x80012")));
    EXPECT_TRUE(world.simCtl({QStringLiteral("sdp-print"), QStringLiteral("0"), QStringLiteral("txvideo1.sdp")})
                    .contains("c=IN IP4 239.9.9.9/"));
}

// Regression: an unsubscribe the card refused (a link down) removed the receiver's stored SDP,
// so after a restart /active showed no file while the card still filtered the old group; one the
// card took left /active showing the sender, master_enable true and the file.
TEST_F(BridgeE2E, AnUnsubscribeChangesTheStoredSdpOnlyWhenTheCardTookIt)
{
    NodeWorld world;
    const QString sdp = QStringLiteral(
        "v=0\no=- 1 1 IN IP4 192.168.10.40\ns=peer\nt=0 0\nm=video 5100 RTP/AVP 96\n"
        "c=IN IP4 239.30.1.1/64\na=source-filter: incl IN IP4 239.30.1.1 192.168.10.40\n"
        "a=rtpmap:96 raw/90000\n");
    const QString senderId = QStringLiteral("0b3f8c8e-6a49-4d0c-a9c4-0123456789ab");
    const QString file = world.userStore() + QStringLiteral("rxvideo1_1.sdp");
    const auto fileText = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    QString receiver;
    QByteArray active;
    QString subscription;
    {
        NodeProcess node(world);
        ASSERT_NO_FATAL_FAILURE(startAndActivateFirstVideoReceiver(
            node,
            QJsonObject{{QStringLiteral("sender_id"), senderId},
                        {QStringLiteral("master_enable"), true},
                        {QStringLiteral("transport_file"),
                         QJsonObject{{QStringLiteral("data"), sdp}, {QStringLiteral("type"), QStringLiteral("application/sdp")}}}},
            receiver));
        ASSERT_EQ(sdp, fileText());
        active = activeOf("receivers", receiver);
        subscription = subscriptionOf(receiver);
        ASSERT_EQ(senderId + QStringLiteral("/true"), subscription);
        ASSERT_FALSE(world.simCtl({QStringLiteral("link"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("down")})
                         .isNull());
        const QByteArray target = "/x-nmos/node/v1.3/receivers/" + receiver.toUtf8() + "/target";
        ASSERT_EQ(202, http("PUT", target, "{}").status);
        ASSERT_TRUE(node.waitForLine(QStringLiteral("Error: receiver %1: unsubscribe not taken by the card: ").arg(receiver),
                                     kEventMs))
            << node.log().toStdString();
        EXPECT_EQ(sdp, fileText());
        EXPECT_EQ(active, activeOf("receivers", receiver));
        EXPECT_EQ(subscription, subscriptionOf(receiver));
        ASSERT_FALSE(world.simCtl({QStringLiteral("link"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("up")})
                         .isNull());
        ASSERT_NO_FATAL_FAILURE(endNode(node, false));
    }
    NodeProcess again(world);
    again.start();
    ASSERT_TRUE(again.waitForNode(kStartMs)) << again.log().toStdString();
    const QJsonObject restored = jsonObject(http("GET", "/x-nmos/connection/v1.1/single/receivers/" + receiver.toUtf8() + "/active"));
    EXPECT_EQ(sdp, restored.value(QStringLiteral("transport_file")).toObject().value(QStringLiteral("data")).toString())
        << compact(restored).toStdString();
    EXPECT_EQ(registerText(QStringLiteral("239.30.1.1")), registerValue(world, kRxVideo1DestIp));

    // Taken by the card: /active as IS-05 shows an unsubscribed receiver, and the file goes.
    ASSERT_EQ(200, http("PATCH", stagedPath("receivers", receiver),
                        receiverPatch(QJsonObject{{QStringLiteral("sender_id"), senderId},
                                                  {QStringLiteral("master_enable"), true}}))
                       .status);
    ASSERT_EQ(senderId + QStringLiteral("/true"), subscriptionOf(receiver));
    // A scheduled activation staged before it is cancelled by it: it would subscribe again.
    QJsonObject later = oneLeg(QStringLiteral("239.30.1.2"), 5102);
    later[QStringLiteral("activation")] = QJsonObject{{QStringLiteral("mode"), QStringLiteral("activate_scheduled_relative")},
                                                      {QStringLiteral("requested_time"), QStringLiteral("600:0")}};
    ASSERT_EQ(202, http("PATCH", stagedPath("receivers", receiver), compact(later)).status);
    ASSERT_EQ(202, http("PUT", "/x-nmos/node/v1.3/receivers/" + receiver.toUtf8() + "/target", "{}").status);
    ASSERT_TRUE(serveUntil([&]() { return subscriptionOf(receiver) == QStringLiteral("/false"); }, kEventMs))
        << subscriptionOf(receiver).toStdString();
    const QJsonObject stagedNow = jsonObject(http("GET", stagedPath("receivers", receiver)));
    EXPECT_TRUE(stagedNow.value(QStringLiteral("activation")).toObject().value(QStringLiteral("mode")).isNull())
        << compact(stagedNow).toStdString();
    const QJsonObject after = jsonObject(http("GET", "/x-nmos/connection/v1.1/single/receivers/" + receiver.toUtf8() + "/active"));
    EXPECT_EQ(QJsonValue(false), after.value(QStringLiteral("master_enable"))) << compact(after).toStdString();
    EXPECT_TRUE(after.value(QStringLiteral("sender_id")).isNull()) << compact(after).toStdString();
    EXPECT_TRUE(after.value(QStringLiteral("transport_file")).toObject().value(QStringLiteral("data")).isNull())
        << compact(after).toStdString();
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_NO_FATAL_FAILURE(endNode(again, false));
}

// Regression: a refused write and an unresolved destination were answered 200; /active showed a
// port the card never took, and an address with no answer left the links of sender 1 off, so
// that the first video, audio and anc sender dropped to one leg and every good two-leg PATCH of
// them got 400 until a restart; a link down during an activation did the same, and was never
// logged.
TEST_F(BridgeE2E, AnActivationTheCardDoesNotTakeIsAnswered500AndChangesNothing)
{
    NodeWorld world;
    world.setSetting(QStringLiteral("debugLog"), true);
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    const auto idOf = servedIdByLabel;
    const QString receiver = idOf("receivers", QStringLiteral("RxVideo1"));
    const QStringList firsts = {idOf("senders", QStringLiteral("TxVideo1")), idOf("senders", QStringLiteral("TxAudio1")),
                                idOf("senders", QStringLiteral("TxAncData1"))};
    const QString sender = firsts[0];
    const QStringList constraints = everySendersConstraints();
    ASSERT_EQ(12, constraints.size());
    const QStringList sim = {QStringLiteral("fault"), QStringLiteral("0")};
    const QStringList enables = {QStringLiteral("peek"), QStringLiteral("0"), QStringLiteral("0x85400")};
    const QStringList otherEnables = {QStringLiteral("peek"), QStringLiteral("0"), QStringLiteral("0x85401")};
    const QByteArray enablesBefore = world.simCtl(enables) + world.simCtl(otherEnables);

    // A refused port: the receiver keeps its group and port, and /active says so.
    const QByteArray receiverActive = activeOf("receivers", receiver);
    ASSERT_FALSE(world.simCtl(sim + QStringList{QStringLiteral("fail-write"), kRxVideo1DestPort}).isNull());
    HttpAnswer a = servedHttp("PATCH", stagedPath("receivers", receiver), receiverPatch(oneLeg(QStringLiteral("239.10.5.5"), 7777)));
    EXPECT_EQ(500, a.status) << a.body.toStdString();
    EXPECT_TRUE(jsonObject(a).value(QStringLiteral("debug")).toString().contains(QLatin1String("register 0x84405")))
        << a.body.toStdString();
    EXPECT_EQ(receiverActive, activeOf("receivers", receiver));
    ASSERT_TRUE(waitForPolls(world));
    EXPECT_EQ(receiverActive, activeOf("receivers", receiver));
    ASSERT_FALSE(world.simCtl(sim + QStringList{QStringLiteral("clear")}).isNull());

    // A destination nobody answers for, single and in a bulk request beside a good entry.
    for (const bool bulk : {false, true}) {
        SCOPED_TRACE(bulk ? "bulk" : "single");
        const QByteArray body = senderPatch(QStringLiteral("192.168.10.99"), 5004);
        if (bulk) {
            const QJsonArray items{
                QJsonObject{{QStringLiteral("id"), sender}, {QStringLiteral("params"), QJsonDocument::fromJson(body).object()}},
                QJsonObject{{QStringLiteral("id"), firsts[1]},
                            {QStringLiteral("params"), QJsonDocument::fromJson(senderPatch(QStringLiteral("239.10.2.9"), 5020)).object()}}};
            a = servedHttp("POST", "/x-nmos/connection/v1.1/bulk/senders", QJsonDocument(items).toJson(QJsonDocument::Compact));
            ASSERT_EQ(200, a.status);
            const QJsonArray answers = jsonArray(a);
            ASSERT_EQ(2, answers.size()) << a.body.toStdString();
            EXPECT_EQ(500, answers[0].toObject().value(QStringLiteral("code")).toInt()) << a.body.toStdString();
            EXPECT_EQ(200, answers[1].toObject().value(QStringLiteral("code")).toInt()) << a.body.toStdString();
        } else {
            a = servedHttp("PATCH", stagedPath("senders", sender), body);
            EXPECT_EQ(500, a.status) << a.body.toStdString();
            EXPECT_TRUE(jsonObject(a).value(QStringLiteral("debug")).toString().contains(QLatin1String("192.168.10.99")))
                << a.body.toStdString();
        }
    }
    EXPECT_EQ(enablesBefore, world.simCtl(enables) + world.simCtl(otherEnables));
    // An outside change of sender 4 refreshes the card's resources: the constraints are read again.
    int mark = node.lineCount();
    ASSERT_FALSE(world.simCtl({QStringLiteral("poke"), QStringLiteral("0"), QStringLiteral("0x80C10"),
                               QStringLiteral("4242")})
                     .isNull());
    ASSERT_TRUE(node.waitForLine(QStringLiteral("updating resources"), kEventMs, mark)) << node.log().toStdString();
    EXPECT_EQ(constraints, everySendersConstraints());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        a = servedHttp("PATCH", stagedPath("senders", firsts[i]),
                 twoLegPatch(QStringLiteral("239.10.%1.77").arg(i + 1), QStringLiteral("239.20.%1.77").arg(i + 1), 5100));
        EXPECT_EQ(200, a.status) << a.body.toStdString();
    }
    EXPECT_EQ(enablesBefore, world.simCtl(enables) + world.simCtl(otherEnables));

    // Link 1 goes down: told once, the activation fails and nothing is stopped; once it is up
    // again a two-leg PATCH is taken on both links.
    mark = node.lineCount();
    ASSERT_FALSE(world.simCtl({QStringLiteral("link"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("down")})
                     .isNull());
    ASSERT_TRUE(node.waitForLine(QStringLiteral("card 1 link 1 is down"), kEventMs, mark)) << node.log().toStdString();
    a = servedHttp("PATCH", stagedPath("senders", sender), twoLegPatch(QStringLiteral("239.10.1.88"), QStringLiteral("239.20.1.88"), 5200));
    EXPECT_EQ(500, a.status) << a.body.toStdString();
    EXPECT_EQ(enablesBefore, world.simCtl(enables) + world.simCtl(otherEnables));
    ASSERT_FALSE(world.simCtl({QStringLiteral("link"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("up")})
                     .isNull());
    ASSERT_TRUE(node.waitForLine(QStringLiteral("card 1 link 1 is up"), kEventMs, mark)) << node.log().toStdString();
    EXPECT_EQ(1, node.lines().filter(QStringLiteral("card 1 link 1 is down")).size());
    a = servedHttp("PATCH", stagedPath("senders", sender), twoLegPatch(QStringLiteral("239.10.1.88"), QStringLiteral("239.20.1.88"), 5200));
    EXPECT_EQ(200, a.status) << a.body.toStdString();
    EXPECT_EQ(registerText(QStringLiteral("239.10.1.88")), bankedValue(world, kTxVideo1DestIp));
    EXPECT_EQ(enablesBefore, world.simCtl(enables) + world.simCtl(otherEnables));
    EXPECT_EQ(constraints, everySendersConstraints());

    // A put-back that fails too leaves link 1 off: no constraint follows, and the next two-leg
    // PATCH is taken on both links.
    ASSERT_FALSE(world.simCtl(sim + QStringList{QStringLiteral("fail-write-after"), QStringLiteral("0x85400"),
                                                QStringLiteral("1")})
                     .isNull());
    mark = node.lineCount();
    a = servedHttp("PATCH", stagedPath("senders", sender), twoLegPatch(QStringLiteral("239.10.1.99"), QStringLiteral("239.20.1.99"), 5300));
    EXPECT_EQ(500, a.status) << a.body.toStdString();
    ASSERT_FALSE(world.simCtl(sim + QStringList{QStringLiteral("clear")}).isNull());
    EXPECT_NE(enablesBefore, world.simCtl(enables) + world.simCtl(otherEnables));
    ASSERT_TRUE(node.waitForLine(QStringLiteral("updating resources"), kEventMs, mark)) << node.log().toStdString();
    EXPECT_EQ(constraints, everySendersConstraints());
    a = servedHttp("PATCH", stagedPath("senders", sender), twoLegPatch(QStringLiteral("239.10.1.99"), QStringLiteral("239.20.1.99"), 5300));
    EXPECT_EQ(200, a.status) << a.body.toStdString();
    EXPECT_EQ(enablesBefore, world.simCtl(enables) + world.simCtl(otherEnables));
    EXPECT_EQ(registerText(QStringLiteral("239.10.1.99")), bankedValue(world, kTxVideo1DestIp));

    // A receiver's SDP file the store cannot put in place (a folder holds its name): 500, and the
    // card and /active as they were.
    const auto withFile = [](int port, const char* group) {
        const QString sdp = QStringLiteral("v=0\no=- 1 1 IN IP4 192.168.10.40\ns=peer\nt=0 0\nm=video %1 RTP/AVP 96\n"
                                           "c=IN IP4 %2/64\na=rtpmap:96 raw/90000\n")
                                .arg(port)
                                .arg(QLatin1String(group));
        return receiverPatch({{QStringLiteral("transport_file"),
                               QJsonObject{{QStringLiteral("type"), QStringLiteral("application/sdp")},
                                           {QStringLiteral("data"), sdp}}}});
    };
    a = servedHttp("PATCH", stagedPath("receivers", receiver), withFile(5556, "239.10.4.5"));
    ASSERT_EQ(200, a.status) << a.body.toStdString();
    const QString sdpFile = world.userStore() + QStringLiteral("rxvideo1_1.sdp");
    ASSERT_TRUE(QFile::remove(sdpFile));
    ASSERT_TRUE(QDir().mkpath(sdpFile + QStringLiteral("/held")));
    const QString group = registerValue(world, kRxVideo1DestIp);
    const QString port = registerValue(world, kRxVideo1DestPort);
    const QByteArray active = activeOf("receivers", receiver);
    a = servedHttp("PATCH", stagedPath("receivers", receiver), withFile(6101, "239.10.5.6"));
    EXPECT_EQ(500, a.status) << a.body.toStdString();
    EXPECT_TRUE(jsonObject(a).value(QStringLiteral("debug")).toString().contains(QLatin1String("writing the SDP file failed")))
        << a.body.toStdString();
    EXPECT_EQ(group, registerValue(world, kRxVideo1DestIp));
    EXPECT_EQ(port, registerValue(world, kRxVideo1DestPort));
    EXPECT_EQ(active, activeOf("receivers", receiver));
    ASSERT_TRUE(waitForPolls(world));
    EXPECT_EQ(active, activeOf("receivers", receiver));
}

// Refused PATCHes on the program itself: a 400 naming the member, the staged GET as before and
// nothing sent to the card (no microcontroller command, the transmit block and the pushed SDP
// files unchanged); the edge value beside them still reaches the card.
TEST_F(BridgeE2E, RefusedPatchesReachNeitherTheStagedParametersNorTheCard)
{
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    const QString sender = idByLabel("senders", QStringLiteral("TxVideo1"));
    const QString receiver = idByLabel("receivers", QStringLiteral("RxVideo1"));
    ASSERT_FALSE(sender.isEmpty());
    ASSERT_FALSE(receiver.isEmpty());
    const QByteArray immediate = R"("activation":{"mode":"activate_immediate"})";
    const struct {
        const char* name;
        bool toSender;
        QByteArray body;
        const char* debug;
    } cases[] = {
        {"address_999", true, R"({"transport_params":[{"destination_ip":"999.1.1.1"}],)" + immediate + "}",
         "transport_params[0].destination_ip: not an IPv4 address"},
        {"address_ipv6", true, R"({"transport_params":[{"destination_ip":"ff0e::101"}],)" + immediate + "}",
         "transport_params[0].destination_ip: an IPv6 address"},
        {"port_65536", true, R"({"transport_params":[{"destination_port":65536}],)" + immediate + "}",
         "transport_params[0].destination_port: 65536 is outside 1-65535"},
        {"port_0", true, R"({"transport_params":[{"destination_port":0}],)" + immediate + "}",
         "transport_params[0].destination_port: 0 is outside 1-65535"},
        {"port_text", true, R"({"transport_params":[{"destination_port":"abc"}],)" + immediate + "}",
         "transport_params[0].destination_port: must be a whole number"},
        {"three_legs", true, R"({"transport_params":[{},{},{}],)" + immediate + "}", "transport_params: 3 legs"},
        {"mode_bogus", true, R"({"activation":{"mode":"bogus"}})", "activation.mode: must be"},
        {"top_level_ext", true, R"({"ext_x":1,)" + immediate + "}", "ext_x: not a member"},
        {"repeated_member", true, R"({"activation":{"mode":null},)" + immediate + "}",
         "body: member \"activation\" repeated"},
        {"receiver_destination_ip", false, R"({"transport_params":[{"destination_ip":"239.1.1.1"}],)" + immediate + "}",
         "transport_params[0].destination_ip: not a parameter of a receiver leg"},
        {"receiver_multicast_auto", false, R"({"transport_params":[{"multicast_ip":"auto"}],)" + immediate + "}",
         "transport_params[0].multicast_ip: \"auto\" is not allowed here"},
        {"receiver_sdp_port_70000", false,
         R"({"transport_file":{"type":"application/sdp","data":"v=0\no=- 1 1 IN IP4 10.0.0.5\ns=x\nt=0 0\n)"
         R"(m=video 70000 RTP/AVP 96\nc=IN IP4 239.40.1.1/64\n"},)" + immediate + "}",
         "transport_file.data: line 5: media port \"70000\""},
        {"invalid_utf8", false, "{\"sender_id\":\"\xff\"," + immediate + "}", "body: not valid UTF-8"},
    };
    const QList<QByteArray> commands = mcuCommandsBesideThePoll(world);
    const QByteArray pushed = world.simCtl({QStringLiteral("sdp"), QStringLiteral("0")});
    const QString destination = bankedValue(world, kTxVideo1DestIp);
    const QString port = bankedValue(world, kTxVideo1DestPort);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = c.toSender ? stagedPath("senders", sender) : stagedPath("receivers", receiver);
        const HttpAnswer before = http("GET", path);
        ASSERT_EQ(200, before.status);
        const HttpAnswer patch = http("PATCH", path, c.body);
        EXPECT_EQ(400, patch.status) << patch.body.toStdString();
        EXPECT_TRUE(jsonObject(patch).value(QStringLiteral("debug")).toString().startsWith(QString::fromUtf8(c.debug)))
            << patch.body.toStdString();
        EXPECT_EQ(before.body, http("GET", path).body);
    }
    EXPECT_TRUE(noMcuCommandSince(commands, mcuCommandsBesideThePoll(world)));
    EXPECT_EQ(pushed, world.simCtl({QStringLiteral("sdp"), QStringLiteral("0")}));
    EXPECT_EQ(destination, bankedValue(world, kTxVideo1DestIp));
    EXPECT_EQ(port, bankedValue(world, kTxVideo1DestPort));

    // The edge beside them, the constraints' highest port, is taken and programmed.
    const HttpAnswer edge = http("PATCH", stagedPath("senders", sender),
                                 R"({"transport_params":[{"destination_port":50000}],)" + immediate + "}");
    ASSERT_EQ(200, edge.status) << edge.body.toStdString();
    EXPECT_EQ(QStringLiteral("0x0000c350"), bankedValue(world, kTxVideo1DestPort));
}

// Regression: values outside the node's own constraints, a sender_id that is no UUID and SDPs the
// card cannot take were answered 200, written to the card and registered; a registry that checks
// what it receives refused the receiver and the node re-registered in a loop.
TEST_F(BridgeE2E, APatchOutsideTheSchemaAndConstraintsReachesNeitherTheCardNorTheRegistry)
{
    NodeWorld world;
    SchemaValidator schemas(QStringLiteral(NMOS_SCHEMA_DIR));
    QStringList refusedByRegistry;
    // A registry stand-in that validates each resource against the IS-04 schemas, as real ones do.
    registry = std::make_unique<FakeRegistry>([&](const FakeRegistry::Request& r, int) {
        if (r.method == QLatin1String("POST") && r.path.endsWith(QLatin1String("/resource"))) {
            const QJsonObject o = QJsonDocument::fromJson(r.body).object();
            const QString type = o.value(QStringLiteral("type")).toString();
            const QStringList errors = schemas.validate(o.value(QStringLiteral("data")), type + QStringLiteral(".json"));
            if (!errors.isEmpty()) {
                refusedByRegistry.append(type + QStringLiteral(": ") + errors.join(QStringLiteral("; ")));
                return FakeRegistry::reply(400);
            }
        }
        return FakeRegistry::reply(r.path.contains(QLatin1String("/health/")) ? 200 : 201);
    });
    registryPort = registry->listen();
    world.setSetting(QStringLiteral("RegistryIp"), QStringLiteral("127.0.0.1"));
    world.setSetting(QStringLiteral("RegistryPort"), registryPort);
    world.setSetting(QStringLiteral("RegistryVersion"), 13);
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    ASSERT_TRUE(serveUntil([&] { return resourcePosts() >= kResourceCount; }, kStartMs));
    const QString sender = idByLabel("senders", QStringLiteral("TxVideo1"));
    const QString receiver = idByLabel("receivers", QStringLiteral("RxVideo1"));
    const QString audioReceiver = idByLabel("receivers", QStringLiteral("RxAudio1"));
    ASSERT_FALSE(sender.isEmpty());
    ASSERT_FALSE(receiver.isEmpty());
    ASSERT_FALSE(audioReceiver.isEmpty());
    const QJsonArray txConstraints = jsonArray(
        http("GET", "/x-nmos/connection/v1.1/single/senders/" + sender.toUtf8() + "/constraints"));
    const QString cardAddress = txConstraints.at(0).toObject().value("source_ip").toObject().value("enum")
                                    .toArray().at(0).toString();
    ASSERT_FALSE(cardAddress.isEmpty());
    // Something worth keeping first: the receiver on a stream of its own.
    ASSERT_EQ(200, http("PATCH", stagedPath("receivers", receiver),
                        receiverPatch(oneLeg(QStringLiteral("239.10.7.7"), 7000))).status);
    // Whether the stand-in has answered a registration of the receiver, from request `from` on,
    // that holds `piece`. Several activations may go out as one registration: no count of them.
    const auto receiverPosted = [&](int from, const QByteArray& piece) {
        const QList<FakeRegistry::Request> requests = registry->requests();
        for (int i = from; i < requests.size(); ++i) {
            const FakeRegistry::Request& r = requests[i];
            if (r.status != 0 && r.body.contains(R"("type":"receiver")") && r.body.contains(receiver.toUtf8()) &&
                r.body.contains(piece))
                return true;
        }
        return false;
    };

    const auto sdp = [](const QByteArray& media) {
        return R"({"transport_file":{"type":"application/sdp","data":"v=0\no=- 1 1 IN IP4 10.0.0.5\ns=x\nt=0 0\n)" +
               media + R"("},"activation":{"mode":"activate_immediate"}})";
    };
    const QByteArray immediate = R"("activation":{"mode":"activate_immediate"})";
    const struct {
        const char* name;
        const char* to;  // "tx", "rx", "rxaudio"
        QByteArray body;
        const char* debug;
    } cases[] = {
        {"sender_id_not_uuid", "rx", R"({"sender_id":"not-a-uuid","master_enable":true,)" + immediate + "}",
         "sender_id: must be a lower-case UUID"},
        {"receiver_port_4000", "rx", R"({"transport_params":[{"destination_port":4000}],)" + immediate + "}",
         "transport_params[0].destination_port: 4000 is outside the 5000-50000"},
        {"receiver_port_60000", "rx", R"({"transport_params":[{"destination_port":60000}],)" + immediate + "}",
         "transport_params[0].destination_port: 60000 is outside the 5000-50000"},
        {"interface_ip_outside_enum", "rx", R"({"transport_params":[{"interface_ip":"192.168.99.1"}],)" + immediate + "}",
         "transport_params[0].interface_ip: \"192.168.99.1\" is not among the values the constraints allow"},
        {"sender_source_ip_outside_enum", "tx", R"({"transport_params":[{"source_ip":"192.168.99.1"}],)" + immediate + "}",
         "transport_params[0].source_ip: \"192.168.99.1\" is not among"},
        {"sender_destination_any", "tx", R"({"transport_params":[{"destination_ip":"0.0.0.0"}],)" + immediate + "}",
         "transport_params[0].destination_ip: 0.0.0.0 is no unicast or multicast address"},
        {"audio_sdp_to_video", "rx", sdp(R"(m=audio 5004 RTP/AVP 97\nc=IN IP4 239.40.1.1/64\n)"),
         "transport_file.data: line 5: \"audio\" media"},
        {"video_sdp_to_audio", "rxaudio", sdp(R"(m=video 5004 RTP/AVP 96\nc=IN IP4 239.40.1.1/64\n)"),
         "transport_file.data: line 5: \"video\" media"},
        {"sdp_without_media", "rx", sdp(""), "transport_file.data: no media section"},
        {"sdp_address_any", "rx", sdp(R"(m=video 5004 RTP/AVP 96\nc=IN IP4 0.0.0.0/64\n)"),
         "transport_file.data: line 5: connection address 0.0.0.0"},
        {"sdp_nul", "rx", sdp(R"(m=video 5004 RTP/AVP 96\nc=IN IP4 239.40.1.1/64\u0000\n)"),
         "transport_file.data: line 6 holds control character 0x00"},
        {"sdp_typed_text", "rx",
         R"({"transport_file":{"type":"text/plain","data":"v=0\no=- 1 1 IN IP4 10.0.0.5\nm=video 5004 RTP/AVP 96\n"},)" +
             immediate + "}",
         "transport_file.type: \"text/plain\" is not application/sdp"},
        {"scheduled_without_time", "tx", R"({"activation":{"mode":"activate_scheduled_absolute"}})",
         "activation.requested_time: a scheduled activation needs"},
    };
    const QList<QByteArray> commands = mcuCommandsBesideThePoll(world);
    const QString rxAddress = registerValue(world, kRxVideo1DestIp);
    const QString rxPort = registerValue(world, kRxVideo1DestPort);
    const QString txDestination = bankedValue(world, kTxVideo1DestIp);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool tx = QByteArray(c.to) == "tx";
        const QString id = tx ? sender : QByteArray(c.to) == "rx" ? receiver : audioReceiver;
        const QByteArray path = stagedPath(tx ? "senders" : "receivers", id);
        const QByteArray activePath = path.left(path.size() - int(strlen("staged"))) + "active";
        const HttpAnswer staged = http("GET", path);
        const HttpAnswer active = http("GET", activePath);
        const HttpAnswer patch = http("PATCH", path, c.body);
        EXPECT_EQ(400, patch.status) << patch.body.toStdString();
        EXPECT_TRUE(jsonObject(patch).value(QStringLiteral("debug")).toString().startsWith(QString::fromUtf8(c.debug)))
            << patch.body.toStdString();
        const HttpAnswer bulk = http("POST", tx ? "/x-nmos/connection/v1.1/bulk/senders"
                                                : "/x-nmos/connection/v1.1/bulk/receivers",
                                     R"([{"id":")" + id.toUtf8() + R"(","params":)" + c.body + "}]");
        EXPECT_EQ(400, jsonArray(bulk).at(0).toObject().value(QStringLiteral("code")).toInt()) << bulk.body.toStdString();
        EXPECT_EQ(staged.body, http("GET", path).body);
        EXPECT_EQ(active.body, http("GET", activePath).body);
    }
    EXPECT_TRUE(noMcuCommandSince(commands, mcuCommandsBesideThePoll(world)));
    EXPECT_EQ(rxAddress, registerValue(world, kRxVideo1DestIp));
    EXPECT_EQ(rxPort, registerValue(world, kRxVideo1DestPort));
    EXPECT_EQ(txDestination, bankedValue(world, kTxVideo1DestIp));
    // The edges beside them are taken, reach the card, and the registry takes what follows.
    const int afterTable = registry->requests().size();
    for (const int port : {5000, 50000}) {
        SCOPED_TRACE(port);
        const HttpAnswer edge = http("PATCH", stagedPath("receivers", receiver),
                                     receiverPatch(oneLeg(QStringLiteral("239.10.7.8"), port)));
        ASSERT_EQ(200, edge.status) << edge.body.toStdString();
        EXPECT_EQ(portText(port), registerValue(world, kRxVideo1DestPort));
    }
    // The receiver's next registration shows what the refused ones left: nothing of theirs.
    ASSERT_TRUE(serveUntil([&] { return receiverPosted(afterTable, QByteArray()); }, kEventMs));
    EXPECT_TRUE(refusedByRegistry.isEmpty()) << refusedByRegistry.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QStringLiteral("/true"), subscriptionOf(receiver));
    const QByteArray uuidSender = sender.toUtf8();
    const HttpAnswer subscribed = http(
        "PATCH", stagedPath("receivers", receiver),
        R"({"sender_id":")" + uuidSender + R"(","master_enable":true,"transport_file":{"type":"application/sdp",)"
        R"("data":"v=0\no=- 1 1 IN IP4 10.0.0.5\ns=x\nt=0 0\nm=video 5010 RTP/AVP 96\nc=IN IP4 239.10.7.9/64\n)"
        R"(a=source-filter: incl IN IP4 239.10.7.9 10.20.0.5\na=rtpmap:96 raw/90000\n"},)" + immediate + "}");
    ASSERT_EQ(200, subscribed.status) << subscribed.body.toStdString();
    const QJsonObject leg = activeLeg(receiver);
    EXPECT_EQ(QStringLiteral("10.20.0.5"), leg.value(QStringLiteral("source_ip")).toString());
    EXPECT_EQ(registerText(QStringLiteral("239.10.7.9")), registerValue(world, kRxVideo1DestIp));
    EXPECT_EQ(portText(5010), registerValue(world, kRxVideo1DestPort));
    const int beforeTx = registry->requests().size();
    const HttpAnswer txEdge = http("PATCH", stagedPath("senders", sender),
                                   R"({"transport_params":[{"source_ip":")" + cardAddress.toUtf8() +
                                       R"(","destination_port":50000}],)" + immediate + "}");
    ASSERT_EQ(200, txEdge.status) << txEdge.body.toStdString();
    EXPECT_EQ(portText(50000), bankedValue(world, kTxVideo1DestPort));
    const auto senderPosted = [&] {
        const QList<FakeRegistry::Request> requests = registry->requests();
        for (int i = beforeTx; i < requests.size(); ++i)
            if (requests[i].status != 0 && requests[i].body.contains(R"("type":"sender")") &&
                requests[i].body.contains(uuidSender))
                return true;
        return false;
    };
    ASSERT_TRUE(serveUntil([&] { return receiverPosted(afterTable, R"("sender_id":")" + uuidSender + '"') &&
                                        senderPosted(); },
                           kEventMs))
        << registry->lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(refusedByRegistry.isEmpty()) << refusedByRegistry.join(QLatin1Char('\n')).toStdString();
}

TEST_F(BridgeE2E, AnOutsideDestinationChangeReRegistersOnlyThatSender)
{
    NodeWorld world;
    world.setSetting(QStringLiteral("debugLog"), true);
    useFixedRegistry(world);
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    ASSERT_TRUE(serveUntil([&]() { return resourcePosts() >= kResourceCount; }, kStartMs));
    const QString sender = idByLabel("senders", QStringLiteral("TxVideo1"));
    ASSERT_FALSE(sender.isEmpty());
    const int posted = postsOf(sender);
    const int mark = node.lineCount();
    const int before = registry->requests().size();
    ASSERT_FALSE(world.simCtl({QStringLiteral("poke-bank"), QStringLiteral("0"), kTxVideo1DestIp, QStringLiteral("0"),
                               QStringLiteral("0xef0a0707")})
                     .isNull());
    ASSERT_TRUE(node.waitForLine(QStringLiteral("Video params changed"), kEventMs, mark)) << node.log().toStdString();
    ASSERT_TRUE(serveUntil([&]() { return postsOf(sender) > posted; }, kEventMs)) << node.log().toStdString();
    // Until the next heartbeat nothing else is registered again.
    const int heartbeats = registry->lines().filter(QStringLiteral("/health/")).size();
    ASSERT_TRUE(serveUntil([&]() { return registry->lines().filter(QStringLiteral("/health/")).size() > heartbeats; },
                           kEventMs));
    for (int i = before; i < registry->requests().size(); ++i) {
        const FakeRegistry::Request& r = registry->requests()[i];
        if (r.path.endsWith(QLatin1String("/resource"))) {
            EXPECT_TRUE(r.body.contains(sender.toUtf8())) << r.body.toStdString();
        }
    }
    // The sender's SDP follows the card.
    const HttpAnswer sdp = http("GET", "/sdp/" + sender.toUtf8());
    EXPECT_TRUE(sdp.body.contains("239.10.7.7")) << sdp.body.toStdString();
}

// A bulk body of `count` entries for `id`, each a new destination port activated at once.
QByteArray bulkOf(const QString& id, int count)
{
    QByteArray body = "[";
    for (int i = 0; i < count; ++i) {
        body += QStringLiteral(R"(%1{"id":"%2","params":{"transport_params":[{"destination_port":%3}],)"
                               R"("activation":{"mode":"activate_immediate"}}})")
                    .arg(i ? QStringLiteral(",") : QString(), id)
                    .arg(6000 + i % 1000)
                    .toUtf8();
    }
    return body + "]";
}

// Regression: 20,000 receiver entries in one POST were applied one card write after another
// for over half a minute.
TEST_F(BridgeE2E, BulkOfMoreEntriesThanReceiversIsRefusedAndChangesNothing)
{
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    const QString receiver = idByLabel("receivers", QStringLiteral("RxVideo1"));
    ASSERT_FALSE(receiver.isEmpty());
    const QByteArray active = "/x-nmos/connection/v1.1/single/receivers/" + receiver.toUtf8() + "/active";
    const HttpAnswer before = http("GET", active);
    // Far over, yet within the largest body a client may send.
    const HttpAnswer r = http("POST", "/x-nmos/connection/v1.1/bulk/receivers", bulkOf(receiver, 200));
    EXPECT_EQ(400, r.status) << r.body.left(300).toStdString();
    EXPECT_EQ(QStringLiteral("body: 200 entries, more than the 12 receivers of this node"),
              jsonObject(r).value(QStringLiteral("debug")).toString());
    EXPECT_EQ(before.body, http("GET", active).body);
    // At the bound it is taken.
    const HttpAnswer twelve = http("POST", "/x-nmos/connection/v1.1/bulk/receivers", bulkOf(receiver, 12));
    EXPECT_EQ(200, twelve.status) << twelve.body.left(300).toStdString();
    EXPECT_EQ(12, jsonArray(twelve).size());
}

// Regression: the heartbeat waited for the node's thread, which wrote the card for the whole of
// a request: the registry heard nothing for as long as the request took.
TEST_F(BridgeE2E, HeartbeatsKeepComingWhileABulkRequestWritesASlowCard)
{
    NodeWorld world;
    useFixedRegistry(world);
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    const auto heartbeats = [&] { return registry->lines().filter(QStringLiteral("/health/")).size(); };
    ASSERT_TRUE(serveUntil([&] { return heartbeats() >= 1; }, kStartMs)) << registry->lines().join('\n').toStdString();
    const QString sender = idByLabel("senders", QStringLiteral("TxVideo1"));
    ASSERT_FALSE(sender.isEmpty());
    // Its transmit block stays busy: each write waits out the halt, about a second.
    ASSERT_FALSE(world.simCtl({QStringLiteral("fault"), QStringLiteral("0"), QStringLiteral("tx-busy"),
                               QStringLiteral("0x84000")})
                     .isNull());
    const int beatsBefore = heartbeats();
    std::atomic<bool> done{false};
    HttpAnswer answer;
    QElapsedTimer took;
    took.start();
    std::thread client([&] {
        answer = http("POST", "/x-nmos/connection/v1.1/bulk/senders", bulkOf(sender, 5));
        done = true;
    });
    // This thread serves the stub registry meanwhile.
    const bool ended = serveUntil([&] { return done.load(); }, kEventMs);
    client.join();
    const qint64 tookMs = took.elapsed();
    ASSERT_TRUE(ended);
    ASSERT_EQ(200, answer.status) << answer.body.left(300).toStdString();
    ASSERT_GE(tookMs, 10000) << "the card was not slow: nothing shown " << tookMs;
    // One heartbeat per 5 s while the request ran, less the first and last period.
    EXPECT_GE(heartbeats() - beatsBefore, int(tookMs / 5000) - 1) << registry->lines().join('\n').toStdString();
    EXPECT_TRUE(registry->overlaps().isEmpty()) << registry->overlaps().join('\n').toStdString();
}

struct RefusedWriteCase {
    const char* name;
    bool sender;
    const char* refused;  // the register, as the error line names it
    const char* call;
};

const RefusedWriteCase kRefusedWrites[] = {
    // Video receiver 1's filter on link 1: its destination port, its enable.
    {"receive_filter_port", false, "0x84405", "WriteReceiveStream"},
    // The filter's control register, written with the stream while the receiver's links are off.
    {"receive_filter_enable", false, "0x84400", "WriteReceiveStream"},
    // Video sender 1: link 1's destination port in its network block.
    {"transmit_block_port", true, "0x8402f", "WriteTransmitStream"},
};

class BridgeRefusedWrites : public BridgeE2E, public ::testing::WithParamInterface<RefusedWriteCase> {};

// Regression: with the card refusing a register's writes, a PATCH was answered 200, logged
// nothing, and /active kept the values the card never took.
TEST_P(BridgeRefusedWrites, IsAnErrorLineA500AndActiveStaysWithTheCard)
{
    const RefusedWriteCase& c = GetParam();
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    const QString id = idByLabel(c.sender ? "senders" : "receivers",
                                 c.sender ? QStringLiteral("TxVideo1") : QStringLiteral("RxVideo1"));
    ASSERT_FALSE(id.isEmpty());
    const QByteArray path = stagedPath(c.sender ? "senders" : "receivers", id);
    if (!c.sender) {
        ASSERT_EQ(200, http("PATCH", path, receiverPatch(oneLeg(QStringLiteral("239.10.4.4"), 5555))).status);
    }
    ASSERT_FALSE(world.simCtl({QStringLiteral("fault"), QStringLiteral("0"), QStringLiteral("fail-write"),
                               QString::fromLatin1(c.refused)})
                     .isNull());
    const int mark = node.lineCount();
    const HttpAnswer patch = http("PATCH", path,
                                  c.sender ? senderPatch(QStringLiteral("239.10.9.9"), 7777)
                                           : receiverPatch(oneLeg(QStringLiteral("239.10.5.5"), 7777)));
    ASSERT_EQ(500, patch.status) << patch.body.toStdString();
    EXPECT_TRUE(node.waitForLine(QStringLiteral("Error: card 1 video %1 1: %2 failed: the card refused it (error 44): "
                                                "register %3 not written")
                                     .arg(c.sender ? QLatin1String("sender") : QLatin1String("receiver"),
                                          QLatin1String(c.call), QLatin1String(c.refused)),
                                 kEventMs, mark))
        << node.log().toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(patch.body).object().value(QStringLiteral("debug")).toString().contains(
        QLatin1String(c.refused)))
        << patch.body.toStdString();

    // /active shows what the card holds, right after and at every poll.
    const QByteArray activePath = "/x-nmos/connection/v1.1/single/" + QByteArray(c.sender ? "senders/" : "receivers/") +
                                  id.toUtf8() + "/active";
    QString seen, card;
    const auto agrees = [&]() {
        const QJsonObject leg = jsonObject(http("GET", activePath))
                                    .value(QStringLiteral("transport_params"))
                                    .toArray()
                                    .at(0)
                                    .toObject();
        const QString address = leg.value(c.sender ? QStringLiteral("destination_ip") : QStringLiteral("multicast_ip")).toString();
        seen = registerText(address) + QLatin1Char(' ') + portText(leg.value(QStringLiteral("destination_port")).toInt());
        card = c.sender ? bankedValue(world, kTxVideo1DestIp) + QLatin1Char(' ') + bankedValue(world, kTxVideo1DestPort)
                        : registerValue(world, kRxVideo1DestIp) + QLatin1Char(' ') + registerValue(world, kRxVideo1DestPort);
        // rtp_enabled is recorded, not the card's: only the address and port are compared.
        return seen == card;
    };
    EXPECT_TRUE(serveUntil(agrees, kEventMs)) << "active " << seen.toStdString() << ", card " << card.toStdString();
    // The refused port never reached the card.
    if (QLatin1String(c.call) != QLatin1String("WriteReceiveEnable")) {
        EXPECT_FALSE(card.contains(portText(7777))) << card.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(E2E, BridgeRefusedWrites, ::testing::ValuesIn(kRefusedWrites),
                         [](const auto& p) { return std::string(p.param.name); });

// Start-ups that give up: one case without a card (300 s of scanning), one whose card never
// gets ready (120 s), and one whose configuration read does not come back once it is ready (the
// same 120 s). Minutes each: label "slow".
struct GiveUpCase {
    const char* name;
    bool withCard;
    const char* message;
    qint64 budgetMs;
    // Set while the card gets ready: the configuration read's encoder select does not come back.
    bool configurationHangs;
};

const GiveUpCase kGiveUpCases[] = {
    {"no_card", false, "No OvraIP or EvIP found, exiting", 300000, false},
    {"never_ready", true, "Timed out waiting for device ready, exiting", 120000, false},
    {"configuration_never_read", true, "Timed out waiting for device ready, exiting", 120000, true},
};

class BridgeGivesUp : public BridgeE2E, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(BridgeGivesUp, LogsTheReasonAndEndsWithCodeOne)
{
    const GiveUpCase& c = GetParam();
    NodeWorld world(QStringLiteral("0x10646706"), c.configurationHangs ? 3000 : 24 * 3600 * 1000);
    QProcessEnvironment env = world.environment();
    if (!c.withCard)
        env.remove(QStringLiteral("VYX_QRX4_SIM_CONFIG"));
    QElapsedTimer clock;
    clock.start();
    NodeProcess node(world);
    node.start(QStringList(), env);
    if (c.configurationHangs) {
        int waiting = -1;
        ASSERT_TRUE(node.waitForLine(QStringLiteral("Waiting for device ready ..."), kStartMs, 0, &waiting))
            << node.log().toStdString();
        ASSERT_FALSE(world.simCtl({QStringLiteral("fault"), QStringLiteral("0"), QStringLiteral("hang-write"),
                                   QStringLiteral("0x80016"), QStringLiteral("600000")})
                         .isNull());
        ASSERT_TRUE(node.waitForLine(QStringLiteral("ready"), kStartMs, waiting + 1)) << node.log().toStdString();
    }
    int code = -1;
    ASSERT_TRUE(node.waitForExit(int(c.budgetMs) + 60000, &code)) << node.log().toStdString();
    EXPECT_EQ(1, code);
    EXPECT_GE(clock.elapsed(), c.budgetMs);
    EXPECT_GE(node.find(QString::fromLatin1(c.message)), 0) << node.log().toStdString();
}

// Clients that PUT a target naming `href` to the receivers, each again and again until stopped.
class TargetFlood {
public:
    TargetFlood(int clients, const QStringList& receivers, const QString& href)
    {
        for (int i = 0; i < clients; ++i) {
            const QByteArray path = "/x-nmos/node/v1.3/receivers/" + receivers[i % receivers.size()].toUtf8() + "/target";
            const QByteArray body = compact(QJsonObject{{QStringLiteral("id"), QStringLiteral("0b3f8c8e-6a49-4d0c-a9c4-0123456789ab")},
                                                        {QStringLiteral("manifest_href"), href}});
            clientThreads.emplace_back([this, path, body] {
                while (!stopping) {
                    if (http("PUT", path, body).status == 202)
                        ++answered;
                }
            });
        }
    }
    ~TargetFlood() { stop(); }
    void stop()
    {
        stopping = true;
        for (std::thread& t : clientThreads)
            t.join();
        clientThreads.clear();
    }
    std::atomic<int> answered{0};

private:
    std::atomic<bool> stopping{false};
    std::vector<std::thread> clientThreads;
};

int entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
}

QStringList receiversBut(const QString& kept)
{
    QStringList ids;
    for (const QJsonValue& v : QJsonDocument::fromJson(http("GET", "/x-nmos/node/v1.3/receivers").body).array()) {
        const QString id = v.toObject().value(QStringLiteral("id")).toString();
        if (id != kept)
            ids << id;
    }
    return ids;
}

// Regression: every target's fetch ran a nested event loop on the node's thread with a network
// stack of its own: with a silent manifest server they stacked up, a PATCH waited tens of seconds,
// and past a few hundred clients the process ran out of descriptors and died. Each open
// connection also held a thread of the HTTP server: a flood took the process past a thousand.
TEST_F(BridgeE2E, ATargetFloodLeavesOtherRequestsServedAndTheProcessBounded)
{
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    LoopbackHttpServer silent(std::string(), true);
    ASSERT_TRUE(silent.start());
    const QString probe = idByLabel("receivers", QStringLiteral("RxVideo2"));
    ASSERT_FALSE(probe.isEmpty());
    const QString proc = QStringLiteral("/proc/%1/").arg(node.pid());
    const int clients = 300;
    TargetFlood flood(clients, receiversBut(probe), QStringLiteral("http://127.0.0.1:%1/sdp").arg(silent.port()));
    ASSERT_TRUE(serveUntil([&]() { return flood.answered >= 2 * clients; }, kEventMs)) << flood.answered;
    QElapsedTimer during;
    during.start();
    int probes = 0;
    int port = 5000;
    // Past the deadline of the first fetches, so that some end while others start.
    while (during.elapsed() < 8000) {
        QElapsedTimer t;
        t.start();
        const HttpAnswer a = http("PATCH", "/x-nmos/connection/v1.1/single/receivers/" + probe.toUtf8() + "/staged",
                                  compact(QJsonObject{{QStringLiteral("transport_params"),
                                                       QJsonArray{QJsonObject{{QStringLiteral("destination_port"), ++port}}}},
                                                      {QStringLiteral("activation"),
                                                       QJsonObject{{QStringLiteral("mode"), QStringLiteral("activate_immediate")}}}}));
        const qint64 ms = t.elapsed();
        ++probes;
        ASSERT_EQ(200, a.status) << "probe " << probes;
        EXPECT_LT(ms, 1000) << "probe " << probes;
        // Two per connection, the reserve of the rest of the process.
        EXPECT_LT(entriesOf(proc + QStringLiteral("fd")), 2 * clients + 256);
        const int threads = threadsOf(node.pid());
        EXPECT_GT(threads, 0);
        EXPECT_LT(threads, 64) << "probe " << probes;
    }
    flood.stop();
    EXPECT_GT(flood.answered, 2 * clients);
    EXPECT_TRUE(node.running());
    const QJsonObject leg = jsonObject(http("GET", "/x-nmos/connection/v1.1/single/receivers/" + probe.toUtf8() + "/active"))
                                .value(QStringLiteral("transport_params")).toArray().at(0).toObject();
    EXPECT_EQ(QJsonValue(port), leg.value(QStringLiteral("destination_port")));
}

// SIGTERM while `clients` send targets naming a manifest server that never answers: the
// program ends within 5 s with code 0.
void terminateDuringAFlood(NodeProcess& node, int clients, const QStringList& receivers)
{
    LoopbackHttpServer silent(std::string(), true);
    ASSERT_TRUE(silent.start());
    TargetFlood flood(clients, receivers, QStringLiteral("http://127.0.0.1:%1/sdp").arg(silent.port()));
    ASSERT_TRUE(serveUntil([&]() { return flood.answered >= 2 * clients; }, kEventMs)) << flood.answered;
    QElapsedTimer t;
    t.start();
    node.terminate();
    int code = -1;
    EXPECT_TRUE(node.waitForExit(5000, &code)) << t.elapsed() << " ms\n" << node.log().toStdString();
    EXPECT_EQ(0, code) << node.log().right(3000).toStdString();
    flood.stop();
}

// Regression: SIGTERM during a flood of targets was ignored for many seconds, or the program
// crashed on its way out.
TEST_F(BridgeE2E, TerminateDuringATargetFloodEndsWithinFiveSecondsWithCodeZero)
{
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        NodeWorld world;
        NodeProcess node(world);
        node.start();
        ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
        terminateDuringAFlood(node, 50, receiversBut(QString()));
    }
}

// Video receiver 1 of a started node, whose card write of its filter's destination port
// (link 1) does not come back once armed.
struct HungReceiverWrite {
    QString receiver;
    const QStringList peek = {QStringLiteral("peek"), QStringLiteral("0"), QStringLiteral("0x84405")};
    QByteArray before;

    bool arm(NodeWorld& world)
    {
        receiver = idByLabel("receivers", QStringLiteral("RxVideo1"));
        before = world.simCtl(peek);
        return !receiver.isEmpty() &&
               !world.simCtl({QStringLiteral("fault"), QStringLiteral("0"), QStringLiteral("hang-write"),
                              QStringLiteral("0x84405"), QStringLiteral("600000")})
                    .isNull();
    }
    // An immediate activation of the receiver: its status.
    int patch() const
    {
        const QByteArray body = compact(QJsonObject{
            {QStringLiteral("transport_params"), QJsonArray{QJsonObject{{QStringLiteral("destination_port"), 7777}}}},
            {QStringLiteral("activation"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("activate_immediate")}}}});
        return http("PATCH", "/x-nmos/connection/v1.1/single/receivers/" + receiver.toUtf8() + "/staged", body).status;
    }
    // The write that does not come back has begun.
    bool underWay(NodeWorld& world) const
    {
        return serveUntil([&] { return world.simCtl(peek) != before; }, kEventMs);
    }
};

// Regression: the node's thread wrote the card for every activation, and the stop waited for
// it: with a card write that did not come back, SIGTERM was never carried out.
TEST_F(BridgeE2E, TerminateWhileACardWriteDoesNotComeBackEndsWithinFiveSecondsWithCodeZero)
{
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    HungReceiverWrite hung;
    ASSERT_TRUE(hung.arm(world));
    // Two activations of the card: one in its write, one behind it; targets beside them.
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    std::thread inWrite([&] { first = hung.patch(); });
    ASSERT_TRUE(hung.underWay(world)) << node.log().toStdString();
    std::thread behind([&] { second = hung.patch(); });
    terminateDuringAFlood(node, 20, receiversBut(hung.receiver));
    inWrite.join();
    behind.join();
    // Neither is answered as taken: the card never said so.
    EXPECT_NE(200, first.load());
    EXPECT_NE(200, second.load());
    EXPECT_TRUE(sharedBlocksLeft(world).isEmpty()) << sharedBlocksLeft(world).join(QLatin1Char(' ')).toStdString();
}

// Regression: a kill while the card held a receiver's SDP write left the card on the new
// stream and the stored file, shown in /active at every later start, on the old one.
TEST_F(BridgeE2E, AKillDuringAReceiversSdpWriteLeavesActiveAsTheCardAndNoTemporaryFile)
{
    const auto sdp = [](const char* group, int port) {
        return QStringLiteral("v=0\no=- 7 7 IN IP4 192.168.10.50\ns=cam\nt=0 0\nm=video %2 RTP/AVP 98\n"
                              "c=IN IP4 %1/64\na=rtpmap:98 raw/90000\n")
            .arg(QLatin1String(group))
            .arg(port);
    };
    const auto fileBody = [](const QString& text) {
        return receiverPatch({{QStringLiteral("transport_file"),
                               QJsonObject{{QStringLiteral("type"), QStringLiteral("application/sdp")},
                                           {QStringLiteral("data"), text}}}});
    };
    NodeWorld world;
    HungReceiverWrite hung;
    {
        NodeProcess node(world);
        node.start();
        ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
        hung.receiver = idByLabel("receivers", QStringLiteral("RxVideo1"));
        ASSERT_EQ(200, http("PATCH", stagedPath("receivers", hung.receiver), fileBody(sdp("239.40.1.1", 5200))).status);
        hung.before = world.simCtl(hung.peek);
        ASSERT_FALSE(world.simCtl({QStringLiteral("fault"), QStringLiteral("0"), QStringLiteral("hang-write"),
                                   QStringLiteral("0x84405"), QStringLiteral("4000")})
                         .isNull());
        std::thread inWrite([&] {
            (void)http("PATCH", stagedPath("receivers", hung.receiver), fileBody(sdp("239.40.2.2", 5300)));
        });
        const bool underWay = hung.underWay(world);
        ASSERT_NO_FATAL_FAILURE(endNode(node, true));
        inWrite.join();
        ASSERT_TRUE(underWay) << node.log().toStdString();
    }
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        NodeProcess again(world);
        again.start();
        ASSERT_TRUE(again.waitForNode(kStartMs)) << again.log().toStdString();
        const QJsonObject active = jsonObject(
            http("GET", "/x-nmos/connection/v1.1/single/receivers/" + hung.receiver.toUtf8() + "/active"));
        const QJsonObject leg = active.value(QStringLiteral("transport_params")).toArray().at(0).toObject();
        const QString ip = leg.value(QStringLiteral("multicast_ip")).toString();
        const int port = leg.value(QStringLiteral("destination_port")).toInt();
        EXPECT_EQ(registerText(ip), registerValue(world, kRxVideo1DestIp)) << compact(active).toStdString();
        EXPECT_EQ(portText(port), registerValue(world, kRxVideo1DestPort));
        const QString file = active.value(QStringLiteral("transport_file")).toObject().value(QStringLiteral("data")).toString();
        if (!file.isEmpty()) {
            EXPECT_TRUE(file.contains(QStringLiteral("c=IN IP4 %1/").arg(ip))) << file.toStdString();
            EXPECT_TRUE(file.contains(QStringLiteral("m=video %1 ").arg(port))) << file.toStdString();
        }
        EXPECT_EQ(QStringList(), QDir(world.userStore()).entryList({QStringLiteral("rxvideo1_1.sdp.*")}, QDir::Files));
        ASSERT_NO_FATAL_FAILURE(endNode(again, false));
    }
}

// Regression: all cards share one settings database, and activations of different cards at the
// same moment failed each other's store writes (500 "the store refused"), as did the starts.
TEST_F(BridgeE2E, ActivationsOfFourCardsAtOnceNeverFailForTheStore)
{
    NodeWorld world;
    ASSERT_TRUE(world.ok());
    {
        QFile config(world.configPath());
        ASSERT_TRUE(config.open(QIODevice::ReadOnly));
        QJsonObject sim = QJsonDocument::fromJson(config.readAll()).object();
        config.close();
        QJsonArray cards = sim.value(QStringLiteral("cards")).toArray();
        for (int k = 1; k < 4; ++k) {
            QJsonObject card = cards[0].toObject();
            card[QStringLiteral("serial")] = QStringLiteral("1A23456%1").arg(k);
            card[QStringLiteral("instanceId")] = card.value(QStringLiteral("instanceId")).toString() + QString::number(k);
            cards.append(card);
        }
        sim[QStringLiteral("cards")] = cards;
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(QJsonDocument(sim).toJson());
    }
    for (int start = 0; start < 4; ++start) {
        SCOPED_TRACE(start);
        NodeProcess node(world);
        node.start();
        ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
        ASSERT_GE(node.find(QStringLiteral("Found 4 device(s)")), 0) << node.log().toStdString();
        QStringList receivers;
        for (const QJsonValue& v : jsonArray(http("GET", "/x-nmos/node/v1.3/receivers/")))
            receivers << v.toObject().value(QStringLiteral("id")).toString();
        // Twelve receivers a card: six activations of each, all at once, 288 over the four cards.
        ASSERT_EQ(48, receivers.size());
        const int rounds = 6;
        std::vector<std::thread> clients;
        std::vector<int> statuses(size_t(receivers.size()) * rounds, 0);
        for (int r = 0; r < receivers.size(); ++r) {
            clients.emplace_back([&, r] {
                for (int round = 0; round < rounds; ++round) {
                    const QString ip = QStringLiteral("239.77.%1.%2").arg(start * rounds + round).arg(r + 1);
                    statuses[size_t(r * rounds + round)] =
                        http("PATCH", stagedPath("receivers", receivers[r]), receiverPatch(oneLeg(ip, 6000 + r))).status;
                }
            });
        }
        for (std::thread& client : clients)
            client.join();
        EXPECT_EQ(std::vector<int>(statuses.size(), 200), statuses) << node.log().toStdString();
        EXPECT_LT(node.find(QStringLiteral("the store refused")), 0) << node.log().toStdString();
        ASSERT_NO_FATAL_FAILURE(endNode(node, false));
    }
}

// Regression: the program's end joined the microcontroller's thread, which a write of its FIFO
// that did not come back (the LLDP neighbours query of every poll) held for good.
TEST_F(BridgeE2E, TerminateWhileAMicrocontrollerWriteDoesNotComeBackEndsWithinFiveSecondsWithCodeZero)
{
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    ASSERT_FALSE(world.simCtl({QStringLiteral("fault"), QStringLiteral("0"), QStringLiteral("hang-write"),
                               QStringLiteral("0x41C00"), QStringLiteral("600000")})
                     .isNull());
    // A query writes the FIFO word by word: its writes stop at the first, which hangs. The
    // card's own thread polls on meanwhile.
    ASSERT_TRUE(serveUntil([&] { return lateRequests(world) == 1; }, kEventMs))
        << world.simCtl({QStringLiteral("log"), QStringLiteral("0"), QStringLiteral("40")}).toStdString();
    expectSigtermEndsIt(node, world);
}

// Regression: the poll and the start-up called the card on the node's thread: a call there that
// did not come back (the encoder select that every transmit stream read writes, the link state
// read) held the node, its staging PATCHes were answered 500 after 5 s, and SIGTERM was never
// carried out.
TEST_F(BridgeE2E, TerminateWhileACallOfThePollOrTheStartDoesNotComeBackEndsWithinFiveSecondsWithCodeZero)
{
    const struct {
        const char* name;
        const char* fault;
        const char* reg;
        bool atStart;
    } cases[] = {
        {"poll_encoder_select", "hang-write", "0x80016", false},
        {"poll_link_state", "hang-read", "0x4001A", false},
        {"start_encoder_select", "hang-write", "0x80016", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // At the start, the card is slow to be ready: the fault comes while the program waits.
        NodeWorld world(QStringLiteral("0x10646706"), c.atStart ? 3000 : 200);
        NodeProcess node(world);
        const QStringList fault = {QStringLiteral("fault"), QStringLiteral("0"), QLatin1String(c.fault),
                                   QLatin1String(c.reg), QStringLiteral("600000")};
        node.start();
        if (c.atStart) {
            ASSERT_TRUE(node.waitForLine(QStringLiteral("Waiting for device ready ..."), kStartMs))
                << node.log().toStdString();
        } else {
            ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
        }
        ASSERT_FALSE(world.simCtl(fault).isNull());
        // Only a request of the faulted register is held.
        ASSERT_TRUE(serveUntil([&] { return lateRequests(world) == 1; }, kEventMs))
            << world.simCtl({QStringLiteral("log"), QStringLiteral("0"), QStringLiteral("40")}).toStdString();
        if (!c.atStart) {
            // Staged on the node's thread, while the card's poll waits for its answer.
            const QString receiver = idByLabel("receivers", QStringLiteral("RxVideo2"));
            const HttpAnswer staged =
                http("PATCH", "/x-nmos/connection/v1.1/single/receivers/" + receiver.toUtf8() + "/staged",
                     compact(QJsonObject{{QStringLiteral("master_enable"), true}}));
            EXPECT_EQ(200, staged.status) << staged.body.toStdString();
        }
        expectSigtermEndsIt(node, world);
    }
}

// Regression: a PATCH waits for its card's answer in its request worker; with a card write
// that did not come back, a few dozen such PATCHes held every worker, and the node answered
// nobody else until their bounds ran out.
TEST_F(BridgeE2E, PatchesWaitingForACardThatDoesNotAnswerLeaveTheOthersServed)
{
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    HungReceiverWrite hung;
    ASSERT_TRUE(hung.arm(world));
    std::vector<std::thread> waiting;
    std::atomic<int> answered{0};
    std::atomic<int> taken{0};
    const auto waitOne = [&] {
        taken += hung.patch() == 200;
        ++answered;
    };
    waiting.emplace_back(waitOne);
    ASSERT_TRUE(hung.underWay(world)) << node.log().toStdString();
    // Far more than the HTTP server has workers, each within its 5 s bound.
    const int clients = 60;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(node.pid());
    const int open = entriesOf(fds);
    for (int i = 1; i < clients; ++i)
        waiting.emplace_back(waitOne);
    ASSERT_TRUE(serveUntil([&] { return entriesOf(fds) >= open + clients - 1; }, kEventMs));
    for (int probe = 0; probe < 5; ++probe) {
        SCOPED_TRACE(probe);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(200, http("GET", "/x-nmos/node/v1.3/self").status);
        EXPECT_LT(t.elapsed(), 1000);
    }
    for (std::thread& w : waiting)
        w.join();
    // None is answered as taken: the card never said so.
    EXPECT_EQ(clients, answered.load());
    EXPECT_EQ(0, taken.load());
}

// Regression: a manifest that came 3 s late was applied over a PATCH made meanwhile: /active
// showed the PATCH, the card the manifest and the subscription the target's sender. A scheduled
// PATCH was overwritten by it and never ran.
TEST_F(BridgeE2E, ALaterPatchOfTheReceiverWinsOverItsTargetsManifest)
{
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    const QString receiver = idByLabel("receivers", QStringLiteral("RxVideo1"));
    ASSERT_FALSE(receiver.isEmpty());
    const QByteArray activePath = "/x-nmos/connection/v1.1/single/receivers/" + receiver.toUtf8() + "/active";
    const struct {
        const char* name;
        QJsonObject activation;
        int status;
        const char* group;
        int port;
    } cases[] = {
        {"immediate", QJsonObject{{QStringLiteral("mode"), QStringLiteral("activate_immediate")}}, 200, "239.1.2.3", 5100},
        {"scheduled",
         QJsonObject{{QStringLiteral("mode"), QStringLiteral("activate_scheduled_relative")},
                     {QStringLiteral("requested_time"), QStringLiteral("3:0")}},
         202, "239.1.2.4", 5102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer late(LoopbackHttpServer::answerWith("200 OK",
                                                               "v=0\no=- 1 1 IN IP4 192.168.10.40\ns=peer\nt=0 0\n"
                                                               "m=video 7777 RTP/AVP 96\nc=IN IP4 239.50.0.78/64\n"),
                                true);
        ASSERT_TRUE(late.start());
        const QString senderId = QStringLiteral("0b3f8c8e-6a49-4d0c-a9c4-0123456789ab");
        const QByteArray target = compact(QJsonObject{
            {QStringLiteral("id"), senderId},
            {QStringLiteral("manifest_href"), QStringLiteral("http://127.0.0.1:%1/sdp").arg(late.port())}});
        // A client of its own: the answer must not wait for the manifest.
        std::atomic<int> putStatus{0};
        std::thread put([&] { putStatus = http("PUT", "/x-nmos/node/v1.3/receivers/" + receiver.toUtf8() + "/target", target).status; });
        ASSERT_TRUE(serveUntil([&]() { return late.connections() == 1; }, kEventMs));
        const HttpAnswer patched =
            http("PATCH", "/x-nmos/connection/v1.1/single/receivers/" + receiver.toUtf8() + "/staged",
                 compact(QJsonObject{{QStringLiteral("transport_params"),
                                      QJsonArray{QJsonObject{{QStringLiteral("multicast_ip"), QLatin1String(c.group)},
                                                             {QStringLiteral("destination_port"), c.port}}}},
                                     {QStringLiteral("activation"), c.activation}}));
        ASSERT_EQ(c.status, patched.status) << patched.body.toStdString();
        // The fetch goes with the PATCH, not at its own deadline; the manifest comes late anyway.
        EXPECT_TRUE(late.waitPeerGone(3000));
        late.release();
        put.join();
        EXPECT_EQ(202, putStatus.load());
        // A scheduled one runs at its time: the activation time its answer gave.
        const QString at = jsonObject(patched)
                               .value(QStringLiteral("activation"))
                               .toObject()
                               .value(QStringLiteral("activation_time"))
                               .toString();
        ASSERT_TRUE(serveUntil([&]() { return registerValue(world, kRxVideo1DestIp) == registerText(QLatin1String(c.group)); },
                               kEventMs))
            << registerValue(world, kRxVideo1DestIp).toStdString() << "\n" << node.log().toStdString();
        const QJsonObject active = jsonObject(http("GET", activePath));
        const QJsonObject leg = active.value(QStringLiteral("transport_params")).toArray().at(0).toObject();
        EXPECT_EQ(QJsonValue(QLatin1String(c.group)), leg.value(QStringLiteral("multicast_ip")));
        EXPECT_EQ(at, active.value(QStringLiteral("activation")).toObject().value(QStringLiteral("activation_time")).toString());
        EXPECT_EQ(portText(c.port), registerValue(world, kRxVideo1DestPort));
        EXPECT_NE(senderId + QStringLiteral("/true"), subscriptionOf(receiver));
        EXPECT_EQ(-1, node.find(QStringLiteral("7777")));
    }
}

INSTANTIATE_TEST_SUITE_P(Slow, BridgeGivesUp, ::testing::ValuesIn(kGiveUpCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// Changes one member of the simulated card in the world's configuration.
void setCardMember(const NodeWorld& world, const QString& key, const QJsonValue& value)
{
    QFile file(world.configPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonArray cards = config[QStringLiteral("cards")].toArray();
    QJsonObject card = cards[0].toObject();
    if (value.isUndefined())
        card.remove(key);
    else
        card[key] = value;
    cards[0] = card;
    config[QStringLiteral("cards")] = cards;
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(config).toJson());
}

int receiverCount()
{
    const HttpAnswer a = http("GET", "/x-nmos/node/v1.3/receivers/");
    return a.status == 200 ? QJsonDocument::fromJson(a.body).array().size() : -1;
}

// Regression: with the microcontroller silent from start the node listed its receivers after
// 137 s (each sender and receiver asked it for 5 s), and SIGTERM was not taken for a minute.
TEST_F(BridgeE2E, ASilentMicrocontrollerHoldsNeitherTheStartNorTheEnd)
{
    NodeWorld world;
    setCardMember(world, QStringLiteral("mcu"), QJsonObject{{"replyDelayMs", 3600000}});
    QElapsedTimer clock;
    clock.start();
    NodeProcess node(world);
    node.start();
    // Far above the start's own seconds, far below the 27 waits of 5 s it took.
    ASSERT_TRUE(serveUntil([] { return receiverCount() == 12; }, 60000)) << node.log().toStdString();
    ASSERT_TRUE(node.waitForLine(QStringLiteral("Error: card 1: the microcontroller gave no LLDP neighbours"),
                                 kEventMs))
        << node.log().toStdString();
    node.terminate();
    int code = -1;
    ASSERT_TRUE(node.waitForExit(kEventMs, &code)) << node.log().toStdString();
    EXPECT_EQ(0, code);
}

// What stands at the name of a file read at start is read only as a regular file of a bounded
// size; anything else is an error line naming it, and the program neither waits on it nor
// grows with it. Regression: a FIFO held the program at start with SIGTERM unheard, /dev/zero
// took it to 1 GB, a wrong type or a card without links went without a word.
enum class StartFile { SimConfig, Resolver, Settings };
struct StartFileCase {
    const char* name;
    StartFile file;
    // "fifo", "zero", "big" (a regular file over the bound), or a card member to change.
    const char* kind;
    const char* line;
    // The node still comes up (the file is not the card's).
    bool nodeComesUp;
};
const StartFileCase kStartFiles[] = {
    {"sim_fifo", StartFile::SimConfig, "fifo", "refused: is a FIFO", false},
    {"sim_dev_zero", StartFile::SimConfig, "zero", "Error: simulated cards: configuration '/dev/zero' refused: "
                                                   "is a character device", false},
    {"sim_too_big", StartFile::SimConfig, "big", "refused: is over 262144 bytes", false},
    {"sim_wrong_type", StartFile::SimConfig, "readyAfterMs", "\"cards[0].readyAfterMs\" is not a whole number", false},
    {"sim_no_links", StartFile::SimConfig, "links", "\"cards[0].links\" is missing", true},
    {"resolver_fifo", StartFile::Resolver, "fifo", "refused: is a FIFO; no unicast DNS-SD from it", true},
    {"resolver_too_big", StartFile::Resolver, "big", "refused: is over 262144 bytes; no unicast DNS-SD", true},
    {"settings_fifo", StartFile::Settings, "fifo", "Error: settings file '", true},
};

class BridgeStartFiles : public BridgeE2E, public ::testing::WithParamInterface<StartFileCase> {};

TEST_P(BridgeStartFiles, AreRefusedWithALineNamingThem)
{
    const StartFileCase& c = GetParam();
    NodeWorld world;
    QProcessEnvironment env = world.environment();
    const QString path = c.file == StartFile::Settings ? world.path(QStringLiteral("config/VYX/VYXNMOS.conf"))
                                                       : world.path(QStringLiteral("startfile"));
    const QString kind = QLatin1String(c.kind);
    if (kind == QLatin1String("fifo")) {
        ASSERT_EQ(0, mkfifo(path.toLocal8Bit().constData(), 0600));
    } else if (kind == QLatin1String("big")) {
        QFile big(path);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(300 * 1024, ' '));
    } else if (kind == QLatin1String("readyAfterMs")) {
        setCardMember(world, kind, QStringLiteral("soon"));
    } else if (kind == QLatin1String("links")) {
        setCardMember(world, kind, QJsonValue(QJsonValue::Undefined));
    }
    if (c.file == StartFile::SimConfig && kind != QLatin1String("readyAfterMs") && kind != QLatin1String("links"))
        env.insert(QStringLiteral("VYX_QRX4_SIM_CONFIG"), kind == QLatin1String("zero") ? QStringLiteral("/dev/zero") : path);
    if (c.file == StartFile::Resolver)
        env.insert(QStringLiteral("VYX_RESOLV_CONF"), path);
    NodeProcess node(world);
    node.start(QStringList(), env);
    ASSERT_TRUE(node.waitForLine(QLatin1String(c.line), kStartMs)) << node.log().toStdString();
    if (c.nodeComesUp) {
        ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
        EXPECT_EQ(12, receiverCount());
    }
    node.terminate();
    int code = -1;
    ASSERT_TRUE(node.waitForExit(kEventMs, &code)) << node.log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(BridgeE2E, BridgeStartFiles, ::testing::ValuesIn(kStartFiles),
                         [](const auto& p) { return std::string(p.param.name); });


// Video receiver n's (from 1) receive filter register of link 1, at `offset` from its first.
QString rxVideoRegister(int n, int offset)
{
    return QStringLiteral("0x%1").arg(0x84400 + 0x20 * (n - 1) + offset, 0, 16);
}

QString fourStreamSdp(int third)
{
    QString sdp = QStringLiteral("v=0\no=- 1 0 IN IP4 192.168.10.40\ns=x\nt=0 0\na=group:MULTI-2SI 1 2 3 4\n");
    for (int i = 0; i < 4; ++i) {
        const QString group = QStringLiteral("239.4.%1.%2").arg(third).arg(i);
        sdp += QStringLiteral("m=video 510%1 RTP/AVP 96\nc=IN IP4 %2/64\na=rtpmap:96 raw/90000\n"
                              "a=fmtp:96 sampling=YCbCr-4:2:2; width=1920; height=1080; exactframerate=50\n")
                   .arg(i)
                   .arg(group);
    }
    return sdp;
}

QByteArray sdpPatch(const QString& sdp)
{
    return receiverPatch({{QStringLiteral("transport_file"),
                           QJsonObject{{QStringLiteral("type"), QStringLiteral("application/sdp")},
                                       {QStringLiteral("data"), sdp}}}});
}

// Regression: a four-stream SDP whose third receiver the card refused was answered 500, yet the
// first two and the fourth had taken it, on the card and in /active.
TEST_F(BridgeE2E, AMultiStreamSdpOneReceiverRefusesIsTakenByNone)
{
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    QStringList receivers;
    for (int n = 1; n <= 4; ++n)
        receivers << idByLabel("receivers", QStringLiteral("RxVideo%1").arg(n));
    ASSERT_EQ(200, servedHttp("PATCH", stagedPath("receivers", receivers[0]), sdpPatch(fourStreamSdp(4))).status);
    QStringList before;
    for (int n = 1; n <= 4; ++n)
        before << registerValue(world, rxVideoRegister(n, 3)) + QString::fromUtf8(activeOf("receivers", receivers[n - 1]));
    ASSERT_FALSE(world.simCtl({QStringLiteral("fault"), QStringLiteral("0"), QStringLiteral("fail-write"),
                               rxVideoRegister(3, 3)})
                     .isNull());
    const HttpAnswer refused = servedHttp("PATCH", stagedPath("receivers", receivers[0]), sdpPatch(fourStreamSdp(5)));
    ASSERT_FALSE(world.simCtl({QStringLiteral("fault"), QStringLiteral("0"), QStringLiteral("clear")}).isNull());
    EXPECT_EQ(500, refused.status) << refused.body.toStdString();
    EXPECT_TRUE(refused.body.contains(("receiver " + receivers[2]).toUtf8()) && refused.body.contains("0x84443"))
        << refused.body.toStdString();
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(before[n - 1].toStdString(),
                  (registerValue(world, rxVideoRegister(n, 3)) + QString::fromUtf8(activeOf("receivers", receivers[n - 1])))
                      .toStdString());
    }
    ASSERT_EQ(200, servedHttp("PATCH", stagedPath("receivers", receivers[0]), sdpPatch(fourStreamSdp(5))).status);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(registerText(QStringLiteral("239.4.5.%1").arg(n - 1)), registerValue(world, rxVideoRegister(n, 3)));
    }
}

// Regression: a receiver that took an SDP with a source filter and then transport_params with
// another source_ip showed the new source in /active while the card filtered on the old one.
TEST_F(BridgeE2E, TheCardsSourceFilterIsWhatActiveShowsAfterEachActivation)
{
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    const QString receiver = idByLabel("receivers", QStringLiteral("RxVideo1"));
    const QString withSource = QStringLiteral("v=0\no=- 1 1 IN IP4 192.168.10.40\ns=peer\nt=0 0\n"
                                              "m=video 5555 RTP/AVP 96\nc=IN IP4 239.10.4.4/64\n"
                                              "a=source-filter: incl IN IP4 239.10.4.4 192.168.10.51\n"
                                              "a=rtpmap:96 raw/90000\n");
    const auto leg = [](const QJsonValue& source) {
        return receiverPatch({{QStringLiteral("transport_params"),
                               QJsonArray{QJsonObject{{QStringLiteral("multicast_ip"), QStringLiteral("239.4.5.6")},
                                                      {QStringLiteral("source_ip"), source}}}}});
    };
    const struct {
        const char* name;
        QByteArray body;
        // The source /active and the card's filter show, "" for none.
        QString source;
    } steps[] = {
        {"sdp_with_source", sdpPatch(withSource), QStringLiteral("192.168.10.51")},
        {"leg_with_a_new_source", leg(QStringLiteral("192.168.10.77")), QStringLiteral("192.168.10.77")},
        {"leg_with_a_null_source", leg(QJsonValue::Null), QString()},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const HttpAnswer a = servedHttp("PATCH", stagedPath("receivers", receiver), step.body);
        ASSERT_EQ(200, a.status) << a.body.toStdString();
        const QJsonValue shown = activeLeg(receiver).value(QStringLiteral("source_ip"));
        const bool matches = (registerValue(world, rxVideoRegister(1, 8)).toUInt(nullptr, 16) & 0x02) != 0;
        if (step.source.isEmpty()) {
            EXPECT_TRUE(shown.isNull()) << shown.toString().toStdString();
            EXPECT_FALSE(matches);
        } else {
            EXPECT_EQ(step.source, shown.toString());
            EXPECT_TRUE(matches);
            EXPECT_EQ(registerText(step.source), registerValue(world, rxVideoRegister(1, 2)));
        }
    }
}

}  // namespace
