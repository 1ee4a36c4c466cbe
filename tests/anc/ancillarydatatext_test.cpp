/*
 * Checks the texts that ancillary packets, their locations and their enumerations turn into,
 * comparing each result with a literal string. The name tables at the top drive the lookup tests,
 * which go from an exact DID/SID pair to the DID's group and then to an empty string. Location
 * tests print or compare VYXAncDataLoc values through one small helper. Packet tests mostly start
 * from one shared caption packet and alter a copy, so the expected strings differ only in the
 * fields that were set. Because the texts are compared whole, separators, padding and trailing
 * newlines are part of what is pinned.
 */
#include "vyxanc/src/ancillarydata.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// One row of the exact-match table: both identifier bytes must match for the name to apply.
struct PairName {
    uint8_t did;
    uint8_t sid;
    const char* name;
};

// Several SIDs may share one name, as 0x45/0x01 to 0x45/0x09 do, so a row is identified by its
// byte pair and not by its text. For DID 0x5F the rows together cover every SID from 0xD0 to 0xDF.
const PairName kPairNames[] = {
    {0x08, 0x08, "SMPTE-291 Control Packet"},
    {0x40, 0x01, "RP-305 SDTI Header Data"},
    {0x40, 0x02, "RP-348 HD-SDTI Header Data"},
    {0x40, 0x04, "SMPTE-427 Link Encryp Key Msg 1"},
    {0x40, 0x05, "SMPTE-427 Link Encryp Key Msg 2"},
    {0x40, 0x06, "SMPTE-427 Link Encryp MetaD"},
    {0x41, 0x01, "SMPTE-352M Payload ID"},
    {0x41, 0x05, "SMPTE-2016-3 ADF/Bar Data"},
    {0x41, 0x06, "SMPTE-2016-4 Pan & Scan Data"},
    {0x41, 0x07, "SMPTE-2010 ANSI/SCTE 104 Msgs"},
    {0x41, 0x08, "SMPTE-2031 DVB/SCTE VBI Data"},
    {0x43, 0x01, "BT.1685 Inter-Station Ctrl Data"},
    {0x43, 0x02, "RDD08/OP-47 Teletext Subtitling"},
    {0x43, 0x03, "RDD08/OP-47 VANC Multipacket"},
    {0x43, 0x04, "ARIB TR-B29 AV Sig Error Mon MetaD"},
    {0x43, 0x05, "RDD18 Camera Params"},
    {0x44, 0x04, "RP-214 KLV-Encoded MetaData"},
    {0x44, 0x14, "RP-214 KLV-Encoded MetaData"},
    {0x44, 0x44, "RP-223 UMID & Prog ID Label Data"},
    {0x45, 0x01, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x45, 0x02, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x45, 0x03, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x45, 0x04, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x45, 0x05, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x45, 0x06, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x45, 0x07, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x45, 0x08, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x45, 0x09, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x50, 0x01, "RDD08 WSS Data"},
    {0x50, 0x51, "CineLink-2 Link Encryp MetaD"},
    {0x51, 0x01, "RP-215 Film Transfer Info"},
    {0x51, 0x02, "RDD-18 Cam Param MetaD Set Acq"},
    {0x5F, 0xDF, "ARIB STD-B37 HD Captions"},
    {0x5F, 0xDE, "ARIB STD-B37 SD Captions"},
    {0x5F, 0xDD, "ARIB STD-B37 Analog Captions"},
    {0x5F, 0xDC, "ARIB STD-B37 Mobile Captions"},
    {0x5F, 0xD0, "ARIB STD-B37 ??? Captions"},
    {0x5F, 0xD1, "ARIB STD-B37 ??? Captions"},
    {0x5F, 0xD2, "ARIB STD-B37 ??? Captions"},
    {0x5F, 0xD3, "ARIB STD-B37 ??? Captions"},
    {0x5F, 0xD4, "ARIB STD-B37 ??? Captions"},
    {0x5F, 0xD5, "ARIB STD-B37 ??? Captions"},
    {0x5F, 0xD6, "ARIB STD-B37 ??? Captions"},
    {0x5F, 0xD7, "ARIB STD-B37 ??? Captions"},
    {0x5F, 0xD8, "ARIB STD-B37 ??? Captions"},
    {0x5F, 0xD9, "ARIB STD-B37 ??? Captions"},
    {0x5F, 0xDA, "ARIB STD-B37 ??? Captions"},
    {0x5F, 0xDB, "ARIB STD-B37 ??? Captions"},
    {0x60, 0x60, "SMPTE-12M ATC Timecode"},
    {0x61, 0x01, "SMPTE-334 HD CEA-708 CC"},
    {0x61, 0x02, "SMPTE-334 SD CEA-608 CC"},
    {0x62, 0x01, "RP-207 DTV Program Desc"},
    {0x62, 0x02, "SMPTE-334 Data Broadcast"},
    {0x62, 0x03, "RP-208 VBI Data"},
    {0x64, 0x64, "RP-196 LTC in HANC (Obs)"},
    {0x64, 0x7F, "RP-196 VITC in HANC (Obs)"},
};

// Row of a table keyed by a single byte. AuxPacketTypes uses it too, with the packet type held in
// did.
struct GroupName {
    uint8_t did;
    const char* name;
};

// Texts returned when the DID is known but the SID is in no pair. Some are worded differently from
// the pair names, for example "Ctrl Pkt" against "Control Packet" for DID 0x08, which lets a test
// tell which lookup answered.
const GroupName kGroupNames[] = {
    {0x00, "SMPTE-291 Control Packet"},
    {0x08, "SMPTE-291 Ctrl Pkt"},
    {0x40, "RP-305 SDTI / RP-348 HD-SDTI / SMPTE-427 Link Encrypt"},
    {0x41, "SMPTE-352M / SMPTE-2016 / SMPTE-2010 / SMPTE-2031"},
    {0x43, "BT.1685 / RDD08/OP-47 / ARIB TR-B29 / RDD18"},
    {0x44, "RP-214 KLV / RP-223 UMID+ProgramID Labels"},
    {0x45, "RP-2020 Compressed/Dolby Audio"},
    {0x50, "RDD08 WSS Data / CineLink-2 Link Encryption"},
    {0x51, "RP-215 Film Xfer Info / RDD-18 Camera Params"},
    {0x5F, "ARIB STD-B37 Captions"},
    {0x60, "SMPTE-12M ATC Timecode"},
    {0x61, "SMPTE-334 Captions"},
    {0x62, "RP-207 DTV Prog / SMPTE-334 Data / RP-208 VBI"},
    {0x64, "RP-196 LTC/VITC in HANC"},
    {0x80, "SMPTE-291 Ctrl Pkt 'Marked for Deletion'"},
    {0x84, "SMPTE-291 Ctrl Pkt 'End Marker'"},
    {0x88, "SMPTE-291 Ctrl Pkt 'Start Marker'"},
    {0xA0, "SMPTE-299M 3G HD Audio Ctrl Grp8 (Ch 29-32)"},
    {0xA1, "SMPTE-299M 3G HD Audio Ctrl Grp7 (Ch 25-28)"},
    {0xA2, "SMPTE-299M 3G HD Audio Ctrl Grp6 (Ch 21-24)"},
    {0xA3, "SMPTE-299M 3G HD Audio Ctrl Grp5 (Ch 17-20)"},
    {0xA4, "SMPTE-299M 3G HD Audio Data Grp8 (Ch 29-32)"},
    {0xA5, "SMPTE-299M 3G HD Audio Data Grp7 (Ch 25-28)"},
    {0xA6, "SMPTE-299M 3G HD Audio Data Grp6 (Ch 21-24)"},
    {0xA7, "SMPTE-299M 3G HD Audio Data Grp5 (Ch 17-20)"},
    {0xD1, "VYX QA F1 Test Packet"},
    {0xD2, "VYX QA F1 Test Packet"},
    {0xD3, "VYX QA F2 Test Packet"},
    {0xE0, "SMPTE-299M HD Audio Ctrl Grp4 (Ch 13-16)"},
    {0xE1, "SMPTE-299M HD Audio Ctrl Grp3 (Ch 9-12)"},
    {0xE2, "SMPTE-299M HD Audio Ctrl Grp2 (Ch 5-8)"},
    {0xE3, "SMPTE-299M HD Audio Ctrl Grp1 (Ch 1-4)"},
    {0xE4, "SMPTE-299M HD Audio Grp4 (Ch 13-16)"},
    {0xE5, "SMPTE-299M HD Audio Grp3 (Ch 9-12)"},
    {0xE6, "SMPTE-299M HD Audio Grp2 (Ch 5-8)"},
    {0xE7, "SMPTE-299M HD Audio Grp1 (Ch 1-4)"},
    {0xEC, "SMPTE-272M SD Audio Ctrl Grp4 (Ch 13-16)"},
    {0xED, "SMPTE-272M SD Audio Ctrl Grp3 (Ch 9-12)"},
    {0xEE, "SMPTE-272M SD Audio Ctrl Grp2 (Ch 5-8"},
    {0xEF, "SMPTE-272M SD Audio Ctrl Grp1 (Ch 1-4)"},
    {0xF0, "SMPTE-315 Camera Position"},
    {0xF4, "RP-165 Error Detect/Checkwords"},
    {0xF8, "SMPTE-272M SD Audio Ext Data Grp4 (Ch 13-16)"},
    {0xF9, "SMPTE-272M SD Audio Data Grp4 (Ch 13-16)"},
    {0xFA, "SMPTE-272M SD Audio Ext Data Grp3 (Ch 9-12)"},
    {0xFB, "SMPTE-272M SD Audio Data Grp3 (Ch 9-12)"},
    {0xFC, "SMPTE-272M SD Audio Ext Data Grp2 (Ch 5-8"},
    {0xFD, "SMPTE-272M SD Audio Data Grp2 (Ch 5-8"},
    {0xFE, "SMPTE-272M SD Audio Ext Data Grp1 (Ch 1-4)"},
    {0xFF, "SMPTE-272M SD Audio Data Grp1 (Ch 1-4)"},
};

TEST(AncNames, EveryPairHasItsName)
{
    // Pins the number of rows, so a row dropped by accident stops the test instead of silently
    // reducing what the loop covers. The number must change together with the table.
    ASSERT_EQ(56u, sizeof kPairNames / sizeof kPairNames[0]);
    for (const PairName& entry : kPairNames) {
        // The casts to int matter: a uint8_t would be streamed as a character. With them a failure
        // on 0x5F/0xDD is traced as "5f/dd".
        SCOPED_TRACE(testing::Message() << std::hex << int(entry.did) << "/" << int(entry.sid));
        EXPECT_EQ(entry.name, VYXAncillaryData::DIDSIDToString(entry.did, entry.sid));
    }
}

TEST(AncNames, EveryGroupHasItsName)
{
    // Works like the count in the pair test and has to follow each row added to or removed from
    // kGroupNames.
    ASSERT_EQ(50u, sizeof kGroupNames / sizeof kGroupNames[0]);
    for (const GroupName& entry : kGroupNames) {
        SCOPED_TRACE(testing::Message() << std::hex << int(entry.did));
        // SID 0x00 is in no pair of the table.
        EXPECT_EQ(entry.name, VYXAncillaryData::DIDSIDToString(entry.did, 0x00));
    }
}

// Walks the lookup order with single values. 0x61/0x01 is a listed pair, 0x61/0x05 has only its
// group, and DID 0x12 is in neither table, so its name is empty and not an error text.
TEST(AncNames, PairBeforeGroupBeforeNothing)
{
    EXPECT_EQ("SMPTE-334 HD CEA-708 CC", VYXAncillaryData::DIDSIDToString(0x61, 0x01));
    EXPECT_EQ("SMPTE-334 Captions", VYXAncillaryData::DIDSIDToString(0x61, 0x05));
    EXPECT_EQ("", VYXAncillaryData::DIDSIDToString(0x12, 0x34));
    EXPECT_EQ("ARIB STD-B37 Analog Captions", VYXAncillaryData::DIDSIDToString(0x5F, 0xDD));
    EXPECT_EQ("ARIB STD-B37 ??? Captions", VYXAncillaryData::DIDSIDToString(0x5F, 0xD5));
    // 0xCF lies just below the run of listed SIDs that starts at 0xD0, so the answer has to come
    // from the group.
    EXPECT_EQ("ARIB STD-B37 Captions", VYXAncillaryData::DIDSIDToString(0x5F, 0xCF));
    // The pair 0x08/0x08 would read "Control Packet". The shorter "Ctrl Pkt" shows that a SID of
    // 0x09 fell through to the group text.
    EXPECT_EQ("SMPTE-291 Ctrl Pkt", VYXAncillaryData::DIDSIDToString(0x08, 0x09));
}

TEST(AncNames, AuxPacketTypes)
{
    // Here did holds the packet type. The rows with an empty name sit at the edges of the two
    // known ranges, 0x01 to 0x0A and 0x80 to 0x85, so a range widened by one at either end is
    // noticed.
    const GroupName kTypes[] = {
        {0x01, "Audio Clock Regeneration (N/CTS)"},
        {0x02, "Audio Sample (L-PCM & IEC-61937 compressed)"},
        {0x03, "General Control"},
        {0x04, "ACP Packet"},
        {0x05, "ISRC1 Packet"},
        {0x06, "ISRC2 Packet"},
        {0x07, "One Bit Audio Sample Packet"},
        {0x08, "DST Audio Packet"},
        {0x09, "High Bitrate Audio Stream Packet (IEC-61937)"},
        {0x0A, "Gamut Metadata Packet"},
        {0x80, "General InfoFrame Packet"},
        {0x81, "Vendor-Specific InfoFrame"},
        {0x82, "AVI InfoFrame"},
        {0x83, "Source Product Descriptor InfoFrame"},
        {0x84, "Audio InfoFrame"},
        {0x85, "MPEG Source InfoFrame"},
        {0x00, ""},
        {0x0B, ""},
        {0x7F, ""},
        {0x86, ""},
        {0xFF, ""},
    };
    for (const GroupName& entry : kTypes) {
        SCOPED_TRACE(testing::Message() << std::hex << int(entry.did));
        EXPECT_EQ(entry.name, VYXAncillaryData::AuxPacketTypeToString(entry.did));
    }
}

TEST(AncNames, EnumerationTexts)
{
    struct Case {
        std::string got;
        const char* want;
    };
    const Case cases[] = {
        {VYXAncDataLinkToString(VYXAncDataLink_A, true), "A"},
        {VYXAncDataLinkToString(VYXAncDataLink_B, false), "VYXAncDataLink_B"},
        {VYXAncDataLinkToString(VYXAncDataLink_Unknown, true), "?"},
        {VYXAncDataLinkToString(VYXAncDataLink(7), true), "?"},
        {VYXAncDataLinkToString(VYXAncDataLink(7), false), "?"},
        {VYXAncDataStreamToString(VYXAncDataStream_1, true), "DS1"},
        {VYXAncDataStreamToString(VYXAncDataStream_4, true), "DS4"},
        {VYXAncDataStreamToString(VYXAncDataStream_3, false), "VYXAncDataStream_3"},
        {VYXAncDataStreamToString(VYXAncDataStream_Unknown, true), ""},
        {VYXAncDataStreamToString(VYXAncDataStream_Unknown, false), ""},
        {VYXAncDataChannelToString(VYXAncDataChannel_C, true), "C"},
        {VYXAncDataChannelToString(VYXAncDataChannel_Y, false), "VYXAncDataChannel_Y"},
        {VYXAncDataChannelToString(VYXAncDataChannel_Unknown, true), ""},
        {VYXAncDataCodingToString(VYXAncDataCoding_Digital, true), "Dig"},
        {VYXAncDataCodingToString(VYXAncDataCoding_Raw, true), "Ana"},
        {VYXAncDataCodingToString(VYXAncDataCoding_Raw, false), "VYXAncDataCoding_Raw"},
        {VYXAncDataCodingToString(VYXAncDataCoding_Unknown, true), "???"},
        {VYXAncDataCodingToString(VYXAncDataCoding_Unknown, false), "VYXAncDataCoding_Unknown"},
        {VYXAncDataCodingToString(VYXAncDataCoding(3), true), ""},
        {VYXAncBufferFormatToString(VYXAncBufferFormat_Unknown, true), "UNK"},
        {VYXAncBufferFormatToString(VYXAncBufferFormat_FBVANC, true), "FBVANC"},
        {VYXAncBufferFormatToString(VYXAncBufferFormat_SDI, false), "VYXAncBufferFormat_SDI"},
        {VYXAncBufferFormatToString(VYXAncBufferFormat_RTP, true), "RTP"},
        {VYXAncBufferFormatToString(VYXAncBufferFormat_HDMI, false), "VYXAncBufferFormat_HDMI"},
        {VYXAncBufferFormatToString(VYXAncBufferFormat(5), true), ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // The rows have no name, so the trace is the position counted from 0; position 3 is the
        // first row with link value 7.
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].want, cases[i].got);
    }
}

// Collects what Print writes to a stream, so a location can be compared as a string. The compact
// form is the default because most of the checks use it.
std::string Printed(const VYXAncDataLoc& location, bool compact = true)
{
    std::ostringstream text;
    location.Print(text, compact);
    return text.str();
}

TEST(AncDataLocText, SpecialLinesAndOffsetsHaveNames)
{
    struct Case {
        uint16_t line;
        uint16_t offset;
        const char* want;
    };
    const Case cases[] = {
        {0, 0, "A|DS1|Y|UNKN|UNKN"},         {0x7FD, 0xFFC, "A|DS1|Y|OVFL|OVFL"},
        {0x7FE, 0xFFD, "A|DS1|Y|VANC|VANC"}, {0x7FF, 0xFFE, "A|DS1|Y|UNSP|HANC"},
        {9, 0xFFF, "A|DS1|Y|L9|UNSP"},       {0x7FC, 0x1123, "A|DS1|Y|L2044|+291"},
        {0x800, 1, "A|DS1|Y|L2048|+1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(c.want, Printed(VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, c.line,
                                                c.offset)));
    }
    // The stream operator gives the compact form. The packet is default-constructed, so this also
    // pins its starting location: link A, stream 1, luma, line unknown, offset VANC.
    std::ostringstream streamed;
    streamed << VYXAncillaryData().GetDataLocation();
    EXPECT_EQ("A|DS1|Y|UNKN|VANC", streamed.str());
    // The long form spells out link, stream and channel only; the line and the offset keep their
    // short texts.
    EXPECT_EQ("VYXAncDataLink_B|VYXAncDataStream_2|VYXAncDataChannel_C|L9|HANC",
              Printed(VYXAncDataLoc(VYXAncDataLink_B, VYXAncDataStream_2, VYXAncDataChannel_C, 9, 0xFFE), false));
}

TEST(AncDataLocText, UnknownValuesPrintTheirOwnTexts)
{
    // Unknown stream and channel print as nothing but keep their separators, hence three bars in a
    // row. The line and offset not passed to the constructor print as UNKN.
    EXPECT_EQ("?|||UNKN|UNKN",
              Printed(VYXAncDataLoc(VYXAncDataLink_Unknown, VYXAncDataStream_Unknown, VYXAncDataChannel_Unknown)));
}

TEST(AncDataLocText, CompareWithInfoNamesEachDifference)
{
    struct Case {
        const char* name;
        VYXAncDataLoc other;
        const char* want;
    };
    // The reference for each row below. Its offset 0x100 appears in the texts as 256, because
    // CompareWithInfo writes offsets in decimal.
    const VYXAncDataLoc mine(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0x100);
    // Each row changes one field, and the last changes all of them to pin the order and the ", "
    // separator. An offset of 0 on the other side is not reported as a difference. An offset such
    // as 0xFFE appears as 4094 here, although Print would call it HANC.
    const Case cases[] = {
        {"equal", mine, ""},
        {"link", VYXAncDataLoc(VYXAncDataLink_B, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0x100), "Link A != B"},
        {"stream", VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_3, VYXAncDataChannel_Y, 9, 0x100), "DS1 != DS3"},
        {"channel", VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_C, 9, 0x100),
         "Data Channel Y != C"},
        {"line", VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 10, 0x100),
         "Line 9 != 10"},
        {"offset", VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0x101),
         "HOffset 256 != 257"},
        {"offset_zero_is_no_difference", VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 9, 0),
         ""},
        {"all", VYXAncDataLoc(VYXAncDataLink_B, VYXAncDataStream_2, VYXAncDataChannel_C, 11, 0xFFE),
         "Link A != B, DS1 != DS2, Data Channel Y != C, Line 9 != 11, HOffset 256 != 4094"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, mine.CompareWithInfo(c.other));
    }
}

// Builds the packet shared by the text tests. The checksum agrees with the content: 0x61 + 0x02 +
// 3 + 0x8C + 0x94 + 0x20 = 0x1A6, whose low byte is 0xA6. The horizontal offset is left at its
// default, which is why the texts say VANC.
VYXAncillaryData CaptionPacket()
{
    VYXAncillaryData packet;
    packet.SetDID(0x61);
    packet.SetSID(0x02);
    const uint8_t payload[] = {0x8C, 0x94, 0x20};
    packet.SetPayloadData(payload, 3);
    packet.SetChecksum(0xA6);
    packet.SetLocationLineNumber(9);
    packet.SetBufferFormat(VYXAncBufferFormat_SDI);
    return packet;
}

TEST(AncPacketText, AsStringSummary)
{
    // The argument of AsString limits the payload bytes shown. A limit of 0 also drops the colon,
    // 2 gives two bytes and an ellipsis, and 3 equals the data count, so nothing is cut and no
    // ellipsis follows.
    VYXAncillaryData packet = CaptionPacket();
    EXPECT_EQ("[Dig|A|DS1|Y|L9|VANC|x61x02|CSA6|DC=3|SDI|SMPTE-334 SD CEA-608 CC]: 8C9420", packet.AsString(16));
    EXPECT_EQ("[Dig|A|DS1|Y|L9|VANC|x61x02|CSA6|DC=3|SDI|SMPTE-334 SD CEA-608 CC]", packet.AsString(0));
    EXPECT_EQ("[Dig|A|DS1|Y|L9|VANC|x61x02|CSA6|DC=3|SDI|SMPTE-334 SD CEA-608 CC]: 8C94...", packet.AsString(2));
    EXPECT_EQ("[Dig|A|DS1|Y|L9|VANC|x61x02|CSA6|DC=3|SDI|SMPTE-334 SD CEA-608 CC]: 8C9420", packet.AsString(3));

    // Optional parts come and go with their values: a frame ID adds FRx000000AB, an unknown buffer
    // format leaves its part out, and 0x12/0x34 has no name to print. The stored checksum stays A6
    // although the identifiers change.
    packet.SetFrameID(0xAB).SetBufferFormat(VYXAncBufferFormat_Unknown);
    packet.SetDID(0x12);
    packet.SetSID(0x34);
    EXPECT_EQ("[Dig|A|DS1|Y|L9|VANC|x12x34|CSA6|DC=3|FRx000000AB]", packet.AsString(0));

    // With no payload the text ends at the bracket even when 16 bytes are allowed. The name comes
    // from DID 0x00, which is a group of its own.
    VYXAncillaryData empty;
    empty.SetDataCoding(VYXAncDataCoding_Raw);
    EXPECT_EQ("[Ana|A|DS1|Y|UNKN|VANC|x00x00|CS00|DC=0|SMPTE-291 Control Packet]", empty.AsString(16));
}

TEST(AncPacketText, AsStringOfHdmiPacketShowsItsHeader)
{
    VYXAncillaryData packet;
    // The aux bytes come only from the reader.
    const uint8_t aux[32] = {0x82, 0x02, 0x0D, 0x5A, 0x11};
    // Byte 2 of the header, 0x0D, gives DC=13. Byte 3, 0x5A, is the checksum, so the payload
    // starts at byte 4 with 0x11 and a zero, and the limit of 2 shows "1100...".
    uint32_t consumed = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.InitAuxWithReceivedData(aux, 32, consumed));
    EXPECT_EQ("[Dig|0x82020D|DC=13|HDMI|AVI InfoFrame]: 1100...", packet.AsString(2));
    EXPECT_EQ("AVI InfoFrame", packet.GetTypeDescription());
}

TEST(AncPacketText, PrintWritesOneLinePerField)
{
    VYXAncillaryData packet = CaptionPacket();
    packet.SetFrameID(0x1234);
    std::ostringstream text;
    packet.Print(text);
    // DC is decimal, the identifiers and checksum are two-digit hex, and the frame is eight-digit
    // hex. The last line has no newline, so a caller who prints more has to add one.
    EXPECT_EQ("Type:\t\tSMPTE-334 SD CEA-608 CC\n"
              "DID:\t\t0x61\n"
              "SID:\t\t0x02\n"
              "DC:\t\t3\n"
              "CS:\t\t0xA6\n"
              "Loc:\t\tA|DS1|Y|L9|VANC\n"
              "Coding:\t\tDig\n"
              "Frame:\t\t0x00001234\n"
              "Format:\t\tSDI\n"
              "Valid:\t\tNo",
              text.str());
    std::ostringstream detailed;
    packet.Print(detailed, true);
    // The detailed form must repeat the plain form unchanged, then add the newline it lacks and
    // the payload dump, which ends with a newline itself.
    EXPECT_EQ(text.str() + "\nPayload:\t 8C 94 20\n", detailed.str());
}

TEST(AncPacketText, PrintOfHdmiPacketHasNoIdentifiersOrLocation)
{
    VYXAncillaryData packet;
    const uint8_t aux[32] = {0x02, 0x01, 0x02};
    uint32_t consumed = 0;
    ASSERT_EQ(VYX_STATUS_SUCCESS, packet.InitAuxWithReceivedData(aux, 32, consumed));
    std::ostringstream text;
    packet.Print(text);
    // Identifier, checksum and location lines are absent for this format. DC is 28 and not the
    // 0x02 from header byte 2, since that byte is a length only for the InfoFrame types.
    EXPECT_EQ("Type:\t\tAudio Sample (L-PCM & IEC-61937 compressed)\n"
              "DC:\t\t28\n"
              "Coding:\t\tDig\n"
              "Frame:\t\t0x00000000\n"
              "Format:\t\tHDMI\n"
              "Valid:\t\tNo",
              text.str());
}

// The caption identifiers are still set, but the raw coding wins: the description is built from
// the line number and not from the name table.
TEST(AncPacketText, RawPacketIsNamedByItsLine)
{
    VYXAncillaryData packet = CaptionPacket();
    packet.SetDataCoding(VYXAncDataCoding_Raw);
    packet.SetLocationLineNumber(21);
    EXPECT_EQ("Analog/Raw Line 21 Packet", packet.GetTypeDescription());
}

TEST(AncPacketText, DumpPayloadInLinesOf32)
{
    VYXAncillaryData packet;
    std::ostringstream none;
    // A packet without a payload prints a fixed text and does not read any bytes.
    packet.DumpPayload(none);
    EXPECT_EQ("(NULL payload)\n", none.str());

    // One byte more than a full line of 32, and each byte holds its own index, so the dump shows
    // directly where the break falls: 0x20 opens the second line.
    std::vector<uint8_t> bytes(33);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    packet.SetPayloadData(bytes.data(), uint32_t(bytes.size()));
    std::ostringstream text;
    packet.DumpPayload(text);
    // An extra space follows each group of four. A full line therefore ends in a space before its
    // newline, while the short last line does not.
    EXPECT_EQ("Payload:\t 00 01 02 03  04 05 06 07  08 09 0A 0B  0C 0D 0E 0F  10 11 12 13  14 15 16 17  18 19 1A 1B  "
              "1C 1D 1E 1F \n"
              "\t\t    20\n",
              text.str());
}

TEST(AncPacketText, CompareWithInfoListsDifferencesInOrder)
{
    const VYXAncillaryData a = CaptionPacket();
    EXPECT_EQ("", a.CompareWithInfo(a));

    // b is a copy, and later steps assign a to it again, so each comparison starts with no
    // differences left over from the step before.
    VYXAncillaryData b = a;
    b.SetDID(0x62);
    // Only the DID line appears. The checksum compared is the stored one, so changing an
    // identifier does not produce a CS line.
    EXPECT_EQ("DID mismatch: 0x61 != 0x62", a.CompareWithInfo(b));

    b = a;
    b.SetSID(0x01);
    b.SetChecksum(0x01);
    b.SetLocationVideoLink(VYXAncDataLink_B);
    b.SetDataCoding(VYXAncDataCoding_Raw);
    EXPECT_EQ("SID mismatch: 0x02 != 0x01\n"
              "CS mismatch: 0xA6 != 0x01\n"
              "Location mismatch: Link A != B\n"
              "DataCoding mismatch: Dig != Ana",
              a.CompareWithInfo(b));
    // With both flags true the checksum and location lines vanish from the same comparison, and
    // the remaining lines keep their order.
    EXPECT_EQ("SID mismatch: 0x02 != 0x01\nDataCoding mismatch: Dig != Ana", a.CompareWithInfo(b, true, true));
}

TEST(AncPacketText, CompareWithInfoCountsPayloadDifferences)
{
    VYXAncillaryData a;
    const uint8_t four[] = {1, 2, 3, 4};
    a.SetPayloadData(four, 4);
    VYXAncillaryData b = a;
    // The arguments are the value and then the index: byte 2 becomes 9. Finding one difference
    // also shows that the copy has payload bytes of its own, since shared bytes would compare
    // equal.
    b.SetPayloadByteAtIndex(9, 2);
    EXPECT_EQ("1 of 4 (25.00%) mismatched payload bytes, starting at offset 2", a.CompareWithInfo(b));

    // Only the offsets both packets have are compared; the percentage is of this DC.
    VYXAncillaryData shorter;
    // Offsets 1 and 2 differ and offset 3 exists only in a, so the count is 2. Divided by a's DC
    // of 4 that gives 50.00%.
    const uint8_t three[] = {1, 9, 9};
    shorter.SetPayloadData(three, 3);
    EXPECT_EQ("DC mismatch: 0x0004 != 0x0003\n2 of 4 (50.00%) mismatched payload bytes, starting at offset 1",
              a.CompareWithInfo(shorter));

    // 1 of 300 is 0.33%, which is printed with a leading space because the number is padded to
    // five characters. The changed byte is the last one, so the comparison has to run to the end
    // of the payload.
    VYXAncillaryData many;
    std::vector<uint8_t> bytes(300, 0);
    many.SetPayloadData(bytes.data(), 300);
    VYXAncillaryData other = many;
    other.SetPayloadByteAtIndex(1, 299);
    EXPECT_EQ("1 of 300 ( 0.33%) mismatched payload bytes, starting at offset 299", many.CompareWithInfo(other));
    const VYXAncillaryData empty;
    // With no bytes in common there is no payload line, and so no percentage of a DC of 0. The DCs
    // are four-digit hex: 300 is 0x012C.
    EXPECT_EQ("DC mismatch: 0x0000 != 0x012C", empty.CompareWithInfo(many));
}

}  // namespace
