#include "vyxanc/src/ancillarydata_cea608_vanc.h"

#include <new>
#include <ostream>

namespace {

const uint8_t kDID = 0x61;
const uint8_t kSID = 0x02;
const uint32_t kPayloadBytes = 3;
const uint8_t kDefaultLine = 12;
const uint8_t kLineMask = 0x1F;
// Set in the first payload byte for field 1.
const uint8_t kField1Bit = 0x80;

}  // namespace

VYXAncillaryData_Cea608_Vanc::VYXAncillaryData_Cea608_Vanc() : VYXAncillaryData_Cea608()
{
    Init();
}

VYXAncillaryData_Cea608_Vanc::VYXAncillaryData_Cea608_Vanc(const VYXAncillaryData_Cea608_Vanc& other)
    : VYXAncillaryData_Cea608()
{
    Init();
    *this = other;
}

VYXAncillaryData_Cea608_Vanc::VYXAncillaryData_Cea608_Vanc(const VYXAncillaryData* packet)
    : VYXAncillaryData_Cea608(packet)
{
    // The packet's field and line are not read here: they stay at the defaults until
    // ParsePayloadData is called.
    Init();
}

VYXAncillaryData_Cea608_Vanc::~VYXAncillaryData_Cea608_Vanc() = default;

void VYXAncillaryData_Cea608_Vanc::Init()
{
    fType = VYXAncDataType_Cea608_Vanc;
    fCoding = VYXAncDataCoding_Digital;
    fDID = kDID;
    fSID = kSID;
    fIsF2 = false;
    fLineNum = kDefaultLine;
}

VYXAncillaryData_Cea608_Vanc& VYXAncillaryData_Cea608_Vanc::operator=(const VYXAncillaryData_Cea608_Vanc& other)
{
    if (this != &other) {
        VYXAncillaryData_Cea608::operator=(other);
        fIsF2 = other.fIsF2;
        fLineNum = other.fLineNum;
    }
    return *this;
}

void VYXAncillaryData_Cea608_Vanc::Clear()
{
    VYXAncillaryData_Cea608::Clear();
    Init();
}

VYXAncillaryData* VYXAncillaryData_Cea608_Vanc::Clone() const
{
    return new (std::nothrow) VYXAncillaryData_Cea608_Vanc(*this);
}

VYXStatus VYXAncillaryData_Cea608_Vanc::ParsePayloadData()
{
    if (GetDC() < kPayloadBytes) {
        Init();
        fPayloadValid = false;
        return VYX_STATUS_FAIL;
    }
    fIsF2 = (fPayload[0] & kField1Bit) == 0;
    fLineNum = fPayload[0] & kLineMask;
    fChar1 = fPayload[1];
    fChar2 = fPayload[2];
    fPayloadValid = true;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Cea608_Vanc::GeneratePayloadData()
{
    fDID = kDID;
    fSID = kSID;
    const VYXStatus status = AllocDataMemory(kPayloadBytes);
    if (status >= 0) {
        fPayload[0] = uint8_t((fIsF2 ? 0 : kField1Bit) | (fLineNum & kLineMask));
        fPayload[1] = fChar1;
        fPayload[2] = fChar2;
    }
    // Computed last, after the IDs and payload bytes are in place. It is also refreshed when the
    // allocation failed, and that status is still returned.
    fChecksum = Calculate8BitChecksum();
    return status;
}

VYXStatus VYXAncillaryData_Cea608_Vanc::SetLine(bool isF2, uint8_t line)
{
    fIsF2 = isF2;
    // Larger numbers wrap without an error: 45 is stored as 13.
    fLineNum = line & kLineMask;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Cea608_Vanc::GetFieldAndLine(bool& isF2, uint8_t& line) const
{
    isF2 = fIsF2;
    line = fLineNum;
    return VYX_STATUS_SUCCESS;
}

std::ostream& VYXAncillaryData_Cea608_Vanc::Print(std::ostream& stream, bool detailed) const
{
    stream << GetTypeDescription() << "(" << VYXAncDataCodingToString(GetDataCoding()) << ")\n";
    VYXAncillaryData_Cea608::Print(stream, detailed);
    // The cast makes the line print as a number; a uint8_t would be written as a character.
    return stream << "\nField: " << (fIsF2 ? "F2" : "F1") << "\nLine: " << unsigned(fLineNum);
}

VYXAncDataType VYXAncillaryData_Cea608_Vanc::RecognizeThisAncillaryData(const VYXAncillaryData& packet)
{
    // Asks for exactly 3 bytes, stricter than ParsePayloadData, which also takes longer payloads.
    if (packet.IsDigital() && packet.GetDID() == kDID && packet.GetSID() == kSID && packet.GetDC() == kPayloadBytes)
        return VYXAncDataType_Cea608_Vanc;
    return VYXAncDataType_Unknown;
}
