// The program's start and end as the host gives them: no interface to publish, too few
// descriptors, and the signals a shell or a terminal sends.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>

#include "tests/e2e/nodeprocess.h"

namespace {

const int kStartMs = 180000;
const int kEventMs = 60000;

class ProgramStartE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!enterE2ENamespace())
            GTEST_SKIP() << "runs only through tests/e2e/netns-avahi.sh (ctest -L e2e), which gives it a "
                            "private network namespace with a dummy interface and its own avahi-daemon";
    }
};

// `ip` in this test's own namespace; false (with what it said) when it failed.
::testing::AssertionResult ip(const QStringList& args)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("ip"), args);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return ::testing::AssertionFailure() << "ip " << args.join(QLatin1Char(' ')).toStdString() << ": "
                                             << tool.readAll().toStdString();
    return ::testing::AssertionSuccess();
}

// Regression: with no interface to publish the node said only "using interface:  - 0.0.0.0".
// First the dummy link without its address, then loopback alone.
TEST_F(ProgramStartE2E, NoInterfaceWithAnAddressIsAnErrorLineThatSaysHowToChooseOne)
{
    ASSERT_TRUE(ip({"addr", "flush", "dev", "d0"}));
    for (const bool linkLeft : {true, false}) {
        SCOPED_TRACE(linkLeft ? "a link without an IPv4 address" : "loopback alone");
        if (!linkLeft) {
            ASSERT_TRUE(ip({"link", "del", "d0"}));
        }
        NodeWorld world;
        NodeProcess node(world);
        node.start();
        ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
        const int at = node.find(QStringLiteral("Error: no interface is up and running with an IPv4 address"));
        ASSERT_GE(at, 0) << node.log().toStdString();
        const QString line = node.lines()[at];
        for (const char* told : {"0.0.0.0", "Select Interface", "HaveSelected=true", "Interface=<name>",
                                 "VYXNMOS.conf"})
            EXPECT_TRUE(line.contains(QLatin1String(told))) << told << " in " << line.toStdString();
        EXPECT_EQ(1, node.lines().filter(QStringLiteral("Error: no interface")).size());
        // Still served here, as the line says.
        const HttpAnswer self = http("GET", "/x-nmos/node/v1.3/self");
        EXPECT_EQ(200, self.status);
        EXPECT_TRUE(QJsonDocument::fromJson(self.body).object().value(QStringLiteral("href")).toString().contains(
            QLatin1String("0.0.0.0")))
            << self.body.toStdString();
        expectSigtermEndsIt(node, world);
    }
}

// Regression: under `ulimit -n 16` the program listened on its port, accepted nothing and said
// nothing. The least it names is enough to be answered; below it, above the very few, it
// still answers, and the line must not say otherwise.
TEST_F(ProgramStartE2E, AnOpenFileLimitBelowWhatTheServerNeedsIsAnErrorLine)
{
    const struct {
        int openFiles;
        bool told;
        bool served;
    } cases[] = {{16, true, false}, {64, true, true}, {272, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.openFiles);
        NodeWorld world;
        NodeProcess node(world);
        node.startWithOpenFileLimit(c.openFiles);
        const QString line =
            QStringLiteral("Error: the open-file limit is %1, below the 272 the node needs: its HTTP server, "
                           "registration and manifest fetches can run out of descriptors (with very few it accepts "
                           "no connection at all); raise it (ulimit -n 272) and start again")
                .arg(c.openFiles);
        if (!c.served) {
            EXPECT_TRUE(node.waitForLine(line, kStartMs)) << node.log().toStdString();
            node.kill();
            continue;
        }
        ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
        EXPECT_EQ(200, http("GET", "/x-nmos/node/v1.3/self").status);
        if (c.told) {
            EXPECT_EQ(1, node.lines().filter(line).size()) << node.log().toStdString();
        } else {
            EXPECT_EQ(-1, node.find(QStringLiteral("open-file limit"))) << node.log().toStdString();
        }
        expectSigtermEndsIt(node, world);
    }
}

// Whether the process has the signal pending (not yet taken by a thread of it), from /proc.
bool signalPending(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const quint64 bit = quint64(1) << (signal - 1);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("ShdPnd:") || line.startsWith("SigPnd:")) {
            bool ok = false;
            if (line.mid(7).trimmed().toULongLong(&ok, 16) & bit)
                return true;
        }
    }
    return false;
}

// Regression: SIGUSR1 and SIGUSR2 ended the program by the signal (exit 138) and left its
// shared-memory block; they ask nothing of it, so it runs on. So did SIGPIPE (its log piped to
// `head`, exit 141) and SIGXFSZ: the write fails instead.
TEST_F(ProgramStartE2E, TheUserSignalsLeaveTheNodeRunning)
{
    NodeWorld world;
    NodeProcess node(world);
    node.start();
    ASSERT_TRUE(node.waitForNode(kStartMs)) << node.log().toStdString();
    for (const int signal : {SIGUSR1, SIGUSR2, SIGPIPE, SIGXFSZ}) {
        SCOPED_TRACE(signal);
        ASSERT_EQ(0, ::kill(pid_t(node.pid()), signal));
        ASSERT_TRUE(serveUntil([&] { return !node.running() || !signalPending(node.pid(), signal); }, kEventMs));
        EXPECT_EQ(200, http("GET", "/x-nmos/node/v1.3/self").status);
        ASSERT_TRUE(node.running()) << node.log().toStdString();
    }
    expectSigtermEndsIt(node, world);
}

} // namespace
