/*
 * Formats straight into a sink, without building the whole text in memory first. httpdPrintf()
 * alternates between writing the plain run up to the next percent sign and handling one
 * conversion, and stops at the first failed write. One call can therefore make many small writes,
 * and on failure the earlier ones have already gone out.
 */
#include "httpd/httpdprintf.h"

#include <cstdarg>
#include <cstring>

#include "httpd/httpdwritable.h"

namespace {

HttpdResult writeQuoted(HttpdWritable* sink, const char* text)
{
    // A backslash alone does not cause quoting, so such text goes out unchanged; empty text writes
    // nothing, not even quotes.
    if (!std::strpbrk(text, " \t\""))
        return *text ? sink->write(std::strlen(text), text) : kHttpdOk;
    HttpdResult r = sink->write(1, "\"");
    const char* run = text;
    for (const char* p = text; r == kHttpdOk; ++p) {
        // Ordinary characters gather into a run that is written in one piece before each escape or
        // the end. The text a "b becomes "a \"b", quotes included.
        if (*p != '\0' && *p != '"' && *p != '\\')
            continue;
        if (p > run)
            r = sink->write(static_cast<size_t>(p - run), run);
        if (r != kHttpdOk || *p == '\0')
            break;
        const char escaped[2] = {'\\', *p};
        r = sink->write(2, escaped);
        run = p + 1;
    }
    return r == kHttpdOk ? sink->write(1, "\"") : r;
}

// Digits of `value` in `base` (10 or 16, lower case) at the end of `end`;
// returns where they begin. snprintf cost more than the rest of a status line.
char* formatUnsigned(char* end, unsigned value, unsigned base)
{
    static const char kDigits[] = "0123456789abcdef";
    // The loop runs at least once so that 0 gives "0". Digits come out lowest first, hence the
    // backward filling: 255 in base 16 yields "ff".
    do {
        *--end = kDigits[value % base];
        value /= base;
    } while (value != 0);
    return end;
}

HttpdResult writeNumber(HttpdWritable* sink, unsigned magnitude, bool negative, unsigned base)
{
    // Enough for a 32-bit value: ten decimal digits and a sign.
    char number[16];
    char* end = number + sizeof number;
    char* start = formatUnsigned(end, magnitude, base);
    if (negative)
        *--start = '-';
    return sink->write(static_cast<size_t>(end - start), start);
}

} // namespace

HttpdResult httpdPrintf(HttpdWritable* sink, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    HttpdResult r = kHttpdOk;
    const char* p = format;
    while (*p && r == kHttpdOk) {
        const char* percent = std::strchr(p, '%');
        size_t plain = percent ? static_cast<size_t>(percent - p) : std::strlen(p);
        if (plain)
            r = sink->write(plain, p);
        if (!percent || r != kHttpdOk)
            break;
        p = percent + 1;
        // A lone percent sign at the end of the format is dropped.
        if (*p == '\0')
            break;
        switch (*p++) {
        case '%':
            r = sink->write(1, "%");
            break;
        case 'd': {
            // Each conversion takes its arguments by exact type, so a 64-bit value must be cast by
            // the caller.
            int value = va_arg(args, int);
            // In unsigned arithmetic so that INT_MIN has a magnitude too.
            unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
            r = writeNumber(sink, magnitude, value < 0, 10);
            break;
        }
        case 't':
            r = writeNumber(sink, va_arg(args, unsigned), false, 10);
            break;
        case 'x':
            r = writeNumber(sink, va_arg(args, unsigned), false, 16);
            break;
        case 's': {
            const char* text = va_arg(args, const char*);
            // A null or empty text writes nothing.
            if (text && *text)
                r = sink->write(std::strlen(text), text);
            break;
        }
        case 'q': {
            const char* text = va_arg(args, const char*);
            r = writeQuoted(sink, text ? text : "");
            break;
        }
        case 'f': {
            unsigned count = va_arg(args, unsigned);
            // A char passed through the ellipsis arrives as int. The count must be taken first, as
            // the arguments are read in order; a count of 0 writes nothing.
            char c = static_cast<char>(va_arg(args, int));
            for (unsigned i = 0; i < count && r == kHttpdOk; ++i)
                r = sink->write(1, &c);
            break;
        }
        default:
            break;  // unknown conversion: nothing, no argument taken
        }
    }
    va_end(args);
    return r;
}
