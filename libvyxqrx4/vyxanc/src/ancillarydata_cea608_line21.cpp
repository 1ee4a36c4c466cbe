/*
 * Turns two caption bytes into a 720-sample line-21 waveform and reads them back from one.
 * Generating has two stages: a fixed layout of blanking, clock and start bits is written first and
 * remembered through fEncodeBufferReady and fDataStart, then the data-bit samples are written over
 * it, so later calls can reuse the layout. Decoding uses neither field: it looks for the clock
 * edges in the samples and takes its later sampling points from the last one. The caption bytes
 * themselves are held by the base class.
 */
#include "vyxanc/src/ancillarydata_cea608_line21.h"

#include <new>

namespace {

const uint32_t kLineSamples = 720;
const uint32_t kStartOffset = 7;
const uint16_t kField1Line = 21;
const uint16_t kField2Line = 284;
const uint8_t kLow = 16;
const uint8_t kHigh = 126;
// Locating the clock and start bits: high from here; a data bit is 1 above it.
const uint8_t kThreshold = 71;
// Flat part of a data bit. With the 3-sample transition between bits the spacing is 27, the same
// as a clock cycle, which is why DecodeLine steps by 27.
const uint32_t kBitSamples = 24;
const uint32_t kClockCycles = 7;

// Samples 7 (74) to 20 (74) of a cycle reach kThreshold, so the decoder sees the rising edge
// between samples 6 and 7.
const uint8_t kClockCycle[27] = {16,  17,  22,  29,  38,  49, 61, 74, 86, 98, 108, 116, 122, 125,
                                 125, 122, 116, 108, 98, 86, 74, 61, 49, 38, 29,  22,  17};
const uint32_t kClockSamples = sizeof kClockCycle;
// [from][to]
const uint8_t kTransition[2][2][3] = {{{16, 16, 16}, {36, 71, 106}}, {{106, 71, 36}, {126, 126, 126}}};

}  // namespace

VYXAncillaryData_Cea608_Line21::VYXAncillaryData_Cea608_Line21() : VYXAncillaryData_Cea608()
{
    Init();
}

VYXAncillaryData_Cea608_Line21::VYXAncillaryData_Cea608_Line21(const VYXAncillaryData_Cea608_Line21& other)
    : VYXAncillaryData_Cea608()
{
    Init();
    *this = other;
}

VYXAncillaryData_Cea608_Line21::VYXAncillaryData_Cea608_Line21(const VYXAncillaryData* packet)
    : VYXAncillaryData_Cea608(packet)
{
    Init();
}

VYXAncillaryData_Cea608_Line21::~VYXAncillaryData_Cea608_Line21() = default;

void VYXAncillaryData_Cea608_Line21::Init()
{
    fType = VYXAncDataType_Cea608_Line21;
    fCoding = VYXAncDataCoding_Raw;
    fDID = 0;
    fSID = 0;
    fEncodeBufferReady = false;
    fDataStart = 0;
    if (GetLocationLineNumber() == 0)
        SetLocationLineNumber(kField1Line);
}

VYXAncillaryData_Cea608_Line21& VYXAncillaryData_Cea608_Line21::operator=(
    const VYXAncillaryData_Cea608_Line21& other)
{
    if (this != &other) {
        VYXAncillaryData_Cea608::operator=(other);
        fEncodeBufferReady = other.fEncodeBufferReady;
        fDataStart = other.fDataStart;
    }
    return *this;
}

void VYXAncillaryData_Cea608_Line21::Clear()
{
    VYXAncillaryData_Cea608::Clear();
    // Runs after the base Clear so that the type, coding and IDs set here stay. It also forgets
    // the layout, so the next GeneratePayloadData writes the whole line again.
    Init();
}

VYXAncillaryData* VYXAncillaryData_Cea608_Line21::Clone() const
{
    return new (std::nothrow) VYXAncillaryData_Cea608_Line21(*this);
}

void VYXAncillaryData_Cea608_Line21::Fill(uint64_t position, uint64_t count, uint8_t value)
{
    for (uint64_t i = position; i < position + count && i < fPayload.size(); ++i)
        fPayload[size_t(i)] = value;
}

void VYXAncillaryData_Cea608_Line21::Put(uint64_t position, const uint8_t* samples, uint32_t count)
{
    for (uint32_t i = 0; i < count && position + i < fPayload.size(); ++i)
        fPayload[size_t(position + i)] = samples[i];
}

VYXStatus VYXAncillaryData_Cea608_Line21::AllocEncodeBuffer()
{
    const VYXStatus status = AllocDataMemory(kLineSamples);
    if (status < 0)
        return status;
    const VYXStatus encoded = EncodeLine(kStartOffset, fDataStart);
    if (encoded >= 0)
        fEncodeBufferReady = true;
    return encoded;
}

VYXStatus VYXAncillaryData_Cea608_Line21::EncodeLine(uint32_t startOffset, uint32_t& dataStart)
{
    if (GetDC() < kLineSamples)
        return VYX_STATUS_FAIL;
    // With startOffset 7 the clock fills samples 14 to 202, blanking 203 to 247, the rise 248 to
    // 250 and the high start bit 251 to 276, which gives dataStart 277.
    const uint64_t s = startOffset;
    Fill(0, s + 7, kLow);
    for (uint32_t cycle = 0; cycle < kClockCycles; ++cycle)
        Put(s + 7 + uint64_t(cycle) * kClockSamples, kClockCycle, kClockSamples);
    Fill(s + 196, 45, kLow);
    Put(s + 241, kTransition[0][1], 3);
    Fill(s + 244, 26, kHigh);
    // The sizes are unsigned: without this test a large start offset would make the count wrap
    // round.
    if (s + 270 < fPayload.size())
        Fill(s + 270, fPayload.size() - (s + 270), kLow);
    dataStart = uint32_t(s + 270);
    return VYX_STATUS_SUCCESS;
}

uint32_t VYXAncillaryData_Cea608_Line21::EncodeTransition(uint32_t position, bool fromBit, bool toBit)
{
    Put(position, kTransition[fromBit][toBit], 3);
    return position + 3;
}

uint32_t VYXAncillaryData_Cea608_Line21::EncodeByte(uint32_t position, uint8_t byte)
{
    // Bit 0 goes first. A byte takes 8 * 24 + 7 * 3 = 213 samples; the transition after bit 7 is
    // left to the caller, because it depends on what follows.
    for (int bit = 0; bit < 8; ++bit) {
        const bool one = (byte >> bit) & 1;
        Fill(position, kBitSamples, one ? kHigh : kLow);
        position += kBitSamples;
        if (bit < 7)
            position = EncodeTransition(position, one, (byte >> (bit + 1)) & 1);
    }
    return position;
}

VYXStatus VYXAncillaryData_Cea608_Line21::EncodeCharacters(uint8_t byte1, uint8_t byte2, uint32_t dataStart)
{
    // The transition into the first bit replaces the start bit's last high sample.
    uint32_t position = EncodeTransition(dataStart - 1, true, byte1 & 1);
    position = EncodeByte(position, byte1);
    position = EncodeTransition(position, (byte1 >> 7) & 1, byte2 & 1);
    position = EncodeByte(position, byte2);
    // Returns to blanking after the last bit. With dataStart 277, byte1 fills samples 279 to 491,
    // byte2 495 to 707, and this transition ends at 710, inside the line.
    EncodeTransition(position, (byte2 >> 7) & 1, false);
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Cea608_Line21::DecodeLine(uint8_t& byte1, uint8_t& byte2, bool& found) const
{
    byte1 = 0xFF;
    byte2 = 0xFF;
    found = false;
    if (GetDC() < kLineSamples)
        return VYX_STATUS_FAIL;
    // Every index below stays under 720: the payload is at least that long.
    const std::vector<uint8_t>& line = fPayload;
    auto high = [&line](uint32_t i) { return line[i] >= kThreshold; };
    // Looks for the first rising edge, with e as the last low sample. A line from EncodeLine at
    // offset 7 gives e = 20.
    uint32_t e = 10;
    while (e <= 29 && !(!high(e) && high(e + 1)))
        ++e;
    if (e > 29)
        return VYX_STATUS_SUCCESS;
    // Each of the seven cycles must be high 7 samples after its edge and low 20 after it, near the
    // peak and the trough of kClockCycle.
    for (uint32_t j = 0; j < kClockCycles; ++j)
        if (!high(e + kClockSamples * j + 7) || high(e + kClockSamples * j + 20))
            return VYX_STATUS_SUCCESS;
    // Finds the seventh cycle's edge afresh, so that the data sampling points count from the
    // nearest clock edge. Six cycles of 27 put it at k = 162, in the middle of the search range.
    uint32_t k = 155;
    while (k <= 168 && !(!high(e + k) && high(e + k + 1)))
        ++k;
    const uint32_t r = e + k + 1;  // k is 169 when the last cycle's edge was not seen
    // From r = 183 these are samples 210 and 237, in the blanking, and 264, in the high start bit.
    if (high(r + 27) || high(r + 54) || !high(r + 81))
        return VYX_STATUS_SUCCESS;
    // Middle of the first data bit: 183 + 108 = 291, in a bit that fills 279 to 302. The second
    // byte starts 8 * 27 = 216 samples later. Even with e = 29 and k = 169 the last index read is
    // 712.
    const uint32_t d = r + 108;
    uint8_t b1 = 0, b2 = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        if (line[d + 27 * i] > kThreshold)
            b1 = uint8_t(b1 | (1u << i));
        if (line[d + 216 + 27 * i] > kThreshold)
            b2 = uint8_t(b2 | (1u << i));
    }
    byte1 = b1;
    byte2 = b2;
    found = true;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Cea608_Line21::ParsePayloadData()
{
    if (IsEmpty()) {
        Init();
        return VYX_STATUS_FAIL;
    }
    // Cleared before decoding, so a line that is too short or has no captions stays marked invalid
    // while the previous bytes are kept.
    fPayloadValid = false;
    uint8_t b1 = 0, b2 = 0;
    bool found = false;
    const VYXStatus status = DecodeLine(b1, b2, found);
    if (status < 0 || !found)
        return status;
    fChar1 = b1;
    fChar2 = b2;
    fPayloadValid = true;
    return status;
}

VYXStatus VYXAncillaryData_Cea608_Line21::GeneratePayloadData()
{
    fDID = 0;
    fSID = 0;
    // An existing layout can be reused because EncodeCharacters rewrites every data-bit sample.
    // fDataStart must not be 0, since writing starts at the sample before it.
    if (!fEncodeBufferReady || GetDC() != kLineSamples || fDataStart == 0) {
        const VYXStatus status = AllocEncodeBuffer();
        if (status < 0)
            return status;
    }
    EncodeCharacters(fChar1, fChar2, fDataStart);
    return VYX_STATUS_SUCCESS;
}

VYXAncDataType VYXAncillaryData_Cea608_Line21::RecognizeThisAncillaryData(const VYXAncillaryData& packet)
{
    // Judges by coding and line number alone; whether the samples hold captions is known only
    // after DecodeLine.
    if (packet.IsRaw() &&
        (packet.GetLocationLineNumber() == kField1Line || packet.GetLocationLineNumber() == kField2Line))
        return VYXAncDataType_Cea608_Line21;
    return VYXAncDataType_Unknown;
}
