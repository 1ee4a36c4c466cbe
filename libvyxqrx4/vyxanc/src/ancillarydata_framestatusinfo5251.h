#ifndef VYXANC_SRC_ANCILLARYDATA_FRAMESTATUSINFO5251_H
#define VYXANC_SRC_ANCILLARYDATA_FRAMESTATUSINFO5251_H

#include "vyxanc/src/ancillarydata.h"

// Frame status 0x52/0x51: 8 payload bytes, the recording and valid-frame
// flags in byte 0.
class VYXAncillaryData_FrameStatusInfo5251 : public VYXAncillaryData {
public:
    VYXAncillaryData_FrameStatusInfo5251();
    VYXAncillaryData_FrameStatusInfo5251(const VYXAncillaryData_FrameStatusInfo5251& other);
    explicit VYXAncillaryData_FrameStatusInfo5251(const VYXAncillaryData* packet);
    ~VYXAncillaryData_FrameStatusInfo5251() override;

    void Clear() override;
    VYXAncillaryData* Clone() const override;
    // VYX_STATUS_FAIL (fixed fields restored) unless DC is 8.
    VYXStatus ParsePayloadData() override;
    std::ostream& Print(std::ostream& stream, bool detailed = false) const override;

    virtual VYXAncillaryData_FrameStatusInfo5251& operator=(const VYXAncillaryData_FrameStatusInfo5251& other);
    virtual bool GetIsRecording() const { return fIsRecording; }

    // VYXAncDataType_FrameStatusInfo5251 for a digital 0x52/0x51 packet of 8 bytes.
    static VYXAncDataType RecognizeThisAncillaryData(const VYXAncillaryData& packet);
    virtual bool GetIsValidFrame() const { return fIsValidFrame; }

private:
    void Init();

    bool fIsRecording;
    bool fIsValidFrame;
};

#endif
