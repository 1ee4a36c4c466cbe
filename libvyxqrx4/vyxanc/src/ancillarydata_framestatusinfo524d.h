#ifndef VYXANC_SRC_ANCILLARYDATA_FRAMESTATUSINFO524D_H
#define VYXANC_SRC_ANCILLARYDATA_FRAMESTATUSINFO524D_H

#include "vyxanc/src/ancillarydata.h"

// Frame status 0x52/0x4D: 11 payload bytes, the recording flag in byte 10.
class VYXAncillaryData_FrameStatusInfo524D : public VYXAncillaryData {
public:
    VYXAncillaryData_FrameStatusInfo524D();
    VYXAncillaryData_FrameStatusInfo524D(const VYXAncillaryData_FrameStatusInfo524D& other);
    explicit VYXAncillaryData_FrameStatusInfo524D(const VYXAncillaryData* packet);
    ~VYXAncillaryData_FrameStatusInfo524D() override;

    void Clear() override;
    VYXAncillaryData* Clone() const override;
    // VYX_STATUS_FAIL (fixed fields restored) unless DC is 11.
    VYXStatus ParsePayloadData() override;
    std::ostream& Print(std::ostream& stream, bool detailed = false) const override;

    virtual VYXAncillaryData_FrameStatusInfo524D& operator=(const VYXAncillaryData_FrameStatusInfo524D& other);
    virtual bool GetIsRecording() const { return fIsRecording; }

    // VYXAncDataType_FrameStatusInfo524D for a digital 0x52/0x4D packet of 11 bytes.
    static VYXAncDataType RecognizeThisAncillaryData(const VYXAncillaryData& packet);

private:
    void Init();

    bool fIsRecording;
};

#endif
