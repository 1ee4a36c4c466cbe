// Decoders of the global control, frame-buffer, reference, user-ID, flat-matte
// and four-character-code registers.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <gtest/gtest.h>

#include "tests/regexpert/decodercase.h"

namespace {

// Compares the texts of the global control, frame-buffer, reference, user-ID, flat-matte and
// four-character-code decoders with fixed expectations. Two long texts for a zero register serve
// as bases, and rows that flip a few bits state just the lines that change. The finished table
// goes through the shared checker in one test.
RegisterExpert::DecodeGlobalControlReg gGlobalControl;
// Prints enumeration names where the register 0 decoder prints readable values: for the same raw
// value 0x110255 it gives QRX4_FRAMERATE_2500 instead of 25.00.
RegisterExpert::DecodeGlobalControlChanReg gGlobalControlChan;
// Bit order does not follow line order. RP188 output for channel 3 is bit 28, while channels 7 and
// 8 use bits 26 and 27.
RegisterExpert::DecodeGlobalControl2 gGlobalControl2;
// The source line appears only while the frame pulse is enabled. Both 0x540 and 0x53F carry source
// 5 in the bits from 8 up, but the second has bit 6 clear, so its text ends at the enable line.
RegisterExpert::DecodeGlobalControl3 gGlobalControl3;
// Bit 29 is the on flag and bits 15 to 19 hold the format. The value 0xD0104000 sets the bits next
// to both fields and must still read as off with format 0.
RegisterExpert::DecodeFBControlReg gFBControl;
// The seven lines depend on bits 4 to 10, which 0x7F0 sets together.
RegisterExpert::DecodeWZ1RefSelectReg gRefSelect;
// A zero register gives an empty text. Otherwise the four bytes are read from the top down, so
// 0x01020304 yields 1, 2, 3 and 4 in line order.
RegisterExpert::DecodeFWUserID gFWUserID;
// Y is shown less an offset of 0x40, in unsigned arithmetic. A field of 0x40 prints 000, 0x3FF
// prints 3BF, and 0 wraps round to FFFFFFC0; Cb and Cr are printed as they stand.
RegisterExpert::DecodeFlatMatteValue gFlatMatte;
// Characters come from the top byte down. Bytes 0x20 to 0x7E are kept and those just outside, 0x1F
// and 0x7F, become question marks. The expected strings escape some question marks because two of
// them followed by a quote would form a trigraph.
RegisterExpert::DecodeFourCC gFourCC;

// Every row of this table passes this value, so no text here is tested against a particular board.
const QRX4DeviceID kAny = DEVICE_ID_NOTFOUND;

// Text of register 0 when its value is 0. The four dots of the LED line occur once, which lets
// rows replace them alone.
const char kGlobalZero[] =
    "Frame Rate: Unknown\nFrame Geometry: 1920x1080\nStandard: 1080i\nReference Source: Reference In\n"
    "Ch 2 link B 1080p 50/60: Off\nLEDs ....\nRegister Clocking: Sync To Field\nCh 1 RP-188 output: Disabled\n"
    "Ch 2 RP-188 output: Disabled\nColor Correction: Channel: 1 Bank 0";

// Thirty lines for a zero register. Several lines share endings such as "Disabled", so a
// replacement must quote enough of the line to pick out one place, as "Delay 5-8: Disabled" does.
const char kGlobal2Zero[] =
    "Reference source bit 4: Not Set\nQuad Mode Channel 1-4: Not Set\nQuad Mode Channel 5-8: Not Set\n"
    "Independent Channel Mode: Not Set\n2MB Frame Support: Unsupported\nAudio Mixer: Not Present\n"
    "Is QMXIV Product: N\nAudio 1 Play/Capture Mode: Off\nAudio 2 Play/Capture Mode: Off\n"
    "Audio 3 Play/Capture Mode: Off\nAudio 4 Play/Capture Mode: Off\nAudio 5 Play/Capture Mode: Off\n"
    "Audio 6 Play/Capture Mode: Off\nAudio 7 Play/Capture Mode: Off\nAudio 8 Play/Capture Mode: Off\n"
    "Ch 3 RP188 Output: Disabled\nCh 4 RP188 Output: Disabled\nCh 5 RP188 Output: Disabled\n"
    "Ch 6 RP188 Output: Disabled\nCh 7 RP188 Output: Disabled\nCh 8 RP188 Output: Disabled\n"
    "Ch 4 1080p50/p60 Link-B Mode: Disabled\nCh 6 1080p50/p60 Link-B Mode: Disabled\n"
    "Ch 8 1080p50/p60 Link-B Mode: Disabled\nCh 1/2 2SI Mode: Disabled\nCh 2/3 2SI Mode: Disabled\n"
    "Ch 3/4 2SI Mode: Disabled\nCh 4/5 2SI Mode: Disabled\n2SI Min Align Delay 1-4: Disabled\n"
    "2SI Min Align Delay 5-8: Disabled";

// The frame rate is split: in 0xF0788C02 the low three bits give 2 and bit 22 adds 8, making rate
// 10, or 47.95. The LED text is a bar that fills up to the lit bit, so bit 18 alone gives "***.".
// In 0x000F1009 seven bits are set, and seven lines change.
const DeviceDecodeCase kCases[] = {
    {"global_zero", &gGlobalControl, 0, 0, kAny, kGlobalZero},
    {"global_rate_10_clocking_3_every_led", &gGlobalControl, 0, 0xF0788C02, kAny,
     "Frame Rate: 47.95\nFrame Geometry: 1920x1080\nStandard: 1080i\nReference Source: Free Run\n"
     "Ch 2 link B 1080p 50/60: On\nLEDs ****\nRegister Clocking: \nCh 1 RP-188 output: Enabled\n"
     "Ch 2 RP-188 output: Enabled\nColor Correction: Channel: 2 Bank 1"},
    {"global_led_16_only_first", &gGlobalControl, 0, 0x110255, kAny,
     "Frame Rate: 25.00\nFrame Geometry: 2048x1080\nStandard: 1080p\nReference Source: Reference In\n"
     "Ch 2 link B 1080p 50/60: Off\nLEDs *...\nRegister Clocking: Sync To Frame\nCh 1 RP-188 output: Disabled\n"
     "Ch 2 RP-188 output: Disabled\nColor Correction: Channel: 1 Bank 0"},
    {"global_led_17_lights_first_two", &gGlobalControl, 0, 0x20000, kAny, Replaced(kGlobalZero, {{"....", "**.."}})},
    {"global_led_18_lights_first_three", &gGlobalControl, 0, 0x40000, kAny, Replaced(kGlobalZero, {{"....", "***."}})},
    {"chan_zero_names", &gGlobalControlChan, 377, 0, kAny,
     "Frame Rate: QRX4_FRAMERATE_UNKNOWN\nFrame Geometry: QRX4_FG_1920x1080\nStandard: QRX4_STANDARD_1080"},
    {"chan_names", &gGlobalControlChan, 377, 0x110255, kAny,
     "Frame Rate: QRX4_FRAMERATE_2500\nFrame Geometry: QRX4_FG_2048x1080\nStandard: QRX4_STANDARD_1080p"},
    {"chan_highest_fields", &gGlobalControlChan, 377, 0x4003FF, kAny,
     "Frame Rate: QRX4_FRAMERATE_1900\nFrame Geometry: QRX4_FG_720x612\nStandard: QRX4_STANDARD_2Kx1080i"},
    {"global2_zero_thirty_lines", &gGlobalControl2, 267, 0, kAny, kGlobal2Zero},
    {"global2_first_2si_pair", &gGlobalControl2, 267, 1u << 20, kAny,
     Replaced(kGlobal2Zero, {{"Ch 1/2 2SI Mode: Disabled", "Ch 1/2 2SI Mode: Enabled"}})},
    {"global2_last_2si_pair_is_4_5", &gGlobalControl2, 267, 1u << 23, kAny,
     Replaced(kGlobal2Zero, {{"Ch 4/5 2SI Mode: Disabled", "Ch 4/5 2SI Mode: Enabled"}})},
    {"global2_rp188_7_8_low_bits", &gGlobalControl2, 267, (1u << 26) | (1u << 27), kAny,
     Replaced(kGlobal2Zero, {{"Ch 7 RP188 Output: Disabled", "Ch 7 RP188 Output: Enabled"},
                             {"Ch 8 RP188 Output: Disabled", "Ch 8 RP188 Output: Enabled"}})},
    {"global2_rp188_3_and_audio_8", &gGlobalControl2, 267, (1u << 28) | (1u << 11), kAny,
     Replaced(kGlobal2Zero, {{"Audio 8 Play/Capture Mode: Off", "Audio 8 Play/Capture Mode: On"},
                             {"Ch 3 RP188 Output: Disabled", "Ch 3 RP188 Output: Enabled"}})},
    {"global2_link_b_and_delay", &gGlobalControl2, 267, (1u << 13) | (1u << 15) | (1u << 25), kAny,
     Replaced(kGlobal2Zero, {{"Ch 4 1080p50/p60 Link-B Mode: Disabled", "Ch 4 1080p50/p60 Link-B Mode: Enabled"},
                             {"Ch 8 1080p50/p60 Link-B Mode: Disabled", "Ch 8 1080p50/p60 Link-B Mode: Enabled"},
                             {"Delay 5-8: Disabled", "Delay 5-8: Enabled"}})},
    {"global2_flags", &gGlobalControl2, 267, 0x000F1009, kAny,
     Replaced(kGlobal2Zero, {{"bit 4: Not Set", "bit 4: Set"},
                             {"Channel 1-4: Not Set", "Channel 1-4: Set"},
                             {"Channel 5-8: Not Set", "Channel 5-8: Set"},
                             {"Independent Channel Mode: Not Set", "Independent Channel Mode: Set"},
                             {"Unsupported", "Supported"},
                             {"Not Present", "Present"},
                             {"Product: N", "Product: Y"}})},
    {"global3_frame_pulse_source", &gGlobalControl3, 108, 0x540, kAny,
     "Bidirectional analog audio 1-4: Transmit\nBidirectional analog audio 5-8: Transmit\n"
     "VU Meter Audio Select: AudSys1\nQuad Quad Mode FrameStores 1-2: Disabled\n"
     "Quad Quad Mode FrameStores 3-4: Disabled\nQuad Quad Squares Mode 1-4: Disabled\nFrame Pulse Enable: Enabled\n"
     "Frame Pulse Ref Src: 5"},
    {"global3_no_frame_pulse_last_line", &gGlobalControl3, 108, 0x53F, kAny,
     "Bidirectional analog audio 1-4: Receive\nBidirectional analog audio 5-8: Receive\n"
     "VU Meter Audio Select: AudMixer\nQuad Quad Mode FrameStores 1-2: Enabled\n"
     "Quad Quad Mode FrameStores 3-4: Enabled\nQuad Quad Squares Mode 1-4: Enabled\nFrame Pulse Enable: Disabled"},
    {"fb_control_zero", &gFBControl, 3, 0, kAny, "Off\nFormat: 0x0000 (0)"},
    {"fb_control_format_31", &gFBControl, 3, 0x200F8000, kAny, "On\nFormat: 0x001F (31)"},
    {"fb_control_neighbour_bits_ignored", &gFBControl, 3, 0xD0104000, kAny, "Off\nFormat: 0x0000 (0)"},
    {"ref_select_zero", &gRefSelect, 272, 0, kAny,
     "BNC Select(Tzi): Ref\nRef BNC (Pelkor): Disabled\nLTC Present (also Reg 21): N\nLTC Emb Out Enable: N\n"
     "LTC Emb In Enable: N\nLTC Emb In Received: N\nLTC BNC Out Source: Reg112/113"},
    {"ref_select_set", &gRefSelect, 272, 0x7F0, kAny,
     "BNC Select(Tzi): LTCIn1\nRef BNC (Pelkor): Enabled\nLTC Present (also Reg 21): Y\nLTC Emb Out Enable: Y\n"
     "LTC Emb In Enable: Y\nLTC Emb In Received: Y\nLTC BNC Out Source: E-E"},
    {"fw_user_id_zero_empty", &gFWUserID, 93, 0, kAny, ""},
    {"fw_user_id_bytes", &gFWUserID, 93, 0x01020304, kAny,
     "Current Design ID: 0x0001\nCurrent Design Version: 0x0002\nCurrent Bitfile ID: 0x0003\n"
     "Current Bitfile Version: 0x0004"},
    {"fw_user_id_top_byte", &gFWUserID, 93, 0xAB000000, kAny,
     "Current Design ID: 0x00AB\nCurrent Design Version: 0x0000\nCurrent Bitfile ID: 0x0000\n"
     "Current Bitfile Version: 0x0000"},
    {"flat_matte_y_at_offset", &gFlatMatte, 13, 0x40u << 10, kAny, "Flat Matte Cb: 000\nFlat Matte Y: 000\nFlat Matte Cr: 000"},
    {"flat_matte_y_wraps", &gFlatMatte, 13, 0, kAny, "Flat Matte Cb: 000\nFlat Matte Y: FFFFFFC0\nFlat Matte Cr: 000"},
    {"flat_matte_full", &gFlatMatte, 13, 0xFFFFFFFF, kAny, "Flat Matte Cb: 3FF\nFlat Matte Y: 3BF\nFlat Matte Cr: 3FF"},
    {"fourcc_letters", &gFourCC, 10000, 0x41424344, kAny, "'ABCD'"},
    {"fourcc_zero", &gFourCC, 10000, 0, kAny, "'?\?\?\?'"},
    {"fourcc_high_and_edges", &gFourCC, 10000, 0x80FF207E, kAny, "'?\? ~'"},
    {"fourcc_delete_and_unit_separator", &gFourCC, 10000, 0x7F1F4142, kAny, "'?\?AB'"},
};
// New rows are picked up without touching this test, as the table is passed whole.
TEST(GlobalDecoders, GiveTheirText) { ExpectDecodes(kCases); }

}  // namespace
