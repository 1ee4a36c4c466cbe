#ifndef VYXANC_SRC_ANCILLARYDATA_CEA608_H
#define VYXANC_SRC_ANCILLARYDATA_CEA608_H

#include "vyxanc/src/ancillarydata.h"

// The two CEA-608 caption bytes of a field, parity bit 7 included; the base
// of the VANC and line-21 forms.
class VYXAncillaryData_Cea608 : public VYXAncillaryData {
public:
    VYXAncillaryData_Cea608();
    VYXAncillaryData_Cea608(const VYXAncillaryData_Cea608& other);
    // Base fields from the packet (when not null), both bytes 0x80.
    explicit VYXAncillaryData_Cea608(const VYXAncillaryData* packet);
    ~VYXAncillaryData_Cea608() override;

    void Clear() override;
    VYXAncillaryData* Clone() const override;
    std::ostream& Print(std::ostream& stream, bool detailed = false) const override;

    // All four give VYX_STATUS_SUCCESS.
    virtual VYXStatus SetCCBytes(uint8_t byte1, uint8_t byte2);
    virtual VYXStatus GetCCBytes(uint8_t& byte1, uint8_t& byte2, bool& payloadValid) const;
    // Bit 7 of each character is replaced so that the byte has odd parity.
    virtual VYXStatus SetCCBytesWithParity(uint8_t char1, uint8_t char2);
    virtual VYXStatus GetCCBytesStripParity(uint8_t& char1, uint8_t& char2, bool& payloadValid) const;

    virtual VYXAncillaryData_Cea608& operator=(const VYXAncillaryData_Cea608& other);

protected:
    uint8_t fChar1;
    uint8_t fChar2;
};

#endif
