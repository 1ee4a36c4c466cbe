// Decoders of the input-status, VPID, ID-switch, LED, LTC and LUT registers,
// and the label/value writer the VPID decoders use.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/regexpert/decodercase.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/regexpert/qrx4decoderformatters.h"

namespace {

// Inputs 1 and 2 keep the top bit of their rate and geometry apart from the lower bits. For input
// 1, rate bits 0-2 hold 1 and bit 28 adds 8, and the resulting 9 prints as 48.00. For input 2,
// 0xA0001700 gives rate 7 + 8 = 15 (19.00) and geometry 1 + 8 = 9 (2K x 1556). The reference rate
// sits in one piece: 0x0FEC00F0 holds 12 in bits 16-19, printed as 119.88.
RegisterExpert::DecodeInputStatusReg gInputStatus;
// Expects the identifier's bytes in the reverse of the order gOutputVPID expects, so the same raw
// value can't be handed to both and give the same text.
RegisterExpert::DecodeInputVPID gInputVPID;
RegisterExpert::DecodeOutputVPID gOutputVPID;
// Switch 1 is bit 28 and switch 4 is bit 31. The value 0x18000000 also sets bit 27, which must not
// enable anything.
RegisterExpert::DecodeIDSwitchStatus gIDSwitch;
// The colours are masked but stay in their place, so a full green byte prints as 65280 (0xFF00)
// and not as 255. Bits 24-31 don't reach the text.
RegisterExpert::DecodeLEDControl gLED;
// In 0x00EB3F3B the low byte 0x3B gives input timing select 5 from bits 1-3, and bits 16-18 and
// 20-22 give the output selects 3 and 6. Bits 19 and 23 are set as well, so a mask one bit too
// wide would turn 3 into 11 or 6 into 14.
RegisterExpert::DecodeLTCStatusControlReg gLTC;
// One register holds two ten-bit entries, the even one in bits 6-15 and the odd one in bits 22-31:
// 0xFFC00140 gives 5 and 1023. The index is twice the distance from the colour's first register
// (512, 1024 or 1536), so 1535 gives 2 * 511 = 1022. Registers below 512 count as blue in unsigned
// arithmetic, so register 0 gives 2^32 - 3072.
RegisterExpert::DecodeLUT gLUT;
// Register 68 prints nine lines and register 69 five, because the three LUT5 lines and the
// second-set line belong to 68. On a device with another LUT version a note replaces the other
// lines, but the LUT3 bank (bit 30) and LUT4 bank (bit 31) are still printed.
RegisterExpert::DecodeLUTV1ControlReg gLUTV1;
// On a device with another LUT version the note is the whole text, unlike with gLUTV1. The value
// 0x13818001 has seven bits set: five change a one-bit field, and page register 3 takes the other
// two.
RegisterExpert::DecodeLUTV2ControlReg gLUTV2;

const QRX4DeviceID kWithSwitches = DEVICE_ID_OVRAX;
// Answers the same feature query as kWithSwitches, so either device can serve the ID switch rows
// and the LED rows.
const QRX4DeviceID kWithLEDs = DEVICE_ID_OVRAXM;
const QRX4DeviceID kWithoutSwitches = DEVICE_ID_OVRAIP_2110;
const QRX4DeviceID kLUTv0 = DEVICE_ID_OVRAXM;
const QRX4DeviceID kLUTv1 = DEVICE_ID_PELKOR24;
const QRX4DeviceID kLUTv2 = DEVICE_ID_PELKOR88;
// For rows whose text doesn't depend on a device feature. A decoder that starts to ask for one
// needs a real device in its rows.
const QRX4DeviceID kAny = DEVICE_ID_NOTFOUND;

// The AES flags are inverted: a clear bit prints Valid, and bits 24-27 turn the four pairs
// Invalid. An unknown reference geometry has a different wording from an unknown input geometry,
// so the two lines can't share one expected text.
const char kInputStatusZero[] =
    "Input 1 Frame Rate: Unknown\nInput 1 Geometry: Unknown\nInput 1 Scan Mode: Interlaced\n"
    "Input 2 Frame Rate: Unknown\nInput 2 Geometry: Unknown\nInput 2 Scan Mode: Interlaced\n"
    "Reference Frame Rate: Unknown\nReference Geometry: QRX4_SG_UNKNOWN\nReference Scan Mode: Interlaced\n"
    "AES Channel 1-2: Valid\nAES Channel 3-4: Valid\nAES Channel 5-6: Valid\nAES Channel 7-8: Valid";
const char kLTCZero[] =
    "LTC 1 Input Present: N\nLTC 1 Input FB Timing Select): 0x00 (0)\nLTC 1 Bypass: Disabled\n"
    "LTC 1 Bypass Select: 0\nLTC 2 Input Present: N\nLTC 2 Input FB Timing Select): 0x00 (0)\n"
    "LTC 2 Bypass: Disabled\nLTC 2 Bypass Select: 0\nLTC 1 Output FB Timing Select): 0x00 (0)\n"
    "LTC 2 Output FB Timing Select): 0x00 (0)";
// Search texts used on this string need their LUT5 prefix, since "Output Bank Select: Not Set"
// also stands in the plain LUT line.
const char kLUTV1Ch1Zero[] =
    "LUT Saturation Value: 0x0000 (0)\nLUT Output Bank Select: Not Set\nLUT Mode: Off (0)\n"
    "LUT5 Host Bank Select: Not Set\nLUT5 Output Bank Select: Not Set\nLUT5 Select: Not Set\n"
    "Config 2nd LUT Set: N\nLUT3 Bank Select: Not Set\nLUT4 Bank Select: Not Set";
const char kLUTV2Zero[] =
    "LUT1 Enabled: N\nLUT1 Host Access Bank Select: 0\nLUT1 Output Bank Select: 0\n"
    "LUT2 Enabled: N\nLUT2 Host Access Bank Select: 0\nLUT2 Output Bank Select: 0\n"
    "LUT3 Enabled: N\nLUT3 Host Access Bank Select: 0\nLUT3 Output Bank Select: 0\n"
    "LUT4 Enabled: N\nLUT4 Host Access Bank Select: 0\nLUT4 Output Bank Select: 0\n"
    "LUT5 Enabled: N\nLUT5 Host Access Bank Select: 0\nLUT5 Output Bank Select: 0\n"
    "LUT6 Enabled: N\nLUT6 Host Access Bank Select: 0\nLUT6 Output Bank Select: 0\n"
    "LUT7 Enabled: N\nLUT7 Host Access Bank Select: 0\nLUT7 Output Bank Select: 0\n"
    "LUT8 Enabled: N\nLUT8 Host Access Bank Select: 0\nLUT8 Output Bank Select: 0\n"
    "12-Bit LUT mode: 10-bit\n12-Bit LUT page reg: 0";

// Rows that change a few lines start from a zero text and name just the lines their value touches;
// rows that change nearly everything spell out the full text. When a field is added to a decoder,
// both the zero text and the spelled-out rows need the new line.
const DeviceDecodeCase kCases[] = {
    {"input_status_zero", &gInputStatus, 22, 0, kAny, kInputStatusZero},
    {"input_status_2k_invalid_hi", &gInputStatus, 22, 0x40000020, kAny,
     Replaced(kInputStatusZero, {{"Input 1 Geometry: Unknown", "Input 1 Geometry: Invalid HI"}})},
    {"input_status_rate_bit_3_apart", &gInputStatus, 22, 0x10000001, kAny,
     Replaced(kInputStatusZero, {{"Input 1 Frame Rate: Unknown", "Input 1 Frame Rate: 48.00"}})},
    {"input_status_input_2_2k_and_rate_15", &gInputStatus, 22, 0xA0001700, kAny,
     Replaced(kInputStatusZero, {{"Input 2 Frame Rate: Unknown", "Input 2 Frame Rate: 19.00"},
                                 {"Input 2 Geometry: Unknown", "Input 2 Geometry: 2K x 1556"}})},
    {"input_status_input_2_2k_1080", &gInputStatus, 22, 0x80000000, kAny,
     Replaced(kInputStatusZero, {{"Input 2 Geometry: Unknown", "Input 2 Geometry: 2K x 1080"}})},
    {"input_status_reference_and_aes", &gInputStatus, 22, 0x0FEC00F0, kAny,
     "Input 1 Frame Rate: Unknown\nInput 1 Geometry: Reserved\nInput 1 Scan Mode: Progressive\n"
     "Input 2 Frame Rate: Unknown\nInput 2 Geometry: Unknown\nInput 2 Scan Mode: Interlaced\n"
     "Reference Frame Rate: 119.88\nReference Geometry: Invalid\nReference Scan Mode: Progressive\n"
     "AES Channel 1-2: Invalid\nAES Channel 3-4: Invalid\nAES Channel 5-6: Invalid\nAES Channel 7-8: Invalid"},
    {"id_switch_not_supported", &gIDSwitch, 10000, 0xFFFFFFFF, kWithoutSwitches, "(ID Switch not supported)"},
    {"id_switch_4", &gIDSwitch, 10000, 0x80000000, kWithSwitches,
     "Switch 1: Disabled\nSwitch 2: Disabled\nSwitch 3: Disabled\nSwitch 4: Enabled"},
    {"id_switch_1_bit_27_unused", &gIDSwitch, 10000, 0x18000000, kWithLEDs,
     "Switch 1: Enabled\nSwitch 2: Disabled\nSwitch 3: Disabled\nSwitch 4: Disabled"},
    {"led_not_supported", &gLED, 10000, 0xFF, kWithoutSwitches, "Device does not support a breakout board"},
    {"led_masked_not_shifted", &gLED, 10000, 0x00FFFFFF, kWithLEDs, "Blue: 255\nGreen: 65280\nRed: 16711680"},
    {"led_ones_top_byte_ignored", &gLED, 10000, 0x01010101, kWithSwitches, "Blue: 1\nGreen: 256\nRed: 65536"},
    {"ltc_zero", &gLTC, 114, 0, kAny, kLTCZero},
    {"ltc_every_field_neighbours_ignored", &gLTC, 114, 0x00EB3F3B, kAny,
     "LTC 1 Input Present: Y\nLTC 1 Input FB Timing Select): 0x05 (5)\nLTC 1 Bypass: Enabled\n"
     "LTC 1 Bypass Select: 1\nLTC 2 Input Present: Y\nLTC 2 Input FB Timing Select): 0x07 (7)\n"
     "LTC 2 Bypass: Enabled\nLTC 2 Bypass Select: 1\nLTC 1 Output FB Timing Select): 0x03 (3)\n"
     "LTC 2 Output FB Timing Select): 0x06 (6)"},
    {"lut_red_first", &gLUT, 512, 0xFFC00140, kAny, "Red[000]: 005\nRed[001]: 1023"},
    {"lut_red_last", &gLUT, 1023, 0, kAny, "Red[1022]: 000\nRed[1023]: 000"},
    {"lut_green_first", &gLUT, 1024, 0x003FFFFF, kAny, "Green[000]: 1023\nGreen[001]: 000"},
    {"lut_green_last", &gLUT, 1535, 0x00400040, kAny, "Green[1022]: 001\nGreen[1023]: 001"},
    {"lut_blue_first", &gLUT, 1536, 0, kAny, "Blue[000]: 000\nBlue[001]: 000"},
    {"lut_blue_last", &gLUT, 2047, 0, kAny, "Blue[1022]: 000\nBlue[1023]: 000"},
    {"lut_below_red_wraps_as_blue", &gLUT, 0, 0, kAny, "Blue[4294964224]: 000\nBlue[4294964225]: 000"},
    {"lut_511_wraps_as_blue", &gLUT, 511, 0, kAny, "Blue[4294965246]: 000\nBlue[4294965247]: 000"},
    {"lut_v1_ch1_nine_lines", &gLUTV1, 68, 0, kLUTv1, kLUTV1Ch1Zero},
    {"lut_v1_ch1_lut5_fields", &gLUTV1, 68, 0x30340000, kLUTv1,
     Replaced(kLUTV1Ch1Zero, {{"Mode: Off (0)", "Mode: YCbCr (2)"},
                              {"LUT5 Host Bank Select: Not Set", "LUT5 Host Bank Select: Set"},
                              {"LUT5 Output Bank Select: Not Set", "LUT5 Output Bank Select: Set"},
                              {"LUT5 Select: Not Set", "LUT5 Select: Set"},
                              {"Config 2nd LUT Set: N", "Config 2nd LUT Set: Y"}})},
    {"lut_v1_other_register_five_lines", &gLUTV1, 69, 0xFFFFFFFF, kLUTv1,
     "LUT Saturation Value: 0x03FF (1023)\nLUT Output Bank Select: Set\nLUT Mode: 3-Way (3)\n"
     "LUT3 Bank Select: Set\nLUT4 Bank Select: Set"},
    {"lut_v1_on_v2_device", &gLUTV1, 68, 0x80000000, kLUTv2,
     "(Register data relevant for V1 LUT, this device has V2 LUT)\nLUT3 Bank Select: Not Set\nLUT4 Bank Select: Set"},
    {"lut_v1_on_device_without_lut", &gLUTV1, 69, 0x40000000, kLUTv0,
     "(Register data relevant for V1 LUT, this device has V0 LUT)\nLUT3 Bank Select: Set\nLUT4 Bank Select: Not Set"},
    {"lut_v2_zero_26_lines", &gLUTV2, 69, 0, kLUTv2, kLUTV2Zero},
    {"lut_v2_bits", &gLUTV2, 69, 0x13818001, kLUTv2,
     Replaced(kLUTV2Zero, {{"LUT1 Enabled: N", "LUT1 Enabled: Y"},
                           {"LUT1 Output Bank Select: 0", "LUT1 Output Bank Select: 1"},
                           {"LUT8 Host Access Bank Select: 0", "LUT8 Host Access Bank Select: 1"},
                           {"LUT8 Output Bank Select: 0", "LUT8 Output Bank Select: 1"},
                           {"mode: 10-bit", "mode: 12-bit"},
                           {"page reg: 0", "page reg: 3"}})},
    {"lut_v2_on_device_without_lut", &gLUTV2, 69, 0xFFFFFFFF, kLUTv0,
     "(Register data relevant for V2 LUT, this device has V0LUT)"},
    {"lut_v2_on_v1_device", &gLUTV2, 69, 0, kLUTv1, "(Register data relevant for V2 LUT, this device has V1LUT)"},
};
// A failed ASSERT leaves the test at once, so a device whose features have changed is reported as
// that and not as a list of wrong texts. The checks therefore have to stay ahead of ExpectDecodes.
TEST(InputDecoders, GiveTheirTextOnDevicesWithAndWithoutTheirFeatures) {
    // The rows rely on these devices having, or lacking, what the decoders ask.
    ASSERT_TRUE(QRX4DeviceHasIDSwitchLEDsAndFan(kWithSwitches));
    ASSERT_TRUE(QRX4DeviceHasIDSwitchLEDsAndFan(kWithLEDs));
    ASSERT_FALSE(QRX4DeviceHasIDSwitchLEDsAndFan(kWithoutSwitches));
    ASSERT_EQ(0u, QRX4DeviceLUTVersion(kLUTv0));
    ASSERT_EQ(1u, QRX4DeviceLUTVersion(kLUTv1));
    ASSERT_EQ(2u, QRX4DeviceLUTVersion(kLUTv2));
    ExpectDecodes(kCases);
}

// A version-1 1080p identifier, its bytes as transmitted and as received.
TEST(InputDecoders, VPIDOfReceivedBytesMatchesTransmittedWord) {
    // The second word is the first with its bytes reversed, so both byte orders pass through both
    // decoders. Zero reads the same either way and covers the empty identifier.
    const uint32_t words[] = {0x8549A001, 0x01A04985, 0x89CA0000, 0};
    for (uint32_t word : words) {
        SCOPED_TRACE(word);
        // Reverses the four bytes: 0x8549A001 becomes 0x01A04985.
        const uint32_t received = (word >> 24) | ((word >> 8) & 0xFF00) | ((word << 8) & 0xFF0000) | (word << 24);
        // The whole text is compared, including the Raw Value line, so the input decoder has to
        // print the reordered word and not the register content it was given.
        EXPECT_EQ(gOutputVPID(10000, word, kAny), gInputVPID(186, received, kAny));
    }
    // Guards the loop above: without this, two decoders that both ignored byte order could pass
    // for words that happen to print alike.
    EXPECT_NE(gOutputVPID(10000, 0x8549A001, kAny), gInputVPID(186, 0x8549A001, kAny));
    // Pins the absolute text. The comparisons above only relate the two decoders to each other and
    // would miss a mistake they share.
    EXPECT_EQ("Raw Value: 0x8549A001\nVersion: 1\nStandard: 1080 Single Link\nVideo Format: 1080p50b\n"
              "Progressive Transport: No\nProgressive Picture: Yes\nFrame Rate: 50.00\nSampling: YCbCr 4:2:2\n"
              "Channel: 1\nLinks: 1\nBit Depth: 10\n3Ga: No\nTwo Sample Interleave: No\nAspect Ratio: 16x9\n"
              "Xfer Characteristics: SDR\nColorimetry: UHDTV\nLuminance: YCbCr\nRGB Range: Narrow",
              gOutputVPID(10000, 0x8549A001, kAny));
}

struct PairsCase {
    const char* name;
    VYXLabelValuePairs pairs;
    const char* want;
};
// What follows a label depends on its last character: a colon gets a blank, a blank gets nothing,
// and any other character gets a colon and a blank. An empty label drops its value too but keeps
// its place, which leaves an empty line. Line feeds go between pairs and not after the last one,
// so "A: 1\n" ends in the separator before the empty pair.
const PairsCase kPairsCases[] = {
    {"empty_list", {}, ""},
    {"plain_label_gets_colon", {{"Standard", "1080p"}}, "Standard: 1080p"},
    {"colon_label_gets_blank", {{"Rate:", "50"}}, "Rate: 50"},
    {"blank_label_gets_nothing", {{"Rate ", "50"}}, "Rate 50"},
    {"empty_label_leaves_empty_line", {{"A", "1"}, {"", "ignored"}, {"B", "2"}}, "A: 1\n\nB: 2"},
    {"empty_label_last_no_line_feed_after", {{"A", "1"}, {"", "x"}}, "A: 1\n"},
    {"empty_value", {{"A", ""}, {"B:", ""}}, "A: \nB: "},
};
TEST(LabelValuePairs, WriteOnePairPerLine) {
    for (const PairsCase& c : kPairsCases) {
        SCOPED_TRACE(c.name);
        std::ostringstream os;
        std::ostream& returned = PrintLabelValuePairs(os, c.pairs);
        // Compares addresses, because the writer must return the stream it was given for further
        // output to be chained onto it.
        EXPECT_EQ(&os, &returned);
        EXPECT_EQ(c.want, os.str());
    }
}

}  // namespace
