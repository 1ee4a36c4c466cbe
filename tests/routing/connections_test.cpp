// Single routes on the simulated card, read through its access log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/routing/routingfixture.h"
#include "vyxqrx4/src/card/qrx4card.h"

namespace {

typedef std::vector<std::string> Texts;

class Connections : public RoutingCardTest {};

TEST_F(Connections, ConnectWritesOnlyTheInputsLaneWithRoutingLogsOff) {
    ASSERT_TRUE(card->Connect(QRX4_XptFrameBuffer1Input, QRX4_XptSDIIn1));
    // With the log off the old output is not needed, so Connect makes a single masked write; the
    // ConnectLog cases below show the extra read.
    EXPECT_EQ((Texts{W(137, 0xFF, 0, 1)}), Log());
}

TEST_F(Connections, EachLaneIsAMaskedWriteAndTheLanesMerge) {
    const struct {
        QRX4InputCrosspointID input;
        QRX4OutputCrosspointID output;
        uint32_t mask, shift;
    } kLanes[] = {
        {QRX4_XptFrameBuffer1Input, QRX4_XptSDIIn1, 0xFF, 0},
        {QRX4_XptFrameSync1Input, QRX4_XptCSC1VidYUV, 0xFF00, 8},
        {QRX4_XptFrameSync2Input, QRX4_XptFrameBuffer1YUV, 0xFF0000, 16},
        {QRX4_XptDualLinkOut1Input, QRX4_XptFrameBuffer1RGB, 0xFF000000, 24},
    };
    Texts want;
    for (const auto& lane : kLanes) {
        ASSERT_TRUE(card->Connect(lane.input, lane.output));
        want.push_back(W(137, lane.mask, lane.shift, lane.output));
    }
    EXPECT_EQ(want, Log());
    // Each output lands in its own byte: 1, 5 << 8, 8 << 16 and 0x88 << 24 add up to 0x88080501. A
    // write that ignored its mask would wipe the lanes written before it.
    EXPECT_EQ(0x88080501u, Peek(137));
    QRX4OutputCrosspointID output = QRX4_XptBlack;
    ASSERT_TRUE(card->GetConnectedOutput(QRX4_XptFrameSync2Input, output));
    EXPECT_EQ(QRX4_XptFrameBuffer1YUV, output);
}

TEST_F(Connections, ConnectToBlackIsDisconnectWithItsAccessesAndLine) {
    LogOn();
    Poke(137, 0x05);
    ASSERT_TRUE(card->Connect(QRX4_XptFrameBuffer1Input, QRX4_XptBlack));
    const Texts viaConnect = Log();
    Mark();
    // The first call cleared the lane, so 5 is put back; otherwise the second call would read 0
    // and its log could not match.
    Poke(137, 0x05);
    ASSERT_TRUE(card->Disconnect(QRX4_XptFrameBuffer1Input));
    EXPECT_EQ((Texts{R(137, 0xFF, 0, 5), W(137, 0xFF, 0, 0)}), viaConnect);
    EXPECT_EQ(viaConnect, Log());
    const Texts line = {": Disconnected QRX4_XptFrameBuffer1Input <== QRX4_XptCSC1VidYUV"};
    EXPECT_EQ((Texts{line[0], line[0]}), Lines("CQRX4Card::Disconnect"));
    EXPECT_TRUE(Lines("CQRX4Card::Connect").empty());
}

// One starting value for the lane in bits 0-7 of register 137, and what connecting SDI in 1 (value
// 1) must return and log. A lane that already holds 1 is written again, without a line.
struct ConnectLogCase {
    const char* name;
    uint32_t before;  // register 137
    bool failWrite;
    bool result;
    const char* line;  // nullptr: none
};
const ConnectLogCase kConnectLogCases[] = {
    {"was_disconnected", 0x00, false, true,
     ": Connected QRX4_XptFrameBuffer1Input <== QRX4_XptSDIIn1 -- was disconnected"},
    {"was_from", 0x05, false, true,
     ": Connected QRX4_XptFrameBuffer1Input <== QRX4_XptSDIIn1 -- was from QRX4_XptCSC1VidYUV"},
    {"same_output_rewritten_silently", 0x01, false, true, nullptr},
    {"write_fails", 0x05, true, false,
     ": Failed to connect QRX4_XptFrameBuffer1Input <== QRX4_XptSDIIn1: reg=137 val=1 mask=0x000000FF shift=0"},
};
class ConnectLog : public RoutingCardTest, public ::testing::WithParamInterface<ConnectLogCase> {};
TEST_P(ConnectLog, NamesWhatFedTheInputBefore) {
    LogOn();
    Poke(137, GetParam().before);
    if (GetParam().failWrite)
        Fail(RegFile::kWrite, 137);
    EXPECT_EQ(GetParam().result, card->Connect(QRX4_XptFrameBuffer1Input, QRX4_XptSDIIn1));
    // With logging on, Connect reads the old value before it writes. The last argument of W marks
    // the write that was made to fail.
    EXPECT_EQ((Texts{R(137, 0xFF, 0, GetParam().before), W(137, 0xFF, 0, 1, GetParam().failWrite)}), Log());
    EXPECT_EQ(GetParam().line ? Texts{GetParam().line} : Texts{}, Lines("CQRX4Card::Connect"));
}
INSTANTIATE_TEST_SUITE_P(Routing, ConnectLog, ::testing::ValuesIn(kConnectLogCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Connections, FailedDisconnectNamesTheOldOutput) {
    LogOn();
    // Bits 8-15 hold 5, the output named in the message; val=0 there is the black that the failed
    // write carried.
    Poke(136, 0x0500);
    Fail(RegFile::kWrite, 136);
    EXPECT_FALSE(card->Disconnect(QRX4_XptCSC1VidInput));
    EXPECT_EQ((Texts{": Failed to disconnect QRX4_XptCSC1VidInput <== QRX4_XptCSC1VidYUV: reg=136 val=0 "
                     "mask=0x0000FF00 shift=8"}),
              Lines("CQRX4Card::Disconnect"));
}

TEST_F(Connections, LookupFailuresTouchNoRegister) {
    LogOn();
    card->numericFeatures[2006] = 300;  // a device whose registers end below group 21 (400)
    // The two lookups fail in different ways: input 43 gets no register at all, while input 9 gets
    // register 400, which is not below the limit of 300. Connect logs both; Disconnect returns
    // false without a line.
    EXPECT_FALSE(card->Connect(QRX4_XptMultiLinkOut2Input, QRX4_XptSDIIn1));
    EXPECT_FALSE(card->Connect(QRX4_XptFrameBuffer5Input, QRX4_XptSDIIn1));
    EXPECT_FALSE(card->Disconnect(QRX4_XptFrameBuffer5Input));
    QRX4OutputCrosspointID output = QRX4_XptSDIIn1;
    EXPECT_FALSE(card->GetConnectedOutput(QRX4_XptMultiLinkOut2Input, output));
    EXPECT_EQ(255u, output);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ((Texts{": GetCrosspointSelectGroupRegisterInfo failed, inputXpt=43",
                     ": GetCrosspointSelectGroupRegisterInfo returned bad register number '400' for inputXpt=9"}),
              Lines("CQRX4Card::Connect"));
    EXPECT_TRUE(Lines("CQRX4Card::Disconnect").empty());
}

TEST_F(Connections, UnreadableLaneGivesFalseWith255AndLeavesTheFlag) {
    Fail(RegFile::kRead, 137);
    QRX4OutputCrosspointID output = QRX4_XptSDIIn1;
    EXPECT_FALSE(card->GetConnectedOutput(QRX4_XptFrameBuffer1Input, output));
    EXPECT_EQ(255u, output);
    bool connected = true;
    EXPECT_FALSE(card->IsConnected(QRX4_XptFrameBuffer1Input, connected));
    EXPECT_TRUE(connected);
    // IsConnectedTo differs from IsConnected on a failed read: it clears the flag, where
    // IsConnected left the true it was given.
    EXPECT_FALSE(card->IsConnectedTo(QRX4_XptFrameBuffer1Input, QRX4_XptBlack, connected));
    EXPECT_FALSE(connected);
}

TEST_F(Connections, ConnectedQueriesReadTheLanes) {
    Poke(137, 0x0500);  // FB sync 1 input <- CSC1
    Poke(136, 0x0500);  // CSC1 video input <- CSC1
    bool connected = false;
    ASSERT_TRUE(card->IsConnected(QRX4_XptFrameSync1Input, connected));
    EXPECT_TRUE(connected);
    ASSERT_TRUE(card->IsConnected(QRX4_XptFrameBuffer1Input, connected));
    EXPECT_FALSE(connected);
    ASSERT_TRUE(card->IsConnectedTo(QRX4_XptFrameSync1Input, QRX4_XptCSC1VidYUV, connected));
    EXPECT_TRUE(connected);

    QRX4InputCrosspointID input = QRX4_XptLUT1Input;
    // Two inputs carry CSC1, one in each register. This call names one of them; GetConnectedInputs
    // further down returns both.
    EXPECT_TRUE(card->GetConnectedInput(QRX4_XptCSC1VidYUV, input));
    EXPECT_EQ(QRX4_XptCSC1VidInput, input);
    EXPECT_TRUE(card->GetConnectedInput(QRX4_XptSDIIn2, input));
    // No input takes SDI in 2, which counts as an answer: the call returns true with the invalid
    // input.
    EXPECT_EQ(QRX4_INPUT_CROSSPOINT_INVALID, input);
    QRX4InputCrosspointSet inputs{QRX4_XptLUT1Input};
    EXPECT_TRUE(card->GetConnectedInputs(QRX4_XptCSC1VidYUV, inputs));
    EXPECT_EQ((QRX4InputCrosspointSet{QRX4_XptCSC1VidInput, QRX4_XptFrameSync1Input}), inputs);
    for (uint32_t refused : {0u, 255u}) {
        inputs = {QRX4_XptLUT1Input};
        EXPECT_FALSE(card->GetConnectedInputs(QRX4OutputCrosspointID(refused), inputs)) << refused;
        EXPECT_TRUE(inputs.empty());
    }
    // Black feeds the lowest input whose lane reads 0, past one that cannot be read.
    Fail(RegFile::kRead, 137);
    EXPECT_TRUE(card->GetConnectedInput(QRX4_XptBlack, input));
    EXPECT_EQ(QRX4_XptFrameBuffer1DS2Input, input);
}

TEST_F(Connections, DisconnectInputsGoesOnAfterAFailure) {
    Poke(136, 0x0505);
    // The middle input has no register, so the result is false, but the other two are still
    // cleared. The writes come in the set's order, not in that of the braces.
    EXPECT_FALSE(card->DisconnectInputs({QRX4_XptLUT1Input, QRX4_XptMultiLinkOut2Input, QRX4_XptCSC1VidInput}));
    EXPECT_EQ((Texts{W(136, 0xFF00, 8, 0), W(136, 0xFF, 0, 0)}), Log());
    EXPECT_TRUE(card->DisconnectInputs({}));
}

// Tests of the route ROM at registers 3072-4095. Bit 0 of register 67 tells whether the card has
// it, and is read before the ROM itself.
class RouteROM : public RoutingCardTest {};

TEST_F(RouteROM, OutOfRangeInputIsLoggedAgainst132) {
    LogOn();
    WithRouteROM();
    bool legal = true;
    EXPECT_FALSE(card->CanConnect(QRX4InputCrosspointID(0), QRX4_XptSDIIn1, legal));
    EXPECT_FALSE(legal);
    EXPECT_FALSE(card->CanConnect(QRX4InputCrosspointID(133), QRX4_XptSDIIn1, legal));
    // Inputs run from 1 to 132 (0x84): 0 and 133 (0x85) miss it at either end, and both log the
    // same form of line.
    EXPECT_EQ((Texts{": 0x0000 > 0x0084 (out of range)", ": 0x0085 > 0x0084 (out of range)"}),
              Lines("CQRX4Card::CanConnect"));
}

TEST_F(RouteROM, WithoutTheROMThereIsNoAnswerAndNoLine) {
    LogOn();
    bool legal = true;
    EXPECT_FALSE(card->CanConnect(QRX4InputCrosspointID(0), QRX4_XptSDIIn1, legal));
    EXPECT_FALSE(legal);
    // The missing ROM is noticed before the range test, so even input 0 brings no line.
    EXPECT_TRUE(Lines("CQRX4Card::CanConnect").empty());
    EXPECT_EQ((Texts{R(67, 0x1, 0, 0)}), Log());
}

TEST_F(RouteROM, LegalOutputsComeFromTheInputsFourROMRegisters) {
    LogOn();
    WithRouteROM();
    Poke(3072, 1u << 1);  // input 1 may take SDI in 1
    // Four registers hold 4 * 32 = 128 bits. Bit 1 of the last one is number 3 * 32 + 1 = 97,
    // which is 225 - 128.
    Poke(3075, 1u << 1);  // and LUT8 (225)
    bool legal = false;
    ASSERT_TRUE(card->CanConnect(QRX4_XptFrameBuffer1Input, QRX4_XptSDIIn1, legal));
    EXPECT_TRUE(legal);
    EXPECT_EQ((Texts{R(67, 0x1, 0, 1), R(3072, 0xFFFFFFFF, 0, 2), R(3073, 0xFFFFFFFF, 0, 0),
                     R(3074, 0xFFFFFFFF, 0, 0), R(3075, 0xFFFFFFFF, 0, 2)}),
              Log());
    ASSERT_TRUE(card->CanConnect(QRX4_XptFrameBuffer1Input, QRX4_XptLUT8Out, legal));
    EXPECT_TRUE(legal);
    // Only bit 1 is set in register 3072, so output 8 is not allowed. The call still returns true,
    // as it has an answer, and the answer is in legal.
    ASSERT_TRUE(card->CanConnect(QRX4_XptFrameBuffer1Input, QRX4_XptFrameBuffer1YUV, legal));
    EXPECT_FALSE(legal);
    // Black may feed anything; 255 and above is no output.
    for (int32_t input : {1, 132}) {
        ASSERT_TRUE(card->CanConnect(QRX4InputCrosspointID(input), QRX4_XptBlack, legal)) << input;
        EXPECT_TRUE(legal);
    }
    EXPECT_FALSE(card->CanConnect(QRX4_XptFrameBuffer1Input, QRX4_XptRuntimeCalc, legal));
    EXPECT_EQ((Texts{":  Bad output xpt 0x00FF >= 0x00FF"}), Lines("CQRX4Card::CanConnect"));
    // An unreadable ROM register allows nothing and is not reported.
    Fail(RegFile::kRead, 3072);
    ASSERT_TRUE(card->CanConnect(QRX4_XptFrameBuffer1Input, QRX4_XptSDIIn1, legal));
    EXPECT_FALSE(legal);
    EXPECT_EQ(1u, Lines("CQRX4Card::CanConnect").size());
}

TEST_F(RouteROM, ValidatedConnectRefusesWhatTheROMDoesNotAllow) {
    LogOn();
    WithRouteROM();
    Poke(3072, 1u << 1);
    Mark();
    EXPECT_FALSE(card->Connect(QRX4_XptFrameBuffer1Input, QRX4_XptFrameBuffer1YUV, true));
    // Every access must be a read, so the refused route leaves register 137 untouched.
    for (const std::string& access : Log())
        EXPECT_EQ('R', access[0]) << access;
    EXPECT_EQ((Texts{": Unsupported route QRX4_XptFrameBuffer1Input <== QRX4_XptFrameBuffer1YUV: reg=137 val=8 "
                     "mask=0x000000FF shift=0"}),
              Lines("CQRX4Card::Connect"));
    ASSERT_TRUE(card->Connect(QRX4_XptFrameBuffer1Input, QRX4_XptSDIIn1, true));
    EXPECT_EQ(1u, Peek(137));
}

TEST_F(RouteROM, ValidatedConnectWithoutTheROMWritesUnchecked) {
    ASSERT_TRUE(card->Connect(QRX4_XptFrameBuffer1Input, QRX4_XptFrameBuffer1YUV, true));
    // A missing ROM is no refusal here: after the feature bit reads 0, output 8 is written as
    // though no check had been asked for.
    EXPECT_EQ((Texts{R(67, 0x1, 0, 0), W(137, 0xFF, 0, 8)}), Log());
}

TEST_F(RouteROM, PossibleConnectionsReadTheWholeROMOnce) {
    // Starts with an entry, so that the empty map after the failed call proves that it was
    // cleared.
    QRX4PossibleConnectionMap map{{QRX4_XptFrameBuffer2Input, QRX4_XptBlack}};
    EXPECT_FALSE(card->GetPossibleConnections(map));
    EXPECT_TRUE(map.empty());
    EXPECT_EQ((Texts{R(67, 0x1, 0, 0)}), Log());

    WithRouteROM();
    Poke(3072, 1u << 1);  // input 1: SDI in 1
    Poke(3075, 1u << 1);  // and LUT8 (225)
    Mark();
    ASSERT_TRUE(card->GetPossibleConnections(map));
    const QRX4PossibleConnectionMap want{{QRX4_XptFrameBuffer1Input, QRX4_XptSDIIn1},
                                         {QRX4_XptFrameBuffer1Input, QRX4_XptLUT8Out}};
    EXPECT_EQ(want, map);
    const Texts log = Log();
    // The feature, then one list read of registers 3072-4095.
    ASSERT_EQ(2u + 1024u, log.size());
    EXPECT_EQ("M regR", log[1]);
    EXPECT_EQ(R(3072, 0xFFFFFFFF, 0, 2), log[2]);
    EXPECT_EQ(R(4095, 0xFFFFFFFF, 0, 0), log.back());

    // One unreadable ROM register fails the whole query.
    Fail(RegFile::kRead, 4000);
    // CanConnect takes an unreadable register as nothing allowed and still returns true; here the
    // map would be incomplete, and the call returns false.
    EXPECT_FALSE(card->GetPossibleConnections(map));
}

}  // namespace
