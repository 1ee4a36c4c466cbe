#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4BUFFERLOCKMESSAGE_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4BUFFERLOCKMESSAGE_H

#include <cstdint>

#include "vyxqrx4/src/driver/records/qrx4messageheader.h"
#include "vyxqrx4/src/driver/records/qrx4messagetrailer.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

// "bflk", 200 bytes: locking host memory for DMA, and DMA stream control.
struct QRX4BufferLockMessage {
    enum : uint32_t {
        kFlagLock = 0x01,
        kFlagUnlockAll = 0x02,
        kFlagMap = 0x04,
        kFlagUnlock = 0x08,
        kFlagStreamStart = 0x50,
        kFlagStreamStop = 0x60,
        kFlagRDMA = 0x80,
    };

    QRX4MessageHeader header;
    QRX4ByteBuffer buffer;  // view of the host buffer concerned, empty when none
    uint32_t flags;
    uint32_t reserved;
    uint64_t value;         // stream control argument
    uint8_t driverArea[120];
    QRX4MessageTrailer trailer;

    QRX4BufferLockMessage();
    QRX4BufferLockMessage(const QRX4ByteBuffer& source, uint32_t requestFlags);
    ~QRX4BufferLockMessage();
};

static_assert(sizeof(QRX4BufferLockMessage) == 200, "bflk record is 200 bytes");

#endif
