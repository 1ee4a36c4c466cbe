/*
 * Drives a NMOS node against fake hardware and checks its JSON, version, return values and log
 * lines. Most tests change a setting on `hw`, call `node->update()`, and then compare what the
 * node reports with what it logged since the last mark. The clock tests skip `update()`, because
 * the clock list follows the grandmaster text as soon as `toJson()` is called. The fixture
 * supplies the starting card, host and time, so the expected values build on that state.
 */
#include "nmos/node.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include "tests/nmos/support/onecard.h"

namespace {

using namespace onecard;

// QJsonDocument holds only an array or an object, hence the two branches. A missing value turns
// into "{}", so a comparison fails instead of crashing. QJsonObject keeps its keys sorted, which
// is why the expected strings list them alphabetically.
QString compact(const QJsonValue& v)
{
    return v.isArray() ? QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact))
                       : QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

class NodeResource : public OneCardFixture {
protected:
    void clearLog()
    {
        // Runs pending events first, so that whatever they log falls before the mark and not into
        // the next check.
        QCoreApplication::processEvents();
        seen = hw.loggedMessages().size();
    }
    QStringList logSinceClear()
    {
        QCoreApplication::processEvents();
        QStringList out;
        const QList<FakeHW::LoggedMessage> all = hw.loggedMessages();
        for (int i = seen; i < all.size(); ++i)
            out << all[i].msg;
        return out;
    }
    // Index of the first message not yet marked as old; at 0 the whole log counts as new.
    int seen = 0;
};

struct ClockCase {
    // Becomes the test name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* grandmaster;
    const char* clocks;
};
// The text decides the clock type by length: 23 characters give a ptp clock, 22 or none an
// internal one. A colon further in ends the id, so the 25 characters of "…-55:1" shrink to 23,
// while a colon at position 0 cuts nothing.
const ClockCase kClocks[] = {
    {"ptp_23_chars", "00-11-22-ff-fe-33-44-55",
     "[{\"gmid\":\"00-11-22-ff-fe-33-44-55\",\"locked\":true,\"name\":\"clk0\",\"ref_type\":\"ptp\","
     "\"traceable\":true,\"version\":\"IEEE1588-2008\"}]"},
    {"internal_22_chars", "00-11-22-ff-fe-33-44-5", "[{\"name\":\"clk0\",\"ref_type\":\"internal\"}]"},
    {"internal_empty", "", "[{\"name\":\"clk0\",\"ref_type\":\"internal\"}]"},
    {"gmid_cut_at_colon", "00-11-22-ff-fe-33-44-55:1",
     "[{\"gmid\":\"00-11-22-ff-fe-33-44-55\",\"locked\":true,\"name\":\"clk0\",\"ref_type\":\"ptp\","
     "\"traceable\":true,\"version\":\"IEEE1588-2008\"}]"},
    {"leading_colon_kept", ":0-11-22-ff-fe-33-44-55",
     "[{\"gmid\":\":0-11-22-ff-fe-33-44-55\",\"locked\":true,\"name\":\"clk0\",\"ref_type\":\"ptp\","
     "\"traceable\":true,\"version\":\"IEEE1588-2008\"}]"},
};

class NodeClock : public OneCardFixture, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(NodeClock, FollowsTheGrandmasterText)
{
    hw.setPtpGrandmaster(QString::fromLatin1(GetParam().grandmaster));
    // Both API versions must give the same clock list; the trace shows which one failed.
    for (int v : {12, 13}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(QString::fromLatin1(GetParam().clocks), compact(node->toJson(v).value(QStringLiteral("clocks"))));
    }
}

INSTANTIATE_TEST_SUITE_P(Nmos, NodeClock, ::testing::ValuesIn(kClocks),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(NodeResource, BeforeItsFirstUpdateHasNoLabelAndNoAddress)
{
    // Removes the fixture's resources, so `node` must not be used after this; only `fresh` is.
    Resource::deleteAll();
    Node* fresh = new Node(QStringLiteral("VYX NMOS Node"), kNode, QStringLiteral("host1"), {}, &hw);
    const QJsonObject o = fresh->toJson(13);
    // With no `update()` yet the host part is empty, leaving nothing between the slashes and the
    // port.
    EXPECT_EQ(QStringLiteral("http://:4003"), o.value(QStringLiteral("href")).toString());
    EXPECT_EQ(QString(), o.value(QStringLiteral("label")).toString());
    EXPECT_EQ(QStringLiteral("1:500000000"), o.value(QStringLiteral("version")).toString());
}

TEST_F(NodeResource, OnlyAnAddressChangeIsLoggedOnceAndRenewsTheVersionOnce)
{
    clearLog();
    hw.setHostAddress(QStringLiteral("192.168.10.21"));
    // The version is seconds:nanoseconds taken at the update, so 2000000000 ns becomes "2:0". The
    // time must therefore be set before `update()`.
    hw.setTimeNs(2000000000ull);
    EXPECT_TRUE(node->update());
    EXPECT_EQ(QStringList{QStringLiteral("node changed: ip address")}, logSinceClear());
    EXPECT_EQ(QStringLiteral("2:0"), node->getVersion());
    const QJsonObject o = node->toJson(12);
    EXPECT_EQ(QStringLiteral("http://192.168.10.21:4003"), o.value(QStringLiteral("href")).toString());

    clearLog();
    // Time moves on but nothing else does: `update()` returns false and the version stays "2:0",
    // not "3:0".
    hw.setTimeNs(3000000000ull);
    EXPECT_FALSE(node->update());
    EXPECT_EQ(QStringList(), logSinceClear());
    EXPECT_EQ(QStringLiteral("2:0"), node->getVersion());
}

TEST_F(NodeResource, HostNameChangeRenamesAndRelabels)
{
    clearLog();
    hw.setHostName(QStringLiteral("host2"));
    EXPECT_TRUE(node->update());
    // The label is built from the host name, so one change logs two lines, host name first.
    EXPECT_EQ(QStringList({QStringLiteral("node changed: host name"), QStringLiteral("node changed: label")}),
              logSinceClear());
    const QJsonObject o = node->toJson(12);
    EXPECT_EQ(QStringLiteral("host2"), o.value(QStringLiteral("hostname")).toString());
    EXPECT_EQ(QStringLiteral("host2-Node"), o.value(QStringLiteral("label")).toString());
}

TEST_F(NodeResource, TwoCardsGiveFourInterfacesCardByCard)
{
    hw.setDeviceCount(2);
    // Card 1 reuses the names eth0 and eth1, so the MAC addresses are what tells the cards apart
    // in the order check.
    hw.setInterfaces(1, {{"eth0", "00-0c-17-bb-00-01", "", ""}, {"eth1", "00-0c-17-bb-00-02", "", ""}});
    EXPECT_TRUE(node->update());
    QStringList macs;
    for (const QJsonValue& i : node->toJson(12).value(QStringLiteral("interfaces")).toArray())
        macs << i.toObject().value(QStringLiteral("port_id")).toString();
    EXPECT_EQ(QStringList({"00-0c-17-aa-00-01", "00-0c-17-aa-00-02", "00-0c-17-bb-00-01", "00-0c-17-bb-00-02"}),
              macs);
}

TEST_F(NodeResource, DroppedCardChangesTheInterfacesAndLogsTheFirstDifference)
{
    hw.setDeviceCount(2);
    hw.setInterfaces(1, {{"eth0", "00-0c-17-bb-00-01", "sw", "p1"}, {"eth1", "00-0c-17-bb-00-02", "", ""}});
    // Makes four interfaces the baseline; without it, dropping the card would be no change.
    ASSERT_TRUE(node->update());
    clearLog();
    hw.setDeviceCount(1);
    hw.setTimeNs(4000000000ull);
    EXPECT_TRUE(node->update());
    // Index 2 is the first interface of the dropped card. The old entry is logged before the new
    // one, which no longer exists and prints as four empty fields. Index 3 vanished too, but only
    // the first difference is logged.
    EXPECT_EQ(QStringList({QStringLiteral("node changed: interfaces"), QStringLiteral("2: eth0 00-0c-17-bb-00-01 sw p1"),
                           QStringLiteral("2:    ")}),
              logSinceClear());
    EXPECT_EQ(2, node->toJson(12).value(QStringLiteral("interfaces")).toArray().size());
    EXPECT_EQ(QStringLiteral("4:0"), node->getVersion());
}

TEST_F(NodeResource, SwitchPortChangeIsAnInterfaceChange)
{
    hw.setInterfaces(0, {{"eth0", "00-0c-17-aa-00-01", "7c-fe-90-00-00-01", "Ethernet1/2"},
                         {"eth1", "00-0c-17-aa-00-02", "7c-fe-90-00-00-01", ""}});
    // Marking after the hardware change is fine, since the node compares and logs only in
    // `update()`.
    clearLog();
    EXPECT_TRUE(node->update());
    // Name and MAC address stay the same; the port going from Ethernet1/1 to Ethernet1/2 is enough
    // to count as a change.
    EXPECT_EQ(QStringList({QStringLiteral("node changed: interfaces"),
                           QStringLiteral("0: eth0 00-0c-17-aa-00-01 7c-fe-90-00-00-01 Ethernet1/1"),
                           QStringLiteral("0: eth0 00-0c-17-aa-00-01 7c-fe-90-00-00-01 Ethernet1/2")}),
              logSinceClear());
}

}  // namespace
