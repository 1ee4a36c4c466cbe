#include "vyxqrx4/src/card/qrx4card.h"

namespace {

const uint32_t kVRegMailBoxAcquire = 10459;
const uint32_t kVRegMailBoxRelease = 10460;
const uint32_t kVRegMailBoxAbort = 10461;

}  // namespace

// The read's own result is not examined: a failed read leaves 0, "not granted".
bool CQRX4Card::AcquireMailBoxLock() {
    uint32_t value = 0;
    ReadRegister(kVRegMailBoxAcquire, value);
    return value != 0;
}

bool CQRX4Card::ReleaseMailBoxLock() {
    uint32_t value = 0;
    ReadRegister(kVRegMailBoxRelease, value);
    return value != 0;
}

bool CQRX4Card::AbortMailBoxLock() {
    uint32_t value = 0;
    ReadRegister(kVRegMailBoxAbort, value);
    return value != 0;
}

// Placeholders until the banked access and the vertical waits are built.
bool CQRX4Card::BankSelectWriteRegister(const QRX4RegisterRecord&, const QRX4RegisterRecord&) { return false; }
bool CQRX4Card::BankSelectReadRegister(const QRX4RegisterRecord&, QRX4RegisterRecord&) { return false; }
bool CQRX4Card::WaitForOutputVerticalInterrupt(uint32_t, uint16_t) { return false; }
