/*
 * Tests the AuxExtract calls of the card against simulated registers. Each test opens a model,
 * presets registers with SimPoke, makes its calls, then compares the logged writes or the register
 * contents with the expected ones. W builds the expected log entry of one masked write from
 * register, mask, shift and unshifted value, and AuxReg turns an extractor index and an offset
 * into a register number. The parameterized test at the end runs the same calls on cards that have
 * to refuse them all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/regapi/ancfixture.h"

namespace {

const uint32_t kAll = 0xFFFFFFFF;

class AuxExtractor : public AncTest {};

TEST_F(AuxExtractor, InitWritesTheTimingInTwelveBitFieldsAndTheDefaults) {
    OpenModel(kAuxModel);
    // Memory writes off and the inclusion switch on stay as they are.
    SimPoke(AuxReg(1, 0), 0x30000000);
    ASSERT_TRUE(card->AuxExtractInit(1, 0, QRX4_STANDARD_1080));
    const auto r = [](uint32_t offset) { return AuxReg(1, offset); };
    // The vectors are compared element by element, so the order of the writes counts too. Each
    // timing register takes two separate masked writes: 561 in bits 0 to 11 and 1124 in bits 16 to
    // 27 make register 9 hold 0x04640231. No entry touches bits 28 and 29 of register 0, which is
    // why the preset switches survive.
    EXPECT_EQ((std::vector<std::string>{
                  W(r(0), 0x10000, 16, 0), W(r(9), 0xFFF, 0, 561), W(r(9), 0xFFF0000, 16, 1124),
                  W(r(10), 0xFFF, 0, 1125), W(r(11), 0xFFF0000, 16, 1125), W(r(11), 0xFFF, 0, 563),
                  W(r(12), kAll, 0, 0x02), W(r(13), kAll, 0, 0), W(r(14), kAll, 0, 0), W(r(15), kAll, 0, 0),
                  W(r(0), 0x3000000, 24, 1), W(r(1), kAll, 0, 0), W(r(2), kAll, 0, 0), W(r(3), kAll, 0, 0)}),
              Writes());
    QRX4DIDSet types;
    // Only 0x02 comes back although the four ignore registers have sixteen byte slots; a zero byte
    // counts as an empty slot, not as type 0.
    ASSERT_TRUE(card->AuxExtractGetFilterDIDs(1, types));
    EXPECT_EQ(QRX4DIDSet{0x02}, types);
    bool on = false;
    ASSERT_TRUE(card->AuxExtractGetFilterInclusionMode(1, on));
    EXPECT_TRUE(on);
    bool enabled = true;
    ASSERT_TRUE(card->AuxExtractIsEnabled(1, enabled));
    EXPECT_FALSE(enabled);
}

TEST_F(AuxExtractor, InitMarksProgressiveStandards) {
    OpenModel(kAuxModel);
    ASSERT_TRUE(card->AuxExtractInit(0, 0, QRX4_STANDARD_3840x2160p));
    bool progressive = false;
    ASSERT_TRUE(card->AuxExtractIsProgressive(0, progressive));
    EXPECT_TRUE(progressive);
    // The whole register is compared, so this also shows that the upper twelve-bit field is 0 for
    // a progressive standard.
    EXPECT_EQ(1122u, SimPeek(AuxReg(0, 9)));
}

TEST_F(AuxExtractor, InitFailsWhenTheIgnoreListCannotBeWritten) {
    OpenModel(kAuxModel);
    // The last two arguments let no write through first and then fail one. Register 15 is the last
    // of the four ignore registers, and its failed write must end the log: the writes to registers
    // 0 to 3 that normally follow are not made.
    Fail(RegFile::kWrite, AuxReg(0, 15), 0, 1);
    EXPECT_FALSE(card->AuxExtractInit(0, 0, QRX4_STANDARD_1080));
    EXPECT_EQ(W(AuxReg(0, 15), kAll, 0, 0, true), Writes().back());
}

TEST_F(AuxExtractor, Field2EndIsAsFarFromItsStartAsField1s) {
    OpenModel(kAuxModel);
    SetOffsets(0x4000, 0x2000);
    // Offsets count back from the end of the frame, and frame 3 of 8 MB ends at 4 * 8 MB =
    // 0x2000000. Field 1 therefore starts at 0x1FFC000 and ends at 0x1FFDFFF, one byte before
    // field 2 starts at 0x1FFE000.
    const uint64_t end = 4 * 8 * kMB;
    ASSERT_TRUE(card->AuxExtractSetWriteParams(2, 3, 0, kCode8MB));
    ASSERT_TRUE(card->AuxExtractSetField2WriteParams(2, 3, 0, kCode8MB));
    // The block has no field 2 end register.
    EXPECT_EQ((std::vector<std::string>{W(AuxReg(2, 1), kAll, 0, uint32_t(end - 0x4000)),
                                        W(AuxReg(2, 2), kAll, 0, uint32_t(end - 0x2001)),
                                        W(AuxReg(2, 3), kAll, 0, uint32_t(end - 0x2000))}),
              Writes());
    uint64_t f1Start = 0, f1End = 0, f2Start = 0, f2End = 0;
    ASSERT_TRUE(card->AuxExtractGetWriteInfo(2, f1Start, f1End, f2Start, f2End));
    EXPECT_EQ(end - 0x4000, f1Start);
    EXPECT_EQ(end - 0x2001, f1End);
    EXPECT_EQ(end - 0x2000, f2Start);
    // Derived on reading: field 1 spans 0x1FFF bytes from start to end, and the same distance from
    // 0x1FFE000 gives 0x1FFFFFF, the last byte of the frame.
    EXPECT_EQ(end - 1, f2End);
}

TEST_F(AuxExtractor, RegionsPastMemoryOrWithBadOffsetsAreRefused) {
    OpenModel(kAuxModel);
    SetOffsets(0x4000, 0x2000);
    EXPECT_FALSE(card->AuxExtractSetWriteParams(0, 127, 0, kCode32MB));  // 4 GB: wrapped to 0 in 32 bits
    // Frame 64 ends at 65 * 32 MB, which still fits in 32 bits, so the refusal here comes from the
    // memory limit and not from a wrapped address.
    EXPECT_FALSE(card->AuxExtractSetField2WriteParams(0, 64, 0, kCode32MB));
    // With the field 1 offset smaller than the field 2 offset, field 1 would start behind field 2
    // and its end would lie before its own start.
    SetOffsets(0x1000, 0x2000);
    EXPECT_FALSE(card->AuxExtractSetWriteParams(0, 0, 0, kCode8MB));
    EXPECT_TRUE(Writes().empty());
}

TEST_F(AuxExtractor, IgnoreListKeepsTheSixteenSmallestTypes) {
    OpenModel(kAuxModel);
    QRX4DIDSet types;
    for (uint8_t t = 0x81; t <= 0x91; ++t)
        types.insert(t);
    ASSERT_EQ(17u, types.size());
    // Seventeen types do not fit in four registers of four bytes. The call still succeeds, packs
    // the types in ascending order from the lowest byte up, and drops 0x91, the largest.
    ASSERT_TRUE(card->AuxExtractSetFilterDIDs(0, types));
    EXPECT_EQ(4u, Writes().size());
    EXPECT_EQ(0x84838281u, SimPeek(AuxReg(0, 12)));
    EXPECT_EQ(0x908F8E8Du, SimPeek(AuxReg(0, 15)));
    EXPECT_EQ(0u, SimPeek(AuxReg(0, 16)));  // "Buffer Fill" is not an ignore register
    QRX4DIDSet back;
    ASSERT_TRUE(card->AuxExtractGetFilterDIDs(0, back));
    types.erase(0x91);
    EXPECT_EQ(types, back);
}

TEST_F(AuxExtractor, IgnoreListReportsAFailedWriteAfterWritingTheRest) {
    OpenModel(kAuxModel);
    Fail(RegFile::kWrite, AuxReg(0, 12), 0, 1);
    EXPECT_FALSE(card->AuxExtractSetFilterDIDs(0, {0x81, 0x82}));
    EXPECT_EQ(4u, Writes().size());
}

TEST_F(AuxExtractor, SizesOverrunAndSwitches) {
    OpenModel(kAuxModel);
    SimPoke(AuxReg(3, 6), 0x10000000);
    SimPoke(AuxReg(3, 7), 0x00000400);
    // Register 8 carries the same count as register 7 but has bit 28 set as well; the field 2 size
    // is then reported as a failure with 0 bytes.
    SimPoke(AuxReg(3, 8), 0x10000400);
    uint32_t bytes = 0;
    ASSERT_TRUE(card->AuxExtractGetField1Size(3, bytes));
    EXPECT_EQ(0x400u, bytes);
    EXPECT_FALSE(card->AuxExtractGetField2Size(3, bytes));
    EXPECT_EQ(0u, bytes);
    bool overrun = false;
    ASSERT_TRUE(card->AuxExtractGetBufferOverrun(3, overrun, 0));
    EXPECT_TRUE(overrun);
    ASSERT_TRUE(card->AuxExtractGetBufferOverrun(3, overrun, 1));
    EXPECT_FALSE(overrun);
    EXPECT_FALSE(card->AuxExtractGetBufferOverrun(3, overrun, 3));
    Mark();
    ASSERT_TRUE(card->AuxExtractSetEnable(3, true));
    ASSERT_TRUE(card->AuxExtractSetFilterInclusionMode(3, true));
    // Bit 28 works inverted: enabling the extractor writes 0 to it, while the inclusion mode in
    // bit 29 is written as given.
    EXPECT_EQ((std::vector<std::string>{W(AuxReg(3, 0), 0x10000000, 28, 0), W(AuxReg(3, 0), 0x20000000, 29, 1)}),
              Writes());
}

// Each gate refuses every operation without touching the card.
struct AuxGateCase {
    const char* name;
    uint32_t model;
    uint32_t feature;  // turned off, or 0
    uint16_t index;
};
// Each row breaks one condition and leaves the others met. Index 4 is the first one past the
// extractors 0 to 3 used above.
const AuxGateCase kAuxGates[] = {
    {"no_video_input", kAuxModel, 18, 0},
    {"no_aux_feature", kAuxModel, 85, 0},
    {"no_such_extractor", kAuxModel, 0, 4},
    {"sdi_card", kEvIP, 0, 0},
};
class AuxGate : public AncTest, public ::testing::WithParamInterface<AuxGateCase> {};
TEST_P(AuxGate, RefusesWithoutTouchingTheCard) {
    const AuxGateCase& c = GetParam();
    OpenModel(c.model);
    if (c.feature)
        card->boolFeatures[c.feature] = false;
    // These are offsets that the write-parameter calls accept on a good card, so a refusal below
    // can only come from the gate.
    SetOffsets(0x4000, 0x2000);
    const uint16_t i = c.index;
    CQRX4Card& k = *card;
    Outs o;
    ExpectRefusedUntouched({
        [&] { return k.AuxExtractInit(i, 0, QRX4_STANDARD_1080); },
        [&] { return k.AuxExtractSetEnable(i, true); },
        [&] { return k.AuxExtractIsEnabled(i, o.flag); },
        [&] { return k.AuxExtractSetWriteParams(i, 0, 0, kCode8MB); },
        [&] { return k.AuxExtractSetField2WriteParams(i, 0, 0, kCode8MB); },
        [&] { return k.AuxExtractGetWriteInfo(i, o.a, o.b, o.c, o.d); },
        [&] { return k.AuxExtractGetField1Size(i, o.bytes); },
        [&] { return k.AuxExtractGetField2Size(i, o.bytes); },
        [&] { return k.AuxExtractGetFilterDIDs(i, o.dids); },
        [&] { return k.AuxExtractSetFilterDIDs(i, {1}); },
        [&] { return k.AuxExtractSetFilterInclusionMode(i, true); },
        [&] { return k.AuxExtractGetFilterInclusionMode(i, o.flag); },
        [&] { return k.AuxExtractGetBufferOverrun(i, o.flag, 0); },
        [&] { return k.AuxExtractIsProgressive(i, o.flag); },
    });
}
// The row's name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(AuxExtractor, AuxGate, ::testing::ValuesIn(kAuxGates),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
