// Decoders of the classic and the enhanced colour-space converters.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <sstream>

#include "vyxqrx4/src/regexpert/qrx4decoderformatters.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"

namespace {

// The tables in this block are indexed straight from masked fields, with no range check. A two-bit
// field needs four entries, so the unused code 3 is filled with "?" to keep the lookup inside the
// array.
const char* const kFilterSelect[4] = {"Full", "Simple", "None", "?"};
const char* const kEdgeControl[2] = {"black", "extended pixels"};
const char* const kPixelFormat[4] = {"RGB 4:4:4", "YCbCr 4:4:4", "YCbCr 4:2:2", "?"};
const char* const kKeySource[2] = {"Key Input", "Video Y Input"};
const char* const kKeyRange[2] = {"Full Range", "SMPTE Range"};
// In register order: DecodeEnhancedCSCCoefficient maps offsets 3 to 11 onto indexes 0 to 8, so
// reordering the names would mislabel coefficients.
const char* const kCoefficientNames[9] = {"A0", "A1", "A2", "B0", "B1", "B2", "C0", "C1", "C2"};

// Which of its converter's five coefficient registers regNum is: 0 for
// coefficients 1-2 up to 4 for 9-10; 5 for a register of none.
uint32_t CoefficientRegister(uint32_t regNum) {
    // The row identifies the converter and is dropped; the column alone says which coefficients
    // the register holds. The inner bound must match the number of columns in the table.
    for (const auto& regs : kQRX4CSCCoefficientRegs)
        for (uint32_t k = 0; k < 5; ++k)
            if (regs[k] == regNum)
                return k;
    // Both callers turn this into their own default pair: DecodeCSCoeff1234 falls back to 1-2 and
    // DecodeCSCoeff567890 to 5-6.
    return 5;
}

// The odd coefficient takes bits 11-12 into its two lowest bits.
uint32_t FirstCoefficient(uint32_t value) { return (value & 0x7FF) | ((value >> 11) & 3); }
// The even coefficient is a plain 13-bit field in bits 14 to 26: 0x00404000 gives 0x101. Bits 28
// to 31 stay free for the flags DecodeCSCoeff1234 reads.
uint32_t SecondCoefficient(uint32_t value) { return (value >> 14) & 0x1FFF; }

// n is the number of the odd coefficient. The text ends without a newline, so it can close a
// decoder's output or be the whole of it.
std::string CoefficientPair(uint32_t n, uint32_t value) {
    std::ostringstream os;
    os << "Coefficient" << n << ": " << Hex0x(FirstCoefficient(value), 4) << "\n"
       << "Coefficient" << n + 1 << ": " << Hex0x(SecondCoefficient(value), 4);
    return os.str();
}

// One offset field: the 12-bit and the 10-bit reading of a 16-bit half.
std::string OffsetField(const char* label, uint32_t half, bool signedKey) {
    // The value does not say which bit depth is in use, so the same half is formatted both ways
    // and both readings are shown. signedKey switches both formatters together.
    const std::string wide = signedKey ? SignedFixed13x2ToString(half) : Offset12BitToString(half);
    const std::string narrow = signedKey ? SignedFixed11x4ToString(half) : Offset10BitToString(half);
    return std::string(label) + wide + " (12-bit), " + narrow + " (10-bit)";
}

}  // namespace

std::string RegisterExpert::DecodeCSCoeff1234::operator()(uint32_t regNum, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    // Column 1 means coefficients 3-4; other results, including the 5 for an unknown register, are
    // read as 1-2.
    const uint32_t n = CoefficientRegister(regNum) == 1 ? 3 : 1;
    // The two registers use their top bits differently: the first has four flags in bits 28 to 31,
    // the second just the RGB range in bit 31. The coefficient layout below is shared.
    if (n == 1) {
        os << "Video Key Sync Status: " << BitWord(value, 28, "SyncFail", "OK") << "\n"
           << "Make Alpha From Key Input: " << BitWord(value, 29, "Enabled", "Disabled") << "\n"
           << "Matrix Select: " << BitWord(value, 30, "Rec601", "Rec709") << "\n"
           << "Use Custom Coeffs: " << YesNo(value, 31) << "\n";
    } else {
        os << "RGB Range: " << BitWord(value, 31, "SMPTE (0x040-0x3C0)", "Full (0x000-0x3FF)") << "\n";
    }
    os << CoefficientPair(n, value);
    return os.str();
}

std::string RegisterExpert::DecodeCSCoeff567890::operator()(uint32_t regNum, uint32_t value, QRX4DeviceID) const {
    const uint32_t k = CoefficientRegister(regNum);
    // Columns 2, 3 and 4 give the pairs starting at 5, 7 and 9. Column 2 has no test of its own
    // and shares the default with unknown registers.
    const uint32_t n = k == 3 ? 7 : k == 4 ? 9 : 5;
    return CoefficientPair(n, value);
}

std::string RegisterExpert::DecodeEnhancedCSCMode::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    // Example: 0x1102 reads as filter "Simple", edge "extended pixels", output "RGB 4:4:4" and
    // input "YCbCr 4:2:2".
    os << "Filter select: " << kFilterSelect[(value >> 12) & 3] << "\n"
       << "Filter edge control: Filter to " << kEdgeControl[(value >> 8) & 1] << "\n"
       << "Output pixel format: " << kPixelFormat[(value >> 4) & 3] << "\n"
       << "Input pixel format: " << kPixelFormat[value & 3];
    return os.str();
}

std::string RegisterExpert::DecodeEnhancedCSCKeyMode::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    os << "Key Source Select: " << kKeySource[value & 1] << "\n"
       << "Key Output Range: " << kKeyRange[(value >> 4) & 1];
    return os.str();
}

std::string RegisterExpert::DecodeEnhancedCSCCoefficient::operator()(uint32_t regNum, uint32_t value,
                                                                     QRX4DeviceID) const {
    // The low five bits of the register number are the position within a converter's block. This
    // works as long as each block starts at a multiple of 32.
    const uint32_t offset = regNum & 0x1F;
    if (offset >= 3 && offset <= 11) {
        // The coefficient is 18 bits wide and starts at bit 9, so 0x01000000 gives a raw 0x8000.
        // The raw field is passed on without sign extension; the formatter has to interpret the
        // sign.
        const uint32_t raw = (value >> 9) & 0x3FFFF;
        return std::string(kCoefficientNames[offset - 3]) + " coefficient: " + SignedFixed2x15ToString(raw) + " (" +
               Hex0x(raw, 8) + ")";
    }
    if (offset == 16) {
        // The key gain is wider than a coefficient and placed differently: 25 bits from bit 4.
        const uint32_t raw = (value >> 4) & 0x1FFFFFF;
        return "Key gain: " + SignedFixed12x12ToString(raw) + " (" + HexDigits(raw, 8) + ")";
    }
    return std::string();
}

std::string RegisterExpert::DecodeEnhancedCSCOffset::operator()(uint32_t regNum, uint32_t value, QRX4DeviceID) const {
    const uint32_t lo = value & 0xFFFF;
    const uint32_t hi = value >> 16;
    // Offsets 2 and 13 hold the third component of a group of three, so just their low half is
    // shown. Offsets without a case give an empty text.
    switch (regNum & 0x1F) {
    case 1:
        return OffsetField("Component 0 input offset: ", lo, false) + "\n" +
               OffsetField("Component 1 input offset: ", hi, false);
    case 2:
        return OffsetField("Component 2 input offset: ", lo, false);
    case 12:
        return OffsetField("Component A output offset: ", lo, false) + "\n" +
               OffsetField("Component B output offset: ", hi, false);
    case 13:
        return OffsetField("Component C output offset: ", lo, false);
    case 15:
        // Only the key input offset is signed.
        return OffsetField("Key input offset: ", lo, true) + "\n" + OffsetField("Key output offset: ", hi, false);
    default:
        return std::string();
    }
}
