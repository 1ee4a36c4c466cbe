/*
 * Checks the mapping between frame-rate ids and rate/scale pairs in both directions, and the
 * tolerance that decides when two bases match. A base built from an id reports its pair; one built
 * from a pair is looked up by closeness, giving Unknown when no row is near. An id without a row
 * reads as 30000/1001 instead.
 */
#include "vyxbase/vyxtimebase.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeBase, UnknownIdIsNtscRate)
{
    int64_t rate = 0, scale = 0;
    VYXTimeBase(VYXFrameRateId(99)).GetFrameRate(rate, scale);
    EXPECT_EQ(30000, rate);
    EXPECT_EQ(1001, scale);
    VYXTimeBase(VYX_FrameRate_Unknown).GetFrameRate(rate, scale);
    EXPECT_EQ(30000, rate);
    EXPECT_EQ(1001, scale);
}

TEST(TimeBase, IdsGiveTheirRates)
{
    const struct {
        VYXFrameRateId id;
        int64_t rate, scale;
    } kRows[] = {
        {VYX_FrameRate_1498, 15000, 1001}, {VYX_FrameRate_2398, 24000, 1001},
        {VYX_FrameRate_2500, 25000, 1000}, {VYX_FrameRate_5994, 60000, 1001},
        {VYX_FrameRate_10000, 100000, 1000}, {VYX_FrameRate_12000, 120000, 1000},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(int(row.id));
        int64_t rate = 0, scale = 0;
        VYXTimeBase(row.id).GetFrameRate(rate, scale);
        EXPECT_EQ(row.rate, rate);
        EXPECT_EQ(row.scale, scale);
    }
}

// No two rows are close to each other, so every id finds itself and not an earlier row.
TEST(TimeBase, EveryIdFindsItself)
{
    // The upper bound is written out, so an id added after 19 is not covered until it is raised.
    for (int32_t id = 1; id <= 19; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(id, VYXTimeBase(VYXFrameRateId(id)).GetFrameRateId());
    }
}

TEST(TimeBase, CloseRatesFindTheirRow)
{
    // 29970/1000 differs from 30000/1001 by about one part in a million and matches; 29940/1000 is
    // about 0.1% off and does not.
    const struct {
        const char* name;
        int64_t rate, scale;
        VYXFrameRateId want;
    } kCases[] = {
        {"2997_decimal", 29970, 1000, VYX_FrameRate_2997},
        {"scaled_25", 50, 2, VYX_FrameRate_2500},
        {"31_none", 31000, 1000, VYX_FrameRate_Unknown},
        {"2994_none", 29940, 1000, VYX_FrameRate_Unknown},
        {"zero_rate_none", 0, 1000, VYX_FrameRate_Unknown},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, VYXTimeBase(c.rate, c.scale).GetFrameRateId());
    }
}

TEST(TimeBase, ClosenessWindowIsInclusive)
{
    // One frame lasts one second here, so each ratio is simply the other base's scale over its
    // rate.
    const VYXTimeBase base(10000, 10000);
    // duration ratios 1.00005 and 0.99995: inside; 1.0002: outside
    EXPECT_TRUE(VYXTimeBase(20000, 20001).IsCloseTo(base));
    EXPECT_TRUE(VYXTimeBase(20001, 20000).IsCloseTo(base));
    EXPECT_FALSE(VYXTimeBase(10000, 10002).IsCloseTo(base));
    // A zero rate or scale matches nothing, on either side of the comparison.
    EXPECT_FALSE(VYXTimeBase(0, 1).IsCloseTo(base));
    EXPECT_FALSE(base.IsCloseTo(VYXTimeBase(0, 0)));
}

} // namespace
