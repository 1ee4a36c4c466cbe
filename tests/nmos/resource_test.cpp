/*
 * Checks the static list that each resource joins on construction: lookup by id, kind and channel,
 * deletion, and the posted flag with its version. The fixture builds its resources at 1.5 s on the
 * fake clock, hence the version "1:500000000". Most tests move the clock on before they act, so
 * that a version renewed by mistake would differ from that value.
 */
#include "nmos/resource.h"

#include <gtest/gtest.h>

#include "nmos/device.h"
#include "nmos/flow.h"
#include "nmos/node.h"
#include "nmos/receiver.h"
#include "nmos/sender.h"
#include "nmos/source.h"
#include "tests/nmos/support/onecard.h"

namespace {

using namespace onecard;

class ResourceList : public OneCardFixture {};

// Marking as posted must not count as a change of the resource, even though the clock has moved to
// 9 s.
TEST_F(ResourceList, SetPostedTrueKeepsTheVersion)
{
    hw.setTimeNs(9000000000ull);
    node->setPosted(true);
    EXPECT_TRUE(node->isPosted());
    EXPECT_EQ(QStringLiteral("1:500000000"), node->getVersion());
}

TEST_F(ResourceList, SetPostedFalseRenewsTheVersionEvenWhenAlreadyUnposted)
{
    // Makes sure the flag does not change below, so the renewal comes from the call itself.
    ASSERT_FALSE(device->isPosted());
    // One nanosecond past 9 s gives "9:1": the nanoseconds are not padded with zeros.
    hw.setTimeNs(9000000001ull);
    device->setPosted(false);
    EXPECT_FALSE(device->isPosted());
    EXPECT_EQ(QStringLiteral("9:1"), device->getVersion());
}

// Unlike setPosted(false), which renews the version, markAllUnposted() only resets the flag, so
// the same versions can be posted again.
TEST_F(ResourceList, MarkAllUnpostedKeepsEveryVersion)
{
    for (Resource* r : Resource::all())
        r->setPosted(true);
    hw.setTimeNs(9000000000ull);
    Resource::markAllUnposted();
    for (Resource* r : Resource::all()) {
        SCOPED_TRACE(r->getId().toStdString());
        EXPECT_FALSE(r->isPosted());
        EXPECT_EQ(QStringLiteral("1:500000000"), r->getVersion());
    }
}

TEST_F(ResourceList, NewResourcesStartUnpostedWithTheCurrentTime)
{
    hw.setTimeNs(3000000004ull);
    // The list owns it.
    Device* extra = new Device(QStringLiteral("d"), QStringLiteral("d0000000-0000-3000-8000-000000000009"), kNode, 1,
                               1, &hw);
    // New resources go to the end of the list, which the order of the kind and channel lists rests
    // on.
    EXPECT_EQ(extra, Resource::all().last());
    EXPECT_FALSE(extra->isPosted());
    EXPECT_EQ(QStringLiteral("3:4"), extra->getVersion());
    EXPECT_EQ(QString(), extra->getLabel());
}

TEST_F(ResourceList, FindsByIdAndReportsNullForUnknown)
{
    EXPECT_EQ(videoSender, Resource::findById(QString::fromLatin1(kVideoSender)));
    EXPECT_EQ(nullptr, Resource::findById(QStringLiteral("00000000-0000-3000-8000-000000000000")));
    // An empty id must find nothing rather than some first entry.
    EXPECT_EQ(nullptr, Resource::findById(QString()));
}

// The expected ids are in the order the fixture constructs them; reordering it there breaks these
// comparisons.
TEST_F(ResourceList, KindListsKeepConstructionOrder)
{
    EXPECT_EQ(QStringList({kVideoSender, kAudioSender}), Resource::idsByKind(ResourceType::Sender));
    EXPECT_EQ(QStringList({kVideoSource, kAudioSource, kAncSource}), Resource::idsByKind(ResourceType::Source));
    EXPECT_EQ(QStringList({kVideoReceiver, kAncReceiver}), Resource::idsByKind(ResourceType::Receiver));
    const QList<Resource*> nodes = Resource::listByKind(ResourceType::Node);
    ASSERT_EQ(1, nodes.size());
    EXPECT_EQ(node, nodes[0]);
}

TEST_F(ResourceList, ChannelZeroHoldsTheNodeAndCardZero)
{
    // The only resource outside channel 0, so the list for channel 0 must be one shorter than the
    // full list.
    Source* other = new Source(QStringLiteral("Video Source"), QStringLiteral("5a1e0000-0000-3000-8000-0000000000c1"),
                               ResourceFormat::Video, kDevice, 1, 1, &hw);
    const QList<Resource*> zero = Resource::listByChannel(0);
    ASSERT_EQ(Resource::all().size() - 1, zero.size());
    EXPECT_EQ(node, zero.first());
    EXPECT_FALSE(zero.contains(other));
    EXPECT_EQ(QList<Resource*>{other}, Resource::listByChannel(1));
    EXPECT_EQ(1, Resource::channelOf(other->getId()));
    // An unknown id gives -1, which cannot be mistaken for channel 0.
    EXPECT_EQ(-1, Resource::channelOf(QStringLiteral("nothing")));
}

TEST_F(ResourceList, OnlySendersAndReceiversHaveConstraints)
{
    // The casts are needed because a braced list in a range-for must have elements of one type.
    // The other kinds return an empty string, not an empty JSON array.
    for (Resource* r : {static_cast<Resource*>(node), static_cast<Resource*>(device),
                        static_cast<Resource*>(videoSource), static_cast<Resource*>(videoFlow)})
        EXPECT_EQ(QString(), r->constraintsJson());
    EXPECT_FALSE(videoSender->constraintsJson().isEmpty());
    EXPECT_FALSE(videoReceiver->constraintsJson().isEmpty());
}

TEST_F(ResourceList, DeleteAllEmptiesTheList)
{
    // Twelve is the number the fixture builds; adding a resource there changes it.
    ASSERT_EQ(12, Resource::all().size());
    // The fixture's own pointers dangle from here on, so the checks below go through the list and
    // ids only.
    Resource::deleteAll();
    EXPECT_TRUE(Resource::all().isEmpty());
    EXPECT_EQ(nullptr, Resource::findById(QString::fromLatin1(kNode)));
    Resource::deleteAll();  // again, on an empty list
    EXPECT_TRUE(Resource::all().isEmpty());
}

TEST_F(ResourceList, UpdateWithNothingChangedKeepsEveryVersion)
{
    hw.setTimeNs(9000000000ull);
    for (Resource* r : Resource::all()) {
        SCOPED_TRACE(r->getId().toStdString());
        // Set first, so that an update() which quietly unposts the resource would be noticed.
        r->setPosted(true);
        EXPECT_FALSE(r->update());
        EXPECT_TRUE(r->isPosted());
        EXPECT_EQ(QStringLiteral("1:500000000"), r->getVersion());
    }
}

}  // namespace
