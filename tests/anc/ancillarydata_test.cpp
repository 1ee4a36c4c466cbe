/*
 * Pins down how the generic ancillary packet and its location behave: defaults, setters,
 * checksums, comparison, payload access, reading from 10-bit words, and copying. Most tests build
 * a packet with PacketWith, change one thing and read it back, while two tables drive the location
 * setters and the word reader through parameterized fixtures. A recurring rule is that a refused
 * setter returns a status and keeps the old value. The exceptions, where part of the input is
 * stored although an error is returned, have cases of their own: SetChecksum, SetDataLocation and
 * SetFromUWords.
 */
#include "vyxanc/src/ancillarydata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

VYXAncillaryData PacketWith(uint8_t did, uint8_t sid, const std::vector<uint8_t>& payload)
{
    VYXAncillaryData packet;
    packet.SetDID(did);
    packet.SetSID(sid);
    // SetPayloadData refuses a null pointer or a zero count, so an empty payload is left out and
    // the count stays 0. The checksum is not set here either; tests that need a matching one must
    // store it.
    if (!payload.empty())
        packet.SetPayloadData(payload.data(), uint32_t(payload.size()));
    return packet;
}

TEST(AncillaryData, DefaultPacketIsDigitalVancLumaOnLinkA)
{
    // The offset 0xFFD is what makes a new packet VANC. The later HANC test shows the space
    // changing with the offset alone, so whoever changes this default also changes the space.
    const VYXAncillaryData packet;
    EXPECT_TRUE(packet.IsDigital());
    EXPECT_EQ(VYXAncDataType_Unknown, packet.GetAncDataType());
    EXPECT_EQ(0u, packet.GetDC());
    EXPECT_TRUE(packet.IsEmpty());
    EXPECT_EQ(VYXAncDataLink_A, packet.GetLocationVideoLink());
    EXPECT_EQ(VYXAncDataStream_1, packet.GetLocationDataStream());
    EXPECT_EQ(VYXAncDataChannel_Y, packet.GetLocationDataChannel());
    EXPECT_EQ(0, packet.GetLocationLineNumber());
    EXPECT_EQ(0xFFD, packet.GetLocationHorizOffset());
    EXPECT_TRUE(packet.IsVanc());
    EXPECT_TRUE(packet.IsLumaChannel());
    EXPECT_EQ(VYXAncDataSpace_VANC, packet.GetLocationVideoSpace());
    EXPECT_EQ(VYXAncBufferFormat_Unknown, packet.GetBufferFormat());
    EXPECT_EQ(nullptr, packet.GetPayloadData());
    EXPECT_TRUE(packet.HasValidLinkAndStream());
}

TEST(AncDataLoc, BuiltWithoutValuesIsUnknownLinkAndChannel)
{
    // Not the same as the location inside a new packet, which has link A, channel Y and offset
    // 0xFFD. Passing this one on to a packet is refused because of its unknown link.
    const VYXAncDataLoc location;
    EXPECT_EQ(VYXAncDataLink_Unknown, location.fLink);
    EXPECT_EQ(VYXAncDataStream_1, location.fStream);
    EXPECT_EQ(VYXAncDataChannel_Unknown, location.fChannel);
    EXPECT_EQ(0, location.fLineNumber);
    EXPECT_EQ(0, location.fHorizOffset);
}

// One row of the setter table. The call is held as a function so that setters with different
// argument types can share one test body.
struct SetterCase {
    const char* name;
    std::function<VYXStatus(VYXAncillaryData&)> set;
    VYXStatus want;
    // The location as it must read afterwards.
    VYXAncDataLoc after;
};

// The location of an untouched packet, expected wherever a setter refuses. It has to stand before
// the table, whose rows copy it: objects at namespace scope in one source file are initialized in
// order of definition.
const VYXAncDataLoc kDefault(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 0, 0xFFD);

// Single setters refuse unknown enum values, while the line number keeps all 16 bits and the
// offset only its low 12: 0x1FFE & 0xFFF is 0xFFE. SetDataLocation applies link, stream and
// channel in that order and stops at the first one refused, without taking back what it has
// already stored.
const SetterCase kSetterCases[] = {
    {"link_b", [](VYXAncillaryData& p) { return p.SetLocationVideoLink(VYXAncDataLink_B); }, VYX_STATUS_SUCCESS,
     VYXAncDataLoc(VYXAncDataLink_B, VYXAncDataStream_1, VYXAncDataChannel_Y, 0, 0xFFD)},
    {"link_unknown_refused", [](VYXAncillaryData& p) { return p.SetLocationVideoLink(VYXAncDataLink_Unknown); },
     VYX_STATUS_RANGE, kDefault},
    {"stream_4", [](VYXAncillaryData& p) { return p.SetLocationDataStream(VYXAncDataStream_4); }, VYX_STATUS_SUCCESS,
     VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_4, VYXAncDataChannel_Y, 0, 0xFFD)},
    {"stream_unknown_refused", [](VYXAncillaryData& p) { return p.SetLocationDataStream(VYXAncDataStream_Unknown); },
     VYX_STATUS_RANGE, kDefault},
    {"channel_c", [](VYXAncillaryData& p) { return p.SetLocationDataChannel(VYXAncDataChannel_C); },
     VYX_STATUS_SUCCESS, VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_C, 0, 0xFFD)},
    {"channel_unknown_refused",
     [](VYXAncillaryData& p) { return p.SetLocationDataChannel(VYXAncDataChannel_Unknown); }, VYX_STATUS_RANGE,
     kDefault},
    {"line_kept_whole", [](VYXAncillaryData& p) { return p.SetLocationLineNumber(0xFFFF); }, VYX_STATUS_SUCCESS,
     VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 0xFFFF, 0xFFD)},
    {"offset_low_12_bits", [](VYXAncillaryData& p) { return p.SetLocationHorizOffset(0x1FFE); },
     VYX_STATUS_SUCCESS, VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 0, 0xFFE)},
    {"location_bad_link_changes_nothing",
     [](VYXAncillaryData& p) {
         // Link 5 fails at the first step, so the good stream, channel, line and offset after it
         // are not applied.
         return p.SetDataLocation(VYXAncDataLoc(VYXAncDataLink(5), VYXAncDataStream_2, VYXAncDataChannel_C, 9, 5));
     },
     VYX_STATUS_RANGE, kDefault},
    {"location_bad_stream_changes_link_only",
     [](VYXAncillaryData& p) {
         // Link B is stored before stream 7 is refused, so the packet ends up with a mix of new
         // link and old remainder. A caller that gets an error here cannot assume the location is
         // unchanged.
         return p.SetDataLocation(VYXAncDataLoc(VYXAncDataLink_B, VYXAncDataStream(7), VYXAncDataChannel_C, 9, 5));
     },
     VYX_STATUS_RANGE, VYXAncDataLoc(VYXAncDataLink_B, VYXAncDataStream_1, VYXAncDataChannel_Y, 0, 0xFFD)},
    {"location_bad_channel_stops_before_offset_and_line",
     [](VYXAncillaryData& p) {
         return p.SetDataLocation(VYXAncDataLoc(VYXAncDataLink_B, VYXAncDataStream_3, VYXAncDataChannel(9), 9, 5));
     },
     VYX_STATUS_RANGE, VYXAncDataLoc(VYXAncDataLink_B, VYXAncDataStream_3, VYXAncDataChannel_Y, 0, 0xFFD)},
    {"location_whole",
     [](VYXAncillaryData& p) {
         // All parts are accepted, and the offset is still masked: 0x3123 & 0xFFF is 0x123.
         return p.SetDataLocation(
             VYXAncDataLoc(VYXAncDataLink_B, VYXAncDataStream_2, VYXAncDataChannel_C, 300, 0x3123));
     },
     VYX_STATUS_SUCCESS, VYXAncDataLoc(VYXAncDataLink_B, VYXAncDataStream_2, VYXAncDataChannel_C, 300, 0x123)},
};

class LocationSetter : public ::testing::TestWithParam<SetterCase> {};

TEST_P(LocationSetter, StoresOrRefusesWithoutChange)
{
    VYXAncillaryData packet;
    // The setter runs inside this check, so it must come before the location is read.
    EXPECT_EQ(GetParam().want, GetParam().set(packet));
    const VYXAncDataLoc& got = packet.GetDataLocation();
    const VYXAncDataLoc& want = GetParam().after;
    // Fields are compared one by one because Compare takes offset 0 as a match for any offset and
    // would not name the field that differs.
    EXPECT_EQ(want.fLink, got.fLink);
    EXPECT_EQ(want.fStream, got.fStream);
    EXPECT_EQ(want.fChannel, got.fChannel);
    EXPECT_EQ(want.fLineNumber, got.fLineNumber);
    EXPECT_EQ(want.fHorizOffset, got.fHorizOffset);
}

// The row name becomes the test name suffix. GoogleTest accepts only letters, digits and
// underscores there, and names must be unique.
INSTANTIATE_TEST_SUITE_P(AncillaryData, LocationSetter, ::testing::ValuesIn(kSetterCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(AncillaryData, HancOffsetMakesHancSpace)
{
    VYXAncillaryData packet;
    // Masking to 12 bits leaves 0xFFE, the HANC offset. A plain position such as 0x123 is neither
    // marker, so the space is then unknown.
    packet.SetLocationHorizOffset(0x1FFE);
    EXPECT_TRUE(packet.IsHanc());
    EXPECT_FALSE(packet.IsVanc());
    EXPECT_EQ(VYXAncDataSpace_HANC, packet.GetLocationVideoSpace());
    packet.SetLocationHorizOffset(0x123);
    EXPECT_EQ(VYXAncDataSpace_Unknown, packet.GetLocationVideoSpace());
}

TEST(AncillaryData, CodingRefusesUnknownAndKeepsTheOld)
{
    VYXAncillaryData packet;
    EXPECT_EQ(VYX_STATUS_RANGE, packet.SetDataCoding(VYXAncDataCoding_Unknown));
    EXPECT_TRUE(packet.IsDigital());
    // Raw is a known coding, so it replaces the digital default that survived the refusal.
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.SetDataCoding(VYXAncDataCoding_Raw));
    EXPECT_TRUE(packet.IsRaw());
}

TEST(AncillaryData, StreamOrLinkPrefersTheStream)
{
    struct Case {
        VYXAncDataLink link;
        VYXAncDataStream stream;
        uint32_t want;
    };
    // A packet's own setters refuse unknown values: the cases go in through
    // the writable location.
    const Case cases[] = {{VYXAncDataLink_B, VYXAncDataStream_3, 2},
                          {VYXAncDataLink_B, VYXAncDataStream_Unknown, 1},
                          {VYXAncDataLink_Unknown, VYXAncDataStream_Unknown, 0},
                          {VYXAncDataLink_Unknown, VYXAncDataStream_4, 3}};
    // The result is the zero-based value of the stream if known, else that of the link, else 0.
    // Stream 3 gives 2 although link B is set; with the stream unknown, link B gives 1. A 0 can
    // therefore mean the first stream, link A or nothing known, and only HasValidLinkAndStream,
    // which wants both, tells these apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.link << "/" << c.stream);
        VYXAncillaryData packet;
        packet.GetDataLocation().fLink = c.link;
        packet.GetDataLocation().fStream = c.stream;
        EXPECT_EQ(c.want, packet.GetStreamOrLink());
        EXPECT_EQ(c.link != VYXAncDataLink_Unknown && c.stream != VYXAncDataStream_Unknown,
                  packet.HasValidLinkAndStream());
    }
}

TEST(AncillaryData, EightBitChecksumOfEmptyCaptionPacket)
{
    VYXAncillaryData packet = PacketWith(0x61, 0x01, {});
    // DID, SID and count are summed: 0x61 + 0x01 + 0 = 0x62. The stored checksum has not been set
    // yet, so ChecksumOK is false.
    EXPECT_EQ(0x62, packet.Calculate8BitChecksum());
    EXPECT_FALSE(packet.ChecksumOK());
    // The second argument asks for a check against the calculated sum. It changes only the
    // returned status, as the value is stored either way.
    EXPECT_EQ(VYX_STATUS_FAIL, packet.SetChecksum(0x61, true));
    EXPECT_EQ(0x61, packet.GetChecksum()) << "a refused checksum is still stored";
    EXPECT_FALSE(packet.ChecksumOK());
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.SetChecksum(0x62, true));
    EXPECT_TRUE(packet.ChecksumOK());
    // Without the check even a wrong value, 0x00 against 0x62, is reported as success.
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.SetChecksum(0x00, false));
}

TEST(AncillaryData, NineBitChecksumOfTimecodePacket)
{
    const VYXAncillaryData packet = PacketWith(0x60, 0x60, {});
    // 0x60 + 0x60 + count 0 is 0xC0. Bit 8 is clear and bit 9 is its inverse, which adds 0x200.
    EXPECT_EQ(0x2C0, packet.Calculate9BitChecksum());
    EXPECT_EQ(0xC0, packet.Calculate8BitChecksum());
}

TEST(AncillaryData, NineBitChecksumCarriesTheEightBitOneAndItsParity)
{
    // A fixed seed gives the same sequence on each run, so a failing packet can be reproduced.
    // Lengths run from 0 to 255, the full range of an 8-bit count.
    std::mt19937 rng(8101);
    for (int run = 0; run < 200; ++run) {
        std::vector<uint8_t> payload(rng() % 256);
        for (uint8_t& b : payload)
            b = uint8_t(rng());
        const VYXAncillaryData packet = PacketWith(uint8_t(rng()), uint8_t(rng()), payload);
        const uint16_t word = packet.Calculate9BitChecksum();
        SCOPED_TRACE(packet.AsString(8));
        EXPECT_EQ(packet.Calculate8BitChecksum(), word & 0xFF);
        // Bit 9 must be the opposite of bit 8. The next check keeps the result within 10 bits.
        EXPECT_EQ(((word >> 8) & 1) ^ 1, (word >> 9) & 1);
        EXPECT_EQ(0, word & 0xFC00);
    }
}

TEST(AncillaryData, PayloadWordsCarryParityBits)
{
    const VYXAncillaryData packet = PacketWith(0x41, 0x01, {0x00, 0x01, 0x03, 0x80, 0xFF, 0x7F});
    // The word already present must survive, which shows that GetPayloadWords appends. That is
    // also why the vector is cleared before the second call.
    std::vector<uint16_t> words{0xBEEF};
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.GetPayloadWords(words, true));
    // Bit 8 is set for an odd number of ones and bit 9 is its inverse: 0x01 has one bit and
    // becomes 0x101, 0x03 has two and becomes 0x203, 0x7F has seven and becomes 0x17F.
    EXPECT_EQ((std::vector<uint16_t>{0xBEEF, 0x200, 0x101, 0x203, 0x180, 0x2FF, 0x17F}), words);
    words.clear();
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.GetPayloadWords(words, false));
    EXPECT_EQ((std::vector<uint16_t>{0x00, 0x01, 0x03, 0x80, 0xFF, 0x7F}), words);
}

TEST(AncillaryData, CompareIgnoresWhatItIsToldTo)
{
    VYXAncillaryData a = PacketWith(0x61, 0x02, {1, 2, 3});
    VYXAncillaryData b = a;
    b.SetChecksum(0x55);
    EXPECT_EQ(VYX_STATUS_FAIL, a.Compare(b));
    // The second argument leaves out the location and the third the checksum. Here only the
    // checksum differs, so dropping it is enough.
    EXPECT_EQ(VYX_STATUS_SUCCESS, a.Compare(b, false, true));
    EXPECT_TRUE(a != b);

    // Each assignment from a makes the two equal again, so the next check depends on one
    // difference only.
    b = a;
    a.SetLocationHorizOffset(0);
    b.SetLocationHorizOffset(0x123);
    EXPECT_EQ(VYX_STATUS_SUCCESS, a.Compare(b)) << "offset 0 matches any offset";
    // Neither offset is 0 now, so 0x124 and 0x123 no longer match until the location is left out.
    a.SetLocationHorizOffset(0x124);
    EXPECT_EQ(VYX_STATUS_FAIL, a.Compare(b));
    EXPECT_EQ(VYX_STATUS_SUCCESS, a.Compare(b, true, false));

    b = a;
    b.SetFrameID(7).SetBufferFormat(VYXAncBufferFormat_RTP);
    b.GetOpaqueValue() = 99;
    EXPECT_TRUE(a == b) << "frame ID, format and opaque value take no part";

    b.SetDataCoding(VYXAncDataCoding_Raw);
    EXPECT_FALSE(a == b);
    b = a;
    b.SetPayloadByteAtIndex(9, 1);
    EXPECT_FALSE(a == b);
    b = a;
    b.SetSID(0x01);
    EXPECT_FALSE(a == b);
}

TEST(AncDataLoc, CompareMatchesOffsetZeroWithAny)
{
    struct Case {
        const char* name;
        VYXAncDataLoc a, b;
        VYXStatus want;
    };
    // Offset 0 acts as a wildcard, also when it comes from 0x1000, whose low 12 bits are zero.
    // Each of the last four rows differs in a single field, with the arguments left out taking
    // their defaults.
    const Case cases[] = {
        {"same", VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0xFFD),
         VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0xFFD), VYX_STATUS_SUCCESS},
        {"offset_zero_left", VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0),
         VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0x123), VYX_STATUS_SUCCESS},
        {"offset_zero_right", VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0x123),
         VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0x1000), VYX_STATUS_SUCCESS},
        {"offsets_differ", VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0x123),
         VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0x124), VYX_STATUS_FAIL},
        {"link", VYXAncDataLoc(VYXAncDataLink_A), VYXAncDataLoc(VYXAncDataLink_B), VYX_STATUS_FAIL},
        {"stream", VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1),
         VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_2), VYX_STATUS_FAIL},
        {"channel", VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_C),
         VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y), VYX_STATUS_FAIL},
        {"line", VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 9),
         VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 10), VYX_STATUS_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, c.a.Compare(c.b));
        // The same result is required with the sides swapped, so the wildcard works from either
        // one.
        EXPECT_EQ(c.want, c.b.Compare(c.a));
    }
}

TEST(AncillaryData, PayloadIndexesAtTheEnd)
{
    VYXAncillaryData packet = PacketWith(0x41, 0x05, {7, 8});
    EXPECT_EQ(8, packet.GetPayloadByteAtIndex(1));
    // Reading past the end gives 0, which looks like a real zero byte; compare the index with
    // GetDC where that matters. The setter takes the value first, then the index, and reports a
    // range error instead.
    EXPECT_EQ(0, packet.GetPayloadByteAtIndex(2));
    EXPECT_EQ(VYX_STATUS_RANGE, packet.SetPayloadByteAtIndex(1, 2));
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.SetPayloadByteAtIndex(9, 1));
    EXPECT_EQ(9, packet.GetPayloadByteAtIndex(1));

    // The filler 0xEE shows which bytes are written: none when three are asked from a two-byte
    // payload, and only the first two on success.
    uint8_t out[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_EQ(VYX_STATUS_RANGE, packet.CopyPayloadData(out, 3));
    EXPECT_EQ(0xEE, out[0]);
    EXPECT_EQ(VYX_STATUS_NULL, packet.CopyPayloadData(nullptr, 1));
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.CopyPayloadData(out, 2));
    EXPECT_EQ(7, out[0]);
    EXPECT_EQ(9, out[1]);
    EXPECT_EQ(0xEE, out[2]);

    const VYXAncillaryData empty;
    // Zero bytes from an empty packet is a success, even though its payload pointer is null.
    EXPECT_EQ(VYX_STATUS_SUCCESS, empty.CopyPayloadData(out, 0));
}

TEST(AncillaryData, SetPayloadRefusesNothingAndKeepsTheOld)
{
    VYXAncillaryData packet = PacketWith(0x41, 0x05, {7, 8});
    const uint8_t bytes[] = {1};
    EXPECT_EQ(VYX_STATUS_NULL, packet.SetPayloadData(nullptr, 1));
    EXPECT_EQ(VYX_STATUS_NULL, packet.SetPayloadData(bytes, 0));
    EXPECT_EQ(VYX_STATUS_NULL, packet.AppendPayloadData(nullptr, 1));
    EXPECT_EQ(VYX_STATUS_NULL, packet.AppendPayloadData(bytes, 0));
    EXPECT_EQ(VYX_STATUS_NULL, packet.AppendPayloadFrom(nullptr));
    // Five refused calls later, the original two bytes are still there.
    EXPECT_EQ(2u, packet.GetDC());
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.AppendPayloadData(bytes, 1));
    EXPECT_EQ(3u, packet.GetDC());
    EXPECT_EQ(1, packet.GetPayloadByteAtIndex(2));
}

TEST(AncillaryData, AppendingItselfDoublesThePayload)
{
    VYXAncillaryData packet = PacketWith(0x41, 0x05, {1, 2, 3});
    // Source and destination are one object, so the growing payload is also the one being read.
    // The count goes from 3 to 6, then to 12 through the pointer variant.
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.AppendPayload(packet));
    ASSERT_EQ(6u, packet.GetDC());
    EXPECT_EQ(0, std::memcmp(packet.GetPayloadData(), "\x01\x02\x03\x01\x02\x03", 6));
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.AppendPayloadFrom(&packet));
    EXPECT_EQ(12u, packet.GetDC());
}

// Regression: the payload was resized before its own bytes were copied from.
TEST(AncillaryData, SetPayloadFromItsOwnBytes)
{
    VYXAncillaryData packet = PacketWith(0x41, 0x05, {1, 2, 3, 4, 5});
    // The source pointer lies inside the packet's own payload, and three bytes from index 1 are 2,
    // 3 and 4. They must be read before the storage changes.
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.SetPayloadData(packet.GetPayloadData() + 1, 3));
    ASSERT_EQ(3u, packet.GetDC());
    EXPECT_EQ(0, std::memcmp(packet.GetPayloadData(), "\x02\x03\x04", 3));
}

// One input for the word reader; the expected payload is looked at only when the call succeeds.
struct UWordsCase {
    const char* name;
    std::vector<uint16_t> words;
    VYXStatus want;
    std::vector<uint8_t> payload;
};

// A packet takes 6 words up to the count, then the payload and one checksum word, so 7 plus the
// count. The count is the low byte of word 5: 0x203 says 3 and needs 10 words, so nine are too
// few. 0x101 says 1 and needs 8, so the last two of ten are ignored.
const UWordsCase kUWordsCases[] = {
    {"dc0_seven_words", {0x000, 0x3FF, 0x3FF, 0x161, 0x101, 0x200, 0x262}, VYX_STATUS_SUCCESS, {}},
    {"dc3_nine_words", {0x000, 0x3FF, 0x3FF, 0x161, 0x101, 0x203, 1, 2, 3}, VYX_STATUS_RANGE, {}},
    {"dc1_ten_words_uses_eight", {0x000, 0x3FF, 0x3FF, 0x161, 0x101, 0x101, 0x2AB, 0x1CD, 0x3FF, 0x3FF},
     VYX_STATUS_SUCCESS, {0xAB}},
    {"six_words", {0x000, 0x3FF, 0x3FF, 0x161, 0x101, 0x200}, VYX_STATUS_RANGE, {}},
};

class FromUWords : public ::testing::TestWithParam<UWordsCase> {};

TEST_P(FromUWords, TakesOnePacket)
{
    const UWordsCase& c = GetParam();
    // Exactly sized: a read past the last word shows under ASan.
    std::unique_ptr<uint16_t[]> words(new uint16_t[c.words.size()]);
    std::copy(c.words.begin(), c.words.end(), words.get());
    VYXAncillaryData packet;
    // The opposite of what is expected afterwards, so the digital check shows that the call itself
    // sets the coding.
    packet.SetDataCoding(VYXAncDataCoding_Raw);
    const VYXAncDataLoc where(VYXAncDataLink_B, VYXAncDataStream_2, VYXAncDataChannel_C, 9, 0xFFE);
    ASSERT_EQ(c.want, packet.SetFromUWords(words.get(), uint32_t(c.words.size()), where));
    if (c.want != VYX_STATUS_SUCCESS)
        return;
    EXPECT_EQ(0x61, packet.GetDID());
    EXPECT_EQ(0x01, packet.GetSID());
    EXPECT_EQ(c.payload, std::vector<uint8_t>(packet.GetPayloadData(), packet.GetPayloadData() + packet.GetDC()));
    // The checksum word follows the payload, at index 6 plus its size, and only its low byte is
    // kept: 0x1CD gives 0xCD. It is stored without being verified, since 0x61 + 0x01 + 0x01 + 0xAB
    // has the low byte 0x0E.
    EXPECT_EQ(uint8_t(c.words[6 + c.payload.size()]), packet.GetChecksum());
    EXPECT_TRUE(packet.IsDigital());
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.GetDataLocation().Compare(where));
}

INSTANTIATE_TEST_SUITE_P(AncillaryData, FromUWords, ::testing::ValuesIn(kUWordsCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(AncillaryData, FromUWordsRefusesNullAndBadLocation)
{
    VYXAncillaryData packet;
    EXPECT_EQ(VYX_STATUS_NULL, packet.SetFromUWords(nullptr, 7, VYXAncDataLoc(VYXAncDataLink_A)));
    // The same seven words succeed in the table, so the range error that follows can only come
    // from the location.
    const uint16_t words[] = {0x000, 0x3FF, 0x3FF, 0x161, 0x101, 0x200, 0x262};
    // Regression: a location the setters refused was reported as success.
    // A location built without values has an unknown link: refused, not dropped.
    EXPECT_EQ(VYX_STATUS_RANGE, packet.SetFromUWords(words, 7, VYXAncDataLoc()));
    // The words are still taken.
    EXPECT_EQ(0x61, packet.GetDID());
    EXPECT_EQ(0x01, packet.GetSID());
    EXPECT_EQ(0x62, packet.GetChecksum());
}

TEST(AncillaryData, AssignmentAndCloneCopyEveryField)
{
    // Each field gets a value other than its default, so one forgotten in a copy shows up.
    VYXAncillaryData packet = PacketWith(0x45, 0x03, {9, 8, 7});
    packet.SetChecksum(0x12);
    packet.SetDataLocation(VYXAncDataLoc(VYXAncDataLink_B, VYXAncDataStream_3, VYXAncDataChannel_C, 42, 0x456));
    packet.SetDataCoding(VYXAncDataCoding_Raw);
    packet.SetFrameID(0xCAFE).SetBufferFormat(VYXAncBufferFormat_SDI);
    packet.GetOpaqueValue() = 0x1122334455667788ull;

    std::unique_ptr<VYXAncillaryData> clone(packet.Clone());
    ASSERT_TRUE(clone);
    const VYXAncillaryData fromPointer(&packet);
    const VYXAncillaryData* const copies[] = {clone.get(), &fromPointer};
    for (const VYXAncillaryData* copy : copies) {
        EXPECT_TRUE(*copy == packet);
        // Equality leaves out the frame ID, buffer format and opaque value, so these are read one
        // by one.
        EXPECT_EQ(0x12, copy->GetChecksum());
        EXPECT_EQ(0xCAFEu, copy->GetFrameID());
        EXPECT_EQ(VYXAncBufferFormat_SDI, copy->GetBufferFormat());
        EXPECT_EQ(0x1122334455667788ull, copy->GetOpaqueValue());
        EXPECT_EQ(42, copy->GetLocationLineNumber());
        EXPECT_TRUE(copy->IsRaw());
    }
    // A null source is allowed and gives a default packet.
    const VYXAncillaryData none(nullptr);
    EXPECT_TRUE(none == VYXAncillaryData());

    VYXAncillaryData& self = packet;
    // Assigning a packet to itself must not empty the payload before copying it.
    packet = self;
    EXPECT_EQ(3u, packet.GetDC());

    packet.Clear();
    EXPECT_TRUE(packet == VYXAncillaryData());
    EXPECT_EQ(0u, packet.GetFrameID());
    EXPECT_EQ(0u, packet.GetOpaqueValue());
    EXPECT_EQ(VYXAncBufferFormat_Unknown, packet.GetBufferFormat());
}

TEST(AncillaryData, DIDSIDAccessors)
{
    VYXAncillaryData packet;
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.SetDIDSIDPair(VYXAncDIDSIDPair(0x61, 0x02)));
    // The DID is the high byte and the SID the low one.
    EXPECT_EQ(0x6102, packet.GetDIDSID());
    EXPECT_EQ(VYXAncDIDSIDPair(0x61, 0x02), packet.GetDIDSIDPair());
}

TEST(AncillaryData, BaseParseClearsTheValidFlagAndGenerateChangesNothing)
{
    VYXAncillaryData packet = PacketWith(0x61, 0x02, {1});
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.ParsePayloadData());
    // The base class returns success without calling the payload valid, so the status alone does
    // not mean that anything was decoded. The typed packets set the flag in their own parse.
    EXPECT_FALSE(packet.GetPayloadValid());
    const VYXAncillaryData before = packet;
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.GeneratePayloadData());
    EXPECT_TRUE(before == packet);
}

}  // namespace
