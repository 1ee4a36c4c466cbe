// Which class the factory makes of a received packet, and in which order it
// asks the recognisers.
#include "vyxanc/src/ancillarydatafactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/anc/anclog.h"
#include "tests/anc/ancpackets.h"
#include "vyxanc/src/ancillarydata_cea608_line21.h"
#include "vyxanc/src/ancillarydata_cea608_vanc.h"
#include "vyxanc/src/ancillarydata_cea708.h"
#include "vyxanc/src/ancillarydata_timecode_atc.h"
#include "vyxanc/src/ancillarydata_timecode_vitc.h"
#include "vyxbase/vyxdebug.h"

namespace {

// One packet with the type expected for it. Two tests share these rows, so recognition and
// creation are judged on the same packets.
struct GuessCase {
    const char* name;
    VYXAncillaryData packet;
    VYXAncDataType want;
};

// Takes the packet by value and returns the changed copy, so it can be wrapped around a MakePacket
// call inside the table.
VYXAncillaryData At(VYXAncillaryData packet, uint16_t offset, VYXAncDataChannel channel = VYXAncDataChannel_Y)
{
    packet.SetLocationHorizOffset(offset);
    // The setter refuses channel 2; a reader can still leave it there.
    packet.GetDataLocation().fChannel = channel;
    return packet;
}

const VYXAncDataCoding kRaw = VYXAncDataCoding_Raw;

// Accepted packets stand beside near misses that differ in one property, such as 16 against 15
// payload bytes, so each row pins a single condition of a recogniser.
std::vector<GuessCase> GuessCases()
{
    return {
        {"atc_dc16", MakePacket(0x60, 0x60, Pattern(16, 1), 9), VYXAncDataType_Timecode_ATC},
        {"atc_dc15", MakePacket(0x60, 0x60, Pattern(15, 1), 9), VYXAncDataType_Unknown},
        {"atc_raw_dc16", MakePacket(0x60, 0x60, Pattern(16, 1), 9, kRaw), VYXAncDataType_Unknown},
        {"vitc_line_14", MakePacket(0, 0, Pattern(720, 1), 14, kRaw), VYXAncDataType_Timecode_VITC},
        {"vitc_line_277", MakePacket(0, 0, {}, 277, kRaw), VYXAncDataType_Timecode_VITC},
        {"digital_line_14", MakePacket(0, 0, Pattern(4, 1), 14), VYXAncDataType_Unknown},
        {"cea708_vanc_y", MakePacket(0x61, 0x01, Pattern(90, 1), 10), VYXAncDataType_Cea708},
        {"cea708_empty", MakePacket(0x61, 0x01, {}, 10), VYXAncDataType_Cea708},
        {"cea708_vanc_c", At(MakePacket(0x61, 0x01, Pattern(9, 1), 10), 0xFFD, VYXAncDataChannel_C),
         VYXAncDataType_Cea708},
        {"cea708_hanc", At(MakePacket(0x61, 0x01, Pattern(9, 1), 10), 0xFFE), VYXAncDataType_Unknown},
        {"cea708_offset_0", At(MakePacket(0x61, 0x01, Pattern(9, 1), 10), 0), VYXAncDataType_Unknown},
        {"cea708_channel_2", At(MakePacket(0x61, 0x01, Pattern(9, 1), 10), 0xFFD, VYXAncDataChannel_Unknown),
         VYXAncDataType_Unknown},
        {"cea708_raw", MakePacket(0x61, 0x01, Pattern(9, 1), 10, kRaw), VYXAncDataType_Cea708},
        {"cea608_vanc_dc3", MakePacket(0x61, 0x02, Pattern(3, 1), 10), VYXAncDataType_Cea608_Vanc},
        {"cea608_vanc_dc4", MakePacket(0x61, 0x02, Pattern(4, 1), 10), VYXAncDataType_Unknown},
        {"line21_f1", MakePacket(0, 0, Pattern(720, 1), 21, kRaw), VYXAncDataType_Cea608_Line21},
        {"line21_f2", MakePacket(0, 0, Pattern(720, 1), 284, kRaw), VYXAncDataType_Cea608_Line21},
        {"raw_line_22", MakePacket(0, 0, Pattern(720, 1), 22, kRaw), VYXAncDataType_Unknown},
        {"524d_dc11", MakePacket(0x52, 0x4D, Pattern(11, 1), 12), VYXAncDataType_FrameStatusInfo524D},
        {"5251_dc8", MakePacket(0x52, 0x51, Pattern(8, 1), 12), VYXAncDataType_FrameStatusInfo5251},
        {"5251_dc11", MakePacket(0x52, 0x51, Pattern(11, 1), 12), VYXAncDataType_Unknown},
        // Packets that two recognisers accept: the earlier one wins.
        {"raw_708_on_line_14_is_vitc", MakePacket(0x61, 0x01, Pattern(9, 1), 14, kRaw), VYXAncDataType_Timecode_VITC},
        {"raw_708_on_line_21_is_708", MakePacket(0x61, 0x01, Pattern(9, 1), 21, kRaw), VYXAncDataType_Cea708},
        {"raw_atc_ids_on_line_277_is_vitc", MakePacket(0x60, 0x60, Pattern(16, 1), 277, kRaw),
         VYXAncDataType_Timecode_VITC},
    };
}

TEST(AncFactory, RecognisersInTheirOrder)
{
    for (const GuessCase& c : GuessCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, VYXAncillaryDataFactory::GuessAncillaryDataType(c.packet));
    }
}

// Every recognised packet comes out of the factory as the class of its type,
// with the source's payload and location.
TEST(AncFactory, GuessAndCreateAgree)
{
    for (const GuessCase& c : GuessCases()) {
        SCOPED_TRACE(c.name);
        // The guessed type goes straight back into Create, as it would for a received packet.
        std::unique_ptr<VYXAncillaryData> made(
            VYXAncillaryDataFactory::Create(VYXAncillaryDataFactory::GuessAncillaryDataType(c.packet), c.packet));
        // This also holds for the rows that guess unknown: the factory still makes an object, with
        // the payload copied.
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(c.want, made->GetAncDataType());
        EXPECT_EQ(c.packet.GetDC(), made->GetDC());
        // Two of the rows have no payload, and memcmp must not be given a null pointer even for a
        // length of zero.
        if (c.packet.GetDC()) {
            EXPECT_EQ(0, std::memcmp(c.packet.GetPayloadData(), made->GetPayloadData(), c.packet.GetDC()));
        }
        EXPECT_EQ(c.packet.GetLocationHorizOffset(), made->GetLocationHorizOffset());
    }
}

TEST(AncFactory, CreatesTheCaptionAndTimeCodeClasses)
{
    VYXAncillaryData_Timecode_ATC atc;
    atc.SetTime(VYXAncTimecodeFormat_30fps, 1, 2, 3, 4);
    atc.GeneratePayloadData();
    // Create is called with a pointer here, with a packet below and with nullptr further down; all
    // these forms have to work.
    std::unique_ptr<VYXAncillaryData> madeATC(VYXAncillaryDataFactory::Create(VYXAncDataType_Timecode_ATC, &atc));
    auto* gotATC = dynamic_cast<VYXAncillaryData_Timecode_ATC*>(madeATC.get());
    ASSERT_NE(nullptr, gotATC);
    EXPECT_TRUE(gotATC->GetPayloadValid()) << "decoded on the way out of the factory";
    EXPECT_EQ("01:02:03:04", gotATC->TimecodeString());

    // The first byte holds field and line: the low five bits of 0x75 are 0x15, which is 21, and
    // the clear top bit means field 2.
    const VYXAncillaryData vanc = MakePacket(0x61, 0x02, {0x75, 0x14, 0x2C}, 9);
    std::unique_ptr<VYXAncillaryData> madeVanc(VYXAncillaryDataFactory::Create(VYXAncDataType_Cea608_Vanc, vanc));
    auto* gotVanc = dynamic_cast<VYXAncillaryData_Cea608_Vanc*>(madeVanc.get());
    ASSERT_NE(nullptr, gotVanc);
    EXPECT_TRUE(gotVanc->GetIsF2());
    EXPECT_EQ(21, gotVanc->GetLine());

    // Without a source packet the factory returns an object with its class defaults. Nothing was
    // decoded, so the payload isn't valid.
    std::unique_ptr<VYXAncillaryData> vitc(VYXAncillaryDataFactory::Create(VYXAncDataType_Timecode_VITC, nullptr));
    ASSERT_NE(nullptr, dynamic_cast<VYXAncillaryData_Timecode_VITC*>(vitc.get()));
    EXPECT_EQ(14, vitc->GetLocationLineNumber());
    EXPECT_FALSE(vitc->GetPayloadValid());
    std::unique_ptr<VYXAncillaryData> line21(VYXAncillaryDataFactory::Create(VYXAncDataType_Cea608_Line21, nullptr));
    ASSERT_NE(nullptr, dynamic_cast<VYXAncillaryData_Cea608_Line21*>(line21.get()));
    EXPECT_EQ(21, line21->GetLocationLineNumber());
    std::unique_ptr<VYXAncillaryData> cea708(VYXAncillaryDataFactory::Create(VYXAncDataType_Cea708, nullptr));
    ASSERT_NE(nullptr, dynamic_cast<VYXAncillaryData_Cea708*>(cea708.get()));
    // The 708 class has no preset DID, unlike the caption packet in the next test, which reports
    // 0x61 even after a failed decode.
    EXPECT_EQ(0, cea708->GetDID());
}

TEST(AncFactory, TwoByteCaptionPacketKeepsTheClassDefaults)
{
    // One byte short of the three a 608 packet needs. The recogniser would refuse it, but here the
    // caller names the type, so the factory has to cope.
    const VYXAncillaryData source = MakePacket(0x61, 0x02, {0x75, 0x14}, 9);
    std::unique_ptr<VYXAncillaryData> made(VYXAncillaryDataFactory::Create(VYXAncDataType_Cea608_Vanc, &source));
    auto* got = dynamic_cast<VYXAncillaryData_Cea608_Vanc*>(made.get());
    ASSERT_NE(nullptr, got);
    EXPECT_FALSE(got->GetPayloadValid());
    EXPECT_EQ(VYXAncDataType_Cea608_Vanc, got->GetAncDataType());
    EXPECT_EQ(0x61, got->GetDID());
    EXPECT_EQ(0x02, got->GetSID());
    EXPECT_TRUE(got->IsDigital());
    // The starting values differ from the expected ones, so each of them must be written by the
    // getter.
    uint8_t b1 = 0, b2 = 0;
    bool valid = true;
    got->GetCCBytes(b1, b2, valid);
    // 0x80 is a zero caption byte with its odd parity bit set, the usual filler.
    EXPECT_EQ(0x80, b1);
    EXPECT_EQ(0x80, b2);
    EXPECT_FALSE(got->GetIsF2());
    EXPECT_EQ(12, got->GetLine());
    // The source's two bytes are still carried along, though they couldn't be decoded.
    EXPECT_EQ(2u, got->GetDC());
}

class AncFactoryLog : public AncLogTest {};

TEST_F(AncFactoryLog, CaptionsOnTheChromaChannelAreReported)
{
    // Messages of this unit are wanted only for this test; the last statement sets it back to 0.
    viewer.setUnit(VYX_DebugUnit_VYXAncList, 1);
    const VYXAncillaryData chroma = At(MakePacket(0x61, 0x01, Pattern(9, 1), 10), 0xFFD, VYXAncDataChannel_C);
    // The result is dropped on purpose: only texts logged after this point should count.
    NewTexts();
    // The chroma channel brings a warning, not a refusal, so the packet keeps its type.
    EXPECT_EQ(VYXAncDataType_Cea708, VYXAncillaryDataFactory::GuessAncillaryDataType(chroma));
    const std::string text = "VYXAncillaryData_Cea708::RecognizeThisAncillaryData: CEA708 packet on C-channel";
    EXPECT_EQ(text, OnlyTextWith("C-channel"));
    EXPECT_EQ(VYX_DebugSeverity_Warning, SeverityOf(text));
    // The same IDs and payload on the luma channel give the same type, so the channel alone
    // decides whether a message is written.
    EXPECT_EQ(VYXAncDataType_Cea708,
              VYXAncillaryDataFactory::GuessAncillaryDataType(MakePacket(0x61, 0x01, Pattern(9, 1), 10)));
    EXPECT_TRUE(NewTexts().empty()) << "the luma channel is not reported";
    viewer.setUnit(VYX_DebugUnit_VYXAncList, 0);
}

}  // namespace
