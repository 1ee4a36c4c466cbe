// Texts of the crosspoint-select and route-ROM registers.

#include <gtest/gtest.h>

#include <string>

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

namespace {

// An ID the device tables do not list: it has no widget at all.
const QRX4DeviceID kNoWidgets = static_cast<QRX4DeviceID>(0x12345678);

// One select register value and its full expected text, with lines joined by a newline. The device
// decides whether a line ends in "(unimpl)"; DEVICE_ID_NOTFOUND accepts a producer found on any
// device.
struct GroupCase {
    const char* name;
    uint32_t reg;
    uint32_t value;
    QRX4DeviceID device;
    const char* want;
};
// Each byte is a lane, lowest first, and a black lane gives no line. In 0x00100005 lane 0 holds 5
// (CSC1) and lane 2 holds 16 (CSC2), so two lines come out.
const GroupCase kGroupCases[] = {
    {"all_black", 136, 0, DEVICE_ID_NOTFOUND, ""},
    {"fb1_from_sdi1_any_device", 137, 0x01, DEVICE_ID_NOTFOUND, "QRX4_XptFrameBuffer1Input <== QRX4_XptSDIIn1"},
    {"fb1_from_sdi1_unimplemented", 137, 0x01, kNoWidgets, "QRX4_XptFrameBuffer1Input <== QRX4_XptSDIIn1 (unimpl)"},
    // The IP card has the 3G SDI input but no HDMI input.
    {"ip_card_has_the_producer", 137, 0x01, DEVICE_ID_EVIP_2110, "QRX4_XptFrameBuffer1Input <== QRX4_XptSDIIn1"},
    {"ip_card_lacks_the_producer", 137, 0x17, DEVICE_ID_EVIP_2110,
     "QRX4_XptFrameBuffer1Input <== QRX4_XptHDMIIn1 (unimpl)"},
    // Lanes 1 and 3 of register 163 feed no input.
    {"lanes_without_input", 163, 0x05000500, DEVICE_ID_NOTFOUND, ""},
    {"two_lanes_in_lane_order", 163, 0x00100005, DEVICE_ID_NOTFOUND,
     "QRX4_XptWaterMarker2Input <== QRX4_XptCSC1VidYUV\nQRX4_XptDualLinkOut2Input <== QRX4_XptCSC2VidYUV"},
    // Register 139 holds its inputs in falling order.
    {"lane_order_not_input_order", 139, 0x00000101, DEVICE_ID_NOTFOUND,
     "QRX4_XptMixer1FGVidInput <== QRX4_XptSDIIn1\nQRX4_XptMixer1FGKeyInput <== QRX4_XptSDIIn1"},
    // Output 13 has no name and no widget.
    {"unnamed_output", 137, 0x0D, DEVICE_ID_NOTFOUND, "QRX4_XptFrameBuffer1Input <==  (unimpl)"},
};
class XptGroupText : public ::testing::TestWithParam<GroupCase> {};
TEST_P(XptGroupText, OneLinePerRoutedLane) {
    EXPECT_EQ(GetParam().want, RegisterExpert::RegisterDisplayValue(GetParam().reg, GetParam().value, GetParam().device));
}
INSTANTIATE_TEST_SUITE_P(XptDecoders, XptGroupText, ::testing::ValuesIn(kGroupCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Has no device field, because the test passes DEVICE_ID_NOTFOUND for every row.
struct ValidCase {
    const char* name;
    uint32_t reg;
    uint32_t value;
    const char* want;
};
// Bit b of group g stands for outputs 32 * g + b and that number plus 128. Bits 1 and 8 of
// register 3072 thus give 1, 8 and 136, while 129 is dropped as unknown; the list is sorted by
// output, not by bit.
const ValidCase kValidCases[] = {
    {"nothing_allowed", 3072, 0, ""},
    {"below_the_rom", 3071, 0xFFFFFFFF, ""},
    {"above_the_rom", 4096, 0xFFFFFFFF, ""},
    // Register 3600 would describe input 133.
    {"input_past_132", 3600, 0xFFFFFFFF, ""},
    {"both_forms_ascending", 3072, (1u << 8) | (1u << 1), "Valid Xpts: 'SDI In 1', 'FB 1 YUV', 'FB 1 RGB'"},
    {"unknown_outputs_only", 3072, (1u << 0) | (1u << 12), ""},
    {"last_group", 3075, 1u << 1, "Valid Xpts: 'LUT 8'"},
};
class XptValidText : public ::testing::TestWithParam<ValidCase> {};
TEST_P(XptValidText, ListsTheLegalOutputs) {
    // Called directly, so 3071 and 4096 reach the decoder's own range handling whatever the
    // registry holds for them.
    RegisterExpert::DecodeXptValidReg decode;
    EXPECT_EQ(GetParam().want, decode(GetParam().reg, GetParam().value, DEVICE_ID_NOTFOUND));
}
INSTANTIATE_TEST_SUITE_P(XptDecoders, XptValidText, ::testing::ValuesIn(kValidCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(XptDecoders, RegistryGivesTheROMRegistersTheirDecoder) {
    // 3076 is the first register of input 2. Going through the registry shows that the decoder is
    // really attached, which the direct calls above cannot.
    EXPECT_EQ("Valid Xpts: 'SDI In 1'", RegisterExpert::RegisterDisplayValue(3076, 1u << 1, DEVICE_ID_NOTFOUND));
    EXPECT_EQ("", RegisterExpert::RegisterDisplayValue(3076, 0, DEVICE_ID_NOTFOUND));
}

}  // namespace
