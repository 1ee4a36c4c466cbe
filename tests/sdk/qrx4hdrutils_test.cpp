/*
 * Checks the conversion of HDR mastering metadata between floating point and integer register
 * form, in both directions, plus two presets that fill the register form. Chroma coordinates scale
 * by 50000 and minimum luminance by 10000, while the other fields keep their number. Where it
 * matters what a call wrote, the output struct is filled with marker values first, so a written
 * field can be told from one left alone. A refused conversion is expected to return false and
 * leave the output as it was.
 */
#include "vyxqrx4/src/vocab/qrx4hdrutils.h"

#include "vyxqrx4/src/vocab/qrx4hdrfloatvalues.h"
#include "vyxqrx4/src/vocab/qrx4hdrregistervalues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace {

// Gives each field a different value, so a skipped write stays visible and two swapped fields
// cannot compare equal.
QRX4HDRRegisterValues Sentinel() {
    return QRX4HDRRegisterValues{0x5A01, 0x5A02, 0x5A03, 0x5A04, 0x5A05, 0x5A06, 0x5A07,
                                 0x5A08, 0x5A09, 0x5A0A, 0x5A0B, 0x5A0C, 0x5D, 0x5E};
}

// make_tuple copies the fields into a tuple, whose == compares them pairwise. A field missing from
// this list would drop out of the unchanged-output check without any test failing.
auto Fields(const QRX4HDRRegisterValues& r) {
    return std::make_tuple(r.greenPrimaryX, r.greenPrimaryY, r.bluePrimaryX, r.bluePrimaryY, r.redPrimaryX,
                           r.redPrimaryY, r.whitePointX, r.whitePointY, r.maxMasteringLuminance,
                           r.minMasteringLuminance, r.maxContentLightLevel, r.maxFrameAverageLightLevel,
                           r.electroOpticalTransferFunction, r.constantLuminance);
}

bool SameFields(const QRX4HDRRegisterValues& a, const QRX4HDRRegisterValues& b) {
    return Fields(a) == Fields(b);
}

// Valid input from which the range test changes one field at a time. Chroma 1.0 and 0.0 are the
// accepted ends, and values such as 0.125 are exact in binary, so 0.125 * 50000 gives exactly
// 6250.
QRX4HDRFloatValues Sample() {
    QRX4HDRFloatValues f;
    f.greenPrimaryX = 0.5f;
    f.greenPrimaryY = 1.0f;
    f.bluePrimaryX = 0.0f;
    f.bluePrimaryY = 0.000039f;  // 1.95 units: truncated to 1
    f.redPrimaryX = 0.25f;
    f.redPrimaryY = 0.75f;
    f.whitePointX = 0.125f;
    f.whitePointY = 0.375f;
    f.maxMasteringLuminance = 1000;
    f.minMasteringLuminance = 0.05f;
    f.maxContentLightLevel = 800;
    f.maxFrameAverageLightLevel = 400;
    f.electroOpticalTransferFunction = 2;
    f.constantLuminance = 1;
    return f;
}

TEST(HdrValues, FloatsToRegisters) {
    QRX4HDRRegisterValues r = Sentinel();
    ASSERT_TRUE(QRX4HDRFloatValuesToRegisterValues(Sample(), r));
    EXPECT_EQ(25000, r.greenPrimaryX);
    EXPECT_EQ(50000, r.greenPrimaryY);
    EXPECT_EQ(0, r.bluePrimaryX);
    EXPECT_EQ(1, r.bluePrimaryY);
    EXPECT_EQ(12500, r.redPrimaryX);
    EXPECT_EQ(37500, r.redPrimaryY);
    EXPECT_EQ(6250, r.whitePointX);
    EXPECT_EQ(18750, r.whitePointY);
    EXPECT_EQ(1000, r.maxMasteringLuminance);
    EXPECT_EQ(500, r.minMasteringLuminance);
    EXPECT_EQ(800, r.maxContentLightLevel);
    EXPECT_EQ(400, r.maxFrameAverageLightLevel);
    EXPECT_EQ(2, r.electroOpticalTransferFunction);
    EXPECT_EQ(1, r.constantLuminance);
}

TEST(HdrValues, FloatsOutOfRangeLeaveOutputUnchanged) {
    struct Case {
        const char* name;
        float QRX4HDRFloatValues::*field;
        float value;
    };
    // Each row breaks one field of an otherwise valid sample, so a refusal can only come from that
    // field. NaN has its own row because it is neither below 0 nor above 1, and a check made of
    // two rejecting comparisons would let it pass.
    const Case cases[] = {
        {"chroma_above_1", &QRX4HDRFloatValues::greenPrimaryX, 1.5f},
        {"chroma_negative", &QRX4HDRFloatValues::redPrimaryY, -0.1f},
        {"chroma_nan", &QRX4HDRFloatValues::whitePointY, std::numeric_limits<float>::quiet_NaN()},
        {"min_luminance_above", &QRX4HDRFloatValues::minMasteringLuminance, 6.6f},
        {"min_luminance_negative", &QRX4HDRFloatValues::minMasteringLuminance, -0.0001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRX4HDRFloatValues f = Sample();
        f.*c.field = c.value;
        QRX4HDRRegisterValues r = Sentinel();
        EXPECT_FALSE(QRX4HDRFloatValuesToRegisterValues(f, r));
        EXPECT_TRUE(SameFields(Sentinel(), r));
    }
    // 6.5535 * 10000 is 65535, the largest 16-bit value, so this is the upper edge; the 6.6 above
    // would need 66000.
    QRX4HDRFloatValues edge = Sample();
    edge.minMasteringLuminance = 6.5535f;
    QRX4HDRRegisterValues r;
    EXPECT_TRUE(QRX4HDRFloatValuesToRegisterValues(edge, r));
}

TEST(HdrValues, RegistersToFloats) {
    QRX4HDRRegisterValues r;
    QRX4SetHDRRegisterValuesBT2020(r);
    QRX4HDRFloatValues f;
    ASSERT_TRUE(QRX4HDRRegisterValuesToFloatValues(r, f));
    // The preset holds 8500 here, and 8500 / 50000 is 0.17; for minimum luminance, 50 / 10000 is
    // 0.005.
    EXPECT_FLOAT_EQ(0.17f, f.greenPrimaryX);
    EXPECT_FLOAT_EQ(0.797f, f.greenPrimaryY);
    EXPECT_FLOAT_EQ(0.131f, f.bluePrimaryX);
    EXPECT_FLOAT_EQ(0.046f, f.bluePrimaryY);
    EXPECT_FLOAT_EQ(0.708f, f.redPrimaryX);
    EXPECT_FLOAT_EQ(0.292f, f.redPrimaryY);
    EXPECT_FLOAT_EQ(0.3127f, f.whitePointX);
    EXPECT_FLOAT_EQ(0.329f, f.whitePointY);
    EXPECT_FLOAT_EQ(0.005f, f.minMasteringLuminance);
    EXPECT_EQ(10000, f.maxMasteringLuminance);
    EXPECT_EQ(2, f.electroOpticalTransferFunction);

    // 50000 is the inclusive top of the chroma range and maps to 1.0.
    r.redPrimaryX = 50000;
    r.minMasteringLuminance = 65535;  // not bounded
    ASSERT_TRUE(QRX4HDRRegisterValuesToFloatValues(r, f));
    EXPECT_FLOAT_EQ(1.0f, f.redPrimaryX);
    EXPECT_FLOAT_EQ(6.5535f, f.minMasteringLuminance);
}

TEST(HdrValues, RegisterChromaAbove50000Refused) {
    QRX4HDRRegisterValues r;
    QRX4SetHDRRegisterValuesDCIP3(r);
    r.whitePointY = 50001;
    QRX4HDRFloatValues f;
    // Markers that a conversion would overwrite with other numbers: the preset gives 13250 / 50000
    // = 0.265 and 744.
    f.greenPrimaryX = 0.25f;
    f.maxMasteringLuminance = 7;
    EXPECT_FALSE(QRX4HDRRegisterValuesToFloatValues(r, f));
    EXPECT_EQ(0.25f, f.greenPrimaryX);
    EXPECT_EQ(7, f.maxMasteringLuminance);
}

TEST(HdrValues, Presets) {
    struct Want {
        uint16_t gx, gy, bx, by, rx, ry, wx, wy, maxLum, minLum, cll, fall;
        uint8_t eotf, cl;
    };
    const Want bt2020 = {8500, 39850, 6550, 2300, 35400, 14600, 15635, 16450, 10000, 50, 0, 0, 2, 0};
    const Want p3 = {13250, 34500, 7500, 3000, 34000, 16000, 15635, 16450, 744, 50, 0, 0, 2, 0};
    struct Case {
        const char* name;
        void (*set)(QRX4HDRRegisterValues&);
        Want want;
    };
    for (const Case& c : {Case{"bt2020", QRX4SetHDRRegisterValuesBT2020, bt2020},
                          Case{"dcip3", QRX4SetHDRRegisterValuesDCIP3, p3}}) {
        SCOPED_TRACE(c.name);
        // Starting from nonzero markers shows that the preset writes its zeros too, such as both
        // light levels, and does not rely on a cleared struct.
        QRX4HDRRegisterValues r = Sentinel();
        c.set(r);
        EXPECT_EQ(c.want.gx, r.greenPrimaryX);
        EXPECT_EQ(c.want.gy, r.greenPrimaryY);
        EXPECT_EQ(c.want.bx, r.bluePrimaryX);
        EXPECT_EQ(c.want.by, r.bluePrimaryY);
        EXPECT_EQ(c.want.rx, r.redPrimaryX);
        EXPECT_EQ(c.want.ry, r.redPrimaryY);
        EXPECT_EQ(c.want.wx, r.whitePointX);
        EXPECT_EQ(c.want.wy, r.whitePointY);
        EXPECT_EQ(c.want.maxLum, r.maxMasteringLuminance);
        EXPECT_EQ(c.want.minLum, r.minMasteringLuminance);
        EXPECT_EQ(c.want.cll, r.maxContentLightLevel);
        EXPECT_EQ(c.want.fall, r.maxFrameAverageLightLevel);
        EXPECT_EQ(c.want.eotf, r.electroOpticalTransferFunction);
        EXPECT_EQ(c.want.cl, r.constantLuminance);
    }
}

}  // namespace
