/*
 * Converts a time code to and from the 16-byte payload of an ancillary time code packet. Each
 * payload byte carries one 4-bit group in its upper half and one bit of the DBB1 or DBB2 byte at
 * 0x08. ParsePayloadData splits these into the inherited digit and group arrays and the two DBB
 * fields; GeneratePayloadData joins them again. Setters change only the fields, so a new payload
 * has to be generated before they show up in the packet.
 */
#include "vyxanc/src/ancillarydata_timecode_atc.h"

#include <new>
#include <ostream>

#include "vyxanc/src/ancdebug.h"

using vyxanc::Hex;

namespace {

const uint8_t kDID = 0x60;
const uint8_t kSID = 0x60;
const uint32_t kPayloadBytes = 16;
const uint8_t kDBBBit = 0x08;
// The payload type that keeps the packet's line.
const uint8_t kLineKeepingType = 2;
const uint16_t kTimecodeLine = 9;
const uint8_t kUnknownPayloadType = 255;

// A lookup by exact value: 2 and 125 are known, 3 and 124 are not.
bool IsKnownPayloadType(uint8_t type)
{
    static const uint8_t kKnown[] = {0, 1, 2, 6, 7, 125, 126, 127};
    for (uint8_t known : kKnown)
        if (type == known)
            return true;
    return false;
}

}  // namespace

VYXAncillaryData_Timecode_ATC::VYXAncillaryData_Timecode_ATC() : VYXAncillaryData_Timecode()
{
    Init();
}

VYXAncillaryData_Timecode_ATC::VYXAncillaryData_Timecode_ATC(const VYXAncillaryData_Timecode_ATC& other)
    : VYXAncillaryData_Timecode()
{
    Init();
    *this = other;
}

VYXAncillaryData_Timecode_ATC::VYXAncillaryData_Timecode_ATC(const VYXAncillaryData* packet)
    : VYXAncillaryData_Timecode(packet)
{
    // Replaces the packet's type, coding and IDs with this class's own and zeroes the DBB bytes;
    // time and DBB values are there only after ParsePayloadData.
    Init();
}

VYXAncillaryData_Timecode_ATC::~VYXAncillaryData_Timecode_ATC() = default;

void VYXAncillaryData_Timecode_ATC::Init()
{
    fType = VYXAncDataType_Timecode_ATC;
    fCoding = VYXAncDataCoding_Digital;
    fDID = kDID;
    fSID = kSID;
    fDBB1 = 0;
    fDBB2 = 0;
}

VYXAncillaryData_Timecode_ATC& VYXAncillaryData_Timecode_ATC::operator=(const VYXAncillaryData_Timecode_ATC& other)
{
    if (this != &other) {
        VYXAncillaryData_Timecode::operator=(other);
        fDBB1 = other.fDBB1;
        fDBB2 = other.fDBB2;
    }
    return *this;
}

void VYXAncillaryData_Timecode_ATC::Clear()
{
    VYXAncillaryData_Timecode::Clear();
    Init();
}

VYXAncillaryData* VYXAncillaryData_Timecode_ATC::Clone() const
{
    return new (std::nothrow) VYXAncillaryData_Timecode_ATC(*this);
}

VYXStatus VYXAncillaryData_Timecode_ATC::ParsePayloadData()
{
    // Guards the fixed indexes below, which reach byte 15. Bytes past the sixteenth are ignored.
    if (GetDC() < kPayloadBytes) {
        Init();
        fPayloadValid = false;
        return VYX_STATUS_FAIL;
    }
    // The loop below only adds bits, so those of an earlier parse must go first.
    fDBB1 = 0;
    fDBB2 = 0;
    // Even bytes hold the digits with their flags, odd bytes the binary groups. A first byte of
    // 0x58 gives digit 0 the value 5, and its 0x08 belongs to DBB1.
    for (uint8_t k = 0; k < 8; ++k) {
        fTimeDigits[k] = fPayload[2 * k] >> 4;
        fBinaryGroups[k] = fPayload[2 * k + 1] >> 4;
    }
    // Lowest bit first: DBB1 comes from bytes 0 to 7 and DBB2 from bytes 8 to 15. The bit set in
    // bytes 0 and 2 alone makes DBB1 0x05.
    for (uint8_t i = 0; i < 8; ++i) {
        if (fPayload[i] & kDBBBit)
            fDBB1 = uint8_t(fDBB1 | (1u << i));
        if (fPayload[8 + i] & kDBBBit)
            fDBB2 = uint8_t(fDBB2 | (1u << i));
    }
    fPayloadValid = true;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode_ATC::GeneratePayloadData()
{
    SetDID(kDID);
    SetSID(kSID);
    SetLocationHorizOffset(VYXAncHOffset_AnyHanc);
    // The payload must have its 16 bytes before the loops write to it.
    const VYXStatus status = AllocDataMemory(kPayloadBytes);
    if (status < 0)
        return status;
    // Plain assignment, so this must come before the DBB bits are added or it would wipe them. It
    // also leaves the lower half zero: digit 5 becomes 0x50, then 0x58 if its DBB bit is set.
    for (uint8_t k = 0; k < 8; ++k) {
        fPayload[2 * k] = uint8_t(fTimeDigits[k] << 4);
        fPayload[2 * k + 1] = uint8_t(fBinaryGroups[k] << 4);
    }
    for (uint8_t i = 0; i < 8; ++i) {
        if ((fDBB1 >> i) & 1)
            fPayload[i] |= kDBBBit;
        if ((fDBB2 >> i) & 1)
            fPayload[8 + i] |= kDBBBit;
    }
    // Taken after the last payload change, as a later one would make it stale.
    fChecksum = Calculate8BitChecksum();
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode_ATC::SetDBB1(uint8_t dbb1)
{
    fDBB1 = dbb1;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode_ATC::GetDBB1(uint8_t& dbb1) const
{
    dbb1 = fDBB1;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode_ATC::SetDBB2(uint8_t dbb2)
{
    fDBB2 = dbb2;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode_ATC::GetDBB2(uint8_t& dbb2) const
{
    dbb2 = fDBB2;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode_ATC::SetDBB(uint8_t dbb1, uint8_t dbb2)
{
    fDBB1 = dbb1;
    fDBB2 = dbb2;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode_ATC::GetDBB(uint8_t& dbb1, uint8_t& dbb2) const
{
    dbb1 = fDBB1;
    dbb2 = fDBB2;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode_ATC::SetDBB1PayloadType(uint8_t payloadType)
{
    if (payloadType != kLineKeepingType)
        SetLocationLineNumber(kTimecodeLine);
    fDBB1 = payloadType;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode_ATC::GetDBB1PayloadType(uint8_t& payloadType) const
{
    // The stored byte is not changed: with 5 in DBB1 this returns 255, while GetDBB1 still returns
    // 5.
    payloadType = IsKnownPayloadType(fDBB1) ? fDBB1 : kUnknownPayloadType;
    return VYX_STATUS_SUCCESS;
}

std::ostream& VYXAncillaryData_Timecode_ATC::Print(std::ostream& stream, bool detailed) const
{
    VYXAncillaryData_Timecode::Print(stream, detailed);
    return stream << "\nDBB1: 0x" << Hex(fDBB1, 2) << "\nDBB2: 0x" << Hex(fDBB2, 2);
}

VYXAncDataType VYXAncillaryData_Timecode_ATC::RecognizeThisAncillaryData(const VYXAncillaryData& packet)
{
    // Matches exactly 16 bytes, whereas ParsePayloadData also takes longer payloads.
    if (packet.IsDigital() && packet.GetDID() == kDID && packet.GetSID() == kSID && packet.GetDC() == kPayloadBytes)
        return VYXAncDataType_Timecode_ATC;
    return VYXAncDataType_Unknown;
}
