// The program end to end beside peers that never answer, inside the private namespace of
// netns-avahi.sh: what it waits for there must hold neither its requests nor its end.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/e2e/nodeprocess.h"

namespace {

const int kStartMs = 180000;
const int kEventMs = 60000;
const qint64 kPatchBoundMs = 4000;
// Only the namespace's own loopback has it.
const char kSilentDnsIp[] = "127.0.0.77";

// A DNS server that takes every question and answers none, made the resolver of the whole
// namespace (program included) by a file bound over /etc/resolv.conf: each lookup then waits
// out the resolver's time-outs, a minute here.
class SilentDns {
public:
    explicit SilentDns(const QString& file)
    {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(53);
        ::inet_pton(AF_INET, kSilentDnsIp, &a.sin_addr);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return;
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return;
        out.write(QByteArray("nameserver ") + kSilentDnsIp + "\noptions timeout:30 attempts:2\n");
        out.close();
        bound = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), file,
                                                           QStringLiteral("/etc/resolv.conf")}) == 0;
    }
    ~SilentDns()
    {
        if (bound)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("/etc/resolv.conf")});
        if (fd >= 0)
            ::close(fd);
    }
    bool ok() const { return bound; }
    // A question has come (it stays unanswered).
    bool asked() const
    {
        char byte;
        return ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) >= 0;
    }

private:
    int fd = -1;
    bool bound = false;
};

// Each way the program comes to look a host name up.
struct LookupCase {
    const char* name;
    bool fixedRegistry;  // else a receiver target's manifest
};

template <typename Base>
class InNamespace : public Base {
protected:
    void SetUp() override
    {
        if (!enterE2ENamespace())
            GTEST_SKIP() << "runs only through tests/e2e/netns-avahi.sh (ctest -L e2e), which gives it a "
                            "private network and mount namespace with its own avahi-daemon";
    }
};
using PeersE2E = InNamespace<::testing::TestWithParam<LookupCase>>;
using MdnsPeerE2E = InNamespace<::testing::Test>;

// The namespace's avahi-daemon stopped (SIGSTOP) while it lives, and let go on again after.
class StoppedAvahi {
public:
    StoppedAvahi()
    {
        QFile file(QStringLiteral("/run/avahi-daemon/pid"));
        if (file.open(QIODevice::ReadOnly))
            pid = file.readAll().trimmed().toInt();
        stopped = pid > 0 && ::kill(pid, SIGSTOP) == 0;
    }
    ~StoppedAvahi()
    {
        if (stopped)
            ::kill(pid, SIGCONT);
    }
    bool ok() const { return stopped; }

private:
    int pid = 0;
    bool stopped = false;
};

// Regression: the end of the program waited for a host name lookup to come back, as long as the
// DNS server took (15 s with the usual resolver time-outs, a minute here).
TEST_P(PeersE2E, SigtermWhileAHostNameLookupWaitsOnASilentDnsServerEndsWithinFiveSeconds)
{
    const LookupCase& c = GetParam();
    NodeWorld world;
    SilentDns dns(world.path(QStringLiteral("resolv.conf")));
    ASSERT_TRUE(dns.ok());
    if (c.fixedRegistry) {
        world.setSetting(QStringLiteral("RegistryIp"), QStringLiteral("registry.vyx-e2e.test"));
        world.setSetting(QStringLiteral("RegistryPort"), 8010);
        world.setSetting(QStringLiteral("RegistryVersion"), 13);
    }
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    if (!c.fixedRegistry) {
        const QJsonArray receivers = QJsonDocument::fromJson(http("GET", "/x-nmos/node/v1.3/receivers/").body).array();
        ASSERT_FALSE(receivers.isEmpty());
        const QByteArray id = receivers.first().toObject().value(QStringLiteral("id")).toString().toUtf8();
        const HttpAnswer put =
            http("PUT", "/x-nmos/node/v1.3/receivers/" + id + "/target",
                 R"({"id":"0b3f8c8e-6a49-4d0c-a9c4-0123456789ab","manifest_href":"http://manifest.vyx-e2e.test/s.sdp"})");
        ASSERT_EQ(202, put.status) << put.body.toStdString();
    }
    ASSERT_TRUE(serveUntil([&] { return dns.asked(); }, kEventMs)) << node.log().toStdString();
    expectSigtermEndsIt(node, world);
}

INSTANTIATE_TEST_SUITE_P(E2E, PeersE2E,
                         ::testing::Values(LookupCase{"fixed_registry", true}, LookupCase{"target_manifest", false}),
                         [](const ::testing::TestParamInfo<LookupCase>& p) { return std::string(p.param.name); });

// Regression: every dns_sd call ran on the node's thread, and a daemon that does not answer holds
// one for as long as the bus waits (25 s): PATCHes waited that long, and so did SIGTERM.
TEST_F(MdnsPeerE2E, AnMdnsDaemonThatStopsAnsweringHoldsNeitherAPatchNorTheEnd)
{
    NodeWorld world;
    world.setSetting(QStringLiteral("dnsDebug"), true);
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    const QJsonArray receivers = QJsonDocument::fromJson(http("GET", "/x-nmos/node/v1.3/receivers/").body).array();
    ASSERT_FALSE(receivers.isEmpty());
    const QByteArray patch = "/x-nmos/connection/v1.1/single/receivers/" +
                             receivers.first().toObject().value(QStringLiteral("id")).toString().toUtf8() + "/staged";
    // Each cycle of the registry search begins with this browse: the next one, 15 s after the
    // first cycle, asks the stopped daemon.
    const QString browse = QStringLiteral("mdns: looking for _nmos-register._tcp");
    int first = -1;
    ASSERT_TRUE(node.waitForLine(browse, kEventMs, 0, &first)) << node.log().toStdString();
    StoppedAvahi avahi;
    ASSERT_TRUE(avahi.ok());
    // A PATCH every 200 ms from the stop until the browse, and one after it. Each is answered in
    // milliseconds; the bound leaves room for a loaded machine, below the 5 s a request waits for
    // the node's thread and far below the 25 s a held call takes.
    QElapsedTimer clock;
    clock.start();
    bool browsed = false;
    bool patched = false;
    qint64 slowest = 0;
    while (!patched && slowest < kPatchBoundMs && clock.elapsed() < kEventMs) {
        patched = browsed;
        browsed = node.waitForLine(browse, 200, first + 1);
        QElapsedTimer t;
        t.start();
        const HttpAnswer answer =
            http("PATCH", patch, R"({"master_enable":true,"activation":{"mode":"activate_immediate"}})");
        slowest = qMax(slowest, t.elapsed());
        ASSERT_EQ(200, answer.status) << answer.body.toStdString();
    }
    EXPECT_LT(slowest, kPatchBoundMs);
    EXPECT_TRUE(browsed) << node.log().toStdString();
    expectSigtermEndsIt(node, world);
}

}  // namespace
