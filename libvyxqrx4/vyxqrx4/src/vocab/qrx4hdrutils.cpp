/*
 * Converts HDR mastering metadata between physical units and register units, and fills register
 * values with two fixed presets. Both converters walk one table of member pointers for the
 * chromaticities, scale the minimum luminance on its own and copy the remaining fields unchanged.
 * They finish their range checks before the first write, so a refused input leaves the output as
 * it was. The presets are already in register units and need no conversion.
 */
#include "vyxqrx4/src/vocab/qrx4hdrutils.h"

#include "vyxqrx4/src/vocab/qrx4hdrfloatvalues.h"
#include "vyxqrx4/src/vocab/qrx4hdrregistervalues.h"

namespace {

const float kChromaUnit = 0.00002f;
const float kMinLuminanceUnit = 0.0001f;
const uint16_t kMaxChromaRegister = 50000;

// NaN fails both comparisons and is refused with the out-of-range values.
bool InRange(float v, float high) {
    // Both limits are accepted, so 0 and the upper bound itself convert.
    return v >= 0.0f && v <= high;
}

// The eight chromaticities, each as float field and register field.
struct ChromaField {
    float QRX4HDRFloatValues::*value;
    uint16_t QRX4HDRRegisterValues::*reg;
};

// Both converters loop over these rows, so a wrong pairing would misplace a value in both
// directions.
const ChromaField kChromaFields[] = {
    {&QRX4HDRFloatValues::greenPrimaryX, &QRX4HDRRegisterValues::greenPrimaryX},
    {&QRX4HDRFloatValues::greenPrimaryY, &QRX4HDRRegisterValues::greenPrimaryY},
    {&QRX4HDRFloatValues::bluePrimaryX, &QRX4HDRRegisterValues::bluePrimaryX},
    {&QRX4HDRFloatValues::bluePrimaryY, &QRX4HDRRegisterValues::bluePrimaryY},
    {&QRX4HDRFloatValues::redPrimaryX, &QRX4HDRRegisterValues::redPrimaryX},
    {&QRX4HDRFloatValues::redPrimaryY, &QRX4HDRRegisterValues::redPrimaryY},
    {&QRX4HDRFloatValues::whitePointX, &QRX4HDRRegisterValues::whitePointX},
    {&QRX4HDRFloatValues::whitePointY, &QRX4HDRRegisterValues::whitePointY},
};

// Fields that are the same number in both forms.
template <typename From, typename To>
void CopyPlainFields(const From& in, To& out) {
    out.maxMasteringLuminance = in.maxMasteringLuminance;
    out.maxContentLightLevel = in.maxContentLightLevel;
    out.maxFrameAverageLightLevel = in.maxFrameAverageLightLevel;
    out.electroOpticalTransferFunction = in.electroOpticalTransferFunction;
    out.constantLuminance = in.constantLuminance;
}

}  // namespace

bool QRX4HDRFloatValuesToRegisterValues(const QRX4HDRFloatValues& in, QRX4HDRRegisterValues& out) {
    for (const ChromaField& f : kChromaFields)
        if (!InRange(in.*f.value, 1.0f))
            return false;
    // The limit keeps the scaled value within 16 bits: 6.5535 / 0.0001 gives 65535.
    if (!InRange(in.minMasteringLuminance, 6.5535f))
        return false;
    // The checks above bound the quotient: 1.0 becomes 50000, which fits the register field.
    for (const ChromaField& f : kChromaFields)
        out.*f.reg = static_cast<uint16_t>(in.*f.value / kChromaUnit);  // single precision, truncated
    out.minMasteringLuminance = static_cast<uint16_t>(in.minMasteringLuminance / kMinLuminanceUnit);
    CopyPlainFields(in, out);
    return true;
}

bool QRX4HDRRegisterValuesToFloatValues(const QRX4HDRRegisterValues& in, QRX4HDRFloatValues& out) {
    for (const ChromaField& f : kChromaFields)
        if (in.*f.reg > kMaxChromaRegister)
            return false;
    // Products in double precision, stored as float.
    for (const ChromaField& f : kChromaFields)
        out.*f.value = static_cast<float>(double(in.*f.reg) * 0.00002);
    // This needs no range check, since the largest 16-bit value, 65535, gives 6.5535.
    out.minMasteringLuminance = static_cast<float>(double(in.minMasteringLuminance) * 0.0001);
    CopyPlainFields(in, out);
    return true;
}

void QRX4SetHDRRegisterValuesBT2020(QRX4HDRRegisterValues& out) {
    // Fields in declaration order: green, blue, red, white (D65), luminances, light levels, EOTF, CL.
    static const QRX4HDRRegisterValues kBT2020 = {8500, 39850, 6550, 2300, 35400, 14600, 15635, 16450,
                                                  10000, 50, 0, 0, 2, 0};
    // The whole struct is replaced; green x of 8500 stands for 0.17.
    out = kBT2020;
}

void QRX4SetHDRRegisterValuesDCIP3(QRX4HDRRegisterValues& out) {
    // Minimum luminance 50 means 0.005 cd/m2, while maximum 744 is already in cd/m2.
    static const QRX4HDRRegisterValues kDCIP3 = {13250, 34500, 7500, 3000, 34000, 16000, 15635, 16450,
                                                 744, 50, 0, 0, 2, 0};
    out = kDCIP3;
}
