/*
 * Tests how a sender's JSON, constraints and version follow its subscription, its flow and the
 * card. The fixture supplies the card and the ready-made resources; a test changes the fake card
 * or the subscription, calls update() where the change comes from the card, and then reads the
 * result. The clock is set before a change, since the version is stamped from it in whole seconds.
 * The table at the end checks port order for senders and receivers alike.
 */
#include "nmos/sender.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "nmos/flow.h"
#include "nmos/receiver.h"
#include "tests/nmos/support/onecard.h"

namespace {

using namespace onecard;

// Qt writes object keys in sorted order, so the expected texts list them alphabetically. A missing
// value is neither array nor object and comes out as "{}", which matches none of the texts
// expected here.
QString compactOf(const QJsonValue& v)
{
    return v.isArray() ? QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact))
                       : QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

class SenderResource : public OneCardFixture {};

TEST_F(SenderResource, SubscriptionKeepsTheReceiverOnlyWhileActive)
{
    const QString rx = QStringLiteral("7ec00000-0000-3000-8000-0000000000ff");
    EXPECT_EQ(QStringLiteral("{\"active\":false,\"receiver_id\":null}"),
              compactOf(videoSender->toJson(13).value(QStringLiteral("subscription"))));

    // Set first because setSubscription stamps the version itself: 2000000000 ns becomes "2:0". No
    // update() is needed.
    hw.setTimeNs(2000000000ull);
    videoSender->setSubscription(rx, true);
    EXPECT_EQ(QStringLiteral("{\"active\":true,\"receiver_id\":\"%1\"}").arg(rx),
              compactOf(videoSender->toJson(13).value(QStringLiteral("subscription"))));
    EXPECT_EQ(QStringLiteral("2:0"), videoSender->getVersion());
    // A changed subscription has to reach the registry again, so the sender must not count as
    // posted.
    EXPECT_FALSE(videoSender->isPosted());

    hw.setTimeNs(3000000000ull);
    // The receiver id is passed again although the subscription ends; the JSON must still show
    // null, never the id of an inactive receiver.
    videoSender->setSubscription(rx, false);
    EXPECT_EQ(QStringLiteral("{\"active\":false,\"receiver_id\":null}"),
              compactOf(videoSender->toJson(13).value(QStringLiteral("subscription"))));
    EXPECT_EQ(QStringLiteral("3:0"), videoSender->getVersion());
}

TEST_F(SenderResource, DualPathConstraintsListEachLegsAddress)
{
    EXPECT_EQ(QStringLiteral(
                  "[{\"destination_ip\":{},\"destination_port\":{\"maximum\":50000,\"minimum\":5000},\"rtp_enabled\":{},"
                  "\"source_ip\":{\"enum\":[\"10.10.0.11\"]},\"source_port\":{\"maximum\":50000,\"minimum\":5000}},"
                  "{\"destination_ip\":{},\"destination_port\":{\"maximum\":50000,\"minimum\":5000},\"rtp_enabled\":{},"
                  "\"source_ip\":{\"enum\":[\"10.20.0.11\"]},\"source_port\":{\"maximum\":50000,\"minimum\":5000}}]"),
              videoSender->constraintsJson());
}

TEST_F(SenderResource, SinglePathConstraintsHaveOneLeg)
{
    // The audio sender runs on one path, so the array holds the first leg alone rather than a
    // second, disabled entry.
    EXPECT_EQ(QStringLiteral(
                  "[{\"destination_ip\":{},\"destination_port\":{\"maximum\":50000,\"minimum\":5000},\"rtp_enabled\":{},"
                  "\"source_ip\":{\"enum\":[\"10.10.0.11\"]},\"source_port\":{\"maximum\":50000,\"minimum\":5000}}]"),
              audioSender->constraintsJson());
}

TEST_F(SenderResource, ChangedFlowRenewsTheSenderAlone)
{
    // Both are shown to be settled before the change. Otherwise a true from update() below might
    // come from something left over from setup.
    ASSERT_FALSE(videoFlow->update());
    ASSERT_FALSE(videoSender->update());
    hw.setVideoFormat(0, 1, QRX4_FORMAT_1080p25);
    hw.setTimeNs(4000000000ull);
    // The flow goes first: it reads the new format from the card, and the sender then learns of it
    // through the flow. With the calls swapped, the sender would ask a flow that has not seen the
    // change yet.
    ASSERT_TRUE(videoFlow->update());
    EXPECT_TRUE(videoSender->update());
    EXPECT_EQ(QStringLiteral("4:0"), videoSender->getVersion());
    // The next round the flow reports no change, and neither does the sender.
    EXPECT_FALSE(videoFlow->update());
    EXPECT_FALSE(videoSender->update());
}

TEST_F(SenderResource, ManifestFollowsTheHostAddress)
{
    hw.setHostAddress(QStringLiteral("172.16.0.9"));
    // The address is part of manifest_href, so a new host address counts as a change of the sender
    // itself.
    EXPECT_TRUE(videoSender->update());
    EXPECT_EQ(QStringLiteral("http://172.16.0.9:4003/sdp/%1").arg(kVideoSender),
              videoSender->toJson(12).value(QStringLiteral("manifest_href")).toString());
}

TEST_F(SenderResource, PathChangeRenewsAndRebinds)
{
    // Card 0, stream 1, transmit, dual path off. Dropping to one path keeps the first port of this
    // sender's list, which is eth1.
    hw.setDualPath(0, 1, true, false);
    EXPECT_TRUE(videoSender->update());
    EXPECT_EQ(QJsonArray({"eth1"}), videoSender->toJson(12).value(QStringLiteral("interface_bindings")).toArray());
    // The constraints must shrink with the bindings, since both describe the same legs.
    EXPECT_EQ(1, QJsonDocument::fromJson(videoSender->constraintsJson().toUtf8()).array().size());
}

TEST_F(SenderResource, UnknownFlowCountsAsUnchanged)
{
    Sender* orphan = new Sender(QStringLiteral("Video Sender"), QStringLiteral("7e000000-0000-3000-8000-0000000000e1"),
                                ResourceFormat::Video, kDevice, QStringLiteral("no-such-flow"), 4, 0, &hw);
    EXPECT_TRUE(orphan->update());  // its label
    // With the label settled, the flow id that matches nothing is the one thing left to check. It
    // must count as no change; otherwise the sender would be renewed on every round.
    EXPECT_FALSE(orphan->update());
}

// Senders list the card's ports second port first, receivers first port
// first; streams 3 and 4 start from the list's other end.
struct BindingCase {
    const char* name;
    bool sender;
    // The stream number, which also becomes the last digit of the resource's id.
    int index;
    bool dual;
    // Compact JSON, compared as text, so the order of the ports counts.
    const char* want;
};
// A single path takes the first entry of the list that a dual path would use. Sender 4 starts with
// eth1, eth0 and is turned round to eth0, eth1; sender 3 has the same turned list and so binds
// eth0 alone.
const BindingCase kBindings[] = {
    {"sender1_single", true, 1, false, "[\"eth1\"]"},
    {"sender2_dual", true, 2, true, "[\"eth1\",\"eth0\"]"},
    {"sender3_single", true, 3, false, "[\"eth0\"]"},
    {"sender4_dual", true, 4, true, "[\"eth0\",\"eth1\"]"},
    {"receiver1_single", false, 1, false, "[\"eth0\"]"},
    {"receiver2_dual", false, 2, true, "[\"eth0\",\"eth1\"]"},
    {"receiver3_single", false, 3, false, "[\"eth1\"]"},
    {"receiver4_dual", false, 4, true, "[\"eth1\",\"eth0\"]"},
};

class InterfaceBindings : public OneCardFixture, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(InterfaceBindings, FollowTheStreamNumberAndPath)
{
    const BindingCase& c = GetParam();
    // The path is set before the resource is built, so the result does not depend on whether the
    // constructor or toJson reads it. The direction is part of the setting: a receiver's path is
    // separate from that of a sender with the same number.
    hw.setDualPath(0, c.index, c.sender, c.dual);
    Resource* r = nullptr;
    if (c.sender)
        r = new Sender(QStringLiteral("S"), QStringLiteral("7e000000-0000-3000-8000-0000000000b%1").arg(c.index),
                       ResourceFormat::Video, kDevice, kVideoFlow, c.index, 0, &hw);
    else
        r = new Receiver(QStringLiteral("R"), QStringLiteral("7ec00000-0000-3000-8000-0000000000b%1").arg(c.index),
                         ResourceFormat::Video, kDevice, c.index, 0, &hw);
    EXPECT_EQ(QString::fromLatin1(c.want), compactOf(r->toJson(13).value(QStringLiteral("interface_bindings"))));
    // One constraint entry for each bound port, whatever the kind of resource.
    EXPECT_EQ(c.dual ? 2 : 1, QJsonDocument::fromJson(r->constraintsJson().toUtf8()).array().size());
}

INSTANTIATE_TEST_SUITE_P(Nmos, InterfaceBindings, ::testing::ValuesIn(kBindings),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
