/*
 * Exercises the call that writes an ancillary list into the VANC rows of a frame buffer, from
 * layout to refusals. The tests share one path: a tall-VANC descriptor sizes a Frame, row 0 is
 * turned into its SMPTE line, packets addressed to that line go into a list, and the list is
 * written into the Frame's buffer. The row is then read back, as unpacked samples for 10-bit
 * formats or as plain bytes for 8-bit ones. The descriptor must be final before the Frame is
 * built, because the Frame copies it and sizes its buffer from it.
 */
#include "vyxanc/src/ancillarylist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/anc/ancpackets.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"
#include "vyxqrx4/src/vocab/qrx4formatdescriptor.h"
#include "vyxqrx4/src/vocab/qrx4rowpacking.h"

namespace {

// A frame buffer of the descriptor's size, every 10-bit sample 0x155.
struct Frame {
    // One fill word carries three samples, 0x155 + (0x155 << 10) + (0x155 << 20) = 0x15555555, so
    // an untouched 10-bit sample reads back as 0x155. Other formats get no fill; the 8-bit
    // overlong-packet test relies on such a buffer starting out as zeros.
    explicit Frame(const QRX4FormatDescriptor& format) : desc(format), buffer(format.lines * format.bytesPerRow[0])
    {
        if (desc.pixelFormat == QRX4_FBF_10BIT_YCBCR)
            buffer.Fill(0x15555555);
    }
    // The row of an SMPTE line.
    uint16_t Row(uint32_t line) const
    {
        // A failed lookup is recorded but doesn't stop the test, and the -1 would then come back
        // as row 65535. Pass only lines that the descriptor maps to a row.
        int32_t row = -1;
        EXPECT_TRUE(desc.GetLineOffsetFromSMPTELine(line, row));
        return uint16_t(row);
    }
    std::vector<uint16_t> Samples(uint32_t line) const
    {
        std::vector<uint16_t> samples;
        EXPECT_TRUE(QRX4UnpackLine10BitYUV(samples, buffer, desc, Row(line)));
        return samples;
    }
    const uint8_t* Bytes(uint32_t line) const
    {
        return static_cast<const uint8_t*>(desc.GetRowAddress(buffer.GetHostPointer(), Row(line), 0));
    }
    QRX4FormatDescriptor desc;
    QRX4ByteBuffer buffer;
};

// The first VANC row's SMPTE line.
uint32_t FirstVancLine(const QRX4FormatDescriptor& desc)
{
    // Row 0 lies in VANC only when the active picture starts further down, so callers need a
    // descriptor with a VANC mode. The field flag is required by the call and dropped here.
    uint32_t line = 0;
    bool field2 = false;
    desc.GetSMPTELineNumber(0, line, field2);
    return line;
}

VYXAncillaryData Caption(uint16_t line, VYXAncDataChannel channel)
{
    // Nine payload bytes make a 16-word packet: three flag words, DID, SID, DC, the payload and
    // the checksum.
    VYXAncillaryData packet = MakePacket(0x61, 0x01, Pattern(9, 3), line);
    packet.SetLocationDataChannel(channel);
    return packet;
}

TEST(AncListVanc, HDPacketLandsInItsChannelsSamples)
{
    const QRX4FormatDescriptor desc(QRX4_FORMAT_1080i59_94, QRX4_FBF_10BIT_YCBCR, QRX4_VANCMODE_TALL);
    ASSERT_TRUE(desc.IsValid());
    // Without VANC rows above the picture, row 0 would be active video and the rest of the test
    // would prove nothing.
    ASSERT_GT(desc.firstActiveLine, 0u);
    const uint32_t line = FirstVancLine(desc);
    for (VYXAncDataChannel channel : {VYXAncDataChannel_Y, VYXAncDataChannel_C}) {
        SCOPED_TRACE(channel);
        Frame frame(desc);
        VYXAncillaryList list;
        const VYXAncillaryData packet = Caption(uint16_t(line), channel);
        list.AddAncillaryDataByReference(packet);
        ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetVANCTransmitData(frame.buffer, desc));
        std::vector<uint16_t> words;
        // The expected words are generated from a temporary copy, which leaves the const packet
        // that went into the list alone.
        VYXAncillaryData(packet).GenerateTransmitData(words);
        const std::vector<uint16_t> samples = frame.Samples(line);
        // An HD row interleaves the channels with C first, so word i of a Y packet sits at sample
        // 2 * i + 1 and of a C packet at 2 * i. Word 3, for example, lands in sample 7 or 6.
        const size_t mine = channel == VYXAncDataChannel_Y ? 1 : 0;
        for (size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(words[i], samples[2 * i + mine]) << i;
            EXPECT_EQ(0x155, samples[2 * i + 1 - mine]) << "the other channel keeps its samples";
        }
        // The 16 words reach no further than sample 31, so sample 36 must still hold the fill.
        EXPECT_EQ(0x155, samples[2 * words.size() + 4]);
    }
}

TEST(AncListVanc, InvalidChannelIsSkippedNotFailed)
{
    const QRX4FormatDescriptor desc(QRX4_FORMAT_1080i59_94, QRX4_FBF_10BIT_YCBCR, QRX4_VANCMODE_TALL);
    Frame frame(desc);
    VYXAncillaryList list;
    list.AddAncillaryDataByReference(Caption(uint16_t(FirstVancLine(desc)), VYXAncDataChannel_Y));
    VYXAncillaryData odd = Caption(uint16_t(FirstVancLine(desc)), VYXAncDataChannel_Y);
    // The channel is overwritten directly in the packet's location after Caption has set a usable
    // one. The packet before it in the list is fine, and the call as a whole must still succeed.
    odd.GetDataLocation().fChannel = VYXAncDataChannel_Unknown;
    list.AddAncillaryDataByReference(odd);
    EXPECT_EQ(VYX_STATUS_SUCCESS, list.GetVANCTransmitData(frame.buffer, desc));
}

TEST(AncListVanc, SDEightBitWordsAreConsecutiveBytes)
{
    const QRX4FormatDescriptor desc(QRX4_STANDARD_525, QRX4_FBF_8BIT_YCBCR, QRX4_VANCMODE_TALL);
    ASSERT_TRUE(desc.IsValid());
    Frame frame(desc);
    const uint32_t line = FirstVancLine(desc);
    VYXAncillaryList list;
    const VYXAncillaryData packet = Caption(uint16_t(line), VYXAncDataChannel_Y);
    list.AddAncillaryDataByReference(packet);
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetVANCTransmitData(frame.buffer, desc));
    std::vector<uint16_t> words;
    VYXAncillaryData(packet).GenerateTransmitData(words);
    // SD doesn't split the row by channel, so word i is byte i with no stride of two. Only the low
    // eight bits are kept: the flag word 0x3FF becomes 0xFF.
    const uint8_t* bytes = frame.Bytes(line);
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(uint8_t(words[i]), bytes[i]) << i;
}

TEST(AncListVanc, RawLineLosesToADigitalPacketOnItsRow)
{
    const QRX4FormatDescriptor desc(QRX4_STANDARD_525, QRX4_FBF_8BIT_YCBCR, QRX4_VANCMODE_TALL);
    const uint16_t line = uint16_t(FirstVancLine(desc));
    // A raw packet's payload is the line itself, so the 100 bytes are expected at the start of the
    // row with no flag words in front.
    const VYXAncillaryData raw = MakePacket(0, 0, Pattern(100, 4), line, VYXAncDataCoding_Raw);
    {
        Frame frame(desc);
        VYXAncillaryList list;
        list.AddAncillaryDataByReference(raw);
        ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetVANCTransmitData(frame.buffer, desc));
        EXPECT_EQ(0, std::memcmp(Pattern(100, 4).data(), frame.Bytes(line), 100));
    }
    // A fresh frame keeps the first block's raw bytes out of this check. The raw packet goes into
    // the list first, and the digital one must still own the start of the row.
    Frame frame(desc);
    VYXAncillaryList list;
    list.AddAncillaryDataByReference(raw);
    list.AddAncillaryDataByReference(Caption(line, VYXAncDataChannel_Y));
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.GetVANCTransmitData(frame.buffer, desc));
    EXPECT_EQ(0x00, frame.Bytes(line)[0]) << "the digital packet's flag word, not the raw line";
    EXPECT_EQ(0xFF, frame.Bytes(line)[1]);
}

TEST(AncListVanc, Refusals)
{
    const QRX4FormatDescriptor hd(QRX4_FORMAT_1080i59_94, QRX4_FBF_10BIT_YCBCR, QRX4_VANCMODE_TALL);
    Frame frame(hd);
    VYXAncillaryList list;
    // This packet stays in the list for the next three refusals. Their different statuses
    // therefore also show that the buffer and the descriptor are checked before the packet is
    // rejected.
    list.AddAncillaryDataByReference(MakePacket(0, 0, Pattern(100, 4), 21, VYXAncDataCoding_Raw));
    EXPECT_EQ(VYX_STATUS_FAIL, list.GetVANCTransmitData(frame.buffer, hd)) << "raw lines only in SD";
    QRX4ByteBuffer none;
    EXPECT_EQ(VYX_STATUS_NULL, list.GetVANCTransmitData(none, hd));
    EXPECT_EQ(VYX_STATUS_BAD_PARAM, list.GetVANCTransmitData(frame.buffer, QRX4FormatDescriptor()));
    const QRX4FormatDescriptor noVanc(QRX4_FORMAT_1080i59_94, QRX4_FBF_10BIT_YCBCR, QRX4_VANCMODE_OFF);
    // A snapshot of the first 64 bytes, to show that the refusal leaves them as they were.
    const std::vector<uint8_t> before(static_cast<const uint8_t*>(frame.buffer.GetHostPointer()),
                                      static_cast<const uint8_t*>(frame.buffer.GetHostPointer()) + 64);
    EXPECT_EQ(VYX_STATUS_BAD_PARAM, list.GetVANCTransmitData(frame.buffer, noVanc));
    EXPECT_EQ(0, std::memcmp(before.data(), frame.buffer.GetHostPointer(), 64));
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXAncillaryList().GetVANCTransmitData(frame.buffer, hd)) << "empty list";
}

// Regression: words past the row's end were written into the next row.
TEST(AncListVanc, PacketLongerThanItsRowWritesNothing)
{
    // The HD raster cut to rows of 12 pixels, 8-bit: 24 bytes a row.
    QRX4FormatDescriptor desc(QRX4_FORMAT_1080i59_94, QRX4_FBF_8BIT_YCBCR, QRX4_VANCMODE_TALL);
    // The pixel, word and byte counts have to agree: 12 pixels at two bytes each are 24 bytes, or
    // six 32-bit words. They are cut before Frame takes its copy, so the buffer has short rows
    // too.
    desc.pixelsPerLine = 12;
    desc.wordsPerLine = 6;
    desc.bytesPerRow[0] = 24;
    Frame frame(desc);
    const uint32_t line = FirstVancLine(desc);
    VYXAncillaryList list;
    // Twenty payload bytes make 27 words, more than the row's 24 bytes could hold even without the
    // channel stride.
    list.AddAncillaryDataByReference(MakePacket(0x41, 0x05, Pattern(20, 1), uint16_t(line)));
    EXPECT_EQ(VYX_STATUS_FAIL, list.GetVANCTransmitData(frame.buffer, desc));
    // The whole buffer is scanned, not just the packet's row, so a spill into the following rows
    // would show up, as would a part of the packet written before the refusal.
    const uint8_t* bytes = static_cast<const uint8_t*>(frame.buffer.GetHostPointer());
    for (uint32_t i = 0; i < frame.buffer.GetByteCount(); ++i)
        EXPECT_EQ(0, bytes[i]) << i;
}

// Regression: the 10-bit rows of HD rasters took a sample index per word
// without a bound, past the unpacked row.
TEST(AncListVanc, TenBitPacketLongerThanItsRowWritesNothing)
{
    // The HD raster cut to rows of 12 pixels: 24 samples a row.
    QRX4FormatDescriptor desc(QRX4_FORMAT_1080i59_94, QRX4_FBF_10BIT_YCBCR, QRX4_VANCMODE_TALL);
    // At 10 bits, three samples share a 32-bit word, so 24 samples take eight words, or 32 bytes.
    desc.pixelsPerLine = 12;
    desc.wordsPerLine = 8;
    desc.bytesPerRow[0] = 32;
    Frame frame(desc);
    const uint32_t line = FirstVancLine(desc);
    VYXAncillaryList list;
    list.AddAncillaryDataByReference(MakePacket(0x41, 0x05, Pattern(20, 1), uint16_t(line)));
    EXPECT_EQ(VYX_STATUS_FAIL, list.GetVANCTransmitData(frame.buffer, desc));
    for (uint16_t sample : frame.Samples(line))
        EXPECT_EQ(0x155, sample);
    // The largest packet that fits: five payload bytes make 12 words, and the last one lands in
    // sample 2 * 11 + 1 = 23, the final sample of the row. This guards against a bound that is too
    // tight.
    VYXAncillaryList fits;
    fits.AddAncillaryDataByReference(MakePacket(0x41, 0x05, Pattern(5, 1), uint16_t(line)));
    EXPECT_EQ(VYX_STATUS_SUCCESS, fits.GetVANCTransmitData(frame.buffer, desc));
    EXPECT_EQ(0x000, frame.Samples(line)[1]);
    EXPECT_EQ(0x3FF, frame.Samples(line)[3]);
}

}  // namespace
