/*
 * Checks the SDK's string helpers against tables of inputs and exact results, mostly at the edges:
 * empty text, NUL bytes, bytes above 0x7F, overlapping delimiters, numeric overflow and malformed
 * UTF-8. Smaller groups loop over a local table inside one test, while splitting by string, number
 * parsing and UTF-8 decoding use value-parameterized suites, so that each row there runs as its
 * own named test. The tests share no state except the process-wide C locale, which two of them
 * change and put back before they compare.
 */
#include "vyxbase/vyxstringutils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

// Empty text passes because no byte in it breaks the rule; a caller that needs at least one
// character has to test for that itself.
TEST(VYXStringUtils, IsAlphaNumeric)
{
    struct Case {
        std::string text;
        bool want;
    };
    const Case kCases[] = {
        {"", true},
        {"abcXYZ0189", true},
        {"a_b", false},
        {std::string("ab\0c", 4), false},  // a NUL byte is not a letter
        {"caf\xc3\xa9", false},           // bytes above 0x7F never are
        {"a b", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.want, VYXIsAlphaNumeric(c.text));
    }
}

TEST(VYXStringUtils, IsHexDigit)
{
    for (char c : std::string("0123456789abcdefABCDEF"))
        EXPECT_TRUE(VYXIsHexDigit(c)) << c;
    // The explicit length 10 keeps the trailing NUL in the string; without it the constructor
    // would stop just before that byte. Most of the others sit next to an accepted range: '/' and
    // ':' around the digits, '@' and 'G' around A-F, '`' and 'g' around a-f.
    for (char c : std::string("gG/:@`xX \0", 10))
        EXPECT_FALSE(VYXIsHexDigit(c)) << int(c);
}

TEST(VYXStringUtils, JoinStringsAndSets)
{
    EXPECT_EQ("", VYXJoinStrings({}, ", "));
    EXPECT_EQ("a", VYXJoinStrings({"a"}, ", "));
    // An empty piece keeps its place and its separators: three pieces give two delimiters, here
    // side by side.
    EXPECT_EQ("b, , a", VYXJoinStrings({"b", "", "a"}, ", "));
    EXPECT_EQ("", VYXJoinStringSet({}, "|"));
    // A set joins in ascending byte order, whatever the insertion order.
    EXPECT_EQ("A|a|b", VYXJoinStringSet({"b", "a", "A"}, "|"));
}

// One row of the split table. The name becomes the end of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct SplitCase {
    const char* name;
    std::string text;
    std::string delimiter;
    Pieces want;
};

// Each delimiter found adds a piece, so the three commas in "a,,b," give four pieces, the last one
// empty. The search goes on behind the whole match: in "a---b" the first "--" is taken at index 1
// and the scan resumes at index 3, which leaves "-b". An empty delimiter matches nowhere.
const SplitCase kSplitStringCases[] = {
    {"empty_gives_one_empty_piece", "", ",", {""}},
    {"no_delimiter", "abc", ",", {"abc"}},
    {"repeated_and_trailing", "a,,b,", ",", {"a", "", "b", ""}},
    {"leading", ",a", ",", {"", "a"}},
    {"only_delimiter", ",", ",", {"", ""}},
    {"two_char_delimiter", "a--b", "--", {"a", "b"}},
    {"no_overlap", "a---b", "--", {"a", "-b"}},
    {"empty_delimiter_whole_text", "a,b", "", {"a,b"}},
};

class SplitString : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitString, GivesPieces)
{
    EXPECT_EQ(GetParam().want, VYXSplitString(GetParam().text, GetParam().delimiter));
}

INSTANTIATE_TEST_SUITE_P(VYXStringUtils, SplitString, ::testing::ValuesIn(kSplitStringCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(VYXStringUtils, SplitByChar)
{
    struct Case {
        std::string text;
        Pieces want;
    };
    const Case kCases[] = {
        {"", {}},  // unlike VYXSplitString
        {"a,b,", {"a", "b", ""}},
        {",,", {"", "", ""}},
        {"abc", {"abc"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.want, VYXSplitByChar(c.text, ','));
        // The out-list form empties the list first.
        Pieces out = {"stale", "entries"};
        VYXSplitByChar(c.text, ',', out);
        // Both forms must agree for each row, and for empty text this also shows that the list
        // ends up empty rather than untouched.
        EXPECT_EQ(c.want, out);
    }
}

TEST(VYXStringUtils, CaseConversionTouchesOnlyAsciiLetters)
{
    // C3 89 is a two-byte UTF-8 letter and FF never occurs in UTF-8. All three bytes must pass
    // unchanged, or a case change would damage multi-byte text.
    std::string text = "Ab1_Z\xc3\x89\xff";
    EXPECT_EQ("ab1_z\xc3\x89\xff", VYXToLower(text));
    // The input is by now the lowered text from the call above, not the mixed-case original.
    EXPECT_EQ("AB1_Z\xc3\x89\xff", VYXToUpper(text));
    EXPECT_EQ("AB1_Z\xc3\x89\xff", text);  // changed in place
}

TEST(VYXStringUtils, CaseConversionIgnoresTheUserLocale)
{
    // A Latin-1 locale would map 0xC9 to 0xE9; the SDK keeps bytes as they are.
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    // A later setlocale call may overwrite the storage behind the returned pointer, so the name is
    // copied before the locale changes.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale leaves the locale as it was, so the skip needs no restore.
    if (!std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") && !std::setlocale(LC_CTYPE, "de_DE.ISO-8859-1"))
        GTEST_SKIP() << "no Latin-1 locale installed here";
    std::string text = "\xc9";
    VYXToLower(text);
    std::setlocale(LC_CTYPE, saved.c_str());
    EXPECT_EQ("\xc9", text);
}

TEST(VYXStringUtils, ReplaceAll)
{
    struct Case {
        std::string text, pattern, replacement, want;
    };
    // Matches are taken from left to right without overlap, so "aaaa" holds "aa" twice and becomes
    // "bb". An empty pattern changes nothing.
    const Case kCases[] = {
        {"aaa", "a", "aa", "aaaaaa"},  // inserted text is not searched again
        {"abc", "", "x", "abc"},
        {"a\r\nb\r\n", "\r\n", "\n", "a\nb\n"},
        {"xyz", "q", "w", "xyz"},
        {"abab", "ab", "", ""},
        {"aaaa", "aa", "b", "bb"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text + " / " + c.pattern);
        std::string text = c.text;
        // The result must arrive twice, as the return value and in the argument itself, because
        // the text is edited in place.
        EXPECT_EQ(c.want, VYXReplaceAll(text, c.pattern, c.replacement));
        EXPECT_EQ(c.want, text);
    }
}

TEST(VYXStringUtils, StripChars)
{
    const std::string kWhitespace = " \t\n\r";
    struct Case {
        std::string text, chars, want;
    };
    // Only the two ends are trimmed, so the space inside "x y" stays. The second string is a set
    // of bytes in no order: the space and the newline at the end of the first row both go. Text
    // made up only of such bytes becomes empty, and an empty set strips nothing.
    const Case kCases[] = {
        {"  x y \n", kWhitespace, "x y"},
        {"\t\t", kWhitespace, ""},
        {"", kWhitespace, ""},
        {" x ", "", " x "},
        {"xxaxx", "x", "a"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(c.want, VYXStripChars(text, c.chars));
    }
}

TEST(VYXStringUtils, SafeStrncpySizeOneWritesOnlyTheTerminator)
{
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // The arguments are destination, source, number of characters and buffer size. Size 1 leaves
    // room for the terminator alone, so none of the three requested characters gets through.
    EXPECT_EQ(buffer, VYXSafeStrncpy(buffer, "abc", 3, 1));
    EXPECT_EQ('\0', buffer[0]);
    EXPECT_EQ('x', buffer[1]);
}

TEST(VYXStringUtils, SafeStrncpyCopiesCountAndTerminates)
{
    char buffer[10];
    memset(buffer, 'x', sizeof buffer);
    VYXSafeStrncpy(buffer, "abcdef", 3, sizeof buffer);
    EXPECT_STREQ("abc", buffer);
    // Three characters and the terminator fill indexes 0 to 3. Index 4 must keep its 'x', since
    // the rest of the buffer is not cleared.
    EXPECT_EQ('x', buffer[4]);
}

TEST(VYXStringUtils, SafeStrncpyCutsAtTheBufferAndPadsShortSources)
{
    // Exactly sized: ASan catches a write past the end.
    std::vector<char> small(4, 'x');
    // The count of 100 is cut to size - 1 = 3 characters, which leaves the fourth byte for the
    // terminator.
    VYXSafeStrncpy(small.data(), "abcdef", 100, small.size());
    EXPECT_EQ(std::string("abc\0", 4), std::string(small.data(), small.size()));

    std::vector<char> padded(6, 'x');
    // A source shorter than the count is filled up with NULs as strncpy does: two characters,
    // three NULs up to the count of 5, then the terminator at index 5.
    VYXSafeStrncpy(padded.data(), "ab", 5, padded.size());
    EXPECT_EQ(std::string("ab\0\0\0\0", 6), std::string(padded.data(), padded.size()));
}

TEST(VYXStringUtils, SafeStrncpyRefusesUnusableBuffers)
{
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(nullptr, VYXSafeStrncpy(nullptr, "abc", 3, 4));
    // With size 0 there is no room even for a terminator, so nothing may be written.
    VYXSafeStrncpy(buffer, "abc", 3, 0);
    EXPECT_EQ('x', buffer[0]);
    // A size whose size - 1 does not fit a signed 32-bit number.
    VYXSafeStrncpy(buffer, "abc", 3, size_t(1) << 40);
    EXPECT_EQ('x', buffer[0]);
}

// One text with its expected result in both widths. The end field is the index of the first
// character that was not consumed, 0 when no number was found.
struct NumberCase {
    const char* name;
    std::string text;
    int base;
    uint64_t want32;
    uint64_t want64;
    size_t end;
};

// A value too large for the width becomes all ones instead of wrapping. A minus sign negates
// within the width, so "-2" gives 2^32 - 2, but "-4294967296" is already too large for 32 bits and
// stays at all ones, while 64 bits can still negate it. In "0xg" only the zero counts as a number,
// hence end 1.
const NumberCase kNumberCases[] = {
    {"hex_ff", "ff", 16, 255, 255, 2},
    {"nine_hex_digits_overflow_32", "1FFFFFFFF", 16, 0xFFFFFFFF, 0x1FFFFFFFFull, 9},
    {"two_pow_32", "100000000", 16, 0xFFFFFFFF, 0x100000000ull, 9},
    {"sixteen_hex_digits", "FEDCBA9876543210", 16, 0xFFFFFFFF, 0xFEDCBA9876543210ull, 16},
    {"seventeen_hex_digits_overflow_64", "1FEDCBA9876543210", 16, 0xFFFFFFFF, 0xFFFFFFFFFFFFFFFFull, 17},
    {"no_digit", "zz", 16, 0, 0, 0},
    {"empty", "", 10, 0, 0, 0},
    {"leading_space_and_plus", " \t+42x", 10, 42, 42, 5},
    {"minus_negates", "-2", 10, 0xFFFFFFFE, 0xFFFFFFFFFFFFFFFEull, 2},
    {"minus_overflow_is_all_ones", "-4294967296", 10, 0xFFFFFFFF, 0xFFFFFFFF00000000ull, 11},
    {"hex_prefix", "0x1A", 16, 26, 26, 4},
    {"prefix_without_digit", "0xg", 16, 0, 0, 1},
    {"base0_hex", "0X10", 0, 16, 16, 4},
    {"base0_octal", "017", 0, 15, 15, 3},
    {"base0_decimal", "17", 0, 17, 17, 2},
    {"decimal_max32", "4294967295", 10, 0xFFFFFFFF, 4294967295ull, 10},
    {"decimal_max32_plus_one", "4294967296", 10, 0xFFFFFFFF, 4294967296ull, 10},
    {"embedded_nul_stops", std::string("12\0" "3", 4), 10, 12, 12, 2},
};

class StringToUInt : public ::testing::TestWithParam<NumberCase> {};

TEST_P(StringToUInt, ParsesLikeTheCLibrary)
{
    const NumberCase& c = GetParam();
    // No row ends at 99, so a call that fails to write the index is noticed.
    size_t end = 99;
    EXPECT_EQ(c.want32, VYXStringToUInt32(c.text, &end, c.base));
    EXPECT_EQ(c.end, end);
    end = 99;
    EXPECT_EQ(c.want64, VYXStringToUInt64(c.text, &end, c.base));
    EXPECT_EQ(c.end, end);
    EXPECT_EQ(c.want32, VYXStringToUInt32(c.text, nullptr, c.base));  // end index optional
}

INSTANTIATE_TEST_SUITE_P(VYXStringUtils, StringToUInt, ::testing::ValuesIn(kNumberCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(VYXStringUtils, IntToString)
{
    EXPECT_EQ("0", VYXIntToString(0));
    EXPECT_EQ("-17", VYXIntToString(-17));
    EXPECT_EQ("2147483647", VYXIntToString(std::numeric_limits<int32_t>::max()));
    // The smallest value has no positive counterpart in 32 bits, so a conversion that simply
    // negated first would overflow.
    EXPECT_EQ("-2147483648", VYXIntToString(std::numeric_limits<int32_t>::min()));
}

TEST(VYXStringUtils, DoubleToStringHasSixDecimals)
{
    EXPECT_EQ("3.140000", VYXDoubleToString(3.14));
    EXPECT_EQ("2.000000", VYXDoubleToString(2));
    EXPECT_EQ("-0.500000", VYXDoubleToString(-0.5));
    // The input lies just above half of 0.000001, so the sixth decimal is rounded up and not cut
    // to zero.
    EXPECT_EQ("0.000001", VYXDoubleToString(0.0000005000001));
}

TEST(VYXStringUtils, DoubleToStringIgnoresTheUserLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed here";
    // Converted while the comma locale is active, where a locale-bound conversion would give
    // "3,140000".
    const std::string text = VYXDoubleToString(3.14);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ("3.140000", text);
}

struct Utf8Case {
    const char* name;
    std::string text;
    bool ok;
    std::wstring want;
};

// Each code point is expected as one wchar_t, even 0x1F600. For E2 82 AC the payload bits 2, 02
// and 2C join to 0x20AC. The refused rows include C0 AF, which would spell '/' (0x2F) in two
// bytes, ED A0 80, which is the surrogate 0xD800, and F4 90 80 80, which is 0x110000 and one above
// the maximum.
const Utf8Case kUtf8Cases[] = {
    {"empty", "", true, L""},
    {"ascii", "C:/fw", true, L"C:/fw"},
    {"two_byte", "\xc3\xa9", true, std::wstring(1, wchar_t(0xE9))},
    {"three_byte", "\xe2\x82\xac", true, std::wstring(1, wchar_t(0x20AC))},
    {"four_byte", "\xf0\x9f\x98\x80", true, std::wstring(1, wchar_t(0x1F600))},
    {"max_code_point", "\xf4\x8f\xbf\xbf", true, std::wstring(1, wchar_t(0x10FFFF))},
    {"lone_continuation", "\x80", false, L""},
    {"truncated_at_end", "ab\xe2\x82", false, L""},
    {"bad_continuation", "\xc3\x28", false, L""},
    {"overlong_slash", "\xc0\xaf", false, L""},
    {"overlong_three_byte", "\xe0\x80\xaf", false, L""},
    {"surrogate", "\xed\xa0\x80", false, L""},
    {"above_max", "\xf4\x90\x80\x80", false, L""},
    {"ff_byte", "\xff", false, L""},
};

class Utf8ToWide : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToWide, DecodesOrRefuses)
{
    const Utf8Case& c = GetParam();
    // Exactly sized copy: a decoder that reads past a truncated sequence shows.
    std::vector<char> bytes(c.text.begin(), c.text.end());
    // Old contents must vanish in both outcomes: success replaces them, and failure leaves the
    // string empty, without a decoded start such as "ab".
    std::wstring wide = L"previous";
    EXPECT_EQ(c.ok, VYXUtf8ToWide(std::string(bytes.begin(), bytes.end()), wide));
    EXPECT_EQ(c.want, wide);
}

INSTANTIATE_TEST_SUITE_P(VYXStringUtils, Utf8ToWide, ::testing::ValuesIn(kUtf8Cases),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
