#ifndef VYXANC_SRC_ANCILLARYDATAFACTORY_H
#define VYXANC_SRC_ANCILLARYDATAFACTORY_H

#include "vyxanc/src/ancillarydata.h"

// Builds the packet class of a type from a received generic packet.
class VYXAncillaryDataFactory {
public:
    // A new packet of the type's class, assigned from source (when not null)
    // and run through ParsePayloadData; the caller owns it. Null for a type
    // without a class, or when memory ran out.
    static VYXAncillaryData* Create(VYXAncDataType type, const VYXAncillaryData* source);
    // The same, from a packet the caller holds.
    static VYXAncillaryData* Create(VYXAncDataType type, const VYXAncillaryData& source);
    // The first recogniser's answer, else VYXAncDataType_Unknown. Recognisers
    // read only the identifiers, DC, coding and location, never the payload.
    static VYXAncDataType GuessAncillaryDataType(const VYXAncillaryData& packet);
};

#endif
