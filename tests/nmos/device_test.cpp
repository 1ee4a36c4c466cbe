/*
 * Checks what a device resource reports about its card: the streams it lists, its label, its
 * control addresses and its version. The tests start from the fixture's device on card 0 and,
 * where two cards matter, add a second one on card 1 of the same fake hardware. Changes are made
 * on the fake first; update() then brings them into the device, and the getters or toJson() show
 * the result.
 */
#include "nmos/device.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include "nmos/sender.h"
#include "tests/nmos/support/onecard.h"

namespace {

using namespace onecard;

class DeviceResource : public OneCardFixture {};

TEST_F(DeviceResource, ListsOnlyItsOwnCardsStreams)
{
    hw.setDeviceLabel(1, QStringLiteral("EVIP-99"));
    Device* second = new Device(QStringLiteral("VYX EvIP S2110"), QStringLiteral("d0000000-0000-3000-8000-000000000001"),
                                kNode, 1, 1, &hw);
    // The sender belongs to the second device through the id passed here, so it must appear in
    // that device's list and not in the first one's.
    new Sender(QStringLiteral("Video Sender"), QStringLiteral("7e000000-0000-3000-8000-0000000000c1"),
               ResourceFormat::Video, second->getId(), QStringLiteral("f10e0000-0000-3000-8000-0000000000c1"), 1, 1,
               &hw);
    const QJsonObject first = device->toJson(13);
    // Arrays compare element by element, so the order counts too: video before audio.
    EXPECT_EQ(QJsonArray({kVideoSender, kAudioSender}), first.value(QStringLiteral("senders")).toArray());
    const QJsonObject other = second->toJson(13);
    EXPECT_EQ(QJsonArray({"7e000000-0000-3000-8000-0000000000c1"}), other.value(QStringLiteral("senders")).toArray());
    EXPECT_EQ(QJsonArray(), other.value(QStringLiteral("receivers")).toArray());
    EXPECT_EQ(QJsonArray(), other.value(QStringLiteral("sources")).toArray());
    EXPECT_EQ(QJsonArray(), other.value(QStringLiteral("flows")).toArray());
}

TEST_F(DeviceResource, LabelCountsCardsFromOne)
{
    hw.setDeviceLabel(1, QStringLiteral("EVIP-99"));
    Device* second = new Device(QStringLiteral("VYX EvIP S2110"), QStringLiteral("d0000000-0000-3000-8000-000000000001"),
                                kNode, 1, 1, &hw);
    EXPECT_TRUE(second->update());
    // The number in the label is the card index plus one: index 1 gives Device2, and the fixture's
    // device at index 0 gives Device1.
    EXPECT_EQ(QStringLiteral("EVIP-99-Device2"), second->getLabel());
    EXPECT_EQ(QStringLiteral("OVRAIP-1A2B3C-Device1"), device->getLabel());
}

TEST_F(DeviceResource, ControlsFollowTheHostAddress)
{
    hw.setHostAddress(QStringLiteral("10.1.2.3"));
    // The time must be set before update(), which stamps the version as seconds:nanoseconds:
    // 7000000000 ns becomes 7:0.
    hw.setTimeNs(7000000000ull);
    EXPECT_TRUE(device->update());
    EXPECT_EQ(QStringLiteral("7:0"), device->getVersion());
    const QJsonArray controls = device->toJson(12).value(QStringLiteral("controls")).toArray();
    // One control for each version of the connection API, v1.0 first; the checks below rely on
    // that order.
    ASSERT_EQ(2, controls.size());
    EXPECT_EQ(QStringLiteral("http://10.1.2.3:4003/x-nmos/connection/v1.0/"),
              controls[0].toObject().value(QStringLiteral("href")).toString());
    EXPECT_EQ(QStringLiteral("http://10.1.2.3:4003/x-nmos/connection/v1.1/"),
              controls[1].toObject().value(QStringLiteral("href")).toString());
}

TEST_F(DeviceResource, LabelChangeRenewsTheVersion)
{
    hw.setDeviceLabel(0, QStringLiteral("OVRAIP-RENAMED"));
    // With the clock at 8000000000 ns, a version of 8:0 shows that the label change alone led to a
    // new stamp.
    hw.setTimeNs(8000000000ull);
    EXPECT_TRUE(device->update());
    EXPECT_EQ(QStringLiteral("OVRAIP-RENAMED-Device1"), device->getLabel());
    EXPECT_EQ(QStringLiteral("8:0"), device->getVersion());
}

}  // namespace
