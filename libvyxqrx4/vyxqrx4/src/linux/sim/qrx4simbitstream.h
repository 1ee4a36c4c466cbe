#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMBITSTREAM_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMBITSTREAM_H

#include <cstdint>
#include <vector>

#include "vyxqrx4/src/linux/sim/qrx4simregisters.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

class QRX4SimCard;

// The card's dynamic firmware: the bitstream driver record ("btst") and the
// force-reload bit. A status request (flags 0x20) answers six words; a clear
// bitstream (flags 0x7) must come before a partial one (flags 0x5); after a
// partial one the card presents the device ID that the bitstream names in
// the big-endian word right after its dummy-and-sync pattern (0 or none
// leaves register 50 alone). Setting bit 8 of register 63 reloads the base
// firmware: register 50 takes kVRegBaseFirmwareDeviceID again when that is not 0.
//
// The simulator keeps this state in registers of its own (qrx4simregisters.h).
namespace QRX4SimBitstream {

const uint32_t kForceReloadBit = 0x100;

bool IsBitstreamRegister(uint32_t reg);
// The whole new value of reg; 0 or the Windows error the driver answers.
uint32_t Write(QRX4SimCard& card, uint32_t reg, uint32_t value);
// One "btst" record of inLength bytes in buf, answered in place.
uint32_t Message(QRX4SimCard& card, uint8_t* buf, uint32_t inLength, std::vector<uint8_t>& aux);

}  // namespace QRX4SimBitstream

#endif
