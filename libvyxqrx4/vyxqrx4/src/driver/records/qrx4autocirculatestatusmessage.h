#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4AUTOCIRCULATESTATUSMESSAGE_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4AUTOCIRCULATESTATUSMESSAGE_H

#include <cstdint>

#include "vyxqrx4/src/driver/records/qrx4messageheader.h"
#include "vyxqrx4/src/driver/records/qrx4messagetrailer.h"

// "stat", 120 bytes: the state of one channel's ring as the driver reports it.
struct QRX4AutoCirculateStatusMessage {
    static const uint32_t kNoChannel = 18;
    static const uint32_t kNoAudioSystem = 8;

    QRX4MessageHeader header;
    uint32_t channelSpec;   // crosspoint asked about
    uint32_t state;         // 0: not circulating
    uint32_t startFrame;
    uint32_t endFrame;
    uint32_t driverWord;    // filled by the driver
    uint32_t alignment;
    uint64_t driverWide[4];
    uint32_t driverNarrow[4];
    uint32_t audioSystem;   // low bits 0-7, 8 = none; bits 16-18 are not ours
    QRX4MessageTrailer trailer;
    uint32_t endPadding;

    explicit QRX4AutoCirculateStatusMessage(uint32_t channel = kNoChannel);
    // Back to "nothing known"; header and trailer stay as they are.
    void Clear();
};

static_assert(sizeof(QRX4AutoCirculateStatusMessage) == 120, "stat record is 120 bytes");

#endif
