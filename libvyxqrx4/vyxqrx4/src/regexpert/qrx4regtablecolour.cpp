// Table steps of the DMA, colour-converter and clock-generator registers:
// the DMA engines, the enhanced and classic colour-space converters, the LUT
// control registers and tables, and the CMW block.

#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "vyxqrx4/src/regexpert/qrx4regtablerow.h"

namespace {

const uint32_t RW = RegisterReadWrite;

// Engines 1 to 4: host address and its high word, local address, count, next descriptor and its high word.
const uint32_t kDMARegs[24] = {32, 100, 33, 34, 35, 101, 36, 102, 37, 38, 39, 103,
                               40, 104, 41, 42, 43, 105, 44, 106, 45, 46, 47, 107};

const uint32_t kEnhancedCSCBase = 5120;
const uint32_t kEnhancedCSCStride = 64;

enum class CSCDec { Mode, Offset, Coefficient, KeyMode };
struct CSCField {
    const char* name;
    CSCDec decoder;
};
const CSCField kEnhancedCSCFields[17] = {
    {"Mode", CSCDec::Mode},           {"InOffset0_1", CSCDec::Offset},  {"InOffset2", CSCDec::Offset},
    {"CoeffA0", CSCDec::Coefficient}, {"CoeffA1", CSCDec::Coefficient}, {"CoeffA2", CSCDec::Coefficient},
    {"CoeffB0", CSCDec::Coefficient}, {"CoeffB1", CSCDec::Coefficient}, {"CoeffB2", CSCDec::Coefficient},
    {"CoeffC0", CSCDec::Coefficient}, {"CoeffC1", CSCDec::Coefficient}, {"CoeffC2", CSCDec::Coefficient},
    {"OutOffsetA_B", CSCDec::Offset}, {"OutOffsetC", CSCDec::Offset},   {"KeyMode", CSCDec::KeyMode},
    {"KeyClipOffset", CSCDec::Offset}, {"KeyGain", CSCDec::Coefficient},
};

// Classic converter of channel 1 to 8: two coefficient-pair registers, then three.
const uint32_t kCSCCoefficientRegs[8][5] = {
    {142, 143, 144, 145, 146}, {147, 148, 149, 150, 151}, {291, 292, 293, 294, 295}, {296, 297, 298, 299, 300},
    {347, 348, 349, 350, 351}, {460, 461, 462, 463, 464}, {465, 466, 467, 468, 469}, {470, 471, 472, 473, 474},
};

const uint32_t kLUTRed = 512;
const uint32_t kLUTGreen = 1024;
const uint32_t kLUTBlue = 1536;
const uint32_t kLUTEntries = 512;

const RegisterExpert::Decoder* CSCDecoder(const RegisterExpert& e, CSCDec d) {
    switch (d) {
    case CSCDec::Mode:
        return &e.mDecodeEnhancedCSCMode;
    case CSCDec::Offset:
        return &e.mDecodeEnhancedCSCOffset;
    case CSCDec::KeyMode:
        return &e.mDecodeEnhancedCSCKeyMode;
    case CSCDec::Coefficient:
        break;
    }
    return &e.mDecodeEnhancedCSCCoefficient;
}

}  // namespace

void AddDMARegisters(RegisterExpert& e) {
    for (uint32_t reg : kDMARegs)
        e.AddRegister(reg, std::string(), &e.mDefaultDecoder, RW, kRegClass_DMA);
    e.AddRegister(48, std::string(), &e.mDecodeDMAControl, RW, kRegClass_DMA);
    e.AddRegister(49, std::string(), &e.mDecodeDMAIntControl, RW, kRegClass_DMA);
}

void AddCSCRegisters(RegisterExpert& e) {
    for (uint32_t n = 1; n <= 8; ++n) {
        const uint32_t base = kEnhancedCSCBase + kEnhancedCSCStride * (n - 1);
        const std::string prefix = "kRegEnhancedCSC" + std::to_string(n);
        for (uint32_t k = 0; k < std::size(kEnhancedCSCFields); ++k)
            e.AddRegister(base + k, prefix + kEnhancedCSCFields[k].name, CSCDecoder(e, kEnhancedCSCFields[k].decoder),
                          RW, kRegClass_CSC, RegisterExpert::ChannelRegClasses[n - 1]);
    }
    for (uint32_t n = 0; n < 8; ++n)
        for (uint32_t k = 0; k < 5; ++k)
            e.AddRegister(kCSCCoefficientRegs[n][k], std::string(),
                          k < 2 ? static_cast<const RegisterExpert::Decoder*>(&e.mDecodeCSCoeff1234)
                                : &e.mDecodeCSCoeff567890,
                          RW, kRegClass_CSC, RegisterExpert::ChannelRegClasses[n]);
    e.AddRegister(68, std::string(), &e.mDecodeLUTV1ControlReg, RW, kRegClass_LUT);
    e.AddRegister(69, std::string(), &e.mDecodeLUTV1ControlReg, RW, kRegClass_LUT);
    e.AddRegister(376, std::string(), &e.mDecodeLUTV2ControlReg, RW, kRegClass_LUT);
    for (uint32_t i = 0; i < kLUTEntries; ++i) {
        char digits[12];
        std::snprintf(digits, sizeof digits, "%03u", i);
        e.AddRegister(kLUTRed + i, std::string("kRegLUTRed") + digits, &e.mDecodeLUT, RW, kRegClass_LUT);
        e.AddRegister(kLUTGreen + i, std::string("kRegLUTGreen") + digits, &e.mDecodeLUT, RW, kRegClass_LUT);
        e.AddRegister(kLUTBlue + i, std::string("kRegLUTBlue") + digits, &e.mDecodeLUT, RW, kRegClass_LUT);
    }
}

void AddCMWRegisters(RegisterExpert& e) {
    const RegisterExpert::Decoder* const base = &e.mDefaultDecoder;
    const QRX4RegTableRow rows[] = {
        {14016, "kRegCMWControl", base, RW, {}},
        {14017, "kRegCMW1485Out", base, RW, {}},
        {14018, "kRegCMW14835Out", base, RW, {}},
        {14019, "kRegCMW27Out", base, RW, {}},
        {14020, "kRegCMW12288Out", &e.mDecodeLEDControl, RW, {}},
        {14021, "kRegCMWHDMIOut", &e.mDecodeLEDControl, RW, {}},
    };
    AddRegTableRows(e, rows, std::size(rows));
}
