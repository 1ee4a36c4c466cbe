// DMA transfers, host buffer locks and frame-memory geometry, read from the
// requests the simulated driver logged and from its frame memory: frame, block,
// segment, peer-to-peer and audio transfers, the anc field regions at the end of
// a frame (with the write's 2048-byte temporaries on the ST 2110 models, freed
// again), "bflk" locks and stream control, frame address <-> frame number. A
// transfer reaching past 4 GB, the model's frame memory (numeric feature 2000),
// an audio system's 8 MB region or its frame fails before a request goes out.
// The simulated driver (linux/sim/qrx4simbufferlocks.*) keeps each locked host
// buffer with its map and RDMA flags and the stream switch, and refuses a lock or
// unlock without memory, an unlock of a buffer it does not hold and any other
// flag combination. The anc region cases run again as regapi_tests.DmaAnc (anc).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "tests/driver/simfixture.h"
#include "tests/regapi/regapifixture.h"
#include "vyxanc/src/ancillarydata.h"
#include "vyxanc/src/ancillarylist.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/driver/records/qrx4channelp2pstruct.h"
#include "vyxqrx4/src/linux/sim/qrx4simbufferlocks.h"

namespace {

// The unsigned type keeps sums such as 2048 * kMB (0x80000000, 2 GB) within 32 bits. 4096 * kMB
// would wrap to 0, so larger addresses are built from uint64_t.
const uint32_t kMB = 1u << 20;
// DmaSince picks exactly these three request codes out of the driver's log.
const uint32_t kCodeDma = 0x221814;
const uint32_t kCodeSegmentedDma = 0x221834;
const uint32_t kCodeP2PDma = 0x22184C;
// A plain request names a frame, and the simulated driver finds it at frame * 8 MB whatever frame
// size the card registers hold. The fixture sets the card to 8 MB as well, so both views of a
// frame agree unless a test changes the size.
const uint32_t kSimFrameBytes = 8 * kMB;  // where the simulated driver places frame n

// Bits 20-21 of this register hold the frame size code and bit 29 the override that the last
// geometry tests switch. Failing its reads is how the tests make the frame size unknown.
const uint32_t kRegCh1Control = 1;
const uint32_t kRegGlobalControl3 = 108;
const uint32_t kRegGlobalControl2 = 267;
// Both offsets count back from the end of the frame, so the larger value lies earlier: 0x4000 in
// an 8 MB frame starts at 8 MB - 0x4000.
const uint32_t kVRegAncField1Offset = 10392;
const uint32_t kVRegAncField2Offset = 10393;

// One logged DMA request as the driver saw it.
struct DmaRequest {
    uint32_t code;
    uint32_t engine;
    bool read;
    // Stays 0 for the channel forms, which put the whole position into cardOffset.
    uint32_t frame;
    uint64_t host;
    uint32_t byteCount;
    uint32_t cardOffset;
    // False when the driver refused the request. A refused request is still logged, so tests can
    // count the attempts.
    bool accepted;
};

uint64_t Address(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }

// Picks the DMA requests logged after mark, in the order they were sent. The byte positions are
// those of plain and segmented requests. A peer-to-peer request keeps its channel, frame and
// offset from byte 28 on, so for it only code, engine, read and accepted mean anything here.
std::vector<DmaRequest> DmaSince(uint64_t mark) {
    std::vector<DmaRequest> out;
    for (const QRX4SimLogEntry& e : SimLogSince(mark))
        if (e.code == kCodeDma || e.code == kCodeSegmentedDma || e.code == kCodeP2PDma) {
            uint64_t host = 0;
            // Copied with memcpy because the log data is plain bytes and a direct 64-bit load
            // would need alignment.
            std::memcpy(&host, e.data + 32, 8);
            out.push_back(DmaRequest{e.code, LoggedU32(e, 24), LoggedU32(e, 20) == 1, LoggedU32(e, 40), host,
                                     LoggedU32(e, 44), LoggedU32(e, 48), e.result != 0});
        }
    return out;
}

// engine 7, synchronous, the given direction, frame, offset and count.
void ExpectPlain(const DmaRequest& r, bool read, uint32_t frame, uint32_t offset, uint32_t count) {
    // The host pointer and the driver's answer are left to the caller: a refused request with the
    // right fields passes here too.
    EXPECT_EQ(kCodeDma, r.code);
    EXPECT_EQ(7u, r.engine);
    EXPECT_EQ(read, r.read);
    EXPECT_EQ(frame, r.frame);
    EXPECT_EQ(offset, r.cardOffset);
    EXPECT_EQ(count, r.byteCount);
}

class DmaTest : public RegApiTest {
protected:
    // The card has to be open before its features or registers can be set. The log mark comes
    // last, so a test sees only requests it causes itself.
    void SetUp() override {
        Open(kEvIP);
        // Frame memory as large as the simulated driver's, frames of 8 MB.
        card->numericFeatures[2000] = 64 * kMB;
        // Audio buffers at the top of that memory.
        card->boolFeatures[49] = true;
        SetSizeCode(2);
        dmaMark = SimLogCount();
    }
    // Code n means frames of 2 MB << n: 0 gives 2 MB, 2 gives 8 MB, 3 gives 16 MB. ASSERT in a
    // void helper leaves only the helper, so the test goes on after a failure here.
    void SetSizeCode(uint32_t code) { ASSERT_TRUE(card->WriteRegister(kRegCh1Control, code, 0x300000, 20)); }
    // Quad multiplies the frame size by 4, so 2 MB becomes 8 MB.
    void SetQuad(bool on) { ASSERT_TRUE(card->WriteRegister(kRegGlobalControl2, on ? 1 : 0, 1u << 3, 3)); }
    // With quad-quad a frame is 16 times the base size, 2 MB becoming 32 MB. The feature is
    // switched on along with the bit.
    void SetQuadQuad(bool on) {
        card->boolFeatures[82] = true;
        ASSERT_TRUE(card->WriteRegister(kRegGlobalControl3, on ? 1 : 0, 1u << 2, 2));
    }
    // Quad-quad is only ever switched on here. With false the register and feature 82 stay as they
    // were, which in a fresh test is off.
    void SetModes(uint32_t sizeCode, bool quad, bool quadQuad) {
        SetSizeCode(sizeCode);
        SetQuad(quad);
        if (quadQuad)
            SetQuadQuad(true);
    }
    // Sets how far before the frame end each field starts. Field 1 must not be smaller than field
    // 2, or the anc transfers refuse.
    void SetAncOffsets(uint32_t field1, uint32_t field2) {
        ASSERT_TRUE(card->WriteRegister(kVRegAncField1Offset, field1));
        ASSERT_TRUE(card->WriteRegister(kVRegAncField2Offset, field2));
    }
    // Forgets the requests so far. Tests call it after arranging the card, so setup traffic cannot
    // count.
    void StartLog() { dmaMark = SimLogCount(); }
    std::vector<DmaRequest> Requests() const { return DmaSince(dmaMark); }
    // Reads the simulated frame memory by absolute address, past the card's API, so a write is
    // checked independently of the matching read. It returns a value, so it can only use EXPECT,
    // and after a failed read the test goes on with zeros.
    std::vector<uint8_t> Peek(uint64_t at, size_t n) {
        std::vector<uint8_t> out(n);
        EXPECT_TRUE(QRX4SimDriver::Instance().Transfers().Peek(0, at, out.data(), n));
        return out;
    }
    void Poke(uint64_t at, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(QRX4SimDriver::Instance().Transfers().Poke(0, at, bytes.data(), bytes.size()));
    }

    uint64_t dmaMark = 0;
};

// The bytes count up and wrap after 255, so they repeat every 256 bytes. A shift by a multiple of
// 256 shows only in the logged card offset, which is why tests check both.
std::vector<uint8_t> Pattern(size_t n, uint8_t first) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// --- Plain and channel transfers ---

TEST_F(DmaTest, PlainTransfersGoUnchangedToEngine7) {
    std::vector<uint8_t> host(0x400);
    // The arguments are frame, host, card offset and byte count. The frame forms below leave out
    // the offset and start at 0.
    ASSERT_TRUE(card->DMAWrite(3, host.data(), 0x100, 0x200));
    ASSERT_TRUE(card->DMARead(3, host.data(), 0x100, 0x200));
    ASSERT_TRUE(card->DMAWriteFrame(2, host.data(), 0x400));
    ASSERT_TRUE(card->DMAReadFrame(2, host.data(), 0x400));
    // Channel 8 is no frame store: the form without channel.
    ASSERT_TRUE(card->DMAReadFrame(2, host.data(), 0x400, 8));
    ASSERT_TRUE(card->DMAWriteFrame(2, host.data(), 0x400, 8));
    const std::vector<DmaRequest> r = Requests();
    ASSERT_EQ(6u, r.size());
    ExpectPlain(r[0], false, 3, 0x100, 0x200);
    ExpectPlain(r[1], true, 3, 0x100, 0x200);
    ExpectPlain(r[2], false, 2, 0, 0x400);
    ExpectPlain(r[3], true, 2, 0, 0x400);
    ExpectPlain(r[4], true, 2, 0, 0x400);
    ExpectPlain(r[5], false, 2, 0, 0x400);
    // The caller's own pointer must reach the driver, not that of an intermediate copy.
    for (const DmaRequest& q : r)
        EXPECT_EQ(Address(host.data()), q.host);
}

// Scatters 16-byte segments with different pitches on host and card, then gathers them again.
// Comparing each segment on the card as well catches a pitch error that write and read share.
TEST_F(DmaTest, SegmentedTransfersKeepPitches) {
    // 4 * 64 = 256 bytes, so no value repeats and one segment cannot be mistaken for another.
    const std::vector<uint8_t> out = Pattern(4 * 64, 1);
    ASSERT_TRUE(card->DMAWriteSegments(1, out.data(), 0x40, 16, 4, 64, 128));
    std::vector<uint8_t> in(4 * 64, 0);
    ASSERT_TRUE(card->DMAReadSegments(1, in.data(), 0x40, 16, 4, 64, 128));
    const std::vector<DmaRequest> r = Requests();
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ(kCodeSegmentedDma, r[0].code);
    EXPECT_EQ(7u, r[0].engine);
    EXPECT_FALSE(r[0].read);
    EXPECT_TRUE(r[1].read);
    // Segment s of 16 bytes: host at 64 s, card at frame 1 + 0x40 + 128 s.
    for (uint32_t s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const std::vector<uint8_t> segment(out.begin() + 64 * s, out.begin() + 64 * s + 16);
        // For s = 3 the segment comes from host byte 192 and lands at 8 MB + 0x40 + 384.
        EXPECT_EQ(segment, Peek(kSimFrameBytes + 0x40 + 128 * s, 16));
        EXPECT_EQ(segment, std::vector<uint8_t>(in.begin() + 64 * s, in.begin() + 64 * s + 16));
    }
}

struct ChannelFrameCase {
    const char* name;
    uint32_t sizeCode;
    bool quad;
    bool quadQuad;
    uint32_t frame;
    // Frame number times effective frame size: frame 5 of 2 MB is 10 MB, and frame 1 of 2 MB with
    // quad-quad is 1 * 2 * 4 * 4 = 32 MB.
    uint32_t wantOffset;
};
const ChannelFrameCase kChannelFrameCases[] = {
    {"plain_8MB", 2, false, false, 3, 24 * kMB},
    {"plain_2MB", 0, false, false, 5, 10 * kMB},
    {"quad_4_times", 0, true, false, 3, 24 * kMB},
    {"quad_quad_4_times_again", 0, true, true, 1, 32 * kMB},
    {"frame_0", 3, true, false, 0, 0},
};

class DmaChannelFrame : public DmaTest, public ::testing::WithParamInterface<ChannelFrameCase> {};

// With a channel given, the library computes the position itself and sends frame 0 with an
// absolute offset. The driver's fixed 8 MB step then plays no part, and other frame sizes land
// where they should.
TEST_P(DmaChannelFrame, FrameZeroAtFrameTimesChannelFrameSize) {
    const ChannelFrameCase& c = GetParam();
    SetModes(c.sizeCode, c.quad, c.quadQuad);
    const std::vector<uint8_t> out = Pattern(0x100, 7);
    std::vector<uint8_t> in(0x100, 0);
    StartLog();
    ASSERT_TRUE(card->DMAWriteFrame(c.frame, out.data(), 0x100, 0));
    ASSERT_TRUE(card->DMAReadFrame(c.frame, in.data(), 0x100, 0));
    const std::vector<DmaRequest> r = Requests();
    ASSERT_EQ(2u, r.size());
    ExpectPlain(r[0], false, 0, c.wantOffset, 0x100);
    ExpectPlain(r[1], true, 0, c.wantOffset, 0x100);
    // Frame 0 begins at address 0 of the simulated memory, so the request's offset is also the
    // address to look at.
    EXPECT_EQ(out, Peek(c.wantOffset, 0x100));
    EXPECT_EQ(out, in);
}

INSTANTIATE_TEST_SUITE_P(Dma, DmaChannelFrame, ::testing::ValuesIn(kChannelFrameCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct RefusedFrameCase {
    const char* name;
    // With 0 the memory size is unknown and only the 4 GB limit of the 32-bit card offset is left
    // to refuse the transfer.
    uint32_t memoryBytes;  // numeric feature 2000
    // With 8 MB frames, frame 7 starts at 56 MB, so 8 MB + 1 bytes end one byte past 64 MB. Frame
    // 512 starts at exactly 4 GB, which in 32 bits would wrap to 0 and hit frame 0.
    uint32_t frame;
    uint32_t byteCount;
};
// 8 MB frames: every one of these fails before a request goes out.
const RefusedFrameCase kRefusedFrameCases[] = {
    {"end_past_frame_memory", 64 * kMB, 7, 8 * kMB + 1},
    {"start_past_frame_memory", 64 * kMB, 8, 1},
    {"offset_wraps_32_bits", 0, 512, 16},
    {"end_past_4GB", 0, 511, 8 * kMB + 1},
};

class DmaRefusedFrame : public DmaTest, public ::testing::WithParamInterface<RefusedFrameCase> {};

TEST_P(DmaRefusedFrame, NothingSent) {
    const RefusedFrameCase& c = GetParam();
    card->numericFeatures[2000] = c.memoryBytes;
    // Far smaller than some of the byte counts. That works only because the refusal comes before
    // the driver touches host memory.
    uint8_t host[16] = {};
    StartLog();
    EXPECT_FALSE(card->DMAReadFrame(c.frame, host, c.byteCount, 0));
    EXPECT_FALSE(card->DMAWriteFrame(c.frame, host, c.byteCount, 0));
    EXPECT_TRUE(Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Dma, DmaRefusedFrame, ::testing::ValuesIn(kRefusedFrameCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The bound is inclusive: 56 MB + 8 MB ends exactly at 64 MB and goes through, while one byte more
// is refused in DmaRefusedFrame. The transfer really happens, so the host buffer has the full
// size.
TEST_F(DmaTest, LastFrameOfMemoryIsReachable) {
    std::vector<uint8_t> host(8 * kMB);
    ASSERT_TRUE(card->DMAReadFrame(7, host.data(), 8 * kMB, 0));
    const std::vector<DmaRequest> r = Requests();
    ASSERT_EQ(1u, r.size());
    ExpectPlain(r[0], true, 0, 56 * kMB, 8 * kMB);
}

// Regression: an unreadable frame size gave 0 bytes, and frame 5 went to frame 0.
TEST_F(DmaTest, UnreadableFrameSizeSendsNothing) {
    // Every read of the size register fails from here on, so neither form can work out where frame
    // 5 starts.
    Fail(RegFile::kRead, kRegCh1Control);
    uint8_t host[16] = {};
    StartLog();
    EXPECT_FALSE(card->DMAWriteFrame(5, host, sizeof host, 0));
    EXPECT_FALSE(card->DMAWriteFrameBlock(5, host, 0, sizeof host));
    EXPECT_TRUE(Requests().empty());
}

// Blocks are 0x40000 bytes, so block 3 of frame 2 starts at 16 MB + 0xC0000 = 0x10C0000. As in the
// channel form, the request names frame 0 and carries the whole position in its offset.
TEST_F(DmaTest, FrameBlockAtBlockTimes256KBFromItsFrame) {
    const std::vector<uint8_t> out = Pattern(0x80, 3);
    ASSERT_TRUE(card->DMAWriteFrameBlock(2, out.data(), 3, 0x80));
    // Refused without a request, as the single log entry below shows.
    EXPECT_FALSE(card->DMAWriteFrameBlock(2, nullptr, 3, 0x80));
    const std::vector<DmaRequest> r = Requests();
    ASSERT_EQ(1u, r.size());
    ExpectPlain(r[0], false, 0, 2 * 8 * kMB + 3 * 0x40000, 0x80);
    EXPECT_EQ(out, Peek(2 * 8 * kMB + 3 * 0x40000, 0x80));
}

// Peer-to-peer takes two calls in this order: the target call fills the record with a bus address,
// and the transfer call takes that record as its destination.
TEST_F(DmaTest, PeerToPeerTargetThenTransfer) {
    CHANNEL_P2P_STRUCT record{};
    CHANNEL_P2P_STRUCT* p2p = &record;
    ASSERT_TRUE(card->DmaP2PTargetFrame(2, 3, 0x1000, p2p));
    EXPECT_NE(0u, record.videoBusAddress);
    ASSERT_TRUE(card->DmaP2PTransferFrame(5, 3, 0x1000, 0x800, 2, 0x400, 0x800, p2p));
    // The raw entries are kept because DmaRequest has no room for channel, segment count and
    // pitches.
    std::vector<QRX4SimLogEntry> log;
    for (const QRX4SimLogEntry& e : SimLogSince(dmaMark))
        if (e.code == kCodeP2PDma)
            log.push_back(e);
    ASSERT_EQ(2u, log.size());
    // Target: engine 0, the channel, frame, offset, no bytes or segments.
    EXPECT_EQ(1u, LoggedU32(log[0], 20));
    // Eight consecutive 32-bit words from byte 24 on: engine, channel, frame, offset, byte count,
    // segments, host pitch, card pitch.
    const uint32_t wantTarget[] = {0, 2, 3, 0x1000, 0, 0, 0, 0};
    // Transfer: that engine, channel 0, the bytes, segments and pitches.
    EXPECT_EQ(2u, LoggedU32(log[1], 20));
    const uint32_t wantTransfer[] = {5, 0, 3, 0x1000, 0x800, 2, 0x400, 0x800};
    for (uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wantTarget[i], LoggedU32(log[0], 24 + 4 * i));
        EXPECT_EQ(wantTransfer[i], LoggedU32(log[1], 24 + 4 * i));
    }
}

// --- Audio buffers ---

TEST_F(DmaTest, AudioTransfersCountFromThePlayoutBuffer) {
    uint32_t base = 0;
    // Asks the card for the start of system 1's playout buffer. The value is checked below against
    // the expected layout, so a wrong base cannot pass just because both transfers share it.
    ASSERT_TRUE(card->GetAudioMemoryOffset(0, base, 1, false));
    const std::vector<uint8_t> out = Pattern(0x200, 9);
    std::vector<uint8_t> in(0x200, 0);
    ASSERT_TRUE(card->DMAWriteAudio(1, out.data(), 0x100, 0x200));
    ASSERT_TRUE(card->DMAReadAudio(1, in.data(), 0x100, 0x200));
    const std::vector<DmaRequest> r = Requests();
    ASSERT_EQ(2u, r.size());
    ExpectPlain(r[0], false, 0, base + 0x100, 0x200);
    ExpectPlain(r[1], true, 0, base + 0x100, 0x200);
    EXPECT_EQ(out, in);
    // Audio system 1's buffer is the second 8 MB block from the top.
    EXPECT_EQ(64 * kMB - 2 * 8 * kMB, base);
    EXPECT_EQ(out, Peek(base + 0x100, 0x200));
}

struct AudioCase {
    const char* name;
    bool nullHost;
    // Counts from the start of the 8 MB region. Offset plus count may reach 8 MB exactly: 8 MB -
    // 0x100 with 0x100 bytes is sent, with 0x104 it is not.
    uint32_t offset;
    // In the wrapping case 0x100 + 0xFFFFFF00 is 0 in 32 bits, so a bound check on a 32-bit sum
    // would let it through.
    uint32_t byteCount;
    bool sent;
};
const AudioCase kAudioCases[] = {
    {"up_to_the_region_end", false, 8 * kMB - 0x100, 0x100, true},
    {"past_the_region_end", false, 8 * kMB - 0x100, 0x104, false},
    {"offset_past_the_region", false, 8 * kMB, 4, false},
    {"count_wrapping_32_bits", false, 0x100, 0xFFFFFF00u, false},
    {"no_bytes", false, 0, 0, false},
    {"no_host_memory", true, 0, 0x100, false},
};

class DmaAudio : public DmaTest, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(DmaAudio, StaysInsideTheAudioRegion) {
    const AudioCase& c = GetParam();
    std::vector<uint8_t> host(0x100);
    void* p = c.nullHost ? nullptr : host.data();
    StartLog();
    // Audio system 1: system 0's buffer lies right after its own, so only
    // the region bound can stop a transfer that runs on. Only counts that
    // fit the host buffer are ever sent.
    EXPECT_EQ(c.sent, card->DMAReadAudio(1, p, c.offset, c.byteCount));
    EXPECT_EQ(c.sent, card->DMAWriteAudio(1, p, c.offset, c.byteCount));
    // One request for the read and one for the write, or none for either.
    EXPECT_EQ(c.sent ? 2u : 0u, Requests().size());
}

INSTANTIATE_TEST_SUITE_P(Dma, DmaAudio, ::testing::ValuesIn(kAudioCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(DmaTest, AudioAtTheTopOfTheModelsMemory) {
    // The model's own answers: 2 GB of frame memory, audio system 0's buffer
    // in its last 8 MB block.
    card->numericFeatures.erase(2000);
    // With both overrides gone, GetFeatureValue and the audio layout come from the model itself.
    card->boolFeatures.erase(49);
    const uint64_t memory = card->GetFeatureValue(2000);
    ASSERT_EQ(2048u * kMB, memory);
    // The driver's memory must be as large as the model claims, or the transfers at the very top
    // could not be looked up below.
    ASSERT_EQ(memory, QRX4SimDriver::Instance().Transfers().MemoryBytes(0));
    const std::vector<uint8_t> out = Pattern(0x200, 5);
    std::vector<uint8_t> in(0x200, 0);
    // The last 0x200 bytes of the region are also the last of the frame memory, so the expected
    // address is memory - 0x200 = 0x7FFFFE00.
    ASSERT_TRUE(card->DMAWriteAudio(0, out.data(), 8 * kMB - 0x200, 0x200));
    ASSERT_TRUE(card->DMAReadAudio(0, in.data(), 8 * kMB - 0x200, 0x200));
    EXPECT_EQ(out, Peek(memory - 0x200, 0x200));
    EXPECT_EQ(out, in);
    const std::vector<DmaRequest> r = Requests();
    ASSERT_EQ(2u, r.size());
    ExpectPlain(r[0], false, 0, uint32_t(memory - 0x200), 0x200);
    StartLog();
    // Starts inside the region but runs 0x100 bytes past its end, which here is also the end of
    // memory.
    EXPECT_FALSE(card->DMAWriteAudio(0, out.data(), 8 * kMB - 0x100, 0x200));
    EXPECT_TRUE(Requests().empty());
}

// No buffer position can be found for system 99, so there is no address to send.
TEST_F(DmaTest, AudioSystemWithoutBufferSendsNothing) {
    uint8_t host[16] = {};
    EXPECT_FALSE(card->DMAWriteAudio(99, host, 0, sizeof host));
    EXPECT_TRUE(Requests().empty());
}

// --- Ancillary regions ---

class DmaAnc : public DmaTest {
protected:
    // Feature 20 allows anc transfers and feature 81 marks an ST 2110 model. With 81 off, bytes
    // travel unconverted and empty fields get no temporary, so these tests can compare raw
    // contents. The base SetUp must run first because it opens the card.
    void SetUp() override {
        DmaTest::SetUp();
        card->boolFeatures[20] = true;
        card->boolFeatures[81] = false;
        // Field 1 starts 0x4000 and field 2 0x2000 bytes before the frame end. Both regions run to
        // that end, so field 1's covers field 2's as well.
        SetAncOffsets(0x4000, 0x2000);
        StartLog();
    }
};

TEST_F(DmaAnc, ReadTakesEachFieldFromItsDistanceToTheFrameEnd) {
    const uint64_t frame2 = 2 * uint64_t(kSimFrameBytes);
    const std::vector<uint8_t> onCard = Pattern(0x4000, 1);
    Poke(frame2 + 8 * kMB - 0x4000, onCard);
    // Field 1's buffer fills its whole region. Field 2's is half of its 0x2000-byte region, so the
    // buffer size sets the count there.
    QRX4ByteBuffer field1(0x4000), field2(0x1000);
    ASSERT_TRUE(card->DMAReadAnc(2, field1, field2, 0));
    const std::vector<DmaRequest> r = Requests();
    ASSERT_EQ(2u, r.size());
    ExpectPlain(r[0], true, 2, 8 * kMB - 0x4000, 0x4000);
    ExpectPlain(r[1], true, 2, 8 * kMB - 0x2000, 0x1000);
    const uint8_t* f1 = static_cast<const uint8_t*>(field1.GetHostPointer());
    const uint8_t* f2 = static_cast<const uint8_t*>(field2.GetHostPointer());
    EXPECT_EQ(onCard, std::vector<uint8_t>(f1, f1 + 0x4000));
    // Field 2 starts 0x4000 - 0x2000 = 0x2000 bytes into the poked data.
    EXPECT_EQ(std::vector<uint8_t>(onCard.begin() + 0x2000, onCard.begin() + 0x3000),
              std::vector<uint8_t>(f2, f2 + 0x1000));
}

// The byte count is the smaller of buffer and region, so 0x8000 is cut to 0x4000 and the read
// stays inside the frame. An empty field 2 buffer is simply skipped on a read.
TEST_F(DmaAnc, LargerBufferThanRegionTakesOnlyTheRegion) {
    QRX4ByteBuffer field1(0x8000), field2;
    ASSERT_TRUE(card->DMAReadAnc(0, field1, field2, 0));
    const std::vector<DmaRequest> r = Requests();
    ASSERT_EQ(1u, r.size());
    ExpectPlain(r[0], true, 0, 8 * kMB - 0x4000, 0x4000);
}

TEST_F(DmaAnc, QuadFrameMovesTheRegionsToTheEndOfTheLargerFrame) {
    // Four times 8 MB makes a 32 MB frame. The offsets in the registers stay the same, but the end
    // they count from moves.
    SetQuad(true);
    QRX4ByteBuffer field1(0x100), field2(0x100);
    StartLog();
    ASSERT_TRUE(card->DMAReadAnc(0, field1, field2, 0));
    const std::vector<DmaRequest> r = Requests();
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ(32 * kMB - 0x4000, r[0].cardOffset);
    EXPECT_EQ(32 * kMB - 0x2000, r[1].cardOffset);
}

TEST_F(DmaAnc, WriteLandsAtTheFieldOffsets) {
    // Different first values, so swapped fields would show.
    const std::vector<uint8_t> one = Pattern(0x100, 1), two = Pattern(0x80, 0x81);
    QRX4ByteBuffer field1(one.data(), one.size()), field2(two.data(), two.size());
    ASSERT_TRUE(card->DMAWriteAnc(3, field1, field2, 0));
    // The end of frame 3 is the start of frame 4, 32 MB.
    const uint64_t frameEnd = 4 * uint64_t(kSimFrameBytes);
    EXPECT_EQ(one, Peek(frameEnd - 0x4000, one.size()));
    EXPECT_EQ(two, Peek(frameEnd - 0x2000, two.size()));
}

struct AncRefusalCase {
    const char* name;
    // A plain function pointer, which a lambda without captures converts to. It gets the card as
    // an argument because the table exists before any fixture does.
    void (*arrange)(FeatureCard& card);
    bool field1Empty;
    bool field2Empty;
};

// A free function for the same reason: the table's lambdas cannot call the fixture's own helpers.
void FailReadsOf(uint32_t reg) { RegFile::AddFault(RegFile::Fault{RegFile::kRead, reg, 0, 0, 31}, 0); }
void Offsets(FeatureCard& card, uint32_t field1, uint32_t field2) {
    ASSERT_TRUE(card.WriteRegister(kVRegAncField1Offset, field1));
    ASSERT_TRUE(card.WriteRegister(kVRegAncField2Offset, field2));
}

// Each row breaks one precondition of an anc transfer. In the last two the offsets themselves are
// impossible: field 1 would start behind field 2 (0x1000 against 0x2000), or 0x100 bytes before
// the start of its 8 MB frame.
const AncRefusalCase kAncRefusals[] = {
    {"no_anc_feature", [](FeatureCard& c) { c.boolFeatures[20] = false; }, false, false},
    {"field1_offset_unreadable", [](FeatureCard&) { FailReadsOf(kVRegAncField1Offset); }, false, false},
    {"field2_offset_unreadable", [](FeatureCard&) { FailReadsOf(kVRegAncField2Offset); }, false, false},
    {"both_buffers_empty", [](FeatureCard&) {}, true, true},
    {"frame_size_unreadable", [](FeatureCard&) { FailReadsOf(kRegCh1Control); }, false, false},
    {"field1_below_field2", [](FeatureCard& c) { Offsets(c, 0x1000, 0x2000); }, false, false},
    {"field1_past_the_frame", [](FeatureCard& c) { Offsets(c, 8 * kMB + 0x100, 0x100); }, false, false},
};

class DmaAncRefused : public DmaAnc, public ::testing::WithParamInterface<AncRefusalCase> {};

TEST_P(DmaAncRefused, NothingTransferred) {
    const AncRefusalCase& c = GetParam();
    // Runs before the log mark and after SetUp, so it overrides the valid state that SetUp made.
    c.arrange(*card);
    StartLog();
    QRX4ByteBuffer f1(c.field1Empty ? 0 : 0x100), f2(c.field2Empty ? 0 : 0x100);
    EXPECT_FALSE(card->DMAReadAnc(1, f1, f2, 0));
    EXPECT_FALSE(card->DMAWriteAnc(1, f1, f2, 0));
    EXPECT_TRUE(Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Dma, DmaAncRefused, ::testing::ValuesIn(kAncRefusals),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(DmaAnc, FailedField1TransferStopsBeforeField2) {
    // With this bit set the driver refuses plain transfers but still logs them.
    SimFaults([](QRX4SimFaults& f) { f.refusedCodes = 1u << 5; });
    QRX4ByteBuffer f1(0x100), f2(0x100);
    EXPECT_FALSE(card->DMAReadAnc(1, f1, f2, 0));
    const std::vector<DmaRequest> r = Requests();
    // A second entry would mean field 2 was tried although field 1 had failed.
    ASSERT_EQ(1u, r.size());
    EXPECT_FALSE(r[0].accepted);
    EXPECT_EQ(8 * kMB - 0x4000, r[0].cardOffset);
}

struct EmptyFieldCase {
    const char* name;
    bool st2110;
    uint32_t field2Offset;
    // The temporary's 2048 bytes, cut to the region where that is smaller: offset 0x400 leaves
    // 1024 bytes before the frame end.
    uint32_t wantField2Bytes;  // 0: no field 2 transfer
};
const EmptyFieldCase kEmptyFieldCases[] = {
    {"st2110_region_larger_than_temporary", true, 0x2000, 2048},
    {"st2110_region_smaller_than_temporary", true, 0x400, 0x400},
    {"not_st2110_skips_the_field", false, 0x2000, 0},
};

class DmaAncEmptyField : public DmaAnc, public ::testing::WithParamInterface<EmptyFieldCase> {};

// Field 2 is passed empty, and the model decides whether it is skipped or filled from a temporary.
// The temporary must not stay with the caller: field 2 comes back unallocated, and field 1 still
// points at the caller's memory without owning it.
TEST_P(DmaAncEmptyField, WriteGivesTheEmptyFieldATemporaryAndFreesIt) {
    const EmptyFieldCase& c = GetParam();
    card->boolFeatures[81] = c.st2110;
    SetAncOffsets(0x4000, c.field2Offset);
    const std::vector<uint8_t> one = Pattern(0x100, 1);
    QRX4ByteBuffer field1(one.data(), one.size()), field2;
    StartLog();
    ASSERT_TRUE(card->DMAWriteAnc(1, field1, field2, 0));
    const std::vector<DmaRequest> r = Requests();
    ASSERT_EQ(c.wantField2Bytes ? 2u : 1u, r.size());
    ExpectPlain(r[0], false, 1, 8 * kMB - 0x4000, 0x100);
    if (c.wantField2Bytes)
        ExpectPlain(r[1], false, 1, 8 * kMB - c.field2Offset, c.wantField2Bytes);
    // The caller's empty buffer is empty again, its given one untouched.
    EXPECT_FALSE(field2.IsAllocated());
    EXPECT_EQ(0u, field2.GetByteCount());
    EXPECT_EQ(Address(one.data()), field1.fHostPtr);
    EXPECT_FALSE(field1.IsOwned());
}

INSTANTIATE_TEST_SUITE_P(Dma, DmaAncEmptyField, ::testing::ValuesIn(kEmptyFieldCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The temporary has to go on the error path too, or a failed write would leave the caller's empty
// buffer allocated. Only the empty field is reset; field 2 keeps its 0x100 bytes.
TEST_F(DmaAnc, TemporariesFreedAfterAFailedTransfer) {
    card->boolFeatures[81] = true;
    SimFaults([](QRX4SimFaults& f) { f.refusedCodes = 1u << 5; });
    QRX4ByteBuffer field1, field2(0x100);
    EXPECT_FALSE(card->DMAWriteAnc(1, field1, field2, 0));
    EXPECT_FALSE(field1.IsAllocated());
    EXPECT_EQ(0x100u, field2.GetByteCount());
}

// Frames 0 to 3 are filled with 0xAB and the range 1 to 2, both ends included, is cleared. The
// frames on either side must keep their bytes.
TEST_F(DmaAnc, ClearZeroesTheRegionInEachFrameOfTheRange) {
    const std::vector<uint8_t> dirty(0x4000, 0xAB);
    for (uint64_t f = 0; f < 4; ++f)
        Poke((f + 1) * kSimFrameBytes - 0x4000, dirty);
    ASSERT_TRUE(card->DMAClearAncRegion(1, 2, QRX4_AncRgn_All, 0));
    const std::vector<DmaRequest> r = Requests();
    // Two fields in each of two frames. Field 1's clear reaches the frame end, so field 2's part
    // is written twice.
    ASSERT_EQ(4u, r.size());
    ExpectPlain(r[0], false, 1, 8 * kMB - 0x4000, 0x4000);
    ExpectPlain(r[1], false, 1, 8 * kMB - 0x2000, 0x2000);
    ExpectPlain(r[2], false, 2, 8 * kMB - 0x4000, 0x4000);
    ExpectPlain(r[3], false, 2, 8 * kMB - 0x2000, 0x2000);
    EXPECT_EQ(dirty, Peek(1 * uint64_t(kSimFrameBytes) - 0x4000, 0x4000));
    EXPECT_EQ(std::vector<uint8_t>(0x4000, 0), Peek(2 * uint64_t(kSimFrameBytes) - 0x4000, 0x4000));
    EXPECT_EQ(std::vector<uint8_t>(0x4000, 0), Peek(3 * uint64_t(kSimFrameBytes) - 0x4000, 0x4000));
    EXPECT_EQ(dirty, Peek(4 * uint64_t(kSimFrameBytes) - 0x4000, 0x4000));
}

TEST_F(DmaAnc, ClearRangeEdges) {
    // An empty range succeeds untouched; a failed frame ends the range.
    EXPECT_TRUE(card->DMAClearAncRegion(3, 2, QRX4_AncRgn_Field1, 0));
    EXPECT_TRUE(Requests().empty());
    SimFaults([](QRX4SimFaults& f) { f.refusedCodes = 1u << 5; });
    // Six frames are asked for, but the first one is refused, so one request is all that goes out.
    EXPECT_FALSE(card->DMAClearAncRegion(0, 5, QRX4_AncRgn_Field2, 0));
    EXPECT_EQ(1u, Requests().size());
    card->boolFeatures[20] = false;
    StartLog();
    EXPECT_FALSE(card->DMAClearAncRegion(0, 5, QRX4_AncRgn_Field2, 0));
    EXPECT_TRUE(Requests().empty());
}

// Takes plain transfers without a driver, as a card with memory at every frame
// number would; fails from the tenth on so that a clear that never ends stops.
class TakingCard : public FeatureCard {
public:
    explicit TakingCard(uint16_t index) : FeatureCard(index) {}
    using FeatureCard::DmaTransfer;
    // The frame is recorded before the count is tested, so nine calls succeed and the tenth fails.
    // The test needs four.
    bool DmaTransfer(uint32_t, bool, uint32_t frame, const void*, uint32_t, uint32_t, bool) override {
        frames.push_back(frame);
        return frames.size() < 10;
    }
    std::vector<uint32_t> frames;
};

// Regression: with a 16-bit frame counter a range ending at frame 65535 never ended.
TEST_F(DmaAnc, ClearRangeEndingAtTheLastFrameNumberEnds) {
    // The fixture's card is let go before another one opens on the same device. Its feature
    // overrides go with it and are set again below, while the anc offsets are registers and stay.
    card.reset();
    // A second, non-owning pointer, kept because card has the base type and cannot reach frames.
    TakingCard* taking = new TakingCard(0);
    card.reset(taking);
    ASSERT_TRUE(card->IsOpen());
    card->boolFeatures[20] = true;
    card->boolFeatures[81] = false;
    ASSERT_TRUE(card->DMAClearAncRegion(65534, 65535, QRX4_AncRgn_All, 0));
    // Two requests per frame, one for each field. A 16-bit counter would step from 65535 to 0,
    // never pass the end and run into the tenth call.
    EXPECT_EQ((std::vector<uint32_t>{65534, 65534, 65535, 65535}), taking->frames);
}

// --- Ancillary regions on an ST 2110 model ---

const uint32_t kVPID1080i = 0x85C60181;

struct Placed {
    uint8_t did;
    uint8_t sid;
    uint16_t line;
    // Only the identifiers and the line count; payload and horizontal position are ignored.
    bool operator==(const Placed& o) const { return did == o.did && sid == o.sid && line == o.line; }
};

// The packets a field region holds, in either of the card's forms.
std::vector<Placed> PacketsIn(const std::vector<uint8_t>& region) {
    // Wraps the caller's bytes, so region must outlive the view. A temporary from Peek does, since
    // it lasts until the calling expression ends.
    const QRX4ByteBuffer view(region.data(), region.size());
    VYXAncillaryList list;
    // A negative status means the region could not be parsed. An empty list is not an error here
    // and shows up in the caller's search.
    EXPECT_GE(VYXAncillaryList::AddFromDeviceAncBuffer(view, list), 0);
    std::vector<Placed> out;
    for (uint32_t i = 0; i < list.CountAncillaryData(); ++i) {
        const VYXAncillaryData* p = list.GetAncillaryDataAtIndex(i);
        out.push_back({p->GetDID(), p->GetSID(), p->GetLocationLineNumber()});
    }
    return out;
}

VYXAncillaryData Packet(uint8_t did, uint8_t sid, uint16_t line, std::vector<uint8_t> payload, uint16_t offset) {
    VYXAncillaryData packet;
    packet.SetDID(did);
    packet.SetSID(sid);
    packet.SetPayloadData(payload.data(), uint32_t(payload.size()));
    // Must follow the DID, SID and payload, because the checksum is calculated from them.
    packet.SetChecksum(packet.Calculate8BitChecksum());
    packet.SetDataLocation(VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, line, offset));
    return packet;
}

class DmaAnc2110 : public DmaAnc {
protected:
    // The interlaced format gives both fields a meaning, and feature 81 turns on the conversion to
    // and from RTP.
    void SetUp() override {
        DmaAnc::SetUp();
        card->boolFeatures[81] = true;
        ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_1080i59_94, false, 0));
        ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_1080i59_94, false, 1));
        // Set again after the format calls, so frames are 8 MB as frame1End assumes even if those
        // calls changed the size.
        SetSizeCode(2);
        StartLog();
    }
    const uint64_t frame1End = 2 * uint64_t(kSimFrameBytes);
};

// The caller hands over one packet in field 1 and nothing for field 2. The card must receive RTP
// data that holds this packet plus a VPID packet of its own in each field.
TEST_F(DmaAnc2110, WriteSendsRTPWithTheCardsVPIDInBothFields) {
    ASSERT_TRUE(card->SetSDIOutVPID(kVPID1080i, 0, 0));
    VYXAncillaryList list;
    ASSERT_GE(list.AddAncillaryDataByReference(Packet(0x61, 0x02, 12, {0x96, 0x69, 0x10, 0x4F}, 0xFFD)), 0);
    QRX4ByteBuffer field1(0x800), scratch(0x800), field2;
    ASSERT_GE(list.GetTransmitData(field1, scratch, false, 560), 0);
    // Makes sure the input really is in the other form, or the RTP check at the end would prove
    // nothing.
    ASSERT_EQ(0xFF, *static_cast<const uint8_t*>(field1.GetHostPointer())) << "byte-packet form";
    ASSERT_TRUE(card->DMAWriteAnc(1, field1, field2, 0));

    const std::vector<Placed> one = PacketsIn(Peek(frame1End - 0x4000, 0x800));
    EXPECT_NE(one.end(), std::find(one.begin(), one.end(), Placed{0x61, 0x02, 12}));
    // The VPID packet (0x41, 0x01) was not in the list; the write added it from the output VPID
    // set above.
    EXPECT_NE(one.end(), std::find(one.begin(), one.end(), Placed{0x41, 0x01, 10}));
    // Field 2's VPID reached the card through the temporary buffer.
    const std::vector<Placed> two = PacketsIn(Peek(frame1End - 0x2000, 2048));
    EXPECT_NE(two.end(), std::find(two.begin(), two.end(), Placed{0x41, 0x01, 572}));
    EXPECT_NE(0xFF, Peek(frame1End - 0x4000, 1)[0]) << "RTP form";
    EXPECT_FALSE(field2.IsAllocated());
}

TEST_F(DmaAnc2110, ReadTakesTheInputVPIDFromTheRegions) {
    VYXAncillaryList list;
    // The payload is kVPID1080i with its high byte first.
    ASSERT_GE(list.AddAncillaryDataByReference(Packet(0x41, 0x01, 10, {0x85, 0xC6, 0x01, 0x81}, VYXAncHOffset_AnyHanc)), 0);
    QRX4ByteBuffer rtp1(2048), rtp2(2048);
    ASSERT_GE(list.GetIPTransmitData(rtp1, rtp2, false, 560), 0);
    const uint8_t* p1 = static_cast<const uint8_t*>(rtp1.GetHostPointer());
    const uint8_t* p2 = static_cast<const uint8_t*>(rtp2.GetHostPointer());
    Poke(frame1End - 0x4000, std::vector<uint8_t>(p1, p1 + 2048));
    Poke(frame1End - 0x2000, std::vector<uint8_t>(p2, p2 + 2048));
    // Clears the input VPID, so a value left from before cannot pass for one taken from the
    // regions.
    ASSERT_TRUE(card->WriteSDIInVPID(0, 0, 0));
    QRX4ByteBuffer field1(0x800), field2(0x800);
    ASSERT_TRUE(card->DMAReadAnc(1, field1, field2, 0));
    // Input 1's VPID A register (byte-swapped on the IP card) and its
    // receiver status' link A valid bit.
    uint32_t a = 0, status = 0;
    ASSERT_TRUE(card->ReadRegister(188, a));
    ASSERT_TRUE(card->ReadRegister(2048, status, 1u << 20, 20));
    // The register holds the bytes in reverse, so 0x85C60181 reads as 0x8101C685.
    EXPECT_EQ(__builtin_bswap32(kVPID1080i), a);
    EXPECT_EQ(1u, status);
}

// Regression: the clear went through the conversion and wrote the card's VPID
// and time-code packets where zeros belong.
TEST_F(DmaAnc2110, ClearWritesZerosNotPackets) {
    // Gives the card a VPID it could insert, without which the clear would come out as zeros
    // either way.
    ASSERT_TRUE(card->SetSDIOutVPID(kVPID1080i, 0, 0));
    Poke(frame1End - 0x4000, std::vector<uint8_t>(0x4000, 0xAB));
    ASSERT_TRUE(card->DMAClearAncRegion(1, 1, QRX4_AncRgn_All, 0));
    EXPECT_EQ(std::vector<uint8_t>(0x4000, 0), Peek(frame1End - 0x4000, 0x4000));
}

// --- Buffer locks ---

struct LockRecord {
    uint64_t pointer;
    uint32_t byteCount;
    uint32_t flags;
    // The value given with stream control; 0 for locks and unlocks.
    uint64_t value;
    bool accepted;
};

class DmaLock : public DmaTest {
protected:
    // Buffer locks and stream control travel as messages tagged "bflk" at byte 4. The pointer is
    // at byte 32, the byte count at 40, the flags at 56 and the value at 64.
    std::vector<LockRecord> LockRecords() const {
        std::vector<LockRecord> out;
        for (const QRX4SimLogEntry& e : SimLogSince(dmaMark))
            if (e.code == kCodeMessage && LoggedU32(e, 4) == FourCC("bflk")) {
                LockRecord r{};
                std::memcpy(&r.pointer, e.data + 32, 8);
                std::memcpy(&r.value, e.data + 64, 8);
                r.byteCount = LoggedU32(e, 40);
                r.flags = LoggedU32(e, 56);
                r.accepted = e.result != 0;
                out.push_back(r);
            }
        return out;
    }
    // What the driver holds for device 0 now, keyed by host address. The log tells only what was
    // asked for.
    std::map<uint64_t, QRX4SimBufferLocks::Lock> Held() {
        return QRX4SimDriver::Instance().BufferLocks().Locks(QRX4SimDriver::Instance().Store().Card(0));
    }
    QRX4SimBufferLocks::Stream StreamState() {
        return QRX4SimDriver::Instance().BufferLocks().StreamState(QRX4SimDriver::Instance().Store().Card(0));
    }
};

TEST_F(DmaLock, LockFlagsAndUnlock) {
    std::vector<uint8_t> a(4096), b(8192);
    ASSERT_TRUE(card->DMABufferLock(a.data(), 4096, false, false));
    ASSERT_TRUE(card->DMABufferLock(QRX4ByteBuffer(b.data(), b.size()), true, true));
    std::map<uint64_t, QRX4SimBufferLocks::Lock> held = Held();
    ASSERT_EQ(2u, held.size());
    // Indexing this map adds a missing entry, but held is a local copy, so the driver's own list
    // is not touched.
    EXPECT_EQ(4096u, held[Address(a.data())].byteCount);
    EXPECT_FALSE(held[Address(a.data())].mapped);
    EXPECT_TRUE(held[Address(b.data())].mapped);
    EXPECT_TRUE(held[Address(b.data())].rdma);

    ASSERT_TRUE(card->DMABufferUnlock(a.data(), 4096));
    held = Held();
    EXPECT_EQ(0u, held.count(Address(a.data())));
    EXPECT_EQ(1u, held.count(Address(b.data())));
    // The driver holds a no longer.
    EXPECT_FALSE(card->DMABufferUnlock(a.data(), 4096));
    ASSERT_TRUE(card->DMABufferUnlockAll());
    EXPECT_TRUE(Held().empty());

    // The second unlock of a is recorded too: the library sends it and the driver turns it down.
    const std::vector<LockRecord> r = LockRecords();
    ASSERT_EQ(5u, r.size());
    // 0x01 locks, 0x04 adds the map and 0x80 RDMA, so both together give 0x85. 0x08 unlocks one
    // buffer, and 0x02 unlocks all and carries neither pointer nor size.
    const uint32_t wantFlags[] = {0x01, 0x85, 0x08, 0x08, 0x02};
    const uint64_t wantPointer[] = {Address(a.data()), Address(b.data()), Address(a.data()), Address(a.data()), 0};
    const uint32_t wantCount[] = {4096, 8192, 4096, 4096, 0};
    const bool wantAccepted[] = {true, true, true, false, true};
    for (size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wantFlags[i], r[i].flags);
        EXPECT_EQ(wantPointer[i], r[i].pointer);
        EXPECT_EQ(wantCount[i], r[i].byteCount);
        EXPECT_EQ(0u, r[i].value);
        EXPECT_EQ(wantAccepted[i], r[i].accepted);
    }
}

TEST_F(DmaLock, MapOnlyLockFlags) {
    std::vector<uint8_t> a(64);
    ASSERT_TRUE(card->DMABufferLock(a.data(), 64, true, false));
    // RDMA without map: 0x01 | 0x80 = 0x81. The pointer is the same as above but the size is 32.
    ASSERT_TRUE(card->DMABufferLock(a.data(), 32, false, true));
    const std::vector<LockRecord> r = LockRecords();
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ(0x05u, r[0].flags);
    EXPECT_EQ(0x81u, r[1].flags);
    // Locking a held buffer again takes its new size and flags.
    EXPECT_EQ(32u, Held()[Address(a.data())].byteCount);
}

TEST_F(DmaLock, StreamControl) {
    // A value wider than 32 bits, so truncation on the way to the driver would show.
    ASSERT_TRUE(card->DMAStreamControl(true, true, 0x123456789ull));
    EXPECT_TRUE(StreamState().enabled);
    EXPECT_TRUE(StreamState().mapped);
    EXPECT_EQ(0x123456789ull, StreamState().value);
    ASSERT_TRUE(card->DMAStreamControl(true, false, 7));
    // Switching off ignores the other two arguments: the request has neither the map bit nor the
    // 99.
    ASSERT_TRUE(card->DMAStreamControl(false, true, 99));
    EXPECT_FALSE(StreamState().enabled);
    const std::vector<LockRecord> r = LockRecords();
    ASSERT_EQ(3u, r.size());
    // 0x50 switches the stream on, 0x04 adds the map, and 0x60 switches it off.
    EXPECT_EQ(0x54u, r[0].flags);
    EXPECT_EQ(0x123456789ull, r[0].value);
    EXPECT_EQ(0x50u, r[1].flags);
    EXPECT_EQ(7u, r[1].value);
    EXPECT_EQ(0x60u, r[2].flags);
    EXPECT_EQ(0u, r[2].value);
    for (const LockRecord& l : r)
        EXPECT_EQ(0u, l.pointer);
}

TEST_F(DmaLock, EmptyBufferOrClosedCardSendsNothing) {
    std::vector<uint8_t> a(64);
    EXPECT_FALSE(card->DMABufferLock(nullptr, 64));
    EXPECT_FALSE(card->DMABufferLock(a.data(), 0));
    EXPECT_FALSE(card->DMABufferLock(QRX4ByteBuffer()));
    EXPECT_FALSE(card->DMABufferUnlock(nullptr, 64));
    EXPECT_FALSE(card->DMABufferUnlock(QRX4ByteBuffer()));
    // Never opened, so each call has to fail even with a valid buffer.
    CQRX4Card closed;
    EXPECT_FALSE(closed.DMABufferLock(a.data(), 64));
    EXPECT_FALSE(closed.DMABufferUnlock(a.data(), 64));
    EXPECT_FALSE(closed.DMABufferUnlockAll());
    EXPECT_FALSE(closed.DMAStreamControl(true, false, 1));
    // Covers every call above at once: all of them failed before a message went out.
    EXPECT_TRUE(LockRecords().empty());
}

// --- Frame geometry ---

struct GeometryCase {
    const char* name;
    uint32_t sizeCode;
    bool quad;
    bool quadQuad;
    uint32_t frame;
    // Base size times the modes: 2 MB with quad is 8 MB, with quad-quad 32 MB, and 16 MB with quad
    // is 64 MB.
    uint64_t wantFrameBytes;
};
const GeometryCase kGeometryCases[] = {
    {"plain", 2, false, false, 3, 8 * kMB},
    {"quad", 0, true, false, 2, 8 * kMB},
    {"quad_quad", 0, true, true, 1, 32 * kMB},
    {"16MB_quad", 3, true, false, 1, 64 * kMB},
};

class DmaGeometry : public DmaTest, public ::testing::WithParamInterface<GeometryCase> {
protected:
    void SetUp() override {
        DmaTest::SetUp();
        // Raised to 2 GB because the 64 MB frames, and the frame after the tested one, would not
        // fit the fixture's 64 MB.
        card->numericFeatures[2000] = 2048 * kMB;
        // Feature 55 makes the geometry calls work from base size and quad modes.
        // GeometryWithoutQuadSizingFollowsTheOverride shows the other way.
        card->boolFeatures[55] = true;
    }
};

TEST_P(DmaGeometry, FrameInfoAndAddressToFrameAgree) {
    const GeometryCase& c = GetParam();
    SetModes(c.sizeCode, c.quad, c.quadQuad);
    uint32_t base = 0;
    // Outputs checked below start with values that differ from at least some of the expected ones,
    // so a call that leaves them unset is noticed.
    bool independent = true, quadFrame = false, quadQuadFrame = false, quadMode = false, tsi = true;
    uint64_t address = 1, bytes = 0;
    ASSERT_TRUE(card->GetDeviceFrameInfo(c.frame, 0, base, independent, quadFrame, quadQuadFrame, quadMode, tsi,
                                         address, bytes));
    // The base is the size before quad and quad-quad are applied; code 3 gives 2 MB << 3 = 16 MB.
    EXPECT_EQ((2u * kMB) << c.sizeCode, base);
    EXPECT_EQ(c.wantFrameBytes, bytes);
    EXPECT_EQ(c.frame * c.wantFrameBytes, address);
    EXPECT_EQ(c.quad, quadFrame);
    EXPECT_EQ(c.quadQuad, quadQuadFrame);
    EXPECT_EQ(c.quad, quadMode);
    EXPECT_FALSE(independent);

    // Every address inside the frame maps back to it.
    for (uint64_t at : {address, address + bytes / 2, address + bytes - 1}) {
        SCOPED_TRACE(at);
        uint16_t frame = 0xFFFF;
        ASSERT_TRUE(card->DeviceAddressToFrameNumber(at, frame, 0));
        EXPECT_EQ(c.frame, frame);
    }
    uint16_t next = 0;
    // One byte past the last address that maps to this frame already belongs to the next.
    ASSERT_TRUE(card->DeviceAddressToFrameNumber(address + bytes, next, 0));
    EXPECT_EQ(c.frame + 1, next);
}

INSTANTIATE_TEST_SUITE_P(Dma, DmaGeometry, ::testing::ValuesIn(kGeometryCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Channel 3's quad-quad bit is its own: only in independent channel mode
// does its frame size count for channel 3, else channel 1's does.
TEST_F(DmaTest, IndependentChannelModeChoosesTheChannelThatSizesTheFrame) {
    card->numericFeatures[2000] = 2048 * kMB;
    card->boolFeatures[55] = true;
    card->boolFeatures[34] = true;
    card->boolFeatures[82] = true;
    // Channel 3 has bit 3 where channel 1 has bit 2, so channel 1 stays at plain 8 MB frames.
    ASSERT_TRUE(card->WriteRegister(kRegGlobalControl3, 1, 1u << 3, 3));
    struct Case {
        bool independent;
        uint32_t channel;
        uint64_t wantFrameBytes;
    };
    // Channels count from 0 here, so 2 is channel 3. Its quad-quad bit alone, without quad,
    // already gives 16 * 8 MB = 128 MB.
    const Case cases[] = {{false, 2, 8 * kMB}, {true, 2, 128 * kMB}, {true, 0, 8 * kMB}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.independent) + " channel " + std::to_string(c.channel));
        ASSERT_TRUE(card->SetIndependentChannelMode(c.independent));
        uint32_t base = 0;
        bool independent = !c.independent, quadFrame, quadQuadFrame, quadMode, tsi;
        uint64_t address = 0, bytes = 0;
        ASSERT_TRUE(card->GetDeviceFrameInfo(2, c.channel, base, independent, quadFrame, quadQuadFrame, quadMode,
                                             tsi, address, bytes));
        EXPECT_EQ(c.independent, independent);
        EXPECT_EQ(c.wantFrameBytes, bytes);
        EXPECT_EQ(2 * c.wantFrameBytes, address);
        uint16_t frame = 0;
        ASSERT_TRUE(card->DeviceAddressToFrameNumber(address, frame, c.channel));
        EXPECT_EQ(2u, frame);
    }
}

TEST_F(DmaTest, AddressToFrameWithPlain8MBFrames) {
    card->boolFeatures[55] = true;
    uint16_t frame = 0;
    // 0x1800000 is 24 MB, and 24 / 8 = 3.
    ASSERT_TRUE(card->DeviceAddressToFrameNumber(0x1800000, frame, 0));
    EXPECT_EQ(3u, frame);
}

TEST_F(DmaTest, GeometryWithoutQuadSizingFollowsTheOverride) {
    // Without feature 55 the size comes either from the size code, when the override bit is set,
    // or from the device tables.
    card->boolFeatures[55] = false;
    SetSizeCode(3);
    // Override bit set: channel 1's base size.
    ASSERT_TRUE(card->WriteRegister(kRegCh1Control, 1, 1u << 29, 29));
    uint64_t address = 0, bytes = 0;
    ASSERT_TRUE(card->GetDeviceFrameInfo(1, 0, address, bytes));
    EXPECT_EQ(16u * kMB, bytes);
    uint16_t frame = 0;
    // 48 MB / 16 MB = 3, so both directions use the override size.
    ASSERT_TRUE(card->DeviceAddressToFrameNumber(48 * kMB, frame, 0));
    EXPECT_EQ(3u, frame);
    // Without it: the tables' size for channel 1's raster, the same both ways.
    ASSERT_TRUE(card->WriteRegister(kRegCh1Control, 0, 1u << 29, 29));
    ASSERT_TRUE(card->GetDeviceFrameInfo(1, 0, address, bytes));
    QRX4FrameGeometry geometry;
    QRX4FrameBufferFormat format;
    ASSERT_TRUE(card->GetFrameGeometry(geometry, 0));
    ASSERT_TRUE(card->GetFrameBufferFormat(0, format));
    EXPECT_EQ(QRX4DeviceFrameBufferSizeFor(QRX4DeviceID(kEvIP), geometry, format), bytes);
    // The size code still says 16 MB. A different result shows that clearing the override bit
    // really switched to the tables.
    EXPECT_NE(16u * kMB, bytes);
    EXPECT_EQ(bytes, address);
    ASSERT_TRUE(card->DeviceAddressToFrameNumber(address * 2, frame, 0));
    EXPECT_EQ(2u, frame);
}

// The geometry query still succeeds and falls back to the smallest size, so frame 3 starts at 3 *
// 2 MB = 6 MB. The transfers are stricter and refuse when this register cannot be read.
TEST_F(DmaTest, UnreadableBaseSizeCountsAs2MB) {
    card->boolFeatures[55] = true;
    Fail(RegFile::kRead, kRegCh1Control);
    uint32_t base = 0;
    bool independent, quadFrame, quadQuadFrame, quadMode, tsi;
    uint64_t address = 0, bytes = 0;
    ASSERT_TRUE(card->GetDeviceFrameInfo(3, 0, base, independent, quadFrame, quadQuadFrame, quadMode, tsi, address,
                                         bytes));
    EXPECT_EQ(2u * kMB, base);
    EXPECT_EQ(6u * kMB, address);
}

TEST_F(DmaTest, GeometryPastTheFrameMemoryFails) {
    card->boolFeatures[55] = true;
    // Starts at 5, and the frame number below at 9, so the zeros after a failed call show that it
    // clears its outputs.
    uint64_t address = 5, bytes = 0;
    // 64 MB of 8 MB frames: frame 7 is the last.
    ASSERT_TRUE(card->GetDeviceFrameInfo(7, 0, address, bytes));
    EXPECT_FALSE(card->GetDeviceFrameInfo(8, 0, address, bytes));
    EXPECT_EQ(0u, address);
    uint16_t frame = 9;
    // 64 MB is the first address past the memory and would be frame 8.
    EXPECT_FALSE(card->DeviceAddressToFrameNumber(64 * kMB, frame, 0));
    EXPECT_EQ(0u, frame);
    // Unknown memory size: frame numbers stop at 65535 instead of wrapping.
    card->numericFeatures[2000] = 0;
    // The product is about 512 GB, hence the 64-bit factor. Frame 65536 would become 0 in the
    // 16-bit result, so the call fails instead.
    EXPECT_TRUE(card->DeviceAddressToFrameNumber(uint64_t(65535) * 8 * kMB, frame, 0));
    EXPECT_EQ(65535u, frame);
    EXPECT_FALSE(card->DeviceAddressToFrameNumber(uint64_t(65536) * 8 * kMB, frame, 0));
    EXPECT_EQ(0u, frame);
}

}  // namespace
