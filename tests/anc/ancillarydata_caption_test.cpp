// CEA-608 bytes in VANC and as the line-21 waveform, and CEA-708 packets.
#include "vyxanc/src/ancillarydata_cea608_line21.h"
#include "vyxanc/src/ancillarydata_cea608_vanc.h"
#include "vyxanc/src/ancillarydata_cea708.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/anc/ancpackets.h"

namespace {

// The low seven bits are kept and bit 7 is chosen so that the count of ones is odd. 0x14 has two
// ones and becomes 0x94; 0x2C has three and stays.
TEST(Cea608, ParityBitMakesTheByteOdd)
{
    struct Case {
        uint8_t in;
        uint8_t stored;
    };
    // 0x94: bit 7 of the input is replaced, not kept.
    const Case cases[] = {{0x14, 0x94}, {0x2C, 0x2C}, {0x80, 0x80}, {0x00, 0x80}, {0x7F, 0x7F}, {0x94, 0x94},
                          {0xAC, 0x2C}, {0x41, 0xC1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.in));
        VYXAncillaryData_Cea608_Vanc packet;
        // 0x20 has a single one, so the second byte must come back unchanged in every case.
        ASSERT_EQ(VYX_STATUS_SUCCESS, packet.SetCCBytesWithParity(c.in, 0x20));
        uint8_t b1 = 0, b2 = 0;
        // Starts true, so the false expected below must come from the getter: setting bytes alone
        // does not make the payload valid.
        bool valid = true;
        packet.GetCCBytes(b1, b2, valid);
        EXPECT_EQ(c.stored, b1);
        EXPECT_EQ(0x20, b2);
        EXPECT_FALSE(valid);
        packet.GetCCBytesStripParity(b1, b2, valid);
        EXPECT_EQ(c.in & 0x7F, b1);
    }
}

TEST(Cea608Vanc, GeneratesFieldLineAndBytes)
{
    struct Case {
        const char* name;
        bool isF2;
        uint8_t line;
        uint8_t byte0;
    };
    const Case cases[] = {
        {"field_2_line_9", true, 9, 0x09},
        {"field_1_line_9", false, 9, 0x89},
        {"line_cut_to_5_bits", false, 0x35, 0x95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VYXAncillaryData_Cea608_Vanc packet;
        // Generating has to replace this DID with 0x61.
        packet.SetDID(0x12);
        packet.SetLine(c.isF2, c.line);
        packet.SetCCBytesWithParity(0x14, 0x2C);
        ASSERT_EQ(VYX_STATUS_SUCCESS, packet.GeneratePayloadData());
        EXPECT_EQ((std::vector<uint8_t>{c.byte0, 0x94, 0x2C}),
                  std::vector<uint8_t>(packet.GetPayloadData(), packet.GetPayloadData() + packet.GetDC()));
        EXPECT_EQ(0x61, packet.GetDID());
        EXPECT_EQ(0x02, packet.GetSID());
        EXPECT_TRUE(packet.ChecksumOK());
        // The checksum is the 8-bit sum of the byte count, DID, SID and payload. For byte 0 = 0x09
        // the sum is 303, which leaves 0x2F.
        EXPECT_EQ(uint8_t(3 + 0x61 + 0x02 + c.byte0 + 0x94 + 0x2C), packet.GetChecksum());
    }
}

TEST(Cea608Vanc, ParsesTheFirstThreeBytes)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
        VYXStatus want;
        bool isF2;
        uint8_t line;
        uint8_t b1, b2;
    };
    const Case cases[] = {
        {"field_1_line_21", {0x95, 0x14, 0x2C}, VYX_STATUS_SUCCESS, false, 21, 0x14, 0x2C},
        {"field_2_line_21", {0x75, 0x14, 0x2C}, VYX_STATUS_SUCCESS, true, 21, 0x14, 0x2C},
        {"fourth_byte_ignored", {0x95, 0x01, 0x02, 0x03}, VYX_STATUS_SUCCESS, false, 21, 0x01, 0x02},
        {"two_bytes", {0x75, 0x14}, VYX_STATUS_FAIL, false, 12, 0x80, 0x80},
        {"empty", {}, VYX_STATUS_FAIL, false, 12, 0x80, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly sized: a parse that reads past a short payload shows under ASan.
        const VYXAncillaryData received = MakePacket(0x61, 0x02, c.payload, 9);
        VYXAncillaryData_Cea608_Vanc packet(&received);
        EXPECT_EQ(c.want, packet.ParsePayloadData());
        // Starts as the opposite of the expected value, so a getter that writes nothing is caught.
        bool isF2 = !c.isF2;
        uint8_t line = 0, b1 = 0, b2 = 0;
        bool valid = false;
        packet.GetFieldAndLine(isF2, line);
        packet.GetCCBytes(b1, b2, valid);
        EXPECT_EQ(c.isF2, isF2);
        EXPECT_EQ(c.line, line);
        EXPECT_EQ(c.b1, b1);
        EXPECT_EQ(c.b2, b2);
        EXPECT_EQ(c.want == VYX_STATUS_SUCCESS, valid);
        EXPECT_EQ(c.payload.size(), packet.GetDC()) << "a failed parse keeps the payload";
        EXPECT_EQ(VYXAncDataType_Cea608_Vanc, packet.GetAncDataType());
        // The packet's location line comes from the received packet and stays apart from the line
        // coded in the payload, which is 21 or the default 12 here.
        EXPECT_EQ(9, packet.GetLocationLineNumber());
    }
}

TEST(Cea608Vanc, FailedParseRestoresTheFixedFields)
{
    VYXAncillaryData_Cea608_Vanc packet;
    const uint8_t good[] = {0x75, 0x01, 0x02};
    packet.SetPayloadData(good, 3);
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.ParsePayloadData());
    packet.SetDID(0x33);
    packet.SetDataCoding(VYXAncDataCoding_Raw);
    // One byte short, so the parse fails; it must still undo the DID and data coding changed
    // above.
    packet.SetPayloadData(good, 2);
    EXPECT_EQ(VYX_STATUS_FAIL, packet.ParsePayloadData());
    EXPECT_EQ(0x61, packet.GetDID());
    EXPECT_TRUE(packet.IsDigital());
    EXPECT_FALSE(packet.GetIsF2());
    EXPECT_EQ(12, packet.GetLine());
    EXPECT_FALSE(packet.GetPayloadValid());
}

// The fixed samples of a freshly laid-out line.
TEST(Cea608Line21, LayoutOfTheLine)
{
    VYXAncillaryData_Cea608_Line21 packet;
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.AllocEncodeBuffer());
    ASSERT_EQ(720u, packet.GetDC());
    const uint8_t* line = packet.GetPayloadData();
    // Blanking is 16. The clock starts at sample 14 and runs seven cycles of 27 samples, up to 14
    // + 7 * 27 = 203. Its peaks of 125 lie 13 samples into a cycle, the first at 27.
    for (int i = 0; i <= 14; ++i)
        EXPECT_EQ(16, line[i]) << i;
    EXPECT_EQ(125, line[27]);
    EXPECT_EQ(17, line[14 + 26]);
    EXPECT_EQ(125, line[14 + 6 * 27 + 13]) << "the seventh clock cycle";
    for (int i = 203; i <= 247; ++i)
        EXPECT_EQ(16, line[i]) << i;
    // The start bit climbs over three samples and then holds 126 for 26 samples, up to where the
    // data begins at 277.
    EXPECT_EQ((std::vector<uint8_t>{36, 71, 106}), std::vector<uint8_t>(line + 248, line + 251));
    for (int i = 251; i <= 276; ++i)
        EXPECT_EQ(126, line[i]) << i;
    for (int i = 277; i < 720; ++i)
        EXPECT_EQ(16, line[i]) << i;
    uint32_t dataStart = 0;
    // The data start is 270 samples after the position passed in: 7 + 270 = 277.
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.EncodeLine(7, dataStart));
    EXPECT_EQ(277u, dataStart);
}

// The bytes go out lowest bit first, so 0x01 and 0x80 put ones in the first and last of the 16
// data bits and zeros between. That shows a rise, a fall and both ends of the data.
TEST(Cea608Line21, DataBitsAndTheirTransitions)
{
    VYXAncillaryData_Cea608_Line21 packet;
    packet.SetCCBytes(0x01, 0x80);
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.GeneratePayloadData());
    const uint8_t* line = packet.GetPayloadData();
    // High start bit into a 1: no fall; bit 0 of byte 1 high, bit 1 low.
    EXPECT_EQ((std::vector<uint8_t>{126, 126, 126}), std::vector<uint8_t>(line + 276, line + 279));
    // Counting both bytes as bits 0 to 15, bit n holds its level for 24 samples from 279 + 27 * n,
    // with three-sample transitions between. Bit 0 covers 279 to 302, bit 1 starts at 306, byte 2
    // at 495 and bit 15 at 684.
    EXPECT_EQ(126, line[279]);
    EXPECT_EQ(126, line[302]);
    EXPECT_EQ((std::vector<uint8_t>{106, 71, 36}), std::vector<uint8_t>(line + 303, line + 306));
    EXPECT_EQ(16, line[306]);
    // Byte 2 = 0x80: only its last bit high, then the fall back to blanking.
    EXPECT_EQ(16, line[495]);
    EXPECT_EQ((std::vector<uint8_t>{36, 71, 106}), std::vector<uint8_t>(line + 681, line + 684));
    EXPECT_EQ(126, line[707]);
    EXPECT_EQ((std::vector<uint8_t>{106, 71, 36}), std::vector<uint8_t>(line + 708, line + 711));
    for (int i = 711; i < 720; ++i)
        EXPECT_EQ(16, line[i]) << i;
    EXPECT_EQ(0, packet.GetDID());
    EXPECT_TRUE(packet.IsRaw());
}

// Runs all 65,536 pairs through one sender and one receiver. SetCCBytes adds no parity, so bytes
// with an even count of ones must come back unchanged too.
TEST(Cea608Line21, EveryBytePairDecodesBack)
{
    VYXAncillaryData_Cea608_Line21 sender;
    VYXAncillaryData_Cea608_Line21 receiver;
    int wrong = 0;
    for (int b1 = 0; b1 < 256; ++b1) {
        for (int b2 = 0; b2 < 256; ++b2) {
            sender.SetCCBytes(uint8_t(b1), uint8_t(b2));
            // Only the data bits are rewritten from the second pair on: a
            // stale bit of the pair before would show here.
            ASSERT_EQ(VYX_STATUS_SUCCESS, sender.GeneratePayloadData());
            receiver.SetPayloadData(sender.GetPayloadData(), sender.GetDC());
            uint8_t got1 = 0, got2 = 0;
            bool valid = false;
            if (receiver.ParsePayloadData() != VYX_STATUS_SUCCESS)
                ++wrong;
            receiver.GetCCBytes(got1, got2, valid);
            if (!valid || got1 != b1 || got2 != b2) {
                ADD_FAILURE() << "bytes " << b1 << ", " << b2 << " decode as " << int(got1) << ", " << int(got2);
                // Stops once the count passes five, so a broken codec does not print thousands of
                // lines. A pair whose parse also fails counts twice. The early return skips the
                // final check, but ADD_FAILURE has already failed the test.
                if (++wrong > 5)
                    return;
            }
        }
    }
    EXPECT_EQ(0, wrong);
}

// A full line without a caption is no error: the status is success and only the found flag is
// false. Just the line under 720 samples fails.
TEST(Cea608Line21, LinesWithoutCaptions)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> line;
        VYXStatus want;
    };
    VYXAncillaryData_Cea608_Line21 encoded;
    encoded.SetCCBytes(0x94, 0x2C);
    encoded.GeneratePayloadData();
    const std::vector<uint8_t> good(encoded.GetPayloadData(), encoded.GetPayloadData() + 720);
    // Blanks samples 68 to 94, the third clock cycle, and leaves the start bit and data whole, so
    // the clock alone must rule the line out.
    std::vector<uint8_t> noClock = good;
    for (int i = 14 + 2 * 27; i < 14 + 3 * 27; ++i)
        noClock[size_t(i)] = 16;
    // Removes the flat top of the start bit; the three rising samples before it stay.
    std::vector<uint8_t> noStartBit = good;
    for (int i = 251; i < 277; ++i)
        noStartBit[size_t(i)] = 16;
    // Moves the whole signal 16 samples later, the clock from 14 to 30. The 686 samples copied end
    // at 715, inside the line, so no data is lost and only the late start can be the reason for
    // the refusal.
    std::vector<uint8_t> lateClock(good.size(), 16);
    std::copy(good.begin() + 14, good.begin() + 700, lateClock.begin() + 30);
    const Case cases[] = {
        {"blank_line", std::vector<uint8_t>(720, 16), VYX_STATUS_SUCCESS},
        {"third_clock_cycle_missing", noClock, VYX_STATUS_SUCCESS},
        {"start_bit_missing", noStartBit, VYX_STATUS_SUCCESS},
        {"clock_starts_too_late", lateClock, VYX_STATUS_SUCCESS},
        {"short_line", std::vector<uint8_t>(good.begin(), good.begin() + 719), VYX_STATUS_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VYXAncillaryData received = MakePacket(0, 0, c.line, 21, VYXAncDataCoding_Raw);
        VYXAncillaryData_Cea608_Line21 packet(&received);
        // Marker values: DecodeLine puts 0xFF in its outputs when it finds nothing, but neither it
        // nor the parse may overwrite the bytes stored in the packet.
        packet.SetCCBytes(0x11, 0x22);
        uint8_t b1 = 0, b2 = 0;
        bool found = true;
        EXPECT_EQ(c.want, packet.DecodeLine(b1, b2, found));
        EXPECT_FALSE(found);
        EXPECT_EQ(0xFF, b1);
        EXPECT_EQ(0xFF, b2);
        EXPECT_EQ(c.want, packet.ParsePayloadData());
        bool valid = true;
        packet.GetCCBytes(b1, b2, valid);
        EXPECT_FALSE(valid);
        EXPECT_EQ(0x11, b1) << "the bytes stay as they were";
        EXPECT_EQ(0x22, b2);
    }
    VYXAncillaryData_Cea608_Line21 shortLine;
    const std::vector<uint8_t> samples(719, 16);
    shortLine.SetPayloadData(samples.data(), 719);
    uint32_t dataStart = 0;
    // EncodeLine does not enlarge a payload that is one sample short; it fails and the data start
    // reads 0. GeneratePayloadData below replaces the same payload with a full line.
    EXPECT_EQ(VYX_STATUS_FAIL, shortLine.EncodeLine(7, dataStart));
    EXPECT_EQ(0u, dataStart);
    EXPECT_EQ(VYX_STATUS_SUCCESS, shortLine.GeneratePayloadData()) << "a fresh line is laid out";
    EXPECT_EQ(720u, shortLine.GetDC());
}

TEST(Cea608Line21, ReceivedLineKeepsItsLineOrMovesToTwentyOne)
{
    struct Case {
        uint16_t line;
        uint16_t want;
    };
    for (const Case& c : {Case{0, 21}, Case{284, 284}, Case{21, 21}, Case{40, 40}}) {
        SCOPED_TRACE(c.line);
        // A digital packet with its own DID and SID; the line-21 packet built from it must turn
        // raw and drop the DID.
        const VYXAncillaryData received = MakePacket(0x41, 0x05, Pattern(4, 1), c.line);
        VYXAncillaryData_Cea608_Line21 packet(&received);
        EXPECT_EQ(c.want, packet.GetLocationLineNumber());
        EXPECT_TRUE(packet.IsRaw());
        EXPECT_EQ(0, packet.GetDID());
        EXPECT_EQ(VYXAncDataType_Cea608_Line21, packet.GetAncDataType());
    }
    VYXAncillaryData_Cea608_Line21 empty;
    empty.SetLocationLineNumber(0);
    EXPECT_EQ(VYX_STATUS_FAIL, empty.ParsePayloadData());
    EXPECT_EQ(21, empty.GetLocationLineNumber()) << "fixed fields restored";
}

// Positions far past the line: nothing is written outside the payload.
TEST(Cea608Line21, EncodersStayInsideThePayload)
{
    VYXAncillaryData_Cea608_Line21 packet;
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.AllocEncodeBuffer());
    const std::vector<uint8_t> before(packet.GetPayloadData(), packet.GetPayloadData() + 720);
    uint32_t dataStart = 0;
    // Positions are counted on as if the line had room: 600 + 270 = 870, though the payload ends
    // at 720. The same holds for the calls below.
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.EncodeLine(600, dataStart));
    EXPECT_EQ(870u, dataStart);
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.EncodeCharacters(0xFF, 0xFF, 700));
    // A transition advances by three samples. This start lies just below the top of the 32-bit
    // range, where index arithmetic could wrap around into the line.
    EXPECT_EQ(0xFFFFFFF0u + 3, packet.EncodeTransition(0xFFFFFFF0u, true, true));
    // A byte advances by 213 samples: eight levels of 24 and the seven transitions of 3 between
    // them. Only its first sample, 719, still fits, so that one must read 126.
    EXPECT_EQ(719u + 213, packet.EncodeByte(719, 0xFF));
    EXPECT_EQ(126, packet.GetPayloadByteAtIndex(719));
    EXPECT_EQ(720u, packet.GetDC());
    // Samples that do fall inside the line are still written, so the payload has to differ from
    // the fresh layout.
    EXPECT_NE(before, std::vector<uint8_t>(packet.GetPayloadData(), packet.GetPayloadData() + 720));
}

// The CEA-708 parse decodes nothing: it succeeds for a payload with bytes, leaves the packet equal
// to the one received, and fails on an empty payload.
TEST(Cea708, CarriesItsPayloadUnread)
{
    const VYXAncillaryData received = MakePacket(0x61, 0x01, Pattern(73, 2), 10);
    VYXAncillaryData_Cea708 packet(&received);
    EXPECT_EQ(VYXAncDataType_Cea708, packet.GetAncDataType());
    EXPECT_EQ(VYX_STATUS_SUCCESS, packet.ParsePayloadData());
    EXPECT_TRUE(packet.GetPayloadValid());
    EXPECT_TRUE(packet == received);

    VYXAncillaryData_Cea708 fresh;
    EXPECT_EQ(0, fresh.GetDID()) << "only generating sets the identifiers";
    EXPECT_EQ(VYX_STATUS_FAIL, fresh.ParsePayloadData());
    EXPECT_FALSE(fresh.GetPayloadValid());
    EXPECT_EQ(VYXAncDataType_Cea708, fresh.GetAncDataType());
    ASSERT_EQ(VYX_STATUS_SUCCESS, fresh.GeneratePayloadData());
    EXPECT_EQ(0x61, fresh.GetDID());
    EXPECT_EQ(0x01, fresh.GetSID());
    // With no payload the checksum is just 0x61 + 0x01 plus a count of 0.
    EXPECT_EQ(0x62, fresh.GetChecksum());
}

// The dynamic_casts show that Clone, called for a base pointer, returns the derived class and not
// a sliced base packet. The caller owns the clone, hence the unique_ptr.
TEST(CaptionPackets, ClonesKeepTheClassAndFields)
{
    VYXAncillaryData_Cea608_Vanc vanc;
    vanc.SetLine(true, 7);
    vanc.SetCCBytes(0x31, 0x32);
    std::unique_ptr<VYXAncillaryData> vancClone(vanc.Clone());
    const auto* vancCopy = dynamic_cast<const VYXAncillaryData_Cea608_Vanc*>(vancClone.get());
    ASSERT_NE(nullptr, vancCopy);
    EXPECT_TRUE(vancCopy->GetIsF2());
    EXPECT_EQ(7, vancCopy->GetLine());

    VYXAncillaryData_Cea608_Line21 line21;
    line21.SetCCBytes(0x41, 0x42);
    line21.GeneratePayloadData();
    std::unique_ptr<VYXAncillaryData> lineClone(line21.Clone());
    auto* lineCopy = dynamic_cast<VYXAncillaryData_Cea608_Line21*>(lineClone.get());
    ASSERT_NE(nullptr, lineCopy);
    lineCopy->SetCCBytes(0x43, 0x44);
    ASSERT_EQ(VYX_STATUS_SUCCESS, lineCopy->GeneratePayloadData());
    // Decodes the waveform just generated, so the bytes read below come from the samples and not
    // only from SetCCBytes.
    lineCopy->ParsePayloadData();
    uint8_t b1 = 0, b2 = 0;
    bool valid = false;
    lineCopy->GetCCBytes(b1, b2, valid);
    EXPECT_EQ(0x43, b1) << "the copied layout takes new data bits";
    EXPECT_EQ(0x44, b2);

    // The temporary is gone at the end of this statement, so the clone must not depend on it.
    std::unique_ptr<VYXAncillaryData> cea708(VYXAncillaryData_Cea708().Clone());
    EXPECT_NE(nullptr, dynamic_cast<VYXAncillaryData_Cea708*>(cea708.get()));

    vanc.Clear();
    EXPECT_FALSE(vanc.GetIsF2());
    EXPECT_EQ(12, vanc.GetLine());
    vanc.GetCCBytes(b1, b2, valid);
    EXPECT_EQ(0x80, b1);
    EXPECT_EQ(0x61, vanc.GetDID());
}

// Print is called through the base reference, so the text comes from the packet's own class.
std::string Printed(const VYXAncillaryData& packet)
{
    std::ostringstream text;
    packet.Print(text);
    return text.str();
}

// Searches from the end, so an earlier match does not count. A missing marker gives a readable
// text for the failure message, where substr would throw on npos.
std::string Tail(const std::string& text, const std::string& from)
{
    const size_t at = text.rfind(from);
    return at == std::string::npos ? "<" + from + " missing>" : text.substr(at);
}

// A character is shown only if the byte is printable without its parity bit: 0xC1 becomes 0x41,
// 'A', while 0x94 becomes 0x14, a control code. 0x20 and 0x7F test the edges: the space is shown,
// 0x7F is not.
TEST(CaptionPackets, PrintTexts)
{
    VYXAncillaryData_Cea608_Line21 line21;
    // The line-21 packet takes the field it prints from its location line: 284 gives F2 and 21
    // gives F1.
    line21.SetLocationLineNumber(284);
    line21.SetCCBytes(0x94, 0xC1);
    EXPECT_EQ("\nCEA608 F2 Caption Byte1=0x94  Byte2=0xC1 ('A')", Tail(Printed(line21), "\nCEA608"));
    line21.SetLocationLineNumber(21);
    line21.SetCCBytes(0x20, 0x7F);
    EXPECT_EQ("\nCEA608 F1 Caption Byte1=0x20 (' ')  Byte2=0x7F", Tail(Printed(line21), "\nCEA608"));

    VYXAncillaryData_Cea608_Vanc vanc;
    vanc.SetLine(true, 9);
    vanc.SetCCBytes(0xC1, 0x80);
    const std::string text = Printed(vanc);
    // Only the start and the tail are compared, so the text between them can change without
    // breaking this test.
    EXPECT_EQ(0u, text.find("SMPTE-334 SD CEA-608 CC(Dig)\nType:\t\t")) << text;
    EXPECT_EQ("\nCEA608 Caption Byte1=0xC1 ('A')  Byte2=0x80\nField: F2\nLine: 9", Tail(text, "\nCEA608"));

    VYXAncillaryData_Cea708 cea708;
    cea708.GeneratePayloadData();
    std::ostringstream base;
    // The qualified call runs the base class's Print alone, which gives the text that must follow
    // the type description and the "(Dig)" line.
    cea708.VYXAncillaryData::Print(base);
    EXPECT_EQ(Printed(cea708), cea708.GetTypeDescription() + "(Dig)\n" + base.str());
}

}  // namespace
