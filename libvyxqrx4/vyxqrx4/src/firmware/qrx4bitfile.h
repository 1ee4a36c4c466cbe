#ifndef VYXQRX4_SRC_FIRMWARE_QRX4BITFILE_H
#define VYXQRX4_SRC_FIRMWARE_QRX4BITFILE_H

#include <cstdint>
#include <string>

class QRX4ByteBuffer;

// Reader of an FPGA bitfile's header. Only the entry the driver interface
// needs exists so far, and it parses nothing yet: every header is refused,
// so the bitfile record keeps empty texts.
class CQRX4Bitfile {
public:
    CQRX4Bitfile() = default;

    // Error text; empty on success.
    std::string ParseHeaderFromBuffer(const QRX4ByteBuffer& header);

    const std::string& GetDate() const { return fDate; }
    const std::string& GetTime() const { return fTime; }
    const std::string& GetDesignName() const { return fDesignName; }
    const std::string& GetPartName() const { return fPartName; }
    uint32_t GetProgramStreamLength() const { return fProgramStreamLength; }

private:
    std::string fDate, fTime, fDesignName, fPartName;
    uint32_t fProgramStreamLength = 0;
};

#endif
