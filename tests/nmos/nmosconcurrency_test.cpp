#include "nmos/nmos.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "nmos/resource.h"
#include "tests/nmos/harness/fakecard.h"
#include "tests/nmos/support/fakehw.h"
#include "tests/nmos/support/loopbackhttpserver.h"
#include "tests/nmos/support/nodecalls.h"
#include "tests/nmos/webapitestenv.h"
#include "tests/nmos/webtestclient.h"

namespace {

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

// A card write that does not come back until the test opens it, on the card writes' thread.
class HeldWrite {
public:
    // The write holds its card meanwhile, as the card's lock would.
    void hold(FakeHW* hw, const QString& id, int card)
    {
        hw->duringHardwareParams = [this, hw, id, card] {
            // The fake records the call before it runs this.
            std::unique_lock<std::mutex> lock(mutex);
            if (open || hw->hardwareParams().isEmpty() || hw->hardwareParams().constLast().first != id)
                return;
            hw->setCardHeld(card, true);
            ++waiting;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
            hw->setCardHeld(card, false);
        };
    }
    bool isHeld()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return waiting > 0;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int waiting = 0;
};

QByteArray immediatePatch(int port)
{
    return QByteArrayLiteral(R"({"transport_params":[{"destination_port":)") + QByteArray::number(port) +
           R"(}],"activation":{"mode":"activate_immediate"}})";
}

// Two cards: the first one's write of its first receiver does not come back.
class NmosHungCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.fake()->setDeviceCount(2);
        configureFakeCard(env.fake(), 0, 2, false);
        configureFakeCard(env.fake(), 1, 2, false);
        nmos = std::make_unique<Nmos>(nullptr, env.hw(), nullptr);
        nmos->setHttpEndpoint(0, QStringLiteral("127.0.0.1"));
        nmos->init(2);
        nmos->createResources(0, 2, 2, 2, 2, 2, 2);
        nmos->createResources(1, 2, 2, 2, 2, 2, 2);
        port = nmos->httpPort();
        ASSERT_NE(0, port);
        for (const QString& id : nmos->getReceiverIds())
            (Resource::channelOf(id) == 0 ? firstCard : secondCard) << id;
        hung = firstCard.value(0);
        held.hold(env.fake(), hung, 0);
    }
    void TearDown() override
    {
        held.release();
        nodecalls::settle(*nmos);
        env.fake()->duringHardwareParams = nullptr;
        nmos.reset();
        Resource::deleteAll();
    }
    // The hung write, from a client of its own, under way.
    // A PATCH whose bound ran out before its write began is dropped unwritten (a loaded
    // machine): then the next one is sent.
    void startHungWrite()
    {
        for (int attempt = 0; attempt < 10 && !held.isHeld(); ++attempt) {
            if (hungClient.joinable())
                hungClient.join();
            hungStatus = 0;
            hungClient = std::thread([this] {
                hungStatus = webExchange(port, webRequest("PATCH", stagedPath(hung), immediatePatch(6100))).status;
            });
            nodecalls::serveUntil([this] { return held.isHeld() || hungStatus.load() != 0; }, 30000);
        }
        ASSERT_TRUE(held.isHeld());
    }
    // The answer to `request`, this thread serving its events meanwhile.
    WebResponse exchange(const QByteArray& request)
    {
        std::atomic<bool> done{false};
        WebResponse r;
        std::thread client([&] {
            r = webExchange(port, request);
            done = true;
        });
        nodecalls::serveUntil([&] { return done.load(); });
        client.join();
        return r;
    }
    static QByteArray stagedPath(const QString& id)
    {
        return "/x-nmos/connection/v1.1/single/receivers/" + id.toUtf8() + "/staged";
    }
    QString activePort(const QString& id)
    {
        return QJsonDocument::fromJson(nmos->getActiveTransport(id).toUtf8())
            .object()
            .value("transport_params")
            .toArray()
            .at(0)
            .toObject()
            .value("destination_port")
            .toVariant()
            .toString();
    }

    static constexpr int kBoundMs = 400;
    WebApiTestEnv env;
    std::unique_ptr<Nmos> nmos;
    int port = 0;
    QStringList firstCard;
    QStringList secondCard;
    QString hung;
    HeldWrite held;
    std::thread hungClient;
    std::atomic<int> hungStatus{0};
};

// Regression: every PATCH, bulk and target was a blocking call into the node's thread, which
// wrote the card itself: one card that did not answer held the node's thread, every request
// behind it and the program's exit.
TEST_F(NmosHungCard, OtherRequestsAreAnsweredWhileACardWriteDoesNotComeBack)
{
    startHungWrite();
    // The node's thread is free: an event queued on it runs.
    bool ran = false;
    QMetaObject::invokeMethod(nmos.get(), [&] { ran = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(nodecalls::serveUntil([&] { return ran; }, 5000));
    const QString otherCard = secondCard.value(0);
    const QString sameCard = firstCard.value(1);
    // Only the one that must run out has a short bound.
    const struct {
        const char* name;
        QByteArray request;
        int status;
    } cases[] = {
        {"patch_of_another_card", webRequest("PATCH", stagedPath(otherCard), immediatePatch(6200)), 200},
        {"bulk_of_another_card", webRequest("POST", "/x-nmos/connection/v1.1/bulk/receivers",
                                            R"([{"id":")" + otherCard.toUtf8() + R"(","params":)" +
                                                immediatePatch(6201) + "}]"),
         200},
        {"target_of_the_hung_receiver", webRequest("PUT", "/x-nmos/node/v1.3/receivers/" + hung.toUtf8() + "/target",
                                                   R"({"id":"0b3f8c8e-6a49-4d0c-a9c4-0123456789ab",)"
                                                   R"("manifest_href":"http://127.0.0.1:1/"})"),
         202},
        // Behind the write that does not come back: refused within the bound, never carried out.
        {"patch_behind_it", webRequest("PATCH", stagedPath(sameCard), immediatePatch(6300)), 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nmos->setAnswerBoundMs(c.status == 500 ? kBoundMs : Nmos::kAnswerMs);
        const WebResponse r = exchange(c.request);
        EXPECT_EQ(c.status, r.status) << r.raw.toStdString();
    }
    EXPECT_EQ(QStringLiteral("6201"), activePort(otherCard));
    // Not answered in time, the write under way: once the card took it, /active shows it.
    hungClient.join();
    EXPECT_EQ(500, hungStatus.load());
    EXPECT_EQ(QStringLiteral("5004"), activePort(hung));
    held.release();
    ASSERT_TRUE(nodecalls::settle(*nmos));
    EXPECT_EQ(QStringLiteral("6100"), activePort(hung));
    // The one nobody waited for any more went to no card and changed nothing.
    for (const auto& call : env.fake()->hardwareParams())
        EXPECT_NE(sameCard, call.first) << call.second.toStdString();
    EXPECT_NE(QStringLiteral("6300"), activePort(sameCard));
}

// Regression: the node's thread read a card through the card's lock, so a write that did not
// come back held it through a resource update or a read of what a receiver takes.
TEST_F(NmosHungCard, ReadsOfACardAWriteHoldsWaitUntilItIsFree)
{
    startHungWrite();
    const QString sameCard = firstCard.value(1);
    const QString otherCard = secondCard.value(0);
    // What each card receives now, changed by another tool.
    const auto cardTakes = [&](const QString& id, const char* takes) {
        FakeHW::StreamParams p;
        p.destinationIp = QStringLiteral("239.1.1.1");
        p.destinationPort = QLatin1String(takes);
        p.enabled = true;
        env.fake()->setReceiveParams(Resource::channelOf(id), nmos->getResourceIndex(id),
                                     nmos->isVideo(id) ? 1 : nmos->isAudio(id) ? 2 : 3, p);
    };
    cardTakes(sameCard, "7000");
    cardTakes(otherCard, "7001");
    EXPECT_FALSE(nmos->updateResources(0));
    EXPECT_TRUE(nmos->updateResources(1));
    nmos->takeCardActive(sameCard);
    nmos->takeCardActive(otherCard);
    EXPECT_EQ(QStringLiteral("7001"), activePort(otherCard));
    EXPECT_NE(QStringLiteral("7000"), activePort(sameCard));
    EXPECT_EQ(2, nmos->cardReadsDue());
    // Free again: what waited is read.
    held.release();
    EXPECT_TRUE(nodecalls::serveUntil(
        [&] { return nmos->cardReadsDue() == 0 && activePort(sameCard) == QLatin1String("7000"); }, 10000))
        << activePort(sameCard).toStdString() << ", " << nmos->cardReadsDue() << " due";
    hungClient.join();
}

// Targets wait for the node's thread in order with the other requests: one that a newer target
// of its receiver overtook while waiting is dropped (the card never sees its unsubscribe), and the
// newer one keeps its own place, after the PATCH, which would otherwise have cancelled its fetch.
TEST_F(NmosHungCard, ATargetOvertakenWhileWaitingIsDroppedAndTheNewerOneKeepsItsPlace)
{
    const QString receiver = secondCard.value(0);
    LoopbackHttpServer page(LoopbackHttpServer::answerWith(
        "200 OK", "v=0\no=- 1 1 IN IP4 10.0.0.5\ns=x\nt=0 0\nm=video 7777 RTP/AVP 96\nc=IN IP4 239.7.7.7/64\n"));
    ASSERT_TRUE(page.start());
    QSignalSpy settled(nmos.get(), &Nmos::manifestSettled);
    std::atomic<int> patched{0};
    // From a worker's place, as the HTTP server hands them; this thread serves nothing until all
    // three wait for it.
    const auto target = [&](const QString& body) { std::thread([&] { nmos->requestTarget(receiver, body); }).join(); };
    target(QStringLiteral("{}"));
    std::thread client([&] {
        QString reply;
        patched = nmos->requestPatch(receiver, QString::fromUtf8(immediatePatch(6500)), &reply);
    });
    for (int i = 0; i < 30000 && nmos->workersWaiting() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // polls the node's count
    ASSERT_EQ(1, nmos->workersWaiting());
    target(QStringLiteral(R"({"id":"0b3f8c8e-6a49-4d0c-a9c4-0123456789ab","manifest_href":"http://127.0.0.1:%1/"})")
               .arg(page.port()));
    ASSERT_TRUE(nodecalls::serveUntil([&] { return patched.load() != 0 && settled.count() == 1; }));
    client.join();
    ASSERT_TRUE(nodecalls::settle(*nmos));
    EXPECT_EQ(200, patched.load());
    EXPECT_EQ(0, nmos->pendingTargetCount());
    const auto calls = env.fake()->hardwareParams();
    ASSERT_EQ(2, calls.size());
    EXPECT_TRUE(calls[0].second.contains(QLatin1String("6500"))) << calls[0].second.toStdString();
    EXPECT_TRUE(calls[1].second.contains(QLatin1String("239.7.7.7"))) << calls[1].second.toStdString();
}

// A bulk request's entries of one card are written one after another: its worker waits the bound
// of each, not one bound for all of them.
TEST_F(NmosHungCard, ABulkRequestWaitsTheBoundOfEachEntry)
{
    nmos->setAnswerBoundMs(kBoundMs);
    QJsonArray items;
    for (int i = 0; i < 4; ++i)
        items.append(QJsonObject{{"id", firstCard.value(i)},
                                 {"params", QJsonDocument::fromJson(immediatePatch(6700 + i)).object()}});
    ASSERT_EQ(hung, firstCard.value(0));
    std::atomic<int> status{0};
    QString reply;
    std::thread client([&] {
        status = nmos->requestBulk(false, QString::fromUtf8(QJsonDocument(items).toJson()), &reply);
    });
    ASSERT_TRUE(nodecalls::serveUntil([&] { return held.isHeld() || status.load() != 0; }));
    // Held past one entry's bound (counted from later than the worker's own start), well within
    // the four entries'.
    QElapsedTimer since;
    since.start();
    nodecalls::serveUntil([&] { return since.elapsed() > kBoundMs * 3 / 2 || status.load() != 0; });
    EXPECT_EQ(0, status.load()) << reply.toStdString();
    held.release();
    ASSERT_TRUE(nodecalls::serveUntil([&] { return status.load() != 0; }));
    client.join();
    EXPECT_EQ(200, status.load());
    const QJsonArray answers = QJsonDocument::fromJson(reply.toUtf8()).array();
    ASSERT_EQ(4, answers.size()) << reply.toStdString();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(QJsonValue(200), answers[i].toObject().value("code")) << reply.toStdString();
        EXPECT_EQ(QString::number(6700 + i), activePort(firstCard.value(i)));
    }
}

// Regression: the stop served the node's thread's events in a nested loop until every worker
// waiting for that thread was done; with a card that did not answer it never ended.
TEST_F(NmosHungCard, TheStopEndsTheWaitsAndLeavesAWriteThatDoesNotComeBack)
{
    nmos->setAnswerBoundMs(60000);
    startHungWrite();
    // A second request waits for this thread, which serves nothing meanwhile.
    std::atomic<int> waiting{0};
    std::thread client([&] {
        waiting = webExchange(port, webRequest("PATCH", stagedPath(secondCard.value(0)), immediatePatch(6400))).status;
    });
    for (int i = 0; i < 30000 && nmos->workersWaiting() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // polls the node's count
    ASSERT_EQ(2, nmos->workersWaiting());
    std::atomic<bool> stopped{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !stopped; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!stopped) {
            fprintf(stderr, "the node's stop waited for a card write that does not come back\n");
            std::abort();
        }
    });
    EXPECT_FALSE(nmos->stopServing());
    nmos->enable(false);
    stopped = true;
    watchdog.join();
    client.join();
    hungClient.join();
    EXPECT_EQ(503, waiting.load());
    EXPECT_EQ(503, hungStatus.load());
    EXPECT_EQ(0, nmos->httpPort());
}

}  // namespace
