/*
 * Gives typed access to the converter, picture adjustment, analog output and stereo compressor
 * settings of the card. Field descriptors hold the register, mask and shift, and small helpers
 * turn them into masked reads and writes, so most methods merely bind a name to a field. Two
 * settings are composite: a conversion mode and an analog output type are looked up in tables,
 * written as several fields, and recognised again by searching for the fields read back. As those
 * mappings lose detail, what is read back can differ from what was set.
 */
#include "vyxqrx4/src/card/qrx4card.h"

#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

// The fields from here to kUFCClockEnable divide up a single register, so a write to one must go
// through its mask or it would disturb the others.
const QRX4RegisterField kConverterInStandard = {kRegConversionControl, 0x7, 0};
const QRX4RegisterField kDownConvertMode = {kRegConversionControl, 0x30, 4};
const QRX4RegisterField kConverterPulldown = {kRegConversionControl, 0x40, 6};
const QRX4RegisterField kUpConvertMode = {kRegConversionControl, 0x700, 8};
const QRX4RegisterField kConverterOutStandard = {kRegConversionControl, 0x7000, 12};
const QRX4RegisterField kDeinterlaceMode = {kRegConversionControl, 0x8000, 15};
// Covers bits 16-17, and the next field is bit 17 alone. They overlap: writing 2 here makes the
// pass-blank field read 1, and writing pass-blank changes this mode's upper bit.
const QRX4RegisterField kUpConvertLine21Mode = {kRegConversionControl, 0x30000, 16};
const QRX4RegisterField kUpConvertLine21PassBlank = {kRegConversionControl, 0x20000, 17};
const QRX4RegisterField kIsoConvertMode = {kRegConversionControl, 0x700000, 20};
// Four bits, 23-26, so rate values from 0 to 15 fit; the output rate has the same width at bits
// 27-30.
const QRX4RegisterField kConverterInRate = {kRegConversionControl, 0x7800000, 23};
const QRX4RegisterField kConverterOutRate = {kRegConversionControl, 0x78000000, 27};
const QRX4RegisterField kUFCClockEnable = {kRegConversionControl, 0x80000000, 31};
const QRX4RegisterField kAnalogInputMode = {kRegAnalogInputControl, 0x1F, 0};
// Fields B and A lie in one register but apart from each other, which is why an output type takes
// two writes.
const QRX4RegisterField kAnalogOutFieldB = {kRegAnalogOutControl, 0xE000, 13};
const QRX4RegisterField kAnalogOutFieldA = {kRegAnalogOutControl, 0x1E00000, 21};
const QRX4RegisterField kStereoBits0To3 = {kRegStereoCompressor, 0xF, 0};
// The same four bits are also reachable singly through the next four fields, so a write by either
// route shows up in the other.
const QRX4RegisterField kStereoBits4To7 = {kRegStereoCompressor, 0xF0, 4};
const QRX4RegisterField kStereoBit4 = {kRegStereoCompressor, 0x10, 4};
const QRX4RegisterField kStereoBit5 = {kRegStereoCompressor, 0x20, 5};
const QRX4RegisterField kStereoBit6 = {kRegStereoCompressor, 0x40, 6};
const QRX4RegisterField kStereoBit7 = {kRegStereoCompressor, 0x80, 7};
const QRX4RegisterField kStereoBits8To10 = {kRegStereoCompressor, 0x700, 8};
const QRX4RegisterField kStereoBits16To23 = {kRegStereoCompressor, 0xFF0000, 16};
const QRX4RegisterField kStereoBits24To31 = {kRegStereoCompressor, 0xFF000000, 24};
// Three registers hold six 12-bit values: the lower one at bits 0-11, the upper one at bits 16-27.
// The pairing follows the register names, so C1CR shares its register with C2CB, not with C1CB.
const QRX4RegisterField kProcAmpC1Y = {kRegWZ1ProcAmpC1Y_C1CB, 0xFFF, 0};
const QRX4RegisterField kProcAmpC1CB = {kRegWZ1ProcAmpC1Y_C1CB, 0xFFF0000, 16};
const QRX4RegisterField kProcAmpC1CR = {kRegWZ1ProcAmpC1CR_C2CB, 0xFFF, 0};
const QRX4RegisterField kProcAmpC2CB = {kRegWZ1ProcAmpC1CR_C2CB, 0xFFF0000, 16};
const QRX4RegisterField kProcAmpC2CR = {kRegWZ1ProcAmpC2CROffsetY, 0xFFF, 0};
const QRX4RegisterField kProcAmpOffsetY = {kRegWZ1ProcAmpC2CROffsetY, 0xFFF0000, 16};

// The value is given unshifted; mask and shift are left to WriteRegister. Setting field A to 12,
// for example, means the bits 12 << 21 = 0x1800000.
bool SetField(CQRX4Card& card, const QRX4RegisterField& f, uint32_t value) {
    return card.WriteRegister(f.reg, value, f.mask, f.shift);
}

// Writes out only after a successful read, so a caller's starting value survives a failure.
// GetConversionMode and GetAnalogOutputType start from known values for that reason. The
// conversion to T lets the same helper fill enumerations as well as plain numbers, without
// checking that the value is a named one.
template <typename T>
bool GetField(CQRX4Card& card, const QRX4RegisterField& f, T& out) {
    uint32_t value = 0;
    if (!card.ReadRegister(f.reg, value, f.mask, f.shift))
        return false;
    out = T(value);
    return true;
}

// A field of all 32 bits with no shift, which gives whole registers the same rule as fields: out
// is untouched on failure.
bool GetWhole(CQRX4Card& card, uint32_t reg, uint32_t& out) {
    return GetField(card, QRX4RegisterField{reg, 0xFFFFFFFF, 0}, out);
}

// What the converter's standards and flags are for each mode.
struct ModeSetting {
    QRX4Standard in, out;
    // Written as 1 or 0 into the one-bit pulldown and deinterlace fields.
    bool pulldown, deinterlace;
};
const QRX4Standard k1080 = QRX4_STANDARD_1080, k720 = QRX4_STANDARD_720, k525 = QRX4_STANDARD_525,
                   k625 = QRX4_STANDARD_625, k1080p = QRX4_STANDARD_1080p;
// Indexed directly by mode, so the row order is part of the meaning and a new mode needs its row
// at the matching place. Several modes have equal rows, such as 0 and 11; where the card has two
// converters, the frame rates written by SetConversionMode can still set them apart.
const ModeSetting kModeSettings[31] = {
    {k1080, k525, false, false},   // 0
    {k1080, k625, false, false},   // 1
    {k720, k525, false, false},    // 2
    {k720, k625, false, false},    // 3
    {k525, k1080, false, false},   // 4
    {k525, k720, false, false},    // 5
    {k625, k1080, false, false},   // 6
    {k625, k720, false, false},    // 7
    {k720, k1080, false, false},   // 8
    {k720, k1080, false, false},   // 9
    {k720, k1080, false, false},   // 10
    {k1080, k525, false, false},   // 11
    {k1080, k525, true, false},    // 12
    {k1080, k525, false, false},   // 13
    {k1080, k525, false, false},   // 14
    {k1080, k525, true, false},    // 15
    {k1080, k525, false, false},   // 16
    {k1080, k720, false, false},   // 17
    {k1080, k720, false, false},   // 18
    {k1080, k720, false, false},   // 19
    {k1080, k720, false, false},   // 20
    {k720, k1080, false, false},   // 21
    {k525, k1080, false, false},   // 22
    {k525, k525, false, false},    // 23
    {k625, k625, false, false},    // 24
    {k525, k525, false, true},     // 25
    {k625, k625, false, true},     // 26
    {k1080, k1080, false, true},   // 27
    {k1080, k1080, false, true},   // 28
    {k1080, k1080, false, true},   // 29
    {k1080p, k720, false, false},  // 30
};

// The pairs of standards a mode is read back from; other pairs (720 to 1080
// among them) give no mode.
struct ModeReadBack {
    QRX4Standard in, out;
    uint32_t mode;
};
// Each pair occurs once, so at most one row matches. Modes that share a pair come back as the one
// listed: 12 is set as 1080 to 525 with pulldown but reads back as 0, and 25 reads back as 23
// because the deinterlace flag is not consulted.
const ModeReadBack kModeReadBacks[] = {
    {k1080, k525, 0}, {k1080, k625, 1}, {k720, k525, 2},  {k720, k625, 3},  {k525, k1080, 4},
    {k525, k720, 5},  {k525, k525, 23}, {k625, k1080, 6}, {k625, k720, 7},  {k625, k625, 24},
    {k1080p, k720, 30},
};

// Field A (bits 21-24) and field B (bits 13-15) of each analog output type.
struct OutputTypeFields {
    uint32_t a, b;
};
// Indexed by output type. Types 9 and 10 have the same pair, and so do 12 and 13, so the card's
// registers cannot tell these apart.
const OutputTypeFields kOutputTypes[15] = {
    {12, 2}, {8, 2}, {9, 2}, {10, 2}, {1, 2}, {2, 2}, {12, 3}, {8, 3},
    {0, 3},  {12, 0}, {12, 0}, {12, 1}, {8, 0}, {8, 0}, {8, 1},
};

}  // namespace

// --- Converter fields ---

bool CQRX4Card::SetUpConvertMode(QRX4UpConvertMode mode) { return SetField(*this, kUpConvertMode, mode); }
bool CQRX4Card::GetUpConvertMode(QRX4UpConvertMode& outMode) { return GetField(*this, kUpConvertMode, outMode); }
// Changes the output side alone. SetConversionMode writes this field too, so an individual setting
// must come after it to last.
bool CQRX4Card::SetConverterOutStandard(QRX4Standard standard) {
    return SetField(*this, kConverterOutStandard, standard);
}
bool CQRX4Card::GetConverterOutStandard(QRX4Standard& outStandard) {
    return GetField(*this, kConverterOutStandard, outStandard);
}
bool CQRX4Card::SetConverterOutRate(QRX4FrameRate rate) { return SetField(*this, kConverterOutRate, rate); }
bool CQRX4Card::GetConverterOutRate(QRX4FrameRate& outRate) { return GetField(*this, kConverterOutRate, outRate); }
// Together with the output standard, this is what GetConversionMode identifies a mode by; changing
// either one alone can make it report another mode or none.
bool CQRX4Card::SetConverterInStandard(QRX4Standard standard) {
    return SetField(*this, kConverterInStandard, standard);
}
bool CQRX4Card::GetConverterInStandard(QRX4Standard& outStandard) {
    return GetField(*this, kConverterInStandard, outStandard);
}
bool CQRX4Card::SetConverterInRate(QRX4FrameRate rate) { return SetField(*this, kConverterInRate, rate); }
bool CQRX4Card::GetConverterInRate(QRX4FrameRate& outRate) { return GetField(*this, kConverterInRate, outRate); }
// One bit wide. SetConversionMode rewrites it for every mode, with 1 for modes 12 and 15 and 0 for
// the others.
bool CQRX4Card::SetConverterPulldown(uint32_t value) { return SetField(*this, kConverterPulldown, value); }
bool CQRX4Card::GetConverterPulldown(uint32_t& outValue) { return GetField(*this, kConverterPulldown, outValue); }
bool CQRX4Card::SetUpConvertLine21Mode(uint32_t value) { return SetField(*this, kUpConvertLine21Mode, value); }
bool CQRX4Card::GetUpConvertLine21Mode(uint32_t& outValue) {
    return GetField(*this, kUpConvertLine21Mode, outValue);
}
bool CQRX4Card::SetUpConvertLine21PassBlank(uint32_t value) {
    return SetField(*this, kUpConvertLine21PassBlank, value);
}
bool CQRX4Card::GetUpConvertLine21PassBlank(uint32_t& outValue) {
    return GetField(*this, kUpConvertLine21PassBlank, outValue);
}
bool CQRX4Card::SetDownConvertMode(QRX4DownConvertMode mode) { return SetField(*this, kDownConvertMode, mode); }
bool CQRX4Card::GetDownConvertMode(QRX4DownConvertMode& outMode) {
    return GetField(*this, kDownConvertMode, outMode);
}
bool CQRX4Card::SetIsoConvertMode(QRX4IsoConvertMode mode) { return SetField(*this, kIsoConvertMode, mode); }
bool CQRX4Card::GetIsoConvertMode(QRX4IsoConvertMode& outMode) { return GetField(*this, kIsoConvertMode, outMode); }
bool CQRX4Card::SetUFCClockEnable(bool enable) { return SetField(*this, kUFCClockEnable, enable ? 1 : 0); }
// Reads through the boolean form of the register read, using the same descriptor as the setter so
// that both stay on bit 31.
bool CQRX4Card::GetUFCClockEnable(bool& outEnable) {
    return ReadRegisterBool(kUFCClockEnable.reg, outEnable, kUFCClockEnable.mask, kUFCClockEnable.shift);
}
// Also rewritten by SetConversionMode, which sets it for modes 25 to 29 and clears it otherwise.
bool CQRX4Card::SetDeinterlaceMode(uint32_t value) { return SetField(*this, kDeinterlaceMode, value); }
bool CQRX4Card::GetDeinterlaceMode(uint32_t& outValue) { return GetField(*this, kDeinterlaceMode, outValue); }

// --- Conversion mode ---

bool CQRX4Card::SetConversionMode(QRX4ConversionMode mode) {
    // Guards the table lookup below; nothing has been written when this refuses.
    if (mode > QRX4_CONVERSIONMODE_LAST)
        return false;
    const ModeSetting& s = kModeSettings[mode];
    // Every step runs even after a refused one, so the converter gets as
    // much of the mode as the card takes; a refusal is still reported.
    bool ok = SetConverterInStandard(s.in);
    // The call stands to the left of && on purpose: with ok first, an earlier failure would skip
    // the write.
    ok = SetConverterOutStandard(s.out) && ok;
    // The rate fields are written only if the card reports exactly two converters; otherwise they
    // keep whatever they held. The rates come from the mode's input and output video formats, not
    // from the table.
    if (GetFeatureValue(kFeatureUpDownConverterCount) == 2) {
        ok = SetConverterInRate(QRX4VideoFormatToFrameRate(QRX4ConversionModeToInputFormat(mode))) && ok;
        ok = SetConverterOutRate(QRX4VideoFormatToFrameRate(QRX4ConversionModeToOutputFormat(mode))) && ok;
    }
    // Both flags are written even when they are 0, so that a flag from the previous mode does not
    // carry over.
    ok = SetConverterPulldown(s.pulldown ? 1 : 0) && ok;
    ok = SetDeinterlaceMode(s.deinterlace ? 1 : 0) && ok;
    return ok;
}

// Recognises a mode from the two standards alone. Rates, pulldown and deinterlace are not read, so
// the answer stands for a group of modes with the same pair.
bool CQRX4Card::GetConversionMode(QRX4ConversionMode& outMode) {
    QRX4Standard in = QRX4_STANDARD_INVALID, out = QRX4_STANDARD_INVALID;
    // Unreadable standards name no mode at all: nothing to report.
    if (!GetConverterInStandard(in) || !GetConverterOutStandard(out))
        return false;
    // Stays in place if no pair matches, so a caller must compare the result with this value even
    // when the method returns true. Mode 17, 1080 to 720, ends up this way.
    uint32_t mode = kQRX4ConversionModeUnmatched;
    for (const ModeReadBack& m : kModeReadBacks)
        if (m.in == in && m.out == out)
            mode = m.mode;
    outMode = QRX4ConversionMode(mode);
    // The result depends on the input standard only, not on whether a mode was found; outMode has
    // been written in either case.
    return in <= QRX4_STANDARD_1080p;
}

// --- Proc amp ---

bool CQRX4Card::SetProcAmpSDRegsInitialized(uint32_t value) {
    return WriteRegister(kVRegProcAmpSDRegsInitialized, value);
}
bool CQRX4Card::SetProcAmpStandardDefBrightness(uint32_t value) {
    return WriteRegister(kVRegProcAmpStandardDefBrightness, value);
}
bool CQRX4Card::SetProcAmpStandardDefContrast(uint32_t value) {
    return WriteRegister(kVRegProcAmpStandardDefContrast, value);
}
bool CQRX4Card::SetProcAmpStandardDefSaturation(uint32_t value) {
    return WriteRegister(kVRegProcAmpStandardDefSaturation, value);
}
// Hue has a register in the standard definition group only; the high definition group has none
// here.
bool CQRX4Card::SetProcAmpStandardDefHue(uint32_t value) { return WriteRegister(kVRegProcAmpStandardDefHue, value); }
bool CQRX4Card::SetProcAmpStandardDefCbOffset(uint32_t value) {
    return WriteRegister(kVRegProcAmpStandardDefCbOffset, value);
}
bool CQRX4Card::SetProcAmpStandardDefCrOffset(uint32_t value) {
    return WriteRegister(kVRegProcAmpStandardDefCrOffset, value);
}
bool CQRX4Card::SetProcAmpHDRegsInitialized(uint32_t value) {
    return WriteRegister(kVRegProcAmpHDRegsInitialized, value);
}
bool CQRX4Card::SetProcAmpHighDefBrightness(uint32_t value) {
    return WriteRegister(kVRegProcAmpHighDefBrightness, value);
}
bool CQRX4Card::SetProcAmpHighDefContrast(uint32_t value) {
    return WriteRegister(kVRegProcAmpHighDefContrast, value);
}
// High definition keeps separate saturations for Cb and Cr, where standard definition has a single
// one, so both must be set to change the overall saturation.
bool CQRX4Card::SetProcAmpHighDefSaturationCb(uint32_t value) {
    return WriteRegister(kVRegProcAmpHighDefSaturationCb, value);
}
bool CQRX4Card::SetProcAmpHighDefSaturationCr(uint32_t value) {
    return WriteRegister(kVRegProcAmpHighDefSaturationCr, value);
}
bool CQRX4Card::SetProcAmpHighDefCbOffset(uint32_t value) {
    return WriteRegister(kVRegProcAmpHighDefCbOffset, value);
}
bool CQRX4Card::SetProcAmpHighDefCrOffset(uint32_t value) {
    return WriteRegister(kVRegProcAmpHighDefCrOffset, value);
}
// The getters of this group read whole registers, mirroring the setters, and leave outValue
// unchanged when the read fails.
bool CQRX4Card::GetProcAmpSDRegsInitialized(uint32_t& outValue) {
    return GetWhole(*this, kVRegProcAmpSDRegsInitialized, outValue);
}
bool CQRX4Card::GetProcAmpStandardDefBrightness(uint32_t& outValue) {
    return GetWhole(*this, kVRegProcAmpStandardDefBrightness, outValue);
}
bool CQRX4Card::GetProcAmpStandardDefContrast(uint32_t& outValue) {
    return GetWhole(*this, kVRegProcAmpStandardDefContrast, outValue);
}
bool CQRX4Card::GetProcAmpStandardDefSaturation(uint32_t& outValue) {
    return GetWhole(*this, kVRegProcAmpStandardDefSaturation, outValue);
}
bool CQRX4Card::GetProcAmpStandardDefHue(uint32_t& outValue) {
    return GetWhole(*this, kVRegProcAmpStandardDefHue, outValue);
}
bool CQRX4Card::GetProcAmpStandardDefCbOffset(uint32_t& outValue) {
    return GetWhole(*this, kVRegProcAmpStandardDefCbOffset, outValue);
}
bool CQRX4Card::GetProcAmpStandardDefCrOffset(uint32_t& outValue) {
    return GetWhole(*this, kVRegProcAmpStandardDefCrOffset, outValue);
}
bool CQRX4Card::GetProcAmpHDRegsInitialized(uint32_t& outValue) {
    return GetWhole(*this, kVRegProcAmpHDRegsInitialized, outValue);
}
bool CQRX4Card::GetProcAmpHighDefBrightness(uint32_t& outValue) {
    return GetWhole(*this, kVRegProcAmpHighDefBrightness, outValue);
}
bool CQRX4Card::GetProcAmpHighDefContrast(uint32_t& outValue) {
    return GetWhole(*this, kVRegProcAmpHighDefContrast, outValue);
}
bool CQRX4Card::GetProcAmpHighDefSaturationCb(uint32_t& outValue) {
    return GetWhole(*this, kVRegProcAmpHighDefSaturationCb, outValue);
}
bool CQRX4Card::GetProcAmpHighDefSaturationCr(uint32_t& outValue) {
    return GetWhole(*this, kVRegProcAmpHighDefSaturationCr, outValue);
}
bool CQRX4Card::GetProcAmpHighDefCbOffset(uint32_t& outValue) {
    return GetWhole(*this, kVRegProcAmpHighDefCbOffset, outValue);
}
bool CQRX4Card::GetProcAmpHighDefCrOffset(uint32_t& outValue) {
    return GetWhole(*this, kVRegProcAmpHighDefCrOffset, outValue);
}
// From here on the values are packed two to a register and limited to 12 bits, 0 to 0xFFF. Writing
// one half has to preserve the other, so these go through the masked fields instead of a plain
// register write.
bool CQRX4Card::SetWZ1ProcAmpC1Y(uint32_t value) { return SetField(*this, kProcAmpC1Y, value); }
bool CQRX4Card::SetWZ1ProcAmpC1CB(uint32_t value) { return SetField(*this, kProcAmpC1CB, value); }
bool CQRX4Card::SetWZ1ProcAmpC1CR(uint32_t value) { return SetField(*this, kProcAmpC1CR, value); }
bool CQRX4Card::SetWZ1ProcAmpC2CB(uint32_t value) { return SetField(*this, kProcAmpC2CB, value); }
bool CQRX4Card::SetWZ1ProcAmpC2CR(uint32_t value) { return SetField(*this, kProcAmpC2CR, value); }
bool CQRX4Card::SetWZ1ProcAmpOffsetY(uint32_t value) { return SetField(*this, kProcAmpOffsetY, value); }
bool CQRX4Card::GetWZ1ProcAmpC1Y(uint32_t& outValue) { return GetField(*this, kProcAmpC1Y, outValue); }
bool CQRX4Card::GetWZ1ProcAmpC1CB(uint32_t& outValue) { return GetField(*this, kProcAmpC1CB, outValue); }
bool CQRX4Card::GetWZ1ProcAmpC1CR(uint32_t& outValue) { return GetField(*this, kProcAmpC1CR, outValue); }
bool CQRX4Card::GetWZ1ProcAmpC2CB(uint32_t& outValue) { return GetField(*this, kProcAmpC2CB, outValue); }
bool CQRX4Card::GetWZ1ProcAmpC2CR(uint32_t& outValue) { return GetField(*this, kProcAmpC2CR, outValue); }
bool CQRX4Card::GetWZ1ProcAmpOffsetY(uint32_t& outValue) { return GetField(*this, kProcAmpOffsetY, outValue); }
// Five bits wide, so modes 0 to 31 fit; the number is passed on without being checked.
bool CQRX4Card::SetAnalogInputMode(uint32_t mode) { return SetField(*this, kAnalogInputMode, mode); }
bool CQRX4Card::GetAnalogInputMode(uint32_t& outMode) { return GetField(*this, kAnalogInputMode, outMode); }

// --- Analog output and stereo compressor ---

bool CQRX4Card::SetAnalogOutControlBits13To15(uint32_t value) { return SetField(*this, kAnalogOutFieldB, value); }
bool CQRX4Card::GetAnalogOutControlBits13To15(uint32_t& outValue) {
    return GetField(*this, kAnalogOutFieldB, outValue);
}

// Looks up the type's two field values and writes them one after the other. Type 0, for example,
// puts 12 in field A and 2 in field B.
bool CQRX4Card::SetAnalogOutputType(QRX4AnalogOutputType type) {
    if (type > QRX4_AnalogOutputTypeLast)
        return false;
    // Field B is written only if field A was accepted. Between the writes the register holds the
    // new A with the old B: going from type 0 (12, 2) to type 7 (8, 3) passes through (8, 2),
    // which is type 1. If the second write fails, that mixture remains.
    return SetAnalogOutControlBits21To24(kOutputTypes[type].a) && SetAnalogOutControlBits13To15(kOutputTypes[type].b);
}

bool CQRX4Card::SetAnalogOutControlBits21To24(uint32_t value) { return SetField(*this, kAnalogOutFieldA, value); }

// Searches the table for the pair read from the card. Type 10 therefore comes back as 9, and 13 as
// 12. A pair that is not in the table, such as (0, 0), returns false and leaves outType as it was.
bool CQRX4Card::GetAnalogOutputType(QRX4AnalogOutputType& outType) {
    uint32_t a = 0, b = 0;
    if (!GetAnalogOutControlBits21To24(a) || !GetAnalogOutControlBits13To15(b))
        return false;
    // Types that share a pair read back as the first of them.
    for (uint32_t t = 0; t <= QRX4_AnalogOutputTypeLast; ++t)
        if (kOutputTypes[t].a == a && kOutputTypes[t].b == b) {
            outType = QRX4AnalogOutputType(t);
            return true;
        }
    return false;
}

bool CQRX4Card::GetAnalogOutControlBits21To24(uint32_t& outValue) {
    return GetField(*this, kAnalogOutFieldA, outValue);
}
bool CQRX4Card::SetStereoCompressorBits0To3(uint32_t value) { return SetField(*this, kStereoBits0To3, value); }
bool CQRX4Card::GetStereoCompressorBits0To3(uint32_t& outValue) { return GetField(*this, kStereoBits0To3, outValue); }
// Replaces all four bits at once, including those set through the single-bit setters below.
// Writing 5 sets bits 4 and 6 and clears bits 5 and 7.
bool CQRX4Card::SetStereoCompressorBits4To7(uint32_t value) { return SetField(*this, kStereoBits4To7, value); }
bool CQRX4Card::GetStereoCompressorBits4To7(uint32_t& outValue) { return GetField(*this, kStereoBits4To7, outValue); }
// Changes one bit of the group above and leaves its neighbours, which suits a caller that owns
// only this bit.
bool CQRX4Card::SetStereoCompressorBit4(uint32_t value) { return SetField(*this, kStereoBit4, value); }
bool CQRX4Card::GetStereoCompressorBit4(uint32_t& outValue) { return GetField(*this, kStereoBit4, outValue); }
bool CQRX4Card::SetStereoCompressorBit5(uint32_t value) { return SetField(*this, kStereoBit5, value); }
bool CQRX4Card::GetStereoCompressorBit5(uint32_t& outValue) { return GetField(*this, kStereoBit5, outValue); }
bool CQRX4Card::SetStereoCompressorBit6(uint32_t value) { return SetField(*this, kStereoBit6, value); }
bool CQRX4Card::GetStereoCompressorBit6(uint32_t& outValue) { return GetField(*this, kStereoBit6, outValue); }
bool CQRX4Card::SetStereoCompressorBit7(uint32_t value) { return SetField(*this, kStereoBit7, value); }
bool CQRX4Card::GetStereoCompressorBit7(uint32_t& outValue) { return GetField(*this, kStereoBit7, outValue); }
// Three bits wide, so values 0 to 7 fit. No field here covers bits 11-15 of this register.
bool CQRX4Card::SetStereoCompressorBits8To10(uint32_t value) { return SetField(*this, kStereoBits8To10, value); }
bool CQRX4Card::GetStereoCompressorBits8To10(uint32_t& outValue) {
    return GetField(*this, kStereoBits8To10, outValue);
}
bool CQRX4Card::SetStereoCompressorBits16To23(uint32_t value) { return SetField(*this, kStereoBits16To23, value); }
bool CQRX4Card::GetStereoCompressorBits16To23(uint32_t& outValue) {
    return GetField(*this, kStereoBits16To23, outValue);
}
// The value is the byte itself, not its place in the register: 0x12 is stored as 0x12000000.
bool CQRX4Card::SetStereoCompressorBits24To31(uint32_t value) { return SetField(*this, kStereoBits24To31, value); }
bool CQRX4Card::GetStereoCompressorBits24To31(uint32_t& outValue) {
    return GetField(*this, kStereoBits24To31, outValue);
}
