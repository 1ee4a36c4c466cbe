/*
 * Converts the five leading words of an RTP ancillary data packet between host-value fields and
 * wire-order words. The vector and buffer methods loop over the word indexes and leave the layout
 * to one encoder, GetPacketHeaderULWordForIndex, and one decoder,
 * SetFromPacketHeaderULWordAtIndex, which must stay in step. The 32-bit sequence number is split
 * between words 0 and 3, so a complete value needs both. The setters return the object, which lets
 * calls be chained.
 */
#include "vyxanc/src/rtpancpayloadheader.h"

#include <cstring>
#include <ostream>

#include "vyxanc/src/ancdebug.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

using vyxanc::Hex;

namespace {

const uint32_t kHeaderWords = 5;
const uint32_t kHeaderBytes = kHeaderWords * 4;

}  // namespace

// Starting at version 2 with a field signal of 0 makes a new header valid and not null before any
// setter is called.
VYXRTPAncPayloadHeader::VYXRTPAncPayloadHeader()
    : fVersion(2), fPadding(false), fExtension(false), fMarker(false), fCSRCCount(0), fPayloadType(0),
      fSequenceNumber(0), fTimeStamp(0), fSyncSourceID(0), fPayloadLength(0), fAncCount(0), fFieldSignal(0)
{
}

VYXRTPAncPayloadHeader::~VYXRTPAncPayloadHeader() = default;

bool VYXRTPAncPayloadHeader::IsNULL() const
{
    return !fVersion && !fPadding && !fExtension && !fMarker && !fCSRCCount && !fPayloadType && !fSequenceNumber &&
           !fTimeStamp && !fSyncSourceID && !fPayloadLength && !fAncCount && !fFieldSignal;
}

bool VYXRTPAncPayloadHeader::IsValid() const
{
    // There is no setter for the version alone, so another version can come only from decoding
    // word 0.
    return fVersion == 2 && !IsNULL() && IsValidFieldSignal();
}

bool VYXRTPAncPayloadHeader::operator==(const VYXRTPAncPayloadHeader& other) const
{
    // The sequence number is compared in all 32 bits, so 0x00010005 and 0x00020005 differ although
    // their RTP halves match.
    return fVersion == other.fVersion && fPadding == other.fPadding && fExtension == other.fExtension &&
           fMarker == other.fMarker && fCSRCCount == other.fCSRCCount && fPayloadType == other.fPayloadType &&
           fSequenceNumber == other.fSequenceNumber && fTimeStamp == other.fTimeStamp &&
           fSyncSourceID == other.fSyncSourceID && fPayloadLength == other.fPayloadLength &&
           fAncCount == other.fAncCount && fFieldSignal == other.fFieldSignal;
}

bool VYXRTPAncPayloadHeader::operator!=(const VYXRTPAncPayloadHeader& other) const
{
    return !(*this == other);
}

std::ostream& VYXRTPAncPayloadHeader::Print(std::ostream& stream) const
{
    // Indexed by the field signal, which GetFieldSignal masks to 0-3, so the lookup stays inside
    // the four entries.
    static const char* const kFieldTexts[] = {"p/noF", "BAD", "i/F1", "i/F2"};
    // Word 0 is turned back to host order for display, so the version bits appear in the leading
    // digit.
    stream << "0x" << Hex(vyxanc::WireToHost(GetPacketHeaderULWordForIndex(0)), 8) << ": V=" << unsigned(fVersion)
           << " P=" << (fPadding ? 1 : 0) << " X=" << (fExtension ? 1 : 0) << " CC=" << unsigned(fCSRCCount)
           << " M=" << (fMarker ? "EOF" : "0") << " PT=0x" << Hex(fPayloadType, 2) << " Seq#=0x"
           << Hex(fSequenceNumber, 8) << " TS=0x" << Hex(fTimeStamp, 8) << " SSRC=0x" << Hex(fSyncSourceID, 8)
           << " PayLen=" << fPayloadLength << " AncCnt=" << unsigned(fAncCount)
           << " F=" << kFieldTexts[GetFieldSignal()];
    if (!IsValid())
        stream << " (invalid)";
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const VYXRTPAncPayloadHeader& header)
{
    return header.Print(stream);
}

bool VYXRTPAncPayloadHeader::WriteToULWordVector(std::vector<uint32_t>& words, bool reset) const
{
    if (reset)
        words.clear();
    // Words beyond the fifth are kept when reset is false: a vector of seven keeps its last two.
    // This lets the header be written over space reserved at the front.
    if (words.size() < kHeaderWords)
        words.resize(kHeaderWords, 0);
    for (uint32_t i = 0; i < kHeaderWords; ++i)
        words[i] = GetPacketHeaderULWordForIndex(i);
    return true;
}

bool VYXRTPAncPayloadHeader::WriteToBuffer(QRX4ByteBuffer& buffer, uint32_t wordOffset) const
{
    // Multiplied in 64 bits, since a word offset of 0x40000000 would wrap to byte 0 in 32 bits and
    // pass the size test.
    const uint64_t byteOffset = uint64_t(wordOffset) * 4;
    if (byteOffset + kHeaderBytes > buffer.GetByteCount())
        return false;
    uint8_t* target = static_cast<uint8_t*>(buffer.GetHostPointer(uint32_t(byteOffset)));
    if (!target)
        return false;
    for (uint32_t i = 0; i < kHeaderWords; ++i) {
        const uint32_t word = GetPacketHeaderULWordForIndex(i);
        // Copied bytewise because the buffer address need not be aligned for a 32-bit store. The
        // word is already in wire form and must not be swapped again.
        std::memcpy(target + 4 * i, &word, 4);
    }
    return true;
}

bool VYXRTPAncPayloadHeader::ReadULWordVector(const std::vector<uint32_t>& words)
{
    // The size is tested before the first word is decoded, so a short vector cannot leave the
    // header half updated. Extra words are ignored.
    if (words.size() < kHeaderWords)
        return false;
    for (uint32_t i = 0; i < kHeaderWords; ++i)
        SetFromPacketHeaderULWordAtIndex(i, words[i]);
    return true;
}

bool VYXRTPAncPayloadHeader::ReadFromBuffer(const QRX4ByteBuffer& buffer)
{
    const uint8_t* source = static_cast<const uint8_t*>(buffer.GetHostPointer(0));
    if (!source || buffer.GetByteCount() < kHeaderBytes)
        return false;
    for (uint32_t i = 0; i < kHeaderWords; ++i) {
        uint32_t word = 0;
        // The bytes are copied in unchanged; the decoder does the conversion to host order.
        std::memcpy(&word, source + 4 * i, 4);
        SetFromPacketHeaderULWordAtIndex(i, word);
    }
    return true;
}

VYXRTPAncPayloadHeader& VYXRTPAncPayloadHeader::SetField1()
{
    fFieldSignal = 2;
    return *this;
}

VYXRTPAncPayloadHeader& VYXRTPAncPayloadHeader::SetField2()
{
    fFieldSignal = 3;
    return *this;
}

VYXRTPAncPayloadHeader& VYXRTPAncPayloadHeader::SetProgressive()
{
    fFieldSignal = 0;
    return *this;
}

VYXRTPAncPayloadHeader& VYXRTPAncPayloadHeader::SetPayloadType(uint8_t payloadType)
{
    // Seven bits are kept so that the value cannot reach the marker bit next to it in word 0: 0xE4
    // becomes 0x64.
    fPayloadType = payloadType & 0x7F;
    return *this;
}

VYXRTPAncPayloadHeader& VYXRTPAncPayloadHeader::SetPayloadLength(uint16_t length)
{
    fPayloadLength = length;
    return *this;
}

VYXRTPAncPayloadHeader& VYXRTPAncPayloadHeader::SetAncPacketCount(uint8_t count)
{
    fAncCount = count;
    return *this;
}

VYXRTPAncPayloadHeader& VYXRTPAncPayloadHeader::SetTimeStamp(uint32_t timeStamp)
{
    fTimeStamp = timeStamp;
    return *this;
}

VYXRTPAncPayloadHeader& VYXRTPAncPayloadHeader::SetSyncSourceID(uint32_t ssrc)
{
    fSyncSourceID = ssrc;
    return *this;
}

VYXRTPAncPayloadHeader& VYXRTPAncPayloadHeader::SetSequenceNumber(uint32_t sequenceNumber)
{
    // Takes the full 32-bit extended number; the encoder splits it into its two halves.
    fSequenceNumber = sequenceNumber;
    return *this;
}

VYXRTPAncPayloadHeader& VYXRTPAncPayloadHeader::SetCCBits(uint8_t csrcCount)
{
    fCSRCCount = csrcCount & 0x0F;
    return *this;
}

VYXRTPAncPayloadHeader& VYXRTPAncPayloadHeader::SetEndOfFieldOrFrame(bool marker)
{
    fMarker = marker;
    return *this;
}

VYXRTPAncPayloadHeader& VYXRTPAncPayloadHeader::SetFieldSignal(uint8_t fieldSignal)
{
    // The value 1 is stored as given, and it makes IsValid return false.
    fFieldSignal = fieldSignal & 3;
    return *this;
}

bool VYXRTPAncPayloadHeader::SetFromPacketHeaderULWordAtIndex(uint32_t index, uint32_t wireWord)
{
    const uint32_t h = vyxanc::WireToHost(wireWord);
    switch (index) {
    case 0:
        fVersion = uint8_t(h >> 30);
        fPadding = (h >> 29) & 1;
        fExtension = (h >> 28) & 1;
        fCSRCCount = (h >> 24) & 0x0F;
        fMarker = (h >> 23) & 1;
        fPayloadType = (h >> 16) & 0x7F;
        // Only the low half is replaced and the high half is left for word 3. As case 3 does the
        // reverse, the two words can be decoded in either order, but decoding just one leaves the
        // other half at its former value.
        fSequenceNumber = (fSequenceNumber & 0xFFFF0000) | (h & 0xFFFF);
        return true;
    case 1:
        fTimeStamp = h;
        return true;
    case 2:
        fSyncSourceID = h;
        return true;
    case 3:
        fSequenceNumber = (h & 0xFFFF0000) | (fSequenceNumber & 0xFFFF);
        fPayloadLength = uint16_t(h & 0xFFFF);
        return true;
    case 4:
        fAncCount = uint8_t(h >> 24);
        // Host word 0x03800000 gives a count of 3 and a signal of 2, which is field 1. The low 22
        // bits are ignored here and written as zero by the encoder.
        fFieldSignal = (h >> 22) & 3;
        return true;
    default:
        return false;
    }
}

uint32_t VYXRTPAncPayloadHeader::GetPacketHeaderULWordForIndex(uint32_t index) const
{
    uint32_t word = 0;
    // The status is dropped, so a zero result can mean either a bad index or a word that really is
    // zero, such as an unset time stamp. The two-argument form tells them apart.
    GetPacketHeaderULWordForIndex(index, word);
    return word;
}

bool VYXRTPAncPayloadHeader::GetPacketHeaderULWordForIndex(uint32_t index, uint32_t& outWireWord) const
{
    uint32_t h = 0;
    switch (index) {
    case 0:
        // Version 2 with the marker set, payload type 0x64 and sequence number 5 gives the host
        // word 0x80E40005. The masks keep each field out of its neighbours' bits.
        h = uint32_t(fVersion) << 30 | uint32_t(fPadding) << 29 | uint32_t(fExtension) << 28 |
            uint32_t(fCSRCCount & 0x0F) << 24 | uint32_t(fMarker) << 23 | uint32_t(fPayloadType & 0x7F) << 16 |
            (fSequenceNumber & 0xFFFF);
        break;
    case 1: h = fTimeStamp; break;
    case 2: h = fSyncSourceID; break;
    // Carries the extended half of the sequence number in place, without a shift: 0x00012345 with
    // a payload length of 16 gives 0x00010010.
    case 3: h = (fSequenceNumber & 0xFFFF0000) | fPayloadLength; break;
    case 4: h = uint32_t(fAncCount) << 24 | uint32_t(fFieldSignal & 3) << 22; break;
    default:
        // The output is cleared on failure too, so the caller never reads a leftover value.
        outWireWord = 0;
        return false;
    }
    outWireWord = vyxanc::HostToWire(h);
    return true;
}
