// Decoders of the frame-store block, PCM control, fan, relay and RP188 registers.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <gtest/gtest.h>

#include "tests/regexpert/decodercase.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"

namespace {

// Checks the texts of the frame-store, PCM, fan, relay and RP188 decoders against a table of raw
// register values. Some of these decoders ask what the device can do, so rows choose a board with
// or without the feature. The test first asserts that the chosen boards still differ in that way,
// then passes the table to the shared checker. A new row for a feature-dependent decoder needs a
// board whose feature is asserted there too.
RegisterExpert::DecodeQRX6FSReg gFrameStore;
// Each byte is one audio system and each bit one channel pair, lowest first: 0x81 marks pairs 1-2
// and 15-16. Register 496 covers systems 1 to 4, and another number, even 0, is read as systems 5
// to 8.
RegisterExpert::DecodePCMControlReg gPCM;
// The low eight bits are the speed and bit 8 is the enable, so 0x1FF reads as 255 and enabled,
// while 0xFE80 reads as 128 and disabled.
RegisterExpert::DecodePWMFanControl gFanControl;
// Bit 8 reports a stopped fan and stays out of the tach period: 0x100 gives period 0, and 0x2A
// gives 42 with the fan running.
RegisterExpert::DecodePWMFanMonitor gFanMonitor;
// Three groups of four bits hold one bit per relay pair, so 0x0222 changes the three lines of the
// second pair. Adding bit 12, as in 0x1333, also changes the watchdog timer line.
RegisterExpert::DecodeRelayCtrlStat gRelays;
// The top byte is the filter and the low two bytes are DBB, high byte first. Bits 16 to 23 hold
// the flags; 0x89 and 0x46 split the flags of 0xCF between them, so each is seen both set and
// clear.
RegisterExpert::DecodeRP188InOutDBB gRP188;

// First registers of frame stores 1 and 2.
const uint32_t kFS1 = 13312;
// Frame-store blocks are 64 registers apart. The row at offset 32 expects an empty text, so that a
// decoder which wrapped every 32 registers would fail by showing offset 0 again.
const uint32_t kFS2 = 13376;
const QRX4DeviceID kWithFan = DEVICE_ID_OVRAX;
// The same board serves as the one without relays below. The two names stay apart because each
// stands for a separate assertion in the test.
const QRX4DeviceID kWithoutFan = DEVICE_ID_OVRAIP_2110;
// Without relays the decoder returns a fixed sentence, unlike the fan decoders, which return an
// empty text on a board without a fan.
const QRX4DeviceID kWithRelays = DEVICE_ID_PELKOR24;
const QRX4DeviceID kWithoutRelays = DEVICE_ID_OVRAIP_2110;
const QRX4DeviceID kAny = DEVICE_ID_NOTFOUND;

// Text for a raw value of 0 on a board with relays. Rows that differ in a few lines derive their
// text from it through replacement pairs, so the first half of each pair must match this wording
// exactly.
const char kRelaysZero[] =
    "SDI1-SDI2 Relay Control: Device Bypassed\nSDI3-SDI4 Relay Control: Device Bypassed\n"
    "SDI1-SDI2 Relay Watchdog: Disabled\nSDI3-SDI4 Relay Watchdog: Disabled\n"
    "SDI1-SDI2 Relay Position: Device Bypassed\nSDI3-SDI4 Relay Position: Device Bypassed\n"
    "Watchdog Timer Status: Device Bypassed";

// Many raw values set bits outside the field to prove the mask. In 0xF438F780 the top four bits of
// each half are dropped, leaving 0x780 = 1920 pixels and 0x438 = 1080 lines. The control register
// stops after "Enabled: N" when bit 1 is clear, whatever the other bits hold. In 0x00371C7F bits 8
// to 12 give pixel format 28, and the clock index 7 has no rate and prints as "inv7".
const DeviceDecodeCase kCases[] = {
    {"fs_line_pitch", &gFrameStore, kFS1, 0x00641E00, kAny, "Line Pitch: 7680\nXfer Byte Count: 100 [bytes/line]"},
    {"fs_roi_size_twelve_bits", &gFrameStore, kFS1 + 1, 0xF438F780, kAny,
     "ROI Horz Size: 1920 [pixels]\nROI Vert Size: 1080 [lines]"},
    {"fs_roi_f1_offsets", &gFrameStore, kFS1 + 4, 0x00200010, kAny, "ROI F1 Horz Offset: 16\nROI F1 Vert Offset: 32"},
    {"fs_roi_f2_offsets", &gFrameStore, kFS1 + 5, 0xF020F010, kAny, "ROI F2 Horz Offset: 16\nROI F2 Vert Offset: 32"},
    {"fs_horz_pixels", &gFrameStore, kFS1 + 6, 0x08980780, kAny, "Disp Horz Active: 1920\nDisp Horz Total: 2200"},
    {"fs_fid_lo_shows_high_half", &gFrameStore, kFS1 + 7, 0xF809F805, kAny, "Disp FID Lo: 9\nDisp FID Hi: 5"},
    {"fs_f1_active_lines", &gFrameStore, kFS1 + 8, 0x04650015, kAny,
     "Disp F1 Active Start: 21\nDisp F1 Active End: 1125"},
    {"fs_f2_active_lines", &gFrameStore, kFS1 + 9, 0xFC65F815, kAny,
     "Disp F2 Active Start: 21\nDisp F2 Active End: 1125"},
    {"fs_control_off", &gFrameStore, kFS1 + 10, 0, kAny, "Enabled: N"},
    {"fs_control_off_whatever_else", &gFrameStore, kFS1 + 10, 0xFFFFFFFD, kAny, "Enabled: N"},
    {"fs_control_on_defaults", &gFrameStore, kFS1 + 10, 2, kAny,
     "Enabled: Y\nMode: Display\nDRT_DISP: Off\nFill Bit: 0\nDither: Disabled\nRGB8 Convert: Copy MSBs\n"
     "Progressive: N\nPixel Format: 0 QRX4_FBF_10BIT_YCBCR\nPix Clk Sel: 27 MHz\nSync: Sync to Frame"},
    {"fs_control_every_field", &gFrameStore, kFS2 + 10, 0x00371C7F, kAny,
     "Enabled: Y\nMode: Capture\nDRT_DISP: On\nFill Bit: 1\nDither: Enabled\nRGB8 Convert: Use '00'\n"
     "Progressive: Y\nPixel Format: 28 QRX4_FBF_10BIT_YCBCR_420PL2\nPix Clk Sel: inv7 MHz\nSync: Sync to External"},
    {"fs_control_clock_and_sync", &gFrameStore, kFS1 + 10, 0x00140102, kAny,
     "Enabled: Y\nMode: Display\nDRT_DISP: Off\nFill Bit: 0\nDither: Disabled\nRGB8 Convert: Copy MSBs\n"
     "Progressive: N\nPixel Format: 1 QRX4_FBF_8BIT_YCBCR\nPix Clk Sel: 148.5 MHz\nSync: Sync to Field"},
    {"fs_pixel_skip", &gFrameStore, kFS1 + 11, 0xFFFF0040, kAny, "Unpacker Horz Offset: 64"},
    {"fs_fill_cb_y", &gFrameStore, kFS1 + 12, 0x03AC0040, kAny, "Disp Fill Cb|B: 64 0x0040\nDisp Fill Y|G: 940 0x03AC"},
    {"fs_fill_cr_a", &gFrameStore, kFS1 + 13, 0xFFFF0200, kAny,
     "Disp Fill Cr|R: 512 0x0200\nDisp Fill A: 65535 0xFFFF"},
    {"fs_fill_alpha", &gFrameStore, kFS1 + 14, 0x12340ABC, kAny, "ROI Fill Alpha: 2748 0x0ABC"},
    {"fs_status_odd", &gFrameStore, kFS1 + 15, 0x04650001, kAny, "Field ID: Odd\nLine Count: 1125"},
    {"fs_status_even", &gFrameStore, kFS1 + 15, 0, kAny, "Field ID: Even\nLine Count: 0"},
    {"fs_timing_preset", &gFrameStore, kFS1 + 16, 0x123, kAny, "Output Timing Frame Pulse Preset: 291 0x000123"},
    {"fs_timing_preset_24_bits", &gFrameStore, kFS1 + 16, 0xFFFFFFFF, kAny,
     "Output Timing Frame Pulse Preset: 16777215 0xFFFFFF"},
    {"fs_offset_blue_13_bits", &gFrameStore, kFS1 + 20, 0x3FFF, kAny, "Output Video Offset: 8191 0x001FFF"},
    {"fs_offset_red_bit_13_hidden", &gFrameStore, kFS1 + 21, 0x2000, kAny, "Output Video Offset: 0 0x000000"},
    {"fs_offset_alpha", &gFrameStore, kFS2 + 22, 5, kAny, "Output Video Offset: 5 0x000005"},
    {"fs_offset_2_empty", &gFrameStore, kFS1 + 2, 0xFFFFFFFF, kAny, ""},
    {"fs_offset_3_empty", &gFrameStore, kFS1 + 3, 0xFFFFFFFF, kAny, ""},
    {"fs_offset_17_empty", &gFrameStore, kFS1 + 17, 0xFFFFFFFF, kAny, ""},
    {"fs_offset_18_empty", &gFrameStore, kFS1 + 18, 0xFFFFFFFF, kAny, ""},
    {"fs_offset_19_empty", &gFrameStore, kFS1 + 19, 0xFFFFFFFF, kAny, ""},
    {"fs_offset_23_empty", &gFrameStore, kFS1 + 23, 0xFFFFFFFF, kAny, ""},
    {"fs_offset_32_empty_not_offset_0", &gFrameStore, kFS1 + 32, 0xFFFFFFFF, kAny, ""},
    {"fs_offset_63_empty", &gFrameStore, kFS1 + 63, 0xFFFFFFFF, kAny, ""},
    {"pcm_4321_normal", &gPCM, 496, 0, kAny,
     "Audio System 1: normal\nAudio System 2: normal\nAudio System 3: normal\nAudio System 4: normal"},
    {"pcm_4321_first_and_last_pair", &gPCM, 496, 0x00000081, kAny,
     "Audio System 1: non-PCM channels  1-2  15-16\nAudio System 2: normal\nAudio System 3: normal\n"
     "Audio System 4: normal"},
    {"pcm_8765_top_byte", &gPCM, 497, 0x81000200, kAny,
     "Audio System 5: normal\nAudio System 6: non-PCM channels  3-4\nAudio System 7: normal\n"
     "Audio System 8: non-PCM channels  1-2  15-16"},
    {"pcm_other_register_is_5_to_8", &gPCM, 0, 0xFF, kAny,
     "Audio System 5: non-PCM channels  1-2  3-4  5-6  7-8  9-10  11-12  13-14  15-16\nAudio System 6: normal\n"
     "Audio System 7: normal\nAudio System 8: normal"},
    {"fan_control", &gFanControl, 10000, 0x1FF, kWithFan, "Fan Speed: 255\nFan Control Enabled: Enabled"},
    {"fan_control_disabled", &gFanControl, 10000, 0xFE80, kWithFan, "Fan Speed: 128\nFan Control Enabled: Disabled"},
    {"fan_control_without_fan", &gFanControl, 10000, 0x1FF, kWithoutFan, ""},
    {"fan_monitor_stopped", &gFanMonitor, 10000, 0x100, kWithFan, "Tach Period: 0\nFan Status: Stopped"},
    {"fan_monitor_running", &gFanMonitor, 10000, 0x2A, kWithFan, "Tach Period: 42\nFan Status: Running"},
    {"fan_monitor_without_fan", &gFanMonitor, 10000, 0x100, kWithoutFan, ""},
    {"relays_zero", &gRelays, 310, 0, kWithRelays, kRelaysZero},
    {"relays_all", &gRelays, 310, 0x1333, kWithRelays,
     "SDI1-SDI2 Relay Control: Thru Device\nSDI3-SDI4 Relay Control: Thru Device\n"
     "SDI1-SDI2 Relay Watchdog: Enabled\nSDI3-SDI4 Relay Watchdog: Enabled\nSDI1-SDI2 Relay Position: Thru Device\n"
     "SDI3-SDI4 Relay Position: Thru Device\nWatchdog Timer Status: Thru Device"},
    {"relays_pair_2_only", &gRelays, 310, 0x0222, kWithRelays,
     Replaced(kRelaysZero, {{"SDI3-SDI4 Relay Control: Device Bypassed", "SDI3-SDI4 Relay Control: Thru Device"},
                            {"SDI3-SDI4 Relay Watchdog: Disabled", "SDI3-SDI4 Relay Watchdog: Enabled"},
                            {"SDI3-SDI4 Relay Position: Device Bypassed", "SDI3-SDI4 Relay Position: Thru Device"}})},
    {"relays_not_supported", &gRelays, 310, 0x1333, kWithoutRelays, "(SDI bypass relays not supported)"},
    {"rp188_zero", &gRP188, 64, 0, kAny, "RP188: No RP-188 received\nBypass: Disabled\nFilter: 00\nDBB: 00 00"},
    {"rp188_every_flag", &gRP188, 64, 0xABCF1234, kAny,
     "RP188: Selected RP-188 received +LTC +VITC\nBypass: SDI In 2\nFilter: AB\nDBB: 12 34"},
    {"rp188_unselected_vitc_input_1", &gRP188, 64, 0x00890000, kAny,
     "RP188: Unselected RP-188 received +VITC\nBypass: SDI In 1\nFilter: 00\nDBB: 00 00"},
    {"rp188_not_received_ltc_bypass_off", &gRP188, 64, 0x00460000, kAny,
     "RP188: No RP-188 received +LTC\nBypass: Disabled\nFilter: 00\nDBB: 00 00"},
};
// The capability checks come first because the table means nothing without them. ASSERT ends the
// test at once, so a changed device list is reported as such and not as a set of wrong texts.
TEST(FrameStoreDecoders, GiveTheirTextOnDevicesWithAndWithoutTheirFeatures) {
    // The rows rely on these devices having, or lacking, what the decoders ask.
    ASSERT_TRUE(QRX4DeviceHasIDSwitchLEDsAndFan(kWithFan));
    // The board without the feature matters as much as the one with it, because the rows expecting
    // an empty text depend on it.
    ASSERT_FALSE(QRX4DeviceHasIDSwitchLEDsAndFan(kWithoutFan));
    ASSERT_TRUE(QRX4DeviceHasSDIBypassRelays(kWithRelays));
    ASSERT_FALSE(QRX4DeviceHasSDIBypassRelays(kWithoutRelays));
    // Runs only after the four assertions above have held.
    ExpectDecodes(kCases);
}

}  // namespace
