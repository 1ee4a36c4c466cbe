#ifndef VYXANC_SRC_ANCILLARYDATA_CEA608_VANC_H
#define VYXANC_SRC_ANCILLARYDATA_CEA608_VANC_H

#include "vyxanc/src/ancillarydata_cea608.h"

// CEA-608 bytes in VANC (DID 0x61, SID 0x02): a field-and-line byte, then
// the two caption bytes.
class VYXAncillaryData_Cea608_Vanc : public VYXAncillaryData_Cea608 {
public:
    VYXAncillaryData_Cea608_Vanc();
    VYXAncillaryData_Cea608_Vanc(const VYXAncillaryData_Cea608_Vanc& other);
    explicit VYXAncillaryData_Cea608_Vanc(const VYXAncillaryData* packet);
    ~VYXAncillaryData_Cea608_Vanc() override;

    void Clear() override;
    VYXAncillaryData* Clone() const override;
    // VYX_STATUS_FAIL (fixed fields restored, payload kept) for fewer than
    // 3 bytes; bytes after the third are ignored.
    VYXStatus ParsePayloadData() override;
    // DID, SID, the 3 bytes and the checksum; VYX_STATUS_MEMORY keeps an empty payload.
    VYXStatus GeneratePayloadData() override;
    std::ostream& Print(std::ostream& stream, bool detailed = false) const override;

    virtual VYXAncillaryData_Cea608_Vanc& operator=(const VYXAncillaryData_Cea608_Vanc& other);
    // Only the low 5 bits of the line are kept.
    virtual VYXStatus SetLine(bool isF2, uint8_t line);
    virtual uint8_t GetLine() const { return fLineNum; }
    virtual bool GetIsF2() const { return fIsF2; }
    virtual VYXStatus GetFieldAndLine(bool& isF2, uint8_t& line) const;

    // VYXAncDataType_Cea608_Vanc for a digital 0x61/0x02 packet of 3 bytes.
    static VYXAncDataType RecognizeThisAncillaryData(const VYXAncillaryData& packet);

private:
    void Init();

    bool fIsF2;
    uint8_t fLineNum;
};

#endif
