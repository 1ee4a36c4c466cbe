/*
 * Converts between a running frame count and hours, minutes, seconds and frames. The rate and the
 * drop-frame choice come with each call and are not stored, so a count reads back correctly only
 * with those it was set with. RP188 words are decoded into the four fields and then take the same
 * path as fields set directly. Drop frame skips numbers, not frames. With frame pairs in force the
 * count is halved on the way out and doubled on the way in.
 */
#include "vyxbase/vyxtimecode.h"

#include "vyxbase/vyxtimebase.h"

#include <cstdio>

namespace {

// Whole frame rate (30 at 29.97) and frames dropped per minute (2 at 29.97). Only these two
// come from floating point; the drop-frame counting itself stays in integers.
void wholeRate(int64_t rate, int64_t scale, uint32_t& fullFps, uint32_t& dropped)
{
    const double fps = double(rate) / double(scale);
    // At 60000/1001 this gives 60, and 59.94 * 0.066666 = 3.996 gives 4 dropped.
    fullFps = uint32_t(fps + 0.5);
    dropped = uint32_t(fps * 0.066666 + 0.5);
}

// Relies on the ids rising with the rate; an unknown rate has id 0 and is never paired.
bool pairsFrames(const VYXTimeBase& timeBase, bool framePair)
{
    return framePair && timeBase.GetFrameRateId() >= VYX_FrameRate_4795;
}

} // namespace

VYXTimeCode::VYXTimeCode() : mFrameCount(0), mFramePair(true)
{
}

VYXTimeCode::~VYXTimeCode() = default;

void VYXTimeCode::GetHmsf(uint32_t& hours, uint32_t& minutes, uint32_t& seconds,
                          uint32_t& frames, const VYXTimeBase& timeBase, bool dropFrame) const
{
    int64_t rate = 0;
    int64_t scale = 0;
    timeBase.GetFrameRate(rate, scale);
    uint32_t n = mFrameCount;
    if (pairsFrames(timeBase, mFramePair)) {
        // Rate and count are halved together: 1801 frames at 60000/1001 are read as 900 at
        // 30000/1001.
        rate /= 2;
        n /= 2;
    }
    hours = minutes = seconds = frames = 0;
    // A rate below one frame per second could round F to 0 and divide by zero below.
    if (rate == 0 || scale == 0 || rate < scale)
        return;

    uint32_t F = 0;
    uint32_t D = 0;
    wholeRate(rate, scale, F, D);

    if (!dropFrame) {
        uint32_t r = n % (F * 86400u);
        hours = r / (F * 3600u);
        r %= F * 3600u;
        minutes = r / (F * 60u);
        r %= F * 60u;
        seconds = r / F;
        frames = r % F;
        return;
    }

    // At 29.97, M is 1798, T is 17982 and H is 107892.
    const uint32_t M = F * 60u - D;       // frames in a minute that drops
    const uint32_t T = F * 60u + 9u * M;  // frames in ten minutes
    const uint32_t H = 6u * T;            // frames in an hour
    uint32_t r = n % (24u * H);
    hours = r / H;
    r %= H;
    minutes = 10u * (r / T);
    r %= T;
    // Frame 1800 at 29.97 leaves r = 0 in minute 1, which becomes 00:01:00;02 below.
    if (r >= F * 60u) {
        // past the first, undropped minute of the ten
        r -= F * 60u;
        minutes += 1u + r / M;
        r %= M;
    }
    if (minutes % 10u == 0) {
        seconds = r / F;
        frames = r % F;
    } else if (r >= F - D) {
        // The first second is short by D frames: at 29.97, r = 28 is second 1, frame 0.
        r -= F - D;
        seconds = r / F + 1u;
        frames = r % F;
    } else {
        // the first second of a dropping minute starts at frame D
        seconds = 0;
        frames = r + D;
    }
}

void VYXTimeCode::GetString(std::string& text, const VYXTimeBase& timeBase, bool dropFrame) const
{
    uint32_t h = 0, m = 0, s = 0, f = 0;
    GetHmsf(h, m, s, f, timeBase, dropFrame);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u%c%02u", h, m, s, dropFrame ? ';' : ':', f);
    text = buf;
}

void VYXTimeCode::SetHmsf(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t frames,
                          const VYXTimeBase& timeBase, bool dropFrame)
{
    int64_t rate = 0;
    int64_t scale = 0;
    timeBase.GetFrameRate(rate, scale);
    const bool pairs = pairsFrames(timeBase, mFramePair);
    if (rate == 0 || scale == 0) {
        mFrameCount = 0;
        return;
    }
    uint32_t F = 0;
    uint32_t D = 0;
    wholeRate(pairs ? rate / 2 : rate, scale, F, D);

    const uint32_t totalMinutes = 60u * hours + minutes;
    uint32_t count = 0;
    if (!dropFrame) {
        count = (60u * totalMinutes + seconds) * F + frames;
    } else {
        // frame numbers 0 and 1 do not exist at the start of a dropping minute
        if (seconds == 0 && minutes % 10u != 0 && frames < 2)
            frames = 2;
        // One drop for each minute except every tenth: 00:01:00;02 gives 1800 - 2 + 2 = 1800, and
        // 00:10:00;00 gives 18000 - 18 = 17982.
        count = (60u * totalMinutes + seconds) * F - D * (totalMinutes - totalMinutes / 10u) + frames;
    }
    mFrameCount = pairs ? 2u * count : count;
}

void VYXTimeCode::SetRP188(uint32_t dbb, uint32_t low, uint32_t high, const VYXTimeBase& timeBase)
{
    (void)dbb;
    // Each field is two decimal digits of four bits. The tens are masked more narrowly because
    // other bits share their nibble, such as the drop-frame flag above the frame tens.
    const uint32_t hours = 10u * ((high >> 24) & 0x3u) + ((high >> 16) & 0xFu);
    const uint32_t minutes = 10u * ((high >> 8) & 0x7u) + (high & 0xFu);
    const uint32_t seconds = 10u * ((low >> 24) & 0x7u) + ((low >> 16) & 0xFu);
    uint32_t frames = 10u * ((low >> 8) & 0x3u) + (low & 0xFu);
    const bool dropFrame = IsDropFrameRP188(dbb, low, high);

    if (!mFramePair) {
        const VYXTimeBase tb50(50000, 1000);
        const VYXTimeBase tb60(60000, 1000);
        const VYXTimeBase tb5994(60000, 1001);
        if (timeBase.IsCloseTo(tb50) || timeBase.IsCloseTo(tb60) || timeBase.IsCloseTo(tb5994)) {
            // 50 frames carries its pair bit in the high word, 60 and 59.94 in the low word
            const VYXTimeBase tb25(25000, 1000);
            const bool highWordBit = timeBase.IsCloseTo(tb25) || timeBase.IsCloseTo(tb50);
            const uint32_t bit = ((highWordBit ? high : low) >> 27) & 0x1u;
            // Frame 14 with the bit set becomes frame 29.
            frames = 2u * frames + bit;
        }
    }
    SetHmsf(hours, minutes, seconds, frames, timeBase, dropFrame);
}

bool VYXTimeCode::IsDropFrameRP188(uint32_t dbb, uint32_t low, uint32_t high)
{
    (void)dbb;
    (void)high;
    return (low & 0x400u) != 0;
}
