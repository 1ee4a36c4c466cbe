// Decoders of the colour-space converters and their signed fixed-point texts.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <gtest/gtest.h>

#include "tests/regexpert/decodercase.h"
#include "vyxqrx4/src/regexpert/qrx4decoderformatters.h"

namespace {

// Pins down the exact text that the colour-space converter decoders give for chosen register
// values, and the signed fixed-point formatters behind such texts. Each row of the decoder table
// joins a decoder object, a register number, a raw value, a device and the full expected text, and
// one test hands the whole table to the shared checker. The formatters have their own table and
// loop, since they take just a raw value. The decoder objects are shared by the rows, which hold
// their addresses.
RegisterExpert::DecodeCSCoeff1234 gCoeff1234;
// Register 150 selects coefficients 7 and 8, and 146 and 474 select 9 and 10. An unlisted number
// such as 0 still gives the text for 5 and 6 rather than an empty one.
RegisterExpert::DecodeCSCoeff567890 gCoeff567890;
RegisterExpert::DecodeEnhancedCSCMode gEnhancedMode;
RegisterExpert::DecodeEnhancedCSCKeyMode gEnhancedKeyMode;
// The coefficient sits in bits 9 to 26, so rows shift it left by 9; the key gain at offset 16 is
// shifted by 4. For 0x24000, bit 17 is the sign and 0x4000 / 32768 gives 0.5, hence -0.5.
RegisterExpert::DecodeEnhancedCSCCoefficient gEnhancedCoefficient;
// Components are unsigned sixteenths in each register half: 0x0040 is 64 / 16 = 4 at 12 bits and
// 64 / 64 = 1 at 10 bits. The key input offset is signed instead, so 0x8004 gives -1.00.
RegisterExpert::DecodeEnhancedCSCOffset gEnhancedOffset;

// First registers of enhanced converters 1 and 2.
const uint32_t kECSC1 = 5120;
// Lies 64 registers above the first block. Rows add the same offsets to either base, which shows
// that the decoder works from the position inside a block.
const uint32_t kECSC2 = 5184;
const QRX4DeviceID kAny = DEVICE_ID_NOTFOUND;

// Expected texts must match in full, line feeds included, and no line feed follows the last line.
// Rows expecting an empty text use offsets that the decoder does not handle, with all bits set so
// that a stray field would show.
const DeviceDecodeCase kCases[] = {
    {"coeff12_flags_all_set", &gCoeff1234, 142, 0xF0000000, kAny,
     "Video Key Sync Status: SyncFail\nMake Alpha From Key Input: Enabled\nMatrix Select: Rec601\n"
     "Use Custom Coeffs: Y\nCoefficient1: 0x0000\nCoefficient2: 0x0000"},
    {"coeff12_bits_11_12_into_low_bits", &gCoeff1234, 142, 0x1801, kAny,
     "Video Key Sync Status: OK\nMake Alpha From Key Input: Disabled\nMatrix Select: Rec709\n"
     "Use Custom Coeffs: N\nCoefficient1: 0x0003\nCoefficient2: 0x0000"},
    {"coeff12_other_converter", &gCoeff1234, 470, 0x07FFC7FF, kAny,
     "Video Key Sync Status: OK\nMake Alpha From Key Input: Disabled\nMatrix Select: Rec709\n"
     "Use Custom Coeffs: N\nCoefficient1: 0x07FF\nCoefficient2: 0x1FFF"},
    {"coeff34_range_only", &gCoeff1234, 143, 0x97FFC000, kAny,
     "RGB Range: SMPTE (0x040-0x3C0)\nCoefficient3: 0x0000\nCoefficient4: 0x1FFF"},
    {"coeff34_last_converter_full_range", &gCoeff1234, 471, 0x70000000, kAny,
     "RGB Range: Full (0x000-0x3FF)\nCoefficient3: 0x0000\nCoefficient4: 0x0000"},
    {"coeff56", &gCoeff567890, 144, 0x00004001, kAny, "Coefficient5: 0x0001\nCoefficient6: 0x0001"},
    {"coeff56_unlisted_register", &gCoeff567890, 0, 0, kAny, "Coefficient5: 0x0000\nCoefficient6: 0x0000"},
    {"coeff78", &gCoeff567890, 150, 0x1000, kAny, "Coefficient7: 0x0002\nCoefficient8: 0x0000"},
    {"coeff910", &gCoeff567890, 146, 0x0800, kAny, "Coefficient9: 0x0001\nCoefficient10: 0x0000"},
    {"coeff910_last_converter", &gCoeff567890, 474, 0xF8000000, kAny, "Coefficient9: 0x0000\nCoefficient10: 0x0000"},
    {"mode_filter_unknown", &gEnhancedMode, kECSC1, 0x3000, kAny,
     "Filter select: ?\nFilter edge control: Filter to black\nOutput pixel format: RGB 4:4:4\n"
     "Input pixel format: RGB 4:4:4"},
    {"mode_every_field", &gEnhancedMode, kECSC1, 0x1132, kAny,
     "Filter select: Simple\nFilter edge control: Filter to extended pixels\nOutput pixel format: ?\n"
     "Input pixel format: YCbCr 4:2:2"},
    {"key_mode_zero", &gEnhancedKeyMode, kECSC1 + 14, 0, kAny,
     "Key Source Select: Key Input\nKey Output Range: Full Range"},
    {"key_mode_set", &gEnhancedKeyMode, kECSC1 + 14, 0x11, kAny,
     "Key Source Select: Video Y Input\nKey Output Range: SMPTE Range"},
    {"coefficient_a0_one", &gEnhancedCoefficient, kECSC1 + 3, 0x8000u << 9, kAny,
     "A0 coefficient: 1.0000000000 (0x00008000)"},
    {"coefficient_c2_negative_half", &gEnhancedCoefficient, kECSC1 + 11, 0x24000u << 9, kAny,
     "C2 coefficient: -0.5000000000 (0x00024000)"},
    {"coefficient_second_block_b1", &gEnhancedCoefficient, kECSC2 + 7, 0xF8000000 | (1u << 9), kAny,
     "B1 coefficient: 0.0000305176 (0x00000001)"},
    {"key_gain_no_0x", &gEnhancedCoefficient, kECSC1 + 16, 0x1002800u << 4, kAny,
     "Key gain: -2.500000 (01002800)"},
    {"coefficient_offset_0_empty", &gEnhancedCoefficient, kECSC1, 0xFFFFFFFF, kAny, ""},
    {"coefficient_offset_14_empty", &gEnhancedCoefficient, kECSC1 + 14, 0xFFFFFFFF, kAny, ""},
    {"coefficient_offset_17_empty", &gEnhancedCoefficient, kECSC1 + 17, 0xFFFFFFFF, kAny, ""},
    {"coefficient_offset_31_empty", &gEnhancedCoefficient, kECSC1 + 31, 0xFFFFFFFF, kAny, ""},
    {"offset_component_0_1", &gEnhancedOffset, kECSC1 + 1, 0x00100040, kAny,
     "Component 0 input offset: 4.0000 (12-bit), 1.00000 (10-bit)\n"
     "Component 1 input offset: 1.0000 (12-bit), 0.25000 (10-bit)"},
    {"offset_component_2_low_half_only", &gEnhancedOffset, kECSC1 + 2, 0xFFFF0000, kAny,
     "Component 2 input offset: 0.0000 (12-bit), 0.00000 (10-bit)"},
    {"offset_component_a_b", &gEnhancedOffset, kECSC2 + 12, 0x0000FFFF, kAny,
     "Component A output offset: 4095.9375 (12-bit), 1023.98438 (10-bit)\n"
     "Component B output offset: 0.0000 (12-bit), 0.00000 (10-bit)"},
    {"offset_component_c", &gEnhancedOffset, kECSC1 + 13, 0x0010, kAny,
     "Component C output offset: 1.0000 (12-bit), 0.25000 (10-bit)"},
    {"offset_key_input_signed", &gEnhancedOffset, kECSC1 + 15, 0x00108004, kAny,
     "Key input offset: -1.00 (12-bit), -0.2500 (10-bit)\nKey output offset: 1.0000 (12-bit), 0.25000 (10-bit)"},
    {"offset_3_empty", &gEnhancedOffset, kECSC1 + 3, 0xFFFFFFFF, kAny, ""},
    {"offset_14_empty", &gEnhancedOffset, kECSC1 + 14, 0xFFFFFFFF, kAny, ""},
};
TEST(CSCDecoders, GiveTheirText) { ExpectDecodes(kCases); }

// One formatter call and the text it must return.
struct FixedCase {
    const char* name;
    std::string (*format)(uint32_t);
    uint32_t raw;
    const char* want;
};
// The sign bit stands directly above the magnitude, and higher bits are ignored. In 11x4 form
// 0x8018 has sign bit 15 and magnitude 0x18, so 24 / 16 gives -1.5000. This is not two's
// complement: 0x8000 is a negative zero and keeps its minus sign.
const FixedCase kFixedCases[] = {
    {"s11x4_negative_one_and_half", SignedFixed11x4ToString, 0x8018, "-1.5000"},
    {"s11x4_negative_zero", SignedFixed11x4ToString, 0x8000, "-0.0000"},
    {"s11x4_largest_bits_above_sign_ignored", SignedFixed11x4ToString, 0xFFFF7FFF, "2047.9375"},
    {"s12x12_most_negative_fills_the_field", SignedFixed12x12ToString, 0x1FFFFFF, "-4095.999756"},
    {"s12x12_bits_above_sign_ignored", SignedFixed12x12ToString, 0xFE001000, "1.000000"},
    {"s13x2_largest", SignedFixed13x2ToString, 0x7FFF, "8191.75"},
    {"s13x2_negative_quarter", SignedFixed13x2ToString, 0x8001, "-0.25"},
    {"s2x15_most_negative", SignedFixed2x15ToString, 0x3FFFF, "-3.9999694824"},
    {"s2x15_smallest_step", SignedFixed2x15ToString, 1, "0.0000305176"},
    {"s2x15_bits_above_sign_ignored", SignedFixed2x15ToString, 0xFFFC8000, "1.0000000000"},
};
TEST(SignedFixed, IsSignAndMagnitudeWithoutBlanks) {
    for (const FixedCase& c : kFixedCases) {
        // Adds the row name to a failure message, as the rows share one assertion.
        SCOPED_TRACE(c.name);
        // Compares characters, not pointers, because one side is a std::string. A mismatch does
        // not stop the loop, so later rows still run.
        EXPECT_EQ(c.want, c.format(c.raw));
    }
}

}  // namespace
