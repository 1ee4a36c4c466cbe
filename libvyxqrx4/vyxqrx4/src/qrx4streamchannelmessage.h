#ifndef VYXQRX4_SRC_QRX4STREAMCHANNELMESSAGE_H
#define VYXQRX4_SRC_QRX4STREAMCHANNELMESSAGE_H

#include <cstdint>

#include "vyxqrx4/src/qrx4messageheader.h"
#include "vyxqrx4/src/qrx4messagetrailer.h"

// "stch", 248 bytes: a stream channel command; the caller fills channel and flags.
struct QRX4StreamChannelMessage {
    QRX4MessageHeader mHeader;
    uint32_t mChannel;
    uint32_t mFlags;        // one of 1, 2, 4, 8, 16, 32, 64
    uint32_t mStreamState;  // written by the driver
    uint8_t mDriverArea[196];
    QRX4MessageTrailer mTrailer;

    QRX4StreamChannelMessage();
};

static_assert(sizeof(QRX4StreamChannelMessage) == 248, "stch record is 248 bytes");

#endif
