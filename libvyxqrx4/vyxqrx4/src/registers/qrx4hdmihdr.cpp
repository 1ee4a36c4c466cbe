/*
 * Keeps the HDR metadata of the HDMI output, with one table entry per field so that the public
 * setters and getters are thin calls to a shared write path and a shared read path. A write goes
 * to the field's virtual register and, depending on the every-frame task mode, also to its bits in
 * a transmitter register; a read comes from the virtual register alone. The two output switches
 * differ: they live in the hardware control register and are read back from there. Whole records
 * run through a second table that pairs fields with record members, and a preset wraps such a
 * record write between switching HDR off and on.
 */
#include "vyxqrx4/src/card/qrx4card.h"

#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/vocab/qrx4hdrfloatvalues.h"
#include "vyxqrx4/src/vocab/qrx4hdrregistervalues.h"
#include "vyxqrx4/src/vocab/qrx4hdrutils.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

// The limit is inclusive: 50000 is accepted and 50001 declined. A 16-bit value can be as high as
// 65535, so the parameter type alone does not keep a chromaticity in range.
const uint16_t kMaxChromaticity = 50000;

// One metadata field: the driver's virtual register (the value of record)
// and the hardware bits that feed the transmitter.
struct HDRField {
    // Takes the whole value, unshifted. A setting therefore reads back correctly even when the
    // task mode kept it from the hardware.
    uint32_t vreg;
    // Fields share hardware registers, so mask and shift must describe the same bits and must not
    // overlap those of a neighbour.
    uint32_t reg, mask, shift;
    // Switches on two extra rules in WriteField: the range limit, and no hardware write after a
    // failed virtual one.
    bool chromaticity;
};
// X takes the low half of a primary's register and Y the high half, so an X of 15000 lands as
// 0x00003A98 and a Y of 15000 as 0x3A980000.
const HDRField kGreenX = {kVRegHdrGreenXCh1, kRegHDMIHDRGreenPrimary, 0xFFFF, 0, true};
const HDRField kGreenY = {kVRegHdrGreenYCh1, kRegHDMIHDRGreenPrimary, 0xFFFF0000, 16, true};
const HDRField kBlueX = {kVRegHdrBlueXCh1, kRegHDMIHDRBluePrimary, 0xFFFF, 0, true};
const HDRField kBlueY = {kVRegHdrBlueYCh1, kRegHDMIHDRBluePrimary, 0xFFFF0000, 16, true};
const HDRField kRedX = {kVRegHdrRedXCh1, kRegHDMIHDRRedPrimary, 0xFFFF, 0, true};
const HDRField kRedY = {kVRegHdrRedYCh1, kRegHDMIHDRRedPrimary, 0xFFFF0000, 16, true};
const HDRField kWhiteX = {kVRegHdrWhiteXCh1, kRegHDMIHDRWhitePoint, 0xFFFF, 0, true};
const HDRField kWhiteY = {kVRegHdrWhiteYCh1, kRegHDMIHDRWhitePoint, 0xFFFF0000, 16, true};
const HDRField kMaxMasteringLuminance = {kVRegHdrMasterLumMaxCh1, kRegHDMIHDRMasteringLuminence, 0xFFFF, 0, false};
const HDRField kMinMasteringLuminance = {kVRegHdrMasterLumMinCh1, kRegHDMIHDRMasteringLuminence, 0xFFFF0000, 16, false};
const HDRField kMaxContentLightLevel = {kVRegHdrMaxCLLCh1, kRegHDMIHDRLightLevel, 0xFFFF, 0, false};
const HDRField kMaxFrameAverageLightLevel = {kVRegHdrMaxFALLCh1, kRegHDMIHDRLightLevel, 0xFFFF0000, 16, false};
// The control register is the most crowded one: bit 0 is the constant-luminance flag, bits 6 and 7
// are the output switches, bits 16 to 23 belong to this field and 24 to 31 to the colorimetry. A
// write without the right mask would disturb the others.
const HDRField kTransferFunction = {kVRegHdrTransferCh1, kRegHDMIHDRControl, 0xFF0000, 16, false};
const HDRField kColorimetry = {kVRegHdrColorimetryCh1, kRegHDMIHDRControl, 0xFF000000, 24, false};
const HDRField kConstantLuminance = {kVRegHdrLuminanceCh1, kRegHDMIHDRControl, 0x1, 0, false};

// A refusal by design (no HDR over HDMI, a chromaticity out of range) is not
// a refused write: the whole-set setters tell the two apart.
enum class Outcome { Written, Declined, WriteFailed };

// Both refusals come before the first register write, so a declined value leaves the old one in
// place everywhere. For example, 50001 for kGreenX is Declined with nothing written, while 1000
// for kMaxContentLightLevel in task mode 0 goes to the virtual register and then to bits 0 to 15
// of the light-level register.
Outcome WriteField(CQRX4Card& card, const HDRField& f, uint32_t value) {
    // An unreadable mode counts as 2: only the virtual register is written.
    uint32_t taskMode = 2;
    card.GetEveryFrameTaskMode(taskMode);
    if (f.chromaticity && value > kMaxChromaticity)
        return Outcome::Declined;
    if (!card.IsFeatureSupported(kFeatureHDMIHDROut))
        return Outcome::Declined;
    // Done in every task mode, because ReadField looks nowhere else.
    const bool virtualOk = card.WriteRegister(f.vreg, value);
    if (taskMode == 1 || taskMode == 2)
        return virtualOk ? Outcome::Written : Outcome::WriteFailed;
    // A chromaticity the driver did not take is not sent either; the other
    // fields go to the transmitter regardless.
    if (f.chromaticity && !virtualOk)
        return Outcome::WriteFailed;
    // After a failed virtual write the outcome is WriteFailed even if this one succeeds; the
    // transmitter can then hold a newer value than the one the getters report.
    const bool hardwareOk = card.WriteRegister(f.reg, value, f.mask, f.shift);
    return virtualOk && hardwareOk ? Outcome::Written : Outcome::WriteFailed;
}

// The out parameter changes only on success, so after false the caller's variable keeps what it
// held. The cast drops bits that T has no room for: a register value of 0x1FF read into a uint8_t
// becomes 0xFF.
template <typename T>
bool ReadField(CQRX4Card& card, const HDRField& f, T& out) {
    uint32_t value = 0;
    if (!card.IsFeatureSupported(kFeatureHDMIHDROut) || !card.ReadRegister(f.vreg, value))
        return false;
    out = T(value);
    return true;
}

// Works on the hardware register directly, with no virtual register and no look at the task mode,
// so a switch takes effect in modes where metadata stays in the virtual registers.
Outcome WriteEnableBit(CQRX4Card& card, uint32_t bit, bool enable) {
    if (!card.IsFeatureSupported(kFeatureHDMIHDROut))
        return Outcome::Declined;
    // The result is fixed before the wait: a wait that times out does not turn a good write into a
    // failure, and the wait also runs after a failed write.
    const bool ok = card.WriteRegister(kRegHDMIHDRControl, enable ? 1 : 0, 1u << bit, bit);
    // The transmitter takes the switch at the next field 0; the wait only paces.
    card.WaitForOutputFieldID(0, 0);
    return ok ? Outcome::Written : Outcome::WriteFailed;
}

// False has three causes that the caller cannot tell apart: the feature is missing, the read
// failed, or the bit is clear.
bool ReadEnableBit(CQRX4Card& card, uint32_t bit) {
    bool enabled = false;
    return card.IsFeatureSupported(kFeatureHDMIHDROut) &&
           card.ReadRegisterBool(kRegHDMIHDRControl, enabled, 1u << bit, bit) && enabled;
}

// These are bit positions, not masks; the helpers above shift them, so 7 becomes 0x80 and 6
// becomes 0x40.
const uint32_t kHDREnableBit = 7;
const uint32_t kDolbyVisionEnableBit = 6;

// The fourteen fields in record order; the record's last byte is the
// colorimetry (the constant-luminance flag is not in the set).
struct RecordField {
    const HDRField* field;
    // Each entry sets exactly one of the two member pointers. The loops test wide and otherwise
    // use narrow unchecked, so an entry with both null would be undefined behaviour.
    uint16_t QRX4HDRRegisterValues::*wide;
    uint8_t QRX4HDRRegisterValues::*narrow;
};
// The bound has to match the list. With a larger bound the extra entries would be filled with null
// pointers, which the loops would follow.
const RecordField kRecordFields[14] = {
    {&kGreenX, &QRX4HDRRegisterValues::greenPrimaryX, nullptr},
    {&kGreenY, &QRX4HDRRegisterValues::greenPrimaryY, nullptr},
    {&kBlueX, &QRX4HDRRegisterValues::bluePrimaryX, nullptr},
    {&kBlueY, &QRX4HDRRegisterValues::bluePrimaryY, nullptr},
    {&kRedX, &QRX4HDRRegisterValues::redPrimaryX, nullptr},
    {&kRedY, &QRX4HDRRegisterValues::redPrimaryY, nullptr},
    {&kWhiteX, &QRX4HDRRegisterValues::whitePointX, nullptr},
    {&kWhiteY, &QRX4HDRRegisterValues::whitePointY, nullptr},
    {&kMaxMasteringLuminance, &QRX4HDRRegisterValues::maxMasteringLuminance, nullptr},
    {&kMinMasteringLuminance, &QRX4HDRRegisterValues::minMasteringLuminance, nullptr},
    {&kMaxContentLightLevel, &QRX4HDRRegisterValues::maxContentLightLevel, nullptr},
    {&kMaxFrameAverageLightLevel, &QRX4HDRRegisterValues::maxFrameAverageLightLevel, nullptr},
    {&kTransferFunction, nullptr, &QRX4HDRRegisterValues::electroOpticalTransferFunction},
    {&kColorimetry, nullptr, &QRX4HDRRegisterValues::constantLuminance},
};

// Carries on after a failure, so one refused register does not hold back the later fields.
// Declined fields do not count as refused: a greenPrimaryX of 60000 is skipped, the other thirteen
// are written, and the result can still be true.
bool WriteRecord(CQRX4Card& card, const QRX4HDRRegisterValues& values) {
    bool refused = false;
    for (const RecordField& r : kRecordFields) {
        const uint32_t value = r.wide ? uint32_t(values.*r.wide) : uint32_t(values.*r.narrow);
        if (WriteField(card, *r.field, value) == Outcome::WriteFailed)
            refused = true;
    }
    return !refused;
}

// Output off for the duration of the writes, then on again.
bool ApplyPreset(CQRX4Card& card, void (*fill)(QRX4HDRRegisterValues&)) {
    QRX4HDRRegisterValues values;
    fill(values);
    bool ok = WriteEnableBit(card, kHDREnableBit, false) != Outcome::WriteFailed;
    // The call stands to the left of && here and in the next statement. With ok first, a failed
    // step would skip the rest and could leave the output switched off.
    ok = WriteRecord(card, values) && ok;
    ok = WriteEnableBit(card, kHDREnableBit, true) != Outcome::WriteFailed && ok;
    return ok;
}

}  // namespace

// In this and the other single-field setters, true means that the value was written. A declined
// value gives false just like a failed write, which is stricter than WriteRecord.
bool CQRX4Card::SetHDMIHDRGreenPrimaryX(uint16_t value) {
    return WriteField(*this, kGreenX, value) == Outcome::Written;
}
bool CQRX4Card::GetHDMIHDRGreenPrimaryX(uint16_t& outValue) { return ReadField(*this, kGreenX, outValue); }
bool CQRX4Card::SetHDMIHDRGreenPrimaryY(uint16_t value) {
    return WriteField(*this, kGreenY, value) == Outcome::Written;
}
bool CQRX4Card::GetHDMIHDRGreenPrimaryY(uint16_t& outValue) { return ReadField(*this, kGreenY, outValue); }
bool CQRX4Card::SetHDMIHDRBluePrimaryX(uint16_t value) { return WriteField(*this, kBlueX, value) == Outcome::Written; }
bool CQRX4Card::GetHDMIHDRBluePrimaryX(uint16_t& outValue) { return ReadField(*this, kBlueX, outValue); }
bool CQRX4Card::SetHDMIHDRBluePrimaryY(uint16_t value) { return WriteField(*this, kBlueY, value) == Outcome::Written; }
bool CQRX4Card::GetHDMIHDRBluePrimaryY(uint16_t& outValue) { return ReadField(*this, kBlueY, outValue); }
bool CQRX4Card::SetHDMIHDRRedPrimaryX(uint16_t value) { return WriteField(*this, kRedX, value) == Outcome::Written; }
bool CQRX4Card::GetHDMIHDRRedPrimaryX(uint16_t& outValue) { return ReadField(*this, kRedX, outValue); }
bool CQRX4Card::SetHDMIHDRRedPrimaryY(uint16_t value) { return WriteField(*this, kRedY, value) == Outcome::Written; }
bool CQRX4Card::GetHDMIHDRRedPrimaryY(uint16_t& outValue) { return ReadField(*this, kRedY, outValue); }
bool CQRX4Card::SetHDMIHDRWhitePointX(uint16_t value) {
    return WriteField(*this, kWhiteX, value) == Outcome::Written;
}
bool CQRX4Card::GetHDMIHDRWhitePointX(uint16_t& outValue) { return ReadField(*this, kWhiteX, outValue); }
bool CQRX4Card::SetHDMIHDRWhitePointY(uint16_t value) {
    return WriteField(*this, kWhiteY, value) == Outcome::Written;
}
bool CQRX4Card::GetHDMIHDRWhitePointY(uint16_t& outValue) { return ReadField(*this, kWhiteY, outValue); }
bool CQRX4Card::SetHDMIHDRMaxMasteringLuminance(uint16_t value) {
    return WriteField(*this, kMaxMasteringLuminance, value) == Outcome::Written;
}
bool CQRX4Card::GetHDMIHDRMaxMasteringLuminance(uint16_t& outValue) {
    return ReadField(*this, kMaxMasteringLuminance, outValue);
}
bool CQRX4Card::SetHDMIHDRMinMasteringLuminance(uint16_t value) {
    return WriteField(*this, kMinMasteringLuminance, value) == Outcome::Written;
}
bool CQRX4Card::GetHDMIHDRMinMasteringLuminance(uint16_t& outValue) {
    return ReadField(*this, kMinMasteringLuminance, outValue);
}
bool CQRX4Card::SetHDMIHDRMaxContentLightLevel(uint16_t value) {
    return WriteField(*this, kMaxContentLightLevel, value) == Outcome::Written;
}
bool CQRX4Card::GetHDMIHDRMaxContentLightLevel(uint16_t& outValue) {
    return ReadField(*this, kMaxContentLightLevel, outValue);
}
bool CQRX4Card::SetHDMIHDRMaxFrameAverageLightLevel(uint16_t value) {
    return WriteField(*this, kMaxFrameAverageLightLevel, value) == Outcome::Written;
}
bool CQRX4Card::GetHDMIHDRMaxFrameAverageLightLevel(uint16_t& outValue) {
    return ReadField(*this, kMaxFrameAverageLightLevel, outValue);
}
// The eight-bit parameter exactly fits the mask 0xFF0000, so a value of 2 becomes 0x00020000 and
// cannot spill into the colorimetry above it.
bool CQRX4Card::SetHDMIHDRTransferFunction(uint8_t value) {
    return WriteField(*this, kTransferFunction, value) == Outcome::Written;
}
bool CQRX4Card::GetHDMIHDRTransferFunction(uint8_t& outValue) {
    return ReadField(*this, kTransferFunction, outValue);
}
// SetHDMIHDRData writes the same field from the record's last member, so a later record write or
// preset replaces what is set here.
bool CQRX4Card::SetHDMIHDRColorimetry(uint8_t value) {
    return WriteField(*this, kColorimetry, value) == Outcome::Written;
}
bool CQRX4Card::GetHDMIHDRColorimetry(uint8_t& outValue) { return ReadField(*this, kColorimetry, outValue); }
// Record and preset writes leave this flag as it was, so it has to be set separately.
bool CQRX4Card::SetHDMIHDRConstantLuminance(bool value) {
    return WriteField(*this, kConstantLuminance, value ? 1 : 0) == Outcome::Written;
}
bool CQRX4Card::GetHDMIHDRConstantLuminance() {
    uint32_t value = 0;
    return ReadField(*this, kConstantLuminance, value) && value != 0;
}

bool CQRX4Card::SetHDMIHDREnabled(bool enable) {
    return WriteEnableBit(*this, kHDREnableBit, enable) == Outcome::Written;
}
bool CQRX4Card::GetHDMIHDREnabled() { return ReadEnableBit(*this, kHDREnableBit); }
// Independent of the HDR switch: turning one on does not turn the other off.
bool CQRX4Card::SetHDMIOutDolbyVisionEnabled(bool enable) {
    return WriteEnableBit(*this, kDolbyVisionEnableBit, enable) == Outcome::Written;
}
bool CQRX4Card::GetHDMIOutDolbyVisionEnabled() { return ReadEnableBit(*this, kDolbyVisionEnableBit); }

// A true result does not prove that every field was stored, since declined ones pass. The output
// also stays on during the writes, unlike in ApplyPreset.
bool CQRX4Card::SetHDMIHDRData(const QRX4HDRRegisterValues& values) { return WriteRecord(*this, values); }

// The single results are ignored and the return value is always true. A field that could not be
// read keeps what the caller had in outValues, so fill the record beforehand if that matters.
bool CQRX4Card::GetHDMIHDRData(QRX4HDRRegisterValues& outValues) {
    for (const RecordField& r : kRecordFields) {
        if (r.wide)
            ReadField(*this, *r.field, outValues.*r.wide);
        else
            ReadField(*this, *r.field, outValues.*r.narrow);
    }
    return true;
}

bool CQRX4Card::SetHDMIHDRDataFromValues(const QRX4HDRFloatValues& values) {
    QRX4HDRRegisterValues record;
    // The conversion finishes before the first write, so values that cannot be converted leave the
    // registers as they were.
    if (!QRX4HDRFloatValuesToRegisterValues(values, record))
        return false;
    return SetHDMIHDRData(record);
}

bool CQRX4Card::GetHDMIHDRDataValues(QRX4HDRFloatValues& outValues) {
    // Without the feature no field is read: there is nothing to convert.
    if (!IsFeatureSupported(kFeatureHDMIHDROut))
        return false;
    QRX4HDRRegisterValues record;
    GetHDMIHDRData(record);
    return QRX4HDRRegisterValuesToFloatValues(record, outValues);
}

// On a card without the HDR feature each step is declined, not failed, so the presets return true
// although nothing was written.
bool CQRX4Card::SetHDMIHDRBT2020() { return ApplyPreset(*this, QRX4SetHDRRegisterValuesBT2020); }
bool CQRX4Card::SetHDMIHDRDCIP3() { return ApplyPreset(*this, QRX4SetHDRRegisterValuesDCIP3); }
