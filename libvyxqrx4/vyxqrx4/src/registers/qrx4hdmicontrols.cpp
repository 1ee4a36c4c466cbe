/*
 * Translates HDMI input, HDMI output and rasterizer settings into bit fields of the card's
 * registers, returning false when the model, the input number or the register access rules a
 * request out. Input methods pick their register from the input count of the stored board ID,
 * while output methods ask the device for its ID again on each call. The two halves share state:
 * the input control register also carries output settings such as 4:2:0 preference, centre cut and
 * part of the output bit depth. Metadata and output status come from virtual registers and are
 * unpacked into structures.
 */
#include "vyxqrx4/src/card/qrx4card.h"

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/driver/records/qrx4hdmioutputstatus.h"
#include "vyxqrx4/src/vocab/qrx4hdrfloatvalues.h"
#include "vyxqrx4/src/vocab/qrx4hdrregistervalues.h"
#include "vyxqrx4/src/vocab/qrx4hdrutils.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

// Green, blue, red, white, mastering luminance, light level follow the info register.
const uint32_t kDrmValueRegisters = 6;

// The four-input model's status and control register of each input: at 21
// and 22 in a four-lane input block, at 19 and 20 in an older one.
const uint32_t kFourInputStatusRegs[4] = {kRegHDMIIn4Block1 + 21, kRegHDMIIn4Block2 + 21, kRegHDMIInBlock3 + 19,
                                          kRegHDMIInBlock4 + 19};
// Entries must stay in the same input order as the status table, because one index selects from
// both. Callers have to bound that index by 4 first.
const uint32_t kFourInputControlRegs[4] = {kRegHDMIIn4Block1 + 22, kRegHDMIIn4Block2 + 22, kRegHDMIInBlock3 + 20,
                                           kRegHDMIInBlock4 + 20};
const QRX4DeviceID kFourInputModel = DEVICE_ID_OVRAHDMI;
// Its locked state is two bits.
const QRX4DeviceID kTwoBitLockModel = DEVICE_ID_OVRATZIDVI;


}  // namespace

// --- HDMI inputs: counts and generation of the model the card was opened as ---

uint32_t CQRX4Card::HDMIInputCount() { return QRX4DeviceHDMIVideoInputCount(_boardID); }

// Cards without exactly four inputs share one status and one control register, so the input number
// is range-checked but does not alter the choice. On failure the register number comes back as 0,
// so callers must test the result before using it.
bool CQRX4Card::GetHDMIInputStatusRegister(uint32_t& outRegister, uint32_t input, bool control) {
    outRegister = 0;
    const uint32_t count = HDMIInputCount();
    if (input >= count)
        return false;
    if (count == 4)
        outRegister = control ? kFourInputControlRegs[input] : kFourInputStatusRegs[input];
    else
        outRegister = control ? kRegHDMIInputControl : kRegHDMIInputStatus;
    return true;
}

// Reads the whole 32-bit register unshifted, leaving the callers to extract their own bits. The
// short-circuit keeps register 0 from being read when the input is out of range.
bool CQRX4Card::GetHDMIInputStatus(uint32_t& outValue, uint32_t input, bool control) {
    uint32_t reg = 0;
    return GetHDMIInputStatusRegister(reg, input, control) && ReadRegister(reg, outValue, 0xFFFFFFFF, 0);
}

// The return value says whether the status could be read, and the lock itself is in outLocked. An
// unlocked input therefore gives true with outLocked false.
bool CQRX4Card::GetHDMIInputLocked(bool& outLocked, uint32_t input) {
    outLocked = false;
    uint32_t status = 0;
    if (!GetHDMIInputStatus(status, input, false))
        return false;
    // Both low bits must be set on the two-bit model. A status of 0x1 is unlocked there but locked
    // on the others, while 0x3 is locked on either.
    outLocked = _boardID == kTwoBitLockModel ? (status & 3) == 3 : (status & 1) != 0;
    return true;
}

bool CQRX4Card::GetHDMIInputProtocol(QRX4HDMIProtocol& outProtocol, uint32_t input) {
    outProtocol = QRX4_HDMIProtocolInvalid;
    uint32_t status = 0;
    if (!GetHDMIInputStatus(status, input, false))
        return false;
    // Bit 27 alone carries the protocol, so the result is enum value 0 or 1, never the invalid
    // marker set above.
    outProtocol = QRX4HDMIProtocol((status >> 27) & 1);
    return true;
}

// The input number matters only on four-input cards, where it indexes the table and must be
// checked. With another non-zero count the shared register is read whatever input is passed.
bool CQRX4Card::GetHDMIInputColor(uint32_t& outRGB, uint32_t input) {
    const uint32_t count = HDMIInputCount();
    if (count == 0 || (count == 4 && input >= count))
        return false;
    return ReadRegister(count == 4 ? kFourInputStatusRegs[input] : kRegHDMIInputStatus, outRGB, 0x4, 2);
}

// Takes the top bit of the control register, not the status register that the colour query uses.
// The rule for the input number is the same as there.
bool CQRX4Card::GetHDMIInputAVIRange(uint32_t& outRange, uint32_t input) {
    const uint32_t count = HDMIInputCount();
    if (count == 0 || (count == 4 && input >= count))
        return false;
    return ReadRegister(count == 4 ? kFourInputControlRegs[input] : kRegHDMIInputControl, outRange, 0x80000000, 31);
}

// HDMI generations 0 and 1 report depth in one status bit, later ones in two control bits, so the
// generation decides both the register and the field.
bool CQRX4Card::GetHDMIInputColorDepth(QRX4HDMIBitDepth& outDepth, uint32_t input) {
    outDepth = QRX4_HDMIBitDepthInvalid;
    const bool early = QRX4DeviceHDMIVersion(_boardID) < 2;
    uint32_t value = 0;
    if (!GetHDMIInputStatus(value, input, !early))
        return false;
    // Early models can give only 0 or 1. On later ones a control value of 0x2000 gives (0x2000 >>
    // 12) & 3 = 2, and a field of 3 makes the method return false.
    const uint32_t depth = early ? (value >> 3) & 1 : (value >> 12) & 3;
    outDepth = QRX4HDMIBitDepth(depth);
    return depth < 3;
}

// Bit 28 is written for input 0 alone, even on cards with more inputs. The same bit position in
// the output control register holds the output range.
bool CQRX4Card::SetHDMIInputRange(QRX4HDMIRange range, uint32_t input) {
    if (HDMIInputCount() == 0 || input != 0)
        return false;
    return WriteRegister(kRegHDMIInputControl, uint32_t(range), 0x10000000, 28);
}

// On failure outRange keeps the caller's value, unlike the getters here that reset their result
// first.
bool CQRX4Card::GetHDMIInputRange(QRX4HDMIRange& outRange, uint32_t input) {
    if (HDMIInputCount() == 0 || input != 0)
        return false;
    uint32_t value = 0;
    if (!ReadRegister(kRegHDMIInputControl, value, 0x10000000, 28))
        return false;
    outRange = QRX4HDMIRange(value);
    return true;
}

// The two-bit field spans bits 4 and 5, which the eight-channel and channel 3/4 swap methods also
// use in this register. Writing 2 sets bit 5 and clears bit 4, giving swap on and the
// eight-channel source enabled; writing 1 gives the reverse.
bool CQRX4Card::SetHDMIInputAudioControl(uint32_t value, uint32_t input) {
    if (HDMIInputCount() == 0 || input != 0)
        return false;
    return WriteRegister(kRegHDMIInputControl, value, 0x30, 4);
}

bool CQRX4Card::GetHDMIInputAudioControl(uint32_t& outValue, uint32_t input) {
    if (HDMIInputCount() == 0 || input != 0)
        return false;
    return ReadRegister(kRegHDMIInputControl, outValue, 0x30, 4);
}

bool CQRX4Card::GetHDMIInputAudioChannels(QRX4HDMIAudioChannels& outChannels, uint32_t input) {
    outChannels = QRX4_HDMIAudioInvalid;
    if (input != 0)
        return false;
    uint32_t status = 0;
    if (!ReadRegister(kRegHDMIInputStatus, status, 0xFFFFFFFF, 0))
        return false;
    // The bit is set for two channels.
    outChannels = (status & 0x1000) ? QRX4_HDMIAudio2Channels : QRX4_HDMIAudio8Channels;
    return true;
}

bool CQRX4Card::SetHDMIInput8ChannelAudio(bool enable, uint32_t input) {
    if (input != 0)
        return false;
    // The bit turns the eight-channel source off.
    return WriteRegister(kRegHDMIInputControl, enable ? 0 : 1, 0x10, 4);
}

// Undoes the inverted sense of the bit: a raw 0 means enabled. A failed read leaves outEnable
// untouched.
bool CQRX4Card::GetHDMIInput8ChannelAudio(bool& outEnable, uint32_t input) {
    if (input != 0)
        return false;
    uint32_t off = 0;
    if (!ReadRegister(kRegHDMIInputControl, off, 0x10, 4))
        return false;
    outEnable = off == 0;
    return true;
}

// Selects by board ID instead of by input count and does no bounds check, so callers must reject
// an input outside the count before calling.
uint32_t CQRX4Card::HDMIInAudioSwapRegister(uint32_t input) {
    return _boardID == kFourInputModel ? kFourInputControlRegs[input] : kRegHDMIInputControl;
}

bool CQRX4Card::SetHDMIInAudioChannel34Swap(bool swap, uint32_t input) {
    if (input >= HDMIInputCount())
        return false;
    return WriteRegister(HDMIInAudioSwapRegister(input), swap ? 1 : 0, 0x20, 5);
}

bool CQRX4Card::GetHDMIInAudioChannel34Swap(bool& outSwap, uint32_t input) {
    outSwap = false;
    if (input >= HDMIInputCount())
        return false;
    return ReadRegisterBool(HDMIInAudioSwapRegister(input), outSwap, 0x20, 5);
}

bool CQRX4Card::ValidateHDMIInputSetting(int32_t value, uint32_t input) {
    const uint32_t count = HDMIInputCount();
    return count != 0 && input < count && value >= 3;
}

// Just inputs 0 and 1 have a virtual register to read here, and the model's input count is not
// consulted. A higher input yields false with the value at 0.
bool CQRX4Card::GetHDMIInputAviInfoBits0To3(uint32_t& outValue, uint32_t input) {
    outValue = 0;
    if (input > 1)
        return false;
    return ReadRegister(input == 0 ? kVRegHDMIInAviInfo1 : kVRegHDMIInAviInfo2, outValue, 0xF, 0);
}

bool CQRX4Card::GetHDMIInputAviInfoBit4(bool& outValue, uint32_t input) {
    outValue = false;
    if (input > 1)
        return false;
    return ReadRegisterBool(input == 0 ? kVRegHDMIInAviInfo1 : kVRegHDMIInAviInfo2, outValue, 0x10, 4);
}

// Bit 0 of the info register marks the metadata as present. When it is clear, or that register
// can't be read, the method returns false with default values, so false can simply mean that no
// metadata has arrived.
bool CQRX4Card::GetHDMIInputDRMInfo(QRX4HDRRegisterValues& outValues, uint32_t input) {
    outValues = QRX4HDRRegisterValues();
    if (input > 1)
        return false;
    const uint32_t infoReg = input == 0 ? kVRegHDMIInDrmInfo1 : kVRegHDMIInDrmInfo2;
    uint32_t info = 0;
    if (!ReadRegister(infoReg, info) || !(info & 1))
        return false;
    // Two four-bit fields sit above the flag. An info value of 0x1201 is valid, with transfer
    // function 2 and constant luminance 1.
    outValues.electroOpticalTransferFunction = uint8_t((info >> 8) & 0xF);
    outValues.constantLuminance = uint8_t((info >> 12) & 0xF);
    // The infoframe is valid as a whole: a value register that fails to read
    // leaves its fields at 0.
    uint32_t v[kDrmValueRegisters] = {};
    // The value registers must directly follow the info register, in the order green, blue, red,
    // white, mastering luminance, light level. Zeroing on failure also discards anything a failed
    // read may have stored.
    for (uint32_t i = 0; i < kDrmValueRegisters; ++i)
        if (!ReadRegister(infoReg + 1 + i, v[i]))
            v[i] = 0;
    // Every value register packs two 16-bit numbers, the first in the low half. For example,
    // 0x1D4C2134 gives X = 0x2134 and Y = 0x1D4C; for luminance and light level the low half is
    // the maximum.
    outValues.greenPrimaryX = uint16_t(v[0]), outValues.greenPrimaryY = uint16_t(v[0] >> 16);
    outValues.bluePrimaryX = uint16_t(v[1]), outValues.bluePrimaryY = uint16_t(v[1] >> 16);
    outValues.redPrimaryX = uint16_t(v[2]), outValues.redPrimaryY = uint16_t(v[2] >> 16);
    outValues.whitePointX = uint16_t(v[3]), outValues.whitePointY = uint16_t(v[3] >> 16);
    outValues.maxMasteringLuminance = uint16_t(v[4]), outValues.minMasteringLuminance = uint16_t(v[4] >> 16);
    outValues.maxContentLightLevel = uint16_t(v[5]), outValues.maxFrameAverageLightLevel = uint16_t(v[5] >> 16);
    return true;
}

// Runs the raw registers through the float conversion. Absent metadata ends the call early with
// default values, and a conversion failure is passed on as false.
bool CQRX4Card::GetHDMIInputHDRValues(QRX4HDRFloatValues& outValues, uint32_t input) {
    outValues = QRX4HDRFloatValues();
    QRX4HDRRegisterValues registers;
    if (!GetHDMIInputDRMInfo(registers, input))
        return false;
    return QRX4HDRRegisterValuesToFloatValues(registers, outValues);
}

bool CQRX4Card::GetHDMIInputStatusBit10(bool& outValue) {
    if (QRX4DeviceHDMIVideoOutputCount(_boardID) == 0)
        return false;
    return ReadRegisterBool(kRegHDMIInputStatus, outValue, 0x400, 10);
}

bool CQRX4Card::GetHDMIInputStatusBit11(bool& outValue) {
    if (QRX4DeviceHDMIVideoOutputCount(_boardID) == 0)
        return false;
    return ReadRegisterBool(kRegHDMIInputStatus, outValue, 0x800, 11);
}

// --- HDMI output: the model as the card reports it now ---

bool CQRX4Card::HasHDMIOutput() { return QRX4DeviceHDMIVideoOutputCount(GetDeviceID()) != 0; }

// The field is three bits wide on generation 1, holding 0 to 7, and four bits on later
// generations, holding 0 to 15. The narrower mask leaves bit 3 out of the write on generation 1.
bool CQRX4Card::SetHDMIOutVideoStandard(QRX4Standard standard) {
    const uint32_t generation = QRX4DeviceHDMIVersion(GetDeviceID());
    if (generation == 0 || !HasHDMIOutput())
        return false;
    return generation == 1 ? WriteRegister(kRegHDMIOutControl, uint32_t(standard), 0x7, 0)
                           : WriteRegister(kRegHDMIOutControl, uint32_t(standard), 0xF, 0);
}

// Must use the same width per generation as the setter. Generation 0 reports the invalid standard,
// whereas a failed read leaves outStandard as it was.
bool CQRX4Card::GetHDMIOutVideoStandard(QRX4Standard& outStandard) {
    const uint32_t generation = QRX4DeviceHDMIVersion(GetDeviceID());
    if (generation == 0) {
        outStandard = QRX4_STANDARD_INVALID;
        return false;
    }
    uint32_t value = 0;
    if (!ReadRegister(kRegHDMIOutControl, value, generation == 1 ? 0x7 : 0xF, 0))
        return false;
    outStandard = QRX4Standard(value);
    return true;
}

// Relies on the enum's order, with 6000 as the lowest accepted rate and 1798 as the highest. The
// field covers bits 9 to 12, so it can hold 0 to 15.
bool CQRX4Card::SetHDMIOutFrameRate(QRX4FrameRate rate) {
    if (!HasHDMIOutput() || rate < QRX4_FRAMERATE_6000 || rate > QRX4_FRAMERATE_1798)
        return false;
    return WriteRegister(kRegHDMIOutControl, uint32_t(rate), 0x1E00, 9);
}

bool CQRX4Card::GetHDMIOutFrameRate(QRX4FrameRate& outRate) {
    uint32_t value = 0;
    if (!HasHDMIOutput() || !ReadRegister(kRegHDMIOutControl, value, 0x1E00, 9))
        return false;
    outRate = QRX4FrameRate(value);
    return true;
}

bool CQRX4Card::SetHDMIOutSourceColorSampling(uint32_t sampling) {
    if (!HasHDMIOutput() || sampling > 2)
        return false;
    return WriteRegister(kRegHDMIOutControl, sampling, 0xC0000, 18);
}

bool CQRX4Card::GetHDMIOutSourceColorSampling(uint32_t& outSampling) {
    return HasHDMIOutput() && ReadRegister(kRegHDMIOutControl, outSampling, 0xC0000, 18);
}

bool CQRX4Card::SetHDMIOutRange(QRX4HDMIRange range) {
    if (!HasHDMIOutput() || uint32_t(range) > 1)
        return false;
    return WriteRegister(kRegHDMIOutControl, uint32_t(range), 0x10000000, 28);
}

bool CQRX4Card::GetHDMIOutRange(QRX4HDMIRange& outRange) {
    uint32_t value = 0;
    if (!HasHDMIOutput() || !ReadRegister(kRegHDMIOutControl, value, 0x10000000, 28))
        return false;
    outRange = QRX4HDMIRange(value);
    return true;
}

bool CQRX4Card::SetHDMIOutProtocol(QRX4HDMIProtocol protocol) {
    if (!HasHDMIOutput() || uint32_t(protocol) > 1)
        return false;
    return WriteRegister(kRegHDMIOutControl, uint32_t(protocol), 0x40000000, 30);
}

bool CQRX4Card::GetHDMIOutProtocol(QRX4HDMIProtocol& outProtocol) {
    uint32_t value = 0;
    if (!HasHDMIOutput() || !ReadRegister(kRegHDMIOutControl, value, 0x40000000, 30))
        return false;
    outProtocol = QRX4HDMIProtocol(value);
    return true;
}

// Any colour space other than RGB or YCbCr is refused. The enum is mapped to the bit by hand, 1
// for RGB and 0 for YCbCr, so its numeric values don't matter.
bool CQRX4Card::SetHDMIOutColorSpace(QRX4HDMIColorSpace colorSpace) {
    if (!HasHDMIOutput() || (colorSpace != QRX4_HDMIColorSpaceRGB && colorSpace != QRX4_HDMIColorSpaceYCbCr))
        return false;
    return WriteRegister(kRegHDMIOutControl, colorSpace == QRX4_HDMIColorSpaceRGB ? 1 : 0, 0x100, 8);
}

bool CQRX4Card::GetHDMIOutColorSpace(QRX4HDMIColorSpace& outColorSpace) {
    uint32_t rgb = 0;
    if (!HasHDMIOutput() || !ReadRegister(kRegHDMIOutControl, rgb, 0x100, 8))
        return false;
    outColorSpace = rgb ? QRX4_HDMIColorSpaceRGB : QRX4_HDMIColorSpaceYCbCr;
    return true;
}

// Raw access to the bit that SetHDMIOutColorSpace writes, without checking that the model has an
// HDMI output.
bool CQRX4Card::SetHDMIOutColorSpaceBit(uint32_t value) { return WriteRegister(kRegHDMIOutControl, value, 0x100, 8); }

bool CQRX4Card::GetHDMIOutColorSpaceBit(uint32_t& outValue) {
    uint32_t value = 0;
    const bool ok = ReadRegister(kRegHDMIOutControl, value, 0x100, 8);
    outValue = ok ? value : 0;
    return ok;
}

// Depth is spread over three fields in two registers. Depth 1 sets only bit 14 of the output
// control; depth 2 clears that bit, puts 2 in bits 20 and 21, and sets bit 26 of the input
// control; depth 0 clears them all.
bool CQRX4Card::SetHDMIOutBitDepth(QRX4HDMIBitDepth depth) {
    if (!HasHDMIOutput() || uint32_t(depth) >= 3)
        return false;
    const uint32_t d = uint32_t(depth);
    // All three are written whatever the others gave.
    const bool tenBit = WriteRegister(kRegHDMIOutControl, d == 1 ? 1 : 0, 0x4000, 14);
    const bool outputDepth = WriteRegister(kRegHDMIOutControl, d == 2 ? 2 : 0, 0x300000, 20);
    const bool twelveBit = WriteRegister(kRegHDMIInputControl, d == 2 ? 1 : 0, 0x4000000, 26);
    return tenBit && outputDepth && twelveBit;
}

// Two of the three fields are enough to recover the depth. The twelve-bit flag wins over the
// ten-bit one, so with both set the result is 2.
bool CQRX4Card::GetHDMIOutBitDepth(QRX4HDMIBitDepth& outDepth) {
    outDepth = QRX4_HDMIBitDepthInvalid;
    if (!HasHDMIOutput())
        return false;
    uint32_t tenBit = 0, twelveBit = 0;
    if (!ReadRegister(kRegHDMIOutControl, tenBit, 0x4000, 14) ||
        !ReadRegister(kRegHDMIInputControl, twelveBit, 0x4000000, 26))
        return false;
    outDepth = QRX4HDMIBitDepth(twelveBit ? 2 : tenBit);
    return true;
}

// Bit 1 also lies within the field that SetHDMIOutVideoStandard writes, so the later of the two
// calls decides its value.
bool CQRX4Card::SetHDMIOutControlBit1(bool enable) {
    return HasHDMIOutput() && WriteRegister(kRegHDMIOutControl, enable ? 1 : 0, 0x2, 1);
}

bool CQRX4Card::GetHDMIOutControlBit1(bool& outEnable) {
    return HasHDMIOutput() && ReadRegisterBool(kRegHDMIOutControl, outEnable, 0x2, 1);
}

bool CQRX4Card::SetHDMIOutControlBit7(bool enable) {
    return HasHDMIOutput() && WriteRegister(kRegHDMIOutControl, enable ? 1 : 0, 0x80, 7);
}

bool CQRX4Card::SetHDMIOut3DPresent(bool present) {
    return HasHDMIOutput() && WriteRegister(kRegHDMIOut3DControl, present ? 1 : 0, 0x8, 3);
}

bool CQRX4Card::GetHDMIOut3DPresent(bool& outPresent) {
    return HasHDMIOutput() && ReadRegisterBool(kRegHDMIOut3DControl, outPresent, 0x8, 3);
}

bool CQRX4Card::SetHDMIOut3DMode(uint32_t mode) {
    return HasHDMIOutput() && WriteRegister(kRegHDMIOut3DControl, mode, 0xF0, 4);
}

bool CQRX4Card::GetHDMIOut3DMode(uint32_t& outMode) {
    return HasHDMIOutput() && ReadRegister(kRegHDMIOut3DControl, outMode, 0xF0, 4);
}

// An output setting kept in the input control register, hence the check for an output before
// touching it.
bool CQRX4Card::SetHDMIPrefer420(bool prefer) {
    return HasHDMIOutput() && WriteRegister(kRegHDMIInputControl, prefer ? 1 : 0, 0x80, 7);
}

bool CQRX4Card::GetHDMIPrefer420(bool& outPrefer) {
    return HasHDMIOutput() && ReadRegisterBool(kRegHDMIInputControl, outPrefer, 0x80, 7);
}

// Depends on a device feature value instead of an output count. This is bit 6, separate from bit
// 5, which swaps the same channels on the input side.
bool CQRX4Card::SetHDMIOutAudioChannel34Swap(bool swap) {
    return GetFeatureValue(2030) != 0 && WriteRegister(kRegHDMIInputControl, swap ? 1 : 0, 0x40, 6);
}

bool CQRX4Card::GetHDMIOutAudioChannel34Swap(bool& outSwap) {
    outSwap = false;
    return GetFeatureValue(2030) != 0 && ReadRegisterBool(kRegHDMIInputControl, outSwap, 0x40, 6);
}

bool CQRX4Card::SetHDMIForceOutputParams(bool force) {
    return WriteRegister(kRegHDMIInputControl, force ? 1 : 0, 0x2, 1);
}

// No model check is made. A failed read reports false in outForce as well, so only the return
// value tells it apart from a cleared bit.
bool CQRX4Card::GetHDMIForceOutputParams(bool& outForce) {
    uint32_t value = 0;
    const bool ok = ReadRegister(kRegHDMIInputControl, value, 0x2, 1);
    outForce = ok && value != 0;
    return ok;
}

bool CQRX4Card::SetHDMITxCenterCut(bool enable) {
    return WriteRegister(kRegHDMIInputControl, enable ? 1 : 0, 0x1000000, 24);
}

bool CQRX4Card::GetHDMITxCenterCut(bool& outEnable) {
    uint32_t value = 0;
    const bool ok = ReadRegister(kRegHDMIInputControl, value, 0x1000000, 24);
    outEnable = ok && value != 0;
    return ok;
}

// The single-bit rasterizer controls need both feature conditions; the two-bit mode needs just the
// first.
bool CQRX4Card::HasRasterizerBits() { return GetFeatureValue(2003) > 1 && GetFeatureValue(2030) != 0; }

bool CQRX4Card::SetRasterizerControlBit2(bool enable) {
    return HasRasterizerBits() && WriteRegister(kRegRasterizerControl, enable ? 1 : 0, 0x4, 2);
}

bool CQRX4Card::GetRasterizerControlBit2(bool& outEnable) {
    return HasRasterizerBits() && ReadRegisterBool(kRegRasterizerControl, outEnable, 0x4, 2);
}

bool CQRX4Card::SetRasterizerControlBit4(bool enable) {
    return HasRasterizerBits() && WriteRegister(kRegRasterizerControl, enable ? 1 : 0, 0x10, 4);
}

bool CQRX4Card::GetRasterizerControlBit4(bool& outEnable) {
    return HasRasterizerBits() && ReadRegisterBool(kRegRasterizerControl, outEnable, 0x10, 4);
}

bool CQRX4Card::SetRasterizerControlBit8(bool enable) {
    return HasRasterizerBits() && WriteRegister(kRegRasterizerControl, enable ? 1 : 0, 0x100, 8);
}

bool CQRX4Card::GetRasterizerControlBit8(bool& outEnable) {
    return HasRasterizerBits() && ReadRegisterBool(kRegRasterizerControl, outEnable, 0x100, 8);
}

// Mode occupies bits 0 and 1, next to the separately controlled bit 2, so the mask must stay at
// 0x3.
bool CQRX4Card::SetRasterizerControlMode(uint32_t mode) {
    return GetFeatureValue(2003) > 1 && WriteRegister(kRegRasterizerControl, mode, 0x3, 0);
}

bool CQRX4Card::GetRasterizerControlMode(uint32_t& outMode) {
    return GetFeatureValue(2003) > 1 && ReadRegister(kRegRasterizerControl, outMode, 0x3, 0);
}

// Clearing first means a caller never sees stale status after a false return. The feature value
// must be at least 4 before the virtual register is read, and the decoder's own verdict becomes
// the result.
bool CQRX4Card::GetHDMIOutStatus(QRX4HDMIOutputStatus& outStatus) {
    outStatus.Clear();
    uint32_t value = 0;
    if (GetFeatureValue(2003) <= 3 || !ReadRegister(kVRegHDMIOutStatus1, value))
        return false;
    return outStatus.SetFromRegister(value);
}
