#ifndef VYXQRX4_SRC_ST2110_QRX4NETWORKSETTINGS_H
#define VYXQRX4_SRC_ST2110_QRX4NETWORKSETTINGS_H

#include <cstdint>

// The addresses of one card link, each with its first dotted byte in bits 31-24.
struct QRX4NetworkSettings {
    uint32_t ipAddress = 0;
    uint32_t subnetMask = 0;
    uint32_t gateway = 0;

    void Reset();
};

#endif
