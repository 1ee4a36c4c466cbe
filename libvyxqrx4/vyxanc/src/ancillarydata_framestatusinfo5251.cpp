/*
 * Recognizes, decodes and prints a frame status packet that packs a recording state and a
 * valid-frame mark into its first byte. A generic packet is matched by RecognizeThisAncillaryData,
 * converted by the constructor and decoded by ParsePayloadData. Before a parse, and after a failed
 * one, the object reports a valid frame that is not recording.
 */
#include "vyxanc/src/ancillarydata_framestatusinfo5251.h"

#include <new>
#include <ostream>

namespace {

const uint8_t kDID = 0x52;
const uint8_t kSID = 0x51;
const uint32_t kPayloadBytes = 8;

}  // namespace

VYXAncillaryData_FrameStatusInfo5251::VYXAncillaryData_FrameStatusInfo5251() : VYXAncillaryData()
{
    Init();
}

VYXAncillaryData_FrameStatusInfo5251::VYXAncillaryData_FrameStatusInfo5251(
    const VYXAncillaryData_FrameStatusInfo5251& other)
    : VYXAncillaryData()
{
    Init();
    *this = other;
}

VYXAncillaryData_FrameStatusInfo5251::VYXAncillaryData_FrameStatusInfo5251(const VYXAncillaryData* packet)
    : VYXAncillaryData(packet)
{
    // Comes after the base constructor so that this class's type, coding and IDs replace those of
    // the packet.
    Init();
}

VYXAncillaryData_FrameStatusInfo5251::~VYXAncillaryData_FrameStatusInfo5251() = default;

void VYXAncillaryData_FrameStatusInfo5251::Init()
{
    fType = VYXAncDataType_FrameStatusInfo5251;
    fCoding = VYXAncDataCoding_Digital;
    fDID = kDID;
    fSID = kSID;
    fIsRecording = false;
    fIsValidFrame = true;
}

VYXAncillaryData_FrameStatusInfo5251& VYXAncillaryData_FrameStatusInfo5251::operator=(
    const VYXAncillaryData_FrameStatusInfo5251& other)
{
    if (this != &other) {
        VYXAncillaryData::operator=(other);
        fIsRecording = other.fIsRecording;
        fIsValidFrame = other.fIsValidFrame;
    }
    return *this;
}

void VYXAncillaryData_FrameStatusInfo5251::Clear()
{
    VYXAncillaryData::Clear();
    // The base Clear goes first; Init then restores the identity and the default flags.
    Init();
}

VYXAncillaryData* VYXAncillaryData_FrameStatusInfo5251::Clone() const
{
    return new (std::nothrow) VYXAncillaryData_FrameStatusInfo5251(*this);
}

VYXStatus VYXAncillaryData_FrameStatusInfo5251::ParsePayloadData()
{
    if (GetDC() != kPayloadBytes) {
        Init();
        fPayloadValid = false;
        return VYX_STATUS_FAIL;
    }
    // Bits 5 and 6 are read as one two-bit field and only the pattern 01 means recording: 0x20
    // gives true, while 0x00, 0x40 and 0x60 give false.
    fIsRecording = (fPayload[0] & 0x60) == 0x20;
    // Bit 7 is inverted, set meaning not valid: 0x20 is a valid recording frame, 0xA0 a recording
    // frame that is not valid.
    fIsValidFrame = (fPayload[0] & 0x80) == 0;
    fPayloadValid = true;
    return VYX_STATUS_SUCCESS;
}

std::ostream& VYXAncillaryData_FrameStatusInfo5251::Print(std::ostream& stream, bool detailed) const
{
    VYXAncillaryData::Print(stream, detailed);
    return stream << "\nRecording: " << (fIsRecording ? "Active" : "Inactive");
}

VYXAncDataType VYXAncillaryData_FrameStatusInfo5251::RecognizeThisAncillaryData(const VYXAncillaryData& packet)
{
    if (packet.IsDigital() && packet.GetDID() == kDID && packet.GetSID() == kSID && packet.GetDC() == kPayloadBytes)
        return VYXAncDataType_FrameStatusInfo5251;
    return VYXAncDataType_Unknown;
}
