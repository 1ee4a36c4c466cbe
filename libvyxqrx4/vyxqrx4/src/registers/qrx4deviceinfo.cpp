/*
 * Answers questions about the running firmware and reads or sets small register fields: BCD build
 * date and time, flash programming progress, addresses inside mapped windows, the RP188 registers
 * of each channel and a few control bits. Most methods are a short step over ReadRegister or
 * WriteRegister with a mask and a shift, because several fields share one register. Per-channel
 * methods test IsChannelInvalid first, since the channel then indexes a register table. The
 * address methods map their window on first use and hand out pointers into it. Success is told by
 * the bool result, and what an output holds after a failure differs from method to method.
 */
#include "vyxqrx4/src/card/qrx4card.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/firmware/qrx4ovraflashprogram.h"
#include "vyxqrx4/src/registers/qrx4registerlog.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/routing/qrx4signalrouter.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

VYX_LOG_FILE("qrx4deviceinfo");

namespace {

// Firmware older than this carries no build date of its own.
const uint16_t kFirstFirmwareYear = 2011;

// The bypass-source code in the DBB register back to the source, by channel half.
const uint16_t kBypassSourceLow[4] = {0, 2, 1, 3};
// Each entry is its low-half counterpart plus 4, so code 1 means source 2 in the low table and
// source 6 here.
const uint16_t kBypassSourceHigh[4] = {4, 6, 5, 7};

// Two BCD digits from bits shift+4..shift+7 and shift..shift+3.
uint16_t Bcd2(uint32_t value, uint32_t shift) {
    // The nibbles are not checked for being decimal: 0x1F decodes to 1 * 10 + 15 = 25, so a caller
    // has to range-check the result.
    return uint16_t(((value >> (shift + 4)) & 0xF) * 10 + ((value >> shift) & 0xF));
}

// Pads with zeros to at least width digits. A uint16_t has at most five digits, so with the widths
// 2 and 4 used here the text and its terminator fit in eight bytes.
std::string Padded(uint16_t value, int width) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*u", width, unsigned(value));
    return text;
}

}  // namespace

// --- Running firmware ---

bool CQRX4Card::GetRunningFirmwareDate(uint16_t& outYear, uint16_t& outMonth, uint16_t& outDay) {
    // A date that cannot be read leaves zeros, but one that is read and then fails the range check
    // below stays in the outputs.
    outYear = outMonth = outDay = 0;
    uint32_t date = 0;
    if (!IsFeatureSupported(95) || !ReadRegister(kRegBitfileDate, date))
        return false;
    // The year takes two BCD pairs: 0x20190704 gives 20 * 100 + 19 = 2019, then month 7 and day 4.
    outYear = uint16_t(Bcd2(date, 24) * 100 + Bcd2(date, 16));
    outMonth = Bcd2(date, 8);
    outDay = Bcd2(date, 0);
    // Each field is held to its own range, without regard to the length of the month.
    return outYear >= kFirstFirmwareYear && outMonth >= 1 && outMonth <= 12 && outDay >= 1 && outDay <= 31;
}

bool CQRX4Card::GetRunningFirmwareTime(uint16_t& outHours, uint16_t& outMinutes, uint16_t& outSeconds) {
    outHours = outMinutes = outSeconds = 0;
    uint32_t time = 0;
    if (!IsFeatureSupported(95) || !ReadRegister(kRegBitfileTime, time))
        return false;
    // The top byte of the register is ignored: 0x00173005 gives 17 hours, 30 minutes and 5
    // seconds.
    outHours = Bcd2(time, 16);
    outMinutes = Bcd2(time, 8);
    outSeconds = Bcd2(time, 0);
    return outHours <= 23 && outMinutes <= 59 && outSeconds <= 59;
}

// Fills both strings or neither: they are built only after the date and the time have both been
// read and accepted, for example "2019/07/04" and "17:30:05".
bool CQRX4Card::GetRunningFirmwareDate(std::string& outDate, std::string& outTime) {
    outDate.clear();
    outTime.clear();
    uint16_t year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
    if (!GetRunningFirmwareDate(year, month, day) || !GetRunningFirmwareTime(hours, minutes, seconds))
        return false;
    outDate = Padded(year, 4) + "/" + Padded(month, 2) + "/" + Padded(day, 2);
    outTime = Padded(hours, 2) + ":" + Padded(minutes, 2) + ":" + Padded(seconds, 2);
    return true;
}

bool CQRX4Card::GetRunningFirmwareRevision(uint16_t& outRevision) {
    outRevision = 0;
    uint32_t value = 0;
    // The revision is the byte in bits 8 to 15 of the DMA control register, so it ranges from 0 to
    // 255.
    if (!IsOpen() || !ReadRegister(kRegDMAControl, value, 0xFF00, 8))
        return false;
    outRevision = uint16_t(value);
    return true;
}

bool CQRX4Card::GetRunningFirmwarePackageRevision(uint32_t& outRevision) {
    outRevision = 0;
    // The register is asked only of an open IP device; for others the result is false with a
    // revision of 0.
    return IsOpen() && IsIPDevice() && ReadRegister(kRegPackageRevision, outRevision);
}

// --- Flash programming ---

bool CQRX4Card::ReadFlashProgramControl(uint32_t& outValue) {
    return ReadRegister(kRegFlashProgramReg, outValue, 0xFFFFFFFF, 0);
}

// False covers both a clear bit and a register that could not be read.
bool CQRX4Card::IsFlashProgramBit9Set() {
    uint32_t value = 0;
    return ReadFlashProgramControl(value) && (value & 0x200) != 0;
}

bool CQRX4Card::GetProgramStatus(ProgramStatus& outStatus) {
    // Reported as read: a failed read leaves its starting value.
    uint32_t size = 0, status = 0, state = 5;
    ReadRegister(kVRegFlashSize, size);
    ReadRegister(kVRegFlashStatus, status);
    ReadRegister(kVRegFlashState, state);
    outStatus.size = size;
    outStatus.status = status;
    outStatus.state = state;
    // True whatever the three reads gave, so a caller has to judge by the values; state 5 with
    // zero size and status is what remains when none of them could be read.
    return true;
}

bool CQRX4Card::ProgramMainFlash(const std::string& bitfilePath, bool resetMicrocontroller, bool quiet) {
    CQRX4OvraFlashProgram program(GetDeviceIndex());
    if (quiet)
        program.SetQuietMode();
    std::ostringstream messages;
    const bool usable = program.SetBitFile(bitfilePath, messages, 0);
    // This call comes before the result of loading the bitfile is looked at, so it is made for an
    // unusable file too.
    if (resetMicrocontroller)
        program.ResetIPMicrocontroller();
    if (!usable) {
        VYX_LOG(UserGeneric, Error, QRX4CardLogPrefix(this, "CQRX4Card::ProgramMainFlash") + messages.str());
        return false;
    }
    // Program answers with text: an empty string is success, and anything else is the message to
    // log.
    const std::string failure = program.Program(false);
    if (!failure.empty()) {
        VYX_LOG(UserGeneric, Error, QRX4CardLogPrefix(this, "CQRX4Card::ProgramMainFlash") + failure);
        return false;
    }
    return true;
}

// --- Mappings ---

bool CQRX4Card::GetBaseAddress(uint32_t*& outAddress) {
    // A nonzero member means the window is already mapped, so the mapping call is made only while
    // it is still zero.
    if (!fFrameBufferAddress && !MapFrameBuffers())
        return false;
    outAddress = reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(fFrameBufferAddress));
    return true;
}

bool CQRX4Card::GetChannelFrameAddress(uint32_t channel, uint32_t*& outAddress) {
    if (IsChannelInvalid(channel))
        return false;
    uint32_t frame = 0;
    if (!ReadRegister(kQRX4PCIAccessFrameRegs[channel], frame))
        return false;
    // A frame number the card does not have is replaced by frame 0, so the offset below is not
    // computed from it.
    if (frame >= GetNumFrameBuffers())
        frame = 0;
    if (QRX4DeviceIsKnown(GetDeviceID())) {
        uint32_t* base = nullptr;
        if (!GetBaseAddress(base))
            return false;
        // The offset is in bytes, hence the detour through a byte pointer, and the 64-bit product
        // keeps it from wrapping. Frame 3 with 0x800000-byte frames lies at base + 0x1800000.
        outAddress = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(base) +
                                                 uint64_t(frame) * GetFrameBufferSize());
        return true;
    }
    // For a device that is not known, the frame number plays no part: channel 0 gets the first
    // address and every other channel the second.
    outAddress = reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(channel == 0 ? fCh1FrameAddress : fCh2FrameAddress));
    return true;
}

bool CQRX4Card::GetRegisterAddress(uint32_t reg, uint32_t*& outAddress) {
    if (!fRegisterWindowAddress && !MapRegisters())
        return false;
    // reg counts 32-bit registers while the window length is in bytes. Without the widening, a reg
    // of 0x40000000 would wrap to byte 0 and pass the test.
    if (uint64_t(reg) * 4 >= fWindowLength)
        return false;
    outAddress = reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(fRegisterWindowAddress)) + reg;
    return true;
}

bool CQRX4Card::GetMorlo2FlashBaseAddress(uint32_t*& outAddress) {
    if (!fFlashWindowAddress && !MapMorlo2Flash())
        return false;
    outAddress = reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(fFlashWindowAddress));
    return true;
}

// --- PCI identity, LEDs ---

bool CQRX4Card::IsIPCardPCIDeviceIDA() {
    uint32_t id = 0;
    return GetPCIDeviceID(id) && (id == 56071 || id == 56072 || (id >= 60171 && id <= 60174));
}

bool CQRX4Card::IsIPCardPCIDeviceIDB() {
    uint32_t id = 0;
    // Accepts the ids IsIPCardPCIDeviceIDA accepts, except 60171.
    return GetPCIDeviceID(id) && (id == 56071 || id == 56072 || (id >= 60172 && id <= 60174));
}

// The mask confines the write to bits 16 to 19, because this register also holds the bit 23 and
// bit 27 fields handled further down.
bool CQRX4Card::SetLEDState(uint32_t value) { return WriteRegister(kRegGlobalControl, value, 0xF0000, 16); }

bool CQRX4Card::GetLEDState(uint32_t& outValue) {
    return ReadRegister(kRegGlobalControl, outValue, 0xF0000, 16);
}

// --- RP188 ---

bool CQRX4Card::EnableRP188Bypass(uint32_t channel) {
    // Bit 23 shares its register with the data byte (bits 0 to 7), the bypass source (bits 21 and
    // 22) and the source filter (bits 24 to 31), so each write to it in this group is masked.
    return !IsChannelInvalid(channel) && WriteRegister(kQRX4RP188DBBRegs[channel], 1, 0x800000, 23);
}

bool CQRX4Card::DisableRP188Bypass(uint32_t channel) {
    return !IsChannelInvalid(channel) && WriteRegister(kQRX4RP188DBBRegs[channel], 0, 0x800000, 23);
}

bool CQRX4Card::IsRP188BypassEnabled(uint32_t channel, bool& outEnabled) {
    if (IsChannelInvalid(channel))
        return false;
    uint32_t dbb = 0;
    if (!ReadRegister(kQRX4RP188DBBRegs[channel], dbb))
        return false;
    outEnabled = (dbb & 0x800000) != 0;
    return true;
}

bool CQRX4Card::SetRP188BypassSource(uint32_t channel, uint32_t source) {
    // The source is bounded before it indexes the code table; GetRP188BypassSource does the
    // reverse mapping.
    if (IsChannelInvalid(channel) || source > 7)
        return false;
    return WriteRegister(kQRX4RP188DBBRegs[channel], kQRX4RP188BypassSourceCodes[source], 0x600000, 21);
}

bool CQRX4Card::GetRP188BypassSource(uint32_t channel, uint16_t& outSource) {
    if (IsChannelInvalid(channel))
        return false;
    uint32_t code = 0;
    if (!ReadRegister(kQRX4RP188DBBRegs[channel], code, 0x600000, 21))
        return false;
    // The two-bit code alone is ambiguous, so the channel picks the half: code 1 is source 2 on
    // channel 2 but source 6 on channel 5.
    outSource = channel < 4 ? kBypassSourceLow[code & 3] : kBypassSourceHigh[code & 3];
    return true;
}

bool CQRX4Card::SetRP188Data(uint32_t channel, const QRX4RP188Value& value) {
    if (IsChannelInvalid(channel) || !value.IsValid())
        return false;
    // Only the low byte of the DBB register is replaced, which keeps the bypass and filter bits.
    // The chain stops at the first failed write, so registers written before it hold the new value
    // already.
    return WriteRegister(kQRX4RP188DBBRegs[channel], value.dbb, 0xFF, 0) &&
           WriteRegister(kQRX4RP188Bits0_31Regs[channel], value.low) &&
           WriteRegister(kQRX4RP188Bits32_63Regs[channel], value.high);
}

bool CQRX4Card::GetRP188Data(uint32_t channel, QRX4RP188Value& outValue) {
    outValue = QRX4RP188Value::Invalid();
    if (IsChannelInvalid(channel))
        return false;
    // A failure part way can leave a mix of newly read and invalid fields, so the value counts
    // only when the result is true.
    return ReadRegister(kQRX4RP188DBBRegs[channel], outValue.dbb, 0xFF, 0) &&
           ReadRegister(kQRX4RP188Bits0_31Regs[channel], outValue.low) &&
           ReadRegister(kQRX4RP188Bits32_63Regs[channel], outValue.high);
}

bool CQRX4Card::SetRP188OutputEnable(uint32_t channel, bool enable) {
    if (IsChannelInvalid(channel))
        return false;
    // Register, mask and shift of the enable bit all come from the channel's table entry.
    const QRX4RegisterField& f = kQRX4RP188OutputEnableFields[channel];
    return WriteRegister(f.reg, enable ? 1 : 0, f.mask, f.shift);
}

bool CQRX4Card::GetRP188OutputEnable(uint32_t channel, uint32_t& outEnable) {
    if (IsChannelInvalid(channel))
        return false;
    const QRX4RegisterField& f = kQRX4RP188OutputEnableFields[channel];
    uint32_t value = 0;
    const bool ok = ReadRegister(f.reg, value, f.mask, f.shift);
    // 2 is neither off nor on and marks a failed read. An invalid channel returns earlier and
    // leaves the output untouched.
    outEnable = ok ? value : 2;
    return ok;
}

bool CQRX4Card::SetRP188SourceFilter(uint32_t channel, uint16_t filter) {
    return !IsChannelInvalid(channel) && WriteRegister(kQRX4RP188DBBRegs[channel], filter, 0xFF000000, 24);
}

bool CQRX4Card::GetRP188SourceFilter(uint32_t channel, uint16_t& outFilter) {
    if (IsChannelInvalid(channel))
        return false;
    uint32_t value = 0;
    if (!ReadRegister(kQRX4RP188DBBRegs[channel], value, 0xFF000000, 24))
        return false;
    outFilter = uint16_t(value);
    return true;
}

// --- Plain fields ---

bool CQRX4Card::SetGlobalControlBit23(bool value) {
    return WriteRegister(kRegGlobalControl, value ? 1 : 0, 0x800000, 23);
}

bool CQRX4Card::GetGlobalControlBit23(bool& outValue) {
    outValue = false;
    return ReadRegisterBool(kRegGlobalControl, outValue, 0x800000, 23);
}

bool CQRX4Card::SetGlobalControlBit27(bool value) {
    return WriteRegister(kRegGlobalControl, value ? 1 : 0, 0x8000000, 27);
}

bool CQRX4Card::GetGlobalControlBit27(bool& outValue) {
    return ReadRegisterBool(kRegGlobalControl, outValue, 0x8000000, 27);
}

bool CQRX4Card::SetAnalogOutControlBits0To4(uint32_t value) {
    return WriteRegister(kRegAnalogOutControl, value, 0x1F, 0);
}

bool CQRX4Card::GetAnalogOutControlBits0To4(uint32_t& outValue) {
    return ReadRegister(kRegAnalogOutControl, outValue, 0x1F, 0);
}

bool CQRX4Card::SetAnalogOutControlBits24To31(uint32_t value) {
    return WriteRegister(kRegAnalogOutControl, value, 0xFF000000, 24);
}

bool CQRX4Card::GetAnalogOutControlBits24To31(uint32_t& outValue) {
    return ReadRegister(kRegAnalogOutControl, outValue, 0xFF000000, 24);
}

bool CQRX4Card::SetSDIOut1ControlBits24To31(uint32_t value) {
    return WriteRegister(kRegSDIOut1Control, value, 0xFF000000, 24);
}

bool CQRX4Card::GetSDIOut1ControlBits24To31(uint32_t* outValue) {
    // The pointer is tested first, so a null one gives false without a register read.
    return outValue && ReadRegister(kRegSDIOut1Control, *outValue, 0xFF000000, 24);
}

bool CQRX4Card::SetSDIOut2ControlBits24To31(uint32_t value) {
    return WriteRegister(kRegSDIOut2Control, value, 0xFF000000, 24);
}

bool CQRX4Card::GetSDIOut2ControlBits24To31(uint32_t* outValue) {
    return outValue && ReadRegister(kRegSDIOut2Control, *outValue, 0xFF000000, 24);
}

bool CQRX4Card::GetPossibleConnections(QRX4PossibleConnectionMap& outConnections) {
    outConnections.clear();
    if (!HasCrosspointROM())
        return false;
    QRX4RegisterRecordList rom;
    // Each step needs the one before it: list the ROM registers, read their values, then decode
    // them. The leading :: is required, since the member of the same name would otherwise hide the
    // free function.
    return MakeRouteROMRegisters(rom) && ReadRegisters(rom) && ::GetPossibleConnections(rom, outConnections);
}
