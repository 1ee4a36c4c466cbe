#ifndef VYXANC_SRC_RTPANCPAYLOADHEADER_H
#define VYXANC_SRC_RTPANCPAYLOADHEADER_H

#include <cstdint>
#include <iosfwd>
#include <vector>

class QRX4ByteBuffer;

// The five words at the start of an RTP packet of ancillary data: the RTP
// fixed header and the RFC 8331 payload header. Words exchanged with vectors
// and buffers are in wire form (the element holds the wire bytes in order);
// field values are host values.
class VYXRTPAncPayloadHeader {
public:
    VYXRTPAncPayloadHeader();
    virtual ~VYXRTPAncPayloadHeader();

    // Every field, version included, zero or false.
    virtual bool IsNULL() const;
    // Version 2, not null, a field signal other than 1.
    virtual bool IsValid() const;
    virtual bool IsEndOfFieldOrFrame() const { return fMarker; }
    virtual uint8_t GetPayloadType() const { return fPayloadType; }
    // Low half the RTP sequence number, high half the extended one.
    virtual uint32_t GetSequenceNumber() const { return fSequenceNumber; }
    virtual uint32_t GetTimeStamp() const { return fTimeStamp; }
    virtual uint32_t GetSyncSourceID() const { return fSyncSourceID; }
    virtual uint16_t GetPayloadLength() const { return fPayloadLength; }
    virtual uint8_t GetAncPacketCount() const { return fAncCount; }
    virtual uint8_t GetFieldSignal() const { return fFieldSignal & 3; }
    virtual bool IsProgressive() const { return GetFieldSignal() == 0; }
    virtual bool NoFieldSpecified() const { return IsProgressive(); }
    virtual bool IsField1() const { return GetFieldSignal() == 2; }
    virtual bool IsField2() const { return GetFieldSignal() == 3; }
    virtual bool IsValidFieldSignal() const { return GetFieldSignal() != 1; }
    virtual bool HasPaddingBytes() const { return fPadding; }
    virtual bool HasExtension() const { return fExtension; }
    virtual bool operator==(const VYXRTPAncPayloadHeader& other) const;
    virtual bool operator!=(const VYXRTPAncPayloadHeader& other) const;
    // One line, no line end.
    virtual std::ostream& Print(std::ostream& stream) const;
    // Grows the vector to five words at least and overwrites the first five;
    // always true.
    virtual bool WriteToULWordVector(std::vector<uint32_t>& words, bool reset) const;
    // False when the five words do not fit from the word offset.
    virtual bool WriteToBuffer(QRX4ByteBuffer& buffer, uint32_t wordOffset = 0) const;
    // False (nothing changed) for fewer than five words.
    virtual bool ReadULWordVector(const std::vector<uint32_t>& words);
    // False (nothing changed) for fewer than 20 bytes.
    virtual bool ReadFromBuffer(const QRX4ByteBuffer& buffer);
    virtual VYXRTPAncPayloadHeader& SetField1();
    virtual VYXRTPAncPayloadHeader& SetField2();
    virtual VYXRTPAncPayloadHeader& SetProgressive();
    virtual VYXRTPAncPayloadHeader& SetPayloadType(uint8_t payloadType);
    virtual VYXRTPAncPayloadHeader& SetPayloadLength(uint16_t length);
    virtual VYXRTPAncPayloadHeader& SetAncPacketCount(uint8_t count);
    virtual VYXRTPAncPayloadHeader& SetTimeStamp(uint32_t timeStamp);
    virtual VYXRTPAncPayloadHeader& SetSyncSourceID(uint32_t ssrc);
    virtual VYXRTPAncPayloadHeader& SetSequenceNumber(uint32_t sequenceNumber);
    virtual VYXRTPAncPayloadHeader& SetCCBits(uint8_t csrcCount);
    virtual VYXRTPAncPayloadHeader& SetEndOfFieldOrFrame(bool marker = true);
    // Decodes one wire word; false for an index above 4.
    virtual bool SetFromPacketHeaderULWordAtIndex(uint32_t index, uint32_t wireWord);
    virtual VYXRTPAncPayloadHeader& SetFieldSignal(uint8_t fieldSignal);
    // The word in wire form; 0 for an index above 4.
    virtual uint32_t GetPacketHeaderULWordForIndex(uint32_t index) const;
    virtual bool GetPacketHeaderULWordForIndex(uint32_t index, uint32_t& outWireWord) const;

private:
    uint8_t fVersion;
    bool fPadding;
    bool fExtension;
    bool fMarker;
    uint8_t fCSRCCount;
    uint8_t fPayloadType;
    uint32_t fSequenceNumber;
    uint32_t fTimeStamp;
    uint32_t fSyncSourceID;
    uint16_t fPayloadLength;
    uint8_t fAncCount;
    uint8_t fFieldSignal;
};

std::ostream& operator<<(std::ostream& stream, const VYXRTPAncPayloadHeader& header);

#endif
