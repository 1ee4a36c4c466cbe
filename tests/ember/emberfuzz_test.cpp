// Bounded random input over the S101 decoder, the BER reader and a live
// connection: nothing may crash or read out of bounds (run under the address
// sanitizer), and the provider answers correctly afterwards.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "ember/s101decoder.h"
#include "ember/s101encoder.h"
#include "ember/tcpserver.h"
#include "nmos/nmos.h"
#include "tests/ember/emberfuzzinput.h"
#include "tests/ember/support/embernode.h"
#include "tests/nmos/support/fakehw.h"

using glowtext::getDirectory;
using glowtext::Request;
using glowtext::writeInteger;
using glowtext::writeString;

namespace {

// Valid requests to start from, so that damaged input still gets past the outer layers of the
// reader before it goes wrong.
const std::vector<Request> kSeeds = {
    getDirectory({}, false),
    getDirectory({1}, false),
    getDirectory({1, 7, 9}, true),
    getDirectory({1, 7, 9, 10}, false),
    getDirectory({1, 8}, true),
    writeString({1, 8, 9, 10, 12}, "v=0\n", true),
    writeString({1, 7, 9, 11, 16}, "v=0\n", false),
    writeInteger({1, 7, 9, 10, 12}, 3, true),
};

// Pairs of seed requests, encoded once.
const std::vector<std::vector<uint8_t>>& seedPayloads()
{
    // Built on the first call and kept, since thousands of inputs draw from it. The 8 seeds give
    // 64 payloads, with both orders of a pair and each seed next to itself.
    static const std::vector<std::vector<uint8_t>> payloads = [] {
        std::vector<std::vector<uint8_t>> out;
        for (const Request& a : kSeeds) {
            for (const Request& b : kSeeds)
                out.push_back(glowtext::encode({a, b}));
        }
        return out;
    }();
    return payloads;
}

// A seed payload with a few bytes changed, inserted or removed, or plain noise.
std::vector<uint8_t> mutated(std::mt19937& rng)
{
    std::uniform_int_distribution<int> byte(0, 255);
    // About one input in eight is pure noise of 0 to 199 bytes, so callers must cope with an empty
    // vector.
    if (rng() % 8 == 0) {
        std::vector<uint8_t> noise(rng() % 200);
        for (auto& b : noise)
            b = uint8_t(byte(rng));
        return noise;
    }
    std::vector<uint8_t> v = seedPayloads()[rng() % seedPayloads().size()];
    const int edits = 1 + int(rng() % 4);
    // An erase can empty the vector, and the modulo below would then divide by zero, so the loop
    // stops early. The position is drawn anew each time because inserts and erases change the
    // size.
    for (int i = 0; i < edits && !v.empty(); ++i) {
        const size_t at = rng() % v.size();
        switch (rng() % 4) {
        case 0:
            v[at] = uint8_t(byte(rng));
            break;
        case 1:
            v[at] ^= uint8_t(1u << (rng() % 8));
            break;
        case 2:
            v.insert(v.begin() + long(at), uint8_t(byte(rng)));
            break;
        default:
            v.erase(v.begin() + long(at));
            break;
        }
    }
    return v;
}

TEST(EmberFuzz, ReaderSurvivesRandomInput)
{
    // A fixed seed makes a failing input come up again on the next run with the same standard
    // library.
    std::mt19937 rng(20261216);
    glowtext::TreeReader reader;
    size_t decoded = 0;
    for (int i = 0; i < 5000; ++i) {
        // Exactly sized copies: a read past the end shows under the sanitizer.
        const std::vector<uint8_t> input = mutated(rng);
        try {
            reader.feed(input);
        } catch (const std::runtime_error&) {
        }
        // The reset drops whatever a throw left half read, so that the next input starts clean.
        // Trees finished before the throw are still walked, then cleared so they are not counted
        // twice.
        reader.reset();
        for (const auto& root : reader.roots)
            decoded += glowtext::describe(*root).size();
        reader.roots.clear();
    }
    // Guards the test itself: if no input produced a tree, the loop would have passed without
    // exercising much.
    EXPECT_GT(decoded, 0u);
}

TEST(EmberFuzz, DecoderSurvivesRandomFrames)
{
    std::mt19937 rng(7);
    S101Decoder decoder;
    size_t messages = 0;
    // Captures nothing, because the decoder takes it as a callback with a separate context
    // pointer. A failed ASSERT_LE leaves only this lambda; the loop goes on.
    auto count = [](const uint8_t* first, const uint8_t* last, void* context) {
        ASSERT_LE(first, last);
        *static_cast<size_t*>(context) += 1;
    };
    // One decoder serves all the frames, so a frame that lost its end, or a length frame still
    // open, affects those that follow. Up to two bytes are overwritten anywhere, the framing bytes
    // included.
    for (int i = 0; i < 3000; ++i) {
        std::vector<uint8_t> frame = S101Encoder::emberPacket(mutated(rng));
        for (int e = int(rng() % 3); e > 0; --e)
            frame[rng() % frame.size()] = uint8_t(rng());
        // Opens a length frame with 0 to 2 length bytes. With two of them, 01 00 announces 256
        // bytes, which can swallow the frame behind it and part of the next.
        if (rng() % 4 == 0)
            frame.insert(frame.begin(), {0xF8, uint8_t(rng() % 3), uint8_t(rng()), uint8_t(rng())});
        for (uint8_t b : frame)
            decoder.read(b, count, &messages);
    }
    EXPECT_GT(messages, 0u);
}

TEST(EmberFuzz, FramesAndTreesKeepTheirInvariants)
{
    std::mt19937 rng(2026);
    for (int i = 0; i < 3000; ++i) {
        // Half as payloads our encoder frames, half as damaged received frames.
        const bool framed = i % 2 == 0;
        std::vector<uint8_t> input = mutated(rng);
        if (!framed) {
            input = S101Encoder::emberPacket(input);
            for (int e = int(rng() % 3); e > 0; --e)
                input[rng() % input.size()] = uint8_t(rng());
        }
        // Goes in last, as the harness takes its mode from bit 0 of the first byte. With 1 it
        // frames the payload itself and expects the same bytes back.
        input.insert(input.begin(), uint8_t(framed ? 1 : 0));
        emberFeedFramesFuzzInput(input.data(), input.size());
    }
}

class EmberFuzzConnection : public EmberNodeTest {};

TEST_F(EmberFuzzConnection, RandomConnectionsKeepTheInvariants)
{
    std::mt19937 rng(4711);
    for (int round = 0; round < 40; ++round) {
        std::vector<uint8_t> burst;
        // Counts down to 0 inclusive, so a burst holds one to six frames and is not empty when its
        // size is used as a divisor below.
        for (int i = int(rng() % 6); i >= 0; --i) {
            const auto frame = EmberPeer::packageFrame(mutated(rng), rng() % 2 ? 0xC0 : uint8_t(rng()));
            burst.insert(burst.end(), frame.begin(), frame.end());
        }
        // A stray F8 turns the bytes after it into a length header, which may leave the stream
        // inside an open length frame. The harness then half-closes instead of waiting for a
        // keep-alive answer.
        if (rng() % 3 == 0)
            burst.insert(burst.begin() + long(rng() % burst.size()), uint8_t(0xF8));
        emberFeedConnectionFuzzInput(*nmos->emberServerForTest(), burst.data(), burst.size());
    }
    // The harness returns only once its client is gone, so a count above zero here would be a
    // connection that stayed behind.
    EXPECT_EQ(0, nmos->emberServerForTest()->clientCount());
    auto peer = connectPeer();
    peer->sendRequests({getDirectory({}, false)});
    ASSERT_TRUE(peer->waitForReplies(1));
    EXPECT_EQ(std::vector<std::string>{"node 1 \"Device\""}, peer->replies().back());
}

TEST_F(EmberFuzzConnection, ProviderSurvivesRandomMessages)
{
    std::mt19937 rng(42);
    // One connection lasts through all the rounds, so state left by one burst meets the next,
    // unlike the test above with a connection per burst.
    auto peer = connectPeer();
    for (int round = 0; round < 20; ++round) {
        std::vector<uint8_t> burst;
        for (int i = 0; i < 25; ++i) {
            // Yields 0x80 or 0xC0. The 0x40 bit survives in 2/3 * 3/4, or half, of the frames; the
            // others leave their message open for later frames to continue.
            const uint8_t flags = uint8_t((rng() % 3 == 0 ? 0x80 : 0xC0) & (rng() % 4 == 0 ? 0x80 : 0xFF));
            const auto frame = EmberPeer::packageFrame(mutated(rng), flags);
            burst.insert(burst.end(), frame.begin(), frame.end());
        }
        // Every burst ends a message, so the next request starts afresh.
        const auto end = EmberPeer::packageFrame({}, 0x40);
        burst.insert(burst.end(), end.begin(), end.end());
        peer->sendRaw(burst);
        ASSERT_TRUE(peer->barrier()) << "round " << round;
    }
    // Counted after the last barrier, so the wait is for one further reply and back() is the
    // answer to this request, not to a random one.
    const size_t before = peer->glowReplyCount();
    peer->sendRequests({getDirectory({}, false)});
    ASSERT_TRUE(peer->waitForReplies(before + 1));
    EXPECT_EQ(std::vector<std::string>{"node 1 \"Device\""}, peer->replies().back());
}

}  // namespace
