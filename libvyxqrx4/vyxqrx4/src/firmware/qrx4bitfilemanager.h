#ifndef VYXQRX4_SRC_FIRMWARE_QRX4BITFILEMANAGER_H
#define VYXQRX4_SRC_FIRMWARE_QRX4BITFILEMANAGER_H

#include <cstdint>
#include <string>
#include <vector>

#include "vyxqrx4/src/devices/qrx4deviceids.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

// One catalogued bitfile: its path as given and the identity its header carries.
struct BitfileRecord {
    std::string path;
    std::string designName;
    uint32_t designID;        // 1 to 254
    uint32_t designVersion;   // 0 to 254
    uint32_t bitfileID;       // 0 to 254
    uint32_t bitfileVersion;  // 0 to 254
    uint32_t flags;           // exactly one of the kFlag bits of CQRX4BitfileManager
    QRX4DeviceID deviceID;    // non-zero
};

// A catalogue of bitfiles found on the host; hands out their program
// bitstreams, reading each from disk once. Takes no lock: its users
// serialise their calls (GetBitStream fills the cache).
class CQRX4BitfileManager {
public:
    enum : uint32_t {
        kFlagTandem = 1,
        kFlagPartial = 2,
        kFlagClear = 4,
    };
    // A bitfile version asking for the highest one available.
    static const uint32_t kHighestVersion = 0xFF;

    CQRX4BitfileManager();
    virtual ~CQRX4BitfileManager();

    // False (logged) when the file is missing, does not open or its identity
    // is out of range; the list is then unchanged.
    virtual bool AddFile(const std::string& path);
    // Adds every "*.bit" of the folder; false when the folder is missing or
    // holds none. A refused file does not stop the others.
    virtual bool AddDirectory(const std::string& folder);
    virtual void Clear();
    virtual size_t GetNumBitfiles() const;
    virtual const std::vector<BitfileRecord>& GetBitfileInfoList() const;
    // Copies the matching bitstream into buffer. bitfileVersion 0xFF takes the
    // highest version; any other version only that one. A flag in the mask
    // must be set in the record.
    virtual bool GetBitStream(QRX4ByteBuffer& buffer, uint32_t designID, uint32_t designVersion, uint32_t bitfileID,
                              uint32_t bitfileVersion, uint32_t flagMask);

    // Reads record index's bitstream into the cache unless it is there.
    bool ReadBitstream(size_t index);

    // The one manager of the process, shared by every card.
    static CQRX4BitfileManager& ProcessManager();

private:
    CQRX4BitfileManager(const CQRX4BitfileManager&) = delete;
    CQRX4BitfileManager& operator=(const CQRX4BitfileManager&) = delete;

    std::vector<BitfileRecord> fBitfiles;
    std::vector<QRX4ByteBuffer> fBitstreams;  // entry i: record i's bitstream, empty until read
};

#endif
