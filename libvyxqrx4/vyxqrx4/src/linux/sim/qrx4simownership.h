#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMOWNERSHIP_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMOWNERSHIP_H

#include <cstdint>

class QRX4SimCard;

// The driver's stream-ownership rules over the card's virtual registers: a
// claim (application code written to kVRegApplicationCode) is refused while
// another live process owns the card; writing the owner's pid to
// kVRegReleaseApplication releases it; kVRegAcquireLinuxReferenceCount counts
// references (0 resets, anything else adds one),
// kVRegReleaseLinuxReferenceCount drops one.
namespace QRX4SimOwnership {

bool IsOwnershipRegister(uint32_t reg);
// The whole new value of reg; 0 or the Windows error the driver answers.
uint32_t Write(QRX4SimCard& card, uint32_t reg, uint32_t value);

}  // namespace QRX4SimOwnership

#endif
