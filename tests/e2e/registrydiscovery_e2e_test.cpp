// Registry discovery of the program on a busy or hostile link, inside the private namespace of
// netns-avahi.sh: other hosts' instances come from avahi-publish and from mDNS responses of the
// test's own, the registry is a stub on 127.0.0.1.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "tests/e2e/mdnsannouncer.h"
#include "tests/e2e/nodeprocess.h"
#include "tests/nmos/support/fakeregistry.h"

namespace {

const int kStartMs = 180000;
const int kEventMs = 60000;
const QString kBrowseStart = QStringLiteral("starting mDNS browse for _nmos-register");

// avahi-publish -s ARGS until destroyed; started without waiting for it.
class Publisher {
public:
    explicit Publisher(const QStringList& args)
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("avahi-publish"), QStringList{QStringLiteral("-s")} + args);
    }
    ~Publisher()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
    bool waitEstablished()
    {
        return serveUntil(
            [this]() {
                out += process.readAll();
                return out.contains("Established");
            },
            kEventMs);
    }
    QByteArray output() const { return out; }
    bool isEstablished()
    {
        out += process.readAll();
        return out.contains("Established");
    }

private:
    QProcess process;
    QByteArray out;
};

// Seconds of the node's own log between the first line with `from` and the first later one
// with `to` (its rows carry whole seconds); -1 when either is missing.
qint64 loggedSecondsBetween(const NodeProcess& node, const QString& from, const QString& to)
{
    const int a = node.find(from);
    const int b = a < 0 ? -1 : node.find(to, a);
    if (b < 0)
        return -1;
    const auto stamp = [&node](int line) {
        return QDateTime::fromString(node.lines()[line].left(17), QStringLiteral("MM-dd-yy:hh:mm:ss"));
    };
    return stamp(a).secsTo(stamp(b));
}

class DiscoveryE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!enterE2ENamespace())
            GTEST_SKIP() << "runs only through tests/e2e/netns-avahi.sh (ctest -L e2e), which gives it a "
                            "private network namespace with its own avahi-daemon";
        registry = std::make_unique<FakeRegistry>([](const FakeRegistry::Request& r, int) {
            return FakeRegistry::reply(r.path.contains(QLatin1String("/health/")) ? 200 : 201);
        });
        registryPort = registry->listen();
        ASSERT_NE(0, registryPort);
        good = std::make_unique<Publisher>(QStringList{QStringLiteral("reg"), QStringLiteral("_nmos-register._tcp"),
                                                       QString::number(registryPort), QStringLiteral("api_proto=http"),
                                                       QStringLiteral("api_ver=v1.3"), QStringLiteral("pri=10")});
        ASSERT_TRUE(good->waitEstablished()) << good->output().toStdString();
    }

    int resourcePosts() const { return registry->resourcePosts(); }

    // Node registrations so far (two nodes of one host have the same id).
    int nodePosts() const
    {
        int n = 0;
        for (const FakeRegistry::Request& r : registry->requests())
            if (QJsonDocument::fromJson(r.body).object().value(QLatin1String("type")).toString() == QLatin1String("node"))
                ++n;
        return n;
    }

    QString chosenLine(int port = 0) const
    {
        return QStringLiteral("Registry changed: 127.0.0.1, port=%1").arg(port ? port : registryPort);
    }

    std::unique_ptr<FakeRegistry> registry;
    int registryPort = 0;
    std::unique_ptr<Publisher> good;
};

TEST_F(DiscoveryE2E, AFlappingInstanceHoldsTheFirstRegistrationOnlyUpToTheCap)
{
    NodeWorld world;
    world.setSetting(QStringLiteral("dnsDebug"), true);
    NodeProcess node(world);
    // Another host announces an instance and withdraws it 1 s after it is up, again and again
    // for 60 s (avahi takes about a second to establish it).
    std::unique_ptr<Publisher> flap;
    QElapsedTimer up;
    QElapsedTimer flapping;
    QElapsedTimer gone;
    QTimer flapper;
    QObject::connect(&flapper, &QTimer::timeout, [&]() {
        if (flap) {
            if (!up.isValid() && flap->isEstablished())
                up.start();
            if (up.isValid() && up.elapsed() >= 1000) {
                flap.reset();
                up.invalidate();
                gone.start();
            }
        } else if (flapping.elapsed() < 60000 && (!gone.isValid() || gone.elapsed() >= 500)) {
            flap = std::make_unique<Publisher>(QStringList{QStringLiteral("flap"), QStringLiteral("_nmos-register._tcp"),
                                                           QStringLiteral("9"), QStringLiteral("api_proto=http"),
                                                           QStringLiteral("api_ver=v1.3"), QStringLiteral("pri=250")});
        }
    });
    flapping.start();
    node.start();
    flapper.start(50);
    ASSERT_TRUE(serveUntil([&]() { return resourcePosts() >= 1; }, kStartMs)) << node.log().toStdString();
    flapper.stop();
    flap.reset();
    ASSERT_TRUE(node.waitForLine(chosenLine(), kEventMs)) << node.log().toStdString();
    // The flapping reached the node while it browsed.
    EXPECT_GE(node.log().count(QStringLiteral("mdns found registry: 127.0.0.1, port=9 pri=250")), 1)
        << node.log().toStdString();
    // On the node's clock: two windows can stretch to 16 s in all; its rows show whole seconds.
    const qint64 took = loggedSecondsBetween(node, kBrowseStart, chosenLine());
    EXPECT_GE(took, 0) << node.log().toStdString();
    EXPECT_LE(took, 17) << node.log().toStdString();
}

TEST_F(DiscoveryE2E, AThousandInstancesWithoutAddressesCostLittleAndTheRegistryIsStillChosen)
{
    MdnsAnnouncer announcer;
    ASSERT_TRUE(announcer.ok()) << announcer.errorText().toStdString();
    NodeWorld world;
    world.setSetting(QStringLiteral("dnsDebug"), true);
    NodeProcess node(world);
    // 1,000 instances in 25 packets, each host without an address record; sent again every 2 s
    // while the node browses, for the daemon's cache holds only some of them.
    const auto flood = [&announcer]() {
        for (int packet = 0; packet < 25; ++packet) {
            QList<MdnsRecord> records;
            for (int i = 0; i < 40; ++i) {
                const int n = packet * 40 + i;
                records << MdnsAnnouncer::instance(QStringLiteral("flood%1").arg(n), QStringLiteral("_nmos-register._tcp"),
                                                   8080, QStringLiteral("nohost%1").arg(n),
                                                   {QStringLiteral("api_proto=http"), QStringLiteral("api_ver=v1.3"),
                                                    QStringLiteral("pri=100")});
            }
            announcer.send(records);
        }
    };
    int maxThreads = 0;
    int maxDescriptors = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&]() {
        maxThreads = qMax(maxThreads, threadsOf(node.pid()));
        maxDescriptors = qMax(maxDescriptors, descriptorsOf(node.pid()));
    });
    QTimer flooder;
    QObject::connect(&flooder, &QTimer::timeout, flood);
    node.start();
    sampler.start(50);
    ASSERT_TRUE(node.waitForLine(kBrowseStart, kStartMs)) << node.log().toStdString();
    flood();
    flooder.start(2000);
    ASSERT_TRUE(node.waitForLine(chosenLine(), kStartMs)) << node.log().toStdString();
    EXPECT_TRUE(serveUntil([&]() { return resourcePosts() >= 1; }, kEventMs));
    flooder.stop();
    sampler.stop();
    // The flood was there to see.
    QProcess browse;
    browse.start(QStringLiteral("avahi-browse"), {QStringLiteral("-pt"), QStringLiteral("_nmos-register._tcp")});
    browse.waitForFinished(kEventMs);
    EXPECT_GE(browse.readAllStandardOutput().count("flood"), 100);
    std::fprintf(stderr, "at most %d threads and %d descriptors\n", maxThreads, maxDescriptors);
    EXPECT_LT(maxThreads, 30);
    EXPECT_LT(maxDescriptors, 100);
    EXPECT_GT(maxThreads, 0);
}

// Two nodes on one host and port: the second names no address of its own to the registry or
// on mDNS while the first serves the port, and registers and advertises once it is its own.
TEST_F(DiscoveryE2E, ASecondNodeOnTheSamePortRegistersOnlyOnceThePortIsItsOwn)
{
    const int olderPort = registry->listen();
    ASSERT_NE(0, olderPort);
    Publisher older({QStringLiteral("reg12"), QStringLiteral("_nmos-register._tcp"), QString::number(olderPort),
                     QStringLiteral("api_proto=http"), QStringLiteral("api_ver=v1.2"), QStringLiteral("pri=5")});
    ASSERT_TRUE(older.waitEstablished()) << older.output().toStdString();
    NodeWorld first;
    NodeWorld second;
    first.setSetting(QStringLiteral("dnsDebug"), true);
    second.setSetting(QStringLiteral("dnsDebug"), true);
    second.setSetting(QStringLiteral("debugLog"), true);
    second.setCardSerial(QStringLiteral("1B765432"));
    NodeProcess a(first);
    NodeProcess b(second);
    a.start();
    ASSERT_TRUE(a.waitForLine(chosenLine(olderPort), kStartMs)) << a.log().toStdString();
    ASSERT_TRUE(serveUntil([&]() { return nodePosts() == 1; }, kEventMs)) << a.log().toStdString();
    QProcessEnvironment env = second.environment();
    env.insert(QStringLiteral("VYX_SHM_NAMESPACE"), env.value(QStringLiteral("VYX_SHM_NAMESPACE")) + QStringLiteral("b"));
    b.start(QStringList(), env);
    int at = -1;
    ASSERT_TRUE(b.waitForLine(QStringLiteral("Error: web server failed to start on port 4003: "), kStartMs, 0, &at))
        << b.log().toStdString();
    // Two more tries on its own timer: long past when it would have registered.
    const QString again = QStringLiteral("web server failed to start on port 4003 again: ");
    int retry = -1;
    ASSERT_TRUE(b.waitForLine(again, kEventMs, at, &retry) && b.waitForLine(again, kEventMs, retry + 1, &retry))
        << b.log().toStdString();
    EXPECT_EQ(1, nodePosts());
    const auto advertised = [] {
        QProcess browse;
        browse.start(QStringLiteral("avahi-browse"), {QStringLiteral("-rpt"), QStringLiteral("_nmos-node._tcp")});
        browse.waitForFinished(kEventMs);
        QStringList names;
        for (const QByteArray& line : browse.readAllStandardOutput().split('\n'))
            if (line.startsWith("="))
                names << MdnsAnnouncer::unescapedName(QString::fromUtf8(line).section(QLatin1Char(';'), 3, 3));
        names.removeDuplicates();
        names.sort();
        return names;
    };
    EXPECT_EQ(QStringList({QStringLiteral("VYX_NMOS")}), advertised());
    EXPECT_EQ(-1, b.find(QStringLiteral("mdns: name VYX_NMOS is taken"))) << b.log().toStdString();

    a.terminate();
    int code = -1;
    ASSERT_TRUE(a.waitForExit(kEventMs, &code));
    EXPECT_EQ(0, code);
    ASSERT_TRUE(b.waitForLine(QStringLiteral("web server started on port 4003"), kEventMs, retry))
        << b.log().toStdString();
    ASSERT_TRUE(b.waitForLine(chosenLine(olderPort), kStartMs)) << b.log().toStdString();
    EXPECT_TRUE(serveUntil([&]() { return nodePosts() == 2; }, kEventMs)) << b.log().toStdString();
    QStringList names;
    EXPECT_TRUE(serveUntil([&]() { return (names = advertised()) == QStringList({QStringLiteral("VYX_NMOS")}); },
                           kEventMs))
        << names.join(QLatin1Char(',')).toStdString();
}

}  // namespace
