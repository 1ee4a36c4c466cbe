#include <gtest/gtest.h>

#include <functional>

#include "tests/regapi/regapifixture.h"
#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

namespace {

class Relays : public RegApiTest {
protected:
    void SetUp() override { Open(kRelayModel); }
};

const std::string kKick2 = W(313, 0xFFFFFFFF, 0, WatchdogKickValue2);
const std::string kKick1 = W(312, 0xFFFFFFFF, 0, WatchdogKickValue1);

// Every setter kicks the watchdog, word 2 before word 1, before its own write.
struct KickedSetter {
    const char* name;
    std::function<bool(FeatureCard&)> call;
    std::string write;
};
const KickedSetter kKickedSetters[] = {
    {"manual_through_pair0", [](FeatureCard& c) { return c.SetSDIRelayManualControl(1, 0); }, W(310, 0x1, 0, 1)},
    {"manual_bypass_pair1", [](FeatureCard& c) { return c.SetSDIRelayManualControl(0, 1); }, W(310, 0x2, 1, 0)},
    {"manual_invalid_is_bypass", [](FeatureCard& c) { return c.SetSDIRelayManualControl(2, 0); }, W(310, 0x1, 0, 0)},
    {"watchdog_enable_pair1", [](FeatureCard& c) { return c.SetSDIWatchdogEnable(true, 1); }, W(310, 0x20, 5, 1)},
    {"watchdog_timeout", [](FeatureCard& c) { return c.SetSDIWatchdogTimeout(125000); },
     W(311, 0xFFFFFFFF, 0, 125000)},
};

class RelayKickedSetter : public Relays, public ::testing::WithParamInterface<KickedSetter> {};

TEST_P(RelayKickedSetter, KicksTwoThenOneThenWrites) {
    EXPECT_TRUE(GetParam().call(*card));
    const std::vector<std::string> want = {kKick2, kKick1, GetParam().write};
    EXPECT_EQ(want, Log());
}

TEST_P(RelayKickedSetter, FailedKickWritesNothingMore) {
    Fail(RegFile::kWrite, 313);
    EXPECT_FALSE(GetParam().call(*card));
    EXPECT_EQ(std::vector<std::string>{W(313, 0xFFFFFFFF, 0, WatchdogKickValue2, true)}, Log());
}

TEST_P(RelayKickedSetter, SecondKickWordFailingStopsTheCall) {
    Fail(RegFile::kWrite, 312);
    EXPECT_FALSE(GetParam().call(*card));
    const std::vector<std::string> want = {kKick2, W(312, 0xFFFFFFFF, 0, WatchdogKickValue1, true)};
    EXPECT_EQ(want, Log());
}

INSTANTIATE_TEST_SUITE_P(RegApi, RelayKickedSetter, ::testing::ValuesIn(kKickedSetters),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Relays, KickWordsAreTheOnesTheRegisterExpertExpects) {
    ASSERT_TRUE(card->KickSDIWatchdog());
    const RegisterExpert::DecodeWatchdogKick decode;
    const QRX4DeviceID id = QRX4DeviceID(kRelayModel);
    EXPECT_EQ(" (Normal)", decode(312, SimPeek(312), id).substr(10));
    EXPECT_EQ(" (Normal)", decode(313, SimPeek(313), id).substr(10));
    // Each register has its own word: the other one is not a kick there.
    EXPECT_NE(std::string::npos, decode(312, SimPeek(313), id).find(" (Not expected, should be "));
}

TEST(RegisterExpertWatchdogKick, Texts) {
    const RegisterExpert::DecodeWatchdogKick decode;
    const QRX4DeviceID relays = QRX4DeviceID(kRelayModel);
    char normal[32], other[80];
    std::snprintf(normal, sizeof normal, "0x%08X (Normal)", WatchdogKickValue2);
    std::snprintf(other, sizeof other, "0x0000ABCD (Not expected, should be 0x%08X)", WatchdogKickValue1);
    EXPECT_EQ(normal, decode(313, WatchdogKickValue2, relays));
    EXPECT_EQ(other, decode(312, 0xABCD, relays));
    EXPECT_EQ("(SDI bypass relays not supported)", decode(312, WatchdogKickValue1, QRX4DeviceID(kEvIP)));
    EXPECT_NE(WatchdogKickValue1, WatchdogKickValue2);
}

struct RelayGetter {
    const char* name;
    uint32_t status;  // register 310
    std::function<bool(FeatureCard&, uint32_t&)> call;
    uint32_t want;
    std::string read;
};
const RelayGetter kRelayGetters[] = {
    {"position_pair0_through", 0x100, [](FeatureCard& c, uint32_t& v) { return c.GetSDIRelayPosition(v, 0); }, 1,
     R(310, 0x100, 8, 1)},
    {"position_pair1_bypassed", 0xFFFFFDFF, [](FeatureCard& c, uint32_t& v) { return c.GetSDIRelayPosition(v, 1); },
     0, R(310, 0x200, 9, 0)},
    {"manual_pair1", 0x2, [](FeatureCard& c, uint32_t& v) { return c.GetSDIRelayManualControl(v, 1); }, 1,
     R(310, 0x2, 1, 1)},
    {"watchdog_status", 0x1000, [](FeatureCard& c, uint32_t& v) { return c.GetSDIWatchdogStatus(v); }, 1,
     R(310, 0x1000, 12, 1)},
    {"watchdog_enable_pair0", 0x10,
     [](FeatureCard& c, uint32_t& v) {
         bool b = false;
         const bool ok = c.GetSDIWatchdogEnable(b, 0);
         v = b;
         return ok;
     },
     1, R(310, 0x10, 4, 1)},
};

class RelayGetterTest : public Relays, public ::testing::WithParamInterface<RelayGetter> {};

TEST_P(RelayGetterTest, ReadsItsBitWithoutKicking) {
    SimPoke(310, GetParam().status);
    uint32_t value = 7;
    EXPECT_TRUE(GetParam().call(*card, value));
    EXPECT_EQ(GetParam().want, value);
    EXPECT_EQ(std::vector<std::string>{GetParam().read}, Log());
}

INSTANTIATE_TEST_SUITE_P(RegApi, RelayGetterTest, ::testing::ValuesIn(kRelayGetters),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Relays, GettersGiveTheirFirstValueWhenTheReadFails) {
    Fail(RegFile::kRead, 310);
    Fail(RegFile::kRead, 311);
    uint32_t position = 0, ticks = 5;
    bool enabled = true;
    EXPECT_FALSE(card->GetSDIRelayPosition(position, 0));
    EXPECT_EQ(2u, position);
    EXPECT_FALSE(card->GetSDIWatchdogEnable(enabled, 1));
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(card->GetSDIWatchdogTimeout(ticks));
    EXPECT_EQ(0u, ticks);
}

TEST_F(Relays, PairsBeyondOneAreRefused) {
    uint32_t position = 0;
    EXPECT_FALSE(card->GetSDIRelayPosition(position, 2));
    EXPECT_EQ(2u, position);
    EXPECT_FALSE(card->SetSDIRelayManualControl(1, 2));
    EXPECT_FALSE(card->SetSDIWatchdogEnable(true, 2));
    EXPECT_TRUE(Log().empty());
}

TEST_F(RegApiTest, CardWithoutRelaysTouchesNoRelayRegister) {
    Open(kEvIP);
    uint32_t value = 0;
    bool enabled = true;
    EXPECT_FALSE(card->KickSDIWatchdog());
    EXPECT_FALSE(card->SetSDIRelayManualControl(1, 0));
    EXPECT_FALSE(card->SetSDIWatchdogTimeout(1));
    EXPECT_FALSE(card->GetSDIWatchdogStatus(value));
    EXPECT_EQ(2u, value);
    EXPECT_FALSE(card->GetSDIWatchdogEnable(enabled, 0));
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(Log().empty());
}

}  // namespace
