/*
 * Checks the forms in which an ancillary packet is written and read: 32-bit RTP words, 10-bit
 * words, GUMP bytes and, for reading only, 32-byte HDMI aux packets. Most tests build a packet,
 * write it, compare the size or the exact words, and read it back into a fresh packet. Writers
 * that fill a vector append to it, and the RTP reader moves an index past what it read, so several
 * packets can follow one another in one vector. The byte readers report instead how many bytes
 * they consumed. The later tests repeat the refusals with the log fixture and pin the exact
 * message and its severity.
 */
#include "vyxanc/src/ancillarydata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/anc/anclog.h"
#include "tests/anc/ancpackets.h"
#include "tests/anc/ancwords.h"
#include "vyxanc/src/rtpancpayloadheader.h"
#include "vyxbase/vyxdebug.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

namespace {

// A packet without a payload returns a null pointer. Mapping it to an empty vector lets packets
// with and without bytes be compared in the same way.
std::vector<uint8_t> PayloadOf(const VYXAncillaryData& packet)
{
    const uint8_t* p = packet.GetPayloadData();
    return p ? std::vector<uint8_t>(p, p + packet.GetDC()) : std::vector<uint8_t>();
}

// The empty caption packet on line 9: header word and two data words.
const std::vector<uint8_t> kDC0Bytes = {
    0x00, 0x9F, 0xFD, 0x80,  // Y, line 9, VANC, S, stream 0
    0x58, 0x50, 0x18, 0x02,  // DID 0x161, SDID 0x101, DC 0x200, checksum 0x262 bits 9-8
    0x62, 0x00, 0x00, 0x00,  // checksum bits 7-0, then zero fill
};

// The packet that kDC0Bytes spells out. The line must stay 9 and the rest of the location at its
// defaults, or the header word no longer matches those bytes.
VYXAncillaryData CaptionOnLine9()
{
    VYXAncillaryData packet = MakePacket(0x61, 0x01, {});
    packet.SetLocationLineNumber(9);
    return packet;
}

// DID, SID, DC and checksum are four 10-bit values, 40 bits, which need two data words. With the
// header word that makes three, the value the index must reach.
TEST(AncRTPForm, EmptyPacketIsAHeaderAndTwoWords)
{
    VYXAncillaryData packet = CaptionOnLine9();
    std::vector<uint32_t> words;
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(words));
    EXPECT_EQ(kDC0Bytes, BytesOf(words));

    VYXAncillaryData read;
    uint16_t index = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS, read.InitWithReceivedData(words, index, false));
    EXPECT_EQ(3, index);
    EXPECT_TRUE(read == packet);
    EXPECT_EQ(VYXAncBufferFormat_RTP, read.GetBufferFormat());
}

TEST(AncRTPForm, EveryDataCountRoundTripsAndAdvancesTheIndex)
{
    // All 256 packets in one vector, read back one after another.
    std::vector<uint32_t> words;
    std::vector<VYXAncillaryData> sent;
    // The counter is wider than a byte on purpose: a uint8_t is always at most 255, so this loop
    // would not end.
    for (uint32_t dc = 0; dc <= 255; ++dc) {
        VYXAncillaryData packet = MakePacket(uint8_t(0x40 + dc % 7), uint8_t(dc), Pattern(dc, dc));
        // Link, channel, line and offset vary with different periods, so neighbouring packets
        // seldom share a location. The largest line, 255 * 7 = 1785, stays below the special line
        // values that start at 0x7FD.
        packet.SetDataLocation(VYXAncDataLoc(dc % 2 ? VYXAncDataLink_B : VYXAncDataLink_A, VYXAncDataStream_1,
                                             dc % 3 ? VYXAncDataChannel_Y : VYXAncDataChannel_C, uint16_t(dc * 7),
                                             uint16_t(dc % 5 ? 0xFFD : 0x123)));
        const size_t before = words.size();
        ASSERT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(words)) << dc;
        // One header word plus DC + 4 values of 10 bits, rounded up to whole words. DC 0 gives 1 +
        // 71 / 32 = 3, and DC 255 gives 1 + 2621 / 32 = 82.
        ASSERT_EQ(1 + (10 * (dc + 4) + 31) / 32, words.size() - before) << dc;
        sent.push_back(packet);
    }
    // The index is set once and then carried through all the reads. A reader that stops one word
    // early or late would take the wrong word as the next header, and the packets after it would
    // fail.
    uint16_t index = 0;
    for (uint32_t dc = 0; dc <= 255; ++dc) {
        SCOPED_TRACE(dc);
        const uint16_t start = index;
        VYXAncillaryData read;
        ASSERT_EQ(VYX_STATUS_SUCCESS, read.InitWithReceivedData(words, index, false));
        EXPECT_EQ(start + 1 + (10 * (dc + 4) + 31) / 32, index);
        const VYXAncillaryData& want = sent[dc];
        EXPECT_EQ(want.GetDID(), read.GetDID());
        EXPECT_EQ(want.GetSID(), read.GetSID());
        EXPECT_EQ(PayloadOf(want), PayloadOf(read));
        EXPECT_EQ(want.GetChecksum(), read.GetChecksum());
        // Link B goes out as stream number 1, which reads back as stream 2.
        VYXAncDataLoc where = want.GetDataLocation();
        if (where.fLink == VYXAncDataLink_B)
            where.fStream = VYXAncDataStream_2;
        EXPECT_EQ(VYX_STATUS_SUCCESS, read.GetDataLocation().Compare(where)) << read.AsString();
        EXPECT_EQ(want.GetLocationHorizOffset(), read.GetLocationHorizOffset());
    }
    EXPECT_EQ(words.size(), index);
}

// 12 payload bytes and four other values make 16 values, exactly 160 bits or five words. This is
// the case where rounding up must not add a word and the reader must not skip one.
TEST(AncRTPForm, SixteenValuesEndOnAWordBoundary)
{
    VYXAncillaryData packet = MakePacket(0x41, 0x05, Pattern(12, 1));
    std::vector<uint32_t> words;
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(words));
    ASSERT_EQ(6u, words.size()) << "five data words, no padding";
    // The second call appends a copy after the first, so the reader meets a real header word
    // directly behind a packet that has no fill.
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(words));
    VYXAncillaryData read;
    uint16_t index = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS, read.InitWithReceivedData(words, index, false));
    EXPECT_EQ(6, index) << "on the next packet's header word";
    ASSERT_EQ(VYX_STATUS_SUCCESS, read.InitWithReceivedData(words, index, false));
    EXPECT_EQ(12, index);
    EXPECT_TRUE(read == packet);
}

TEST(AncRTPForm, RawPacketIsSkippedAndLongPacketRefused)
{
    // The word already present shows that neither call appends or clears anything. The raw packet
    // still returns success, so a caller can't tell from the status that it was left out. 256
    // bytes don't fit an 8-bit data count, which makes that call a range error.
    std::vector<uint32_t> words{0x12345678};
    VYXAncillaryData raw = MakePacket(0x41, 0x05, {1, 2}, 0, VYXAncDataCoding_Raw);
    EXPECT_EQ(VYX_STATUS_SUCCESS, raw.GenerateTransmitData(words));
    VYXAncillaryData big = MakePacket(0x41, 0x05, Pattern(256, 2));
    EXPECT_EQ(VYX_STATUS_RANGE, big.GenerateTransmitData(words));
    EXPECT_EQ((std::vector<uint32_t>{0x12345678}), words);
}

// Stream numbers count from 0 on the wire, as number 1 reads back as stream 2. Number 5 therefore
// has no stream to map to, and the read is refused.
TEST(AncRTPForm, StreamNumberAboveThreeIsRefused)
{
    std::vector<uint8_t> bytes = kDC0Bytes;
    bytes[3] = 0x85;  // S set, stream number 5
    VYXAncillaryData read;
    uint16_t index = 0;
    EXPECT_EQ(VYX_STATUS_RANGE, read.InitWithReceivedData(WordsOf(bytes), index, false));
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique in its table.
struct ChecksumCase {
    const char* name;
    bool ignore;
    VYXStatus want;
};

const ChecksumCase kChecksumCases[] = {
    {"refused", false, VYX_STATUS_FAIL},
    {"ignored", true, VYX_STATUS_SUCCESS},
};

class RTPBadChecksum : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(RTPBadChecksum, KeepsTheReceivedByte)
{
    VYXAncillaryData packet = MakePacket(0x61, 0x02, {0x8C, 0x94, 0x20});
    std::vector<uint32_t> words;
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(words));
    // DID, SDID, DC, three bytes, checksum: the checksum word is value 6,
    // its low six bits at the top of the third data word.
    std::vector<uint8_t> bytes = BytesOf(words);
    // Seven values are 70 bits, so three data words follow the header word: 16 bytes.
    ASSERT_EQ(16u, bytes.size());
    // The checksum's low six bits fill bits 7 to 2 of byte 12. Flipping 0x10, bit 4 of that byte,
    // therefore flips bit 2 of the checksum, and 0xA6 is read as 0xA2.
    bytes[12] ^= 0x10;
    VYXAncillaryData read;
    uint16_t index = 0;
    // Both settings leave the packet filled and the index past it. Only the returned status
    // depends on the flag, so after a failure a caller can go on with the next packet.
    EXPECT_EQ(GetParam().want, read.InitWithReceivedData(WordsOf(bytes), index, GetParam().ignore));
    EXPECT_EQ(uint8_t(packet.GetChecksum() ^ 0x04), read.GetChecksum());
    EXPECT_FALSE(read.ChecksumOK());
    EXPECT_EQ(PayloadOf(packet), PayloadOf(read));
    EXPECT_EQ(0x61, read.GetDID());
    EXPECT_EQ(4, index);
}

INSTANTIATE_TEST_SUITE_P(AncRTPForm, RTPBadChecksum, ::testing::ValuesIn(kChecksumCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(AncRTPForm, TruncatedVectorLeavesTheIndexAtTheEnd)
{
    // DC 13: seventeen values in six data words; the checksum word alone is in
    // the last one, so every cut leaves something out. A cut after DC + 3 values
    // (the last of them read whole or in part) still gives a last value to stand
    // for the checksum: that fails the check, so only the ignore flag takes it.
    for (uint32_t dc : {0u, 13u, 20u}) {
        VYXAncillaryData packet = MakePacket(0x43, 0x02, Pattern(dc, 3));
        std::vector<uint32_t> words;
        ASSERT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(words));
        // Starts at one header and one data word, since the header alone has its own test, and
        // stops one word short of the complete packet.
        for (size_t keep = 2; keep < words.size(); ++keep) {
            // For DC 13 and keep 6, five data words give (160 + 9) / 10 = 16 values, which is DC +
            // 3, so the ignore flag accepts it. With keep 5 there are 13 values, and the packet is
            // refused either way.
            const size_t values = ((keep - 1) * 32 + 9) / 10;  // a partial last one counts
            for (bool ignore : {false, true}) {
                SCOPED_TRACE(testing::Message() << "dc " << dc << " keep " << keep << " ignore " << ignore);
                const std::vector<uint32_t> cut(words.begin(), words.begin() + std::ptrdiff_t(keep));
                VYXAncillaryData read;
                uint16_t index = 0;
                EXPECT_EQ(ignore && values >= dc + 3 ? VYX_STATUS_SUCCESS : VYX_STATUS_FAIL,
                          read.InitWithReceivedData(cut, index, ignore));
                // The index ends up at the end of the vector whether the packet was accepted or
                // not, so a loop over packets does not stay on a truncated one.
                EXPECT_EQ(keep, index);
            }
        }
    }
}

TEST(AncRTPForm, IndexAtTheEndOrHeaderAlone)
{
    const std::vector<uint32_t> words = WordsOf(kDC0Bytes);
    VYXAncillaryData read;
    // An index equal to the size is refused and left where it is.
    uint16_t index = 3;
    EXPECT_EQ(VYX_STATUS_RANGE, read.InitWithReceivedData(words, index, false));
    EXPECT_EQ(3, index);
    // With the header alone the result is also a range error, but the index has moved to 1: the
    // header word was taken before the lack of data was found.
    const std::vector<uint32_t> headerOnly(words.begin(), words.begin() + 1);
    index = 0;
    EXPECT_EQ(VYX_STATUS_RANGE, read.InitWithReceivedData(headerOnly, index, false));
    EXPECT_EQ(1, index);
    const std::vector<uint32_t> none;
    index = 0;
    EXPECT_EQ(VYX_STATUS_RANGE, read.InitWithReceivedData(none, index, false));
}

// Regression: a 16-bit index cannot reach past word 65535, so a longer
// vector could make it wrap and read packets again from the start.
TEST(AncRTPForm, VectorLongerThanTheIndexReachesIsRefused)
{
    std::vector<uint32_t> words = WordsOf(kDC0Bytes);
    // 65536 words is one more than the largest 16-bit index can express. The first three words
    // still form a good packet, so the refusal comes from the length alone.
    words.resize(65536, 0);
    VYXAncillaryData read;
    uint16_t index = 0;
    EXPECT_EQ(VYX_STATUS_RANGE, read.InitWithReceivedData(words, index, false));
    EXPECT_EQ(0, index);
    // At 65535 words the end position still fits the index, so the same packet is accepted.
    words.resize(65535);
    EXPECT_EQ(VYX_STATUS_SUCCESS, read.InitWithReceivedData(words, index, false));
    EXPECT_EQ(3, index);
}

// Fills its payload in GeneratePayloadData, as a typed packet does.
class GeneratingPacket : public VYXAncillaryData {
public:
    // The given status is returned only after the contents have been set, so a test can see what a
    // writer does with a filled packet whose generation reports failure.
    explicit GeneratingPacket(VYXStatus result) : mResult(result) {}
    VYXStatus GeneratePayloadData() override
    {
        ++calls;
        SetDID(0x41);
        SetSID(0x07);
        const uint8_t bytes[] = {0xAB, 0xCD};
        SetPayloadData(bytes, 2);
        // Must come after the identifiers and the payload, since the checksum is calculated from
        // them.
        SetChecksum(Calculate8BitChecksum());
        return mResult;
    }
    // Counts the generations, which lets a test check that each writer asks for the payload
    // exactly once.
    int calls = 0;

private:
    VYXStatus mResult;
};

TEST(AncWireForms, EveryWriterGeneratesThePayloadFirst)
{
    // The packet starts without identifiers or payload, so the 0xAB and 0xCD found in the outputs
    // can only come from the writer calling GeneratePayloadData before it writes.
    GeneratingPacket packet(VYX_STATUS_SUCCESS);
    std::vector<uint32_t> rtp;
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(rtp));
    VYXAncillaryData read;
    uint16_t index = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS, read.InitWithReceivedData(rtp, index, false));
    EXPECT_EQ((std::vector<uint8_t>{0xAB, 0xCD}), PayloadOf(read));

    std::vector<uint16_t> tenBit;
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(tenBit));
    // Three flag words, DID, SID, DC, two payload words and the checksum.
    EXPECT_EQ(9u, tenBit.size());

    uint8_t gump[9] = {};
    uint32_t written = 0;
    // The GUMP form needs seven bytes besides the payload, so the nine-byte buffer is an exact
    // fit. The first payload byte is at offset 6, behind the DC.
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(gump, sizeof gump, written));
    EXPECT_EQ(9u, written);
    EXPECT_EQ(0xAB, gump[6]);
    EXPECT_EQ(3, packet.calls);
}

// Bit 8 makes the number of ones even and bit 9 is its inverse. 0x61 has three ones and becomes
// 0x161, 0x03 has two and becomes 0x203, and 0x00 becomes 0x200. The leading 0x1234 shows that the
// writer appends.
TEST(AncTenBitForm, DigitalPacketWithFlagsParityAndChecksum)
{
    VYXAncillaryData packet = MakePacket(0x61, 0x01, {0x00, 0x03});
    std::vector<uint16_t> words{0x1234};
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(words));
    EXPECT_EQ((std::vector<uint16_t>{0x1234, 0x000, 0x3FF, 0x3FF, 0x161, 0x101, 0x102, 0x200, 0x203,
                                     packet.Calculate9BitChecksum()}),
              words);
    // What the 10-bit form writes, SetFromUWords reads.
    VYXAncillaryData read;
    // Skips the leading word that was there before the packet; the reader has to start on the
    // first flag word.
    ASSERT_EQ(VYX_STATUS_SUCCESS, read.SetFromUWords(words.data() + 1, uint32_t(words.size() - 1),
                                                     packet.GetDataLocation()));
    EXPECT_TRUE(read == packet);
}

// Raw bytes go out one per word without flags, identifiers, parity or checksum: 0xFF stays 0x00FF.
// A reader can't find a packet start in such words, so the length must be known by other means.
TEST(AncTenBitForm, RawPacketIsItsBytesAlone)
{
    VYXAncillaryData packet = MakePacket(0x61, 0x01, {0x00, 0x03, 0xFF}, 0, VYXAncDataCoding_Raw);
    std::vector<uint16_t> words;
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(words));
    EXPECT_EQ((std::vector<uint16_t>{0x00, 0x03, 0xFF}), words);
    // A raw line has no DC word to overflow.
    VYXAncillaryData line = MakePacket(0, 0, Pattern(720, 4), 0, VYXAncDataCoding_Raw);
    words.clear();
    EXPECT_EQ(VYX_STATUS_SUCCESS, line.GenerateTransmitData(words));
    EXPECT_EQ(720u, words.size());
}

// Regression: the DC word said 255 while a word followed for every payload byte.
TEST(AncTenBitForm, DigitalPacketAbove255BytesIsRefused)
{
    VYXAncillaryData packet = MakePacket(0x41, 0x05, Pattern(256, 5));
    // The single word stays unchanged after the refusal, which shows that the length is checked
    // before the flag words are appended.
    std::vector<uint16_t> words{7};
    EXPECT_EQ(VYX_STATUS_RANGE, packet.GenerateTransmitData(words));
    EXPECT_EQ((std::vector<uint16_t>{7}), words);
    VYXAncillaryData most = MakePacket(0x41, 0x05, Pattern(255, 5));
    EXPECT_EQ(VYX_STATUS_SUCCESS, most.GenerateTransmitData(words));
    // The old word, three flags with DID, SID and DC, 255 payload words and the checksum.
    EXPECT_EQ(1u + 6 + 255 + 1, words.size());
}

// When generation fails, six words have already been appended: the flags, DID, SID and DC, but
// neither payload nor checksum. DID and SID already hold the values set during generation. A
// caller who reuses the vector after a failure must expect these words.
TEST(AncTenBitForm, FailedGenerationKeepsTheFlagWords)
{
    GeneratingPacket packet(VYX_STATUS_FAIL);
    std::vector<uint16_t> words;
    EXPECT_EQ(VYX_STATUS_FAIL, packet.GenerateTransmitData(words));
    EXPECT_EQ((std::vector<uint16_t>{0x000, 0x3FF, 0x3FF, 0x241, 0x107, 0x102}), words);
}

// Writes fCoding directly, so a test can give a packet the Unknown coding and reach the size
// calculation's failure path.
class CodingPacket : public VYXAncillaryData {
public:
    void ForceCoding(VYXAncDataCoding coding) { fCoding = coding; }
};

TEST(AncGUMPForm, PacketSizes)
{
    struct Case {
        const char* name;
        VYXAncDataCoding coding;
        uint32_t dc;
        uint32_t want;
    };
    // A digital packet takes DC + 7 bytes with DC capped at 255, so 300 gives 262. A raw payload
    // is split into packets of at most 255 bytes, each with its own seven: 256 gives 262 + 8 = 270
    // and 511 gives 2 * 262 + 8 = 532. A raw packet without bytes needs no packet at all, but an
    // empty digital one still needs seven bytes.
    const Case cases[] = {
        {"digital_10", VYXAncDataCoding_Digital, 10, 17}, {"digital_0", VYXAncDataCoding_Digital, 0, 7},
        {"digital_300", VYXAncDataCoding_Digital, 300, 262}, {"raw_255", VYXAncDataCoding_Raw, 255, 262},
        {"raw_256", VYXAncDataCoding_Raw, 256, 270},         {"raw_510", VYXAncDataCoding_Raw, 510, 524},
        {"raw_511", VYXAncDataCoding_Raw, 511, 532},         {"raw_0", VYXAncDataCoding_Raw, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VYXAncillaryData packet = MakePacket(0x41, 0x05, Pattern(c.dc, 6), 0, c.coding);
        uint32_t size = 99;
        EXPECT_EQ(VYX_STATUS_SUCCESS, packet.GetRawPacketSize(size));
        EXPECT_EQ(c.want, size);
    }
    CodingPacket unknown;
    unknown.ForceCoding(VYXAncDataCoding_Unknown);
    // The preset 99 shows that the size is cleared on failure and not left at its old value.
    uint32_t size = 99;
    EXPECT_EQ(VYX_STATUS_FAIL, unknown.GetRawPacketSize(size));
    EXPECT_EQ(0u, size);
}

TEST(AncGUMPForm, FlagsAndLineBytes)
{
    VYXAncillaryData raw = MakePacket(0x41, 0x05, {1}, 0, VYXAncDataCoding_Raw);
    raw.SetLocationHorizOffset(0xFFE);
    raw.SetLocationLineNumber(300);
    EXPECT_EQ(0xF2, raw.GetGUMPFlagsByte());
    EXPECT_EQ(0x2C, raw.GetGUMPLineByte());

    VYXAncillaryData chroma = MakePacket(0x41, 0x05, {1});
    chroma.SetLocationDataChannel(VYXAncDataChannel_C);
    chroma.SetLocationLineNumber(9);
    EXPECT_EQ(0x80, chroma.GetGUMPFlagsByte());
    EXPECT_EQ(0x09, chroma.GetGUMPLineByte());
}

TEST(AncGUMPForm, DigitalPacketBytes)
{
    VYXAncillaryData packet = MakePacket(0x61, 0x02, {0x8C, 0x94, 0x20});
    packet.SetLocationLineNumber(9);
    packet.SetChecksum(0x00);  // not what is written: the checksum is computed afresh
    // One byte longer than the size passed to the writer. The 0xEE in the last place must survive,
    // which shows that nothing is written past the ten bytes.
    uint8_t buffer[11];
    std::memset(buffer, 0xEE, sizeof buffer);
    uint32_t written = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(buffer, 10, written));
    EXPECT_EQ(10u, written);
    // Start byte, flags, line, DID, SID, DC, the payload and the checksum, which is the low byte
    // of the sum from DID to the last payload byte.
    const uint8_t want[] = {0xFF, 0xA0, 0x09, 0x61, 0x02, 0x03, 0x8C, 0x94, 0x20, 0xA6, 0xEE};
    EXPECT_EQ(0, std::memcmp(want, buffer, sizeof want));
}

// Regression: the checksum of all 300 bytes went out after only 255 of them.
TEST(AncGUMPForm, LongDigitalPacketIsCutAndItsChecksumCoversTheCut)
{
    // 45 bytes too long for one packet. The GUMP writer cuts a digital packet and returns success,
    // whereas the RTP and 10-bit writers refuse one with a range error.
    VYXAncillaryData packet = MakePacket(0x41, 0x05, Pattern(300, 7));
    std::vector<uint8_t> buffer(262);
    uint32_t written = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(buffer.data(), uint32_t(buffer.size()), written));
    EXPECT_EQ(262u, written);
    EXPECT_EQ(255, buffer[5]);
    VYXAncillaryData read;
    uint32_t consumed = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS,
              read.InitWithReceivedData(buffer.data(), uint32_t(buffer.size()), VYXAncDataLoc(), consumed));
    EXPECT_EQ(262u, consumed);
    EXPECT_EQ(Pattern(255, 7), PayloadOf(read));
    // Holds only if the checksum was calculated over the DC of 255 and the 255 bytes written, as
    // the reader sees nothing else.
    EXPECT_TRUE(read.ChecksumOK());
}

TEST(AncGUMPForm, LongRawPacketIsSplitWithTheStoredChecksum)
{
    // One byte over the limit, so the second packet carries a single byte. Both packets repeat the
    // same header and the stored 0x5A, since for raw data the checksum is copied and not
    // calculated per part.
    VYXAncillaryData packet = MakePacket(0x41, 0x05, Pattern(256, 8), 0, VYXAncDataCoding_Raw);
    packet.SetChecksum(0x5A);
    packet.SetLocationLineNumber(21);
    std::vector<uint8_t> buffer(270);
    uint32_t written = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(buffer.data(), uint32_t(buffer.size()), written));
    EXPECT_EQ(270u, written);
    const uint8_t head[] = {0xFF, 0xE0, 21, 0x41, 0x05};
    EXPECT_EQ(0, std::memcmp(head, buffer.data(), 5));
    EXPECT_EQ(255, buffer[5]);
    EXPECT_EQ(0x5A, buffer[261]);
    // The first packet takes 7 + 255 = 262 bytes, so the second starts at offset 262. Its DC is at
    // 267, its one payload byte at 268 and its checksum at 269.
    EXPECT_EQ(0, std::memcmp(head, buffer.data() + 262, 5));
    EXPECT_EQ(1, buffer[267]);
    EXPECT_EQ(Pattern(256, 8)[255], buffer[268]);
    EXPECT_EQ(0x5A, buffer[269]);

    const VYXAncDataLoc where(VYXAncDataLink_B, VYXAncDataStream_2, VYXAncDataChannel_C, 1, 1);
    VYXAncillaryData first;
    VYXAncillaryData second;
    uint32_t consumed = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS, first.InitWithReceivedData(buffer.data(), 270, where, consumed));
    ASSERT_EQ(262u, consumed);
    // One call reads one packet, so a caller has to advance by the consumed count and join the
    // parts of a split payload itself.
    ASSERT_EQ(VYX_STATUS_SUCCESS, second.InitWithReceivedData(buffer.data() + 262, 8, where, consumed));
    EXPECT_EQ(8u, consumed);
    EXPECT_TRUE(first.IsRaw());
    EXPECT_EQ(255u, first.GetDC());
    EXPECT_EQ(1u, second.GetDC());
}

// Ten bytes need 17, one more than offered. The size is checked before the first write, so the
// buffer keeps its 0xEE fill, and the count is reset from 5 to 0.
TEST(AncGUMPForm, WritesNothingUnlessItFits)
{
    VYXAncillaryData packet = MakePacket(0x41, 0x05, Pattern(10, 9));
    std::vector<uint8_t> buffer(16, 0xEE);
    uint32_t written = 5;
    EXPECT_EQ(VYX_STATUS_FAIL, packet.GenerateTransmitData(buffer.data(), 16, written));
    EXPECT_EQ(0u, written);
    EXPECT_EQ(std::vector<uint8_t>(16, 0xEE), buffer);
    EXPECT_EQ(VYX_STATUS_NULL, packet.GenerateTransmitData(nullptr, 100, written));

    VYXAncillaryData empty = MakePacket(0x41, 0x05, {}, 0, VYXAncDataCoding_Raw);
    // An empty raw packet has a size of 0, and the writer reports that as a failure, not as a
    // successful write of nothing.
    EXPECT_EQ(VYX_STATUS_FAIL, empty.GenerateTransmitData(buffer.data(), 16, written));
    EXPECT_EQ(0u, written);
}

// The consumed count is expected for the failures too, because a caller may use it to move on.
struct GUMPReadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    VYXStatus want;
    uint32_t consumed;
};

// A first byte other than 0xFF means the end of the data: success with nothing consumed, so a read
// loop must stop on a count of 0 as well as on an error. A range error consumes the whole buffer,
// as with DC 2 in eight bytes, where 7 + 2 = 9 would be needed. In packet_then_more the two bytes
// after the packet are left alone.
const GUMPReadCase kGUMPReadCases[] = {
    {"no_start_byte", {0x00, 0x80, 0x09, 0x61, 0x02, 0x00, 0x63}, VYX_STATUS_SUCCESS, 0},
    {"six_bytes", {0xFF, 0x80, 0x09, 0x61, 0x02, 0x00}, VYX_STATUS_RANGE, 6},
    {"dc_past_the_end", {0xFF, 0x80, 0x09, 0x61, 0x02, 0x02, 0x01, 0x02}, VYX_STATUS_RANGE, 8},
    {"empty_packet", {0xFF, 0x80, 0x09, 0x61, 0x02, 0x00, 0x63}, VYX_STATUS_SUCCESS, 7},
    {"packet_then_more", {0xFF, 0x80, 0x09, 0x61, 0x02, 0x01, 0x55, 0xB9, 0xFF, 0x00}, VYX_STATUS_SUCCESS, 8},
    {"empty_buffer", {}, VYX_STATUS_RANGE, 0},
};

class GUMPRead : public ::testing::TestWithParam<GUMPReadCase> {};

TEST_P(GUMPRead, ResultAndBytesConsumed)
{
    const GUMPReadCase& c = GetParam();
    // Exactly sized on the heap: ASan sees a read past the end.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[c.bytes.size() + (c.bytes.empty() ? 1 : 0)]);
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.get());
    VYXAncillaryData read;
    // A value that no case expects, so a path that leaves the count unset is noticed.
    uint32_t consumed = 12345;
    EXPECT_EQ(c.want, read.InitWithReceivedData(bytes.get(), uint32_t(c.bytes.size()),
                                                VYXAncDataLoc(VYXAncDataLink_A), consumed));
    EXPECT_EQ(c.consumed, consumed);
}

INSTANTIATE_TEST_SUITE_P(AncGUMPForm, GUMPRead, ::testing::ValuesIn(kGUMPReadCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The default location and the packet's own differ in each field, so each check tells where a
// value came from. Channel, offset and line come from the flags and the line byte. The link isn't
// carried in them and stays that of the default. The stream is 1, neither the 3 of the packet
// written nor the 4 of the default.
TEST(AncGUMPForm, ReadTakesLocationFromTheFlags)
{
    VYXAncillaryData packet = MakePacket(0x41, 0x05, {1, 2, 3}, 0, VYXAncDataCoding_Raw);
    packet.SetLocationHorizOffset(0xFFE);
    packet.SetLocationLineNumber(300);
    packet.SetLocationDataStream(VYXAncDataStream_3);
    uint8_t buffer[10];
    uint32_t written = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(buffer, sizeof buffer, written));

    const VYXAncDataLoc where(VYXAncDataLink_B, VYXAncDataStream_4, VYXAncDataChannel_C, 1, 0x123);
    VYXAncillaryData read;
    uint32_t consumed = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS, read.InitWithReceivedData(buffer, sizeof buffer, where, consumed));
    EXPECT_EQ(10u, consumed);
    EXPECT_TRUE(read.IsRaw());
    EXPECT_EQ(VYXAncDataLink_B, read.GetLocationVideoLink()) << "the link is the default's";
    EXPECT_EQ(VYXAncDataStream_1, read.GetLocationDataStream());
    EXPECT_EQ(VYXAncDataChannel_Y, read.GetLocationDataChannel());
    EXPECT_EQ(0xFFE, read.GetLocationHorizOffset());
    EXPECT_EQ(300, read.GetLocationLineNumber());
    EXPECT_EQ(VYXAncBufferFormat_SDI, read.GetBufferFormat());
    EXPECT_EQ(packet.GetChecksum(), read.GetChecksum());
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), PayloadOf(read));
}

TEST(AncGUMPForm, ClearFlagsKeepTheWholeDefaultLocation)
{
    // With the top bit of the flags clear, the line byte 0x7F is ignored and the default location
    // applies as a whole. The last byte is 0x00 where the content adds up to 0xA6, yet the read
    // succeeds, so callers who care must ask ChecksumOK themselves.
    const uint8_t bytes[] = {0xFF, 0x00, 0x7F, 0x61, 0x02, 0x01, 0x42, 0x00};
    const VYXAncDataLoc where(VYXAncDataLink_B, VYXAncDataStream_4, VYXAncDataChannel_C, 77, 0x123);
    VYXAncillaryData read;
    uint32_t consumed = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS, read.InitWithReceivedData(bytes, sizeof bytes, where, consumed));
    EXPECT_EQ(8u, consumed);
    EXPECT_TRUE(read.IsDigital());
    EXPECT_EQ(VYXAncBufferFormat_Unknown, read.GetBufferFormat());
    EXPECT_EQ(VYXAncDataLink_B, read.GetLocationVideoLink());
    EXPECT_EQ(VYXAncDataStream_4, read.GetLocationDataStream());
    EXPECT_EQ(VYXAncDataChannel_C, read.GetLocationDataChannel());
    EXPECT_EQ(77, read.GetLocationLineNumber());
    EXPECT_EQ(0x123, read.GetLocationHorizOffset());
    EXPECT_FALSE(read.ChecksumOK()) << "the checksum byte is stored, not checked";
}

TEST(AncGUMPForm, NullOrEmptyInput)
{
    VYXAncillaryData read;
    uint32_t consumed = 9;
    EXPECT_EQ(VYX_STATUS_NULL, read.InitWithReceivedData(nullptr, 10, VYXAncDataLoc(), consumed));
    EXPECT_EQ(0u, consumed);
    // An empty vector counts as a null pointer here, while a valid pointer with size 0 gives a
    // range error in the GUMP read cases.
    EXPECT_EQ(VYX_STATUS_NULL, read.InitWithReceivedByteVector({}, VYXAncDataLoc()));
    EXPECT_EQ(VYX_STATUS_SUCCESS,
              read.InitWithReceivedByteVector({0xFF, 0xA0, 0x09, 0x61, 0x02, 0x00, 0x63}, VYXAncDataLoc()));
    EXPECT_EQ(0x61, read.GetDID());
    EXPECT_TRUE(read.ChecksumOK());
}

// The payload and checksum columns are compared only for rows that consume 32 bytes; in the other
// rows they are just filled with zeros.
struct AuxReadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    VYXStatus want;
    uint32_t consumed;
    uint32_t payloadStart;
    uint32_t payloadLength;
    uint8_t checksum;
};

// Each byte is 0xA0 plus its position unless it is replaced, so a value found later tells its
// source: 0xA3 is byte 3. The size must be at least 1, because byte 0 is written without a check.
std::vector<uint8_t> AuxPacket(uint8_t type, uint8_t hb2, size_t size = 32)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(0xA0 + i);
    bytes[0] = type;
    if (size > 2)
        bytes[2] = hb2;
    return bytes;
}

// The type is looked at before the size: 31 bytes of an unknown type succeed with nothing
// consumed, while an InfoFrame of 31 bytes is a range error. InfoFrames keep a checksum in byte 3
// and their payload from byte 4. Their length is the low five bits of byte 2, so 0xE0 means 0, and
// 0x1F, 31, is capped at 28. The other known types take 28 bytes from byte 3 and report checksum
// 0.
const AuxReadCase kAuxReadCases[] = {
    {"infoframe_31_bytes", AuxPacket(0x82, 0x0D, 31), VYX_STATUS_RANGE, 31, 0, 0, 0},
    {"unknown_type", AuxPacket(0x00, 0x0D, 31), VYX_STATUS_SUCCESS, 0, 0, 0, 0},
    {"unknown_type_0b", AuxPacket(0x0B, 0x0D), VYX_STATUS_SUCCESS, 0, 0, 0, 0},
    {"empty_buffer", {}, VYX_STATUS_RANGE, 0, 0, 0, 0},
    {"infoframe_13_bytes", AuxPacket(0x82, 0x0D), VYX_STATUS_SUCCESS, 32, 4, 13, 0xA3},
    {"audio_sample_28_bytes", AuxPacket(0x02, 0x0D), VYX_STATUS_SUCCESS, 32, 3, 28, 0},
    {"infoframe_length_capped", AuxPacket(0x85, 0x1F), VYX_STATUS_SUCCESS, 32, 4, 28, 0xA3},
    {"infoframe_no_body", AuxPacket(0x84, 0xE0), VYX_STATUS_SUCCESS, 32, 4, 0, 0xA3},
    {"longer_buffer", AuxPacket(0x01, 0x00, 64), VYX_STATUS_SUCCESS, 32, 3, 28, 0},
};

class AuxRead : public ::testing::TestWithParam<AuxReadCase> {};

TEST_P(AuxRead, HeaderBodyAndChecksum)
{
    const AuxReadCase& c = GetParam();
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[c.bytes.size() + (c.bytes.empty() ? 1 : 0)]);
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.get());
    VYXAncillaryData read;
    uint32_t consumed = 12345;
    ASSERT_EQ(c.want, read.InitAuxWithReceivedData(bytes.get(), uint32_t(c.bytes.size()), consumed));
    EXPECT_EQ(c.consumed, consumed);
    // Rows without a complete packet end here, after checking that no payload was kept. The
    // comparisons below would index bytes that the shorter rows don't have.
    if (c.consumed != 32) {
        EXPECT_EQ(0u, read.GetDC());
        return;
    }
    EXPECT_EQ(c.bytes[0], read.GetAuxType());
    EXPECT_EQ(c.bytes[1], read.GetAuxHB1());
    EXPECT_EQ(c.bytes[2], read.GetAuxHB2());
    EXPECT_EQ(c.checksum, read.GetChecksum());
    EXPECT_EQ(std::vector<uint8_t>(c.bytes.begin() + c.payloadStart,
                                   c.bytes.begin() + c.payloadStart + c.payloadLength),
              PayloadOf(read));
    EXPECT_EQ(VYXAncBufferFormat_HDMI, read.GetBufferFormat());
    EXPECT_TRUE(read.IsDigital());
    // An aux packet has no DID or SID, so both stay 0, and its type has to be read through
    // GetAuxType.
    EXPECT_EQ(0, read.GetDID());
    EXPECT_EQ(0, read.GetSID());
}

INSTANTIATE_TEST_SUITE_P(AncAuxForm, AuxRead, ::testing::ValuesIn(kAuxReadCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(AncAuxForm, NullPointer)
{
    VYXAncillaryData read;
    uint32_t consumed = 9;
    EXPECT_EQ(VYX_STATUS_NULL, read.InitAuxWithReceivedData(nullptr, 32, consumed));
    EXPECT_EQ(0u, consumed);
}

// Starts from a header the function accepts and breaks one thing at a time: one byte too few, an
// unsupported field signal, a zero version and no data.
TEST(AncWireForms, RTPBufferTest)
{
    std::vector<uint32_t> header;
    VYXRTPAncPayloadHeader().SetPayloadType(100).SetField1().WriteToULWordVector(header, true);
    std::vector<uint8_t> bytes = BytesOf(header);
    EXPECT_TRUE(VYXAncillaryData::IsRTPAncBuffer(QRX4ByteBuffer(bytes.data(), bytes.size())));
    EXPECT_FALSE(VYXAncillaryData::IsRTPAncBuffer(QRX4ByteBuffer(bytes.data(), 19)));
    bytes[16 + 1] = 0x40;  // field signal 1
    EXPECT_FALSE(VYXAncillaryData::IsRTPAncBuffer(QRX4ByteBuffer(bytes.data(), bytes.size())));
    const std::vector<uint8_t> zeros(20, 0);
    EXPECT_FALSE(VYXAncillaryData::IsRTPAncBuffer(QRX4ByteBuffer(zeros.data(), zeros.size())));
    EXPECT_FALSE(VYXAncillaryData::IsRTPAncBuffer(QRX4ByteBuffer()));
    const std::vector<uint8_t> gump = {0xFF, 0xA0, 0x09, 0x61, 0x02, 0x00, 0x63, 0, 0, 0,
                                       0,    0,    0,    0,    0,    0,    0,    0, 0, 0};
    EXPECT_FALSE(VYXAncillaryData::IsRTPAncBuffer(QRX4ByteBuffer(gump.data(), gump.size())))
        << "a GUMP buffer's start byte reads as version 3";
}

// Gives the tests below a suite name of their own on top of the shared log fixture.
class AncWireLog : public AncLogTest {};

// The status is success, so this warning is the only sign that the packet was left out. The text
// carries AsString's summary, which means that a change to that format shows up here as well.
TEST_F(AncWireLog, RTPWriterSkipsRawPacketWithAWarning)
{
    VYXAncillaryData raw = MakePacket(0x41, 0x05, {1, 2}, 0, VYXAncDataCoding_Raw);
    std::vector<uint32_t> words;
    EXPECT_EQ(VYX_STATUS_SUCCESS, raw.GenerateTransmitData(words));
    const std::string text = "VYXAncillaryData::GenerateTransmitData:  Analog/raw packet skipped/ignored: "
                             "[Ana|A|DS1|Y|UNKN|VANC|x41x05|CS4B|DC=2|SMPTE-2016-3 ADF/Bar Data]: 0102";
    EXPECT_EQ(text, OnlyTextWith("skipped"));
    EXPECT_EQ(VYX_DebugSeverity_Warning, SeverityOf(text));
}

// The stream is blank between the two bars because it was still unknown when the refused number 5
// was to be stored. The channel, line and offset from the header word are already in place.
TEST_F(AncWireLog, RTPReaderNamesTheRefusedStream)
{
    std::vector<uint8_t> bytes = kDC0Bytes;
    bytes[3] = 0x85;
    VYXAncillaryData read;
    uint16_t index = 0;
    EXPECT_EQ(VYX_STATUS_RANGE, read.InitWithReceivedData(WordsOf(bytes), index, false));
    EXPECT_EQ("VYXAncillaryData::InitWithReceivedData:  SetLocationDataStream failed, dataLoc: A||Y|L9|VANC",
              OnlyTextWith("failed"));
}

TEST_F(AncWireLog, RTPReaderChecksumMismatchIsAWarningWhenIgnored)
{
    std::vector<uint8_t> bytes = kDC0Bytes;
    // Byte 8 holds the low eight bits of the checksum, so 0x262 becomes 0x263. The message shows
    // the 10-bit values and is the same for both settings; only the severity follows the flag.
    bytes[8] = 0x63;
    const std::string text = "VYXAncillaryData::InitWithReceivedData:  SetChecksum=0x263 failed, calculated=0x262";
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        VYXAncillaryData read;
        uint16_t index = 0;
        EXPECT_EQ(ignore ? VYX_STATUS_SUCCESS : VYX_STATUS_FAIL,
                  read.InitWithReceivedData(WordsOf(bytes), index, ignore));
        EXPECT_EQ(text, OnlyTextWith("SetChecksum="));
        EXPECT_EQ(ignore ? VYX_DebugSeverity_Warning : VYX_DebugSeverity_Error, SeverityOf(text));
    }
}

// Words cut after `keep` data words: a value cut off by the end of the words
// counts as read. Words that end just before the checksum word leave the last
// value in its place: it fails the check, and only the ignore flag takes the packet.
struct TruncationCase {
    const char* name;
    // The header word isn't counted in keep, so the vector is cut to keep + 1 words.
    uint32_t dc, keep;
    const char* text;  // after the method's name
    int lastPayloadByte;  // as taken with the ignore flag; -1: refused with it too
};
// The missing count is DC + 3 minus the values read, a partial one included. DC 20 in 128 bits
// gives 13 values and 23 - 13 = 10 missing. When nothing is missing by this count, the reader gets
// as far as the checksum comparison, as with DC 13 in five words: 16 values against 16.
const TruncationCase kTruncations[] = {
    // 12 whole values and the high bits of the 13th.
    {"dc20_in_four_words", 20, 4,
     "Incomplete/bad packet: 13 U16s, but missing 10 byte(s), expected DC=20 -- DID=0x43 SID=0x02", -1},
    // DID, SID, DC and two bits of the first payload value: the DC is known.
    {"three_whole_values_and_a_partial_fourth", 5, 1,
     "Incomplete/bad packet: 4 U16s, but missing 4 byte(s), expected DC=5 -- DID=0x43 SID=0x02", -1},
    // Sixteen values end exactly at the fifth word: nothing partial.
    {"cut_at_a_group_boundary", 28, 5,
     "Incomplete/bad packet: 16 U16s, but missing 15 byte(s), expected DC=28 -- DID=0x43 SID=0x02", -1},
    // The last payload value 0xE2 (word 0x2E2) read whole stands for the checksum.
    {"only_the_checksum_missing", 13, 5, "SetChecksum=0x2E2 failed, calculated=0x186", 0xE2},
    // The last payload value partial, its two parity bits read: 0x100.
    {"last_payload_value_partial", 1, 1, "SetChecksum=0x100 failed, calculated=0x146", 0x00},
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base next
// to the one AncLogTest already has.
class RTPTruncation : public AncLogTest, public ::testing::WithParamInterface<TruncationCase> {};

TEST_P(RTPTruncation, ReaderCountsWhatItRead)
{
    const TruncationCase& c = GetParam();
    const std::vector<uint8_t> sent = Pattern(c.dc, 3);
    VYXAncillaryData packet = MakePacket(0x43, 0x02, sent);
    std::vector<uint32_t> words;
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.GenerateTransmitData(words));
    // Makes sure the row really removes at least one word; otherwise the packet would be complete
    // and the case would check nothing.
    ASSERT_LT(c.keep + 1, words.size());
    words.resize(c.keep + 1);
    NewTexts();
    // A last payload byte of -1 marks the rows where too many values are missing. It selects both
    // the expected kind of message and whether the ignore flag can help.
    const bool reachesChecksum = c.lastPayloadByte >= 0;
    const std::string text = std::string("VYXAncillaryData::InitWithReceivedData:  ") + c.text;
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        const bool taken = ignore && reachesChecksum;
        VYXAncillaryData read;
        uint16_t index = 0;
        EXPECT_EQ(taken ? VYX_STATUS_SUCCESS : VYX_STATUS_FAIL, read.InitWithReceivedData(words, index, ignore));
        EXPECT_EQ(words.size(), index);
        EXPECT_EQ(text, OnlyTextWith(reachesChecksum ? "SetChecksum=" : "Incomplete"));
        EXPECT_EQ(taken ? VYX_DebugSeverity_Warning : VYX_DebugSeverity_Error, SeverityOf(text));
        if (!taken)
            continue;
        std::vector<uint8_t> payload = sent;
        // The earlier bytes arrive intact. Only the last may differ from what was sent, as when
        // just two of its bits were read and it comes out as 0x00.
        payload.back() = uint8_t(c.lastPayloadByte);
        ASSERT_EQ(c.dc, read.GetDC());
        EXPECT_EQ(payload, std::vector<uint8_t>(read.GetPayloadData(), read.GetPayloadData() + c.dc));
        EXPECT_EQ(VYXAncBufferFormat_RTP, read.GetBufferFormat());
    }
}

INSTANTIATE_TEST_SUITE_P(AncWireLog, RTPTruncation, ::testing::ValuesIn(kTruncations),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(AncWireLog, GUMPReaderSaysWhereTheDataEnds)
{
    // A wrong start byte is logged as the end of the data while the status stays success.
    const uint8_t bytes[] = {0x00, 0, 0, 0, 0, 0, 0};
    VYXAncillaryData read;
    uint32_t consumed = 1;
    EXPECT_EQ(VYX_STATUS_SUCCESS, read.InitWithReceivedData(bytes, sizeof bytes, VYXAncDataLoc(), consumed));
    EXPECT_EQ("VYXAncillaryData::InitWithReceivedData:  No data:  First GUMP byte is 0x00, expected 0xFF",
              OnlyTextWith("No data"));
    // DC 5 makes a packet of 7 + 5 = 12 bytes in a buffer of 8, which is the excess of 4 in the
    // message.
    const uint8_t longer[] = {0xFF, 0, 0, 0, 0, 5, 0, 0};
    EXPECT_EQ(VYX_STATUS_RANGE, read.InitWithReceivedData(longer, sizeof longer, VYXAncDataLoc(), consumed));
    EXPECT_EQ("VYXAncillaryData::InitWithReceivedData:  VYX_STATUS_RANGE: Reported packet size 12 [bytes] extends "
              "past end of buffer 8 by 4 byte(s)",
              OnlyTextWith("RANGE"));
}

// The message gives the offered and the needed size, 16 and 10 + 7, followed by the packet's
// summary with up to 32 payload bytes.
TEST_F(AncWireLog, GUMPWriterSaysTheBufferIsTooSmall)
{
    VYXAncillaryData packet = MakePacket(0x61, 0x02, Pattern(10, 1));
    uint8_t buffer[16];
    uint32_t written = 0;
    EXPECT_EQ(VYX_STATUS_FAIL, packet.GenerateTransmitData(buffer, sizeof buffer, written));
    EXPECT_EQ("VYXAncillaryData::GenerateTransmitData:  VYX_STATUS_FAIL: 16-byte client buffer too small to hold "
              "17 byte(s): " + packet.AsString(32),
              OnlyTextWith("too small"));
}

// The byte forms share their refusal texts; each names its own method.
struct ByteRefusalCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything. The buffers
    // they read therefore live at namespace scope.
    VYXStatus (*call)(VYXAncillaryData&);
    VYXStatus want;
    const char* text;
};

const uint8_t kSixBytes[6] = {0xFF, 0xA0, 0x09, 0x61, 0x02, 0x00};
// The first byte has to be a known aux type. An unknown one would return success before the size
// of 31 is looked at.
const uint8_t kThirtyOneBytes[31] = {0x82, 0x01, 0x0D};

const ByteRefusalCase kByteRefusals[] = {
    {"gump_reader_null",
     [](VYXAncillaryData& p) {
         uint32_t consumed = 0;
         return p.InitWithReceivedData(nullptr, 10, VYXAncDataLoc(), consumed);
     },
     VYX_STATUS_NULL, "VYXAncillaryData::InitWithReceivedData:  VYX_STATUS_NULL: NULL pointer"},
    {"aux_reader_null",
     [](VYXAncillaryData& p) {
         uint32_t consumed = 0;
         return p.InitAuxWithReceivedData(nullptr, 32, consumed);
     },
     VYX_STATUS_NULL, "VYXAncillaryData::InitAuxWithReceivedData:  VYX_STATUS_NULL: NULL pointer"},
    {"gump_writer_null",
     [](VYXAncillaryData& p) {
         p = MakePacket(0x61, 0x02, Pattern(10, 1));
         uint32_t written = 0;
         // 64 bytes would be plenty for the 17 needed, so the null pointer is the only reason for
         // the refusal.
         return p.GenerateTransmitData(nullptr, 64, written);
     },
     VYX_STATUS_NULL, "VYXAncillaryData::GenerateTransmitData:  VYX_STATUS_NULL: NULL pointer"},
    {"gump_reader_short",
     [](VYXAncillaryData& p) {
         uint32_t consumed = 0;
         return p.InitWithReceivedData(kSixBytes, sizeof kSixBytes, VYXAncDataLoc(), consumed);
     },
     VYX_STATUS_RANGE, "VYXAncillaryData::InitWithReceivedData:  VYX_STATUS_RANGE: Buffer size 6 smaller than 7 bytes"},
    {"aux_reader_short",
     [](VYXAncillaryData& p) {
         uint32_t consumed = 0;
         return p.InitAuxWithReceivedData(kThirtyOneBytes, sizeof kThirtyOneBytes, consumed);
     },
     VYX_STATUS_RANGE,
     "VYXAncillaryData::InitAuxWithReceivedData:  VYX_STATUS_RANGE: Buffer size 31 smaller than 32 bytes"},
};

class ByteRefusal : public AncLogTest, public ::testing::WithParamInterface<ByteRefusalCase> {};

TEST_P(ByteRefusal, IsOneErrorNamingItsMethod)
{
    const ByteRefusalCase& c = GetParam();
    VYXAncillaryData packet;
    EXPECT_EQ(c.want, c.call(packet));
    // Each row expects the full text, including the method name at its start, so a shared helper
    // that reported the wrong caller would fail here.
    EXPECT_EQ(c.text, OnlyTextWith("VYX_STATUS_"));
    EXPECT_EQ(VYX_DebugSeverity_Error, SeverityOf(c.text));
}

INSTANTIATE_TEST_SUITE_P(AncWireLog, ByteRefusal, ::testing::ValuesIn(kByteRefusals),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Switching the units off may silence only the messages. The statuses and the capped size of 262
// must stay the same as with logging on.
TEST_F(AncWireLog, NothingIsReportedWhileTheUnitIsOff)
{
    for (uint32_t unit : {VYX_DebugUnit_VYXAncData, VYX_DebugUnit_Anc2110Xmit, VYX_DebugUnit_Anc2110Rcv})
        viewer.setUnit(unit, 0);
    VYXAncillaryData packet = MakePacket(0x41, 0x05, Pattern(300, 1));
    std::vector<uint32_t> words;
    EXPECT_EQ(VYX_STATUS_RANGE, packet.GenerateTransmitData(words));
    uint32_t size = 0;
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.GetRawPacketSize(size));
    EXPECT_EQ(262u, size);
    uint16_t index = 0;
    // The refused write left the vector empty, so index 0 is already at its end and the read fails
    // with a range error, again without a message.
    EXPECT_EQ(VYX_STATUS_RANGE, packet.InitWithReceivedData(words, index, false));
    EXPECT_TRUE(NewTexts().empty());
}

}  // namespace
