#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4MESSAGETRAILER_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4MESSAGETRAILER_H

#include <cstdint>
#include <iosfwd>

#include "vyxqrx4/src/driver/records/qrx4messageheader.h"

// The client SDK version the records carry: 17.1.0.297.
const uint32_t kQRX4ClientSDKVersionRaw = (17u << 22) | (1u << 16) | (0u << 10) | 297u;  // 0x04410129

// The 8 bytes right after a record's last payload field.
struct QRX4MessageTrailer {
    uint32_t rawVers;
    uint32_t trailerTag;

    QRX4MessageTrailer() : rawVers(kQRX4ClientSDKVersionRaw), trailerTag(kQRX4TrailerTag) {}

    // "[qrx4 rawVers=0x04410129 clientSDK=17.1.0.297]".
    std::ostream& Print(std::ostream& stream) const;
};

static_assert(sizeof(QRX4MessageTrailer) == 8, "record trailer is 8 bytes");

std::ostream& operator<<(std::ostream& stream, const QRX4MessageTrailer& trailer);

#endif
