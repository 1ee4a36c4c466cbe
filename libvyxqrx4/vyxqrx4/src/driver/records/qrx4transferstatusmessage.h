/*
 * Lays out the answer to a transfer, embedding a complete frame stamp record with its own header
 * and trailer.
 */
#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4TRANSFERSTATUSMESSAGE_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4TRANSFERSTATUSMESSAGE_H

#include <cstdint>

#include "vyxqrx4/src/driver/records/qrx4framestampmessage.h"
#include "vyxqrx4/src/driver/records/qrx4messageheader.h"
#include "vyxqrx4/src/driver/records/qrx4messagetrailer.h"

// "xfst", 280 bytes: the driver's answer to one transfer, with its frame stamp.
struct QRX4TransferStatusMessage {
    QRX4MessageHeader header;
    uint32_t driverWords[5];
    // Puts frameStamp on an 8-byte boundary: 32 + 5 * 4 + 4 = 56.
    uint32_t alignment;
    QRX4FrameStampMessage frameStamp;
    uint64_t driverWide1;
    uint64_t driverWide2;
    QRX4MessageTrailer trailer;

    QRX4TransferStatusMessage();
};

// 56 + 200 + 2 * 8 + 8 = 280.
static_assert(sizeof(QRX4TransferStatusMessage) == 280, "xfst record is 280 bytes");

#endif
