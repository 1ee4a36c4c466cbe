// A list into the card's two field buffers, as GUMP bytes or RTP packets.
#include "vyxanc/src/ancillarylist.h"

#include <cstring>
#include <iomanip>
#include <ostream>

#include "vyxanc/src/ancdebug.h"
#include "vyxanc/src/rtpancpayloadheader.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

using vyxanc::Hex;

namespace {

const uint32_t kUnit = VYX_DebugUnit_VYXAncList;
const uint32_t kXmitUnit = VYX_DebugUnit_Anc2110Xmit;
// ANC_Count is 8 bits wide; the length field (bytes) must stay at or below 0xFFFC.
const uint32_t kMaxPacketsPerField = 255;
// 16383 words are 65532 bytes, which is 0xFFFC, the largest multiple of four a 16-bit length can
// hold.
const size_t kMaxRTPDataWords = 0x3FFF;
const uint32_t kHeaderWords = 5;

// Zero in whole 8-byte units; the last 1 to 7 bytes keep their contents.
void ZeroFill(QRX4ByteBuffer& buffer)
{
    uint8_t* bytes = static_cast<uint8_t*>(buffer.GetHostPointer());
    // A buffer of 20 bytes has two units: 16 bytes are cleared and the last 4 stay. Below 8 bytes
    // nothing is cleared.
    const uint32_t units = buffer.GetByteCount() / 8;
    if (bytes && units)
        std::memset(bytes, 0, size_t(units) * 8);
}

std::string DumpedWords(const std::vector<uint32_t>& words, size_t most)
{
    std::ostringstream text;
    // Caps the dump at the given number of words; the printed count is still the full size.
    const size_t shown = words.size() < most ? words.size() : most;
    text << words.size() << " U32s:";
    for (size_t i = 0; i < shown; ++i)
        text << " " << Hex(vyxanc::WireToHost(words[i]), 8);
    return text.str();
}

}  // namespace

// Adds up raw packet sizes per field and leaves the list's order alone. Any status other than
// success ends the sum at once, so the two totals then cover only the packets before that one.
VYXStatus VYXAncillaryList::GetAncillaryDataTransmitSize(bool progressive, uint32_t f2StartLine, uint32_t& f1Bytes,
                                                         uint32_t& f2Bytes)
{
    f1Bytes = 0;
    f2Bytes = 0;
    for (const VYXAncillaryData* packet : fPackets) {
        uint32_t size = 0;
        const VYXStatus status = packet->GetRawPacketSize(size);
        if (status != VYX_STATUS_SUCCESS)
            return status;
        (IsField1(*packet, progressive, f2StartLine) ? f1Bytes : f2Bytes) += size;
    }
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryList::GetTransmitDataToPointers(bool progressive, uint32_t f2StartLine, uint8_t* f1,
                                                      uint32_t f1Bytes, uint8_t* f2, uint32_t f2Bytes)
{
    QRX4ByteBuffer f1Buffer(f1, f1Bytes);
    QRX4ByteBuffer f2Buffer(f2, f2Bytes);
    return GetTransmitData(f1Buffer, f2Buffer, progressive, f2StartLine);
}

VYXStatus VYXAncillaryList::GetAncillaryDataTransmitData(QRX4ByteBuffer& f1Buffer, QRX4ByteBuffer& f2Buffer,
                                                         bool progressive, uint32_t f2StartLine)
{
    return GetTransmitData(f1Buffer, f2Buffer, progressive, f2StartLine);
}

// Clears both buffers, sorts, then appends each packet to its own field. The sort comes before the
// writing because packets are laid down in list order. A failure stops the work, and what was
// already written stays in the buffers.
VYXStatus VYXAncillaryList::GetTransmitData(QRX4ByteBuffer& f1Buffer, QRX4ByteBuffer& f2Buffer, bool progressive,
                                            uint32_t f2StartLine)
{
    ZeroFill(f1Buffer);
    ZeroFill(f2Buffer);
    SortListByLocation();
    struct Field {
        uint8_t* position;
        uint32_t remaining;
    };
    // Each field has its own write position and remaining room, so packets of the two fields may
    // alternate in the list and still lie back to back in their buffers.
    Field fields[2] = {{static_cast<uint8_t*>(f1Buffer.GetHostPointer()), f1Buffer.GetByteCount()},
                       {static_cast<uint8_t*>(f2Buffer.GetHostPointer()), f2Buffer.GetByteCount()}};
    VYXStatus result = VYX_STATUS_SUCCESS;
    for (VYXAncillaryData* packet : fPackets) {
        if (!packet)
            return VYX_STATUS_NULL;
        Field& field = fields[IsField1(*packet, progressive, f2StartLine) ? 0 : 1];
        // A field without memory, or one that is exactly full, passes over its packets without an
        // error. This lets a caller supply just one field.
        if (!field.position || !field.remaining)
            continue;
        uint32_t written = 0;
        result = packet->GenerateTransmitData(field.position, field.remaining, written);
        if (result < 0)
            return result;
        field.position += written;
        field.remaining -= written;
    }
    return result;
}

// Builds the RTP contents of both fields without payload headers, which WriteRTPPackets adds. With
// multi-packet transmit on, each ancillary packet becomes an RTP packet of its own with count 1;
// with it off, a field's packets are gathered into a single RTP packet. Packets over a limit are
// skipped and the result is still success. List order is used as it stands, so a caller that needs
// location order sorts first.
VYXStatus VYXAncillaryList::GetRTPPackets(VYXAncRTPPackets& f1Packets, VYXAncRTPPackets& f2Packets,
                                          VYXAncRTPCounts& f1Counts, VYXAncRTPCounts& f2Counts, bool progressive,
                                          uint32_t f2StartLine)
{
#define LIST_METHOD "VYXAncillaryList::GetRTPPackets: "
    VYXAncRTPPackets* packetsOut[2] = {&f1Packets, &f2Packets};
    VYXAncRTPCounts* countsOut[2] = {&f1Counts, &f2Counts};
    // Index 0 is field 1 and index 1 is field 2, here and in the other pairs.
    std::vector<uint32_t> accumulators[2];
    uint32_t counts[2] = {0, 0};
    uint32_t skipped = 0;
    size_t dropped = 0;
    const uint32_t total = CountAncillaryData();
    try {
        for (int f = 0; f < 2; ++f) {
            packetsOut[f]->clear();
            countsOut[f]->clear();
            packetsOut[f]->reserve(fPackets.size());
            countsOut[f]->reserve(fPackets.size());
        }
        accumulators[0].reserve(kMaxRTPDataWords);
        // Progressive video sends everything to field 1, so no room is set aside for the second
        // accumulator.
        if (!progressive)
            accumulators[1].reserve(kMaxRTPDataWords);
    } catch (const std::bad_alloc&) {
        return VYX_STATUS_MEMORY;
    }
    static const char* const kFieldNames[2] = {"F1", "F2"};
    for (uint32_t p = 1; p <= total; ++p) {
        VYXAncillaryData* packet = fPackets[p - 1];
        if (!packet)
            return VYX_STATUS_NULL;
        // The RTP form carries digital packets only. Raw lines are left out on purpose and do not
        // count as skipped.
        if (!packet->IsDigital()) {
            ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Debug, LIST_METHOD,
                             "Skipped Pkt " << p << " of " << total << " -- Analog/Raw");
            continue;
        }
        const int f = IsField1(*packet, progressive, f2StartLine) ? 0 : 1;
        // The count runs over the whole field in both modes. The 256th digital packet of a field
        // is skipped, because the 8-bit count could not hold it; with multi-packet transmit on,
        // this also caps the field at 255 RTP packets.
        if (counts[f] >= kMaxPacketsPerField) {
            ++skipped;
            ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Debug, LIST_METHOD,
                             "Skipped pkt " << p << " of " << total << (f ? ": F2" : ", F1")
                                            << " RTP pkt count overflow: " << packet->AsString(16));
            continue;
        }
        std::vector<uint32_t>& words = accumulators[f];
        // Remembered so that a packet which turns out too long can be taken off again.
        const size_t before = words.size();
        const VYXStatus status = packet->GenerateTransmitData(words);
        if (status < 0) {
            ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Error, LIST_METHOD,
                             VYXStatusToString(status) << ": Pkt " << p << " of " << total
                                                       << " failed in GenerateTransmitData: "
                                                       << VYXStatusToString(status));
            return status;
        }
        // The length is known only after the packet was appended, so an overflow is undone. With
        // 16380 words present, a packet of 5 would make 16385: the size goes back to 16380 and
        // dropped grows by 5. A later packet of 3 words still fits.
        if (words.size() > kMaxRTPDataWords) {
            dropped += words.size() - before;
            words.resize(before);
            ++skipped;
            ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Debug, LIST_METHOD,
                             "Skipped pkt " << p << " of " << total << ": " << kFieldNames[f]
                                            << " RTP pkt length overflow: " << packet->AsString(16));
            continue;
        }
        // Counted only once the packet has passed both limits, so the count matches the data that
        // is kept.
        ++counts[f];
        if (fAllowMultiRTPTransmit) {
            packetsOut[f]->push_back(words);
            countsOut[f]->push_back(1);
            ANC_REPORT_AFTER(kXmitUnit, VYX_DebugSeverity_Debug, LIST_METHOD,
                             kFieldNames[f] << " pkt " << counts[f] << ": " << DumpedWords(words, 32)
                                            << " (BigEndian)");
            // Emptied for the next packet. In this mode the word limit therefore applies to each
            // ancillary packet alone and not to the field's sum.
            words.clear();
        }
    }
    // A field with no packets still gets one entry with no data and count 0, which is later
    // written as a bare header. With multi-packet transmit on, such a field has no entries at all.
    // The cast cannot lose anything, as the count stops at 255.
    if (!fAllowMultiRTPTransmit) {
        for (int f = 0; f < 2; ++f) {
            packetsOut[f]->push_back(accumulators[f]);
            countsOut[f]->push_back(uint8_t(counts[f]));
        }
    }
    if (dropped && skipped)
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Warning, LIST_METHOD,
                         "Overflow: " << skipped << " pkts skipped, " << dropped << " U32s dropped");
    else if (dropped)
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Warning, LIST_METHOD, "Data overflow: " << dropped << " U32s dropped");
    else if (skipped)
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Warning, LIST_METHOD, "Packet overflow: " << skipped << " pkts skipped");
    if (VYXDebug::IsActive(kXmitUnit)) {
        for (int f = 0; f < 2; ++f) {
            std::ostringstream text;
            text << kFieldNames[f] << " (Content Only): ";
            for (size_t i = 0; i < packetsOut[f]->size(); ++i)
                text << "RTP PKT " << std::setw(3) << std::setfill('0') << (i + 1) << std::setfill(' ') << ":"
                     << DumpedWords((*packetsOut[f])[i], 32);
            ANC_REPORT_AFTER(kXmitUnit, VYX_DebugSeverity_Debug, LIST_METHOD, text.str());
        }
    }
    return VYX_STATUS_SUCCESS;
#undef LIST_METHOD
}

// Writing and counting share one path: without memory the puts are skipped but the offset advances
// in the same way, so the size reported in advance matches what is written for the same packets.
VYXStatus VYXAncillaryList::WriteRTPPackets(QRX4ByteBuffer& buffer, uint32_t& byteCount,
                                            const VYXAncRTPPackets& packets, const VYXAncRTPCounts& counts,
                                            bool isField2, bool progressive)
{
#define LIST_METHOD "VYXAncillaryList::WriteRTPPackets: "
    // Set first, so a failed call reports 0 bytes even when some packets were already written.
    byteCount = 0;
    if (counts.size() != packets.size()) {
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Error, LIST_METHOD,
                         packets.size() << " RTP pkt(s) != " << counts.size() << " anc count(s)");
        return VYX_STATUS_BAD_PARAM;
    }
    const bool hasMemory = buffer.IsAllocated();
    const size_t total = packets.size();
    // Counted in 32-bit words and turned into bytes only at the end.
    uint64_t offset = 0;
    for (size_t i = 0; i < total; ++i) {
        const std::vector<uint32_t>& data = packets[i];
        const uint32_t bytes = uint32_t(4 * data.size());
        // Made anew for each RTP packet. Only the last one carries the end mark for the field or
        // frame. The field signal follows RFC 8331: 0 for progressive, 2 for field 1 and 3 for
        // field 2.
        VYXRTPAncPayloadHeader header;
        // The sequence number carries the packet's byte size: the card reads it.
        header.SetEndOfFieldOrFrame(i + 1 == total)
            .SetSequenceNumber((20 + bytes) & 0xFFFF)
            .SetPayloadLength(uint16_t(bytes & 0xFFFC))
            .SetAncPacketCount(counts[i])
            .SetFieldSignal(progressive ? 0 : isField2 ? 3 : 2);
        std::vector<uint32_t> words;
        header.WriteToULWordVector(words, true);
        // A header that does not fit ends the call; packets written before it stay in the buffer.
        if (hasMemory && !buffer.PutU32s(words, offset, false)) {
            if (VYXDebug::IsActive(kUnit)) {
                std::ostringstream where;
                buffer.Print(where);
                ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Error, LIST_METHOD,
                                 "RTP hdr WriteBuffer failed for buffer " << where.str() << " at u32offset=" << offset
                                                                          << " for RTP pkt " << (i + 1) << " of "
                                                                          << total);
            }
            return VYX_STATUS_FAIL;
        }
        offset += kHeaderWords;
        if (hasMemory) {
            if (!buffer.PutU32s(data, offset, false)) {
                if (VYXDebug::IsActive(kUnit)) {
                    std::ostringstream where;
                    buffer.Print(where);
                    ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Error, LIST_METHOD,
                                     "PutU32s failed writing " << data.size() << " U32s in buffer " << where.str()
                                                               << " at u32offset=" << offset << " for RTP pkt "
                                                               << (i + 1) << " of " << total);
                }
                return VYX_STATUS_FAIL;
            }
            if (VYXDebug::IsActive(kUnit)) {
                std::ostringstream text;
                header.Print(text);
                ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Debug, LIST_METHOD,
                                 "PutU32s OK @u32offset=0x" << Hex(offset, 4) << ": " << text.str());
            }
        }
        // An odd offset is rounded up so that the next header starts on 8 bytes. A header and 4
        // data words end at 9, so the next packet starts at word 10, byte 40. The last packet is
        // rounded up too, and the filler counts in byteCount.
        offset += data.size();
        // The filler word is the zero the caller's fill left: it is not written.
        if (offset & 1)
            ++offset;
    }
    byteCount = uint32_t(offset * 4);
    if (hasMemory)
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Debug, LIST_METHOD,
                         total << " RTP pkt(s), " << offset << " U32s (" << byteCount << " bytes) written for"
                               << (isField2 ? " F2" : " F1") << (progressive ? " Prg" : " Int"));
    return VYX_STATUS_SUCCESS;
#undef LIST_METHOD
}

// The order of steps matters. The buffers are cleared first because WriteRTPPackets relies on
// zeros for its filler words, and the list is sorted before GetRTPPackets reads it in order. For
// progressive video the second buffer is cleared and not written further. A buffer without memory
// is only counted, and the call still succeeds.
VYXStatus VYXAncillaryList::GetIPTransmitData(QRX4ByteBuffer& f1Buffer, QRX4ByteBuffer& f2Buffer, bool progressive,
                                              uint32_t f2StartLine)
{
    ZeroFill(f1Buffer);
    ZeroFill(f2Buffer);
    SortListByLocation();
    VYXAncRTPPackets f1Packets, f2Packets;
    VYXAncRTPCounts f1Counts, f2Counts;
    VYXStatus result = GetRTPPackets(f1Packets, f2Packets, f1Counts, f2Counts, progressive, f2StartLine);
    // Takes the byte counts the writer reports; they are not passed on to the caller.
    uint32_t bytes = 0;
    if (result >= 0)
        result = WriteRTPPackets(f1Buffer, bytes, f1Packets, f1Counts, false, progressive);
    if (result >= 0 && !progressive)
        result = WriteRTPPackets(f2Buffer, bytes, f2Packets, f2Counts, true, progressive);
    return result;
}

// Gives a fixed answer and touches neither the list nor any buffer.
VYXStatus VYXAncillaryList::UnsupportedTransmitOperation()
{
    return VYX_STATUS_UNSUPPORTED;
}

// Does the work of GetIPTransmitData with a buffer that has no memory, so the headers and filler
// words are included. The result depends on the multi-packet setting, which must be the same when
// transmitting. An empty interlaced list with that setting off gives 5 header words and 1 filler
// per field, 24 bytes each; with it on, both sizes are 0.
VYXStatus VYXAncillaryList::GetIPTransmitDataLength(uint32_t& f1Bytes, uint32_t& f2Bytes, bool progressive,
                                                    uint32_t f2StartLine)
{
    f1Bytes = 0;
    f2Bytes = 0;
    VYXAncRTPPackets f1Packets, f2Packets;
    VYXAncRTPCounts f1Counts, f2Counts;
    VYXStatus result = GetRTPPackets(f1Packets, f2Packets, f1Counts, f2Counts, progressive, f2StartLine);
    QRX4ByteBuffer none;
    if (result >= 0)
        result = WriteRTPPackets(none, f1Bytes, f1Packets, f1Counts, false, progressive);
    // Progressive video skips this step, which leaves f2Bytes at the 0 set above.
    if (result >= 0 && !progressive)
        result = WriteRTPPackets(none, f2Bytes, f2Packets, f2Counts, true, progressive);
    return result;
}
