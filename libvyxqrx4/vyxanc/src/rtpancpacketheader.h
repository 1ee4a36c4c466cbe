#ifndef VYXANC_SRC_RTPANCPACKETHEADER_H
#define VYXANC_SRC_RTPANCPACKETHEADER_H

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "vyxanc/src/ancillarydata.h"

// The word before each ancillary packet of an RFC 8331 payload: C flag, line,
// horizontal offset, S flag, stream number. The word is exchanged in wire form.
class VYXRTPAncPacketHeader {
public:
    VYXRTPAncPacketHeader();
    virtual ~VYXRTPAncPacketHeader();

    // Bits 6-0 carry the stream number only while S is set.
    virtual uint32_t GetULWord() const;
    virtual bool IsCBitSet() const { return fCChannel; }
    virtual bool IsSBitSet() const { return fDataStreamFlag; }
    virtual uint16_t GetLineNumber() const { return fLineNumber; }
    virtual uint16_t GetHorizOffset() const { return fHorizOffset; }
    virtual uint8_t GetStreamNumber() const { return fStreamNumber; }
    // Link A, stream 1 unless S says else (stream number 1 also means link B).
    virtual VYXAncDataLoc AsDataLocation() const;
    // One line, no line end.
    virtual std::ostream& Print(std::ostream& stream) const;
    virtual VYXRTPAncPacketHeader& SetCChannel();
    virtual VYXRTPAncPacketHeader& SetYChannel();
    virtual VYXRTPAncPacketHeader& SetLineNumber(uint16_t lineNumber);
    virtual VYXRTPAncPacketHeader& SetHorizOffset(uint16_t horizOffset);
    virtual VYXRTPAncPacketHeader& SetStreamNumber(uint8_t streamNumber);
    virtual VYXRTPAncPacketHeader& SetDataStreamFlag(bool set);
    // Not the inverse of AsDataLocation: link B on stream 1 reads back as
    // link B on stream 2.
    virtual VYXRTPAncPacketHeader& SetFromDataLocation(const VYXAncDataLoc& location);
    virtual VYXRTPAncPacketHeader& operator=(const VYXAncDataLoc& location);
    // Always true; the stream number is kept even with S clear.
    virtual bool SetFromULWord(uint32_t wireWord);
    // False when the index is not below the size; the index is not advanced.
    virtual bool ReadFromULWordVector(const std::vector<uint32_t>& words, uint32_t index);
    // Always true.
    virtual bool WriteToULWordVector(std::vector<uint32_t>& words, bool reset) const;

private:
    bool fCChannel;
    bool fDataStreamFlag;
    uint16_t fLineNumber;
    uint16_t fHorizOffset;
    uint8_t fStreamNumber;
};

std::ostream& operator<<(std::ostream& stream, const VYXRTPAncPacketHeader& header);

#endif
