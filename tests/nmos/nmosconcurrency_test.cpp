#include "nmos/nmos.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "nmos/resource.h"
#include "tests/nmos/harness/fakecard.h"
#include "tests/nmos/support/fakehw.h"
#include "tests/nmos/webapitestenv.h"
#include "tests/nmos/webtestclient.h"

// Qt's own hook for watching signals as they are emitted (what its test library's signal dump
// uses): the callbacks run on the emitting thread, before any slot.
struct QSignalSpyCallbackSet {
    void (*signalBegin)(QObject* caller, int signalIndex, void** argv);
    void (*slotBegin)(QObject* caller, int methodIndex, void** argv);
    void (*signalEnd)(QObject* caller, int signalIndex);
    void (*slotEnd)(QObject* caller, int methodIndex);
};
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callbacks);

namespace {

// Turns true when the node's web server emits a signal, on the emitting thread.
std::atomic<bool> gWebServerEmitted{false};

void noteEmission(QObject* caller, int, void**)
{
    if (qstrcmp(caller->metaObject()->className(), "WebServer") == 0)
        gWebServerEmitted = true;
}

// A burst of connections may be shed by the server when its pool cannot grow
// fast enough (closed without a byte): only that is tried again.
WebResponse exchangeRetryingShed(int port, const QByteArray& request)
{
    WebResponse r;
    for (int attempt = 0; attempt < 3; ++attempt) {
        r = webExchange(port, request);
        if (r.ok || !r.raw.isEmpty())
            break;
    }
    return r;
}

class NmosConcurrency : public ::testing::Test {
protected:
    void SetUp() override
    {
        configureFakeCard(env.fake(), 0, 4, true);
        nmos = std::make_unique<Nmos>(nullptr, env.hw(), nullptr);
        nmos->setHttpEndpoint(0, QStringLiteral("127.0.0.1"));
        nmos->init(1);
        nmos->createResources(0, 4, 4, 4, 4, 4, 4);
        port = nmos->httpPort();
        ASSERT_NE(0, port);
    }
    void TearDown() override
    {
        nmos.reset();
        Resource::deleteAll();
    }

    WebApiTestEnv env;
    std::unique_ptr<Nmos> nmos;
    int port = 0;
};

// Readers on the HTTP workers while the GUI thread stages, activates and
// rebuilds SDPs: every answer must be whole, and ThreadSanitizer quiet.
TEST_F(NmosConcurrency, ParallelGetsDuringPatchLoops)
{
    const QStringList senders = nmos->getSenderIds();
    const QStringList receivers = nmos->getReceiverIds();
    const QByteArray tx = senders[0].toUtf8();
    const QByteArray rx = receivers[0].toUtf8();
    const QList<QByteArray> paths = {
        "/x-nmos/node/v1.3/senders/",
        "/x-nmos/node/v1.3/receivers/" + rx,
        "/x-nmos/connection/v1.1/single/senders/" + tx + "/staged",
        "/x-nmos/connection/v1.1/single/senders/" + tx + "/active",
        "/x-nmos/connection/v1.1/single/receivers/" + rx + "/staged",
        "/sdp/" + tx,
    };
    std::atomic<int> failures{0};
    std::atomic<int> answered{0};
    std::mutex firstFailureLock;  // guards firstFailure
    QByteArray firstFailure;
    auto fail = [&](const QByteArray& what, const WebResponse& r) {
        ++failures;
        std::lock_guard<std::mutex> lock(firstFailureLock);
        if (firstFailure.isEmpty())
            firstFailure = what + " -> " + r.raw.left(300);
    };
    runWhileServingEvents([&] {
        std::vector<std::thread> threads;
        for (int w = 0; w < 2; ++w) {
            threads.emplace_back([&, w] {
                for (int i = 0; i < 40; ++i) {
                    const QByteArray id = w == 0 ? tx : rx;
                    const QByteArray kind = w == 0 ? "senders" : "receivers";
                    const QByteArray body = QStringLiteral(
                        R"({"master_enable":%1,"transport_params":[{"destination_port":%2}],"activation":{"mode":"activate_immediate"}})")
                                                .arg(i % 2 ? "true" : "false").arg(5000 + i).toUtf8();
                    const QByteArray path = "/x-nmos/connection/v1.1/single/" + kind + "/" + id + "/staged";
                    const WebResponse r = exchangeRetryingShed(port, webRequest("PATCH", path, body));
                    if (r.status != 200)
                        fail("PATCH " + path, r);
                }
            });
        }
        for (int g = 0; g < 100; ++g) {
            threads.emplace_back([&, g] {
                const QByteArray path = paths[g % paths.size()];
                const WebResponse r = exchangeRetryingShed(port, webRequest("GET", path));
                if (r.status != 200 || r.body.isEmpty())
                    fail("GET " + path, r);
                else
                    ++answered;
            });
        }
        for (auto& t : threads)
            t.join();
    });
    EXPECT_EQ(0, failures.load()) << firstFailure.toStdString();
    EXPECT_EQ(100, answered.load());
}

// Regression: the resource refresh and creation held the state lock while
// the card answered, so every HTTP reader waited for a slow card.
struct SlowCardCase {
    const char* name;
    FakeHW::Hook hook;
    void (*work)(Nmos* nmos);
    int sendersWhileSlow;
    int sendersAfter;
    const char* labelAfter;  // in the Node API's senders list
};
const SlowCardCase kSlowCard[] = {
    {"update_resources", FakeHW::Hook::DeviceLabel, [](Nmos* n) { n->updateResources(0); }, 12, 12,
     R"("label":"Slow-TxVideo1")"},
    {"create_resources", FakeHW::Hook::DualPath, [](Nmos* n) { n->createResources(1, 1, 0, 0, 1, 0, 0); }, 12, 13,
     R"("label":"Card0-TxVideo1")"},
};

class NmosSlowCard : public NmosConcurrency, public ::testing::WithParamInterface<SlowCardCase> {};

TEST_P(NmosSlowCard, ReadersAreServedWhileTheCardIsSlow)
{
    const SlowCardCase& c = GetParam();
    const QByteArray staged =
        "/x-nmos/connection/v1.1/single/senders/" + nmos->getSenderIds().value(0).toUtf8() + "/staged";
    env.fake()->setDeviceLabel(0, QStringLiteral("Slow"));
    env.fake()->holdHook(c.hook);
    bool held = false;
    WebResponse senders;
    WebResponse transport;
    // Served on the HTTP workers while this (GUI) thread waits in the card's
    // hook; the hook is released once they are answered or have timed out.
    std::thread client([&] {
        held = env.fake()->waitForHeldCall(10000);
        if (held) {
            senders = webExchange(port, webRequest("GET", "/x-nmos/node/v1.3/senders/"));
            transport = webExchange(port, webRequest("GET", staged));
        }
        env.fake()->releaseHook();
    });
    c.work(nmos.get());
    client.join();
    ASSERT_TRUE(held);
    EXPECT_EQ(200, senders.status) << senders.raw.toStdString();
    EXPECT_EQ(200, transport.status) << transport.raw.toStdString();
    // While the card was slow the readers saw the state before the change.
    EXPECT_EQ(c.sendersWhileSlow, QJsonDocument::fromJson(senders.body).array().size());
    EXPECT_FALSE(senders.body.contains("Slow-"));
    EXPECT_EQ(c.sendersAfter, nmos->getSenderIds().size());
    const QString list = nmos->getResourceListJson(nmos->getSenderIds(), 13);
    EXPECT_TRUE(list.contains(QLatin1String(c.labelAfter))) << list.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Nmos, NmosSlowCard, ::testing::ValuesIn(kSlowCard),
                         [](const auto& p) { return std::string(p.param.name); });

// The GUI thread stops the node while a worker waits for it in a PATCH: the
// stop must serve that call instead of waiting for the worker forever.
TEST_F(NmosConcurrency, StopWhileAPatchWaitsForTheGuiThread)
{
    const QByteArray rx = nmos->getReceiverIds()[0].toUtf8();
    // The web server's only signal during a PATCH is the blocking call to this thread.
    gWebServerEmitted = false;
    QSignalSpyCallbackSet spy{noteEmission, nullptr, nullptr, nullptr};
    qt_register_signal_spy_callbacks(&spy);
    std::atomic<int> status{-1};
    std::thread client([&] {
        const WebResponse r = webExchange(
            port, webRequest("PATCH", "/x-nmos/connection/v1.1/single/receivers/" + rx + "/staged",
                             R"({"master_enable":false})"),
            20000);
        status = r.status;
    });
    // No events are served here, so once the worker emits it stays parked in the queued call
    // (and a call queued after the stop began is served by the stop all the same).
    bool emitted = false;
    for (int i = 0; i < 10000 && !(emitted = gWebServerEmitted.load()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // polls for the emission
    qt_register_signal_spy_callbacks(nullptr);
    EXPECT_TRUE(emitted) << "the PATCH never reached the node";
    std::atomic<bool> stopped{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !stopped; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!stopped) {
            fprintf(stderr, "node stop deadlocked on a waiting PATCH\n");
            std::abort();
        }
    });
    nmos->enable(false);
    stopped = true;
    watchdog.join();
    client.join();
    EXPECT_EQ(200, status.load());
    EXPECT_TRUE(nmos->getStagedTransport(QString::fromUtf8(rx)).contains(R"("master_enable":false)"));
    EXPECT_EQ(0, nmos->httpPort());
}

}  // namespace
