/*
 * Maps a kind, entry, field and link to a byte offset, then leaves the reading or writing to the
 * base record's word and address functions. A table per kind gives each field's place inside an
 * entry, and the value and address accessors all go through offsetOf(). Word and address fields
 * have separate accessors, and assertions keep one from being used on the other.
 */
#include "libvyxretail/src/ipconfigstream2110record.h"

#include <cassert>

namespace {

// Marks a field the kind lacks; hasField() compares against the same value.
const uint32_t N = IpConfigStream2110Record::kNoField;

// Entry offsets per kind, in IpConfig2110Field order.
const uint32_t kOffsets[kIpConfig2110RecordKinds][12] = {
    {N, N, N, N, N, N, N, N, N, N, N, N},                // network: no entries
    {0, 4, 68, 132, 140, 148, 156, 160, 164, 168, N, N}, // receive video
    {0, 8, 72, 136, 144, 152, 160, 164, 168, N, 172, 176}, // receive audio
    {0, 4, 68, 132, 140, 148, 156, 160, 164, N, N, N},   // receive anc
    // The transmit layouts differ at the destination port: 68, 80 and 76.
    {N, N, 4, N, 68, 84, N, N, N, N, N, N},              // transmit video
    {N, N, 8, N, 80, 88, N, N, N, N, N, N},              // transmit audio
    {N, N, 4, N, 76, 84, N, N, N, N, N, N},              // transmit anc
};

bool perLink(IpConfig2110Field field)
{
    switch (field) {
    case IpConfig2110Field::SourceAddress:
    case IpConfig2110Field::DestAddress:
    case IpConfig2110Field::SourcePort:
    case IpConfig2110Field::DestPort:
    case IpConfig2110Field::LinkEnable:
        return true;
    default:
        return false;
    }
}

bool isAddress(IpConfig2110Field field)
{
    return field == IpConfig2110Field::SourceAddress || field == IpConfig2110Field::DestAddress;
}

} // namespace

uint32_t IpConfigStream2110Record::fieldOffset(IpConfig2110RecordKind kind, IpConfig2110Field field)
{
    assert(kind >= 0 && kind < kIpConfig2110RecordKinds);
    // The column is the field's enum value, so a new or moved field needs the same change in every
    // row.
    return kOffsets[kind][int(field)];
}

uint32_t IpConfigStream2110Record::offsetOf(int entry, IpConfig2110Field field, int link) const
{
    const uint32_t inEntry = fieldOffset(kind(), field);
    // Must come before the sum: adding kNoField would wrap around to a small, plausible offset.
    assert(inEntry != kNoField && entry >= 0 && entry < kEntryCount && link >= 0
           && link < kLinkCount);
    // Per-link fields are two fields back to back, link 1 first.
    const uint32_t linkStep = perLink(field) ? (isAddress(field) ? kAddressSize : 4) : 0;
    // The leading 4 skips the word before the entries. Receive audio, entry 1, DestPort, link 1: 4
    // + 200 + 144 + 4 = 352.
    return 4 + uint32_t(entry) * info().entrySize + inEntry + uint32_t(link) * linkStep;
}

uint32_t IpConfigStream2110Record::value(int entry, IpConfig2110Field field, int link) const
{
    assert(!isAddress(field));
    return word(offsetOf(entry, field, link));
}

void IpConfigStream2110Record::setValue(int entry, IpConfig2110Field field, uint32_t v, int link)
{
    // A word written here would overwrite the first four characters of an address text.
    assert(!isAddress(field));
    setWord(offsetOf(entry, field, link), v);
}

std::string IpConfigStream2110Record::addressOf(int entry, IpConfig2110Field field, int link) const
{
    assert(isAddress(field));
    return address(offsetOf(entry, field, link));
}

void IpConfigStream2110Record::setAddressOf(int entry, IpConfig2110Field field, int link,
                                            const std::string& text)
{
    assert(isAddress(field));
    setAddress(offsetOf(entry, field, link), text);
}
