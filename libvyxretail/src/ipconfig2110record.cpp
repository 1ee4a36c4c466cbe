/*
 * Keeps a settings record as a zero-filled byte image whose size comes from a table looked up by
 * kind. Words and address texts are read and written in place at byte offsets. Ranges are checked
 * by assertion alone, so callers must pass offsets that fit the kind.
 */
#include "libvyxretail/src/ipconfig2110record.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

// The first character lands in the top byte: "nt13" becomes 0x6E743133.
constexpr uint32_t fourCC(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16
           | uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

// Indexed by kind, so the rows must follow the enum's order. Stream sizes are 4 + 4 * entrySize,
// for example 4 + 4 * 192 = 772.
const IpConfig2110RecordInfo kInfo[kIpConfig2110RecordKinds] = {
    {"Ip Config Network 2110v5", fourCC("nt13"), 273, 0},
    {"Ip Config Receive Video 2110v5", fourCC("rv13"), 772, 192},
    {"Ip Config Receive Audio 2110v5", fourCC("ra13"), 804, 200},
    {"Ip Config Receive Anc 2110v5", fourCC("rn13"), 756, 188},
    {"Ip Config Transmit Video 2110v5", fourCC("tv13"), 516, 128},
    {"Ip Config Transmit Audio 2110v5", fourCC("ta13"), 564, 140},
    {"Ip Config Transmit Anc 2110v5", fourCC("tn13"), 500, 124},
};

} // namespace

const IpConfig2110RecordInfo& IpConfig2110Info(IpConfig2110RecordKind kind)
{
    assert(kind >= 0 && kind < kIpConfig2110RecordKinds);
    return kInfo[kind];
}

IpConfig2110Record::IpConfig2110Record(IpConfig2110RecordKind kind)
    : mKind(kind), mBytes(IpConfig2110Info(kind).size, 0)
{
}

IpConfig2110Record::~IpConfig2110Record() = default;

uint32_t IpConfig2110Record::word(uint32_t offset) const
{
    assert(size_t(offset) + 4 <= mBytes.size());
    const uint8_t* p = mBytes.data() + offset;
    // Built byte by byte because an offset may be unaligned, such as 259, and host byte order must
    // not matter.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void IpConfig2110Record::setWord(uint32_t offset, uint32_t value)
{
    assert(size_t(offset) + 4 <= mBytes.size());
    uint8_t* p = mBytes.data() + offset;
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

std::string IpConfig2110Record::address(uint32_t offset) const
{
    assert(size_t(offset) + kAddressSize <= mBytes.size());
    const char* p = reinterpret_cast<const char*>(mBytes.data() + offset);
    // Without a zero byte the search ends at the field's end and all 32 characters are returned.
    return std::string(p, std::find(p, p + kAddressSize, '\0'));
}

void IpConfig2110Record::setAddress(uint32_t offset, const std::string& text)
{
    assert(size_t(offset) + kAddressSize <= mBytes.size());
    uint8_t* p = mBytes.data() + offset;
    // Clearing first removes the tail of a longer old text and leaves the last byte zero.
    std::memset(p, 0, kAddressSize);
    std::memcpy(p, text.data(), std::min<size_t>(text.size(), kAddressSize - 1));
}
