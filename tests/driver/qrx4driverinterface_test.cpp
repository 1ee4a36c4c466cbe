/*
 * Exercises the driver interface's base class on its own and through the Windows implementation
 * opened on a simulated card. The first tests cover the register-write recorder, the results of a
 * device that was not opened, register lists and interrupt counters. The rest read RP188 time
 * code: SimPoke plants register values, ReadRP188Registers fills a record, and the words that come
 * back show which registers were chosen. The record's DBB word is input as well as output there,
 * so what it holds before the call matters. Tests that need a card call ConfigureOneCard before
 * Open.
 */
#include "vyxqrx4/src/driver/qrx4driverinterface.h"

#include <gtest/gtest.h>

#include "tests/driver/simfixture.h"
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

namespace {

TEST(QRX4DriverInterface, RecordingStateMachine) {
    CQRX4DriverInterface base;
    EXPECT_FALSE(base.IsRecordingRegisterWrites());
    // Pause succeeds only while a recording is running, so an idle recorder answers false.
    EXPECT_FALSE(base.PauseRecordRegisterWrites());
    EXPECT_TRUE(base.ResumeRecordRegisterWrites());  // not recording: resume starts it
    EXPECT_TRUE(base.IsRecordingRegisterWrites());
    EXPECT_FALSE(base.ResumeRecordRegisterWrites());
    // Stop reports success whether or not a recording is running, which the repeated call shows.
    EXPECT_TRUE(base.StopRecordRegisterWrites());
    EXPECT_TRUE(base.StopRecordRegisterWrites());
    EXPECT_TRUE(base.StartRecordRegisterWrites(false));
    EXPECT_FALSE(base.StartRecordRegisterWrites(false));
    EXPECT_TRUE(base.PauseRecordRegisterWrites());
    EXPECT_FALSE(base.IsRecordingRegisterWrites());
}

TEST(QRX4DriverInterface, SecondStartFailsAndKeepsTheList) {
    ConfigureOneCard();
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    ASSERT_TRUE(card.StartRecordRegisterWrites(false));
    ASSERT_TRUE(card.WriteRegister(600, 1));
    // A refused start must leave the list alone: the one write recorded so far is still counted.
    EXPECT_FALSE(card.StartRecordRegisterWrites(true));
    EXPECT_EQ(1u, card.GetNumRecordedRegisterWrites());
    ASSERT_TRUE(card.PauseRecordRegisterWrites());
    // The write itself succeeds during the pause but is not recorded. Of the values 1, 2 and 3 the
    // list therefore ends up with 1 and 3, which makes writes[1] the 3.
    ASSERT_TRUE(card.WriteRegister(600, 2));
    EXPECT_EQ(1u, card.GetNumRecordedRegisterWrites());
    ASSERT_TRUE(card.ResumeRecordRegisterWrites());
    ASSERT_TRUE(card.WriteRegister(600, 3));
    ASSERT_TRUE(card.StopRecordRegisterWrites());
    QRX4RegisterRecords writes;
    ASSERT_TRUE(card.GetRecordedRegisterWrites(writes));
    ASSERT_EQ(2u, writes.size());
    EXPECT_EQ(3u, writes[1].value);
}

TEST(QRX4DriverInterface, ClosedBaseReportsNoDevice) {
    CQRX4DriverInterface base;
    EXPECT_FALSE(base.IsOpen());
    // The ID without a device is all ones, which the cast turns into -1.
    EXPECT_EQ(-1, int32_t(base.GetDeviceID()));
    EXPECT_TRUE(base.Close());
    uint32_t v = 0;
    EXPECT_FALSE(base.ReadRegister(0, v));  // no remote client
    QRX4RegisterRecords list = {{1, 0}};
    EXPECT_FALSE(base.ReadRegisters(list));
    EXPECT_FALSE(base.Open(std::string("qrx4://0")));
}

TEST(QRX4DriverInterface, ReadRegisterListReportsWhereItStopped) {
    ConfigureOneCard();
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    // Starts at 0 so that the all-ones result is seen to come from the call. All ones means that
    // no entry failed: it is set for the refused empty list and for the complete read alike, so
    // the return value has to be checked too.
    uint32_t failing = 0;
    const QRX4RegisterRecord records[2] = {{600, 0}, {601, 0}};
    EXPECT_FALSE(card.ReadRegisterList(2, nullptr, records));
    EXPECT_FALSE(card.ReadRegisterList(0, &failing, records));
    EXPECT_EQ(0xFFFFFFFFu, failing);
    EXPECT_TRUE(card.ReadRegisterList(2, &failing, records));
    EXPECT_EQ(0xFFFFFFFFu, failing);
}

TEST(QRX4DriverInterface, InterruptBookkeepingBounds) {
    CQRX4DriverInterface base;
    // Starts at 99 to show that a failing query sets the count to 0 instead of leaving the
    // caller's value.
    uint32_t count = 99;
    EXPECT_FALSE(base.GetInterruptEventCount(41, count));
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(base.SetInterruptEventCount(41, 3));
    // Bumping an index out of range must do no harm; the count for 41 still reads 0.
    base.BumpInterruptEventCount(41);
    EXPECT_EQ(0u, base.GetInterruptEvent(41));
    ASSERT_TRUE(base.SetInterruptEventCount(4, 7));
    base.BumpInterruptEventCount(4);
    ASSERT_TRUE(base.GetInterruptEventCount(4, count));
    EXPECT_EQ(8u, count);
    uint64_t handle = 0;
    ASSERT_TRUE(base.ConfigureSubscription(true, 4, handle));  // subscribing resets the counter
    ASSERT_TRUE(base.GetInterruptEventCount(4, count));
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(base.ConfigureSubscription(true, 41, handle));
    EXPECT_FALSE(base.QueryInterruptCount(0, nullptr));
}

class RP188 : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigureOneCard();
        ASSERT_TRUE(card.Open(0));
    }
    CQRX4WinDriverInterface card;
};

TEST_F(RP188, AnalogLtcDbbFollowsStatusBit17) {
    // The value 254 (0xFE) comes back in the top byte of the DBB word, giving 0xFE000000. Bit 17
    // of register 21 is then merged in at the same position, giving 0xFE020000.
    SimPoke(10165, 254);
    SimPoke(112, 0x11111111);
    SimPoke(113, 0x22222222);
    QRX4RP188Registers r;
    ASSERT_TRUE(card.ReadRP188Registers(0, &r));
    EXPECT_EQ(0xFE000000u, r.dbb);
    EXPECT_EQ(0x11111111u, r.low);
    EXPECT_EQ(0x22222222u, r.high);
    SimPoke(21, 1u << 17);
    ASSERT_TRUE(card.ReadRP188Registers(0, &r));
    EXPECT_EQ(0xFE020000u, r.dbb);
}

TEST_F(RP188, SdiSourceReadsTheFirstSet) {
    SimPoke(29, 0x10000);  // bit 16 present, low byte 0: RP188 bits
    SimPoke(30, 0x01020304);
    SimPoke(31, 0x05060708);
    QRX4RP188Registers r;
    ASSERT_TRUE(card.ReadRP188Registers(0, &r));
    EXPECT_EQ(0x10000u, r.dbb);
    EXPECT_EQ(0x01020304u, r.low);
    EXPECT_EQ(0x05060708u, r.high);
    EXPECT_FALSE(card.ReadRP188Registers(0, nullptr));
    r.dbb = 1;  // low byte 0 asks for DBB 0
    EXPECT_FALSE(card.ReadRP188Registers(0, &r));
    SimPoke(29, 0);
    r.dbb = 0;
    EXPECT_FALSE(card.ReadRP188Registers(0, &r));  // bit 16 clear
}

struct RP188Case {
    const char* name;
    uint32_t inputSelect;  // 10020: 1 picks the second set on a card with two or more SDI inputs
    uint32_t dbbValue;     // the chosen set's DBB register (29 or 64)
    uint32_t callerDbb;    // the record's DBB word on entry
    bool wantOk;
    // Compared only when wantOk is true, so the zeros in the failing rows are fillers.
    uint32_t wantLow, wantHigh;
};
// Bit 16 present, low byte 0 for RP188 bits, bit 18 for embedded LTC. The
// bits registers hold their own numbers so the chosen pair shows.
const RP188Case kRP188Cases[] = {
    {"first_set_rp188", 0, 0x00010000, 0, true, 30, 31},
    {"low_byte_zero_needs_caller_zero", 0, 0x00010000, 1, false, 0, 0},
    {"present_bit_clear", 0, 0x00040005, 0, false, 0, 0},
    {"low_byte_set_caller_1_keeps_rp188", 0, 0x00010005, 1, true, 30, 31},
    {"low_byte_set_caller_2_keeps_rp188", 0, 0x00010005, 2, true, 30, 31},
    {"low_byte_set_embedded_ltc", 0, 0x00050005, 0, true, 110, 111},
    {"caller_3_takes_embedded_ltc", 0, 0x00050005, 3, true, 110, 111},
    {"embedded_ltc_bit_clear", 0, 0x00010005, 0, false, 0, 0},
    {"second_set_rp188", 1, 0x00010000, 0, true, 65, 66},
    {"second_set_embedded_ltc", 1, 0x00050005, 0, true, 252, 253},
};
class RP188Sets : public RP188, public ::testing::WithParamInterface<RP188Case> {};
TEST_P(RP188Sets, ChoosesTheRegistersTheDbbNames) {
    const RP188Case& c = GetParam();
    for (uint32_t reg : {30u, 31u, 65u, 66u, 110u, 111u, 252u, 253u})
        SimPoke(reg, reg);
    SimPoke(10020, c.inputSelect);
    SimPoke(c.inputSelect == 1 ? 64 : 29, c.dbbValue);
    QRX4RP188Registers r;
    // The caller's word helps to choose the source. With 0x00010005 in the register, callers 1 and
    // 2 get registers 30 and 31, while caller 0 fails because bit 18 is clear.
    r.dbb = c.callerDbb;
    ASSERT_EQ(c.wantOk, card.ReadRP188Registers(0, &r));
    if (c.wantOk) {
        EXPECT_EQ(c.dbbValue, r.dbb);
        EXPECT_EQ(c.wantLow, r.low);
        EXPECT_EQ(c.wantHigh, r.high);
    }
}
// The row name becomes part of the test name, so names must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(QRX4DriverInterface, RP188Sets, ::testing::ValuesIn(kRP188Cases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A time-code register that never reads back the same twice once hung the
// caller in the agreement loop; it must give up and say so.
TEST_F(RP188, ReadsThatNeverAgreeEndWithFailure) {
    // With bit 16 set and the low byte 0 the read passes the DBB check and reaches registers 30
    // and 31. Without this the failure would come from the DBB check and not from register 31.
    SimPoke(29, 0x10000);
    SimFaults([](QRX4SimFaults& f) {
        f.failReadRegs[0] = 31;
        f.failReadCount = 1;
    });
    QRX4RP188Registers r;
    EXPECT_FALSE(card.ReadRP188Registers(0, &r));
}

}  // namespace
