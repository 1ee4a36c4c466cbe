#ifndef VYXANC_SRC_ANCILLARYDATA_CEA608_LINE21_H
#define VYXANC_SRC_ANCILLARYDATA_CEA608_LINE21_H

#include "vyxanc/src/ancillarydata_cea608.h"

// The analog line-21 caption waveform: a raw packet of 720 luma samples
// (blanking 16, high 126) with run-in clock, start bits and the 16 data
// bits of the two caption bytes.
class VYXAncillaryData_Cea608_Line21 : public VYXAncillaryData_Cea608 {
public:
    VYXAncillaryData_Cea608_Line21();
    VYXAncillaryData_Cea608_Line21(const VYXAncillaryData_Cea608_Line21& other);
    // A packet on line 0 moves to line 21; any other line is kept.
    explicit VYXAncillaryData_Cea608_Line21(const VYXAncillaryData* packet);
    ~VYXAncillaryData_Cea608_Line21() override;

    void Clear() override;
    VYXAncillaryData* Clone() const override;
    // Empty payload: VYX_STATUS_FAIL, fixed fields restored. Otherwise the
    // status of DecodeLine; the bytes change only when caption data is found.
    VYXStatus ParsePayloadData() override;
    // Lays out the line when it is not laid out yet, then writes the data bits.
    VYXStatus GeneratePayloadData() override;

    virtual VYXAncillaryData_Cea608_Line21& operator=(const VYXAncillaryData_Cea608_Line21& other);
    // 720 samples laid out with EncodeLine at start offset 7; its status.
    virtual VYXStatus AllocEncodeBuffer();
    // Blanking, run-in clock and start bits; dataStart = startOffset + 270.
    // VYX_STATUS_FAIL for a payload shorter than 720 samples.
    virtual VYXStatus EncodeLine(uint32_t startOffset, uint32_t& dataStart);
    // The 16 data bits from dataStart - 1 on.
    virtual VYXStatus EncodeCharacters(uint8_t byte1, uint8_t byte2, uint32_t dataStart);
    // These return the position after what they wrote. Samples past the end
    // of the payload are not written.
    virtual uint32_t EncodeByte(uint32_t position, uint8_t byte);
    virtual uint32_t EncodeTransition(uint32_t position, bool fromBit, bool toBit);
    // Both bytes 0xFF and found false unless the clock, start bits and data
    // are found. VYX_STATUS_FAIL for a payload shorter than 720 samples; a
    // line without captions is not a failure.
    virtual VYXStatus DecodeLine(uint8_t& byte1, uint8_t& byte2, bool& found) const;

    // VYXAncDataType_Cea608_Line21 for a raw packet on line 21 or 284.
    static VYXAncDataType RecognizeThisAncillaryData(const VYXAncillaryData& packet);

private:
    void Init();
    // count samples of value from position on, those inside the payload.
    void Fill(uint64_t position, uint64_t count, uint8_t value);
    void Put(uint64_t position, const uint8_t* samples, uint32_t count);

    bool fEncodeBufferReady;
    uint32_t fDataStart;
};

#endif
