/*
 * Compares the name and device-set lookups of the device code with tables written by hand. The
 * expected names stand in two prose strings, which are cut into entries, stripped down to their
 * quoted texts and turned into maps from number to name pair; a numbered series is spelled out on
 * the way. The name tests check the map size first, then compare both forms of a name with what
 * the lookups return. The mask tests are driven by a case table whose device lists are also
 * written in words and read by ParseDevices.
 */
#include "vyxqrx4/src/devices/qrx4devicenames.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>

#include "tests/sdk/support/devicelists.h"

namespace {

// ID, retail name and standard name (one text where both are the same); a
// series is written "first to last" with the number counted from its start.
const char* const kModelNames =
    "0x10244800 \"Pelkor 1\" / \"Pelkor\"; 0x10266400 \"OVRA Tzi\" / \"OvraTzi\"; "
    "0x10266401 \"OVRA Tzi DVI\" / \"OvraTziDVI\"; 0x10280300 \"EvExpress\"; "
    "0x10293000 \"Pelkor 22\" / \"Pelkor22\"; 0x10294700 \"OVRA 3G\" / \"Ovra3G\"; "
    "0x10294900 \"Pelkor 3G\" / \"Pelkor3G\"; 0x10322950 \"OVRA 3G QUAD\" / \"Ovra3GQuad\"; "
    "0x10352300 \"OVRA Tze+\" / \"OvraTze+\"; 0x10378800 \"EvXT\"; 0x10402100 \"Pelkor 24\" / \"Pelkor24\"; "
    "0x10416000 \"Q-VEL\" / \"Qvel\"; 0x10478300 \"Ev4K\"; 0x10478350 \"Ev4K UFC\" / \"Ev4KUfc\"; "
    "0x10518400 \"OVRA 4\" / \"Ovra4\"; 0x10518450 \"OVRA 4 UFC\" / \"Ovra4Ufc\"; "
    "0x10538200 \"Pelkor 88\" / \"Pelkor88\"; 0x10565400 \"Pelkor 44\" / \"Pelkor44\"; "
    "0x10634500 \"Pelkor HEVC\" / \"PelkorHEVC\"; 0x10646700 \"OvraIP s2022\"; 0x10646701 \"OvraIP s2022 2+2\"; "
    "0x10646702 \"OvraIP J2K 1I 1O\"; 0x10646703 \"OvraIP J2K 2O\"; 0x10646705 \"OvraIP s2110 1I 1O\"; "
    "0x10646706 \"OvraIP s2110\"; 0x10646707 \"OvraIP s2110 RGB12\"; 0x10668200 \"Pelkor HB-R\" / \"PelkorHBR\"; "
    "0x10710800 \"Bervo QmxIV\" / \"Ev4KPlus\"; 0x10710850 \"Bervo QmxIP s2022\" / \"EvIP-s2022\"; "
    "0x10710851 \"Bervo QmxIP s2110\" / \"EvIP-s2110\"; "
    "0x10710852 \"Bervo QmxIP s2110_RGB12\" / \"EvIP-s2110_RGB12\"; 0x10756600 \"Ovra 1\" / \"Ovra1\"; "
    "0x10767400 \"Ovra HDMI\" / \"OvraHDMI\"; 0x10798400 \"OVRA 5\" / \"Ovra5\"; "
    "0x10798401 \"OVRA 5 8KMK\" / \"Ovra5-8KMK\"; 0x10798402 \"OVRA 5 8K\" / \"Ovra5-8K\"; "
    "0x10798403 \"OVRA 5 (12-Bit)\" / \"Ovra5-12Bit\"; 0x10798404 \"OVRA 5 3DLUT\" / \"Ovra5-3DLUT\"; "
    "0x10798405 to 0x10798410 \"Ovra5-OE1\" to \"Ovra5-OE12\" (the number is the ID minus 0x10798404); "
    "0x10798420 \"OVRA 5 8K MV TX\" / \"Ovra5-8K-MV-TX\"; 0x10832400 \"Pelkor 44 8KMK\" / \"Pelkor44-8KMK\"; "
    "0x10832401 \"Pelkor 44 8K\" / \"Pelkor44-8K\"; 0x10832402 \"Pelkor 44 2x4K\" / \"Pelkor44-2x4K\"; "
    "0x10832403 \"Pelkor 44 PLNR\" / \"Pelkor44-PLNR\"; 0x10879000 \"Q-VEL Pro\" / \"QvelPro\"; "
    "0x10920600 \"EvX3\"; 0x10922400 \"YULK-3DLUT\"; 0x10922401 to 0x10922407 \"YULK-OE1\" to \"YULK-OE7\"; "
    "0x10922499 \"YULK-DIAGS\"; 0x10958500 \"OVRA XM\" / \"OvraXM\"; 0x10958501 \"OVRA X\" / \"OvraX\".";

// Value, display name and identifier text; an OE series names its number.
const char* const kBitfileNames =
    "0 \"(Invalid)\" / \"QRX4_BITFILE_TYPE_INVALID\"; 22 \"Pelkor1 Main\" / \"QRX4_BITFILE_PELKOR1_MAIN\"; "
    "23 \"Pelkor22 Main\" / \"QRX4_BITFILE_PELKOR22_MAIN\"; 24 \"Ovra 3G Main\" / \"QRX4_BITFILE_OVRA3G_MAIN\"; "
    "27 \"Tzi Main\" / \"QRX4_BITFILE_TZI_MAIN\"; 28 \"EvExpress Main\" / \"QRX4_BITFILE_EVEXPRESS_MAIN\"; "
    "29 \"Pelkor3G Main\" / \"QRX4_BITFILE_PELKOR3G_MAIN\"; 30 \"Ovra 3G Quad\" / \"QRX4_BITFILE_OVRA3G_QUAD\"; "
    "31 \"Ovra Tze+\" / \"QRX4_BITFILE_OVRATZE_PLUS\"; 32 \"EvXT Main\" / \"QRX4_BITFILE_EVXT_MAIN\"; "
    "33 \"Pelkor24 Main\" / \"QRX4_BITFILE_PELKOR24_MAIN\"; 35 \"Q-Vel Main\" / \"QRX4_BITFILE_QVEL_MAIN\"; "
    "36 \"Tzi T Main\" / \"QRX4_BITFILE_TZI_T_MAIN\"; 37 \"Ev4K Main\" / \"QRX4_BITFILE_EV4K_MAIN\"; "
    "38 \"Ev4K UFC\" / \"QRX4_BITFILE_EV4KUFC_MAIN\"; 39 \"Ovra4 Main\" / \"QRX4_BITFILE_OVRA4_MAIN\"; "
    "40 \"Ovra4 UFC\" / \"QRX4_BITFILE_OVRA4UFC_MAIN\"; 41 \"Pelkor88 Main\" / \"QRX4_BITFILE_PELKOR88\"; "
    "42 \"Pelkor44 Main\" / \"QRX4_BITFILE_PELKOR44\"; 43 \"Pelkor HEVC\" / \"QRX4_BITFILE_PELKORHEVC\"; "
    "44 \"OvraIP 2022\" / \"QRX4_BITFILE_OVRAIP_2022\"; "
    "45 \"OvraIP 4CH 2SFP\" / \"QRX4_BITFILE_OVRAIP_4CH_2SFP\"; "
    "46 \"OvraIP 1Rx 1Tx 1SFP J2K\" / \"QRX4_BITFILE_OVRAIP_1RX_1TX_1SFP_J2K\"; "
    "47 \"OvraIP 2Tx 1SFP J2K\" / \"QRX4_BITFILE_OVRAIP_2TX_1SFP_J2K\"; "
    "49 \"OvraIP 1Rx 1Tx 2110\" / \"QRX4_BITFILE_OVRAIP_1RX_1TX_2110\"; "
    "50 \"Ev4K Plus\" / \"QRX4_BITFILE_EV4KPLUS_MAIN\"; 51 \"EvIP 2022\" / \"QRX4_BITFILE_EVIP_2022\"; "
    "52 \"EvIP 2110\" / \"QRX4_BITFILE_EVIP_2110\"; 53 \"OvraIP 2110\" / \"QRX4_BITFILE_OVRAIP_2110\"; "
    "54 \"Ovra1\" / \"QRX4_BITFILE_OVRA1\"; 55 \"Ovra HDMI\" / \"QRX4_BITFILE_OVRAHDMI\"; "
    "56 \"Ovra5\" / \"QRX4_BITFILE_OVRA5_MAIN\"; 57 \"Ovra5 8KMK\" / \"QRX4_BITFILE_OVRA5_8KMK_MAIN\"; "
    "58 \"Pelkor44 8KMK\" / \"QRX4_BITFILE_PELKOR44_8KMK_MAIN\"; "
    "59 \"Ovra5 8K\" / \"QRX4_BITFILE_OVRA5_8K_MAIN\"; 60 \"Pelkor44 8K\" / \"QRX4_BITFILE_PELKOR44_8K_MAIN\"; "
    "61 \"Q-Vel Pro Main\" / \"QRX4_BITFILE_QVEL_PRO_MAIN\"; "
    "62 \"Ovra5 2x4K Main\" / \"QRX4_BITFILE_OVRA5_2X4K_MAIN\"; "
    "63 \"Pelkor44 2x4K Main\" / \"QRX4_BITFILE_PELKOR44_2X4K_MAIN\"; "
    "64 \"Ovra5 3D LUT Main\" / \"QRX4_BITFILE_OVRA5_3DLUT_MAIN\"; "
    "65 \"Pelkor44 Planar Main\" / \"QRX4_BITFILE_PELKOR44_PLNR_MAIN\"; "
    "66 \"EvX3 Main\" / \"QRX4_BITFILE_EVX3_MAIN\"; "
    "67 to 78 \"Ovra5 OE1 Main\" to \"Ovra5 OE12 Main\" / \"QRX4_BITFILE_OVRA5_OE1_MAIN\" to "
    "\"QRX4_BITFILE_OVRA5_OE12_MAIN\" (OE number = value minus 66); "
    "79 \"OvraIP 2110 RGB12\" / \"QRX4_BITFILE_OVRAIP_2110_RGB12\"; "
    "80 \"EvIP 2110 RGB12\" / \"QRX4_BITFILE_EVIP_2110_RGB12\"; "
    "81 to 87 \"YULK OE1 Main\" to \"YULK OE7 Main\" / \"QRX4_BITFILE_YULK_OE1_MAIN\" to "
    "\"QRX4_BITFILE_YULK_OE7_MAIN\" (OE number = value minus 80); "
    "88 \"YULK 3DLUT Main\" / \"QRX4_BITFILE_YULK_3DLUT_MAIN\"; "
    "89 \"Ovra5 8K MV TX\" / \"QRX4_BITFILE_OVRA5_8K_MV_TX_MAIN\"; "
    "90 \"YULK DIAGS Main\" / \"QRX4_BITFILE_YULK_DIAGS_MAIN\"; 91 \"OvraX\" / \"QRX4_BITFILE_OVRAX\"; "
    "92 \"OvraXM\" / \"QRX4_BITFILE_OVRAXM\"; "
    "93 (the count of types) \"(Illegal)\" / \"QRX4_BITFILE_NUMBITFILETYPES\".";

// Text without a separator, even an empty one, comes back as a single entry. Only the final full
// stop is dropped, so dots inside the text stay.
std::vector<std::string> SplitEntries(std::string text) {
    // No name holds "; ", so it separates the entries.
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    std::vector<std::string> entries;
    size_t from = 0;
    // The next search starts two characters on, behind the separator, which keeps "; " out of both
    // neighbours.
    for (size_t at = text.find("; "); at != std::string::npos; at = text.find("; ", from)) {
        entries.push_back(text.substr(from, at - from));
        from = at + 2;
    }
    // No separator follows the last entry, so the loop leaves it over and it is added here.
    entries.push_back(text.substr(from));
    return entries;
}

// The double-quoted texts of an entry, in order.
std::vector<std::string> Quoted(const std::string& entry) {
    std::vector<std::string> texts;
    // The scan has to go on behind the closing quote. Otherwise that quote would count as the next
    // opening one, and the " / " between two names would be returned as a name.
    for (size_t open = entry.find('"'); open != std::string::npos; open = entry.find('"', open)) {
        const size_t close = entry.find('"', open + 1);
        // An unpaired quote ends the scan. The texts found so far are kept, and the callers notice
        // the shortfall when they check the count.
        if (close == std::string::npos)
            break;
        texts.push_back(entry.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return texts;
}

// "Ovra5-OE1" with number 7 gives "Ovra5-OE7"; "..._OE1_MAIN" likewise.
std::string Renumber(const std::string& first, uint32_t number) {
    // "OE1" followed by a digit belongs to a higher number, so "OE12" is passed over. Whatever
    // follows the number is kept: "YULK OE1 Main" with 3 gives "YULK OE3 Main".
    for (size_t at = first.find("OE1"); at != std::string::npos; at = first.find("OE1", at + 1)) {
        const size_t next = at + 3;
        if (next < first.size() && first[next] >= '0' && first[next] <= '9')
            continue;
        return first.substr(0, at) + "OE" + std::to_string(number) + first.substr(next);
    }
    // The failure is not fatal: the test is marked as failed, but the caller still gets a text and
    // goes on with the other entries.
    ADD_FAILURE() << "no OE1 in " << first;
    return first;
}

using NamePair = std::pair<std::string, std::string>;

// Maps a device ID to its retail name (first) and standard name (second). If an ID were listed
// twice, the later entry would replace the earlier one and the map would come out smaller, which
// the size check in the test would show.
std::map<uint32_t, NamePair> ParseModelNames() {
    std::map<uint32_t, NamePair> names;
    for (const std::string& entry : SplitEntries(kModelNames)) {
        const std::vector<std::string> texts = Quoted(entry);
        // Only the part in front of the first quote is searched for numbers and for " to ", so the
        // same words in a name or in the bracketed note behind the names cannot be taken for a
        // range. stoul accepts the 0x prefix in base 16 and stops at the blank after the digits.
        const std::string head = entry.substr(0, entry.find('"'));
        const uint32_t first = static_cast<uint32_t>(std::stoul(head, nullptr, 16));
        if (head.find(" to ") != std::string::npos) {
            // "0xA to 0xB "X1" to "Xn"": the number counts from the first ID.
            const uint32_t last = static_cast<uint32_t>(std::stoul(head.substr(head.find(" to ") + 4), nullptr, 16));
            if (texts.size() != 2) {
                ADD_FAILURE() << "unread entry: " << entry;
                continue;
            }
            // The IDs count in hexadecimal: 0x10798405 gives number 1, and 0x10798410 is 0xB
            // further on and gives 12, so this series adds twelve models, not six.
            for (uint32_t id = first; id <= last; ++id) {
                const std::string name = Renumber(texts[0], id - first + 1);
                names[id] = {name, name};
            }
            // The written end of the series serves as a cross-check: the name built for the last
            // ID has to match it, so a wrong last ID or a wrong count shows up here.
            EXPECT_EQ(texts[1], names[last].first);
        } else {
            // One text stands for both forms, because back() is then the same element as texts[0].
            // With two texts the first is the retail name and the second the standard name.
            if (texts.empty() || texts.size() > 2) {
                ADD_FAILURE() << "unread entry: " << entry;
                continue;
            }
            names[first] = {texts[0], texts.back()};
        }
    }
    return names;
}

TEST(ModelNames, EveryModelInBothForms) {
    const std::map<uint32_t, NamePair> names = ParseModelNames();
    // 49 single entries, 12 from the Ovra5-OE series and 7 from the YULK-OE series. The check is
    // fatal, as comparing names against a partly read table would only add follow-up errors.
    ASSERT_EQ(68u, names.size());
    for (const TestModel& model : TestModels()) {
        SCOPED_TRACE(model.name);
        const auto it = names.find(model.id);
        // Has to be fatal: the lines below dereference the iterator, which is not allowed for
        // end().
        ASSERT_NE(names.end(), it) << "no name for this model";
        // The flag picks the form: true asks for the retail name, false for the standard name.
        EXPECT_EQ(it->second.first, QRX4DeviceIDToString(static_cast<QRX4DeviceID>(model.id), true));
        EXPECT_EQ(it->second.second, QRX4DeviceIDToString(static_cast<QRX4DeviceID>(model.id), false));
    }
}

TEST(ModelNames, TheProgramsCardsAndTheFallbacks) {
    EXPECT_EQ("OvraIP s2110", QRX4DeviceIDToString(DEVICE_ID_OVRAIP_2110, true));
    EXPECT_EQ("OvraIP s2110", QRX4DeviceIDToString(DEVICE_ID_OVRAIP_2110, false));
    EXPECT_EQ("OvraIP s2110 RGB12", QRX4DeviceIDToString(DEVICE_ID_OVRAIP_2110_RGB12, true));
    EXPECT_EQ("Bervo QmxIP s2110", QRX4DeviceIDToString(DEVICE_ID_EVIP_2110, true));
    EXPECT_EQ("EvIP-s2110", QRX4DeviceIDToString(DEVICE_ID_EVIP_2110, false));
    EXPECT_EQ("EvIP-s2110_RGB12", QRX4DeviceIDToString(DEVICE_ID_EVIP_2110_RGB12, false));
    EXPECT_EQ("Ovra5-OE12", QRX4DeviceIDToString(DEVICE_ID_OVRA5_OE12, true));
    EXPECT_EQ("VYX Device", QRX4DeviceIDToString(DEVICE_ID_NOTFOUND, true));
    EXPECT_EQ("(Not Found)", QRX4DeviceIDToString(DEVICE_ID_NOTFOUND, false));
    // Zero, the gap between 0x10646703 and 0x10646705, and the ID right after the end of the
    // Ovra5-OE series at 0x10798410. The last two would get a name if a lookup treated
    // neighbouring IDs as one closed range.
    for (uint32_t v : {0u, 0x10646704u, 0x10798411u}) {
        SCOPED_TRACE(v);
        EXPECT_EQ("Unknown", QRX4DeviceIDToString(static_cast<QRX4DeviceID>(v), true));
        EXPECT_EQ("???", QRX4DeviceIDToString(static_cast<QRX4DeviceID>(v), false));
    }
}

// Same scheme as ParseModelNames, but with decimal keys, and with the display name first and the
// identifier text second. Here both names are always written out, so a plain entry needs exactly
// two texts.
std::map<uint32_t, NamePair> ParseBitfileNames() {
    std::map<uint32_t, NamePair> names;
    for (const std::string& entry : SplitEntries(kBitfileNames)) {
        const std::vector<std::string> texts = Quoted(entry);
        // stoul reads the leading digits and ignores the rest, so the remark in "93 (the count of
        // types)" does no harm.
        const uint32_t first = static_cast<uint32_t>(std::stoul(entry));
        // These words mark a series and also lead to its offset. They are 12 characters long,
        // which is the step used below to reach the number.
        const size_t minus = entry.find("value minus ");
        if (minus != std::string::npos) {
            // "A to B "D1" to "Dn" / "I1" to "In" (OE number = value minus K)".
            const uint32_t last = static_cast<uint32_t>(std::stoul(entry.substr(entry.find(" to ") + 4)));
            // With offset 66 the values 67 to 78 become OE numbers 1 to 12; with offset 80 the
            // values 81 to 87 become 1 to 7.
            const uint32_t offset = static_cast<uint32_t>(std::stoul(entry.substr(minus + 12)));
            // Four texts in the order first display name, last display name, first identifier,
            // last identifier. Elements 0 and 2 are therefore the patterns to renumber, and 1 and
            // 3 are what the end of the series is checked against.
            if (texts.size() != 4) {
                ADD_FAILURE() << "unread entry: " << entry;
                continue;
            }
            for (uint32_t v = first; v <= last; ++v)
                names[v] = {Renumber(texts[0], v - offset), Renumber(texts[2], v - offset)};
            EXPECT_EQ(NamePair(texts[1], texts[3]), names[last]);
        } else {
            if (texts.size() != 2) {
                ADD_FAILURE() << "unread entry: " << entry;
                continue;
            }
            names[first] = {texts[0], texts[1]};
        }
    }
    return names;
}

TEST(BitfileNames, EveryTypeAndTheGaps) {
    const std::map<uint32_t, NamePair> names = ParseBitfileNames();
    ASSERT_EQ(69u, names.size());
    // Runs through the named values 0 to 93, the gaps between them (1 to 21, 25, 26, 34 and 48)
    // and on to 120. A value missing from the map must give the same fallback text in both forms.
    for (uint32_t v = 0; v <= 120; ++v) {
        SCOPED_TRACE(v);
        const auto it = names.find(v);
        const auto type = static_cast<QRX4BitfileType>(v);
        EXPECT_EQ(it == names.end() ? "(bad bitfile type)" : it->second.first, QRX4BitfileTypeToString(type, true));
        EXPECT_EQ(it == names.end() ? "(bad bitfile type)" : it->second.second, QRX4BitfileTypeToString(type, false));
    }
    // The count constant is itself a named value, 93, with its own texts; the fallback begins at
    // 94.
    EXPECT_EQ("(Illegal)", QRX4BitfileTypeToString(QRX4_BITFILE_NUMBITFILETYPES, true));
    EXPECT_EQ("QRX4_BITFILE_NUMBITFILETYPES", QRX4BitfileTypeToString(QRX4_BITFILE_NUMBITFILETYPES, false));
    // The largest 32-bit value must end in the fallback too, which a lookup that uses the value as
    // an index without a range check would not manage.
    EXPECT_EQ("(bad bitfile type)", QRX4BitfileTypeToString(static_cast<QRX4BitfileType>(0xFFFFFFFF), false));
}

// One mask and the set it must select. The name also becomes part of the test's name, so it has to
// be unique and made of letters, digits and underscores.
struct MaskCase {
    const char* name;
    uint32_t mask;
    const char* devices;
};

// GoogleTest finds this overload through the argument's type, so it must stay in the namespace of
// MaskCase. Without it a failing case would be shown as raw bytes instead of its name.
void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << c.name;
}

const char* const kIPModels =
    "OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110, "
    "OVRAIP_2110, OVRAIP_2110_RGB12, EVIP_2022, EVIP_2110, EVIP_2110_RGB12";
// Shared by the 0x0400 and 0x0800 cases, which must select the same models. It is written as an
// exception list, so a model added to the full device list is expected here unless it is named.
const char* const k12GModels =
    "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, "
    "OVRATZEPLUS, EVXT, PELKOR24, QVEL, EV4K, EV4KUFC, OVRA4, OVRA4UFC, PELKOR88, PELKOR44, PELKORHEVC, "
    "OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110, "
    "OVRAIP_2110, OVRAIP_2110_RGB12, PELKORHBR, EVIP_2022, EVIP_2110, EVIP_2110_RGB12, OVRA1, OVRAHDMI, EVX3";

// Selected bits add models, they do not narrow the set. Capture (0x0001) leaves out QVEL among
// others and playout (0x0002) leaves out PELKORHBR and OVRAHDMI, but no model is missing from
// both, so 0x0003 gives all devices. Bits such as 0x0100 select nothing on their own and change
// nothing next to others: 0x2100 gives the same single model as 0x2000. An empty mask therefore
// means no devices, not all of them.
const MaskCase kMaskCases[] = {
    {"zero", 0x0000, "none"},
    {"everything_untested", 0xFFFF, "all devices"},
    {"bits_without_a_test", 0x0100 | 0x0200 | 0x4000 | 0x8000 | 0x10000, "none"},
    {"capture", 0x0001, "all devices except QVEL, OVRAIP_2TX_1SFP_J2K, OVRAIP_2110_RGB12, EVIP_2110_RGB12, QVEL_PRO"},
    {"playout", 0x0002, "all devices except PELKORHBR, OVRAHDMI"},
    {"capture_or_playout", 0x0003, "all devices"},
    // Models without SDI in also have no SDI out only here.
    {"sdi_video", 0x0004, "all devices except PELKORHBR, OVRAHDMI"},
    // HDMI out or in: the two HDMI-input-only models stay in.
    {"hdmi_video", 0x0008,
     "all devices except PELKOR1, PELKOR22, PELKOR3G, OVRATZEPLUS, PELKOR24, PELKOR88, PELKOR44, PELKORHEVC, "
     "OVRA1, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K, PELKOR44_PLNR"},
    {"analog_video", 0x0010, "the TZI pair, EVEXPRESS, OVRA3G, OVRA3GQUAD, OVRATZEPLUS, EVXT, OVRA4, OVRA4UFC"},
    {"ip", 0x0020, kIPModels},
    {"feature69", 0x0040,
     "EVEXPRESS, EVXT, QVEL, EV4K, EV4KUFC, EV4KPLUS, EVIP_2022, EVIP_2110, EVIP_2110_RGB12, EVX3"},
    {"quad_frames", 0x0080,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRATZEPLUS, EVXT, QVEL, "
     "EV4KUFC, OVRA4UFC, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, "
     "OVRAIP_1RX_1TX_2110, EVIP_2022, OVRA1, EVX3"},
    {"sdi_12g", 0x0400, k12GModels},
    {"sdi_12g_second_bit", 0x0800, k12GModels},
    {"anc_extract_insert", 0x1000,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, OVRATZEPLUS, "
     "EVXT, PELKOR24, QVEL, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, PELKORHBR"},
    {"bypass_relays", 0x2000, "PELKOR24"},
    {"relays_plus_unused_bit", 0x2100, "PELKOR24"},
    {"ip_or_relays", 0x2020,
     "PELKOR24, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110, "
     "OVRAIP_2110, OVRAIP_2110_RGB12, EVIP_2022, EVIP_2110, EVIP_2110_RGB12"},
    {"every_test", 0x3FFF, "all devices"},
};

class SupportedDeviceIDs : public ::testing::TestWithParam<MaskCase> {};

TEST_P(SupportedDeviceIDs, TakeTheModelsPassingAnySelectedTest) {
    // Whole sets are compared, so a model too many fails just as a missing one does.
    const std::set<QRX4DeviceID> got = QRX4GetSupportedDeviceIDs(GetParam().mask);
    EXPECT_EQ(ParseDevices(GetParam().devices), got);
    // The not-found marker is an enum value but no device, and must stay out even when the mask
    // selects all devices.
    EXPECT_EQ(0u, got.count(DEVICE_ID_NOTFOUND));
}

// The lambda supplies the last part of each test's name, so a failure names its mask case instead
// of an index.
INSTANTIATE_TEST_SUITE_P(Devices, SupportedDeviceIDs, ::testing::ValuesIn(kMaskCases),
                         [](const ::testing::TestParamInfo<MaskCase>& c) { return std::string(c.param.name); });

}  // namespace
