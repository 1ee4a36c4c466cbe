/*
 * Builds random inputs from protocol fragments and raw bytes, and runs each one through the shared
 * fuzz entry point. There is no check on single results: a crash, a hang or a sanitizer report is
 * what makes a run fail. The generator has a fixed seed, so the sequence of inputs repeats from
 * run to run.
 */
#include <chrono>
#include <cstring>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "httpd/httpdrequest.h"
#include "tests/httpd/httpdfuzzinput.h"

namespace {

// Fragments that steer random inputs into the parser's deeper paths.
const char* const kFragments[] = {
    "GET ", "POST ", "HEAD ", "OPTIONS ", "/", "*", "?", "%", "%2", "%zz", " HTTP/1.1", " HTTP/1.0",
    " HTTP/", "\r\n", "\n", "\r", " ", "\t", ":", "Content-length: ", "Transfer-encoding: chunked",
    "Transfer-encoding: identity", "Connection: keep-alive", "Connection: close", "Host: ", "0", "5",
    "ffffffff", "100000000", "-1", "\r\n\r\n", "http://h:1/p", ";ext=1", "\"", "\\",
};

std::vector<uint8_t> randomInput(std::mt19937& rng)
{
    std::vector<uint8_t> out;
    std::uniform_int_distribution<int> fragments(0, 24);
    int count = fragments(rng);
    for (int i = 0; i < count; ++i) {
        if (rng() % 3 == 0) {
            int n = static_cast<int>(rng() % 40);
            for (int j = 0; j < n; ++j)
                out.push_back(static_cast<uint8_t>(rng()));
        } else {
            const char* p = kFragments[rng() % (sizeof kFragments / sizeof kFragments[0])];
            out.insert(out.end(), p, p + std::strlen(p));
        }
    }
    // About one input in eight gets a run of up to 2999 equal letters, which can overflow the
    // parser's line buffer.
    if (rng() % 8 == 0)
        out.insert(out.end(), rng() % 3000, static_cast<uint8_t>('a' + rng() % 26));
    return out;
}

TEST(HttpdFuzz, RandomInputsNeverCrashLeakOrHang)
{
    // Short limits keep an input that leaves the parser waiting from using up the 20 seconds.
    HttpdRequest::setLineTimeoutsForTest(200, 200);
    std::mt19937 rng(20261215);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int runs = 0;
    for (; runs < 20000 && std::chrono::steady_clock::now() < deadline; ++runs) {
        std::vector<uint8_t> input = randomInput(rng);
        httpdFeedFuzzInput(input.data(), input.size());
    }
    HttpdRequest::setLineTimeoutsForTest(0, 0);
    // Guards against a pass that tested next to nothing because the deadline came first.
    EXPECT_GT(runs, 500);
}

} // namespace
