#ifndef VYXANC_SRC_ANCILLARYDATA_TIMECODE_ATC_H
#define VYXANC_SRC_ANCILLARYDATA_TIMECODE_ATC_H

#include "vyxanc/src/ancillarydata_timecode.h"

// Ancillary time code (DID 0x60, SID 0x60): 16 bytes, one 4-bit group in
// the top of each, with the distributed binary bits DBB1 (bytes 0-7) and
// DBB2 (bytes 8-15) in bit 3.
class VYXAncillaryData_Timecode_ATC : public VYXAncillaryData_Timecode {
public:
    VYXAncillaryData_Timecode_ATC();
    VYXAncillaryData_Timecode_ATC(const VYXAncillaryData_Timecode_ATC& other);
    explicit VYXAncillaryData_Timecode_ATC(const VYXAncillaryData* packet);
    ~VYXAncillaryData_Timecode_ATC() override;

    void Clear() override;
    VYXAncillaryData* Clone() const override;
    // Fewer than 16 bytes: VYX_STATUS_FAIL, fixed fields restored, time kept.
    // Bytes after the sixteenth are ignored.
    VYXStatus ParsePayloadData() override;
    // DID, SID, HANC offset, the 16 bytes and the checksum; line and channel
    // are the caller's.
    VYXStatus GeneratePayloadData() override;
    std::ostream& Print(std::ostream& stream, bool detailed = false) const override;

    virtual VYXAncillaryData_Timecode_ATC& operator=(const VYXAncillaryData_Timecode_ATC& other);
    virtual VYXStatus SetDBB1(uint8_t dbb1);
    virtual VYXStatus GetDBB1(uint8_t& dbb1) const;
    virtual VYXStatus SetDBB2(uint8_t dbb2);
    virtual VYXStatus GetDBB2(uint8_t& dbb2) const;
    virtual VYXStatus SetDBB(uint8_t dbb1, uint8_t dbb2);
    virtual VYXStatus GetDBB(uint8_t& dbb1, uint8_t& dbb2) const;
    // Any payload type but 2 also moves the packet to line 9.
    virtual VYXStatus SetDBB1PayloadType(uint8_t payloadType);
    // DBB1 when it is a known payload type, else 255.
    virtual VYXStatus GetDBB1PayloadType(uint8_t& payloadType) const;

    // VYXAncDataType_Timecode_ATC for a digital 0x60/0x60 packet of 16 bytes.
    static VYXAncDataType RecognizeThisAncillaryData(const VYXAncillaryData& packet);

private:
    void Init();

    uint8_t fDBB1;
    uint8_t fDBB2;
};

#endif
