/*
 * Holds an HDMI auxiliary packet as a typed object without decoding its body. Parsing only checks
 * the body size, and the class adds no fields, so copying, clearing and printing lean on the base
 * class, with Init putting the type and coding back after a clear or a failed parse.
 */
#include "vyxanc/src/ancillarydata_hdmi_aux.h"

#include <new>
#include <ostream>

namespace {

const uint32_t kMaxBodyBytes = 28;

}  // namespace

VYXAncillaryData_HDMI_Aux::VYXAncillaryData_HDMI_Aux() : VYXAncillaryData()
{
    Init();
}

VYXAncillaryData_HDMI_Aux::VYXAncillaryData_HDMI_Aux(const VYXAncillaryData_HDMI_Aux& other) : VYXAncillaryData()
{
    Init();
    *this = other;
}

// Keeps the received packet's coding: only the type is its own.
VYXAncillaryData_HDMI_Aux::VYXAncillaryData_HDMI_Aux(const VYXAncillaryData* packet) : VYXAncillaryData(packet)
{
    fType = VYXAncDataType_HDMI_Aux;
}

VYXAncillaryData_HDMI_Aux::~VYXAncillaryData_HDMI_Aux() = default;

void VYXAncillaryData_HDMI_Aux::Init()
{
    fType = VYXAncDataType_HDMI_Aux;
    fCoding = VYXAncDataCoding_Digital;
}

VYXAncillaryData_HDMI_Aux& VYXAncillaryData_HDMI_Aux::operator=(const VYXAncillaryData_HDMI_Aux& other)
{
    // No self-assignment test here: there are no fields of its own to copy, so that case is left
    // to the base operator.
    VYXAncillaryData::operator=(other);
    return *this;
}

void VYXAncillaryData_HDMI_Aux::Clear()
{
    VYXAncillaryData::Clear();
    Init();
}

VYXAncillaryData* VYXAncillaryData_HDMI_Aux::Clone() const
{
    return new (std::nothrow) VYXAncillaryData_HDMI_Aux(*this);
}

VYXStatus VYXAncillaryData_HDMI_Aux::ParsePayloadData()
{
    // Only an upper limit: 0 to 28 bytes pass, 29 fails.
    if (GetDC() > kMaxBodyBytes) {
        Init();
        fPayloadValid = false;
        return VYX_STATUS_FAIL;
    }
    fPayloadValid = true;
    return VYX_STATUS_SUCCESS;
}

std::ostream& VYXAncillaryData_HDMI_Aux::Print(std::ostream& stream, bool detailed) const
{
    VYXAncillaryData::Print(stream, detailed);
    return stream << "\n";
}
