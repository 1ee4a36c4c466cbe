/*
 * Checks which interrupt calls reach the simulated driver and how waits for a field use up
 * verticals. The first test compares the driver's request count before and after, so a disable
 * answered without the driver shows as an unchanged count. The later tests run on a manual clock
 * and make their own ticks, so the number of verticals on hand is known at each wait.
 */
#include <gtest/gtest.h>

#include "tests/regapi/regapifixture.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"

namespace {

class Interrupts : public RegApiTest {
protected:
    void SetUp() override { Open(kEvIP); }
};

TEST_F(Interrupts, VerticalTypesAreNeverDisabled) {
    const uint64_t requests = SimLogCount();
    for (uint32_t channel = 0; channel < 8; ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_TRUE(card->DisableOutputInterrupt(channel));
        EXPECT_TRUE(card->DisableInputInterrupt(channel));
        EXPECT_TRUE(card->DisableInterrupt(kQRX4OutputVerticalTypes[channel]));
        EXPECT_TRUE(card->DisableInterrupt(kQRX4InputVerticalTypes[channel]));
    }
    EXPECT_TRUE(card->DisableInputInterrupt(QRX4ChannelSet{QRX4_CHANNEL1, QRX4_CHANNEL8}));
    EXPECT_EQ(requests, SimLogCount());
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(card->DisableOutputInterrupt(8));
    EXPECT_TRUE(card->DisableInterrupt(4));  // eAudio is not a vertical: the driver is asked
    const std::vector<QRX4SimLogEntry> sent = SimLogSince(requests);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(kCodeInterruptConfig, sent[0].code);
}

class FieldWait : public Interrupts {
protected:
    // The order matters: the clock goes manual first, then the event is subscribed, so the single
    // tick finds a subscriber.
    void SetUp() override {
        Interrupts::SetUp();
        ASSERT_TRUE(RegFile::SetManualClock(0, true));
        ASSERT_TRUE(card->SubscribeOutputVerticalEvent(0));
        // One vertical is waiting to be taken, and channel 1 is now in field 1.
        ASSERT_TRUE(RegFile::Tick(0, 0));
    }
    uint32_t Waits() {
        uint32_t count = 0;
        card->GetOutputVerticalEventCount(count, 0);
        return count;
    }
};

// The field already matches, yet the wait still takes one vertical before it answers.
TEST_F(FieldWait, FieldAlreadyThereAfterOneVerticalWaitsOnce) {
    EXPECT_TRUE(card->WaitForOutputFieldID(1, 0));
    EXPECT_EQ(1u, Waits());
}

TEST_F(FieldWait, OtherFieldWaitsForTheNextVertical) {
    // No second tick comes: the second wait times out and decides the result.
    EXPECT_FALSE(card->WaitForOutputFieldID(0, 0));
    // Just the tick of SetUp is counted; the wait that timed out adds nothing.
    EXPECT_EQ(1u, Waits());
}

TEST_F(FieldWait, TickReachesOnlyItsOwnType) {
    ASSERT_TRUE(card->SubscribeOutputVerticalEvent(1));
    ASSERT_TRUE(RegFile::Tick(0, 34));  // channel 2
    EXPECT_TRUE(card->WaitForOutputVerticalInterrupt(1, 1));
    // Still pending, because the wait on channel 2 did not use it up.
    EXPECT_TRUE(card->WaitForOutputVerticalInterrupt(0, 1));  // the tick of SetUp
    uint32_t count = 0;
    ASSERT_TRUE(card->GetOutputVerticalInterruptCount(count, 1));
    EXPECT_EQ(1u, count);
    uint32_t field = 0;
    ASSERT_TRUE(card->GetOutputFieldID(1, field));
    EXPECT_EQ(1u, field);
}

}  // namespace
