/*
 * Builds a request from two register records, each copied into a buffer the message allocates for
 * itself, and hands the target record back by index.
 */
#include "vyxqrx4/src/qrx4bankselectmessage.h"

#include <cstring>

QRX4BankSelectMessage::QRX4BankSelectMessage(const QRX4RegisterRecord& bankSelect, const QRX4RegisterRecord& target,
                                             bool isWrite)
    : mHeader(kQRX4TypeBankSelect, sizeof(QRX4BankSelectMessage)), mIsWrite(isWrite ? 1 : 0), mInBankInfos(),
      mInRegInfos(), mTrailer() {
    if (mInBankInfos.Allocate(sizeof(QRX4RegisterRecord)))
        std::memcpy(mInBankInfos.GetHostPointer(), &bankSelect, sizeof(QRX4RegisterRecord));
    if (mInRegInfos.Allocate(sizeof(QRX4RegisterRecord)))
        std::memcpy(mInRegInfos.GetHostPointer(), &target, sizeof(QRX4RegisterRecord));
}

QRX4RegisterRecord& QRX4BankSelectMessage::GetRegisterRecord(QRX4RegisterRecord& outRecord, uint16_t index) const {
    outRecord = QRX4RegisterRecord();
    // With one 16-byte record held the limit is 16 / 16 = 1, so index 0 is copied and a higher
    // index returns the empty record set above.
    if (mInRegInfos.IsAllocated() && index < mInRegInfos.GetByteCount() / sizeof(QRX4RegisterRecord))
        std::memcpy(&outRecord,
                    static_cast<const uint8_t*>(mInRegInfos.GetHostPointer()) + size_t(index) * sizeof(outRecord),
                    sizeof(outRecord));
    return outRecord;
}
