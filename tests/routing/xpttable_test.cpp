// The register expert's crosspoint-select and route-ROM rows.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

namespace {

// Pins the register expert's routing tables to numbers written out by hand: which register and
// byte lane select each input, which registers form the routing class, and how the route ROM
// registers are named and classed. The lane lookup is tried in both directions, from input to lane
// and back, since connecting uses one and reading registers as text needs the other. Other routing
// tests build their expectations from these tables, so a wrong row has to show up here.
struct LaneCase {
    const char* name;
    int32_t input;
    bool bound;
    uint32_t reg;
    uint32_t lane;
};
// Lane n covers bits 8 * n to 8 * n + 7, so SDI out 1 in lane 1 of 138 sits in bits 8 to 15.
// Inputs without a lane must set both results to all ones.
const LaneCase kLaneCases[] = {
    {"hdmi_out", 101, true, 141, 2},
    {"lut1_bits_0_to_7", 33, true, 136, 0},
    {"fb1", 1, true, 137, 0},
    {"sdi_out1", 45, true, 138, 1},
    {"multilink1_ds2", 42, true, 174, 1},
    {"sdi_out5_ds2", 54, true, 264, 2},
    {"csc6_key", 28, true, 402, 3},
    {"fb8_ds2", 16, true, 509, 3},
    {"multilink2_has_none", 43, false, 0xFFFFFFFF, 0xFFFFFFFF},
    {"csc1_key_from_input2_has_none", 130, false, 0xFFFFFFFF, 0xFFFFFFFF},
    {"stereo_left_has_none", 120, false, 0xFFFFFFFF, 0xFFFFFFFF},
};
class SelectLane : public ::testing::TestWithParam<LaneCase> {};
TEST_P(SelectLane, InputMapsToItsRegisterAndLaneAndBack) {
    // No row expects 7, so a lookup that leaves its results untouched fails.
    uint32_t reg = 7, lane = 7;
    const auto input = static_cast<QRX4InputCrosspointID>(GetParam().input);
    EXPECT_EQ(GetParam().bound, RegisterExpert::GetCrosspointSelectGroupRegisterInfo(input, reg, lane));
    EXPECT_EQ(GetParam().reg, reg);
    EXPECT_EQ(GetParam().lane, lane);
    if (GetParam().bound) {
        EXPECT_EQ(input, RegisterExpert::InputCrosspointForLane(reg, lane));
    }
}
INSTANTIATE_TEST_SUITE_P(XptTable, SelectLane, ::testing::ValuesIn(kLaneCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Unused bytes inside a select register, such as lanes 1 and 3 of 163, must give the invalid ID
// and not a neighbouring input.
TEST(XptTable, LanesWithoutAnInputNameNone) {
    for (auto lane : {std::make_pair(163u, 1u), std::make_pair(163u, 3u), std::make_pair(264u, 0u),
                      std::make_pair(174u, 2u), std::make_pair(174u, 3u), std::make_pair(439u, 0u)})
        EXPECT_EQ(QRX4_INPUT_CROSSPOINT_INVALID, RegisterExpert::InputCrosspointForLane(lane.first, lane.second))
            << lane.first << "/" << lane.second;
}

TEST(XptTable, EveryInputButTheEightWithoutALaneHasItsOwnLane) {
    const std::set<int32_t> unbound = {43, 44, 119, 120, 121, 122, 126, 130};
    std::set<std::pair<uint32_t, uint32_t>> lanes;
    for (int32_t x = 1; x <= 132; ++x) {
        uint32_t reg = 0, lane = 0;
        const bool bound = RegisterExpert::GetCrosspointSelectGroupRegisterInfo(QRX4InputCrosspointID(x), reg, lane);
        EXPECT_EQ(!unbound.count(x), bound) << "input " << x;
        if (!bound)
            continue;
        EXPECT_LE(lane, 3u) << "input " << x;
        // If two inputs shared a lane, connecting one would reroute the other.
        EXPECT_TRUE(lanes.insert({reg, lane}).second) << "input " << x << " shares " << reg << "/" << lane;
        EXPECT_EQ(x, RegisterExpert::InputCrosspointForLane(reg, lane)) << "input " << x;
    }
    // 132 inputs less the 8 without a lane.
    EXPECT_EQ(124u, lanes.size());
}

TEST(XptTable, RoutingClassIsExactlyTheSelectRegisters) {
    // The clearing tests take their expected registers from this class, so a missing or extra
    // register has to be caught by this list.
    const std::set<uint32_t> want = {136, 137, 138, 139, 140, 141, 163, 164, 174, 191, 193, 250,
                                     251, 263, 264, 301, 302, 303, 352, 356, 357, 400, 401, 402,
                                     403, 404, 405, 406, 407, 408, 409, 506, 507, 508, 509};
    EXPECT_EQ(want, RegisterExpert::RegistersInClass(kRegClass_Routing));
    EXPECT_EQ("kRegXptSelectGroup1", RegisterExpert::RegisterDisplayName(136));
    // Group numbers do not follow register order: 174 is group 36 although higher registers exist.
    EXPECT_EQ("kRegXptSelectGroup36", RegisterExpert::RegisterDisplayName(174));
}

TEST(XptTable, RouteROMRegistersAreNamedReadOnlyAndOfTheirClass) {
    // Input n has four registers from 3072 + 4 * (n - 1), so 3248 belongs to input 45. 3599 is the
    // last one of input 132; from 3600 on the name is just the register number in hex, 0E10.
    const struct {
        uint32_t reg;
        const char* name;
    } kNames[] = {
        {3072, "kRegXptValidFrameBuffer1Input0"},    {3075, "kRegXptValidFrameBuffer1Input3"},
        {3076, "kRegXptValidFrameBuffer1DS2Input0"}, {3248, "kRegXptValidSDIOut1Input0"},
        {3599, "kRegXptValidFrameSync1Input3"},      {3600, "kRegXptValue0E10"},
        {4095, "kRegXptValue0FFF"},
    };
    for (const auto& c : kNames) {
        EXPECT_EQ(c.name, RegisterExpert::RegisterDisplayName(c.reg)) << c.reg;
        EXPECT_TRUE(RegisterExpert::IsRegisterInClass(c.reg, kRegClass_ReadOnly)) << c.reg;
    }
    const std::set<uint32_t> rom = RegisterExpert::RegistersInClass(kRegClass_XptROM);
    // 1024 registers between 3072 and 4095 leave no gap: 256 inputs with four each.
    EXPECT_EQ(1024u, rom.size());
    EXPECT_EQ(3072u, *rom.begin());
    EXPECT_EQ(4095u, *rom.rbegin());
    EXPECT_FALSE(RegisterExpert::IsRegisterInClass(3071, kRegClass_XptROM));
}

}  // namespace
