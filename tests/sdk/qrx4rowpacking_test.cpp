/*
 * Checks packing and unpacking of one video line between 16-bit samples in a vector and 32-bit
 * words in frame memory, three 10-bit samples to a word with the lowest bits first. Each test
 * makes a Frame, passes its byte buffer to the pack or unpack call, and looks at the same memory
 * through ReadWord and WriteWord. Frames prefilled with 0xAB show which words a pack call left
 * alone. Refused calls are checked for their side effects too: unpacking empties the output vector
 * and packing leaves the frame as it was.
 */
#include "vyxqrx4/src/vocab/qrx4rowpacking.h"

#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"
#include "vyxqrx4/src/vocab/qrx4formatdescriptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Builds the word from bytes, low byte first, so the result is the same on any host byte order.
// `word` counts 4-byte words from the start of the frame, not of a line, and there is no range
// check.
uint32_t ReadWord(const std::vector<uint8_t>& bytes, size_t word) {
    const uint8_t* p = bytes.data() + 4 * word;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Inverse of ReadWord. The cast keeps the low 8 bits of each shift, so 0xC0501003 is stored as 03
// 10 50 C0.
void WriteWord(std::vector<uint8_t>& bytes, size_t word, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[4 * word + i] = uint8_t(value >> (8 * i));
}

// A frame of exactly `lines` rows (no slack, so ASan sees a write past the
// end) viewed through a byte buffer.
struct Frame {
    // Three 1080 rows give 3 * 5120 = 15360 bytes. `buffer` takes the address of `bytes`, so the
    // vector has to be built first.
    Frame(const QRX4FormatDescriptor& d, uint32_t lines, uint8_t fill = 0)
        : bytes(size_t(lines) * d.bytesPerRow[0], fill), buffer(bytes.data(), bytes.size()) {}
    // Owns the memory that `buffer` points into. Keep it declared before `buffer`, since members
    // are built in declaration order, and don't resize it afterwards: a reallocation would leave
    // `buffer` at the old address.
    std::vector<uint8_t> bytes;
    QRX4ByteBuffer buffer;
};

// A 1080 line has 1920 pixels of two samples each: 3840 samples, or 1280 words, or 5120 bytes. The
// literal sizes in the tests below come from this.
const QRX4FormatDescriptor k1080(QRX4_STANDARD_1080, QRX4_FBF_10BIT_YCBCR);
const QRX4FormatDescriptor k720(QRX4_STANDARD_720, QRX4_FBF_10BIT_YCBCR);
const QRX4FormatDescriptor k525(QRX4_STANDARD_525, QRX4_FBF_10BIT_YCBCR);

TEST(RowPacking, UnpackReadsThreeSamplesPerWordIgnoringTopBits) {
    Frame frame(k1080, 3);
    const size_t rowWords = 1280;
    for (size_t w = 0; w < rowWords; ++w) {
        // Sample i of the line gets the value i & 0x3FF, so a skipped word or swapped fields would
        // break the count checked below.
        const uint32_t a = (w * 3) & 0x3FF, b = (w * 3 + 1) & 0x3FF, c = (w * 3 + 2) & 0x3FF;
        WriteWord(frame.bytes, 2 * rowWords + w, 0xC0000000u | a | b << 10 | c << 20);
    }
    // Five stale entries show that unpacking replaces the vector's contents: appending would give
    // 3845 samples.
    std::vector<uint16_t> samples(5, 0xFFFF);
    ASSERT_TRUE(QRX4UnpackLine10BitYUV(samples, frame.buffer, k1080, 2));
    ASSERT_EQ(3840u, samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(i & 0x3FF, samples[i]) << i;
}

TEST(RowPacking, UnpackEveryWordOfA1280Line) {
    // 1280 pixels need 2560 samples, but the row's 864 words hold 2592, so 32 samples come from
    // padding. The 0xFF fill makes each of them 0x3FF.
    Frame frame(k720, 1, 0xFF);
    std::vector<uint16_t> samples;
    ASSERT_TRUE(QRX4UnpackLine10BitYUV(samples, frame.buffer, k720, 0));
    // 864 words: the words after the last full pixel group are unpacked too.
    EXPECT_EQ(2592u, samples.size());
    EXPECT_EQ(0x3FF, samples.back());
}

TEST(RowPacking, UnpackRefusals) {
    Frame frame(k1080, 2);
    const QRX4FormatDescriptor yuv8(QRX4_STANDARD_1080, QRX4_FBF_8BIT_YCBCR);
    QRX4FormatDescriptor narrow = k1080;
    // One pixel below the smallest group: 6 pixels are 12 samples, which fill 4 whole words.
    narrow.pixelsPerLine = 5;
    QRX4ByteBuffer empty;
    QRX4ByteBuffer oneShort(frame.bytes.data(), 2 * 5120 - 1);
    struct Case {
        const char* name;
        const QRX4ByteBuffer& buffer;
        // A reference member may bind the temporary descriptor in the table below, because brace
        // initialisation of an aggregate extends the temporary's life to that of `cases`. Giving
        // Case a constructor would end that and leave the reference dangling.
        const QRX4FormatDescriptor& desc;
        uint16_t line;
    };
    const Case cases[] = {
        {"pixel_format_8bit", frame.buffer, yuv8, 0},
        {"invalid_descriptor", frame.buffer, QRX4FormatDescriptor(), 0},
        {"line_past_frame", frame.buffer, k1080, 1080},
        {"fewer_than_6_pixels", frame.buffer, narrow, 0},
        {"no_memory", empty, k1080, 0},
        {"buffer_one_byte_short", oneShort, k1080, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts non-empty so that the check for an empty vector proves the refused call cleared
        // it.
        std::vector<uint16_t> samples(7, 1);
        EXPECT_FALSE(QRX4UnpackLine10BitYUV(samples, c.buffer, c.desc, c.line));
        EXPECT_TRUE(samples.empty());
    }
    std::vector<uint16_t> samples;
    EXPECT_TRUE(QRX4UnpackLine10BitYUV(samples, frame.buffer, k1080, 1));  // exactly two lines
}

TEST(RowPacking, PackWritesWholeLineAndNothingElse) {
    Frame frame(k1080, 3, 0xAB);
    std::vector<uint16_t> samples(3840);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint16_t((i * 7) & 0x3FF);
    ASSERT_TRUE(QRX4PackLine10BitYUV(samples, frame.buffer, k1080, 1));
    for (size_t w = 0; w < 1280; ++w) {
        // For w = 1 the samples are 21, 28 and 35. Comparing the whole word also requires its top
        // two bits to be zero.
        const uint32_t want = samples[3 * w] | uint32_t(samples[3 * w + 1]) << 10 | uint32_t(samples[3 * w + 2]) << 20;
        ASSERT_EQ(want, ReadWord(frame.bytes, 1280 + w)) << w;
    }
    EXPECT_EQ(0xABABABABu, ReadWord(frame.bytes, 1279));
    EXPECT_EQ(0xABABABABu, ReadWord(frame.bytes, 2560));
}

TEST(RowPacking, PackOnlyWholeGroupsOfTwelve) {
    Frame frame(k1080, 1, 0xAB);
    // Eleven samples make no whole group, so the call fails and writes nothing. Twenty make one
    // group and a remainder, which counts as success.
    EXPECT_FALSE(QRX4PackLine10BitYUV(std::vector<uint16_t>(11, 1), frame.buffer, k1080, 0));
    EXPECT_EQ(0xABABABABu, ReadWord(frame.bytes, 0));

    std::vector<uint16_t> twenty(20);
    for (size_t i = 0; i < twenty.size(); ++i)
        twenty[i] = uint16_t(i + 1);
    ASSERT_TRUE(QRX4PackLine10BitYUV(twenty, frame.buffer, k1080, 0));
    EXPECT_EQ(1u | 2u << 10 | 3u << 20, ReadWord(frame.bytes, 0));
    // Word 3 takes samples 9 to 11, the last of the first group. Their values are one higher than
    // their indexes.
    EXPECT_EQ(10u | 11u << 10 | 12u << 20, ReadWord(frame.bytes, 3));
    // Samples 12-19 are a partial group: word 4 keeps its contents.
    EXPECT_EQ(0xABABABABu, ReadWord(frame.bytes, 4));
}

// One sample short of a second group (23): only the first group is packed; a
// loose bound there read the sample past the vector's end.
TEST(RowPacking, PackStopsOneSampleShortOfAGroup) {
    Frame frame(k1080, 1, 0xAB);
    std::vector<uint16_t> samples(23);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint16_t(i + 1);
    ASSERT_TRUE(QRX4PackLine10BitYUV(samples, frame.buffer, k1080, 0));
    EXPECT_EQ(10u | 11u << 10 | 12u << 20, ReadWord(frame.bytes, 3));
    // Samples 12 to 14 exist and would fill word 4, yet it stays untouched because the group as a
    // whole is incomplete.
    EXPECT_EQ(0xABABABABu, ReadWord(frame.bytes, 4));
}

// More samples than the line holds: the rest stays out of the next line.
TEST(RowPacking, PackLongerVectorStopsAtTheLineEnd) {
    Frame frame(k1080, 2, 0xAB);
    // The 24 extra samples are two whole groups, so group counting alone would not stop the
    // packer: it would go on into words 1280 to 1287.
    const std::vector<uint16_t> samples(3840 + 24, 5);
    ASSERT_TRUE(QRX4PackLine10BitYUV(samples, frame.buffer, k1080, 0));
    EXPECT_EQ(5u | 5u << 10 | 5u << 20, ReadWord(frame.bytes, 1279));
    for (size_t w = 1280; w < 2560; ++w)
        ASSERT_EQ(0xABABABABu, ReadWord(frame.bytes, w)) << w;
}

// Regression: an unmasked sample above 10 bits spilled into its neighbours.
TEST(RowPacking, PackMasksSamplesToTenBits) {
    Frame frame(k1080, 1);
    std::vector<uint16_t> samples(12, 0);
    // Unmasked, bits 10 to 15 of this value would land in the field of sample 1.
    samples[0] = 0xFFFF;
    // Sample 4 is the middle field of word 1. Masking leaves 1; otherwise its bit 10 would move to
    // bit 20, the lowest bit of sample 5.
    samples[4] = 0x0401;
    ASSERT_TRUE(QRX4PackLine10BitYUV(samples, frame.buffer, k1080, 0));
    EXPECT_EQ(0x3FFu, ReadWord(frame.bytes, 0));
    EXPECT_EQ(0x001u << 10, ReadWord(frame.bytes, 1));
}

TEST(RowPacking, PackRefusals) {
    Frame frame(k1080, 2, 0xAB);
    const std::vector<uint16_t> samples(3840, 5);
    const QRX4FormatDescriptor yuv8(QRX4_STANDARD_1080, QRX4_FBF_8BIT_YCBCR);
    QRX4ByteBuffer empty;
    QRX4ByteBuffer oneShort(frame.bytes.data(), 2 * 5120 - 1);
    EXPECT_FALSE(QRX4PackLine10BitYUV(samples, frame.buffer, yuv8, 0));
    EXPECT_FALSE(QRX4PackLine10BitYUV(samples, frame.buffer, QRX4FormatDescriptor(), 0));
    EXPECT_FALSE(QRX4PackLine10BitYUV(samples, frame.buffer, k1080, 1080));
    EXPECT_FALSE(QRX4PackLine10BitYUV(samples, empty, k1080, 0));
    EXPECT_FALSE(QRX4PackLine10BitYUV(samples, oneShort, k1080, 1));
    // One check after all the refusals is enough: a write by any of them would have replaced some
    // of the fill.
    for (uint8_t b : frame.bytes)
        ASSERT_EQ(0xAB, b);
}

TEST(RowPacking, RoundTrip) {
    // Both lines must divide into groups of twelve samples. k720 would not fit here: its 2560
    // samples leave 4 after 213 groups, and the packer skips those.
    for (const QRX4FormatDescriptor* d : {&k1080, &k525}) {
        SCOPED_TRACE(d->pixelsPerLine);
        const uint32_t lines = 4;
        Frame frame(*d, lines);
        std::vector<uint16_t> in(2 * size_t(d->pixelsPerLine));
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = uint16_t((i * 37 + 64) & 0x3FF);
        // The last row ends where the allocation ends, so an overrun in either direction of the
        // trip leaves the vector.
        ASSERT_TRUE(QRX4PackLine10BitYUV(in, frame.buffer, *d, lines - 1));
        std::vector<uint16_t> out;
        ASSERT_TRUE(QRX4UnpackLine10BitYUV(out, frame.buffer, *d, lines - 1));
        // Unpacking covers every word of the row, padding included, so the output may be longer
        // than the input and is cut before the comparison.
        ASSERT_GE(out.size(), in.size());
        out.resize(in.size());
        EXPECT_EQ(in, out);
    }
}

}  // namespace
