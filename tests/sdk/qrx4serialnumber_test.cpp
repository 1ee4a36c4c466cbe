/*
 * Checks the conversion between a 64-bit serial number and its text of eight characters, first
 * character in the lowest byte. One table covers each direction, with FromBytes building expected
 * values apart from the tested code, and a round trip joins the two. Letters, digits, space and
 * dash are accepted; other characters give an empty text or a refusal.
 */
#include "vyxqrx4/src/vocab/qrx4serialnumber.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Bytes low first.
uint64_t FromBytes(const std::string& bytes) {
    uint64_t v = 0;
    // Bytes past the eighth are ignored and missing ones stay zero: "A_B" gives 0x425F41. The cast
    // to unsigned char below keeps 0xC3 from being sign-extended over the higher bytes.
    for (size_t i = 0; i < bytes.size() && i < 8; ++i)
        v |= uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return v;
}

TEST(SerialNumber, ToString) {
    struct Case {
        const char* name;
        uint64_t value;
        const char* want;
    };
    // Text ends at the first zero byte, and a bad character before it voids the whole result, not
    // just the rest. Strings with an inner zero need the explicit length, or the constructor would
    // stop there.
    const Case cases[] = {
        {"eight_digits", 0x3837363534333231ull, "12345678"},
        {"stops_at_zero", FromBytes(std::string("AB\0C", 4)), "AB"},
        {"zero_first_byte", FromBytes(std::string("\0ABC", 4)), ""},
        {"zero", 0, ""},
        {"underscore_before_zero", FromBytes("A_B"), ""},
        {"underscore_after_zero_not_looked_at", FromBytes(std::string("A\0_", 3)), "A"},
        {"space_dash_mixed_case", FromBytes("a -Z09"), "a -Z09"},
        {"high_byte", FromBytes("AB\xC3"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, QRX4SerialNumberToString(c.value));
    }
}

TEST(SerialNumber, FromString) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        uint64_t want;
    };
    // Nine characters are accepted by dropping the first, which is not even checked. The literal
    // in nul_inside is split because "\0678" would be read as the octal escape \067 and an 8.
    const Case cases[] = {
        {"eight", "12345678", true, 0x3837363534333231ull},
        {"nine_drops_first", "X12345678", true, 0x3837363534333231ull},
        {"letters_space_dash", "Ab- cd9Z", true, FromBytes("Ab- cd9Z")},
        {"seven", "1234567", false, 0},
        {"ten", "1234567890", false, 0},
        {"empty", "", false, 0},
        {"underscore", "1234_678", false, 0},
        {"nul_inside", std::string("1234\0" "678", 8), false, 0},
        {"first_of_nine_unchecked", "_12345678", true, 0x3837363534333231ull},
        {"range_ends", "09AZaz -", true, FromBytes("09AZaz -")},  // a bound off by one refused "z"
        {"just_past_z", "1234567{", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts non-zero so that a refused text is seen to set the value to 0.
        uint64_t v = 0xDEADBEEF;
        EXPECT_EQ(c.ok, QRX4SerialNumberFromString(c.text, v));
        EXPECT_EQ(c.want, v);
    }
}

TEST(SerialNumber, RoundTrip) {
    // Each text has exactly eight characters; a ninth would be lost on the way back.
    for (const char* text : {"12345678", "OVRA-001", "abcdefgh", "   -   1"}) {
        SCOPED_TRACE(text);
        uint64_t v = 0;
        ASSERT_TRUE(QRX4SerialNumberFromString(text, v));
        EXPECT_EQ(text, QRX4SerialNumberToString(v));
    }
}

}  // namespace
