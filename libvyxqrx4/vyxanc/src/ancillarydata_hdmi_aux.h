#ifndef VYXANC_SRC_ANCILLARYDATA_HDMI_AUX_H
#define VYXANC_SRC_ANCILLARYDATA_HDMI_AUX_H

#include "vyxanc/src/ancillarydata.h"

// An HDMI data island packet or InfoFrame: the packet type and header bytes
// are the aux bytes, the body (at most 28 bytes) the payload.
class VYXAncillaryData_HDMI_Aux : public VYXAncillaryData {
public:
    VYXAncillaryData_HDMI_Aux();
    VYXAncillaryData_HDMI_Aux(const VYXAncillaryData_HDMI_Aux& other);
    explicit VYXAncillaryData_HDMI_Aux(const VYXAncillaryData* packet);
    ~VYXAncillaryData_HDMI_Aux() override;

    void Clear() override;
    VYXAncillaryData* Clone() const override;
    // Types 0x80 and above.
    bool IsHDMIInfoFrame() const override { return (GetAuxType() & 0x80) != 0; }
    // VYX_STATUS_FAIL for more than 28 bytes; the bytes are not examined.
    VYXStatus ParsePayloadData() override;
    std::ostream& Print(std::ostream& stream, bool detailed = false) const override;

    virtual VYXAncillaryData_HDMI_Aux& operator=(const VYXAncillaryData_HDMI_Aux& other);

private:
    void Init();
};

#endif
