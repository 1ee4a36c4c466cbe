/*
 * Checks the register traffic of the ancillary inserter calls, including order, masks and shifts.
 * A test opens a simulated card model, sets the driver's field offsets where the call depends on
 * them, runs an operation and compares the log since the last mark with expected W (write) and R
 * (read) entries; a trailing true marks a write that was made to fail. Refusals expect an empty
 * log, or no writes where the call must read registers before it can refuse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/regapi/ancfixture.h"

namespace {

const uint32_t kAll = 0xFFFFFFFF;

class AncInserter : public AncTest {};

// --- Field offsets ---

TEST_F(AncInserter, FieldOffsetsHoldBothFieldsThenField2) {
    OpenModel(kEvIP);
    // The arguments are byte counts, but the registers hold distances back from the end of the
    // frame. Field 1 lies in front of field 2, so its distance covers both: 0x3000 + 0x1000 =
    // 0x4000.
    EXPECT_TRUE(card->SetAncFieldOffsets(0x3000, 0x1000));
    EXPECT_EQ((std::vector<std::string>{W(kVRegField1Offset, kAll, 0, 0x4000), W(kVRegField2Offset, kAll, 0, 0x1000)}),
              Writes());
}

TEST_F(AncInserter, FieldOffsetsSumPast32BitsIsRefused) {
    // Wrapped, field 1 would have sat above field 2.
    OpenModel(kEvIP);
    // The sum is 0x100001000, which 32 bits would cut to 0x1000, less than field 2's 0x2000. The
    // refusal comes before any register access.
    EXPECT_FALSE(card->SetAncFieldOffsets(0xFFFFF000, 0x2000));
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(card->SetAncFieldOffsets(0xFFFFDFFF, 0x2000));  // exactly 32 bits
    EXPECT_EQ(W(kVRegField1Offset, kAll, 0, 0xFFFFFFFF), Writes().at(0));
}

TEST_F(AncInserter, FieldOffsetsStopAfterAFailedFirstWrite) {
    OpenModel(kEvIP);
    Fail(RegFile::kWrite, kVRegField1Offset, 0, 1);
    EXPECT_FALSE(card->SetAncFieldOffsets(0x3000, 0x1000));
    EXPECT_EQ((std::vector<std::string>{W(kVRegField1Offset, kAll, 0, 0x4000, true)}), Writes());
}

TEST_F(AncInserter, FieldOffsetsNeedTheAncFeature) {
    OpenModel(kEvIP);
    card->boolFeatures[20] = false;
    EXPECT_FALSE(card->SetAncFieldOffsets(0x3000, 0x1000));
    EXPECT_TRUE(Log().empty());
}

// --- ST 2110 identity ---

TEST_F(AncInserter, IPParamsWriteChannelThenPayloadThenSSRC) {
    OpenModel(kEvIP);
    EXPECT_TRUE(card->AncInsertSetIPParams(1, 5, 100, 0x12345678));
    // Comparing the whole log, not just the writes, also shows that nothing is read on the way.
    EXPECT_EQ((std::vector<std::string>{W(InserterReg(1, 18), kAll, 0, 5), W(InserterReg(1, 16), kAll, 0, 100),
                                        W(InserterReg(1, 17), kAll, 0, 0x12345678)}),
              Log());
}

TEST_F(AncInserter, IPParamsStopAtTheFirstFailedWrite) {
    OpenModel(kEvIP);
    // Failing the second of three writes leaves the channel changed and the SSRC unwritten.
    // Nothing is rolled back, so false does not mean the old identity is intact.
    Fail(RegFile::kWrite, InserterReg(0, 16), 0, 1);
    EXPECT_FALSE(card->AncInsertSetIPParams(0, 4, 100, 7));
    EXPECT_EQ((std::vector<std::string>{W(InserterReg(0, 18), kAll, 0, 4), W(InserterReg(0, 16), kAll, 0, 100, true)}),
              Writes());
}

TEST_F(AncInserter, IPParamsRefusedWithoutIPFeatureOrPastTheLastBlock) {
    // Output 8 would have written into the register after the eighth block.
    OpenModel(kEvIP);
    // Blocks lie 64 registers apart from 4608, so index 8 would start at 5120, past blocks 0 to 7.
    // The limit is the number of blocks, not of the model's SDI outputs.
    EXPECT_FALSE(card->AncInsertSetIPParams(8, 4, 100, 7));
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(card->AncInsertSetIPParams(7, 4, 100, 7));  // no SDI output 7 here, but its block exists
    OpenModel(kNonIPModel);
    EXPECT_FALSE(card->AncInsertSetIPParams(0, 4, 100, 7));
    EXPECT_TRUE(Log().empty());
}

// --- Initialisation ---

// Output 1 for 1080i on an inserter with control bit 29: the alternative
// field-ID lines and the pixel delay; field 1 and 2 byte counts above 16 bits.
TEST_F(AncInserter, InitWritesTheTimingRowAndByteCountsInOrder) {
    OpenModel(kEvIP);
    SetOffsets(0x22347, 0x10002);
    ASSERT_TRUE(card->AncInsertInit(1, 0, QRX4_STANDARD_1080));
    const auto r = [](uint32_t offset) { return InserterReg(1, offset); };
    const std::vector<std::string> want = {
        W(r(1), 0x20000000, 29, 1),   R(r(1), 0x20000000, 29, 1),
        W(r(5), 0x7FF, 0, 21),        W(r(5), 0x7FF0000, 16, 564),
        W(r(6), 0x7FF, 0, 1920),      W(r(6), 0xFFF0000, 16, 2200),
        W(r(7), 0x7FF, 0, 1125),      W(r(8), 0x7FF0000, 16, 7),
        W(r(8), 0x7FF, 0, 569),       W(r(1), 0x1000000, 24, 0),
        W(r(1), 0x80000000, 31, 0),   W(r(1), 0x100, 8, 0),
        W(r(1), 0x1, 0, 0),           W(r(1), 0x1000, 12, 1),
        W(r(1), 0x10, 4, 1),          W(r(4), 0x3FF, 0, 0),
        W(r(4), 0x7FF0000, 16, 0),    W(r(11), kAll, 0, 0),
        W(r(12), kAll, 0, 0),         W(r(13), kAll, 0, 0),
        W(r(4), kAll, 0, 8),          R(kVRegField1Offset, kAll, 0, 0x22347),
        R(kVRegField2Offset, kAll, 0, 0x10002), R(kVRegField1Offset, kAll, 0, 0x22347),
        R(kVRegField2Offset, kAll, 0, 0x10002), W(r(0), 0xFFFF, 0, 0x2345),
        W(r(14), 0xFFFF, 0, 0x1),     W(r(0), 0xFFFF0000, 16, 0x2),
        W(r(14), 0xFFFF0000, 16, 0x1),
    };
    EXPECT_EQ(want, Log());
}

TEST_F(AncInserter, InitWithoutBit29UsesTheMainFieldIDLinesAndNoPixelDelay) {
    OpenModel(kEvIP);
    SetOffsets(0x4000, 0x2000);
    // This must come before the call, because the probe runs inside it: the write of bit 29 is
    // still issued, but it reads back 0.
    WithoutInserterBit29(0);
    ASSERT_TRUE(card->AncInsertInit(0, 0, QRX4_STANDARD_625));
    EXPECT_TRUE(Logged(R(InserterReg(0, 1), 0x20000000, 29, 0)));
    EXPECT_TRUE(Logged(W(InserterReg(0, 8), 0x7FF0000, 16, 625)));
    EXPECT_TRUE(Logged(W(InserterReg(0, 8), 0x7FF, 0, 312)));
    EXPECT_TRUE(Logged(W(InserterReg(0, 4), kAll, 0, 0)));
    EXPECT_FALSE(Logged(W(InserterReg(0, 4), kAll, 0, 8)));
}

// The flags are expected in control bits 24 and 31, the sizes in registers 7 and 6. The flags
// can't be derived from the sizes: 2K and 2Kx1080p share 1125 and 2640 but differ in progressive.
// Rows with zero sizes still expect success.
struct StandardCase {
    const char* name;
    QRX4Standard standard;
    bool progressive, sd;
    uint32_t linesPerFrame, totalLine;
};
const StandardCase kStandards[] = {
    {"s1080i", QRX4_STANDARD_1080, false, false, 1125, 2200},
    {"s720p", QRX4_STANDARD_720, true, false, 750, 1280},
    {"s525", QRX4_STANDARD_525, false, true, 525, 720},
    {"s2K_is_not_progressive", QRX4_STANDARD_2K, false, false, 1125, 2640},
    {"s2Kx1080p", QRX4_STANDARD_2Kx1080p, true, false, 1125, 2640},
    {"s4096HFR", QRX4_STANDARD_4096HFR, true, false, 1125, 2640},
    {"s8192_all_zero", QRX4_STANDARD_8192, true, false, 0, 0},
    {"s4096i_all_zero", QRX4_STANDARD_4096i, false, false, 0, 0},
};
class AncInserterStandard : public AncTest, public ::testing::WithParamInterface<StandardCase> {};
TEST_P(AncInserterStandard, ProgramsTheStandardsClassesAndRaster) {
    const StandardCase& c = GetParam();
    OpenModel(kEvIP);
    SetOffsets(0x4000, 0x2000);
    ASSERT_TRUE(card->AncInsertInit(2, 0, c.standard));
    const uint32_t control = InserterReg(2, 1);
    EXPECT_TRUE(Logged(W(control, 0x1000000, 24, c.progressive)));
    EXPECT_TRUE(Logged(W(control, 0x80000000, 31, c.sd)));
    EXPECT_TRUE(Logged(W(InserterReg(2, 7), 0x7FF, 0, c.linesPerFrame)));
    EXPECT_TRUE(Logged(W(InserterReg(2, 6), 0xFFF0000, 16, c.totalLine)));
}
INSTANTIATE_TEST_SUITE_P(AncInserter, AncInserterStandard, ::testing::ValuesIn(kStandards),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(AncInserter, InitWithNoStandardReadsTheBlocksOwnChannel) {
    // Channel 9 is none: output 1 reads channel 2's standard.
    OpenModel(kEvIP);
    // Independent mode lets the two channels hold different standards, so the line count tells
    // which one was read: 1125 for 1080, 750 for 720. The second call shows that a valid channel
    // wins over the block's own.
    ASSERT_TRUE(card->SetIndependentChannelMode(true));
    ASSERT_TRUE(card->SetStandard(QRX4_STANDARD_1080, 0));
    ASSERT_TRUE(card->SetStandard(QRX4_STANDARD_720, 1));
    SetOffsets(0x4000, 0x2000);
    ASSERT_TRUE(card->AncInsertInit(1, 9, QRX4_STANDARD_INVALID));
    EXPECT_TRUE(Logged(W(InserterReg(1, 7), 0x7FF, 0, 750)));
    Mark();
    ASSERT_TRUE(card->AncInsertInit(1, 0, QRX4_STANDARD_INVALID));
    EXPECT_TRUE(Logged(W(InserterReg(1, 7), 0x7FF, 0, 1125)));
}

TEST_F(AncInserter, InitRefusesField1OffsetBelowField2) {
    // F1 - F2 wrapped to a field 1 count of about 4 GB.
    OpenModel(kEvIP);
    SetOffsets(0x1000, 0x2000);
    // The offsets are read after the timing and control writes, as the ordered log above shows, so
    // a refusal here does not leave the block unchanged.
    EXPECT_FALSE(card->AncInsertInit(0, 0, QRX4_STANDARD_1080));
    // It stops at the first reading: no second one, no byte counts.
    EXPECT_EQ(R(kVRegField2Offset, kAll, 0, 0x2000), Log().back());
}

TEST_F(AncInserter, InitStopsAtAFailedProbe) {
    OpenModel(kEvIP);
    Fail(RegFile::kRead, InserterReg(0, 1), 0, 1);
    EXPECT_FALSE(card->AncInsertInit(0, 0, QRX4_STANDARD_1080));
    // The two entries are the write of bit 29 and its failed read-back; no timing follows without
    // the probe's answer.
    EXPECT_EQ(2u, Log().size());
}

// --- Components and enable ---

TEST_F(AncInserter, ComponentsCarryHANCOnlyWhereBit29Holds) {
    OpenModel(kEvIP);
    ASSERT_TRUE(card->AncInsertSetComponents(0, true, false, true, true));
    const uint32_t control = InserterReg(0, 1);
    EXPECT_EQ((std::vector<std::string>{W(control, 0x10, 4, 1), W(control, 0x1000, 12, 0),
                                        W(control, 0x20000000, 29, 1), W(control, 0x1, 0, 1),
                                        W(control, 0x100, 8, 1)}),
              Writes());
    // Removing the bit after a successful probe shows that the answer is not kept between calls.
    // The call still returns true with the HANC flags dropped, so success alone does not mean HANC
    // is on.
    WithoutInserterBit29(0);
    Mark();
    EXPECT_TRUE(card->AncInsertSetComponents(0, true, false, true, true));
    EXPECT_EQ((std::vector<std::string>{W(control, 0x10, 4, 1), W(control, 0x1000, 12, 0),
                                        W(control, 0x20000000, 29, 1)}),
              Writes());
}

TEST_F(AncInserter, ComponentsRefuseAnIndexPastTheBlocks) {
    OpenModel(kEvIP);
    EXPECT_FALSE(card->AncInsertSetComponents(8, true, true, true, true));
    EXPECT_TRUE(Log().empty());
}

TEST_F(AncInserter, DisableClearsComponentsAndBlankingThenStopsReads) {
    OpenModel(kEvIP);
    const uint32_t control = InserterReg(3, 1);
    ASSERT_TRUE(card->AncInsertSetEnable(3, false));
    // Bit 28 is 1 for off and is written last, after the component bits and blanking registers are
    // cleared. Enabling takes four writes against these eight.
    EXPECT_EQ((std::vector<std::string>{W(control, 0x100, 8, 0), W(control, 0x1, 0, 0), W(control, 0x1000, 12, 0),
                                        W(control, 0x10, 4, 0), W(InserterReg(3, 11), kAll, 0, 0),
                                        W(InserterReg(3, 12), kAll, 0, 0), W(InserterReg(3, 13), kAll, 0, 0),
                                        W(control, 0x10000000, 28, 1)}),
              Writes());
    bool enabled = true;
    ASSERT_TRUE(card->AncInsertIsEnabled(3, enabled));
    EXPECT_FALSE(enabled);
    Mark();
    ASSERT_TRUE(card->AncInsertSetEnable(3, true));
    EXPECT_EQ(4u, Writes().size());
    ASSERT_TRUE(card->AncInsertIsEnabled(3, enabled));
    EXPECT_TRUE(enabled);
}

// --- Read regions ---

TEST_F(AncInserter, ReadParamsAimAtFrame3sRegions) {
    OpenModel(kEvIP);
    SetOffsets(0x4000, 0x2000);
    const uint32_t end = 4 * 8 * kMB;
    // Frames count from 0, so frame 3 ends at 4 * 8 MB = 0x2000000. The two byte counts share
    // registers: 0x12345 puts 0x2345 in the low half of register 0 and 1 in register 14, and
    // 0x1800 goes into the upper half of register 0.
    ASSERT_TRUE(card->AncInsertSetReadParams(0, 3, 0x12345, 0, kCode8MB));
    ASSERT_TRUE(card->AncInsertSetField2ReadParams(0, 3, 0x1800, 0, kCode8MB));
    uint64_t f1 = 0, f2 = 0;
    ASSERT_TRUE(card->AncInsertGetReadInfo(0, f1, f2));
    EXPECT_EQ(end - 0x4000u, f1);
    EXPECT_EQ(end - 0x2000u, f2);
    EXPECT_EQ(0x18002345u, SimPeek(InserterReg(0, 0)));
    EXPECT_EQ(0x00000001u, SimPeek(InserterReg(0, 14)));
}

TEST_F(AncInserter, ReadParamsRefuseField1BelowField2) {
    OpenModel(kEvIP);
    SetOffsets(0x1000, 0x2000);
    EXPECT_FALSE(card->AncInsertSetReadParams(0, 3, 0x100, 0, kCode8MB));
    EXPECT_FALSE(card->AncInsertSetField2ReadParams(0, 3, 0x100, 0, kCode8MB));
    EXPECT_TRUE(Writes().empty());
}

TEST_F(AncInserter, ReadInfoIsZeroWhenARegisterCannotBeRead) {
    OpenModel(kEvIP);
    // This register reads fine and the next one fails. Starting both results at 7 shows that they
    // are cleared, so no half answer is handed out.
    SimPoke(InserterReg(0, 2), 0x1234);
    Fail(RegFile::kRead, InserterReg(0, 3), 0, 1);
    uint64_t f1 = 7, f2 = 7;
    EXPECT_FALSE(card->AncInsertGetReadInfo(0, f1, f2));
    EXPECT_EQ(0u, f1);
    EXPECT_EQ(0u, f2);
}

}  // namespace
