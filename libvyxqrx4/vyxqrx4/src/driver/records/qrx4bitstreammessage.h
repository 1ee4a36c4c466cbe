#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4BITSTREAMMESSAGE_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4BITSTREAMMESSAGE_H

#include <cstdint>

#include "vyxqrx4/src/driver/records/qrx4messageheader.h"
#include "vyxqrx4/src/driver/records/qrx4messagetrailer.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

// "btst", 264 bytes: FPGA bitstream transfer, control and status.
struct QRX4BitstreamMessage {
    enum : uint32_t {
        kFlagWrite = 0x01,
        kFlagFragment = 0x02,
        kFlagSwap = 0x04,
        kFlagControlB1 = 0x08,
        kFlagControlB2 = 0x10,
        kFlagStatus = 0x20,
        kFlagControlA1 = 0x40,
        kFlagControlA2 = 0x80,
    };

    QRX4MessageHeader header;
    QRX4ByteBuffer buffer;  // view of the caller's buffer
    uint32_t flags;
    uint32_t reserved;
    uint32_t status[6];     // filled by the driver for a status request
    uint8_t driverArea[168];
    QRX4MessageTrailer trailer;

    QRX4BitstreamMessage(const QRX4ByteBuffer& source, uint32_t requestFlags);
    ~QRX4BitstreamMessage();
};

static_assert(sizeof(QRX4BitstreamMessage) == 264, "btst record is 264 bytes");

#endif
