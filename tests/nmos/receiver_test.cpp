/*
 * Checks the JSON a receiver publishes: its subscription, constraints, capabilities and interface
 * bindings, and when its version is renewed. The tests use the receiver of a one-card fixture or
 * build one for each format, and set the fake clock so that a renewed version can be told from the
 * old one. JSON is compared as compact text, which works because Qt writes object keys in sorted
 * order.
 */
#include "nmos/receiver.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "tests/nmos/support/onecard.h"

namespace {

using namespace onecard;

// Gives these tests a suite name of their own on the shared fixture.
class ReceiverResource : public OneCardFixture {};

TEST_F(ReceiverResource, SubscriptionKeepsTheSenderOnlyWhileActive)
{
    auto subscription = [this] {
        return QString::fromUtf8(QJsonDocument(videoReceiver->toJson(13).value(QStringLiteral("subscription")).toObject())
                                     .toJson(QJsonDocument::Compact));
    };
    // Versions are written as seconds:nanoseconds, so 2000000000 ns must show up as "2:0".
    hw.setTimeNs(2000000000ull);
    videoReceiver->setSubscription(QString::fromLatin1(kVideoSender), true);
    EXPECT_EQ(QStringLiteral("{\"active\":true,\"sender_id\":\"%1\"}").arg(kVideoSender), subscription());
    EXPECT_EQ(QStringLiteral("2:0"), videoReceiver->getVersion());
    // The sender id is passed here too, yet the published one must be null because the
    // subscription is inactive.
    videoReceiver->setSubscription(QString::fromLatin1(kVideoSender), false);
    EXPECT_EQ(QStringLiteral("{\"active\":false,\"sender_id\":null}"), subscription());
}

TEST_F(ReceiverResource, ConstraintsNameTheInterfaceAddress)
{
    // The array has one element per leg, and this receiver has a single one, with the address of
    // the first interface as the only choice.
    EXPECT_EQ(QStringLiteral("[{\"destination_port\":{\"maximum\":50000,\"minimum\":5000},"
                             "\"interface_ip\":{\"enum\":[\"10.10.0.11\"]},\"multicast_ip\":{},\"rtp_enabled\":{},"
                             "\"source_ip\":{}}]"),
              videoReceiver->constraintsJson());
}

// One row per format; name becomes the suffix of the test's name, so it must be unique.
struct CapsCase {
    const char* name;
    ResourceFormat format;
    const char* caps;
    const char* formatUrn;  // null: no "format" member
};
const CapsCase kCaps[] = {
    {"video", ResourceFormat::Video, "{\"media_types\":[\"video/raw\"]}", "urn:x-nmos:format:video"},
    {"audio", ResourceFormat::Audio, "{\"media_types\":[\"audio/L24\"]}", "urn:x-nmos:format:audio"},
    {"anc", ResourceFormat::Anc, "{\"media_types\":[\"video/smpte291\"]}", "urn:x-nmos:format:data"},
    {"none", ResourceFormat::None, "{\"media_types\":[]}", nullptr},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class ReceiverCaps : public OneCardFixture, public ::testing::WithParamInterface<CapsCase> {};

TEST_P(ReceiverCaps, FollowTheFormat)
{
    // Not deleted here: the resource list owns what is constructed.
    Receiver* r = new Receiver(QStringLiteral("R"), QStringLiteral("7ec00000-0000-3000-8000-0000000000c2"),
                               GetParam().format, kDevice, 2, 0, &hw);
    const QJsonObject o = r->toJson(12);
    EXPECT_EQ(QString::fromLatin1(GetParam().caps),
              QString::fromUtf8(QJsonDocument(o.value(QStringLiteral("caps")).toObject()).toJson(QJsonDocument::Compact)));
    // The member must be absent for a receiver without a format, not merely empty.
    if (GetParam().formatUrn)
        EXPECT_EQ(QString::fromLatin1(GetParam().formatUrn), o.value(QStringLiteral("format")).toString());
    else
        EXPECT_FALSE(o.contains(QStringLiteral("format")));
    EXPECT_EQ(QJsonArray({"eth0"}), o.value(QStringLiteral("interface_bindings")).toArray());
}

INSTANTIATE_TEST_SUITE_P(Nmos, ReceiverCaps, ::testing::ValuesIn(kCaps),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(ReceiverResource, LabelAndPathChangesRenew)
{
    EXPECT_EQ(QStringLiteral("OVRAIP-1A2B3C-RxVideo1"), videoReceiver->getLabel());
    // Nothing has changed yet, so update() must report false; this makes the true below the effect
    // of the second path alone.
    EXPECT_FALSE(videoReceiver->update());
    hw.setDualPath(0, 1, false, true);
    // Moved before update() so that the renewed version has a known value, 5 s, as "5:0".
    hw.setTimeNs(5000000000ull);
    EXPECT_TRUE(videoReceiver->update());
    EXPECT_EQ(QStringLiteral("5:0"), videoReceiver->getVersion());
    EXPECT_EQ(QJsonArray({"eth0", "eth1"}), videoReceiver->toJson(12).value(QStringLiteral("interface_bindings")).toArray());
}

}  // namespace
