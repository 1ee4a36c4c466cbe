#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4BANKSELECTMESSAGE_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4BANKSELECTMESSAGE_H

#include <cstdint>

#include "vyxqrx4/src/driver/qrx4registerrecord.h"
#include "vyxqrx4/src/driver/records/qrx4messageheader.h"
#include "vyxqrx4/src/driver/records/qrx4messagetrailer.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

// "bnkS", 96 bytes: writes the bank-select register, then reads or writes a
// register of that bank, in one request.
struct QRX4BankSelectMessage {
    QRX4MessageHeader header;
    uint32_t writeFlag;
    uint32_t reserved;
    QRX4ByteBuffer bankSelect;  // the bank-select record (owned, 16 bytes)
    QRX4ByteBuffer target;   // the banked register's record (owned, 16 bytes)
    QRX4MessageTrailer trailer;

    QRX4BankSelectMessage(const QRX4RegisterRecord& bankRecord, const QRX4RegisterRecord& targetRecord, bool isWrite);

    // The target record at index (the empty record when there is none); returns outRecord.
    QRX4RegisterRecord& GetRegisterRecord(QRX4RegisterRecord& outRecord, uint16_t index = 0) const;
};

static_assert(sizeof(QRX4BankSelectMessage) == 96, "bnkS record is 96 bytes");

#endif
