#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4AUTOCIRCULATECOMMAND_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4AUTOCIRCULATECOMMAND_H

#include <cstdint>

// The streaming engine's control command block, 72 bytes, no header or
// trailer: the driver transport turns it into one fixed-layout request.
struct QRX4AutoCirculateCommand {
    enum : uint32_t {
        kInit = 0,
        kStart = 1,
        kStop = 2,
        kPauseResume = 3,
        kGetStatus = 4,
        kGetFrameStamp = 5,
        kFlush = 6,
        kPreroll = 7,
        kTransfer = 8,
        kAbort = 9,
        kStartAtTime = 10,
        kTransferEx = 11,
        kTransferEx2 = 12,
        kGetFrameStampEx2 = 13,
        kSetCaptureTask = 14,
        kSetActiveFrame = 15,
        kLastCommand = 16,
    };
    static const uint32_t kNoChannel = 18;  // crosspoint "none"

    uint32_t command;
    uint32_t channelSpec;
    uint32_t lVal1, lVal2, lVal3, lVal4, lVal5, lVal6;
    uint8_t bVal1, bVal2, bVal3, bVal4, bVal5, bVal6, bVal7, bVal8;
    void* pvVal1;  // host records the command reads and, for some commands, fills
    void* pvVal2;
    void* pvVal3;
    void* pvVal4;

    explicit QRX4AutoCirculateCommand(uint32_t cmd = kInit, uint32_t channel = kNoChannel);
};

static_assert(sizeof(void*) == 8, "the command block carries 64-bit host pointers");
static_assert(sizeof(QRX4AutoCirculateCommand) == 72, "command block is 72 bytes");

#endif
