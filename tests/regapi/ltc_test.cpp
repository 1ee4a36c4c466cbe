/*
 * Checks the timecode input and output calls by the exact register traffic they cause. A test
 * prepares registers with SimPoke or has an access refused with Fail, makes the card call, then
 * compares Log() with the expected lines built by R and W. Those lines give register, mask, shift
 * and value, and a final true marks a refused access. Out parameters start with a value the call
 * should replace, or keep when it fails, so both outcomes can be told apart.
 */
#include <gtest/gtest.h>

#include "tests/regapi/regapifixture.h"

namespace {

struct LTCEnableCase {
    const char* name;
    uint32_t deviceId;
    bool enable;
    uint32_t written;  // into bits 4 and 5
};
// The relay model's bits are inverted: enabling writes 0 to bits 4 and 5, while the IP model
// writes 1. Both bits take the same value, bit 4 first.
const LTCEnableCase kLTCEnables[] = {
    {"relay_model_enable_writes_zero", kRelayModel, true, 0},
    {"relay_model_disable_writes_one", kRelayModel, false, 1},
    {"ip_model_enable_writes_one", kEvIP, true, 1},
    {"ip_model_disable_writes_zero", kEvIP, false, 0},
};

class LTCInputEnable : public RegApiTest, public ::testing::WithParamInterface<LTCEnableCase> {};

TEST_P(LTCInputEnable, WritesTheModelsSenseAndReadsItBack) {
    const LTCEnableCase& c = GetParam();
    Open(c.deviceId);
    ASSERT_TRUE(card->SetLTCInputEnable(c.enable));
    const std::vector<std::string> want = {W(95, 0x10, 4, c.written), W(95, 0x20, 5, c.written)};
    EXPECT_EQ(want, Log());
    // Starts as the opposite of the expected answer, so a getter that leaves it alone fails the
    // test.
    bool enabled = !c.enable;
    ASSERT_TRUE(card->GetLTCInputEnable(enabled));
    EXPECT_EQ(c.enable, enabled);
}

INSTANTIATE_TEST_SUITE_P(RegApi, LTCInputEnable, ::testing::ValuesIn(kLTCEnables),
                         [](const auto& tc) { return std::string(tc.param.name); });

class LTC : public RegApiTest {
protected:
    void SetUp() override {
        Open(kEvIP);
        card->boolFeatures = {{34, true}};
        // Input and output counts. Tests lower them to 1 to make index 1 invalid.
        card->numericFeatures = {{2042, 2}, {2043, 2}};
    }
};

TEST_F(LTC, RefusedSecondEnableWriteLeavesBit4Changed) {
    // Lets one write to register 95 pass and refuses the next. Bit 4 is then set and bit 5 is not,
    // which leaves 0x10; nothing is rolled back.
    Fail(RegFile::kWrite, 95, 1, 1);
    EXPECT_FALSE(card->SetLTCInputEnable(true));
    EXPECT_EQ(0x10u, SimPeek(95));
    Fail(RegFile::kRead, 95);
    bool enabled = true;
    EXPECT_FALSE(card->GetLTCInputEnable(enabled));
    EXPECT_TRUE(enabled);  // untouched
}

TEST_F(LTC, AliasesAreTheSharedConnectorsSwitch) {
    ASSERT_TRUE(card->SetLTCInputEnableAlias(true));
    EXPECT_EQ(0x30u, SimPeek(95));  // the IP model's sense: both bits set
    bool enabled = false;
    ASSERT_TRUE(card->GetLTCInputEnableAlias(enabled));
    EXPECT_TRUE(enabled);
    // The same split failure through the alias: the second of the two writes is refused, so the
    // call must report false.
    Fail(RegFile::kWrite, 95, 1, 1);
    EXPECT_FALSE(card->SetLTCInputEnableAlias(false));
    Fail(RegFile::kRead, 95);
    EXPECT_FALSE(card->GetLTCInputEnableAlias(enabled));
    EXPECT_TRUE(enabled);
}

// Channel 1 is stored as code 7 and must read back as channel 1, not as 8.
TEST_F(LTC, EveryTimingChannelRoundTrips) {
    SimPoke(267, 0x10000);  // independent channel mode
    for (uint32_t where = 0; where < 2; ++where)
        for (uint32_t channel = 0; channel < 8; ++channel) {
            SCOPED_TRACE(std::to_string(where) + "/" + std::to_string(channel));
            // 99 is no channel, so a getter that succeeds without storing a value is caught.
            uint32_t in = 99, out = 99;
            ASSERT_TRUE(card->SetLTCInputTimingChannel(where, channel));
            ASSERT_TRUE(card->GetLTCInputTimingChannel(where, in));
            EXPECT_EQ(channel, in);
            ASSERT_TRUE(card->SetLTCOutputTimingChannel(where, channel));
            ASSERT_TRUE(card->GetLTCOutputTimingChannel(where, out));
            EXPECT_EQ(channel, out);
        }
    EXPECT_FALSE(card->SetLTCInputTimingChannel(0, 8));
    EXPECT_FALSE(card->SetLTCOutputTimingChannel(0, 8));
}

// With bit 16 of register 267 clear, both calls read that bit and stop. The log therefore holds
// two reads and no write, and the caller's channel stays 5.
TEST_F(LTC, OutputTimingNeedsIndependentChannelMode) {
    EXPECT_FALSE(card->SetLTCOutputTimingChannel(1, 2));
    uint32_t channel = 5;
    EXPECT_FALSE(card->GetLTCOutputTimingChannel(1, channel));
    EXPECT_EQ(5u, channel);
    const std::vector<std::string> want = {R(267, 0x10000, 16, 0), R(267, 0x10000, 16, 0)};
    EXPECT_EQ(want, Log());
}

TEST_F(LTC, InputPastTheCountIsInvalidWithoutAccess) {
    card->numericFeatures[2042] = 1;
    QRX4RP188Value value;
    // Nonzero words make sure that Invalid() was stored by the failed read and was not there
    // before.
    value.dbb = value.low = value.high = 1;
    EXPECT_FALSE(card->ReadAnalogLTCInput(1, value));
    EXPECT_EQ(QRX4RP188Value::Invalid(), value);
    bool present = true;
    EXPECT_FALSE(card->GetLTCInputPresent(present, 1));
    EXPECT_TRUE(present);
    card->numericFeatures[2043] = 1;
    EXPECT_FALSE(card->WriteAnalogLTCOutput(1, value));
    // The count checks come before the hardware: neither the inputs nor the output caused a
    // register access.
    EXPECT_TRUE(Log().empty());
}

// Index 1 reads 254 for the low word and then 255 for the high word. There is no register for dbb,
// which reads as 0.
TEST_F(LTC, InputWordsComeFromTheirPairOfRegisters) {
    SimPoke(254, 0x11223344);
    SimPoke(255, 0x55667788);
    QRX4TimecodeWords words;
    ASSERT_TRUE(card->ReadAnalogLTCInputValue(1, words));
    EXPECT_EQ(0u, words.dbb);
    EXPECT_EQ(0x11223344u, words.low);
    EXPECT_EQ(0x55667788u, words.high);
    const std::vector<std::string> want = {R(254, 0xFFFFFFFF, 0, 0x11223344), R(255, 0xFFFFFFFF, 0, 0x55667788)};
    EXPECT_EQ(want, Log());
}

// The two read calls fail differently. ReadAnalogLTCInput leaves dbb 0 and both time words all
// ones, while ReadAnalogLTCInputValue keeps the caller's words, here the 7.
TEST_F(LTC, FailedWordReadLeavesTheRestInvalid) {
    Fail(RegFile::kRead, 112);
    QRX4RP188Value value;
    EXPECT_FALSE(card->ReadAnalogLTCInput(0, value));
    EXPECT_EQ(0u, value.dbb);
    EXPECT_EQ(0xFFFFFFFFu, value.low);
    EXPECT_EQ(0xFFFFFFFFu, value.high);
    EXPECT_EQ(std::vector<std::string>{R(112, 0xFFFFFFFF, 0, 0, true)}, Log());  // the high word is not read
    QRX4TimecodeWords words;
    words.low = 7;
    EXPECT_FALSE(card->ReadAnalogLTCInputValue(0, words));
    EXPECT_EQ(7u, words.low);
}

TEST_F(LTC, OutputStopsAtARefusedLowWord) {
    Fail(RegFile::kWrite, 112);
    QRX4TimecodeWords words;
    words.low = 1;
    words.high = 2;
    EXPECT_FALSE(card->WriteAnalogLTCOutputValue(0, words));
    // The high word 2 is never sent, so a refused low word cannot leave a new high word beside an
    // old low one.
    EXPECT_EQ(std::vector<std::string>{W(112, 0xFFFFFFFF, 0, 1, true)}, Log());
}

struct PresenceCase {
    const char* name;
    uint32_t input;
    uint32_t status, control;  // registers 21 and 233
    bool failStatusRead;
    bool want;
    std::vector<std::string> log;
};
// Input 1 asks bit 17 of register 21 first and goes on to bit 0 of register 233 only when that
// gives no yes. Input 2 has bit 8 of register 233 alone. The absent case sets 0x100, which is
// input 2's bit, to show that input 1 does not take it for its own.
const PresenceCase kPresences[] = {
    {"input1_status_bit_alone", 0, 0x20000, 0, false, true, {R(21, 0x20000, 17, 1)}},
    {"input1_from_the_control_register", 0, 0, 0x1, false, true, {R(21, 0x20000, 17, 0), R(233, 0x1, 0, 1)}},
    {"input1_absent", 0, 0, 0x100, false, false, {R(21, 0x20000, 17, 0), R(233, 0x1, 0, 0)}},
    {"input1_status_unreadable", 0, 0x20000, 0, true, false, {R(21, 0x20000, 17, 0, true), R(233, 0x1, 0, 0)}},
    {"input2_control_register_only", 1, 0x20000, 0x100, false, true, {R(233, 0x100, 8, 1)}},
};

class LTCPresence : public LTC, public ::testing::WithParamInterface<PresenceCase> {};

TEST_P(LTCPresence, AsksTheRegistersInTurn) {
    const PresenceCase& c = GetParam();
    SimPoke(21, c.status);
    SimPoke(233, c.control);
    if (c.failStatusRead)
        Fail(RegFile::kRead, 21);
    Mark();
    // A caller's stale yes must not survive an unreadable status register.
    bool present = true;
    // The call returns true even when the status read was refused, since the control register
    // still gave an answer.
    EXPECT_TRUE(card->GetLTCInputPresent(present, c.input));
    EXPECT_EQ(c.want, present);
    EXPECT_EQ(c.log, Log());
}

INSTANTIATE_TEST_SUITE_P(RegApi, LTCPresence, ::testing::ValuesIn(kPresences),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
