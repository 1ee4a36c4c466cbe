/*
 * Cuts, compares, builds, escapes and decodes NUL-terminated text, and adds the clock, date and
 * address formatting, table search and error mapping that go with it. No state is kept between
 * calls: a parsing position lives in a cursor that the caller passes back in. Functions that build
 * new text compute a worst-case size, allocate once and then write without bounds checks, so the
 * size formula and the writing loop must change together. Parameter lists are read by alternating
 * httpdNextToken and httpdTokenValue, and httpdQuoteToken writes the form that httpdTokenValue
 * reads back.
 */
#include "httpd/httpdtext.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "httpd/httpdmemory.h"

namespace {

const char* const kSchemes[] = {"http://", "https://", "mailto:", "ftp://", "file://"};

// Folds ASCII letters only, by range, so the result does not depend on the locale and negative
// char values pass through unchanged, which tolower would not accept.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Value 0 to 15 of a hex digit in either case, or -1 so that callers can tell a bad digit from
// '0'.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Byte of a "%xx" pair; characters that are no hex digit count as 0, as the
// decoder has always done.
unsigned char hexPair(char high, char low)
{
    int h = hexValue(high), l = hexValue(low);
    // The high digit fills the upper four bits: '4','1' gives 0x41, and 'G','1' gives 0x01 because
    // the bad digit becomes 0.
    return static_cast<unsigned char>(((h < 0 ? 0 : h) << 4) | (l < 0 ? 0 : l));
}

// `begin` need not be terminated at `length`, which lets callers copy a piece out of the middle of
// a text; the extra byte holds the terminator added here.
char* copyRange(const char* begin, size_t length)
{
    char* out = static_cast<char*>(httpdAlloc(length + 1));
    if (out) {
        std::memcpy(out, begin, length);
        out[length] = '\0';
    }
    return out;
}

} // namespace

bool httpdIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Walks the arguments twice, first to add up the lengths and then to copy. The list must end with
// a null pointer, since nothing else stops the walk; a null `first` yields an empty text.
char* httpdConcat(const char* first, ...)
{
    size_t total = 0;
    va_list args;
    va_start(args, first);
    for (const char* t = first; t; t = va_arg(args, const char*))
        total += std::strlen(t);
    va_end(args);
    char* out = static_cast<char*>(httpdAlloc(total + 1));
    if (!out)
        return nullptr;
    char* p = out;
    // The first walk used up the argument list, so it is restarted for the copying pass.
    va_start(args, first);
    for (const char* t = first; t; t = va_arg(args, const char*)) {
        size_t n = std::strlen(t);
        std::memcpy(p, t, n);
        p += n;
    }
    va_end(args);
    *p = '\0';
    return out;
}

char* httpdCopy(const char* text)
{
    return text ? copyRange(text, std::strlen(text)) : nullptr;
}

bool httpdCopyBounded(char* destination, const char* source, size_t size)
{
    // With no room even for a terminator nothing is written, and only an empty source counts as
    // fitting.
    if (size == 0)
        return *source == '\0';
    size_t n = std::strlen(source);
    // Strictly less, to leave a byte for the terminator: "abcd" with size 4 does not fit and is
    // cut to "abc".
    bool fits = n < size;
    if (!fits)
        n = size - 1;
    std::memcpy(destination, source, n);
    destination[n] = '\0';
    return fits;
}

// Writes into the caller's text. From "GET /a" it returns "GET" and leaves the cursor on "/a".
char* httpdNextWord(char** cursor)
{
    char* p = *cursor;
    while (httpdIsSpace(*p))
        ++p;
    char* word = p;
    while (*p && !httpdIsSpace(*p))
        ++p;
    // At the end of the text the cursor stays on the terminator, so further calls keep returning
    // an empty word instead of running past it.
    if (*p) {
        *p = '\0';
        ++p;
    }
    *cursor = p;
    return word;
}

const char* httpdSkipSpace(const char* text)
{
    while (httpdIsSpace(*text))
        ++text;
    return text;
}

const char* httpdSkipWord(const char* text)
{
    while (*text && !httpdIsSpace(*text))
        ++text;
    return text;
}

int httpdCompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        int d = static_cast<unsigned char>(lower(*a)) - static_cast<unsigned char>(lower(*b));
        // Equal characters that are both NUL end the loop with 0; if just one text ends, the
        // difference is already nonzero, so neither is read past its end.
        if (d != 0 || *a == '\0')
            return d;
    }
}

int httpdCompareNoCaseN(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i, ++a, ++b) {
        int d = static_cast<unsigned char>(lower(*a)) - static_cast<unsigned char>(lower(*b));
        if (d != 0 || *a == '\0')
            return d;
    }
    return 0;
}

int httpdCompare(const char* a, const char* b)
{
    int d = std::strcmp(a, b);
    // strcmp promises only the sign of its result, so it is reduced to exactly -1, 0 or 1.
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

bool httpdIsBlank(const char* text)
{
    return *httpdSkipSpace(text) == '\0';
}

const char* httpdStartsWithNoCase(const char* text, const char* prefix)
{
    size_t n = std::strlen(prefix);
    return httpdCompareNoCaseN(text, prefix, n) == 0 && std::strlen(text) >= n ? text + n : nullptr;
}

const char* httpdSchemeRest(const char* text)
{
    for (const char* scheme : kSchemes)
        if (const char* rest = httpdStartsWithNoCase(text, scheme))
            return rest;
    return nullptr;
}

char* httpdUrlHost(const char* url)
{
    const char* p = url;
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))
        ++p;
    if (std::strncmp(p, "://", 3) != 0 || p[3] == '\0')
        return nullptr;
    p += 3;
    const char* end = std::strchr(p, '/');
    return copyRange(p, end ? static_cast<size_t>(end - p) : std::strlen(p));
}

// The result points into `fileName`, which must be writable: "INDEX.HTM" becomes "INDEX.htm" and
// "htm" is returned. A name ending in a dot gives an empty text.
char* httpdExtension(char* fileName)
{
    char* dot = std::strrchr(fileName, '.');
    if (!dot)
        return nullptr;
    for (char* p = dot + 1; *p; ++p)
        *p = lower(*p);
    return dot + 1;
}

// Looks only at the end of `a`; a slash at the start of `b` is kept. An empty `a` gets a slash
// too, so "" and "x" give "/x".
char* httpdJoinPath(const char* a, const char* b)
{
    return httpdEndsWithSlash(a) ? httpdConcat(a, b, nullptr) : httpdConcat(a, "/", b, nullptr);
}

// Handles `relative` part by part, skipping empty parts and ".", and dropping the last added part
// for "..". With base "/www", "a/../b" grows to "/www/a", falls back to "/www" and ends as
// "/www/b". A trailing slash in `relative` is not kept.
char* httpdResolvePath(const char* relative, const char* base)
{
    size_t baseLength = std::strlen(base);
    // Each added part may bring a slash, and all but the first are paid for by a slash in
    // `relative`; the 2 covers that first one and the terminator.
    char* out = static_cast<char*>(httpdAlloc(baseLength + std::strlen(relative) + 2));
    if (!out)
        return nullptr;
    std::memcpy(out, base, baseLength + 1);
    size_t length = baseLength;
    const char* p = relative;
    while (*p) {
        const char* end = std::strchr(p, '/');
        size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (n == 2 && p[0] == '.' && p[1] == '.') {
            if (length > baseLength) {
                // The search starts after the base, so a slash inside the base is never found.
                // When the base ends in a slash, the first part has none of its own and the length
                // goes back to the base.
                char* slash = std::strrchr(out + baseLength, '/');
                length = slash ? static_cast<size_t>(slash - out) : baseLength;
                if (length < baseLength)
                    length = baseLength;
                // The text is terminated after each step because the next ".." searches it with
                // strrchr.
                out[length] = '\0';
            }
        } else if (n > 0 && !(n == 1 && p[0] == '.')) {
            if (length == 0 || out[length - 1] != '/')
                out[length++] = '/';
            std::memcpy(out + length, p, n);
            length += n;
            out[length] = '\0';
        }
        p += n;
        if (*p == '/')
            ++p;
    }
    return out;
}

bool httpdEndsWithSlash(const char* text)
{
    size_t n = std::strlen(text);
    return n > 0 && text[n - 1] == '/';
}

// The match must end at a part boundary: "/a" is a prefix of "/a" and "/a/b" but not of "/ab".
// text[n] is read only after n characters matched, so it lies within the text.
bool httpdIsPathPrefix(const char* text, const char* prefix)
{
    size_t n = std::strlen(prefix);
    return std::strncmp(text, prefix, n) == 0 && (text[n] == '/' || text[n] == '\0');
}

bool httpdHasNonAlnum(const char* text)
{
    for (; *text; ++text)
        if (!isAlnum(*text))
            return true;
    return false;
}

// The caller must check for the end of the text first: on the terminator this stores 0 and returns
// a position beyond it. A "+" is returned as it is.
const char* httpdDecodeChar(const char* text, unsigned char* out)
{
    if (*text != '%') {
        *out = static_cast<unsigned char>(*text);
        return text + 1;
    }
    if (text[1] == '\0' || text[2] == '\0')
        return nullptr;
    *out = hexPair(text[1], text[2]);
    return text + 3;
}

char* httpdUrlEncode(const char* text, bool plusForSpace)
{
    static const char kHex[] = "0123456789ABCDEF";
    // Each byte takes at most three characters, "%" and two digits. "a b" becomes "a+b" or
    // "a%20b", depending on `plusForSpace`.
    char* out = static_cast<char*>(httpdAlloc(std::strlen(text) * 3 + 1));
    if (!out)
        return nullptr;
    char* p = out;
    for (; *text; ++text) {
        // Unsigned, so that bytes above 0x7F give table indexes from 0 to 15 rather than negative
        // ones.
        unsigned char c = static_cast<unsigned char>(*text);
        if (isAlnum(*text)) {
            *p++ = *text;
        } else if (c == ' ' && plusForSpace) {
            *p++ = '+';
        } else {
            *p++ = '%';
            *p++ = kHex[c >> 4];
            *p++ = kHex[c & 15];
        }
    }
    *p++ = '\0';
    // The terminator has already been counted in p - out, so the size passed on includes it.
    return static_cast<char*>(httpdShrinkOrFree(out, static_cast<size_t>(p - out)));
}

// Decoding never lengthens the text, so its own length is enough room. A "%" without two
// characters after it ends the result there: "ab%4" gives "ab".
char* httpdUrlDecode(const char* text, bool plusToSpace)
{
    char* out = static_cast<char*>(httpdAlloc(std::strlen(text) + 1));
    if (!out)
        return nullptr;
    char* p = out;
    while (*text) {
        if (*text == '+' && plusToSpace) {
            *p++ = ' ';
            ++text;
        } else if (*text == '%') {
            if (text[1] == '\0' || text[2] == '\0')
                break;
            *p++ = static_cast<char>(hexPair(text[1], text[2]));
            text += 3;
        } else {
            *p++ = *text++;
        }
    }
    *p++ = '\0';
    return static_cast<char*>(httpdShrinkOrFree(out, static_cast<size_t>(p - out)));
}

char* httpdHtmlEscape(const char* text)
{
    // The longest replacement, "&quot;", has six characters.
    char* out = static_cast<char*>(httpdAlloc(std::strlen(text) * 6 + 1));
    if (!out)
        return nullptr;
    char* p = out;
    for (; *text; ++text) {
        const char* entity = nullptr;
        switch (*text) {
        case '"': entity = "&quot;"; break;
        case '&': entity = "&amp;"; break;
        case '\'': entity = "&#39;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        default: break;
        }
        if (entity) {
            size_t n = std::strlen(entity);
            std::memcpy(p, entity, n);
            p += n;
        } else {
            *p++ = *text;
        }
    }
    *p++ = '\0';
    return static_cast<char*>(httpdShrinkOrFree(out, static_cast<size_t>(p - out)));
}

// Uses steady_clock so that setting the system time does not move deadlines; the values are good
// for differences, not as calendar dates.
int64_t httpdNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Understands only the conversions in the switch below; others are copied through with their
// percent sign. Output that does not fit is cut silently but still terminated.
void httpdFormatTime(char* buffer, size_t size, const char* format, time_t time)
{
    // strftime would follow the process locale; HTTP dates are always English.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (size == 0)
        return;
    struct tm tm;
    if (!gmtime_r(&time, &tm))
        std::memset(&tm, 0, sizeof tm);
    size_t length = 0;
    auto append = [&](const char* text, size_t n) {
        // Stops one byte short of `size`, which keeps room for the terminator written at the end.
        for (size_t i = 0; i < n && length + 1 < size; ++i)
            buffer[length++] = text[i];
    };
    for (const char* p = format; *p; ++p) {
        // A percent sign that ends the format is copied as text, so the step to the conversion
        // letter never passes the terminator.
        if (*p != '%' || p[1] == '\0') {
            append(p, 1);
            continue;
        }
        char field[16];
        int n = 0;
        switch (*++p) {
        // The double remainder keeps the index within the name table even for a negative value: -1
        // becomes 6.
        case 'a': n = std::snprintf(field, sizeof field, "%s", kDays[(tm.tm_wday % 7 + 7) % 7]); break;
        case 'b': n = std::snprintf(field, sizeof field, "%s", kMonths[(tm.tm_mon % 12 + 12) % 12]); break;
        case 'd': n = std::snprintf(field, sizeof field, "%02d", tm.tm_mday); break;
        case 'Y': n = std::snprintf(field, sizeof field, "%04d", tm.tm_year + 1900); break;
        case 'H': n = std::snprintf(field, sizeof field, "%02d", tm.tm_hour); break;
        case 'M': n = std::snprintf(field, sizeof field, "%02d", tm.tm_min); break;
        case 'S': n = std::snprintf(field, sizeof field, "%02d", tm.tm_sec); break;
        case 'm': n = std::snprintf(field, sizeof field, "%02d", tm.tm_mon + 1); break;
        case '%': n = std::snprintf(field, sizeof field, "%%"); break;
        default: n = std::snprintf(field, sizeof field, "%%%c", *p); break;
        }
        append(field, n > 0 ? static_cast<size_t>(n) : 0);
    }
    buffer[length] = '\0';
}

bool httpdIsTokenSeparator(char c)
{
    // strchr also finds the terminator of its list, so NUL has to be excluded or it would count as
    // a separator.
    return c != '\0' && std::strchr(" \t()<>@,;:\\\"[]?={}", c) != nullptr;
}

bool httpdTokenMatch(const char* list, const char* keyword)
{
    size_t keywordLength = std::strlen(keyword);
    const char* p = list;
    while (*p) {
        while (*p && httpdIsTokenSeparator(*p))
            ++p;
        const char* start = p;
        while (*p && !httpdIsTokenSeparator(*p))
            ++p;
        size_t n = static_cast<size_t>(p - start);
        // The lengths must agree as well, so "close" does not match the token "closed". "-" is no
        // separator, which makes "keep-alive" a single token.
        if (n > 0 && n == keywordLength && httpdCompareNoCaseN(start, keyword, n) == 0)
            return true;
    }
    return false;
}

char* httpdNextToken(const char** cursor)
{
    const char* p = *cursor;
    // "=" is not skipped: a cursor resting on it yields null without moving past it, and
    // httpdTokenValue is what consumes it.
    while (*p && (httpdIsTokenSeparator(*p) && *p != '='))
        ++p;
    const char* start = p;
    // Control characters end a token as well; the unsigned cast keeps bytes above 0x7F from
    // looking like them.
    while (*p && !httpdIsTokenSeparator(*p) && static_cast<unsigned char>(*p) >= 0x20 && *p != 0x7f)
        ++p;
    *cursor = p;
    if (p == start)
        return nullptr;
    return copyRange(start, static_cast<size_t>(p - start));
}

char* httpdTokenValue(const char** cursor, const char* stopCharacters)
{
    const char* p = *cursor;
    while (*p == ' ' || *p == '\t')
        ++p;
    // Without an "=" the cursor is left where it was, so the caller can go on with the next token
    // of a parameter that has no value.
    if (*p != '=')
        return nullptr;
    ++p;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '"') {
        ++p;
        // Dropping the quotes and backslashes only shortens the value, so the rest of the text is
        // a sufficient bound.
        char* out = static_cast<char*>(httpdAlloc(std::strlen(p) + 1));
        if (!out)
            return nullptr;
        char* o = out;
        while (*p && *p != '"') {
            // A backslash is dropped and the character after it taken literally, even a quote:
            // a\"b yields a"b. As the last character of the text it stands for itself. A missing
            // closing quote ends the value at the end of the text.
            if (*p == '\\' && p[1])
                ++p;
            *o++ = *p++;
        }
        if (*p == '"')
            ++p;
        *o = '\0';
        *cursor = p;
        return out;
    }
    const char* start = p;
    while (*p && !httpdIsSpace(*p) && !(stopCharacters && std::strchr(stopCharacters, *p)))
        ++p;
    *cursor = p;
    return copyRange(start, static_cast<size_t>(p - start));
}

void httpdQuoteToken(char** out, const char* text)
{
    char* o = *out;
    // An empty text is quoted too, since an empty token could not be read back as one.
    bool plain = *text != '\0';
    for (const char* p = text; *p && plain; ++p)
        plain = !httpdIsTokenSeparator(*p);
    if (plain) {
        size_t n = std::strlen(text);
        std::memcpy(o, text, n);
        o += n;
    } else {
        *o++ = '"';
        for (const char* p = text; *p; ++p) {
            // Quote and backslash are among the separators and so get escaped, which
            // httpdTokenValue undoes. Blanks need no escape inside quotes: a b is written as "a
            // b".
            if (httpdIsTokenSeparator(*p) && *p != ' ' && *p != '\t')
                *o++ = '\\';
            *o++ = *p;
        }
        *o++ = '"';
    }
    *o = '\0';
    *out = o;
}

// `compare` receives the address of the key field inside the entry, not what the field points to;
// a field holding a pointer therefore arrives as a pointer to that pointer. The table must be
// sorted in the order `compare` defines.
const void* httpdFindEntry(const void* table, size_t count, size_t entrySize, size_t keyOffset,
                           const void* key, int (*compare)(const void*, const void*))
{
    const char* base = static_cast<const char*>(table);
    size_t low = 0, high = count;
    // The key can only lie in [low, high). Each step shrinks that range, and an empty table ends
    // at once with null.
    while (low < high) {
        size_t mid = low + (high - low) / 2;
        const char* entry = base + mid * entrySize;
        int d = compare(key, entry + keyOffset);
        if (d == 0)
            return entry;
        if (d < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return nullptr;
}

// Same search as httpdFindEntry, but `compare` gets the stored key pointer itself. An entry whose
// value is null cannot be told from an absent key.
const void* httpdLookup(const HttpdKeyValue* table, size_t count, const void* key,
                        int (*compare)(const void*, const void*))
{
    size_t low = 0, high = count;
    while (low < high) {
        size_t mid = low + (high - low) / 2;
        int d = compare(key, table[mid].key);
        if (d == 0)
            return table[mid].value;
        if (d < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return nullptr;
}

bool httpdContainsChar(const char* text, char character)
{
    return character != '\0' && std::strchr(text, character) != nullptr;
}

void httpdBufferInit(HttpdTextBuffer* buffer, char* storage, size_t capacity)
{
    buffer->data = storage;
    buffer->capacity = capacity;
    buffer->length = 0;
    // Null storage or zero capacity is accepted and leaves nothing to write to.
    if (storage && capacity)
        storage[0] = '\0';
}

void httpdFormatIPv4(uint32_t networkOrderAddress, char* buffer)
{
    // Network order puts the first number at the lowest address, so reading the bytes in memory
    // order works on either byte order.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&networkOrderAddress);
    std::snprintf(buffer, 16, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

uint32_t httpdParseIPv4(const char* text)
{
    struct in_addr address;
    if (inet_pton(AF_INET, text, &address) != 1)
        return 0xFFFFFFFFu;
    return address.s_addr;
}

// Codes not listed become kHttpdIoError here, while httpdResultFromErrno gives kHttpdOtherError
// for them. The same number can mean different results in the two tables, so an error must go to
// the function of its own kind.
HttpdResult httpdResultFromWin32(unsigned long error)
{
    switch (error) {
    case 2: case 18: return kHttpdFileNotFound;
    case 5: case 12: case 19: return kHttpdStopped;
    case 8: case 14: return kHttpdNoMemory;
    case 16: case 17: case 24: case 50: case 87: case 120: case 160: case 206: return kHttpdInvalid;
    case 39: case 112: return kHttpdDiskFull;
    case 89: case 164: return kHttpdLimit;
    default: return kHttpdIoError;
    }
}

HttpdResult httpdResultFromErrno(int error)
{
    switch (error) {
    case 2: return kHttpdFileNotFound;
    case 5: return kHttpdIoError;
    case 13: return kHttpdStopped;
    case 22: return kHttpdInvalid;
    case 23: case 24: return kHttpdLimit;
    case 27: case 28: return kHttpdDiskFull;
    case 32: return kHttpdTimeout;
    default: return kHttpdOtherError;
    }
}
