/*
 * Exercises the request and reply exchange between host and card over the mailbox registers, with
 * the simulated card answering. Each fixture test gets a new mailbox, so its numbering starts
 * afresh. A test first sets up the simulator's behaviour, then calls Send, and afterwards looks at
 * the mailbox's error and reply or at the simulator's access and command logs. Log positions taken
 * before the call keep set-up traffic out of the checks. Locking and banked register access are
 * tested on the same mailbox without a message.
 */
#include "vyxqrx4/src/st2110/qrx4registermailbox.h"

#include <gtest/gtest.h>

#include "tests/st2110/st2110fixture.h"
#include "vyxqrx4/src/linux/sim/qrx4simregisterfile.h"
#include "vyxqrx4/src/st2110/qrx4st2110errors.h"

namespace {

// A whole request goes to this one address, so the writes logged for it, in order, are the frame.
const uint32_t kFifoTx = 0x41C00;

// The mailbox with its request buffer reachable, as the command channel fills it.
class TestMailbox : public CQRX4RegisterMailbox {
public:
    using CQRX4RegisterMailbox::CQRX4RegisterMailbox;
    // A text that SetRequestText refuses ends here, before SendMessage, so no part of it reaches
    // the FIFO.
    bool Send(const std::string& text, uint32_t timeoutMs = 500) {
        if (!SetRequestText(text))
            return false;
        return SendMessage(timeoutMs);
    }
    std::string Reply() const {
        std::string text;
        GetReplyText(text);
        return text;
    }
};

class Mailbox : public IpCardTest {
protected:
    // The base set-up has to run first, because the mailbox is built on the card pointer.
    void SetUp() override {
        IpCardTest::SetUp();
        box.reset(new TestMailbox(card.get()));
    }
    std::unique_ptr<TestMailbox> box;
};

// The word count is length / 4 + 1, which leaves room for the NUL: 3 characters give 1, 4 give 2
// and 8 give 3. "c=1" is the bytes 63 3D 31, packed as 0x00313D63.
struct FrameCase {
    const char* name;
    std::string text;
    std::vector<uint32_t> words;  // count, then the text words
};
// First byte in bits 0-7; a length that is a multiple of 4 gets a word with the NUL.
const FrameCase kFrames[] = {
    {"three_chars_one_word", "c=1", {1, 0x00313D63}},
    {"four_chars_two_words", "cmd=", {2, 0x3D646D63, 0x00000000}},
    {"five_chars_two_words", "cmd=9", {2, 0x3D646D63, 0x00000039}},
    {"eight_chars_three_words", "cmd=13,x", {3, 0x3D646D63, 0x782C3331, 0x00000000}},
};
class MailboxFrame : public Mailbox, public ::testing::WithParamInterface<FrameCase> {};
TEST_P(MailboxFrame, WritesMarkerSequenceCountAndLittleEndianText) {
    const uint64_t mark = SimLogCount();
    ASSERT_TRUE(box->Send(GetParam().text)) << box->GetLastError();
    // The frame opens with the marker and the sequence number, which is 2 for the first request of
    // a new mailbox.
    std::vector<uint32_t> want = {0xFFFFFFFF, 2};
    want.insert(want.end(), GetParam().words.begin(), GetParam().words.end());
    EXPECT_EQ(want, WritesTo(kFifoTx, mark));
    ASSERT_EQ(1u, SimCommandLog().size());
    EXPECT_EQ(GetParam().text, SimCommandLog()[0]);
}
INSTANTIATE_TEST_SUITE_P(St2110, MailboxFrame, ::testing::ValuesIn(kFrames),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Mailbox, SequenceStartsAtTwoAndWrapsFrom500ToOne) {
    std::vector<uint32_t> seen;
    // Send i carries number i + 2 until 500, reached at index 498. The next is 1, not 0 or 501,
    // and the last of the 501 sends shows that counting goes on normally from there.
    for (int i = 0; i < 501; ++i) {
        ASSERT_TRUE(box->Send("cmd=99")) << i << ": " << box->GetLastError();
        seen.push_back(box->GetSequenceNumber());
    }
    EXPECT_EQ(2u, seen.front());
    EXPECT_EQ(500u, seen[498]);
    EXPECT_EQ(1u, seen[499]);  // and the reply numbered 1 was taken
    EXPECT_EQ(2u, seen[500]);
    // A reply that says FAIL is still a successful exchange: Send reports on the transport, and
    // the status text is left to the caller.
    EXPECT_EQ("status=FAIL,cmd=99,error=unknown", box->Reply());
}

TEST_F(Mailbox, StaleReplyIsPassedOver) {
    SimMcuReply(kQRX4SimMcuStaleFirst);
    ASSERT_TRUE(box->Send("cmd=13")) << box->GetLastError();
    EXPECT_EQ("status=OK,cmd=13,chassisId0=sw-a,portId0=Eth1/7,chassisId1=sw-b,portId1=Eth2/7", box->Reply());
}

TEST_F(Mailbox, StaleReplyBeforeTheWrapIsPassedOver) {
    // Numbers 2 to 500 take 499 sends. The stale 500 is then larger than the awaited 1, so a test
    // for "smaller means older" would not pass it over.
    for (int i = 0; i < 499; ++i)
        ASSERT_TRUE(box->Send("cmd=99"));
    ASSERT_EQ(500u, box->GetSequenceNumber());
    SimMcuReply(kQRX4SimMcuStaleFirst);  // numbered 500 before the reply numbered 1
    ASSERT_TRUE(box->Send("cmd=13")) << box->GetLastError();
    EXPECT_EQ(1u, box->GetSequenceNumber());
    EXPECT_EQ(0u, box->Reply().find("status=OK,cmd=13,"));
}

TEST_F(Mailbox, ReplyOfCount1024FillsTheBufferAndEndsWithZero) {
    // 4096 characters fill 1024 words exactly, the largest count taken (1025 is refused in
    // kFaults), so the end of the text has to come from the mailbox itself.
    const std::string longText(4096, 'r');  // 1024 words, no NUL of its own
    SimMcuOverride(0xFFFFFFFF, longText);
    ASSERT_TRUE(box->Send("cmd=99")) << box->GetLastError();
    EXPECT_EQ(longText, box->Reply());
}

TEST_F(Mailbox, DelayedReplyIsAwaited) {
    // 40 ms is well inside the 500 ms default timeout of Send.
    SimMcu([](QRX4SimMcuState& m) { m.replyDelayMs = 40; });
    ASSERT_TRUE(box->Send("cmd=12,sysName=h/s")) << box->GetLastError();
    EXPECT_EQ("status=OK", box->Reply());
}

// A row applies one fault, on the write side if acceptWords is 0 or more, else on the reply. The
// FIFO limits follow the frame: word 0 is the marker, 1 the sequence, 2 the count. With 4
// accepted, the first text word still goes through and the second is refused.
struct FaultCase {
    const char* name;
    uint32_t replyFault;   // or
    int32_t acceptWords;   // >= 0: the transmit FIFO takes that many words, then is full
    int32_t want;
};
const FaultCase kFaults[] = {
    {"marker_not_written", 0, 0, kQRX4ErrMarkerNotWritten},
    {"sequence_not_written", 0, 1, kQRX4ErrSequenceNotWritten},
    {"count_not_written", 0, 2, kQRX4ErrCountNotWritten},
    {"text_word_not_written", 0, 4, kQRX4ErrTextNotWritten},
    {"no_reply", kQRX4SimMcuNoReply, -1, kQRX4ErrNoReplyMarker},
    {"marker_without_sequence", kQRX4SimMcuMarkerOnly, -1, kQRX4ErrNoReplySequence},
    {"no_count", kQRX4SimMcuNoCount, -1, kQRX4ErrNoReplyCount},
    {"count_1025", kQRX4SimMcuCountTooBig, -1, kQRX4ErrReplyTooLong},
    {"count_zero", kQRX4SimMcuCountZero, -1, kQRX4ErrReplyEmpty},
    {"text_word_missing", kQRX4SimMcuShortText, -1, kQRX4ErrReplyTextMissing},
};
class MailboxFault : public Mailbox, public ::testing::WithParamInterface<FaultCase> {};
TEST_P(MailboxFault, FailsWithItsOwnCode) {
    const FaultCase& c = GetParam();
    if (c.acceptWords >= 0)
        SimFifoAccept(uint32_t(c.acceptWords));
    else
        SimMcuReply(c.replyFault);
    // The text is 16 characters, so 5 text words, enough for the limit of 4 to fall inside it. The
    // short timeout matters for rows where a part of the reply stays out.
    EXPECT_FALSE(box->Send("cmd=12,sysName=x", 100));
    EXPECT_EQ(c.want, box->GetLastError());
}
INSTANTIATE_TEST_SUITE_P(St2110, MailboxFault, ::testing::ValuesIn(kFaults),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Regression: a reply 3 s late cost 200,000-320,000 status reads a second, half a core, for as
// long as it was awaited.
TEST_F(Mailbox, AWaitForALateReplyPollsTheStatusAboutOnceAMillisecond) {
    SimMcu([](QRX4SimMcuState& m) { m.replyDelayMs = 0; });
    SimMcuReply(kQRX4SimMcuNoReply);
    const uint64_t before = QRX4SimRegisterFile::LogCount(0);
    const uint64_t startMs = CQRX4RegisterMailbox::GetTimeMs();
    EXPECT_FALSE(box->Send("cmd=12,sysName=x", 200));
    const uint64_t waitedMs = CQRX4RegisterMailbox::GetTimeMs() - startMs;
    EXPECT_EQ(kQRX4ErrNoReplyMarker, box->GetLastError());
    // Sleeping between polls must not end the wait before the timeout has run out.
    EXPECT_GE(waitedMs, 200u);
    // A poll a millisecond, at most, once the first has passed, and the request's own words.
    const uint64_t accesses = QRX4SimRegisterFile::LogCount(0) - before;
    // A wait of 200 ms allows 600 accesses. At 200,000 reads a second it would be about 40,000, so
    // the bound is loose enough for a slow machine and still catches a loop that does not sleep.
    EXPECT_LT(accesses, 2 * waitedMs + 200) << accesses << " accesses in " << waitedMs << " ms";
}

TEST_F(Mailbox, NextExchangeAfterATimedOutOneGetsItsOwnReply) {
    SimMcu([](QRX4SimMcuState& m) { m.replyDelayMs = 300; });
    // Giving up after 20 ms leaves the 300 ms reply on its way when the second request goes out.
    // The default 500 ms of that request outlasts it.
    EXPECT_FALSE(box->Send("cmd=12,sysName=first", 20));
    EXPECT_EQ(kQRX4ErrNoReplyMarker, box->GetLastError());
    SimMcu([](QRX4SimMcuState& m) { m.replyDelayMs = 0; });
    // The late reply to the first request arrives first and is skipped.
    ASSERT_TRUE(box->Send("cmd=99")) << box->GetLastError();
    EXPECT_EQ("status=FAIL,cmd=99,error=unknown", box->Reply());
}

TEST_F(Mailbox, LockWithoutTheFeatureBitTouchesNoLockRegister) {
    // With the feature register at 0, both lock calls must report success, so callers need no case
    // of their own for such cards.
    SimPoke(0x40020, 0);
    const uint64_t mark = SimLogCount();
    EXPECT_TRUE(box->AcquireMailboxLock());
    EXPECT_TRUE(box->ReleaseMailboxLock());
    EXPECT_EQ(0u, ReadsOf(10459, mark));
    EXPECT_EQ(0u, ReadsOf(10460, mark));
}

TEST_F(Mailbox, LockRefusedTwentyTimesFailsWith22) {
    SimFaults([](QRX4SimFaults& f) { f.lockHeldByOther = 1; });
    const uint64_t mark = SimLogCount();
    EXPECT_FALSE(box->AcquireMailboxLock());
    EXPECT_EQ(kQRX4ErrLockRefused, box->GetLastError());
    // One read of 10459 is one try at the lock, so the read count is the number of tries.
    EXPECT_EQ(20u, ReadsOf(10459, mark));
}

TEST_F(Mailbox, LockIsTakenAndReleased) {
    ASSERT_TRUE(box->AcquireMailboxLock());
    EXPECT_EQ(1u, SimState()->lockHeld);
    EXPECT_TRUE(box->ReleaseMailboxLock());
    EXPECT_EQ(0u, SimState()->lockHeld);
}

TEST_F(Mailbox, RequestThatDoesNotFitIsNotStored) {
    EXPECT_FALSE(box->Send(std::string(4100, 'a')));
    // 4099 characters and the NUL make 4100 bytes, or 1025 words. One character more would need
    // another word.
    ASSERT_TRUE(box->Send(std::string(4099, 'a')));  // the largest that fits: 1025 words
    ASSERT_EQ(1u, SimCommandLog().size());
    EXPECT_EQ(std::string(4099, 'a'), SimCommandLog()[0]);
}

}  // namespace

namespace {

// Bank 1 is written after bank 3 at the same address. If the selection were ignored, the second
// value would replace the first and the read back would give 0xEF010201.
TEST_F(Mailbox, BankedAccessUsesTheStoredSelection) {
    box->SelectBank(0x84C02, 3);
    ASSERT_TRUE(box->WriteBankedRegister(0x84C2A, 0xEF010203));
    box->SelectBank(0x84C02, 1);
    ASSERT_TRUE(box->WriteBankedRegister(0x84C2A, 0xEF010201));
    uint32_t v = 0;
    box->SelectBank(0x84C02, 3);
    ASSERT_TRUE(box->ReadBankedRegister(0x84C2A, v));
    EXPECT_EQ(0xEF010203u, v);
    uint32_t b1 = 0, b3 = 0;
    // Looking into the simulator's banks directly keeps this check independent of the mailbox's
    // own read path.
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& c) {
        b1 = c.PeekBanked(0x84C2A, 1);
        b3 = c.PeekBanked(0x84C2A, 3);
    });
    EXPECT_EQ(0xEF010201u, b1);
    EXPECT_EQ(0xEF010203u, b3);
}

}  // namespace
