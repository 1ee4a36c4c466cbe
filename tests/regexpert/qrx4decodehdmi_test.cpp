// Decoders of the HDMI input and output and the HDR metadata registers.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <gtest/gtest.h>

#include "tests/regexpert/decodercase.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"

namespace {

// Checks what the HDMI input, output and HDR metadata decoders print, including how the text
// depends on the board. The HDMI version decides which bits hold the input video standard and
// which names an output standard gets, while input and output counts decide whether an audio
// loopback line appears. Rows therefore pair raw values with boards of known versions, and the
// test asserts those properties before it runs the table. Expected texts are built from base
// strings for zero registers, with the differing parts replaced or inserted.
RegisterExpert::DecodeHDMIInputControl gInputControl;
// Versions 0 and 1 take the video standard from bits 24 to 26, versions 2 and 5 from bits 4 to 9.
// So 0x05000000 is index 5, SXGA, on the former, but index 0, 1080i, on version 2. There SXGA
// needs 0x50, as 0x50 >> 4 is 5.
RegisterExpert::DecodeHDMIInputStatus gInputStatus;
// The low four bits pick the video standard, which has two names: one that depends on the HDMI
// version, and one in brackets. Equal names are printed once. Index 5 reads "SXGA (2K)" on version
// 1 and "1556i (2K)" on version 2, and an empty first name leaves a space before the bracket.
RegisterExpert::DecodeHDMIOutputControl gOutputControl;
// Uses the version 2 names whatever the device, so index 5 is "1556i (2K)" even with no board
// given. Bit 24 is the capture mode.
RegisterExpert::DecodeHDMIOutMRControl gOutMRControl;
// Lines for 4:2:0, colour space and RGB range appear only when the output is enabled; a zero
// register skips them and leaves several values blank.
RegisterExpert::DecodeHDMIOutputStatus gOutputStatus;
// The top byte is the descriptor ID, shown in hex and decimal: 0xAB prints as AB (171). The EOTF
// code starts at bit 16, where 1, 2 and 7 give different names. A board without HDR output gives
// an empty text.
RegisterExpert::DecodeHDMIOutHDRControl gHDRControl;
// Chromaticities count in steps of 1 / 50000, X in the low half and Y in the high half. Thus 15635
// prints 0.31270 and 50000 prints 1.00000, while 50001 is out of range and prints as hex C351
// marked invalid. Registers 329 and 336, just outside the range, give an empty text.
RegisterExpert::DecodeHDMIOutHDRPrimary gHDRPrimary;

const QRX4DeviceID kHDMIv0 = DEVICE_ID_PELKOR24;    // no HDMI, no HDR
const QRX4DeviceID kHDMIv1 = DEVICE_ID_EVXT;        // one input, one output
const QRX4DeviceID kHDMIv2 = DEVICE_ID_OVRAIP_2110;  // output only, HDR
// Shares its version with the output-only board above but also has an input, which separates the
// effect of the input count from that of the version.
const QRX4DeviceID kHDMIv2InOut = DEVICE_ID_EV4K;
// Shows that the wider standard field in bits 4 to 9 applies above version 2 as well.
const QRX4DeviceID kHDMIv5 = DEVICE_ID_OVRAX;
const QRX4DeviceID kAny = DEVICE_ID_NOTFOUND;

// Text for a zero input control register. Bit 31 feeds two of its lines, the AVI gamut and the
// EDID line, so a row setting that bit must replace both.
const char kInputControlZero[] =
    "HDMI In EDID Write-Enable: Disabled\nHDMI Force Output Params: Not Set\nHDMI In Audio Chan Select: 1-2\n"
    "hdmi_rx_8ch_src_off: N\nSwap HDMI In Audio Ch. 3/4: N\nSwap HDMI Out Audio Ch. 3/4: N\n"
    "HDMI Prefer 420: Not Set\nhdmi_rx_spdif_err: Not Set\nhdmi_rx_afifo_under: Not Set\n"
    "hdmi_rx_afifo_empty: Not Set\nH polarity: Normal\nV polarity: Normal\nF polarity: Normal\n"
    "DE polarity: Normal\nTx Src Sel: 0 (0x0000)\nTx Center Cut: Not Set\nTx 12 bit: Not Set\n"
    "RGB Input Gamut: Narrow Range (SMPTE)\nTx_ch12_sel: 0 (0x0000)\nInput AVI Gamut: Narrow Range (SMPTE)\n"
    "EDID: Not Set";
// "1080i" occurs once here, so rows can replace just that word to state the video standard. The
// rate line reads "invalid" for rate 0, and rates 11 and 15 expect this same text unchanged.
const char kInputStatusZero[] =
    "HDMI Input: Unlocked\nHDMI Input: Unstable\nColor Mode: YCbCr\nBitdepth: 8-bit\nAudio Channels: 8\n"
    "Scan Mode: Interlaced\nStandard: HD\nVideo Standard: 1080i\nProtocol: HDMI\nVideo Rate : invalid";
// Everything after the video standard when the remaining fields are 0; it opens with a line feed
// because it is joined to that first line. The empty video rate is the expected text for rate 0.
const char kOutputControlTail[] =
    "\nColor Mode: YCbCr\nVideo Rate: \nScan Mode: Interlaced\nBit Depth: 8-bit\nOutput Color Sampling: 4:2:2\n"
    "Output Bit Depth: 8\nSrc Color Sampling: YC422\nSrc Bits Per Component: 8\nOutput Range: SMPTE\n"
    "Audio Channels: 2\nOutput: HDMI";

// Builds the text for rows that set nothing but the low four bits and, for loopback, bit 31. The
// default for the last argument suits boards with no loopback line; otherwise the caller passes it
// with its leading line feed.
std::string OutputControl(const char* standard, const char* loopback = "") {
    // Starting from a std::string makes each + a string concatenation; the pointers alone could
    // not be added.
    return std::string("Video Standard: ") + standard + kOutputControlTail + loopback;
}

// Rows set neighbouring or unused fields to show which ones count. The version 0 status row uses
// 0x05000090: bits 24 to 26 give SXGA, while bits 4 to 9 hold 9, which version 2 would print as
// 4096p. Rate 10 in the top four bits is the highest valid one tested, and 11 is already invalid.
// The output row 0x7FFFFFFF reaches the "Unknown/invalid" texts for out-of-range field codes.
const DeviceDecodeCase kCases[] = {
    {"input_control_zero", &gInputControl, 7424, 0, kAny, kInputControlZero},
    {"input_control_bit_31_two_lines", &gInputControl, 7424, 0x80000000, kAny,
     Replaced(kInputControlZero, {{"Input AVI Gamut: Narrow Range (SMPTE)", "Input AVI Gamut: Full Range"},
                                  {"EDID: Not Set", "EDID: Set"}})},
    {"input_control_tx_source", &gInputControl, 7424, 0x500000, kAny,
     Replaced(kInputControlZero, {{"Tx Src Sel: 0 (0x0000)", "Tx Src Sel: 5 (0x0005)"}})},
    {"input_control_channels_gamut_polarity", &gInputControl, 7424, 0x7009000D, kAny,
     Replaced(kInputControlZero, {{"EDID Write-Enable: Disabled", "EDID Write-Enable: Enabled"},
                                  {"Chan Select: 1-2", "Chan Select: 7-8"},
                                  {"H polarity: Normal", "H polarity: Inverted"},
                                  {"DE polarity: Normal", "DE polarity: Inverted"},
                                  {"RGB Input Gamut: Narrow Range (SMPTE)", "RGB Input Gamut: Full Range"},
                                  {"Tx_ch12_sel: 0 (0x0000)", "Tx_ch12_sel: 3 (0x0003)"}})},
    {"input_status_v1_reads_bits_24_26", &gInputStatus, 126, 0x05000000, kHDMIv1,
     Replaced(kInputStatusZero, {{"1080i", "SXGA"}})},
    {"input_status_v0_reads_bits_24_26", &gInputStatus, 126, 0x05000090, kHDMIv0,
     Replaced(kInputStatusZero, {{"1080i", "SXGA"}})},
    {"input_status_v2_ignores_bits_24_26", &gInputStatus, 126, 0x05000000, kHDMIv2, kInputStatusZero},
    {"input_status_v2_reads_bits_4_9", &gInputStatus, 126, 0x90, kHDMIv2, Replaced(kInputStatusZero, {{"1080i", "4096p"}})},
    {"input_status_v5_reads_bits_4_9", &gInputStatus, 126, 0x50, kHDMIv5, Replaced(kInputStatusZero, {{"1080i", "SXGA"}})},
    {"input_status_index_10_empty", &gInputStatus, 126, 0xA0, kHDMIv2, Replaced(kInputStatusZero, {{"1080i", ""}})},
    {"input_status_index_31_empty", &gInputStatus, 126, 0x1F0, kHDMIv2, Replaced(kInputStatusZero, {{"1080i", ""}})},
    // Past the 32 named entries: "Unknown", not a read past the table.
    {"input_status_index_32_unknown", &gInputStatus, 126, 0x200, kHDMIv2,
     Replaced(kInputStatusZero, {{"1080i", "Unknown"}})},
    {"input_status_index_63_unknown", &gInputStatus, 126, 0x3F0, kHDMIv2,
     Replaced(kInputStatusZero, {{"1080i", "Unknown"}})},
    {"input_status_rate_10", &gInputStatus, 126, 0xA0000000, kHDMIv1,
     Replaced(kInputStatusZero, {{"Rate : invalid", "Rate : 47.95"}})},
    {"input_status_rate_11_invalid", &gInputStatus, 126, 0xB0000000, kHDMIv1, kInputStatusZero},
    {"input_status_rate_15_invalid", &gInputStatus, 126, 0xF0000000, kHDMIv1, kInputStatusZero},
    {"input_status_flags", &gInputStatus, 126, 0x1800700F, kHDMIv1,
     "HDMI Input: Locked\nHDMI Input: Stable\nColor Mode: RGB\nBitdepth: 10-bit\nAudio Channels: 2\n"
     "Scan Mode: Progressive\nStandard: SD\nVideo Standard: 1080i\nProtocol: DVI\nVideo Rate : 60.00"},
    {"output_control_v0_converter_text_only", &gOutputControl, 125, 0, kHDMIv0, OutputControl(" (1080i)")},
    {"output_control_v1_sxga_differs", &gOutputControl, 125, 5, kHDMIv1, OutputControl("SXGA (2K)", "\nAudio Loopback: Off")},
    {"output_control_v1_empty_entry", &gOutputControl, 125, 8, kHDMIv1, OutputControl(" (UHD)", "\nAudio Loopback: Off")},
    {"output_control_v2_same_text_once", &gOutputControl, 125, 0, kHDMIv2, OutputControl("1080i")},
    {"output_control_v2_1556i", &gOutputControl, 125, 5, kHDMIv2, OutputControl("1556i (2K)")},
    {"output_control_v2_uhd", &gOutputControl, 125, 8, kHDMIv2, OutputControl("UHD")},
    {"output_control_v2_empty_entry_15", &gOutputControl, 125, 15, kHDMIv2, OutputControl(" (4Ksf)")},
    {"output_control_in_and_out_loopback_on", &gOutputControl, 125, 0x80000000, kHDMIv2InOut,
     OutputControl("1080i", "\nAudio Loopback: On")},
    {"output_control_fields", &gOutputControl, 125, 0x70291500, kHDMIv2,
     "Video Standard: 1080i\nColor Mode: RGB\nVideo Rate: 47.95\nScan Mode: Interlaced\nBit Depth: 8-bit\n"
     "Output Color Sampling: 4:2:2\nOutput Bit Depth: 12\nSrc Color Sampling: YC420\nSrc Bits Per Component: 10\n"
     "Output Range: Full\nAudio Channels: 8\nOutput: DVI"},
    {"output_control_all_set", &gOutputControl, 125, 0x7FFFFFFF, kHDMIv2,
     "Video Standard:  (4Ksf)\nColor Mode: RGB\nVideo Rate: \nScan Mode: Progressive\nBit Depth: 10-bit\n"
     "Output Color Sampling: 4:4:4\nOutput Bit Depth: Unknown/invalid\nSrc Color Sampling: Unknown/invalid\n"
     "Src Bits Per Component: Unknown/invalid\nOutput Range: Full\nAudio Channels: 8\nOutput: DVI"},
    {"mr_control_same_text_once", &gOutMRControl, 9472, 0, kAny, "Video Standard: 1080i\nCapture Mode: Disabled"},
    {"mr_control_1556i_and_capture", &gOutMRControl, 9472, 0x01000005, kAny,
     "Video Standard: 1556i (2K)\nCapture Mode: Enabled"},
    {"mr_control_empty_entry", &gOutMRControl, 9472, 0x0C, kAny, "Video Standard:  (UHD2)\nCapture Mode: Disabled"},
    // The status record's own lines, unchanged and without a line feed after them.
    {"output_status_off", &gOutputStatus, 10000, 0, kAny,
     "Enabled: N\nProtocol: \nVideo Standard: \nFrame Rate: Unknown\nBit Depth: \nAudio Format: \n"
     "Audio Rate: ?\?\?\nAudio Channels: "},
    {"output_status_on", &gOutputStatus, 10000, 0x030210D4, kAny,
     "Enabled: Y\nIs 4:2:0: N\nColor Space: RGB\nRGB Range: SMPTE\nProtocol: HDMI\nVideo Standard: 1080p\n"
     "Frame Rate: 15.00\nBit Depth: 8-bit\nAudio Format: \nAudio Rate: 48 kHz\nAudio Channels: "},
    {"hdr_control_without_hdr", &gHDRControl, 329, 0xFFFFFFFF, kHDMIv0, ""},
    {"hdr_control_eotf_7_is_hlg", &gHDRControl, 329, 7u << 16, kHDMIv2,
     "HDMI Out Dolby Vision Enabled: N\nHDMI HDR Out Enabled: N\nConstant Luminance: N\nEOTF: HLG\n"
     "Static MetaData Desc ID: 00 (0)"},
    {"hdr_control_all_fields", &gHDRControl, 329, 0xAB0200C1, kHDMIv2,
     "HDMI Out Dolby Vision Enabled: Y\nHDMI HDR Out Enabled: Y\nConstant Luminance: Y\nEOTF: SMPTE ST 2084\n"
     "Static MetaData Desc ID: AB (171)"},
    {"hdr_control_eotf_1", &gHDRControl, 329, 0x00010000, kHDMIv2,
     "HDMI Out Dolby Vision Enabled: N\nHDMI HDR Out Enabled: N\nConstant Luminance: N\nEOTF: Trad Gamma HDR\n"
     "Static MetaData Desc ID: 00 (0)"},
    {"hdr_primary_full_scale", &gHDRPrimary, 330, 50000, kHDMIv2, "X:  1.00000\nY:  0.00000"},
    {"hdr_primary_above_full_scale_invalid", &gHDRPrimary, 330, 50001, kHDMIv2, "X: C351(invalid)\nY:  0.00000"},
    {"hdr_primary_both_halves", &gHDRPrimary, 332, (50001u << 16) | 25000, kHDMIv2, "X:  0.50000\nY: C351(invalid)"},
    {"hdr_white_point", &gHDRPrimary, 333, (16450u << 16) | 15635, kHDMIv2, "X:  0.31270\nY:  0.32900"},
    {"hdr_mastering_luminance", &gHDRPrimary, 334, (500u << 16) | 1000, kHDMIv2, "Min: 0.00500\nMax: 1000.00000"},
    {"hdr_light_level", &gHDRPrimary, 335, (400u << 16) | 1000, kHDMIv2,
     "Max Content Light Level: 1000.00000\nMax Frame Light Level: 400.00000"},
    {"hdr_light_level_zero", &gHDRPrimary, 335, 0, kHDMIv2, "Max Content Light Level: 0.00000\nMax Frame Light Level: 0.00000"},
    {"hdr_primary_register_336_empty", &gHDRPrimary, 336, 1000, kHDMIv2, ""},
    {"hdr_primary_register_329_empty", &gHDRPrimary, 329, 1000, kHDMIv2, ""},
    {"hdr_primary_without_hdr", &gHDRPrimary, 330, 50000, kHDMIv0, ""},
};
// Each assertion backs a group of rows. If a board gained an input or changed version, its
// expected texts would no longer apply, and ASSERT stops here before the table can report
// misleading differences.
TEST(HDMIDecoders, GiveTheirTextOnDevicesWithAndWithoutTheirFeatures) {
    // The rows rely on these devices having, or lacking, what the decoders ask.
    ASSERT_EQ(0u, QRX4DeviceHDMIVersion(kHDMIv0));
    ASSERT_EQ(1u, QRX4DeviceHDMIVersion(kHDMIv1));
    ASSERT_EQ(2u, QRX4DeviceHDMIVersion(kHDMIv2));
    ASSERT_EQ(2u, QRX4DeviceHDMIVersion(kHDMIv2InOut));
    // Needed by the status row that reads SXGA from 0x50, which should cover a version other than
    // 2.
    ASSERT_EQ(5u, QRX4DeviceHDMIVersion(kHDMIv5));
    // The HDR rows that expect an empty text on this board are meaningful only while this holds.
    ASSERT_FALSE(QRX4DeviceSupportsHDMIHDROut(kHDMIv0));
    ASSERT_TRUE(QRX4DeviceSupportsHDMIHDROut(kHDMIv2));
    // One missing direction is enough to drop the loopback line, so the output count of this board
    // is not asserted.
    ASSERT_EQ(0u, QRX4DeviceHDMIVideoInputCount(kHDMIv0));
    ASSERT_NE(0u, QRX4DeviceHDMIVideoInputCount(kHDMIv1));
    ASSERT_NE(0u, QRX4DeviceHDMIVideoOutputCount(kHDMIv1));
    // With no input but an output, this board shows that an output alone does not bring the
    // loopback line.
    ASSERT_EQ(0u, QRX4DeviceHDMIVideoInputCount(kHDMIv2));
    ASSERT_NE(0u, QRX4DeviceHDMIVideoOutputCount(kHDMIv2));
    // Both counts must be non-zero here, as the row with bit 31 set expects "Audio Loopback: On".
    ASSERT_NE(0u, QRX4DeviceHDMIVideoInputCount(kHDMIv2InOut));
    ASSERT_NE(0u, QRX4DeviceHDMIVideoOutputCount(kHDMIv2InOut));
    ExpectDecodes(kCases);
}

}  // namespace
