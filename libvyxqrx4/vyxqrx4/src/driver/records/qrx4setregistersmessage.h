#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4SETREGISTERSMESSAGE_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4SETREGISTERSMESSAGE_H

#include <cstdint>
#include <iosfwd>

#include "vyxqrx4/src/driver/qrx4registerrecord.h"
#include "vyxqrx4/src/driver/records/qrx4messageheader.h"
#include "vyxqrx4/src/driver/records/qrx4messagetrailer.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

// "regW", 104 bytes: a list write; the driver lists the positions that failed.
struct QRX4SetRegistersMessage {
    QRX4MessageHeader header;
    uint32_t numRegs;
    uint32_t reserved1;
    QRX4ByteBuffer inRegInfos;       // 16-byte records in list order (owned)
    uint32_t numFailures;
    uint32_t reserved2;
    QRX4ByteBuffer outBadRegIndexes; // u16 positions of failed records (owned)
    QRX4MessageTrailer trailer;

    explicit QRX4SetRegistersMessage(const QRX4RegisterRecords& records);

    std::ostream& Print(std::ostream& stream) const;
};

static_assert(sizeof(QRX4SetRegistersMessage) == 104, "regW record is 104 bytes");

std::ostream& operator<<(std::ostream& stream, const QRX4SetRegistersMessage& message);

#endif
