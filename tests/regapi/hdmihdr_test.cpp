// Switching HDR output waits for field 0 of output 1: without a subscribed
// interrupt each switch waits up to 100 ms, the longest waits of these tests.

#include <gtest/gtest.h>

#include "tests/regapi/colourfixture.h"
#include "vyxqrx4/src/vocab/qrx4hdrfloatvalues.h"
#include "vyxqrx4/src/vocab/qrx4hdrregistervalues.h"

namespace {

const uint32_t kVRegTaskMode = 10270;
const uint32_t kRegHDRControl = 336;

// Starts each test on an open card whose HDR feature is on, in task mode 0, where setters write
// both the virtual register and the hardware field. Tests that need another mode call `TaskMode`
// again.
class HDR : public RegApiTest {
protected:
    void SetUp() override {
        Open(kEvIP);
        // This replaces the whole feature map and does not add to it, so 77 is the only entry
        // left. Without it the HDR calls are refused.
        card->boolFeatures = {{77, true}};
        TaskMode(0);
    }
    void TaskMode(uint32_t mode) {
        SimPoke(kVRegTaskMode, mode);
        // Starting the log here keeps whatever came before out of the expected lists.
        Mark();
    }
};

TEST_F(HDR, TaskMode1WritesOnlyTheVirtualRegisterMode0TheHardwareToo) {
    // Modes 1 and 2 stop after the virtual register, while 0 and 3 go on to the hardware field.
    // The order is part of the check: the mode is read first, then the virtual register is
    // written, then bits 16 to 23 of register 336.
    const struct {
        uint32_t mode;
        std::vector<std::string> want;
    } cases[] = {
        {1, {R(kVRegTaskMode, 0xFFFFFFFF, 0, 1), W(10558, 0xFFFFFFFF, 0, 2)}},
        {2, {R(kVRegTaskMode, 0xFFFFFFFF, 0, 2), W(10558, 0xFFFFFFFF, 0, 2)}},
        {0, {R(kVRegTaskMode, 0xFFFFFFFF, 0, 0), W(10558, 0xFFFFFFFF, 0, 2), W(kRegHDRControl, 0xFF0000, 16, 2)}},
        {3, {R(kVRegTaskMode, 0xFFFFFFFF, 0, 3), W(10558, 0xFFFFFFFF, 0, 2), W(kRegHDRControl, 0xFF0000, 16, 2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TaskMode(c.mode);
        EXPECT_TRUE(card->SetHDMIHDRTransferFunction(2));
        EXPECT_EQ(c.want, Log());
    }
}

TEST_F(HDR, UnreadableTaskModeCountsAsMode2) {
    Fail(RegFile::kRead, kVRegTaskMode, 0, 1);
    EXPECT_TRUE(card->SetHDMIHDRColorimetry(9));
    // A single write, to the virtual register, is the sign of mode 2. Had the failed read been
    // taken as mode 0, a hardware write would follow it.
    EXPECT_EQ(std::vector<std::string>{W(10557, 0xFFFFFFFF, 0, 9)}, WritesOf(Log()));
}

TEST_F(HDR, FieldWriteLeavesTheOtherHalf) {
    // The upper half is filled beforehand to show that it survives: 1000 is 0x3E8 and goes into
    // the low half, giving 0xABCD03E8. The white point's y goes into the upper half of its
    // register, hence the shift by 16 below.
    SimPoke(334, 0xABCD0000);
    ASSERT_TRUE(card->SetHDMIHDRMaxMasteringLuminance(1000));
    EXPECT_EQ(0xABCD03E8u, SimPeek(334));
    ASSERT_TRUE(card->SetHDMIHDRWhitePointY(16450));
    EXPECT_EQ(16450u << 16, SimPeek(333));
    uint16_t value = 0;
    ASSERT_TRUE(card->GetHDMIHDRWhitePointY(value));
    EXPECT_EQ(16450u, value);
}

TEST_F(HDR, ChromaticityAbove50000IsRefusedWithoutWriting) {
    // Chromaticities are counted in steps of 1/50000, so 50000 is 1.0 and the largest value
    // accepted. The limit itself has to pass, as the write of 50000 below shows.
    EXPECT_FALSE(card->SetHDMIHDRGreenPrimaryX(50001));
    EXPECT_FALSE(card->SetHDMIHDRWhitePointY(0xFFFF));
    EXPECT_TRUE(WritesOf(Log()).empty());
    EXPECT_TRUE(card->SetHDMIHDRGreenPrimaryX(50000));
    EXPECT_EQ((std::vector<std::string>{W(10560, 0xFFFFFFFF, 0, 50000), W(330, 0xFFFF, 0, 50000)}),
              WritesOf(Log()));
    // Luminances have no such limit.
    EXPECT_TRUE(card->SetHDMIHDRMaxContentLightLevel(60000));
}

TEST_F(HDR, GettersReadTheVirtualRegisterOnly) {
    // Each value is wider than its getter's type or has an unusual bit set. 0x12345 is cut to
    // 0x2345 and 0x1FF to 0xFF, while 4 counts as true although its lowest bit is clear. Hardware
    // register 330 is filled with ones so that a read from there would show up as 0xFFFF.
    SimPoke(10561, 0x12345);
    SimPoke(10557, 0x1FF);
    SimPoke(10559, 4);
    SimPoke(330, 0xFFFFFFFF);
    Mark();
    uint16_t y = 0;
    uint8_t colorimetry = 0;
    ASSERT_TRUE(card->GetHDMIHDRGreenPrimaryY(y));
    ASSERT_TRUE(card->GetHDMIHDRColorimetry(colorimetry));
    EXPECT_EQ(0x2345u, y);
    EXPECT_EQ(0xFFu, colorimetry);
    EXPECT_TRUE(card->GetHDMIHDRConstantLuminance());
    const std::vector<std::string> want = {R(10561, 0xFFFFFFFF, 0, 0x12345), R(10557, 0xFFFFFFFF, 0, 0x1FF),
                                           R(10559, 0xFFFFFFFF, 0, 4)};
    EXPECT_EQ(want, Log());
    Fail(RegFile::kRead, 10561);
    // A failed read leaves the caller's variable as it was, so a caller that ignores the result
    // goes on with its old value.
    y = 7;
    EXPECT_FALSE(card->GetHDMIHDRGreenPrimaryY(y));
    EXPECT_EQ(7u, y);
}

TEST_F(HDR, RefusedVirtualWrite) {
    // A chromaticity the driver refused is not sent; other fields still are, but fail.
    Fail(RegFile::kWrite, 10564, 0, 1);
    EXPECT_FALSE(card->SetHDMIHDRRedPrimaryX(100));
    Fail(RegFile::kWrite, 10570, 0, 1);
    EXPECT_FALSE(card->SetHDMIHDRMaxContentLightLevel(100));
    // The trailing `true` marks a write the driver refused. Red x has no hardware write after its
    // refusal, whereas the light level still goes to register 335 although its call returns false.
    const std::vector<std::string> want = {W(10564, 0xFFFFFFFF, 0, 100, true), W(10570, 0xFFFFFFFF, 0, 100, true),
                                           W(335, 0xFFFF, 0, 100)};
    EXPECT_EQ(want, WritesOf(Log()));
}

TEST_F(HDR, WithoutTheFeatureNothingIsTouched) {
    // Single setters and getters return false here, but `SetHDMIHDRBT2020` below returns true with
    // no write made. Its result therefore does not prove that the values reached the card.
    card->boolFeatures[77] = false;
    uint16_t value = 5;
    EXPECT_FALSE(card->SetHDMIHDRRedPrimaryY(10));
    EXPECT_FALSE(card->GetHDMIHDRRedPrimaryY(value));
    EXPECT_FALSE(card->GetHDMIHDREnabled());
    EXPECT_FALSE(card->GetHDMIOutDolbyVisionEnabled());
    EXPECT_FALSE(card->SetHDMIHDREnabled(true));
    EXPECT_FALSE(card->GetHDMIHDRConstantLuminance());
    QRX4HDRFloatValues floats;
    EXPECT_FALSE(card->GetHDMIHDRDataValues(floats));
    // Nothing refused a write: the whole-set setters report success.
    EXPECT_TRUE(card->SetHDMIHDRBT2020());
    EXPECT_EQ(5u, value);
    EXPECT_TRUE(WritesOf(Log()).empty());
    for (const std::string& a : Log())
        EXPECT_EQ(R(kVRegTaskMode, 0xFFFFFFFF, 0, 0), a);  // only the task mode is asked
}

TEST_F(HDR, EnableSwitchesWriteTheirBit) {
    // Bits outside the two switches are set first to show that they are kept: 0x00020001 with 0x80
    // and 0x40 added is 0x000200C1.
    SimPoke(kRegHDRControl, 0x00020001);
    ASSERT_TRUE(card->SetHDMIHDREnabled(true));
    ASSERT_TRUE(card->SetHDMIOutDolbyVisionEnabled(true));
    EXPECT_EQ((std::vector<std::string>{W(kRegHDRControl, 0x80, 7, 1), W(kRegHDRControl, 0x40, 6, 1)}),
              WritesOf(Log()));
    EXPECT_EQ(0x000200C1u, SimPeek(kRegHDRControl));
    EXPECT_TRUE(card->GetHDMIHDREnabled());
    ASSERT_TRUE(card->SetHDMIOutDolbyVisionEnabled(false));
    EXPECT_FALSE(card->GetHDMIOutDolbyVisionEnabled());
    Fail(RegFile::kWrite, kRegHDRControl, 0, 1);
    EXPECT_FALSE(card->SetHDMIHDREnabled(false));
}

// The numbers 1 to 14 follow the order in which the set is written, so a swapped or repeated field
// shows up as a wrong value.
QRX4HDRRegisterValues SomeValues() {
    QRX4HDRRegisterValues v;
    v.greenPrimaryX = 1;
    v.greenPrimaryY = 2;
    v.bluePrimaryX = 3;
    v.bluePrimaryY = 4;
    v.redPrimaryX = 5;
    v.redPrimaryY = 6;
    v.whitePointX = 7;
    v.whitePointY = 8;
    v.maxMasteringLuminance = 9;
    v.minMasteringLuminance = 10;
    v.maxContentLightLevel = 11;
    v.maxFrameAverageLightLevel = 12;
    v.electroOpticalTransferFunction = 13;
    v.constantLuminance = 14;  // the record's last byte: the colorimetry
    return v;
}

TEST_F(HDR, WholeSetWritesFourteenFieldsInRecordOrder) {
    // Mode 1 limits each field to one write, which keeps the expected list at fourteen entries.
    TaskMode(1);
    ASSERT_TRUE(card->SetHDMIHDRData(SomeValues()));
    // The last two registers break the rising order: the transfer function goes to 10558 and the
    // final byte to 10557. Field i carries i + 1, so 10560 gets 1 and 10557 gets 14.
    const uint32_t vregs[14] = {10560, 10561, 10562, 10563, 10564, 10565, 10566,
                                10567, 10568, 10569, 10570, 10571, 10558, 10557};
    std::vector<std::string> want;
    for (uint32_t i = 0; i < 14; ++i)
        want.push_back(W(vregs[i], 0xFFFFFFFF, 0, i + 1));
    EXPECT_EQ(want, WritesOf(Log()));
    EXPECT_EQ(0u, SimPeek(10559));  // constant luminance is not in the set
    QRX4HDRRegisterValues got;
    ASSERT_TRUE(card->GetHDMIHDRData(got));
    EXPECT_EQ(8u, got.whitePointY);
    EXPECT_EQ(12u, got.maxFrameAverageLightLevel);
    EXPECT_EQ(14u, got.constantLuminance);
}

TEST_F(HDR, WholeSetSkipsAnOutOfRangeChromaticityAndReportsRefusedWrites) {
    QRX4HDRRegisterValues v = SomeValues();
    v.bluePrimaryX = 50001;
    EXPECT_TRUE(card->SetHDMIHDRData(v));  // left unwritten by design, not a failure
    // In mode 0 fourteen fields make 28 writes. The blue x of 50001 is left out in both places,
    // leaving 26, and its virtual register keeps 0.
    EXPECT_EQ(26u, WritesOf(Log()).size());
    EXPECT_EQ(0u, SimPeek(10562));
    // Regression: a refused write was reported as success.
    Mark();
    Fail(RegFile::kWrite, 332, 0, 1);
    EXPECT_FALSE(card->SetHDMIHDRData(SomeValues()));
    EXPECT_EQ(28u, WritesOf(Log()).size());  // every field was still tried
    // This field is written last, so finding 14 here shows that the refused write to 332 did not
    // end the sequence.
    EXPECT_EQ(14u, SimPeek(10557));
}

TEST_F(HDR, ReadFailureKeepsTheRecordsField) {
    // The record starts filled so that kept and replaced fields can be told apart. White y keeps
    // its 8 because its read fails, while red x becomes the 0 read from its register. The call
    // still returns true, so it gives the caller no sign that one field is old.
    QRX4HDRRegisterValues got = SomeValues();
    SimPoke(10566, 15635);
    Fail(RegFile::kRead, 10567);
    EXPECT_TRUE(card->GetHDMIHDRData(got));
    EXPECT_EQ(15635u, got.whitePointX);
    EXPECT_EQ(8u, got.whitePointY);
    EXPECT_EQ(0u, got.redPrimaryX);
}

TEST_F(HDR, BT2020PresetReadsBackAsRegisterUnitsAndFloats) {
    ASSERT_TRUE(card->SetHDMIHDRBT2020());
    const std::vector<std::string> writes = WritesOf(Log());
    ASSERT_EQ(30u, writes.size());  // off, fourteen fields to both places, on
    EXPECT_EQ(W(kRegHDRControl, 0x80, 7, 0), writes.front());
    EXPECT_EQ(W(kRegHDRControl, 0x80, 7, 1), writes.back());
    QRX4HDRRegisterValues got;
    ASSERT_TRUE(card->GetHDMIHDRData(got));
    // The first eight numbers are chromaticities times 50000: 0.17 gives 8500 and 0.3127 gives
    // 15635. The maximum luminance is stored unscaled, and the minimum in steps of 0.0001, so 50
    // is 0.005.
    const uint16_t want[12] = {8500, 39850, 6550, 2300, 35400, 14600, 15635, 16450, 10000, 50, 0, 0};
    const uint16_t have[12] = {got.greenPrimaryX, got.greenPrimaryY, got.bluePrimaryX, got.bluePrimaryY,
                               got.redPrimaryX, got.redPrimaryY, got.whitePointX, got.whitePointY,
                               got.maxMasteringLuminance, got.minMasteringLuminance, got.maxContentLightLevel,
                               got.maxFrameAverageLightLevel};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(want[i], have[i]) << i;
    EXPECT_EQ(2u, got.electroOpticalTransferFunction);
    EXPECT_EQ((8500u << 0) | (39850u << 16), SimPeek(330));
    QRX4HDRFloatValues f;
    ASSERT_TRUE(card->GetHDMIHDRDataValues(f));
    EXPECT_NEAR(0.17, f.greenPrimaryX, 1e-6);
    EXPECT_NEAR(0.797, f.greenPrimaryY, 1e-6);
    EXPECT_NEAR(0.131, f.bluePrimaryX, 1e-6);
    EXPECT_NEAR(0.046, f.bluePrimaryY, 1e-6);
    EXPECT_NEAR(0.708, f.redPrimaryX, 1e-6);
    EXPECT_NEAR(0.292, f.redPrimaryY, 1e-6);
    EXPECT_NEAR(0.3127, f.whitePointX, 1e-6);
    EXPECT_NEAR(0.329, f.whitePointY, 1e-6);
    EXPECT_EQ(10000u, f.maxMasteringLuminance);
    EXPECT_NEAR(0.005, f.minMasteringLuminance, 1e-7);
    EXPECT_TRUE(card->GetHDMIHDREnabled());
}

TEST_F(HDR, DCIP3PresetFailsWhenTheDriverRefusesAWrite) {
    // Only the first write to the control register is refused, so the closing switch-on succeeds.
    // The call still writes the whole set between the two and returns false because of the early
    // refusal.
    Fail(RegFile::kWrite, kRegHDRControl, 0, 1);  // switching the output off
    EXPECT_FALSE(card->SetHDMIHDRDCIP3());
    const std::vector<std::string> writes = WritesOf(Log());
    ASSERT_EQ(30u, writes.size());
    EXPECT_EQ(W(kRegHDRControl, 0x80, 7, 0, true), writes.front());
    EXPECT_EQ(W(kRegHDRControl, 0x80, 7, 1), writes.back());
    EXPECT_EQ(744u, SimPeek(10568));
}

TEST_F(HDR, FloatValuesAreConvertedOrRefusedWhole) {
    QRX4HDRFloatValues f;
    // Above 1.0 a chromaticity has no register value. The conversion is checked before anything is
    // sent, so one bad field stops the whole set, unlike `SetHDMIHDRData`, which leaves out just
    // that field.
    f.redPrimaryX = 1.2f;
    EXPECT_FALSE(card->SetHDMIHDRDataFromValues(f));
    EXPECT_TRUE(WritesOf(Log()).empty());
    f.redPrimaryX = 0.5f;
    f.maxMasteringLuminance = 1000;
    ASSERT_TRUE(card->SetHDMIHDRDataFromValues(f));
    // 0.5 times 50000 is 25000, while the maximum luminance of 1000 is passed on unscaled.
    EXPECT_EQ(25000u, SimPeek(10564));
    EXPECT_EQ(1000u, SimPeek(10568));
    Fail(RegFile::kWrite, 10568, 0, 1);
    EXPECT_FALSE(card->SetHDMIHDRDataFromValues(f));
}

}  // namespace
