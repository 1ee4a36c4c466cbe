/*
 * Converts HDR mastering metadata between floating-point values and the 16-bit units held in
 * registers, and supplies two fixed presets in register units. Both converters finish their range
 * checks before the first write, so a false return leaves the output as it was. Only the
 * chromaticities and the minimum luminance are scaled; the maximum luminance, light levels,
 * transfer function and constant luminance are copied across unchanged.
 */
#include "vyxqrx4/src/qrx4hdrutils.h"

#include "vyxqrx4/src/qrx4hdrfloatvalues.h"
#include "vyxqrx4/src/qrx4hdrregistervalues.h"

namespace {

const float kChromaUnit = 0.00002f;
const float kMinLuminanceUnit = 0.0001f;
// Chromaticity 1.0 in units of 0.00002, so the limit on register values matches the 1.0 limit on
// floats.
const uint16_t kMaxChromaRegister = 50000;

// NaN fails both comparisons and is refused with the out-of-range values.
bool InRange(float v, float high) {
    return v >= 0.0f && v <= high;
}

// The caller must range-check v first, since converting a negative or too large float to uint16_t
// is undefined. A part of a unit is dropped: 0.00003 is 1.5 units and gives 1.
uint16_t ToChromaRegister(float v) {
    return static_cast<uint16_t>(v / kChromaUnit);  // single precision, truncated
}

// Multiplies in double and narrows to float once at the end; 15635 gives 0.3127.
float FromChromaRegister(uint16_t v) {
    return static_cast<float>(double(v) * 0.00002);
}

}  // namespace

bool QRX4HDRFloatValuesToRegisterValues(const QRX4HDRFloatValues& in, QRX4HDRRegisterValues& out) {
    const float chroma[] = {in.greenPrimaryX, in.greenPrimaryY, in.bluePrimaryX, in.bluePrimaryY,
                            in.redPrimaryX,   in.redPrimaryY,   in.whitePointX,  in.whitePointY};
    for (float c : chroma)
        if (!InRange(c, 1.0f))
            return false;
    // 6.5535 is 65535 units of 0.0001, the most a uint16_t can hold.
    if (!InRange(in.minMasteringLuminance, 6.5535f))
        return false;
    out.greenPrimaryX = ToChromaRegister(in.greenPrimaryX);
    out.greenPrimaryY = ToChromaRegister(in.greenPrimaryY);
    out.bluePrimaryX = ToChromaRegister(in.bluePrimaryX);
    out.bluePrimaryY = ToChromaRegister(in.bluePrimaryY);
    out.redPrimaryX = ToChromaRegister(in.redPrimaryX);
    out.redPrimaryY = ToChromaRegister(in.redPrimaryY);
    out.whitePointX = ToChromaRegister(in.whitePointX);
    out.whitePointY = ToChromaRegister(in.whitePointY);
    out.maxMasteringLuminance = in.maxMasteringLuminance;
    out.minMasteringLuminance = static_cast<uint16_t>(in.minMasteringLuminance / kMinLuminanceUnit);
    out.maxContentLightLevel = in.maxContentLightLevel;
    out.maxFrameAverageLightLevel = in.maxFrameAverageLightLevel;
    out.electroOpticalTransferFunction = in.electroOpticalTransferFunction;
    out.constantLuminance = in.constantLuminance;
    return true;
}

bool QRX4HDRRegisterValuesToFloatValues(const QRX4HDRRegisterValues& in, QRX4HDRFloatValues& out) {
    const uint16_t chroma[] = {in.greenPrimaryX, in.greenPrimaryY, in.bluePrimaryX, in.bluePrimaryY,
                               in.redPrimaryX,   in.redPrimaryY,   in.whitePointX,  in.whitePointY};
    for (uint16_t c : chroma)
        if (c > kMaxChromaRegister)
            return false;
    out.greenPrimaryX = FromChromaRegister(in.greenPrimaryX);
    out.greenPrimaryY = FromChromaRegister(in.greenPrimaryY);
    out.bluePrimaryX = FromChromaRegister(in.bluePrimaryX);
    out.bluePrimaryY = FromChromaRegister(in.bluePrimaryY);
    out.redPrimaryX = FromChromaRegister(in.redPrimaryX);
    out.redPrimaryY = FromChromaRegister(in.redPrimaryY);
    out.whitePointX = FromChromaRegister(in.whitePointX);
    out.whitePointY = FromChromaRegister(in.whitePointY);
    out.maxMasteringLuminance = in.maxMasteringLuminance;
    // No check is needed for this field: the largest 16-bit value, 65535, gives 6.5535, which the
    // other converter accepts.
    out.minMasteringLuminance = static_cast<float>(double(in.minMasteringLuminance) * 0.0001);
    out.maxContentLightLevel = in.maxContentLightLevel;
    out.maxFrameAverageLightLevel = in.maxFrameAverageLightLevel;
    out.electroOpticalTransferFunction = in.electroOpticalTransferFunction;
    out.constantLuminance = in.constantLuminance;
    return true;
}

// Replaces the whole struct. The numbers are in the converters' units: green 8500, 39850 means
// 0.17, 0.797, and the minimum luminance 50 means 0.005.
void QRX4SetHDRRegisterValuesBT2020(QRX4HDRRegisterValues& out) {
    // Fields in declaration order: green, blue, red, white (D65), luminances, light levels, EOTF, CL.
    static const QRX4HDRRegisterValues kBT2020 = {8500, 39850, 6550, 2300, 35400, 14600, 15635, 16450,
                                                  10000, 50, 0, 0, 2, 0};
    out = kBT2020;
}

// Shares the white point and minimum luminance of the BT.2020 preset; the primaries and the
// maximum luminance (744) differ. Green 13250, 34500 means 0.265, 0.69.
void QRX4SetHDRRegisterValuesDCIP3(QRX4HDRRegisterValues& out) {
    static const QRX4HDRRegisterValues kDCIP3 = {13250, 34500, 7500, 3000, 34000, 16000, 15635, 16450,
                                                 744, 50, 0, 0, 2, 0};
    out = kDCIP3;
}
