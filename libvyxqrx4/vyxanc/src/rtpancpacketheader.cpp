/*
 * Packs and unpacks the one 32-bit word that precedes an ancillary packet in an RTP payload. The
 * fields are held as host values, set one by one, from a data location or from a wire word, and
 * byte order changes only inside GetULWord and SetFromULWord. The vector methods and Print go
 * through those two, so the bit layout is defined in just that pair, and a change to one must be
 * matched in the other.
 */
#include "vyxanc/src/rtpancpacketheader.h"

#include <ostream>

#include "vyxanc/src/ancdebug.h"

using vyxanc::Hex;

VYXRTPAncPacketHeader::VYXRTPAncPacketHeader()
    : fCChannel(false), fDataStreamFlag(false), fLineNumber(0), fHorizOffset(0), fStreamNumber(0)
{
}

VYXRTPAncPacketHeader::~VYXRTPAncPacketHeader() = default;

uint32_t VYXRTPAncPacketHeader::GetULWord() const
{
    uint32_t h = uint32_t(fCChannel) << 31 | uint32_t(fLineNumber & 0x7FF) << 20 | uint32_t(fHorizOffset & 0xFFF) << 8;
    if (fDataStreamFlag)
        h |= 0x80 | (fStreamNumber & 0x7F);
    return vyxanc::HostToWire(h);
}

VYXAncDataLoc VYXRTPAncPacketHeader::AsDataLocation() const
{
    VYXAncDataLoc location(VYXAncDataLink_A, VYXAncDataStream_1, fCChannel ? VYXAncDataChannel_C : VYXAncDataChannel_Y,
                           fLineNumber, fHorizOffset & 0xFFF);
    if (fDataStreamFlag) {
        // With S clear the stored stream number is ignored and the defaults above stand.
        location.fStream = VYXAncDataStream(fStreamNumber);
        if (fStreamNumber == 1)
            location.fLink = VYXAncDataLink_B;
    }
    return location;
}

std::ostream& VYXRTPAncPacketHeader::Print(std::ostream& stream) const
{
    // The word as the host reads its wire bytes, last byte most significant.
    const uint32_t wire = GetULWord();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&wire);
    // Built from single bytes, so the text is the same on hosts of either byte order: wire bytes
    // 80 90 00 00 print as 0x00009080.
    const uint32_t shown = uint32_t(bytes[3]) << 24 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[1]) << 8 | bytes[0];
    return stream << "0x" << Hex(shown, 8) << ": C=" << (fCChannel ? "1" : "0") << " Line=" << fLineNumber
                  << " HOff=" << fHorizOffset << " S=" << (fDataStreamFlag ? "1" : "0")
                  << " Strm=" << unsigned(fStreamNumber);
}

std::ostream& operator<<(std::ostream& stream, const VYXRTPAncPacketHeader& header)
{
    return header.Print(stream);
}

VYXRTPAncPacketHeader& VYXRTPAncPacketHeader::SetCChannel()
{
    fCChannel = true;
    return *this;
}

VYXRTPAncPacketHeader& VYXRTPAncPacketHeader::SetYChannel()
{
    fCChannel = false;
    return *this;
}

VYXRTPAncPacketHeader& VYXRTPAncPacketHeader::SetLineNumber(uint16_t lineNumber)
{
    // Higher bits are dropped silently, so 2049 becomes 1.
    fLineNumber = lineNumber & 0x7FF;
    return *this;
}

VYXRTPAncPacketHeader& VYXRTPAncPacketHeader::SetHorizOffset(uint16_t horizOffset)
{
    fHorizOffset = horizOffset & 0xFFF;
    return *this;
}

VYXRTPAncPacketHeader& VYXRTPAncPacketHeader::SetStreamNumber(uint8_t streamNumber)
{
    fStreamNumber = streamNumber & 0x7F;
    return *this;
}

VYXRTPAncPacketHeader& VYXRTPAncPacketHeader::SetDataStreamFlag(bool set)
{
    fDataStreamFlag = set;
    return *this;
}

VYXRTPAncPacketHeader& VYXRTPAncPacketHeader::SetFromDataLocation(const VYXAncDataLoc& location)
{
    const bool linkKnown = location.fLink <= VYXAncDataLink_B;
    const bool streamKnown = location.fStream <= VYXAncDataStream_4;
    // Any channel other than C is treated as Y.
    fCChannel = location.fChannel == VYXAncDataChannel_C;
    fDataStreamFlag = linkKnown || streamKnown;
    // A known link takes precedence and the stream is then not recorded; the stream is used only
    // when the link is out of range. With neither known, S is clear and the number is 0.
    fStreamNumber = linkKnown ? uint8_t(location.fLink) : streamKnown ? uint8_t(location.fStream) : 0;
    // Kept whole here; the word carries the low 11 bits.
    fLineNumber = location.fLineNumber;
    fHorizOffset = location.fHorizOffset & 0xFFF;
    return *this;
}

VYXRTPAncPacketHeader& VYXRTPAncPacketHeader::operator=(const VYXAncDataLoc& location)
{
    return SetFromDataLocation(location);
}

bool VYXRTPAncPacketHeader::SetFromULWord(uint32_t wireWord)
{
    const uint32_t h = vyxanc::WireToHost(wireWord);
    fCChannel = (h >> 31) & 1;
    fLineNumber = (h >> 20) & 0x7FF;
    fHorizOffset = (h >> 8) & 0xFFF;
    fStreamNumber = h & 0x7F;
    fDataStreamFlag = (h >> 7) & 1;
    return true;
}

bool VYXRTPAncPacketHeader::ReadFromULWordVector(const std::vector<uint32_t>& words, uint32_t index)
{
    if (index >= words.size())
        return false;
    return SetFromULWord(words[index]);
}

bool VYXRTPAncPacketHeader::WriteToULWordVector(std::vector<uint32_t>& words, bool reset) const
{
    if (reset)
        words.clear();
    // Appends at the end, so without reset the word follows whatever the caller has already put in
    // the vector.
    words.push_back(GetULWord());
    return true;
}
