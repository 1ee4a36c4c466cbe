// AutoCirculate set-up over the simulated driver: the init block each option
// produces, the range and argument refusals, the free-frame search, and the
// frame-allocation lock left free after every outcome.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/audio/audiofixture.h"
#include "vyxbase/system/vyxlock.h"
#include "vyxqrx4/src/card/qrx4framememoryauditor.h"

namespace {

// Runs set-up calls and free-frame searches against the simulated card, then compares the init
// blocks sent, the lines logged and the ring left behind. Searches depend on the frame size and on
// which channels are enabled, so those are fixed before the call. Set-up takes the shared
// frame-allocation lock, and the set-up tests probe it afterwards, on refusals as well as on
// success.
const uint32_t kControl = Code(18);  // the full command block
const uint32_t kParams = 24;      // +0 of the command's parameters in the request
// Added to the parameters' start this gives 24 + 48 = 72, so the block's flag at +32 is read from
// byte 72 and the one at +39 from byte 79.
const uint32_t kFlagBytes = 48;  // the transport's place of the block's byte flags

class AutoCirculateSetup : public AudioTest {
protected:
    // Another thread can take the lock at once: no path kept it.
    static bool LockIsFree() {
        // The try is made on a second thread because a lock that lets its owner in again would
        // look free to the thread that kept it. Lock(0) does not wait, and 0 means it was taken.
        // The result is read only after join, so the threads do not race on it.
        bool taken = false;
        std::thread other([&] {
            VYXLock* lock = CQRX4Card::GetFBAllocLock();
            taken = lock->Lock(0) == 0;
            if (taken)
                lock->Unlock();
        });
        other.join();
        return taken;
    }
    // The init blocks sent since Mark.
    std::vector<QRX4SimLogEntry> Inits() const {
        // Command 0 is the init. Other commands sent under the same request code are left out.
        std::vector<QRX4SimLogEntry> out;
        for (const QRX4SimLogEntry& e : Requests(kControl))
            if (At(e, kParams) == 0)
                out.push_back(e);
        return out;
    }
    // Byte flag n (0-7, the block's +32..+39) as the transport carries it.
    static uint8_t Flag(const QRX4SimLogEntry& e, uint32_t n) { return e.data[kParams + kFlagBytes + n]; }
    // No channel reads or writes a frame, so only the audio buffers at the top are taken.
    void IdleChannels() {
        // Tests that expect the search to begin at frame 0 need this, since an enabled channel
        // keeps its current frame in use.
        for (uint32_t ch = 0; ch < 8; ++ch)
            ASSERT_TRUE(card->DisableChannel(ch));
    }
};

TEST_F(AutoCirculateSetup, InitBlockPlacesEachOptionBit) {
    struct Case {
        const char* name;
        bool capture;
        uint32_t audio, options;
        uint32_t crosspoint, audioWord, flags;
        uint8_t bytes[8];  // +32 .. +39
    };
    // Byte +32 is the audio flag: set for a real audio system, clear for system 8 or when bit 7 is
    // given, though the audio word stays 2. Bits 0 to 6 fill bytes +33 to +39, with bit 1 landing
    // at +39. Bits 8 and 9 pass unchanged into the flag word. Bits 10 to 12 go to the upper half
    // of the audio word: 0x1C00 >> 10 is 7, giving 0x70001 with system 1.
    const Case cases[] = {
        {"capture_audio", true, 2, 0, 2, 2, 0, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"playout_no_audio", false, 8, 0, 0, 8, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"bit7_drops_audio", true, 2, 0x80, 2, 2, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"byte_flags", true, 8, 0x7F, 2, 8, 0, {0, 1, 1, 1, 1, 1, 1, 1}},
        {"flag_word", true, 8, 0x300, 2, 8, 0x300, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"multilink", true, 1, 0x1C00, 2, 0x70001, 0, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"bit1_at_39", true, 8, 0x2, 2, 8, 0, {0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused init keeps the checks after it from crowding the request out of the log.
        Streams::SetRefusedCrosspoint(0, c.crosspoint, true);
        Mark();
        const bool ok = c.capture ? card->AutoCirculateInitForInput(0, 0, c.audio, c.options, 2, 10, 14)
                                  : card->AutoCirculateInitForOutput(0, 0, c.audio, c.options, 2, 10, 14);
        // Lifted at once, so that the refusal does not carry over into a later case.
        Streams::SetRefusedCrosspoint(0, c.crosspoint, false);
        EXPECT_FALSE(ok);
        EXPECT_EQ(("3 " + Prefix(c.capture ? "CQRX4Card::AutoCirculateInitForInput"
                                           : "CQRX4Card::AutoCirculateInitForOutput") +
                   (c.capture ? "Input Ch1" : "Output Ch1") + " initialization failed"),
                  Lines().back());
        std::vector<QRX4SimLogEntry> sent = Inits();
        ASSERT_FALSE(sent.empty());
        // Only the first init block is compared; the test does not require it to be the only one.
        const QRX4SimLogEntry& e = sent.front();
        EXPECT_EQ(0u, At(e, kParams));
        EXPECT_EQ(c.crosspoint, At(e, kParams + 4));
        // The start and end frames fill +8 and +12, the audio word +16 and the channel count +20.
        EXPECT_EQ(10u, At(e, kParams + 8));
        EXPECT_EQ(14u, At(e, kParams + 12));
        EXPECT_EQ(c.audioWord, At(e, kParams + 16));
        EXPECT_EQ(2u, At(e, kParams + 20));
        EXPECT_EQ(0u, At(e, kParams + 24));
        EXPECT_EQ(c.flags, At(e, kParams + 28));
        for (uint32_t b = 0; b < 8; ++b)
            EXPECT_EQ(c.bytes[b], Flag(e, b)) << "byte +" << 32 + b;
        // The driver's refusal comes after the range was settled, so this covers the late failure
        // path of the lock.
        EXPECT_TRUE(LockIsFree());
    }
}

TEST_F(AutoCirculateSetup, RangeAndArgumentFaultsAreRefusedWithTheLockFree) {
    // The count of audio systems is also the first illegal index. With 4 systems, index 4 is
    // refused and the line says AudSys5 exceeds AudSys4, because the text counts from one.
    const uint32_t systems = card->GetFeatureValue(2019);
    ASSERT_GT(systems, 0u);
    const std::string d = Prefix("CQRX4Card::AutoCirculateInitForInput") + "Input Ch1";
    struct Case {
        const char* name;
        uint32_t channel;
        uint16_t count;
        uint32_t audio;
        uint8_t numChannels;
        uint16_t start, end;
        std::string line;
    };
    // Start and end both 0 mean that no range was given, so the count decides, and a count of 0 is
    // refused. Equal frames other than 0, such as 5-5, are a range of one frame, below the minimum
    // of two. For 512-513 both ends are too high, and the start is the one reported.
    const Case cases[] = {
        {"channel", 8, 0, 8, 1, 0, 5, "3 " + Prefix("CQRX4Card::AutoCirculateInitForInput") + "Ch9 is illegal channel value"},
        {"num_channels", 0, 0, 8, 9, 0, 5, "3 " + d + ": illegal 'inNumChannels' value '9' -- must be 1-8"},
        {"zero_frames", 0, 0, 8, 1, 0, 0, "3 " + d + ": Zero frames requested"},
        {"reversed", 0, 0, 8, 1, 6, 5, "3 " + d + ": EndFrame(5) precedes StartFrame(6)"},
        {"one_frame", 0, 0, 8, 1, 5, 5, "3 " + d + ": Frames 5-5 < 2 frames"},
        {"end_512", 0, 0, 8, 1, 0, 512, "3 " + d + ": End frame 512 exceeds max 511"},
        {"start_512", 0, 0, 8, 1, 512, 513, "3 " + d + ": Start frame 512 exceeds max 511"},
        {"audio_system", 0, 0, systems, 1, 0, 5,
         "3 " + Prefix("CQRX4Card::AutoCirculateInitForInput") + "Invalid audio system specified: AudSys" +
             std::to_string(systems + 1) + " -- exceeds max legal AudSys" + std::to_string(systems)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        EXPECT_FALSE(card->AutoCirculateInitForInput(c.channel, c.count, c.audio, 0, c.numChannels, c.start, c.end));
        EXPECT_EQ(std::vector<std::string>{c.line}, Lines());
        // These faults are caught before the driver is asked, so no init block may appear.
        EXPECT_TRUE(Inits().empty());
        EXPECT_TRUE(LockIsFree());
    }
}

TEST_F(AutoCirculateSetup, ExplicitRangeWarnsThatTheCountIsIgnoredAndTakes0To511) {
    const std::string d = Prefix("CQRX4Card::AutoCirculateInitForInput") + "Input Ch1";
    Mark();
    // The range wins over the count: six frames, 0 to 5, are set up although 3 were asked for.
    ASSERT_TRUE(card->AutoCirculateInitForInput(0, 3, 8, 0, 1, 0, 5));
    std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("4 " + d + ": FrameCount 3 ignored -- using start/end 0/5 frame numbers", lines.front());
    EXPECT_EQ("6 " + d + " initialized using frames 0-5", lines.back());
    // Ends the first ring so that the same channel can be set up again.
    ASSERT_TRUE(card->AutoCirculateStop(0, true));
    // Frame 511 is the last one allowed; the table above refuses 512.
    EXPECT_TRUE(card->AutoCirculateInitForInput(0, 0, 8, 0, 1, 0, 511));
    EXPECT_TRUE(LockIsFree());
}

TEST_F(AutoCirculateSetup, SearchTakesTheFirstFreeFramesOrListsTheFreeRegions) {
    const std::string p = Prefix("CQRX4Card::FindUnallocatedFrames");
    struct Case {
        const char* name;
        uint32_t sizeCode;
        const char* secondColumn;  // blocks of the first free region as the list shows them
    };
    const Case cases[] = {{"8MB", 2, "   000-"}, {"16MB", 3, "   000-"}};
    IdleChannels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Results are counted in frames of the current size, so both sizes find 0-3, although at
        // 16MB those frames span eight 8MB blocks.
        ASSERT_TRUE(card->SetFrameBufferSizeCode(c.sizeCode));
        int32_t start = 0, end = 0;
        Mark();
        ASSERT_TRUE(card->FindUnallocatedFrames(4, start, end));
        EXPECT_EQ(0, start);
        EXPECT_EQ(3, end);
        EXPECT_EQ(std::vector<std::string>{"6 " + p + "Found requested 4 contiguous frames (0-3)"}, Lines());

        Mark();
        // No memory holds this many frames. Both outputs must become -1, so the range from the
        // successful search cannot be mistaken for a result.
        EXPECT_FALSE(card->FindUnallocatedFrames(60000, start, end));
        EXPECT_EQ(-1, start);
        EXPECT_EQ(-1, end);
        const std::vector<std::string> lines = Lines();
        // The whole table of free regions is one log entry with line breaks inside it, hence a
        // count of one.
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(0u, lines[0].find("3 " + p + "Cannot find 60000 contiguous frames in these ")) << lines[0];
        EXPECT_NE(std::string::npos, lines[0].find(" free region(s):\n    Tgt Frms   8MB Frms\nFrms 000-"))
            << lines[0];
        EXPECT_NE(std::string::npos, lines[0].find(c.secondColumn)) << lines[0];
    }
    int32_t start = 0, end = 0;
    Mark();
    EXPECT_FALSE(card->FindUnallocatedFrames(0, start, end));
    EXPECT_EQ(std::vector<std::string>{"3 " + p + "Must request at least one frame"}, Lines());
    // Frames smaller than a block cannot be placed on the block map.
    ASSERT_TRUE(card->SetFrameBufferSizeCode(0));
    Mark();
    EXPECT_FALSE(card->FindUnallocatedFrames(4, start, end));
    EXPECT_EQ(std::vector<std::string>{"3 " + p + "TranslateRegions failed"}, Lines());
}

TEST_F(AutoCirculateSetup, SetUpWithoutRangeUsesTheSearchResult) {
    ASSERT_TRUE(card->SetFrameBufferSizeCode(2));
    IdleChannels();
    const std::string d = Prefix("CQRX4Card::AutoCirculateInitForOutput") + "Output Ch1";
    Mark();
    // No range is passed, so set-up asks the search for 3 frames and gets 0-2. The end frame is
    // inclusive, which is why the ring ends at 2.
    ASSERT_TRUE(card->AutoCirculateInitForOutput(0, 3));
    const std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("6 " + d + " initialized using frames 0-2", lines.back());
    const Streams::Ring ring = Streams::RingOf(0, 0);  // channel 1's output crosspoint
    EXPECT_EQ(1u, ring.state);
    EXPECT_EQ(0u, ring.startFrame);
    EXPECT_EQ(2u, ring.endFrame);
    EXPECT_TRUE(LockIsFree());
}

// A running channel's frame is in use: the search goes round it.
TEST_F(AutoCirculateSetup, SearchSkipsTheFrameAnEnabledChannelUses) {
    ASSERT_TRUE(card->SetFrameBufferSizeCode(2));
    IdleChannels();
    ASSERT_TRUE(card->SetMode(0, 0));
    // Puts the display channel on frame 2, leaving a gap of two frames below it.
    ASSERT_TRUE(card->SetOutputFrame(0, 2));
    ASSERT_TRUE(card->EnableChannel(0));
    auto found = [&](uint16_t count) {
        int32_t start = -1, end = -1;
        EXPECT_TRUE(card->FindUnallocatedFrames(count, start, end));
        return std::make_pair(start, end);
    };
    // Two frames fit in the gap 0-1. Four do not, so the search moves past frame 2 and returns
    // 3-6.
    EXPECT_EQ(std::make_pair(0, 1), found(2));
    EXPECT_EQ(std::make_pair(3, 6), found(4));
    // A capture ring's whole range is in use once it is set up.
    ASSERT_TRUE(card->SetMode(1, 1));
    // The search reserved nothing: 3-6 was returned above, yet 3-5 is offered again below. It is
    // the ring on 6-9 that takes frames.
    ASSERT_TRUE(card->AutoCirculateInitForInput(1, 0, 8, 0, 1, 6, 9));
    // The free runs are now 0-1, 3-5 and 10 onwards. Four frames fit first at 10, while three
    // still fit at 3.
    EXPECT_EQ(std::make_pair(10, 13), found(4));
    EXPECT_EQ(std::make_pair(3, 5), found(3));
}

// Only frames lying wholly inside a free run count: the first frame rounds
// up, the end rounds down.
TEST_F(AutoCirculateSetup, FreeBlockRunsTranslateToWholeFramesOfTheRingSize) {
    // Each region packs its first block into the upper 16 bits and its length into the lower 16.
    const uint32_t blocks[] = {(0u << 16) | 3, (5u << 16) | 16};  // blocks 0-2 and 5-20
    struct Case {
        const char* name;
        uint32_t sizeCode;
        std::vector<uint32_t> frames;
    };
    // At 8MB a frame is one block, so the runs stay as they are. At 16MB it is two: blocks 0-2
    // hold only frame 0, as block 2 is half of frame 1. Blocks 5-20 start at frame 3 (5 / 2
    // rounded up) and end before frame 10 (21 / 2 rounded down), which leaves 7 frames.
    const Case cases[] = {{"8MB", 2, {(0u << 16) | 3, (5u << 16) | 16}}, {"16MB", 3, {(0u << 16) | 1, (3u << 16) | 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(card->SetFrameBufferSizeCode(c.sizeCode));
        CQRX4FrameMemoryAuditor auditor(*card);
        CQRX4FrameMemoryAuditor::Regions frames;
        ASSERT_TRUE(auditor.TranslateRegions(frames, {blocks[0], blocks[1]}, false, false));
        EXPECT_EQ(c.frames, frames);
    }
    CQRX4FrameMemoryAuditor auditor(*card);
    CQRX4FrameMemoryAuditor::Regions frames;
    // The size is still 16MB, at which this run translated in the loop, so the refusal comes from
    // the two flags being set together.
    EXPECT_FALSE(auditor.TranslateRegions(frames, {blocks[0]}, true, true));
}

}  // namespace
