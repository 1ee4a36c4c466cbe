/*
 * Gives byte-wise string helpers that test explicit ASCII ranges and share no state. The two
 * unsigned parsers run one common routine and differ only in the maximum they pass, which sets
 * both the overflow limit and the width in which a minus wraps. The helpers that edit in place
 * return the same string they were given, so calls can be chained. The UTF-8 decoder builds its
 * result aside and hands it over only when the whole input is valid.
 */
#include "vyxbase/vyxstringutils.h"

#include <charconv>
#include <limits>

namespace {

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Letters count from 10 in either case, so 'f' is 15 and 'z' is 35. The 99 for other bytes is
// above the largest base, 36, so the digit loop stops there.
int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// strtoul's rules over a chosen width, byte by byte so that neither the
// locale nor the 64-bit unsigned long of this platform changes the result.
uint64_t parseUnsigned(const std::string& text, size_t* end, int base, uint64_t max)
{
    // Set before the checks, so each early return reports that nothing was used.
    if (end)
        *end = 0;
    if (base != 0 && (base < 2 || base > 36))
        return 0;
    const size_t size = text.size();
    size_t i = 0;
    while (i < size && isAsciiSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // "0x" counts as a prefix only when a hex digit follows; otherwise the
    // "0" alone is the number.
    const bool hexPrefix = i + 2 < size && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
                           digitValue(text[i + 2]) < 16;
    // In base 0, "0x1F" moves to the '1' and gives 31, while "0xg" stays on the '0', becomes octal
    // and gives 0 with *end at 1.
    if ((base == 16 || base == 0) && hexPrefix) {
        i += 2;
        base = 16;
    } else if (base == 0) {
        // The leading 0 is not skipped: it is a digit itself, and a lone "0" must count as a
        // number read.
        base = (i < size && text[i] == '0') ? 8 : 10;
    }
    const size_t first = i;
    uint64_t value = 0;
    bool overflow = false;
    const uint64_t b = static_cast<uint64_t>(base);
    while (i < size) {
        const int d = digitValue(text[i]);
        if (d >= base)
            break;
        // Tested before multiplying, since the product itself could wrap. With the 32-bit maximum
        // and 429496729 read so far, a 5 still fits and a 6 overflows. The loop goes on after an
        // overflow so that *end passes the whole number.
        if (value > (max - static_cast<uint64_t>(d)) / b)
            overflow = true;
        else
            value = value * b + static_cast<uint64_t>(d);
        ++i;
    }
    // Spaces or a sign without a digit leave *end at 0.
    if (i == first)
        return 0;
    if (end)
        *end = i;
    if (overflow)
        return max;
    // Two's complement cut to the width: "-1" gives 4294967295 with the 32-bit maximum.
    return negative ? (~value + 1) & max : value;
}

}  // namespace

bool VYXIsAlphaNumeric(const std::string& text)
{
    for (char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!ok)
            return false;
    }
    return true;
}

bool VYXIsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

std::string VYXJoinStrings(const std::vector<std::string>& list, const std::string& delimiter)
{
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i)
            out += delimiter;
        out += list[i];
    }
    return out;
}

std::string VYXJoinStringSet(const std::set<std::string>& set, const std::string& delimiter)
{
    std::string out;
    bool first = true;
    for (const std::string& item : set) {
        if (!first)
            out += delimiter;
        out += item;
        first = false;
    }
    return out;
}

std::vector<std::string> VYXSplitString(const std::string& text, const std::string& delimiter)
{
    // An empty delimiter is found at once and would never move start on, so the loop would not
    // end.
    if (delimiter.empty())
        return {text};
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t found = text.find(delimiter, start);
        if (found == std::string::npos)
            break;
        pieces.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
    // The rest after the last delimiter, empty when the text ends with one: "a,b," gives three
    // pieces.
    pieces.push_back(text.substr(start));
    return pieces;
}

std::vector<std::string> VYXSplitByChar(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    VYXSplitByChar(text, delimiter, pieces);
    return pieces;
}

void VYXSplitByChar(const std::string& text, char delimiter, std::vector<std::string>& list)
{
    // Earlier contents of the caller's list are dropped, also when the text is empty.
    list.clear();
    if (text.empty())
        return;
    size_t start = 0;
    for (;;) {
        const size_t found = text.find(delimiter, start);
        if (found == std::string::npos)
            break;
        list.push_back(text.substr(start, found - start));
        start = found + 1;
    }
    list.push_back(text.substr(start));
}

std::string& VYXToLower(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string& VYXToUpper(std::string& text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string& VYXReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement)
{
    if (pattern.empty())
        return text;
    size_t position = 0;
    while ((position = text.find(pattern, position)) != std::string::npos) {
        text.replace(position, pattern.size(), replacement);
        // Going on behind the inserted text lets "a" be replaced by "aa" without matching its own
        // output for ever.
        position += replacement.size();
    }
    return text;
}

std::string& VYXStripChars(std::string& text, const std::string& chars)
{
    if (chars.empty())
        return text;
    const size_t first = text.find_first_not_of(chars);
    if (first == std::string::npos) {
        text.clear();
        return text;
    }
    // At least one byte is kept at this point, so last is not below first.
    const size_t last = text.find_last_not_of(chars);
    text = text.substr(first, last - first + 1);
    return text;
}

char* VYXSafeStrncpy(char* dest, const char* source, size_t count, size_t destSize)
{
    // The zero test must come before destSize - 1, which would wrap. A size too large for a signed
    // 32-bit length is refused and dest stays as it was.
    if (!dest || destSize == 0 || destSize - 1 > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return dest;
    // One byte stays free for the terminator: destSize 4 and count 10 give n = 3, so "abcdef"
    // becomes "abc".
    const size_t n = count < destSize - 1 ? count : destSize - 1;
    size_t i = 0;
    // A null source copies nothing, and the padding below then fills dest with NULs.
    if (source)
        for (; i < n && source[i] != '\0'; ++i)
            dest[i] = source[i];
    for (; i < n; ++i)
        dest[i] = '\0';
    dest[n] = '\0';
    return dest;
}

uint32_t VYXStringToUInt32(const std::string& text, size_t* end, int base)
{
    return static_cast<uint32_t>(parseUnsigned(text, end, base, std::numeric_limits<uint32_t>::max()));
}

uint64_t VYXStringToUInt64(const std::string& text, size_t* end, int base)
{
    return parseUnsigned(text, end, base, std::numeric_limits<uint64_t>::max());
}

std::string VYXIntToString(int32_t value)
{
    // The longest value, "-2147483648", takes 11 characters, so the conversion cannot run out of
    // room.
    char buffer[16];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

std::string VYXDoubleToString(double value)
{
    // to_chars ignores the locale (Qt programs set the user's one).
    char buffer[400];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (r.ec != std::errc())
        return std::string();
    return std::string(buffer, r.ptr);
}

bool VYXUtf8ToWide(const std::string& text, std::wstring& wide)
{
    wide.clear();
    std::wstring out;
    out.reserve(text.size());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0;
        size_t extra = 0;
        // Smallest code point that needs this many bytes; a lower result is an overlong form.
        uint32_t min = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            cp = lead & 0x1F;
            extra = 1;
            min = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            cp = lead & 0x0F;
            extra = 2;
            min = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            cp = lead & 0x07;
            extra = 3;
            min = 0x10000;
        } else {
            return false;  // continuation byte, C0/C1 overlong lead or F5..FF
        }
        // i is below size, so the subtraction cannot wrap. The test keeps text[i + k] inside the
        // text.
        if (extra > size - i - 1)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // The lead byte alone does not settle this: E0 80 80 decodes to 0, below 0x800, and F4 90
        // 80 80 to 0x110000.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        out.push_back(static_cast<wchar_t>(cp));
        i += extra + 1;
    }
    wide.swap(out);
    return true;
}
