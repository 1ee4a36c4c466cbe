#include "vyxbase/system/vyxlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int64_t msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// What another thread gets from Lock(timeout), and how long it took.
struct Attempt {
    VYXStatus status;
    int64_t elapsedMs;
};

Attempt tryFromOtherThread(VYXLock& lock, uint32_t timeoutMs)
{
    return std::async(std::launch::async, [&lock, timeoutMs] {
               const Clock::time_point start = Clock::now();
               const VYXStatus status = lock.Lock(timeoutMs);
               const Attempt attempt{status, msSince(start)};
               if (status == VYX_STATUS_SUCCESS)
                   lock.Unlock();
               return attempt;
           })
        .get();
}

TEST(VYXLock, KeepsNameAndIsValid)
{
    VYXLock named("card list");
    VYXLock unnamed(nullptr);
    EXPECT_EQ("card list", named.GetName());
    EXPECT_EQ("", unnamed.GetName());
    EXPECT_TRUE(named.IsValid());
    EXPECT_EQ(&named, named.GetLock());
}

TEST(VYXLock, HolderRelocksAtOnceAndMustReleaseAsOften)
{
    VYXLock lock;
    ASSERT_EQ(VYX_STATUS_SUCCESS, lock.Lock());
    EXPECT_EQ(VYX_STATUS_SUCCESS, lock.Lock(0));  // recursive, no wait
    EXPECT_EQ(VYX_STATUS_TIMEOUT, tryFromOtherThread(lock, 0).status);
    lock.Unlock();
    EXPECT_EQ(VYX_STATUS_TIMEOUT, tryFromOtherThread(lock, 0).status) << "one level still held";
    lock.Unlock();
    EXPECT_EQ(VYX_STATUS_SUCCESS, tryFromOtherThread(lock, 0).status);
}

TEST(VYXLock, HeldLockTimesOutForOtherThreadsAfterTheirTimeout)
{
    struct Case {
        uint32_t timeoutMs;
        int64_t minMs;
        int64_t maxMs;
    };
    // 0 fails at once; 50 after about 50 ms. Every attempt waits at least its
    // time-out; the ceiling applies to the fastest of a few, as one of them
    // may lose the processor for a while on a loaded machine.
    const Case kCases[] = {{0, 0, 40}, {50, 50, 1000}};
    const int kAttempts = 4;
    VYXLock lock;
    ASSERT_EQ(VYX_STATUS_SUCCESS, lock.Lock());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.timeoutMs);
        int64_t fastestMs = INT64_MAX;
        for (int i = 0; i < kAttempts; ++i) {
            const Attempt attempt = tryFromOtherThread(lock, c.timeoutMs);
            EXPECT_EQ(VYX_STATUS_TIMEOUT, attempt.status);
            EXPECT_GE(attempt.elapsedMs, c.minMs);
            fastestMs = std::min(fastestMs, attempt.elapsedMs);
        }
        EXPECT_LT(fastestMs, c.maxMs);
    }
    lock.Unlock();
}

TEST(VYXLock, WaiterTakesTheLockWhenTheHolderReleases)
{
    VYXLock lock;
    ASSERT_EQ(VYX_STATUS_SUCCESS, lock.Lock());
    std::atomic<bool> started{false};
    std::atomic<bool> released{false};
    for (uint32_t timeout : {VYX_LOCK_WAIT_FOREVER, 5000u}) {
        SCOPED_TRACE(timeout);
        started = false;
        released = false;
        std::future<bool> waiter = std::async(std::launch::async, [&] {
            started = true;
            const VYXStatus status = lock.Lock(timeout);
            // Taken only once the holder had let go.
            const bool afterTheRelease = released;
            if (status == VYX_STATUS_SUCCESS)
                lock.Unlock();
            return status == VYX_STATUS_SUCCESS && afterTheRelease;
        });
        while (!started)
            std::this_thread::yield();
        // Most often the waiter is inside Lock by now; if not, it meets the lock held all the same.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        released = true;
        lock.Unlock();
        EXPECT_TRUE(waiter.get());
        ASSERT_EQ(VYX_STATUS_SUCCESS, lock.Lock());
    }
    lock.Unlock();
}

TEST(VYXLock, ExcludesOtherThreads)
{
    VYXLock lock;
    long counter = 0;  // plain on purpose: TSan and the total show a gap
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                VYXAutoLock guard(&lock);
                VYXAutoLock nested(&lock);
                ++counter;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(80000, counter);
}

TEST(VYXAutoLock, HoldsForItsScope)
{
    VYXLock lock;
    {
        VYXAutoLock guard(&lock);
        EXPECT_EQ(VYX_STATUS_TIMEOUT, tryFromOtherThread(lock, 0).status);
    }
    EXPECT_EQ(VYX_STATUS_SUCCESS, tryFromOtherThread(lock, 0).status);
}

TEST(VYXAutoLock, NullLockIsANoOp)
{
    // Nothing is taken: another thread's guard over null gets through inside this one's
    // scope. Were a lock taken, it would wait until the scope ends, after the bound.
    std::future<void> other;
    {
        VYXAutoLock guard(nullptr);
        other = std::async(std::launch::async, [] { VYXAutoLock inner(nullptr); });
        EXPECT_EQ(std::future_status::ready, other.wait_for(std::chrono::seconds(10)));
    }
    other.get();
}

}  // namespace
