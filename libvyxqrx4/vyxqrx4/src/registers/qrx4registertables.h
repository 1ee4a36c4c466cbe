#ifndef VYXQRX4_SRC_REGISTERS_QRX4REGISTERTABLES_H
#define VYXQRX4_SRC_REGISTERS_QRX4REGISTERTABLES_H

#include <cstdint>
#include <functional>

// Per-index register tables of the card's register API: index 0 is channel,
// input, output or mixer 1. Callers check the index before they look it up.

struct QRX4RegisterField {
    uint32_t reg;
    uint32_t mask;
    uint32_t shift;
};

extern const uint32_t kQRX4GlobalControlRegs[8];
extern const uint32_t kQRX4ChannelControlRegs[8];
extern const uint32_t kQRX4OutputFrameRegs[8];
extern const uint32_t kQRX4InputFrameRegs[8];
extern const uint32_t kQRX4PCIAccessFrameRegs[8];
extern const uint32_t kQRX4OutputTimingControlRegs[8];
extern const uint32_t kQRX4SDIOutputControlRegs[8];
extern const uint32_t kQRX4SDIInputStatusRegs[8];
extern const uint32_t kQRX4SDIInput3GStatusRegs[8];
extern const uint32_t kQRX4RP188DBBRegs[8];
extern const uint32_t kQRX4RP188Bits0_31Regs[8];
extern const uint32_t kQRX4RP188Bits32_63Regs[8];
extern const uint32_t kQRX4MixerControlRegs[4];
extern const uint32_t kQRX4MixerCoefficientRegs[4];
extern const uint32_t kQRX4FlatMatteRegs[4];
extern const uint32_t kQRX4SerialPortControlRegs[2];
extern const uint32_t kQRX4RP188BypassSourceCodes[8];
// The five coefficient registers of the classic colour converter of channel 1 to 8.
extern const uint32_t kQRX4CSCCoefficientRegs[8][5];
// Per audio system 1 to 8.
extern const uint32_t kQRX4AudioControlRegs[8];
extern const uint32_t kQRX4AudioSourceSelectRegs[8];
extern const uint32_t kQRX4AudioDelayRegs[8];
extern const uint32_t kQRX4AudioOutputLastRegs[8];
extern const uint32_t kQRX4AudioInputLastRegs[8];

// Receiver status and CRC error count of SDI input n (from 0).
uint32_t QRX4SDIReceiverStatusReg(uint32_t input);
uint32_t QRX4SDIReceiverCRCErrorCountReg(uint32_t input);

// Fields of one index inside a shared register.
extern const QRX4RegisterField kQRX4LinkBModeFields[8];
extern const QRX4RegisterField kQRX4RP188OutputEnableFields[8];
extern const QRX4RegisterField kQRX4SDIInputRateFields[8];
extern const QRX4RegisterField kQRX4SDIInputRateBit3Fields[8];
extern const QRX4RegisterField kQRX4SDIInputGeometryFields[8];
extern const QRX4RegisterField kQRX4SDIInputGeometryBit3Fields[8];
extern const QRX4RegisterField kQRX4SDIInputProgressiveFields[8];
extern const QRX4RegisterField kQRX4SDIInput3GFields[8];
extern const QRX4RegisterField kQRX4SDIInputLevelBFields[8];
extern const QRX4RegisterField kQRX4SDIInput6GFields[8];
extern const QRX4RegisterField kQRX4SDIInput12GFields[8];
extern const QRX4RegisterField kQRX4SDITransmitEnableFields[8];

// fn for each member of a channel or index set in ascending order; every
// member is tried, and the result is true when no call failed.
template <typename Set>
bool QRX4ForEachMember(const Set& members, const std::function<bool(uint32_t)>& fn) {
    bool ok = true;
    for (auto m : members)
        if (!fn(uint32_t(m)))
            ok = false;
    return ok;
}

// Vertical interrupt types of channel 0-7.
extern const uint32_t kQRX4OutputVerticalTypes[8];
extern const uint32_t kQRX4InputVerticalTypes[8];

#endif
