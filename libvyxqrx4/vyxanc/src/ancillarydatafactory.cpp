#include "vyxanc/src/ancillarydatafactory.h"

#include <new>

#include "vyxanc/src/ancillarydata_framestatusinfo524d.h"
#include "vyxanc/src/ancillarydata_framestatusinfo5251.h"
#include "vyxanc/src/ancillarydata_hdmi_aux.h"

VYXAncillaryData* VYXAncillaryDataFactory::Create(VYXAncDataType type, const VYXAncillaryData* source)
{
    VYXAncillaryData* packet = nullptr;
    switch (type) {
    case VYXAncDataType_Unknown: packet = new (std::nothrow) VYXAncillaryData(source); break;
    // Time-code and caption packets are held as generic packets, type unknown.
    case VYXAncDataType_Timecode_ATC:
    case VYXAncDataType_Timecode_VITC:
    case VYXAncDataType_Cea708:
    case VYXAncDataType_Cea608_Vanc:
    case VYXAncDataType_Cea608_Line21: packet = new (std::nothrow) VYXAncillaryData(source); break;
    case VYXAncDataType_FrameStatusInfo524D:
        packet = new (std::nothrow) VYXAncillaryData_FrameStatusInfo524D(source);
        break;
    case VYXAncDataType_FrameStatusInfo5251:
        packet = new (std::nothrow) VYXAncillaryData_FrameStatusInfo5251(source);
        break;
    case VYXAncDataType_HDMI_Aux: packet = new (std::nothrow) VYXAncillaryData_HDMI_Aux(source); break;
    default: break;
    }
    // A payload that does not decode still gives a packet, marked not valid.
    if (packet)
        packet->ParsePayloadData();
    return packet;
}

VYXAncDataType VYXAncillaryDataFactory::GuessAncillaryDataType(const VYXAncillaryData& packet)
{
    typedef VYXAncDataType (*Recognizer)(const VYXAncillaryData&);
    static const Recognizer kRecognizers[] = {
        &VYXAncillaryData_FrameStatusInfo524D::RecognizeThisAncillaryData,
        &VYXAncillaryData_FrameStatusInfo5251::RecognizeThisAncillaryData,
    };
    for (Recognizer recognize : kRecognizers) {
        const VYXAncDataType type = recognize(packet);
        if (type != VYXAncDataType_Unknown)
            return type;
    }
    return VYXAncDataType_Unknown;
}
