#include "vyxqrx4/src/routing/qrx4signalrouter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct RomCase {
    const char* name;
    uint32_t reg;
    uint32_t value;
    bool ok;
    int32_t input;
    QRX4OutputCrosspointSet outputs;
};
const RomCase kRomCases[] = {
    {"below_the_rom", 3071, 0xFFFFFFFF, false, -1, {}},
    {"above_the_rom", 4096, 0xFFFFFFFF, false, -1, {}},
    {"first_register_empty", 3072, 0, true, 1, {}},
    // Bit 0 of group 1 is output 32 (Mixer2) with its second form 160 (Mixer2 RGB,
    // which no widget produces).
    {"group_1_bit_0", 3073, 1, true, 1, {QRX4_XptMixer2VidYUV}},
    // Bit 8 of group 0: output 8 (FB1 YUV) and 136 (FB1 RGB).
    {"both_forms", 3072, 1u << 8, true, 1, {QRX4_XptFrameBuffer1YUV, QRX4_XptFrameBuffer1RGB}},
    // Outputs no widget produces (0 black, 12, 128, 140) are dropped.
    {"unknown_outputs_dropped", 3072, (1u << 0) | (1u << 12), true, 1, {}},
    // Output 4 has no widget, its second form 132 (LUT1) has.
    {"only_the_second_form", 3072, 1u << 4, true, 1, {QRX4_XptLUT1Out}},
    {"second_input", 3076, 1u << 1, true, 2, {QRX4_XptSDIIn1}},
    {"last_register_input_256", 4095, 1u << 31, true, 256, {}},
    // Group 3 bit 1: output 97 has no widget, 225 (LUT8) has.
    {"group_3", 3075, 1u << 1, true, 1, {QRX4_XptLUT8Out}},
};
class RouteROMInfo : public ::testing::TestWithParam<RomCase> {};
TEST_P(RouteROMInfo, DecodesInputAndTheOutputsTheTablesKnow) {
    QRX4InputCrosspointID input = QRX4_XptLUT1Input;
    QRX4OutputCrosspointSet outputs{QRX4_XptLUT2Out};
    EXPECT_EQ(GetParam().ok, GetRouteROMInfoFromReg(GetParam().reg, GetParam().value, input, outputs));
    EXPECT_EQ(GetParam().input, int32_t(input));
    EXPECT_EQ(GetParam().outputs, outputs);
}
INSTANTIATE_TEST_SUITE_P(SignalRouter, RouteROMInfo, ::testing::ValuesIn(kRomCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(SignalRouter, AppendGathersTheFourGroupsOfOneInput) {
    QRX4InputCrosspointID input = QRX4_INPUT_CROSSPOINT_INVALID;
    QRX4OutputCrosspointSet outputs{QRX4_XptLUT2Out};
    // Group 0 bit 1 (SDIIn1), group 1 bit 0 (Mixer2), group 2 bit 4 (68, 4KDC and
    // 196 its RGB form), group 3 bit 8 (104, 425Mux1a, and 232).
    const uint32_t values[4] = {1u << 1, 1u << 0, 1u << 4, 1u << 8};
    for (uint32_t k = 0; k < 4; ++k)
        ASSERT_TRUE(GetRouteROMInfoFromReg(3072 + 4 * 7 + k, values[k], input, outputs, true));
    EXPECT_EQ(8, input);
    EXPECT_EQ((QRX4OutputCrosspointSet{QRX4_XptSDIIn1, QRX4_XptMixer2VidYUV, QRX4_Xpt4KDownConverterOut,
                                       QRX4_Xpt425Mux1AYUV, QRX4_XptLUT2Out, QRX4_Xpt4KDownConverterOutRGB,
                                       QRX4_Xpt425Mux1ARGB}),
              outputs);
    // A failed decode still empties the set without append.
    EXPECT_FALSE(GetRouteROMInfoFromReg(3071, 1, input, outputs));
    EXPECT_TRUE(outputs.empty());
}

TEST(SignalRouter, PossibleConnectionsGoGroupByGroupLowFormsFirst) {
    QRX4PossibleConnectionMap map{{QRX4_XptLUT1Input, QRX4_XptSDIIn1}};
    EXPECT_FALSE(GetPossibleConnections({}, map));
    EXPECT_TRUE(map.empty());
    map.emplace(QRX4_XptLUT1Input, QRX4_XptSDIIn1);
    EXPECT_FALSE(GetPossibleConnections({QRX4RegisterRecord(136, 0xFF), QRX4RegisterRecord(4096, 0xFF)}, map));
    EXPECT_TRUE(map.empty());

    QRX4RegisterRecordList list;
    ASSERT_TRUE(MakeRouteROMRegisters(list));
    ASSERT_EQ(1024u, list.size());
    EXPECT_EQ(QRX4RegisterRecord(3072, 0), list.front());
    EXPECT_EQ(QRX4RegisterRecord(4095, 0), list.back());
    list[0].value = (1u << 8) | (1u << 1);  // input 1: outputs 1, 8 and 136
    list[3].value = 1u << 1;                // input 1: output 225
    list[4].value = 1u << 5;                // input 2: output 5 and 133
    ASSERT_TRUE(GetPossibleConnections(list, map));
    typedef std::vector<std::pair<QRX4InputCrosspointID, QRX4OutputCrosspointID>> Pairs;
    const Pairs want = {
        {QRX4_XptFrameBuffer1Input, QRX4_XptSDIIn1},          {QRX4_XptFrameBuffer1Input, QRX4_XptFrameBuffer1YUV},
        {QRX4_XptFrameBuffer1Input, QRX4_XptFrameBuffer1RGB}, {QRX4_XptFrameBuffer1Input, QRX4_XptLUT8Out},
        {QRX4_XptFrameBuffer1DS2Input, QRX4_XptCSC1VidYUV},   {QRX4_XptFrameBuffer1DS2Input, QRX4_XptCSC1VidRGB},
    };
    EXPECT_EQ(want, Pairs(map.begin(), map.end()));
}

TEST(SignalRouter, WidgetForOutputIsTheLowestOfAnyDeviceOrOfTheDevice) {
    QRX4WidgetID widget = QRX4_WgtLUT1;
    EXPECT_TRUE(GetWidgetForOutput(QRX4_XptSDIIn1, widget));
    EXPECT_EQ(QRX4_WgtSDIIn1, widget);
    // The IP card has the 3G SDI inputs but not the first SDI input widget.
    EXPECT_TRUE(GetWidgetForOutput(QRX4_XptSDIIn1, widget, DEVICE_ID_EVIP_2110));
    EXPECT_EQ(QRX4_Wgt3GSDIIn1, widget);
    EXPECT_FALSE(GetWidgetForOutput(QRX4_XptHDMIIn1, widget, DEVICE_ID_EVIP_2110));
    EXPECT_EQ(QRX4_WIDGET_INVALID, widget);
    EXPECT_FALSE(GetWidgetForOutput(QRX4_XptLUT1YUV, widget));
    EXPECT_EQ(QRX4_WIDGET_INVALID, widget);
    EXPECT_EQ(QRX4_Wgt3GSDIIn1, GetWidgetForChannelAndType(5, QRX4_CHANNEL1));
    EXPECT_EQ(QRX4_WIDGET_INVALID, GetWidgetForChannelAndType(5, QRX4_CHANNEL_INVALID));
}

TEST(SignalRouter, WidgetInputsOfTheDevice) {
    QRX4InputCrosspointSet inputs{QRX4_XptLUT8Input};
    EXPECT_FALSE(GetAllWidgetInputs(DEVICE_ID_NOTFOUND, inputs));
    EXPECT_TRUE(inputs.empty());
    ASSERT_TRUE(GetAllWidgetInputs(DEVICE_ID_EVIP_2110, inputs));
    // FB1's inputs are there, the 3G SDI input widgets add none, and the
    // HDMI output (not on this card) brings no 101.
    EXPECT_TRUE(inputs.count(QRX4_XptFrameBuffer1Input) && inputs.count(QRX4_XptFrameBuffer1DS2Input));
    EXPECT_TRUE(inputs.count(QRX4_XptSDIOut1InputDS2));
    EXPECT_FALSE(inputs.count(QRX4_XptLUT8Input));
    EXPECT_TRUE(GetWidgetInputs(QRX4_WgtCSC1, inputs));
    EXPECT_EQ((QRX4InputCrosspointSet{QRX4_XptCSC1VidInput, QRX4_XptCSC1KeyInput}), inputs);
    EXPECT_FALSE(GetWidgetInputs(QRX4_Wgt3GSDIIn1, inputs));
}

TEST(SignalRouter, SelectRegistersAreReadOncePerRegisterAscending) {
    QRX4RegisterRecordList list{QRX4RegisterRecord(1, 1)};
    // 17 and 33 share register 136; 1 is in 137; 43 has no lane.
    ASSERT_TRUE(MakeXptSelectRegisters({QRX4_XptFrameBuffer1Input, QRX4_XptCSC1VidInput, QRX4_XptLUT1Input,
                                        QRX4_XptMultiLinkOut2Input},
                                       list));
    EXPECT_EQ((QRX4RegisterRecordList{QRX4RegisterRecord(136, 0), QRX4RegisterRecord(137, 0)}), list);
    EXPECT_TRUE(MakeXptSelectRegisters({}, list));
    EXPECT_TRUE(list.empty());
}

TEST(SignalRouter, ConnectionsComeFromTheLanesOfWholeRegisterValues) {
    const QRX4InputCrosspointSet inputs{QRX4_XptFrameBuffer1Input, QRX4_XptCSC1VidInput, QRX4_XptLUT1Input,
                                        QRX4_XptCompressionModInput, QRX4_XptSDIOut1Input};
    // 136: lane 0 LUT1 <- 5, lane 1 CSC1 <- 8, lane 3 compressor <- 0xFF;
    // 137: lane 0 FB1 <- black; 138 (SDI out 1) is missing from the list.
    QRX4ConnectionMap map{{QRX4_XptLUT8Input, QRX4_XptSDIIn1}};
    ASSERT_TRUE(GetConnectionsFromRegisters(
        inputs, {QRX4RegisterRecord(137, 0xAB00), QRX4RegisterRecord(136, 0xFF000805)}, map));
    EXPECT_EQ((QRX4ConnectionMap{{QRX4_XptCSC1VidInput, QRX4_XptFrameBuffer1YUV},
                                 {QRX4_XptLUT1Input, QRX4_XptCSC1VidYUV},
                                 {QRX4_XptCompressionModInput, QRX4OutputCrosspointID(0xFF)}}),
              map);
    // A masked entry cannot give lanes: false, with what came before it kept.
    EXPECT_FALSE(GetConnectionsFromRegisters(
        inputs, {QRX4RegisterRecord(137, 0x01), QRX4RegisterRecord(136, 0x0805, 0x0000FFFF)}, map));
    EXPECT_EQ((QRX4ConnectionMap{{QRX4_XptFrameBuffer1Input, QRX4_XptSDIIn1}}), map);
}

TEST(SignalRouter, TextFormsOfSets) {
    std::ostringstream empty;
    empty << QRX4InputCrosspointSet{} << QRX4WidgetSet{};
    EXPECT_EQ("", empty.str());
    std::ostringstream inputs;
    inputs << QRX4InputCrosspointSet{QRX4_XptCSC1VidInput, QRX4_XptFrameBuffer1Input};
    EXPECT_EQ("QRX4_XptFrameBuffer1Input, QRX4_XptCSC1VidInput", inputs.str());
    std::ostringstream widgets;
    widgets << QRX4WidgetSet{QRX4_WgtCSC1, QRX4_WgtFrameBuffer1};
    EXPECT_EQ("FB1,CSC1", widgets.str());
}

}  // namespace
