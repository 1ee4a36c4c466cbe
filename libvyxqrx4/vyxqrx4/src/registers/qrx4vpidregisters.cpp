// SDI payload identifier registers: output insertion, captured input
// identifiers and the per-channel virtual registers they are built from.
#include "vyxqrx4/src/card/qrx4card.h"

#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

// Entry 0 belongs to SDI output 1, as callers pass zero-based numbers. The A and B tables must
// stay in step, since one index picks both words of a pair.
const uint32_t kSDIOutVPIDARegs[8] = {
    kRegSDIOut1VPIDA, kRegSDIOut2VPIDA, kRegSDIOut3VPIDA, kRegSDIOut4VPIDA, kRegSDIOut5VPIDA, kRegSDIOut6VPIDA,
    kRegSDIOut7VPIDA, kRegSDIOut8VPIDA,
};
const uint32_t kSDIOutVPIDBRegs[8] = {
    kRegSDIOut1VPIDB, kRegSDIOut2VPIDB, kRegSDIOut3VPIDB, kRegSDIOut4VPIDB, kRegSDIOut5VPIDB, kRegSDIOut6VPIDB,
    kRegSDIOut7VPIDB, kRegSDIOut8VPIDB,
};
// The same input number also selects the status register and the valid-bit masks, so the order
// here must match those tables.
const uint32_t kSDIInVPIDARegs[8] = {
    kRegSDIIn1VPIDA, kRegSDIIn2VPIDA, kRegSDIIn3VPIDA, kRegSDIIn4VPIDA, kRegSDIIn5VPIDA, kRegSDIIn6VPIDA,
    kRegSDIIn7VPIDA, kRegSDIIn8VPIDA,
};
const uint32_t kSDIInVPIDBRegs[8] = {
    kRegSDIIn1VPIDB, kRegSDIIn2VPIDB, kRegSDIIn3VPIDB, kRegSDIIn4VPIDB, kRegSDIIn5VPIDB, kRegSDIIn6VPIDB,
    kRegSDIIn7VPIDB, kRegSDIIn8VPIDB,
};
// Holds one virtual register per channel. Which table is passed to WriteVPIDVirtual or
// ReadVPIDVirtual decides the property accessed; the three tables below work the same way.
const uint32_t kVRegVPIDTransferCharacteristics[8] = {
    kVRegQRX4VPIDTransferCharacteristics1, kVRegQRX4VPIDTransferCharacteristics2,
    kVRegQRX4VPIDTransferCharacteristics3, kVRegQRX4VPIDTransferCharacteristics4,
    kVRegQRX4VPIDTransferCharacteristics5, kVRegQRX4VPIDTransferCharacteristics6,
    kVRegQRX4VPIDTransferCharacteristics7, kVRegQRX4VPIDTransferCharacteristics8
};
const uint32_t kVRegVPIDColorimetry[8] = {
    kVRegQRX4VPIDColorimetry1, kVRegQRX4VPIDColorimetry2, kVRegQRX4VPIDColorimetry3, kVRegQRX4VPIDColorimetry4,
    kVRegQRX4VPIDColorimetry5, kVRegQRX4VPIDColorimetry6, kVRegQRX4VPIDColorimetry7, kVRegQRX4VPIDColorimetry8
};
const uint32_t kVRegVPIDLuminance[8] = {
    kVRegQRX4VPIDLuminance1, kVRegQRX4VPIDLuminance2, kVRegQRX4VPIDLuminance3, kVRegQRX4VPIDLuminance4,
    kVRegQRX4VPIDLuminance5, kVRegQRX4VPIDLuminance6, kVRegQRX4VPIDLuminance7, kVRegQRX4VPIDLuminance8
};
const uint32_t kVRegVPIDRGBRange[8] = {
    kVRegQRX4VPIDRGBRange1, kVRegQRX4VPIDRGBRange2, kVRegQRX4VPIDRGBRange3, kVRegQRX4VPIDRGBRange4,
    kVRegQRX4VPIDRGBRange5, kVRegQRX4VPIDRGBRange6, kVRegQRX4VPIDRGBRange7, kVRegQRX4VPIDRGBRange8
};

// Both flags sit in the output's control register, bit 26 as mask 0x04000000 and bit 27 as mask
// 0x08000000. SetSDIOutVPID writes them one at a time through those masks.
const uint32_t kVPIDInsertBit = 26;
const uint32_t kVPIDOverwriteBit = 27;

// The one model whose input registers hold the identifier in host order.
const QRX4DeviceID kHostOrderInputVPIDDevice = DEVICE_ID_OVRATZI;

// Link A and B valid: bits 4 and 5 of the input's byte lane.
uint32_t LinkAMask(uint32_t input) { return 0x10u << kQRX4SDIInput3GFields[input].shift; }
// With a lane shift of 8, for example, link A's mask is 0x1000 and link B's is 0x2000.
uint32_t LinkBMask(uint32_t input) { return 0x20u << kQRX4SDIInput3GFields[input].shift; }

// Swapping bytes twice restores the word, so one helper serves both reads and writes: 0x01020304
// becomes 0x04030201, and back again.
uint32_t InputOrder(CQRX4Card& card, uint32_t word) {
    return card.GetDeviceID() == kHostOrderInputVPIDDevice ? word : __builtin_bswap32(word);
}

}  // namespace

// vpidA alone decides the mode: nonzero loads both words and turns insertion on, while zero turns
// it off and clears both words whatever vpidB holds. The writes are chained with &&, so the first
// failure skips the remaining ones, and those already made are not undone.
bool CQRX4Card::SetSDIOutVPID(uint32_t vpidA, uint32_t vpidB, uint32_t output) {
    if (IsSDIOutputInvalid(output) || IsChannelInvalid(output))
        return false;
    const uint32_t control = kQRX4SDIOutputControlRegs[output];
    // The words go in before the two flags, so newly enabled insertion starts with the new pair
    // already in place.
    if (vpidA != 0)
        return WriteRegister(kSDIOutVPIDARegs[output], vpidA) && WriteRegister(kSDIOutVPIDBRegs[output], vpidB) &&
               WriteRegister(control, 1, 1u << kVPIDOverwriteBit, kVPIDOverwriteBit) &&
               WriteRegister(control, 1, 1u << kVPIDInsertBit, kVPIDInsertBit);
    // Insertion stops before the words go, so no frame carries a half-cleared pair.
    return WriteRegister(control, 0, 1u << kVPIDOverwriteBit, kVPIDOverwriteBit) &&
           WriteRegister(control, 0, 1u << kVPIDInsertBit, kVPIDInsertBit) &&
           WriteRegister(kSDIOutVPIDARegs[output], 0) && WriteRegister(kSDIOutVPIDBRegs[output], 0);
}

bool CQRX4Card::GetSDIOutVPID(uint32_t& outVpidA, uint32_t& outVpidB, uint32_t output) {
    if (IsSDIOutputInvalid(output) || IsChannelInvalid(output))
        return false;
    // Locals hold the words until both reads succeed, so a failure leaves the caller's variables
    // as they were.
    uint32_t a = 0, b = 0;
    if (!ReadRegister(kSDIOutVPIDARegs[output], a) || !ReadRegister(kSDIOutVPIDBRegs[output], b))
        return false;
    outVpidA = a;
    outVpidB = b;
    return true;
}

// Succeeds only if link A is marked valid at the first status read. A missing link A gives zeros
// and false, whereas a bad input number or a failed read gives false with both outputs untouched,
// so the result must be checked before the words are used.
bool CQRX4Card::ReadSDIInVPID(uint32_t input, uint32_t& outVpidA, uint32_t& outVpidB) {
    if (IsChannelInvalid(input))
        return false;
    const uint32_t statusReg = kQRX4SDIInput3GStatusRegs[input];
    uint32_t status = 0;
    if (!ReadRegister(statusReg, status))
        return false;
    if (!(status & LinkAMask(input))) {
        outVpidA = 0;
        outVpidB = 0;
        return false;
    }
    uint32_t a = 0, b = 0;
    if (!ReadRegister(kSDIInVPIDARegs[input], a) || !ReadRegister(statusReg, status))
        return false;
    // Link B may come or go between the two status reads; the second decides.
    if ((status & LinkBMask(input)) && !ReadRegister(kSDIInVPIDBRegs[input], b))
        return false;
    // If link B was not valid, b is still 0, and 0 is the same in either byte order. An absent
    // link B is therefore reported as 0 with a true result.
    outVpidA = InputOrder(*this, a);
    outVpidB = InputOrder(*this, b);
    return true;
}

bool CQRX4Card::IsSDIInVPIDLinkAValid(uint32_t input) {
    if (IsChannelInvalid(input))
        return false;
    uint32_t valid = 0;
    // The shift of 0 leaves the flag at its own bit position, so the test is for nonzero rather
    // than for 1. A failed read gives false just as an invalid link does.
    return ReadRegister(kQRX4SDIInput3GStatusRegs[input], valid, LinkAMask(input), 0) && valid != 0;
}

bool CQRX4Card::IsSDIInVPIDLinkBValid(uint32_t input) {
    if (IsChannelInvalid(input))
        return false;
    uint32_t valid = 0;
    return ReadRegister(kQRX4SDIInput3GStatusRegs[input], valid, LinkBMask(input), 0) && valid != 0;
}

// Stores the words in the order that ReadSDIInVPID converts back. The valid bits are not written
// here, so a later read still depends on the link flags in the status register.
bool CQRX4Card::WriteSDIInVPID(uint32_t input, uint32_t vpidA, uint32_t vpidB) {
    if (IsChannelInvalid(input))
        return false;
    return WriteRegister(kSDIInVPIDARegs[input], InputOrder(*this, vpidA)) &&
           WriteRegister(kSDIInVPIDBRegs[input], InputOrder(*this, vpidB));
}

// The channel is used directly as the index, so regs needs an entry for each channel that
// IsChannelValid accepts.
bool CQRX4Card::WriteVPIDVirtual(const uint32_t* regs, uint32_t value, uint32_t channel) {
    if (!IsChannelValid(channel))
        return false;
    return WriteRegister(regs[channel], value);
}

// outValue is assigned only after a successful read, so a caller's default survives an invalid
// channel or a failed read.
bool CQRX4Card::ReadVPIDVirtual(const uint32_t* regs, uint32_t& outValue, uint32_t channel) {
    if (!IsChannelValid(channel))
        return false;
    uint32_t value = 0;
    if (!ReadRegister(regs[channel], value))
        return false;
    outValue = value;
    return true;
}

// The value is stored as given, with no range check, and this method does not rebuild the output's
// identifier words.
bool CQRX4Card::SetVPIDTransferCharacteristics(uint32_t value, uint32_t channel) {
    return WriteVPIDVirtual(kVRegVPIDTransferCharacteristics, value, channel);
}
bool CQRX4Card::GetVPIDTransferCharacteristics(uint32_t& outValue, uint32_t channel) {
    return ReadVPIDVirtual(kVRegVPIDTransferCharacteristics, outValue, channel);
}
bool CQRX4Card::SetVPIDColorimetry(uint32_t value, uint32_t channel) {
    return WriteVPIDVirtual(kVRegVPIDColorimetry, value, channel);
}
bool CQRX4Card::GetVPIDColorimetry(uint32_t& outValue, uint32_t channel) {
    return ReadVPIDVirtual(kVRegVPIDColorimetry, outValue, channel);
}
bool CQRX4Card::SetVPIDLuminance(uint32_t value, uint32_t channel) {
    return WriteVPIDVirtual(kVRegVPIDLuminance, value, channel);
}
bool CQRX4Card::GetVPIDLuminance(uint32_t& outValue, uint32_t channel) {
    return ReadVPIDVirtual(kVRegVPIDLuminance, outValue, channel);
}
bool CQRX4Card::SetVPIDRGBRange(uint32_t value, uint32_t channel) {
    return WriteVPIDVirtual(kVRegVPIDRGBRange, value, channel);
}
bool CQRX4Card::GetVPIDRGBRange(uint32_t& outValue, uint32_t channel) {
    return ReadVPIDVirtual(kVRegVPIDRGBRange, outValue, channel);
}
