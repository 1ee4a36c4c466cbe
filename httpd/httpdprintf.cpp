#include "httpd/httpdprintf.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "httpd/httpdwritable.h"

namespace {

HttpdResult writeQuoted(HttpdWritable* sink, const char* text)
{
    if (!std::strpbrk(text, " \t\""))
        return *text ? sink->write(std::strlen(text), text) : kHttpdOk;
    HttpdResult r = sink->write(1, "\"");
    const char* run = text;
    for (const char* p = text; r == kHttpdOk; ++p) {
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
        if (*p == '\0')
            break;
        char number[16];
        switch (*p++) {
        case '%':
            r = sink->write(1, "%");
            break;
        case 'd': {
            int n = std::snprintf(number, sizeof number, "%d", va_arg(args, int));
            r = sink->write(static_cast<size_t>(n), number);
            break;
        }
        case 't': {
            int n = std::snprintf(number, sizeof number, "%u", va_arg(args, unsigned));
            r = sink->write(static_cast<size_t>(n), number);
            break;
        }
        case 'x': {
            int n = std::snprintf(number, sizeof number, "%x", va_arg(args, unsigned));
            r = sink->write(static_cast<size_t>(n), number);
            break;
        }
        case 's': {
            const char* text = va_arg(args, const char*);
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
