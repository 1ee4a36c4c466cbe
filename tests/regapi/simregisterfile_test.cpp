#include <gtest/gtest.h>

#include "tests/regapi/regapifixture.h"

namespace {

typedef RegApiTest SimRegisterFile;

uint32_t CardRead(uint32_t reg, uint32_t& value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0) {
    uint32_t error = 0;
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& c) { error = c.Read(reg, mask, shift, value); });
    return error;
}

uint32_t CardWrite(uint32_t reg, uint32_t value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0) {
    uint32_t error = 0;
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& c) { error = c.Write(reg, value, mask, shift); });
    return error;
}

TEST_F(SimRegisterFile, LogKeepsEveryAccessInOrderWithTheCallersValue) {
    Open(kEvIP);
    SimPoke(100, 0xFFFF0000);
    EXPECT_EQ(0u, CardWrite(100, 0x5, 0xF0, 4));
    uint32_t v = 0;
    EXPECT_EQ(0u, CardRead(100, v, 0xFF, 0));
    EXPECT_EQ(0x50u, v);
    EXPECT_EQ(0xFFFF0050u, SimPeek(100));  // only the bits under the mask changed
    EXPECT_EQ(87u, CardRead(100, v, 0xFFFFFFFF, 32));
    const std::vector<std::string> want = {W(100, 0xF0, 4, 0x5), R(100, 0xFF, 0, 0x50), "R 100 0xFFFFFFFF/32 =0x0!"};
    EXPECT_EQ(want, Log());
}

TEST_F(SimRegisterFile, TaggedMessagesAppearBeforeTheAccessesTheyMake) {
    Open(kEvIP);
    ASSERT_TRUE(card->WriteRegisters({QRX4RegisterRecord(100, 1), QRX4RegisterRecord(101, 3, 0x30, 4)}));
    const std::vector<std::string> want = {"M regW", W(100, 0xFFFFFFFF, 0, 1), W(101, 0x30, 4, 3)};
    EXPECT_EQ(want, Log());
}

TEST_F(SimRegisterFile, FaultHitsOnlyTheChosenAccessesOfItsRegister) {
    Open(kEvIP);
    Fail(RegFile::kWrite, 100, 2, 1);  // the third write fails, later ones pass
    for (uint32_t i = 1; i <= 4; ++i)
        EXPECT_EQ(i == 3 ? 31u : 0u, CardWrite(100, i)) << i;
    EXPECT_EQ(4u, SimPeek(100));
    EXPECT_EQ(0u, CardWrite(101, 7));
    uint32_t v = 0;
    EXPECT_EQ(0u, CardRead(100, v));  // a write fault leaves reads alone
}

TEST_F(SimRegisterFile, RefusedWriteLeavesTheRegisterUnchanged) {
    Open(kEvIP);
    SimPoke(100, 0x1234);
    Fail(RegFile::kWrite, 100);
    EXPECT_EQ(31u, CardWrite(100, 0));
    EXPECT_EQ(0x1234u, SimPeek(100));
}

TEST_F(SimRegisterFile, MessageFaultRefusesTheRecordAndTheCardFallsBack) {
    Open(kEvIP);
    RegFile::AddFault(RegFile::Fault{RegFile::kMessage, FourCC("regW"), 0, 1, 50}, 0);
    ASSERT_TRUE(card->WriteRegisters({QRX4RegisterRecord(100, 1)}));
    const std::vector<std::string> want = {"M regW!", W(100, 0xFFFFFFFF, 0, 1)};
    EXPECT_EQ(want, Log());
    Mark();
    ASSERT_TRUE(card->WriteRegisters({QRX4RegisterRecord(100, 2)}));  // the fault was for one message
    EXPECT_EQ("M regW", Log().at(0));
}

struct WindowCase {
    const char* name;
    uint32_t deviceId;
    uint32_t reg;
    bool decoded;
};
const WindowCase kWindows[] = {
    {"relay_model_last_classic", kRelayModel, 313, true},
    {"relay_model_past_its_window", kRelayModel, 337, false},
    {"relay_model_high_block", kRelayModel, 2048, true},
    {"relay_model_virtual", kRelayModel, 10600, true},
    {"relay_model_no_mcu_block", kRelayModel, 0x40020, false},
    {"ip_model_mcu_block", kEvIP, 0x40020, true},
    {"ip_model_network_block", kEvIP, 0x84000, true},
    {"ip_model_whole_classic", kEvIP, 511, true},
    {"vpid_model_past_its_window", kHostOrderVPIDModel, 236, false},
};

class SimRegisterWindow : public SimRegisterFile, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(SimRegisterWindow, AnswersOnlyTheModelsRegisters) {
    Open(GetParam().deviceId);
    uint32_t v = 0;
    const uint32_t error = CardRead(GetParam().reg, v);
    EXPECT_EQ(GetParam().decoded, error == 0) << error;
    EXPECT_EQ(GetParam().decoded, CardWrite(GetParam().reg, 1) == 0);
    // The card object sees the refusal as a failed access.
    EXPECT_EQ(GetParam().decoded, card->ReadRegister(GetParam().reg, v));
}

INSTANTIATE_TEST_SUITE_P(RegApi, SimRegisterWindow, ::testing::ValuesIn(kWindows),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SimRegisterFile, LineCounterMovesBetweenReadsWithinTheRaster) {
    Open(kEvIP);
    uint32_t last = 0;
    ASSERT_TRUE(card->ReadRegister(18, last));
    for (int i = 0; i < 1000; ++i) {
        uint32_t line = 0;
        ASSERT_TRUE(card->ReadRegister(18, line));
        EXPECT_NE(last, line);
        EXPECT_GE(line, 1u);
        EXPECT_LE(line, 1125u);
        last = line;
    }
}

TEST_F(SimRegisterFile, TickFlipsTheFieldBitOfItsChannelOnly) {
    Open(kEvIP);
    ASSERT_TRUE(RegFile::SetManualClock(0, true));
    ASSERT_TRUE(RegFile::Tick(0, 24));  // channel 3's input vertical
    uint32_t field = 9;
    ASSERT_TRUE(card->GetInputFieldID(2, field));
    EXPECT_EQ(1u, field);
    ASSERT_TRUE(card->GetOutputFieldID(2, field));
    EXPECT_EQ(0u, field);
    EXPECT_EQ(1u << 21, SimPeek(265));
    ASSERT_TRUE(RegFile::Tick(0, 24));
    ASSERT_TRUE(card->GetInputFieldID(2, field));
    EXPECT_EQ(0u, field);
    uint32_t count = 0;
    ASSERT_TRUE(card->GetInputVerticalInterruptCount(count, 2));
    EXPECT_EQ(2u, count);  // the driver counts the hand ticks and nothing else
}

TEST_F(SimRegisterFile, TickNeedsAManualClock) {
    Open(kEvIP);
    EXPECT_FALSE(RegFile::Tick(0, 0));
    EXPECT_EQ(0u, SimPeek(21));
}

TEST_F(SimRegisterFile, NewConfigurationStartsTheRegisterFileAfresh) {
    Open(kEvIP);
    Fail(RegFile::kWrite, 100);
    ASSERT_TRUE(RegFile::SetManualClock(0, true));
    card.reset();
    Open(kEvIP);
    EXPECT_EQ(0u, CardWrite(100, 1));
    EXPECT_FALSE(RegFile::Tick(0, 0));
}

}  // namespace
