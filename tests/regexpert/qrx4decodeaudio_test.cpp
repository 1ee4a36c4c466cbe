// Decoders of the audio-system, mixer and breakout-box registers.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <gtest/gtest.h>

#include "tests/regexpert/decodercase.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"

namespace {

// The register number picks the embedder pair: 24 shows outputs 1 and 2, 278 shows 3 and 4, 448
// shows 7 and 8, and 279 shows none. A set bit can mean either state: bit 13 disables the first
// embedder of the pair, while bit 15 both disables the second and enables A/V sync. Bits 24 and 25
// choose the monitor pair, so 1 gives Ch 3/4 and 2 gives Ch 5/6.
RegisterExpert::DecodeAudControlReg gAudControl;
// Each group has two adjacent bits, one per channel pair. In 0x180 bit 7 is 2 * 3 + 1, the second
// pair of group 3, and bit 8 changes nothing. Register 456 gives empty text even with all eight
// bits set.
RegisterExpert::DecodeAudDetectReg gAudDetect;
// Source code 5 has a name and code 2 has none, so its label is followed by nothing. Bit 23 counts
// as 2 in the video input choice: alone it gives index 2, shown as Video Input 3.
RegisterExpert::DecodeAudSourceSelectReg gAudSourceSelect;
// In an AES nibble the high two bits choose the audio system and the low two the group of four
// channels. For 0xA52310F6 the lowest nibble 6 is 01 and 10, giving AudSys2 and channels 9-12. The
// monitor byte 0x23 gives system index 2 and pair index 3, so AudSys3 and channels 7-8. The top
// byte 0xA5 is read twice: as a 2-channel source its system 10 is NoAudio with pair 5, and as two
// nibbles it gives the 8-channel sources.
RegisterExpert::DecodeAudOutputSrcMap gAudOutputSrcMap;
// Each nibble is a zero-based system index, so 0x0F21 reads from the low end as system 2, system 3
// and, for 15, the invalid name.
RegisterExpert::DecodeAudioMixerInputSelectReg gMixerInputSelect;
// The sample count is 1 shifted left by bits 8-15 and printed as a signed 32-bit number. A shift
// of 31 therefore shows -2147483648, and 0x21, or 33, is expected to act as a shift of 1 and show
// 2.
RegisterExpert::DecodeAudioMixerChannelSelectReg gMixerChannelSelect;
// Unity is 0x10000 and the level is 20 * log10(value / 0x10000). For 0x8000 that is -6.0206 dB,
// with a distance of 0x8000 - 0x10000 = -32768. Zero has no finite logarithm and must print -inf.
RegisterExpert::DecodeAudioMixerGainRegs gMixerGain;
// Bits 0-15 mute the output channels, then come left and right bits for the main input, aux 1 and
// aux 2. In 0x39 above them, bit 16 mutes main left, bit 19 aux 1 right, and bits 20 and 21 both
// sides of aux 2.
RegisterExpert::DecodeAudioMixerMutesReg gMixerMutes;
// The label comes from the register number and the levels from the value, left in the low half and
// right in the high half. Main inputs start at 2320 and main outputs at 2328, one register per
// channel pair: 2327 is 7 past the start, so channels 15|16.
RegisterExpert::DecodeAudioMixerLevelsReg gMixerLevels;
// Zero means connected here. The lock state is masked but not shifted down, so 0x123 prints 256
// for bit 8 rather than 1.
RegisterExpert::DecodeBOBStatus gBOBStatus;
// Four nibbles are printed in place, so a full nibble shows 15, 240, 3840 or 61440 depending on
// its position. The upper 16 bits have no effect.
RegisterExpert::DecodeBOBGPIIn gBOBGPIIn;
// The fields keep their place value here too, so a set lowest bit in each nibble prints 1, 16, 256
// and 4096.
RegisterExpert::DecodeBOBGPIInInterruptControl gBOBGPIInInt;
// Only the low half counts: 0xFFFF0020 shows 32 for the second output and 0 for the others.
RegisterExpert::DecodeBOBGPIOut gBOBGPIOut;
// The level nibble, bits 4-7, is looked up by index while the select field is printed in place.
// 0x0321 thus gives level 2, +12dBu, and select 0x300, or 768. Levels 5 and 15 have no name and
// leave the text empty after the label.
RegisterExpert::DecodeBOBAudioControl gBOBAudioControl;

// Two models of one family: only the first has the breakout board.
const QRX4DeviceID kWithBOB = DEVICE_ID_OVRAX;
// With this device the breakout-box decoders must ignore the value and return the refusal alone.
const QRX4DeviceID kWithoutBOB = DEVICE_ID_OVRAXM;
// Used where the text should not depend on the device. The last row gives it to a breakout-box
// decoder, which must treat an unknown device as one without the board.
const QRX4DeviceID kAny = DEVICE_ID_NOTFOUND;
const char kNoBOB[] = "Device does not support a breakout board";

// Shared by the two mute rows, where it appears once as the unmuted list and once as the muted
// one.
const char kAllChannels[] = "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16";

// The expected text is compared character by character, so spelling, line breaks and a missing
// final newline are part of each row.
const DeviceDecodeCase kCases[] = {
    {"control_278_embedder_3_off_4_on", &gAudControl, 278, 1u << 13, kAny,
     "Audio Capture: Disabled\nAudio Loopback: Disabled\nAudio Input: Enabled\nAudio Output: Enabled\n"
     "Output Paused: N\nAudio Embedder SDIOut3: Disabled\nAudio Embedder SDIOut4: Enabled\nA/V Sync Mode: Disabled\n"
     "AES Rate Converter: Enabled\nAudio Buffer Format: 6-Channel 48kHz\n48kHz Support\n"
     "Slave Mode (64-chl): Disabled\nO-box, Monitor: Ch 1/2\nO-Box Input: BNC\nO-Box: Absent\nCable: BNC\n"
     "Audio Buffer Size: 1 MB"},
    {"control_279_no_embedder_all_set", &gAudControl, 279, 0xFFFFFFFF, kAny,
     "Audio Capture: Enabled\nAudio Loopback: Enabled\nAudio Input: Disabled\nAudio Output: Disabled\n"
     "Output Paused: Y\nA/V Sync Mode: Enabled\nAES Rate Converter: Disabled\n"
     "Audio Buffer Format: 16-Channel 96kHz\n96kHz Support\nSlave Mode (64-chl): Enabled\n"
     "O-box, Monitor: Ch 7/8\nO-Box Input: XLR\nO-Box: Present\nCable: XLR\nAudio Buffer Size: 4 MB"},
    {"control_24_eight_channels_monitor_3_4", &gAudControl, 24, (1u << 16) | (1u << 24), kAny,
     "Audio Capture: Disabled\nAudio Loopback: Disabled\nAudio Input: Enabled\nAudio Output: Enabled\n"
     "Output Paused: N\nAudio Embedder SDIOut1: Enabled\nAudio Embedder SDIOut2: Enabled\nA/V Sync Mode: Disabled\n"
     "AES Rate Converter: Enabled\nAudio Buffer Format: 8-Channel 48kHz\n48kHz Support\n"
     "Slave Mode (64-chl): Disabled\nO-box, Monitor: Ch 3/4\nO-Box Input: BNC\nO-Box: Absent\nCable: BNC\n"
     "Audio Buffer Size: 1 MB"},
    {"control_448_embedders_7_8", &gAudControl, 448, (1u << 15) | (1u << 25), kAny,
     "Audio Capture: Disabled\nAudio Loopback: Disabled\nAudio Input: Enabled\nAudio Output: Enabled\n"
     "Output Paused: N\nAudio Embedder SDIOut7: Enabled\nAudio Embedder SDIOut8: Disabled\nA/V Sync Mode: Enabled\n"
     "AES Rate Converter: Enabled\nAudio Buffer Format: 6-Channel 48kHz\n48kHz Support\n"
     "Slave Mode (64-chl): Disabled\nO-box, Monitor: Ch 5/6\nO-Box Input: BNC\nO-Box: Absent\nCable: BNC\n"
     "Audio Buffer Size: 1 MB"},
    {"detect_23_group_0_pair_1", &gAudDetect, 23, 1, kAny,
     "Group 0 CH 1-2: Present\nGroup 0 CH 3-4: Absent\nGroup 1 CH 1-2: Absent\nGroup 1 CH 3-4: Absent\n"
     "Group 2 CH 1-2: Absent\nGroup 2 CH 3-4: Absent\nGroup 3 CH 1-2: Absent\nGroup 3 CH 3-4: Absent"},
    {"detect_282_group_3_pair_2", &gAudDetect, 282, 0x180, kAny,
     "Group 0 CH 1-2: Absent\nGroup 0 CH 3-4: Absent\nGroup 1 CH 1-2: Absent\nGroup 1 CH 3-4: Absent\n"
     "Group 2 CH 1-2: Absent\nGroup 2 CH 3-4: Absent\nGroup 3 CH 1-2: Absent\nGroup 3 CH 3-4: Present"},
    {"detect_third_register_empty", &gAudDetect, 456, 0xFF, kAny, ""},
    {"source_embedded_5", &gAudSourceSelect, 25, 5, kAny,
     "Audio Source: Embedded Groups 1 and 2\nEmbedded Source Select: Video Input 1\nAES Sync Mode bit (fib): Disabled\n"
     "PCM disabled: N\nErase head enable: N\nEmbedded Clock Select: Board Reference\n3G audio source: Data stream 1"},
    {"source_2_unnamed_all_flags", &gAudSourceSelect, 241, 0x00FF0002, kAny,
     "Audio Source: \nEmbedded Source Select: Video Input 4\nAES Sync Mode bit (fib): Enabled\n"
     "PCM disabled: Y\nErase head enable: Y\nEmbedded Clock Select: Video Input\n3G audio source: Data stream 2"},
    {"source_aes_input_video_input_3", &gAudSourceSelect, 453, 0x00800000, kAny,
     "Audio Source: AES Input\nEmbedded Source Select: Video Input 3\nAES Sync Mode bit (fib): Disabled\n"
     "PCM disabled: N\nErase head enable: N\nEmbedded Clock Select: Board Reference\n3G audio source: Data stream 1"},
    {"output_map_zero", &gAudOutputSrcMap, 190, 0, kAny,
     "AES Outputs 1-4 Source: AudSys1, Audio Channels 1-4\nAES Outputs 5-8 Source: AudSys1, Audio Channels 1-4\n"
     "AES Outputs 9-12 Source: AudSys1, Audio Channels 1-4\nAES Outputs 13-16 Source: AudSys1, Audio Channels 1-4\n"
     "Analog Audio Monitor Output Source: AudSys1, Channels 1-2\nHDMI 2-Chl Audio Output Source: AudSys1, Channels 1-2\n"
     "or HDMI 8-Chl Audio Output 1-4 Source: AudSys1, Channels 1-4\n"
     "or HDMI 8-Chl Audio Output 5-8 Source: AudSys1, Channels 1-4"},
    {"output_map_every_field_different", &gAudOutputSrcMap, 190, 0xA52310F6, kAny,
     "AES Outputs 1-4 Source: AudSys2, Audio Channels 9-12\nAES Outputs 5-8 Source: AudSys4, Audio Channels 13-16\n"
     "AES Outputs 9-12 Source: AudSys1, Audio Channels 1-4\nAES Outputs 13-16 Source: AudSys1, Audio Channels 5-8\n"
     "Analog Audio Monitor Output Source: AudSys3, Channels 7-8\nHDMI 2-Chl Audio Output Source: NoAudio, Channels 11-12\n"
     "or HDMI 8-Chl Audio Output 1-4 Source: AudSys2, Channels 5-8\n"
     "or HDMI 8-Chl Audio Output 5-8 Source: AudSys3, Channels 9-12"},
    {"mixer_input_select_long_names", &gMixerInputSelect, 2304, 0x0F21, kAny,
     "Main Input Source: QRX4_AUDIOSYSTEM_2 (bits 0-3)\nAux Input 1 Source: QRX4_AUDIOSYSTEM_3 (bits 4-7)\n"
     "Aux Input 2 Source: QRX4_AUDIOSYSTEM_INVALID (bits 8-11)"},
    {"channel_select_count_shift_31_negative", &gMixerChannelSelect, 2308, 0x1F03, kAny,
     "Main Input Source Channel Pair: QRX4_AudioChannel7_8 (bits 0-2)\n"
     "Level Measurement Sample Count: -2147483648 (bits 8-15)"},
    {"channel_select_count_shift_wraps_at_32", &gMixerChannelSelect, 2308, 0x2100, kAny,
     "Main Input Source Channel Pair: QRX4_AudioChannel1_2 (bits 0-2)\nLevel Measurement Sample Count: 2 (bits 8-15)"},
    {"gain_half", &gMixerGain, 2305, 0x8000, kAny, "Gain: -6.0206 dB, -0x008000 (-32768) below unity gain"},
    {"gain_unity", &gMixerGain, 2306, 0x10000, kAny, "Gain: 0 dB (Unity)"},
    {"gain_zero_is_minus_infinity", &gMixerGain, 2307, 0, kAny, "Gain: -inf dB, -0x010000 (-65536) below unity gain"},
    {"gain_double", &gMixerGain, 2310, 0x20000, kAny, "Gain: 6.0206 dB, +0x010000 (+65536) above unity gain"},
    {"mutes_none", &gMixerMutes, 2309, 0, kAny,
     std::string("Main Output Muted/Disabled Channels: <none>\nMain Output Unmuted/Enabled Channels: ") + kAllChannels +
         "\nMain Input Muted/Disabled Channels: <none>\nMain Input Unmuted/Enabled Channels: L, R\n"
         "Aux Input 1 Muted/Disabled Channels: <none>\nAux Input 1 Unmuted/Enabled Channels: L, R\n"
         "Aux Input 2 Muted/Disabled Channels: <none>\nAux Input 2 Unmuted/Enabled Channels: L, R"},
    {"mutes_every_output_and_split_inputs", &gMixerMutes, 2309, 0x0039FFFF, kAny,
     std::string("Main Output Muted/Disabled Channels: ") + kAllChannels +
         "\nMain Output Unmuted/Enabled Channels: <none>\nMain Input Muted/Disabled Channels: L\n"
         "Main Input Unmuted/Enabled Channels: R\nAux Input 1 Muted/Disabled Channels: R\n"
         "Aux Input 1 Unmuted/Enabled Channels: L\nAux Input 2 Muted/Disabled Channels: L, R\n"
         "Aux Input 2 Unmuted/Enabled Channels: <none>"},
    {"level_aux_2", &gMixerLevels, 2319, 0x00200010, kAny,
     "Aux Input 2 Left Level:0x0010 (16)\nAux Input 2 Right Level:0x0020 (32)"},
    {"level_first_main_input", &gMixerLevels, 2320, 0xFFFF0000, kAny,
     "Main Input Audio Channels 1|2 Left Level:0x0000 (0)\nMain Input Audio Channels 1|2 Right Level:0xFFFF (65535)"},
    {"level_last_main_input", &gMixerLevels, 2327, 0, kAny,
     "Main Input Audio Channels 15|16 Left Level:0x0000 (0)\nMain Input Audio Channels 15|16 Right Level:0x0000 (0)"},
    {"level_first_main_output", &gMixerLevels, 2328, 0x00010001, kAny,
     "Main Output Audio Channels 1|2 Left Level:0x0001 (1)\nMain Output Audio Channels 1|2 Right Level:0x0001 (1)"},
    {"level_last_main_output", &gMixerLevels, 2335, 0x0ABC, kAny,
     "Main Output Audio Channels 15|16 Left Level:0x0ABC (2748)\n"
     "Main Output Audio Channels 15|16 Right Level:0x0000 (0)"},
    // Outside the level block there is no label to take: empty text, no table read.
    {"level_after_block_empty", &gMixerLevels, 2336, 1, kAny, ""},
    {"level_before_block_empty", &gMixerLevels, 2317, 1, kAny, ""},
    {"level_register_zero_empty", &gMixerLevels, 0, 1, kAny, ""},
    {"bob_status_zero", &gBOBStatus, 13952, 0, kWithBOB,
     "BOB : Connected\nADAV801 Initializatioin: In Progress\nADAV801 DIR Locked(Debug): 0"},
    {"bob_status_masked_not_shifted", &gBOBStatus, 13952, 0x123, kWithBOB,
     "BOB : Disconnected\nADAV801 Initializatioin: Complete\nADAV801 DIR Locked(Debug): 256"},
    {"bob_gpi_in_masks", &gBOBGPIIn, 13953, 0xFFFFFFFF, kWithBOB,
     "GPI In 1: 15\nGPI In 2: 240\nGPI In 3: 3840\nGPI In 4: 61440"},
    {"bob_gpi_in_interrupt", &gBOBGPIInInt, 13954, 0x1111, kWithBOB,
     "GPI In 1 Int: 1\nGPI In 2 Int: 16\nGPI In 3 Int: 256\nGPI In 4 Int: 4096"},
    {"bob_gpi_out_high_half_ignored", &gBOBGPIOut, 13955, 0xFFFF0020, kWithBOB,
     "GPI Out 1 Int: 0\nGPI Out 2 Int: 32\nGPI Out 3 Int: 0\nGPI Out 4 Int: 0"},
    {"bob_audio_level_2", &gBOBAudioControl, 13956, 0x0321, kWithBOB,
     "ADC/DAC Re-init: 1\nAnalog Level Control: +12dBu\nAnalog Select: 768"},
    {"bob_audio_level_3", &gBOBAudioControl, 13956, 0x0030, kWithBOB,
     "ADC/DAC Re-init: 0\nAnalog Level Control: +15dBu\nAnalog Select: 0"},
    {"bob_audio_level_5_empty", &gBOBAudioControl, 13956, 0x0050, kWithBOB,
     "ADC/DAC Re-init: 0\nAnalog Level Control: \nAnalog Select: 0"},
    {"bob_audio_level_15_empty", &gBOBAudioControl, 13956, 0x00F0, kWithBOB,
     "ADC/DAC Re-init: 0\nAnalog Level Control: \nAnalog Select: 0"},
    {"no_bob_status", &gBOBStatus, 13952, 0x123, kWithoutBOB, kNoBOB},
    {"no_bob_gpi_in", &gBOBGPIIn, 13953, 0xFFFF, kWithoutBOB, kNoBOB},
    {"no_bob_gpi_in_interrupt", &gBOBGPIInInt, 13954, 0xFFFF, kWithoutBOB, kNoBOB},
    {"no_bob_gpi_out", &gBOBGPIOut, 13955, 0xFFFF, kWithoutBOB, kNoBOB},
    {"no_bob_audio_control", &gBOBAudioControl, 13956, 0x0321, kWithoutBOB, kNoBOB},
    {"no_bob_unknown_device", &gBOBStatus, 13952, 0, kAny, kNoBOB},
};
// The device checks are fatal assertions ahead of the table, so a changed feature list stops the
// test at its cause instead of producing a batch of text mismatches.
TEST(AudioDecoders, GiveTheirTextOnDevicesWithAndWithoutTheirFeatures) {
    // The rows rely on these devices having, or lacking, what the decoders ask.
    ASSERT_TRUE(QRX4DeviceSupportsBreakoutBoard(kWithBOB));
    ASSERT_FALSE(QRX4DeviceSupportsBreakoutBoard(kWithoutBOB));
    ExpectDecodes(kCases);
}

}  // namespace
