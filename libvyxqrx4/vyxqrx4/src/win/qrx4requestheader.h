#ifndef VYXQRX4_SRC_WIN_QRX4REQUESTHEADER_H
#define VYXQRX4_SRC_WIN_QRX4REQUESTHEADER_H

#include <cstdint>
#include <cstring>

// The first 24 bytes of every fixed-layout driver request: the interface
// class GUID in its standard 16-byte layout, the request number n (sent with
// control code 0x221800 + 4n) and the direction flags.
struct QRX4RequestHeader {
    uint8_t fGuid[16];
    uint32_t fRequestNumber;
    uint32_t fFlags;

    QRX4RequestHeader() : fGuid(), fRequestNumber(0), fFlags(0) {}
    QRX4RequestHeader(const void* guid16, uint32_t number, uint32_t flags) : fRequestNumber(number), fFlags(flags) {
        std::memcpy(fGuid, guid16, sizeof fGuid);
    }
};

static_assert(sizeof(QRX4RequestHeader) == 24, "request header is 24 bytes");

const uint32_t kQRX4ControlCodeBase = 0x221800;
// CTL_CODE(0x22, 0x600 + n, METHOD_BUFFERED, FILE_ANY_ACCESS).
inline uint32_t QRX4ControlCode(uint32_t requestNumber) { return kQRX4ControlCodeBase + 4 * requestNumber; }

// kQRX4RequestRegister: one register read (flags 1) or write (flags 2), 40 bytes each way.
struct QRX4RegisterRequest {
    QRX4RequestHeader fHeader;
    uint32_t fRegister;
    uint32_t fValue;
    uint32_t fMask;
    uint32_t fShift;
};

static_assert(sizeof(QRX4RegisterRequest) == 40, "register request is 40 bytes");

#endif
