#include "ember/tcpserver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "httpd/httpdlimits.h"
#include "nmos/nmos.h"
#include "tests/ember/support/embernode.h"
#include "tests/nmos/support/fakehw.h"

namespace {

class EmberServer : public EmberNodeTest {
protected:
    int logCount(const QString& prefix) const
    {
        QCoreApplication::sendPostedEvents();
        int n = 0;
        for (const auto& m : hw->loggedMessages())
            n += m.msg.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

// Each consumer connection costs a descriptor of the process that also runs the HTTP server:
// together they must leave the rest of the process its own.
TEST(EmberServerBound, TakesHalfOfWhatTheHttpServerLeaves)
{
    const uint64_t kLimits[] = {64, 256, 1024, 4096, 65536, uint64_t(1) << 40};
    for (uint64_t limit : kLimits) {
        SCOPED_TRACE(limit);
        const int ember = TcpServer::connectionsFor(limit);
        const uint64_t http = uint64_t(HttpdLimits::connectionsFor(limit)) * HttpdLimits::kDescriptorsPerConnection;
        EXPECT_GE(ember, TcpServer::kMinConnections);
        EXPECT_LE(ember, TcpServer::kMaxConnections);
        if (limit >= 256) {
            const uint64_t both = http + uint64_t(ember) * TcpServer::kDescriptorsPerConnection;
            ASSERT_LT(both, limit);
            EXPECT_GE(limit - both, uint64_t(ember)) << "the rest of the process keeps as much as the provider";
        }
    }
    // Under the usual 1024: the HTTP server's 384 connections take 768.
    EXPECT_EQ(128, TcpServer::connectionsFor(1024));
}

// Regression: idle consumers were held without bound until they took every descriptor of the
// process, and then no new consumer was answered.
TEST_F(EmberServer, AtTheBoundTheConsumerIdleLongestMakesRoom)
{
    TcpServer* server = nmos->emberServerForTest();
    server->setMaxConnections(3);
    auto a = connectPeer();
    ASSERT_TRUE(a->barrier());
    auto b = connectPeer();
    ASSERT_TRUE(b->barrier());
    auto c = connectPeer();
    ASSERT_TRUE(c->barrier());
    // a speaks last: b is now the one idle longest.
    ASSERT_TRUE(a->barrier());
    ASSERT_EQ(3, server->clientCount());
    const quint16 bPort = b->socket.localPort();

    auto d = connectPeer();
    EXPECT_TRUE(d->barrier()) << "the new consumer is answered";
    EXPECT_TRUE(b->waitForDisconnect());
    EXPECT_EQ(3, server->clientCount());
    EXPECT_TRUE(a->barrier());
    EXPECT_TRUE(c->barrier());
    EXPECT_EQ(1, logCount(QStringLiteral("Ember+ at its bound of 3 connections: closed the one idle longest, from "
                                         "127.0.0.1 port %1")
                              .arg(bPort)));

    // Last bytes now: d, a, c. A new consumer that stays silent makes d go.
    auto e = connectPeer();
    EXPECT_TRUE(d->waitForDisconnect());
    ASSERT_TRUE(a->barrier());
    ASSERT_TRUE(c->barrier());
    // e never sent a byte: it counts from its acceptance, before a's and c's last bytes.
    auto f = connectPeer();
    EXPECT_TRUE(f->barrier());
    EXPECT_TRUE(e->waitForDisconnect());
    EXPECT_TRUE(a->barrier());
    EXPECT_TRUE(c->barrier());
    EXPECT_EQ(3, server->clientCount());
}

// The soft open-file limit set just above what the process holds, restored on the way out.
class DescriptorsFilled {
public:
    DescriptorsFilled()
    {
        getrlimit(RLIMIT_NOFILE, &saved);
        rlimit low = saved;
        low.rlim_cur = rlim_t(highestOpen() + 32);
        if (low.rlim_cur > saved.rlim_max)
            low.rlim_cur = saved.rlim_max;
        setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            fillers.push_back(fd);
    }
    ~DescriptorsFilled()
    {
        release();
        setrlimit(RLIMIT_NOFILE, &saved);
    }
    bool full() const { return !fillers.empty(); }
    void freeOne()
    {
        ::close(fillers.back());
        fillers.pop_back();
    }
    void release()
    {
        for (int fd : fillers)
            ::close(fd);
        fillers.clear();
    }

private:
    static int highestOpen()
    {
        int highest = 2;
        for (int fd = 3; fd < 65536; ++fd) {
            if (fcntl(fd, F_GETFD) != -1)
                highest = fd;
        }
        return highest;
    }
    rlimit saved{};
    std::vector<int> fillers;
};

double threadCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// Regression: once descriptors ran out, the listener stayed readable and its accept was
// tried again at once, a core's worth of failing calls until a connection closed.
TEST_F(EmberServer, AcceptWithoutDescriptorsBacksOffThenServes)
{
    const QString failed = QStringLiteral("Ember+ accept failed: ");
    std::unique_ptr<EmberPeer> peer;
    {
        DescriptorsFilled filled;
        ASSERT_TRUE(filled.full());
        filled.freeOne();  // for the consumer's own socket: the provider's accept finds none
        peer = std::make_unique<EmberPeer>(port());
        ASSERT_TRUE(peer->connected()) << "queued by the kernel";
        ASSERT_TRUE(QTest::qWaitFor([&] { return logCount(failed) >= 1; }, 20000));
        // This thread runs the provider: what it spends until two more tries is the provider's.
        const double cpuBefore = threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return logCount(failed) >= 3; }, 20000));
        const qint64 wallMs = wall.elapsed();
        const double cpuMs = threadCpuMs() - cpuBefore;
        // Timers may fire up to 5 % early.
        EXPECT_GE(wallMs, 2 * TcpServer::kAcceptRetryMs * 95 / 100);
        EXPECT_LT(cpuMs, 0.1 * double(wallMs)) << "a tenth of a core at most, over " << wallMs << " ms";
        // Said when accepting starts to fail, not at every try (a descriptor another thread of
        // the process frees in between may start a new run).
        EXPECT_LT(logCount(QStringLiteral("Ember+ cannot accept a connection: ")), logCount(failed));
    }
    // Descriptors back: the queued consumer is taken on the next try and answered.
    EXPECT_TRUE(peer->barrier());
    EXPECT_EQ(1, nmos->emberServerForTest()->clientCount());
}

}  // namespace
