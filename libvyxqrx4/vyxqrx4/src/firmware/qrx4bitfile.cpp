#include "vyxqrx4/src/firmware/qrx4bitfile.h"

#include "vyxqrx4/src/driver/qrx4bytebuffer.h"

std::string CQRX4Bitfile::ParseHeaderFromBuffer(const QRX4ByteBuffer& header) {
    if (!header.IsAllocated())
        return "No header data";
    return "Bitfile header parsing not available";
}
