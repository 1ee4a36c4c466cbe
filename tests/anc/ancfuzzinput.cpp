/*
 * Drives the ancillary-data readers and writers with arbitrary bytes and aborts as soon as a
 * result breaks a rule. ancFeedFuzzInput takes the first byte as a mode and hands the rest to one
 * feeder after another. The packet feeders walk the bytes by the amount each read reports as used,
 * while the payload and line feeders decode, encode and compare. Every rule goes through Check.
 * Only FeedList keeps anything between inputs: its two static output buffers.
 */
#include "tests/anc/ancfuzzinput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <sstream>

#include "vyxanc/src/ancillarydata.h"
#include "vyxanc/src/ancillarydata_cea608_line21.h"
#include "vyxanc/src/ancillarydata_cea608_vanc.h"
#include "vyxanc/src/ancillarydata_cea708.h"
#include "vyxanc/src/ancillarydata_hdmi_aux.h"
#include "vyxanc/src/ancillarydata_timecode_atc.h"
#include "vyxanc/src/ancillarydata_timecode_vitc.h"
#include "vyxanc/src/ancillarylist.h"
#include "vyxanc/src/rtpancpayloadheader.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

namespace {

// The caller evaluates the condition first, so calls placed inside it, such as
// GenerateTransmitData, run on every pass and their results are used afterwards.
void Check(bool ok, const char* what, const VYXAncillaryData& packet)
{
    if (ok)
        return;
    std::fprintf(stderr, "ancillary fuzz: %s: %s\n", what, packet.AsString(32).c_str());
    std::abort();
}

void FeedRTP(const uint8_t* data, size_t size, bool ignoreChecksums)
{
    // Whole 32-bit words only: up to three trailing bytes are dropped, so 11 bytes give 2 words.
    std::vector<uint32_t> words(size / 4);
    if (!words.empty())
        std::memcpy(words.data(), data, words.size() * 4);
    VYXRTPAncPayloadHeader header;
    // After a payload header, as the packet list reads; else from word 0.
    uint16_t index = header.ReadULWordVector(words) && header.IsValid() ? 5 : 0;
    while (index < words.size()) {
        const uint16_t start = index;
        VYXAncillaryData packet;
        const VYXStatus status = packet.InitWithReceivedData(words, index, ignoreChecksums);
        // A failed read may leave the index alone, but a success must advance it, or the loop
        // would read the same packet forever.
        Check(index > start || status < 0, "the index did not move on a success", packet);
        // A failure that moved the index only skips that packet. One that did not move it ends the
        // walk, since the next read would start at the same word.
        if (status < 0 && index == start)
            break;
        if (status < 0)
            continue;
        std::vector<uint32_t> again;
        Check(packet.GenerateTransmitData(again) == VYX_STATUS_SUCCESS, "a packet read does not write", packet);
        VYXAncillaryData reread;
        uint16_t at = 0;
        // The reread must also take every word written, so a writer that leaves extra words behind
        // is caught.
        Check(reread.InitWithReceivedData(again, at, ignoreChecksums) == VYX_STATUS_SUCCESS && at == again.size(),
              "a written packet does not read back", packet);
        // The stream number goes out as the link's, so only the rest of the
        // location has to survive.
        Check(reread.Compare(packet, true, ignoreChecksums) == VYX_STATUS_SUCCESS, "read back differs", packet);
        Check(reread.GetLocationDataChannel() == packet.GetLocationDataChannel() &&
                  reread.GetLocationLineNumber() == packet.GetLocationLineNumber() &&
                  reread.GetLocationHorizOffset() == packet.GetLocationHorizOffset(),
              "location read back differs", packet);
    }
}

void FeedGUMP(const uint8_t* data, size_t size)
{
    // The first read and the reread get this same location, so it cannot be the cause of a
    // difference between them.
    const VYXAncDataLoc where(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0xFFD);
    uint32_t offset = 0;
    while (offset < size) {
        VYXAncillaryData packet;
        uint32_t consumed = 0;
        const VYXStatus status = packet.InitWithReceivedData(data + offset, uint32_t(size - offset), where, consumed);
        // Tested before the status, so a failed read is held to the bound too, and offset can
        // never pass size.
        Check(consumed <= size - offset, "consumed past the end", packet);
        // Unlike the RTP walk, any failure ends this one, even if some bytes were consumed.
        if (consumed == 0 || status < 0)
            break;
        offset += consumed;
        // An empty raw packet reads but has nothing to write.
        if (packet.IsRaw() && packet.IsEmpty())
            continue;
        uint32_t needed = 0;
        packet.GetRawPacketSize(needed);
        // The size worked out from the decoded packet must equal the bytes taken from the input.
        // The output buffer gets exactly that size, so a memory checker sees a write past it.
        Check(needed == consumed, "the size to write is not the size read", packet);
        std::unique_ptr<uint8_t[]> out(new uint8_t[needed]);
        uint32_t written = 0;
        Check(packet.GenerateTransmitData(out.get(), needed, written) >= 0 && written == needed,
              "a packet read does not write", packet);
        VYXAncillaryData reread;
        uint32_t again = 0;
        Check(reread.InitWithReceivedData(out.get(), written, where, again) >= 0 && again == written,
              "a written packet does not read back", packet);
        // A digital packet's checksum is written afresh; the rest must survive.
        Check(reread.Compare(packet, false, packet.IsDigital()) == VYX_STATUS_SUCCESS, "read back differs", packet);
    }
}

void FeedAux(const uint8_t* data, size_t size)
{
    uint32_t offset = 0;
    while (offset < size) {
        VYXAncillaryData_HDMI_Aux packet;
        uint32_t consumed = 0;
        const VYXStatus status = packet.InitAuxWithReceivedData(data + offset, uint32_t(size - offset), consumed);
        Check(consumed <= size - offset, "consumed past the end", packet);
        if (consumed == 0 || status < 0)
            break;
        // An HDMI packet body is four subpackets of 7 bytes, 28 in all.
        Check(packet.GetDC() <= 28, "body longer than a packet", packet);
        packet.ParsePayloadData();
        Check(packet.GetPayloadValid(), "a body read does not parse", packet);
        offset += consumed;
    }
}

// The typed packets' decoders over the bytes as they are, exactly sized;
// what decodes must encode to the same bytes.
void FeedPayloads(const uint8_t* data, size_t size)
{
    // The CEA-708 parse below must succeed for any payload that has bytes, but it fails on an
    // empty one, so empty input stops here.
    if (!size)
        return;
    const uint32_t n = uint32_t(size);
    std::ostringstream text;
    VYXAncillaryData_Timecode_ATC atc;
    atc.SetPayloadData(data, n);
    if (atc.ParsePayloadData() >= 0) {
        atc.Print(text, true);
        atc.GeneratePayloadData();
        // Relies on a successful parse meaning at least 16 bytes. Only the upper five bits have to
        // survive, so 0x47 and 0x40 count as equal.
        for (uint32_t i = 0; i < 16; ++i)
            Check((atc.GetPayloadByteAtIndex(i) & 0xF8) == (data[i] & 0xF8), "ATC bytes encode differently", atc);
    }
    VYXAncillaryData_Cea608_Vanc vanc;
    vanc.SetPayloadData(data, n);
    if (vanc.ParsePayloadData() >= 0) {
        vanc.Print(text, true);
        vanc.GeneratePayloadData();
        // Generating cuts a longer payload to three bytes. The mask keeps bit 7 and the five line
        // bits and drops bits 5 and 6, so 0xF5 must come back as 0x95.
        Check(vanc.GetDC() == 3 && vanc.GetPayloadByteAtIndex(0) == (data[0] & 0x9F) &&
                  vanc.GetPayloadByteAtIndex(1) == data[1] && vanc.GetPayloadByteAtIndex(2) == data[2],
              "CEA-608 bytes encode differently", vanc);
    }
    VYXAncillaryData_Cea708 cea708;
    cea708.SetPayloadData(data, n);
    Check(cea708.ParsePayloadData() >= 0, "a CEA-708 payload does not parse", cea708);
    // Arbitrary bytes need not form a waveform, so the results of these last two decoders are not
    // checked; the runs only exercise their reads.
    VYXAncillaryData_Cea608_Line21 line21;
    line21.SetPayloadData(data, n);
    line21.ParsePayloadData();
    VYXAncillaryData_Timecode_VITC vitc;
    vitc.SetPayloadData(data, n);
    vitc.ParsePayloadData();
}

// An encoded VITC or line-21 line, stretched, edited and cut by the input,
// through both line decoders; a line that decodes encodes and decodes again
// to the same values.
void FeedLines(const uint8_t* data, size_t size, uint8_t mode)
{
    VYXAncillaryData_Timecode_VITC vitc;
    VYXAncillaryData_Cea608_Line21 line21;
    // Input bytes 0 to 7 set the time digits and 8 to 15 the binary groups. Short input falls back
    // to k and 0, so there is a line to encode for any size.
    for (uint8_t k = 0; k < 8; ++k) {
        vitc.SetTimeHexValue(k, k < size ? data[k] : k);
        vitc.SetBinaryGroupHexValue(k, uint8_t(size_t(k) + 8 < size ? data[k + 8] : 0));
    }
    // Gives types 1 to 3; mode 5, for example, selects 3.
    vitc.SetVITCType(1 + mode % 3);
    vitc.GeneratePayloadData();
    line21.SetCCBytes(size > 0 ? data[0] : 0, size > 1 ? data[1] : 0);
    line21.GeneratePayloadData();
    // Bit 5 of mode picks the line to distort. The cast gives both arms the base type, so the
    // reference binds without a copy.
    const VYXAncillaryData& source = (mode & 32) ? static_cast<const VYXAncillaryData&>(line21) : vitc;
    // Up to 3.5 percent longer, sometimes cut short, a few samples changed.
    const uint32_t stretch = 1000 + 5 * ((mode >> 2) & 7);
    // Bit 6 set gives 600 to 719 samples, clear gives 720 to 783. Without a 17th input byte the
    // length stays 720.
    uint32_t length = 720;
    if (size > 16)
        length = (mode & 64) ? 600 + data[16] % 120 : 720 + data[16] % 64;
    std::vector<uint8_t> line(length, 16);
    for (uint32_t i = 0; i < length; ++i) {
        // Each output sample repeats an earlier source sample: at a stretch of 1035, sample 700
        // comes from 676. Past the end of the source the line is filled with 16.
        const uint32_t from = uint32_t(uint64_t(i) * 1000 / stretch);
        line[i] = from < source.GetDC() ? source.GetPayloadByteAtIndex(from) : 16;
    }
    // Up to three edits of three bytes each, starting at input byte 18: a big-endian position,
    // then the new value. The remainder keeps the position inside the line, so 1024 in a line of
    // 720 lands on 304.
    const size_t edits = size > 17 ? data[17] % 4 : 0;
    for (size_t e = 0, at = 18; e < edits && at + 2 < size; ++e, at += 3)
        line[((uint32_t(data[at]) << 8) | data[at + 1]) % length] = data[at + 2];
    VYXAncillaryData_Timecode_VITC gotVITC;
    gotVITC.SetPayloadData(line.data(), length);
    gotVITC.ParsePayloadData();
    // A distorted line may rightly fail to decode, so only one that decoded is held to the round
    // trip. The copy carries the decoded values and encodes them anew.
    if (gotVITC.GetPayloadValid()) {
        VYXAncillaryData_Timecode_VITC again(gotVITC);
        again.GeneratePayloadData();
        again.ParsePayloadData();
        Check(again.GetPayloadValid() && again.GetVITCType() == gotVITC.GetVITCType() &&
                  again.TimecodeString() == gotVITC.TimecodeString(),
              "a decoded VITC word encodes differently", gotVITC);
    }
    VYXAncillaryData_Cea608_Line21 gotLine;
    gotLine.SetPayloadData(line.data(), length);
    gotLine.ParsePayloadData();
    uint8_t b1 = 0, b2 = 0, c1 = 0, c2 = 0;
    bool valid = false, validAgain = false;
    gotLine.GetCCBytes(b1, b2, valid);
    if (valid) {
        VYXAncillaryData_Cea608_Line21 again(gotLine);
        again.GeneratePayloadData();
        again.ParsePayloadData();
        again.GetCCBytes(c1, c2, validAgain);
        Check(validAgain && c1 == b1 && c2 == b2, "decoded caption bytes encode differently", gotLine);
    }
    // Printed whether or not the lines decoded, so the text code also meets packets without valid
    // values.
    std::ostringstream text;
    gotVITC.Print(text);
    gotLine.Print(text);
}

// The list's readers over the same bytes as a field buffer, then the list
// out again through both transmit forms.
void FeedList(const uint8_t* data, size_t size, uint8_t mode)
{
    VYXAncillaryList list;
    // Bits 1 to 4 of mode set the list's options. 0x0A, for example, ignores checksum errors,
    // allows multi-RTP transmit and, with bit 2 clear, leaves multi-RTP receive on.
    list.SetIgnoreChecksumErrors((mode & 2) != 0);
    list.SetAllowMultiRTPReceive((mode & 4) == 0);
    const QRX4ByteBuffer buffer(data, size);
    VYXAncillaryList::SetFromDeviceAncBuffers(buffer, buffer, list, mode);
    list.AddReceivedAuxData(buffer, mode);
    // An odd last byte is dropped, as the VANC reader takes 16-bit words.
    std::vector<uint16_t> words(size / 2);
    if (!words.empty())
        std::memcpy(words.data(), data, words.size() * 2);
    list.AddVANCData(words, VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0xFFD), mode);
    list.ParseAllAncillaryData();
    list.SetAllowMultiRTPTransmit((mode & 8) != 0);
    // Kept between inputs: the transmit paths zero-fill them first.
    static QRX4ByteBuffer f1(4096), f2(4096);
    list.GetIPTransmitData(f1, f2, (mode & 16) != 0, 563);
    // What comes back is not compared with the list; these reads only have to get through the
    // written buffers.
    VYXAncillaryList back;
    VYXAncillaryList::SetFromDeviceAncBuffers(f1, f2, back, 0);
    // Uses the same two buffers again, so the IP form has to be read back before this call.
    list.GetTransmitData(f1, f2, (mode & 16) != 0, 563);
    VYXAncillaryList::SetFromDeviceAncBuffers(f1, f2, back, 0);
}

}  // namespace

void ancFeedFuzzInput(const uint8_t* data, size_t size)
{
    // Without a first byte there is no mode to steer by.
    if (!size)
        return;
    // The first byte steers; the rest is the buffer, copied to its exact size.
    const uint8_t mode = data[0];
    // With only the mode byte present, one byte is allocated but n is 0, so the feeders still see
    // an empty input.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size - 1 ? size - 1 : 1]);
    if (size > 1)
        std::memcpy(copy.get(), data + 1, size - 1);
    const size_t n = size - 1;
    FeedRTP(copy.get(), n, (mode & 1) != 0);
    FeedGUMP(copy.get(), n);
    FeedAux(copy.get(), n);
    FeedList(copy.get(), n, mode);
    FeedPayloads(copy.get(), n);
    FeedLines(copy.get(), n, mode);
    VYXAncillaryData::IsRTPAncBuffer(QRX4ByteBuffer(copy.get(), n));
    // Text forms of whatever the readers left, summary included.
    VYXAncillaryData last;
    uint32_t consumed = 0;
    last.InitWithReceivedData(copy.get(), uint32_t(n), VYXAncDataLoc(), consumed);
    (void)last.AsString(uint16_t(mode));
}
