#ifndef VYXQRX4_SRC_WIN_QRX4DRIVERREQUESTS_H
#define VYXQRX4_SRC_WIN_QRX4DRIVERREQUESTS_H

#include <cstdint>

// The driver's request numbers: request n is sent with control code
// QRX4ControlCode(n) and, when it has a fixed layout, carries n in its
// header. 1, 4 and 10 are no request; the driver knows none from
// kQRX4RequestCount on. Header-only: the simulated driver answers the same
// numbers.
enum QRX4DriverRequest : uint32_t {
    kQRX4RequestRegister = 0,         // one register read or write
    kQRX4RequestMapping = 2,          // frame-buffer, register and flash windows
    kQRX4RequestInterruptConfig = 3,  // enable or disable an interrupt type
    kQRX4RequestDma = 5,              // plain DMA, buffer locks, host-memory mapping
    kQRX4RequestACControl = 6,        // AutoCirculate init and control
    kQRX4RequestACStatus = 7,
    kQRX4RequestFrameStamp = 8,
    kQRX4RequestACTransfer = 9,
    kQRX4RequestEvent = 11,           // event subscription and interrupt counts
    kQRX4RequestACTransferEx = 12,
    kQRX4RequestSegmentedDma = 13,
    kQRX4RequestACTransferEx2 = 14,
    kQRX4RequestFrameStampEx2 = 15,   // frame stamp with task
    kQRX4RequestCaptureTask = 16,
    kQRX4RequestBitfileInfo = 17,     // the driver's bitfile record
    kQRX4RequestACInitEx = 18,        // AutoCirculate init with six values
    kQRX4RequestP2PDma = 19,          // peer-to-peer DMA
    kQRX4RequestMessage = 20,         // tagged message records, variable length
    kQRX4RequestHevc = 21,            // the HEVC codec's messages, variable length
};

const uint32_t kQRX4RequestCount = 22;

#endif
