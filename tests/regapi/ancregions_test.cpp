/*
 * Checks where the card places the ancillary regions at the end of an 8 MB frame. Four registers
 * hold distances back from the frame's end; a region starts at its distance and runs to the next
 * smaller one, or to the end of the frame. The tests set the distances with SetAll, query through
 * Get or the card directly, and compare offsets, sizes and any warning that reached the debug
 * viewer.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/base/debugviewer.h"
#include "tests/regapi/ancfixture.h"
#include "vyxbase/vyxdebug.h"

namespace {

const uint32_t kFrame = 8 * 0x100000;

// Regions of an 8 MB frame, with the card's lines under the ancillary unit.
class AncRegions : public AncTest {
protected:
    void TearDown() override {
        VYXDebug::Close(false);
        AncTest::TearDown();
    }
    // The region calls take no frame size, so the 8 MB code has to be in channel 1's control
    // register first. The viewer needs a client and the unit switched on before the card's lines
    // can be checked.
    void OpenRegions(uint32_t deviceId, const std::string& extraFields = std::string()) {
        OpenModel(deviceId, extraFields);
        ASSERT_TRUE(card->SetFrameBufferSizeBits(0, kCode8MB));
        ASSERT_TRUE(viewer.ok());
        viewer.addClient();
        viewer.setUnit(VYX_DebugUnit_AncGeneric, 1);
    }
    // The monitor offsets are poked straight into the simulated registers. The line mark is taken
    // last, so that messages from the setup are not counted as the test's own.
    void SetAll(uint32_t f1, uint32_t f2, uint32_t mon1, uint32_t mon2) {
        SimPoke(kVRegMonField1Offset, mon1);
        SimPoke(kVRegMonField2Offset, mon2);
        SetOffsets(f1, f2);
        lineMark = viewer.u64(debugview::kMessageCounter);
    }
    struct Region {
        bool ok;
        uint32_t offset, size;
    };
    // Both values start at 7, so a refusal that leaves them alone can be told from one that clears
    // them.
    Region Get(QRX4AncRegion region) {
        Region r{false, 7, 7};
        r.ok = card->GetAncRegionOffsetAndSize(r.offset, r.size, region);
        return r;
    }
    std::vector<std::string> Lines() const { return viewer.unitLines(lineMark, VYX_DebugUnit_AncGeneric); }

    debugview::Viewer viewer;
    uint64_t lineMark = 0;
};

// Drivers before 15.3 have no monitor offsets; an unreadable version (all
// four 0) is taken as a current driver.
struct VersionCase {
    const char* name;
    const char* version;
    bool monitors;
};
// The upper half of the version word is major * 64 + minor in these rows: 15.2 gives 962, which is
// 0x03C2, and 15.3 gives 0x03C3.
const VersionCase kVersions[] = {
    {"v15_2_hides", "0x03C20000", false},
    {"v14_9_hides", "0x03890000", false},
    {"v15_3_shows", "0x03C30000", true},
    {"v16_0_shows", "0x04000000", true},
    {"v0_0_0_0_shows", "0x00000000", true},
};
class AncRegionsVersion : public AncRegions, public ::testing::WithParamInterface<VersionCase> {};
TEST_P(AncRegionsVersion, HidesOrShowsTheMonitorRegions) {
    const VersionCase& c = GetParam();
    OpenRegions(kEvIP, std::string("\"driverVersion\": \"") + c.version + "\"");
    SetAll(0x4000, 0x2000, 0x8000, 0x6000);
    uint32_t d = 7;
    EXPECT_EQ(c.monitors, card->GetAncRegionOffsetFromBottom(d, QRX4_AncRgn_MonField1));
    EXPECT_EQ(c.monitors ? 0x8000u : 0u, d);
    EXPECT_EQ(c.monitors, card->GetAncRegionOffsetFromBottom(d, QRX4_AncRgn_MonField2));
    EXPECT_TRUE(card->GetAncRegionOffsetFromBottom(d, QRX4_AncRgn_Field2));
    EXPECT_EQ(0x2000u, d);
    ASSERT_TRUE(card->GetAncRegionOffsetFromBottom(d, QRX4_AncRgn_All));
    // The whole reaches back to the largest visible offset, so hiding the monitors shrinks it from
    // 0x8000 to 0x4000.
    EXPECT_EQ(c.monitors ? 0x8000u : 0x4000u, d);
    const Region all = Get(QRX4_AncRgn_All);
    EXPECT_TRUE(all.ok);
    EXPECT_EQ(c.monitors ? 0x8000u : 0x4000u, all.size);
    EXPECT_EQ(kFrame - all.size, all.offset);
}
INSTANTIATE_TEST_SUITE_P(AncRegions, AncRegionsVersion, ::testing::ValuesIn(kVersions),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(AncRegions, FieldRegionsWithoutMonitors) {
    OpenRegions(kEvIP);
    SetAll(0x4000, 0x2000, 0, 0);
    // Field 1 ends where field 2 begins, so its size is 0x4000 - 0x2000. A monitor offset of 0
    // means there is no such region: it is refused with both values cleared and without a warning.
    const Region f1 = Get(QRX4_AncRgn_Field1), f2 = Get(QRX4_AncRgn_Field2), all = Get(QRX4_AncRgn_All);
    EXPECT_TRUE(f1.ok);
    EXPECT_EQ(kFrame - 0x4000, f1.offset);
    EXPECT_EQ(0x2000u, f1.size);
    EXPECT_TRUE(f2.ok);
    EXPECT_EQ(kFrame - 0x2000, f2.offset);
    EXPECT_EQ(0x2000u, f2.size);
    EXPECT_TRUE(all.ok);
    EXPECT_EQ(kFrame - 0x4000, all.offset);
    EXPECT_EQ(0x4000u, all.size);
    const Region mon = Get(QRX4_AncRgn_MonField1);
    EXPECT_FALSE(mon.ok);
    EXPECT_EQ(0u, mon.offset + mon.size);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(AncRegions, MonitorRegionsSitBelowTheFieldRegions) {
    OpenRegions(kEvIP);
    SetAll(0x4000, 0x2000, 0x9000, 0x6000);
    // Back from the end of the frame the order is field 2, field 1, monitor field 2, monitor field
    // 1. Sizes are the gaps: 0x9000 - 0x6000 = 0x3000 and 0x6000 - 0x4000 = 0x2000.
    const Region m1 = Get(QRX4_AncRgn_MonField1), m2 = Get(QRX4_AncRgn_MonField2);
    EXPECT_TRUE(m1.ok);
    EXPECT_EQ(kFrame - 0x9000, m1.offset);
    EXPECT_EQ(0x3000u, m1.size);
    EXPECT_TRUE(m2.ok);
    EXPECT_EQ(kFrame - 0x6000, m2.offset);
    EXPECT_EQ(0x2000u, m2.size);
    EXPECT_EQ(0x9000u, Get(QRX4_AncRgn_All).size);
}

TEST_F(AncRegions, OnlyTheTwoRegionModelsCountMonitorsInTheWhole) {
    OpenRegions(kNonIPModel);
    SetAll(0x4000, 0x2000, 0x8000, 0x6000);
    uint32_t d = 0;
    ASSERT_TRUE(card->GetAncRegionOffsetFromBottom(d, QRX4_AncRgn_All));
    EXPECT_EQ(0x4000u, d);
}

TEST_F(AncRegions, SharedOffsetBelongsToTheLowerRegionWithAWarning) {
    OpenRegions(kEvIP);
    // Monitor field 1 gets field 1's distance. Field 1 keeps its 0x2000 bytes down to field 2, and
    // the monitor region, left with no room of its own, is refused.
    SetAll(0x4000, 0x2000, 0x4000, 0);
    const Region f1 = Get(QRX4_AncRgn_Field1);
    EXPECT_TRUE(f1.ok);
    EXPECT_EQ(0x2000u, f1.size);
    char prefix[64];
    // The line carries the card's address, which differs between runs, so the expected text is
    // built here.
    std::snprintf(prefix, sizeof prefix, "4 0x%016" PRIXPTR "::", reinterpret_cast<uintptr_t>(card.get()));
    const std::string warning = std::string(prefix) +
                                "CQRX4Card::GetAncRegionOffsetAndSize: QRX4_AncRgn_MonField1 and QRX4_AncRgn_Field1 "
                                "using same offset 0x00004000";
    EXPECT_EQ(std::vector<std::string>{warning}, Lines());
    const Region mon = Get(QRX4_AncRgn_MonField1);
    EXPECT_FALSE(mon.ok);
}

TEST_F(AncRegions, OffsetPastTheStartOfTheFrameIsRefused) {
    // The whole span used to come back as a wrapped offset near 4 GB.
    OpenRegions(kEvIP);
    // 0x800000 - 0x801000 would wrap to 0xFFFFF000 in 32 bits. Field 2's own distance still fits,
    // so it stays available.
    SetAll(kFrame + 0x1000, 0x2000, 0, 0);
    EXPECT_FALSE(Get(QRX4_AncRgn_Field1).ok);
    EXPECT_FALSE(Get(QRX4_AncRgn_All).ok);
    EXPECT_TRUE(Get(QRX4_AncRgn_Field2).ok);
}

TEST_F(AncRegions, RefusedWithoutFeatureForOtherRegionsOrWithoutASizeCode) {
    OpenRegions(kEvIP);
    SetAll(0x4000, 0x2000, 0, 0);
    EXPECT_FALSE(Get(QRX4AncRegion(4)).ok);
    uint32_t d = 7;
    EXPECT_FALSE(card->GetAncRegionOffsetFromBottom(d, QRX4AncRegion(4)));
    EXPECT_EQ(0u, d);
    Fail(RegFile::kRead, 1, 0, 1);  // channel 1's control: the frame-size code
    EXPECT_FALSE(Get(QRX4_AncRgn_Field1).ok);
    // This comes last because without the feature the earlier refusals would pass for the wrong
    // reason. The empty log shows that the feature is checked before any register is read.
    card->boolFeatures[20] = false;
    Mark();
    const Region r = Get(QRX4_AncRgn_All);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(0u, r.offset + r.size);
    EXPECT_FALSE(card->GetAncRegionOffsetFromBottom(d, QRX4_AncRgn_Field1));
    EXPECT_TRUE(Log().empty());
}

}  // namespace
