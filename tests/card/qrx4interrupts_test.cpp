/*
 * Checks how the card object turns interrupt, vertical event and field calls into driver requests
 * and register reads on a simulated card. The usual pattern is to note the log position, make
 * calls, then compare what was logged since, so a call answered locally shows as a missing entry.
 * Subscribing starts an event counter at zero, successful waits raise it, and the tests read it
 * back. Registers are poked and peeked directly to check single bits and fields.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tests/card/cardfixture.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/linux/qrx4winapi.h"

namespace {

typedef OpenCardTest CardInterrupts;

// Logged event requests since `from`: (flags, type, value).
struct EventRequest {
    uint32_t flags, type, value;
    bool operator==(const EventRequest& o) const { return flags == o.flags && type == o.type && value == o.value; }
};
std::vector<EventRequest> EventRequestsSince(uint64_t from) {
    std::vector<EventRequest> out;
    // Keeps log order, so callers compare the sequence of requests as well as their contents.
    for (const QRX4SimLogEntry& e : SimLogSince(from))
        if (e.code == kCodeEvent)
            out.push_back({LoggedU32(e, 20), LoggedU32(e, 32), LoggedU32(e, 36)});
    return out;
}

// Five calls leave three entries: the repeated subscribe and unsubscribe succeed locally, while
// the count request goes to the driver in between.
TEST_F(CardInterrupts, SubscribeUnsubscribeAndCountRequests) {
    const uint64_t from = SimLogCount();
    ASSERT_TRUE(card->SubscribeOutputVerticalEvent(2));  // channel 3: eOutput3
    EXPECT_TRUE(card->SubscribeOutputVerticalEvent(2));  // already subscribed: nothing sent
    uint32_t count = 0xFFFF;
    EXPECT_TRUE(card->GetInputVerticalInterruptCount(count, 1));  // eInput2
    EXPECT_TRUE(card->UnsubscribeOutputVerticalEvent(2));
    EXPECT_TRUE(card->UnsubscribeOutputVerticalEvent(2));  // none left: nothing sent
    const std::vector<EventRequest> want = {{1, 35, 0}, {1, 12, 3}, {2, 35, 0}};
    EXPECT_EQ(want, EventRequestsSince(from));
}

TEST_F(CardInterrupts, DriverCountComesFromTheValueField) {
    // With later at 0 the loop runs at least once, even if first is 0. A failed request leaves the
    // test through ASSERT_TRUE instead of looping on.
    uint32_t first = 0, later = 0;
    ASSERT_TRUE(card->GetOutputVerticalInterruptCount(first, 0));
    // The simulated card's verticals run at 50 Hz; wait for the count to move.
    while (later <= first)
        ASSERT_TRUE(card->GetOutputVerticalInterruptCount(later, 0));
    EXPECT_GT(later, first);
}

TEST_F(CardInterrupts, EachSuccessfulWaitRaisesTheEventCounter) {
    ASSERT_TRUE(card->SubscribeOutputVerticalEvent(0));
    ASSERT_TRUE(card->SetOutputVerticalEventCount(10, 0));
    uint32_t count = 0;
    ASSERT_TRUE(card->GetOutputVerticalEventCount(count, 0));
    EXPECT_EQ(10u, count);
    ASSERT_TRUE(card->SubscribeOutputVerticalEvent(0));  // subscribing again resets it
    ASSERT_TRUE(card->GetOutputVerticalEventCount(count, 0));
    EXPECT_EQ(0u, count);

    // A 50 ms budget per wait under a loaded machine: retry the whole run
    // until three waits in a row were signalled.
    while (!card->WaitForOutputVerticalInterrupt(0, 3))
        ASSERT_TRUE(card->SetOutputVerticalEventCount(0, 0));
    // The reset between runs matters: two signalled waits followed by a timeout would leave 2, and
    // the next good run would then end at 5.
    ASSERT_TRUE(card->GetOutputVerticalEventCount(count, 0));
    EXPECT_EQ(3u, count);
}

// One wait per call needs no counter reset between retries, since a timed-out wait adds nothing.
// The output counter staying at 0 shows that the two directions count apart.
TEST_F(CardInterrupts, InputVerticalWaitUsesTheInputType) {
    ASSERT_TRUE(card->SubscribeInputVerticalEvent(0));
    while (!card->WaitForInputVerticalInterrupt(0, 1)) {
    }
    uint32_t input = 0, output = 0;
    ASSERT_TRUE(card->GetInputVerticalEventCount(input, 0));
    ASSERT_TRUE(card->GetOutputVerticalEventCount(output, 0));
    EXPECT_EQ(1u, input);
    EXPECT_EQ(0u, output);
}

// Five repeats would sleep 250 ms if they all ran; 50 ms shows that one did. The empty log shows
// that the missing subscription is noticed without asking the driver.
TEST_F(CardInterrupts, UnsubscribedWaitSleepsFiftyMillisecondsOnce) {
    const uint64_t from = SimLogCount();
    const uint64_t slept = QRX4SleptMsThisThread();
    EXPECT_FALSE(card->WaitForOutputVerticalInterrupt(0, 5));
    // The first failed wait ends the repeats.
    EXPECT_EQ(50u, QRX4SleptMsThisThread() - slept);
    EXPECT_TRUE(SimLogSince(from).empty());
}

struct RefusedWait {
    const char* name;
    uint32_t channel;
    uint16_t count;
};
const RefusedWait kRefusedWaits[] = {{"channel8", 8, 1}, {"count0", 0, 0}};

class CardRefusedWait : public CardInterrupts, public ::testing::WithParamInterface<RefusedWait> {};

TEST_P(CardRefusedWait, FailsAtOnce) {
    // Subscribed first, so the output wait of count0 can't be refused for want of a subscription.
    // The unchanged sleep time tells this refusal from the 50 ms pause of an unsubscribed event.
    ASSERT_TRUE(card->SubscribeOutputVerticalEvent(0));
    const uint64_t slept = QRX4SleptMsThisThread();
    EXPECT_FALSE(card->WaitForOutputVerticalInterrupt(GetParam().channel, GetParam().count));
    EXPECT_FALSE(card->WaitForInputVerticalInterrupt(GetParam().channel, GetParam().count));
    EXPECT_EQ(slept, QRX4SleptMsThisThread());
    uint32_t count = 1;
    card->GetOutputVerticalEventCount(count, 0);
    EXPECT_EQ(0u, count);
}

INSTANTIATE_TEST_SUITE_P(CQRX4Card, CardRefusedWait, ::testing::ValuesIn(kRefusedWaits),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Disabling a vertical reports success but sends nothing. The last call shows the contrast:
// interrupt 4 does produce a request, with its number at offset 28.
TEST_F(CardInterrupts, OutputVerticalsStayEnabled) {
    const uint64_t from = SimLogCount();
    EXPECT_TRUE(card->DisableOutputInterrupt(3));
    EXPECT_TRUE(card->DisableInputInterrupt(QRX4ChannelSet{QRX4_CHANNEL1, QRX4_CHANNEL2}));
    EXPECT_TRUE(SimLogSince(from).empty());
    EXPECT_TRUE(card->DisableInterrupt(4));  // eAudio goes to the driver
    const std::vector<QRX4SimLogEntry> log = SimLogSince(from);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(kCodeInterruptConfig, log[0].code);
    EXPECT_EQ(2u, LoggedU32(log[0], 20));
    EXPECT_EQ(4u, LoggedU32(log[0], 28));
}

TEST_F(CardInterrupts, EmptyChannelSetSucceedsWithoutARequest) {
    const uint64_t from = SimLogCount();
    EXPECT_TRUE(card->EnableInputInterrupt(QRX4ChannelSet()));
    EXPECT_TRUE(card->SubscribeOutputVerticalEvent(QRX4ChannelSet()));
    EXPECT_TRUE(SimLogSince(from).empty());
}

TEST_F(CardInterrupts, SubscribeOfAnUnknownTypeIsRefusedHere) {
    const uint64_t from = SimLogCount();
    EXPECT_FALSE(card->SubscribeEvent(41));
    EXPECT_FALSE(card->UnsubscribeEvent(41));
    EXPECT_TRUE(SimLogSince(from).empty());
}

struct FieldCase {
    const char* name;
    bool output;
    uint32_t channel;
    uint32_t reg, bit;
};
// The two directions split between the registers at different channels: output 4 is still in
// register 21, input 3 already in 265.
const FieldCase kFieldCases[] = {
    {"out1", true, 0, 21, 23}, {"out4", true, 3, 21, 1},  {"out8", true, 7, 265, 3},
    {"in1", false, 0, 21, 21}, {"in3", false, 2, 265, 21}, {"in8", false, 7, 265, 11},
};

class CardFieldID : public CardInterrupts, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(CardFieldID, ReadsItsStatusBit) {
    const FieldCase& c = GetParam();
    auto get = [&](uint32_t& id) {
        return c.output ? card->GetOutputFieldID(c.channel, id) : card->GetInputFieldID(c.channel, id);
    };
    uint32_t id = 9;
    // For out1 this is 0xFF7FFFFF and must give 0; the later 0x00800000 must give 1. Together they
    // show that neighbouring bits don't leak in.
    SimPoke(c.reg, ~(1u << c.bit));
    ASSERT_TRUE(get(id));
    EXPECT_EQ(0u, id);
    SimPoke(c.reg, 1u << c.bit);
    ASSERT_TRUE(get(id));
    EXPECT_EQ(1u, id);
    // A failed read still writes the result: 2, which is neither field value.
    FailReads(c.reg);
    EXPECT_FALSE(get(id));
    EXPECT_EQ(2u, id);
}

INSTANTIATE_TEST_SUITE_P(CQRX4Card, CardFieldID, ::testing::ValuesIn(kFieldCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Channel index 5 is accepted, but mode 2 lands in register 0 as 2 << 20 = 0x200000. The getter
// follows the same redirection and reads 2 back, while index 8 is out of range.
TEST_F(CardInterrupts, WriteModeGoesToChannelOneWithoutIndependentChannels) {
    ASSERT_TRUE(card->SetRegisterWriteMode(2, 5));
    EXPECT_EQ(0x200000u, SimPeek(0));
    EXPECT_EQ(0u, SimPeek(382));
    EXPECT_FALSE(card->SetRegisterWriteMode(2, 8));
    uint32_t mode = 9;
    ASSERT_TRUE(card->GetRegisterWriteMode(mode, 5));
    EXPECT_EQ(2u, mode);
}

TEST_F(CardInterrupts, EventCountersTakeWaitsFromSeveralThreads) {
    ASSERT_TRUE(card->SubscribeOutputVerticalEvent(0));
    ASSERT_TRUE(card->SubscribeInputVerticalEvent(0));
    std::atomic<uint32_t> outputWaits{0}, inputWaits{0};
    std::thread other([&] {
        for (int i = 0; i < 3; ++i)
            if (card->WaitForInputVerticalInterrupt(0, 1))
                ++inputWaits;
    });
    for (int i = 0; i < 3; ++i)
        if (card->WaitForOutputVerticalInterrupt(0, 1))
            ++outputWaits;
    // Joined before comparing, since inputWaits is final only then. Waits may time out, so each
    // counter is compared with the successes seen here, not with 3.
    other.join();
    uint32_t input = 0, output = 0;
    card->GetInputVerticalEventCount(input, 0);
    card->GetOutputVerticalEventCount(output, 0);
    EXPECT_EQ(inputWaits.load(), input);
    EXPECT_EQ(outputWaits.load(), output);
}

TEST_F(CardInterrupts, DMAControlBitsNeedAPointer) {
    EXPECT_FALSE(card->GetDMAControlBit4(nullptr));
    EXPECT_FALSE(card->GetDMAControlBit5(nullptr));
    ASSERT_TRUE(card->SetDMAControlBit4(1));
    uint32_t bit = 0;
    ASSERT_TRUE(card->GetDMAControlBit4(&bit));
    EXPECT_EQ(1u, bit);
    EXPECT_EQ(0x10u, SimPeek(48));
}

}  // namespace
