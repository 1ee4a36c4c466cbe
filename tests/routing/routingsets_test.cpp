// Whole routings on the simulated card: clearing, applying, snapshots and
// the walk that traces one channel's SDI output.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/routing/routingfixture.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/driver/records/qrx4messageheader.h"
#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

namespace {

// Runs whole-card routing calls on the simulated card and compares three results: the ordered
// register accesses in Log(), the connections handed back, and the lines written to the debug log.
// A test first pokes register values or sets up failures, then makes the call, then compares.
// Mark() sets where the next Log() begins, so a test with two phases calls it between them. Route
// sets and maps often start with a stale entry, so that a call which forgets to empty its output
// is noticed.
typedef std::vector<std::string> Texts;
// Same element types as RecordingRouteSet::connections, so a comparison covers order and repeats
// too, which a QRX4ConnectionMap would hide.
typedef std::vector<std::pair<int32_t, uint32_t>> Pairs;

class RoutingSets : public RoutingCardTest {
protected:
    // Each routing register up to `last`: its whole-register read, then the write of 0.
    static Texts ClearAccesses(uint32_t last, uint32_t failedWrite = 0) {
        Texts want;
        for (uint32_t reg : RegisterExpert::RegistersInClass(kRegClass_Routing))
            if (reg <= last) {
                // The read is expected to give 0, as on an untouched card. A test that pokes a
                // routing register must patch that entry: register number i of the class, counted
                // from 0, has its read at 2*i and its write at 2*i+1.
                want.push_back(R(reg, 0xFFFFFFFF, 0, 0));
                // The default failedWrite of 0 matches no routing register, since the lowest is
                // 136, so no write is then marked as failed.
                want.push_back(W(reg, 0xFFFFFFFF, 0, 0, reg == failedWrite));
            }
        return want;
    }
};

TEST_F(RoutingSets, ClearingAClearRoutingWritesEveryRegisterAgain) {
    LogOn();
    ASSERT_TRUE(card->ClearRouting());
    // 511 lies above the last routing register, 509, so the whole class is expected.
    const Texts want = ClearAccesses(511);
    // 35 registers with two accesses each. The fixed count keeps a shrunken register class from
    // passing, as the expected list is built from that same class.
    EXPECT_EQ(70u, want.size());
    EXPECT_EQ(want, Log());
    EXPECT_EQ((Texts{": Routing already clear, nothing changed"}), Lines("CQRX4Card::ClearRouting"));
}

TEST_F(RoutingSets, ClearingWritesTheRestAfterAFailedWrite) {
    LogOn();
    Fail(RegFile::kWrite, 140, 0, 1);
    EXPECT_FALSE(card->ClearRouting());
    // Register 140 is the fifth of the class. The list still runs on to 509, and only the write of
    // 140 is marked as failed.
    EXPECT_EQ(ClearAccesses(511, 140), Log());
    EXPECT_EQ((Texts{": 1 register write(s) failed"}), Lines("CQRX4Card::ClearRouting"));
}

TEST_F(RoutingSets, ClearingStopsAtTheHighestRegisterAndSaysWhenItChangedSomething) {
    LogOn();
    // With 300 here the clear covers 136 to 264, which is 15 registers and 30 accesses; 301 is the
    // first one left out.
    card->numericFeatures[2006] = 300;
    Poke(508, 0x01);  // above the highest register: kept
    Poke(137, 0x01);
    ASSERT_TRUE(card->ClearRouting());
    Texts want = ClearAccesses(300);
    // Entry 2 is the read of 137, the second register, which now returns the poked 1. This nonzero
    // read goes with the "Routing cleared" text instead of "already clear".
    want[2] = R(137, 0xFFFFFFFF, 0, 1);
    EXPECT_EQ(want, Log());
    EXPECT_EQ(1u, Peek(508));
    EXPECT_EQ(0u, Peek(137));
    EXPECT_EQ((Texts{": Routing cleared"}), Lines("CQRX4Card::ClearRouting"));
}

TEST_F(RoutingSets, ApplyingConnectsEveryPairGoingOnAfterAFailure) {
    // An empty list succeeds without any access, not even the read of register 67.
    EXPECT_TRUE(card->ApplySignalRoute({}));
    EXPECT_TRUE(Log().empty());
    // The accesses follow the input numbers, not the order in the braces: input 1 writes 137,
    // input 33 writes 136, and input 43, which has no select lane, ends with its read of 67 and no
    // write. That one pair makes the result false while the other two stay connected.
    EXPECT_FALSE(card->ApplySignalRoute({{QRX4_XptFrameBuffer1Input, QRX4_XptSDIIn1},
                                         {QRX4_XptMultiLinkOut2Input, QRX4_XptSDIIn1},
                                         {QRX4_XptLUT1Input, QRX4_XptFrameBuffer1YUV}}));
    // Each connect asks whether the card has the route ROM (it has not: unvalidated).
    EXPECT_EQ((Texts{R(67, 0x1, 0, 0), W(137, 0xFF, 0, 1), R(67, 0x1, 0, 0), W(136, 0xFF, 0, 8), R(67, 0x1, 0, 0)}),
              Log());
}

TEST_F(RoutingSets, ApplyingOnACardWithTheROMValidatesEachPair) {
    WithRouteROM();
    Poke(3072, 1u << 1);  // input 1 may take SDI in 1; LUT1's input may take nothing
    // LUT1's input is 33, so its ROM registers start at 3072 + 4 * 32 = 3200. They are still 0,
    // which allows no output.
    EXPECT_FALSE(card->ApplySignalRoute(
        {{QRX4_XptFrameBuffer1Input, QRX4_XptSDIIn1}, {QRX4_XptLUT1Input, QRX4_XptFrameBuffer1YUV}}));
    EXPECT_EQ(1u, Peek(137));
    EXPECT_EQ(0u, Peek(136));
    // The number and order of ROM reads are left open; what counts is that the single write is the
    // one for the permitted pair.
    for (const std::string& access : Log())
        EXPECT_TRUE(access[0] == 'R' || access == W(137, 0xFF, 0, 1)) << access;
}

TEST_F(RoutingSets, ApplyingWithReplaceConnectsNothingWhenTheClearFails) {
    Fail(RegFile::kWrite, 136, 0, 1);
    EXPECT_FALSE(card->ApplySignalRoute({{QRX4_XptFrameBuffer1Input, QRX4_XptSDIIn1}}, true));
    // The clear itself runs to the end after its first write fails. No read of 67 follows, so no
    // connect was tried.
    EXPECT_EQ(ClearAccesses(511, 136), Log());
    RecordingRouteSet routes;
    routes.writes = {QRX4RegisterRecord(137, 1, 0xFF)};
    Mark();
    Fail(RegFile::kWrite, 136, 0, 1);
    EXPECT_FALSE(card->ApplySignalRouter(routes, true));
    // The same list again, with no "M regW" after it: the set's own write of 137 was not sent.
    EXPECT_EQ(ClearAccesses(511, 136), Log());
}

TEST_F(RoutingSets, RouterWritesTheSetsRegistersInOneBatch) {
    RecordingRouteSet routes;
    routes.writes = {QRX4RegisterRecord(137, 1, 0xFF), QRX4RegisterRecord(136, 5, 0xFF00, 8)};
    ASSERT_TRUE(card->ApplySignalRouter(routes));
    // The records go out in the set's order, 137 before 136, and keep their mask and shift, so the
    // second changes just bits 8 to 15.
    EXPECT_EQ((Texts{"M regW", W(137, 0xFF, 0, 1), W(136, 0xFF00, 8, 5)}), Log());
    Mark();
    // The set still fills in both records but returns false, so it is the return value that must
    // stop the write.
    routes.writesOk = false;
    EXPECT_FALSE(card->ApplySignalRouter(routes));
    EXPECT_TRUE(Log().empty());
}

TEST_F(RoutingSets, ConnectionsComeFromOneBatchRead) {
    QRX4ConnectionMap connections{{QRX4_XptLUT8Input, QRX4_XptSDIIn1}};
    ASSERT_TRUE(card->GetConnections(connections));
    // All lanes are black, so the call succeeds with an empty map and the stale LUT8 entry is
    // gone.
    EXPECT_TRUE(connections.empty());
    Poke(137, 0x0501);  // lane 1 feeds frame sync 1, a widget this card lacks: left out
    Poke(136, 0x0500);  // CSC1 video input <- CSC1
    Poke(508, 0x0800);  // FB2 DS2 input <- FB1
    Mark();
    ASSERT_TRUE(card->GetConnections(connections));
    EXPECT_EQ((QRX4ConnectionMap{{QRX4_XptFrameBuffer1Input, QRX4_XptSDIIn1},
                                 {QRX4_XptFrameBuffer2DS2Input, QRX4_XptFrameBuffer1YUV},
                                 {QRX4_XptCSC1VidInput, QRX4_XptCSC1VidYUV}}),
              connections);
    const Texts log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("M regR", log[0]);
    std::set<std::string> reads(log.begin() + 1, log.end());
    // Inputs can share a register, as 17 and 33 share 136. The set drops repeats, so equal sizes
    // mean one read for each register.
    EXPECT_EQ(log.size() - 1, reads.size()) << "a register read twice";
    Fail(RegFile::kMessage, QRX4_FOURCC('r', 'e', 'g', 'R'));
    // With the batch message failing as well, neither it nor a single read can deliver 137.
    Fail(RegFile::kRead, 137);
    EXPECT_FALSE(card->GetConnections(connections));
    EXPECT_TRUE(connections.empty());
}

TEST_F(RoutingSets, SnapshotAddsFedInputsAndLogsTheBlackOnes) {
    LogOn();
    Poke(137, 0x01);  // FB1 <- SDI in 1
    Poke(136, 0x0500);
    Fail(RegFile::kRead, 136);  // the CSC1 and LUT1 inputs cannot be read: passed over
    RecordingRouteSet routes;
    routes.connections = {{9, 9}};
    // An unreadable input does not make the snapshot fail; it is logged and left out.
    ASSERT_TRUE(card->GetRouting(routes));
    EXPECT_EQ(1, routes.resets);
    EXPECT_EQ((Pairs{{QRX4_XptFrameBuffer1Input, QRX4_XptSDIIn1}}), routes.connections);
    const Texts lines = Lines("CQRX4Card::GetRouting");
    ASSERT_FALSE(lines.empty());
    // Only the start of the line and the widget list are compared, so the text between them may
    // vary.
    EXPECT_EQ(0u, lines[0].find(": '")) << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find(" widgets: FB1,FB2,")) << lines[0];
    const auto has = [&](const std::string& line) {
        for (const std::string& l : lines)
            if (l == line)
                return true;
        return false;
    };
    EXPECT_TRUE(has(": QRX4_WgtFrameBuffer1 (FB1) has 2 input(s):  QRX4_XptFrameBuffer1Input, "
                    "QRX4_XptFrameBuffer1DS2Input"));
    EXPECT_TRUE(has(": Connection found -- from input 'FB 1' (QRX4_XptFrameBuffer1Input) <== to output 'SDI In 1' "
                    "(QRX4_XptSDIIn1)"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has(": 'GetConnectedOutput' returned XptBlack for input 'FB 1 B' (QRX4_XptFrameBuffer1DS2Input)"));
    EXPECT_TRUE(has(": 'GetConnectedOutput' failed for input QRX4_XptCSC1VidInput (CSC 1 Vid)"));
    // The "f" comes from RecordingRouteSet::Print with compact false, and this summary must be the
    // last line.
    EXPECT_EQ(": Returning f[1<-1;]", lines.back());
}

TEST_F(RoutingSets, SnapshotOfADeviceWithoutWidgetsIsFalse) {
    class NoWidgets : public FeatureCard {
    public:
        // GetAllWidgetInputs gives no inputs for DEVICE_ID_NOTFOUND, so overriding the ID is
        // enough to get a device without widgets.
        NoWidgets() : FeatureCard(0) {}
        QRX4DeviceID GetDeviceID() override { return DEVICE_ID_NOTFOUND; }
    } other;
    RecordingRouteSet routes;
    routes.connections = {{9, 9}};
    EXPECT_FALSE(other.GetRouting(routes));
    EXPECT_EQ(1, routes.resets);
    EXPECT_TRUE(routes.connections.empty());
}

struct ChannelCase {
    const char* name;
    // Kept as a plain number so that values outside the channel range can be cast to QRX4Channel
    // in the test.
    uint32_t channel;
};
const ChannelCase kBadChannels[] = {{"eight", 8}, {"minus_one", 0xFFFFFFFF}};
class BadChannel : public RoutingCardTest, public ::testing::WithParamInterface<ChannelCase> {};
TEST_P(BadChannel, IsRefusedWithTheSetReset) {
    RecordingRouteSet routes;
    routes.connections = {{9, 9}};
    EXPECT_FALSE(card->GetRoutingForChannel(QRX4Channel(GetParam().channel), routes));
    EXPECT_EQ(1, routes.resets);
    EXPECT_TRUE(routes.connections.empty());
    // The channel is refused before any register is read, though the set has already been reset.
    EXPECT_TRUE(Log().empty());
}
INSTANTIATE_TEST_SUITE_P(Routing, BadChannel, ::testing::ValuesIn(kBadChannels),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(RoutingSets, ChannelFedByBlackHasNoConnections) {
    LogOn();
    RecordingRouteSet routes;
    // A black feed is a valid answer, so the result is true with an empty set.
    ASSERT_TRUE(card->GetRoutingForChannel(QRX4_CHANNEL1, routes));
    EXPECT_TRUE(routes.connections.empty());
    EXPECT_EQ((Texts{": Channel 1 routing: f[]"}), Lines("CQRX4Card::GetRoutingForChannel"));
}

TEST_F(RoutingSets, ChannelWalkFollowsThePathsNearestFirst) {
    Poke(164, 0x08 << 16);     // SDI out 5 <- FB1
    Poke(137, 0x05);           // FB1 <- CSC1
    Poke(508, 0x01);           // FB1 DS2 <- SDI in 1: its producer (SDIIn1) is not on this card
    Poke(136, 0x1700);         // CSC1 video <- HDMI in 1, not on this card either
    RecordingRouteSet routes;
    ASSERT_TRUE(card->GetRoutingForChannel(QRX4_CHANNEL5, routes));
    // Both FB1 inputs come before the CSC1 input, so the walk goes level by level; following FB1
    // <- CSC1 to its end first would put the CSC1 input third. Links whose producer is not on the
    // card are still recorded, and the path ends there.
    EXPECT_EQ((Pairs{{QRX4_XptSDIOut5Input, QRX4_XptFrameBuffer1YUV},
                     {QRX4_XptFrameBuffer1Input, QRX4_XptCSC1VidYUV},
                     {QRX4_XptFrameBuffer1DS2Input, QRX4_XptSDIIn1},
                     {QRX4_XptCSC1VidInput, QRX4_XptHDMIIn1}}),
              routes.connections);
}

// Regression: a loop through the widgets (FB1 -> CSC1 -> FB1) made the walk endless.
TEST_F(RoutingSets, ChannelWalkEndsOnARoutingLoop) {
    LogOn();
    Poke(138, 0x08 << 8);  // SDI out 1 <- FB1
    Poke(137, 0x05);       // FB1 <- CSC1
    Poke(136, 0x0800);     // CSC1 video <- FB1
    RecordingRouteSet routes;
    ASSERT_TRUE(card->GetRoutingForChannel(QRX4_CHANNEL1, routes));
    // The link that closes the loop, CSC1 <- FB1, is recorded, but FB1's inputs are not visited a
    // second time.
    EXPECT_EQ((Pairs{{QRX4_XptSDIOut1Input, QRX4_XptFrameBuffer1YUV},
                     {QRX4_XptFrameBuffer1Input, QRX4_XptCSC1VidYUV},
                     {QRX4_XptCSC1VidInput, QRX4_XptFrameBuffer1YUV}}),
              routes.connections);
    EXPECT_EQ((Texts{": Channel 1 routing: f[45<-8;1<-5;17<-8;]"}), Lines("CQRX4Card::GetRoutingForChannel"));
}

}  // namespace
