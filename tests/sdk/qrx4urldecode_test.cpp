/*
 * Feeds encoded text to QRX4UrlDecode and compares the whole result. The cases fix how escapes are
 * decoded, which plain characters are kept or dropped, and what happens to broken or cut-off
 * escapes.
 */
#include "vyxqrx4/src/vocab/qrx4urldecode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DecodeCase {
    const char* name;
    // Held as std::string, not as a C string, because expected results may contain a zero byte.
    std::string in;
    std::string want;
};

// In "%%41" the first percent sign takes the next two characters: "%" counts as 0 and "4" as 4,
// giving byte 4, and "1" stays as text.
const DecodeCase kCases[] = {
    {"space", "a%20b", "a b"},
    {"plus_and_space_dropped", "a+b c", "abc"},
    {"hex_either_case", "%4a%4A", "JJ"},
    {"non_hex_high_nibble_is_zero", "%G1", std::string(1, '\x01')},
    {"non_hex_both", "%zz", std::string(1, '\0')},
    {"trailing_percent", "abc%", "abc"},
    {"percent_and_one_char", "a%2", "a"},
    {"percent_percent", "%%41", std::string("\x04") + "1"},
    {"unreserved_kept", "A-z.0/_~9", "A-z.0/_~9"},
    {"reserved_dropped", "a=b&c?d#e", "abcde"},
    {"encoded_reserved", "%3D%26%2b", "=&+"},
    {"high_byte", "%C3%97", "\xC3\x97"},
    // Ends of each character range: a bound off by one dropped "z" or "Z" or misread "f".
    {"range_ends_kept", "09AZaz", "09AZaz"},
    {"hex_digit_ends", "%6f%6F%3a%3A%30%39", "oo::09"},
    {"just_past_hex_is_zero", "%6g%6G", std::string("\x60\x60", 2)},
    {"empty", "", ""},
};

class UrlDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(UrlDecode, Decodes) {
    EXPECT_EQ(GetParam().want, QRX4UrlDecode(GetParam().in));
}

INSTANTIATE_TEST_SUITE_P(Text, UrlDecode, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DecodeCase>& p) { return std::string(p.param.name); });

}  // namespace
