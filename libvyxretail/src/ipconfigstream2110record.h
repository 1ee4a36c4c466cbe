#ifndef LIBVYXRETAIL_SRC_IPCONFIGSTREAM2110RECORD_H
#define LIBVYXRETAIL_SRC_IPCONFIGSTREAM2110RECORD_H

#include "libvyxretail/src/ipconfig2110record.h"

// Fields of a stream entry; which an entry has, and where, depends on the record kind.
enum class IpConfig2110Field {
    Stream,
    SourceAddress,
    DestAddress,
    SourcePort,
    DestPort,
    LinkEnable,
    ExtraWord,
    Ssrc,
    PayloadType,
    VideoFormat,
    AudioChannels,
    PacketTime,
};

// A receive or transmit record: the word at offset 0 (never read or changed here), then four
// stream entries of the kind's entry size, entry n describing the kind's resource n + 1.
class IpConfigStream2110Record : public IpConfig2110Record {
public:
    static const int kEntryCount = 4;
    static const int kLinkCount = 2;
    static const uint32_t kNoField = 0xFFFFFFFF;

    // Offset of the field inside an entry of the kind, kNoField when the kind has none.
    static uint32_t fieldOffset(IpConfig2110RecordKind kind, IpConfig2110Field field);
    bool hasField(IpConfig2110Field field) const { return fieldOffset(kind(), field) != kNoField; }
    // Offset in the record of the field of entry 0-3 and link 0-1 (per-link fields only).
    uint32_t offsetOf(int entry, IpConfig2110Field field, int link = 0) const;

    // Word fields (every field but the addresses); the kind must have the field.
    uint32_t value(int entry, IpConfig2110Field field, int link = 0) const;
    void setValue(int entry, IpConfig2110Field field, uint32_t v, int link = 0);
    // Address fields.
    std::string addressOf(int entry, IpConfig2110Field field, int link) const;
    void setAddressOf(int entry, IpConfig2110Field field, int link, const std::string& text);

protected:
    explicit IpConfigStream2110Record(IpConfig2110RecordKind kind) : IpConfig2110Record(kind) {}
};

#endif
