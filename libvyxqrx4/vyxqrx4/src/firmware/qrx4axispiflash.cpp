#include "vyxqrx4/src/firmware/qrx4axispiflash.h"

CQRX4AxiSpiFlash::CQRX4AxiSpiFlash(uint32_t deviceIndex, bool verbose) : fDeviceIndex(deviceIndex), fVerbose(verbose) {}

bool CQRX4AxiSpiFlash::DeviceSupported(QRX4DeviceID id) {
    const uint32_t raw = uint32_t(id);
    return (raw >= 0x10710850 && raw <= 0x10710852) || (raw >= 0x10958500 && raw <= 0x10958501);
}

uint32_t CQRX4AxiSpiFlash::Offset(uint32_t region) const { return region == 3 ? 0x1F40000 : 0; }

bool CQRX4AxiSpiFlash::Read(uint32_t, std::vector<uint8_t>& outBytes, uint32_t) {
    outBytes.clear();
    return false;
}
