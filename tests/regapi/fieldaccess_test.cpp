/*
 * Checks that each card call turns into the right field access on a simulated register file. Two
 * tables feed the parameterized tests: a setter row names a call and the complete request log it
 * must produce, while a getter row loads a whole register and names both the decoded value and the
 * reads. The fixture opens the card with one fixed feature set for both. Separate tests cover what
 * a table row cannot show: neighbouring bits that must survive, and shifts or indexes that must be
 * refused before a request goes out.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/regapi/regapifixture.h"

namespace {

// Every field travels as (register, mask, shift, value) with the value in the
// field's own units: the driver shifts and masks, never the card object too.
class FieldAccess : public RegApiTest {
protected:
    void SetUp() override {
        Open(kEvIP);
        // Both maps are keyed by feature number and serve every test here, so a new table row may
        // need its feature added before its call is accepted.
        card->boolFeatures = {{4, true}, {5, true}, {34, true}, {40, true}, {48, true}, {56, true}, {79, true}};
        card->numericFeatures = {{2036, 2}, {2038, 8}, {2039, 8}, {2042, 2}, {2043, 2}, {2046, 8}};
    }
};

struct SetterCase {
    const char* name;
    uint32_t presetReg, presetValue;  // a register set up first (0, 0: none)
    std::function<bool(FeatureCard&)> call;
    // The complete log in order, reads included: a call that looks at a mode register first needs
    // an R entry ahead of its W.
    std::vector<std::string> want;
};

// Indexes count from 0 while row names count from 1, so sdi_out8 passes 7. Logged values are field
// codes, not always the argument: 9600 baud is written as 2, and an LTC timing channel index is
// stored less one, so index 2 goes out as 1 and index 5 as 4. Enabling 12G must clear the 6G bit
// 16 before setting bit 17, whereas switching 6G off touches bit 16 alone.
const SetterCase kSetters[] = {
    {"sdi_out2_2k1080", 0, 0, [](FeatureCard& c) { return c.SetSDIOut2Kx1080Mode(1, true); }, {W(130, 0x8, 3, 1)}},
    {"sdi_out8_3g", 0, 0, [](FeatureCard& c) { return c.SetSDIOut3GEnable(7, true); }, {W(477, 0x1000000, 24, 1)}},
    {"sdi_out5_3gb_off", 0, 0, [](FeatureCard& c) { return c.SetSDIOut3GbEnable(4, false); },
     {W(337, 0x2000000, 25, 0)}},
    {"sdi_out7_12g_clears_6g_first", 0, 0, [](FeatureCard& c) { return c.SetSDIOut12GEnable(6, true); },
     {W(476, 0x10000, 16, 0), W(476, 0x20000, 17, 1)}},
    {"sdi_out7_6g_off_leaves_12g", 0, 0, [](FeatureCard& c) { return c.SetSDIOut6GEnable(6, false); },
     {W(476, 0x10000, 16, 0)}},
    {"sdi_out1_3ga_to_3gb", 0, 0, [](FeatureCard& c) { return c.SetSDIOut3GaTo3GbConversion(0, true); },
     {W(129, 0x800000, 23, 1)}},
    {"sdi_out4_bit22", 0, 0, [](FeatureCard& c) { return c.SetSDIOutControlBit22(3, true); },
     {W(170, 0x400000, 22, 1)}},
    {"transmit_connector5", 0, 0, [](FeatureCard& c) { return c.SetSDITransmitEnable(4, true); },
     {W(256, 0x1000000, 24, 1)}},
    {"sdi_in2_3gb_to_3ga", 0, 0, [](FeatureCard& c) { return c.SetSDIIn3GbTo3GaConversion(1, true); },
     {W(232, 0x400, 10, 1)}},
    {"sdi_in7_3gb_to_3ga", 0, 0, [](FeatureCard& c) { return c.SetSDIIn3GbTo3GaConversion(6, true); },
     {W(457, 0x40000, 18, 1)}},
    {"dc1_bit2", 0, 0, [](FeatureCard& c) { return c.SetDC1Bit2(true); }, {W(354, 0x4, 2, 1)}},
    {"rs422_port2_9600", 0, 0, [](FeatureCard& c) { return c.SetRS422BaudRate(1, 9600); },
     {W(246, 0x70000, 16, 2)}},
    {"ltc_embedded_input", 0, 0, [](FeatureCard& c) { return c.SetLTCEmbeddedInEnable(true); },
     {W(95, 0x100, 8, 1)}},
    {"ltc_input2_timing_channel3", 0, 0, [](FeatureCard& c) { return c.SetLTCInputTimingChannel(1, 2); },
     {W(233, 0xE00, 9, 1)}},
    {"ltc_output1_timing_channel6", 267, 0x10000, [](FeatureCard& c) { return c.SetLTCOutputTimingChannel(0, 5); },
     {R(267, 0x10000, 16, 1), W(233, 0x70000, 16, 4)}},
    {"ltc_output2_words_without_dbb", 0, 0,
     [](FeatureCard& c) {
         QRX4RP188Value v;
         // Set to a nonzero value that must not turn up in the log: only the low and high words
         // are written.
         v.dbb = 9;
         v.low = 0x11;
         v.high = 0x22;
         return c.WriteAnalogLTCOutput(1, v);
     },
     {W(254, 0xFFFFFFFF, 0, 0x11), W(255, 0xFFFFFFFF, 0, 0x22)}},
    {"vpid_rgb_range_channel8", 0, 0, [](FeatureCard& c) { return c.SetVPIDRGBRange(3, 7); },
     {W(10600, 0xFFFFFFFF, 0, 3)}},
};

class FieldSetter : public FieldAccess, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(FieldSetter, WritesTheFieldOnce) {
    const SetterCase& c = GetParam();
    // The poke bypasses the card, so it adds no entry to the log compared below.
    if (c.presetReg)
        SimPoke(c.presetReg, c.presetValue);
    EXPECT_TRUE(c.call(*card));
    // Comparing the whole log also catches an extra read, a repeated write or a changed order.
    EXPECT_EQ(c.want, Log());
}

// The row name becomes the test name suffix, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(RegApi, FieldSetter, ::testing::ValuesIn(kSetters),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct GetterCase {
    const char* name;
    uint32_t reg, value;  // the register's whole value
    std::function<bool(FeatureCard&, uint32_t&)> call;
    // The value after decoding, which can differ from the raw field in the log: baud code 2 comes
    // back as 9600.
    uint32_t want;
    std::vector<std::string> log;
};

// A boolean getter as a word getter.
bool AsWord(const std::function<bool(bool&)>& get, uint32_t& out) {
    // Starting from false means a getter that reports success without storing anything yields 0,
    // and the rows using this helper want 1.
    bool flag = false;
    const bool ok = get(flag);
    out = flag ? 1 : 0;
    return ok;
}

// Register values carry set bits outside many of the fields to prove the masking: 0xFFFAFFFF under
// mask 0x70000 gives 0x20000, shifted by 16 gives 2, hence 9600 baud. The audio system number is
// gathered from three separate bits, 19, 29 and 31, lowest first, so 1, 0, 1 makes 5. The tally
// getters return their count directly, so their lambdas supply the success flag.
const GetterCase kGetters[] = {
    {"sdi_out6_3gb", 475, 0x02000000,
     [](FeatureCard& c, uint32_t& v) { return AsWord([&](bool& b) { return c.GetSDIOut3GbEnable(5, b); }, v); }, 1,
     {R(475, 0x2000000, 25, 1)}},
    {"sdi_in8_conversion", 457, 0x04000000,
     [](FeatureCard& c, uint32_t& v) { return AsWord([&](bool& b) { return c.GetSDIIn3GbTo3GaConversion(7, b); }, v); },
     1, {R(457, 0x4000000, 26, 1)}},
    {"transmit_connector8", 256, 0x08000000,
     [](FeatureCard& c, uint32_t& v) { return AsWord([&](bool& b) { return c.GetSDITransmitEnable(7, b); }, v); }, 1,
     {R(256, 0x8000000, 27, 1)}},
    {"rs422_port1_baud", 72, 0xFFFAFFFF, [](FeatureCard& c, uint32_t& v) { return c.GetRS422BaudRate(0, v); }, 9600,
     {R(72, 0x70000, 16, 2)}},
    {"ltc_input1_timing", 233, 0xFFFFFFF7, [](FeatureCard& c, uint32_t& v) { return c.GetLTCInputTimingChannel(0, v); },
     4, {R(233, 0xE, 1, 3)}},
    {"dc1_bit3", 354, 0x8,
     [](FeatureCard& c, uint32_t& v) { return AsWord([&](bool& b) { return c.GetDC1Bit3(b); }, v); }, 1,
     {R(354, 0x8, 3, 1)}},
    {"receiver_input3_crc_b", 2065, 0xABCD1234,
     [](FeatureCard& c, uint32_t& v) { v = c.GetSDIInputCRCErrorCountB(2); return true; }, 0xABCD,
     {R(2065, 0xFFFF0000, 16, 0xABCD)}},
    {"receiver_input1_unlocks", 2048, 0x0101FFFE,
     [](FeatureCard& c, uint32_t& v) { v = c.GetSDIInputUnlockTally(0); return true; }, 0xFFFE,
     {R(2048, 0xFFFF, 0, 0xFFFE)}},
    {"ds2_audio_system", 129, 0x80080000,
     [](FeatureCard& c, uint32_t& v) { return c.GetSDIOutputDS2AudioSystem(0, v); }, 5,
     {R(129, 0x80000, 19, 1), R(129, 0x20000000, 29, 0), R(129, 0x80000000, 31, 1)}},
    {"vpid_luminance_channel2", 10535, 0x77, [](FeatureCard& c, uint32_t& v) { return c.GetVPIDLuminance(v, 1); },
     0x77, {R(10535, 0xFFFFFFFF, 0, 0x77)}},
};

class FieldGetter : public FieldAccess, public ::testing::WithParamInterface<GetterCase> {};

TEST_P(FieldGetter, ReadsTheFieldInItsUnits) {
    const GetterCase& c = GetParam();
    SimPoke(c.reg, c.value);
    Mark();
    // No row wants 0xDEAD, so a getter that leaves its output alone is caught.
    uint32_t value = 0xDEAD;
    EXPECT_TRUE(c.call(*card, value));
    EXPECT_EQ(c.want, value);
    EXPECT_EQ(c.log, Log());
}

INSTANTIATE_TEST_SUITE_P(RegApi, FieldGetter, ::testing::ValuesIn(kGetters),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(FieldAccess, FieldWriteKeepsTheOtherBits) {
    SimPoke(130, 0xFFFFFFFF);
    ASSERT_TRUE(card->SetSDIOut3GEnable(1, false));
    // Only bit 24 may drop out of the all-ones register.
    EXPECT_EQ(0xFEFFFFFFu, SimPeek(130));
    SimPoke(233, 0);
    ASSERT_TRUE(card->SetLTCInputTimingChannel(0, 7));
    // Index 7 is stored as 6 in the field starting at bit 1, so the zeroed register must end up as
    // exactly 0xC.
    EXPECT_EQ(6u << 1, SimPeek(233));
}

// Shifting a 32-bit word by 32 is undefined in C++, so 31 is the largest shift that may pass.
TEST_F(FieldAccess, ShiftAbove31FailsWithoutARequest) {
    const uint64_t requests = SimLogCount();
    uint32_t value = 5;
    EXPECT_FALSE(card->ReadRegister(119, value, 0xFFFFFFFF, 32));
    EXPECT_FALSE(card->WriteRegister(119, 1, 0xFFFFFFFF, 32));
    // A refused read leaves the caller's variable as it was.
    EXPECT_EQ(5u, value);
    EXPECT_EQ(requests, SimLogCount());
    EXPECT_TRUE(Log().empty());
}

}  // namespace

namespace {

// Regression: an index of 0x10000 passed the channel test as channel 1 and
// was then used whole to index the register tables.
TEST_F(FieldAccess, IndexesPastSixteenBitsAreNoChannel) {
    // Cut to 16 bits this becomes 0, a valid index, so the range test has to look at the full 32
    // bits.
    const uint32_t index = 0x10000;
    bool flag = true;
    uint32_t value = 3;
    EXPECT_FALSE(card->SetSDIOut3GEnable(index, true));
    EXPECT_FALSE(card->GetSDIOut2Kx1080Mode(index, flag));
    // The index comes last here and in SetVPIDColorimetry; the leading arguments are payload
    // values.
    EXPECT_FALSE(card->SetSDIOutVPID(1, 2, index));
    EXPECT_FALSE(card->ReadSDIInVPID(index, value, value));
    EXPECT_FALSE(card->SetVPIDColorimetry(1, index));
    EXPECT_FALSE(card->GetOutputFieldID(index, value));
    EXPECT_FALSE(card->SetSDITransmitEnable(index, true));
    // Outputs keep their starting values, and the empty log shows that each call was refused
    // before it reached a register.
    EXPECT_TRUE(flag);
    EXPECT_EQ(3u, value);
    EXPECT_TRUE(Log().empty());
}

}  // namespace
