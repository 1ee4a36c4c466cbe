#include <gtest/gtest.h>

#include <functional>

#include "tests/regapi/regapifixture.h"

namespace {

// A card with bidirectional SDI and the level-conversion bits, four outputs,
// and 6G/12G bits shared in one register.
class SdiControls : public RegApiTest {
protected:
    void SetUp() override {
        Open(kEvIP);
        card->boolFeatures = {{4, true}, {5, true}, {48, false}, {56, true}, {79, false}};
        card->numericFeatures = {{2038, 4}, {2039, 4}, {2046, 6}};
    }
};

// Set overloads walk their members in ascending order, go on after a failed
// member and fail when any did.
struct SetOverloadCase {
    const char* name;
    RegFile::Kind failKind;
    uint32_t failReg, failSkip;  // failReg 0: no fault
    std::function<bool(FeatureCard&)> call;
    bool result;
    std::vector<std::string> want;
};

const SetOverloadCase kSetOverloads[] = {
    {"transmit_first_member_fails", RegFile::kWrite, 256, 0,
     [](FeatureCard& c) { return c.SetSDITransmitEnableForChannels({QRX4_CHANNEL4, QRX4_CHANNEL2, QRX4_CHANNEL1}, true); },
     false,
     {W(256, 0x10000000, 28, 1, true), W(256, 0x20000000, 29, 1), W(256, 0x80000000, 31, 1)}},
    {"transmit_refused_member_in_the_middle", RegFile::kWrite, 0, 0,
     [](FeatureCard& c) { return c.SetSDITransmitEnableForChannels({QRX4_CHANNEL1, QRX4_CHANNEL6, QRX4_CHANNEL2}, false); },
     false, {W(256, 0x10000000, 28, 0), W(256, 0x20000000, 29, 0)}},
    {"audio_system_member_stops_inside_itself_only", RegFile::kWrite, 129, 1,
     [](FeatureCard& c) { return c.SetSDIOutputAudioSystemForOutputs({QRX4_CHANNEL3, QRX4_CHANNEL1}, 5, false); },
     false,
     {W(129, 0x40000, 18, 1), W(129, 0x10000000, 28, 0, true), W(169, 0x40000, 18, 1), W(169, 0x10000000, 28, 0),
      W(169, 0x40000000, 30, 1)}},
    {"audio_system_data_stream_2", RegFile::kWrite, 0, 0,
     [](FeatureCard& c) { return c.SetSDIOutputAudioSystemForOutputs({QRX4_CHANNEL2}, 3, true); }, true,
     {W(130, 0x80000, 19, 0), W(130, 0x20000000, 29, 1), W(130, 0x80000000, 31, 1)}},
    {"level_conversion_outputs", RegFile::kWrite, 0, 0,
     [](FeatureCard& c) { return c.SetSDIOut3GaTo3GbConversionForOutputs({9, 3, 0}, true); }, false,
     {W(129, 0x800000, 23, 1), W(170, 0x800000, 23, 1)}},
    {"bit22_outputs", RegFile::kWrite, 170, 0,
     [](FeatureCard& c) { return c.SetSDIOutControlBit22ForOutputs({3, 2}, false); }, false,
     {W(169, 0x400000, 22, 0), W(170, 0x400000, 22, 0, true)}},
    {"level_conversion_inputs", RegFile::kWrite, 232, 0,
     [](FeatureCard& c) { return c.SetSDIIn3GbTo3GaConversionForInputs({2, 0, 1}, true); }, false,
     {W(232, 0x4, 2, 1, true), W(232, 0x400, 10, 1), W(287, 0x4, 2, 1)}},
    {"empty_sets_touch_nothing", RegFile::kWrite, 0, 0,
     [](FeatureCard& c) {
         return c.SetSDITransmitEnableForChannels({}, true) && c.SetSDIOutputAudioSystemForOutputs({}, 1, true) &&
                c.SetSDIOut3GaTo3GbConversionForOutputs({}, true) && c.SetSDIIn3GbTo3GaConversionForInputs({}, true);
     },
     true, {}},
};

class SdiSetOverload : public SdiControls, public ::testing::WithParamInterface<SetOverloadCase> {};

TEST_P(SdiSetOverload, RunsEveryMemberInAscendingOrder) {
    const SetOverloadCase& c = GetParam();
    if (c.failReg)
        Fail(c.failKind, c.failReg, c.failSkip, 1);
    EXPECT_EQ(c.result, c.call(*card));
    EXPECT_EQ(c.want, Log());
}

INSTANTIATE_TEST_SUITE_P(RegApi, SdiSetOverload, ::testing::ValuesIn(kSetOverloads),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SdiControls, TwelveGOnASharedRegisterTurnsSixGOffForEveryOutput) {
    SimPoke(169, 0x10000);  // 6G on
    ASSERT_TRUE(card->SetSDIOut12GEnable(0, true));
    EXPECT_EQ(0x20000u, SimPeek(169));
    bool sixG = true, twelveG = false;
    EXPECT_TRUE(card->GetSDIOut6GEnable(3, sixG));
    EXPECT_FALSE(sixG);
    EXPECT_TRUE(card->GetSDIOut12GEnable(3, twelveG));
    EXPECT_TRUE(twelveG);
    SimPoke(169, 0x10000);
    EXPECT_TRUE(card->GetSDIOut6GEnable(2, sixG));
    EXPECT_TRUE(sixG);
}

TEST_F(SdiControls, SixGClearFailureDoesNotDecideTheCall) {
    Fail(RegFile::kWrite, 169, 0, 1);
    EXPECT_TRUE(card->SetSDIOut6GEnable(1, true));
    const std::vector<std::string> want = {W(169, 0x20000, 17, 0, true), W(169, 0x10000, 16, 1)};
    EXPECT_EQ(want, Log());
}

TEST_F(SdiControls, SixGReadFailureGivesFalseAndNo) {
    SimPoke(169, 0x10000);
    Fail(RegFile::kRead, 169, 0, 1);
    bool sixG = true;
    EXPECT_FALSE(card->GetSDIOut6GEnable(0, sixG));
    EXPECT_FALSE(sixG);
    EXPECT_EQ(std::vector<std::string>{R(169, 0x10000, 16, 0, true)}, Log());
}

TEST_F(SdiControls, AudioSystemRoundTripsThroughItsThreeBits) {
    ASSERT_TRUE(card->SetSDIOutputAudioSystem(1, 5));
    const std::vector<std::string> want = {W(130, 0x40000, 18, 1), W(130, 0x10000000, 28, 0),
                                           W(130, 0x40000000, 30, 1)};
    EXPECT_EQ(want, Log());
    uint32_t system = 0;
    ASSERT_TRUE(card->GetSDIOutputAudioSystem(1, system));
    EXPECT_EQ(5u, system);
}

TEST_F(SdiControls, AudioSystemLimits) {
    Mark();
    EXPECT_FALSE(card->SetSDIOutputAudioSystem(0, 6));  // the audio-system count itself
    EXPECT_FALSE(card->SetSDIOutputAudioSystem(4, 1));  // past the outputs
    uint32_t system = 3;
    EXPECT_FALSE(card->GetSDIOutputAudioSystem(4, system));
    EXPECT_EQ(8u, system);
    EXPECT_TRUE(Log().empty());
    Fail(RegFile::kRead, 129, 1, 1);
    system = 3;
    EXPECT_FALSE(card->GetSDIOutputAudioSystem(0, system));
    EXPECT_EQ(8u, system);
    EXPECT_EQ(2u, Log().size());  // the third bit is not read after the second failed
}

TEST_F(SdiControls, FixedDirectionCardsTransmitOnEveryOutput) {
    card->boolFeatures[56] = false;
    QRX4ChannelSet transmitters = {QRX4_CHANNEL8};
    EXPECT_TRUE(card->GetSDITransmitters(transmitters));
    EXPECT_EQ((QRX4ChannelSet{QRX4_CHANNEL1, QRX4_CHANNEL2, QRX4_CHANNEL3, QRX4_CHANNEL4}), transmitters);
    EXPECT_TRUE(card->SetSDITransmitEnable(7, false));  // past the outputs, still nothing to set
    bool transmit = false;
    EXPECT_TRUE(card->GetSDITransmitEnable(0, transmit));
    EXPECT_TRUE(transmit);
    EXPECT_FALSE(card->SetSDITransmitEnable(8, true));
    EXPECT_TRUE(Log().empty());
}

TEST_F(SdiControls, BidirectionalTransmittersAreTheConnectorsSetToTransmit) {
    SimPoke(256, 0xD0000000);  // connectors 1, 3 and 4
    Fail(RegFile::kRead, 256, 3, 1);  // connector 4's read fails: not counted
    QRX4ChannelSet transmitters;
    EXPECT_TRUE(card->GetSDITransmitters(transmitters));
    EXPECT_EQ((QRX4ChannelSet{QRX4_CHANNEL1, QRX4_CHANNEL3}), transmitters);
    EXPECT_FALSE(card->SetSDITransmitEnable(5, true));  // bidirectional, but past the outputs
}

TEST_F(SdiControls, ReceiverQueriesNeedErrorChecks) {
    SimPoke(2048, 0x01010005);
    EXPECT_FALSE(card->GetSDIInputLock(0));
    EXPECT_EQ(0u, card->GetSDIInputUnlockTally(0));
    EXPECT_TRUE(Log().empty());
    card->boolFeatures[48] = true;
    EXPECT_TRUE(card->GetSDIInputLock(0));
    EXPECT_TRUE(card->GetSDIInputTRSError(0));
    EXPECT_EQ(5u, card->GetSDIInputUnlockTally(0));
    EXPECT_FALSE(card->GetSDIInputLock(8));
    Fail(RegFile::kRead, 2048);
    EXPECT_FALSE(card->GetSDIInputLock(0));
}

TEST_F(SdiControls, LevelConversionGetterSaysNoAfterAFailedRead) {
    SimPoke(129, 0x800000);
    bool enabled = false;
    ASSERT_TRUE(card->GetSDIOut3GaTo3GbConversion(0, enabled));
    EXPECT_TRUE(enabled);
    Fail(RegFile::kRead, 129);
    EXPECT_FALSE(card->GetSDIOut3GaTo3GbConversion(0, enabled));
    EXPECT_FALSE(enabled);
    enabled = true;
    EXPECT_FALSE(card->GetSDIOutControlBit22(0, enabled));
    EXPECT_FALSE(enabled);
    card->boolFeatures[4] = false;
    enabled = true;
    Mark();
    EXPECT_FALSE(card->GetSDIOut3GaTo3GbConversion(0, enabled));
    EXPECT_TRUE(enabled);  // refused before any access: untouched
    EXPECT_TRUE(Log().empty());
}

TEST_F(SdiControls, OutputBitsRefuseChannelsAboveEight) {
    bool flag = true;
    EXPECT_FALSE(card->SetSDIOut3GEnable(8, true));
    EXPECT_FALSE(card->GetSDIOut2Kx1080Mode(8, flag));
    EXPECT_FALSE(card->SetSDIOut12GEnable(8, true));
    EXPECT_FALSE(card->GetSDIOut6GEnable(8, flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(Log().empty());
}

TEST_F(SdiControls, DC1GetterSaysNoAfterAFailedRead) {
    SimPoke(354, 0xF);
    Fail(RegFile::kRead, 354);
    bool bit = true;
    EXPECT_FALSE(card->GetDC1Bit0(bit));
    EXPECT_FALSE(bit);
}

}  // namespace
