/*
 * Checks the two ways a handler path is compared with a request path. Both return a pointer to the
 * rest of the path, or null when there is no match. They differ at the end of the prefix: for
 * "/sdpx" and "/sdp", prefixMatch() returns "x" while pathMatch() returns null.
 */
#include "httpd/httpdhandler.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(HttpdHandlerMatch, PrefixMatchDecodesAndNeedsNoBoundary)
{
    struct Case {
        const char* path;
        const char* prefix;
        const char* rest;  // null = no match
    } cases[] = {
        {"/x%2Dnmos/node", "/x-nmos", "/node"},
        {"/sdpx", "/sdp", "x"},
        {"/anything", "", "/anything"},
        {"/x-nm", "/x-nmos", nullptr},
        {"/x%2", "/x-", nullptr},
        {"/X-nmos", "/x-nmos", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " ~ " + c.prefix);
        const char* rest = HttpdHandler::prefixMatch(c.path, c.prefix);
        if (c.rest)
            EXPECT_STREQ(c.rest, rest);
        else
            EXPECT_EQ(nullptr, rest);
    }
}

TEST(HttpdHandlerMatch, PathMatchNeedsASegmentBoundary)
{
    // The root prefix keeps its slash in the rest, so the rest still begins a segment.
    EXPECT_STREQ("/a", HttpdHandler::pathMatch("/a", "/"));
    EXPECT_STREQ("", HttpdHandler::pathMatch("/sdp", "/sdp"));
    EXPECT_STREQ("/1", HttpdHandler::pathMatch("/sdp/1", "/sdp"));
    EXPECT_EQ(nullptr, HttpdHandler::pathMatch("/sdpx", "/sdp"));
}

} // namespace
