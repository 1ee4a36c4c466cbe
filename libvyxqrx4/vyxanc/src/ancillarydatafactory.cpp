/*
 * Turns a generic packet into an object of the class that understands its data.
 * GuessAncillaryDataType asks a table of recognisers for a type, and Create builds the class for
 * that type from the packet and lets it parse its payload. The two are separate, so a caller who
 * knows the type can skip the guess. A guess of VYXAncDataType_Unknown can be passed on as well
 * and gives a packet of the generic class.
 */
#include "vyxanc/src/ancillarydatafactory.h"

#include <new>

#include "vyxanc/src/ancillarydata_cea608_line21.h"
#include "vyxanc/src/ancillarydata_cea608_vanc.h"
#include "vyxanc/src/ancillarydata_cea708.h"
#include "vyxanc/src/ancillarydata_framestatusinfo524d.h"
#include "vyxanc/src/ancillarydata_framestatusinfo5251.h"
#include "vyxanc/src/ancillarydata_hdmi_aux.h"
#include "vyxanc/src/ancillarydata_timecode_atc.h"
#include "vyxanc/src/ancillarydata_timecode_vitc.h"

namespace {

// Gives each case in Create the same treatment: a null pointer, not an exception, when the object
// itself cannot be allocated.
template <class Packet>
VYXAncillaryData* Make(const VYXAncillaryData* source)
{
    return new (std::nothrow) Packet(source);
}

}  // namespace

// Parsing waits until the object is complete, because a virtual call made from a base class
// constructor would not reach the derived class.
VYXAncillaryData* VYXAncillaryDataFactory::Create(VYXAncDataType type, const VYXAncillaryData* source)
{
    VYXAncillaryData* packet = nullptr;
    switch (type) {
    case VYXAncDataType_Unknown: packet = Make<VYXAncillaryData>(source); break;
    case VYXAncDataType_Timecode_ATC: packet = Make<VYXAncillaryData_Timecode_ATC>(source); break;
    case VYXAncDataType_Timecode_VITC: packet = Make<VYXAncillaryData_Timecode_VITC>(source); break;
    case VYXAncDataType_Cea708: packet = Make<VYXAncillaryData_Cea708>(source); break;
    case VYXAncDataType_Cea608_Vanc: packet = Make<VYXAncillaryData_Cea608_Vanc>(source); break;
    case VYXAncDataType_Cea608_Line21: packet = Make<VYXAncillaryData_Cea608_Line21>(source); break;
    case VYXAncDataType_FrameStatusInfo524D: packet = Make<VYXAncillaryData_FrameStatusInfo524D>(source); break;
    case VYXAncDataType_FrameStatusInfo5251: packet = Make<VYXAncillaryData_FrameStatusInfo5251>(source); break;
    case VYXAncDataType_HDMI_Aux: packet = Make<VYXAncillaryData_HDMI_Aux>(source); break;
    default: break;
    }
    // A payload that does not decode still gives a packet, marked not valid.
    if (packet)
        packet->ParsePayloadData();
    return packet;
}

VYXAncillaryData* VYXAncillaryDataFactory::Create(VYXAncDataType type, const VYXAncillaryData& source)
{
    return Create(type, &source);
}

VYXAncDataType VYXAncillaryDataFactory::GuessAncillaryDataType(const VYXAncillaryData& packet)
{
    typedef VYXAncDataType (*Recognizer)(const VYXAncillaryData&);
    // The first match wins, so the order is part of the answer.
    static const Recognizer kRecognizers[] = {
        &VYXAncillaryData_Timecode_ATC::RecognizeThisAncillaryData,
        &VYXAncillaryData_Timecode_VITC::RecognizeThisAncillaryData,
        &VYXAncillaryData_Cea708::RecognizeThisAncillaryData,
        &VYXAncillaryData_Cea608_Vanc::RecognizeThisAncillaryData,
        &VYXAncillaryData_Cea608_Line21::RecognizeThisAncillaryData,
        &VYXAncillaryData_FrameStatusInfo524D::RecognizeThisAncillaryData,
        &VYXAncillaryData_FrameStatusInfo5251::RecognizeThisAncillaryData,
    };
    // VYXAncDataType_HDMI_Aux has a case in Create but no recogniser of its own in this table, so
    // a caller with such a packet names the type directly.
    for (Recognizer recognize : kRecognizers) {
        const VYXAncDataType type = recognize(packet);
        if (type != VYXAncDataType_Unknown)
            return type;
    }
    return VYXAncDataType_Unknown;
}
