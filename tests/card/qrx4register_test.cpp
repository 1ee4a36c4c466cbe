/*
 * Exercises register access of the card object on a simulated card: banked and listed writes,
 * virtual data blocks, the mailbox lock and values composed from several registers. Most tests
 * make a call and then compare a textual trace of the driver traffic, where M is a message, W a
 * write, R a read and a trailing ! a refused message. Injected refusals and failures force the
 * fallback paths, and direct peeks show what reached a register or bank.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/card/cardfixture.h"
#include "vyxqrx4/src/card/qrx4card.h"

namespace {

// The bank block of link 1's video transmit registers in the simulated card:
// registers base..base+0x3FF are banked by the value of base + 2.
const uint32_t kBankBase = 0x84000;
// 0x84002 is 540674 and, below, 0x84010 is 540688: the decimal numbers in the expected traces.
const uint32_t kBankReg = kBankBase + 2;
const uint32_t kBanked = kBankBase + 0x10;

typedef OpenCardTest CardRegisters;

// Looks into a given bank of the simulated card directly, without a bank select through the card
// under test.
uint32_t PeekBanked(uint32_t reg, uint32_t bank) {
    uint32_t v = 0;
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& c) { v = c.PeekBanked(reg, bank); });
    return v;
}

// The bank select and the value go in one message. Peeking bank 0 as well shows that the value
// went to the bank named in it.
TEST_F(CardRegisters, BankedWriteTravelsAsOneRecord) {
    const uint64_t from = SimLogCount();
    EXPECT_TRUE(card->BankSelectWriteRegister(QRX4RegisterRecord(kBankReg, 3), QRX4RegisterRecord(kBanked, 0x1234)));
    EXPECT_EQ(std::vector<std::string>{"M bnkS"}, DescribeSince(from));
    EXPECT_EQ(0x1234u, PeekBanked(kBanked, 3));
    EXPECT_EQ(0u, PeekBanked(kBanked, 0));
}

TEST_F(CardRegisters, BankedReadReturnsTheFieldOfTheSelectedBank) {
    ASSERT_TRUE(card->BankSelectWriteRegister(QRX4RegisterRecord(kBankReg, 2), QRX4RegisterRecord(kBanked, 0xAB00)));
    // Mask 0xFF00 and shift 8 cut out the field: (0xAB00 & 0xFF00) >> 8 = 0xAB.
    QRX4RegisterRecord target(kBanked, 0, 0xFF00, 8);
    EXPECT_TRUE(card->BankSelectReadRegister(QRX4RegisterRecord(kBankReg, 2), target));
    EXPECT_EQ(0xABu, target.value);
}

// When the driver refuses the combined message, the card does the same work in two steps. The
// order in the trace is the rule: bank select first, or the access would hit whichever bank was
// selected before.
TEST_F(CardRegisters, RefusedBankRecordFallsBackToPlainWrites) {
    RefuseRecord("bnkS");
    const uint64_t from = SimLogCount();
    EXPECT_TRUE(card->BankSelectWriteRegister(QRX4RegisterRecord(kBankReg, 5), QRX4RegisterRecord(kBanked, 77)));
    const std::vector<std::string> want = {"M bnkS!", "W 540674=5", "W 540688=77"};
    EXPECT_EQ(want, DescribeSince(from));
    EXPECT_EQ(77u, PeekBanked(kBanked, 5));

    QRX4RegisterRecord target(kBanked, 0);
    const uint64_t readFrom = SimLogCount();
    EXPECT_TRUE(card->BankSelectReadRegister(QRX4RegisterRecord(kBankReg, 5), target));
    EXPECT_EQ(77u, target.value);
    const std::vector<std::string> wantRead = {"M bnkS!", "W 540674=5", "R 540688"};
    EXPECT_EQ(wantRead, DescribeSince(readFrom));
}

// The traces end at the bank write, because an access to 540688 after it failed could hit the
// wrong bank. The read leaves the caller's 99 in place.
TEST_F(CardRegisters, FallbackWhoseBankWriteFailsNeverTouchesTheTarget) {
    RefuseRecord("bnkS");
    FailWrites(kBankReg);
    QRX4RegisterRecord target(kBanked, 99);
    const uint64_t from = SimLogCount();
    EXPECT_FALSE(card->BankSelectReadRegister(QRX4RegisterRecord(kBankReg, 1), target));
    EXPECT_EQ(99u, target.value);
    EXPECT_FALSE(card->BankSelectWriteRegister(QRX4RegisterRecord(kBankReg, 1), QRX4RegisterRecord(kBanked, 5)));
    const std::vector<std::string> want = {"M bnkS!", "W 540674=1", "M bnkS!", "W 540674=1"};
    EXPECT_EQ(want, DescribeSince(from));
}

TEST_F(CardRegisters, ListWriteIsOneRegWRecord) {
    const uint64_t from = SimLogCount();
    // The second record has mask 0x30 and shift 4, so its value 3 reaches the register as 3 << 4 =
    // 0x30.
    EXPECT_TRUE(card->WriteRegisters({QRX4RegisterRecord(700, 1), QRX4RegisterRecord(701, 0x3, 0x30, 4)}));
    EXPECT_EQ(std::vector<std::string>{"M regW"}, DescribeSince(from));
    EXPECT_EQ(1u, SimPeek(700));
    EXPECT_EQ(0x30u, SimPeek(701));
}

// The plain fallback goes on past the failure at 701 and still returns false, so false doesn't
// mean that nothing was written.
TEST_F(CardRegisters, RefusedListWriteAttemptsEveryRecordAndFails) {
    RefuseRecord("regW");
    FailWrites(701);
    const uint64_t from = SimLogCount();
    EXPECT_FALSE(
        card->WriteRegisters({QRX4RegisterRecord(700, 1), QRX4RegisterRecord(701, 2), QRX4RegisterRecord(702, 3)}));
    const std::vector<std::string> want = {"M regW!", "W 700=1", "W 701=2", "W 702=3"};
    EXPECT_EQ(want, DescribeSince(from));
    EXPECT_EQ(3u, SimPeek(702));  // written after the failure
}

// Here the message itself is accepted and a write inside it fails. Register 700 keeps its new
// value: there is no rollback.
TEST_F(CardRegisters, FailureTheDriverReportsInsideRegWFailsTheCall) {
    FailWrites(701);
    EXPECT_FALSE(card->WriteRegisters({QRX4RegisterRecord(700, 1), QRX4RegisterRecord(701, 2)}));
    EXPECT_EQ(1u, SimPeek(700));
}

TEST_F(CardRegisters, EmptyListWriteSendsNothingButNeedsAnOpenCard) {
    const uint64_t from = SimLogCount();
    EXPECT_TRUE(card->WriteRegisters({}));
    EXPECT_TRUE(DescribeSince(from).empty());
    // Even with nothing to send, a card that was not opened gives false.
    CQRX4Card closed;
    EXPECT_FALSE(closed.WriteRegisters({}));
}

TEST_F(CardRegisters, VirtualDataRoundTrip) {
    // The pattern i * 7 wraps at 256, so index 37 holds 259 - 256 = 3, and 273 bytes are not a
    // whole number of 32-bit words.
    std::vector<uint8_t> block(273);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i * 7);
    ASSERT_TRUE(card->WriteVirtualData(FourCC("nt13"), block.data(), uint32_t(block.size())));
    std::vector<uint8_t> back(273, 0xEE);
    ASSERT_TRUE(card->ReadVirtualData(FourCC("nt13"), back.data(), uint32_t(back.size())));
    EXPECT_EQ(block, back);
}

TEST_F(CardRegisters, VirtualDataOfAnAbsentTagFails) {
    uint8_t buf[16];
    EXPECT_FALSE(card->ReadVirtualData(FourCC("rv13"), buf, sizeof buf));
}

// A buffer with length 0 and a null buffer with length 4 are sent alike, as a null pointer and a
// zero count, so the driver doesn't get one without the other.
TEST_F(CardRegisters, VirtualDataWithoutMemorySendsAnEmptyBlock) {
    uint8_t buf[4] = {1, 2, 3, 4};
    ASSERT_TRUE(card->WriteVirtualData(FourCC("tv13"), buf, 0));
    ASSERT_TRUE(card->WriteVirtualData(FourCC("ta13"), nullptr, 4));
    const std::vector<QRX4SimLogEntry> log = SimLogSince(SimLogCount() - 2);
    ASSERT_EQ(2u, log.size());
    for (const QRX4SimLogEntry& e : log) {
        EXPECT_EQ(0u, LoggedU32(e, 40)) << "pointer low";
        EXPECT_EQ(0u, LoggedU32(e, 44)) << "pointer high";
        EXPECT_EQ(0u, LoggedU32(e, 48)) << "count";
    }
    std::vector<uint8_t> block(8);
    uint8_t back[4] = {9, 9, 9, 9};
    EXPECT_TRUE(card->ReadVirtualData(FourCC("tv13"), back, sizeof back));
    EXPECT_EQ(9, back[0]);  // an empty block copies nothing
}

TEST_F(CardRegisters, MailboxLockIsTakenAndFreedByReads) {
    const uint64_t from = SimLogCount();
    // An attempt is a single read with no retry, hence two reads of 10459 in a row. Reading 10460
    // frees the lock.
    EXPECT_TRUE(card->AcquireMailBoxLock());
    EXPECT_FALSE(card->AcquireMailBoxLock());  // held: the second read is refused the lock
    EXPECT_TRUE(card->ReleaseMailBoxLock());
    EXPECT_TRUE(card->AcquireMailBoxLock());
    const std::vector<std::string> want = {"R 10459", "R 10459", "R 10460", "R 10459"};
    EXPECT_EQ(want, DescribeSince(from));
    // Comes after the comparison, as this read would add an entry to the trace.
    card->ReleaseMailBoxLock();
}

TEST_F(CardRegisters, MailboxLockHeldElsewhereOrUnreadableIsNotGranted) {
    SimFaults([](QRX4SimFaults& f) { f.lockHeldByOther = 1; });
    EXPECT_FALSE(card->AcquireMailBoxLock());
    // Cleared so that the second refusal can come from the failed read alone.
    SimFaults([](QRX4SimFaults& f) { f.lockHeldByOther = 0; });
    FailReads(10459);
    EXPECT_FALSE(card->AcquireMailBoxLock());
}

struct FormatCase {
    const char* name;
    uint32_t globalControl;  // standard bits 7-9, geometry 3-6, rate 0-2 and bit 22, link B bit 15
    uint32_t progressive;
    QRX4VideoFormat want;    // 0: no format
};

// Register values composed from the field tables, not from the answer.
uint32_t Fields(uint32_t standard, uint32_t geometry, uint32_t rate, bool linkB) {
    // The rate code is split: its low three bits go to bits 0-2 and the rest to bit 22 upward.
    // Standard 1 with geometry 1 gives 0x80 | 0x08 = 0x88 before the rate is added.
    return (standard << 7) | (geometry << 3) | (rate & 7) | ((rate >> 3) << 22) | (linkB ? 0x8000u : 0u);
}

const FormatCase kFormatCases[] = {
    // 1080i50: standard 1080, 1920x1080, 25 frames, interlaced picture.
    {"f1080i50", Fields(0, 0, QRX4_FRAMERATE_2500, false), 0, QRX4_FORMAT_1080i50},
    {"f1080p50_levelA", Fields(4, 0, QRX4_FRAMERATE_5000, false), 1, QRX4_FORMAT_1080p50a},
    // Level B rides as two 1080 links at the frame rate, with the link-B bit.
    {"f1080p50_levelB", Fields(0, 0, QRX4_FRAMERATE_2500, true), 1, QRX4_FORMAT_1080p50b},
    {"f720p5994", Fields(1, 1, QRX4_FRAMERATE_5994, false), 1, QRX4_FORMAT_720p59_94},
    {"rate_unknown", Fields(0, 0, 0, false), 0, QRX4_FORMAT_UNKNOWN},
};

class CardVideoFormat : public CardRegisters, public ::testing::WithParamInterface<FormatCase> {};

// An unknown rate must give false and leave the 0xDEAD in format, so callers keep their old value
// on failure.
TEST_P(CardVideoFormat, ComposedFromTheChannelFields) {
    SimPoke(0, GetParam().globalControl);
    SimPoke(10260, GetParam().progressive);
    // A stale format record must not be what answers.
    SimPoke(10401, 0x55);
    QRX4VideoFormat format = QRX4VideoFormat(0xDEAD);
    const bool ok = card->GetVideoFormat(format, 0);
    if (GetParam().want == QRX4_FORMAT_UNKNOWN) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(0xDEADu, uint32_t(format));
    } else {
        EXPECT_TRUE(ok);
        EXPECT_EQ(GetParam().want, format);
    }
}

INSTANTIATE_TEST_SUITE_P(CQRX4Card, CardVideoFormat, ::testing::ValuesIn(kFormatCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The registers hold different formats, 1080i50 in 0 and 720p59.94 in 379. Index 3 answering
// 1080i50 shows which one was read.
TEST_F(CardRegisters, VideoFormatOfAnotherChannelReadsChannelOne) {
    SimPoke(0, Fields(0, 0, QRX4_FRAMERATE_2500, false));
    SimPoke(379, Fields(1, 1, QRX4_FRAMERATE_5994, false));
    QRX4VideoFormat format = QRX4_FORMAT_UNKNOWN;
    ASSERT_TRUE(card->GetVideoFormat(format, 3));
    EXPECT_EQ(QRX4_FORMAT_1080i50, format);
}

TEST_F(CardRegisters, EveryFrameTaskModeOnlyOnASuccessfulRead) {
    ExpectWholeRegisterGetter(10270, 1, [this](uint32_t& mode) { return card->GetEveryFrameTaskMode(mode); });
}

TEST_F(CardRegisters, AncInserterIdentityOnAnIpCard) {
    const uint64_t from = SimLogCount();
    ASSERT_TRUE(card->AncInsertSetIPParams(1, 5, 100, 0xCAFE));
    // Inserter 2's block starts at 4672: IP channel +18, payload type +16, SSRC +17.
    EXPECT_EQ(5u, SimPeek(4672 + 18));
    EXPECT_EQ(100u, SimPeek(4672 + 16));
    EXPECT_EQ(0xCAFEu, SimPeek(4672 + 17));
    // Keeps the writes alone, so that reads in the trace don't disturb the expected order:
    // channel, payload type, SSRC (0xCAFE = 51966).
    std::vector<std::string> writes;
    for (const std::string& d : DescribeSince(from))
        if (d[0] == 'W')
            writes.push_back(d);
    const std::vector<std::string> want = {"W 4690=5", "W 4688=100", "W 4689=51966"};
    EXPECT_EQ(want, writes);
}

// The IP channel is written first, so when that fails the payload type at 4608 + 16 must stay
// unset.
TEST_F(CardRegisters, AncInserterIdentityStopsAtTheFirstFailedWrite) {
    FailWrites(4608 + 18);
    EXPECT_FALSE(card->AncInsertSetIPParams(0, 4, 100, 1));
    EXPECT_EQ(0u, SimPeek(4608 + 16));
}

TEST(CQRX4CardClosed, AncInserterIdentityNeedsAnIpCard) {
    CQRX4Card closed;
    EXPECT_FALSE(closed.AncInsertSetIPParams(0, 4, 100, 1));
}

}  // namespace
