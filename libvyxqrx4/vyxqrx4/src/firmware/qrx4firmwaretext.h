#ifndef VYXQRX4_SRC_FIRMWARE_QRX4FIRMWARETEXT_H
#define VYXQRX4_SRC_FIRMWARE_QRX4FIRMWARETEXT_H

#include <cstdint>
#include <cstdio>
#include <string>

// The firmware messages' one number form: upper-case hexadecimal digits,
// zero-filled to the given count (no prefix).
inline std::string QRX4FirmwareHex(uint32_t value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}

#endif
