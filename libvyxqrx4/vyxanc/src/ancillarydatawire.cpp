// The wire forms of one packet: RFC 8331 words, 10-bit SDI words, the card's
// GUMP byte packets and 32-byte HDMI auxiliary packets.
#include "vyxanc/src/ancillarydata.h"

#include <cstring>
#include <limits>
#include <new>
#include <ostream>

#include "vyxanc/src/ancdebug.h"
#include "vyxanc/src/ancparity.h"
#include "vyxanc/src/rtpancpacketheader.h"
#include "vyxanc/src/rtpancpayloadheader.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"
#include "vyxqrx4/src/vocab/qrx4printuwords.h"

using vyxanc::Hex;

namespace {

// The DC field has eight bits in the RTP words, the SDI words and the GUMP frames alike, so a
// longer payload is refused, cut or split, depending on the form.
const uint32_t kMaxDC = 255;
const uint32_t kGUMPFrameBytes = 7;  // start, flags, line, DID, SID, DC, checksum
const uint8_t kGUMPStart = 0xFF;
// Three header bytes come first, then either 28 body bytes or a checksum byte and up to 28 body
// bytes. In the second layout the body starts at offset 4 and can end exactly at byte 32.
const uint32_t kAuxPacketBytes = 32;
const uint32_t kAuxBodyBytes = 28;
const uint16_t kSummaryBytes = 32;
// The reader's word index is 16 bits wide: a longer vector would wrap it.
const size_t kMaxRTPWords = std::numeric_limits<uint16_t>::max();

// Sixteen 10-bit values fill five 32-bit words. Step k of a group takes value
// kValue[k], shifts it (left when positive, right when negative) and keeps
// kMask[k]; steps 3, 7, 11, 15 and 19 end a word.
const uint8_t kValue[20] = {0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12, 13, 14, 15};
// Value 3 is the first to straddle two words. Step 3 shifts it right by 8, which puts its top two
// bits at the end of one word, and step 4 shifts it left by 24, which puts its low eight bits at
// the top of the next. For 0x2AB that gives 0x2 and then 0xAB000000.
const int8_t kShift[20] = {22, 12, 2, -8, 24, 14, 4, -6, 26, 16, 6, -4, 28, 18, 8, -2, 30, 20, 10, 0};
// The four masks of one word share no bits and together cover all 32, so the writer can OR its
// steps together and the reader can pick each one out alone. They also keep a value wider than ten
// bits from spilling into its neighbour.
const uint32_t kMask[20] = {0xFFC00000, 0x3FF000,   0xFFC,   0x3,   0xFF000000, 0xFFC000, 0x3FF0,
                            0xF,        0xFC000000, 0x3FF0000, 0xFFC0, 0x3F,  0xF0000000, 0xFFC0000,
                            0x3FF00,    0xFF,       0xC0000000, 0x3FF00000, 0xFFC00, 0x3FF};
const uint32_t kStepsPerWord = 4;
const uint32_t kValuesPerGroup = 16;
const uint32_t kWordsPerGroup = 5;

// A negative shift marks the high part of a split value, which has to move right. Value 0x161 at
// step 0 becomes 0x161 << 22, or 0x58400000.
uint32_t Place(uint32_t value, int step)
{
    const int shift = kShift[step];
    return (shift >= 0 ? value << shift : value >> -shift) & kMask[step];
}

// Undoes Place by masking first and then shifting the other way, so a split value comes back as
// two parts with no common bits. With 0x2AB, step 3 returns 0x200 and step 4 returns 0x0AB, which
// the caller ORs together.
uint32_t Take(uint32_t word, int step)
{
    const int shift = kShift[step];
    const uint32_t bits = word & kMask[step];
    return shift >= 0 ? bits >> shift : bits << -shift;
}

// The byte forms' refusals of a missing buffer and of one too short for any packet, in the
// packet unit's log.
VYXStatus ReportNull(const char* method)
{
    ANC_REPORT(VYX_DebugUnit_VYXAncData, VYX_DebugSeverity_Error, method, "VYX_STATUS_NULL: NULL pointer");
    return VYX_STATUS_NULL;
}

// Like ReportNull it hands back the status it logs, so a reader can refuse its input in one return
// statement. Setting the consumed count is left to the caller.
VYXStatus ReportShort(const char* method, uint32_t byteCount, uint32_t least)
{
    ANC_REPORT(VYX_DebugUnit_VYXAncData, VYX_DebugSeverity_Error, method,
               "VYX_STATUS_RANGE: Buffer size " << byteCount << " smaller than " << least << " bytes");
    return VYX_STATUS_RANGE;
}

std::string PrintedUWords(const std::vector<uint16_t>& values)
{
    std::ostringstream text;
    QRX4PrintUWords(text, values);
    return text.str();
}

}  // namespace

// Appends one header word and then the packet's values, packed without gaps into 32-bit words.
// Words already in the vector stay, so repeated calls can collect several packets. A packet that
// is not digital adds nothing and still returns success, which shows only in the unchanged size.
// Each failure leaves the vector at its former length.
VYXStatus VYXAncillaryData::GenerateTransmitData(std::vector<uint32_t>& words)
{
    static const char* const kMethod = "VYXAncillaryData::GenerateTransmitData";
    const uint32_t unit = VYX_DebugUnit_Anc2110Xmit;
    // Comes before the first look at GetDC, so that the count, the values and the checksum are all
    // taken from the same state of the packet.
    GeneratePayloadData();
    const size_t original = words.size();
    if (!IsDigital()) {
        ANC_REPORT(unit, VYX_DebugSeverity_Warning, kMethod,
                   "Analog/raw packet skipped/ignored: " << AsString(kSummaryBytes));
        return VYX_STATUS_SUCCESS;
    }
    if (GetDC() > kMaxDC) {
        ANC_REPORT(unit, VYX_DebugSeverity_Error, kMethod, "Data count exceeds 255: " << AsString(kSummaryBytes));
        return VYX_STATUS_RANGE;
    }
    std::vector<uint16_t> values;
    VYXStatus status = VYX_STATUS_SUCCESS;
    try {
        // The four extra places are for DID, SID, DC and the checksum.
        values.reserve(GetDC() + 4);
        values.push_back(vyxanc::kParityWord[GetDID()]);
        values.push_back(vyxanc::kParityWord[GetSID()]);
        // The cast loses nothing, as counts above 255 have been turned away by now.
        values.push_back(vyxanc::kParityWord[uint8_t(GetDC())]);
    } catch (const std::bad_alloc&) {
        status = VYX_STATUS_MEMORY;
    }
    // The payload goes into the local vector first, so a failure here cannot leave half a packet
    // in the caller's words.
    if (status >= 0)
        status = GetPayloadWords(values, true);
    if (status < 0) {
        ANC_REPORT(unit, VYX_DebugSeverity_Error, kMethod, "GetPayloadData failed: " << AsString(kSummaryBytes));
        return status;
    }
    values.push_back(Calculate9BitChecksum());
    ANC_REPORT(unit, VYX_DebugSeverity_Debug, kMethod, "From " << PrintedUWords(values) << " " << AsString(kSummaryBytes));

    VYXRTPAncPacketHeader header;
    header.SetFromDataLocation(GetDataLocation());
    const uint32_t count = uint32_t(values.size());
    // Rounds the bit count up to whole words. A DC of 1 makes 5 values or 50 bits, and (50 + 31) /
    // 32 gives 2 words, whose last 14 bits are padding.
    const uint32_t dataWords = (10 * count + 31) / 32;
    try {
        // One place is for the header word. With all the room reserved up front, the pushes below
        // cannot run out of memory halfway through.
        words.reserve(original + 1 + dataWords);
        words.push_back(header.GetULWord());
        for (uint32_t w = 0; w < dataWords; ++w) {
            // Word 7, for instance, lies in group 1 and uses steps 8 to 11, so it draws on values
            // 22 to 25.
            const uint32_t group = w / kWordsPerGroup;
            const int firstStep = int((w % kWordsPerGroup) * kStepsPerWord);
            uint32_t word = 0;
            for (int k = firstStep; k < firstStep + int(kStepsPerWord); ++k) {
                const uint32_t v = group * kValuesPerGroup + kValue[k];
                // Slots past the last value get zero bits, which pads the final word.
                word |= Place(v < count ? values[v] : 0, k);
            }
            words.push_back(vyxanc::HostToWire(word));
        }
    } catch (const std::bad_alloc&) {
        words.resize(original);
        return VYX_STATUS_MEMORY;
    }
    ANC_REPORT(unit, VYX_DebugSeverity_Debug, kMethod,
               (original ? "Appended " : "Generated ") << (words.size() - original) << " 32-bit words from "
                                                      << AsString(kSummaryBytes));
    return VYX_STATUS_SUCCESS;
}

// Reads one packet whose header is at index and moves index on, so that the next call can start
// where this one stopped. The number of values is not known in advance: unpacking begins with a
// provisional target, and the DC met on the way sets the real one. The payload is copied and the
// checksum tested only after that. A failed call can leave fields set that were read before the
// failure.
VYXStatus VYXAncillaryData::InitWithReceivedData(const std::vector<uint32_t>& words, uint16_t& index,
                                                 bool ignoreChecksumErrors)
{
    static const char* const kMethod = "VYXAncillaryData::InitWithReceivedData";
    const uint32_t unit = VYX_DebugUnit_Anc2110Rcv;
    Clear();
    const size_t n = words.size();
    if (n > kMaxRTPWords) {
        ANC_REPORT(unit, VYX_DebugSeverity_Error, kMethod,
                   "Index error: [" << n << "] element buffer exceeds [" << kMaxRTPWords << "] elements");
        return VYX_STATUS_RANGE;
    }
    if (index >= n) {
        ANC_REPORT(unit, VYX_DebugSeverity_Error, kMethod,
                   "Index error: [" << index << "] past end of [" << n << "] element buffer");
        return VYX_STATUS_RANGE;
    }
    VYXRTPAncPacketHeader header;
    if (!header.ReadFromULWordVector(words, index)) {
        ANC_REPORT(unit, VYX_DebugSeverity_Error, kMethod,
                   "VYXRTPAncPacketHeader::ReadFromULWordVector failed at [" << index << "]");
        return VYX_STATUS_FAIL;
    }
    const VYXAncDataLoc location = header.AsDataLocation();
    // The header word is used up here, so a header with nothing behind it is refused with index
    // already at the end of the vector.
    ++index;
    if (index >= n) {
        ANC_REPORT(unit, VYX_DebugSeverity_Error, kMethod,
                   "Index error: [" << index << "] past end of [" << n << "] element buffer");
        return VYX_STATUS_RANGE;
    }

    const char* failed = nullptr;
    // The location is applied before any unpacking, so a location that is refused ends the call
    // with index on the first data word.
    const VYXStatus placed = SetLocationFields(location, failed);
    if (placed < 0) {
        ANC_REPORT(unit, VYX_DebugSeverity_Error, kMethod, failed << " failed, dataLoc: " << location);
        return placed;
    }

    // Unpack: the writer's steps in reverse. A value split across two words
    // takes its high bits at a word's last step and the rest from the next.
    std::vector<uint16_t> values;
    uint32_t dc = 0;
    uint32_t target = 4;  // DC + 4 once the DC is known
    // Counts whole values only, whereas the vector may also end with one that was cut off.
    uint32_t complete = 0;
    // Carries the high bits of a split value from the last step of one word to the first step of
    // the next.
    uint32_t pending = 0;
    bool ranOut = false;
    const size_t firstDataWord = index;
    size_t w = index;
    try {
    // The largest target is 255 + 4, so the pushes below stay within this reservation.
    values.reserve(kMaxDC + 4);
    // k cycles through the twenty steps of a group, while w moves on at the end of each word. With
    // a DC of 0 the loop takes five steps: three values and the top two bits of the fourth from
    // the first word, then its low eight bits from the second.
    for (int k = 0; complete < target; k = (k + 1) % 20) {
        const uint32_t bits = Take(vyxanc::WireToHost(words[w]), k);
        pending |= bits;
        const bool endsWord = k % kStepsPerWord == kStepsPerWord - 1;
        // Only the last step of a group ends a word and a value at once.
        const bool valueDone = !endsWord || k == 19;
        if (valueDone) {
            values.push_back(uint16_t(pending));
            pending = 0;
            ++complete;
            if (complete == 1)
                SetDID(uint8_t(values[0]));
            else if (complete == 2)
                SetSID(uint8_t(values[1]));
            else if (complete == 3) {
                // Only the low eight bits hold the count: 0x203 gives a DC of 3 and a target of 7
                // values.
                dc = values[2] & 0xFF;
                target = dc + 4;
            }
        }
        // The next word is needed only if more values are due. A DC of 12 makes 16 values that end
        // exactly at step 19 of the fifth word, and w has to stay on that word for the final index
        // to come out right.
        if (endsWord && complete < target) {
            ++w;
            if (w >= n) {
                // The split value's high bits alone, for the report.
                if (!valueDone)
                    values.push_back(uint16_t(pending));
                ranOut = true;
                break;
            }
        }
    }
    } catch (const std::bad_alloc&) {
        return VYX_STATUS_MEMORY;
    }
    // One past the last word that held bits of this packet, or n.
    index = uint16_t(ranOut ? n : w + 1);

    // A value cut off by the end of the words counts in what follows: it was
    // read, only not wholly.
    const size_t got = values.size();
    // Below four values the DC itself may be absent, so the report uses the count of whole values
    // to decide which fields it can name.
    if (got < 4) {
        // This text is assembled piece by piece, so the work is skipped when the unit is not being
        // logged.
        if (VYXDebug::IsActive(unit)) {
            std::ostringstream text;
            text << "Incomplete/bad packet:";
            if (complete > 0)
                text << " DID=0x" << Hex(GetDID(), 2);
            else
                text << " NoDID";
            if (complete > 1)
                text << " SID=0x" << Hex(GetSID(), 2);
            else
                text << " NoSID";
            if (complete > 2)
                text << " DC=" << dc;
            else
                text << " NoDC";
            text << " NoCS -- only unpacked " << PrintedUWords(values);
            ANC_REPORT(unit, VYX_DebugSeverity_Error, kMethod, text.str());
        }
        return VYX_STATUS_FAIL;
    }
    ANC_REPORT(unit, VYX_DebugSeverity_Debug, kMethod,
               "Consumed " << (index - firstDataWord) << " ULWord(s), " << (complete < target ? "NoCS, " : "")
                           << "DC=" << dc << ", unpacked " << PrintedUWords(values));
    // DID, SID, DC and the payload make dc + 3 values, and a missing checksum is left for the
    // check further down. With a DC of 10, 12 values are one too few.
    if (got < dc + 3) {
        ANC_REPORT(unit, VYX_DebugSeverity_Error, kMethod,
                   "Incomplete/bad packet: " << got << " U16s, but missing " << (dc + 3 - got)
                                             << " byte(s), expected DC=" << dc << " -- DID=0x" << Hex(GetDID(), 2)
                                             << " SID=0x" << Hex(GetSID(), 2));
        return VYX_STATUS_FAIL;
    }
    const VYXStatus allocated = AllocDataMemory(dc);
    if (allocated < 0)
        return allocated;
    // The first three values are DID, SID and DC. The cast drops the two bits above each payload
    // byte.
    for (uint32_t i = 0; i < dc; ++i)
        fPayload[i] = uint8_t(values[3 + i]);
    // The last value is the checksum word. Words that ended before it leave the
    // last payload value in its place, which fails the check: only the ignore
    // flag lets such a packet through, with the warning.
    const uint16_t checksumWord = values.back();
    if (SetChecksum(uint8_t(checksumWord), true) < 0) {
        const int severity = ignoreChecksumErrors ? VYX_DebugSeverity_Warning : VYX_DebugSeverity_Error;
        ANC_REPORT(unit, severity, kMethod,
                   "SetChecksum=0x" << Hex(checksumWord, 3) << " failed, calculated=0x"
                                    << Hex(Calculate9BitChecksum(), 3));
        if (!ignoreChecksumErrors)
            return VYX_STATUS_FAIL;
    }
    // Set last, so a packet refused above does not get this mark.
    SetBufferFormat(VYXAncBufferFormat_RTP);
    ANC_REPORT(unit, VYX_DebugSeverity_Debug, kMethod, AsString(64));
    return VYX_STATUS_SUCCESS;
}

// Appends the packet as separate 10-bit words. A digital packet gets three flag words, DID, SID
// and DC in front and a checksum behind, while other packets add their payload words alone. A
// digital count above 255 is refused before anything is appended.
VYXStatus VYXAncillaryData::GenerateTransmitData(std::vector<uint16_t>& words)
{
    static const char* const kMethod = "VYXAncillaryData::GenerateTransmitData";
    const uint32_t unit = VYX_DebugUnit_VYXAncData;
    VYXStatus status = GeneratePayloadData();
    const size_t original = words.size();
    // The DC word cannot say more than 255: such a packet would not read back.
    if (IsDigital() && GetDC() > kMaxDC) {
        // Replaces whatever GeneratePayloadData returned, and the negative status then skips the
        // payload step.
        status = VYX_STATUS_RANGE;
    } else if (IsDigital()) {
        try {
            const uint16_t head[] = {0x000,
                                     0x3FF,
                                     0x3FF,
                                     vyxanc::kParityWord[GetDID()],
                                     vyxanc::kParityWord[GetSID()],
                                     vyxanc::kParityWord[uint8_t(GetDC())]};
            words.insert(words.end(), head, head + 6);
        } catch (const std::bad_alloc&) {
            words.resize(original);
            status = VYX_STATUS_MEMORY;
        }
    }
    // After a failed GeneratePayloadData the flag and ID words stay appended.
    if (status >= 0) {
        status = GetPayloadWords(words, IsDigital());
        if (status >= 0 && IsDigital()) {
            try {
                // The checksum closes the packet, so it follows the payload. If memory runs out at
                // this point, the whole packet is taken off again.
                words.push_back(Calculate9BitChecksum());
            } catch (const std::bad_alloc&) {
                words.resize(original);
                status = VYX_STATUS_MEMORY;
            }
        }
    }
    if (status >= 0)
        ANC_REPORT(unit, VYX_DebugSeverity_Debug, kMethod,
                   (original ? "Appended " : "Generated ")
                       << (words.size() - original) << " UWords from " << AsString(kSummaryBytes) << "\n"
                       << PrintedUWords(words));
    else
        ANC_REPORT(unit, VYX_DebugSeverity_Error, kMethod,
                   "Failed: " << VYXStatusToString(status) << ": origSize=" << original << ", "
                              << AsString(kSummaryBytes));
    return status;
}

// Tells how many GUMP bytes the packet needs, which the byte form of GenerateTransmitData compares
// with its buffer. An empty raw payload gives zero with success, and a packet that is neither
// digital nor raw gives zero with failure. A digital packet without payload still takes 7 bytes.
VYXStatus VYXAncillaryData::GetRawPacketSize(uint32_t& size) const
{
    size = 0;
    const uint32_t dc = GetDC();
    if (IsDigital()) {
        if (dc > kMaxDC) {
            ANC_REPORT(VYX_DebugUnit_VYXAncData, VYX_DebugSeverity_Warning, "VYXAncillaryData::GetRawPacketSize",
                       "Illegal packet size " << dc << ", exceeds 255 -- returning truncated value (255): "
                                              << AsString(kSummaryBytes));
            // A count of 300 gives 262, the same cut to 255 payload bytes that the byte writer
            // makes.
            size = kMaxDC + kGUMPFrameBytes;
        } else {
            size = dc + kGUMPFrameBytes;
        }
        return VYX_STATUS_SUCCESS;
    }
    if (IsRaw()) {
        // Raw payload is split into frames of up to 255 bytes with 7 bytes of framing each, and
        // the division rounds up. For 300 bytes, (300 + 254) / 255 is 2 frames and the size is
        // 314, while 255 bytes fit one frame of 262.
        size = dc ? dc + kGUMPFrameBytes * ((dc + kMaxDC - 1) / kMaxDC) : 0;
        return VYX_STATUS_SUCCESS;
    }
    return VYX_STATUS_FAIL;
}

uint8_t VYXAncillaryData::GetGUMPFlagsByte() const
{
    uint8_t flags = 0x80;
    if (IsRaw())
        flags |= 0x40;
    if (IsLumaChannel())
        flags |= 0x20;
    if (IsHanc())
        flags |= 0x10;
    return uint8_t(flags | ((GetLocationLineNumber() >> 7) & 0x0F));
}

// Writes a digital packet as one GUMP frame and a raw one as a run of frames. The buffer must hold
// all of them before the first byte is written, and written stays zero on the early returns.
VYXStatus VYXAncillaryData::GenerateTransmitData(uint8_t* buffer, uint32_t bufferSize, uint32_t& written)
{
    static const char* const kMethod = "VYXAncillaryData::GenerateTransmitData";
    const uint32_t unit = VYX_DebugUnit_VYXAncData;
    const VYXStatus generated = GeneratePayloadData();
    written = 0;
    uint32_t size = 0;
    // The status can be ignored, because a packet of neither kind leaves the size at zero and is
    // caught by the next test.
    GetRawPacketSize(size);
    if (!size) {
        ANC_REPORT(unit, VYX_DebugSeverity_Error, kMethod,
                   "VYX_STATUS_FAIL: nothing to do -- raw packet size is zero: " << AsString(kSummaryBytes));
        return VYX_STATUS_FAIL;
    }
    if (!buffer)
        return ReportNull(kMethod);
    if (bufferSize < size) {
        ANC_REPORT(unit, VYX_DebugSeverity_Error, kMethod,
                   "VYX_STATUS_FAIL: " << bufferSize << "-byte client buffer too small to hold " << size
                                       << " byte(s): " << AsString(kSummaryBytes));
        return VYX_STATUS_FAIL;
    }
    // Both bytes are the same in each frame of a split payload, so they are worked out once.
    const uint8_t flags = GetGUMPFlagsByte();
    const uint8_t line = GetGUMPLineByte();
    // Start, flags, line, DID, SID and data count: the six bytes before each packet's payload.
    auto writeHeader = [&](uint8_t* out, uint32_t dc) {
        out[0] = kGUMPStart;
        out[1] = flags;
        out[2] = line;
        out[3] = GetDID();
        out[4] = GetSID();
        out[5] = uint8_t(dc);
    };
    VYXStatus status = generated;
    if (IsDigital()) {
        const uint32_t dc = GetDC() > kMaxDC ? kMaxDC : GetDC();
        writeHeader(buffer, dc);
        status = CopyPayloadData(buffer + 6, dc);
        // The checksum covers what is written: a payload cut to 255 bytes
        // must not carry the checksum of the whole payload.
        uint32_t sum = dc + GetSID() + GetDID();
        for (uint32_t i = 0; i < dc; ++i)
            sum += fPayload[i];
        // The cast keeps the sum modulo 256, so 0x194 is stored as 0x94.
        buffer[6 + dc] = uint8_t(sum);
    } else {
        uint32_t offset = 0;
        // A payload of 300 bytes goes out as chunks of 255 and 45, in frames at offsets 0 and 262.
        // They end at byte 314, which is the size that GetRawPacketSize gave, so the one buffer
        // check covers the whole loop.
        for (uint32_t start = 0; start < GetDC(); start += kMaxDC) {
            const uint32_t chunk = GetDC() - start < kMaxDC ? GetDC() - start : kMaxDC;
            uint8_t* out = buffer + offset;
            writeHeader(out, chunk);
            std::memcpy(out + 6, fPayload.data() + start, chunk);
            out[6 + chunk] = GetChecksum();
            offset += chunk + kGUMPFrameBytes;
        }
    }
    written = size;
    ANC_REPORT(unit, VYX_DebugSeverity_Debug, kMethod, written << " byte(s) generated: " << AsString(kSummaryBytes));
    return status;
}

VYXStatus VYXAncillaryData::InitWithReceivedByteVector(const std::vector<uint8_t>& bytes,
                                                       const VYXAncDataLoc& defaultLoc)
{
    if (bytes.empty())
        return VYX_STATUS_NULL;
    // The count is dropped on return, so a caller gets the first frame of the vector and no hint
    // of where a second one would start.
    uint32_t consumed = 0;
    // A vector past 4 GB is read as its first 4 GB less a byte.
    const uint32_t size = bytes.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(bytes.size());
    return InitWithReceivedData(bytes.data(), size, defaultLoc, consumed);
}

// Reads one GUMP frame and says in consumed how far the caller may step. A first byte other than
// 0xFF is no error: the call succeeds with consumed at zero, so a loop over a buffer has to stop
// on that. A frame that is cut short uses up the rest of the buffer.
VYXStatus VYXAncillaryData::InitWithReceivedData(const uint8_t* bytes, uint32_t byteCount,
                                                 const VYXAncDataLoc& defaultLoc, uint32_t& consumed)
{
    static const char* const kMethod = "VYXAncillaryData::InitWithReceivedData";
    const uint32_t unit = VYX_DebugUnit_VYXAncData;
    Clear();
    if (!bytes) {
        consumed = 0;
        return ReportNull(kMethod);
    }
    if (byteCount < kGUMPFrameBytes) {
        consumed = byteCount;
        return ReportShort(kMethod, byteCount, kGUMPFrameBytes);
    }
    if (bytes[0] != kGUMPStart) {
        consumed = 0;
        ANC_REPORT(unit, VYX_DebugSeverity_Debug, kMethod,
                   "No data:  First GUMP byte is 0x" << Hex(bytes[0], 2) << ", expected 0xFF");
        return VYX_STATUS_SUCCESS;
    }
    const uint32_t dc = bytes[5];
    // This is at most 262 and cannot overflow. The comparison that follows covers the reads below,
    // the last of which is bytes[dc + 6].
    const uint32_t packetSize = dc + kGUMPFrameBytes;
    if (packetSize > byteCount) {
        consumed = byteCount;
        ANC_REPORT(unit, VYX_DebugSeverity_Error, kMethod,
                   "VYX_STATUS_RANGE: Reported packet size " << packetSize << " [bytes] extends past end of buffer "
                                                             << byteCount << " by " << (packetSize - byteCount)
                                                             << " byte(s)");
        return VYX_STATUS_RANGE;
    }
    fDID = bytes[3];
    fSID = bytes[4];
    fChecksum = bytes[dc + 6];
    // The caller's location stands only if bit 7 of the flags byte is clear. Otherwise stream,
    // channel, offset and line are overwritten below.
    fLocation = defaultLoc;
    fLocation.fHorizOffset &= 0x0FFF;
    const uint8_t flags = bytes[1];
    if (flags & 0x80) {
        fCoding = (flags & 0x40) ? VYXAncDataCoding_Raw : VYXAncDataCoding_Digital;
        fLocation.fStream = VYXAncDataStream_1;
        fLocation.fChannel = (flags & 0x20) ? VYXAncDataChannel_Y : VYXAncDataChannel_C;
        fLocation.fHorizOffset = (flags & 0x10) ? VYXAncHOffset_AnyHanc : VYXAncHOffset_AnyVanc;
        fLocation.fLineNumber = uint16_t((flags & 0x0F) * 128 + (bytes[2] & 0x7F));
        fBufferFormat = VYXAncBufferFormat_SDI;
    }
    VYXStatus status = AllocDataMemory(dc);
    if (status >= 0 && dc)
        std::memcpy(fPayload.data(), bytes + 6, dc);
    // Set even if the allocation failed, so the caller can still step over the frame.
    consumed = packetSize;
    ANC_REPORT(unit, VYX_DebugSeverity_Debug, kMethod, "Set from GUMP buffer OK: " << AsString(kSummaryBytes));
    return status;
}

// Reads one 32-byte packet. The type is looked at before the size, so an unknown type succeeds
// with nothing consumed even in a short buffer, while a known type there is a range error that
// uses up the buffer.
VYXStatus VYXAncillaryData::InitAuxWithReceivedData(const uint8_t* bytes, uint32_t byteCount, uint32_t& consumed)
{
    static const char* const kMethod = "VYXAncillaryData::InitAuxWithReceivedData";
    const uint32_t unit = VYX_DebugUnit_VYXAncData;
    Clear();
    if (!bytes) {
        consumed = 0;
        return ReportNull(kMethod);
    }
    // An empty buffer has no first byte to look at: it is too small.
    if (byteCount > 0 && !IsKnownAuxPacketType(bytes[0])) {
        consumed = 0;
        ANC_REPORT(unit, VYX_DebugSeverity_Debug, kMethod,
                   "No data:  First Aux byte 0x" << Hex(bytes[0], 2) << " is not a recognized type");
        return VYX_STATUS_SUCCESS;
    }
    if (byteCount < kAuxPacketBytes) {
        consumed = byteCount;
        return ReportShort(kMethod, byteCount, kAuxPacketBytes);
    }
    fAuxType = bytes[0];
    fAuxHB1 = bytes[1];
    fAuxHB2 = bytes[2];
    uint32_t length = kAuxBodyBytes;
    uint32_t start = 3;
    fChecksum = 0;
    // Types with the top bit set carry a checksum in byte 3 and their length in the third header
    // byte. For the others, bytes 3 to 30 are all taken as payload.
    if (fAuxType & 0x80) {
        fChecksum = bytes[3];
        start = 4;
        length = fAuxHB2 & 0x1F;
        // Five bits can say up to 31, but only 28 bytes follow offset 4, and the copy must not run
        // past the packet. A header byte of 0x0D gives 13 bytes, from 4 to 16.
        if (length > kAuxBodyBytes)
            length = kAuxBodyBytes;
    }
    fCoding = VYXAncDataCoding_Digital;
    fBufferFormat = VYXAncBufferFormat_HDMI;
    VYXStatus status = VYX_STATUS_SUCCESS;
    if (length) {
        status = AllocDataMemory(length);
        if (status >= 0)
            std::memcpy(fPayload.data(), bytes + start, length);
    }
    // The packet fills 32 bytes of the buffer whatever its payload length.
    consumed = kAuxPacketBytes;
    ANC_REPORT(unit, VYX_DebugSeverity_Debug, kMethod, "Set from HDMI buffer OK: " << AsString(kSummaryBytes));
    return status;
}

// Decides from the payload header alone, without unpacking a packet.
bool VYXAncillaryData::IsRTPAncBuffer(const QRX4ByteBuffer& buffer)
{
    VYXRTPAncPayloadHeader header;
    if (!header.ReadFromBuffer(buffer))
        return false;
    return header.IsValid();
}
