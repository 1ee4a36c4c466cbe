#ifndef VYXANC_SRC_ANCILLARYDATA_CEA708_H
#define VYXANC_SRC_ANCILLARYDATA_CEA708_H

#include "vyxanc/src/ancillarydata.h"

// CEA-708 caption distribution packet (DID 0x61, SID 0x01), carried as it
// is: the payload is not interpreted.
class VYXAncillaryData_Cea708 : public VYXAncillaryData {
public:
    VYXAncillaryData_Cea708();
    VYXAncillaryData_Cea708(const VYXAncillaryData_Cea708& other);
    // Keeps the source's DID and SID; only GeneratePayloadData sets its own.
    explicit VYXAncillaryData_Cea708(const VYXAncillaryData* packet);
    ~VYXAncillaryData_Cea708() override;

    void Clear() override;
    VYXAncillaryData* Clone() const override;
    // VYX_STATUS_FAIL for an empty payload; any other payload is valid.
    VYXStatus ParsePayloadData() override;
    // DID, SID and checksum; the payload is the caller's.
    VYXStatus GeneratePayloadData() override;
    std::ostream& Print(std::ostream& stream, bool detailed = false) const override;

    virtual VYXAncillaryData_Cea708& operator=(const VYXAncillaryData_Cea708& other);

    // VYXAncDataType_Cea708 for 0x61/0x01 anywhere in VANC on either channel,
    // whatever its coding or DC. A packet on the C channel is reported.
    static VYXAncDataType RecognizeThisAncillaryData(const VYXAncillaryData& packet);
};

#endif
