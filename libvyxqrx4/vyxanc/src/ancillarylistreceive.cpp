// Received ancillary data into a list: RTP payloads, GUMP bytes, HDMI
// auxiliary packets, VANC words and the card's field buffers.
#include "vyxanc/src/ancillarylist.h"

#include <memory>
#include <ostream>

#include "vyxanc/src/ancdebug.h"
#include "vyxanc/src/ancillarydatafactory.h"
#include "vyxanc/src/rtpancpayloadheader.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

using vyxanc::Hex;

namespace {

const uint32_t kUnit = VYX_DebugUnit_VYXAncList;
// Reports made while walking a device buffer go to this unit; the result of that walk and the
// reports on a single RTP payload go to kUnit.
const uint32_t kRcvUnit = VYX_DebugUnit_Anc2110Rcv;
// 12 bytes of RTP header and 8 bytes of RFC 8331 payload header make 20 bytes, so the first
// ancillary packet starts at word 5.
const uint32_t kHeaderWords = 5;
// Limit on consecutive 32-bit words of a device buffer that do not start an RTP packet. A packet
// that is read sets the count back to zero.
const uint32_t kMaxMisses = 4;
// Passed along with each GUMP packet that is read. The VANC path gets its location from the caller
// instead, and the auxiliary path takes none.
const VYXAncDataLoc kGUMPDefaultLocation(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0);

// The words are held in wire order, so each is converted to host order first; otherwise the hex
// text would read byte-reversed on a little-endian host.
std::string DumpedWords(const std::vector<uint32_t>& words)
{
    std::ostringstream text;
    text << words.size() << " U32s:";
    for (uint32_t word : words)
        text << " " << Hex(vyxanc::WireToHost(word), 8);
    return text.str();
}

std::string DumpedBytes(const QRX4ByteBuffer& buffer, uint16_t bytes)
{
    std::string text;
    buffer.Dump(text, bytes);
    return text;
}

std::string HeaderText(const VYXRTPAncPayloadHeader& header)
{
    std::ostringstream text;
    header.Print(text);
    return text.str();
}

}  // namespace

// Checks the header in full before any packet is decoded, so a bad header leaves the list as it
// was. A failure in the packet loop is different: packets decoded before it stay in the list. An
// empty vector, a null header and a packet count of zero all count as success with nothing added.
VYXStatus VYXAncillaryList::AddReceivedAncillaryData(const std::vector<uint32_t>& words)
{
#define LIST_METHOD "VYXAncillaryList::AddReceivedAncillaryData: "
    if (words.empty()) {
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Warning, LIST_METHOD, "Empty RTP data vector");
        return VYX_STATUS_SUCCESS;
    }
    ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Debug, LIST_METHOD, DumpedWords(words) << " (BigEndian)");
    VYXRTPAncPayloadHeader header;
    if (!header.ReadULWordVector(words)) {
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Error, LIST_METHOD,
                         "VYXRTPAncPayloadHeader::ReadULWordVector failed, " << words.size() * 4 << " header bytes");
        return VYX_STATUS_FAIL;
    }
    // Must come before the validity test: a null header means there is nothing to add and returns
    // success, whereas an invalid one returns VYX_STATUS_FAIL.
    if (header.IsNULL()) {
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Warning, LIST_METHOD,
                         "No anc packets added: NULL RTP header: " << HeaderText(header));
        return VYX_STATUS_SUCCESS;
    }
    if (!header.IsValid()) {
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Warning, LIST_METHOD, "RTP header invalid: " << HeaderText(header));
        return VYX_STATUS_FAIL;
    }
    // The payload length is in bytes and excludes the 20 header bytes. A length of 40 gives 10
    // expected words, so a vector of 15 words passes and one of 14 is refused. Surplus words are
    // accepted. The subtraction is unsigned and needs at least five words, which the header read
    // above has to ensure.
    const size_t expected = header.GetPayloadLength() / 4;
    const size_t given = words.size() - kHeaderWords;
    if (given < expected) {
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Error, LIST_METHOD,
                         "Expected " << expected << ", but only given " << given << " U32s: " << HeaderText(header));
        return VYX_STATUS_BADBUFFERCOUNT;
    }
    const uint32_t ancCount = header.GetAncPacketCount();
    if (!ancCount) {
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Warning, LIST_METHOD,
                         "No Anc packets to append: " << HeaderText(header));
        return VYX_STATUS_SUCCESS;
    }
    if (!given) {
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Warning, LIST_METHOD,
                         "No payload data yet non-zero packet count: " << HeaderText(header));
        return VYX_STATUS_FAIL;
    }
    ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Debug, LIST_METHOD, HeaderText(header));

    VYXStatus result = VYX_STATUS_SUCCESS;
    // Starts behind the header. InitWithReceivedData gets the index with each call and moves it
    // on, so the next pass begins where the last packet ended.
    uint16_t index = kHeaderWords;
    uint32_t appended = 0;
    uint32_t number = 0;
    for (number = 1; number <= ancCount && result >= 0; ++number) {
        VYXAncillaryData received;
        result = received.InitWithReceivedData(words, index, fIgnoreChecksumErrors);
        // Leaving by break skips the increment, so number still names the failing packet in the
        // error report below.
        if (result < 0)
            break;
        // The generic packet is decoded first because the guess needs its contents; the factory
        // then makes an object of the guessed type from it.
        VYXAncillaryData* packet =
            VYXAncillaryDataFactory::Create(VYXAncillaryDataFactory::GuessAncillaryDataType(received), &received);
        if (!packet) {
            result = VYX_STATUS_NULL;
            break;
        }
        packet->SetBufferFormat(VYXAncBufferFormat_RTP);
        // The RTP timestamp serves as the frame ID here, which is why this method takes no frameID
        // argument.
        packet->SetFrameID(header.GetTimeStamp());
        // Keep drops packets with DC 0, so the growth of the list is measured instead of counting
        // calls. Three announced packets of which one has DC 0 give appended 2 and the warning
        // below, while the result stays success.
        const size_t before = fPackets.size();
        Keep(packet);
        appended += uint32_t(fPackets.size() - before);
    }
    if (result < 0)
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Error, LIST_METHOD,
                         VYXStatusToString(result) << ": Failed at pkt[" << number << "] of " << ancCount);
    if (appended < ancCount) {
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Warning, LIST_METHOD,
                         appended << " of " << ancCount << " anc pkt(s) decoded from RTP pkt");
    } else if (VYXDebug::IsActive(kUnit)) {
        // Built only when the unit is active, because printing the list in detail is costly.
        std::ostringstream list;
        Print(list, true);
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Info, LIST_METHOD,
                         ancCount << " pkts added from RTP pkt: " << list.str());
    }
    return result;
#undef LIST_METHOD
}

VYXStatus VYXAncillaryList::AddReceivedGUMPBytes(const uint8_t* bytes, uint32_t byteCount, uint32_t frameID)
{
    return AddReceivedGUMPData(QRX4ByteBuffer(bytes, byteCount), frameID);
}

// Walks the buffer packet by packet. Digital packets enter the list at once; raw ones wait in
// pending until the whole buffer is read, since a later piece may still extend them. If a packet
// fails to decode, the digital packets already kept stay in the list and the waiting raw ones are
// freed with pending.
VYXStatus VYXAncillaryList::AddReceivedGUMPData(const QRX4ByteBuffer& buffer, uint32_t frameID)
{
    const uint8_t* position = static_cast<const uint8_t*>(buffer.GetHostPointer());
    if (!position)
        return VYX_STATUS_NULL;
    uint32_t remaining = buffer.GetByteCount();
    // Raw lines come in pieces of at most 255 bytes: pieces of one location
    // are joined before they enter the list.
    std::vector<std::unique_ptr<VYXAncillaryData>> pending;
    VYXStatus result = VYX_STATUS_SUCCESS;
    VYXAncillaryData received;
    while (remaining > 0) {
        // One object is reused for all packets, so it is emptied first to keep nothing of the
        // previous one.
        received.Clear();
        uint32_t consumed = 0;
        result = received.InitWithReceivedData(position, remaining, kGUMPDefaultLocation, consumed);
        if (result < 0)
            return result;
        // Without progress the same bytes would be read again forever, so the walk ends here.
        if (!consumed)
            break;
        position += consumed;
        remaining -= consumed;
        VYXAncDataType type = VYXAncDataType_Unknown;
        // Digital packets carry identifiers to guess the type from. Raw lines have none, so their
        // type comes from the analog line table. A packet that is neither is passed over.
        if (received.IsDigital()) {
            type = VYXAncillaryDataFactory::GuessAncillaryDataType(received);
        } else if (received.IsRaw()) {
            // Pieces belong together when their locations give the same sort key. A raw line of
            // 720 bytes sent as 255, 255 and 210 becomes one packet: the first piece opens the
            // entry and the other two are appended to it. The type is looked up for the first
            // piece only.
            const uint64_t key = received.GetDataLocation().GetSortKey();
            bool joined = false;
            for (std::unique_ptr<VYXAncillaryData>& piece : pending)
                if (piece->GetDataLocation().GetSortKey() == key) {
                    piece->AppendPayload(received);
                    joined = true;
                    break;
                }
            if (joined)
                continue;
            type = GetAnalogAncillaryDataType(received);
        } else {
            continue;
        }
        std::unique_ptr<VYXAncillaryData> packet(VYXAncillaryDataFactory::Create(type, &received));
        if (!packet) {
            result = VYX_STATUS_FAIL;
            continue;
        }
        packet->SetBufferFormat(VYXAncBufferFormat_SDI);
        // Empty packets are dropped before the raw branch, so pending does not open an entry for a
        // piece without payload.
        if (packet->GetDC() == 0)
            continue;
        // An ID the packet already has wins, and a frameID of 0 means that the caller gave none.
        if (frameID && !packet->GetFrameID())
            packet->SetFrameID(frameID);
        // Both branches hand over ownership: pending holds raw packets until the end, and release
        // gives digital ones to the list.
        if (packet->IsRaw())
            pending.push_back(std::move(packet));
        else
            Keep(packet.release());
    }
    // Without raw lines the list keeps arrival order. With them it is sorted below, because they
    // are appended after digital packets that may lie on later lines.
    if (result < 0 || pending.empty())
        return result;
    for (auto piece = pending.rbegin(); piece != pending.rend(); ++piece)
        Keep(piece->release());
    return SortListByLocation();
}

// Reads auxiliary packets back to back until the bytes run out, a packet fails to decode or
// nothing is consumed. Packets kept before a failure stay in the list. The type is fixed, so no
// guess is made.
VYXStatus VYXAncillaryList::AddReceivedAuxData(const QRX4ByteBuffer& buffer, uint32_t frameID)
{
    const uint8_t* position = static_cast<const uint8_t*>(buffer.GetHostPointer());
    if (!position)
        return VYX_STATUS_NULL;
    uint32_t remaining = buffer.GetByteCount();
    VYXStatus result = VYX_STATUS_SUCCESS;
    while (remaining > 0) {
        VYXAncillaryData received;
        uint32_t consumed = 0;
        result = received.InitAuxWithReceivedData(position, remaining, consumed);
        if (result < 0 || !consumed)
            break;
        position += consumed;
        remaining -= consumed;
        VYXAncillaryData* packet = VYXAncillaryDataFactory::Create(VYXAncDataType_HDMI_Aux, &received);
        if (!packet) {
            result = VYX_STATUS_FAIL;
            continue;
        }
        packet->SetBufferFormat(VYXAncBufferFormat_HDMI);
        if (frameID && !packet->GetFrameID())
            packet->SetFrameID(frameID);
        Keep(packet);
    }
    return result;
}

// Rebuilds the line's words as a GUMP packet in memory and decodes that, so VANC input shares the
// byte decoder. A packet with DC 0 still returns success although Keep does not add it.
VYXStatus VYXAncillaryList::AddVANCData(const std::vector<uint16_t>& words, const VYXAncDataLoc& location,
                                        uint32_t frameID)
{
    // The shortest packet has three flag words, DID, SID, DC and a checksum: seven words.
    if (words.size() < 7)
        return VYX_STATUS_RANGE;
    if (words[0] != 0x000 || words[1] != 0x3FF || words[2] != 0x3FF)
        return VYX_STATUS_FAIL;
    std::vector<uint8_t> gump;
    gump.reserve(words.size());
    uint8_t flags = uint8_t(0x80 | ((location.fLineNumber >> 7) & 0x0F));
    if (location.fChannel == VYXAncDataChannel_Y)
        flags |= 0x20;
    if ((location.fHorizOffset & 0x0FFF) == VYXAncHOffset_AnyHanc)
        flags |= 0x10;
    gump.push_back(0xFF);
    gump.push_back(flags);
    gump.push_back(uint8_t(location.fLineNumber & 0x7F));
    // Starts behind the flag words, which the 0xFF byte replaces. The cast keeps the low 8 bits,
    // so the parity bits 8 and 9 of each word are lost.
    for (size_t i = 3; i < words.size(); ++i)
        gump.push_back(uint8_t(words[i]));
    VYXAncillaryData received;
    const VYXStatus status = received.InitWithReceivedByteVector(gump, location);
    if (status < 0)
        return status;
    received.SetBufferFormat(VYXAncBufferFormat_FBVANC);
    VYXAncillaryData* packet =
        VYXAncillaryDataFactory::Create(VYXAncillaryDataFactory::GuessAncillaryDataType(received), &received);
    if (!packet)
        return VYX_STATUS_FAIL;
    if (frameID && packet->GetDID())
        packet->SetFrameID(frameID);
    Keep(packet);
    return VYX_STATUS_SUCCESS;
}

// The first byte decides the format. RTP version 2 puts the bits 10 at the top of its first byte,
// so an RTP packet cannot begin with 0xFF. A buffer without memory adds nothing and returns
// success.
VYXStatus VYXAncillaryList::AddFromDeviceAncBuffer(const QRX4ByteBuffer& buffer, VYXAncillaryList& list,
                                                   uint32_t frameID)
{
#define LIST_METHOD "VYXAncillaryList::AddFromDeviceAncBuffer: "
    const uint32_t before = list.CountAncillaryData();
    VYXStatus result = VYX_STATUS_SUCCESS;
    const uint8_t* start = static_cast<const uint8_t*>(buffer.GetHostPointer());
    if (start && start[0] == 0xFF) {
        result = list.AddReceivedGUMPData(buffer, frameID);
        if (result == VYX_STATUS_NULL)
            result = VYX_STATUS_SUCCESS;
    } else if (start) {
        QRX4ByteBuffer cursor(start, buffer.GetByteCount());
        uint64_t wordOffset = 0;
        uint32_t misses = 0;
        uint32_t rtpPackets = 0;
        while (cursor.IsAllocated() && misses < kMaxMisses) {
            // Counted in advance and cleared once a packet's words are read. After a packet, up to
            // four words are tried, which steps over the filler word that aligns packets to 8
            // bytes; four misses in a row end the walk.
            ++misses;
            uint64_t advance = 1;
            if (VYXAncillaryData::IsRTPAncBuffer(cursor)) {
                ++rtpPackets;
                VYXRTPAncPayloadHeader header;
                if (!header.ReadFromBuffer(cursor)) {
                    ANC_REPORT_AFTER(kRcvUnit, VYX_DebugSeverity_Warning, LIST_METHOD,
                                     "On RTP pkt " << rtpPackets << ", RTP hdr ReadFromBuffer failed at: "
                                                   << DumpedBytes(cursor, 40));
                    break;
                }
                // Length in words with the header: a payload of 16 bytes gives 4 + 5 = 9.
                const uint64_t n = header.GetPayloadLength() / 4 + kHeaderWords;
                std::vector<uint32_t> words;
                // The words are taken unswapped, since AddReceivedAncillaryData expects wire
                // order. A length reaching past the buffer ends in VYX_STATUS_BADBUFFERSIZE, with
                // earlier packets still in the list.
                if (!cursor.GetU32s(words, 0, n, false)) {
                    ANC_REPORT_AFTER(kRcvUnit, VYX_DebugSeverity_Error, LIST_METHOD,
                                     "On RTP pkt " << rtpPackets << ", GetU32s(" << n
                                                   << ") at: " << DumpedBytes(cursor, 40));
                    return VYX_STATUS_BADBUFFERSIZE;
                }
                misses = 0;
                result = list.AddReceivedAncillaryData(words);
                // Unless several RTP packets are allowed, the walk ends after the first one.
                if (result < 0 || !list.GetAllowMultiRTPReceive())
                    break;
                advance = n;
            }
            // The offset counts from the start of the whole buffer, and the cursor is set anew
            // from there each time. A 9-word packet moves it to 9; if word 9 is filler, one more
            // step reaches the next packet at 10.
            wordOffset += advance;
            const uint64_t byteOffset = wordOffset * 4;
            if (byteOffset >= buffer.GetByteCount())
                break;
            cursor.Set(start + byteOffset, buffer.GetByteCount() - byteOffset);
            if (VYXDebug::IsActive(kRcvUnit)) {
                std::ostringstream where;
                buffer.Print(where);
                ANC_REPORT_AFTER(kRcvUnit, VYX_DebugSeverity_Debug, LIST_METHOD,
                                 "Moved buffer " << where.str() << " forward by " << advance
                                                 << " U32s: " << DumpedBytes(cursor, 20));
            }
        }
    }
    const uint32_t added = list.CountAncillaryData() - before;
    if (result < 0)
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Error, LIST_METHOD,
                         VYXStatusToString(result) << ": " << added << " pkts added");
    else
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Debug, LIST_METHOD, "Success:  " << added << " pkts added");
    return result;
#undef LIST_METHOD
}

// Field 2 is read even when field 1 failed, so the list holds whatever either field yielded. Field
// 1's failure takes precedence in the result.
VYXStatus VYXAncillaryList::SetFromDeviceAncBuffers(const QRX4ByteBuffer& f1Buffer, const QRX4ByteBuffer& f2Buffer,
                                                    VYXAncillaryList& list, uint32_t frameID)
{
    list.Clear();
    const VYXStatus first = AddFromDeviceAncBuffer(f1Buffer, list, frameID);
    VYXStatus second = VYX_STATUS_SUCCESS;
    if (f2Buffer.IsAllocated())
        second = AddFromDeviceAncBuffer(f2Buffer, list, frameID);
    if (first < 0)
        return first;
    return second < 0 ? second : VYX_STATUS_SUCCESS;
}
