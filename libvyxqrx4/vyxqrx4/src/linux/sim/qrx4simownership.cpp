/*
 * Applies the side effects of writes to the application ownership and Linux reference count
 * registers, keeping the results in the card's registers through Peek and Poke.
 */
#include "vyxqrx4/src/linux/sim/qrx4simownership.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

const uint32_t kErrorBusy = 170;

bool IsAlive(uint32_t pid) {
    if (pid == 0)
        return false;
    // Signal 0 tests for existence without sending anything, and EPERM means that the process
    // exists but may not be signalled.
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

bool QRX4SimOwnership::IsOwnershipRegister(uint32_t reg) {
    return reg == kVRegApplicationCode || reg == kVRegReleaseApplication || reg == kVRegAcquireLinuxReferenceCount ||
           reg == kVRegReleaseLinuxReferenceCount;
}

uint32_t QRX4SimOwnership::Write(QRX4SimCard& card, uint32_t reg, uint32_t value) {
    switch (reg) {
    case kVRegApplicationCode: {
        const uint32_t owner = card.Peek(kVRegApplicationPID);
        // A dead owner does not block the write.
        if (owner != 0 && owner != uint32_t(getpid()) && IsAlive(owner))
            return kErrorBusy;
        card.Poke(reg, value);
        return 0;
    }
    case kVRegReleaseApplication:
        card.Poke(reg, value);
        // Only the recorded PID releases ownership.
        if (value != 0 && card.Peek(kVRegApplicationPID) == value) {
            card.Poke(kVRegApplicationPID, 0);
            card.Poke(kVRegApplicationCode, 0);
        }
        return 0;
    case kVRegAcquireLinuxReferenceCount:
        // Any nonzero value adds one; zero resets the count.
        card.Poke(reg, value == 0 ? 0 : card.Peek(reg) + 1);
        return 0;
    case kVRegReleaseLinuxReferenceCount: {
        const uint32_t count = card.Peek(kVRegAcquireLinuxReferenceCount);
        // The test for 0 keeps the unsigned count from wrapping round.
        if (value != 0 && count != 0)
            card.Poke(kVRegAcquireLinuxReferenceCount, count - 1);
        card.Poke(reg, value);
        return 0;
    }
    default:
        return 0;
    }
}
