#ifndef VYXQRX4_SRC_ST2110_QRX4PTPINFO_H
#define VYXQRX4_SRC_ST2110_QRX4PTPINFO_H

#include <cstdint>

// The card's PTP state; every field is filled by the read, so there is no Reset.
struct QRX4PTPInfo {
    // Bytes 0-7: the grandmaster's clock identity, most significant byte first;
    // bytes 8-15: a second identity the card reports beside it (not interpreted).
    uint8_t clockIdentity[16];
    uint8_t domain;
    uint32_t status;  // not interpreted
};

#endif
