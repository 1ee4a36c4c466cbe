/*
 * Drives the per-slot stat timers of VYXDebug and then reads the result straight from the debug
 * block through the viewer. The viewer plays the outside party: it sets enable bits, the slot
 * count and the minimum, while StatTimerStart and StatTimerStop write the stamp, count, maximum
 * and history into the same memory. A slot must be enabled before either call succeeds, and a stop
 * turns the time since the slot's stamp into one sample. The timer calls share process-wide state,
 * so TearDown closes it and no attachment carries over into the next test.
 */
#include "vyxbase/vyxdebug.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/base/debugviewer.h"
#include "vyxbase/system/vyxtime.h"

namespace {

using namespace debugview;

class StatTimer : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test touches a block that
    // could not be set up.
    void SetUp() override { ASSERT_TRUE(viewer.ok()); }
    void TearDown() override { VYXDebug::Close(false); }

    // The offset counts bytes within the slot and must be a multiple of 4 to keep the atomic load
    // aligned.
    uint32_t field32(uint32_t slot, size_t offset) const
    {
        return __atomic_load_n(reinterpret_cast<uint32_t*>(viewer.stat(slot) + offset), __ATOMIC_SEQ_CST);
    }
    uint64_t stamp(uint32_t slot) const
    {
        return __atomic_load_n(reinterpret_cast<uint64_t*>(viewer.stat(slot) + kStatStamp), __ATOMIC_SEQ_CST);
    }
    // There is no bounds check: the ring has 11 entries, so entry must stay within 0 to 10.
    uint32_t history(uint32_t slot, uint32_t entry) const { return field32(slot, kStatHistory + 4 * entry); }

    Viewer viewer;
};

TEST_F(StatTimer, ChecksInOrder)
{
    viewer.enableStat(5);
    // 256 is the first index past the last slot, 255. The answer is RANGE and not FAIL, so the
    // caller can tell a bad index from a disabled slot.
    EXPECT_EQ(VYX_STATUS_RANGE, VYXDebug::StatTimerStart(256));
    EXPECT_EQ(VYX_STATUS_RANGE, VYXDebug::StatTimerStop(256));
    EXPECT_EQ(VYX_STATUS_FAIL, VYXDebug::StatTimerStart(6));  // enable bit clear
    EXPECT_EQ(VYX_STATUS_FAIL, VYXDebug::StatTimerStop(6));
    // A refused start must leave no stamp, or a later stop would measure from it.
    EXPECT_EQ(0u, stamp(6));
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXDebug::StatTimerStart(5));
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXDebug::StatTimerStop(5));
    ASSERT_EQ(VYX_STATUS_SUCCESS, VYXDebug::Close(false));
    EXPECT_EQ(VYX_STATUS_INITIALIZE, VYXDebug::StatTimerStart(5));  // detached
    EXPECT_EQ(VYX_STATUS_INITIALIZE, VYXDebug::StatTimerStop(300));  // before the range check
}

TEST_F(StatTimer, SlotCountComesFromTheHeader)
{
    // With a count of 8 the valid slots are 0 to 7, so slot 9 is out of range although its enable
    // bit is set.
    viewer.setU32(kStatSlotCount, 8);
    viewer.enableStat(9);
    EXPECT_EQ(VYX_STATUS_RANGE, VYXDebug::StatTimerStart(9));
    viewer.setU32(kStatSlotCount, 256);
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXDebug::StatTimerStart(9));
}

TEST_F(StatTimer, EnableMaskBitsMapToSlots)
{
    // Slot 70 is bit 6 of mask word 1.
    uint64_t* words = reinterpret_cast<uint64_t*>(viewer.block() + kStatMask);
    // 70 = 1 * 64 + 6. The store replaces the whole word, so no other slot from 64 to 127 stays
    // enabled.
    __atomic_store_n(&words[1], uint64_t(1) << 6, __ATOMIC_SEQ_CST);
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXDebug::StatTimerStart(70));
    // Slots 6 and 134 use the same bit 6 in words 0 and 2, and 71 is the next bit of word 1.
    // Together they catch a mix-up of word or bit.
    EXPECT_EQ(VYX_STATUS_FAIL, VYXDebug::StatTimerStart(6));
    EXPECT_EQ(VYX_STATUS_FAIL, VYXDebug::StatTimerStart(134));
    EXPECT_EQ(VYX_STATUS_FAIL, VYXDebug::StatTimerStart(71));
    // 255 = 3 * 64 + 63, the last bit of the last word.
    __atomic_store_n(&words[3], uint64_t(1) << 63, __ATOMIC_SEQ_CST);
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXDebug::StatTimerStart(255));
}

TEST_F(StatTimer, StopWithoutStartAddsNothing)
{
    viewer.enableStat(3);
    // A stamp of 0 means the timer was not started. The stop still succeeds, but it adds no sample
    // and leaves the stamp at 0.
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXDebug::StatTimerStop(3));
    EXPECT_EQ(0u, field32(3, kStatCount));
    EXPECT_EQ(0u, field32(3, kStatMax));
    EXPECT_EQ(0u, stamp(3));
}

TEST_F(StatTimer, SampleFillsTheSlot)
{
    viewer.enableStat(3);
    const uint64_t before = VYXTime::GetSystemMicroseconds();
    ASSERT_EQ(VYX_STATUS_SUCCESS, VYXDebug::StatTimerStart(3));
    // Read before the stop, which puts a new stamp in its place.
    EXPECT_GE(stamp(3), before);
    VYXTime::Sleep(5);
    ASSERT_EQ(VYX_STATUS_SUCCESS, VYXDebug::StatTimerStop(3));
    const uint64_t after = VYXTime::GetSystemMicroseconds();
    EXPECT_EQ(1u, field32(3, kStatCount));
    EXPECT_GE(history(3, 0), 5000u);
    EXPECT_LE(history(3, 0), after - before);
    EXPECT_EQ(history(3, 0), field32(3, kStatMax));
    // A zeroed minimum stays 0 until a viewer resets it.
    EXPECT_EQ(0u, field32(3, kStatMin));
    EXPECT_EQ(0u, field32(3, 12));  // alignment word untouched
    EXPECT_EQ(0u, field32(3, 68));  // padding untouched
    EXPECT_EQ(0u, field32(4, kStatCount)) << "the neighbour slot is untouched";
}

TEST_F(StatTimer, MinimumFollowsSmallerSamplesOnceAViewerResetIt)
{
    viewer.enableStat(2);
    // With all bits set, the first real sample is smaller and must replace it.
    __atomic_store_n(reinterpret_cast<uint32_t*>(viewer.stat(2) + kStatMin), 0xFFFFFFFFu, __ATOMIC_SEQ_CST);
    VYXDebug::StatTimerStart(2);
    VYXTime::Sleep(3);
    VYXDebug::StatTimerStop(2);
    EXPECT_EQ(history(2, 0), field32(2, kStatMin));
    EXPECT_EQ(history(2, 0), field32(2, kStatMax));
}

TEST_F(StatTimer, HistoryIsARingOfEleven)
{
    viewer.enableStat(7);
    // Each sample is read back right after its stop, before the ring can
    // overwrite it, so no check depends on how long a sleep really took (a
    // loaded machine or a sanitizer can make any sample the largest).
    uint32_t samples[13] = {};
    // Sample n goes to entry (n - 1) % 11: the 11th to entry 10, the 12th back to entry 0.
    for (uint32_t n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(VYX_STATUS_SUCCESS, VYXDebug::StatTimerStart(7));
        VYXTime::Sleep(2);
        ASSERT_EQ(VYX_STATUS_SUCCESS, VYXDebug::StatTimerStop(7));
        ASSERT_EQ(n, field32(7, kStatCount));
        samples[n] = history(7, (n - 1) % 11);
        EXPECT_GE(samples[n], 2000u);
        if (n == 11) {
            EXPECT_EQ(samples[1], history(7, 0)) << "entry 0 holds the first sample until the twelfth";
        }
    }
    EXPECT_EQ(samples[12], history(7, 0)) << "the twelfth sample overwrites entry 0";
    uint32_t largest = 0;
    // Starts at 2 because entry 0 no longer holds the first sample.
    for (uint32_t n = 2; n <= 11; ++n)
        EXPECT_EQ(samples[n], history(7, n - 1)) << "entry " << n - 1;
    for (uint32_t n = 1; n <= 12; ++n)
        largest = std::max(largest, samples[n]);
    // The maximum covers every sample, the overwritten first one too.
    EXPECT_EQ(largest, field32(7, kStatMax));
}

TEST_F(StatTimer, SecondStopMeasuresFromThePreviousStop)
{
    // Bounds come from the slot's own stamps and this test's clock, not from
    // sleep lengths, which a loaded machine stretches at will.
    viewer.enableStat(9);
    VYXDebug::StatTimerStart(9);
    const uint64_t started = stamp(9);
    VYXTime::Sleep(40);
    VYXDebug::StatTimerStop(9);
    const uint64_t restarted = stamp(9);
    EXPECT_GE(restarted, started + history(9, 0)) << "the stop restarts the stamp";
    VYXTime::Sleep(5);
    VYXDebug::StatTimerStop(9);
    const uint64_t after = VYXTime::GetSystemMicroseconds();
    EXPECT_EQ(2u, field32(9, kStatCount));
    EXPECT_GE(history(9, 0), 40000u);
    EXPECT_GE(history(9, 1), 5000u);
    // A second sample measured from the start would cover both sleeps, at least 45000
    // microseconds, and normally exceed this bound.
    EXPECT_LE(history(9, 1), after - restarted) << "measured from the stop, not from the start";
}

}  // namespace
