/*
 * Wraps a caption packet whose payload passes through untouched. Parsing only decides whether
 * there is a payload at all, and generating only stamps the IDs and checksum around the bytes
 * already there. The class adds no state of its own, so copying and printing rest on the base
 * class.
 */
#include "vyxanc/src/ancillarydata_cea708.h"

#include <new>
#include <ostream>

#include "vyxanc/src/ancdebug.h"

namespace {

const uint8_t kDID = 0x61;
const uint8_t kSID = 0x01;

}  // namespace

VYXAncillaryData_Cea708::VYXAncillaryData_Cea708() : VYXAncillaryData()
{
    fType = VYXAncDataType_Cea708;
}

VYXAncillaryData_Cea708::VYXAncillaryData_Cea708(const VYXAncillaryData_Cea708& other) : VYXAncillaryData()
{
    *this = other;
    // Set after the assignment, so the type holds whatever the base assignment does with it.
    fType = VYXAncDataType_Cea708;
}

VYXAncillaryData_Cea708::VYXAncillaryData_Cea708(const VYXAncillaryData* packet) : VYXAncillaryData(packet)
{
    fType = VYXAncDataType_Cea708;
}

VYXAncillaryData_Cea708::~VYXAncillaryData_Cea708() = default;

VYXAncillaryData_Cea708& VYXAncillaryData_Cea708::operator=(const VYXAncillaryData_Cea708& other)
{
    VYXAncillaryData::operator=(other);
    return *this;
}

void VYXAncillaryData_Cea708::Clear()
{
    VYXAncillaryData::Clear();
    fType = VYXAncDataType_Cea708;
}

VYXAncillaryData* VYXAncillaryData_Cea708::Clone() const
{
    // Gives null when memory for the object cannot be had; the caller owns the result.
    return new (std::nothrow) VYXAncillaryData_Cea708(*this);
}

VYXStatus VYXAncillaryData_Cea708::ParsePayloadData()
{
    if (IsEmpty()) {
        fType = VYXAncDataType_Cea708;
        fPayloadValid = false;
        return VYX_STATUS_FAIL;
    }
    fPayloadValid = true;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Cea708::GeneratePayloadData()
{
    fDID = kDID;
    fSID = kSID;
    // Must follow the two ID assignments, so that it is computed with the new values in place. An
    // empty payload is not refused here, unlike in ParsePayloadData.
    fChecksum = Calculate8BitChecksum();
    return VYX_STATUS_SUCCESS;
}

std::ostream& VYXAncillaryData_Cea708::Print(std::ostream& stream, bool detailed) const
{
    stream << GetTypeDescription() << "(" << VYXAncDataCodingToString(GetDataCoding()) << ")\n";
    return VYXAncillaryData::Print(stream, detailed);
}

VYXAncDataType VYXAncillaryData_Cea708::RecognizeThisAncillaryData(const VYXAncillaryData& packet)
{
    if (packet.GetLocationVideoSpace() != VYXAncDataSpace_VANC || packet.GetDID() != kDID ||
        packet.GetSID() != kSID)
        return VYXAncDataType_Unknown;
    const VYXAncDataChannel channel = packet.GetLocationDataChannel();
    if (channel != VYXAncDataChannel_C && channel != VYXAncDataChannel_Y)
        return VYXAncDataType_Unknown;
    // Reached only once the location and IDs match, so unrelated C-channel packets cause no
    // warning. The packet is still accepted.
    if (channel == VYXAncDataChannel_C)
        ANC_REPORT_AFTER(VYX_DebugUnit_VYXAncList, VYX_DebugSeverity_Warning,
                         "VYXAncillaryData_Cea708::RecognizeThisAncillaryData: ", "CEA708 packet on C-channel");
    return VYXAncDataType_Cea708;
}
