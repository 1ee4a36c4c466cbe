/*
 * Reads the monotonic clock as a nanosecond count, converts it to microseconds in two ways and
 * puts the calling thread to sleep. Both conversions take counter and frequency from the same two
 * getters, so a failed clock read gives 0. The two sleeps drop durations of zero or less, scale
 * the rest to nanoseconds and share one helper.
 */
#include "vyxbase/system/vyxtime.h"

#include <cerrno>
#include <ctime>
#include <limits>

namespace {

// The counter is CLOCK_MONOTONIC in nanoseconds.
const int64_t kFrequency = 1000000000;

void sleepNs(int64_t durationNs)
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return;
    const int64_t max = std::numeric_limits<int64_t>::max();
    const int64_t nowNs = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    // Comparing with max - durationNs avoids overflow in the sum; the test itself cannot overflow
    // because both callers pass only positive durations.
    const int64_t deadlineNs = nowNs > max - durationNs ? max : nowNs + durationNs;
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(deadlineNs / 1000000000);
    deadline.tv_nsec = static_cast<long>(deadlineNs % 1000000000);
    // An absolute deadline: a signal's early wake-up just sleeps again.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace

int64_t VYXTime::GetSystemCounter()
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t VYXTime::GetSystemFrequency()
{
    // Fixed for the monotonic clock; nothing to ask or cache.
    return kFrequency;
}

uint64_t VYXTime::GetSystemMicroseconds()
{
    const int64_t frequency = GetSystemFrequency();
    if (frequency == 0)
        return 0;
    // A double holds each integer exactly only up to 2^53, about 104 days of nanoseconds; a larger
    // counter may be rounded.
    const double counter = static_cast<double>(GetSystemCounter());
    return static_cast<uint64_t>(counter / static_cast<double>(frequency) * 1000000.0);
}

uint64_t VYXTime::GetSystemMicrosecondsExact()
{
    const int64_t frequency = GetSystemFrequency();
    if (frequency <= 0)
        return 0;
    const uint64_t counter = static_cast<uint64_t>(GetSystemCounter());
    const uint64_t f = static_cast<uint64_t>(frequency);
    // Whole seconds are split off first: the full counter times 1000000 would pass 64 bits after
    // about five hours. 2500000123 gives 2 * 1000000 + 500000.
    return (counter / f) * 1000000 + ((counter % f) * 1000000) / f;
}

void VYXTime::Sleep(int32_t milliseconds)
{
    if (milliseconds <= 0)
        return;
    sleepNs(static_cast<int64_t>(milliseconds) * 1000000);
}

void VYXTime::SleepMicroseconds(int32_t microseconds)
{
    if (microseconds <= 0)
        return;
    sleepNs(static_cast<int64_t>(microseconds) * 1000);
}
