/*
 * Copies two register records into buffers of their own, so one request can carry both, and copies
 * a target record back out.
 */
#include "vyxqrx4/src/driver/records/qrx4bankselectmessage.h"

#include <cstring>

QRX4BankSelectMessage::QRX4BankSelectMessage(const QRX4RegisterRecord& bankRecord, const QRX4RegisterRecord& targetRecord,
                                             bool isWrite)
    : header(kQRX4TypeBankSelect, sizeof(QRX4BankSelectMessage)), writeFlag(isWrite ? 1 : 0), bankSelect(),
      target(), trailer() {
    // A failed allocation is not reported here; the buffer just stays empty.
    if (bankSelect.Allocate(sizeof(QRX4RegisterRecord)))
        std::memcpy(bankSelect.GetHostPointer(), &bankRecord, sizeof(QRX4RegisterRecord));
    if (target.Allocate(sizeof(QRX4RegisterRecord)))
        std::memcpy(target.GetHostPointer(), &targetRecord, sizeof(QRX4RegisterRecord));
}

// The output is reset first, so an index past the last whole record, or a missing buffer, gives
// the default record. The 16-byte target holds index 0 only.
QRX4RegisterRecord& QRX4BankSelectMessage::GetRegisterRecord(QRX4RegisterRecord& outRecord, uint16_t index) const {
    outRecord = QRX4RegisterRecord();
    if (target.IsAllocated() && index < target.GetByteCount() / sizeof(QRX4RegisterRecord))
        std::memcpy(&outRecord,
                    static_cast<const uint8_t*>(target.GetHostPointer()) + size_t(index) * sizeof(outRecord),
                    sizeof(outRecord));
    return outRecord;
}
