/*
 * Converts time code digits and their binary groups to a line of luma samples and back. Generating
 * packs each digit and group into a byte, and LineWriter draws nine groups of sync bits and data
 * as ramps and flat levels while keeping a CRC over the bits. Parsing goes through DecodeLine,
 * which slices the samples at a threshold, finds the sync edge of each group anew and takes the
 * type from what the CRC leaves over. Both directions must keep the same bit order and the same
 * CRC steps, sync bits included, or a generated line would not decode.
 */
#include "vyxanc/src/ancillarydata_timecode_vitc.h"

#include <new>
#include <ostream>

namespace {

const uint32_t kLineSamples = 720;
const uint16_t kField1Line = 14;
const uint16_t kField2Line = 277;
const uint8_t kLow = 16;
const uint8_t kHigh = 192;
// A received sample above this reads as a 1.
const uint8_t kThreshold = 102;
// With 26 low samples, 9 groups of 75 and the closing 4, a line takes 26 + 675 + 4 = 705 samples.
const uint32_t kLeadIn = 26;
const uint32_t kGroups = 9;

// Ramps across a bit boundary: 4 samples on a whole sample, 3 on a half one
// (each including the first sample at the new level). [from][to]
const uint8_t kWholeRamp[2][2][4] = {{{16, 16, 16, 16}, {42, 104, 166, 192}},
                                     {{166, 104, 42, 16}, {192, 192, 192, 192}}};
// A bit lasts 7.5 samples, so every second boundary falls between two samples and needs ramp
// values of its own. A falling edge gives 148, which still reads as a 1, then 60, which reads as a
// 0.
const uint8_t kHalfRamp[2][2][3] = {{{16, 16, 16}, {60, 148, 192}}, {{148, 60, 16}, {192, 192, 192}}};

uint8_t Rotl1(uint8_t r)
{
    return uint8_t((r << 1) | (r >> 7));
}

// Writes the line sample by sample and keeps the CRC register.
class LineWriter {
public:
    // The pointer comes without a size: the buffer must hold the whole line and must not be
    // reallocated while the writer is in use.
    explicit LineWriter(uint8_t* samples) : fSamples(samples), fAt(0), fLast(false), fCRC(0) {}

    void Level(uint32_t count, bool bit)
    {
        for (uint32_t i = 0; i < count; ++i)
            fSamples[fAt++] = bit ? kHigh : kLow;
    }
    void Samples(const uint8_t* samples, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            fSamples[fAt++] = samples[i];
    }
    // The two sync bits: 15 samples.
    void Sync()
    {
        // The first sync bit is a 1, so after a 1 there is no edge to draw. Otherwise the ramp
        // gives 42, 104 and 166, and the flat part that follows supplies its fourth value, 192.
        if (fLast) {
            const uint8_t stay[3] = {kHigh, kHigh, kHigh};
            Samples(stay, 3);
        } else {
            Samples(kWholeRamp[0][1], 3);
        }
        Level(5, true);
        Samples(kHalfRamp[1][0], 2);
        Level(5, false);
        Crc(true);
        Crc(false);
        fLast = false;
    }
    // A bit pair (b, c): 15 samples.
    void Pair(bool b, bool c, bool withCRC)
    {
        // fLast joins the pair to the bit before it, so the edge starts from the level the line is
        // really at.
        Samples(kWholeRamp[fLast][b], 4);
        Level(4, b);
        Samples(kHalfRamp[b][c], 3);
        Level(4, c);
        if (withCRC) {
            Crc(b);
            Crc(c);
        }
        fLast = c;
    }
    void DataByte(uint8_t byte)
    {
        for (int i = 0; i < 8; i += 2)
            Pair((byte >> i) & 1, (byte >> (i + 1)) & 1, true);
    }
    // The CRC goes most significant bit first and is not run through itself.
    void CrcByte(uint8_t byte)
    {
        // The receiver takes bit 7 in first, and its seven further rotations bring it back to
        // position 7, so each CRC bit meets its own register bit.
        for (int i = 7; i > 0; i -= 2)
            Pair((byte >> i) & 1, (byte >> (i - 1)) & 1, false);
    }
    void End()
    {
        Samples(kWholeRamp[fLast][0], 3);
        Level(1, false);
    }
    uint8_t CRC() const { return fCRC; }
    uint32_t Position() const { return fAt; }

private:
    void Crc(bool bit) { fCRC = uint8_t(Rotl1(fCRC) ^ (bit ? 1 : 0)); }

    uint8_t* fSamples;
    uint32_t fAt;
    bool fLast;
    uint8_t fCRC;
};

}  // namespace

VYXAncillaryData_Timecode_VITC::VYXAncillaryData_Timecode_VITC() : VYXAncillaryData_Timecode()
{
    Init();
}

VYXAncillaryData_Timecode_VITC::VYXAncillaryData_Timecode_VITC(const VYXAncillaryData_Timecode_VITC& other)
    : VYXAncillaryData_Timecode()
{
    Init();
    *this = other;
}

VYXAncillaryData_Timecode_VITC::VYXAncillaryData_Timecode_VITC(const VYXAncillaryData* packet)
    : VYXAncillaryData_Timecode(packet)
{
    Init();
}

VYXAncillaryData_Timecode_VITC::~VYXAncillaryData_Timecode_VITC() = default;

void VYXAncillaryData_Timecode_VITC::Init()
{
    fType = VYXAncDataType_Timecode_VITC;
    fCoding = VYXAncDataCoding_Raw;
    fDID = 0;
    fSID = 0;
    fVITCType = kVITCType_None;
    SetLocationLineNumber(kField1Line);
}

VYXAncillaryData_Timecode_VITC& VYXAncillaryData_Timecode_VITC::operator=(const VYXAncillaryData_Timecode_VITC& other)
{
    if (this != &other) {
        VYXAncillaryData_Timecode::operator=(other);
        fVITCType = other.fVITCType;
    }
    return *this;
}

void VYXAncillaryData_Timecode_VITC::Clear()
{
    VYXAncillaryData_Timecode::Clear();
    // Runs after the base class has cleared its fields, so that the fixed values set here are the
    // ones that stay.
    Init();
}

VYXAncillaryData* VYXAncillaryData_Timecode_VITC::Clone() const
{
    return new (std::nothrow) VYXAncillaryData_Timecode_VITC(*this);
}

VYXStatus VYXAncillaryData_Timecode_VITC::SetVITCType(uint32_t type)
{
    if (type < kVITCType_Timecode || type > kVITCType_ProdData)
        return VYX_STATUS_RANGE;
    fVITCType = type;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode_VITC::GeneratePayloadData()
{
    fDID = 0;
    fSID = 0;
    const VYXStatus status = AllocDataMemory(kLineSamples);
    if (status < 0)
        return status;
    // 705 samples are written; AllocDataMemory left the rest 0.
    LineWriter line(fPayload.data());
    line.Level(kLeadIn, false);
    for (uint32_t k = 0; k < 8; ++k) {
        line.Sync();
        // Bits go out lowest first, so the digit precedes its binary group. Digit 5 with group 0xA
        // makes the byte 0xA5.
        line.DataByte(uint8_t((fTimeDigits[k] & 0x0F) | (fBinaryGroups[k] << 4)));
    }
    line.Sync();
    // Read after the ninth Sync, because those two bits belong to the sum. Sent unchanged, the CRC
    // leaves residue 0x00; inverted it leaves 0xFF, and with its low four bits flipped 0x0F.
    uint8_t crc = line.CRC();
    if (fVITCType == kVITCType_FilmData)
        crc = uint8_t(~crc);
    else if (fVITCType == kVITCType_ProdData)
        crc = uint8_t(crc ^ 0x0F);
    line.CrcByte(crc);
    line.End();
    for (uint32_t i = line.Position(); i < kLineSamples; ++i)
        fPayload[i] = kLow;
    fChecksum = Calculate8BitChecksum();
    return VYX_STATUS_SUCCESS;
}

bool VYXAncillaryData_Timecode_VITC::DecodeLine(uint8_t (&bytes)[8])
{
    const std::vector<uint8_t>& line = fPayload;
    // Every read goes through here: a position past the line ends the search.
    bool inside = true;
    auto one = [&line, &inside](uint32_t i) {
        if (i >= line.size()) {
            inside = false;
            return false;
        }
        return line[i] > kThreshold;
    };
    if (one(10))
        return false;
    // The first sync bit must rise within samples 11 to 29 and hold for four samples. A generated
    // line has 42 at sample 26 and 104 at 27, so start becomes 27.
    uint32_t start = 11;
    while (start <= 29 && !one(start))
        ++start;
    if (start > 29 || !one(start + 1) || !one(start + 2) || !one(start + 3) || !inside)
        return false;
    // Distances from the falling sync edge to a sample in the flat part of each data bit. With the
    // edge at 35, the first bit is read at 46, inside its level from 45 to 48.
    static const uint32_t kBitAt[8] = {11, 18, 26, 33, 41, 48, 56, 63};
    uint32_t p = start + 3;
    uint8_t crc = 0;
    for (uint32_t group = 0; group < kGroups; ++group) {
        // Looks for the fall from sync bit 1 to sync bit 0, at most 7 samples on. Each group is
        // timed from its own edge, so small errors in the sample rate do not add up.
        uint32_t e = p + 1;
        while (e <= p + 7 && one(e))
            ++e;
        if (e > p + 7 || !inside)
            return false;
        crc = uint8_t(Rotl1(crc) ^ 1);
        crc = Rotl1(crc);
        uint8_t byte = 0;
        for (uint32_t bit = 0; bit < 8; ++bit) {
            const bool b = one(e + kBitAt[bit]);
            crc = uint8_t(Rotl1(crc) ^ (b ? 1 : 0));
            if (b)
                byte = uint8_t(byte | (1u << bit));
        }
        // Late edges can put groups 78 samples apart instead of 75, so the last reads may pass the
        // end of a 720-sample line.
        if (!inside)
            return false;
        if (group < 8)
            bytes[group] = byte;
        // Lands in the high part of the next sync pair: an edge at 35 gives 106, and the next edge
        // is due at 110.
        p = e + 71;
    }
    // Eight rotations bring the 8-bit register back to where it was, so the received CRC cancels
    // the computed one and leaves the pattern the sender mixed in.
    switch (crc) {
    case 0x00: fVITCType = kVITCType_Timecode; return true;
    case 0xFF: fVITCType = kVITCType_FilmData; return true;
    case 0x0F: fVITCType = kVITCType_ProdData; return true;
    default: fVITCType = kVITCType_None; return false;
    }
}

VYXStatus VYXAncillaryData_Timecode_VITC::ParsePayloadData()
{
    if (GetDC() < kLineSamples) {
        Init();
        fPayloadValid = false;
        return VYX_STATUS_FAIL;
    }
    uint8_t bytes[8] = {};
    fPayloadValid = DecodeLine(bytes);
    if (fPayloadValid)
        for (uint8_t k = 0; k < 8; ++k) {
            // Undoes the packing in GeneratePayloadData: the low four bits are the digit, the high
            // four the binary group.
            SetTimeHexValue(k, bytes[k] & 0x0F, 0x0F);
            fBinaryGroups[k] = bytes[k] >> 4;
        }
    return VYX_STATUS_SUCCESS;
}

std::ostream& VYXAncillaryData_Timecode_VITC::Print(std::ostream& stream, bool detailed) const
{
    VYXAncillaryData_Timecode::Print(stream, detailed);
    stream << "\nVITC Type: ";
    switch (fVITCType) {
    case kVITCType_Timecode: return stream << "timecode (CRC=0x00)";
    case kVITCType_FilmData: return stream << "RP-201 Film Data (CRC=0xFF)";
    case kVITCType_ProdData: return stream << "RP-201 Prod Data (CRC=0x0F)";
    default: return stream << "??";
    }
}

VYXAncDataType VYXAncillaryData_Timecode_VITC::RecognizeThisAncillaryData(const VYXAncillaryData& packet)
{
    if (packet.IsRaw() &&
        (packet.GetLocationLineNumber() == kField1Line || packet.GetLocationLineNumber() == kField2Line))
        return VYXAncDataType_Timecode_VITC;
    return VYXAncDataType_Unknown;
}
