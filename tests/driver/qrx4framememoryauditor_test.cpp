// The frame-memory auditor over a simulated card whose audio, streaming and
// frame-store answers are scripted: blocks, tags, regions and frame runs.

#include "vyxqrx4/src/card/qrx4framememoryauditor.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/driver/simfixture.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatestatusmessage.h"

namespace {

const uint32_t kMiB = 1u << 20;
// The unit of the auditor's map: addresses and sizes are marked in whole blocks of 8 MiB.
const uint32_t kBlock = 8 * kMiB;

// One audio system's buffer. The address is in bytes from the start of frame memory; reading means
// that output is running and writing that input is running.
struct Audio {
    uint32_t address;
    bool reading, writing;
};
struct Channel {
    bool circulating = false;
    uint32_t crosspoint = 0, startFrame = 0, endFrame = 0;
    bool enabled = false;
    uint32_t mode = 0, inputFrame = 0, outputFrame = 0;
    CQRX4FrameMemoryAuditor::FrameInfo info;  // address and size computed per frame
};

// Answers the auditor's questions to the card from two maps keyed by zero-based audio system and
// channel, so that the real assessment code runs on scripted states. Not everything is replaced:
// without active channels the frame size still comes from the simulated card's register 1. Changes
// to the maps show up only after the next AssessDevice.
class ScriptedAuditor : public CQRX4FrameMemoryAuditor {
public:
    explicit ScriptedAuditor(CQRX4Card& card) : CQRX4FrameMemoryAuditor(card) {}
    // Ten blocks, numbered 0 to 9, unless a test changes it.
    uint32_t memory = 80 * kMiB;
    std::map<uint32_t, Audio> audio;
    std::map<uint32_t, Channel> channels;

protected:
    uint32_t ActiveMemorySize(QRX4DeviceID) override { return memory; }
    bool GetAudioMemoryOffset(CQRX4Card&, uint32_t, uint32_t& outAddress, uint32_t system, bool) override {
        auto it = audio.find(system);
        // A system missing from the map has no buffer address, which is reported as a failed
        // query.
        if (it == audio.end())
            return false;
        outAddress = it->second.address;
        return true;
    }
    bool IsAudioOutputRunning(CQRX4Card&, uint32_t system, bool& out) override {
        // The count test must come first, because operator[] would insert an entry for a missing
        // system, and GetAudioMemoryOffset would then find a buffer at address 0.
        out = audio.count(system) && audio[system].reading;
        return true;
    }
    bool IsAudioInputRunning(CQRX4Card&, uint32_t system, bool& out) override {
        out = audio.count(system) && audio[system].writing;
        return true;
    }
    bool AutoCirculateGetStatus(CQRX4Card&, uint32_t channel, QRX4AutoCirculateStatusMessage& out) override {
        out.Clear();
        auto it = channels.find(channel);
        if (it == channels.end() || !it->second.circulating)
            return true;  // answered: not circulating
        out.state = 1;
        out.channelSpec = it->second.crosspoint;
        out.startFrame = it->second.startFrame;
        out.endFrame = it->second.endFrame;
        return true;
    }
    bool GetDeviceFrameInfo(CQRX4Card&, uint32_t frame, uint32_t channel, FrameInfo& out) override {
        // For an unscripted channel this inserts a default entry. That changes no answer, since a
        // default channel is neither circulating nor enabled.
        out = channels[channel].info;
        // Quad-quad is tested first and so wins when both flags are set. A quad frame of 8 MiB
        // pictures takes 32 MiB, which puts frame 1 at 32 MiB, in block 4. The product is 32 bits
        // wide, so scripted frames must lie below 4 GiB.
        const uint32_t multiple = out.quadQuad ? 16 : (out.quad ? 4 : 1);
        out.size = out.frameSize * multiple;
        out.address = frame * out.size;
        return true;
    }
    bool IsChannelEnabled(CQRX4Card&, uint32_t channel, bool& out) override {
        out = channels.count(channel) && channels[channel].enabled;
        return true;
    }
    bool GetMode(CQRX4Card&, uint32_t channel, uint32_t& out) override {
        out = channels[channel].mode;
        return true;
    }
    bool GetInputFrame(CQRX4Card&, uint32_t channel, uint32_t& out) override {
        out = channels[channel].inputFrame;
        return true;
    }
    bool GetOutputFrame(CQRX4Card&, uint32_t channel, uint32_t& out) override {
        out = channels[channel].outputFrame;
        return true;
    }
};

// Drops the return value, so an untagged block and a block outside the map both give an empty
// list. Tests that need to tell them apart call GetTagsForBlock directly.
CQRX4FrameMemoryAuditor::Tags TagsOf(const CQRX4FrameMemoryAuditor& a, uint16_t block) {
    CQRX4FrameMemoryAuditor::Tags tags;
    a.GetTagsForBlock(block, tags);
    return tags;
}

// Packs a run as the auditor reports it, with the first block in the upper 16 bits and the count
// in the lower 16: Region(4, 2) is 0x00040002. The count must stay below 65536 or it would spill
// into the block number.
uint32_t Region(uint32_t first, uint32_t count) { return (first << 16) | count; }

class Auditor : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigureOneCard();
        ASSERT_TRUE(card.Open(0));
    }
    // With one frame per block, frame numbers and block numbers are the same in the tests that use
    // this.
    Channel EightMiBFrames() {
        Channel c;
        c.info.frameSize = kBlock;
        return c;
    }
    CQRX4Card card;
};

TEST_F(Auditor, ClosedCardGivesAnEmptyMap) {
    CQRX4Card closed;
    ScriptedAuditor a(closed);
    EXPECT_FALSE(a.AssessDevice(closed, false));
    EXPECT_EQ(-1, int32_t(a.GetDeviceID()));
    EXPECT_EQ(0u, a.GetBlockCount());
    // Filled beforehand to show that a failed lookup also empties the caller's list.
    CQRX4FrameMemoryAuditor::Tags tags = {"x"};
    EXPECT_FALSE(a.GetTagsForBlock(0, tags));
    EXPECT_TRUE(tags.empty());
    CQRX4FrameMemoryAuditor::Regions f, s, m;
    EXPECT_TRUE(a.GetRegions(f, s, m));
    EXPECT_TRUE(f.empty() && s.empty() && m.empty());
}

TEST_F(Auditor, BlockCountFromTheMemorySize) {
    ScriptedAuditor a(card);
    // The product 4096u * kMiB is 2 to the power 32 and wraps to 0, and the subtraction wraps back
    // to 3968 MiB. Unsigned arithmetic makes this well defined, and 3968 / 8 gives the 496 blocks.
    a.memory = 4096u * kMiB - 128 * kMiB;
    ASSERT_TRUE(a.AssessDevice(card, false));
    EXPECT_EQ(0x10646706, int32_t(a.GetDeviceID()));
    EXPECT_EQ(496u, a.GetBlockCount());
    // 100 MiB is twelve blocks and a half. The count is rounded up to 13, the 4 MiB left over are
    // reported on stderr, and block 12 is the partial one.
    a.memory = 100 * kMiB;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(a.AssessDevice(card, false));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(13u, a.GetBlockCount());
    EXPECT_EQ("4194304 leftover/spare bytes -- last frame is partial frame\n", err);
    CQRX4FrameMemoryAuditor::Tags tags;
    EXPECT_TRUE(a.GetTagsForBlock(12, tags));
    EXPECT_FALSE(a.GetTagsForBlock(13, tags));
}

TEST_F(Auditor, MarkingRules) {
    ScriptedAuditor a(card);
    ASSERT_TRUE(a.AssessDevice(card, false));  // 10 blocks
    // A start off the block grid, a size that is not a whole number of blocks and an empty tag are
    // each refused, and block 1 stays untagged. A size of zero is accepted.
    EXPECT_FALSE(a.MarkRegion(kBlock + 4096, kBlock, "x"));
    EXPECT_FALSE(a.MarkRegion(kBlock, kBlock / 2, "x"));
    EXPECT_FALSE(a.MarkRegion(kBlock, kBlock, ""));
    EXPECT_TRUE(TagsOf(a, 1).empty());
    EXPECT_TRUE(a.MarkRegion(kBlock, 0, "x"));
    // Two blocks from the last one: the second lies beyond the memory.
    ASSERT_TRUE(a.MarkRegion(9 * kBlock, 2 * kBlock, "AC1 Read"));
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Tags{"AC1 Read"}), TagsOf(a, 9));
    // Memory ends at block 9, yet marking past it adds block 10 to the map with "Invalid" beside
    // the tag. Block 11 was not marked and stays unknown.
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Tags{"AC1 Read", "Invalid"}), TagsOf(a, 10));
    CQRX4FrameMemoryAuditor::Tags tags;
    EXPECT_FALSE(a.GetTagsForBlock(11, tags));
}

TEST_F(Auditor, CapturingRingGivesFreeAndSingleUserRegions) {
    ScriptedAuditor a(card);
    Channel ac = EightMiBFrames();
    ac.circulating = true;
    ac.crosspoint = 2;  // an input channel
    ac.startFrame = 4;
    ac.endFrame = 5;
    a.channels[0] = ac;
    ASSERT_TRUE(a.AssessDevice(card, false));
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Tags{"AC1 Write"}), TagsOf(a, 4));
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Tags{"AC1 Write"}), TagsOf(a, 5));
    CQRX4FrameMemoryAuditor::Regions f, s, m;
    ASSERT_TRUE(a.GetRegions(f, s, m));
    // The ring takes blocks 4 and 5, its end frame included. Of the ten blocks that leaves 0 to 3
    // and 6 to 9 free, two runs of four.
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Regions{Region(0, 4), Region(6, 4)}), f);
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Regions{Region(4, 2)}), s);
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(kBlock, a.GetFrameSize());
}

TEST_F(Auditor, SharedBlocksAreMultiUserRegions) {
    ScriptedAuditor a(card);
    Channel playout = EightMiBFrames();
    playout.circulating = true;
    playout.crosspoint = 0;  // an output channel
    playout.startFrame = 2;
    playout.endFrame = 3;
    a.channels[0] = playout;
    // Puts the audio buffer on the ring's second block. Block 3 then has two tags and counts as
    // shared, while block 2 has only the ring's.
    a.audio[0] = Audio{3 * kBlock, true, false};
    ASSERT_TRUE(a.AssessDevice(card, false));
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Tags{"AC1 Read", "Aud1 Read"}), TagsOf(a, 3));
    CQRX4FrameMemoryAuditor::Regions multi;
    ASSERT_TRUE(a.GetRegions(multi));
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Regions{Region(3, 1)}), multi);
}

TEST_F(Auditor, AudioSystemTags) {
    ScriptedAuditor a(card);
    if (card.GetFeatureValue(2047) < 3)
        GTEST_SKIP() << "the card has fewer than three audio systems";
    // Tags count systems from 1, so system 0 appears as "Aud1". A buffer that is both read and
    // written gets one tag with both words.
    a.audio[0] = Audio{2 * kBlock, true, false};
    a.audio[1] = Audio{3 * kBlock + 512, true, true};  // off the block grid: left out
    a.audio[2] = Audio{6 * kBlock, true, true};
    ASSERT_TRUE(a.AssessDevice(card, false));
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Tags{"Aud1 Read"}), TagsOf(a, 2));
    EXPECT_TRUE(TagsOf(a, 3).empty());
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Tags{"Aud3 Read Write"}), TagsOf(a, 6));
    a.audio[0] = Audio{2 * kBlock, false, false};
    ASSERT_TRUE(a.AssessDevice(card, false));
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Tags{"Aud1"}), TagsOf(a, 2));
    ASSERT_TRUE(a.AssessDevice(card, true));  // idle buffers not counted
    EXPECT_TRUE(TagsOf(a, 2).empty());
}

TEST_F(Auditor, FrameStoresAndQuadGangs) {
    ScriptedAuditor a(card);
    if (card.GetFeatureValue(2009) < 4)
        GTEST_SKIP() << "the card has fewer than four frame stores";
    Channel capture = EightMiBFrames();
    capture.enabled = true;
    // Mode 1 takes the block from inputFrame and tags it "Write"; mode 0 takes outputFrame and
    // tags it "Read".
    capture.mode = 1;
    capture.inputFrame = 7;
    a.channels[1] = capture;
    Channel play = EightMiBFrames();
    play.enabled = true;
    play.mode = 0;
    play.outputFrame = 8;
    a.channels[2] = play;
    ASSERT_TRUE(a.AssessDevice(card, false));
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Tags{"Ch2 Write"}), TagsOf(a, 7));
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Tags{"Ch3 Read"}), TagsOf(a, 8));

    // Channel 1 in quad mode gangs channels 2 to 4: they are passed over.
    Channel quad = EightMiBFrames();
    quad.enabled = true;
    quad.outputFrame = 0;
    quad.info.quad = true;
    quad.info.quadMode = true;
    a.channels[0] = quad;
    ASSERT_TRUE(a.AssessDevice(card, false));
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Tags{"Ch1 Read"}), TagsOf(a, 0));
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Tags{"Ch1 Read"}), TagsOf(a, 3));  // a quad frame spans 4 blocks
    // Channels 2 and 3 are still enabled in the script. Their tags vanish because the gang skips
    // them and because each assessment builds the map afresh.
    EXPECT_TRUE(TagsOf(a, 7).empty());
    EXPECT_TRUE(TagsOf(a, 8).empty());

    // 2SI quad without quad mode gangs only the pair.
    quad.info.quadMode = false;
    quad.info.twoSI = true;
    a.channels[0] = quad;
    ASSERT_TRUE(a.AssessDevice(card, false));
    // The pair is channels 1 and 2, so block 7 stays untagged, while channel 3 is looked at again
    // and marks block 8.
    EXPECT_TRUE(TagsOf(a, 7).empty());
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Tags{"Ch3 Read"}), TagsOf(a, 8));
}

TEST_F(Auditor, TranslatesBlockRunsIntoWholeFrames) {
    ScriptedAuditor a(card);
    Channel ac;
    ac.circulating = true;
    ac.startFrame = 0;
    ac.endFrame = 0;
    ac.info.frameSize = 2 * kBlock;  // 16 MiB frames: two blocks each
    a.channels[0] = ac;
    ASSERT_TRUE(a.AssessDevice(card, false));
    ASSERT_EQ(2 * kBlock, a.GetFrameSize());
    CQRX4FrameMemoryAuditor::Regions frames;
    // With two blocks per frame, blocks 1 to 4 cover half of frame 0, all of frame 1 and half of
    // frame 2. Only whole frames count, so the result is one frame starting at 1.
    ASSERT_TRUE(a.TranslateRegions(frames, {Region(1, 4)}, false, false));
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Regions{Region(1, 1)}), frames);
    ASSERT_TRUE(a.TranslateRegions(frames, {Region(0, 1)}, false, false));
    // A run too short for a whole frame keeps its entry with a count of 0 instead of being
    // dropped.
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Regions{Region(0, 0)}), frames);
    ASSERT_TRUE(a.TranslateRegions(frames, {Region(8, 16)}, true, false));  // 8 blocks per quad frame
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Regions{Region(1, 2)}), frames);
    // A leftover value shows that the refusal, here for setting both flags at once, also clears
    // the output list.
    frames = {7};
    EXPECT_FALSE(a.TranslateRegions(frames, {Region(1, 4)}, true, true));
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(a.TranslateRegions(frames, {}, false, false));
}

TEST_F(Auditor, WithoutActiveChannelsTheFrameSizeComesFromTheSizeCode) {
    ScriptedAuditor a(card);
    // Code 2 (8 MiB) in bits 20-21 of channel 1's control register: one block per frame.
    SimPoke(1, 2u << 20);
    ASSERT_TRUE(a.AssessDevice(card, false));
    EXPECT_EQ(8 * kMiB, a.GetFrameSize());
    CQRX4FrameMemoryAuditor::Regions frames;
    ASSERT_TRUE(a.TranslateRegions(frames, {Region(3, 2)}, false, false));
    EXPECT_EQ((CQRX4FrameMemoryAuditor::Regions{Region(3, 2)}), frames);
    // Code 0 (2 MiB): a frame smaller than a block.
    SimPoke(1, 0);
    ASSERT_TRUE(a.AssessDevice(card, false));
    EXPECT_EQ(2 * kMiB, a.GetFrameSize());
    // A 2 MiB frame is only a quarter of a block, so a run of blocks cannot be expressed as blocks
    // per frame and the translation fails.
    EXPECT_FALSE(a.TranslateRegions(frames, {Region(3, 2)}, false, false));
}

}  // namespace
