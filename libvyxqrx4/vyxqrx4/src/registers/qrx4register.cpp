/*
 * Reaches the card's registers with one driver message where the driver takes it, and with plain
 * register calls where it does not. A banked access then becomes a select followed by the access,
 * and a batch write becomes a loop that notes the index of each record that fails. The mailbox
 * calls read a register and take the answer from its value. The channel queries ask for a device
 * feature before they read, and FormatControlRegister uses them to pick a channel's global control
 * register.
 */
#include "vyxqrx4/src/card/qrx4card.h"

#include <sstream>

#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/driver/records/qrx4bankselectmessage.h"
#include "vyxqrx4/src/driver/records/qrx4setregistersmessage.h"
#include "vyxqrx4/src/driver/records/qrx4virtualdatamessage.h"
#include "vyxqrx4/src/registers/qrx4registerlog.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

VYX_LOG_FILE("qrx4register");

// --- Banked access, batch writes, virtual data ---

bool CQRX4Card::BankSelectReadRegister(const QRX4RegisterRecord& bankSelect, QRX4RegisterRecord& inOutTarget) {
    QRX4BankSelectMessage message(bankSelect, inOutTarget, false);
    if (QRX4Message(&message)) {
        // Without an allocated target the caller's record keeps its old value, yet the call still
        // succeeds.
        if (message.target.IsAllocated())
            message.GetRegisterRecord(inOutTarget, 0);
        return true;
    }
    // A driver without the bank request: two plain accesses, not atomic; the
    // caller holds the mailbox lock around the exchange.
    if (!WriteRegister(bankSelect.reg, bankSelect.value, bankSelect.mask, bankSelect.shift))
        return false;
    uint32_t value = 0;
    if (!ReadRegister(inOutTarget.reg, value, inOutTarget.mask, inOutTarget.shift))
        return false;
    // Stored only after both accesses worked, so a failure in this fallback leaves the caller's
    // value alone.
    inOutTarget.value = value;
    return true;
}

bool CQRX4Card::BankSelectWriteRegister(const QRX4RegisterRecord& bankSelect, const QRX4RegisterRecord& target) {
    QRX4BankSelectMessage message(bankSelect, target, true);
    if (QRX4Message(&message))
        return true;
    // The bank must be selected first; if that fails, the target is not written, since it would
    // land in whatever bank is current.
    if (!WriteRegister(bankSelect.reg, bankSelect.value, bankSelect.mask, bankSelect.shift))
        return false;
    return WriteRegister(target.reg, target.value, target.mask, target.shift);
}

bool CQRX4Card::WriteRegisters(const QRX4RegisterRecords& records) {
    if (!IsOpen())
        return false;
    if (records.empty())
        return true;
    QRX4SetRegistersMessage message(records);
    // The driver's own failure count decides when it takes the message; otherwise the loop below
    // rebuilds count and list from zero.
    if (!QRX4Message(&message)) {
        // One by one; every record is attempted and each failure listed.
        message.numFailures = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            const QRX4RegisterRecord& r = records[i];
            if (WriteRegister(r.reg, r.value, r.mask, r.shift))
                continue;
            // The list holds 16-bit indexes, so the byte offset is twice the count: the third
            // failure goes to offset 4. With no slot the failure is still counted.
            auto* slot = static_cast<uint16_t*>(message.outBadRegIndexes.GetHostPointer(message.numFailures * 2));
            if (slot)
                *slot = uint16_t(i);
            ++message.numFailures;
        }
    }
    if (message.numFailures == 0)
        return true;
    std::ostringstream text;
    text << QRX4CardLogPrefix(this, "CQRX4Card::WriteRegisters") << "Failed: setRegsParams: " << message;
    VYX_LOG(VideoGeneric, Error, text.str());
    return false;
}

bool CQRX4Card::WriteVirtualData(uint32_t tag, const void* data, uint32_t byteCount) {
    QRX4VirtualDataMessage message(tag, const_cast<void*>(data), byteCount, true);
    // Virtual data has no register fallback: a refused message fails the call.
    return QRX4Message(&message);
}

bool CQRX4Card::ReadVirtualData(uint32_t tag, void* outData, uint32_t byteCount) {
    QRX4VirtualDataMessage message(tag, outData, byteCount, false);
    return QRX4Message(&message);
}

// --- Mailbox lock ---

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

// --- Channel gates ---

bool CQRX4Card::HasMultiRasterWidget() {
    if (!QRX4DeviceHasMRSupport(GetDeviceID()))
        return false;
    uint32_t value = 0;
    return ReadRegister(kRegMRSupport, value, 0x7, 0) && value != 0;
}

bool CQRX4Card::IsBreakoutBoardConnected() {
    if (!QRX4DeviceSupportsBreakoutBoard(GetDeviceID()))
        return false;
    uint32_t status = 0;
    // Zero in the low four bits means connected. The read's result is tested first because a
    // failed read could also leave status at 0.
    return ReadRegister(kRegBOBStatus, status, 0xF, 0) && status == 0;
}

bool CQRX4Card::IsMultiRasterChannel(uint32_t channel) {
    return HasMultiRasterWidget() && channel == GetFeatureValue(2009);
}

bool CQRX4Card::IsIndependentChannelModeActive() {
    bool enabled = false;
    return IsFeatureSupported(34) && GetIndependentChannelMode(enabled) && enabled;
}

bool CQRX4Card::SetIndependentChannelMode(bool enable) {
    if (!IsFeatureSupported(34))
        return false;
    return WriteRegister(kRegGlobalControl2, enable ? 1 : 0, 0x10000, 16);
}

bool CQRX4Card::GetIndependentChannelMode(bool& outEnable) {
    if (!IsFeatureSupported(34))
        return false;
    return ReadRegisterBool(kRegGlobalControl2, outEnable, 0x10000, 16);
}

uint32_t CQRX4Card::FormatControlRegister(uint32_t channel) {
    // Outside independent mode every channel shares entry 0. In that mode the channel indexes the
    // eight-entry table directly, so it must be 0 to 7.
    return IsIndependentChannelModeActive() ? kQRX4GlobalControlRegs[channel] : kQRX4GlobalControlRegs[0];
}
