/*
 * Checks three packet classes derived from VYXAncillaryData: two with frame status flags and one
 * for HDMI auxiliary packets. The frame status tests mostly follow one path: Received builds a
 * generic packet, a typed packet is constructed from its address, ParsePayloadData turns payload
 * bytes into flags, and the getters are read. A failed parse puts default flags and fixed
 * identifiers back instead of keeping the earlier result.
 */
#include "vyxanc/src/ancillarydata_framestatusinfo524d.h"
#include "vyxanc/src/ancillarydata_framestatusinfo5251.h"
#include "vyxanc/src/ancillarydata_hdmi_aux.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A received generic packet with this payload, as the typed packets are built from.
VYXAncillaryData Received(uint8_t did, uint8_t sid, const std::vector<uint8_t>& payload)
{
    VYXAncillaryData packet;
    packet.SetDID(did);
    packet.SetSID(sid);
    // data() of an empty vector may be null, and SetPayloadData refuses a null pointer or a zero
    // count. Skipping the call leaves a count of 0, as the HDMI test with zero bytes needs.
    if (!payload.empty())
        packet.SetPayloadData(payload.data(), uint32_t(payload.size()));
    packet.SetLocationLineNumber(12);
    return packet;
}

TEST(FrameStatus524D, DefaultsAreItsFixedFields)
{
    const VYXAncillaryData_FrameStatusInfo524D packet;
    EXPECT_EQ(VYXAncDataType_FrameStatusInfo524D, packet.GetAncDataType());
    EXPECT_EQ(0x52, packet.GetDID());
    EXPECT_EQ(0x4D, packet.GetSID());
    EXPECT_TRUE(packet.IsDigital());
    EXPECT_FALSE(packet.GetIsRecording());
}

TEST(FrameStatus524D, RecordingFlagInByteTen)
{
    struct Case {
        const char* name;
        uint32_t dc;
        uint8_t byte10;
        VYXStatus want;
        bool recording;
    };
    // The count must be exactly 11, and either of the two low bits of byte 10 means recording:
    // 0x02 and 0x01 give true, 0x04 leaves both clear. The other two counts carry 0x02 as well,
    // yet are refused.
    const Case cases[] = {
        {"bit_1", 11, 0x02, VYX_STATUS_SUCCESS, true},
        {"bit_0", 11, 0x01, VYX_STATUS_SUCCESS, true},
        {"bit_2_only", 11, 0x04, VYX_STATUS_SUCCESS, false},
        {"ten_bytes", 10, 0x02, VYX_STATUS_FAIL, false},
        {"twelve_bytes", 12, 0x02, VYX_STATUS_FAIL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> payload(c.dc, 0);
        // With ten bytes index 10 would lie past the end, so the flag goes into the last byte,
        // index 9.
        payload[c.dc > 10 ? 10 : 9] = c.byte10;
        const VYXAncillaryData received = Received(0x52, 0x4D, payload);
        VYXAncillaryData_FrameStatusInfo524D packet(&received);
        EXPECT_EQ(VYXAncDataType_FrameStatusInfo524D, packet.GetAncDataType());
        EXPECT_EQ(12, packet.GetLocationLineNumber());
        EXPECT_EQ(c.want, packet.ParsePayloadData());
        EXPECT_EQ(c.recording, packet.GetIsRecording());
        EXPECT_EQ(c.want == VYX_STATUS_SUCCESS, packet.GetPayloadValid());
    }
}

TEST(FrameStatus524D, FailedParseRestoresTheFixedFields)
{
    std::vector<uint8_t> payload(11, 0);
    payload[10] = 0x03;
    const VYXAncillaryData received = Received(0x52, 0x4D, payload);
    VYXAncillaryData_FrameStatusInfo524D packet(&received);
    // This parse has to set the flag first, otherwise the false read at the end could be just the
    // initial value.
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.ParsePayloadData());
    ASSERT_TRUE(packet.GetIsRecording());
    // A foreign DID and a twelfth byte: the failure must restore 0x52 as well as drop the flags.
    packet.SetDID(0x99);
    packet.AppendPayloadData(payload.data(), 1);
    EXPECT_EQ(VYX_STATUS_FAIL, packet.ParsePayloadData());
    EXPECT_EQ(0x52, packet.GetDID());
    EXPECT_FALSE(packet.GetIsRecording());
    EXPECT_FALSE(packet.GetPayloadValid());
}

TEST(FrameStatus5251, FlagsInByteZero)
{
    struct Case {
        const char* name;
        uint32_t dc;
        uint8_t byte0;
        VYXStatus want;
        bool recording;
        bool validFrame;
    };
    // Recording needs bit 5 set and bit 6 clear: 0x20 passes, 0x60 does not. Bit 7 works in
    // reverse, set meaning not valid: 0xA0 is 0x80 + 0x20, so recording without a valid frame.
    // Nine bytes are refused, which leaves the defaults despite the same 0xA0.
    const Case cases[] = {
        {"recording_valid", 8, 0x20, VYX_STATUS_SUCCESS, true, true},
        {"recording_not_valid", 8, 0xA0, VYX_STATUS_SUCCESS, true, false},
        {"both_bits_not_recording", 8, 0x60, VYX_STATUS_SUCCESS, false, true},
        {"clear", 8, 0x00, VYX_STATUS_SUCCESS, false, true},
        {"nine_bytes", 9, 0xA0, VYX_STATUS_FAIL, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> payload(c.dc, 0);
        payload[0] = c.byte0;
        const VYXAncillaryData received = Received(0x52, 0x51, payload);
        VYXAncillaryData_FrameStatusInfo5251 packet(&received);
        EXPECT_EQ(c.want, packet.ParsePayloadData());
        EXPECT_EQ(c.recording, packet.GetIsRecording());
        EXPECT_EQ(c.validFrame, packet.GetIsValidFrame());
        EXPECT_EQ(VYXAncDataType_FrameStatusInfo5251, packet.GetAncDataType());
        EXPECT_EQ(0x51, packet.GetSID());
    }
}

TEST(FrameStatus5251, FailedParseMakesTheFrameValidAgain)
{
    std::vector<uint8_t> payload(8, 0);
    payload[0] = 0xA0;
    const VYXAncillaryData received = Received(0x52, 0x51, payload);
    VYXAncillaryData_FrameStatusInfo5251 packet(&received);
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.ParsePayloadData());
    ASSERT_FALSE(packet.GetIsValidFrame());
    packet.AppendPayloadData(payload.data(), 1);
    EXPECT_EQ(VYX_STATUS_FAIL, packet.ParsePayloadData());
    EXPECT_TRUE(packet.GetIsValidFrame());
    EXPECT_FALSE(packet.GetIsRecording());
}

TEST(FrameStatus, CloneKeepsTheClassAndFlags)
{
    std::vector<uint8_t> four(11, 0);
    four[10] = 0x01;
    const VYXAncillaryData r4 = Received(0x52, 0x4D, four);
    VYXAncillaryData_FrameStatusInfo524D a(&r4);
    ASSERT_EQ(VYX_STATUS_SUCCESS, a.ParsePayloadData());
    // Clone returns a base pointer that the caller owns. The cast succeeds only if the subclass
    // made the copy; a plain base copy would lose the parsed flags.
    std::unique_ptr<VYXAncillaryData> ca(a.Clone());
    auto* typedA = dynamic_cast<VYXAncillaryData_FrameStatusInfo524D*>(ca.get());
    ASSERT_NE(nullptr, typedA);
    EXPECT_TRUE(typedA->GetIsRecording());
    EXPECT_TRUE(typedA->GetPayloadValid());
    EXPECT_TRUE(*typedA == a);

    std::vector<uint8_t> one(8, 0);
    one[0] = 0xA0;
    const VYXAncillaryData r1 = Received(0x52, 0x51, one);
    VYXAncillaryData_FrameStatusInfo5251 b(&r1);
    ASSERT_EQ(VYX_STATUS_SUCCESS, b.ParsePayloadData());
    std::unique_ptr<VYXAncillaryData> cb(b.Clone());
    auto* typedB = dynamic_cast<VYXAncillaryData_FrameStatusInfo5251*>(cb.get());
    ASSERT_NE(nullptr, typedB);
    EXPECT_TRUE(typedB->GetIsRecording());
    EXPECT_FALSE(typedB->GetIsValidFrame());

    VYXAncillaryData_FrameStatusInfo5251 assigned;
    // Assignment must carry the subclass flag too. Clear then undoes it but keeps DID 0x52 and the
    // type, which belong to the class and not to the received data.
    assigned = b;
    EXPECT_FALSE(assigned.GetIsValidFrame());
    assigned.Clear();
    EXPECT_TRUE(assigned.GetIsValidFrame());
    EXPECT_EQ(0x52, assigned.GetDID());
    EXPECT_EQ(0u, assigned.GetDC());
    EXPECT_EQ(VYXAncDataType_FrameStatusInfo5251, assigned.GetAncDataType());
}

TEST(FrameStatus, PrintAddsTheRecordingLine)
{
    std::vector<uint8_t> payload(11, 0);
    payload[10] = 0x02;
    const VYXAncillaryData received = Received(0x52, 0x4D, payload);
    VYXAncillaryData_FrameStatusInfo524D packet(&received);
    std::ostringstream before;
    packet.Print(before);
    // Byte 10 already says recording, but nothing has been parsed yet, so the line reads Inactive.
    // Cutting at the last newline also shows that Print ends without one.
    EXPECT_EQ("\nRecording: Inactive", before.str().substr(before.str().rfind('\n')));
    packet.ParsePayloadData();
    std::ostringstream text;
    packet.Print(text);
    const std::string printed = text.str();
    EXPECT_EQ("Valid:\t\tYes\nRecording: Active", printed.substr(printed.rfind("Valid:")));

    VYXAncillaryData_FrameStatusInfo5251 other;
    std::ostringstream detailed;
    other.Print(detailed, true);
    EXPECT_NE(std::string::npos, detailed.str().find("(NULL payload)\n\nRecording: Inactive"));
}

TEST(HDMIAux, BodyUpToTwentyEightBytes)
{
    // Zero and 28 are the accepted ends of the range, 29 the first count refused.
    for (uint32_t dc : {0u, 28u, 29u}) {
        SCOPED_TRACE(dc);
        const VYXAncillaryData received = Received(0, 0, std::vector<uint8_t>(dc, 7));
        VYXAncillaryData_HDMI_Aux packet(&received);
        EXPECT_EQ(VYXAncDataType_HDMI_Aux, packet.GetAncDataType());
        EXPECT_EQ(dc <= 28 ? VYX_STATUS_SUCCESS : VYX_STATUS_FAIL, packet.ParsePayloadData());
        EXPECT_EQ(dc <= 28, packet.GetPayloadValid());
        EXPECT_EQ(VYXAncDataType_HDMI_Aux, packet.GetAncDataType());
        EXPECT_TRUE(packet.IsDigital());
    }
}

TEST(HDMIAux, InfoFrameIsTypeBitSeven)
{
    struct Case {
        uint8_t type;
        bool infoFrame;
    };
    // Only bit 7 counts: 0x80 has it alone, and 0x7F has all the others.
    const Case cases[] = {{0x82, true}, {0x80, true}, {0x02, false}, {0x7F, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        uint8_t bytes[32] = {c.type, 0, 0};
        bytes[0] = c.type;
        VYXAncillaryData_HDMI_Aux packet;
        uint32_t consumed = 0;
        packet.InitAuxWithReceivedData(bytes, sizeof bytes, consumed);
        EXPECT_EQ(c.infoFrame, packet.IsHDMIInfoFrame());
        EXPECT_EQ(VYXAncDataType_HDMI_Aux, packet.GetAncDataType()) << "the reader's Clear is the subclass's";
    }
    const VYXAncillaryData base;
    EXPECT_FALSE(base.IsHDMIInfoFrame());
}

TEST(HDMIAux, CloneAndPrint)
{
    // Byte 2 is 0x0A, which GetAuxHB2 returns and Print shows as a count of 10. The initializer
    // fills the remaining 28 bytes with zeros.
    uint8_t bytes[32] = {0x84, 0x01, 0x0A, 0x70};
    VYXAncillaryData_HDMI_Aux packet;
    uint32_t consumed = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.InitAuxWithReceivedData(bytes, sizeof bytes, consumed));
    std::unique_ptr<VYXAncillaryData> clone(packet.Clone());
    ASSERT_NE(nullptr, dynamic_cast<VYXAncillaryData_HDMI_Aux*>(clone.get()));
    EXPECT_EQ(0x84, clone->GetAuxType());
    EXPECT_EQ(0x0A, clone->GetAuxHB2());
    EXPECT_TRUE(clone->IsHDMIInfoFrame());
    std::ostringstream text;
    // ParsePayloadData has not been called, so the text says Valid: No although reading the bytes
    // succeeded.
    packet.Print(text);
    EXPECT_EQ("Type:\t\tAudio InfoFrame\nDC:\t\t10\nCoding:\t\tDig\nFrame:\t\t0x00000000\nFormat:\t\tHDMI\n"
              "Valid:\t\tNo\n",
              text.str());
}

}  // namespace
