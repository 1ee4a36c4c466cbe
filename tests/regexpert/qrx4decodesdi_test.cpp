// Decoders of the SDI input, output, direction and receive-error registers.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <gtest/gtest.h>

#include "tests/regexpert/decodercase.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"

namespace {

// Link A is the low half and link B the high half. A device without error checks gives empty text,
// not a note.
RegisterExpert::DecodeSDIErrorCount gErrorCount;
// The tally is 15 bits wide, so 0xFFFF reads as 32767 and bit 15 is dropped. The four flags are
// bits 16, 20, 21 and 24, which 0x01310000 sets together.
RegisterExpert::DecodeSDIErrorStatus gErrorStatus;
// Each input takes one byte: register 232 holds inputs 1 and 2, 287 holds 3 and 4, and 457 holds 5
// to 8. In a byte, bit 0 means 3G, and bits 6 and 7 mean 6G and 12G on a device with 12G. A byte
// with none of these bits prints 1.5G, but 0xC0 without 12G support prints no speed at all.
// Register 232 also has TsiMux failures in bits 16-19 on devices with 2SI.
RegisterExpert::DecodeSDIInputStatusReg gInputStatus;
// The top bits of rate and geometry sit in bits 28-31, away from the rest. In 0xB00097E3 the first
// input has rate 3 + 8 = 11 (120.00) from bit 28, and the second has rate 7 + 8 = 15 from bit 29
// and geometry 1 + 8 = 9 from bit 31. Register 288 names inputs 3 and 4, 458 names 5 and 6, and
// other numbers, such as 0, name 7 and 8.
RegisterExpert::DecodeSDIInputStatus2Reg gInputFormat;
// Each audio source is a three-bit number spread over bits 18, 19 and 28-31, printed plus one. The
// two audio rows set opposite halves of these six bits, so a source of 1 in one row becomes 6 in
// the other. Video standards without a name print as their number, as 6 and 7 do.
RegisterExpert::DecodeSDIOutputControl gOutputControl;
// Connectors 1-4 are bits 28-31 and connectors 5-8 are bits 24-27, so the higher group sits in the
// lower bits. A set bit means output.
RegisterExpert::DecodeSDITransmitCtrl gTransmit;

// Four inputs with 12G, 3G level conversion and 2SI.
const QRX4DeviceID kFull4 = DEVICE_ID_OVRA5;
// Four inputs with level conversion and 2SI but no 12G.
const QRX4DeviceID kNo12G4 = DEVICE_ID_OVRAIP_2110;
// Four inputs, none of the three.
const QRX4DeviceID kPlain4 = DEVICE_ID_PELKOR24;
// Eight inputs and outputs, bi-directional, error checks, 2SI.
const QRX4DeviceID kEight = DEVICE_ID_PELKOR88;
// Register 287 must give empty text here, because the inputs it describes don't exist on this
// device.
const QRX4DeviceID kTwoInputs = DEVICE_ID_EV4KUFC;
const QRX4DeviceID kNoInputs = DEVICE_ID_QVEL;
// The counts differ so that the rows can show which one sets the number of lines: five connectors
// are listed, not four.
const QRX4DeviceID kFourInFiveOut = DEVICE_ID_EV4K;
const QRX4DeviceID kNotBidirectional = DEVICE_ID_OVRAIP_2110_RGB12;
const QRX4DeviceID kNoErrorChecks = DEVICE_ID_OVRAIP_2110;
const QRX4DeviceID kAny = DEVICE_ID_NOTFOUND;

const char kInputFormatZero[] =
    "Input 3 Scan Mode: Interlaced\nInput 3 Frame Rate: Unknown\nInput 3 Geometry: Unknown\n"
    "Input 4 Scan Mode: Interlaced\nInput 4 Frame Rate: Unknown\nInput 4 Geometry: Unknown";
// Flags print N at zero, and the audio sources start at AudSys1 because their number is printed
// plus one.
const char kOutputZero[] =
    "Video Standard: 1080i\n2Kx1080 mode: 1920x1080\nHBlank RGB Range: Black=0x04\n12G enable: N\n6G enable: N\n"
    "3G enable: N\n3G mode: a\nVPID insert enable: N\nVPID overwrite enable: N\nDS 1 audio source: AudSys1\n"
    "DS 2 audio source: AudSys1";
const char kEightConnectorsOut1To4[] =
    "SDI 1: Output/Transmit\nSDI 2: Output/Transmit\nSDI 3: Output/Transmit\nSDI 4: Output/Transmit\n"
    "SDI 5: Input/Receive\nSDI 6: Input/Receive\nSDI 7: Input/Receive\nSDI 8: Input/Receive";

// Builds the five lines of one input, without a line feed at the end, so callers put one between
// inputs. The speed follows its colon directly: pass it with a leading blank, several speeds as "
// 3G 6G 12G", or an empty string when none is named.
std::string Lane(int input, const char* speed, const char* levelB, const char* vpidA, const char* vpidB,
                 const char* conversion) {
    const std::string p = "SDI In " + std::to_string(input) + " ";
    return p + "Link Speed:" + speed + "\n" + p + "SMPTE Level B: " + levelB + "\n" + p + "Link A VPID Valid: " + vpidA +
           "\n" + p + "Link B VPID Valid: " + vpidB + "\n" + p + "3Gb-to-3Ga Conversion: " + conversion;
}

// Bits outside the tested fields are often set on purpose: 0x000F4000 on register 287 has the bits
// that mean TsiMux failures on register 232, and no such line may appear.
const DeviceDecodeCase kCases[] = {
    {"error_count", &gErrorCount, 2049, 0x00050003, kEight, "Link A: 3\nLink B: 5"},
    {"error_count_without_checks", &gErrorCount, 2049, 0x00050003, kNoErrorChecks, ""},
    {"error_status_tally_15_bits", &gErrorStatus, 2048, 0xFFFF, kEight,
     "Unlock Tally: 32767\nLocked: N\nLink A VPID Valid: N\nLink B VPID Valid: N\nTRS Error Detected: N"},
    {"error_status_flags", &gErrorStatus, 2056, 0x01310000, kEight,
     "Unlock Tally: 0\nLocked: Y\nLink A VPID Valid: Y\nLink B VPID Valid: Y\nTRS Error Detected: Y"},
    {"error_status_without_checks", &gErrorStatus, 2048, 0xFFFF, kNoErrorChecks, ""},
    {"input_232_full_with_tsimux", &gInputStatus, 232, 0x0005C100, kFull4,
     Lane(1, " 1.5G", "N", "N", "N", "Disabled") + "\n" + Lane(2, " 3G 6G 12G", "N", "N", "N", "Disabled") +
         "\nTsiMux1 Sync Fail: FAILED\nTsiMux2 Sync Fail: OK\nTsiMux3 Sync Fail: FAILED\nTsiMux4 Sync Fail: OK"},
    {"input_232_no_12g_bits_6_7_name_nothing", &gInputStatus, 232, 0x0000C077, kNo12G4,
     Lane(1, " 3G", "Y", "Y", "Y", "Enabled") + "\n" + Lane(2, "", "N", "N", "N", "Disabled") +
         "\nTsiMux1 Sync Fail: OK\nTsiMux2 Sync Fail: OK\nTsiMux3 Sync Fail: OK\nTsiMux4 Sync Fail: OK"},
    {"input_232_plain_no_conversion_no_tsimux", &gInputStatus, 232, 0x000FFF04, kPlain4,
     Lane(1, " 1.5G", "N", "N", "N", "n/a") + "\n" + Lane(2, " 3G", "Y", "Y", "Y", "n/a")},
    {"input_287_inputs_3_4_never_tsimux", &gInputStatus, 287, 0x000F4000, kFull4,
     Lane(3, " 1.5G", "N", "N", "N", "Disabled") + "\n" + Lane(4, " 6G", "N", "N", "N", "Disabled")},
    {"input_287_two_input_device_empty", &gInputStatus, 287, 0, kTwoInputs, ""},
    {"input_457_four_input_device_empty", &gInputStatus, 457, 0, kFull4, ""},
    {"input_457_eight_inputs_5_to_8", &gInputStatus, 457, 0x01000201, kEight,
     Lane(5, " 3G", "N", "N", "N", "Disabled") + "\n" + Lane(6, " 1.5G", "Y", "N", "N", "Disabled") + "\n" +
         Lane(7, " 1.5G", "N", "N", "N", "Disabled") + "\n" + Lane(8, " 3G", "N", "N", "N", "Disabled")},
    {"input_232_no_inputs_empty", &gInputStatus, 232, 0xFFFFFFFF, kNoInputs, ""},
    {"input_other_register_empty", &gInputStatus, 233, 0xFFFFFFFF, kFull4, ""},
    {"input_format_288_zero", &gInputFormat, 288, 0, kAny, kInputFormatZero},
    {"input_format_458_every_field", &gInputFormat, 458, 0xB00097E3, kAny,
     "Input 5 Scan Mode: Progressive\nInput 5 Frame Rate: 120.00\nInput 5 Geometry: Reserved\n"
     "Input 6 Scan Mode: Progressive\nInput 6 Frame Rate: 19.00\nInput 6 Geometry: 2K x 1556"},
    {"input_format_459_high_range_invalid", &gInputFormat, 459, 0x40002070, kAny,
     "Input 7 Scan Mode: Interlaced\nInput 7 Frame Rate: Unknown\nInput 7 Geometry: Invalid HI\n"
     "Input 8 Scan Mode: Interlaced\nInput 8 Frame Rate: Unknown\nInput 8 Geometry: 625"},
    {"input_format_other_register_is_7_8", &gInputFormat, 0, 0x80000000, kAny,
     "Input 7 Scan Mode: Interlaced\nInput 7 Frame Rate: Unknown\nInput 7 Geometry: Unknown\n"
     "Input 8 Scan Mode: Interlaced\nInput 8 Frame Rate: Unknown\nInput 8 Geometry: 2K x 1080"},
    {"output_zero", &gOutputControl, 129, 0, kAny, kOutputZero},
    {"output_all_set", &gOutputControl, 477, 0xFFFFFFFF, kAny,
     "Video Standard: 7\n2Kx1080 mode: 2048x1080\nHBlank RGB Range: Black=0x40\n12G enable: Y\n6G enable: Y\n"
     "3G enable: Y\n3G mode: b\nVPID insert enable: Y\nVPID overwrite enable: Y\nDS 1 audio source: AudSys8\n"
     "DS 2 audio source: AudSys8"},
    {"output_audio_bits_30_29_19", &gOutputControl, 130, (1u << 30) | (1u << 29) | (1u << 19) | 5, kAny,
     Replaced(kOutputZero, {{"1080i", "1556i"}, {"DS 1 audio source: AudSys1", "DS 1 audio source: AudSys2"},
                            {"DS 2 audio source: AudSys1", "DS 2 audio source: AudSys7"}})},
    {"output_audio_bits_28_18_31", &gOutputControl, 169, (1u << 28) | (1u << 18) | (1u << 31) | 6, kAny,
     Replaced(kOutputZero, {{"1080i", "6"}, {"DS 1 audio source: AudSys1", "DS 1 audio source: AudSys7"},
                            {"DS 2 audio source: AudSys1", "DS 2 audio source: AudSys2"}})},
    {"output_12g_6g_order", &gOutputControl, 170, 1u << 17, kAny, Replaced(kOutputZero, {{"12G enable: N", "12G enable: Y"}})},
    {"transmit_eight_connectors", &gTransmit, 256, 0xF0000000, kEight, kEightConnectorsOut1To4},
    {"transmit_eight_connectors_upper_bits", &gTransmit, 256, 0x0F000000, kEight,
     "SDI 1: Input/Receive\nSDI 2: Input/Receive\nSDI 3: Input/Receive\nSDI 4: Input/Receive\n"
     "SDI 5: Output/Transmit\nSDI 6: Output/Transmit\nSDI 7: Output/Transmit\nSDI 8: Output/Transmit"},
    {"transmit_larger_count_wins", &gTransmit, 256, 0x01000000, kFourInFiveOut,
     "SDI 1: Input/Receive\nSDI 2: Input/Receive\nSDI 3: Input/Receive\nSDI 4: Input/Receive\n"
     "SDI 5: Output/Transmit"},
    {"transmit_not_bidirectional", &gTransmit, 256, 0xFFFFFFFF, kNotBidirectional, "(Bi-directional SDI not supported)"},
};
// Checks the device features first and stops at the first one that differs, since a wrong
// assumption there would make many rows fail for the same reason. A new row with another device
// needs its own checks here.
TEST(SDIDecoders, GiveTheirTextOnDevicesWithAndWithoutTheirFeatures) {
    // The rows rely on these devices having, or lacking, what the decoders ask.
    ASSERT_EQ(4u, QRX4DeviceSDIVideoInputCount(kFull4));
    ASSERT_TRUE(QRX4DeviceSupports12GSDI(kFull4));
    ASSERT_TRUE(QRX4DeviceSupports3GLevelConversion(kFull4));
    ASSERT_TRUE(QRX4DeviceSupports2SI(kFull4));
    ASSERT_EQ(4u, QRX4DeviceSDIVideoInputCount(kNo12G4));
    ASSERT_FALSE(QRX4DeviceSupports12GSDI(kNo12G4));
    ASSERT_TRUE(QRX4DeviceSupports3GLevelConversion(kNo12G4));
    ASSERT_TRUE(QRX4DeviceSupports2SI(kNo12G4));
    ASSERT_EQ(4u, QRX4DeviceSDIVideoInputCount(kPlain4));
    ASSERT_FALSE(QRX4DeviceSupports12GSDI(kPlain4));
    ASSERT_FALSE(QRX4DeviceSupports3GLevelConversion(kPlain4));
    ASSERT_FALSE(QRX4DeviceSupports2SI(kPlain4));
    ASSERT_EQ(8u, QRX4DeviceSDIVideoInputCount(kEight));
    ASSERT_EQ(8u, QRX4DeviceSDIVideoOutputCount(kEight));
    ASSERT_TRUE(QRX4DeviceSupports2SI(kEight));
    // With no 12G support, the eight-input rows can expect just 1.5G or 3G as speeds.
    ASSERT_FALSE(QRX4DeviceSupports12GSDI(kEight));
    ASSERT_TRUE(QRX4DeviceHasBiDirectionalSDI(kEight));
    ASSERT_TRUE(QRX4DeviceSupportsSDIErrorChecks(kEight));
    // The same device as kNo12G4, so it serves both the rows without error checks and the rows
    // without 12G.
    ASSERT_FALSE(QRX4DeviceSupportsSDIErrorChecks(kNoErrorChecks));
    ASSERT_EQ(2u, QRX4DeviceSDIVideoInputCount(kTwoInputs));
    ASSERT_EQ(0u, QRX4DeviceSDIVideoInputCount(kNoInputs));
    ASSERT_TRUE(QRX4DeviceHasBiDirectionalSDI(kFourInFiveOut));
    ASSERT_EQ(4u, QRX4DeviceSDIVideoInputCount(kFourInFiveOut));
    ASSERT_EQ(5u, QRX4DeviceSDIVideoOutputCount(kFourInFiveOut));
    ASSERT_FALSE(QRX4DeviceHasBiDirectionalSDI(kNotBidirectional));
    ExpectDecodes(kCases);
}

}  // namespace
