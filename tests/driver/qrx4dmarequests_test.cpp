// The transport's DMA, peer-to-peer, buffer-lock and mapping requests against
// the simulated driver's frame memory and bookkeeping.

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "tests/driver/recordbytes.h"
#include "tests/driver/simfixture.h"
#include "tests/driver/wirebytes.h"
#include "vyxqrx4/src/driver/records/qrx4channelp2pstruct.h"
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

namespace {

// Size of one frame, 8 MB. A card address is the frame number times this plus the offset.
const uint32_t kFrameBytes = 8u << 20;

// Shows the mapping members the address queries read.
class MappedCard : public CQRX4WinDriverInterface {
public:
    uint64_t FrameBufferAddress() const { return fFrameBufferAddress; }
    uint64_t Ch1FrameAddress() const { return fCh1FrameAddress; }
    uint64_t Ch2FrameAddress() const { return fCh2FrameAddress; }
    uint64_t RegisterWindowAddress() const { return fRegisterWindowAddress; }
    // Registers and flash share this one length, and the frame buffers have none.
    uint32_t WindowLength() const { return fWindowLength; }
    uint64_t FlashWindowAddress() const { return fFlashWindowAddress; }
    // Stands for an earlier map: what a refused map or unmap must clear.
    void SetWindows(uint64_t address, uint32_t length) {
        fFrameBufferAddress = fCh1FrameAddress = fCh2FrameAddress = address;
        fRegisterWindowAddress = fFlashWindowAddress = address;
        fWindowLength = length;
    }
};

// Each window's map and unmap, with where its address lands and whether it has the length.
struct WindowCase {
    const char* name;
    // The number that goes into the map and unmap requests to name the window.
    uint8_t window;
    // The functions come from the base class, and a pointer to a base member converts to one of
    // the derived class.
    bool (MappedCard::*map)();
    bool (MappedCard::*unmap)();
    uint64_t (MappedCard::*address)() const;
    // False for the frame buffers, whose map and unmap must leave the length of the other windows
    // alone.
    bool hasLength;
};

const WindowCase kWindowCases[] = {
    {"frame_buffers", 0, &MappedCard::MapFrameBuffers, &MappedCard::UnmapFrameBuffers,
     &MappedCard::FrameBufferAddress, false},
    {"registers", 1, &MappedCard::MapRegisters, &MappedCard::UnmapRegisters, &MappedCard::RegisterWindowAddress,
     true},
    {"flash", 2, &MappedCard::MapMorlo2Flash, &MappedCard::UnmapMorlo2Flash, &MappedCard::FlashWindowAddress, true},
};

// Host addresses travel as 64-bit numbers, so the wanted requests need the pointer in that form.
uint64_t Address(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }

// Opens a fresh simulated card per test. The transfers of the simulator give a second look at card
// memory and locks that doesn't pass through the interface under test.
class Dma : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigureOneCard();
        ASSERT_TRUE(card.Open(0));
    }
    QRX4SimTransfers& Sim() { return QRX4SimDriver::Instance().Transfers(); }
    MappedCard card;
};

TEST_F(Dma, PlainReadRequestLayout) {
    std::vector<uint8_t> host(0x200);
    const uint64_t mark = SimLogCount();
    // The call takes offset before byte count, but the request has the count first: 0x200, then
    // 0x1000.
    ASSERT_TRUE(card.DmaTransfer(7, true, 3, host.data(), 0x1000, 0x200, true));
    const std::vector<QRX4SimLogEntry> log = LoggedSince(mark);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(0x221814u, log[0].code);
    // 24 header bytes and 56 bytes of fields. The synchronous flag is the byte at 72.
    EXPECT_EQ(80u, log[0].outLength);
    const Wire want = Wire(5, 1).u32(7).u32(0).u64(Address(host.data())).u32(3).u32(0x200).u32(0x1000).zeros(20).u8(1).zeros(7);
    EXPECT_EQ(want.bytes(), BytesOf(log[0].data, log[0].copied));
}

TEST_F(Dma, SegmentedWriteRequestLayout) {
    std::vector<uint8_t> host(4 * 64);
    const uint64_t mark = SimLogCount();
    // Four segments of 16 bytes, 64 apart on the host and 128 apart on the card. A segmented call
    // uses request 13 in place of 5, with those three numbers before the synchronous flag.
    ASSERT_TRUE(card.DmaTransfer(7, false, 1, host.data(), 0x40, 16, 4, 64, 128, true));
    const std::vector<QRX4SimLogEntry> log = LoggedSince(mark);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(0x221834u, log[0].code);
    const Wire want = Wire(13, 2).u32(7).u32(0).u64(Address(host.data())).u32(1).u32(16).u32(0x40).zeros(20).u32(4).u32(64).u32(128).u8(1).zeros(3);
    EXPECT_EQ(want.bytes(), BytesOf(log[0].data, log[0].copied));
}

TEST_F(Dma, WriteThenReadReachesFrameMemory) {
    std::vector<uint8_t> out(4096), in(4096, 0);
    std::iota(out.begin(), out.end(), uint8_t(1));
    ASSERT_TRUE(card.DmaTransfer(7, false, 2, out.data(), 16, uint32_t(out.size()), true));
    std::vector<uint8_t> card2(out.size());
    // Peek looks at the card memory directly. Reading back by DMA alone would not notice a wrong
    // address used in both directions. Frame 2 at offset 16 is 2 * 8 MB + 16.
    ASSERT_TRUE(Sim().Peek(0, uint64_t(2) * kFrameBytes + 16, card2.data(), card2.size()));
    EXPECT_EQ(out, card2);
    ASSERT_TRUE(card.DmaTransfer(7, true, 2, in.data(), 16, uint32_t(in.size()), true));
    EXPECT_EQ(out, in);
}

TEST_F(Dma, SegmentedTransferFollowsBothPitches) {
    // Three 4-byte segments, 8 bytes apart on the host, 16 on the card.
    const uint8_t host[24] = {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 0, 9, 10, 11, 12, 0, 0, 0, 0};
    ASSERT_TRUE(card.DmaTransfer(7, false, 0, host, 0, 4, 3, 8, 16, true));
    uint8_t onCard[36] = {};
    ASSERT_TRUE(Sim().Peek(0, 0, onCard, sizeof onCard));
    // The segments land at 0, 16 and 32, and the gaps stay zero, so the host's padding was not
    // copied along. The last one ends at 32 + 4 = 36, the size of the array.
    const uint8_t want[36] = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 0,
                              0, 0, 0, 0, 0, 0, 0, 0, 9, 10, 11, 12};
    EXPECT_EQ(BytesOf(want, sizeof want), BytesOf(onCard, sizeof onCard));
}

TEST_F(Dma, TransferPastTheCardMemoryFails) {
    std::vector<uint8_t> host(64);
    // Number of whole frames, so the last valid index is one less.
    const uint32_t frames = uint32_t(Sim().MemoryBytes(0) / kFrameBytes);
    // Ends exactly at the end of the card memory. Moving it by one byte in the next line puts the
    // last byte outside.
    EXPECT_TRUE(card.DmaTransfer(7, true, frames - 1, host.data(), kFrameBytes - 64, 64, true));
    EXPECT_FALSE(card.DmaTransfer(7, true, frames - 1, host.data(), kFrameBytes - 63, 64, true));
    EXPECT_FALSE(card.DmaTransfer(7, true, frames, host.data(), 0, 64, true));
    // Offsets and pitches that would wrap a 64-bit address are refused too.
    EXPECT_FALSE(card.DmaTransfer(7, true, 0xFFFFFFFFu, host.data(), 0xFFFFFFFFu, 64, true));
    // The byte count of a segment is small here. The range must be worked out from the number of
    // segments and the pitch.
    EXPECT_FALSE(card.DmaTransfer(7, true, 0, host.data(), 0, 16, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, true));
}

// Frame memory is as large as the model's, or as the configuration says.
struct MemoryCase {
    const char* name;
    // Fields of the card's configuration in JSON form, handed to ConfigureOneCard as they are.
    const char* fields;
    uint64_t bytes;
};

class FrameMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(FrameMemory, SizedByModelAndEndsThere) {
    ConfigureOneCard(GetParam().fields);
    // Opened after the configuration, so that the card has the memory size of this row.
    MappedCard sized;
    ASSERT_TRUE(sized.Open(0));
    QRX4SimTransfers& sim = QRX4SimDriver::Instance().Transfers();
    EXPECT_EQ(GetParam().bytes, sim.MemoryBytes(0));
    // 888 MB is 111 frames of 8 MB, so the last one is number 110.
    const uint32_t lastFrame = uint32_t(GetParam().bytes / kFrameBytes) - 1;
    const uint8_t mark[4] = {0xA5, 0x5A, 0xC3, 0x3C};
    // Fills the very last four bytes of the card.
    ASSERT_TRUE(sized.DmaTransfer(7, false, lastFrame, mark, kFrameBytes - 4, 4, true));
    uint8_t back[4] = {};
    ASSERT_TRUE(sim.Peek(0, GetParam().bytes - 4, back, 4));
    EXPECT_EQ(BytesOf(mark, 4), BytesOf(back, 4));
    EXPECT_FALSE(sized.DmaTransfer(7, false, lastFrame + 1, mark, 0, 4, true));
    // One byte further the range of four ends beyond the memory, and the simulator refuses it as
    // well.
    EXPECT_FALSE(sim.Peek(0, GetParam().bytes - 3, back, 4));
}

// The last row has the same device as the one before it, which shows that a configured size goes
// before the model's. 24 MB leaves three frames.
const MemoryCase kMemoryCases[] = {
    {"ip_2110_888MB", "\"deviceId\": \"0x10646706\"", 888ull << 20},
    {"evip_2110_2048MB", "\"deviceId\": \"0x10710851\"", 2048ull << 20},
    {"configured_24MB", "\"deviceId\": \"0x10710851\", \"frameMemoryMB\": 24", 24ull << 20},
};

INSTANTIATE_TEST_SUITE_P(Models, FrameMemory, ::testing::ValuesIn(kMemoryCases),
                         [](const ::testing::TestParamInfo<MemoryCase>& p) { return std::string(p.param.name); });

TEST_F(Dma, ClosedOrRemoteNothingSent) {
    MappedCard closed;
    std::vector<uint8_t> host(16);
    const uint64_t mark = SimLogCount();
    EXPECT_FALSE(closed.DmaTransfer(7, true, 0, host.data(), 0, 16, true));
    EXPECT_FALSE(closed.DmaTransfer(7, true, 0, host.data(), 0, 16, 1, 16, 16, true));
    EXPECT_FALSE(closed.LockDMABuffer(host.data(), 16));
    EXPECT_FALSE(closed.UnlockDMABuffer(host.data()));
    // Fails on a closed card, although an open card with an empty list reports success.
    EXPECT_FALSE(closed.UnlockAllDMABuffers());
    EXPECT_EQ(mark, SimLogCount());
}

// The list keeps one entry per lock and not per address, so a buffer locked twice has to be
// unlocked twice.
TEST_F(Dma, LocksAreListedOncePerLockAndUnlockedOneByOne) {
    std::vector<uint8_t> a(4096), b(4096);
    const uint64_t mark = SimLogCount();
    // The mark must be set after opening the card, because the three log entries checked later
    // have to be these locks.
    ASSERT_TRUE(card.LockDMABuffer(a.data(), 4096));
    ASSERT_TRUE(card.LockDMABuffer(a.data(), 4096));
    ASSERT_TRUE(card.LockDMABuffer(b.data(), 4096));
    EXPECT_EQ(2u, Sim().LockCount(0, Address(a.data())));
    std::vector<QRX4SimLogEntry> log = LoggedSince(mark);
    ASSERT_EQ(3u, log.size());
    // A lock: engine 0, card to host, frame 0, offset 0, not synchronous.
    EXPECT_EQ(Wire(5, 1).u32(0).u32(0).u64(Address(a.data())).u32(0).u32(4096).u32(0).zeros(28).bytes(),
              BytesOf(log[0].data, log[0].copied));

    const uint64_t beforeUnlock = SimLogCount();
    ASSERT_TRUE(card.UnlockDMABuffer(a.data()));
    log = LoggedSince(beforeUnlock);
    ASSERT_EQ(1u, log.size());
    // An unlock: engine 0, host to card, byte count 0, synchronous.
    EXPECT_EQ(Wire(5, 2).u32(0).u32(0).u64(Address(a.data())).u32(0).u32(0).u32(0).zeros(20).u8(1).zeros(7).bytes(),
              BytesOf(log[0].data, log[0].copied));
    // Two locks minus one unlock: the address is still held once.
    EXPECT_EQ(1u, Sim().LockCount(0, Address(a.data())));

    // What is left in the list: a once, b once.
    const uint64_t beforeAll = SimLogCount();
    ASSERT_TRUE(card.UnlockAllDMABuffers());
    // One request per remaining entry, a and b.
    EXPECT_EQ(beforeAll + 2, SimLogCount());
    EXPECT_EQ(0u, Sim().LockCount(0, Address(a.data())));
    EXPECT_EQ(0u, Sim().LockCount(0, Address(b.data())));
    const uint64_t afterAll = SimLogCount();
    // The list is empty now. That is a success without a request.
    ASSERT_TRUE(card.UnlockAllDMABuffers());
    EXPECT_EQ(afterAll, SimLogCount());
}

TEST_F(Dma, FailedUnlockKeepsTheAddressListed) {
    std::vector<uint8_t> a(64);
    ASSERT_TRUE(card.LockDMABuffer(a.data(), 64));
    // Bit 5 refuses request 5, which carries locks and unlocks as well as plain transfers.
    SimFaults([](QRX4SimFaults& f) { f.refusedCodes = 1u << 5; });
    EXPECT_FALSE(card.UnlockDMABuffer(a.data()));
    SimFaults([](QRX4SimFaults& f) { f.refusedCodes = 0; });
    const uint64_t mark = SimLogCount();
    ASSERT_TRUE(card.UnlockAllDMABuffers());
    // The one request sent proves that the refused unlock left the address in the list. Had it
    // been dropped, the driver would keep a lock nobody releases.
    EXPECT_EQ(mark + 1, SimLogCount());
}

// The list doesn't decide whether an unlock is sent. It serves the unlock of all buffers.
TEST_F(Dma, UnlockOfAnAddressNeverLockedStillAsksTheDriver) {
    std::vector<uint8_t> a(64);
    const uint64_t mark = SimLogCount();
    EXPECT_TRUE(card.UnlockDMABuffer(a.data()));
    EXPECT_EQ(mark + 1, SimLogCount());
}

TEST_F(Dma, PeerToPeerTargetFillsTheRecord) {
    CHANNEL_P2P_STRUCT record;
    // Nonzero filling shows whether the record was cleared before use: if not, 0xEE bytes would
    // turn up in the request.
    std::memset(&record, 0xEE, sizeof record);
    CHANNEL_P2P_STRUCT* p = &record;
    const uint64_t mark = SimLogCount();
    // The arguments are engine, channel, target mode, frame, offset, byte count, segments and the
    // two pitches, then the record. They appear in the request in this order, without the mode.
    ASSERT_TRUE(card.DmaTransfer(0, 2, true, 3, 0x100, 0x4000, 1, 0, 0, p));
    const std::vector<QRX4SimLogEntry> log = LoggedSince(mark);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(0x22184Cu, log[0].code);
    // The cleared record's fields travel: all zero in target mode.
    EXPECT_EQ(Wire(19, 1).u32(0).u32(2).u32(3).u32(0x100).u32(0x4000).u32(1).u32(0).u32(0).zeros(24).bytes(),
              BytesOf(log[0].data, log[0].copied));
    // The record's size: two words, two 64-bit addresses and two more words. The first two words
    // are not part of the request, so 24 bytes of it travel.
    EXPECT_EQ(32u, record.p2pSize);
    EXPECT_EQ(0u, record.notSent);
    EXPECT_NE(0u, record.videoBusAddress);
    EXPECT_EQ(0x4000u, record.videoBusSize);

    // A later transfer hands the answer back.
    const uint64_t mark2 = SimLogCount();
    // Outside target mode the record is input. It must come from an earlier target call, and its
    // addresses, size and data go out unchanged with flag 2.
    ASSERT_TRUE(card.DmaTransfer(7, 0, false, 3, 0, 0x4000, 1, 0, 0, p));
    const std::vector<QRX4SimLogEntry> log2 = LoggedSince(mark2);
    ASSERT_EQ(1u, log2.size());
    EXPECT_EQ(Wire(19, 2).u32(7).u32(0).u32(3).u32(0).u32(0x4000).u32(1).u32(0).u32(0).u64(record.videoBusAddress)
                  .u64(record.messageBusAddress).u32(record.videoBusSize).u32(record.messageData).bytes(),
              BytesOf(log2[0].data, log2[0].copied));
}

TEST_F(Dma, PeerToPeerRefusalsAndShortAnswer) {
    CHANNEL_P2P_STRUCT* none = nullptr;
    CHANNEL_P2P_STRUCT record = {};
    CHANNEL_P2P_STRUCT* p = &record;
    const uint64_t mark = SimLogCount();
    EXPECT_FALSE(card.DmaTransfer(0, 0, true, 0, 0, 64, 1, 0, 0, none));
    // The size field is checked for a transfer: 16 is not the 32 of a whole record, so nothing is
    // sent.
    record.p2pSize = 16;
    EXPECT_FALSE(card.DmaTransfer(7, 0, false, 0, 0, 64, 1, 0, 0, p));
    EXPECT_EQ(mark, SimLogCount());

    // A target answer shorter than the request leaves the record cleared.
    SimFaults([](QRX4SimFaults& f) {
        // Bit 19 makes the driver answer request 19 with 40 bytes, where the request has 24 + 32 +
        // 24 = 80.
        f.shortAnswerCodes = 1u << 19;
        f.shortAnswerBytes = 40;
    });
    std::memset(&record, 0xEE, sizeof record);
    EXPECT_FALSE(card.DmaTransfer(0, 1, true, 0, 0, 64, 1, 0, 0, p));
    EXPECT_EQ(mark + 1, SimLogCount());
    // Cleared means ready for another try: the size field is set and the addresses are zero, so
    // nothing of the short answer gets out.
    EXPECT_EQ(32u, record.p2pSize);
    EXPECT_EQ(0u, record.videoBusAddress);
    EXPECT_EQ(0u, record.videoBusSize);
}

TEST_F(Dma, FrameBufferWindowIsTheCardsFrameMemory) {
    ASSERT_TRUE(card.MapFrameBuffers());
    ASSERT_NE(0u, card.FrameBufferAddress());
    // One mapping serves all three addresses, which is why the simulator counts a single window.
    EXPECT_EQ(card.FrameBufferAddress(), card.Ch1FrameAddress());
    EXPECT_EQ(card.FrameBufferAddress(), card.Ch2FrameAddress());
    EXPECT_EQ(1u, Sim().MappedWindows(0));
    // What DMA writes to frame 1 shows through the window.
    const uint32_t word = 0xCAFEF00D;
    ASSERT_TRUE(card.DmaTransfer(7, false, 1, &word, 8, 4, true));
    uint32_t seen = 0;
    // Frame 1 begins 8 MB into the window, and the word was written 8 bytes behind that.
    std::memcpy(&seen, reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(card.FrameBufferAddress())) + kFrameBytes + 8, 4);
    EXPECT_EQ(word, seen);

    // Saved before the unmap, which zeroes the member. The request has to carry this address.
    const uint64_t address = card.FrameBufferAddress();
    const uint64_t mark = SimLogCount();
    ASSERT_TRUE(card.UnmapFrameBuffers());
    const std::vector<QRX4SimLogEntry> log = LoggedSince(mark);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(0x221808u, log[0].code);
    EXPECT_EQ(Wire(2, 2).u64(address).u32(0).u32(0).u8(0).zeros(7).bytes(), BytesOf(log[0].data, log[0].copied));
    EXPECT_EQ(0u, card.FrameBufferAddress());
    EXPECT_EQ(0u, card.Ch2FrameAddress());
    EXPECT_EQ(0u, Sim().MappedWindows(0));
}

TEST_F(Dma, MappingRequestsAskForTheirWindow) {
    const uint64_t mark = SimLogCount();
    EXPECT_TRUE(card.MapFrameBuffers());
    // No register or flash window without hardware: the driver refuses them.
    EXPECT_FALSE(card.MapRegisters());
    EXPECT_FALSE(card.MapMorlo2Flash());
    const std::vector<QRX4SimLogEntry> log = LoggedSince(mark);
    ASSERT_EQ(3u, log.size());
    for (uint8_t window = 0; window < 3; ++window) {
        SCOPED_TRACE(int(window));
        // The first request has window 0, then 1 and 2, in the order of the calls above. Address
        // and length go out as zero, for the driver to fill in.
        EXPECT_EQ(Wire(2, 1).u64(0).u32(0).u32(0).u8(window).zeros(7).bytes(), BytesOf(log[window].data, log[window].copied));
    }
    EXPECT_EQ(0u, card.RegisterWindowAddress());
    EXPECT_EQ(0u, card.FlashWindowAddress());
    EXPECT_EQ(0u, card.WindowLength());
}

TEST_F(Dma, UnmapWithNothingMappedSendsNothing) {
    const uint64_t mark = SimLogCount();
    // An address of zero means nothing is mapped. That counts as done, with no request.
    EXPECT_TRUE(card.UnmapRegisters());
    EXPECT_TRUE(card.UnmapMorlo2Flash());
    EXPECT_TRUE(card.UnmapFrameBuffers());
    EXPECT_EQ(mark, SimLogCount());
}

TEST_F(Dma, FailedUnmapStillClearsTheFrameBufferAddresses) {
    ASSERT_TRUE(card.MapFrameBuffers());
    SimFaults([](QRX4SimFaults& f) { f.refusedCodes = 1u << 2; });
    // The caller learns of the failure, but the addresses are dropped all the same, so nobody goes
    // on using a window in an unknown state.
    EXPECT_FALSE(card.UnmapFrameBuffers());
    EXPECT_EQ(0u, card.FrameBufferAddress());
    EXPECT_EQ(0u, card.Ch1FrameAddress());
    EXPECT_EQ(0u, card.Ch2FrameAddress());
}

TEST_F(Dma, RefusedMapOrUnmapClearsOnlyItsWindow) {
    // A made-up address. It is sent and compared but never read through.
    const uint64_t kEarlier = 0x7F0000001000;
    for (const WindowCase& c : kWindowCases) {
        SCOPED_TRACE(c.name);
        SimFaults([](QRX4SimFaults& f) { f.refusedCodes = 1u << 2; });
        // Sets all windows at once, so that the checks below can tell the one that was cleared
        // from those left alone.
        card.SetWindows(kEarlier, 0x4000);
        uint64_t mark = SimLogCount();
        // The parentheses are needed: a call binds tighter than the member pointer operator.
        EXPECT_FALSE((card.*c.unmap)());
        std::vector<QRX4SimLogEntry> log = LoggedSince(mark);
        ASSERT_EQ(1u, log.size());
        EXPECT_EQ(Wire(2, 2).u64(kEarlier).u32(0).u32(0).u8(c.window).zeros(7).bytes(),
                  BytesOf(log[0].data, log[0].copied));
        EXPECT_EQ(0u, (card.*c.address)());
        // The length goes to 0 for registers and flash, and stays 0x4000 when the frame buffers
        // were unmapped.
        EXPECT_EQ(c.hasLength ? 0u : 0x4000u, card.WindowLength());

        // The unmap has just cleared this window, so the earlier address is put back before the
        // map is tried.
        card.SetWindows(kEarlier, 0x4000);
        mark = SimLogCount();
        EXPECT_FALSE((card.*c.map)());
        log = LoggedSince(mark);
        ASSERT_EQ(1u, log.size());
        // A map sends address 0 even when an earlier address is held.
        EXPECT_EQ(Wire(2, 1).u64(0).u32(0).u32(0).u8(c.window).zeros(7).bytes(), BytesOf(log[0].data, log[0].copied));
        EXPECT_EQ(0u, (card.*c.address)());
        EXPECT_EQ(c.hasLength ? 0u : 0x4000u, card.WindowLength());
        // The other windows keep theirs.
        for (const WindowCase& other : kWindowCases) {
            if (other.window != c.window) {
                EXPECT_EQ(kEarlier, (card.*other.address)()) << other.name;
            }
        }
    }
    // Nothing mapped for real: no unmap request at the fixture's close.
    card.SetWindows(0, 0);
}

TEST_F(Dma, MappingOnAClosedCardSendsNothing) {
    MappedCard closed;
    // A value the driver doesn't give here, so the check below can see that a failed call left it
    // alone.
    uint32_t result = 7;
    std::vector<uint8_t> memory(64);
    const uint64_t mark = SimLogCount();
    EXPECT_FALSE(closed.MapFrameBuffers());
    EXPECT_FALSE(closed.MapRegisters());
    EXPECT_FALSE(closed.MapMemory(memory.data(), 64, true, &result));
    EXPECT_EQ(7u, result);
    EXPECT_EQ(mark, SimLogCount());
}

TEST_F(Dma, MapMemoryRequestLayoutAndResult) {
    std::vector<uint8_t> memory(8192);
    const uint64_t mark = SimLogCount();
    // Starts with all bits set, so the 0 found afterwards must have been written by the call.
    uint32_t result = 0xFFFFFFFF;
    ASSERT_TRUE(card.MapMemory(memory.data(), 8192, true, &result));
    EXPECT_EQ(0u, result);  // the driver's answer in the card-offset field
    ASSERT_TRUE(card.MapMemory(memory.data(), 8192, false));  // no result pointer: nothing written
    const std::vector<QRX4SimLogEntry> log = LoggedSince(mark);
    ASSERT_EQ(2u, log.size());
    // With true the bytes are those of a buffer lock. With false the flag is 2, but unlike an
    // unlock the request keeps its byte count and isn't synchronous.
    EXPECT_EQ(Wire(5, 1).u32(0).u32(0).u64(Address(memory.data())).u32(0).u32(8192).u32(0).zeros(28).bytes(),
              BytesOf(log[0].data, log[0].copied));
    EXPECT_EQ(Wire(5, 2).u32(0).u32(0).u64(Address(memory.data())).u32(0).u32(8192).u32(0).zeros(28).bytes(),
              BytesOf(log[1].data, log[1].copied));
}

}  // namespace
