/*
 * Tests the card's conversion controls, analog output type and related single-field setters on a
 * simulated EvIP card. Tables pair an argument with the exact register accesses it must cause, and
 * parameterized tests run one row each, comparing the whole log so that an extra read or write
 * fails as well. The conversion mode is spread over several fields of one register, so setting it
 * is a series of masked writes and reading it back means matching the two standards found there.
 * Further tests inject failed accesses to pin down which steps still run and what the output
 * argument holds afterwards.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/regapi/regapifixture.h"

namespace {

// Bits 0 to 2 hold the input standard, 12 to 14 the output standard, bit 6 the pulldown flag and
// bit 15 the deinterlace flag. The input rate is in bits 23 to 26 and the output rate in bits 27
// to 30.
const uint32_t kConv = 131;

class Conversion : public RegApiTest {
protected:
    void SetUp() override {
        Open(kEvIP);
        // Feature 2011 is the number of converters. With one, setting a mode writes no rates;
        // ConversionMode overrides the value per row.
        card->numericFeatures = {{2011, 1}};
    }
};

struct ModeCase {
    const char* name;
    uint32_t mode;
    uint32_t converters;
    // The expected log in order; an empty list means that the mode is refused.
    std::vector<std::string> writes;
};

const ModeCase kModes[] = {
    {"m12_1080_to_525_pulldown", 12, 1,
     {W(kConv, 0x7, 0, 0), W(kConv, 0x7000, 12, 2), W(kConv, 0x40, 6, 1), W(kConv, 0x8000, 15, 0)}},
    // 1080sf23.98 in, 525i59.94 out: the rates follow the standards.
    {"m12_two_converters_rates_too", 12, 2,
     {W(kConv, 0x7, 0, 0), W(kConv, 0x7000, 12, 2), W(kConv, 0x7800000, 23, 7), W(kConv, 0x78000000, 27, 4),
      W(kConv, 0x40, 6, 1), W(kConv, 0x8000, 15, 0)}},
    {"m1_1080_to_625", 1, 1,
     {W(kConv, 0x7, 0, 0), W(kConv, 0x7000, 12, 3), W(kConv, 0x40, 6, 0), W(kConv, 0x8000, 15, 0)}},
    {"m9_720_to_1080", 9, 1,
     {W(kConv, 0x7, 0, 1), W(kConv, 0x7000, 12, 0), W(kConv, 0x40, 6, 0), W(kConv, 0x8000, 15, 0)}},
    {"m26_625_deinterlace", 26, 1,
     {W(kConv, 0x7, 0, 3), W(kConv, 0x7000, 12, 3), W(kConv, 0x40, 6, 0), W(kConv, 0x8000, 15, 1)}},
    {"m30_1080p_to_720", 30, 1,
     {W(kConv, 0x7, 0, 4), W(kConv, 0x7000, 12, 1), W(kConv, 0x40, 6, 0), W(kConv, 0x8000, 15, 0)}},
    {"m31_refused", 31, 2, {}},
};

class ConversionMode : public Conversion, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ConversionMode, WritesTheModesFieldsInOrder) {
    const ModeCase& c = GetParam();
    card->numericFeatures[2011] = c.converters;
    // The expected result follows from the row: mode 31 has no writes, so the call must return
    // false and leave the log empty, even with two converters.
    EXPECT_EQ(!c.writes.empty(), card->SetConversionMode(QRX4ConversionMode(c.mode)));
    EXPECT_EQ(c.writes, Log());
}

INSTANTIATE_TEST_SUITE_P(RegApi, ConversionMode, ::testing::ValuesIn(kModes),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Regression: a refused write was reported as success.
TEST_F(Conversion, RefusedStepFailsTheModeAndTheLaterStepsStillRun) {
    Fail(RegFile::kWrite, kConv, 1, 1);  // the output standard
    EXPECT_FALSE(card->SetConversionMode(QRX4ConversionMode(25)));
    // The four writes all go to the same register, so the failure is aimed by count: one write
    // passes and the second fails. Bits 6 and 15 are still written after it, and only the return
    // value tells that the output standard is missing.
    const std::vector<std::string> want = {W(kConv, 0x7, 0, 2), W(kConv, 0x7000, 12, 2, true), W(kConv, 0x40, 6, 0),
                                           W(kConv, 0x8000, 15, 1)};
    EXPECT_EQ(want, Log());
}

struct ReadBackCase {
    const char* name;
    uint32_t in, out;  // the standards in the register
    bool ok;
    uint32_t mode;
};

// Mode 37 stands for a pair of standards without a mode of its own and is still a success. An
// input standard of 5 gives 37 too, but the call returns false.
const ReadBackCase kReadBacks[] = {
    {"1080_to_525", 0, 2, true, 0},   {"1080_to_625", 0, 3, true, 1},   {"720_to_525", 1, 2, true, 2},
    {"525_to_525", 2, 2, true, 23},   {"625_to_720", 3, 1, true, 7},    {"1080p_to_720", 4, 1, true, 30},
    {"720_to_1080_unmatched", 1, 0, true, 37}, {"1080_to_1080_unmatched", 0, 0, true, 37},
    {"input_above_1080p", 5, 2, false, 37},
};

class ConversionReadBack : public Conversion, public ::testing::WithParamInterface<ReadBackCase> {};

TEST_P(ConversionReadBack, NamesTheModeOfTheStandards) {
    const ReadBackCase& c = GetParam();
    // An input of 3 and an output of 1 make 0x1003, which has to read back as mode 7.
    SimPoke(kConv, c.in | (c.out << 12));
    // No row expects 99, so a call that left the argument alone would be noticed.
    QRX4ConversionMode mode = QRX4ConversionMode(99);
    EXPECT_EQ(c.ok, card->GetConversionMode(mode));
    EXPECT_EQ(c.mode, uint32_t(mode));
}

INSTANTIATE_TEST_SUITE_P(RegApi, ConversionReadBack, ::testing::ValuesIn(kReadBacks),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Conversion, ModeSetThenReadBack) {
    QRX4ConversionMode mode = QRX4ConversionMode(99);
    ASSERT_TRUE(card->SetConversionMode(QRX4ConversionMode(9)));
    EXPECT_TRUE(card->GetConversionMode(mode));
    EXPECT_EQ(37u, uint32_t(mode));  // 720 to 1080 has no read-back
    ASSERT_TRUE(card->SetConversionMode(QRX4ConversionMode(24)));
    EXPECT_TRUE(card->GetConversionMode(mode));
    EXPECT_EQ(24u, uint32_t(mode));
    Fail(RegFile::kRead, kConv, 0, 1);
    mode = QRX4ConversionMode(99);
    EXPECT_FALSE(card->GetConversionMode(mode));
    // A failed register read leaves the caller's value as it was, unlike an input standard out of
    // range, which stores 37.
    EXPECT_EQ(99u, uint32_t(mode));
}

// Type, field A (bits 21-24), field B (bits 13-15), type reported back.
struct OutputTypeCase {
    // The type passed in, the two field values it must write, and the type that reading them
    // gives.
    uint32_t type, a, b, readBack;
};
// Types 10 and 13 write the same pairs as 9 and 12, so the register cannot tell them apart and the
// lower type is read back.
const OutputTypeCase kOutputTypes[] = {
    {0, 12, 2, 0}, {1, 8, 2, 1},  {2, 9, 2, 2},   {3, 10, 2, 3},   {4, 1, 2, 4},
    {5, 2, 2, 5},  {6, 12, 3, 6}, {7, 8, 3, 7},   {8, 0, 3, 8},    {9, 12, 0, 9},
    {10, 12, 0, 9}, {11, 12, 1, 11}, {12, 8, 0, 12}, {13, 8, 0, 12}, {14, 8, 1, 14},
};

TEST_F(Conversion, AnalogOutputTypesWriteTheirPairAndReadBack) {
    for (const OutputTypeCase& c : kOutputTypes) {
        SCOPED_TRACE(c.type);
        // Starting from all ones shows that both fields are cleared before they are filled and
        // that the other bits stay. Type 4 with its pair 1 and 2 leaves 0xFE3F5FFF.
        SimPoke(128, 0xFFFFFFFF);
        // Drops the accesses of the previous row, so that the log holds only this row's two
        // writes.
        Mark();
        ASSERT_TRUE(card->SetAnalogOutputType(QRX4AnalogOutputType(c.type)));
        const std::vector<std::string> want = {W(128, 0x1E00000, 21, c.a), W(128, 0xE000, 13, c.b)};
        EXPECT_EQ(want, Log());
        EXPECT_EQ(~(0x1E00000u | 0xE000u) | (c.a << 21) | (c.b << 13), SimPeek(128));
        QRX4AnalogOutputType got = QRX4_AnalogOutputTypeInvalid;
        ASSERT_TRUE(card->GetAnalogOutputType(got));
        EXPECT_EQ(c.readBack, uint32_t(got));
    }
}

TEST_F(Conversion, AnalogOutputTypeRefusals) {
    EXPECT_FALSE(card->SetAnalogOutputType(QRX4AnalogOutputType(15)));
    EXPECT_TRUE(Log().empty());
    Fail(RegFile::kWrite, 128, 0, 1);
    EXPECT_FALSE(card->SetAnalogOutputType(QRX4AnalogOutputType(3)));
    EXPECT_EQ(std::vector<std::string>{W(128, 0x1E00000, 21, 10, true)}, Log());  // field B left alone
    QRX4AnalogOutputType got = QRX4_AnalogOutputTypeInvalid;
    // None of these pairs is in the table. In the first, 9 and 3 each occur, but not together, so
    // the two fields have to be matched as a pair.
    for (uint32_t pair : {(9u << 21) | (3u << 13), (12u << 21) | (4u << 13), (3u << 21) | (0u << 13)}) {
        SCOPED_TRACE(pair);
        SimPoke(128, pair);
        EXPECT_FALSE(card->GetAnalogOutputType(got));
    }
    EXPECT_EQ(QRX4_AnalogOutputTypeInvalid, got);
}

struct OneFieldCase {
    const char* name;
    std::function<bool(FeatureCard&)> set;
    // The one log entry the setter may cause, with the value as passed and not yet cut to the
    // mask.
    std::string write;
};

// The expected value is what the caller passed: 0x1FFF appears in full for a twelve-bit field,
// because the mask is applied when the register is updated and not in the setter.
const OneFieldCase kOneFields[] = {
    {"up_convert_mode", [](FeatureCard& c) { return c.SetUpConvertMode(QRX4UpConvertMode(2)); },
     W(kConv, 0x700, 8, 2)},
    {"iso_convert_mode", [](FeatureCard& c) { return c.SetIsoConvertMode(QRX4IsoConvertMode(2)); },
     W(kConv, 0x700000, 20, 2)},
    {"down_convert_mode", [](FeatureCard& c) { return c.SetDownConvertMode(QRX4_DownConvertAnamorphic); },
     W(kConv, 0x30, 4, 2)},
    {"ufc_clock", [](FeatureCard& c) { return c.SetUFCClockEnable(true); }, W(kConv, 0x80000000, 31, 1)},
    {"line21_pass_blank", [](FeatureCard& c) { return c.SetUpConvertLine21PassBlank(1); },
     W(kConv, 0x20000, 17, 1)},
    {"analog_input_mode", [](FeatureCard& c) { return c.SetAnalogInputMode(0x13); }, W(82, 0x1F, 0, 0x13)},
    {"proc_amp_c2cb", [](FeatureCard& c) { return c.SetWZ1ProcAmpC2CB(0x1FFF); }, W(85, 0xFFF0000, 16, 0x1FFF)},
    {"proc_amp_offset_y", [](FeatureCard& c) { return c.SetWZ1ProcAmpOffsetY(0x123); },
     W(86, 0xFFF0000, 16, 0x123)},
    {"proc_amp_hd_cr_offset", [](FeatureCard& c) { return c.SetProcAmpHighDefCrOffset(0xFFFFFF01); },
     W(10227, 0xFFFFFFFF, 0, 0xFFFFFF01)},
    {"proc_amp_sd_hue", [](FeatureCard& c) { return c.SetProcAmpStandardDefHue(7); }, W(10204, 0xFFFFFFFF, 0, 7)},
    {"stereo_bit6", [](FeatureCard& c) { return c.SetStereoCompressorBit6(1); }, W(192, 0x40, 6, 1)},
    {"stereo_bits16_23", [](FeatureCard& c) { return c.SetStereoCompressorBits16To23(0xAB); },
     W(192, 0xFF0000, 16, 0xAB)},
};

class ConversionField : public Conversion, public ::testing::WithParamInterface<OneFieldCase> {};

TEST_P(ConversionField, WritesOneField) {
    ASSERT_TRUE(GetParam().set(*card));
    // Reads are logged too, so a setter that read the register first to merge its bits would fail
    // here.
    EXPECT_EQ(std::vector<std::string>{GetParam().write}, Log());
}

INSTANTIATE_TEST_SUITE_P(RegApi, ConversionField, ::testing::ValuesIn(kOneFields),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Conversion, FieldsKeepTheirNeighbours) {
    // Pass/blank is the upper bit of the line-21 mode: bit 16 stays.
    ASSERT_TRUE(card->SetUpConvertLine21PassBlank(1));
    uint32_t value = 9;
    ASSERT_TRUE(card->GetUpConvertLine21Mode(value));
    // The two-bit mode covers bits 16 and 17; with only bit 17 set it reads as 2.
    EXPECT_EQ(2u, value);
    SimPoke(85, 0xFFFFFFFF);
    ASSERT_TRUE(card->SetWZ1ProcAmpC2CB(0));
    // Writing 0 clears bits 16 to 27 alone and keeps the ones on both sides.
    EXPECT_EQ(0xF000FFFFu, SimPeek(85));
    ASSERT_TRUE(card->SetWZ1ProcAmpC2CB(0x1FFF));  // only twelve bits reach the register
    EXPECT_EQ(0xFFFFFFFFu, SimPeek(85));
    ASSERT_TRUE(card->GetWZ1ProcAmpC2CB(value));
    EXPECT_EQ(0xFFFu, value);
    // The second lowest hex digit is 7, which fills bits 4 to 7 and has bit 5 set; the top byte is
    // 0x12.
    SimPoke(192, 0x12345678);
    ASSERT_TRUE(card->GetStereoCompressorBits4To7(value));
    EXPECT_EQ(7u, value);
    ASSERT_TRUE(card->GetStereoCompressorBit5(value));
    EXPECT_EQ(1u, value);
    ASSERT_TRUE(card->GetStereoCompressorBits24To31(value));
    EXPECT_EQ(0x12u, value);
    QRX4FrameRate rate = QRX4_FRAMERATE_UNKNOWN;
    // The register holds a rate code in bits 27 to 30, and code 5 has to come back as 25 frames
    // per second.
    SimPoke(kConv, 0x5u << 27);
    ASSERT_TRUE(card->GetConverterOutRate(rate));
    EXPECT_EQ(QRX4_FRAMERATE_2500, rate);
}

}  // namespace
