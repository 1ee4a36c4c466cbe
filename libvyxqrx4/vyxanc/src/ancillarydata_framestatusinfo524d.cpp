/*
 * Recognizes, decodes and prints one kind of frame status packet whose single decoded value is a
 * recording flag. RecognizeThisAncillaryData tests a generic packet's coding, IDs and size; the
 * converting constructor then builds this object from it, and ParsePayloadData takes the flag out
 * of the payload. An object built that way reports not recording until a parse succeeds.
 */
#include "vyxanc/src/ancillarydata_framestatusinfo524d.h"

#include <new>
#include <ostream>

namespace {

const uint8_t kDID = 0x52;
const uint8_t kSID = 0x4D;
const uint32_t kPayloadBytes = 11;

}  // namespace

VYXAncillaryData_FrameStatusInfo524D::VYXAncillaryData_FrameStatusInfo524D() : VYXAncillaryData()
{
    Init();
}

VYXAncillaryData_FrameStatusInfo524D::VYXAncillaryData_FrameStatusInfo524D(
    const VYXAncillaryData_FrameStatusInfo524D& other)
    : VYXAncillaryData()
{
    Init();
    *this = other;
}

VYXAncillaryData_FrameStatusInfo524D::VYXAncillaryData_FrameStatusInfo524D(const VYXAncillaryData* packet)
    : VYXAncillaryData(packet)
{
    // Runs after the base constructor, so the type, coding and IDs set here win over what the base
    // took from the packet.
    Init();
}

VYXAncillaryData_FrameStatusInfo524D::~VYXAncillaryData_FrameStatusInfo524D() = default;

void VYXAncillaryData_FrameStatusInfo524D::Init()
{
    fType = VYXAncDataType_FrameStatusInfo524D;
    fCoding = VYXAncDataCoding_Digital;
    fDID = kDID;
    fSID = kSID;
    fIsRecording = false;
}

VYXAncillaryData_FrameStatusInfo524D& VYXAncillaryData_FrameStatusInfo524D::operator=(
    const VYXAncillaryData_FrameStatusInfo524D& other)
{
    if (this != &other) {
        VYXAncillaryData::operator=(other);
        fIsRecording = other.fIsRecording;
    }
    return *this;
}

void VYXAncillaryData_FrameStatusInfo524D::Clear()
{
    VYXAncillaryData::Clear();
    Init();
}

VYXAncillaryData* VYXAncillaryData_FrameStatusInfo524D::Clone() const
{
    return new (std::nothrow) VYXAncillaryData_FrameStatusInfo524D(*this);
}

VYXStatus VYXAncillaryData_FrameStatusInfo524D::ParsePayloadData()
{
    if (GetDC() != kPayloadBytes) {
        // Also drops a flag left by an earlier parse.
        Init();
        fPayloadValid = false;
        return VYX_STATUS_FAIL;
    }
    // Either of the two low bits is enough: 0x01, 0x02 and 0x03 give true, 0xFC gives false. The
    // size check above makes index 10 the last payload byte.
    fIsRecording = (fPayload[10] & 0x03) != 0;
    fPayloadValid = true;
    return VYX_STATUS_SUCCESS;
}

std::ostream& VYXAncillaryData_FrameStatusInfo524D::Print(std::ostream& stream, bool detailed) const
{
    VYXAncillaryData::Print(stream, detailed);
    return stream << "\nRecording: " << (fIsRecording ? "Active" : "Inactive");
}

VYXAncDataType VYXAncillaryData_FrameStatusInfo524D::RecognizeThisAncillaryData(const VYXAncillaryData& packet)
{
    if (packet.IsDigital() && packet.GetDID() == kDID && packet.GetSID() == kSID && packet.GetDC() == kPayloadBytes)
        return VYXAncDataType_FrameStatusInfo524D;
    return VYXAncDataType_Unknown;
}
