/*
 * Prints a record header as one bracketed line, checking its tag and type on the way. A recognised
 * code appears as its four characters, anything else as hex.
 */
#include "vyxqrx4/src/driver/records/qrx4messageheader.h"

#include <iomanip>
#include <ostream>

namespace {

// A type that is not in this table prints as BAD-, so a new record type needs an entry here as
// well as in the enum.
const uint32_t kKnownTypes[] = {
    kQRX4TypeTransfer,     kQRX4TypeTransferStatus, kQRX4TypeFrameStamp,  kQRX4TypeStatus,
    kQRX4TypeGetRegisters, kQRX4TypeSetRegisters,   kQRX4TypeBankSelect,  kQRX4TypeSDIStatistics,
    kQRX4TypeVirtualData,  kQRX4TypeBitstream,      kQRX4TypeBufferLock,  kQRX4TypeStreamChannel,
    kQRX4TypeStreamBuffer, kQRX4TypeDebugLog,       kQRX4TypeTask,
};

void PutFourCC(std::ostream& os, uint32_t code) {
    for (int shift = 24; shift >= 0; shift -= 8)
        os << char((code >> shift) & 0xFF);
}

void PutHex8(std::ostream& os, uint32_t v) {
    // setw lasts for one output only, but base, case and fill stay on the stream and have to be
    // put back.
    os << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << v << std::dec << std::nouppercase
       << std::setfill(' ');
}

}  // namespace

std::ostream& QRX4MessageHeader::Print(std::ostream& stream) const {
    stream << "[";
    if (tag == kQRX4MessageTag) {
        PutFourCC(stream, tag);
    } else {
        stream << "BAD-";
        PutHex8(stream, tag);
    }
    bool known = false;
    for (uint32_t t : kKnownTypes)
        known = known || t == type;
    if (known) {
        PutFourCC(stream, type);
    } else {
        stream << "|BAD-";
        PutHex8(stream, type);
    }
    stream << std::dec << " v" << headerVersion << " vers=" << version << " sz=" << size << "]";
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const QRX4MessageHeader& header) { return header.Print(stream); }
