/*
 * Programs the colour space converters of a card: matrix choice, flags, ten custom coefficients
 * and the conversion method. The flags and coefficients of a converter share the registers listed
 * for it in kQRX4CSCCoefficientRegs, so accesses go through a mask that touches one field. The
 * public coefficient methods differ only in the layout they pass to WriteCoefficients or
 * ReadCoefficients. The method lives in a separate register per converter, but reading it also
 * involves the first converter of the group of four.
 */
#include "vyxqrx4/src/card/qrx4card.h"

#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

uint32_t EnhancedModeReg(uint32_t converter) { return kRegEnhancedCSCBase + kRegEnhancedCSCStride * converter; }

// Bits 28 to 31 of a converter's first coefficient register. Both coefficient layouts end at bit
// 26, so flags and coefficients can be written in either order without disturbing each other.
const uint32_t kKeySyncFailBit = 28;
const uint32_t kMakeAlphaBit = 29;
const uint32_t kMatrixSelectBit = 30;
const uint32_t kUseCustomBit = 31;
const uint32_t kRGBRangeBit = 31;  // of the 3-4 register
const uint32_t kMethodMask = 0x30000000;

bool WriteBit(CQRX4Card& card, uint32_t reg, uint32_t bit, uint32_t value) {
    return card.WriteRegister(reg, value, 1u << bit, bit);
}

template <typename T>
bool ReadBit(CQRX4Card& card, uint32_t reg, uint32_t bit, T& out) {
    uint32_t value = 0;
    if (!card.ReadRegister(reg, value, 1u << bit, bit))
        return false;
    out = T(value);
    return true;
}

// The two places of a coefficient pair in its register and how a
// coefficient is stored there and read back.
struct Field {
    uint32_t mask, shift;
};
struct CoefficientLayout {
    Field low, high;
    uint32_t (*toLow)(uint32_t);
    uint32_t (*fromLow)(uint32_t);
};
uint32_t Same(uint32_t c) { return c; }
// The 13-bit low field holds the upper eleven bits in 0-10 and the lowest
// two in 11-12; reading undoes that so a coefficient comes back as written.
uint32_t Split13(uint32_t c) { return ((c & 3) << 11) | ((c >> 2) & 0x7FF); }
// Example: 0x1005 splits into 0x401 for the upper bits and 1 for the lowest two, stored as 0xC01;
// joining gives 0x401 * 4 + 1 = 0x1005 again.
uint32_t Join13(uint32_t field) { return ((field & 0x7FF) << 2) | ((field >> 11) & 3); }

const CoefficientLayout k11Bit = {{0x7FF, 0}, {0x7FF0000, 16}, Same, Same};
// The high field is a plain 13-bit value in bits 14-26, so only the low field needs the split and
// join functions.
const CoefficientLayout k13Bit = {{0x1FFF, 0}, {0x7FFC000, 14}, Split13, Join13};

// Coefficient 2k+1 in register k's low field, 2k+2 in its high field.
bool WriteCoefficients(CQRX4Card& card, const CoefficientLayout& layout, const QRX4ColorSpaceCustomCoefficients& in,
                       uint32_t converter) {
    // Must come before the loop, because the converter number indexes the register table directly.
    if (card.IsChannelInvalid(converter))
        return false;
    for (uint32_t i = 0; i < 10; ++i) {
        // Index 5, for example, is the high field of the converter's register 2, and index 4 is
        // its low field.
        const uint32_t reg = kQRX4CSCCoefficientRegs[converter][i / 2];
        const Field& f = i % 2 ? layout.high : layout.low;
        const uint32_t value = i % 2 ? in.coefficients[i] : layout.toLow(in.coefficients[i]);
        // The first failed write ends the loop; coefficients before it are already in the card and
        // are not rolled back.
        if (!card.WriteRegister(reg, value, f.mask, f.shift))
            return false;
    }
    return true;
}

bool ReadCoefficients(CQRX4Card& card, const CoefficientLayout& layout, QRX4ColorSpaceCustomCoefficients& out,
                      uint32_t converter) {
    if (card.IsChannelInvalid(converter))
        return false;
    // Collected here first, so a read that fails halfway leaves the caller's structure unchanged.
    QRX4ColorSpaceCustomCoefficients values;
    for (uint32_t i = 0; i < 10; ++i) {
        const uint32_t reg = kQRX4CSCCoefficientRegs[converter][i / 2];
        const Field& f = i % 2 ? layout.high : layout.low;
        uint32_t value = 0;
        if (!card.ReadRegister(reg, value, f.mask, f.shift))
            return false;
        values.coefficients[i] = i % 2 ? value : layout.fromLow(value);
    }
    out = values;
    return true;
}

}  // namespace

bool CQRX4Card::SetColorSpaceMatrixSelect(QRX4ColorSpaceMatrixType matrix, uint32_t converter) {
    // The channel test has to stay on the left: short-circuiting keeps a bad converter number from
    // indexing the register table. The other accessors follow the same order.
    return !IsChannelInvalid(converter) &&
           WriteBit(*this, kQRX4CSCCoefficientRegs[converter][0], kMatrixSelectBit, matrix);
}

bool CQRX4Card::GetColorSpaceMatrixSelect(QRX4ColorSpaceMatrixType& outMatrix, uint32_t converter) {
    return !IsChannelInvalid(converter) &&
           ReadBit(*this, kQRX4CSCCoefficientRegs[converter][0], kMatrixSelectBit, outMatrix);
}

bool CQRX4Card::SetColorSpaceUseCustomCoefficient(uint32_t use, uint32_t converter) {
    return !IsChannelInvalid(converter) && WriteBit(*this, kQRX4CSCCoefficientRegs[converter][0], kUseCustomBit, use);
}

bool CQRX4Card::GetColorSpaceUseCustomCoefficient(uint32_t& outUse, uint32_t converter) {
    return !IsChannelInvalid(converter) && ReadBit(*this, kQRX4CSCCoefficientRegs[converter][0], kUseCustomBit, outUse);
}

// Takes any non-zero value as on, reducing it to 1 because the field is a single bit.
bool CQRX4Card::SetColorSpaceMakeAlphaFromKey(uint32_t make, uint32_t converter) {
    return !IsChannelInvalid(converter) &&
           WriteBit(*this, kQRX4CSCCoefficientRegs[converter][0], kMakeAlphaBit, make ? 1 : 0);
}

bool CQRX4Card::GetColorSpaceMakeAlphaFromKey(uint32_t& outMake, uint32_t converter) {
    return !IsChannelInvalid(converter) &&
           ReadBit(*this, kQRX4CSCCoefficientRegs[converter][0], kMakeAlphaBit, outMake);
}

bool CQRX4Card::GetColorSpaceVideoKeySyncFail(bool& outFail, uint32_t converter) {
    // Cleared up front so that a failed call reports no sync failure; the return value tells the
    // two cases apart.
    outFail = false;
    uint32_t bit = 0;
    if (IsChannelInvalid(converter) || !ReadBit(*this, kQRX4CSCCoefficientRegs[converter][0], kKeySyncFailBit, bit))
        return false;
    outFail = bit != 0;
    return true;
}

bool CQRX4Card::SetColorSpaceRGBBlackRange(uint32_t range, uint32_t converter) {
    if (IsChannelInvalid(converter) || range > 1)
        return false;
    return WriteBit(*this, kQRX4CSCCoefficientRegs[converter][1], kRGBRangeBit, range);
}

bool CQRX4Card::GetColorSpaceRGBBlackRange(uint32_t& outRange, uint32_t converter) {
    // SetColorSpaceRGBBlackRange refuses 2, so this value marks a range that could not be read.
    outRange = 2;
    return !IsChannelInvalid(converter) &&
           ReadBit(*this, kQRX4CSCCoefficientRegs[converter][1], kRGBRangeBit, outRange);
}

bool CQRX4Card::SetColorSpaceCustomCoefficients(const QRX4ColorSpaceCustomCoefficients& values, uint32_t converter) {
    return WriteCoefficients(*this, k11Bit, values, converter);
}

bool CQRX4Card::GetColorSpaceCustomCoefficients(QRX4ColorSpaceCustomCoefficients& outValues, uint32_t converter) {
    return ReadCoefficients(*this, k11Bit, outValues, converter);
}

bool CQRX4Card::SetColorSpaceCustomCoefficients12Bit(const QRX4ColorSpaceCustomCoefficients& values,
                                                     uint32_t converter) {
    return WriteCoefficients(*this, k13Bit, values, converter);
}

bool CQRX4Card::GetColorSpaceCustomCoefficients12Bit(QRX4ColorSpaceCustomCoefficients& outValues,
                                                     uint32_t converter) {
    return ReadCoefficients(*this, k13Bit, outValues, converter);
}

bool CQRX4Card::SetColorSpaceMethod(QRX4ColorSpaceMethod method, uint32_t converter) {
    if (IsChannelInvalid(converter) || GetFeatureValue(kFeatureCSCCount) == 0)
        return false;
    // Without the enhanced feature there is no mode register to write: asking for the original
    // method succeeds with nothing done, and other methods are refused.
    if (!IsFeatureSupported(kFeatureEnhancedCSC))
        return method == QRX4_CSC_METHOD_ORIGINAL;
    uint32_t field = 0;
    switch (method) {
    case QRX4_CSC_METHOD_ORIGINAL: field = 0; break;
    case QRX4_CSC_METHOD_ENHANCED: field = 0x20000000; break;
    case QRX4_CSC_METHOD_ENHANCED_GROUP:
        // Only the first converter of each group of four carries it.
        if (converter != 0 && converter != 4)
            return false;
        field = 0x30000000;
        break;
    default: return false;
    }
    // The field values are already in place at bits 28-29, hence the shift of 0.
    return WriteRegister(EnhancedModeReg(converter), field, kMethodMask, 0);
}

bool CQRX4Card::GetColorSpaceMethod(QRX4ColorSpaceMethod& outMethod, uint32_t converter) {
    outMethod = QRX4_CSC_METHOD_NONE;
    if (IsChannelInvalid(converter) || GetFeatureValue(kFeatureCSCCount) == 0)
        return false;
    // From here on a failed register read returns false with the original method in outMethod, not
    // NONE.
    outMethod = QRX4_CSC_METHOD_ORIGINAL;
    if (!IsFeatureSupported(kFeatureEnhancedCSC))
        return true;
    // The group's first converter decides for the whole group.
    uint32_t value = 0;
    // Converter 6, for example, looks at the register of converter 4 first. Both method bits set
    // there mean the group method, whatever converter 6's own register holds.
    if (!ReadRegister(EnhancedModeReg(converter < 4 ? 0 : 4), value, kMethodMask, 0))
        return false;
    if (value == kMethodMask) {
        outMethod = QRX4_CSC_METHOD_ENHANCED_GROUP;
        return true;
    }
    if (!ReadRegister(EnhancedModeReg(converter), value, kMethodMask, 0))
        return false;
    // Bit 29 alone decides here, as the group case has been settled above.
    outMethod = value & 0x20000000 ? QRX4_CSC_METHOD_ENHANCED : QRX4_CSC_METHOD_ORIGINAL;
    return true;
}

uint32_t CQRX4Card::GetColorSpaceMethodValue(uint32_t converter) {
    QRX4ColorSpaceMethod method = QRX4_CSC_METHOD_NONE;
    return GetColorSpaceMethod(method, converter) ? uint32_t(method) : 0;
}
