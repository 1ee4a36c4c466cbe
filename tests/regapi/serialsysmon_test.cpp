#include <gtest/gtest.h>

#include "tests/regapi/regapifixture.h"

namespace {

class SerialPorts : public RegApiTest {
protected:
    void SetUp() override {
        Open(kEvIP);
        card->boolFeatures = {{40, true}};
        card->numericFeatures = {{2036, 2}};
    }
};

struct ParityCase {
    const char* name;
    uint32_t port;
    uint32_t before;
    uint32_t parity;
    bool result;
    uint32_t after;
    std::vector<std::string> log;
};

const ParityCase kParities[] = {
    // Parity 0 is bit 13 alone: bit 12 stays as it was.
    {"parity0_keeps_bit12", 0, 0x100F, 0, true, 0x300F, {W(72, 0x2000, 13, 1)}},
    {"parity1_clears_both", 1, 0x3F0F, 1, true, 0x0F0F, {R(246, 0xFFFFFFFF, 0, 0x3F0F), W(246, 0xFFFFFFFF, 0, 0x0F0F)}},
    {"parity2_sets_12_clears_13", 0, 0x2005, 2, true, 0x1005,
     {R(72, 0xFFFFFFFF, 0, 0x2005), W(72, 0xFFFFFFFF, 0, 0x1005)}},
    {"other_parity_writes_nothing", 0, 0x2005, 3, false, 0x2005, {}},
    {"port_past_the_count", 2, 0x2005, 1, false, 0x2005, {}},
};

class SerialParity : public SerialPorts, public ::testing::WithParamInterface<ParityCase> {};

TEST_P(SerialParity, ChangesOnlyItsBits) {
    const ParityCase& c = GetParam();
    const uint32_t reg = c.port == 1 ? 246 : 72;
    SimPoke(reg, c.before);
    EXPECT_EQ(c.result, card->SetRS422Parity(c.port, c.parity));
    EXPECT_EQ(c.after, SimPeek(reg));
    EXPECT_EQ(c.log, Log());
    if (c.result) {
        uint32_t parity = 9;
        EXPECT_TRUE(card->GetRS422Parity(c.port, parity));
        EXPECT_EQ(c.parity, parity);
    }
}

INSTANTIATE_TEST_SUITE_P(RegApi, SerialParity, ::testing::ValuesIn(kParities),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SerialPorts, ParityReadFailureWritesNothing) {
    Fail(RegFile::kRead, 72);
    EXPECT_FALSE(card->SetRS422Parity(0, 2));
    EXPECT_EQ(std::vector<std::string>{R(72, 0xFFFFFFFF, 0, 0, true)}, Log());
    uint32_t parity = 0;
    EXPECT_FALSE(card->GetRS422Parity(0, parity));
    EXPECT_EQ(255u, parity);
}

TEST_F(SerialPorts, WithoutSettingsThePortsAreFixed) {
    card->boolFeatures[40] = false;
    card->numericFeatures[2036] = 1;
    SimPoke(72, 0x00023000);
    uint32_t baud = 1, parity = 1;
    EXPECT_TRUE(card->GetRS422BaudRate(0, baud));
    EXPECT_EQ(38400u, baud);
    EXPECT_TRUE(card->GetRS422Parity(0, parity));
    EXPECT_EQ(1u, parity);
    EXPECT_FALSE(card->GetRS422BaudRate(1, baud));
    EXPECT_EQ(0u, baud);
    EXPECT_FALSE(card->SetRS422BaudRate(0, 38400));
    EXPECT_FALSE(card->SetRS422Parity(0, 0));
    EXPECT_TRUE(Log().empty());
}

TEST_F(SerialPorts, BaudRatesOutsideTheThreeAreRefused) {
    EXPECT_FALSE(card->SetRS422BaudRate(0, 4800));
    EXPECT_FALSE(card->SetRS422BaudRate(0, 0));
    EXPECT_TRUE(Log().empty());
    SimPoke(72, 0x30000);  // a code the card never takes
    uint32_t baud = 1;
    EXPECT_FALSE(card->GetRS422BaudRate(0, baud));
    EXPECT_EQ(0u, baud);
}

// Raw temperature 600 in bits 6-15 and voltage 341 in bits 22-31, with the
// bits between them set so that a wrong extraction shows.
const uint32_t kSysmon = (341u << 22) | (0x3Fu << 16) | (600u << 6) | 0x3Fu;

struct TemperatureCase {
    const char* name;
    uint32_t scale;
    double want;
};
const TemperatureCase kTemperatures[] = {
    {"celsius", 0, 22.1478515625},
    {"fahrenheit", 1, 71.8661328125},
    {"kelvin", 2, 295.2978515625},
    {"rankine", 3, 531.5361328125},
};

class DieTemperature : public RegApiTest, public ::testing::WithParamInterface<TemperatureCase> {};

TEST_P(DieTemperature, ConvertsTheRawReading) {
    Open(kEvIP);
    SimPoke(119, kSysmon);
    double degrees = 0;
    ASSERT_TRUE(card->GetDieTemperature(degrees, GetParam().scale));
    EXPECT_NEAR(GetParam().want, degrees, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(RegApi, DieTemperature, ::testing::ValuesIn(kTemperatures),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(RegApiTest, DieVoltageAndTheFailures) {
    Open(kEvIP);
    SimPoke(119, kSysmon);
    double volts = 0;
    ASSERT_TRUE(card->GetDieVoltage(volts));
    EXPECT_DOUBLE_EQ(0.9990234375, volts);
    double degrees = 99;
    EXPECT_FALSE(card->GetDieTemperature(degrees, 4));
    EXPECT_EQ(0.0, degrees);
    Fail(RegFile::kRead, 119);
    degrees = volts = 99;
    EXPECT_FALSE(card->GetDieTemperature(degrees, 0));
    EXPECT_EQ(0.0, degrees);
    EXPECT_FALSE(card->GetDieVoltage(volts));
    EXPECT_EQ(0.0, volts);
}

}  // namespace
