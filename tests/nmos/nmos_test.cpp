/*
 * Runs an Nmos node on top of a fake card and checks that staged and active parameters, the served
 * resource JSON and the card writes stay in step. Requests go in as a PATCH, a bulk list or a
 * receiver target; the fake card records each write in hardwareParams(), and the tests read the
 * outcome back as JSON. Scheduled activations depend on two things the tests move by hand, the
 * card clock and tick(). Targets with a manifest also fetch from a loopback server, so those tests
 * serve events until the fetch has settled or was cancelled.
 */
#include "nmos/nmos.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <functional>

#include "nmos/manifestfetch.h"
#include "nmos/resource.h"
#include "nmos/resourceid.h"
#include "nmos/transport.h"
#include "tests/nmos/harness/fakecard.h"
#include "tests/nmos/support/fakehw.h"
#include "tests/nmos/support/nodecalls.h"
#include "tests/nmos/support/loopbackhttpserver.h"
#include "tests/nmos/webapitestenv.h"

namespace {

// Text that does not parse gives an empty object, not an error. A missing member is then
// undefined, which isNull() does not accept, so the null checks below also prove that the member
// is there.
QJsonObject object(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Two cards, each with two streams of every kind, single path.
class NmosStaging : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cards are configured before the node is made, because its resources take their
        // addresses and ports from them.
        env.fake()->setDeviceCount(2);
        configureFakeCard(env.fake(), 0, 2, false);
        configureFakeCard(env.fake(), 1, 2, false);
        nmos = std::make_unique<Nmos>(nullptr, env.hw(), nullptr);
        // Port 0 leaves the choice of a free port to the system.
        nmos->setHttpEndpoint(0, QStringLiteral("127.0.0.1"));
        nmos->init(2);
        // Two of each kind per card: video, audio and ancillary, for senders and for receivers.
        // That makes 6 per direction and card, 12 over both.
        nmos->createResources(0, 2, 2, 2, 2, 2, 2);
        nmos->createResources(1, 2, 2, 2, 2, 2, 2);
        // Read once, after all resources exist. The tests rely on this order: within a card two
        // video, two audio, then two ancillary entries.
        senders = nmos->getSenderIds();
        receivers = nmos->getReceiverIds();
    }
    void TearDown() override
    {
        // The node goes first, while the resources and the card it uses are still there.
        nmos.reset();
        Resource::deleteAll();
    }

    // Returns the HTTP status of the answer and leaves its body in reply.
    int patch(const QString& id, const QString& body, QString* reply)
    {
        return nodecalls::patch(*nmos, id, body, reply);
    }
    // The node's tick, and the card writes it started back.
    void tick()
    {
        // This starts the writes that are due; the call after it waits until the card has
        // answered. Reading the active side between the two could still show the old values.
        nmos->doAnyWork();
        nodecalls::settle(*nmos);
    }
    // Expects an id that exists, since the result of the lookup is used without a check.
    QString versionOf(const QString& id) { return Resource::findById(id)->getVersion(); }

    // Declared before nmos, so it is destroyed after it: the node works with the fake card owned
    // by this environment.
    WebApiTestEnv env;
    std::unique_ptr<Nmos> nmos;
    QStringList senders;
    QStringList receivers;
};

TEST_F(NmosStaging, IdsFollowTheResourceList)
{
    ASSERT_EQ(12, senders.size());
    ASSERT_EQ(12, receivers.size());
    const QString node = nmos->getNodeId();
    // The ids are derived from names, so the same host and card give the same ids on each run. The
    // literal values pin that: a change in the derivation would give every resource a new
    // identity.
    EXPECT_EQ(QStringLiteral("559d549a-37a2-3b0f-803a-bb31f63403c4"), node);  // host1
    const QString device0 = makeResourceUuid(node, QStringLiteral("device"), 0, QString());
    EXPECT_EQ(QStringLiteral("b763b789-baf8-3fd5-be04-90a6d25bf698"), device0);
    EXPECT_EQ(QStringLiteral("7cf39a80-1db3-311d-93a6-2321078cfc10"), senders[0]);
    // A receiver's id is built from its device's id, a kind and a number; the device's in turn
    // from the node's id. A changed node id therefore changes all below it.
    EXPECT_EQ(makeResourceUuid(device0, QStringLiteral("rxvideo"), 0, QString()), receivers[0]);
    EXPECT_EQ(QStringList({device0, makeResourceUuid(node, QStringLiteral("device"), 1, QString())}),
              nmos->getDeviceIds());
    // The index counts within a kind and not over the whole list: the first sender has 1, the
    // second 2, while the node has 0 and the second device 1. An unknown id gives -1.
    EXPECT_EQ(1, nmos->getResourceIndex(senders[0]));
    EXPECT_EQ(2, nmos->getResourceIndex(senders[1]));
    EXPECT_EQ(0, nmos->getResourceIndex(node));
    EXPECT_EQ(1, nmos->getResourceIndex(nmos->getDeviceIds()[1]));
    EXPECT_EQ(-1, nmos->getResourceIndex(QStringLiteral("no-such-id")));
    EXPECT_TRUE(nmos->isSender(senders[0]));
    EXPECT_FALSE(nmos->isSender(receivers[0]));
    EXPECT_TRUE(nmos->isVideo(receivers[0]));
    // Entry 2 is the first audio sender, after the two video ones.
    EXPECT_TRUE(nmos->isAudio(senders[2]));
    EXPECT_FALSE(nmos->isAudio(QStringLiteral("no-such-id")));
    // A device has no transport parameters, and an unknown id no resource. Both give an empty
    // string, not a failure.
    EXPECT_EQ(QString(), nmos->getStagedTransport(nmos->getDeviceIds()[0]));
    EXPECT_EQ(QString(), nmos->getResourceJson(QStringLiteral("no-such-id"), 13));
}

TEST_F(NmosStaging, ActiveTransportsStartResolvedAgainstTheCard)
{
    // No PATCH has been sent yet: the address and port must be the card's own values from the
    // start.
    const QJsonObject active = object(nmos->getActiveTransport(receivers[0]));
    const QJsonObject leg = active.value("transport_params").toArray().at(0).toObject();
    EXPECT_EQ(QStringLiteral("192.168.100.10"), leg.value("interface_ip").toString());
    EXPECT_EQ(5004, leg.value("destination_port").toInt());
    const QJsonObject txLeg =
        object(nmos->getActiveTransport(senders[0])).value("transport_params").toArray().at(0).toObject();
    // A sender is checked by its destination, which is where it sends to, while the receiver above
    // is checked by its own interface address.
    EXPECT_EQ(QStringLiteral("239.1.0.1"), txLeg.value("destination_ip").toString());
    EXPECT_EQ(5011, txLeg.value("destination_port").toInt());
}

TEST_F(NmosStaging, ImmediatePatchActivatesAndClearsTheStagedActivation)
{
    env.setTimeNs(2000000000123ull);
    const QString rx = receivers[0];
    const QString before = versionOf(rx);
    // One nanosecond later than before, so the activation time must read "2000:124": 2000 seconds
    // and 124 nanoseconds.
    env.setTimeNs(2000000000124ull);
    QString reply;
    ASSERT_EQ(200, patch(rx, R"({"sender_id":"5b1c2d3e-4f50-4a6b-8c7d-9e0f1a2b3c4d","master_enable":true,"activation":{"mode":"activate_immediate"}})",
                         &reply));
    const QJsonObject activation = object(reply).value("activation").toObject();
    EXPECT_EQ(QStringLiteral("activate_immediate"), activation.value("mode").toString());
    EXPECT_EQ(QStringLiteral("2000:124"), activation.value("activation_time").toString());
    EXPECT_TRUE(activation.value("requested_time").isNull());

    const auto params = env.fake()->hardwareParams();
    // One activation makes one card write, and the card is given the very text that the active
    // side then shows.
    ASSERT_EQ(1, params.size());
    EXPECT_EQ(rx, params[0].first);
    EXPECT_EQ(nmos->getActiveTransport(rx), params[0].second);
    EXPECT_TRUE(params[0].second.contains(R"("sender_id":"5b1c2d3e-4f50-4a6b-8c7d-9e0f1a2b3c4d")"));

    // The activation has been carried out, so its mode is back to null on the staged side, while
    // the reply above still described it.
    EXPECT_TRUE(object(nmos->getStagedTransport(rx)).value("activation").toObject().value("mode").isNull());
    EXPECT_NE(before, versionOf(rx));
    // The resource changed, so it counts as not yet posted in its new form.
    EXPECT_FALSE(Resource::findById(rx)->isPosted());
    EXPECT_TRUE(nmos->getResourceJson(rx, 13).contains(R"("subscription":{"active":true,"sender_id":"5b1c2d3e-4f50-4a6b-8c7d-9e0f1a2b3c4d"})"));
}

TEST_F(NmosStaging, ScheduledPatchWaitsForTheCardClock)
{
    // The clock stands at 1000 seconds, so a relative time of "2:0" falls due at "1002:0". The
    // answer is 202: accepted, but not carried out.
    env.setTimeNs(1000000000000ull);
    const QString tx = senders[0];
    QString reply;
    ASSERT_EQ(202, patch(tx, R"({"master_enable":false,"activation":{"mode":"activate_scheduled_relative","requested_time":"2:0"}})",
                         &reply));
    EXPECT_EQ(nmos->getStagedTransport(tx), reply);
    EXPECT_EQ(QStringLiteral("1002:0"), object(reply).value("activation").toObject().value("activation_time").toString());
    // At 1000 seconds nothing is due, so this tick must leave both the card and the active side
    // alone.
    tick();
    EXPECT_TRUE(env.fake()->hardwareParams().isEmpty());
    EXPECT_TRUE(object(nmos->getActiveTransport(tx)).value("master_enable").toBool());

    // Exactly the due time: an activation runs when the clock reaches it, not one step later.
    env.setTimeNs(1002000000000ull);
    tick();
    ASSERT_EQ(1, env.fake()->hardwareParams().size());
    EXPECT_FALSE(object(nmos->getActiveTransport(tx)).value("master_enable").toBool());
    // Carried out once: the staged activation is gone.
    tick();
    EXPECT_EQ(1, env.fake()->hardwareParams().size());
}

// Regression: /active showed requested_time null after a scheduled
// activation, so a controller could not see its own request had run.
TEST_F(NmosStaging, ActiveShowsTheRequestedTimeOnceAScheduledActivationRan)
{
    // In the first row 1000 s plus "2:5" gives 1002 s and 5 ns, so dueNs is 1002000000005. The
    // second row names its time outright, so request and activation time are the same.
    const struct {
        const char* mode;
        const char* requested;
        uint64_t dueNs;
        const char* activationTime;
    } cases[] = {
        {"activate_scheduled_relative", "2:5", 1002000000005ull, "1002:5"},
        {"activate_scheduled_absolute", "1003:0", 1003000000000ull, "1003:0"},
    };
    auto activeActivation = [this](const QString& id) {
        return object(nmos->getActiveTransport(id)).value("activation").toObject();
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.mode);
        // The first row runs on a sender and the second on a receiver, so both kinds are covered
        // and neither row starts from the other's leftovers.
        const QString id = i == 0 ? senders[0] : receivers[0];
        // The clock is set back for each row, because the previous one left it at its own due
        // time.
        env.setTimeNs(1000000000000ull);
        QString reply;
        ASSERT_EQ(202, patch(id, QStringLiteral(R"({"activation":{"mode":"%1","requested_time":"%2"}})")
                                     .arg(c.mode, c.requested),
                             &reply));
        // Pending: the active side shows nothing of the staged request yet.
        env.setTimeNs(c.dueNs - 1);
        tick();
        EXPECT_TRUE(activeActivation(id).value("requested_time").isNull());

        env.setTimeNs(c.dueNs);
        tick();
        // All three members are now visible: the mode, the time as it was asked for and the time
        // it worked out to. For the relative row these are "2:5" and "1002:5".
        const QJsonObject activation = activeActivation(id);
        EXPECT_EQ(QString::fromLatin1(c.mode), activation.value("mode").toString());
        EXPECT_EQ(QString::fromLatin1(c.requested), activation.value("requested_time").toString());
        EXPECT_EQ(QString::fromLatin1(c.activationTime), activation.value("activation_time").toString());

        // An immediate activation has no requested time, so the old one must not linger.
        ASSERT_EQ(200, patch(id, R"({"activation":{"mode":"activate_immediate"}})", &reply));
        EXPECT_TRUE(activeActivation(id).value("requested_time").isNull());
    }
}

TEST_F(NmosStaging, CancelledActivationNeverRuns)
{
    env.setTimeNs(1000000000000ull);
    QString reply;
    ASSERT_EQ(202, patch(receivers[0], R"({"activation":{"mode":"activate_scheduled_absolute","requested_time":"1001:0"}})",
                         &reply));
    // A later PATCH without an activation leaves it pending ...
    ASSERT_EQ(200, patch(receivers[0], R"({"master_enable":false})", &reply));
    EXPECT_EQ(QStringLiteral("activate_scheduled_absolute"),
              object(reply).value("activation").toObject().value("mode").toString());
    // ... a null mode drops it.
    ASSERT_EQ(200, patch(receivers[0], R"({"activation":{"mode":null}})", &reply));
    // Past the dropped time of 1001 seconds: an activation that was still pending would run on
    // this tick.
    env.setTimeNs(1002000000000ull);
    tick();
    EXPECT_TRUE(env.fake()->hardwareParams().isEmpty());
    // The false from the second PATCH was staged but not activated, so the active side still says
    // true.
    EXPECT_TRUE(object(nmos->getActiveTransport(receivers[0])).value("master_enable").toBool());
}

// The check is built from the constraints as they are served: a changed port address changes
// both at once.
TEST_F(NmosStaging, APatchMeetsTheConstraintsServedAtThatMoment)
{
    const QString body = QStringLiteral(R"({"transport_params":[{"interface_ip":"192.168.100.77"}]})");
    QString reply;
    // The address is well formed but not one the card has, so it is refused by the constraints.
    EXPECT_EQ(400, patch(receivers[0], body, &reply));
    EXPECT_TRUE(object(reply).value("debug").toString().startsWith(
        QStringLiteral("transport_params[0].interface_ip: \"192.168.100.77\" is not among")))
        << reply.toStdString();
    // Just the card's port address changes. No resource is made anew, yet the constraints and the
    // outcome of the same PATCH must follow.
    env.fake()->setSfpAddress(0, 0, QStringLiteral("192.168.100.77"));
    EXPECT_TRUE(nmos->getConstraints(receivers[0]).contains(QLatin1String("192.168.100.77")));
    EXPECT_EQ(200, patch(receivers[0], body, &reply)) << reply.toStdString();
}

// Regression: a scheduled mode without a time was answered 200 and ran on the next tick, with
// /active showing a schedule and no time.
TEST_F(NmosStaging, ScheduledModeWithoutTimeIsRefusedAndNothingRuns)
{
    QString reply;
    // Kept to show that a refused PATCH leaves no trace, neither now nor after a tick.
    const QString staged = nmos->getStagedTransport(receivers[1]);
    EXPECT_EQ(400, patch(receivers[1], R"({"activation":{"mode":"activate_scheduled_absolute"}})", &reply));
    EXPECT_TRUE(object(reply).value("debug").toString().startsWith(
        QStringLiteral("activation.requested_time: a scheduled activation needs")))
        << reply.toStdString();
    tick();
    EXPECT_TRUE(env.fake()->hardwareParams().isEmpty());
    EXPECT_EQ(staged, nmos->getStagedTransport(receivers[1]));
}

TEST_F(NmosStaging, PlainAndRejectedPatches)
{
    QString reply;
    // Without an activation a PATCH is staged and goes no further, so the card sees nothing.
    EXPECT_EQ(200, patch(receivers[0], R"({"master_enable":false})", &reply));
    EXPECT_EQ(nmos->getStagedTransport(receivers[0]), reply);
    EXPECT_TRUE(env.fake()->hardwareParams().isEmpty());

    // master_enable is false at this point. Several rows below send true next to a bad value, so a
    // PATCH that was applied in part would show as a difference from this text.
    const QString staged = nmos->getStagedTransport(receivers[0]);
    const struct {
        const char* name;
        const char* body;
    } rejected[] = {
        {"not_json", "{master_enable"},
        {"master_enable_text", R"({"master_enable":"yes"})"},
        {"unknown_member", R"({"master_enable":true,"bogus":1})"},
        {"bad_tai", R"({"master_enable":true,"activation":{"mode":"activate_scheduled_absolute","requested_time":"-5:0"}})"},
        {"port_over_16_bits", R"({"master_enable":true,"transport_params":[{"destination_port":65536}]})"},
    };
    for (const auto& c : rejected) {
        SCOPED_TRACE(c.name);
        // Set to a known wrong text, so a refusal that left the reply unwritten would fail the
        // checks on it.
        reply = QStringLiteral("stale");
        EXPECT_EQ(400, patch(receivers[0], QString::fromUtf8(c.body), &reply));
        const QJsonObject error = object(reply);
        EXPECT_EQ(400, error.value("code").toInt());
        EXPECT_EQ(QStringLiteral("bad parameters"), error.value("error").toString());
        EXPECT_FALSE(error.value("debug").toString().isEmpty()) << reply.toStdString();
        EXPECT_EQ(staged, nmos->getStagedTransport(receivers[0]));
    }
    // An unknown id is told apart from a bad body: 404 instead of 400.
    EXPECT_EQ(404, patch(QStringLiteral("no-such-id"), QStringLiteral("{}"), &reply));
}

TEST_F(NmosStaging, MultiStreamSdpFeedsOnlyTheCardsVideoReceivers)
{
    // The doubled backslashes put a backslash and an "n" into the JSON text; the JSON parser turns
    // them into line breaks, so the node sees separate SDP lines.
    const QString sdp = QStringLiteral(
        "v=0\\no=- 1 1 IN IP4 10.9.0.1\\ns=x\\nt=0 0\\na=group:MULTI-2SI 1 2\\n"
        "m=video 6000 RTP/AVP 96\\nc=IN IP4 239.9.0.1/64\\n");
    const QString body = QStringLiteral(R"({"transport_file":{"data":"%1","type":"application/sdp"}})").arg(sdp);
    // The state of all twelve receivers before the PATCH, to compare those that must stay as they
    // were.
    QStringList untouched;
    for (const QString& id : receivers)
        untouched.append(nmos->getStagedTransport(id));

    // receivers: card 0 video 0,1, audio 2,3, anc 4,5; card 1 from 6.
    QString reply;
    // The second video receiver is addressed on purpose: the first must be fed as well.
    ASSERT_EQ(200, patch(receivers[1], body, &reply));
    EXPECT_EQ(nmos->getStagedTransport(receivers[1]), reply);
    for (int i = 0; i < receivers.size(); ++i) {
        SCOPED_TRACE(i);
        const QString staged = nmos->getStagedTransport(receivers[i]);
        // Indices 0 and 1 are the video receivers of card 0. Audio, ancillary and the other card's
        // receivers keep their text unchanged.
        if (i < 2) {
            EXPECT_TRUE(staged.contains(R"("multicast_ip":"239.9.0.1")")) << staged.toStdString();
        } else {
            EXPECT_EQ(untouched[i], staged);
        }
    }
}

// Regression: an immediate multi-stream activation was answered once the addressed receiver's
// write came back: 200 while the card refused another receiver's part of it.
TEST_F(NmosStaging, AnImmediateMultiStreamSdpIsAnsweredForEveryReceiverItFeeds)
{
    // The port differs between the two calls, so the second activation brings values the card has
    // not seen yet.
    const auto body = [](int port) {
        const QString sdp = QStringLiteral("v=0\\no=- 1 1 IN IP4 10.9.0.1\\ns=x\\nt=0 0\\na=group:MULTI-2SI 1 2\\n"
                                           "m=video %1 RTP/AVP 96\\nc=IN IP4 239.9.0.1/64\\n")
                                .arg(port);
        return QStringLiteral(R"({"transport_file":{"data":"%1","type":"application/sdp"},)"
                              R"("activation":{"mode":"activate_immediate"}})")
            .arg(sdp);
    };
    // Counts the recorded writes for one receiver, refused ones included.
    const auto writesOf = [&](const QString& id) {
        int n = 0;
        for (const auto& call : env.fake()->hardwareParams())
            n += call.first == id;
        return n;
    };
    QString reply;
    ASSERT_EQ(200, patch(receivers[0], body(6000), &reply)) << reply.toStdString();
    EXPECT_EQ(1, writesOf(receivers[0]));
    EXPECT_EQ(1, writesOf(receivers[1]));
    // From here on the fake refuses this receiver's writes with the given text, while receiver 0
    // is still taken.
    env.fake()->refuseHardwareParams(receivers[1], QStringLiteral("the card refused register 0x84405"));
    // The addressed receiver is not the one refused, yet the whole request must answer 500 and
    // carry the card's reason.
    EXPECT_EQ(500, patch(receivers[0], body(6002), &reply));
    EXPECT_TRUE(reply.contains(QLatin1String("0x84405"))) << reply.toStdString();
    // One write from the first activation and one from the refused second: the card was asked both
    // times.
    EXPECT_EQ(2, writesOf(receivers[1]));
    env.fake()->refuseHardwareParams(receivers[1], QString());
}

// Regression: a multi-stream SDP was staged receiver by receiver, so one that
// refused it left the others changed.
TEST_F(NmosStaging, MultiStreamSdpRefusedByOneReceiverChangesNone)
{
    env.setTimeNs(1000000000000ull);
    QString reply;
    // Receiver 1 waits for a scheduled activation: a requested time the card
    // cannot schedule is refused there, and only there.
    ASSERT_EQ(202, patch(receivers[1], R"({"activation":{"mode":"activate_scheduled_absolute","requested_time":"9999:0"}})",
                         &reply));
    const QString sdp = QStringLiteral(
        "v=0\\no=- 1 1 IN IP4 10.9.0.1\\ns=x\\nt=0 0\\na=group:MULTI-2SI 1 2\\n"
        "m=video 6000 RTP/AVP 96\\nc=IN IP4 239.9.0.1/64\\n");
    const QString body =
        QStringLiteral(R"({"transport_file":{"data":"%1","type":"application/sdp"},"activation":{"requested_time":"1:1000000000"}})")
            .arg(sdp);
    QString alone;
    // An audio receiver is not fed, and refuses it as its own: no video SDP is one it takes.
    ASSERT_EQ(400, patch(receivers[3], body, &alone)) << alone.toStdString();
    EXPECT_TRUE(object(alone).value("debug").toString().startsWith(
        QStringLiteral("transport_file.data: a multi-stream group, which only a video receiver takes")))
        << alone.toStdString();
    QStringList before;
    for (const QString& id : receivers)
        before.append(nmos->getStagedTransport(id));
    // A count to compare with, so that any write made by the refused requests would be noticed.
    const int sent = env.fake()->hardwareParams().size();

    // The outcome must not depend on which receiver of the group is addressed: both times receiver
    // 1 is named as the one that refused, and nothing changes.
    for (const QString& addressed : {receivers[0], receivers[1]}) {
        SCOPED_TRACE(addressed.toStdString());
        reply.clear();
        EXPECT_EQ(400, patch(addressed, body, &reply));
        const QJsonObject error = object(reply);
        EXPECT_EQ(400, error.value("code").toInt());
        EXPECT_TRUE(error.value("debug").toString().startsWith(
            QStringLiteral("receiver %1: activation.requested_time: ").arg(receivers[1])))
            << reply.toStdString();
        for (int i = 0; i < receivers.size(); ++i)
            EXPECT_EQ(before[i], nmos->getStagedTransport(receivers[i])) << i;
        EXPECT_EQ(sent, env.fake()->hardwareParams().size());
    }

    // An SDP port no receiver can take refuses it whole too.
    const QString badPort = QString(body).replace(QLatin1String("m=video 6000"), QLatin1String("m=video 65536"));
    EXPECT_EQ(400, patch(receivers[0], badPort, &reply));
    EXPECT_TRUE(object(reply).value("debug").toString().contains(QLatin1String("media port \"65536\"")))
        << reply.toStdString();
    for (int i = 0; i < receivers.size(); ++i)
        EXPECT_EQ(before[i], nmos->getStagedTransport(receivers[i])) << i;
}

TEST_F(NmosStaging, BulkAnswersPerElement)
{
    // Five entries with different fates: staged, unknown id, a sender's id in a receiver list, a
    // member that does not exist, and an immediate activation. The good ones stand around the bad
    // ones, to show that one failure does not stop the rest.
    const QString data = QStringLiteral(R"([{"id":"%1","params":{"master_enable":false}},)"
                                        R"({"id":"nope","params":{"master_enable":false}},)"
                                        R"({"id":"%2","params":{"master_enable":false}},)"
                                        R"({"id":"%3","params":{"master_enable":false,"junk":0}},)"
                                        R"({"id":"%4","params":{"activation":{"mode":"activate_immediate"}}}])")
                             .arg(receivers[0], senders[0], receivers[1], receivers[2]);
    const QString receiverBefore = nmos->getStagedTransport(receivers[1]);
    const QString senderBefore = nmos->getStagedTransport(senders[0]);
    // The flag picks the list: false for receivers, true for senders.
    QString resp = nodecalls::bulk(*nmos, false, data);
    // The answers keep the order of the request. The texts can be compared whole because
    // QJsonObject writes its members sorted by name.
    EXPECT_EQ(QStringLiteral(R"([{"code":200,"id":"%1"},)"
                             R"({"code":400,"debug":"id: names no receiver of this node","error":"bad parameters","id":"nope"},)"
                             R"({"code":404,"id":"%2"},)"
                             R"({"code":400,"debug":"params.junk: not a member of a receiver's staged parameters",)"
                             R"("error":"bad parameters","id":"%3"},{"code":200,"id":"%4"}])")
                  .arg(receivers[0], senders[0], receivers[1], receivers[2]),
              resp);
    EXPECT_FALSE(object(nmos->getStagedTransport(receivers[0])).value("master_enable").toBool());
    EXPECT_EQ(senderBefore, nmos->getStagedTransport(senders[0]));
    EXPECT_EQ(receiverBefore, nmos->getStagedTransport(receivers[1]));
    // Of the two entries answered 200, the first was merely staged. The last asked for an
    // activation, so it is the one write.
    ASSERT_EQ(1, env.fake()->hardwareParams().size());
    EXPECT_EQ(receivers[2], env.fake()->hardwareParams()[0].first);

    // An object where a list is expected gets no per-element answers at all: the response is
    // empty.
    resp = nodecalls::bulk(*nmos, true, QStringLiteral(R"({"id":"x"})"));
    EXPECT_TRUE(resp.isEmpty());
}

// The three ways an activation can reach the card. The first two are answered with its outcome; a
// scheduled one has been answered before it runs, so its failure can be told in the log alone.
enum class Activation { Patch, Bulk, Scheduled };

struct RefusedActivationCase {
    const char* name;
    bool sender;
    Activation how;
};

// Each way is tried for a sender and for a receiver.
const RefusedActivationCase kRefusedActivations[] = {
    {"sender_patch", true, Activation::Patch},       {"receiver_patch", false, Activation::Patch},
    {"sender_bulk", true, Activation::Bulk},         {"receiver_bulk", false, Activation::Bulk},
    {"sender_scheduled", true, Activation::Scheduled}, {"receiver_scheduled", false, Activation::Scheduled},
};

class NmosRefusedActivations : public NmosStaging, public ::testing::WithParamInterface<RefusedActivationCase> {};

// Regression: an activation the card did not take was answered 200, and /active, the
// subscription and the version showed it from the moment it was handed to the card.
TEST_P(NmosRefusedActivations, ChangeNothingTheCardDidNotTakeAndAreAnsweredAsFailed)
{
    const RefusedActivationCase& c = GetParam();
    const QString id = c.sender ? senders[0] : receivers[0];
    // A second resource of the same kind, which the card does take; the bulk case needs it to show
    // that the list goes on after a failure.
    const QString other = c.sender ? senders[1] : receivers[1];
    const QString why = QStringLiteral("card 1 video stream 1: WriteStream failed: register 0x1234 not written");
    env.fake()->refuseHardwareParams(id, why);
    // Taken before the request: after the refusal both texts must be the same to the letter,
    // version included.
    const QString active = nmos->getActiveTransport(id);
    const QString json = nmos->getResourceJson(id, 13);
    // Marked as posted, so that a refused activation which cleared the mark would be noticed at
    // the end.
    Resource::findById(id)->setPosted(true);
    QStringList seenDuring;
    // Runs while the card is handling a write. It catches an active side that already shows the
    // new values before the card has taken them.
    env.fake()->duringHardwareParams = [&] { seenDuring << nmos->getActiveTransport(id); };
    // A sender names its receiver and a receiver its sender, so the member's name depends on the
    // row.
    const QString peer = c.sender ? QStringLiteral("receiver_id") : QStringLiteral("sender_id");
    const QString params = QStringLiteral(R"({"%1":"6c1c2d3e-4f50-4a6b-8c7d-9e0f1a2b3c4d","master_enable":true,"transport_params":[{"destination_port":6000}]})")
                               .arg(peer);
    // chopped(1) takes off the closing brace, so that the activation can be appended as one more
    // member.
    const QString immediate = params.chopped(1) + QStringLiteral(R"(,"activation":{"mode":"activate_immediate"}})");
    env.setTimeNs(1000000000000ull);
    if (c.how == Activation::Patch) {
        QString reply;
        ASSERT_EQ(500, patch(id, immediate, &reply));
        EXPECT_EQ(QStringLiteral(R"({"code":500,"debug":"%1","error":"activation not taken by the card"})").arg(why),
                  reply);
    } else if (c.how == Activation::Bulk) {
        // All three values go into one arg() call, which replaces them in a single pass. With
        // chained calls, a percent sign with a digit in an inserted text could be taken for a
        // place marker.
        const QString resp = nodecalls::bulk(
            *nmos, c.sender, QStringLiteral(R"([{"id":"%1","params":%3},{"id":"%2","params":%3}])").arg(id, other, immediate));
        EXPECT_EQ(QStringLiteral(R"([{"code":500,"debug":"%1","error":"activation not taken by the card","id":"%2"},)"
                                 R"({"code":200,"id":"%3"}])")
                      .arg(why, id, other),
                  resp);
        // The other entry went on.
        EXPECT_NE(QString(), nmos->getResourceJson(other, 13));
        EXPECT_TRUE(nmos->getActiveTransport(other).contains(R"("destination_port":6000)"));
    } else {
        QString reply;
        // The PATCH itself is accepted with 202, since the card is not asked before the time comes
        // at 1001 seconds.
        ASSERT_EQ(202, patch(id, params.chopped(1) + QStringLiteral(R"(,"activation":{"mode":"activate_scheduled_relative","requested_time":"1:0"}})"),
                             &reply));
        env.setTimeNs(1001000000000ull);
        tick();
        // Log lines are queued, so events are served before they are counted.
        QCoreApplication::processEvents();
        const QString line = QStringLiteral("Error: %1: scheduled activation not taken by the card, nothing changed: %2")
                                 .arg(id, why);
        int lines = 0;
        for (const auto& m : env.fake()->loggedMessages())
            lines += m.msg == line ? 1 : 0;
        // Exactly one line: a scheduled activation has no caller left to answer, so this is where
        // the failure is told.
        EXPECT_EQ(1, lines);
        // Tried once: the next tick does not try again.
        const int calls = env.fake()->hardwareParams().size();
        env.setTimeNs(1002000000000ull);
        tick();
        EXPECT_EQ(calls, env.fake()->hardwareParams().size());
    }
    ASSERT_FALSE(seenDuring.isEmpty());
    // The first entry belongs to the refused write, which is the one of interest; other writes in
    // the same test add further entries.
    EXPECT_EQ(active, seenDuring[0]);
    EXPECT_EQ(active, nmos->getActiveTransport(id));
    EXPECT_EQ(json, nmos->getResourceJson(id, 13));
    EXPECT_TRUE(Resource::findById(id)->isPosted());
    // The failed activation is not left pending: its mode is null again, so a later tick has
    // nothing to repeat.
    EXPECT_TRUE(object(nmos->getStagedTransport(id)).value("activation").toObject().value("mode").isNull());

    // Once the card takes it, the same activation is shown whole.
    env.fake()->refuseHardwareParams(id, QString());
    QString reply;
    // The same text as the refused request, so the difference in outcome comes from the card
    // alone.
    ASSERT_EQ(200, patch(id, immediate, &reply));
    EXPECT_TRUE(nmos->getActiveTransport(id).contains(R"("destination_port":6000)"));
    EXPECT_TRUE(nmos->getResourceJson(id, 13).contains(QStringLiteral(R"("subscription":{"active":true,"%1":"6c1c2d3e-4f50-4a6b-8c7d-9e0f1a2b3c4d"})")
                                                           .arg(peer)));
    EXPECT_FALSE(Resource::findById(id)->isPosted());
}

INSTANTIATE_TEST_SUITE_P(Nmos, NmosRefusedActivations, ::testing::ValuesIn(kRefusedActivations),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(NmosStaging, ReceiverSdpGoesToTheSlotOfItsFormat)
{
    const QString sdp = QStringLiteral("v=0\no=- 1 1 IN IP4 10.0.0.5\nc=IN IP4 239.0.0.1/64\nm=video 5004 RTP/AVP 96\n");
    // Entries 0, 2 and 4 are the first video, audio and ancillary receivers of card 0, and must
    // arrive as formats 1, 2 and 3.
    EXPECT_TRUE(nmos->writeReceiverSdp(receivers[0], sdp));
    EXPECT_TRUE(nmos->writeReceiverSdp(receivers[2], QString()));
    EXPECT_TRUE(nmos->writeReceiverSdp(receivers[4], sdp));
    // An unknown id returns false and reaches no slot, so three calls are counted below and not
    // four.
    EXPECT_FALSE(nmos->writeReceiverSdp(QStringLiteral("no-such-id"), sdp));
    const auto calls = env.fake()->sdpCalls();
    ASSERT_EQ(3, calls.size());
    EXPECT_EQ(1, calls[0].format);
    EXPECT_EQ(sdp, calls[0].sdp);
    EXPECT_EQ(2, calls[1].format);
    EXPECT_EQ(receivers[2], calls[1].id);
    // An empty SDP is handed on as it is and not skipped.
    EXPECT_TRUE(calls[1].sdp.isEmpty());
    EXPECT_EQ(3, calls[2].format);
    EXPECT_EQ(sdp, nmos->getTransportFile(receivers[0]));
}

// Both have the form of a UUID, because a target whose id is not one is turned away. Two are
// needed to tell an older target from a newer one.
const QString kSenderA = QStringLiteral("2f0a6d8e-1c2b-4b7a-9d3e-5f6a7b8c9d0e");
const QString kSenderB = QStringLiteral("9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b");

// more is a copy, so adding to it leaves the caller's object alone. The id and the address are put
// in last and win over members of the same name.
QString targetBody(const QString& sender, const QString& href, QJsonObject more = QJsonObject())
{
    more.insert(QStringLiteral("id"), sender);
    more.insert(QStringLiteral("manifest_href"), href);
    return QString::fromUtf8(QJsonDocument(more).toJson(QJsonDocument::Compact));
}

// Regression: a target's whole body went to the card, so transport values and an SDP in it were
// applied with none of a PATCH's checks; then its manifest was applied beside /active, which kept
// showing no address.
TEST_F(NmosStaging, ATargetIsAnImmediateActivationOfItsManifestAlone)
{
    const std::string page = "v=0\no=- 1 1 IN IP4 10.0.0.5\ns=x\nt=0 0\nm=video 5100 RTP/AVP 96\nc=IN IP4 239.4.4.1/64\n";
    LoopbackHttpServer server(LoopbackHttpServer::answerWith("200 OK", page));
    ASSERT_TRUE(server.start());
    const QString href = QStringLiteral("http://127.0.0.1:%1/sdp/s1").arg(server.port());
    const QString sdp = QStringLiteral("v=0\no=- 1 1 IN IP4 10.0.0.5\nm=video 5300 RTP/AVP 96\nc=IN IP4 239.77.0.2/64\n");
    // Port 99999 does not fit into 16 bits, so a PATCH with it would be refused. Here it must be
    // ignored, not cause a refusal.
    const QJsonArray legs{QJsonObject{{"multicast_ip", "239.77.0.1"}, {"destination_port", 99999}}};
    // Connected before the target is set, so the end of the fetch cannot be missed.
    QSignalSpy settled(nmos.get(), &Nmos::manifestSettled);
    nmos->setTarget(receivers[0],
                    targetBody(kSenderA, href,
                               {{"transport_params", legs},
                                {"transport_file", QJsonObject{{"data", sdp}, {"type", "application/sdp"}}},
                                {"subscription", QJsonObject{{"receiver_id", "r9"}, {"active", true}}}}));
    // Nothing before the manifest is in.
    EXPECT_TRUE(env.fake()->hardwareParams().isEmpty());
    ASSERT_TRUE(settled.wait(60000));
    const auto params = env.fake()->hardwareParams();
    ASSERT_EQ(1, params.size());
    EXPECT_EQ(receivers[0], params[0].first);
    // The card and the active side hold the same text, so neither can carry something the other
    // lacks.
    EXPECT_EQ(params[0].second, nmos->getActiveTransport(receivers[0]));
    const QJsonObject active = object(nmos->getActiveTransport(receivers[0]));
    const QJsonObject leg = active.value("transport_params").toArray().at(0).toObject();
    EXPECT_EQ(QJsonValue("239.4.4.1"), leg.value("multicast_ip"));
    EXPECT_EQ(QJsonValue(5100), leg.value("destination_port"));
    EXPECT_EQ(QJsonValue(kSenderA), active.value("sender_id"));
    // The page is kept as it came, line breaks included.
    EXPECT_EQ(QString::fromStdString(page), nmos->getTransportFile(receivers[0]));
    const QJsonObject subscription = object(nmos->getResourceJson(receivers[0], 13)).value("subscription").toObject();
    EXPECT_EQ(QJsonValue(kSenderA), subscription.value("sender_id"));
    EXPECT_TRUE(subscription.value("active").toBool());
    // Once applied, a target is no longer pending.
    EXPECT_EQ(0, nmos->pendingTargetCount());
}

TEST_F(NmosStaging, AnUnsubscribeIsHandedOnAtOnceAndAnyOtherBodyIsNot)
{
    // An empty object is the unsubscribe, and it is handed on word for word. The other bodies lack
    // a usable id or address, or are not a well-formed object, and must not be mistaken for one.
    const struct {
        const char* name;
        QString body;
        QString handed;  // null: nothing reaches the hardware
    } cases[] = {
        {"unsubscribe", QStringLiteral("{}"), QStringLiteral("{}")},
        {"no_manifest", QStringLiteral(R"({"id":"%1"})").arg(kSenderA), QString()},
        {"id_not_uuid", targetBody(QStringLiteral("s1"), QStringLiteral("http://127.0.0.1:1/")), QString()},
        {"manifest_not_text", QStringLiteral(R"({"id":"%1","manifest_href":5})").arg(kSenderA), QString()},
        {"array", QStringLiteral("[]"), QString()},
        {"repeated_member", QStringLiteral(R"({"manifest_href":"x","manifest_href":"y"})"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one receiver and one card, so earlier writes are cleared before each.
        env.fake()->clearCalls();
        nmos->setTarget(receivers[0], c.body);
        nodecalls::settle(*nmos);
        const auto params = env.fake()->hardwareParams();
        if (c.handed.isNull()) {
            // value(0) gives an empty entry when the list is empty, so building the message cannot
            // fail.
            EXPECT_TRUE(params.isEmpty()) << params.value(0).second.toStdString();
        } else {
            ASSERT_EQ(1, params.size());
            EXPECT_EQ(c.handed.toStdString(), params[0].second.toStdString());
        }
        // None of the bodies may leave a fetch waiting, not even the one with an id but no
        // manifest.
        EXPECT_EQ(0, nmos->pendingTargetCount());
    }
}

// Regression: a manifest that came in after a later PATCH of the receiver was applied over it,
// so /active, the card and the subscription disagreed.
TEST_F(NmosStaging, ALaterRequestOfTheReceiverCancelsItsManifest)
{
    // It uses port 5100 and the manifest 7777, so a write that came from the manifest can be told
    // by its port.
    const QString patchBody = QStringLiteral(
        R"({"sender_id":null,"transport_params":[{"multicast_ip":"239.1.2.3","destination_port":5100}],)"
        R"("activation":{"mode":"activate_immediate"}})");
    // Three later requests, each of which must end the fetch begun by the earlier target.
    const struct {
        const char* name;
        std::function<void()> later;
    } cases[] = {
        {"patch", [&] {
             QString r;
             // Inside a lambda a failed ASSERT leaves the lambda alone; the loop below goes on
             // with its checks.
             ASSERT_EQ(200, patch(receivers[0], patchBody, &r));
         }},
        {"unsubscribe", [this] { nmos->setTarget(receivers[0], QStringLiteral("{}")); }},
        {"newer_target", [this] {
             nmos->setTarget(receivers[0], targetBody(kSenderB, QStringLiteral("http://127.0.0.1:1/")));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument makes the server hold its answer back, so the fetch is still running
        // when the later request comes.
        LoopbackHttpServer late(LoopbackHttpServer::answerWith("200 OK", "v=0\nm=video 7777 RTP/AVP 96\n"), true);
        ASSERT_TRUE(late.start());
        nmos->setTarget(receivers[0], targetBody(kSenderA, QStringLiteral("http://127.0.0.1:%1/").arg(late.port())));
        EXPECT_EQ(1, nmos->pendingTargetCount());
        // Cleared after the target was set, so what is recorded from here on comes from the later
        // request.
        env.fake()->clearCalls();
        c.later();
        // The fetch is aborted then and there, long before its own deadline.
        EXPECT_TRUE(late.waitPeerGone(ManifestFetch::kTimeoutMs / 2));
        QCoreApplication::processEvents();
        for (const auto& p : env.fake()->hardwareParams())
            EXPECT_FALSE(p.second.contains(QLatin1String("7777"))) << p.second.toStdString();
        // The subscription must not name the sender of the cancelled target, whichever request
        // came after it.
        EXPECT_NE(QJsonValue(kSenderA),
                  object(nmos->getResourceJson(receivers[0], 13)).value("subscription").toObject().value("sender_id"));
        QStringList lines;
        for (const FakeHW::LoggedMessage& m : env.fake()->loggedMessages())
            lines << m.msg;
        EXPECT_FALSE(lines.filter(QStringLiteral("dropped: a later request changed the receiver")).isEmpty())
            << lines.join(QLatin1Char('\n')).toStdString();
    }
}

// Regression: a manifest that came in after a scheduled PATCH (or bulk entry) of the receiver was
// applied as an immediate activation over it, so the scheduled one never ran.
TEST_F(NmosStaging, AScheduledActivationAfterATargetCancelsItsManifestAndRunsAtItsTime)
{
    const QString rx = receivers[0];
    const QJsonObject params{
        {"transport_params", QJsonArray{QJsonObject{{"multicast_ip", "239.6.6.6"}, {"destination_port", 6600}}}},
        {"activation", QJsonObject{{"mode", "activate_scheduled_relative"}, {"requested_time", "1:0"}}}};
    const std::string page = "v=0\no=- 1 1 IN IP4 10.0.0.5\ns=x\nt=0 0\nm=video 7777 RTP/AVP 96\nc=IN IP4 239.7.7.7/64\n";
    // A bulk entry must cancel the fetch just as a single PATCH does, so the same sequence runs
    // twice.
    for (const bool viaBulk : {false, true}) {
        SCOPED_TRACE(viaBulk ? "bulk" : "patch");
        // The first round leaves the clock at 3001 seconds; setting it back makes "1:0" fall due
        // at 3001 again.
        env.setTimeNs(3000000000000ull);
        LoopbackHttpServer slow(LoopbackHttpServer::answerWith("200 OK", page), true);
        ASSERT_TRUE(slow.start());
        nmos->setTarget(rx, targetBody(kSenderA, QStringLiteral("http://127.0.0.1:%1/").arg(slow.port())));
        // Waits for the connection, so that a fetch really under way is cancelled and not one that
        // had yet to start.
        ASSERT_TRUE(nodecalls::serveUntil([&] { return slow.connections() == 1; }));
        env.fake()->clearCalls();
        if (viaBulk) {
            const QJsonArray items{QJsonObject{{"id", rx}, {"params", params}}};
            const QJsonArray answers = QJsonDocument::fromJson(nodecalls::bulk(*nmos, false,
                                                                               QString::fromUtf8(QJsonDocument(items).toJson()))
                                                                   .toUtf8())
                                           .array();
            EXPECT_EQ(QJsonValue(200), answers.at(0).toObject().value("code"));
        } else {
            QString reply;
            EXPECT_EQ(202, patch(rx, QString::fromUtf8(QJsonDocument(params).toJson()), &reply));
        }
        // The request that was accepted, not the one that ran, ends the target: the count is zero
        // before the schedule is due.
        EXPECT_EQ(0, nmos->pendingTargetCount());
        EXPECT_TRUE(slow.waitPeerGone(ManifestFetch::kTimeoutMs / 2));
        // Lets the held answer go after the cancellation; it must have no effect on the card or on
        // the staged schedule.
        slow.release();
        QCoreApplication::processEvents();
        EXPECT_TRUE(env.fake()->hardwareParams().isEmpty());
        EXPECT_EQ(QJsonValue("activate_scheduled_relative"),
                  object(nmos->getStagedTransport(rx)).value("activation").toObject().value("mode"));
        // Its time: it runs, and only it.
        env.setTimeNs(3001000000000ull);
        tick();
        const auto calls = env.fake()->hardwareParams();
        // One write in all, made at 3001 seconds with the scheduled address.
        ASSERT_EQ(1, calls.size());
        EXPECT_TRUE(calls[0].second.contains(QLatin1String("239.6.6.6"))) << calls[0].second.toStdString();
        const QJsonObject leg = object(nmos->getActiveTransport(rx)).value("transport_params").toArray().at(0).toObject();
        EXPECT_EQ(QJsonValue("239.6.6.6"), leg.value("multicast_ip"));
        EXPECT_EQ(QJsonValue(6600), leg.value("destination_port"));
    }
}

// Regression: a scheduled activation accepted before a target dropped that newer target's
// manifest when it came due during the fetch.
TEST_F(NmosStaging, AScheduledActivationAcceptedBeforeATargetLeavesItsManifestToBeApplied)
{
    const QString rx = receivers[0];
    env.setTimeNs(3000000000000ull);
    QString reply;
    // Accepted before the target, so here the target is the newer request and must survive the
    // older schedule.
    ASSERT_EQ(202, patch(rx, R"({"transport_params":[{"multicast_ip":"239.6.6.6","destination_port":6600}],)"
                             R"("activation":{"mode":"activate_scheduled_relative","requested_time":"1:0"}})",
                         &reply));
    const std::string page = "v=0\no=- 1 1 IN IP4 10.0.0.5\ns=x\nt=0 0\nm=video 7777 RTP/AVP 96\nc=IN IP4 239.7.7.7/64\n";
    LoopbackHttpServer slow(LoopbackHttpServer::answerWith("200 OK", page), true);
    ASSERT_TRUE(slow.start());
    QSignalSpy settled(nmos.get(), &Nmos::manifestSettled);
    nmos->setTarget(rx, targetBody(kSenderA, QStringLiteral("http://127.0.0.1:%1/").arg(slow.port())));
    ASSERT_TRUE(nodecalls::serveUntil([&] { return slow.connections() == 1; }));
    env.setTimeNs(3001000000000ull);
    // The schedule comes due in the middle of the fetch. It runs, which makes the first write, but
    // the target stays pending.
    tick();
    ASSERT_EQ(1, env.fake()->hardwareParams().size());
    EXPECT_EQ(1, nmos->pendingTargetCount());
    // The answer is let go only now, which fixes the order: the scheduled write first, the
    // manifest's second.
    slow.release();
    ASSERT_TRUE(settled.wait(60000));
    // Serves any card write still open, so that the active side is read in its final state.
    nodecalls::settle(*nmos);
    const auto calls = env.fake()->hardwareParams();
    // Both requests were carried out in turn, and the newer one has the last word: port 7777 and
    // the target's sender.
    ASSERT_EQ(2, calls.size());
    EXPECT_TRUE(calls[1].second.contains(QLatin1String("239.7.7.7"))) << calls[1].second.toStdString();
    const QJsonObject active = object(nmos->getActiveTransport(rx));
    EXPECT_EQ(QJsonValue(7777), active.value("transport_params").toArray().at(0).toObject().value("destination_port"));
    EXPECT_EQ(QJsonValue(kSenderA), active.value("sender_id"));
}

// Regression: after an unsubscribe the card took, the subscription was dropped but /active still
// showed the sender, master_enable true and (once restarted) an empty file.
TEST_F(NmosStaging, AnUnsubscribeTheCardTookShowsInActiveAsNoSender)
{
    const QString rx = receivers[0];
    env.setTimeNs(2000000000000ull);
    const QString sdp = QStringLiteral("v=0\no=- 1 1 IN IP4 10.0.0.5\ns=x\nt=0 0\nm=video 5100 RTP/AVP 96\nc=IN IP4 239.4.4.1/64\n");
    QString reply;
    // The receiver is first subscribed with an SDP, so there is a sender, a file and an address
    // for the unsubscribe to act on.
    ASSERT_EQ(200, patch(rx, QString::fromUtf8(QJsonDocument(QJsonObject{
                                 {"sender_id", kSenderA},
                                 {"master_enable", true},
                                 {"transport_file", QJsonObject{{"data", sdp}, {"type", "application/sdp"}}},
                                 {"activation", QJsonObject{{"mode", "activate_immediate"}}}}).toJson()),
                         &reply));
    const QString version = versionOf(rx);
    // The clock moves on by 500 ns, so that a new version can differ from the one read before.
    env.setTimeNs(2000000000500ull);
    nmos->setTarget(rx, QStringLiteral("{}"));
    ASSERT_TRUE(nodecalls::settle(*nmos));
    const QJsonObject active = object(nmos->getActiveTransport(rx));
    EXPECT_EQ(QJsonValue(false), active.value("master_enable"));
    EXPECT_TRUE(active.value("sender_id").isNull());
    // Both members are present and null; an empty text in their place would not pass.
    EXPECT_EQ(QJsonValue(QJsonObject{{"data", QJsonValue()}, {"type", QJsonValue()}}), active.value("transport_file"));
    EXPECT_EQ(QString(), nmos->getTransportFile(rx));
    // The card keeps its filter: so do the legs.
    EXPECT_EQ(QJsonValue("239.4.4.1"), active.value("transport_params").toArray().at(0).toObject().value("multicast_ip"));
    const QJsonObject subscription = object(nmos->getResourceJson(rx, 13)).value("subscription").toObject();
    EXPECT_TRUE(subscription.value("sender_id").isNull());
    // The subscription in the resource and the active side must tell the same: no sender and not
    // active.
    EXPECT_FALSE(subscription.value("active").toBool());
    EXPECT_NE(version, versionOf(rx));
}

// Regression: a scheduled activation staged before an unsubscribe ran at its time and subscribed
// the receiver again, though the unsubscribe was the newer request.
TEST_F(NmosStaging, AnUnsubscribeCancelsAScheduledActivationStagedBeforeIt)
{
    const QString rx = receivers[0];
    env.setTimeNs(3000000000000ull);
    QString reply;
    // Due at 3001 seconds and asking for a sender, so if it still ran it would subscribe the
    // receiver again.
    ASSERT_EQ(202, patch(rx, R"({"sender_id":")" + kSenderA + R"(","master_enable":true,)"
                             R"("transport_params":[{"multicast_ip":"239.6.6.6","destination_port":6600}],)"
                             R"("activation":{"mode":"activate_scheduled_relative","requested_time":"1:0"}})",
                         &reply));
    // Drops what was recorded so far; the one write counted next is the unsubscribe.
    env.fake()->clearCalls();
    nmos->setTarget(rx, QStringLiteral("{}"));
    ASSERT_TRUE(nodecalls::settle(*nmos));
    ASSERT_EQ(1, env.fake()->hardwareParams().size());
    EXPECT_EQ(QStringLiteral("{}"), env.fake()->hardwareParams()[0].second);
    const QJsonObject activation = object(nmos->getStagedTransport(rx)).value("activation").toObject();
    // The whole activation is reset to null, not just its mode, so no time of the old request
    // stays visible.
    EXPECT_EQ(QJsonValue(QJsonObject{{"activation_time", QJsonValue()}, {"mode", QJsonValue()}, {"requested_time", QJsonValue()}}),
              QJsonValue(activation));
    // One second past the cancelled time, so the tick would find the activation due if it were
    // still staged.
    env.setTimeNs(3002000000000ull);
    tick();
    ASSERT_TRUE(nodecalls::settle(*nmos));
    // The count is still one: nothing followed the unsubscribe.
    EXPECT_EQ(1, env.fake()->hardwareParams().size());
    const QJsonObject active = object(nmos->getActiveTransport(rx));
    EXPECT_EQ(QJsonValue(false), active.value("master_enable"));
    EXPECT_TRUE(active.value("sender_id").isNull());
    EXPECT_FALSE(object(nmos->getResourceJson(rx, 13)).value("subscription").toObject().value("active").toBool());
}

// Regression: a receiver target's manifest became the receiver's SDP whatever the page held.
TEST_F(NmosStaging, AFetchedManifestIsTakenOnlyWhenAPatchOfItWouldBe)
{
    const std::string head = "v=0\no=- 1 1 IN IP4 10.0.0.5\ns=x\nt=0 0\n";
    std::string fourStreams = head + "a=group:MULTI-2SI 1 2 3 4\n";
    // The fourth stream has port 0, so the group as a whole must be refused because of one member.
    for (const char* port : {"5100", "5101", "5102", "0"})
        fourStreams += std::string("m=video ") + port + " RTP/AVP 96\nc=IN IP4 239.4.4.4/64\n";
    // One good page and nine that differ from it in one respect each. In the row with a NUL the
    // byte is added as a std::string of length 1, because a C string would end there.
    const struct {
        const char* name;
        std::string page;
        const char* why;  // start of the reason; null: taken
    } cases[] = {
        {"sdp", head + "m=video 5100 RTP/AVP 96\nc=IN IP4 239.4.4.1/64\n", nullptr},
        {"not_sdp", "root:x:0:0:root:/root:/bin/sh\n", "transport_file.data: not an SDP"},
        {"port_99999", head + "m=video 99999 RTP/AVP 96\nc=IN IP4 239.4.4.1/64\n",
         "transport_file.data: line 5: media port \"99999\""},
        {"address_300", head + "m=video 5100 RTP/AVP 96\nc=IN IP4 300.300.300.300/64\n",
         "transport_file.data: connection address: \"300.300.300.300\""},
        {"multi_stream_port_0", fourStreams, "receiver "},
        {"audio_to_video", head + "m=audio 5100 RTP/AVP 97\nc=IN IP4 239.4.4.1/64\n",
         "transport_file.data: line 5: \"audio\" media, but this is a video receiver"},
        {"no_media", head, "transport_file.data: no media section"},
        {"address_any", head + "m=video 5100 RTP/AVP 96\nc=IN IP4 0.0.0.0/64\n",
         "transport_file.data: line 5: connection address 0.0.0.0"},
        // Regression: the manifest was cut at its first NUL, and the rest taken.
        {"nul", head + "m=video 5100 RTP/AVP 96\nc=IN IP4 239.4.4.1/64" + std::string(1, '\0') + "\n",
         "transport_file.data: line 6 holds control character 0x00"},
        {"port_outside_constraints", head + "m=video 4000 RTP/AVP 96\nc=IN IP4 239.4.4.1/64\n",
         "transport_file.data: transport_params[0].destination_port: 4000 is outside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.fake()->clearCalls();
        LoopbackHttpServer page(LoopbackHttpServer::answerWith("200 OK", c.page));
        ASSERT_TRUE(page.start());
        const QString url = QStringLiteral("http://127.0.0.1:%1/manifest").arg(page.port());
        // Read anew for each row: the first page is taken, so the later rows must leave its values
        // in place.
        const QString activeBefore = nmos->getActiveTransport(receivers[0]);
        QSignalSpy settled(nmos.get(), &Nmos::manifestSettled);
        nmos->setTarget(receivers[0], targetBody(kSenderA, url));
        // The signal comes for a refused manifest as well as for one that was taken, so one wait
        // serves all rows.
        ASSERT_TRUE(settled.wait(60000));
        QCoreApplication::processEvents();
        QStringList errors;
        // Other log lines are normal during a fetch, so just those that begin with "Error: " are
        // collected.
        for (const FakeHW::LoggedMessage& m : env.fake()->loggedMessages()) {
            if (m.msg.startsWith(QLatin1String("Error: ")))
                errors << m.msg;
        }
        // A page that is taken is stored whole, makes one card write and logs no error.
        if (!c.why) {
            EXPECT_EQ(QString::fromStdString(c.page), nmos->getTransportFile(receivers[0]));
            EXPECT_EQ(1, env.fake()->hardwareParams().size());
            EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        EXPECT_EQ(activeBefore, nmos->getActiveTransport(receivers[0]));
        EXPECT_TRUE(env.fake()->hardwareParams().isEmpty());
        // One line per refusal, naming the receiver, the manifest and the reason.
        ASSERT_EQ(1, errors.size());
        const QString prefix = QStringLiteral("Error: receiver %1: manifest %2 refused: ").arg(receivers[0], url);
        EXPECT_TRUE(errors[0].startsWith(prefix + QString::fromUtf8(c.why))) << errors[0].toStdString();
    }
}

// A target's manifest and its unsubscribe reach the card as an activation does: what the card
// does not take changes nothing of the receiver, and the line says what it refused.
TEST_F(NmosStaging, ATargetTheCardRefusesChangesNothingAndIsLogged)
{
    const std::string page = "v=0\no=- 1 1 IN IP4 10.0.0.5\ns=x\nt=0 0\nm=video 5100 RTP/AVP 96\nc=IN IP4 239.4.4.1/64\n";
    LoopbackHttpServer server(LoopbackHttpServer::answerWith("200 OK", page));
    ASSERT_TRUE(server.start());
    const QString url = QStringLiteral("http://127.0.0.1:%1/manifest").arg(server.port());
    const QString why = QStringLiteral("card 1 video receiver 1: WriteReceiveStream failed: register 0x84405 not written");
    // Each way has its own log line, and both end with the reason the card gave.
    const struct {
        const char* name;
        QString body;
        QString line;
    } cases[] = {
        {"manifest", targetBody(kSenderA, url),
         QStringLiteral("Error: receiver %1: manifest %2 refused: %3").arg(receivers[0], url, why)},
        {"unsubscribe", QStringLiteral("{}"),
         QStringLiteral("Error: receiver %1: unsubscribe not taken by the card: %2").arg(receivers[0], why)},
    };
    // Stays in force for both rows, so neither the manifest nor the unsubscribe is taken.
    env.fake()->refuseHardwareParams(receivers[0], why);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.fake()->clearCalls();
        // Three views of the receiver, read before the request, must be the same afterwards.
        const QString active = nmos->getActiveTransport(receivers[0]);
        const QString resource = nmos->getResourceJson(receivers[0], 13);
        const QString file = nmos->getTransportFile(receivers[0]);
        QSignalSpy settled(nmos.get(), &Nmos::manifestSettled);
        nmos->setTarget(receivers[0], c.body);
        // An unsubscribe has no manifest that could settle, so waiting for the signal would run
        // into the time-out and fail.
        if (c.body != QLatin1String("{}")) {
            ASSERT_TRUE(settled.wait(60000));
        }
        nodecalls::settle(*nmos);
        QCoreApplication::processEvents();
        // The write was tried once and refused; the fake records it all the same.
        ASSERT_EQ(1, env.fake()->hardwareParams().size());
        EXPECT_EQ(active, nmos->getActiveTransport(receivers[0]));
        EXPECT_EQ(resource, nmos->getResourceJson(receivers[0], 13));
        EXPECT_EQ(file, nmos->getTransportFile(receivers[0]));
        QStringList lines;
        for (const FakeHW::LoggedMessage& m : env.fake()->loggedMessages())
            lines << m.msg;
        EXPECT_EQ(1, lines.count(c.line)) << lines.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(NmosStaging, SenderSdpFollowsAnActivatedDestination)
{
    const QString tx = senders[0];
    // Before any PATCH the SDP names the destination that the card was configured with.
    const QString first = nmos->getTransportFile(tx);
    EXPECT_TRUE(first.contains(QLatin1String("c=IN IP4 239.1.0.1/64"))) << first.toStdString();
    QString reply;
    ASSERT_EQ(200, patch(tx, R"({"transport_params":[{"destination_ip":"239.50.0.1","destination_port":7000}],)"
                             R"("activation":{"mode":"activate_immediate"}})",
                         &reply));
    // Read again after the activation: address and port must both be the new ones, as receivers
    // use this file to find the stream.
    const QString second = nmos->getTransportFile(tx);
    EXPECT_TRUE(second.contains(QLatin1String("c=IN IP4 239.50.0.1/64"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QLatin1String("m=video 7000 ")));
}

TEST_F(NmosStaging, StopAndStartKeepsResourcesAndServesAgain)
{
    EXPECT_NE(0, nmos->httpPort());
    // Stopping gives up the HTTP port, which then reads as 0.
    nmos->enable(false);
    EXPECT_EQ(0, nmos->httpPort());
    EXPECT_EQ(QStringList({"NMOS disabled", " ", " ", " ", " "}), env.fake()->status());
    // The posted marks are cleared, so after a restart no resource is taken for registered on
    // account of the earlier run.
    for (Resource* r : Resource::all())
        EXPECT_FALSE(r->isPosted());
    nmos->enable(true);
    EXPECT_NE(0, nmos->httpPort());
    // The same 12 senders as in the set-up: stopping and starting did not drop or double any.
    EXPECT_EQ(12, nmos->getSenderIds().size());
}

}  // namespace
