#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4STREAMBUFFERMESSAGE_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4STREAMBUFFERMESSAGE_H

#include <cstdint>

#include "vyxqrx4/src/driver/records/qrx4messageheader.h"
#include "vyxqrx4/src/driver/records/qrx4messagetrailer.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

// "stbu", 104 bytes: a stream buffer command. The buffer field is a view of
// the caller's memory (the caller keeps it alive); the driver writes the
// stream state.
struct QRX4StreamBufferMessage {
    QRX4MessageHeader header;
    uint32_t channel;
    uint32_t flags;        // one of 2, 4, 8
    uint32_t streamState;  // written by the driver
    uint32_t unset1;
    QRX4ByteBuffer buffer;
    uint8_t unset2[16];
    uint64_t value;
    QRX4MessageTrailer trailer;

    QRX4StreamBufferMessage();
};

static_assert(sizeof(QRX4StreamBufferMessage) == 104, "stbu record is 104 bytes");

#endif
