#ifndef VYXANC_SRC_ANCILLARYDATA_TIMECODE_VITC_H
#define VYXANC_SRC_ANCILLARYDATA_TIMECODE_VITC_H

#include <vector>

#include "vyxanc/src/ancillarydata_timecode.h"

// Vertical interval time code as a raw line of 720 luma samples: 90 bits of
// 7.5 samples, nine groups of two sync bits and a byte, the last byte a CRC
// whose residue tells what the line carries.
class VYXAncillaryData_Timecode_VITC : public VYXAncillaryData_Timecode {
public:
    // What a VITC word carries, from its CRC residue.
    enum : uint32_t {
        kVITCType_None = 0,
        kVITCType_Timecode = 1,    // residue 0x00
        kVITCType_FilmData = 2,    // RP-201 film data, residue 0xFF
        kVITCType_ProdData = 3,    // RP-201 production data, residue 0x0F
    };

    VYXAncillaryData_Timecode_VITC();
    VYXAncillaryData_Timecode_VITC(const VYXAncillaryData_Timecode_VITC& other);
    // The packet moves to line 14 whatever line it came from.
    explicit VYXAncillaryData_Timecode_VITC(const VYXAncillaryData* packet);
    ~VYXAncillaryData_Timecode_VITC() override;

    void Clear() override;
    VYXAncillaryData* Clone() const override;
    // Fewer than 720 samples: VYX_STATUS_FAIL, fixed fields restored.
    // Otherwise VYX_STATUS_SUCCESS; payload valid tells whether a word with a
    // known residue was found, and only then do the digits change.
    VYXStatus ParsePayloadData() override;
    // The 720-sample line; type 0 is sent as a time code.
    VYXStatus GeneratePayloadData() override;
    std::ostream& Print(std::ostream& stream, bool detailed = false) const override;

    virtual VYXAncillaryData_Timecode_VITC& operator=(const VYXAncillaryData_Timecode_VITC& other);
    virtual uint32_t GetVITCType() const { return fVITCType; }
    // Types 1 to 3; anything else VYX_STATUS_RANGE, unchanged.
    virtual VYXStatus SetVITCType(uint32_t type);

    // VYXAncDataType_Timecode_VITC for a raw packet on line 14 or 277.
    static VYXAncDataType RecognizeThisAncillaryData(const VYXAncillaryData& packet);

private:
    void Init();
    // Finds the word in the line; false when there is none. bytes gets b0 to b7.
    bool DecodeLine(uint8_t (&bytes)[8]);

    uint32_t fVITCType;
};

#endif
