#include "vyxqrx4/src/qrx4driverinterface.h"

#include <gtest/gtest.h>

#include "tests/driver/simfixture.h"
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

namespace {

TEST(QRX4DriverInterface, RecordingStateMachine) {
    CQRX4DriverInterface base;
    EXPECT_FALSE(base.IsRecordingRegisterWrites());
    EXPECT_FALSE(base.PauseRecordRegisterWrites());
    EXPECT_TRUE(base.ResumeRecordRegisterWrites());  // not recording: resume starts it
    EXPECT_TRUE(base.IsRecordingRegisterWrites());
    EXPECT_FALSE(base.ResumeRecordRegisterWrites());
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
    EXPECT_FALSE(card.StartRecordRegisterWrites(true));
    EXPECT_EQ(1u, card.GetNumRecordedRegisterWrites());
    ASSERT_TRUE(card.PauseRecordRegisterWrites());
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
    uint32_t count = 99;
    EXPECT_FALSE(base.GetInterruptEventCount(41, count));
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(base.SetInterruptEventCount(41, 3));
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

// A time-code register that never reads back the same twice once hung the
// caller in the agreement loop; it must give up and say so.
TEST_F(RP188, ReadsThatNeverAgreeEndWithFailure) {
    SimPoke(29, 0x10000);
    SimFaults([](QRX4SimFaults& f) {
        f.failReadRegs[0] = 31;
        f.failReadCount = 1;
    });
    QRX4RP188Registers r;
    EXPECT_FALSE(card.ReadRP188Registers(0, &r));
}

}  // namespace
