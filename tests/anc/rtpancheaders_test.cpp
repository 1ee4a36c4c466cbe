/*
 * Checks how the RTP payload header (five 32-bit words) and the ancillary packet header (one word)
 * convert between field values and wire bytes. Most tests set fields, encode to words and compare
 * them as memory bytes, or decode known bytes and query the fields. The rest cover short vectors
 * and buffers, field widths, printing, and how a data location maps onto the packet header's
 * stream and channel bits. FullHeader and kFullHeaderBytes describe the same header and must be
 * changed together.
 */
#include "vyxanc/src/rtpancpacketheader.h"
#include "vyxanc/src/rtpancpayloadheader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "tests/anc/ancwords.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

namespace {

// The multi-byte values have differing bytes, so a swapped or misplaced byte shows up in a
// comparison. The sequence number is split on the wire: C3D4 goes into word 0 and A1B2 into word
// 3.
VYXRTPAncPayloadHeader FullHeader()
{
    VYXRTPAncPayloadHeader header;
    header.SetCCBits(0x5)
        .SetEndOfFieldOrFrame(true)
        .SetPayloadType(0x64)
        .SetSequenceNumber(0xA1B2C3D4)
        .SetTimeStamp(0x01020304)
        .SetSyncSourceID(0xDEADBEEF)
        .SetPayloadLength(0x0123)
        .SetAncPacketCount(7)
        .SetField2();
    return header;
}

// Held as bytes in sending order and converted with BytesOf and WordsOf, which copy memory without
// swapping.
const std::vector<uint8_t> kFullHeaderBytes = {
    0x85, 0xE4, 0xC3, 0xD4,  // V=2 P=0 X=0 CC=5 | M=1 PT=0x64 | seq low
    0x01, 0x02, 0x03, 0x04,  // timestamp
    0xDE, 0xAD, 0xBE, 0xEF,  // SSRC
    0xA1, 0xB2, 0x01, 0x23,  // extended seq | length
    0x07, 0xC0, 0x00, 0x00,  // ANC count | F=3 | reserved
};

TEST(RTPAncPayloadHeader, NewHeaderIsVersionTwoAndValid)
{
    const VYXRTPAncPayloadHeader header;
    EXPECT_FALSE(header.IsNULL());
    EXPECT_TRUE(header.IsValid());
    EXPECT_TRUE(header.IsProgressive());
    EXPECT_TRUE(header.NoFieldSpecified());
}

TEST(RTPAncPayloadHeader, WritesTheWireLayout)
{
    std::vector<uint32_t> words;
    // The true argument makes the call replace the vector's contents; with false, words beyond the
    // fifth survive.
    EXPECT_TRUE(FullHeader().WriteToULWordVector(words, true));
    EXPECT_EQ(kFullHeaderBytes, BytesOf(words));
}

TEST(RTPAncPayloadHeader, ReadsTheWireLayoutBack)
{
    VYXRTPAncPayloadHeader header;
    ASSERT_TRUE(header.ReadULWordVector(WordsOf(kFullHeaderBytes)));
    EXPECT_TRUE(header == FullHeader());
    EXPECT_EQ(0xA1B2C3D4u, header.GetSequenceNumber());
    EXPECT_EQ(0x01020304u, header.GetTimeStamp());
    EXPECT_EQ(0xDEADBEEFu, header.GetSyncSourceID());
    EXPECT_EQ(0x0123, header.GetPayloadLength());
    EXPECT_EQ(7, header.GetAncPacketCount());
    EXPECT_EQ(0x64, header.GetPayloadType());
    EXPECT_TRUE(header.IsEndOfFieldOrFrame());
    EXPECT_TRUE(header.IsField2());
    EXPECT_FALSE(header.IsField1());
    EXPECT_FALSE(header.HasPaddingBytes());
    EXPECT_FALSE(header.HasExtension());
}

TEST(RTPAncPayloadHeader, ReadsPaddingExtensionAndIgnoresReservedBits)
{
    std::vector<uint8_t> bytes = kFullHeaderBytes;
    // 0x85 becomes 0xB5: version 2 and CC=5 stay as they were while both flags turn on.
    bytes[0] |= 0x30;          // P and X
    bytes[17] |= 0x3F;         // reserved bits
    bytes[19] = 0xFF;
    VYXRTPAncPayloadHeader header;
    ASSERT_TRUE(header.ReadULWordVector(WordsOf(bytes)));
    EXPECT_TRUE(header.HasPaddingBytes());
    EXPECT_TRUE(header.HasExtension());
    EXPECT_EQ(3, header.GetFieldSignal());
    std::vector<uint32_t> again;
    header.WriteToULWordVector(again, true);
    // Byte 17 was 0xFF; the mask keeps the top two bits, F=3, and clears the six reserved ones,
    // which is what the rewritten header must hold.
    bytes[17] &= 0xC0;
    bytes[19] = 0;
    EXPECT_EQ(bytes, BytesOf(again)) << "reserved bits are written as 0";
}

TEST(RTPAncPayloadHeader, AllZeroWordsReadAsNullAndInvalid)
{
    QRX4ByteBuffer buffer(20);
    VYXRTPAncPayloadHeader header;
    // Reading succeeds because 20 bytes are enough for five words. The return value does not vouch
    // for the content, so IsValid has to be asked separately; here the version bits are 0 instead
    // of 2.
    ASSERT_TRUE(header.ReadFromBuffer(buffer));
    EXPECT_TRUE(header.IsNULL());
    EXPECT_FALSE(header.IsValid());
}

TEST(RTPAncPayloadHeader, FieldSignalOneIsInvalid)
{
    VYXRTPAncPayloadHeader header = FullHeader();
    // Of the four values two bits can hold, 1 is the one that names neither progressive nor a
    // field.
    header.SetFieldSignal(1);
    EXPECT_FALSE(header.IsValid());
    std::ostringstream text;
    header.Print(text);
    const std::string printed = text.str();
    // The expected ending is exactly 16 characters long, so the substr offset must change along
    // with the text.
    EXPECT_EQ(" F=BAD (invalid)", printed.substr(printed.size() - 16));
}

TEST(RTPAncPayloadHeader, PrintsOneLine)
{
    std::ostringstream text;
    text << FullHeader();
    // The leading hex number is word 0 in wire order, while lengths and counts print in decimal:
    // 0x0123 appears as 291.
    EXPECT_EQ("0x85E4C3D4: V=2 P=0 X=0 CC=5 M=EOF PT=0x64 Seq#=0xA1B2C3D4 TS=0x01020304 SSRC=0xDEADBEEF PayLen=291 "
              "AncCnt=7 F=i/F2",
              text.str());
    std::ostringstream plain;
    VYXRTPAncPayloadHeader().SetField1().Print(plain);
    EXPECT_EQ("0x80000000: V=2 P=0 X=0 CC=0 M=0 PT=0x00 Seq#=0x00000000 TS=0x00000000 SSRC=0x00000000 PayLen=0 "
              "AncCnt=0 F=i/F1",
              plain.str());
}

TEST(RTPAncPayloadHeader, ShortVectorChangesNothingLongOneReadsFive)
{
    VYXRTPAncPayloadHeader header = FullHeader();
    // Four words are one short. The header must be rejected before any field is assigned, or the
    // comparison below would find zeros in it.
    EXPECT_FALSE(header.ReadULWordVector(std::vector<uint32_t>(4, 0)));
    EXPECT_TRUE(header == FullHeader());

    std::vector<uint32_t> seven = WordsOf(kFullHeaderBytes);
    // Extra words after the fifth are ignored, so a vector that continues past the header can be
    // passed whole.
    seven.push_back(0xFFFFFFFF);
    seven.push_back(0xFFFFFFFF);
    VYXRTPAncPayloadHeader read;
    EXPECT_TRUE(read.ReadULWordVector(seven));
    EXPECT_TRUE(read == FullHeader());
}

TEST(RTPAncPayloadHeader, WriteGrowsOrOverwritesTheFirstFive)
{
    // Three words are too few, so the vector grows to five and the old 0x11111111 values are
    // overwritten.
    std::vector<uint32_t> three(3, 0x11111111);
    EXPECT_TRUE(FullHeader().WriteToULWordVector(three, false));
    EXPECT_EQ(kFullHeaderBytes, BytesOf(three));

    std::vector<uint32_t> nine(9, 0x22222222);
    EXPECT_TRUE(FullHeader().WriteToULWordVector(nine, false));
    ASSERT_EQ(9u, nine.size());
    EXPECT_EQ(kFullHeaderBytes, BytesOf(std::vector<uint32_t>(nine.begin(), nine.begin() + 5)));
    for (size_t i = 5; i < 9; ++i)
        EXPECT_EQ(0x22222222u, nine[i]);

    EXPECT_TRUE(FullHeader().WriteToULWordVector(nine, true));
    EXPECT_EQ(5u, nine.size());
}

TEST(RTPAncPayloadHeader, BufferWriteNeedsRoomForFiveWordsFromTheOffset)
{
    // The offset counts words: 3 words are 12 bytes, plus 20 for the header makes 32. A buffer of
    // 31 bytes is one short, and 32 fits exactly.
    QRX4ByteBuffer small(31);
    EXPECT_FALSE(FullHeader().WriteToBuffer(small, 3));
    QRX4ByteBuffer exact(32);
    ASSERT_TRUE(FullHeader().WriteToBuffer(exact, 3));
    const uint8_t* bytes = static_cast<const uint8_t*>(exact.GetHostPointer());
    EXPECT_EQ(kFullHeaderBytes, std::vector<uint8_t>(bytes + 12, bytes + 32));
    // Byte 11 is the last one before the offset and must stay untouched.
    EXPECT_EQ(0, bytes[11]);
    QRX4ByteBuffer empty;
    EXPECT_FALSE(FullHeader().WriteToBuffer(empty, 0));
    // In 32-bit arithmetic 0xFFFFFFFF * 4 + 20 wraps to 16, which would seem to fit into the
    // 32-byte buffer.
    EXPECT_FALSE(FullHeader().WriteToBuffer(exact, 0xFFFFFFFF)) << "the offset must not wrap";

    VYXRTPAncPayloadHeader read;
    EXPECT_FALSE(read.ReadFromBuffer(QRX4ByteBuffer(19)));
    EXPECT_FALSE(read.ReadFromBuffer(empty));
}

TEST(RTPAncPayloadHeader, WordIndexAboveFour)
{
    VYXRTPAncPayloadHeader header = FullHeader();
    EXPECT_FALSE(header.SetFromPacketHeaderULWordAtIndex(5, 0xFFFFFFFF));
    EXPECT_TRUE(header == FullHeader());
    EXPECT_EQ(0u, header.GetPacketHeaderULWordForIndex(5));
    // Starts at 1 so that the check below proves a failed call sets the output to 0 and does not
    // leave it alone.
    uint32_t out = 1;
    EXPECT_FALSE(header.GetPacketHeaderULWordForIndex(5, out));
    EXPECT_EQ(0u, out);
    EXPECT_TRUE(header.GetPacketHeaderULWordForIndex(1, out));
    EXPECT_EQ(0x04030201u, out) << "wire bytes 01 02 03 04 held as they lie";
}

TEST(RTPAncPayloadHeader, SequenceHalvesComeFromTheirOwnWords)
{
    VYXRTPAncPayloadHeader header;
    // Both halves start with known values, so each step shows that loading one word replaces its
    // own half and keeps the other: 0x11112222, then 0x1111C3D4, then 0xA1B2C3D4.
    header.SetSequenceNumber(0x11112222);
    const std::vector<uint32_t> wire = WordsOf(kFullHeaderBytes);
    header.SetFromPacketHeaderULWordAtIndex(0, wire[0]);
    EXPECT_EQ(0x1111C3D4u, header.GetSequenceNumber());
    header.SetFromPacketHeaderULWordAtIndex(3, wire[3]);
    EXPECT_EQ(0xA1B2C3D4u, header.GetSequenceNumber());
}

TEST(RTPAncPayloadHeader, SettersKeepTheirFieldWidths)
{
    VYXRTPAncPayloadHeader header;
    // Each value is wider than its field: 0xFF is cut to 7 bits for the payload type and to 4 for
    // CC, and 6 (binary 110) to 2. Uncut, the payload type would set the marker bit and CC would
    // spill into the flags, so the first two bytes would not be 0x8F 0x7F.
    header.SetPayloadType(0xFF).SetCCBits(0xFF).SetFieldSignal(6);
    EXPECT_EQ(0x7F, header.GetPayloadType());
    EXPECT_EQ(2, header.GetFieldSignal());
    std::vector<uint32_t> words;
    header.WriteToULWordVector(words, true);
    const std::vector<uint8_t> bytes = BytesOf(words);
    EXPECT_EQ((std::vector<uint8_t>{0x8F, 0x7F, 0x00, 0x00}), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4));
    EXPECT_TRUE(header != VYXRTPAncPayloadHeader());
}

// Memory bytes of a single header word, in the order they would be sent.
std::vector<uint8_t> WordBytes(uint32_t wire)
{
    return BytesOf(std::vector<uint32_t>{wire});
}

TEST(RTPAncPacketHeader, WritesTheWireLayout)
{
    VYXRTPAncPacketHeader header;
    // From the top, the word holds C (1 bit), line (11), horizontal offset (12), S (1) and stream
    // (7). With the rest all ones, the clear low bit of 0xFFE marks where the offset ends.
    header.SetCChannel().SetLineNumber(0x7FF).SetHorizOffset(0xFFE).SetDataStreamFlag(true).SetStreamNumber(0x7F);
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF, 0xFE, 0xFF}), WordBytes(header.GetULWord()));
    // S is still set from the first chain, which is why stream 2 ends up as 0x82.
    header.SetYChannel().SetLineNumber(9).SetHorizOffset(0xFFD).SetStreamNumber(2);
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x9F, 0xFD, 0x82}), WordBytes(header.GetULWord()));
    // One word already present tells the two modes apart: false appends and gives two words, true
    // leaves the header alone in the vector.
    std::vector<uint32_t> words{1};
    EXPECT_TRUE(header.WriteToULWordVector(words, false));
    EXPECT_EQ(2u, words.size());
    EXPECT_TRUE(header.WriteToULWordVector(words, true));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x9F, 0xFD, 0x82}), BytesOf(words));
}

TEST(RTPAncPacketHeader, StreamNumberWrittenOnlyWithS)
{
    // The last byte 0x05 has S clear and stream 5. Decoding keeps the 5, but encoding writes 0x00,
    // so such a word does not survive a round trip.
    const std::vector<uint32_t> word = WordsOf({0x80, 0x9F, 0xFD, 0x05});
    VYXRTPAncPacketHeader header;
    ASSERT_TRUE(header.ReadFromULWordVector(word, 0));
    EXPECT_FALSE(header.IsSBitSet());
    EXPECT_TRUE(header.IsCBitSet());
    EXPECT_EQ(5, header.GetStreamNumber()) << "read whether or not S is set";
    EXPECT_EQ(9, header.GetLineNumber());
    EXPECT_EQ(0xFFD, header.GetHorizOffset());
    EXPECT_EQ((std::vector<uint8_t>{0x80, 0x9F, 0xFD, 0x00}), WordBytes(header.GetULWord()));
    EXPECT_FALSE(header.ReadFromULWordVector(word, 1));
}

TEST(RTPAncPacketHeader, LineNumberHasElevenBitsOnTheWire)
{
    VYXRTPAncPacketHeader header;
    // 0x900 needs 12 bits; keeping the low 11 leaves 0x100. This setter cuts at once, whereas
    // SetFromDataLocation keeps 0x900 in the object and the cut happens only when the word is
    // encoded.
    header.SetLineNumber(0x900);
    EXPECT_EQ(0x100, header.GetLineNumber());

    VYXRTPAncPacketHeader fromLocation;
    fromLocation.SetFromDataLocation(VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 0x900));
    EXPECT_EQ(0x900, fromLocation.GetLineNumber());
    VYXRTPAncPacketHeader read;
    read.SetFromULWord(fromLocation.GetULWord());
    EXPECT_EQ(0x100, read.GetLineNumber());
}

// One location, the header bits it must produce, and the link and stream read back from them. The
// way back can differ from the input because the wire has a single stream number for both.
struct MappingCase {
    const char* name;
    VYXAncDataLoc location;
    bool sFlag;
    uint8_t streamNumber;
    bool cFlag;
    VYXAncDataLink linkBack;
    VYXAncDataStream streamBack;
};

// Number 0 reads back as link A stream 1, 1 as link B stream 2, and 2 as link A stream 3. Link B
// gives 1 even when the location says stream 1. With link and stream both unknown, S stays clear
// and the number is 0.
const MappingCase kMappingCases[] = {
    {"link_a_stream_1", VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0xFFD), true, 0,
     false, VYXAncDataLink_A, VYXAncDataStream_1},
    {"link_b_stream_unknown", VYXAncDataLoc(VYXAncDataLink_B, VYXAncDataStream_Unknown, VYXAncDataChannel_C, 9, 0xFFD),
     true, 1, true, VYXAncDataLink_B, VYXAncDataStream_2},
    {"link_b_stream_1_is_not_kept",
     VYXAncDataLoc(VYXAncDataLink_B, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0xFFD), true, 1, false,
     VYXAncDataLink_B, VYXAncDataStream_2},
    {"link_unknown_stream_3", VYXAncDataLoc(VYXAncDataLink_Unknown, VYXAncDataStream_3, VYXAncDataChannel_Y, 9, 0xFFD),
     true, 2, false, VYXAncDataLink_A, VYXAncDataStream_3},
    {"both_unknown", VYXAncDataLoc(VYXAncDataLink_Unknown, VYXAncDataStream_Unknown, VYXAncDataChannel_Unknown, 9, 0),
     false, 0, false, VYXAncDataLink_A, VYXAncDataStream_1},
};

class PacketHeaderMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(PacketHeaderMapping, LocationToHeaderAndBack)
{
    const MappingCase& c = GetParam();
    VYXRTPAncPacketHeader header;
    header = c.location;
    EXPECT_EQ(c.sFlag, header.IsSBitSet());
    EXPECT_EQ(c.streamNumber, header.GetStreamNumber());
    EXPECT_EQ(c.cFlag, header.IsCBitSet());
    VYXRTPAncPacketHeader read;
    // Goes through the encoded word into a second header, so only what the wire carries can reach
    // the comparison.
    read.SetFromULWord(header.GetULWord());
    const VYXAncDataLoc back = read.AsDataLocation();
    EXPECT_EQ(c.linkBack, back.fLink);
    EXPECT_EQ(c.streamBack, back.fStream);
    // The channel is a single bit, so an unknown channel comes back as Y.
    EXPECT_EQ(c.cFlag ? VYXAncDataChannel_C : VYXAncDataChannel_Y, back.fChannel);
    EXPECT_EQ(c.location.fLineNumber, back.fLineNumber);
    EXPECT_EQ(c.location.fHorizOffset, back.fHorizOffset);
}

// Case names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(RTPAncPacketHeader, PacketHeaderMapping, ::testing::ValuesIn(kMappingCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(RTPAncPacketHeader, PrintsTheWordAsItsBytesReadBackwards)
{
    // Unlike the payload header, whose printed word follows wire order, this one prints the word's
    // value as held in memory on a little-endian host.
    VYXRTPAncPacketHeader header;
    header.SetLineNumber(9).SetHorizOffset(0xFFD).SetDataStreamFlag(true).SetStreamNumber(1);
    std::ostringstream text;
    text << header;
    // Wire bytes 00 9F FD 81, last byte first.
    EXPECT_EQ("0x81FD9F00: C=0 Line=9 HOff=4093 S=1 Strm=1", text.str());
}

}  // namespace
