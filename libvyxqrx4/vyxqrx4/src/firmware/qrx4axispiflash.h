#ifndef VYXQRX4_SRC_FIRMWARE_QRX4AXISPIFLASH_H
#define VYXQRX4_SRC_FIRMWARE_QRX4AXISPIFLASH_H

#include <cstdint>
#include <vector>

#include "vyxqrx4/src/devices/qrx4deviceids.h"

// The AXI SPI flash of the newer cards. No flash access exists yet: reads fail.
class CQRX4AxiSpiFlash {
public:
    CQRX4AxiSpiFlash(uint32_t deviceIndex, bool verbose);

    static bool DeviceSupported(QRX4DeviceID id);
    // Byte offset of a flash region; region 3 holds the package text.
    uint32_t Offset(uint32_t region) const;
    bool Read(uint32_t address, std::vector<uint8_t>& outBytes, uint32_t byteCount);

private:
    uint32_t fDeviceIndex;
    bool fVerbose;
};

#endif
