// The bitfile's device tables and the flash acceptance rule. Design names are
// taken from the table itself, so the tests hold whatever names it carries.

#include "vyxqrx4/src/firmware/qrx4bitfile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "tests/flash/flashfixture.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/firmware/qrx4designnames.h"

namespace {

std::string NameOf(uint32_t device) { return CQRX4Bitfile::GetDesignNameForDevice(QRX4DeviceID(device)); }
// The enumerator is the index into kQRX4DesignAliases, so the order of the enum and of the array
// must match.
std::string Alias(QRX4DesignAlias alias) { return kQRX4DesignAliases[alias]; }

TEST(DesignTable, MapsDesignAndBitfileIDs) {
    // The mapping is neither one to one nor arithmetic. Designs 1 and 3 both give 0x10798403 for
    // bitfile ID 3, while design 3 turns 24 into 0x10922400 and 17 into 0x10922401. The device
    // column is int64_t so that it can also hold -1 for a pair outside the table, such as design 1
    // with bitfile ID 6.
    struct {
        uint32_t design, bitfile;
        int64_t device;
    } const cases[] = {
        {1, 3, 0x10798403}, {3, 3, 0x10798403}, {1, 32, 0x10798420}, {3, 24, 0x10922400}, {3, 17, 0x10922401},
        {2, 3, 0x10832403}, {1, 6, -1},         {3, 2, -1},         {2, 4, -1},         {0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.design) + "," + std::to_string(c.bitfile));
        EXPECT_EQ(QRX4DeviceID(c.device), CQRX4Bitfile::GetDeviceIDForDesign(c.design, c.bitfile));
    }
}

// The reverse lookup returns the bitfile ID without its design. A result of 0 is ambiguous:
// 0x10798400 really has bitfile ID 0, but 0x10646706 gives 0 as well, so a caller has to map the
// result back to tell the two apart.
TEST(DesignTable, GivesTheBitfileIDOfADevice) {
    struct {
        uint32_t device, bitfile;
    } const cases[] = {{0x10798403, 3},  {0x10922401, 17}, {0x10922400, 24}, {0x10798420, 32},
                       {0x10798400, 0},  {0x10646706, 0},  {0x10798410, 16}, {0x10832402, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(c.bitfile, CQRX4Bitfile::GetBitfileIDForDevice(QRX4DeviceID(c.device)));
    }
}

// The placeholder names must keep the rules meaningful: one per named
// device, all distinct identifiers, no alias equal to a name.
TEST(DesignNames, AreDistinctIdentifiersOfExactlyTheNamedDevices) {
    // One set collects device names first and aliases later, so an alias equal to a name fails its
    // insert just as a repeated name does.
    std::set<std::string> seen;
    // The empty string needs its own test because the loop would accept it. The cast keeps a
    // negative char out of std::isalnum, where it would be undefined behaviour.
    auto identifier = [](const std::string& s) {
        if (s.empty())
            return false;
        for (char c : s)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                return false;
        return true;
    };
    int named = 0;
    for (QRX4DeviceID id : QRX4GetSupportedDeviceIDs(0xFFFF)) {
        const std::string name = CQRX4Bitfile::GetDesignNameForDevice(id);
        if (name.empty())
            continue;
        ++named;
        EXPECT_TRUE(identifier(name)) << name;
        EXPECT_TRUE(seen.insert(name).second) << name;
        // The name must lead back to the very device it came from, which a name shared by two
        // devices could not do.
        EXPECT_EQ(id, CQRX4Bitfile::GetDeviceIDForDesignName(name)) << name;
    }
    // The fixed count also keeps the loop from passing on an empty device list. Naming another
    // device, or dropping a name, means changing it.
    EXPECT_EQ(62, named);
    for (uint32_t id : {0x10266401u, 0x10646700u, 0x10646701u, 0x10646702u, 0x10646703u, 0x10646705u})
        EXPECT_EQ("", NameOf(id)) << std::hex << id;
    for (uint32_t a = 0; a < kQRX4DesignAliasCount; ++a) {
        EXPECT_TRUE(identifier(kQRX4DesignAliases[a])) << kQRX4DesignAliases[a];
        EXPECT_TRUE(seen.insert(kQRX4DesignAliases[a]).second) << kQRX4DesignAliases[a];
    }
    // Adding 1 to a lower-case enumerator must give its capitals partner, so the two have to stay
    // neighbours in the enum. The pair must differ as written and agree once the capitals are
    // folded.
    for (QRX4DesignAlias lower : {kAlias1Lower, kAlias2Lower, kAlias3Lower, kAlias6Lower}) {
        const std::string low = Alias(lower), capitals = Alias(QRX4DesignAlias(lower + 1));
        EXPECT_NE(low, capitals);
        std::string folded = capitals;
        for (char& c : folded)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(low, folded);
    }
}

TEST(DesignNames, LookupTakesTenAliasesAndExactCase) {
    EXPECT_EQ(DEVICE_ID_NOTFOUND, CQRX4Bitfile::GetDeviceIDForDesignName(""));
    // Ten of these thirteen aliases resolve. Aliases 4, 5 and 7 give -1 here, although
    // CanFlashDevice accepts each of them for one device in the cases further down.
    struct {
        QRX4DesignAlias alias;
        int64_t device;
    } const cases[] = {
        {kAlias1Lower, 0x10294700}, {kAlias1Capitals, 0x10294700}, {kAlias2Lower, 0x10322950},
        {kAlias2Capitals, 0x10322950}, {kAlias3Lower, 0x10538200}, {kAlias3Capitals, 0x10538200},
        {kAlias4, -1}, {kAlias5, -1}, {kAlias6Lower, 0x10668200}, {kAlias6Capitals, 0x10668200},
        {kAlias7, -1}, {kAlias8, 0x10798402}, {kAlias9, 0x10832400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Alias(c.alias));
        EXPECT_EQ(QRX4DeviceID(c.device), CQRX4Bitfile::GetDeviceIDForDesignName(Alias(c.alias)));
    }
    // Upper-casing a known name must make the lookup miss. This needs a name with at least one
    // lower-case letter, otherwise the text would not change and would be found.
    std::string upper = NameOf(0x10798400);
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(DEVICE_ID_NOTFOUND, CQRX4Bitfile::GetDeviceIDForDesignName(upper));
}

// A bitfile object whose header carries the design text.
struct Parsed {
    explicit Parsed(const std::string& design) {
        BitSpec spec;
        spec.design = design;
        std::vector<uint8_t> bytes = BitBytes(spec);
        error = bitfile.ParseHeaderFromBuffer(bytes.data(), uint32_t(bytes.size()));
    }
    CQRX4Bitfile bitfile;
    // Empty after a successful parse. Tests assert this before they ask the bitfile anything.
    std::string error;
};

struct FlashCase {
    // Becomes the suffix of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    std::string design;  // design text; names come from the table
    uint32_t device;
    bool accepted;
};

std::vector<FlashCase> FlashCases() {
    // The suffix joins the design name ahead of the ';', so it changes the name itself and not a
    // field after it.
    const std::string tprom = "_tprom;x=1";
    // Acceptance has a direction: the name of 0x10798400 may go onto 0x10922499, but not the
    // reverse. The tprom suffix lets 0x10798406's design onto 0x10798400, which the plain name may
    // not do, yet makes 0x10922499 refuse even its own name. PARTIAL and CLEAR designs are refused
    // on their own device.
    return {
        {"own_name", NameOf(0x10646706) + ";x=1", 0x10646706, true},
        {"unrelated_name", NameOf(0x10646706) + ";x=1", 0x10646707, false},
        {"family_base_to_last_member", NameOf(0x10798400) + ";x=1", 0x10798410, true},
        {"family_base_to_diags", NameOf(0x10798400) + ";x=1", 0x10922499, true},
        {"family_oe1_to_yulk", NameOf(0x10798405) + ";x=1", 0x10922403, true},
        {"plain_late_member_to_base", NameOf(0x10798406) + ";x=1", 0x10798400, false},
        {"late_member_with_tprom", NameOf(0x10798406) + tprom, 0x10798400, true},
        {"yulk_with_tprom_to_base", NameOf(0x10922405) + tprom, 0x10798402, true},
        {"diags_only_to_itself", NameOf(0x10922499) + ";x=1", 0x10922499, true},
        {"diags_to_base", NameOf(0x10922499) + ";x=1", 0x10798400, false},
        {"diags_never_takes_tprom", NameOf(0x10922499) + tprom, 0x10922499, false},
        {"family_name_outside_family", NameOf(0x10798400) + ";x=1", 0x10832400, false},
        {"alias8_to_family", Alias(kAlias8) + ";x=1", 0x10922407, true},
        {"partial_own_name", NameOf(0x10646706) + ";PARTIAL=TRUE", 0x10646706, false},
        {"clear_own_name", NameOf(0x10798400) + ";CLEAR=TRUE", 0x10798400, false},
        {"pair_ev4k", NameOf(0x10478350) + ";x=1", 0x10478300, true},
        {"pair_ev4k_back", NameOf(0x10478300) + ";x=1", 0x10478350, true},
        {"pair_ovra3g", NameOf(0x10322950) + ";x=1", 0x10294700, true},
        {"pair_ovrax", NameOf(0x10958500) + ";x=1", 0x10958501, true},
        {"alias1_capitals", Alias(kAlias1Capitals) + ";x=1", 0x10294700, true},
        {"alias1_lower_only_looks_up", Alias(kAlias1Lower) + ";x=1", 0x10294700, false},
        {"alias1_not_for_pair_partner", Alias(kAlias1Capitals) + ";x=1", 0x10322950, false},
        {"alias2_capitals", Alias(kAlias2Capitals) + ";x=1", 0x10322950, true},
        {"alias3_capitals", Alias(kAlias3Capitals) + ";x=1", 0x10538200, true},
        {"alias4", Alias(kAlias4) + ";x=1", 0x10538200, true},
        {"alias5", Alias(kAlias5) + ";x=1", 0x10565400, true},
        {"alias6_capitals", Alias(kAlias6Capitals) + ";x=1", 0x10668200, true},
        {"alias7", Alias(kAlias7) + ";x=1", 0x10767400, true},
        {"alias7_elsewhere", Alias(kAlias7) + ";x=1", 0x10565400, false},
        {"pelkor44_group", NameOf(0x10832402) + ";x=1", 0x10832400, true},
        {"alias9_to_group", Alias(kAlias9) + ";x=1", 0x10832403, true},
        {"no_design_name_device", NameOf(0x10646706) + ";x=1", 0x10646705, false},
    };
}

class CanFlashDevice : public ::testing::TestWithParam<FlashCase> {};

TEST_P(CanFlashDevice, FollowsTheDeviceRules) {
    Parsed p(GetParam().design);
    // A bitfile without a parsed header refuses devices too, so a broken header would let the
    // refusing rows pass for the wrong reason.
    ASSERT_EQ("", p.error);
    EXPECT_EQ(GetParam().accepted, p.bitfile.CanFlashDevice(QRX4DeviceID(GetParam().device)));
}

INSTANTIATE_TEST_SUITE_P(Flash, CanFlashDevice, ::testing::ValuesIn(FlashCases()),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(CanFlashDeviceUnparsed, NoHeaderMatchesNoDevice) {
    CQRX4Bitfile bitfile;
    // This device has an empty design name, and so does an unparsed bitfile. A plain comparison of
    // the two would call them a match.
    EXPECT_FALSE(bitfile.CanFlashDevice(QRX4DeviceID(0x10646705)));
    EXPECT_FALSE(bitfile.CanFlashDevice(DEVICE_ID_NOTFOUND));
}

TEST(BitfileDeviceID, UserIDWinsOverTheName) {
    // The top byte of the User ID is the design ID and the third byte the bitfile ID: 0x01000300
    // is design 1, bitfile 3, hence 0x10798403. 0x01000600 asks for bitfile 6, which design 1
    // lacks. 0xFFFFFFFF counts as no User ID, so the name decides.
    struct {
        std::string design;
        int64_t device;
    } const cases[] = {
        {NameOf(0x10646706) + ";UserID=0x01000300", 0x10798403},  // the pair, not the name
        {NameOf(0x10646706) + ";UserID=0x01000600", -1},          // an unknown pair does not fall back
        {NameOf(0x10646706) + ";x=1", 0x10646706},
        {NameOf(0x10646706) + ";UserID=0xFFFFFFFF", 0x10646706},
        {Alias(kAlias8) + ";x=1", 0x10798402},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.design);
        Parsed p(c.design);
        ASSERT_EQ("", p.error);
        EXPECT_EQ(QRX4DeviceID(c.device), p.bitfile.GetDeviceID());
    }
}

}  // namespace
