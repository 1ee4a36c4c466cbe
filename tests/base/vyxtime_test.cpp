/*
 * Times VYXTime's sleeps with std::chrono::steady_clock and compares its counter and microsecond
 * readings with one another. The sleep tests take a start point, sleep, and pass it to usSince for
 * the elapsed whole microseconds. Lower bounds match the requested time because a sleep may
 * overrun but must not end early, while upper bounds are loose to allow for a loaded machine.
 */
#include "vyxbase/system/vyxtime.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace {

using Clock = std::chrono::steady_clock;

int64_t usSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

TEST(VYXTime, CounterIsNanosecondsOfTheSteadyClock)
{
    EXPECT_EQ(1000000000, VYXTime::GetSystemFrequency());
    const int64_t a = VYXTime::GetSystemCounter();
    const int64_t b = VYXTime::GetSystemCounter();
    EXPECT_GT(a, 0);
    EXPECT_GE(b, a);
}

TEST(VYXTime, MicrosecondFormsAgree)
{
    const uint64_t exact = VYXTime::GetSystemMicrosecondsExact();
    const uint64_t rounded = VYXTime::GetSystemMicroseconds();
    const uint64_t counterUs = static_cast<uint64_t>(VYXTime::GetSystemCounter()) / 1000;
    EXPECT_LE(exact, rounded + 2);  // the double form may round a little either way
    EXPECT_LE(rounded, counterUs + 2);
    // The exact form was read first, so the counter should be ahead; were it behind, the unsigned
    // difference would wrap to a huge value and fail too.
    EXPECT_LE(counterUs - exact, 100000u);
}

TEST(VYXTime, ZeroAndNegativeSleepsReturnAtOnce)
{
    // The fastest of a few rounds: one may lose the processor on a loaded machine.
    int64_t fastestUs = INT64_MAX;
    for (int round = 0; round < 4; ++round) {
        const Clock::time_point start = Clock::now();
        VYXTime::Sleep(0);
        VYXTime::Sleep(-5);
        VYXTime::SleepMicroseconds(0);
        VYXTime::SleepMicroseconds(-5);
        fastestUs = std::min<int64_t>(fastestUs, usSince(start));
    }
    EXPECT_LT(fastestUs, 20000);
}

TEST(VYXTime, SleepsAtLeastTheirTime)
{
    Clock::time_point start = Clock::now();
    VYXTime::Sleep(20);
    EXPECT_GE(usSince(start), 20000);
    start = Clock::now();
    VYXTime::SleepMicroseconds(2500);
    EXPECT_GE(usSince(start), 2500);
}

void onAlarm(int) {}

TEST(VYXTime, SignalsDoNotCutASleepShort)
{
    struct sigaction action {};
    action.sa_handler = onAlarm;  // no SA_RESTART: the sleep sees EINTR
    struct sigaction previous {};
    ASSERT_EQ(0, sigaction(SIGALRM, &action, &previous));
    itimerval timer{};
    // First alarm after 5 ms, then one every 5 ms: a sleep that ended at the first would measure
    // about 5000, not 40000.
    timer.it_value.tv_usec = 5000;
    timer.it_interval.tv_usec = 5000;
    ASSERT_EQ(0, setitimer(ITIMER_REAL, &timer, nullptr));
    const Clock::time_point start = Clock::now();
    VYXTime::Sleep(40);
    const int64_t elapsed = usSince(start);
    // The timer stops before the old handler returns, since a late SIGALRM under the default
    // action would end the test process.
    timer = itimerval{};
    setitimer(ITIMER_REAL, &timer, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_GE(elapsed, 40000);
}

}  // namespace
