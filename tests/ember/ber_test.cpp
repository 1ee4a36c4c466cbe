/*
 * Checks the BER layer octet by octet, with no connection or framing involved. Values go through
 * encodeValueContents and back through decodeValue, which handle contents octets only, so the kind
 * has to be passed alongside; tags and lengths are built separately by encodeTag and encodeLength.
 * Tables hold the expected octets as hex text, which unhex turns into bytes. Forms the encoder
 * does not produce are tested by decoding alone, and malformed contents must end in a
 * std::runtime_error.
 */
#include "libember/ber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "tests/ember/support/glowtext.h"

using namespace libember::ber;
using glowtext::hex;
using glowtext::unhex;

namespace {

struct ValueCase {
    const char* name;
    Value value;
    const char* contents;  // hex of the contents octets; null: only the round trip counts
};

// Integers take the fewest two's complement octets: 128 needs a leading 00 because 80 alone means
// -128. A binary real is a flag octet, an exponent and a mantissa, so 1.5 is 80 FF 03, or 3 *
// 2^-1, and -10 sets the sign bit in C0 and stores 5 * 2^1. An OID item is cut into groups of 7
// bits with the top bit set on all but the last: 200 is 1 * 128 + 72, hence 81 48.
const ValueCase kValueCases[] = {
    {"integer_zero", Value::makeInteger(0), "00"},
    {"integer_127", Value::makeInteger(127), "7F"},
    {"integer_128", Value::makeInteger(128), "00 80"},
    {"integer_minus_1", Value::makeInteger(-1), "FF"},
    {"integer_minus_128", Value::makeInteger(-128), "80"},
    {"integer_minus_129", Value::makeInteger(-129), "FF 7F"},
    {"integer_max", Value::makeInteger(std::numeric_limits<int64_t>::max()), "7F FF FF FF FF FF FF FF"},
    {"integer_min", Value::makeInteger(std::numeric_limits<int64_t>::min()), "80 00 00 00 00 00 00 00"},
    {"boolean_true", Value::makeBoolean(true), "FF"},
    {"real_zero", Value::makeReal(0.0), ""},
    {"real_minus_zero", Value::makeReal(-0.0), "43"},
    {"real_one_and_half", Value::makeReal(1.5), "80 FF 03"},
    {"real_minus_ten", Value::makeReal(-10.0), "C0 01 05"},
    {"real_infinity", Value::makeReal(std::numeric_limits<double>::infinity()), "40"},
    {"real_huge", Value::makeReal(1e300), nullptr},
    {"string_utf8", Value::makeString("\xC3\xA4x"), "C3 A4 78"},
    {"string_empty", Value::makeString(""), ""},
    {"octets", Value::makeOctets(std::string("\x00\xFF", 2)), "00 FF"},
    {"null", Value::makeNull(), ""},
    {"oid_path", Value::makeOid(ObjectIdentifier({1, 7, 9})), "01 07 09"},
    {"oid_two_octet_item", Value::makeOid(ObjectIdentifier({200})), "81 48"},
    {"oid_largest_item", Value::makeOid(ObjectIdentifier({0xFFFFFFFFu})), "8F FF FF FF 7F"},
    {"oid_empty", Value::makeOid(ObjectIdentifier()), ""},
};

bool sameValue(const Value& a, const Value& b)
{
    if (a.kind != b.kind)
        return false;
    // Only the member that belongs to the kind is compared. Reals need more than ==, since NaN
    // differs from itself and -0.0 equals 0.0; the sign bit keeps the contents "43" from passing
    // as plain zero.
    switch (a.kind) {
    case Boolean:
        return a.boolean == b.boolean;
    case Integer:
        return a.integer == b.integer;
    case Real:
        return (std::isnan(a.real) && std::isnan(b.real)) ||
               (a.real == b.real && std::signbit(a.real) == std::signbit(b.real));
    case RelativeOid:
        return a.oid == b.oid;
    default:
        return a.bytes == b.bytes;
    }
}

class BerValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(BerValue, EncodesAndDecodesBack)
{
    const ValueCase& c = GetParam();
    std::vector<uint8_t> contents;
    encodeValueContents(contents, c.value);
    // Passing the expected text through unhex and hex puts both sides in the same notation, so a
    // failure prints readable octets.
    if (c.contents) {
        EXPECT_EQ(hex(unhex(c.contents)), hex(contents));
    }
    // Exactly sized: a read past the end shows under the address sanitizer.
    const std::vector<uint8_t> exact(contents.begin(), contents.end());
    EXPECT_TRUE(sameValue(c.value, decodeValue(c.value.kind, exact.data(), exact.size())));
}

// The case name becomes part of the test name, so it has to be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ember, BerValue, ::testing::ValuesIn(kValueCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Forms other encoders use that ours does not write.
TEST(BerValue, ReadsOtherRealForms)
{
    struct RealForm {
        const char* name;
        const char* contents;
        double want;
    };
    // In the first octet, A0 selects base 16, giving 1 * 16^1. The low two bits size the exponent:
    // 81 means two octets, so 00 01 03 is 3 * 2^1, while 83 means that a length octet comes first,
    // so 01 02 05 is 5 * 2^2. Decimal forms carry ASCII text, here "1.5E1" and "2,5". Each result
    // is exact in a double, which allows a plain EXPECT_EQ.
    const RealForm forms[] = {
        {"base_16", "A0 01 01", 16.0},
        {"base_8_with_scale", "94 01 01", 16.0},  // 1 * 2^1 * 8^1
        {"two_octet_exponent", "81 00 01 03", 6.0},
        {"exponent_length_octet", "83 01 02 05", 20.0},
        {"decimal_nr3", "03 31 2E 35 45 31", 15.0},
        {"decimal_comma", "02 32 2C 35", 2.5},
        {"minus_infinity", "41", -std::numeric_limits<double>::infinity()},
    };
    for (const RealForm& f : forms) {
        SCOPED_TRACE(f.name);
        const auto bytes = unhex(f.contents);
        EXPECT_EQ(f.want, decodeValue(Real, bytes.data(), bytes.size()).real);
    }
    const auto nan = unhex("42");
    EXPECT_TRUE(std::isnan(decodeValue(Real, nan.data(), nan.size()).real));
}

TEST(BerValue, RejectsMalformedContents)
{
    struct Bad {
        const char* name;
        uint32_t type;
        const char* contents;
    };
    // Each entry breaks one rule. 90 80 80 80 00 puts 10 hex above 28 zero bits, which is 2^32,
    // one more than the largest item accepted above. 81 00 promises two exponent octets and holds
    // one.
    const Bad bad[] = {
        {"integer_nine_octets", Integer, "01 00 00 00 00 00 00 00 00"},
        {"null_with_contents", Null, "00"},
        {"oid_item_over_32_bits", RelativeOid, "90 80 80 80 00"},
        {"real_reserved_base", Real, "B0 00 01"},
        {"real_exponent_missing", Real, "81 00"},
        {"real_unknown_special", Real, "44"},
        {"real_bad_decimal", Real, "03 78"},
        {"sequence_primitive", Sequence, ""},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        const auto bytes = unhex(b.contents);
        EXPECT_THROW(decodeValue(b.type, bytes.data(), bytes.size()), std::runtime_error);
    }
}

TEST(BerEncode, TagsAndLengths)
{
    struct Header {
        const char* name;
        Tag tag;
        bool constructed;
        uint64_t length;
        const char* want;
    };
    // A length up to 127 fits one octet; beyond that a count octet comes first, so 300 is 82 01
    // 2C. Tag numbers from 31 on no longer fit the low five bits, which are then all set, and the
    // number follows in groups of 7 bits: 31 gives 7F 1F.
    const Header headers[] = {
        {"root", applicationTag(0), true, 3, "60 03"},
        {"context_primitive", contextTag(2), false, 127, "82 7F"},
        {"long_length", contextTag(0), true, 128, "A0 81 80"},
        {"two_octet_length", universalTag(Set), true, 300, "31 82 01 2C"},
        {"high_tag_number", contextTag(200), true, 0, "BF 81 48 00"},
        {"tag_31", applicationTag(31), true, 0, "7F 1F 00"},
    };
    for (const Header& h : headers) {
        SCOPED_TRACE(h.name);
        std::vector<uint8_t> out;
        encodeTag(out, h.tag, h.constructed);
        encodeLength(out, h.length);
        EXPECT_EQ(hex(unhex(h.want)), hex(out));
    }
}

}  // namespace
