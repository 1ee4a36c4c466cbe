/*
 * Prints a record trailer: its tag, the raw version word, and that word split into four version
 * parts.
 */
#include "vyxqrx4/src/driver/records/qrx4messagetrailer.h"

#include <iomanip>
#include <ostream>

std::ostream& QRX4MessageTrailer::Print(std::ostream& stream) const {
    stream << "[";
    if (trailerTag == kQRX4TrailerTag) {
        for (int shift = 24; shift >= 0; shift -= 8)
            stream << char((trailerTag >> shift) & 0xFF);
    } else {
        stream << "BAD-" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << trailerTag;
    }
    stream << " rawVers=0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << rawVers;
    // Without this reset the version parts below would come out in hex.
    stream << std::dec << std::nouppercase << std::setfill(' ');
    // The parts are 7, 6, 6 and 10 bits wide: 0x04410129 splits into 17, 1, 0 and 297.
    stream << " clientSDK=" << ((rawVers >> 22) & 0x7F) << "." << ((rawVers >> 16) & 0x3F) << "."
           << ((rawVers >> 10) & 0x3F) << "." << (rawVers & 0x3FF) << "]";
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const QRX4MessageTrailer& trailer) { return trailer.Print(stream); }
