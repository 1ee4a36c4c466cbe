// Time-code digits and flags, ATC packets and VITC lines.
#include "vyxanc/src/ancillarydata_timecode_atc.h"
#include "vyxanc/src/ancillarydata_timecode_vitc.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/anc/ancpackets.h"
#include "vyxbase/vyxtimebase.h"
#include "vyxbase/vyxtimecode.h"

namespace {

// The format chooses the digit layout as well as the frame limit: in these tests the 25 and 50
// formats keep the field ID in digit 7, the 30 and 60 formats in digit 3.
const VYXAncTimecodeFormat k60 = VYXAncTimecodeFormat_60fps;
const VYXAncTimecodeFormat k50 = VYXAncTimecodeFormat_50fps;
const VYXAncTimecodeFormat k30 = VYXAncTimecodeFormat_30fps;
const VYXAncTimecodeFormat k25 = VYXAncTimecodeFormat_25fps;

// Reads the eight time digits with their flag bits still in them, frame units first and hour tens
// last. 01:02:03 with frame digits 29 and the field ID in digit 3 gives 9, 2, 3, 8, 2, 0, 1, 0.
// The status is ignored because the index stays below 8.
std::vector<uint8_t> Digits(const VYXAncillaryData_Timecode& tc)
{
    std::vector<uint8_t> digits(8);
    for (uint8_t i = 0; i < 8; ++i)
        tc.GetTimeHexValue(i, digits[i]);
    return digits;
}

// Index 0 holds binary group 1 and index 7 holds group 8, the reverse of the argument order of
// SetBinaryGroups.
std::vector<uint8_t> Groups(const VYXAncillaryData_Timecode& tc)
{
    std::vector<uint8_t> groups(8);
    for (uint8_t i = 0; i < 8; ++i)
        tc.GetBinaryGroupHexValue(i, groups[i]);
    return groups;
}

// Copies the payload, so a test can alter or extend the bytes without touching the packet they
// came from.
std::vector<uint8_t> PayloadOf(const VYXAncillaryData& packet)
{
    return std::vector<uint8_t>(packet.GetPayloadData(), packet.GetPayloadData() + packet.GetDC());
}

TEST(Timecode, FramePairsAtTheHighRates)
{
    VYXAncillaryData_Timecode tc;
    // The digits can't count to 59, so the frame is split into a pair number and a field ID: 59 =
    // 2 * 29 + 1 stores 29 and sets the flag.
    ASSERT_EQ(VYX_STATUS_SUCCESS, tc.SetTime(k60, 1, 2, 3, 59));
    EXPECT_EQ((std::vector<uint8_t>{9, 2, 3, 8, 2, 0, 1, 0}), Digits(tc)) << "29 frames, field-ID flag in digit 3";
    bool fieldId = false;
    tc.GetFieldIdFlag(fieldId, k60);
    EXPECT_TRUE(fieldId);
    uint32_t h = 0, m = 0, s = 0, f = 0;
    // Reading in the same format joins the two parts again: 2 * 29 plus 1 for the flag gives 59.
    tc.GetTime(k60, h, m, s, f);
    EXPECT_EQ(1u, h);
    EXPECT_EQ(2u, m);
    EXPECT_EQ(3u, s);
    EXPECT_EQ(59u, f);
    tc.GetTime(k30, h, m, s, f);
    EXPECT_EQ(29u, f) << "the 30 frame reading takes the digits as they are";
    EXPECT_EQ(VYX_STATUS_RANGE, tc.SetTime(k30, 1, 2, 3, 59));

    // The same split at 50 frames: 49 = 2 * 24 + 1, so the field ID must be set, but in the 25
    // frame layout.
    ASSERT_EQ(VYX_STATUS_SUCCESS, tc.SetTime(k50, 0, 0, 0, 49));
    bool field25 = false;
    tc.GetFieldIdFlag(field25, k50);
    EXPECT_TRUE(field25);
    uint8_t digit7 = 0;
    tc.GetTimeHexValue(7, digit7);
    EXPECT_EQ(0x8, digit7) << "the 25 frame layout keeps the field ID in digit 7";
}

// A refused SetTime must not leave half a time behind, so each case starts from a valid time and
// compares all eight digits afterwards.
TEST(Timecode, RefusedTimesChangeNothing)
{
    struct Case {
        const char* name;
        // The format is a plain integer so that the table can hold values such as 0 and 7, which
        // SetTime has to refuse; the cast happens at the call.
        uint32_t format, h, m, s, f;
    };
    // The time fields are tried at the first value past their limit: hour 24, minute 60, second
    // 60, and a frame equal to the frame rate. Everything else in those rows is valid, so only the
    // one field can cause the refusal.
    const Case cases[] = {
        {"hour_24", k30, 24, 0, 0, 0},     {"minute_60", k30, 0, 60, 0, 0}, {"second_60", k30, 0, 0, 60, 0},
        {"format_0", 0, 1, 1, 1, 1},       {"format_7", 7, 1, 1, 1, 1},     {"frame_30_at_30", k30, 0, 0, 0, 30},
        {"frame_25_at_25", k25, 0, 0, 0, 25}, {"frame_24_at_24", 6, 0, 0, 0, 24}, {"frame_60_at_60", k60, 0, 0, 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VYXAncillaryData_Timecode tc;
        ASSERT_EQ(VYX_STATUS_SUCCESS, tc.SetTime(k30, 12, 34, 56, 7));
        // With the flag set, the comparison covers flag bits too: the tens of seconds are 5, and
        // the field ID makes digit 3 0xD.
        tc.SetFieldIdFlag(true, k30);
        const std::vector<uint8_t> before = Digits(tc);
        EXPECT_EQ(VYX_STATUS_RANGE, tc.SetTime(VYXAncTimecodeFormat(c.format), c.h, c.m, c.s, c.f));
        EXPECT_EQ(before, Digits(tc));
    }
    VYXAncillaryData_Timecode tc;
    // The largest time at 24 frames is still accepted, which places the limit between frame 23 and
    // frame 24.
    EXPECT_EQ(VYX_STATUS_SUCCESS, tc.SetTime(VYXAncTimecodeFormat_24fps, 23, 59, 59, 23));
    EXPECT_EQ("23:59:59:23", tc.TimecodeString());
}

TEST(Timecode, DigitsKeepTheFlagBits)
{
    VYXAncillaryData_Timecode tc;
    tc.SetDropFrameFlag(true, k30);
    tc.SetColorFrameFlag(true, k30);
    // These are the largest values the digits can hold beside their flags: two bits for the tens
    // of hours and frames, three for the tens of minutes and seconds, four for the units. Spilling
    // over or clearing a neighbour would change the flags read next.
    tc.SetTimeDigits(3, 15, 7, 15, 7, 15, 3, 15);
    bool drop = false, color = false;
    tc.GetDropFrameFlag(drop, k30);
    tc.GetColorFrameFlag(color, k30);
    EXPECT_TRUE(drop);
    EXPECT_TRUE(color);
    uint8_t digit1 = 0;
    tc.GetTimeHexValue(1, digit1);
    // Digit 1 holds all three parts at once: 3 for the tens of frames, 0x4 for drop frame and 0x8
    // for colour frame make 0xF.
    EXPECT_EQ(0xF, digit1);
    // Unlike SetTimeDigits, this setter replaces all four bits, so a caller who wants to keep the
    // flags has to include them in the value.
    tc.SetTimeHexValue(1, 0x1);
    tc.GetDropFrameFlag(drop, k30);
    tc.GetColorFrameFlag(color, k30);
    EXPECT_FALSE(drop) << "a whole-group write takes the flags with it";
    EXPECT_FALSE(color);
    uint8_t value = 0;
    // Valid indexes are 0 to 7. Setters and getters alike answer 8 with a range status.
    EXPECT_EQ(VYX_STATUS_RANGE, tc.SetTimeHexValue(8, 1));
    EXPECT_EQ(VYX_STATUS_RANGE, tc.GetTimeHexValue(8, value));
    EXPECT_EQ(VYX_STATUS_RANGE, tc.SetBinaryGroupHexValue(8, 1));
    EXPECT_EQ(VYX_STATUS_RANGE, tc.GetBinaryGroupHexValue(8, value));
    tc.SetBinaryGroups(8, 7, 6, 5, 4, 3, 2, 1);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}), Groups(tc)) << "group 8 is given first";
    uint8_t g[8] = {};
    // The getter takes its outputs in the setter's order, group 8 first, so the array is passed
    // from its last element to its first.
    tc.GetBinaryGroups(g[7], g[6], g[5], g[4], g[3], g[2], g[1], g[0]);
    EXPECT_EQ(1, g[0]);
    EXPECT_EQ(8, g[7]);
}

TEST(Timecode, FlagBitsOfTheTwoLayouts)
{
    // The three flag setters share one signature, so a member pointer lets one loop drive them
    // all.
    typedef VYXStatus (VYXAncillaryData_Timecode::*SetFlag)(bool, VYXAncTimecodeFormat);
    struct Case {
        const char* name;
        SetFlag set;
        uint32_t format;
        uint8_t digit;
        uint8_t bit;
    };
    // Drop frame and colour frame share digit 1, while the field ID moves with the layout. Format
    // 0 is accepted here and uses the 30 frame layout, although SetTime refuses it.
    const Case cases[] = {
        {"field_id_30", &VYXAncillaryData_Timecode::SetFieldIdFlag, k30, 3, 0x8},
        {"field_id_25", &VYXAncillaryData_Timecode::SetFieldIdFlag, k25, 7, 0x8},
        {"field_id_50", &VYXAncillaryData_Timecode::SetFieldIdFlag, k50, 7, 0x8},
        {"field_id_0", &VYXAncillaryData_Timecode::SetFieldIdFlag, 0, 3, 0x8},
        {"drop_frame", &VYXAncillaryData_Timecode::SetDropFrameFlag, k25, 1, 0x4},
        {"color_frame", &VYXAncillaryData_Timecode::SetColorFrameFlag, k30, 1, 0x8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VYXAncillaryData_Timecode tc;
        EXPECT_EQ(VYX_STATUS_SUCCESS, (tc.*c.set)(true, VYXAncTimecodeFormat(c.format)));
        // Comparing all eight digits shows both that the right bit is set and that no other digit
        // is touched.
        std::vector<uint8_t> want(8, 0);
        want[c.digit] = c.bit;
        EXPECT_EQ(want, Digits(tc));
        EXPECT_EQ(VYX_STATUS_SUCCESS, (tc.*c.set)(false, VYXAncTimecodeFormat(c.format)));
        EXPECT_EQ(std::vector<uint8_t>(8, 0), Digits(tc));
        // Format 7 has no layout, so the call must fail before it writes; the digits are still
        // zero from the clearing call above.
        EXPECT_EQ(VYX_STATUS_RANGE, (tc.*c.set)(true, VYXAncTimecodeFormat(7)));
        EXPECT_EQ(std::vector<uint8_t>(8, 0), Digits(tc));
    }
    struct GroupFlagCase {
        uint32_t format;
        uint8_t flags;
        std::vector<uint8_t> digits;
    };
    // Each row sets a single bit of the flag value, so a mix-up between two flags shows. Value 2
    // is in digit 7 bit 0x4 in both layouts. Value 1 moves from digit 3 to digit 5 and value 4
    // from digit 5 to digit 7 between the 25 and 30 layouts, since the field ID takes bit 0x8 of
    // digit 7 in one and of digit 3 in the other.
    const GroupFlagCase groupCases[] = {
        {k25, 1, {0, 0, 0, 8, 0, 0, 0, 0}}, {k30, 1, {0, 0, 0, 0, 0, 8, 0, 0}},
        {k25, 2, {0, 0, 0, 0, 0, 0, 0, 4}}, {k30, 2, {0, 0, 0, 0, 0, 0, 0, 4}},
        {k25, 4, {0, 0, 0, 0, 0, 8, 0, 0}}, {k30, 4, {0, 0, 0, 0, 0, 0, 0, 8}},
    };
    for (const GroupFlagCase& c : groupCases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " flags " << int(c.flags));
        VYXAncillaryData_Timecode tc;
        EXPECT_EQ(VYX_STATUS_SUCCESS, tc.SetBinaryGroupFlag(c.flags, VYXAncTimecodeFormat(c.format)));
        EXPECT_EQ(c.digits, Digits(tc));
        // Reading back in the same format must undo the mapping; the same digits read in the other
        // layout would give different flags.
        uint8_t back = 0;
        tc.GetBinaryGroupFlag(back, VYXAncTimecodeFormat(c.format));
        EXPECT_EQ(c.flags, back);
    }
    VYXAncillaryData_Timecode tc;
    uint8_t flags = 0;
    bool flag = false;
    EXPECT_EQ(VYX_STATUS_RANGE, tc.SetBinaryGroupFlag(7, VYXAncTimecodeFormat(7)));
    EXPECT_EQ(VYX_STATUS_RANGE, tc.GetBinaryGroupFlag(flags, VYXAncTimecodeFormat(7)));
    EXPECT_EQ(VYX_STATUS_RANGE, tc.GetFieldIdFlag(flag, VYXAncTimecodeFormat(7)));
}

// Rates are sorted into ranges, not matched exactly, so each boundary is tried from both sides.
TEST(Timecode, FormatOfATimeBase)
{
    struct Case {
        const char* name;
        int64_t rate, scale;
        uint32_t want;
    };
    // For example 27.9 still gives format 5 and 28 gives 4, while 48 gives 3 and 49 gives 2. The
    // ends are open: 15 gets the same answer as 24, and 120 the same as 60. A scale of zero yields
    // no usable rate and gets format 1, like the highest rates.
    const Case cases[] = {
        {"15", 15, 1, 6},          {"23.976", 24000, 1001, 6}, {"24", 24, 1, 6},  {"24.5", 49, 2, 5},
        {"25", 25, 1, 5},          {"27.9", 279, 10, 5},       {"28", 28, 1, 4},  {"29.97", 30000, 1001, 4},
        {"30", 30, 1, 4},          {"35", 35, 1, 3},           {"47.95", 48000, 1001, 3}, {"48", 48, 1, 3},
        {"49", 49, 1, 2},          {"50", 50, 1, 2},           {"55", 55, 1, 1},  {"59.94", 60000, 1001, 1},
        {"60", 60, 1, 1},          {"120", 120, 1, 1},         {"no_scale", 30, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, uint32_t(VYXAncillaryData_Timecode::TimecodeFormatForTimeBase(VYXTimeBase(c.rate, c.scale))));
    }
}

TEST(Timecode, TimeCodeValuesThereAndBack)
{
    struct Case {
        const char* name;
        VYXFrameRateId rate;
        bool dropFrame;
        std::string digits;
    };
    // 10:20:30 plus 14 frames of the time code (28 frames of the count at the pair rates).
    const Case cases[] = {
        {"24", VYX_FrameRate_2400, false, "10:20:30:14"},
        {"25", VYX_FrameRate_2500, false, "10:20:30:14"},
        {"29.97_drop", VYX_FrameRate_2997, true, "10:20:30:14"},
        {"30", VYX_FrameRate_3000, false, "10:20:30:14"},
        {"50", VYX_FrameRate_5000, false, "10:20:30:07"},
        {"60", VYX_FrameRate_6000, false, "10:20:30:07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VYXTimeBase timeBase(c.rate);
        VYXTimeCode sent;
        // Frame 14 is set at every rate. At 50 and 60 it is stored as pair 14 / 2 = 7 with the
        // field ID clear, hence the 07 in those rows.
        sent.SetHmsf(10, 20, 30, 14, timeBase, c.dropFrame);
        VYXAncillaryData_Timecode tc;
        ASSERT_EQ(VYX_STATUS_SUCCESS, tc.SetTimecode(sent, timeBase, c.dropFrame));
        EXPECT_EQ(c.digits, tc.TimecodeString());
        // Starts as the opposite of the expected value, so a getter that writes nothing fails the
        // test.
        bool drop = !c.dropFrame;
        // Reading with the 30 frame format works for all the rates because drop frame is in digit
        // 1 bit 0x4 in both layouts.
        tc.GetDropFrameFlag(drop, k30);
        EXPECT_EQ(c.dropFrame, drop);
        VYXTimeCode back;
        ASSERT_EQ(VYX_STATUS_SUCCESS, tc.GetTimecode(back, timeBase));
        // The frame count is compared because the text isn't enough at the pair rates: 07 could be
        // frame 14 or 15, and only the field ID tells them apart.
        EXPECT_EQ(sent.GetFrameCount(), back.GetFrameCount());
    }
}

TEST(Timecode, TextOfTheDigits)
{
    VYXAncillaryData_Timecode tc;
    // The digits are stored from the frame units up and printed from the hour tens down, so the
    // last two values, 4 and 1, become the leading 14.
    const uint8_t digits[] = {1, 0, 2, 0, 3, 0, 4, 1};
    for (uint8_t i = 0; i < 8; ++i)
        tc.SetTimeHexValue(i, digits[i]);
    EXPECT_EQ("14:03:02:01", tc.TimecodeString());
    // Only the low two bits of the frame tens are printed: 0xF has drop and colour frame set, and
    // the remaining 3 gives 31.
    tc.SetTimeHexValue(1, 0xF);
    EXPECT_EQ("14:03:02:31", tc.TimecodeString()) << "the flag bits are not digits";
    tc.SetTimeHexValue(0, 12);
    EXPECT_EQ("14:03:02:312", tc.TimecodeString()) << "a digit of 12 is written as it is";
}

// The ATC packet of a client setting 10:20:30:15 at 30 frames with DBB1 1.
VYXAncillaryData_Timecode_ATC ATC102030()
{
    VYXAncillaryData_Timecode_ATC atc;
    EXPECT_EQ(VYX_STATUS_SUCCESS, atc.SetTime(k30, 10, 20, 30, 15));
    // The time and the DBB bytes have to be in place before GeneratePayloadData, which builds the
    // payload from the fields as they are at that moment.
    atc.SetDBB(0x01, 0x00);
    EXPECT_EQ(VYX_STATUS_SUCCESS, atc.GeneratePayloadData());
    return atc;
}

TEST(TimecodeATC, PayloadOfTenTwentyThirtyFifteen)
{
    const VYXAncillaryData_Timecode_ATC atc = ATC102030();
    EXPECT_EQ((std::vector<uint8_t>{5, 1, 0, 3, 0, 2, 0, 1}), Digits(atc));
    // Even bytes carry the time digits in their high nibble, odd bytes the binary groups, all zero
    // here. Byte 0 is 0x58: frame digit 5 in the high nibble, and 0x08 from bit 0 of DBB1. Byte 2
    // is 0x10 for the frame tens.
    EXPECT_EQ((std::vector<uint8_t>{0x58, 0x00, 0x10, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00,
                                    0x10, 0x00}),
              PayloadOf(atc));
    EXPECT_EQ(0x60, atc.GetDID());
    EXPECT_EQ(0x60, atc.GetSID());
    EXPECT_EQ(0xFFE, atc.GetLocationHorizOffset());
    EXPECT_TRUE(atc.ChecksumOK());
    // The checksum is the byte sum of the count, both IDs and the payload, cut to eight bits. The
    // sum is 408 here, which leaves 152.
    EXPECT_EQ(uint8_t(16 + 0x60 + 0x60 + 0x58 + 0x10 + 0x30 + 0x20 + 0x10), atc.GetChecksum());
}

TEST(TimecodeATC, BinaryGroupsAndDBBBitsThereAndBack)
{
    VYXAncillaryData_Timecode_ATC sent;
    sent.SetTime(k25, 23, 59, 58, 24);
    sent.SetColorFrameFlag(true, k25);
    // Eight different values, so two groups exchanged on the way through the payload would be
    // noticed.
    sent.SetBinaryGroups(0xF, 0xE, 0xD, 0xC, 0xB, 0xA, 0x9, 0x8);
    sent.SetDBB(0xA5, 0x3C);
    ASSERT_EQ(VYX_STATUS_SUCCESS, sent.GeneratePayloadData());
    // The receiver gets a packet made only from the payload bytes, so whatever it reports must
    // have come out of them and not from the sender's fields.
    const VYXAncillaryData received = MakePacket(0x60, 0x60, PayloadOf(sent), 9);
    VYXAncillaryData_Timecode_ATC atc(&received);
    ASSERT_EQ(VYX_STATUS_SUCCESS, atc.ParsePayloadData());
    EXPECT_TRUE(atc.GetPayloadValid());
    EXPECT_EQ(Digits(sent), Digits(atc));
    EXPECT_EQ(Groups(sent), Groups(atc));
    uint8_t dbb1 = 0, dbb2 = 0;
    atc.GetDBB(dbb1, dbb2);
    EXPECT_EQ(0xA5, dbb1);
    EXPECT_EQ(0x3C, dbb2);
    uint32_t h = 0, m = 0, s = 0, f = 0;
    atc.GetTime(k25, h, m, s, f);
    EXPECT_EQ("23:59:58:24", atc.TimecodeString());
}

TEST(TimecodeATC, ShortAndLongPayloads)
{
    const VYXAncillaryData_Timecode_ATC sent = ATC102030();
    std::vector<uint8_t> bytes = PayloadOf(sent);
    VYXAncillaryData_Timecode_ATC atc;
    // The time, the DBB bytes and the DID get values unlike the defaults, so that the failed parse
    // below shows which of them it keeps and which it resets.
    atc.SetTime(k30, 1, 2, 3, 4);
    atc.SetDBB(7, 7);
    atc.SetDID(0x11);
    // Exactly sized, so a read of byte 15 shows under ASan.
    const std::vector<uint8_t> fifteen(bytes.begin(), bytes.begin() + 15);
    atc.SetPayloadData(fifteen.data(), 15);
    // One byte too few is a failure that keeps the time, clears both DBB bytes, puts the DID back
    // to 0x60 and leaves the payload marked invalid.
    EXPECT_EQ(VYX_STATUS_FAIL, atc.ParsePayloadData());
    EXPECT_EQ("01:02:03:04", atc.TimecodeString()) << "the time stays";
    uint8_t dbb1 = 9, dbb2 = 9;
    atc.GetDBB(dbb1, dbb2);
    EXPECT_EQ(0, dbb1);
    EXPECT_EQ(0, dbb2);
    EXPECT_EQ(0x60, atc.GetDID());
    EXPECT_FALSE(atc.GetPayloadValid());
    // A seventeenth byte does no harm: the parser uses the first sixteen. The same object is
    // parsed again, so the earlier failure must leave nothing that blocks a later success.
    bytes.push_back(0xFF);
    atc.SetPayloadData(bytes.data(), 17);
    EXPECT_EQ(VYX_STATUS_SUCCESS, atc.ParsePayloadData());
    EXPECT_EQ("10:20:30:15", atc.TimecodeString());
}

TEST(TimecodeATC, DBB1PayloadTypes)
{
    struct Case {
        uint8_t dbb1;
        uint8_t type;
    };
    // Values with no payload type of their own come back as 255, and the call still succeeds. The
    // neighbours 3, 8 and 124 test the edges of the known values. The whole byte counts: 0x81
    // gives 255, not the 1 of its lower bits.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 255}, {6, 6}, {7, 7}, {8, 255},
                          {124, 255}, {125, 125}, {126, 126}, {127, 127}, {0x81, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.dbb1));
        VYXAncillaryData_Timecode_ATC atc;
        atc.SetDBB1(c.dbb1);
        uint8_t type = 0;
        EXPECT_EQ(VYX_STATUS_SUCCESS, atc.GetDBB1PayloadType(type));
        EXPECT_EQ(c.type, type);
    }
    VYXAncillaryData_Timecode_ATC atc;
    atc.SetLocationLineNumber(13);
    atc.SetDBB1PayloadType(2);
    EXPECT_EQ(13, atc.GetLocationLineNumber());
    atc.SetDBB1PayloadType(0);
    EXPECT_EQ(9, atc.GetLocationLineNumber());
    uint8_t dbb1 = 9;
    atc.GetDBB1(dbb1);
    EXPECT_EQ(0, dbb1);
}

// One line per type and value: every digit and binary-group position
// takes every value 0 to 15 over the sixteen lines.
TEST(TimecodeVITC, LinesDecodeBackForEveryValueAndType)
{
    for (uint32_t type = 1; type <= 3; ++type) {
        for (uint8_t v = 0; v < 16; ++v) {
            SCOPED_TRACE(testing::Message() << "type " << type << " value " << int(v));
            VYXAncillaryData_Timecode_VITC sent;
            ASSERT_EQ(VYX_STATUS_SUCCESS, sent.SetVITCType(type));
            for (uint8_t k = 0; k < 8; ++k) {
                // With k fixed, v carries the digit through all sixteen values; the mask wraps it,
                // so v 15 with k 1 gives 0.
                sent.SetTimeHexValue(k, uint8_t((v + k) & 0xF));
                // The group at k differs from the digit at k on every line, because the distance
                // 2k + 7 is odd and so never a multiple of 16. A decoder that exchanged digit and
                // group would fail each time.
                sent.SetBinaryGroupHexValue(k, uint8_t((v + 3 * k + 7) & 0xF));
            }
            ASSERT_EQ(VYX_STATUS_SUCCESS, sent.GeneratePayloadData());
            ASSERT_EQ(720u, sent.GetDC());
            const VYXAncillaryData received = MakePacket(0, 0, PayloadOf(sent), 277, VYXAncDataCoding_Raw);
            VYXAncillaryData_Timecode_VITC vitc(&received);
            EXPECT_EQ(14, vitc.GetLocationLineNumber());
            ASSERT_EQ(VYX_STATUS_SUCCESS, vitc.ParsePayloadData());
            EXPECT_TRUE(vitc.GetPayloadValid());
            // The receiver was never told the type, so it has to come from the line itself,
            // through the CRC group.
            EXPECT_EQ(type, vitc.GetVITCType());
            EXPECT_EQ(Digits(sent), Digits(vitc));
            EXPECT_EQ(Groups(sent), Groups(vitc));
        }
    }
}

TEST(TimecodeVITC, TypeZeroIsSentAsATimeCode)
{
    VYXAncillaryData_Timecode_VITC sent;
    EXPECT_EQ(0u, sent.GetVITCType());
    // The setter takes 1 to 3 only, so it can't bring back the initial 0; Clear and the parsing of
    // a line that is too short do that.
    EXPECT_EQ(VYX_STATUS_RANGE, sent.SetVITCType(4));
    EXPECT_EQ(VYX_STATUS_RANGE, sent.SetVITCType(0));
    EXPECT_EQ(0u, sent.GetVITCType());
    sent.SetTime(k30, 1, 2, 3, 4);
    ASSERT_EQ(VYX_STATUS_SUCCESS, sent.GeneratePayloadData());
    const std::vector<uint8_t> line = PayloadOf(sent);
    // Samples 0 to 25 stay at level 16, so the word starts at sample 26.
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(16, line[size_t(i)]) << i;
    // The first pulse climbs over three samples to 192, stays there for five and falls over two.
    // These sloped edges are part of the line, so a change to the pulse shape shows here.
    EXPECT_EQ((std::vector<uint8_t>{42, 104, 166, 192, 192, 192, 192, 192, 148, 60, 16, 16, 16, 16, 16}),
              std::vector<uint8_t>(line.begin() + 26, line.begin() + 41));
    for (size_t i = 705; i < 720; ++i)
        EXPECT_EQ(16, line[i]) << i;
    EXPECT_EQ(0, sent.GetDID());
    EXPECT_TRUE(sent.ChecksumOK());
    VYXAncillaryData_Timecode_VITC back;
    back.SetPayloadData(line.data(), 720);
    ASSERT_EQ(VYX_STATUS_SUCCESS, back.ParsePayloadData());
    // A sender of type 0 writes the CRC of type 1, and that is what the receiver reports.
    EXPECT_EQ(1u, back.GetVITCType());
    EXPECT_EQ("01:02:03:04", back.TimecodeString());
}

TEST(TimecodeVITC, LinesWithoutAWord)
{
    VYXAncillaryData_Timecode_VITC a;
    a.SetVITCType(1);
    a.SetTime(k30, 11, 22, 33, 14);
    a.GeneratePayloadData();
    const std::vector<uint8_t> good = PayloadOf(a);
    // The two lines differ only in the last frame digit, 14 against 15, which is enough to give
    // them different CRC groups.
    VYXAncillaryData_Timecode_VITC b;
    b.SetVITCType(1);
    b.SetTime(k30, 11, 22, 33, 15);
    b.GeneratePayloadData();
    // Groups 1 to 8 of one line with the CRC group of the other.
    std::vector<uint8_t> wrongCRC = good;
    // A group takes 75 samples, so the ninth, which holds the CRC, starts at 26 + 8 * 75 = 626.
    std::copy(b.GetPayloadData() + 626, b.GetPayloadData() + 720, wrongCRC.begin() + 626);
    std::vector<uint8_t> highAt10 = good;
    // A high sample well before the word's normal start at 26 makes the line unusable, even though
    // the word behind it is whole.
    highAt10[10] = 192;
    std::vector<uint8_t> lateRise(720, 16);
    // Moves the word four samples to the right, so that it starts at sample 30.
    std::copy(good.begin() + 26, good.begin() + 700, lateRise.begin() + 30);
    std::vector<uint8_t> shortRise = good;
    // Leaves samples 26 to 28 raised and drops the fourth, which breaks the first pulse.
    shortRise[29] = 16;
    // Holds the whole third group, samples 176 to 250, at the high level, so its sync bit has no
    // falling edge.
    std::vector<uint8_t> noSyncEnd = good;
    for (size_t i = 26 + 2 * 75; i < 26 + 3 * 75; ++i)
        noSyncEnd[i] = 192;
    // Stretched so that the later groups run off the end of the line.
    std::vector<uint8_t> stretched(720, 16);
    // Each sample is taken from about 96 percent of its position. The start moves only from 26 to
    // 28, but the word's end near 704 would land near 732, past the last sample at 719.
    for (size_t i = 0; i < 720; ++i)
        stretched[i] = good[i * 100 / 104];
    struct Case {
        const char* name;
        // The table borrows the lines, so the vectors above have to outlive it. The temporary of
        // the blank line lives as long as the array, because the braces bind it directly to the
        // reference member.
        const std::vector<uint8_t>& line;
        uint32_t type;
    };
    // The last column is the type after parsing. It is 0 where the word was read through but its
    // CRC fits no type, and remains the preset 3 where reading stopped earlier.
    const Case cases[] = {
        {"crc_of_other_data", wrongCRC, 0},
        {"sample_10_high", highAt10, 3},
        {"rise_after_sample_29", lateRise, 3},
        {"rise_shorter_than_four_samples", shortRise, 3},
        {"sync_bit_never_ends", noSyncEnd, 3},
        {"stretched_past_the_end", stretched, 3},
        {"blank_line", std::vector<uint8_t>(720, 16), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VYXAncillaryData received = MakePacket(0, 0, c.line, 14, VYXAncDataCoding_Raw);
        VYXAncillaryData_Timecode_VITC vitc(&received);
        vitc.SetVITCType(3);
        vitc.SetTime(k30, 1, 1, 1, 1);
        // A line of full length without a usable word isn't an error: the status is success, and
        // callers have to look at GetPayloadValid.
        EXPECT_EQ(VYX_STATUS_SUCCESS, vitc.ParsePayloadData());
        EXPECT_FALSE(vitc.GetPayloadValid());
        EXPECT_EQ(c.type, vitc.GetVITCType()) << "only a finished word sets the type";
        EXPECT_EQ("01:01:01:01", vitc.TimecodeString());
    }
    // The same stretch in a longer line is read to the end: the short one
    // failed only at the end of its samples.
    std::vector<uint8_t> longer(760, 16);
    // The bound keeps the index inside the original line: from i = 749 on, i * 100 / 104 reaches
    // 720, and level 16 fills the rest.
    for (size_t i = 0; i < longer.size(); ++i)
        longer[i] = i * 100 / 104 < good.size() ? good[i * 100 / 104] : 16;
    VYXAncillaryData_Timecode_VITC read;
    read.SetPayloadData(longer.data(), uint32_t(longer.size()));
    EXPECT_EQ(VYX_STATUS_SUCCESS, read.ParsePayloadData());
    EXPECT_TRUE(read.GetPayloadValid());
    EXPECT_EQ("11:22:33:14", read.TimecodeString());
}

TEST(TimecodeVITC, ShortLineRestoresTheFixedFields)
{
    // One sample short of a full line. This fails outright, unlike a full line with no word in it.
    const std::vector<uint8_t> samples(719, 16);
    VYXAncillaryData_Timecode_VITC vitc;
    // Type, line and coding are all set away from their defaults, so the parse has something to
    // restore.
    vitc.SetVITCType(2);
    vitc.SetLocationLineNumber(277);
    vitc.SetDataCoding(VYXAncDataCoding_Digital);
    vitc.SetPayloadData(samples.data(), 719);
    EXPECT_EQ(VYX_STATUS_FAIL, vitc.ParsePayloadData());
    EXPECT_EQ(14, vitc.GetLocationLineNumber());
    EXPECT_EQ(0u, vitc.GetVITCType());
    EXPECT_TRUE(vitc.IsRaw());
    EXPECT_EQ(VYXAncDataType_Timecode_VITC, vitc.GetAncDataType());
}

TEST(TimecodePackets, ClonesClearsAndTexts)
{
    const VYXAncillaryData_Timecode_ATC atc = ATC102030();
    // Cloning goes through the base class; the cast and the values after it show that the copy
    // keeps the derived class along with its time and DBB bytes.
    std::unique_ptr<VYXAncillaryData> clone(atc.Clone());
    const auto* atcCopy = dynamic_cast<const VYXAncillaryData_Timecode_ATC*>(clone.get());
    ASSERT_NE(nullptr, atcCopy);
    EXPECT_EQ("10:20:30:15", atcCopy->TimecodeString());
    uint8_t dbb1 = 0;
    atcCopy->GetDBB1(dbb1);
    EXPECT_EQ(1, dbb1);

    std::ostringstream text;
    atc.Print(text);
    const std::string printed = text.str();
    EXPECT_EQ(0u, printed.find("SMPTE-12M ATC Timecode(Dig)\nType:\t\t")) << printed;
    const size_t info = printed.find("\nBase Timecode Info:");
    ASSERT_NE(std::string::npos, info);
    // A cleared field ID prints as f0, and the binary groups print in pairs, which the VITC text
    // below shows to start with group 8.
    EXPECT_EQ("\nBase Timecode Info:\nTime: 10:20:30:15\nField ID Flag: f0\nDrop Frame Flag: Non-drop\n"
              "Color Frame: Off\nBinary Group: 00:00:00:00\nBG Flag: 0\nDBB1: 0x01\nDBB2: 0x00",
              printed.substr(info));

    VYXAncillaryData_Timecode_VITC vitc;
    vitc.SetVITCType(2);
    vitc.SetBinaryGroups(0xA, 0xB, 0, 0, 0, 0, 0, 0xC);
    vitc.SetFieldIdFlag(true, k30);
    std::unique_ptr<VYXAncillaryData> vitcClone(vitc.Clone());
    ASSERT_NE(nullptr, dynamic_cast<VYXAncillaryData_Timecode_VITC*>(vitcClone.get()));
    EXPECT_EQ(2u, dynamic_cast<VYXAncillaryData_Timecode_VITC&>(*vitcClone).GetVITCType());
    std::ostringstream vitcText;
    vitc.Print(vitcText);
    const std::string vitcPrinted = vitcText.str();
    EXPECT_EQ(0u, vitcPrinted.find("Analog/Raw Line 14 Packet(Ana)\n")) << vitcPrinted;
    EXPECT_NE(std::string::npos, vitcPrinted.find("\nField ID Flag: f1\n"));
    EXPECT_NE(std::string::npos, vitcPrinted.find("\nBinary Group: AB:00:00:0C\n"));
    // The type line has to be the last one, so the text is compared from its final line break
    // onwards.
    EXPECT_EQ("\nVITC Type: RP-201 Film Data (CRC=0xFF)", vitcPrinted.substr(vitcPrinted.rfind('\n')));

    // Clear empties the digits and groups but returns the line number to 14, so the object is
    // ready for use as a VITC line again.
    vitc.Clear();
    EXPECT_EQ(14, vitc.GetLocationLineNumber());
    EXPECT_EQ(0u, vitc.GetVITCType());
    EXPECT_EQ(std::vector<uint8_t>(8, 0), Groups(vitc));
    std::ostringstream cleared;
    vitc.Print(cleared);
    EXPECT_EQ("\nVITC Type: ??", cleared.str().substr(cleared.str().rfind('\n')));

    VYXAncillaryData_Timecode_ATC assigned;
    // The assigned copy is cleared, which must bring back the ATC IDs and type while the time and
    // DBB bytes go to zero.
    assigned = atc;
    assigned.Clear();
    EXPECT_EQ("00:00:00:00", assigned.TimecodeString());
    EXPECT_EQ(0x60, assigned.GetDID());
    EXPECT_EQ(VYXAncDataType_Timecode_ATC, assigned.GetAncDataType());
    // The variable still holds 1 from the clone, so the 0 has to be written by the getter.
    assigned.GetDBB1(dbb1);
    EXPECT_EQ(0, dbb1);
}

}  // namespace
