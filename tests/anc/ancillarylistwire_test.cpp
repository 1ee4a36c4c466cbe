// A list through the card's field buffers: RTP and GUMP transmit, the
// receive paths, and the round trip between them.
#include "vyxanc/src/ancillarylist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/anc/ancpackets.h"
#include "tests/anc/ancwords.h"
#include "vyxanc/src/ancillarydata_cea608_line21.h"
#include "vyxanc/src/ancillarydata_cea608_vanc.h"
#include "vyxanc/src/ancillarydata_cea708.h"
#include "vyxanc/src/ancillarydata_framestatusinfo5251.h"
#include "vyxanc/src/ancillarydata_timecode_atc.h"
#include "vyxanc/src/ancillarydatafactory.h"
#include "vyxanc/src/rtpancpayloadheader.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

namespace {

// The payload header at a word offset of a buffer.
VYXRTPAncPayloadHeader HeaderAt(const QRX4ByteBuffer& buffer, uint32_t wordOffset)
{
    // Offsets count 32-bit words from the start of the buffer. The offset must stay inside the
    // buffer, or the unsigned subtraction for the remaining size would wrap.
    QRX4ByteBuffer view(static_cast<const uint8_t*>(buffer.GetHostPointer()) + 4 * wordOffset,
                        buffer.GetByteCount() - 4 * wordOffset);
    VYXRTPAncPayloadHeader header;
    EXPECT_TRUE(header.ReadFromBuffer(view));
    return header;
}

TEST(AncListTransmit, EmptyListGivesOneEmptyRTPPacketPerField)
{
    VYXAncillaryList list;
    QRX4ByteBuffer f1(64);
    QRX4ByteBuffer f2(64);
    // Filling with ones first makes the zero checks below meaningful, since stale bytes would show
    // up as 0xFF.
    f1.Fill(0xFFFFFFFF);
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetIPTransmitData(f1, f2, false, 563));
    const VYXRTPAncPayloadHeader header = HeaderAt(f1, 0);
    EXPECT_EQ(0, header.GetAncPacketCount());
    EXPECT_EQ(0, header.GetPayloadLength());
    EXPECT_EQ(20u, header.GetSequenceNumber()) << "the sequence number carries the byte size";
    EXPECT_TRUE(header.IsEndOfFieldOrFrame());
    EXPECT_TRUE(header.IsField1());
    EXPECT_TRUE(HeaderAt(f2, 0).IsField2());
    const uint8_t* bytes = static_cast<const uint8_t*>(f1.GetHostPointer());
    for (int i = 20; i < 64; ++i)
        EXPECT_EQ(0, bytes[i]) << "the filler word and the rest are the zero fill";
    // The length query counts the filler word and the sequence number does not: a bare header is
    // five words, or 20 bytes, and padding it to an even word count gives 24.
    uint32_t f1Bytes = 0, f2Bytes = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetIPTransmitDataLength(f1Bytes, f2Bytes, false, 563));
    EXPECT_EQ(24u, f1Bytes);
    EXPECT_EQ(24u, f2Bytes);
}

TEST(AncListTransmit, FieldSplitAtTheSecondFieldsFirstLine)
{
    VYXAncillaryList list;
    list.AddAncillaryDataByReference(MakePacket(0x41, 0x05, {1}, 9));
    list.AddAncillaryDataByReference(MakePacket(0x41, 0x06, {2}, 572));
    VYXAncRTPPackets f1, f2;
    VYXAncRTPCounts c1, c2;
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetRTPPackets(f1, f2, c1, c2, false, 563));
    EXPECT_EQ((VYXAncRTPCounts{1}), c1);
    EXPECT_EQ((VYXAncRTPCounts{1}), c2);
    // The same output vectors are passed in again and must be replaced, not appended to. In
    // progressive mode the start line is ignored and both packets go to field 1; field 2 still
    // gets one RTP packet, with a count of 0.
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetRTPPackets(f1, f2, c1, c2, true, 563));
    EXPECT_EQ((VYXAncRTPCounts{2}), c1);
    EXPECT_EQ((VYXAncRTPCounts{0}), c2);

    uint32_t b1 = 0, b2 = 0;
    // These are GUMP sizes: seven bytes of overhead plus one payload byte for each packet.
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetAncillaryDataTransmitSize(false, 563, b1, b2));
    EXPECT_EQ(8u, b1);
    EXPECT_EQ(8u, b2);
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetAncillaryDataTransmitSize(true, 563, b1, b2));
    EXPECT_EQ(16u, b1);
    EXPECT_EQ(0u, b2);

    QRX4ByteBuffer p1(64), p2(64);
    // A nonzero fill, so that the zero found in field 2 can only come from the transmit call.
    p2.Fill(0x11111111);
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetIPTransmitData(p1, p2, true, 563));
    EXPECT_TRUE(HeaderAt(p1, 0).IsProgressive());
    EXPECT_EQ(2, HeaderAt(p1, 0).GetAncPacketCount());
    const uint8_t* f2Bytes = static_cast<const uint8_t*>(p2.GetHostPointer());
    EXPECT_EQ(0, f2Bytes[0]) << "zero-filled, and nothing written for field 2";
}

TEST(AncListTransmit, MultiRTPMarksOnlyTheLastPacket)
{
    VYXAncillaryList list;
    list.SetAllowMultiRTPTransmit(true);
    for (uint8_t i = 0; i < 3; ++i)
        list.AddAncillaryDataByReference(MakePacket(0x41, i, Pattern(i * 4u, i), uint16_t(9 + i)));
    // With multi-RTP allowed, each packet gets an RTP payload of its own. The payloads hold 0, 4
    // and 8 bytes, so their data takes 3, 4 and 5 words and the walk below meets both even and odd
    // ends.
    QRX4ByteBuffer f1(512), f2(512);
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetIPTransmitData(f1, f2, false, 563));
    uint32_t offset = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const VYXRTPAncPayloadHeader header = HeaderAt(f1, offset);
        EXPECT_EQ(1, header.GetAncPacketCount());
        EXPECT_EQ(i == 2, header.IsEndOfFieldOrFrame());
        EXPECT_EQ(20u + header.GetPayloadLength(), header.GetSequenceNumber());
        // Steps over the five header words and the data, then up to an even word. The first packet
        // ends at 5 + 3 = 8 and needs no filler; the second ends at 8 + 5 + 4 = 17, so the third
        // header is at 18.
        offset += 5 + header.GetPayloadLength() / 4;
        offset += offset & 1;
    }
}

TEST(AncListTransmit, FillerWordOnlyAfterAnOddOffset)
{
    // DC 16: twenty values, seven data words with the packet header word.
    struct Case {
        uint32_t dc;
        uint32_t dataWords;
        // The word offset at which the second packet's header is expected.
        uint32_t next;
    };
    // DC 16 gives 20 ten-bit values, 200 bits in seven words, plus one packet header word: eight.
    // The first RTP packet ends at 5 + 8 = 13, and a filler word moves the next to 14. DC 19 gives
    // 230 bits in eight words, nine with the header word, and ends at 14 by itself.
    const Case cases[] = {{16, 8, 14}, {19, 9, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dc);
        VYXAncillaryList list;
        list.SetAllowMultiRTPTransmit(true);
        list.AddAncillaryDataByReference(MakePacket(0x41, 1, Pattern(c.dc, 1), 9));
        list.AddAncillaryDataByReference(MakePacket(0x41, 2, Pattern(4, 2), 10));
        QRX4ByteBuffer f1(256), f2(256);
        // Progressive mode puts both packets in field 1, so the field 2 start line can be 0.
        ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetIPTransmitData(f1, f2, true, 0));
        EXPECT_EQ(4 * c.dataWords, HeaderAt(f1, 0).GetPayloadLength());
        EXPECT_EQ(1, HeaderAt(f1, c.next).GetAncPacketCount());
        EXPECT_TRUE(HeaderAt(f1, c.next).IsEndOfFieldOrFrame());
    }
}

TEST(AncListTransmit, TheTwoHundredFiftySixthPacketIsSkipped)
{
    VYXAncillaryList list;
    for (int i = 0; i < 256; ++i)
        list.AddAncillaryDataByReference(MakePacket(0x41, uint8_t(i), {uint8_t(i)}, 9));
    VYXAncRTPPackets f1, f2;
    VYXAncRTPCounts c1, c2;
    // The RTP header's packet count is eight bits wide, so 255 is its limit. Multi-RTP was not
    // switched on here, so the surplus packet is dropped with a success status instead of starting
    // a second RTP packet.
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetRTPPackets(f1, f2, c1, c2, true, 0));
    EXPECT_EQ((VYXAncRTPCounts{255}), c1);
    ASSERT_EQ(1u, f1.size());
    // One payload byte makes five ten-bit values, 50 bits in two words, and the packet header word
    // brings that to three.
    EXPECT_EQ(255u * 3, f1[0].size());
}

TEST(AncListTransmit, RTPPacketStopsShortOfItsWordLimit)
{
    // 82 words per 255-byte packet: the 200th would pass 16383 words.
    VYXAncillaryList list;
    for (int i = 0; i < 210; ++i)
        list.AddAncillaryDataByReference(MakePacket(0x41, uint8_t(i), Pattern(255, uint32_t(i)), 9));
    VYXAncRTPPackets f1, f2;
    VYXAncRTPCounts c1, c2;
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetRTPPackets(f1, f2, c1, c2, true, 0));
    // 199 * 82 = 16318 words still fit under 16383, while 200 * 82 = 16400 would not. The
    // remaining packets are left out and the call still reports success.
    EXPECT_EQ((VYXAncRTPCounts{199}), c1);
    EXPECT_EQ(199u * 82, f1[0].size());
    uint32_t b1 = 0, b2 = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetIPTransmitDataLength(b1, b2, true, 0));
    // The upper bound is five header words, the largest payload and one filler word.
    EXPECT_LE(b1, 20u + 4 * 0x3FFF + 4);
}

TEST(AncListTransmit, RawPacketsAreNeverSentAsRTP)
{
    VYXAncillaryList list;
    list.AddAncillaryDataByReference(MakePacket(0, 0, Pattern(20, 1), 21, VYXAncDataCoding_Raw));
    VYXAncRTPPackets f1, f2;
    VYXAncRTPCounts c1, c2;
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetRTPPackets(f1, f2, c1, c2, true, 0));
    // Skipping the raw packet isn't an error: the field still gets its one RTP packet, with a
    // count of 0 and no data words.
    EXPECT_EQ((VYXAncRTPCounts{0}), c1);
    EXPECT_TRUE(f1[0].empty());
}

TEST(AncListTransmit, WriteRefusesMismatchedCountsAndShortBuffers)
{
    QRX4ByteBuffer buffer(40);
    // A nonzero start value shows that the byte count is reset even when the call is refused.
    uint32_t bytes = 7;
    // One payload with no count to go with it: the two vectors must have the same length.
    EXPECT_EQ(VYX_STATUS_BAD_PARAM, VYXAncillaryList::WriteRTPPackets(buffer, bytes, VYXAncRTPPackets(1), {}, false, true));
    EXPECT_EQ(0u, bytes);
    const VYXAncRTPPackets packets{std::vector<uint32_t>(20, 0)};
    // Twenty data words and the five header words need 100 bytes, and the buffer has 40.
    EXPECT_EQ(VYX_STATUS_FAIL, VYXAncillaryList::WriteRTPPackets(buffer, bytes, packets, {1}, false, true));
    QRX4ByteBuffer none;
    // With no buffer the call only measures: it succeeds and reports the size a real write would
    // need.
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXAncillaryList::WriteRTPPackets(none, bytes, packets, {1}, false, true));
    EXPECT_EQ(104u, bytes) << "25 words and the filler word";
    EXPECT_EQ(VYX_STATUS_UNSUPPORTED, VYXAncillaryList().UnsupportedTransmitOperation());
}

TEST(AncListTransmit, GUMPFillsWholeEightByteUnits)
{
    VYXAncillaryList list;
    std::vector<uint8_t> f1(13, 0xEE);
    std::vector<uint8_t> f2(8, 0xEE);
    // The zero fill works in whole units of eight bytes, so 13 bytes are cleared up to byte 8 and
    // the last five keep 0xEE. A caller whose size isn't a multiple of eight must expect old bytes
    // in the tail.
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetTransmitDataToPointers(false, 563, f1.data(), 13, f2.data(), 8));
    EXPECT_EQ(std::vector<uint8_t>(8, 0), std::vector<uint8_t>(f1.begin(), f1.begin() + 8));
    EXPECT_EQ(std::vector<uint8_t>(5, 0xEE), std::vector<uint8_t>(f1.begin() + 8, f1.end()));
    EXPECT_EQ(std::vector<uint8_t>(8, 0), f2);
}

TEST(AncListTransmit, GUMPStopsAtAPacketThatDoesNotFit)
{
    VYXAncillaryList list;
    list.AddAncillaryDataByReference(MakePacket(0x41, 1, Pattern(3, 1), 9));
    list.AddAncillaryDataByReference(MakePacket(0x41, 2, Pattern(3, 2), 10));
    list.AddAncillaryDataByReference(MakePacket(0x41, 3, Pattern(3, 3), 11));
    // Each packet takes 7 + 3 = 10 bytes. Two fill the 20 bytes exactly and the third is skipped
    // without an error; in 25 bytes, five are left over after two packets, and the third fails for
    // lack of room.
    QRX4ByteBuffer exact(20), none;
    EXPECT_EQ(VYX_STATUS_SUCCESS, list.GetTransmitData(exact, none, true, 0)) << "an exactly full field skips the rest";
    QRX4ByteBuffer room(25);
    EXPECT_EQ(VYX_STATUS_FAIL, list.GetTransmitData(room, none, true, 0));
}

// Builds a frame's list as a client would: digital packets on both fields.
VYXAncillaryList FrameList(bool withFrameStatus)
{
    VYXAncillaryList list;
    for (uint32_t i = 0; i < 12; ++i) {
        // Payload sizes run from 1 to 232 bytes. None is empty, because the GUMP receive path
        // drops empty packets and the round trip would come up short.
        VYXAncillaryData packet = MakePacket(uint8_t(0x41 + i % 3), uint8_t(i), Pattern(i * 21 % 255 + 1, i),
                                         uint16_t(i % 2 ? 9 + i : 570 + i));
        // Every third packet is on the C channel, and odd and even packets alternate between the
        // fields. The round trip thus has to preserve the channel and the line as well as the
        // payload.
        packet.SetLocationDataChannel(i % 3 ? VYXAncDataChannel_Y : VYXAncDataChannel_C);
        list.AddAncillaryDataByReference(packet);
    }
    if (withFrameStatus) {
        std::vector<uint8_t> bytes(8, 0);
        bytes[0] = 0xA0;
        list.AddAncillaryDataByReference(MakePacket(0x52, 0x51, bytes, 12));
    }
    return list;
}

TEST(AncListRoundTrip, RTPBuffersGiveBackTheList)
{
    for (bool multi : {false, true}) {
        for (bool progressive : {false, true}) {
            SCOPED_TRACE(testing::Message() << "multi " << multi << " progressive " << progressive);
            VYXAncillaryList sent = FrameList(true);
            sent.SetAllowMultiRTPTransmit(multi);
            QRX4ByteBuffer f1(16384), f2(16384);
            ASSERT_EQ(VYX_STATUS_SUCCESS, sent.GetIPTransmitData(f1, f2, progressive, 563));
            // The receive call is given no format, so the buffer has to be recognisable as RTP
            // from its contents.
            ASSERT_TRUE(VYXAncillaryData::IsRTPAncBuffer(f1));
            VYXAncillaryList received;
            ASSERT_EQ(VYX_STATUS_SUCCESS, VYXAncillaryList::SetFromDeviceAncBuffers(f1, f2, received, 77));
            EXPECT_EQ(VYX_STATUS_SUCCESS, received.Compare(sent)) << received.CompareWithInfoText(sent);
            const VYXAncillaryData* status = received.GetAncillaryDataWithType(VYXAncDataType_FrameStatusInfo5251);
            ASSERT_NE(nullptr, status) << "recognised on the way in";
            // The null check above must stay an assertion, as the pointer is dereferenced here;
            // the reference cast throws if the object has another class.
            EXPECT_FALSE(dynamic_cast<const VYXAncillaryData_FrameStatusInfo5251&>(*status).GetIsValidFrame());
            EXPECT_EQ(VYXAncBufferFormat_RTP, status->GetBufferFormat());
            EXPECT_EQ(0u, status->GetFrameID()) << "the RTP timestamp, not the caller's frame ID";
        }
    }
}

TEST(AncListRoundTrip, GUMPBuffersGiveBackTheList)
{
    VYXAncillaryList sent = FrameList(false);
    // GUMP carries no stream or link; the C channel and lines do survive.
    QRX4ByteBuffer f1(8192), f2(8192);
    ASSERT_EQ(VYX_STATUS_SUCCESS, sent.GetTransmitData(f1, f2, false, 563));
    VYXAncillaryList received;
    ASSERT_EQ(VYX_STATUS_SUCCESS, VYXAncillaryList::SetFromDeviceAncBuffers(f1, f2, received, 77));
    EXPECT_EQ(VYX_STATUS_SUCCESS, received.Compare(sent)) << received.CompareWithInfoText(sent);
    // GUMP buffers bring no timestamp with them, so the caller's frame ID is used, unlike on the
    // RTP path.
    EXPECT_EQ(77u, received.GetAncillaryDataAtIndex(0)->GetFrameID());
    EXPECT_EQ(VYXAncBufferFormat_SDI, received.GetAncillaryDataAtIndex(0)->GetBufferFormat());
}

// A client's typed packets: encoded on the way out, recognised and decoded
// on the way in. GUMP also carries the raw line-21 waveform, in pieces.
TEST(AncListRoundTrip, TypedPacketsComeBackAsTheirClasses)
{
    for (bool gump : {false, true}) {
        SCOPED_TRACE(gump ? "GUMP" : "RTP");
        VYXAncillaryList sent;
        VYXAncillaryData_Timecode_ATC atc;
        atc.SetTime(VYXAncTimecodeFormat_30fps, 10, 20, 30, 15);
        atc.SetDBB1PayloadType(1);
        sent.AddAncillaryDataByReference(atc);
        VYXAncillaryData_Cea608_Vanc vanc;
        vanc.SetLocationLineNumber(10);
        vanc.SetLine(false, 21);
        vanc.SetCCBytesWithParity('H', 'i');
        sent.AddAncillaryDataByReference(vanc);
        VYXAncillaryData_Cea708 cea708;
        // The bytes are a plain pattern, not a real caption packet. What is checked afterwards is
        // that the type is recognised and the contents match.
        const std::vector<uint8_t> cdp = Pattern(40, 3);
        cea708.SetPayloadData(cdp.data(), uint32_t(cdp.size()));
        cea708.SetLocationLineNumber(11);
        sent.AddAncillaryDataByReference(cea708);
        // Only GUMP gets the raw line, because RTP transmit leaves raw packets out and the
        // comparison of the two lists would fail.
        if (gump) {
            VYXAncillaryData_Cea608_Line21 line21;
            line21.SetCCBytes(0x94, 0x2C);
            sent.AddAncillaryDataByReference(line21);
        }
        QRX4ByteBuffer f1(8192), f2(8192);
        ASSERT_EQ(VYX_STATUS_SUCCESS, gump ? sent.GetTransmitData(f1, f2, false, 563)
                                           : sent.GetIPTransmitData(f1, f2, false, 563));
        VYXAncillaryList received;
        ASSERT_EQ(VYX_STATUS_SUCCESS, VYXAncillaryList::SetFromDeviceAncBuffers(f1, f2, received, 0));
        // A raw line arrives in 255-byte pieces; only the joined line decodes.
        EXPECT_EQ(VYX_STATUS_SUCCESS, received.ParseAllAncillaryData());
        EXPECT_EQ(VYX_STATUS_SUCCESS, received.Compare(sent)) << received.CompareWithInfoText(sent);

        const auto* gotATC = dynamic_cast<const VYXAncillaryData_Timecode_ATC*>(
            received.GetAncillaryDataWithType(VYXAncDataType_Timecode_ATC));
        ASSERT_NE(nullptr, gotATC);
        EXPECT_EQ("10:20:30:15", gotATC->TimecodeString());
        uint8_t dbb1 = 0;
        gotATC->GetDBB1(dbb1);
        EXPECT_EQ(1, dbb1);
        EXPECT_EQ(9, gotATC->GetLocationLineNumber());
        EXPECT_TRUE(gotATC->IsHanc());
        const auto* gotVanc = dynamic_cast<const VYXAncillaryData_Cea608_Vanc*>(
            received.GetAncillaryDataWithType(VYXAncDataType_Cea608_Vanc));
        ASSERT_NE(nullptr, gotVanc);
        uint8_t c1 = 0, c2 = 0;
        bool valid = false;
        // The characters were sent with parity bits and are compared with them stripped; the flag
        // tells whether the received bytes were usable.
        gotVanc->GetCCBytesStripParity(c1, c2, valid);
        EXPECT_TRUE(valid);
        EXPECT_EQ('H', c1);
        EXPECT_EQ('i', c2);
        EXPECT_EQ(21, gotVanc->GetLine());
        EXPECT_EQ(1u, received.CountAncillaryDataWithType(VYXAncDataType_Cea708));
        if (gump) {
            const auto* gotLine = dynamic_cast<const VYXAncillaryData_Cea608_Line21*>(
                received.GetAncillaryDataWithType(VYXAncDataType_Cea608_Line21));
            ASSERT_NE(nullptr, gotLine);
            // The 720 bytes travel as pieces of 255, 255 and 210, so this size proves that they
            // were joined again.
            EXPECT_EQ(720u, gotLine->GetDC());
            gotLine->GetCCBytes(c1, c2, valid);
            EXPECT_TRUE(valid);
            EXPECT_EQ(0x94, c1);
            EXPECT_EQ(0x2C, c2);
        }
    }
}

// One RTP payload with three packets, the second one's checksum broken.
std::vector<uint32_t> ThreePacketPayload(bool breakSecond)
{
    std::vector<uint32_t> data;
    for (uint8_t i = 0; i < 3; ++i) {
        VYXAncillaryData packet = MakePacket(0x41, i, Pattern(3, i), uint16_t(9 + i));
        // Each packet takes four words: a header word, then seven ten-bit values, 70 bits, in
        // three more. The second packet therefore starts at word 4.
        const size_t before = data.size();
        packet.GenerateTransmitData(data);
        if (i == 1 && breakSecond) {
            // Value 6, the checksum: its low bits at the top of the third data word.
            std::vector<uint8_t> bytes = BytesOf(data);
            // This is byte 28, the first byte of the packet's last word. Its top six bits are the
            // low six bits of the checksum, so 0x10 flips checksum bit 2 and leaves the payload
            // intact.
            bytes[4 * (before + 3)] ^= 0x10;
            data = WordsOf(bytes);
        }
    }
    VYXRTPAncPayloadHeader header;
    // The payload length is in bytes and covers the packet data only: 12 words give 48. The header
    // can be written only now, once the data size is known.
    header.SetAncPacketCount(3).SetPayloadLength(uint16_t(4 * data.size())).SetTimeStamp(0x1234).SetField1();
    std::vector<uint32_t> words;
    header.WriteToULWordVector(words, true);
    words.insert(words.end(), data.begin(), data.end());
    return words;
}

TEST(AncListReceive, BadChecksumEndsThePayloadUnlessIgnored)
{
    VYXAncillaryList strict;
    EXPECT_EQ(VYX_STATUS_FAIL, strict.AddReceivedAncillaryData(ThreePacketPayload(true)));
    // The packet before the broken one is kept, and the good one after it is never reached. A
    // caller that sees the failure may therefore still have a partly filled list.
    EXPECT_EQ(1u, strict.CountAncillaryData());
    VYXAncillaryList lenient;
    lenient.SetIgnoreChecksumErrors(true);
    EXPECT_EQ(VYX_STATUS_SUCCESS, lenient.AddReceivedAncillaryData(ThreePacketPayload(true)));
    ASSERT_EQ(3u, lenient.CountAncillaryData());
    // The frame ID comes from the header's RTP timestamp.
    EXPECT_EQ(0x1234u, lenient.GetAncillaryDataAtIndex(2)->GetFrameID());
}

TEST(AncListReceive, PayloadHeaderChecks)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        VYXStatus want;
    };
    const std::vector<uint32_t> good = ThreePacketPayload(false);
    // The good payload with its header changed by edit.
    auto edited = [&good](size_t words, const std::function<void(VYXRTPAncPayloadHeader&)>& edit) {
        // Starts from the good header, so a case differs from it only in the field that edit
        // changes. The word count can cut the copy short, but must not exceed the size of the good
        // payload.
        VYXRTPAncPayloadHeader header;
        header.ReadULWordVector(good);
        edit(header);
        std::vector<uint32_t> out(good.begin(), good.begin() + std::ptrdiff_t(words));
        // Passing false keeps the words already in the vector and puts the header over the first
        // five. With true, as in the builder above, the vector starts afresh.
        header.WriteToULWordVector(out, false);
        return out;
    };
    const std::vector<uint32_t> noCount = edited(good.size(), [](VYXRTPAncPayloadHeader& h) { h.SetAncPacketCount(0); });
    // Claims 52 bytes of data where 48 follow the header.
    const std::vector<uint32_t> longer = edited(
        good.size(), [](VYXRTPAncPayloadHeader& h) { h.SetPayloadLength(uint16_t(h.GetPayloadLength() + 4)); });
    // Still announces three packets, but no data follows, which is a failure; a count of 0 with
    // data behind it is accepted and ignored.
    const std::vector<uint32_t> headerOnly = edited(5, [](VYXRTPAncPayloadHeader& h) { h.SetPayloadLength(0); });
    const std::vector<uint32_t> badField = edited(good.size(), [](VYXRTPAncPayloadHeader& h) { h.SetFieldSignal(1); });
    const Case cases[] = {
        {"good", good, VYX_STATUS_SUCCESS},
        {"empty", {}, VYX_STATUS_SUCCESS},
        {"four_words", {1, 2, 3, 4}, VYX_STATUS_FAIL},
        {"null_header", std::vector<uint32_t>(5, 0), VYX_STATUS_SUCCESS},
        {"field_signal_1", badField, VYX_STATUS_FAIL},
        {"anc_count_0", noCount, VYX_STATUS_SUCCESS},
        {"length_past_the_words", longer, VYX_STATUS_BADBUFFERCOUNT},
        {"no_data_words", headerOnly, VYX_STATUS_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VYXAncillaryList list;
        EXPECT_EQ(c.want, list.AddReceivedAncillaryData(c.words));
        // Success alone doesn't mean that packets arrived: the empty, all-zero and zero-count
        // cases succeed and must add nothing.
        EXPECT_EQ(std::string(c.name) == "good" ? 3u : 0u, list.CountAncillaryData());
    }
}

TEST(AncListReceive, DeviceBufferWithTwoRTPPackets)
{
    // Two RTP packets of 17 and 23 words (an odd offset after the first: one
    // filler word) laid out as the transmit path does.
    const std::vector<uint32_t> first = ThreePacketPayload(false);
    // Each payload is 5 + 3 * 4 = 17 words, so the second header belongs at word 18, behind one
    // filler word.
    std::vector<uint8_t> bytes = BytesOf(first);
    if ((first.size() & 1) != 0)
        bytes.insert(bytes.end(), 4, 0);
    const std::vector<uint8_t> second = BytesOf(ThreePacketPayload(false));
    bytes.insert(bytes.end(), second.begin(), second.end());
    // The zero tail stands for the unused rest of a device buffer. The walk must treat the
    // all-zero header it finds there as the end, not as an error.
    bytes.insert(bytes.end(), 64, 0);
    for (bool multi : {true, false}) {
        SCOPED_TRACE(multi);
        VYXAncillaryList list;
        // With multi-RTP receive off, reading stops after the first RTP packet, which gives three
        // packets instead of six.
        list.SetAllowMultiRTPReceive(multi);
        EXPECT_EQ(VYX_STATUS_SUCCESS,
                  VYXAncillaryList::AddFromDeviceAncBuffer(QRX4ByteBuffer(bytes.data(), bytes.size()), list, 5));
        EXPECT_EQ(multi ? 6u : 3u, list.CountAncillaryData());
    }
    // A header that claims more than the buffer holds: refused, not read past.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 40);
    VYXAncillaryList list;
    EXPECT_EQ(VYX_STATUS_BADBUFFERCOUNT,
              VYXAncillaryList::AddFromDeviceAncBuffer(QRX4ByteBuffer(cut.data(), cut.size()), list, 5));
}

TEST(AncListReceive, RawGUMPPiecesOfOneLocationAreJoined)
{
    VYXAncillaryList sent;
    sent.AddAncillaryDataByReference(MakePacket(0, 0, Pattern(300, 1), 21, VYXAncDataCoding_Raw));
    sent.AddAncillaryDataByReference(MakePacket(0x41, 0x05, {1, 2}, 30));
    sent.AddAncillaryDataByReference(MakePacket(0x41, 0x06, {}, 31));
    uint32_t b1 = 0, b2 = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS, sent.GetAncillaryDataTransmitSize(true, 0, b1, b2));
    // GUMP carries at most 255 payload bytes in a packet, so the 300 raw bytes are split into 255
    // and 45 with seven bytes of overhead each. The other two packets take 2 + 7 and 0 + 7 bytes,
    // for 330 in all.
    EXPECT_EQ(300u + 14 + 9 + 7, b1);
    std::vector<uint8_t> f1(b1);
    ASSERT_EQ(VYX_STATUS_SUCCESS, sent.GetTransmitDataToPointers(true, 0, f1.data(), b1, nullptr, 0));
    VYXAncillaryList received;
    ASSERT_EQ(VYX_STATUS_SUCCESS, received.AddReceivedGUMPBytes(f1.data(), b1, 3));
    ASSERT_EQ(2u, received.CountAncillaryData()) << "the empty packet never enters";
    const VYXAncillaryData* line = received.GetAncillaryDataAtIndex(0);
    // The two raw pieces share one location and have become one packet again, with the payload in
    // its original order.
    EXPECT_TRUE(line->IsRaw());
    EXPECT_EQ(300u, line->GetDC());
    EXPECT_EQ(0, std::memcmp(Pattern(300, 1).data(), line->GetPayloadData(), 300));
    EXPECT_EQ(30, received.GetAncillaryDataAtIndex(1)->GetLocationLineNumber());
    EXPECT_EQ(VYX_STATUS_NULL, received.AddReceivedGUMPBytes(nullptr, 10, 0));
}

TEST(AncListReceive, AuxPacketsBecomeHDMIPackets)
{
    // Three slots of 32 bytes, each starting with its packet type. The first is an InfoFrame whose
    // length byte says 13.
    std::vector<uint8_t> bytes(96, 0);
    bytes[0] = 0x82;
    bytes[2] = 0x0D;
    bytes[32] = 0x02;
    bytes[64] = 0x00;  // not a packet type: the end
    VYXAncillaryList list;
    EXPECT_EQ(VYX_STATUS_SUCCESS, list.AddReceivedAuxData(QRX4ByteBuffer(bytes.data(), bytes.size()), 9));
    ASSERT_EQ(2u, list.CountAncillaryData());
    EXPECT_EQ(2u, list.CountAncillaryDataWithType(VYXAncDataType_HDMI_Aux));
    EXPECT_TRUE(list.GetAncillaryDataAtIndex(0)->IsHDMIInfoFrame());
    EXPECT_EQ(9u, list.GetAncillaryDataAtIndex(1)->GetFrameID());
    EXPECT_EQ(VYX_STATUS_NULL, list.AddReceivedAuxData(QRX4ByteBuffer(), 0));
}

TEST(AncListReceive, VANCWords)
{
    const VYXAncDataLoc where(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 13, 0xFFD);
    VYXAncillaryData packet = MakePacket(0x41, 0x05, {7, 8});
    std::vector<uint16_t> words;
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(words));
    VYXAncillaryList list;
    EXPECT_EQ(VYX_STATUS_SUCCESS, list.AddVANCData(words, where, 4));
    ASSERT_EQ(1u, list.CountAncillaryData());
    const VYXAncillaryData* got = list.GetAncillaryDataAtIndex(0);
    EXPECT_EQ(VYXAncBufferFormat_FBVANC, got->GetBufferFormat());
    EXPECT_EQ(13, got->GetLocationLineNumber());
    EXPECT_EQ(4u, got->GetFrameID());
    EXPECT_TRUE(got->ChecksumOK());
    // The full packet is nine words: three flag words, DID, SID, DC, two payload words and the
    // checksum. The first six hold no payload or checksum.
    EXPECT_EQ(VYX_STATUS_RANGE, list.AddVANCData(std::vector<uint16_t>(words.begin(), words.begin() + 6), where));
    // Damages the second flag word, so the words no longer start a packet. The value is put back
    // afterwards so that the last case fails only because of its length.
    words[1] = 0x3FE;
    EXPECT_EQ(VYX_STATUS_FAIL, list.AddVANCData(words, where));
    words[1] = 0x3FF;
    words.pop_back();
    EXPECT_EQ(VYX_STATUS_RANGE, list.AddVANCData(words, where)) << "a packet shorter than its DC";
    // The refused calls leave the list as it was.
    EXPECT_EQ(1u, list.CountAncillaryData());
}

TEST(AncFactory, RecognisesTheFrameStatusPackets)
{
    struct Case {
        const char* name;
        VYXAncillaryData packet;
        VYXAncDataType want;
    };
    // The IDs alone don't decide the type: the payload size must match too, 11 bytes for one
    // packet and 8 for the other, and the coding must be digital.
    const Case cases[] = {
        {"524d_11", MakePacket(0x52, 0x4D, Pattern(11, 1)), VYXAncDataType_FrameStatusInfo524D},
        {"524d_10", MakePacket(0x52, 0x4D, Pattern(10, 1)), VYXAncDataType_Unknown},
        {"5251_8", MakePacket(0x52, 0x51, Pattern(8, 1)), VYXAncDataType_FrameStatusInfo5251},
        {"5251_11", MakePacket(0x52, 0x51, Pattern(11, 1)), VYXAncDataType_Unknown},
        {"5251_raw", MakePacket(0x52, 0x51, Pattern(8, 1), 9, VYXAncDataCoding_Raw), VYXAncDataType_Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, VYXAncillaryDataFactory::GuessAncillaryDataType(c.packet));
    }
}

TEST(AncFactory, CreatesTheClassOfAType)
{
    const VYXAncillaryData source = MakePacket(0x52, 0x51, Pattern(8, 1));
    // The source is a usable packet, so a null result can only be due to the type asked for.
    for (int type : {1, 7, 8, 11, 12, 13, 15})
        EXPECT_EQ(nullptr, VYXAncillaryDataFactory::Create(VYXAncDataType(type), &source)) << type;
    // Create hands over ownership of the new object, hence the smart pointers. With the unknown
    // type the result is a plain copy of the source, and as nothing decodes its payload, it isn't
    // marked valid.
    std::unique_ptr<VYXAncillaryData> plain(VYXAncillaryDataFactory::Create(VYXAncDataType_Unknown, &source));
    ASSERT_NE(nullptr, plain);
    EXPECT_TRUE(*plain == source);
    EXPECT_FALSE(plain->GetPayloadValid());
    std::unique_ptr<VYXAncillaryData> typed(
        VYXAncillaryDataFactory::Create(VYXAncDataType_FrameStatusInfo5251, &source));
    ASSERT_NE(nullptr, dynamic_cast<VYXAncillaryData_FrameStatusInfo5251*>(typed.get()));
    // Creating a typed packet from a source also decodes it, so no separate parse call is needed.
    EXPECT_TRUE(typed->GetPayloadValid());
    std::unique_ptr<VYXAncillaryData> fresh(
        VYXAncillaryDataFactory::Create(VYXAncDataType_FrameStatusInfo5251, nullptr));
    // Without a source the object is still created with its own IDs, but its payload counts as not
    // valid because nothing has been decoded.
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(0x51, fresh->GetSID());
    EXPECT_FALSE(fresh->GetPayloadValid());
}

}  // namespace
