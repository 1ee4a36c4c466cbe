// Table steps of the DMA, colour-converter and clock-generator registers:
// the DMA engines, the enhanced and classic colour-space converters, the LUT
// control registers and tables, and the CMW block.

#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/regexpert/qrx4regtablerow.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

// The DMA, converter, lookup-table and CMW registers of these steps are all registered as readable
// and writable, so no read-only constant is needed.
const uint32_t RW = RegisterReadWrite;

// Engines 1 to 4: host address and its high word, local address, count, next descriptor and its high word.
const uint32_t kDMARegs[24] = {
    kRegDMA1HostAddr, kRegDMA1HostAddrHigh, kRegDMA1LocalAddr, kRegDMA1XferCount, kRegDMA1NextDesc,
    kRegDMA1NextDescHigh, kRegDMA2HostAddr, kRegDMA2HostAddrHigh, kRegDMA2LocalAddr, kRegDMA2XferCount,
    kRegDMA2NextDesc, kRegDMA2NextDescHigh, kRegDMA3HostAddr, kRegDMA3HostAddrHigh, kRegDMA3LocalAddr,
    kRegDMA3XferCount, kRegDMA3NextDesc, kRegDMA3NextDescHigh, kRegDMA4HostAddr, kRegDMA4HostAddrHigh,
    kRegDMA4LocalAddr, kRegDMA4XferCount, kRegDMA4NextDesc, kRegDMA4NextDescHigh,
};

// Names a kind of decoder instead of pointing at one. The decoders are members of a RegisterExpert
// object, so a constant table built before that object exists cannot hold their addresses;
// CSCDecoder makes the translation.
enum class CSCDec { Mode, Offset, Coefficient, KeyMode };
struct CSCField {
    const char* name;
    CSCDec decoder;
};
// The position in this list is the register's offset in its converter block: Mode is at 0, CoeffA0
// at 3 and KeyGain at 16. Inserting or moving an entry shifts the register of every entry after
// it.
const CSCField kEnhancedCSCFields[17] = {
    {"Mode", CSCDec::Mode},           {"InOffset0_1", CSCDec::Offset},  {"InOffset2", CSCDec::Offset},
    {"CoeffA0", CSCDec::Coefficient}, {"CoeffA1", CSCDec::Coefficient}, {"CoeffA2", CSCDec::Coefficient},
    {"CoeffB0", CSCDec::Coefficient}, {"CoeffB1", CSCDec::Coefficient}, {"CoeffB2", CSCDec::Coefficient},
    {"CoeffC0", CSCDec::Coefficient}, {"CoeffC1", CSCDec::Coefficient}, {"CoeffC2", CSCDec::Coefficient},
    {"OutOffsetA_B", CSCDec::Offset}, {"OutOffsetC", CSCDec::Offset},   {"KeyMode", CSCDec::KeyMode},
    {"KeyClipOffset", CSCDec::Offset}, {"KeyGain", CSCDec::Coefficient},
};

// Entries for one colour; the red, green and blue tables together make 1536 registers.
const uint32_t kLUTEntries = 512;

// Returns the address of a member of e, so the result is valid only as long as e is. Coefficient
// leaves the switch and reaches the last return, which also gives the function a result on every
// path; a new kind without its own case would get the coefficient decoder too.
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

// The 24 engine registers share one class and the default decoder, so their order in the array
// does not affect how they are registered. Only the two control registers have decoders of their
// own.
void AddDMARegisters(RegisterExpert& e) {
    for (uint32_t reg : kDMARegs)
        e.AddRegister(reg, std::string(), &e.mDefaultDecoder, RW, kRegClass_DMA);
    e.AddRegister(kRegDMAControl, std::string(), &e.mDecodeDMAControl, RW, kRegClass_DMA);
    e.AddRegister(kRegDMAIntControl, std::string(), &e.mDecodeDMAIntControl, RW, kRegClass_DMA);
}

void AddCSCRegisters(RegisterExpert& e) {
    // Counts from 1 because the number becomes part of the name; the block address and the channel
    // class use n - 1.
    for (uint32_t n = 1; n <= 8; ++n) {
        // Converter 3 starts two strides above the base, so its CoeffA0 is at that start plus 3
        // and is named kRegEnhancedCSC3CoeffA0. The stride must be at least 17, or neighbouring
        // blocks would overlap.
        const uint32_t base = kRegEnhancedCSCBase + kRegEnhancedCSCStride * (n - 1);
        const std::string prefix = "kRegEnhancedCSC" + std::to_string(n);
        for (uint32_t k = 0; k < std::size(kEnhancedCSCFields); ++k)
            e.AddRegister(base + k, prefix + kEnhancedCSCFields[k].name, CSCDecoder(e, kEnhancedCSCFields[k].decoder),
                          RW, kRegClass_CSC, RegisterExpert::ChannelRegClasses[n - 1]);
    }
    // Each classic converter has five registers: the first two use the 1234 decoder and the other
    // three the 567890 one. The cast gives both arms of the conditional a common pointer type,
    // which pointers to two unrelated decoder classes would lack.
    for (uint32_t n = 0; n < 8; ++n)
        for (uint32_t k = 0; k < 5; ++k)
            e.AddRegister(kQRX4CSCCoefficientRegs[n][k], std::string(),
                          k < 2 ? static_cast<const RegisterExpert::Decoder*>(&e.mDecodeCSCoeff1234)
                                : &e.mDecodeCSCoeff567890,
                          RW, kRegClass_CSC, RegisterExpert::ChannelRegClasses[n]);
    e.AddRegister(kRegCh1ColorCorrectionControl, std::string(), &e.mDecodeLUTV1ControlReg, RW, kRegClass_LUT);
    e.AddRegister(kRegCh2ColorCorrectionControl, std::string(), &e.mDecodeLUTV1ControlReg, RW, kRegClass_LUT);
    e.AddRegister(kRegLUTV2Control, std::string(), &e.mDecodeLUTV2ControlReg, RW, kRegClass_LUT);
    for (uint32_t i = 0; i < kLUTEntries; ++i) {
        // Twelve characters hold the ten digits of the largest 32-bit number and the terminating
        // zero.
        char digits[12];
        // Padding to three digits makes the names sort in register order: entry 7 becomes 007, and
        // the last is 511.
        std::snprintf(digits, sizeof digits, "%03u", i);
        e.AddRegister(kRegLUTRed + i, std::string("kRegLUTRed") + digits, &e.mDecodeLUT, RW, kRegClass_LUT);
        e.AddRegister(kRegLUTGreen + i, std::string("kRegLUTGreen") + digits, &e.mDecodeLUT, RW, kRegClass_LUT);
        e.AddRegister(kRegLUTBlue + i, std::string("kRegLUTBlue") + digits, &e.mDecodeLUT, RW, kRegClass_LUT);
    }
}

void AddCMWRegisters(RegisterExpert& e) {
    const RegisterExpert::Decoder* const base = &e.mDefaultDecoder;
    // These rows carry their own names and no class, so a lookup by class gets nothing from this
    // table.
    const QRX4RegTableRow rows[] = {
        {kRegCMWControl, "kRegCMWControl", base, RW, {}},
        {kRegCMW1485Out, "kRegCMW1485Out", base, RW, {}},
        {kRegCMW14835Out, "kRegCMW14835Out", base, RW, {}},
        {kRegCMW27Out, "kRegCMW27Out", base, RW, {}},
        {kRegCMW12288Out, "kRegCMW12288Out", &e.mDecodeLEDControl, RW, {}},
        {kRegCMWHDMIOut, "kRegCMWHDMIOut", &e.mDecodeLEDControl, RW, {}},
    };
    AddRegTableRows(e, rows, std::size(rows));
}
