#ifndef VYXANC_SRC_ANCILLARYDATA_H
#define VYXANC_SRC_ANCILLARYDATA_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "vyxbase/vyxstatus.h"

class QRX4ByteBuffer;

// The numeric values are stored and compared: they never change.
enum VYXAncDataLink : uint32_t {
    VYXAncDataLink_A = 0,
    VYXAncDataLink_B = 1,
    VYXAncDataLink_Unknown = 2,
};

enum VYXAncDataStream : uint32_t {
    VYXAncDataStream_1 = 0,
    VYXAncDataStream_2 = 1,
    VYXAncDataStream_3 = 2,
    VYXAncDataStream_4 = 3,
    VYXAncDataStream_Unknown = 4,
};

enum VYXAncDataChannel : uint32_t {
    VYXAncDataChannel_C = 0,
    VYXAncDataChannel_Y = 1,
    VYXAncDataChannel_Unknown = 2,
};

enum VYXAncDataCoding : uint32_t {
    VYXAncDataCoding_Digital = 0,
    VYXAncDataCoding_Raw = 1,
    VYXAncDataCoding_Unknown = 2,
};

enum VYXAncBufferFormat : uint32_t {
    VYXAncBufferFormat_Unknown = 0,
    VYXAncBufferFormat_FBVANC = 1,  // VANC lines of a frame buffer
    VYXAncBufferFormat_SDI = 2,     // the card's byte-packet (GUMP) buffers
    VYXAncBufferFormat_RTP = 3,     // RFC 8331
    VYXAncBufferFormat_HDMI = 4,    // HDMI auxiliary packets
};

// Not stored: derived from the horizontal offset.
enum VYXAncDataSpace : uint32_t {
    VYXAncDataSpace_VANC = 0,
    VYXAncDataSpace_HANC = 1,
    VYXAncDataSpace_Unknown = 2,
};

// 1, 7, 8, 11, 12 and 13 are reserved codes without a packet class.
enum VYXAncDataType : uint32_t {
    VYXAncDataType_Unknown = 0,
    VYXAncDataType_Timecode_ATC = 2,
    VYXAncDataType_Timecode_VITC = 3,
    VYXAncDataType_Cea708 = 4,
    VYXAncDataType_Cea608_Vanc = 5,
    VYXAncDataType_Cea608_Line21 = 6,
    VYXAncDataType_FrameStatusInfo524D = 9,
    VYXAncDataType_FrameStatusInfo5251 = 10,
    VYXAncDataType_HDMI_Aux = 14,
};

// Special line numbers and horizontal offsets of a location.
const uint16_t VYXAncLine_Unknown = 0;
const uint16_t VYXAncLine_Overflow = 0x7FD;
const uint16_t VYXAncLine_AnyVanc = 0x7FE;
const uint16_t VYXAncLine_Unspecified = 0x7FF;
const uint16_t VYXAncHOffset_Unknown = 0;
const uint16_t VYXAncHOffset_Overflow = 0xFFC;
const uint16_t VYXAncHOffset_AnyVanc = 0xFFD;
const uint16_t VYXAncHOffset_AnyHanc = 0xFFE;
const uint16_t VYXAncHOffset_Unspecified = 0xFFF;

// Short form with compact, long form without. The texts live for the whole
// process; values outside the tables give "?" (link) or an empty text.
const std::string& VYXAncDataLinkToString(VYXAncDataLink value, bool compact = true);
const std::string& VYXAncDataStreamToString(VYXAncDataStream value, bool compact = true);
const std::string& VYXAncDataChannelToString(VYXAncDataChannel value, bool compact = true);
const std::string& VYXAncDataCodingToString(VYXAncDataCoding value, bool compact = true);
const std::string& VYXAncBufferFormatToString(VYXAncBufferFormat value, bool compact = true);

// DID first.
typedef std::pair<uint8_t, uint8_t> VYXAncDIDSIDPair;

// Where a packet sits in the picture. A location built without values is
// link unknown, stream 1, channel unknown, line 0, offset 0.
class VYXAncDataLoc {
public:
    VYXAncDataLoc(VYXAncDataLink link = VYXAncDataLink_Unknown, VYXAncDataStream stream = VYXAncDataStream_1,
                  VYXAncDataChannel channel = VYXAncDataChannel_Unknown, uint16_t lineNumber = 0,
                  uint16_t horizOffset = 0);

    // 0 when equal, -1 otherwise. An offset of 0 on either side matches any.
    virtual VYXStatus Compare(const VYXAncDataLoc& other) const;
    // The differing fields as ", "-separated pieces; empty when equal.
    virtual std::string CompareWithInfo(const VYXAncDataLoc& other) const;

    // "A|DS1|Y|L9|VANC" in compact form.
    std::ostream& Print(std::ostream& stream, bool compact = true) const;
    // Ascending keys order by line, then space (VANC, HANC, the rest), then
    // offset, channel, stream and link.
    uint64_t GetSortKey() const;

    VYXAncDataLink fLink;
    VYXAncDataStream fStream;
    VYXAncDataChannel fChannel;
    uint16_t fLineNumber;
    uint16_t fHorizOffset;  // low 12 bits used
};

std::ostream& operator<<(std::ostream& stream, const VYXAncDataLoc& location);

// One SMPTE 291 ancillary packet, whatever carried it. The typed packets
// derive from it; a packet list holds them all through this interface. A
// packet has no lock: one thread at a time. No member throws.
class VYXAncillaryData {
public:
    VYXAncillaryData();
    // Defaults, then assignment from the packet when it is not null.
    explicit VYXAncillaryData(const VYXAncillaryData* packet);
    VYXAncillaryData(const VYXAncillaryData& other);
    VYXAncillaryData& operator=(const VYXAncillaryData& other);
    virtual ~VYXAncillaryData();

    virtual void Clear();
    // A new object of the same class; the caller owns it (null when memory ran out).
    virtual VYXAncillaryData* Clone() const;

    virtual uint8_t GetDID() const { return fDID; }
    virtual uint8_t GetSID() const { return fSID; }
    virtual uint32_t GetDC() const { return uint32_t(fPayload.size()); }
    virtual VYXAncDIDSIDPair GetDIDSIDPair() const { return VYXAncDIDSIDPair(fDID, fSID); }
    virtual uint16_t GetDIDSID() const { return uint16_t(fDID * 256 + fSID); }
    virtual uint32_t GetPayloadByteCount() const { return uint32_t(fPayload.size()); }
    virtual VYXAncDataType GetAncDataType() const { return fType; }
    virtual uint32_t GetFrameID() const { return fFrameID; }
    virtual VYXAncDataLoc& GetDataLocation() { return fLocation; }
    virtual const VYXAncDataLoc& GetDataLocation() const { return fLocation; }
    virtual VYXAncDataCoding GetDataCoding() const { return fCoding; }
    virtual VYXAncBufferFormat GetBufferFormat() const { return fBufferFormat; }
    virtual uint8_t GetChecksum() const { return fChecksum; }
    virtual VYXAncDataLink GetLocationVideoLink() const { return fLocation.fLink; }
    virtual VYXAncDataStream GetLocationDataStream() const { return fLocation.fStream; }
    virtual VYXAncDataChannel GetLocationDataChannel() const { return fLocation.fChannel; }
    virtual VYXAncDataSpace GetLocationVideoSpace() const;
    virtual uint16_t GetLocationLineNumber() const { return fLocation.fLineNumber; }
    virtual uint16_t GetLocationHorizOffset() const { return fLocation.fHorizOffset & 0x0FFF; }
    // The stream when 0 to 3, else the link when 0 or 1, else 0.
    virtual uint32_t GetStreamOrLink() const;
    virtual uint64_t& GetOpaqueValue() { return fOpaqueValue; }
    virtual const uint64_t& GetOpaqueValue() const { return fOpaqueValue; }
    virtual uint8_t GetAuxType() const { return fAuxType; }
    virtual uint8_t GetAuxHB1() const { return fAuxHB1; }
    virtual uint8_t GetAuxHB2() const { return fAuxHB2; }
    virtual bool HasValidLinkAndStream() const;
    virtual bool IsEmpty() const { return fPayload.empty(); }
    virtual bool IsLumaChannel() const { return fLocation.fChannel == VYXAncDataChannel_Y; }
    virtual bool IsChromaChannel() const { return fLocation.fChannel == VYXAncDataChannel_C; }
    virtual bool IsVanc() const { return GetLocationHorizOffset() == VYXAncHOffset_AnyVanc; }
    virtual bool IsHanc() const { return GetLocationHorizOffset() == VYXAncHOffset_AnyHanc; }
    virtual bool IsDigital() const { return fCoding == VYXAncDataCoding_Digital; }
    virtual bool IsRaw() const { return fCoding == VYXAncDataCoding_Raw; }
    virtual bool IsBufferFormatFBVANC() const { return fBufferFormat == VYXAncBufferFormat_FBVANC; }
    virtual bool IsBufferFormatSDI() const { return fBufferFormat == VYXAncBufferFormat_SDI; }
    virtual bool IsBufferFormatRTP() const { return fBufferFormat == VYXAncBufferFormat_RTP; }
    virtual bool IsBufferFormatHDMI() const { return fBufferFormat == VYXAncBufferFormat_HDMI; }
    virtual bool IsHDMIInfoFrame() const { return false; }

    // Sum of DC's low byte, SID, DID and the payload, modulo 256.
    virtual uint8_t Calculate8BitChecksum() const;
    // The ST 291 checksum word: parity-extended words summed, 9 bits kept,
    // bit 9 the inverse of bit 8.
    virtual uint16_t Calculate9BitChecksum() const;
    virtual bool ChecksumOK() const { return fChecksum == Calculate8BitChecksum(); }
    virtual bool operator==(const VYXAncillaryData& other) const;
    virtual bool operator!=(const VYXAncillaryData& other) const;
    // VYX_STATUS_SUCCESS when equal, VYX_STATUS_FAIL otherwise. Type, format,
    // frame ID, valid flag, opaque value and aux bytes take no part.
    virtual VYXStatus Compare(const VYXAncillaryData& other, bool ignoreLocation = false,
                              bool ignoreChecksum = false) const;

    virtual VYXStatus SetDID(uint8_t did);
    virtual VYXStatus SetSID(uint8_t sid);
    virtual VYXStatus SetDIDSIDPair(const VYXAncDIDSIDPair& pair);
    // The byte is stored either way; with validate a mismatch against the
    // 8-bit checksum gives VYX_STATUS_FAIL.
    virtual VYXStatus SetChecksum(uint8_t checksum, bool validate = false);
    // Through the five setters (link, stream, channel, offset, line), stopping
    // at the first failure, whose status it returns.
    virtual VYXStatus SetDataLocation(const VYXAncDataLoc& location);
    // Out-of-range values: VYX_STATUS_RANGE, the old value kept.
    virtual VYXStatus SetLocationVideoLink(VYXAncDataLink link);
    virtual VYXStatus SetLocationDataStream(VYXAncDataStream stream);
    virtual VYXStatus SetLocationDataChannel(VYXAncDataChannel channel);
    virtual VYXStatus SetLocationLineNumber(uint16_t lineNumber);
    virtual VYXStatus SetLocationHorizOffset(uint16_t horizOffset);
    virtual VYXStatus SetDataCoding(VYXAncDataCoding coding);
    virtual VYXAncillaryData& SetFrameID(uint32_t frameID);
    virtual VYXAncillaryData& SetBufferFormat(VYXAncBufferFormat format);

    // 0 at or past the end.
    virtual uint8_t GetPayloadByteAtIndex(uint32_t index) const;
    // Appends one word per payload byte, with the ST 291 parity bits when
    // asked. On exhausted memory the vector is cut back and VYX_STATUS_MEMORY returned.
    virtual VYXStatus GetPayloadWords(std::vector<uint16_t>& words, bool addParity = true) const;
    // Copies the first count payload bytes; VYX_STATUS_RANGE when count > DC.
    virtual VYXStatus CopyPayloadData(uint8_t* buffer, uint32_t count) const;
    // Null for an empty payload; valid until the payload changes.
    virtual const uint8_t* GetPayloadData() const;
    virtual VYXStatus SetPayloadByteAtIndex(uint8_t value, uint32_t index);
    // Null bytes or count 0: VYX_STATUS_NULL, payload unchanged.
    virtual VYXStatus SetPayloadData(const uint8_t* bytes, uint32_t count);
    virtual VYXStatus AppendPayloadData(const uint8_t* bytes, uint32_t count);
    virtual VYXStatus AppendPayloadFrom(const VYXAncillaryData* packet);
    // The other's payload as it was when the call began (itself: doubled).
    virtual VYXStatus AppendPayload(const VYXAncillaryData& other);
    // One packet in 10-bit words: three flag words, DID, SID, DC, user data,
    // checksum (low 8 bits of each used); words after the checksum ignored.
    virtual VYXStatus SetFromUWords(const uint16_t* words, uint32_t wordCount, const VYXAncDataLoc& location);
    // Typed packets decode their payload; the base clears the valid flag.
    virtual VYXStatus ParsePayloadData();
    virtual bool GetPayloadValid() const { return fPayloadValid; }
    // Typed packets encode their fields; the base does nothing. Every writer
    // calls it first.
    virtual VYXStatus GeneratePayloadData();

    // RFC 8331: reads the packet whose packet header word is at index and
    // leaves index on the word after it. Vector elements hold wire bytes.
    virtual VYXStatus InitWithReceivedData(const std::vector<uint32_t>& words, uint16_t& index,
                                           bool ignoreChecksumErrors = false);
    // VYX_STATUS_NULL for an empty vector, else one GUMP packet.
    virtual VYXStatus InitWithReceivedByteVector(const std::vector<uint8_t>& bytes, const VYXAncDataLoc& defaultLoc);
    // One GUMP packet. consumed: 0 means no packet here (stop), the size means
    // the rest of the buffer is unusable.
    virtual VYXStatus InitWithReceivedData(const uint8_t* bytes, uint32_t byteCount, const VYXAncDataLoc& defaultLoc,
                                           uint32_t& consumed);
    // One 32-byte HDMI auxiliary packet; consumed as for the GUMP reader.
    virtual VYXStatus InitAuxWithReceivedData(const uint8_t* bytes, uint32_t byteCount, uint32_t& consumed);
    // GUMP bytes needed to write this packet.
    virtual VYXStatus GetRawPacketSize(uint32_t& size) const;
    // RFC 8331 words appended in wire form; a raw packet appends nothing.
    virtual VYXStatus GenerateTransmitData(std::vector<uint32_t>& words);
    // 10-bit words appended, one per element.
    virtual VYXStatus GenerateTransmitData(std::vector<uint16_t>& words);
    // GUMP bytes; nothing is written unless the whole packet fits.
    virtual VYXStatus GenerateTransmitData(uint8_t* buffer, uint32_t bufferSize, uint32_t& written);

    virtual std::ostream& Print(std::ostream& stream, bool detailed = false) const;
    virtual std::ostream& DumpPayload(std::ostream& stream) const;
    // One line per difference; empty when equal.
    virtual std::string CompareWithInfo(const VYXAncillaryData& other, bool ignoreLocation = false,
                                        bool ignoreChecksum = false) const;
    virtual std::string GetTypeDescription() const;
    // One-line summary, with up to maxBytes payload bytes in hex.
    virtual std::string AsString(uint16_t maxBytes = 0) const;
    virtual uint8_t GetGUMPFlagsByte() const;
    virtual uint8_t GetGUMPLineByte() const { return uint8_t(GetLocationLineNumber() & 0x7F); }

    // Registry-style name of a DID/SID pair, else of the DID's group, else "".
    static std::string DIDSIDToString(uint8_t did, uint8_t sid);
    // Name of an HDMI auxiliary packet type; "" for an unrecognised type.
    static std::string AuxPacketTypeToString(uint8_t auxType);
    // The buffer starts with a valid RFC 8331 payload header.
    static bool IsRTPAncBuffer(const QRX4ByteBuffer& buffer);

protected:
    // The payload becomes count zero bytes; empty and VYX_STATUS_MEMORY on failure.
    VYXStatus AllocDataMemory(uint32_t count);

    uint8_t fDID;
    uint8_t fSID;
    uint8_t fChecksum;
    VYXAncDataLoc fLocation;
    VYXAncDataCoding fCoding;
    std::vector<uint8_t> fPayload;
    bool fPayloadValid;
    VYXAncDataType fType;
    VYXAncBufferFormat fBufferFormat;
    uint32_t fFrameID;
    uint64_t fOpaqueValue;
    uint8_t fAuxType;
    uint8_t fAuxHB1;
    uint8_t fAuxHB2;

private:
    static bool IsKnownAuxPacketType(uint8_t auxType);
    // SetDataLocation, naming the setter that refused.
    VYXStatus SetLocationFields(const VYXAncDataLoc& location, const char*& failedSetter);
};

#endif
