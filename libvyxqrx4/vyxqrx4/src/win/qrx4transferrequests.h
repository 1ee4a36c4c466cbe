#ifndef VYXQRX4_SRC_WIN_QRX4TRANSFERREQUESTS_H
#define VYXQRX4_SRC_WIN_QRX4TRANSFERREQUESTS_H

#include <cstddef>
#include <cstdint>

#include "vyxqrx4/src/win/qrx4requestheader.h"

// Fixed-layout requests of the streaming engine, DMA and mappings. Every
// byte not named is 0: the requests are value-initialised before filling.

// kQRX4RequestACControl: AutoCirculate init and control, 56 bytes each way.
struct QRX4AutoCirculateControlRequest {
    QRX4RequestHeader header;
    uint32_t command;
    uint32_t channelSpec;
    uint32_t value1, value2, value3;
    uint8_t flags[8];
    uint32_t reserved;
};
static_assert(sizeof(QRX4AutoCirculateControlRequest) == 56, "control request is 56 bytes");
static_assert(offsetof(QRX4AutoCirculateControlRequest, flags) == 44, "flag bytes at 44");

// kQRX4RequestACInitEx: init with the six values, 88 bytes each way.
struct QRX4AutoCirculateInitExRequest {
    QRX4RequestHeader header;
    uint32_t command;
    uint32_t channelSpec;
    uint32_t values[6];
    uint8_t reserved1[16];
    uint8_t flags[8];
    uint8_t reserved2[8];
};
static_assert(sizeof(QRX4AutoCirculateInitExRequest) == 88, "init-ex request is 88 bytes");
static_assert(offsetof(QRX4AutoCirculateInitExRequest, flags) == 72, "flag bytes at 72");

// kQRX4RequestACStatus: status, 112 bytes each way.
struct QRX4AutoCirculateStatusRequest {
    QRX4RequestHeader header;
    uint32_t command;
    uint32_t channelSpec;
    uint8_t status[80];
};
static_assert(sizeof(QRX4AutoCirculateStatusRequest) == 112, "status request is 112 bytes");

// kQRX4RequestFrameStamp: frame stamp, 168 bytes each way.
struct QRX4FrameStampRequest {
    QRX4RequestHeader header;
    uint32_t command;
    uint32_t channelSpec;
    uint32_t frame;
    uint32_t reserved;
    uint8_t frameStamp[128];
};
static_assert(sizeof(QRX4FrameStampRequest) == 168, "frame-stamp request is 168 bytes");

// kQRX4RequestFrameStampEx2 and kQRX4RequestCaptureTask, 208 bytes each way.
struct QRX4FrameStampEx2Request {
    QRX4RequestHeader header;
    uint32_t command;
    uint32_t channelSpec;
    uint32_t frame;
    uint32_t reserved;
    uint8_t frameStamp[128];
    uint8_t task[40];
};
static_assert(sizeof(QRX4FrameStampEx2Request) == 208, "frame-stamp-ex2 request is 208 bytes");
static_assert(offsetof(QRX4FrameStampEx2Request, task) == 168, "task record at 168");

// kQRX4RequestACTransfer, kQRX4RequestACTransferEx and kQRX4RequestACTransferEx2:
// transfers; sent as the first 360, 880 or 920 bytes, answered in a separate
// 160-byte transfer status.
struct QRX4AutoCirculateTransferRequest {
    QRX4RequestHeader header;
    uint32_t command;
    uint32_t reserved1;
    uint8_t transfer[168];
    uint8_t reserved2[160];
    uint8_t routingTable[516];
    uint32_t reserved3;
    uint8_t task[40];
};
static_assert(offsetof(QRX4AutoCirculateTransferRequest, routingTable) == 360, "routing table at 360");
static_assert(offsetof(QRX4AutoCirculateTransferRequest, task) == 880, "task record at 880");
static_assert(sizeof(QRX4AutoCirculateTransferRequest) == 920, "largest transfer request is 920 bytes");

const uint32_t kQRX4TransferStatusBytes = 160;
const uint32_t kQRX4TransferBytes = 168;
const uint32_t kQRX4TransferAudioAddressAt = 24;  // u64 in the transfer block
const uint32_t kQRX4TransferAudioSizeAt = 32;     // u32 in the transfer block
const uint32_t kQRX4StatusBytes = 80;
const uint32_t kQRX4FrameStampBytes = 128;
const uint32_t kQRX4RoutingTableBytes = 516;
const uint32_t kQRX4TaskBytes = 40;

// kQRX4RequestDma: plain DMA, buffer locks and host-memory mapping, 80 bytes each way.
struct QRX4DmaRequest {
    QRX4RequestHeader header;
    uint32_t engine;
    uint32_t reserved1;
    uint64_t hostAddress;
    uint32_t frame;
    uint32_t byteCount;
    uint32_t cardOffset;
    uint8_t reserved2[20];
    uint8_t synchronous;
    uint8_t reserved3[7];
};
static_assert(sizeof(QRX4DmaRequest) == 80, "DMA request is 80 bytes");
static_assert(offsetof(QRX4DmaRequest, cardOffset) == 48, "card offset at 48");
static_assert(offsetof(QRX4DmaRequest, synchronous) == 72, "synchronous flag at 72");

// kQRX4RequestSegmentedDma: segmented DMA, 88 bytes each way.
struct QRX4SegmentedDmaRequest {
    QRX4RequestHeader header;
    uint32_t engine;
    uint32_t reserved1;
    uint64_t hostAddress;
    uint32_t frame;
    uint32_t bytesPerSegment;
    uint32_t cardOffset;
    uint8_t reserved2[20];
    uint32_t segmentCount;
    uint32_t hostPitch;
    uint32_t cardPitch;
    uint8_t synchronous;
    uint8_t reserved3[3];
};
static_assert(sizeof(QRX4SegmentedDmaRequest) == 88, "segmented DMA request is 88 bytes");
static_assert(offsetof(QRX4SegmentedDmaRequest, synchronous) == 84, "synchronous flag at 84");

// kQRX4RequestP2PDma: peer-to-peer DMA, 80 bytes each way.
struct QRX4P2PDmaRequest {
    QRX4RequestHeader header;
    uint32_t engine;
    uint32_t channel;
    uint32_t frame;
    uint32_t cardOffset;
    uint32_t byteCount;
    uint32_t segmentCount;
    uint32_t hostPitch;
    uint32_t cardPitch;
    uint64_t videoBusAddress;
    uint64_t messageBusAddress;
    uint32_t videoBusSize;
    uint32_t messageData;
};
static_assert(sizeof(QRX4P2PDmaRequest) == 80, "peer-to-peer request is 80 bytes");
static_assert(offsetof(QRX4P2PDmaRequest, videoBusAddress) == 56, "answer fields from 56");

// kQRX4RequestMapping: frame-buffer, register and flash windows, 48 bytes each way.
struct QRX4MappingRequest {
    QRX4RequestHeader header;
    uint64_t address;
    uint32_t length;
    uint32_t reserved1;
    uint8_t window;
    uint8_t reserved2[7];
};
static_assert(sizeof(QRX4MappingRequest) == 48, "mapping request is 48 bytes");

#endif
