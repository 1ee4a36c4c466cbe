#ifndef LIBVYXRETAIL_SRC_IPCONFIG2110RECORD_H
#define LIBVYXRETAIL_SRC_IPCONFIG2110RECORD_H

#include <cstdint>
#include <string>
#include <vector>

// The seven ST 2110 device-settings records, in the order the settings record keeps them.
enum IpConfig2110RecordKind {
    kIpConfigNetwork2110 = 0,
    kIpConfigReceiveVideo2110,
    kIpConfigReceiveAudio2110,
    kIpConfigReceiveAnc2110,
    kIpConfigTransmitVideo2110,
    kIpConfigTransmitAudio2110,
    kIpConfigTransmitAnc2110,
    kIpConfig2110RecordKinds
};

// Store key, card virtual-data tag, byte size and stream entry size (0: no entries).
struct IpConfig2110RecordInfo {
    const char* key;
    uint32_t tag;
    uint32_t size;
    uint32_t entrySize;
};

const IpConfig2110RecordInfo& IpConfig2110Info(IpConfig2110RecordKind kind);

// One record as the byte image shared with the agent service and the card: packed, every
// word little-endian at any offset, never a host struct. The image is carried whole, so the
// bytes nobody here names stay as they were read.
class IpConfig2110Record {
public:
    // Address fields: IPv4 text ending in a zero byte.
    static const uint32_t kAddressSize = 32;

    virtual ~IpConfig2110Record();

    IpConfig2110RecordKind kind() const { return mKind; }
    const IpConfig2110RecordInfo& info() const { return IpConfig2110Info(mKind); }
    uint8_t* bytes() { return mBytes.data(); }
    const uint8_t* bytes() const { return mBytes.data(); }
    uint32_t size() const { return uint32_t(mBytes.size()); }

    // The word at a byte offset of the image; the offset and its 4 bytes must lie inside it.
    uint32_t word(uint32_t offset) const;
    void setWord(uint32_t offset, uint32_t value);
    // The text of a 32-byte address field up to its first zero byte; a longer text is cut to
    // 31 characters when written, the rest of the field zeroed.
    std::string address(uint32_t offset) const;
    void setAddress(uint32_t offset, const std::string& text);

protected:
    explicit IpConfig2110Record(IpConfig2110RecordKind kind);

private:
    IpConfig2110RecordKind mKind;
    std::vector<uint8_t> mBytes;
};

#endif
