/*
 * Checks the mixer and matte calls of the card against a simulated register file: what each call
 * writes, which change lines reach the log viewer, and what callers get back on refusal. The
 * fixture opens a logged card and fixes its mixer count. Two tables drive the parameterised tests,
 * one for matte colours and one for control setters, and the single tests cover log text, getters,
 * bad indexes and failed accesses. Mixer arguments count from 0 while log lines count from 1, so
 * index 1 appears as Mixer2.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/regapi/colourfixture.h"

namespace {

class Mixer : public LoggedRegApiTest {
protected:
    void SetUp() override {
        // The card must be open before the next line, because the feature override is a map inside
        // the card object. Answering 2 for feature 2033 makes indexes 0 and 1 valid and 2 the
        // first refused one.
        OpenLogged(VYX_DebugUnit_VideoGeneric);
        card->numericFeatures = {{2033, 2}};
    }
};

struct MatteCase {
    const char* name;
    uint16_t mixer;
    QRX4YCbCrColor color;
    uint32_t reg, value;
    // Differs from color wherever packing drops or clamps bits, so it is kept apart from the
    // input.
    QRX4YCbCrColor readBack;
};

// The word holds Cr from bit 20, Y less its black level of 64 from bit 10, and Cb from bit 0.
// White gives 940 - 64 = 876. A Y of 40 is stored as 0 and so reads back as 64. In the wide case
// 0x4FF - 0x40 = 0x4BF is cut to ten bits, 0xBF, and reading adds 0x40 again to give 0xFF.
const MatteCase kMattes[] = {
    {"white_mixer1", 0, {512, 940, 512}, 13, (512u << 20) | (876u << 10) | 512u, {512, 940, 512}},
    {"y_below_black_is_black", 0, {64, 40, 960}, 13, (960u << 20) | 64u, {64, 64, 960}},
    {"wide_components_keep_ten_bits", 1, {0x7FF, 0x4FF, 0x401}, 249, (1u << 20) | (0xBFu << 10) | 0x3FFu,
     {0x3FF, 0xFF, 1}},
};

class MatteColor : public Mixer, public ::testing::WithParamInterface<MatteCase> {};

TEST_P(MatteColor, PacksTheRegisterAndReadsItBack) {
    const MatteCase& c = GetParam();
    ASSERT_TRUE(card->SetMixerMatteColor(c.mixer, c.color));
    // The matte is one write of the full word under mask 0xFFFFFFFF; a setter that wrote the
    // components one by one would fail here.
    EXPECT_EQ(std::vector<std::string>{W(c.reg, 0xFFFFFFFF, 0, c.value)}, WritesOf(Log()));
    EXPECT_EQ(c.value, SimPeek(c.reg));
    QRX4YCbCrColor got;
    ASSERT_TRUE(card->GetMixerMatteColor(c.mixer, got));
    EXPECT_EQ(c.readBack.cb, got.cb);
    EXPECT_EQ(c.readBack.y, got.y);
    EXPECT_EQ(c.readBack.cr, got.cr);
}

INSTANTIATE_TEST_SUITE_P(RegApi, MatteColor, ::testing::ValuesIn(kMattes),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Mixer, MatteChangeLineNamesFieldsAndRegister) {
    ASSERT_TRUE(card->SetMixerMatteColor(1, QRX4YCbCrColor{512, 940, 512}));
    // The line shows Y after the black level is taken off, 876 (0x36C) and not 940, in decimal and
    // then in hex. The word is 0x20000000 + 0xDB000 + 0x200 = 0x200DB200.
    const std::string want = Prefix("CQRX4Card::SetMixerMatteColor") + "'" + DisplayName() +
                             "' Mixer2: set to YCbCr=876|512|512:36C|200|200, write 0x200DB200 into reg 249";
    EXPECT_EQ(1, viewer.count(want));
}

TEST_F(Mixer, CoefficientLineIsLoggedAlsoWhenTheWriteIsRefused) {
    // Register 11 holds the first mixer's coefficient. The change line must appear although the
    // setter returns false, so it records the request and is no proof that the register changed.
    Fail(RegFile::kWrite, 11);
    EXPECT_FALSE(card->SetMixerCoefficient(0, 0x1A2B));
    const std::string want =
        Prefix("CQRX4Card::SetMixerCoefficient") + "'" + DisplayName() + "' Mixer1: mixCoeff=0x00001A2B";
    EXPECT_EQ(1, viewer.count(want));
}

TEST_F(Mixer, EachChangeRecordsItsOwnLine) {
    ASSERT_TRUE(card->SetMixerMode(0, QRX4MIXERMODE_MIX));
    ASSERT_TRUE(card->SetMixerCoefficient(0, 0x10000));
    const std::string name = "'" + DisplayName() + "' Mixer1: ";
    const uint32_t mode = viewer.lineOf(Prefix("CQRX4Card::SetMixerMode") + name + "mode=QRX4MIXERMODE_MIX");
    const uint32_t coefficient =
        viewer.lineOf(Prefix("CQRX4Card::SetMixerCoefficient") + name + "mixCoeff=0x00010000");
    // Without the two checks against 0, one zero and one real line number would still satisfy the
    // last comparison.
    EXPECT_NE(0u, mode);
    EXPECT_NE(0u, coefficient);
    EXPECT_NE(mode, coefficient) << "a record carries the line of its setter, not its log helper's";
}

struct ControlCase {
    const char* name;
    std::function<bool(FeatureCard&)> set;
    // Expected access in the text form of W, whose value is the field before shifting: UNSHAPED in
    // bits 22-23 is given as 2, not as 0x800000.
    std::string write;
    const char* method;   // of the change line; null: not logged
    const char* logTail;  // after the card's display name
};

// The first mixer's control word is register 9 and the second's is 247, with the same bit layout;
// the coefficient has a register of its own, 248 for the second mixer. Each entry names the mask
// and shift of its own field, so a setter that touched neighbouring bits would not match.
const ControlCase kControls[] = {
    {"vanc_from_fg", [](FeatureCard& c) { return c.SetMixerVancOutputFromForeground(0, true); },
     W(9, 0x2000, 13, 1), "CQRX4Card::SetMixerVancOutputFromForeground", "' Mixer1: Vanc from FG"},
    {"fg_input_shaped", [](FeatureCard& c) { return c.SetMixerFGInputControl(0, QRX4MIXERINPUTCONTROL_SHAPED); },
     W(9, 0x300000, 20, 1), "CQRX4Card::SetMixerFGInputControl", "' Mixer1: FG input ctrl=QRX4MIXERINPUTCONTROL_SHAPED"},
    {"bg_input_unshaped_mixer2",
     [](FeatureCard& c) { return c.SetMixerBGInputControl(1, QRX4MIXERINPUTCONTROL_UNSHAPED); },
     W(247, 0xC00000, 22, 2), "CQRX4Card::SetMixerBGInputControl", "' Mixer2: BG input ctrl=QRX4MIXERINPUTCONTROL_UNSHAPED"},
    {"mode_mix", [](FeatureCard& c) { return c.SetMixerMode(0, QRX4MIXERMODE_MIX); }, W(9, 0x3000000, 24, 1),
     "CQRX4Card::SetMixerMode", "' Mixer1: mode=QRX4MIXERMODE_MIX"},
    {"coefficient_mixer2", [](FeatureCard& c) { return c.SetMixerCoefficient(1, 0x10000); },
     W(248, 0xFFFFFFFF, 0, 0x10000), "CQRX4Card::SetMixerCoefficient", "' Mixer2: mixCoeff=0x00010000"},
    {"fg_matte_on", [](FeatureCard& c) { return c.SetMixerFGMatteEnabled(0, true); }, W(9, 0x40000, 18, 1),
     nullptr, nullptr},
    {"bg_matte_on", [](FeatureCard& c) { return c.SetMixerBGMatteEnabled(1, true); }, W(247, 0x80000, 19, 1),
     nullptr, nullptr},
    {"rgb_range", [](FeatureCard& c) { return c.SetMixerRGBRange(0, 1); }, W(9, 0x4000, 14, 1), nullptr, nullptr},
};

class MixerControl : public Mixer, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(MixerControl, WritesItsFieldAndLogsTheChange) {
    const ControlCase& c = GetParam();
    // Opening the card may already have logged lines, so the test compares the count before and
    // after instead of expecting an empty viewer.
    const std::vector<std::string> before = viewer.texts();
    ASSERT_TRUE(c.set(*card));
    EXPECT_EQ(std::vector<std::string>{c.write}, WritesOf(Log()));
    const std::vector<std::string> after = viewer.texts();
    // An entry with a method must also have a logTail, since the tail is appended here without a
    // null check; entries without one must add no line at all.
    if (c.method) {
        ASSERT_EQ(before.size() + 1, after.size());
        EXPECT_EQ(Prefix(c.method) + "'" + DisplayName() + c.logTail, after.back());
    } else {
        EXPECT_EQ(before.size(), after.size());
    }
}

INSTANTIATE_TEST_SUITE_P(RegApi, MixerControl, ::testing::ValuesIn(kControls),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Mixer, GettersReadTheirFieldsOfOneControlWord) {
    // Bits 13, 18, 20-21 = 2, 22-23 = 1, 24-25 = 3, 26; bit 27 clear: in sync.
    SimPoke(247, (1u << 13) | (1u << 18) | (2u << 20) | (1u << 22) | (3u << 24) | (1u << 26));
    // Each start value differs from the expected result, so a getter that returns true without
    // filling its output is caught.
    bool fromFG = false, fgMatte = false, bgMatte = true, bit26 = false, inSync = false;
    QRX4MixerInputControl fg = QRX4MIXERINPUTCONTROL_INVALID, bg = QRX4MIXERINPUTCONTROL_INVALID;
    QRX4MixerMode mode = QRX4MIXERMODE_INVALID;
    uint32_t range = 7;
    ASSERT_TRUE(card->GetMixerVancOutputFromForeground(1, fromFG));
    ASSERT_TRUE(card->GetMixerFGMatteEnabled(1, fgMatte));
    ASSERT_TRUE(card->GetMixerBGMatteEnabled(1, bgMatte));
    ASSERT_TRUE(card->GetMixerFGInputControl(1, fg));
    ASSERT_TRUE(card->GetMixerBGInputControl(1, bg));
    ASSERT_TRUE(card->GetMixerMode(1, mode));
    ASSERT_TRUE(card->IsMixerControlBit26Set(1, bit26));
    ASSERT_TRUE(card->GetMixerSyncStatus(1, inSync));
    ASSERT_TRUE(card->GetMixerRGBRange(1, range));
    EXPECT_TRUE(fromFG);
    EXPECT_TRUE(fgMatte);
    EXPECT_FALSE(bgMatte);
    EXPECT_EQ(QRX4MIXERINPUTCONTROL_UNSHAPED, fg);
    EXPECT_EQ(QRX4MIXERINPUTCONTROL_SHAPED, bg);
    EXPECT_EQ(QRX4MIXERMODE_FOREGROUND_OFF, mode);
    EXPECT_TRUE(bit26);
    EXPECT_TRUE(inSync);
    EXPECT_EQ(0u, range);
    // Sync status is inverted: a set bit 27 means out of sync, which is why the first word, with
    // that bit clear, read as in sync.
    SimPoke(247, 1u << 27);
    ASSERT_TRUE(card->GetMixerSyncStatus(1, inSync));
    EXPECT_FALSE(inSync);
}

TEST_F(Mixer, IndexAtTheMixerCountIsRefusedWithoutAccess) {
    // The outputs start with valid-looking values to show which getters reset them on refusal:
    // mode and input controls become INVALID, coefficient and Y become 0, and the matte flag
    // becomes false.
    QRX4MixerMode mode = QRX4MIXERMODE_MIX;
    QRX4MixerInputControl fg = QRX4MIXERINPUTCONTROL_SHAPED, bg = QRX4MIXERINPUTCONTROL_SHAPED;
    uint32_t coefficient = 5, range = 5;
    bool flag = true, inSync = true, fromFG = true;
    QRX4YCbCrColor color{1, 100, 3};
    const std::vector<std::string> before = viewer.texts();
    EXPECT_FALSE(card->GetMixerMode(2, mode));
    EXPECT_FALSE(card->GetMixerFGInputControl(2, fg));
    EXPECT_FALSE(card->GetMixerBGInputControl(2, bg));
    EXPECT_FALSE(card->GetMixerCoefficient(2, coefficient));
    EXPECT_FALSE(card->GetMixerMatteColor(2, color));
    EXPECT_EQ(QRX4MIXERMODE_INVALID, mode);
    EXPECT_EQ(QRX4MIXERINPUTCONTROL_INVALID, fg);
    EXPECT_EQ(QRX4MIXERINPUTCONTROL_INVALID, bg);
    EXPECT_EQ(0u, coefficient);
    EXPECT_EQ(0u, color.y);
    EXPECT_FALSE(card->GetMixerFGMatteEnabled(2, flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(card->GetMixerSyncStatus(2, inSync));
    EXPECT_FALSE(card->GetMixerVancOutputFromForeground(2, fromFG));
    EXPECT_FALSE(card->GetMixerRGBRange(2, range));
    EXPECT_TRUE(inSync);  // these two keep what they held
    EXPECT_EQ(5u, range);
    EXPECT_FALSE(card->SetMixerMode(2, QRX4MIXERMODE_MIX));
    EXPECT_FALSE(card->SetMixerMatteColor(2, color));
    EXPECT_FALSE(card->SetMixerCoefficient(3, 1));
    EXPECT_FALSE(card->SetMixerBGMatteEnabled(2, true));
    EXPECT_FALSE(card->SetMixerRGBRange(0xFFFF, 1));
    // Covers the getters and setters above together: a bad index must be caught before register
    // access, apart from the model ID reads that Log leaves out.
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(before.size(), viewer.texts().size());
    // The count is asked for again on a later call, so changing the answer on an open card takes
    // effect and index 0 is refused too.
    card->numericFeatures[2033] = 0;  // no mixers at all
    EXPECT_FALSE(card->SetMixerFGMatteEnabled(0, true));
    EXPECT_TRUE(Log().empty());
}

TEST_F(Mixer, RefusedAccessesFail) {
    // The fault is tied to register 9, so the same call on the second mixer, which uses 247, still
    // succeeds.
    Fail(RegFile::kWrite, 9);
    EXPECT_FALSE(card->SetMixerFGMatteEnabled(0, true));
    EXPECT_TRUE(card->SetMixerFGMatteEnabled(1, true));
    // Added without a repeat count, the fault lasts for both reads below. Each getter must return
    // false and also reset its output.
    Fail(RegFile::kRead, 247);
    bool enabled = true;
    QRX4MixerMode mode = QRX4MIXERMODE_MIX;
    EXPECT_FALSE(card->GetMixerBGMatteEnabled(1, enabled));
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(card->GetMixerMode(1, mode));
    EXPECT_EQ(QRX4MIXERMODE_INVALID, mode);
}

}  // namespace
