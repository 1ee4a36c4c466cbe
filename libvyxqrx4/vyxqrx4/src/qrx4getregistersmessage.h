#ifndef VYXQRX4_SRC_QRX4GETREGISTERSMESSAGE_H
#define VYXQRX4_SRC_QRX4GETREGISTERSMESSAGE_H

#include <cstdint>
#include <map>

#include "vyxqrx4/src/qrx4bytebuffer.h"
#include "vyxqrx4/src/qrx4messageheader.h"
#include "vyxqrx4/src/qrx4messagetrailer.h"
#include "vyxqrx4/src/qrx4registerrecord.h"

// "regR", 128 bytes: a list read. The driver answers into the two answer
// buffers at matching positions and sets the answered count.
struct QRX4GetRegistersMessage {
    QRX4MessageHeader mHeader;
    uint32_t mInNumRegisters;          // distinct registers asked for
    uint32_t mReserved1;
    QRX4ByteBuffer mInRegisters;       // ascending register numbers (owned)
    uint32_t mOutNumRegisters;         // answered by the driver
    uint32_t mReserved2;
    QRX4ByteBuffer mOutGoodRegisters;  // answered register numbers (owned)
    QRX4ByteBuffer mOutValues;         // their values (owned)
    QRX4MessageTrailer mTrailer;

    explicit QRX4GetRegistersMessage(const QRX4RegisterRecords& records);

    // False unless the answer is well formed (1 <= answered <= asked).
    bool GetRegisterValues(std::map<uint32_t, uint32_t>& outValues) const;
    // Sets every answered record's value; true only when every record was answered.
    bool GetRegisterValues(QRX4RegisterRecords& inOutRecords) const;
};

static_assert(sizeof(QRX4GetRegistersMessage) == 128, "regR record is 128 bytes");

#endif
