#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4GETREGISTERSMESSAGE_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4GETREGISTERSMESSAGE_H

#include <cstdint>
#include <map>

#include "vyxqrx4/src/driver/qrx4registerrecord.h"
#include "vyxqrx4/src/driver/records/qrx4messageheader.h"
#include "vyxqrx4/src/driver/records/qrx4messagetrailer.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

// "regR", 128 bytes: a list read. The driver answers into the two answer
// buffers at matching positions and sets the answered count.
struct QRX4GetRegistersMessage {
    QRX4MessageHeader header;
    uint32_t registerCount;          // distinct registers asked for
    uint32_t reserved1;
    QRX4ByteBuffer requested;       // ascending register numbers (owned)
    uint32_t answeredCount;         // answered by the driver
    uint32_t reserved2;
    QRX4ByteBuffer answeredRegisters;  // answered register numbers (owned)
    QRX4ByteBuffer answeredValues;         // their values (owned)
    QRX4MessageTrailer trailer;

    explicit QRX4GetRegistersMessage(const QRX4RegisterRecords& records);

    // False unless the answer is well formed (1 <= answered <= asked).
    bool GetRegisterValues(std::map<uint32_t, uint32_t>& outValues) const;
    // Sets every answered record's value; true only when every record was answered.
    bool GetRegisterValues(QRX4RegisterRecords& inOutRecords) const;
};

static_assert(sizeof(QRX4GetRegistersMessage) == 128, "regR record is 128 bytes");

#endif
