/*
 * Checks the formatter's own set of conversions, which differs from the C library's, and how it
 * reacts when its target refuses a write. Output goes to a string sink that counts writes and can
 * fail at a chosen one.
 */
#include "httpd/httpdprintf.h"

#include <gtest/gtest.h>
#include <string>

#include "httpd/httpdwritable.h"

namespace {

class StringSink : public HttpdWritable {
public:
    HttpdResult write(size_t length, const void* data) override
    {
        ++writes;
        // A failAt of 0 means no failure. A refused write is counted but adds no text.
        if (failAt && writes == failAt)
            return kHttpdIoError;
        text.append(static_cast<const char*>(data), length);
        return kHttpdOk;
    }
    std::string text;
    int writes = 0;
    int failAt = 0;
};

TEST(HttpdPrintf, Conversions)
{
    struct Case {
        const char* name;
        std::string got;
        const char* want;
    };
    // Each call formats into a new sink, so no case sees another's text.
    auto fmt = [](auto... args) {
        StringSink s;
        EXPECT_EQ(kHttpdOk, httpdPrintf(&s, args...));
        return s.text;
    };
    // Here %t is unsigned decimal, %f repeats a character a given number of times, and %q adds
    // quotes and escapes only when the text needs them.
    const Case cases[] = {
        {"decimal", fmt("%d|%d", -12, 2147483647), "-12|2147483647"},
        {"unsigned", fmt("%t", 4294967295u), "4294967295"},
        {"decimal_edges", fmt("%d|%d|%d", 0, -2147483647 - 1, 7), "0|-2147483648|7"},
        {"unsigned_zero", fmt("%t", 0u), "0"},
        {"hex_lowercase", fmt("%x", 0x3b8u), "3b8"},
        {"hex_edges", fmt("%x|%x", 0u, 0xffffffffu), "0|ffffffff"},
        {"text_and_empty", fmt("[%s][%s]", "ab", ""), "[ab][]"},
        {"percent", fmt("100%%"), "100%"},
        {"quote_plain", fmt("%q", "ab"), "ab"},
        {"quote_space", fmt("%q", "a b"), "\"a b\""},
        {"quote_escapes", fmt("%q", "a\"b\\c d"), "\"a\\\"b\\\\c d\""},
        {"repeat", fmt("%f", 3u, '-'), "---"},
        {"repeat_zero", fmt("<%f>", 0u, '-'), "<>"},
        {"unknown_takes_no_argument", fmt("%z%s", "x"), "x"},
        {"trailing_percent", fmt("end%"), "end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, c.got);
    }
}

TEST(HttpdPrintf, StopsAtTheFirstFailedWrite)
{
    StringSink s;
    s.failAt = 2;
    EXPECT_EQ(kHttpdIoError, httpdPrintf(&s, "a%sb%d", "X", 5));
    EXPECT_EQ("a", s.text);
    // "a" is the first write and "X" the refused second; "b" and the number are not attempted.
    EXPECT_EQ(2, s.writes);
}

} // namespace
