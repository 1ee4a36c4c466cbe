#include "vyxqrx4/src/linux/sim/qrx4simcard.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>

#include "vyxqrx4/src/devices/qrx4deviceids.h"
#include "vyxqrx4/src/linux/sim/qrx4simconfig.h"
#include "vyxqrx4/src/linux/sim/qrx4simregisterfile.h"
#include "vyxqrx4/src/linux/sim/qrx4simstate.h"

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

class SimCard : public ::testing::Test {
protected:
    void SetUp() override {
        state.reset(static_cast<QRX4SimCardState*>(std::calloc(1, sizeof(QRX4SimCardState))));
        config.serial = "1A234567";
        config.links[0].ip = "192.168.10.21";
        config.links[0].mask = "255.255.255.0";
        config.links[0].mac = "02:00:5e:8a:10:21";
        config.links[1].up = false;
        config.ptpClockIdentity = "00112233445566778899aabbccddeeff";
        config.ptpDomain = 0x17F;  // only the low byte reaches the register
        config.registers = {{600, 0xABCD1234}};
        QRX4SimCard(state.get()).Reset(config, 0);
    }
    uint32_t Read(uint32_t reg, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0) {
        uint32_t v = 0xDEAD;
        EXPECT_EQ(0u, card().Read(reg, mask, shift, v)) << reg;
        return v;
    }
    QRX4SimCard card() { return QRX4SimCard(state.get()); }

    std::unique_ptr<QRX4SimCardState, FreeDeleter> state;
    QRX4SimCardConfig config;
};

struct MaskShiftCase {
    const char* name;
    bool write;
    uint32_t value, mask, shift;
    uint32_t want;  // read: value returned; write: register afterwards
};
const MaskShiftCase kMaskShift[] = {
    {"read_whole", false, 0, 0xFFFFFFFF, 0, 0xABCD1234},
    {"read_field", false, 0, 0x0000FF00, 8, 0x12},
    {"read_top_bit", false, 0, 0x80000000, 31, 1},
    {"write_field", true, 0x5, 0x000000F0, 4, 0xABCD1254},
    // The value is shifted then masked once: bits outside the mask are dropped.
    {"write_value_wider_than_mask", true, 0xFF, 0x000000F0, 4, 0xABCD12F4},
    {"write_whole", true, 0x01020304, 0xFFFFFFFF, 0, 0x01020304},
};
class SimCardMaskShift : public SimCard, public ::testing::WithParamInterface<MaskShiftCase> {};
TEST_P(SimCardMaskShift, AppliesMaskAndShiftOnce) {
    const MaskShiftCase& c = GetParam();
    if (c.write) {
        ASSERT_EQ(0u, card().Write(600, c.value, c.mask, c.shift));
        EXPECT_EQ(c.want, card().Peek(600));
    } else {
        EXPECT_EQ(c.want, Read(600, c.mask, c.shift));
    }
}
INSTANTIATE_TEST_SUITE_P(QRX4SimCard, SimCardMaskShift, ::testing::ValuesIn(kMaskShift),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SimCard, ShiftAbove31IsRefusedAndChangesNothing) {
    uint32_t v = 7;
    EXPECT_EQ(87u, card().Read(600, 0xFFFFFFFF, 32, v));
    EXPECT_EQ(7u, v);
    EXPECT_EQ(87u, card().Write(600, 1, 0xFFFFFFFF, 32));
    EXPECT_EQ(0xABCD1234u, card().Peek(600));
}

TEST_F(SimCard, UnknownRegistersDefaultToZero) { EXPECT_EQ(0u, Read(0x12345)); }

TEST_F(SimCard, IdentityFromConfiguration) {
    EXPECT_EQ(0x10646706u, Read(50));
    EXPECT_EQ(0u, card().Write(50, 0x11111111, 0xFFFFFFFF, 0));
    EXPECT_EQ(0x10646706u, Read(50));  // constant whatever is written
    EXPECT_EQ(0x04410129u, Read(10000));
    // Serial "1A234567": eight characters, lowest byte first.
    EXPECT_EQ(0x33324131u, Read(54));
    EXPECT_EQ(0x37363534u, Read(55));
    EXPECT_EQ(1u, Read(10378));
    EXPECT_EQ(0x00000004u, Read(0x40020));
}

TEST_F(SimCard, NetworkRegistersInCardOrder) {
    EXPECT_EQ(0x150AA8C0u, Read(0x40014));  // 192.168.10.21, first octet in bits 7-0
    EXPECT_EQ(0x00FFFFFFu, Read(0x40016));
    EXPECT_EQ(0x02005E8Au, Read(0x40010));
    EXPECT_EQ(0x10210000u, Read(0x40011));
    EXPECT_EQ(0x40000000u, Read(0x4001A));  // link 1 up, link 2 down
    EXPECT_EQ(0x7Fu, Read(0x42004));
    EXPECT_EQ(0x00112233u, Read(0x42007));
    EXPECT_EQ(0xCCDDEEFFu, Read(0x4200A));
}

TEST_F(SimCard, ReceiveFifoPopsInOrderAndReportsEmpty) {
    EXPECT_EQ(1u, Read(0x41C04) & 1);
    card().PushReceiveWord(0xFFFFFFFF);
    card().PushReceiveWord(7);
    EXPECT_EQ(0u, Read(0x41C04) & 1);
    EXPECT_EQ(0xFFFFFFFFu, Read(0x41C02));
    EXPECT_EQ(7u, Read(0x41C02));
    EXPECT_EQ(0u, Read(0x41C02));  // empty FIFO reads 0
    EXPECT_EQ(1u, Read(0x41C04) & 1);
}

TEST_F(SimCard, TransmitFifoTakesWritesUnlessStalled) {
    ASSERT_EQ(0u, card().Write(0x41C00, 0xFFFFFFFF, 0xFFFFFFFF, 0));
    ASSERT_EQ(0u, card().Write(0x41C00, 2, 0xFFFFFFFF, 0));
    uint32_t w = 0;
    ASSERT_TRUE(card().PopTransmitWord(w));
    EXPECT_EQ(0xFFFFFFFFu, w);
    ASSERT_TRUE(card().PopTransmitWord(w));
    EXPECT_EQ(2u, w);
    EXPECT_FALSE(card().PopTransmitWord(w));
    state->faults.fifoStall = 1;
    EXPECT_EQ(2u, Read(0x41C04) & 2);
    card().Write(0x41C00, 3, 0xFFFFFFFF, 0);
    EXPECT_FALSE(card().PopTransmitWord(w));
}

TEST_F(SimCard, ReadingAcquireTakesTheMailboxLock) {
    EXPECT_EQ(1u, Read(10459));
    EXPECT_EQ(0u, Read(10459));  // held
    EXPECT_EQ(1u, Read(10460));
    EXPECT_EQ(1u, Read(10459));
    Read(10460);
    state->faults.lockHeldByOther = 1;
    EXPECT_EQ(0u, Read(10459));
}

TEST_F(SimCard, LockOfAProcessThatDiedIsFreedOnTheNextAcquire) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    state->lockHeld = 1;
    state->lockPid = uint32_t(child);  // reaped: no such process any more
    EXPECT_EQ(1u, Read(10459));
    EXPECT_EQ(uint32_t(getpid()), state->lockPid);
    EXPECT_EQ(0u, Read(10459));  // a live holder keeps it
}

TEST_F(SimCard, PtpTimeIsLiveTaiAndLatchedByTheHighWord) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    const uint64_t before = (uint64_t(ts.tv_sec) + 37) * 1000000000ULL + uint64_t(ts.tv_nsec);
    const uint64_t high = Read(0x42025);
    // Bounded by clock reads on both sides of the high-word read, not by a
    // guess at how soon the read follows: a busy machine cannot fail it.
    clock_gettime(CLOCK_REALTIME, &ts);
    const uint64_t after = (uint64_t(ts.tv_sec) + 37) * 1000000000ULL + uint64_t(ts.tv_nsec);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const uint64_t low = Read(0x42026);  // latched with the high word: no tear
    const uint64_t tai = (high << 32) | low;
    EXPECT_GE(tai, before);
    EXPECT_LE(tai, after);  // a low word read at its own time would be 5 ms later
    const uint64_t again = (uint64_t(Read(0x42025)) << 32) | Read(0x42026);
    EXPECT_GT(again, tai + 4000000ULL);  // not frozen
}

TEST_F(SimCard, ReadinessFollowsTheDelay) {
    // The boot moves instead of the clock: just powered, then powered the delay ago (and a
    // millisecond before that) - nothing races the reads.
    state->readyAfterMs = 400;
    state->bootMs = QRX4SimCard::NowMs();
    EXPECT_EQ(0u, Read(0x40005));
    EXPECT_EQ(0u, Read(0x40004));
    EXPECT_EQ(0u, Read(0x4000C));
    state->bootMs = QRX4SimCard::NowMs() - 400;
    EXPECT_EQ(1u, Read(0x40005));
    EXPECT_EQ(2u, Read(0x40004));
    EXPECT_EQ(4u, Read(0x4000C));
}

TEST_F(SimCard, BankedRegistersKeepOneValuePerBank) {
    // Transmit network block of link 1 video: bank register 0x84002.
    card().Write(0x84002, 1, 0xFFFFFFFF, 0);
    card().Write(0x84024, 0x0A40, 0xFFFFFFFF, 0);
    card().Write(0x84002, 2, 0xFFFFFFFF, 0);
    card().Write(0x84024, 0x0B41, 0xFFFFFFFF, 0);
    EXPECT_EQ(0x0B41u, Read(0x84024));
    card().Write(0x84002, 1, 0xFFFFFFFF, 0);
    EXPECT_EQ(0x0A40u, Read(0x84024));
    EXPECT_EQ(0x0A40u, card().PeekBanked(0x84024, 1));
    EXPECT_EQ(0x0B41u, card().PeekBanked(0x84024, 2));
}

// Link 1's video transmit block: control 0x84000, status 0x84001, bank
// 0x84002, link enable 0x84020. The halt of a block writes 0 to its control
// and waits while status bit 1 is set.
struct DrainCase {
    const char* name;
    uint32_t control, linkEnable;  // of bank 1 before the write
    uint32_t write;                // to the control register of bank 1
    uint32_t otherBankControl, otherBankEnable;  // bank 2
    bool busy;                     // the first status read after the write
};
const DrainCase kDrains[] = {
    {"stop_while_sending", 2, 1, 0, 0, 0, true},
    {"stop_with_the_link_disabled", 2, 0, 0, 0, 0, false},
    {"stop_of_a_stopped_block", 0, 1, 0, 0, 0, false},
    {"stop_of_a_block_never_used", 0, 0, 0, 0, 0, false},
    {"run_while_sending", 2, 1, 2, 0, 0, false},
    {"start_sending", 0, 1, 2, 0, 0, false},
    // Only the selected bank's stream is stopped.
    {"stop_beside_a_sending_bank", 2, 0, 0, 2, 1, false},
};
class SimCardDrain : public SimCard, public ::testing::WithParamInterface<DrainCase> {};
TEST_P(SimCardDrain, OnlyAStoppedSenderReadsBusyAndOnlyOnce) {
    const DrainCase& c = GetParam();
    card().PokeBanked(0x84000, 1, c.control);
    card().PokeBanked(0x84020, 1, c.linkEnable);
    card().PokeBanked(0x84000, 2, c.otherBankControl);
    card().PokeBanked(0x84020, 2, c.otherBankEnable);
    ASSERT_EQ(0u, card().Write(0x84002, 1, 0xFFFFFFFF, 0));
    ASSERT_EQ(0u, card().Write(0x84000, c.write, 0xFFFFFFFF, 0));
    EXPECT_EQ(c.busy ? 2u : 0u, Read(0x84001) & 2);
    EXPECT_EQ(0u, Read(0x84001) & 2);  // drained
    EXPECT_EQ(c.write, card().PeekBanked(0x84000, 1));
    // The other blocks never saw a stop.
    for (uint32_t status : {0x84801u, 0x84C01u, 0x85001u})
        EXPECT_EQ(0u, Read(status) & 2) << status;
}
INSTANTIATE_TEST_SUITE_P(SimCard, SimCardDrain, ::testing::ValuesIn(kDrains),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SimCard, StuckBlockReadsBusyOnEveryStatusRead) {
    state->faults.busyStuckBlocks = 1u << 2;  // link 2's video block
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(2u, Read(0x84C01) & 2);
    EXPECT_EQ(0u, Read(0x84001) & 2);
    state->faults.busyStuckBlocks = 0;
    EXPECT_EQ(0u, Read(0x84C01) & 2);
}

TEST_F(SimCard, FailingRegistersRefuseWithGeneralFailure) {
    state->faults.failReadRegs[0] = 600;
    state->faults.failReadCount = 1;
    state->faults.failWriteRegs[0] = 601;
    state->faults.failWriteCount = 1;
    uint32_t v = 5;
    EXPECT_EQ(31u, card().Read(600, 0xFFFFFFFF, 0, v));
    EXPECT_EQ(5u, v);
    EXPECT_EQ(31u, card().Write(601, 1, 0xFFFFFFFF, 0));
    EXPECT_EQ(0u, card().Write(600, 1, 0xFFFFFFFF, 0));
}

TEST_F(SimCard, HeartbeatAdvancesOnlyWhileTheAgentRuns) {
    state->bootMs = QRX4SimCard::NowMs() - 1000;
    const uint32_t stopped = Read(10394);
    EXPECT_EQ(stopped, Read(10394));
    state->faults.agentRunning = 1;
    const uint32_t a = Read(10394);
    state->bootMs -= 600;
    EXPECT_NE(a, Read(10394));
}

TEST_F(SimCard, VirtualDataStoresBlocksByTag) {
    std::vector<uint8_t> out;
    EXPECT_FALSE(card().GetVirtualData(0x6e743133, out));
    std::vector<uint8_t> block(273, 0x5A);
    ASSERT_TRUE(card().SetVirtualData(0x6e743133, block.data(), 273));
    ASSERT_TRUE(card().GetVirtualData(0x6e743133, out));
    EXPECT_EQ(block, out);
    std::vector<uint8_t> tooBig(kQRX4SimVDataBytes + 1);
    EXPECT_FALSE(card().SetVirtualData(1, tooBig.data(), uint32_t(tooBig.size())));
}

// Each model decodes its own classic window and only the IP models the
// network blocks; a model the card does not know refuses nothing.
struct DecodeCase {
    uint32_t deviceId, reg;
    bool decoded;
};

TEST(SimCardWindow, EachModelDecodesItsOwnRegisters) {
    const DecodeCase cases[] = {
        {DEVICE_ID_PELKOR1, 151, true},          {DEVICE_ID_PELKOR1, 152, false},
        {DEVICE_ID_OVRATZI, 235, true},          {DEVICE_ID_OVRATZIDVI, 236, false},
        {DEVICE_ID_EV4KUFC, 375, true},          {DEVICE_ID_EV4KUFC, 376, false},
        {DEVICE_ID_OVRAIP_2110, 511, true},      {DEVICE_ID_OVRAIP_2110, 0x40000, true},
        {DEVICE_ID_OVRA3G, 0x40000, false},      {DEVICE_ID_OVRA3G, 512, true},
        {0x7EADBEEF, 511, true},                 {0x7EADBEEF, 0x40000, false},
    };
    for (const DecodeCase& c : cases)
        EXPECT_EQ(c.decoded, QRX4SimRegisterFile::IsDecoded(c.deviceId, c.reg))
            << std::hex << "model 0x" << c.deviceId << " register 0x" << c.reg;
}

}  // namespace
