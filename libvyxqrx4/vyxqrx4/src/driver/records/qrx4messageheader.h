#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4MESSAGEHEADER_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4MESSAGEHEADER_H

#include <cstdint>
#include <iosfwd>

// Four-character codes: the first character in the most significant byte.
#define QRX4_FOURCC(a, b, c, d) \
    ((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d)))

enum : uint32_t {
    kQRX4MessageTag = QRX4_FOURCC('Q', 'R', 'X', '4'),      // 0x51525834
    kQRX4TrailerTag = QRX4_FOURCC('q', 'r', 'x', '4'),      // 0x71727834
    kQRX4TypeTransfer = QRX4_FOURCC('x', 'f', 'e', 'r'),
    kQRX4TypeTransferStatus = QRX4_FOURCC('x', 'f', 's', 't'),
    kQRX4TypeFrameStamp = QRX4_FOURCC('s', 't', 'm', 'p'),
    kQRX4TypeStatus = QRX4_FOURCC('s', 't', 'a', 't'),
    kQRX4TypeGetRegisters = QRX4_FOURCC('r', 'e', 'g', 'R'),
    kQRX4TypeSetRegisters = QRX4_FOURCC('r', 'e', 'g', 'W'),
    kQRX4TypeBankSelect = QRX4_FOURCC('b', 'n', 'k', 'S'),
    kQRX4TypeSDIStatistics = QRX4_FOURCC('s', 'd', 'i', 'S'),
    kQRX4TypeVirtualData = QRX4_FOURCC('v', 'd', 'a', 't'),
    kQRX4TypeBitstream = QRX4_FOURCC('b', 't', 's', 't'),
    kQRX4TypeBufferLock = QRX4_FOURCC('b', 'f', 'l', 'k'),
    kQRX4TypeStreamChannel = QRX4_FOURCC('s', 't', 'c', 'h'),
    kQRX4TypeStreamBuffer = QRX4_FOURCC('s', 't', 'b', 'u'),
    kQRX4TypeDebugLog = QRX4_FOURCC('d', 'b', 'l', 'g'),
    kQRX4TypeTask = QRX4_FOURCC('t', 'a', 's', 'k'),
};

// The 32 bytes every tagged driver record starts with.
struct QRX4MessageHeader {
    uint32_t tag;
    uint32_t type;
    uint32_t headerVersion;
    uint32_t version;
    uint32_t size;  // header, payload, trailer and end padding
    uint32_t pointerWidth;  // width of the host pointers in the record's buffers
    uint32_t reserved1;
    uint32_t reserved2;

    QRX4MessageHeader() : QRX4MessageHeader(0, 0) {}
    QRX4MessageHeader(uint32_t recordType, uint32_t recordSize)
        : tag(kQRX4MessageTag), type(recordType), headerVersion(0), version(0), size(recordSize),
          pointerWidth(8), reserved1(0), reserved2(0) {}

    // "[QRX4xfer v0 vers=0 sz=600]"; a foreign tag or type shows as BAD- and hex.
    std::ostream& Print(std::ostream& stream) const;
};

static_assert(sizeof(QRX4MessageHeader) == 32, "record header is 32 bytes");

std::ostream& operator<<(std::ostream& stream, const QRX4MessageHeader& header);

#endif
