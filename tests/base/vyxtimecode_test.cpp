/*
 * Checks the conversion between a running frame count and an hours, minutes, seconds and frames
 * address, with and without drop frame, and the decoding of RP188 words into a count. Tests store
 * through SetFrameCount, SetHmsf or SetRP188 and read back through GetString, GetHmsf or
 * GetFrameCount. A bare count carries no rate, so a round trip needs the same time base and
 * drop-frame flag on both sides.
 */
#include "vyxbase/vyxtimecode.h"

#include "vyxbase/vyxtimebase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ReadCase {
    const char* name;
    VYXFrameRateId rate;
    bool dropFrame;
    uint32_t count;
    // A semicolon before the frames marks drop frame, a colon non-drop.
    const char* want;
};

// In drop frame at 29.97, a minute not divisible by ten skips numbers 0 and 1 and so holds 1798
// frames. Ten minutes are 1800 + 9 * 1798 = 17982 frames and an hour is 6 * 17982 = 107892. At
// 59.94 and 60 two frames share a number, so 3601 / 2 = 1800 reads as 00:01:00;02.
const ReadCase kReadCases[] = {
    {"df2997_first_dropping_minute", VYX_FrameRate_2997, true, 1800, "00:01:00;02"},
    {"df2997_last_frame_of_minute_zero", VYX_FrameRate_2997, true, 1799, "00:00:59;29"},
    {"df2997_ten_minutes_do_not_drop", VYX_FrameRate_2997, true, 17982, "00:10:00;00"},
    {"df2997_second_frame_of_dropping_minute", VYX_FrameRate_2997, true, 1801, "00:01:00;03"},
    // 28 frames (;02 to ;29) fill the first second of a dropping minute
    {"df2997_second_one_of_dropping_minute", VYX_FrameRate_2997, true, 1828, "00:01:01;00"},
    {"df2997_wraps_at_24_hours", VYX_FrameRate_2997, true, 24u * 107892u, "00:00:00;00"},
    {"df5994_pairs_halve_the_count", VYX_FrameRate_5994, true, 3600, "00:01:00;02"},
    {"df5994_odd_count_reads_as_its_pair", VYX_FrameRate_5994, true, 3601, "00:01:00;02"},
    {"nd25_one_hour", VYX_FrameRate_2500, false, 90000, "01:00:00:00"},
    {"nd25_wraps_at_24_hours", VYX_FrameRate_2500, false, 25u * 86400u, "00:00:00:00"},
    {"nd25_all_fields", VYX_FrameRate_2500, false, (3723u * 25u) + 4u, "01:02:03:04"},
    {"nd30_last_frame_of_day", VYX_FrameRate_3000, false, 30u * 86400u - 1u, "23:59:59:29"},
    {"nd60_pairs_count_two_per_frame", VYX_FrameRate_6000, false, 61, "00:00:01:00"},
};

class TimeCodeRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TimeCodeRead, GivesExpectedText)
{
    const ReadCase& c = GetParam();
    VYXTimeCode tc;
    tc.SetFrameCount(c.count);
    std::string text;
    tc.GetString(text, VYXTimeBase(c.rate), c.dropFrame);
    EXPECT_EQ(c.want, text);
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Base, TimeCodeRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

struct WriteCase {
    const char* name;
    VYXFrameRateId rate;
    bool dropFrame;
    uint32_t h, m, s, f;
    uint32_t wantCount;
};

// 01:23:45:23 at 25 is 5025 seconds * 25 + 23 = 125648. Writing 25 hours keeps all 25, although
// reading a count wraps at 24 hours.
const WriteCase kWriteCases[] = {
    // frame 0 does not exist at 00:01:00 in drop frame: it is moved to 2
    {"df2997_dropped_frame_moves_to_two", VYX_FrameRate_2997, true, 0, 1, 0, 0, 1800},
    {"df2997_dropped_frame_one_moves_to_two", VYX_FrameRate_2997, true, 0, 1, 0, 1, 1800},
    {"df2997_ten_minutes", VYX_FrameRate_2997, true, 0, 10, 0, 0, 17982},
    {"df2997_ten_minute_frame_zero_stays", VYX_FrameRate_2997, true, 0, 20, 0, 0, 2u * 17982u},
    {"df5994_pairs_double_the_count", VYX_FrameRate_5994, true, 0, 1, 0, 2, 3600},
    {"nd25_rp188_example", VYX_FrameRate_2500, false, 1, 23, 45, 23, 125648},
    {"nd25_hours_not_reduced", VYX_FrameRate_2500, false, 25, 0, 0, 0, 25u * 3600u * 25u},
};

class TimeCodeWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(TimeCodeWrite, StoresExpectedCount)
{
    const WriteCase& c = GetParam();
    VYXTimeCode tc;
    tc.SetHmsf(c.h, c.m, c.s, c.f, VYXTimeBase(c.rate), c.dropFrame);
    EXPECT_EQ(c.wantCount, tc.GetFrameCount());
}

INSTANTIATE_TEST_SUITE_P(Base, TimeCodeWrite, ::testing::ValuesIn(kWriteCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Every frame of two hours reads back to itself: a drop-frame split that is off by one at any
// minute or ten-minute boundary breaks the round trip.
TEST(TimeCode, DropFrameRoundTripsEveryFrame)
{
    const struct {
        VYXFrameRateId rate;
        // With frame pairs an odd count reads as the even one before it, so at 59.94 only even
        // counts can come back unchanged.
        uint32_t step;
    } kRates[] = {{VYX_FrameRate_2997, 1}, {VYX_FrameRate_5994, 2}};
    for (const auto& r : kRates) {
        SCOPED_TRACE(int(r.rate));
        const VYXTimeBase tb(r.rate);
        for (uint32_t n = 0; n < 2u * 107892u * r.step; n += r.step) {
            VYXTimeCode tc;
            tc.SetFrameCount(n);
            uint32_t h = 0, m = 0, s = 0, f = 0;
            tc.GetHmsf(h, m, s, f, tb, true);
            // The limit is 30 at 59.94 too, because the frame number counts pairs.
            ASSERT_LT(f, 30u) << n;
            if (s == 0 && m % 10 != 0) {
                ASSERT_GE(f, 2u) << "dropped frame number at count " << n;
            }
            VYXTimeCode back;
            back.SetHmsf(h, m, s, f, tb, true);
            ASSERT_EQ(n, back.GetFrameCount()) << h << ":" << m << ":" << s << ";" << f;
        }
    }
}

TEST(TimeCode, UnusableRateReadsZero)
{
    // A zero rate, a zero scale, and 0.999 frames a second, which has no whole frame per second to
    // split a count by.
    const VYXTimeBase kBases[] = {VYXTimeBase(0, 1000), VYXTimeBase(1000, 0), VYXTimeBase(999, 1000)};
    for (const VYXTimeBase& tb : kBases) {
        int64_t rate = 0, scale = 0;
        tb.GetFrameRate(rate, scale);
        SCOPED_TRACE(std::to_string(rate) + "/" + std::to_string(scale));
        VYXTimeCode tc;
        tc.SetFrameCount(12345);
        std::string text;
        tc.GetString(text, tb, false);
        EXPECT_EQ("00:00:00:00", text);
        tc.GetString(text, tb, true);
        EXPECT_EQ("00:00:00;00", text);
    }
    VYXTimeCode tc;
    // The count starts nonzero, so the zero below shows that SetHmsf overwrote it.
    tc.SetFrameCount(77);
    tc.SetHmsf(1, 2, 3, 4, VYXTimeBase(0, 1000), false);
    EXPECT_EQ(0u, tc.GetFrameCount());
}

TEST(TimeCode, DropFrameFlagOfRP188)
{
    EXPECT_TRUE(VYXTimeCode::IsDropFrameRP188(0, 0x400, 0));
    // Every bit is set except bit 10 of the middle word, so no other bit may be taken for the
    // flag.
    EXPECT_FALSE(VYXTimeCode::IsDropFrameRP188(0xFFFFFFFF, 0xFFFFFBFF, 0xFFFFFFFF));
}

TEST(TimeCode, SetRP188ReadsTheTimeAddress)
{
    const VYXTimeBase tb(VYX_FrameRate_2500);
    VYXTimeCode tc;
    // Each byte holds one decimal digit in its low bits, units before tens: the low word gives
    // frames 3 and 2, then seconds 5 and 4; the high word gives minutes 3 and 2, then hours 1 and
    // 0.
    tc.SetRP188(0, 0x04050203, 0x00010203, tb);
    EXPECT_EQ(125648u, tc.GetFrameCount());
    std::string text;
    tc.GetString(text, tb, false);
    EXPECT_EQ("01:23:45:23", text);

    // The drop-frame bit of the low word counts drop frame at 29.97.
    VYXTimeCode df;
    // The address is one minute, frame 0, a dropped number, so it moves to frame 2, which is count
    // 1800.
    df.SetRP188(0, 0x00000400, 0x00000001, VYXTimeBase(VYX_FrameRate_2997));
    EXPECT_EQ(1800u, df.GetFrameCount());
}

// Without frame pairs the pair bit is the low bit of the frame: bit 27 of the high word at 50,
// bit 27 of the low word at 60 and 59.94; other rates ignore both.
TEST(TimeCode, SetRP188FramePairBit)
{
    // The digits in 0x102 are frame 12, so the doubled rates give 12 * 2 = 24 plus the pair bit,
    // and 25 gives plain 12.
    const struct {
        const char* name;
        VYXFrameRateId rate;
        uint32_t low, high;
        uint32_t wantCount;
    } kCases[] = {
        {"50_high_bit", VYX_FrameRate_5000, 0x00000102, 0x08000000, 25},
        {"50_low_bit_ignored", VYX_FrameRate_5000, 0x08000102, 0, 24},
        {"60_low_bit", VYX_FrameRate_6000, 0x08000102, 0, 25},
        {"5994_low_bit", VYX_FrameRate_5994, 0x08000102, 0x08000000, 25},
        {"25_no_pairs", VYX_FrameRate_2500, 0x08000102, 0x08000000, 12},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        VYXTimeCode tc;
        // This has to come before SetRP188, which settles the count: GetFrameCount is given no
        // rate to apply later.
        tc.SetFramePair(false);
        tc.SetRP188(0, c.low, c.high, VYXTimeBase(c.rate));
        EXPECT_EQ(c.wantCount, tc.GetFrameCount());
    }

    // With frame pairs (the default) 50 frames count the time-code frame twice.
    VYXTimeCode paired;
    // The pair bit for 50 is set here but adds nothing: 12 * 2 = 24.
    paired.SetRP188(0, 0x00000102, 0x08000000, VYXTimeBase(VYX_FrameRate_5000));
    EXPECT_EQ(24u, paired.GetFrameCount());
}

} // namespace
