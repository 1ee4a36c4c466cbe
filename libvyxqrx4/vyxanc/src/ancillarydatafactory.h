#ifndef VYXANC_SRC_ANCILLARYDATAFACTORY_H
#define VYXANC_SRC_ANCILLARYDATAFACTORY_H

#include "vyxanc/src/ancillarydata.h"

// Builds the packet class of a type from a received generic packet.
class VYXAncillaryDataFactory {
public:
    // A new packet of the type's class, assigned from source (when not null)
    // and run through ParsePayloadData; the caller owns it. Null for a type
    // without a class.
    static VYXAncillaryData* Create(VYXAncDataType type, const VYXAncillaryData* source);
    // The first recogniser's answer, else VYXAncDataType_Unknown.
    static VYXAncDataType GuessAncillaryDataType(const VYXAncillaryData& packet);
};

#endif
