// The text forms of packets and locations: enumeration names, DID/SID and
// HDMI packet names, the one-line summary, the dump and the difference report.
#include "vyxanc/src/ancillarydata.h"

#include <iomanip>
#include <map>
#include <ostream>
#include <sstream>

#include "vyxanc/src/ancdebug.h"
#include "vyxbase/system/vyxlock.h"

using vyxanc::Hex;

namespace {

// Shared text for values outside a table. The converters return references, so the string has to
// outlive the call, which a static local does.
const std::string& EmptyText()
{
    static const std::string empty;
    return empty;
}

// One converter's texts: short and long form per value 0..count-1.
const std::string& Lookup(const std::string (*table)[2], uint32_t count, uint32_t value, bool compact,
                          const std::string& outside)
{
    // The table arrives as a bare pointer, so count is the only bound and must not exceed the
    // number of rows. value is unsigned, so an enumerator converted from a negative number turns
    // into a huge one and is caught here too.
    if (value >= count)
        return outside;
    return table[value][compact ? 0 : 1];
}

}  // namespace

// The value itself is the row index, so the rows must stand in the order of the enumerator values;
// the same holds for the converters below. This one answers "?" for a value out of range, where
// the others answer with empty text.
const std::string& VYXAncDataLinkToString(VYXAncDataLink value, bool compact)
{
    static const std::string table[][2] = {{"A", "VYXAncDataLink_A"}, {"B", "VYXAncDataLink_B"}};
    static const std::string unknown("?");
    return Lookup(table, 2, value, compact, unknown);
}

const std::string& VYXAncDataStreamToString(VYXAncDataStream value, bool compact)
{
    static const std::string table[][2] = {{"DS1", "VYXAncDataStream_1"},
                                           {"DS2", "VYXAncDataStream_2"},
                                           {"DS3", "VYXAncDataStream_3"},
                                           {"DS4", "VYXAncDataStream_4"}};
    // Value 3 gives the last row, DS4; value 4 and above give the empty text.
    return Lookup(table, 4, value, compact, EmptyText());
}

const std::string& VYXAncDataChannelToString(VYXAncDataChannel value, bool compact)
{
    static const std::string table[][2] = {{"C", "VYXAncDataChannel_C"}, {"Y", "VYXAncDataChannel_Y"}};
    return Lookup(table, 2, value, compact, EmptyText());
}

const std::string& VYXAncDataCodingToString(VYXAncDataCoding value, bool compact)
{
    static const std::string table[][2] = {{"Dig", "VYXAncDataCoding_Digital"},
                                           {"Ana", "VYXAncDataCoding_Raw"},
                                           {"???", "VYXAncDataCoding_Unknown"}};
    return Lookup(table, 3, value, compact, EmptyText());
}

const std::string& VYXAncBufferFormatToString(VYXAncBufferFormat value, bool compact)
{
    static const std::string table[][2] = {{"UNK", "VYXAncBufferFormat_Unknown"},
                                           {"FBVANC", "VYXAncBufferFormat_FBVANC"},
                                           {"SDI", "VYXAncBufferFormat_SDI"},
                                           {"RTP", "VYXAncBufferFormat_RTP"},
                                           {"HDMI", "VYXAncBufferFormat_HDMI"}};
    return Lookup(table, 5, value, compact, EmptyText());
}

std::ostream& VYXAncDataLoc::Print(std::ostream& stream, bool compact) const
{
    stream << VYXAncDataLinkToString(fLink, compact) << "|" << VYXAncDataStreamToString(fStream, compact) << "|"
           << VYXAncDataChannelToString(fChannel, compact) << "|";
    switch (fLineNumber) {
    case VYXAncLine_Unknown: stream << "UNKN"; break;
    case VYXAncLine_Overflow: stream << "OVFL"; break;
    case VYXAncLine_AnyVanc: stream << "VANC"; break;
    case VYXAncLine_Unspecified: stream << "UNSP"; break;
    default: stream << "L" << fLineNumber; break;
    }
    stream << "|";
    // The low 12 bits alone are taken as the offset; bits set above them do not show, so 0x1005 is
    // handled as 5.
    const uint16_t offset = fHorizOffset & 0x0FFF;
    switch (offset) {
    case VYXAncHOffset_Unknown: stream << "UNKN"; break;
    case VYXAncHOffset_Overflow: stream << "OVFL"; break;
    case VYXAncHOffset_AnyVanc: stream << "VANC"; break;
    case VYXAncHOffset_AnyHanc: stream << "HANC"; break;
    case VYXAncHOffset_Unspecified: stream << "UNSP"; break;
    default: stream << "+" << offset; break;
    }
    return stream;
}

// Streaming a location gives the compact form; the long names need a direct call of Print.
std::ostream& operator<<(std::ostream& stream, const VYXAncDataLoc& location)
{
    return location.Print(stream, true);
}

std::string VYXAncDataLoc::CompareWithInfo(const VYXAncDataLoc& other) const
{
    std::ostringstream text;
    if (fLink != other.fLink)
        text << ", Link " << VYXAncDataLinkToString(fLink) << " != " << VYXAncDataLinkToString(other.fLink);
    if (fStream != other.fStream)
        text << ", " << VYXAncDataStreamToString(fStream) << " != " << VYXAncDataStreamToString(other.fStream);
    if (fChannel != other.fChannel)
        text << ", Data Channel " << VYXAncDataChannelToString(fChannel) << " != "
             << VYXAncDataChannelToString(other.fChannel);
    if (fLineNumber != other.fLineNumber)
        text << ", Line " << fLineNumber << " != " << other.fLineNumber;
    // Masked as in Print, so two offsets that differ just above the low 12 bits count as equal.
    const uint16_t mine = fHorizOffset & 0x0FFF;
    const uint16_t theirs = other.fHorizOffset & 0x0FFF;
    // An offset of 0 on either side matches whatever the other holds: 0 against 5 is no
    // difference, 4 against 5 is one.
    if (mine && theirs && mine != theirs)
        text << ", HOffset " << mine << " != " << theirs;
    const std::string all = text.str();
    // Cuts off the comma and space that open the first part. The size test is needed because
    // substr(2) throws on an empty string.
    return all.size() >= 3 ? all.substr(2) : std::string();
}

namespace {

// One row of either name table. The key is DID and SID together in kPairNames but the DID alone in
// kDIDNames.
struct NameEntry {
    uint16_t key;
    const char* name;
};

// DID * 256 + SID.
const NameEntry kPairNames[] = {
    {0x0808, "SMPTE-291 Control Packet"},
    {0x4001, "RP-305 SDTI Header Data"},
    {0x4002, "RP-348 HD-SDTI Header Data"},
    {0x4004, "SMPTE-427 Link Encryp Key Msg 1"},
    {0x4005, "SMPTE-427 Link Encryp Key Msg 2"},
    {0x4006, "SMPTE-427 Link Encryp MetaD"},
    {0x4101, "SMPTE-352M Payload ID"},
    {0x4105, "SMPTE-2016-3 ADF/Bar Data"},
    {0x4106, "SMPTE-2016-4 Pan & Scan Data"},
    {0x4107, "SMPTE-2010 ANSI/SCTE 104 Msgs"},
    {0x4108, "SMPTE-2031 DVB/SCTE VBI Data"},
    {0x4301, "BT.1685 Inter-Station Ctrl Data"},
    {0x4302, "RDD08/OP-47 Teletext Subtitling"},
    {0x4303, "RDD08/OP-47 VANC Multipacket"},
    {0x4304, "ARIB TR-B29 AV Sig Error Mon MetaD"},
    {0x4305, "RDD18 Camera Params"},
    {0x4404, "RP-214 KLV-Encoded MetaData"},
    {0x4414, "RP-214 KLV-Encoded MetaData"},
    {0x4444, "RP-223 UMID & Prog ID Label Data"},
    {0x4501, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x4502, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x4503, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x4504, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x4505, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x4506, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x4507, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x4508, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x4509, "RP-2020 Compr/Dolby Aud MetaD"},
    {0x5001, "RDD08 WSS Data"},
    {0x5051, "CineLink-2 Link Encryp MetaD"},
    {0x5101, "RP-215 Film Transfer Info"},
    {0x5102, "RDD-18 Cam Param MetaD Set Acq"},
    {0x5FDF, "ARIB STD-B37 HD Captions"},
    {0x5FDE, "ARIB STD-B37 SD Captions"},
    {0x5FDD, "ARIB STD-B37 Analog Captions"},
    {0x5FDC, "ARIB STD-B37 Mobile Captions"},
    {0x5FDB, "ARIB STD-B37 ??? Captions"},
    {0x5FDA, "ARIB STD-B37 ??? Captions"},
    {0x5FD9, "ARIB STD-B37 ??? Captions"},
    {0x5FD8, "ARIB STD-B37 ??? Captions"},
    {0x5FD7, "ARIB STD-B37 ??? Captions"},
    {0x5FD6, "ARIB STD-B37 ??? Captions"},
    {0x5FD5, "ARIB STD-B37 ??? Captions"},
    {0x5FD4, "ARIB STD-B37 ??? Captions"},
    {0x5FD3, "ARIB STD-B37 ??? Captions"},
    {0x5FD2, "ARIB STD-B37 ??? Captions"},
    {0x5FD1, "ARIB STD-B37 ??? Captions"},
    {0x5FD0, "ARIB STD-B37 ??? Captions"},
    {0x6060, "SMPTE-12M ATC Timecode"},
    {0x6101, "SMPTE-334 HD CEA-708 CC"},
    {0x6102, "SMPTE-334 SD CEA-608 CC"},
    {0x6201, "RP-207 DTV Program Desc"},
    {0x6202, "SMPTE-334 Data Broadcast"},
    {0x6203, "RP-208 VBI Data"},
    {0x6464, "RP-196 LTC in HANC (Obs)"},
    {0x647F, "RP-196 VITC in HANC (Obs)"},
};

// Second choice for a pair that kPairNames does not list. Keys must stay below 0x100, since they
// are cut to 8 bits when the map is filled. One DID can serve several standards, so some names
// list more than one.
const NameEntry kDIDNames[] = {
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

// Guards the two name tables, their first filling included. Built at
// program start, before any caller can exist.
VYXLock gNameTableLock;
// Both maps start empty, are filled by the first call of DIDSIDToString and are just read after
// that. Use them with gNameTableLock held.
std::map<uint16_t, std::string> gPairNames;
std::map<uint8_t, std::string> gDIDNames;

struct AuxTypeName {
    uint8_t type;
    const char* name;
};

// Also the set of packet types the HDMI auxiliary reader accepts.
const AuxTypeName kAuxTypeNames[] = {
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
};

// Searches the constant table directly, so unlike the two maps it needs no lock. Returns null for
// a type that is not listed, such as 0x00 or 0x0B; otherwise the pointer is to a literal and stays
// good for the life of the program.
const char* FindAuxTypeName(uint8_t auxType)
{
    for (const AuxTypeName& entry : kAuxTypeNames)
        if (entry.type == auxType)
            return entry.name;
    return nullptr;
}

}  // namespace

// Tries the exact pair first and then the DID alone: 0x61 with 0x01 gives "SMPTE-334 HD CEA-708
// CC", while 0x61 with 0x03 has no pair entry and gives "SMPTE-334 Captions". The text is empty
// when neither table has a match.
std::string VYXAncillaryData::DIDSIDToString(uint8_t did, uint8_t sid)
{
    // Held until the result has been copied out. It covers the filling too, so two threads making
    // the first call cannot both insert.
    VYXAutoLock lock(&gNameTableLock);
    // emplace leaves an existing entry alone, so if a key were listed twice the first row would
    // win.
    if (gPairNames.empty())
        for (const NameEntry& entry : kPairNames)
            gPairNames.emplace(entry.key, entry.name);
    if (gDIDNames.empty())
        for (const NameEntry& entry : kDIDNames)
            gDIDNames.emplace(uint8_t(entry.key), entry.name);
    // The largest key, 255 * 256 + 255 = 65535, just fits into 16 bits, so the cast loses nothing.
    const auto pair = gPairNames.find(uint16_t(did * 256 + sid));
    if (pair != gPairNames.end())
        return pair->second;
    const auto group = gDIDNames.find(did);
    if (group != gDIDNames.end())
        return group->second;
    return std::string();
}

std::string VYXAncillaryData::AuxPacketTypeToString(uint8_t auxType)
{
    const char* name = FindAuxTypeName(auxType);
    // A std::string must not be built from a null pointer, so a type without a name is turned into
    // empty text here.
    return name ? std::string(name) : std::string();
}

// Asks the same table as AuxPacketTypeToString, so a type is known exactly when that function has
// a name for it.
bool VYXAncillaryData::IsKnownAuxPacketType(uint8_t auxType)
{
    return FindAuxTypeName(auxType) != nullptr;
}

std::string VYXAncillaryData::GetTypeDescription() const
{
    // Raw has to be tested before the name lookup: a generated VITC line has DID and SID 0, which
    // the tables would report as a control packet.
    if (IsRaw())
        return "Analog/Raw Line " + std::to_string(GetLocationLineNumber()) + " Packet";
    if (IsBufferFormatHDMI())
        return AuxPacketTypeToString(GetAuxType());
    return DIDSIDToString(GetDID(), GetSID());
}

// Puts the packet's identity, size and name in one pair of brackets, followed by up to maxBytes of
// payload in hex. Parts that have nothing to say are left out together with their separator, so
// the number of fields varies from packet to packet.
std::string VYXAncillaryData::AsString(uint16_t maxBytes) const
{
    std::ostringstream text;
    text << "[" << VYXAncDataCodingToString(GetDataCoding());
    // An HDMI packet is identified by its type and two header bytes, which take the place of
    // location, DID, SID and checksum.
    if (IsBufferFormatHDMI())
        text << "|0x" << Hex(GetAuxType(), 2) << Hex(GetAuxHB1(), 2) << Hex(GetAuxHB2(), 2);
    else
        text << "|" << GetDataLocation() << "|x" << Hex(GetDID(), 2) << "x" << Hex(GetSID(), 2) << "|CS"
             << Hex(GetChecksum(), 2);
    text << "|DC=" << GetDC();
    // A frame ID of 0 is treated as not set and left out.
    if (GetFrameID())
        text << "|FRx" << Hex(GetFrameID(), 8);
    // Skips the unknown format and any value outside the named ones, for which the converter would
    // give empty text.
    if (GetBufferFormat() >= VYXAncBufferFormat_FBVANC && GetBufferFormat() <= VYXAncBufferFormat_HDMI)
        text << "|" << VYXAncBufferFormatToString(GetBufferFormat());
    const std::string name =
        IsBufferFormatHDMI() ? AuxPacketTypeToString(GetAuxType()) : DIDSIDToString(GetDID(), GetSID());
    if (!name.empty())
        text << "|" << name;
    text << "]";
    const uint32_t dc = GetDC();
    // With maxBytes 4 and a DC of 16, eight hex digits and "..." follow the bracket; with maxBytes
    // 16 or more all the bytes appear without dots, and with 0 none do. The loop indexes fPayload
    // by the DC, so GetDC() must not exceed its size.
    if (maxBytes && dc) {
        const uint32_t shown = maxBytes < dc ? maxBytes : dc;
        text << ": ";
        for (uint32_t i = 0; i < shown; ++i)
            text << Hex(fPayload[i], 2);
        if (shown < dc)
            text << "...";
    }
    return text.str();
}

// Without detailed, the text stops after the Valid field with no newline, so whatever is added
// behind it has to begin with one.
std::ostream& VYXAncillaryData::Print(std::ostream& stream, bool detailed) const
{
    const bool hdmi = IsBufferFormatHDMI();
    stream << "Type:\t\t" << GetTypeDescription() << "\n";
    // HDMI packets skip these fields, as they do in AsString; the checksum and location below
    // follow the same rule.
    if (!hdmi)
        stream << "DID:\t\t0x" << Hex(GetDID(), 2) << "\n"
               << "SID:\t\t0x" << Hex(GetSID(), 2) << "\n";
    stream << "DC:\t\t" << GetDC() << "\n";
    if (!hdmi)
        stream << "CS:\t\t0x" << Hex(GetChecksum(), 2) << "\n"
               << "Loc:\t\t" << GetDataLocation() << "\n";
    stream << "Coding:\t\t" << VYXAncDataCodingToString(GetDataCoding()) << "\n"
           << "Frame:\t\t0x" << Hex(GetFrameID(), 8) << "\n"
           << "Format:\t\t" << VYXAncBufferFormatToString(GetBufferFormat()) << "\n"
           << "Valid:\t\t" << (GetPayloadValid() ? "Yes" : "No");
    if (detailed) {
        // Closes the Valid line, since DumpPayload starts writing at once and ends its own rows.
        stream << "\n";
        DumpPayload(stream);
    }
    return stream;
}

// Prints the whole payload however long it is, 32 bytes to a row: 40 bytes give one full row and
// one of 8. Each row ends in a newline, and so does the text for an empty payload.
std::ostream& VYXAncillaryData::DumpPayload(std::ostream& stream) const
{
    if (fPayload.empty())
        return stream << "(NULL payload)\n";
    const size_t kBytesPerLine = 32;
    for (size_t start = 0; start < fPayload.size(); start += kBytesPerLine) {
        // start is 0 on the first row alone, which carries the label; the later rows are indented
        // instead.
        stream << (start ? "\t\t   " : "Payload:\t");
        for (size_t i = 0; i < kBytesPerLine && start + i < fPayload.size(); ++i) {
            stream << " " << Hex(fPayload[start + i], 2);
            // The second space after every fourth byte splits a row into groups that are easier to
            // count.
            if ((i + 1) % 4 == 0)
                stream << " ";
        }
        stream << "\n";
    }
    return stream;
}

// Lists the differences one per line, with this packet's value on the left. An empty result means
// that nothing compared here differs; frame ID, buffer format and payload validity are not looked
// at. Either flag drops its own check and leaves the others in force.
std::string VYXAncillaryData::CompareWithInfo(const VYXAncillaryData& other, bool ignoreLocation,
                                              bool ignoreChecksum) const
{
    std::ostringstream text;
    if (GetDID() != other.GetDID())
        text << "\nDID mismatch: 0x" << Hex(GetDID(), 2) << " != 0x" << Hex(other.GetDID(), 2);
    if (GetSID() != other.GetSID())
        text << "\nSID mismatch: 0x" << Hex(GetSID(), 2) << " != 0x" << Hex(other.GetSID(), 2);
    if (GetDC() != other.GetDC())
        text << "\nDC mismatch: 0x" << Hex(GetDC(), 4) << " != 0x" << Hex(other.GetDC(), 4);
    if (!ignoreChecksum && GetChecksum() != other.GetChecksum())
        text << "\nCS mismatch: 0x" << Hex(GetChecksum(), 2) << " != 0x" << Hex(other.GetChecksum(), 2);
    if (!ignoreLocation) {
        // The answer can be empty although the offsets differ, when one of them is 0, so the
        // heading is written only if there is text to go with it.
        const std::string where = GetDataLocation().CompareWithInfo(other.GetDataLocation());
        if (!where.empty())
            text << "\nLocation mismatch: " << where;
    }
    if (GetDataCoding() != other.GetDataCoding())
        text << "\nDataCoding mismatch: " << VYXAncDataCodingToString(GetDataCoding()) << " != "
             << VYXAncDataCodingToString(other.GetDataCoding());
    // An empty payload on this side has nothing to compare, and its size would be a zero divisor
    // in the percentage below.
    if (!fPayload.empty()) {
        // Compares the bytes both packets have. A difference in length does not count as
        // mismatched bytes.
        const size_t common = fPayload.size() < other.fPayload.size() ? fPayload.size() : other.fPayload.size();
        size_t differing = 0;
        size_t first = 0;
        for (size_t i = 0; i < common; ++i)
            if (fPayload[i] != other.fPayload[i]) {
                // differing is still 0 at the first mismatch, so first is set once; the test has
                // to stay ahead of the increment.
                if (!differing)
                    first = i;
                ++differing;
            }
        // The share is of this packet's payload, not of the common part: 2 differing bytes in 16
        // read "2 of 16 (12.50%)". With payloads of unequal length, swapping the two packets
        // therefore changes the figure.
        if (differing)
            text << "\n" << differing << " of " << fPayload.size() << " (" << std::fixed << std::setprecision(2)
                 << std::setw(5) << double(differing) * 100.0 / double(fPayload.size())
                 << "%) mismatched payload bytes, starting at offset " << first;
    }
    const std::string all = text.str();
    // Drops the newline that opens the first entry. Empty text is returned as it is, because
    // substr(1) would throw on it.
    return all.empty() ? all : all.substr(1);
}
