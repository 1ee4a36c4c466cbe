/*
 * Checks the helpers that turn register bits into text: channel and stereo masks into lists,
 * fixed-point offsets into decimals, and numbers into hex digits. Masks and offsets come from
 * tables that parameterized suites run row by row, with the row name as test name. Those names
 * must therefore be unique and hold just letters, digits and underscores. The hex check is a plain
 * test without a table.
 */
#include "vyxqrx4/src/regexpert/qrx4decoderformatters.h"

#include <gtest/gtest.h>

namespace {

typedef std::vector<std::string> Texts;

Texts Channels(std::initializer_list<int> numbers) {
    Texts out;
    for (int n : numbers)
        out.push_back(std::to_string(n));
    return out;
}

struct MaskCase {
    const char* name;
    bool stereo;
    uint32_t mask;
    Texts set;
    Texts clear;
};
const MaskCase kMaskCases[] = {
    {"channels_1_and_3", false, 0x0005, Channels({1, 3}), Channels({2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})},
    {"no_channel", false, 0, {"<none>"}, Channels({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})},
    {"every_channel", false, 0xFFFF, Channels({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), {"<none>"}},
    {"channel_16_only_high_bits_ignored", false, 0xFFFF8000, Channels({16}),
     Channels({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
    {"stereo_right", true, 2, {"R"}, {"L"}},
    {"stereo_both", true, 3, {"L", "R"}, {"<none>"}},
    {"stereo_none", true, 0, {"<none>"}, {"L", "R"}},
    {"stereo_high_bits_ignored", true, 0xFFFFFFFC, {"<none>"}, {"L", "R"}},
};
class MaskToLists : public ::testing::TestWithParam<MaskCase> {};
TEST_P(MaskToLists, SplitsBitsInAscendingOrderAndEmptiesOldContent) {
    // Both lists start with old entries, so a helper that appends without clearing first fails on
    // every row.
    Texts set = {"old"};
    Texts clear = {"older", "oldest"};
    if (GetParam().stereo)
        StereoMaskToLists(GetParam().mask, set, clear);
    else
        ChannelMaskToLists(GetParam().mask, set, clear);
    EXPECT_EQ(GetParam().set, set);
    EXPECT_EQ(GetParam().clear, clear);
}
INSTANTIATE_TEST_SUITE_P(DecoderFormatters, MaskToLists, ::testing::ValuesIn(kMaskCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct OffsetCase {
    const char* name;
    uint32_t value;
    const char* tenBit;
    const char* twelveBit;
};
// The same 16 bits are read with 6 or with 4 fraction bits: 0x0018 is 24, which gives 24 / 64 =
// 0.375 and 24 / 16 = 1.5.
const OffsetCase kOffsetCases[] = {
    {"one_and_four", 0x0040, "1.00000", "4.0000"},
    {"fractions", 0x0018, "0.37500", "1.5000"},
    {"largest", 0xFFFF, "1023.98438", "4095.9375"},
    {"zero", 0, "0.00000", "0.0000"},
    {"bit_16_ignored", 0x10000, "0.00000", "0.0000"},
    {"high_half_ignored", 0xABCD0040, "1.00000", "4.0000"},
};
class OffsetText : public ::testing::TestWithParam<OffsetCase> {};
TEST_P(OffsetText, ReadsLowHalfWithoutBlanks) {
    EXPECT_EQ(GetParam().tenBit, Offset10BitToString(GetParam().value));
    EXPECT_EQ(GetParam().twelveBit, Offset12BitToString(GetParam().value));
}
INSTANTIATE_TEST_SUITE_P(DecoderFormatters, OffsetText, ::testing::ValuesIn(kOffsetCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(DecoderFormatters, HexDigitsAreZeroFilledUpperCaseAndNeverCut) {
    // The width is a minimum: five digits asked for in four still come out whole.
    EXPECT_EQ("0A", HexDigits(0xA, 2));
    EXPECT_EQ("00000000", HexDigits(0, 8));
    EXPECT_EQ("12345", HexDigits(0x12345, 4));
}

}  // namespace
