/*
 * Sends registrations and deletions through the process-wide HttpPost client to a loopback
 * FakeRegistry and checks the requests, the signals, the time-outs and the cap on answer size.
 * Signal handlers set up by the fixture append to results while waitForResults() serves events;
 * the tests then compare results with what the registry recorded and what hw logged. The client
 * outlives the tests and drops a send while it is busy, so the fixture waits for it to be idle
 * before and after each one. A test that wants another answer than 201 sets answer before it
 * sends, for the registry's handler reads it per request.
 */
#include "nmos/httppost.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <memory>

#include "nmos/node.h"
#include "nmos/resource.h"
#include "tests/nmos/support/fakeregistry.h"
#include "tests/nmos/support/registrationenv.h"

namespace {

const char kNodeId[] = "559d549a-37a2-3b0f-803a-bb31f63403c4";

// One emitted signal: succeeded tells which of the two it was, and status is 0 when no HTTP answer
// came in.
struct Result {
    bool succeeded;
    QString id;
    int status;
};

class HttpPostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureRegistrationApp();
        // A request left over from an earlier test would make this test's sends be dropped, so the
        // set-up stops here if the client stays busy.
        ASSERT_TRUE(waitForIdleClient(5000));
        hw = std::make_unique<RecordingHW>();
        node = new Node(QStringLiteral("VYX NMOS Node"), QString::fromLatin1(kNodeId), QStringLiteral("host1"), {},
                        hw.get());
        // The handler reads answer when a request arrives, not now, so a test can still change it
        // after SetUp.
        registry = std::make_unique<FakeRegistry>([this](const FakeRegistry::Request&, int) { return answer; });
        port = registry->listen();
        ASSERT_NE(0, port);
        client = HttpPost::instance();
        client->setRegistry(QStringLiteral("127.0.0.1"), port);
        // receiver is the context object: when the fixture dies, both connections go with it. The
        // client lives on, and without the context it would later call a lambda holding a dangling
        // this.
        QObject::connect(client, &HttpPost::postSucceeded, &receiver,
                         [this](QString id, int status) { results.append({true, id, status}); });
        QObject::connect(client, &HttpPost::postFailed, &receiver,
                         [this](QString id, int status) { results.append({false, id, status}); });
    }
    void TearDown() override
    {
        // EXPECT rather than ASSERT, because an early return would skip the clean-up below. The
        // client has to be done before the registry it talks to is destroyed.
        EXPECT_TRUE(waitForIdleClient(5000));
        registry.reset();
        Resource::deleteAll();
        // Log lines still queued for hw are dropped here instead of being delivered during the
        // next test.
        QCoreApplication::removePostedEvents(hw.get());
    }
    // Returns true as soon as n or more results are in, so a test that cares about a surplus
    // checks the size itself.
    bool waitForResults(int n, int timeoutMs = 3000)
    {
        return FakeRegistry::waitUntil([&] { return results.size() >= n; }, timeoutMs);
    }

    std::unique_ptr<RecordingHW> hw;
    Node* node = nullptr;
    FakeRegistry::Answer answer = FakeRegistry::reply(201);
    std::unique_ptr<FakeRegistry> registry;
    int port = 0;
    HttpPost* client = nullptr;
    QObject receiver;
    // Filled in the order the signals come, so results[0] belongs to the first request that was
    // answered.
    QList<Result> results;
};

struct PathCase {
    const char* name;
    int version;
    const char* base;
};
// The version is major and minor run together: 12 goes to v1.2. Anything above 13 is expected on
// the v1.3 path, as the row with 14 shows.
const PathCase kPathCases[] = {
    {"v12", 12, "/x-nmos/registration/v1.2"},
    {"v13", 13, "/x-nmos/registration/v1.3"},
    {"above_13", 14, "/x-nmos/registration/v1.3"},
};

class HttpPostPaths : public HttpPostTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(HttpPostPaths, EachRequestGoesToItsEndpoint)
{
    const QString base = QString::fromLatin1(GetParam().base);
    const QString body = node->registrationBody(GetParam().version);
    client->postResource(node, body, GetParam().version);
    // The deletion may start only after this result, since a send during a running request is
    // dropped.
    ASSERT_TRUE(waitForResults(1));
    client->deleteResource(QStringLiteral("nodes"), QString::fromLatin1(kNodeId), GetParam().version);
    ASSERT_TRUE(waitForResults(2));

    const QList<FakeRegistry::Request>& got = registry->requests();
    ASSERT_EQ(2, got.size());
    // For the first row this is "POST /x-nmos/registration/v1.2/resource", then a DELETE of
    // "/resource/nodes/" and the node's id under the same base.
    EXPECT_EQ(QStringList({"POST " + base + "/resource", "DELETE " + base + "/resource/nodes/" + kNodeId}),
              registry->lines());
    EXPECT_EQ(body.toUtf8(), got[0].body);
    EXPECT_EQ(QByteArray("application/json"), got[0].contentType);
    // Ids come back as the caller's: the resource, the deleted id.
    EXPECT_EQ(QString::fromLatin1(kNodeId), results[0].id);
    EXPECT_EQ(QString::fromLatin1(kNodeId), results[1].id);
    EXPECT_TRUE(registry->overlaps().isEmpty()) << registry->overlaps().join('\n').toStdString();
}

// The generator puts the row's name into the test name, so a failure reads as ".../v12" instead of
// an index. Names are limited to letters, digits and underscores by GoogleTest.
INSTANTIATE_TEST_SUITE_P(Nmos, HttpPostPaths, ::testing::ValuesIn(kPathCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct AnswerCase {
    const char* name;
    FakeRegistry::Answer answer;
    bool succeeded;
    int status;
};
// 200 and 201 count as success. The other rows must fail, yet still hand their status on to the
// caller.
const AnswerCase kAnswerCases[] = {
    {"created", FakeRegistry::reply(201), true, 201},
    {"ok", FakeRegistry::reply(200), true, 200},
    {"not_found", FakeRegistry::reply(404, "{\"code\":404}"), false, 404},
    {"bad_request", FakeRegistry::reply(400), false, 400},
    {"server_error", FakeRegistry::reply(500), false, 500},
    // Regression: a redirect counted as registered, though nothing was.
    {"found", FakeRegistry::reply(302), false, 302},
    {"see_other", FakeRegistry::reply(303), false, 303},
    {"not_modified", FakeRegistry::reply(304, ""), false, 304},
};

class HttpPostAnswers : public HttpPostTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(HttpPostAnswers, StatusDecidesTheSignal)
{
    answer = GetParam().answer;
    client->postResource(node, node->registrationBody(13), 13);
    ASSERT_TRUE(waitForResults(1));
    // The wait is also satisfied by two results, so this catches an answer that raised both
    // signals.
    ASSERT_EQ(1, results.size());
    EXPECT_EQ(GetParam().succeeded, results[0].succeeded);
    EXPECT_EQ(GetParam().status, results[0].status);
    EXPECT_FALSE(client->isBusy());
}

INSTANTIATE_TEST_SUITE_P(Nmos, HttpPostAnswers, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(HttpPostTest, RefusedConnectionFailsWithoutStatus)
{
    registry.reset();  // nothing listens on the port now
    // The client still holds the port given to it in SetUp, so the connection is refused. No HTTP
    // answer exists, hence status 0 with the caller's id.
    client->deleteResource(QStringLiteral("nodes"), QString::fromLatin1(kNodeId), 13);
    ASSERT_TRUE(waitForResults(1));
    EXPECT_FALSE(results[0].succeeded);
    EXPECT_EQ(QString::fromLatin1(kNodeId), results[0].id);
    EXPECT_EQ(0, results[0].status);
}

TEST_F(HttpPostTest, SendWhileBusyIsDropped)
{
    client->postResource(node, node->registrationBody(13), 13);
    // No event is served between the three calls, so the first is still under way when the others
    // come. They are dropped without a signal: three calls give one request and one result.
    client->postResource(node, node->registrationBody(13), 13);
    client->deleteResource(QStringLiteral("nodes"), QString::fromLatin1(kNodeId), 13);
    ASSERT_TRUE(waitForResults(1));
    FakeRegistry::waitUntil([] { return false; }, 300);  // room for a stray request or signal
    EXPECT_EQ(1, registry->requests().size());
    ASSERT_EQ(1, results.size());
    EXPECT_EQ(QString::fromLatin1(kNodeId), results[0].id);
}

enum class Ask { Registration, Deletion };

struct CapCase {
    const char* name;
    Ask ask;
    FakeRegistry::Answer answer;
    bool succeeded;
    int status;
};

// These arrays stand above kCapCases because objects in one file are initialised in order and the
// table copies them.
const QByteArray kPiece(64 * 1024, 'x');
// Exactly the cap must pass, and one byte more, as in kOverCap, must fail.
const QByteArray kAtCap(int(HttpPost::kMaxAnswerBytes), 'y');
const QByteArray kOverCap(int(HttpPost::kMaxAnswerBytes) + 1, 'z');

// An answer over the cap fails even with status 201 or 200, and the status is still reported. The
// two "at_cap" rows are the ones that succeed.
const CapCase kCapCases[] = {
    {"endless_length", Ask::Registration, FakeRegistry::stream(201, false, true, kPiece), false, 201},
    {"endless_chunks", Ask::Registration, FakeRegistry::stream(201, true, true, kPiece), false, 201},
    {"length_over_cap", Ask::Registration, FakeRegistry::reply(201, kOverCap), false, 201},
    {"chunks_over_cap", Ask::Registration, FakeRegistry::stream(201, true, false, kOverCap), false, 201},
    {"length_at_cap", Ask::Registration, FakeRegistry::reply(201, kAtCap), true, 201},
    {"chunks_at_cap", Ask::Registration, FakeRegistry::stream(201, true, false, kAtCap), true, 201},
    {"endless_error_body", Ask::Registration, FakeRegistry::stream(500, false, true, kPiece), false, 500},
    {"endless_redirect_body", Ask::Registration, FakeRegistry::stream(302, true, true, kPiece), false, 302},
    {"endless_small_chunks", Ask::Registration, FakeRegistry::stream(201, true, true, QByteArray(100, 'q')), false, 201},
    {"deletion_endless_chunks", Ask::Deletion, FakeRegistry::stream(200, true, true, kPiece), false, 200},
    {"deletion_error_over_cap", Ask::Deletion, FakeRegistry::reply(404, kOverCap), false, 404},
};

class HttpPostCap : public HttpPostTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(HttpPostCap, AnswersAreReadUpToTheCap)
{
    const CapCase& tc = GetParam();
    answer = tc.answer;
    switch (tc.ask) {
    case Ask::Registration:
        client->postResource(node, node->registrationBody(13), 13);
        break;
    case Ask::Deletion:
        client->deleteResource(QStringLiteral("nodes"), QString::fromLatin1(kNodeId), 13);
        break;
    }
    // Ten seconds is longer than the client's own time-outs, so a cap that did not work would show
    // up as a logged time-out below.
    ASSERT_TRUE(waitForResults(1, 10000));
    EXPECT_EQ(tc.succeeded, results[0].succeeded);
    EXPECT_EQ(tc.status, results[0].status);
    const QStringList log = hw->messages();
    // Stopped by the cap, not by the time-out.
    EXPECT_FALSE(log.contains(QStringLiteral("reply aborting, timed out")));
    // An endless answer holds just its repeated piece in body, so the size alone would not mark it
    // as over the cap.
    const bool overCap = tc.answer.endless || tc.answer.body.size() > HttpPost::kMaxAnswerBytes;
    EXPECT_EQ(overCap, log.contains(QStringLiteral("reply aborting, answer over %1 bytes").arg(HttpPost::kMaxAnswerBytes)));
    // The registry saw the client go; what it got out is the cap and what the sockets hold.
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return registry->requests().value(0).endedMs >= 0; }, 10000));
    // A loose bound: it tells a stopped transfer from one that was read on, and leaves room for
    // socket buffers.
    EXPECT_LT(registry->requests().value(0).bodyBytesSent, 64 * 1024 * 1024);
    // The debug log shows the start of an answer only.
    for (const QString& line : log.filter(QStringLiteral("post result: ")))
        EXPECT_LT(line.size(), HttpPost::kLoggedAnswerBytes + 64);
}

INSTANTIATE_TEST_SUITE_P(Nmos, HttpPostCap, ::testing::ValuesIn(kCapCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct HangCase {
    const char* name;
    bool deletion;
    int timeoutMs;
};
// A registration gets 4000 ms and a deletion 2000 ms before the client gives up.
const HangCase kHangCases[] = {
    {"registration", false, 4000},
    {"deletion", true, 2000},
};

class HttpPostHang : public HttpPostTest, public ::testing::WithParamInterface<HangCase> {};

TEST_P(HttpPostHang, AbortedAfterItsTimeout)
{
    answer = FakeRegistry::hangUp();
    if (GetParam().deletion)
        client->deleteResource(QStringLiteral("nodes"), QString::fromLatin1(kNodeId), 13);
    else
        client->postResource(node, node->registrationBody(13), 13);
    // Two seconds of slack on top of the time-out: a deletion is waited for at most 4000 ms.
    ASSERT_TRUE(waitForResults(1, GetParam().timeoutMs + 2000));
    ASSERT_TRUE(FakeRegistry::waitUntil([&] { return registry->requests().value(0).endedMs >= 0; }, 30000));
    // Timed on the client, which owns the timer: the registry reads the request later than
    // the client starts it by however long a busy machine takes.
    const QList<GiveUp> giveUps = giveUpsOf(hw->stampedMessages());
    ASSERT_EQ(1, giveUps.size());
    // The window is 100 ms below to 1000 ms above the time-out, so a registration must be given up
    // between 3900 and 5000 ms.
    EXPECT_GE(giveUps[0].afterMs, GetParam().timeoutMs - 100);
    EXPECT_LE(giveUps[0].afterMs, GetParam().timeoutMs + 1000);
    EXPECT_FALSE(results[0].succeeded);
    EXPECT_EQ(0, results[0].status);
    EXPECT_EQ(QString::fromLatin1(kNodeId), results[0].id);
    EXPECT_TRUE(hw->messages().contains(QStringLiteral("reply aborting, timed out")));
}

INSTANTIATE_TEST_SUITE_P(Nmos, HttpPostHang, ::testing::ValuesIn(kHangCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
