/*
 * Holds one ancillary packet in memory and compares, checksums, fills and edits it. A packet is
 * filled whole from 10-bit words or piece by piece through the setters; either way the payload
 * vector is the sole source of the data count, so no separate length can drift from it. The
 * checksum, by contrast, is a stored byte that payload, DID and SID changes leave untouched until
 * a caller sets it again. Failures come back as negative statuses, and location values go through
 * range-checking setters. Typed packets override the virtual parse and generate hooks, which do
 * almost nothing here.
 */
#include "vyxanc/src/ancillarydata.h"

#include <cstring>
#include <new>

#include "vyxanc/src/ancdebug.h"
#include "vyxanc/src/ancparity.h"

VYXAncDataLoc::VYXAncDataLoc(VYXAncDataLink link, VYXAncDataStream stream, VYXAncDataChannel channel,
                             uint16_t lineNumber, uint16_t horizOffset)
    : fLink(link), fStream(stream), fChannel(channel), fLineNumber(lineNumber), fHorizOffset(horizOffset)
{
}

// An offset of 0 acts as a wildcard, so the match is not transitive: offsets 5 and 7 both match 0
// but not each other. Use GetSortKey, not this, where a consistent ordering is needed.
VYXStatus VYXAncDataLoc::Compare(const VYXAncDataLoc& other) const
{
    if (fLink != other.fLink || fStream != other.fStream || fChannel != other.fChannel ||
        fLineNumber != other.fLineNumber)
        return VYX_STATUS_FAIL;
    // The field is public and can be written without the setter's mask, so the upper four bits are
    // dropped here before comparing.
    const uint16_t mine = fHorizOffset & 0x0FFF;
    const uint16_t theirs = other.fHorizOffset & 0x0FFF;
    if (mine && theirs && mine != theirs)
        return VYX_STATUS_FAIL;
    return VYX_STATUS_SUCCESS;
}

uint64_t VYXAncDataLoc::GetSortKey() const
{
    const uint64_t h = fHorizOffset & 0x0FFF;
    uint64_t space = 0x2000;
    uint64_t offset = h;
    if (h == VYXAncHOffset_AnyVanc) {
        space = 0;
        offset = 0;
    } else if (h == VYXAncHOffset_AnyHanc) {
        // The offset stays 0xFFE here, which is the same for each HANC location and so does not
        // affect their order.
        space = 0x1000;
    } else if (h == VYXAncHOffset_Unspecified) {
        // Unspecified sorts with offset 0, ahead of the numbered offsets on the line, instead of
        // after them as 0xFFF would.
        offset = 0;
    }
    const uint64_t inner = (uint64_t(fLineNumber) << 15) | space | offset;
    return (inner << 12) | (uint64_t(fChannel) << 9) | (uint64_t(fStream) << 2) | uint64_t(fLink);
}

namespace {

// Packet defaults: link A, stream 1, luma, no line, anywhere in VANC.
const VYXAncDataLoc kPacketLocation(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 0,
                                    VYXAncHOffset_AnyVanc);

}  // namespace

// The start location is one the setters accept, unlike a default-built VYXAncDataLoc, whose
// unknown link and channel they refuse.
VYXAncillaryData::VYXAncillaryData()
    : fDID(0), fSID(0), fChecksum(0), fLocation(kPacketLocation), fCoding(VYXAncDataCoding_Digital),
      fPayload(), fPayloadValid(false), fType(VYXAncDataType_Unknown), fBufferFormat(VYXAncBufferFormat_Unknown),
      fFrameID(0), fOpaqueValue(0), fAuxType(0), fAuxHB1(0), fAuxHB2(0)
{
}

VYXAncillaryData::VYXAncillaryData(const VYXAncillaryData* packet) : VYXAncillaryData()
{
    if (packet)
        *this = *packet;
}

VYXAncillaryData::VYXAncillaryData(const VYXAncillaryData& other) : VYXAncillaryData()
{
    *this = other;
}

// Every field is listed by hand, so a new one must be added here, in the default constructor and
// in Clear, or copies and reused packets carry stale values.
VYXAncillaryData& VYXAncillaryData::operator=(const VYXAncillaryData& other)
{
    if (this == &other)
        return *this;
    fDID = other.fDID;
    fSID = other.fSID;
    fChecksum = other.fChecksum;
    fLocation = other.fLocation;
    fCoding = other.fCoding;
    fPayload = other.fPayload;
    fPayloadValid = other.fPayloadValid;
    fType = other.fType;
    fBufferFormat = other.fBufferFormat;
    fFrameID = other.fFrameID;
    fOpaqueValue = other.fOpaqueValue;
    fAuxType = other.fAuxType;
    fAuxHB1 = other.fAuxHB1;
    fAuxHB2 = other.fAuxHB2;
    return *this;
}

VYXAncillaryData::~VYXAncillaryData() = default;

// Restores the default constructor's state field by field; the two must stay in step.
void VYXAncillaryData::Clear()
{
    fDID = 0;
    fSID = 0;
    fChecksum = 0;
    fLocation = kPacketLocation;
    fCoding = VYXAncDataCoding_Digital;
    fPayload.clear();
    fPayloadValid = false;
    fType = VYXAncDataType_Unknown;
    fBufferFormat = VYXAncBufferFormat_Unknown;
    fFrameID = 0;
    fOpaqueValue = 0;
    fAuxType = 0;
    fAuxHB1 = 0;
    fAuxHB2 = 0;
}

// Builds the base class, so a derived packet needs its own override or its clone loses the derived
// part.
VYXAncillaryData* VYXAncillaryData::Clone() const
{
    return new (std::nothrow) VYXAncillaryData(*this);
}

// Only the two special offsets name a space; a numbered offset such as 100 gives Unknown.
VYXAncDataSpace VYXAncillaryData::GetLocationVideoSpace() const
{
    if (IsVanc())
        return VYXAncDataSpace_VANC;
    if (IsHanc())
        return VYXAncDataSpace_HANC;
    return VYXAncDataSpace_Unknown;
}

uint32_t VYXAncillaryData::GetStreamOrLink() const
{
    if (fLocation.fStream <= VYXAncDataStream_4)
        return fLocation.fStream;
    if (fLocation.fLink <= VYXAncDataLink_B)
        return fLocation.fLink;
    return 0;
}

bool VYXAncillaryData::HasValidLinkAndStream() const
{
    return fLocation.fLink <= VYXAncDataLink_B && fLocation.fStream <= VYXAncDataStream_4;
}

// Example: DID 0x61, SID 0x01 and payload 0x10, 0x20 sum as 2 + 0x01 + 0x61 + 0x30 = 0x94. A
// payload of 256 bytes counts as DC 0, since only the low byte enters.
uint8_t VYXAncillaryData::Calculate8BitChecksum() const
{
    uint32_t sum = uint8_t(fPayload.size()) + fSID + fDID;
    for (uint8_t byte : fPayload)
        sum += byte;
    return uint8_t(sum);
}

uint16_t VYXAncillaryData::Calculate9BitChecksum() const
{
    // The 16-bit sum may wrap on a long payload without harm: 65536 is a multiple of 512, so the
    // nine bits that are kept stay right.
    uint16_t sum = uint16_t(vyxanc::kParityWord[fDID] + vyxanc::kParityWord[fSID] +
                            vyxanc::kParityWord[uint8_t(fPayload.size())]);
    for (uint8_t byte : fPayload)
        sum = uint16_t(sum + vyxanc::kParityWord[byte]);
    return vyxanc::ChecksumWord(sum);
}

// Strict form: location and stored checksum both count. It goes through the virtual Compare, so an
// override there changes both operators.
bool VYXAncillaryData::operator==(const VYXAncillaryData& other) const
{
    return Compare(other, false, false) >= 0;
}

bool VYXAncillaryData::operator!=(const VYXAncillaryData& other) const
{
    return !(*this == other);
}

VYXStatus VYXAncillaryData::Compare(const VYXAncillaryData& other, bool ignoreLocation, bool ignoreChecksum) const
{
    if (GetDID() != other.GetDID() || GetSID() != other.GetSID() || GetDC() != other.GetDC())
        return VYX_STATUS_FAIL;
    // Compares the stored bytes, not computed sums, so two packets with equal contents differ if
    // just one had its checksum set.
    if (!ignoreChecksum && GetChecksum() != other.GetChecksum())
        return VYX_STATUS_FAIL;
    if (!ignoreLocation && GetDataLocation().Compare(other.GetDataLocation()) < 0)
        return VYX_STATUS_FAIL;
    if (GetDataCoding() != other.GetDataCoding())
        return VYX_STATUS_FAIL;
    // The counts already matched, so an empty payload here means there is nothing left to compare.
    if (fPayload.empty())
        return VYX_STATUS_SUCCESS;
    return fPayload == other.fPayload ? VYX_STATUS_SUCCESS : VYX_STATUS_FAIL;
}

VYXStatus VYXAncillaryData::SetDID(uint8_t did)
{
    fDID = did;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData::SetSID(uint8_t sid)
{
    fSID = sid;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData::SetDIDSIDPair(const VYXAncDIDSIDPair& pair)
{
    SetDID(pair.first);
    return SetSID(pair.second);
}

// Validation reads the current DID, SID and payload, so set those first.
VYXStatus VYXAncillaryData::SetChecksum(uint8_t checksum, bool validate)
{
    fChecksum = checksum;
    if (validate && checksum != Calculate8BitChecksum())
        return VYX_STATUS_FAIL;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData::SetDataLocation(const VYXAncDataLoc& location)
{
    const char* failed = nullptr;
    return SetLocationFields(location, failed);
}

// The name is written before each call, so after a negative status it tells which setter refused;
// after success it merely holds the last one. Fields set before the refusal stay changed: link B
// with an unknown stream leaves link B in place and the old stream.
VYXStatus VYXAncillaryData::SetLocationFields(const VYXAncDataLoc& location, const char*& failedSetter)
{
    failedSetter = "SetLocationVideoLink";
    VYXStatus status = SetLocationVideoLink(location.fLink);
    if (status < 0)
        return status;
    failedSetter = "SetLocationDataStream";
    status = SetLocationDataStream(location.fStream);
    if (status < 0)
        return status;
    failedSetter = "SetLocationDataChannel";
    status = SetLocationDataChannel(location.fChannel);
    if (status < 0)
        return status;
    failedSetter = "SetLocationHorizOffset";
    status = SetLocationHorizOffset(location.fHorizOffset);
    if (status < 0)
        return status;
    failedSetter = "SetLocationLineNumber";
    return SetLocationLineNumber(location.fLineNumber);
}

VYXStatus VYXAncillaryData::SetLocationVideoLink(VYXAncDataLink link)
{
    if (link > VYXAncDataLink_B)
        return VYX_STATUS_RANGE;
    fLocation.fLink = link;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData::SetLocationDataStream(VYXAncDataStream stream)
{
    if (stream > VYXAncDataStream_4)
        return VYX_STATUS_RANGE;
    fLocation.fStream = stream;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData::SetLocationDataChannel(VYXAncDataChannel channel)
{
    if (channel > VYXAncDataChannel_Y)
        return VYX_STATUS_RANGE;
    fLocation.fChannel = channel;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData::SetLocationLineNumber(uint16_t lineNumber)
{
    fLocation.fLineNumber = lineNumber;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData::SetLocationHorizOffset(uint16_t horizOffset)
{
    // The mask keeps the special values recognisable: 0x1FFD is stored as 0xFFD, any VANC.
    fLocation.fHorizOffset = horizOffset & 0x0FFF;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData::SetDataCoding(VYXAncDataCoding coding)
{
    if (coding != VYXAncDataCoding_Digital && coding != VYXAncDataCoding_Raw)
        return VYX_STATUS_RANGE;
    fCoding = coding;
    return VYX_STATUS_SUCCESS;
}

VYXAncillaryData& VYXAncillaryData::SetFrameID(uint32_t frameID)
{
    fFrameID = frameID;
    return *this;
}

VYXAncillaryData& VYXAncillaryData::SetBufferFormat(VYXAncBufferFormat format)
{
    fBufferFormat = format;
    return *this;
}

uint8_t VYXAncillaryData::GetPayloadByteAtIndex(uint32_t index) const
{
    return index < fPayload.size() ? fPayload[index] : 0;
}

VYXStatus VYXAncillaryData::GetPayloadWords(std::vector<uint16_t>& words, bool addParity) const
{
    const size_t original = words.size();
    try {
        // Reserving first means the loop does not reallocate, and a shortage shows before a word
        // is added.
        words.reserve(original + fPayload.size());
        for (uint8_t byte : fPayload)
            words.push_back(addParity ? vyxanc::kParityWord[byte] : byte);
    } catch (const std::bad_alloc&) {
        words.resize(original);
        return VYX_STATUS_MEMORY;
    }
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData::CopyPayloadData(uint8_t* buffer, uint32_t count) const
{
    if (!buffer)
        return VYX_STATUS_NULL;
    if (count > fPayload.size())
        return VYX_STATUS_RANGE;
    if (count)
        std::memcpy(buffer, fPayload.data(), count);
    return VYX_STATUS_SUCCESS;
}

const uint8_t* VYXAncillaryData::GetPayloadData() const
{
    return fPayload.empty() ? nullptr : fPayload.data();
}

VYXStatus VYXAncillaryData::SetPayloadByteAtIndex(uint8_t value, uint32_t index)
{
    if (index >= fPayload.size())
        return VYX_STATUS_RANGE;
    fPayload[index] = value;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData::SetPayloadData(const uint8_t* bytes, uint32_t count)
{
    if (!bytes || !count)
        return VYX_STATUS_NULL;
    // The bytes may be this packet's own: sizing the payload would free them.
    const uint8_t* const begin = fPayload.data();
    // A source inside the payload is trimmed in place, without allocating. With 10 bytes, a source
    // at offset 3 and count 4, bytes 7 to 9 go first, then bytes 0 to 2; the tail must go first
    // because removing the front would shift the positions.
    if (!fPayload.empty() && bytes >= begin && bytes < begin + fPayload.size()) {
        const size_t offset = size_t(bytes - begin);
        // A range running past the payload's end is refused with the payload unchanged.
        if (count > fPayload.size() - offset)
            return VYX_STATUS_RANGE;
        fPayload.erase(fPayload.begin() + offset + count, fPayload.end());
        fPayload.erase(fPayload.begin(), fPayload.begin() + offset);
        return VYX_STATUS_SUCCESS;
    }
    const VYXStatus status = AllocDataMemory(count);
    if (status < 0)
        return status;
    std::memcpy(fPayload.data(), bytes, count);
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData::AppendPayloadData(const uint8_t* bytes, uint32_t count)
{
    if (!bytes || !count)
        return VYX_STATUS_NULL;
    try {
        for (uint32_t i = 0; i < count; ++i)
            fPayload.push_back(bytes[i]);
    } catch (const std::bad_alloc&) {
        return VYX_STATUS_MEMORY;
    }
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData::AppendPayloadFrom(const VYXAncillaryData* packet)
{
    if (!packet)
        return VYX_STATUS_NULL;
    return AppendPayload(*packet);
}

VYXStatus VYXAncillaryData::AppendPayload(const VYXAncillaryData& other)
{
    try {
        // Taken as it was when the call began: appending to itself doubles it.
        const std::vector<uint8_t> bytes(other.fPayload);
        fPayload.insert(fPayload.end(), bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        return VYX_STATUS_MEMORY;
    }
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData::SetFromUWords(const uint16_t* words, uint32_t wordCount, const VYXAncDataLoc& location)
{
    if (!words)
        return VYX_STATUS_NULL;
    // Seven is the smallest packet: three flag words, DID, SID, DC and checksum with no data.
    if (wordCount < 7)
        return VYX_STATUS_RANGE;
    // The mask strips the parity bits: a DC word of 0x203 means 3 bytes, so 10 words are needed,
    // with data at 6 to 8 and the checksum at 9.
    const uint32_t dc = words[5] & 0xFF;
    if (wordCount < dc + 7)
        return VYX_STATUS_RANGE;
    VYXStatus status = AllocDataMemory(dc);
    if (status < 0)
        return status;
    for (uint32_t i = 0; i < dc; ++i)
        fPayload[i] = uint8_t(words[6 + i]);
    fCoding = VYXAncDataCoding_Digital;
    // A location the setters refuse is reported, not passed over.
    status = SetDataLocation(location);
    // Stored without validation, before DID and SID are in place; ask ChecksumOK afterwards. The
    // remaining fields are filled even when the location was refused, so a failure status can come
    // with a usable packet.
    SetChecksum(uint8_t(words[6 + dc]), false);
    SetDID(uint8_t(words[3]));
    SetSID(uint8_t(words[4]));
    return status < 0 ? status : VYX_STATUS_SUCCESS;
}

// Success with the valid flag cleared means nothing was decoded; check GetPayloadValid rather than
// the status.
VYXStatus VYXAncillaryData::ParsePayloadData()
{
    fPayloadValid = false;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData::GeneratePayloadData()
{
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData::AllocDataMemory(uint32_t count)
{
    try {
        // Clearing before reserving spares copying old bytes into a new block, and makes resize
        // write zeros to every element.
        fPayload.clear();
        fPayload.reserve(count);
        fPayload.resize(count, 0);
    } catch (const std::bad_alloc&) {
        // Swapping with an empty vector gives back the capacity too, which clear would keep,
        // before the report builds its text.
        std::vector<uint8_t>().swap(fPayload);
        ANC_REPORT(VYX_DebugUnit_VYXAncData, VYX_DebugSeverity_Error, "VYXAncillaryData::AllocDataMemory",
                   "VYX_STATUS_MEMORY: Unable to allocate/reserve " << count << " bytes");
        return VYX_STATUS_MEMORY;
    }
    return VYX_STATUS_SUCCESS;
}
