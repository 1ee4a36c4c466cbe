#ifndef VYXQRX4_SRC_QRX4BANKSELECTMESSAGE_H
#define VYXQRX4_SRC_QRX4BANKSELECTMESSAGE_H

#include <cstdint>

#include "vyxqrx4/src/qrx4bytebuffer.h"
#include "vyxqrx4/src/qrx4messageheader.h"
#include "vyxqrx4/src/qrx4messagetrailer.h"
#include "vyxqrx4/src/qrx4registerrecord.h"

// "bnkS", 96 bytes: writes the bank-select register, then reads or writes a
// register of that bank, in one request.
struct QRX4BankSelectMessage {
    QRX4MessageHeader mHeader;
    uint32_t mIsWrite;
    uint32_t mReserved;
    QRX4ByteBuffer mInBankInfos;  // the bank-select record (owned, 16 bytes)
    QRX4ByteBuffer mInRegInfos;   // the banked register's record (owned, 16 bytes)
    QRX4MessageTrailer mTrailer;

    QRX4BankSelectMessage(const QRX4RegisterRecord& bankSelect, const QRX4RegisterRecord& target, bool isWrite);

    // The target record at index (the empty record when there is none); returns outRecord.
    QRX4RegisterRecord& GetRegisterRecord(QRX4RegisterRecord& outRecord, uint16_t index = 0) const;
};

static_assert(sizeof(QRX4BankSelectMessage) == 96, "bnkS record is 96 bytes");

#endif
