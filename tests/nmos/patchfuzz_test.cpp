/*
 * Feeds random request inputs to one PatchFuzzNode and fails on the first that breaks its rules,
 * which feed() reports as a non-empty string. Inputs are mostly glued from JSON and SDP fragments,
 * with some raw bytes mixed in. The node lives through the whole run, so staged state from one
 * input carries over to the next and a failure can depend on the inputs before it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/nmos/patchfuzznode.h"

namespace {

// Pieces of IS-05 bodies and SDP files that steer random inputs past the
// first checks into the staging and the SDP readers.
const char* const kFragments[] = {
    "{", "}", "[", "]", ",", ":", "\"", "\\", "\\u00", "\\ud800", "null", "true", "false", "0", "1", "-1",
    "5004", "65535", "65536", "1.5", "1e3", "\"auto\"", "\"239.1.2.3\"", "\"10.0.0.1\"", "\"fe80::1\"",
    "\"999.1.1.1\"", "\"master_enable\":", "\"sender_id\":", "\"receiver_id\":", "\"activation\":",
    "\"mode\":", "\"activate_immediate\"", "\"activate_scheduled_relative\"", "\"activate_scheduled_absolute\"",
    "\"requested_time\":", "\"5:0\"", "\"1:1000000000\"", "\"transport_params\":", "\"transport_file\":",
    "\"data\":", "\"type\":", "\"application/sdp\"", "\"source_ip\":", "\"destination_ip\":",
    "\"multicast_ip\":", "\"interface_ip\":", "\"source_port\":", "\"destination_port\":", "\"rtp_enabled\":",
    "\"fec_enabled\":", "\"ext_a\":", "\"id\":", "\"params\":", "\"{s0}\"", "\"{s1}\"", "\"{r0}\"", "\"{r1}\"",
    "v=0\n", "o=- 1 1 IN IP4 10.0.0.5\n", "c=IN IP4 239.0.0.1/64\n", "c=IN IP6 ff02::1\n", "m=video 5004 RTP/AVP 96\n",
    "m=audio 70000 RTP/AVP 97\n", "m=video -1 RTP/AVP 96\n", "a=group:DUP 1 2\n", "a=group:MULTI-2SI 1 2 3 4\n",
    "a=source-filter: incl IN IP4 239.0.0.1 10.0.0.5\n", "\r\n", " ", "\xff", "\xc0\xaf",
};

// The first two bytes are the request kind and the target pick that feed() reads; up to 39 pieces
// of body follow, so a body may also be empty.
std::vector<uint8_t> randomInput(std::mt19937& rng)
{
    std::vector<uint8_t> out{uint8_t(rng()), uint8_t(rng())};
    const int count = int(rng() % 40);
    for (int i = 0; i < count; ++i) {
        // About one piece in ten is a raw byte, which can cut into a token or break the UTF-8.
        if (rng() % 10 == 0) {
            out.push_back(uint8_t(rng()));
            continue;
        }
        const char* p = kFragments[rng() % (sizeof kFragments / sizeof kFragments[0])];
        out.insert(out.end(), p, p + std::strlen(p));
    }
    return out;
}

TEST(PatchFuzz, RefusedPatchesChangeNoStagedGetAndReachNoCard)
{
    PatchFuzzNode node;
    // The fixed seed gives the same sequence of inputs on every run; only how far it gets depends
    // on the machine's speed.
    std::mt19937 rng(20261216);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int runs = 0;
    for (; runs < 20000 && std::chrono::steady_clock::now() < deadline; ++runs) {
        const std::vector<uint8_t> input = randomInput(rng);
        const std::string broken = node.feed(input.data(), input.size());
        ASSERT_EQ(std::string(), broken) << std::string(input.begin(), input.end());
    }
    // A run that hits the 20 s deadline after only a few inputs would otherwise pass having tested
    // next to nothing.
    EXPECT_GT(runs, 500);
}

}  // namespace
