/*
 * Checks how CRP188 turns a time code, given as numbers or as text, into normalised text and two
 * packed 32-bit words. Two case tables drive parameterised tests, one for each kind of input, and
 * the single tests cover the default object, frame rates, format fallback and the drop-frame flag.
 * Values that overflow are carried and dropped frame numbers are moved on before the text is read
 * back, so the expected text may differ from the input.
 */
#include "vyxqrx4/src/vocab/qrx4rp188.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace {

// Words worked out by hand from the time-code word layout: BCD digits, drop
// frame in bit 10, the rate code in bits 20-23 and 28-31, the frame-pair bit 27.
struct ComponentsCase {
    const char* name;
    uint32_t format;
    // Input values, which may be out of range. They are listed in the argument order of
    // SetFromComponents, frames first, the reverse of the text.
    uint32_t frames, seconds, minutes, hours;
    const char* text;
    // Holds frames and seconds with the flags, one BCD digit per byte from the units up. For
    // 12:34:56:12 the digits of 0x25460102 are frames 2 and 1, then seconds 6 and 5, with the rate
    // code in between.
    uint32_t low;
    // Holds minutes and hours the same way: 0x01020304 reads as minutes 4 and 3, hours 2 and 1.
    uint32_t high;
    // 1 for the odd frame of a pair at 48, 50 and 60 frames. At the lower rates it stays 0 for odd
    // frames too, as for frame 15 of format 0.
    uint32_t fieldID;
};

// Found by GoogleTest through argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const ComponentsCase& c, std::ostream* os) {
    *os << c.name;
}

// Above 30 frames the word stores the pair number, not the frame: 59 becomes 29 plus the pair bit,
// hence 0x68000209. In drop-frame formats 4 and 8 the first numbers of a minute are skipped, so
// frame 0 of minute 1 becomes 2 and, at 60, frame 2 becomes 4. Minute 10 keeps its frame 0.
// Carrying uses the format's own rate: 45 frames in format 0 are one second and 15 frames.
const ComponentsCase kComponentsCases[] = {
    {"carry_through_every_field", 3, 30, 59, 59, 23, "00:00:00:00", 0x30000000, 0x00000000, 0},
    {"hours_wrap", 3, 0, 0, 0, 25, "01:00:00:00", 0x30000000, 0x00010000, 0},
    {"minutes_carry", 3, 0, 0, 61, 0, "01:01:00:00", 0x30000000, 0x00010001, 0},
    {"all_digits_24", 1, 12, 56, 34, 12, "12:34:56:12", 0x25460102, 0x01020304, 0},
    {"no_carry_below_25", 2, 24, 0, 0, 0, "00:00:00:24", 0x20500204, 0x00000000, 0},
    {"unknown_format_counts_30", 0, 45, 0, 0, 0, "00:00:01:15", 0x00010105, 0x00000000, 0},
    {"drop_frame_skips_0_and_1", 4, 0, 0, 1, 0, "00:01:00;02", 0x30000402, 0x00000001, 0},
    {"drop_frame_keeps_tenth_minute", 4, 0, 0, 10, 0, "00:10:00;00", 0x30000400, 0x00000100, 0},
    {"drop_frame_60_skips_to_4", 8, 2, 0, 1, 0, "00:01:00;04", 0x60000402, 0x00000001, 0},
    {"drop_frame_30_frame_1", 4, 1, 0, 1, 0, "00:01:00;02", 0x30000402, 0x00000001, 0},
    {"drop_frame_60_frame_3", 8, 3, 0, 1, 0, "00:01:00;04", 0x60000402, 0x00000001, 0},
    {"drop_frame_60_keeps_5", 8, 5, 0, 1, 0, "00:01:00;05", 0x68000402, 0x00000001, 1},
    // 50: pair 24, odd frame marked in the high word.
    {"pair_50_odd", 6, 49, 0, 0, 0, "00:00:00:49", 0x50000204, 0x08000000, 1},
    {"pair_50_even", 6, 48, 0, 0, 0, "00:00:00:48", 0x50000204, 0x00000000, 0},
    // 60 and 48: the odd frame is marked in the low word.
    {"pair_60_odd", 7, 59, 0, 0, 0, "00:00:00:59", 0x68000209, 0x00000000, 1},
    {"pair_48_odd", 5, 47, 0, 0, 0, "00:00:00:47", 0x58000203, 0x00000000, 1},
};

class RP188Components : public ::testing::TestWithParam<ComponentsCase> {};

TEST_P(RP188Components, NormaliseFormatAndPack) {
    const ComponentsCase& c = GetParam();
    CRP188 tc;
    tc.SetFromComponents(c.frames, c.seconds, c.minutes, c.hours, static_cast<QRX4TimecodeFormat>(c.format));
    EXPECT_EQ(c.text, tc.Text());
    QRX4RP188Value value;
    // The return value tells whether the object holds a time code; a default object gives 0.
    EXPECT_EQ(1u, tc.GetRP188Registers(value));
    EXPECT_EQ(0u, value.dbb);
    EXPECT_EQ(c.low, value.low) << std::hex << value.low;
    EXPECT_EQ(c.high, value.high) << std::hex << value.high;
    EXPECT_EQ(c.fieldID, tc.FieldID());
    EXPECT_EQ(c.format == 4 || c.format == 8, tc.IsDropFrame());
}

// The case name becomes part of the test name, so it must be unique in its table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(RP188, RP188Components, ::testing::ValuesIn(kComponentsCases),
                         [](const ::testing::TestParamInfo<ComponentsCase>& c) { return std::string(c.param.name); });

struct TextCase {
    const char* name;
    const char* input;
    uint32_t format;
    // Expected values after parsing and carrying, hours first, unlike the input order in
    // ComponentsCase.
    uint32_t hours, minutes, seconds, frames;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

// Each field is two characters, at offsets 0, 3, 6 and 9; what stands between them is ignored.
// With 25 frames to the second, 23:59:59:29 carries one second, passes midnight and leaves frame
// 4.
const TextCase kTextCases[] = {
    {"plain", "01:02:03:04", 3, 1, 2, 3, 4, "01:02:03:04"},
    {"separators_not_read", "01x02-03.04", 3, 1, 2, 3, 4, "01:02:03:04"},
    {"drop_frame_separator_written", "01:02:03:04", 4, 1, 2, 3, 4, "01:02:03;04"},
    {"non_number_field_is_zero", "ab:02:03:04", 3, 0, 2, 3, 4, "00:02:03:04"},
    {"short_last_field", "01:02:03:4", 3, 1, 2, 3, 4, "01:02:03:04"},
    {"empty_last_field", "01:02:03:", 3, 1, 2, 3, 0, "01:02:03:00"},
    {"carried_at_25", "23:59:59:29", 2, 0, 0, 0, 4, "00:00:00:04"},
    {"dropped_number_moved_on", "00:01:00:00", 4, 0, 1, 0, 2, "00:01:00;02"},
};

class RP188Text : public ::testing::TestWithParam<TextCase> {};

TEST_P(RP188Text, ParsesFourFieldsAtFixedOffsets) {
    const TextCase& c = GetParam();
    // Exactly sized copy: a read past the text shows under ASan.
    const std::string input(c.input);
    CRP188 tc(input, static_cast<QRX4TimecodeFormat>(c.format));
    EXPECT_EQ(c.hours, tc.Hours());
    EXPECT_EQ(c.minutes, tc.Minutes());
    EXPECT_EQ(c.seconds, tc.Seconds());
    EXPECT_EQ(c.frames, tc.Frames());
    EXPECT_EQ(c.text, tc.Text());
    EXPECT_EQ(static_cast<QRX4TimecodeFormat>(c.format), tc.Format());
}

INSTANTIATE_TEST_SUITE_P(RP188, RP188Text, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& c) { return std::string(c.param.name); });

TEST(RP188, TextTooShortForFourFieldsCreatesNoObject) {
    // Eight characters end before offset 9, where the frames start. One more separator is enough,
    // as the empty_last_field case shows. The constructor itself throws.
    EXPECT_THROW(CRP188("01:02:03", QRX4_TCFORMAT_30FPS), std::out_of_range);
    EXPECT_THROW(CRP188("", QRX4_TCFORMAT_30FPS), std::out_of_range);
}

TEST(RP188, DefaultObjectHoldsZeroWordsAndIsNotValid) {
    CRP188 tc;
    QRX4RP188Value value;
    // Filled with ones so that the zeros below prove all three words are written even when the
    // call returns 0.
    value.dbb = value.low = value.high = 0xFFFFFFFF;
    EXPECT_EQ(0u, tc.GetRP188Registers(value));
    EXPECT_EQ(0u, value.dbb);
    EXPECT_EQ(0u, value.low);
    EXPECT_EQ(0u, value.high);
    EXPECT_EQ("", tc.Text());
    EXPECT_EQ(QRX4_TCFORMAT_UNKNOWN, tc.Format());
}

TEST(RP188, PackingADefaultObjectStaysInsideItsEmptyText) {
    // Regression: the packer read fixed offsets of a text that may be empty.
    CRP188 tc;
    tc.PackRP188FromText();
    QRX4RP188Value value;
    tc.GetRP188Registers(value);
    EXPECT_EQ(0u, value.low);
    EXPECT_EQ(0u, value.high);
}

TEST(RP188, FramesPerSecondByFormat) {
    // Format 0 and the numbers past the last known format, 9 and 1000, fall back to 30.
    const std::pair<uint32_t, uint32_t> kRates[] = {{0, 30}, {1, 24}, {2, 25}, {3, 30}, {4, 30},   {5, 48},
                                                    {6, 50}, {7, 60}, {8, 60}, {9, 30}, {1000, 30}};
    CRP188 tc;
    for (const auto& [format, fps] : kRates)
        EXPECT_EQ(fps, tc.FramesPerSecond(static_cast<QRX4TimecodeFormat>(format))) << format;
    CRP188 fifty("00:00:00:00", QRX4_TCFORMAT_50FPS);
    // Without an argument the object's own format is used.
    EXPECT_EQ(50u, fifty.FramesPerSecond());
}

TEST(RP188, FormatZeroKeepsTheObjectsFormat) {
    CRP188 tc("00:00:00:00", QRX4_TCFORMAT_50FPS);
    // Frame 49 survives only because 50 frames per second still applies. Counted at 30 it would
    // have become 00:00:01:19.
    tc.SetFromComponents(49, 0, 0, 0, QRX4_TCFORMAT_UNKNOWN);
    EXPECT_EQ(QRX4_TCFORMAT_50FPS, tc.Format());
    EXPECT_EQ("00:00:00:49", tc.Text());
}

TEST(RP188, SetDropFrameSetsTheBitOnlyForOne) {
    CRP188 tc("10:00:00:00", QRX4_TCFORMAT_30FPS);
    QRX4RP188Value value;
    tc.SetDropFrame(1);
    tc.GetRP188Registers(value);
    EXPECT_TRUE(tc.IsDropFrame());
    EXPECT_EQ(0x400u, value.low & 0x400u);
    // Any non-zero value counts as drop frame for IsDropFrame, but bit 10 of the low word is set
    // for exactly 1, so the two disagree here.
    tc.SetDropFrame(2);
    tc.GetRP188Registers(value);
    EXPECT_TRUE(tc.IsDropFrame());
    EXPECT_EQ(0u, value.low & 0x400u);
    tc.SetDropFrame(0);
    tc.GetRP188Registers(value);
    EXPECT_FALSE(tc.IsDropFrame());
    // Only the rate code is left: the 10 hours are in the high word.
    EXPECT_EQ(0x30000000u, value.low);
}

}  // namespace
