#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMREGISTERS_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMREGISTERS_H

#include <cstdint>

// The simulator's own registers, which no card has: they sit above every card
// register, so the configuration's "registers" and the control tool's poke set
// them like any other value. The card's numbers are in
// vyxqrx4/src/vocab/qrx4registernumbers.h.

// Dynamic firmware.
namespace QRX4SimBitstream {

inline constexpr uint32_t kRegStatusWords = 0xFFFF0100;  // six words, the status answer
inline constexpr uint32_t kRegState = 0xFFFF0106;        // bit 0: a clear bitstream was taken
inline constexpr uint32_t kRegRefuse = 0xFFFF0107;       // bit 0: refuse clear writes, bit 1: partial ones

}  // namespace QRX4SimBitstream

// Configuration flash.
namespace QRX4SimFlash {

inline constexpr uint32_t kRegMainChipID = 0xFFFF0200;   // 24-bit identification of the main flash
inline constexpr uint32_t kRegAxiChipID = 0xFFFF0201;    // manufacturer, type, capacity bytes of the AXI flash
inline constexpr uint32_t kRegAxiChipArch = 0xFFFF0202;  // sector architecture << 8 | family
inline constexpr uint32_t kRegRefused = 0xFFFF0203;      // commands refused so far
inline constexpr uint32_t kRegStuckBusy = 0xFFFF0204;    // bit 0: the main flash stays busy, bit 1: the AXI flash does
inline constexpr uint32_t kRegContents = 0xFFFF0205;     // the process's key of this card's flash contents

}  // namespace QRX4SimFlash

// The status answer's six words must not run into the flash's registers.
static_assert(QRX4SimBitstream::kRegStatusWords + 6 <= QRX4SimBitstream::kRegState &&
                  QRX4SimBitstream::kRegRefuse < QRX4SimFlash::kRegMainChipID,
              "simulator registers overlap");

#endif
