#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4STREAMCHANNELMESSAGE_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4STREAMCHANNELMESSAGE_H

#include <cstdint>

#include "vyxqrx4/src/driver/records/qrx4messageheader.h"
#include "vyxqrx4/src/driver/records/qrx4messagetrailer.h"

// "stch", 248 bytes: a stream channel command; the caller fills channel and flags.
struct QRX4StreamChannelMessage {
    QRX4MessageHeader header;
    uint32_t channel;
    uint32_t flags;        // one of 1, 2, 4, 8, 16, 32, 64
    uint32_t streamState;  // written by the driver
    uint8_t driverArea[196];
    QRX4MessageTrailer trailer;

    QRX4StreamChannelMessage();
};

static_assert(sizeof(QRX4StreamChannelMessage) == 248, "stch record is 248 bytes");

#endif
