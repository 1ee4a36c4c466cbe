/*
 * Holds a frame rate as an exact rate and scale pair and maps it to and from the ids of a fixed
 * table. Building from an id looks for the equal id, while the way back compares frame durations
 * with a tolerance, so a pair written in other terms, such as 30 / 1, still finds its row. Two
 * time bases are compared by the same test.
 */
#include "vyxbase/vyxtimebase.h"

#include "vyxbase/system/vyxtime.h"

namespace {

struct FrameRateRow {
    VYXFrameRateId id;
    int64_t rate;
    int64_t scale;
};

// Searched in this order: the first close row names a time base.
const FrameRateRow kFrameRates[] = {
    {VYX_FrameRate_1498, 15000, 1001},  {VYX_FrameRate_1500, 15000, 1000},
    {VYX_FrameRate_1798, 18000, 1001},  {VYX_FrameRate_1800, 18000, 1000},
    {VYX_FrameRate_1898, 19000, 1001},  {VYX_FrameRate_1900, 19000, 1000},
    {VYX_FrameRate_2398, 24000, 1001},  {VYX_FrameRate_2400, 24000, 1000},
    {VYX_FrameRate_2500, 25000, 1000},  {VYX_FrameRate_2997, 30000, 1001},
    {VYX_FrameRate_3000, 30000, 1000},  {VYX_FrameRate_4795, 48000, 1001},
    {VYX_FrameRate_4800, 48000, 1000},  {VYX_FrameRate_5000, 50000, 1000},
    {VYX_FrameRate_5994, 60000, 1001},  {VYX_FrameRate_6000, 60000, 1000},
    {VYX_FrameRate_10000, 100000, 1000}, {VYX_FrameRate_11988, 120000, 1001},
    {VYX_FrameRate_12000, 120000, 1000},
};

bool closeRates(int64_t rate1, int64_t scale1, int64_t rate2, int64_t scale2)
{
    // A zero rate has no frame duration; IEEE would give inf or NaN, never close.
    if (rate1 == 0 || rate2 == 0)
        return false;
    // 30000/1001 against 30000/1000 gives 1.001 and fails, so 29.97 and 30 stay apart. A zero
    // scale gives 0, inf or NaN and fails too.
    const double ratio = (double(scale1) / double(rate1)) / (double(scale2) / double(rate2));
    return ratio >= 0.9999 && ratio <= 1.0001;
}

} // namespace

VYXTimeBase::VYXTimeBase(VYXFrameRateId id)
    : mRate(30000), mScale(1001), mAudioSampleRate(48000),
      mCounterFrequency(VYXTime::GetSystemFrequency())
{
    // Without a match the initial pair stands, so VYX_FrameRate_Unknown builds a base that later
    // reports VYX_FrameRate_2997.
    for (const FrameRateRow& row : kFrameRates) {
        if (row.id == id) {
            mRate = row.rate;
            mScale = row.scale;
            break;
        }
    }
}

VYXTimeBase::VYXTimeBase(int64_t rate, int64_t scale)
    : mRate(rate), mScale(scale), mAudioSampleRate(48000),
      mCounterFrequency(VYXTime::GetSystemFrequency())
{
}

VYXTimeBase::~VYXTimeBase() = default;

void VYXTimeBase::GetFrameRate(int64_t& rate, int64_t& scale) const
{
    rate = mRate;
    scale = mScale;
}

VYXFrameRateId VYXTimeBase::GetFrameRateId() const
{
    for (const FrameRateRow& row : kFrameRates) {
        // Neighbouring rows differ by at least 0.1 percent, ten times the tolerance, so one base
        // cannot be close to two rows.
        if (closeRates(mRate, mScale, row.rate, row.scale))
            return row.id;
    }
    return VYX_FrameRate_Unknown;
}

bool VYXTimeBase::IsCloseTo(const VYXTimeBase& other) const
{
    return closeRates(mRate, mScale, other.mRate, other.mScale);
}
