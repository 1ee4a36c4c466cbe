#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4VIRTUALDATAMESSAGE_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4VIRTUALDATAMESSAGE_H

#include <cstdint>

#include "vyxqrx4/src/driver/records/qrx4messageheader.h"
#include "vyxqrx4/src/driver/records/qrx4messagetrailer.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

// "vdat", 72 bytes: one block of the driver's tagged virtual data, read into
// or written from caller memory (a view; the caller keeps it alive).
struct QRX4VirtualDataMessage {
    QRX4MessageHeader header;
    uint32_t dataTag;
    uint32_t writeFlag;
    QRX4ByteBuffer buffer;
    QRX4MessageTrailer trailer;

    QRX4VirtualDataMessage(uint32_t tag, void* pointer, uint64_t byteCount, bool isWrite);
};

static_assert(sizeof(QRX4VirtualDataMessage) == 72, "vdat record is 72 bytes");

#endif
