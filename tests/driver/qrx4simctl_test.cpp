// qrx4sim-ctl and this test are two processes on one card: what one changes
// through the shared state, the other must see.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/driver/simfixture.h"
#include "tests/driver/simstatefile.h"
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

namespace {

class SimCtl : public SimStateFileTest {
protected:
    void SetUp() override { ConfigureWithStateFile("{\"deviceId\": \"0x10646706\", \"serial\": \"1A234567\"}"); }
};

TEST_F(SimCtl, ToolSeesTheRequestsThatOpenedTheCard) {
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    EXPECT_EQ(0x10646706, int32_t(card.GetDeviceID()));
    std::string out;
    ASSERT_EQ(0, Ctl("log 0 50", &out)) << out;
    EXPECT_NE(std::string::npos, out.find("code=0x221800 in=40 out=40 ok read reg=50 ")) << out;
    EXPECT_NE(std::string::npos, out.find("read reg=10000 ")) << out;
    ASSERT_EQ(0, Ctl("list", &out)) << out;
    EXPECT_NE(std::string::npos, out.find("card 0: deviceId=0x10646706 serial=1A234567")) << out;
}

TEST_F(SimCtl, PokeFromTheToolIsReadByTheProgram) {
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    ASSERT_EQ(0, Ctl("poke 0 0x4001A 0x80000000"));
    uint32_t v = 0;
    ASSERT_TRUE(card.ReadRegister(0x4001A, v));
    EXPECT_EQ(0x80000000u, v);
    ASSERT_EQ(0, Ctl("link 0 1 up"));
    ASSERT_TRUE(card.ReadRegister(0x4001A, v));
    EXPECT_EQ(0xC0000000u, v);
}

TEST_F(SimCtl, WriteFromTheProgramIsPeekedByTheTool) {
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    ASSERT_TRUE(card.WriteRegister(10189, 0x5));
    std::string out;
    ASSERT_EQ(0, Ctl("peek 0 10189", &out));
    EXPECT_NE(std::string::npos, out.find("= 0x00000005")) << out;
}

TEST_F(SimCtl, FaultInjectedByTheToolRefusesTheProgramsRequest) {
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    ASSERT_EQ(0, Ctl("fault 0 fail-read 600"));
    uint32_t v = 0;
    EXPECT_FALSE(card.ReadRegister(600, v));
    ASSERT_EQ(0, Ctl("fault 0 clear"));
    EXPECT_TRUE(card.ReadRegister(600, v));
    EXPECT_NE(0, Ctl("fault 0 no-such-fault"));
}

TEST_F(SimCtl, TransmitBlockMadeBusyByTheToolStaysBusy) {
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    ASSERT_EQ(0, Ctl("fault 0 tx-busy 0x84C00"));
    uint32_t v = 0;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(card.ReadRegister(0x84C01, v));
        EXPECT_EQ(2u, v & 2);
    }
    ASSERT_TRUE(card.ReadRegister(0x84001, v));
    EXPECT_EQ(0u, v & 2);
    ASSERT_EQ(0, Ctl("fault 0 tx-busy none"));
    ASSERT_TRUE(card.ReadRegister(0x84C01, v));
    EXPECT_EQ(0u, v & 2);
    // Only the blocks' first registers name them.
    EXPECT_NE(0, Ctl("fault 0 tx-busy 0x84C01"));
    EXPECT_NE(0, Ctl("fault 0 tx-busy"));
}

TEST_F(SimCtl, VirtualDataRoundTripsBetweenProcesses) {
    ASSERT_EQ(0, Ctl("vdata-set 0 nt13 0a1b2c"));
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    std::string out;
    ASSERT_EQ(0, Ctl("vdata 0", &out));
    EXPECT_NE(std::string::npos, out.find("'nt13' 0x6e743133 3 bytes")) << out;
    ASSERT_EQ(0, Ctl("vdata-dump 0 nt13", &out));
    EXPECT_EQ("0a1b2c\n", out);
    EXPECT_NE(0, Ctl("vdata-dump 0 rv13"));
}

TEST_F(SimCtl, CardKeepsItsStateAcrossAProgramRestart) {
    {
        CQRX4WinDriverInterface card;
        ASSERT_TRUE(card.Open(0));
        ASSERT_TRUE(card.WriteRegister(10189, 0x9));
    }
    std::string error;
    ASSERT_TRUE(QRX4SimDriver::Instance().Configure(config, error)) << error;  // as a new start would
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    uint32_t v = 0;
    ASSERT_TRUE(card.ReadRegister(10189, v));
    EXPECT_EQ(9u, v);
}

TEST_F(SimCtl, RebootRestartsTheReadinessDelay) {
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    ASSERT_TRUE(card.IsDeviceReady(true));
    ASSERT_EQ(0, Ctl("fault 0 ready-after 60000"));
    ASSERT_EQ(0, Ctl("reboot 0"));
    EXPECT_FALSE(card.IsDeviceReady(true));
    ASSERT_EQ(0, Ctl("fault 0 ready-after 0"));
    EXPECT_TRUE(card.IsDeviceReady(true));
}

// peek showed 0 and poke had no effect for the identity registers, which the
// card answers from its identity rather than from its register table.
TEST_F(SimCtl, IdentityRegistersPeekAndPokeAsTheCardAnswers) {
    std::string out;
    ASSERT_EQ(0, Ctl("peek 0 50", &out));
    EXPECT_NE(std::string::npos, out.find("= 0x10646706")) << out;
    ASSERT_EQ(0, Ctl("peek 0 10000", &out));
    EXPECT_NE(std::string::npos, out.find("= 0x04410129")) << out;
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    ASSERT_EQ(0, Ctl("poke 0 50 0x10646707"));
    EXPECT_EQ(0x10646707, int32_t(card.GetDeviceID()));  // read again on every call
}

TEST_F(SimCtl, UnknownCardAndMissingStateFail) {
    EXPECT_NE(0, Ctl("peek 3 50"));
    std::string out;
    const std::string cmd = std::string(QRX4SIM_CTL_PATH) + " --state " + folder + "/none list 2>&1";
    EXPECT_NE(0, system(cmd.c_str()));
}

}  // namespace
