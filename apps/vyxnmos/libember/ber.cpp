/*
 * Turns Value objects into BER octets and the contents of primitives back into Values. Going out,
 * encodeValue gathers the contents first, because their length has to be written ahead of them;
 * coming in, decodeValue gets contents already separated from tag and length and picks a decoder
 * by universal type number. The encoders append to the caller's buffer and leave what it already
 * holds. No state is kept between calls, and malformed input ends in the exception thrown by the
 * local fail.
 */
#include "libember/ber.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace libember {
namespace ber {

namespace {

// A decimal REAL is a short text; anything longer is not one we accept.
constexpr size_t kMaxDecimalRealChars = 64;

void fail(const std::string& what)
{
    throw std::runtime_error("BER: " + what);
}

// Minimal two's-complement bytes of v, most significant first.
void appendSigned(std::vector<uint8_t>& out, int64_t v)
{
    // Drops a leading byte while it and the next sign bit are all zeros or all ones. 128 keeps two
    // bytes, 00 80, since 80 alone would read back as -128; -128 itself shrinks to 80.
    int bytes = 8;
    while (bytes > 1) {
        const int64_t top = v >> ((bytes - 1) * 8 - 1);  // the top byte and the sign bit below it
        if (top != 0 && top != -1)
            break;
        --bytes;
    }
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(uint64_t(v) >> (i * 8)));
}

void appendUnsigned(std::vector<uint8_t>& out, uint64_t v)
{
    int bytes = 1;
    // No sign octet is added, so this suits lengths and mantissas only. Zero still yields one 00
    // octet, and the bound of 8 keeps the shift below 64 bits.
    while (bytes < 8 && (v >> (bytes * 8)) != 0)
        ++bytes;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (i * 8)));
}

void appendSubidentifier(std::vector<uint8_t>& out, uint32_t v)
{
    // Five groups of 7 bits cover 32 bits. Groups are collected lowest first and written in
    // reverse, with the top bit set on all but the last: 300 becomes 82 2C.
    uint8_t buf[5];
    int n = 0;
    do {
        buf[n++] = uint8_t(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n > 1)
        out.push_back(uint8_t(buf[--n] | 0x80));
    out.push_back(buf[0]);
}

void encodeReal(std::vector<uint8_t>& out, double v)
{
    // Zero must leave here: the loop that strips trailing zero bits from the mantissa would never
    // end on it.
    if (v == 0.0) {
        if (std::signbit(v))
            out.push_back(0x43);
        return;  // +0 has no contents octets
    }
    if (std::isnan(v)) {
        out.push_back(0x42);
        return;
    }
    if (std::isinf(v)) {
        out.push_back(v > 0 ? 0x40 : 0x41);
        return;
    }
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(v), &exponent);
    // The fraction lies in [0.5, 1), so scaling by 2^53 gives an exact integer. Stripping its zero
    // bits leaves an odd mantissa: 10.0 is 0.625 * 2^4, which reduces to 5 * 2^1 and is written 80
    // 01 05.
    uint64_t mantissa = uint64_t(std::ldexp(fraction, 53));
    exponent -= 53;
    while ((mantissa & 1) == 0) {
        mantissa >>= 1;
        ++exponent;
    }
    std::vector<uint8_t> exp;
    appendSigned(exp, exponent);
    // A double's exponent here runs from -1074 to 1023 and so takes one or two octets; the low two
    // bits of the lead octet hold that count minus one.
    out.push_back(uint8_t(0x80 | (v < 0 ? 0x40 : 0) | (exp.size() - 1)));
    out.insert(out.end(), exp.begin(), exp.end());
    appendUnsigned(out, mantissa);
}

double decodeReal(const uint8_t* data, size_t size)
{
    // Mirrors encodeReal, which writes +0 as no octets, and guards the read of data[0].
    if (size == 0)
        return 0.0;
    const uint8_t first = data[0];
    if (first & 0x80) {
        // Bits per base digit for bases 2, 8 and 16, so that any exponent can be turned into a
        // power of two; 0 marks the reserved code.
        const int baseBits[4] = {1, 3, 4, 0};
        const int bits = baseBits[(first >> 4) & 3];
        if (bits == 0)
            fail("REAL with a reserved base");
        const int scale = (first >> 2) & 3;
        size_t pos = 1;
        size_t expBytes = size_t(first & 3) + 1;
        if ((first & 3) == 3) {
            if (size < 2)
                fail("REAL exponent length missing");
            expBytes = data[1];
            pos = 2;
        }
        // Must come before data[pos] is read. Four octets at most also keep the exponent
        // arithmetic well inside int64_t.
        if (expBytes == 0 || expBytes > 4 || pos + expBytes > size)
            fail("REAL exponent out of range");
        int64_t exponent = int8_t(data[pos]);
        for (size_t i = 1; i < expBytes; ++i)
            exponent = exponent * 256 + data[pos + i];
        pos += expBytes;
        double mantissa = 0.0;
        for (; pos < size; ++pos)
            mantissa = mantissa * 256.0 + data[pos];
        // Far beyond a double's range either way: clamp before the int cast.
        const int64_t power = std::max<int64_t>(-100000, std::min<int64_t>(100000, exponent * bits + scale));
        // For 80 01 05 the exponent is 1, the base has 1 bit and the scale is 0, giving 5 * 2^1 =
        // 10.
        const double magnitude = std::ldexp(mantissa, int(power));
        return (first & 0x40) ? -magnitude : magnitude;
    }
    if (first & 0x40) {
        if (size != 1)
            fail("REAL special value with extra octets");
        switch (first) {
        case 0x40:
            return std::numeric_limits<double>::infinity();
        case 0x41:
            return -std::numeric_limits<double>::infinity();
        case 0x42:
            return std::numeric_limits<double>::quiet_NaN();
        case 0x43:
            return -0.0;
        default:
            fail("unknown REAL special value");
        }
    }
    if (size - 1 > kMaxDecimalRealChars)
        fail("decimal REAL too long");
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // A comma is accepted as the decimal mark too; the classic locale then makes the parse
    // independent of the process's global locale.
    for (char& c : text) {
        if (c == ',')
            c = '.';
    }
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double v = 0.0;
    in >> std::ws >> v;
    if (in.fail())
        fail("malformed decimal REAL");
    return v;
}

}  // namespace

Value Value::makeBoolean(bool v)
{
    Value r;
    r.kind = Boolean;
    r.boolean = v;
    return r;
}

Value Value::makeInteger(int64_t v)
{
    Value r;
    r.kind = Integer;
    r.integer = v;
    return r;
}

Value Value::makeReal(double v)
{
    Value r;
    r.kind = Real;
    r.real = v;
    return r;
}

Value Value::makeString(std::string utf8)
{
    Value r;
    r.kind = Utf8String;
    r.bytes = std::move(utf8);
    return r;
}

Value Value::makeOctets(std::string octets)
{
    Value r;
    r.kind = OctetString;
    r.bytes = std::move(octets);
    return r;
}

Value Value::makeNull()
{
    return Value();
}

Value Value::makeOid(ObjectIdentifier v)
{
    Value r;
    r.kind = RelativeOid;
    r.oid = std::move(v);
    return r;
}

void encodeTag(std::vector<uint8_t>& out, Tag tag, bool constructed)
{
    const uint8_t lead = uint8_t((uint8_t(tag.tagClass) << 6) | (constructed ? 0x20 : 0));
    // 31 itself needs the long form, because all five low bits set is the marker for it.
    if (tag.number < 31) {
        out.push_back(uint8_t(lead | tag.number));
        return;
    }
    out.push_back(uint8_t(lead | 0x1F));
    appendSubidentifier(out, tag.number);
}

void encodeLength(std::vector<uint8_t>& out, uint64_t length)
{
    if (length < 0x80) {
        out.push_back(uint8_t(length));
        return;
    }
    std::vector<uint8_t> bytes;
    appendUnsigned(bytes, length);
    // The long form gives the count of length octets first: 300 becomes 82 01 2C.
    out.push_back(uint8_t(0x80 | bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void encodeValueContents(std::vector<uint8_t>& out, const Value& v)
{
    switch (v.kind) {
    case Boolean:
        out.push_back(v.boolean ? 0xFF : 0x00);
        break;
    case Integer:
        appendSigned(out, v.integer);
        break;
    case Real:
        encodeReal(out, v.real);
        break;
    case RelativeOid:
        for (uint32_t item : v.oid.items())
            appendSubidentifier(out, item);
        break;
    case Null:
        break;
    default:  // strings and kept raw contents
        out.insert(out.end(), v.bytes.begin(), v.bytes.end());
        break;
    }
}

void encodeValue(std::vector<uint8_t>& out, const Value& v)
{
    std::vector<uint8_t> contents;
    encodeValueContents(contents, v);
    // The kind doubles as the tag number, so a value kept raw goes out under the type it came in
    // with.
    encodeTag(out, universalTag(v.kind), false);
    encodeLength(out, contents.size());
    out.insert(out.end(), contents.begin(), contents.end());
}

Value decodeValue(uint32_t type, const uint8_t* data, size_t size)
{
    Value v;
    v.kind = type;
    switch (type) {
    case Boolean:
        if (size != 1)
            fail("BOOLEAN must be one octet");
        v.boolean = data[0] != 0;
        break;
    case Integer: {
        if (size == 0 || size > 8)
            fail("INTEGER must be 1 to 8 octets");
        // The first octet supplies the sign, the rest are shifted in as unsigned to avoid shifting
        // a negative number: FF 7F gives -1, then -129.
        int64_t x = int8_t(data[0]);
        for (size_t i = 1; i < size; ++i)
            x = int64_t(uint64_t(x) << 8 | data[i]);
        v.integer = x;
        break;
    }
    case Real:
        v.real = decodeReal(data, size);
        break;
    case Null:
        if (size != 0)
            fail("NULL with contents");
        break;
    case RelativeOid: {
        std::vector<uint32_t> items;
        uint64_t item = 0;
        bool open = false;
        for (size_t i = 0; i < size; ++i) {
            item = item << 7 | (data[i] & 0x7F);
            // Checked after each octet, so item is below 2^32 before the next shift by 7 and
            // cannot overflow 64 bits.
            if (item > 0xFFFFFFFFu)
                fail("RELATIVE-OID sub-identifier too large");
            open = (data[i] & 0x80) != 0;
            if (!open) {
                items.push_back(uint32_t(item));
                item = 0;
            }
        }
        // The last octet still had its continuation bit set. Empty contents pass and give an empty
        // path.
        if (open)
            fail("RELATIVE-OID ends inside a sub-identifier");
        v.oid = ObjectIdentifier(std::move(items));
        break;
    }
    case EndOfContents:
    case Sequence:
    case Set:
        fail("universal type " + std::to_string(type) + " cannot be primitive");
        break;
    default:  // strings, and types kept raw
        v.bytes.assign(reinterpret_cast<const char*>(data), size);
        break;
    }
    return v;
}

}  // namespace ber
}  // namespace libember
