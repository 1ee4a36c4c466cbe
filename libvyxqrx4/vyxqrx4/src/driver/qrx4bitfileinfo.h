#ifndef VYXQRX4_SRC_DRIVER_QRX4BITFILEINFO_H
#define VYXQRX4_SRC_DRIVER_QRX4BITFILEINFO_H

#include <cstdint>
#include <string>

// The installed bitfile's header as the flash or the driver gives it; the same
// 1108 bytes travel inside the driver's bitfile request, little-endian.
struct QRX4BitFileInfo {
    uint8_t zero[8];
    uint32_t structSize;           // 1108
    uint32_t programStreamLength;  // bytes; 0 when the header gave none
    char dateText[16];             // NUL-padded
    char timeText[16];
    char designName[100];          // design name and ".bit"
    uint32_t projectNumber;        // the design word; also the bitfile type
    char partName[16];
    uint32_t zero2;
    uint8_t reserved[936];

    static const uint32_t kSize = 1108;
};
static_assert(sizeof(QRX4BitFileInfo) == QRX4BitFileInfo::kSize, "bitfile record is 1108 bytes");

// The IP cards' package text in four words: its 5th, 8th, 2nd and 3rd words.
struct QRX4PackageInfo {
    std::string texts[4];
};

// Project number of a model's design; 0 for models without one.
uint32_t QRX4BitfileProjectNumber(int32_t deviceId);

#endif
