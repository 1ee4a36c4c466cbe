/*
 * Pins down the text helpers by literal input and output. Results that the helpers allocate pass
 * through own(), which copies and frees them, so a failing check does not leak. Cursor-based
 * helpers are called repeatedly on one string, where each check depends on the position the
 * previous call left. Many cases sit on an edge: cut escapes, paths that climb too high, buffers
 * that are too small.
 */
#include "httpd/httpdtext.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <string>

#include "httpd/httpdmemory.h"

namespace {

// Takes ownership of a new text and returns it as a string ("<null>" for null).
std::string own(char* text)
{
    // A null result stays distinct from an empty text, which the host tests rely on.
    std::string s = text ? text : "<null>";
    httpdFree(text);
    return s;
}

TEST(HttpdText, UrlEncodingAndDecoding)
{
    // The flag selects form style, where a space becomes a plus sign; without it a space is %20.
    EXPECT_EQ("a+b%26", own(httpdUrlEncode("a b&", true)));
    EXPECT_EQ("a%20b%26", own(httpdUrlEncode("a b&", false)));
    EXPECT_EQ("%C3%A9", own(httpdUrlEncode("\xc3\xa9", false)));
    // An escape cut short at the end is dropped together with its percent sign, and the text
    // before it is kept.
    EXPECT_EQ("", own(httpdUrlDecode("%4", false)));
    EXPECT_EQ("a b-", own(httpdUrlDecode("a+b%2d", true)));
    EXPECT_EQ("a+b", own(httpdUrlDecode("a+b", false)));
    EXPECT_EQ("ab", own(httpdUrlDecode("ab%", false)));
}

TEST(HttpdText, HtmlEscape)
{
    EXPECT_EQ("&lt;a href=&#39;x&#39;&gt;&amp;&quot;", own(httpdHtmlEscape("<a href='x'>&\"")));
}

TEST(HttpdText, ResolvePath)
{
    EXPECT_EQ("/base/a/c", own(httpdResolvePath("a/./b/../c", "/base")));
    // Climbing stops at the base: the surplus ".." is ignored, so no result here lies outside
    // "/base".
    EXPECT_EQ("/base/x", own(httpdResolvePath("../x", "/base")));
    EXPECT_EQ("/base/x", own(httpdResolvePath("x//", "/base/")));
    EXPECT_EQ("/base", own(httpdResolvePath("a/../..", "/base")));
}

TEST(HttpdText, PathsAndHosts)
{
    EXPECT_EQ("a/b", own(httpdJoinPath("a/", "b")));
    EXPECT_EQ("a/b", own(httpdJoinPath("a", "b")));
    EXPECT_TRUE(httpdIsPathPrefix("/sdp/x", "/sdp"));
    EXPECT_TRUE(httpdIsPathPrefix("/sdp", "/sdp"));
    // A prefix has to end at a slash or at the end of the path, so a longer name with the same
    // start does not match.
    EXPECT_FALSE(httpdIsPathPrefix("/sdpx", "/sdp"));
    EXPECT_EQ("h:1", own(httpdUrlHost("http://h:1/p")));
    EXPECT_EQ("h", own(httpdUrlHost("ftp://h")));
    // No host at all gives null, not an empty text.
    EXPECT_EQ("<null>", own(httpdUrlHost("http://")));
    EXPECT_STREQ("x/y", httpdSchemeRest("HTTPS://x/y"));
    EXPECT_EQ(nullptr, httpdSchemeRest("gopher://x"));
    char name[] = "File.TXT";
    EXPECT_STREQ("txt", httpdExtension(name));
}

TEST(HttpdText, WordsTokensAndCompare)
{
    char line[] = "  one two\tthree";
    char* cursor = line;
    EXPECT_STREQ("one", httpdNextWord(&cursor));
    EXPECT_STREQ("two", httpdNextWord(&cursor));
    EXPECT_STREQ("three", httpdNextWord(&cursor));
    // Past the last word the result is an empty string, never null, so callers can compare without
    // a check.
    EXPECT_STREQ("", httpdNextWord(&cursor));
    EXPECT_TRUE(httpdTokenMatch("foo, Close", "close"));
    // The whole token must match; the start of one is not enough.
    EXPECT_FALSE(httpdTokenMatch("keep", "keep-alive"));
    EXPECT_TRUE(httpdTokenMatch("(x)<keep-alive>", "keep-alive"));
    EXPECT_EQ(0, httpdCompareNoCase("AbC", "aBc"));
    EXPECT_LT(httpdCompareNoCase("abc", "abd"), 0);
    EXPECT_EQ(0, httpdCompareNoCaseN("abcX", "ABCY", 3));
    // Bytes compare as unsigned: 0xff is above 'a', though as a signed char it would be -1 and
    // sort below it.
    EXPECT_EQ(1, httpdCompare("\xff", "a"));
    EXPECT_TRUE(httpdIsBlank(" \t\r\n"));
    EXPECT_TRUE(httpdHasNonAlnum("ab-c"));
    EXPECT_FALSE(httpdHasNonAlnum("abc9"));
    char small[4];
    // Room for three characters and the terminator. The false result reports the cut, and the copy
    // is still terminated.
    EXPECT_FALSE(httpdCopyBounded(small, "abcdef", sizeof small));
    EXPECT_STREQ("abc", small);
    EXPECT_EQ("abc", own(httpdConcat("a", "b", "c", nullptr)));
}

TEST(HttpdText, ParameterTokens)
{
    // The value holds escaped quotes, which must neither end it nor keep their backslashes.
    const char* cursor = "; name=\"a \\\"q\\\"\"; size=12,";
    EXPECT_EQ("name", own(httpdNextToken(&cursor)));
    EXPECT_EQ("a \"q\"", own(httpdTokenValue(&cursor, ";,")));
    EXPECT_EQ("size", own(httpdNextToken(&cursor)));
    EXPECT_EQ("12", own(httpdTokenValue(&cursor, ";,")));
    char out[64];
    char* p = out;
    httpdQuoteToken(&p, "plain");
    EXPECT_STREQ("plain", out);
    // Set back to the start, because the helper works through the pointer it is given.
    p = out;
    httpdQuoteToken(&p, "a b;c");
    EXPECT_STREQ("\"a b\\;c\"", out);
}

TEST(HttpdText, FormatTimeIsEnglishUtc)
{
    char buffer[64];
    httpdFormatTime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S GMT", 0);
    EXPECT_STREQ("Thu, 01 Jan 1970 00:00:00 GMT", buffer);
    // 784111777 s is 9075 days and 31777 s, and the remainder is 8 h 49 min 37 s.
    httpdFormatTime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S GMT", 784111777);
    EXPECT_STREQ("Sun, 06 Nov 1994 08:49:37 GMT", buffer);
    char tiny[8];
    // Seven characters and the terminator fit, so the full "Thu, 01 Jan" is cut after the day.
    httpdFormatTime(tiny, sizeof tiny, "%a, %d %b", 0);
    EXPECT_STREQ("Thu, 01", tiny);
}

TEST(HttpdText, Ipv4)
{
    uint32_t a = httpdParseIPv4("192.168.1.20");
    // The parsed address is in network byte order: C0, A8, 01, 14 are 192, 168, 1, 20.
    EXPECT_EQ(htonl(0xC0A80114u), a);
    char text[16];
    httpdFormatIPv4(a, text);
    EXPECT_STREQ("192.168.1.20", text);
    // All bits set marks text that is no address.
    EXPECT_EQ(0xFFFFFFFFu, httpdParseIPv4("no address"));
}

TEST(HttpdText, ErrorMapping)
{
    // The same number means different things to the two mappings, so each row holds both results:
    // 28 is a full disk only as an errno value, 112 only as a Win32 code.
    struct Case {
        int in;
        HttpdResult win32, errnoResult;
    } cases[] = {
        {2, kHttpdFileNotFound, kHttpdFileNotFound},
        {5, kHttpdStopped, kHttpdIoError},
        {13, kHttpdIoError, kHttpdStopped},
        {22, kHttpdIoError, kHttpdInvalid},
        {24, kHttpdInvalid, kHttpdLimit},
        {28, kHttpdIoError, kHttpdDiskFull},
        {32, kHttpdIoError, kHttpdTimeout},
        {112, kHttpdDiskFull, kHttpdOtherError},
        {164, kHttpdLimit, kHttpdOtherError},
        {8, kHttpdNoMemory, kHttpdOtherError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.win32, httpdResultFromWin32(static_cast<unsigned long>(c.in)));
        EXPECT_EQ(c.errnoResult, httpdResultFromErrno(c.in));
    }
}

} // namespace
