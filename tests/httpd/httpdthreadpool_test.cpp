#include "httpd/httpdthreadpool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// Each test runs in its own process under ctest, but the pool is
// process-wide, so the figures are compared with what the test found.
struct Gate {
    std::mutex lock;  // guards open and running
    std::condition_variable cv;
    bool open = false;
    int running = 0;
    static void job(void* self, void*, void*)
    {
        Gate* g = static_cast<Gate*>(self);
        std::unique_lock<std::mutex> guard(g->lock);
        ++g->running;
        g->cv.notify_all();
        g->cv.wait(guard, [g] { return g->open; });
        --g->running;
        g->cv.notify_all();
    }
    void waitRunning(int n)
    {
        std::unique_lock<std::mutex> guard(lock);
        cv.wait_for(guard, std::chrono::seconds(5), [&] { return running >= n; });
    }
    ~Gate()
    {
        std::unique_lock<std::mutex> guard(lock);
        open = true;
        cv.notify_all();
        cv.wait_for(guard, std::chrono::seconds(5), [&] { return running == 0; });
    }
};

bool waitFor(const std::function<bool()>& condition, int ms)
{
    for (int i = 0; i < ms / 5; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

TEST(HttpdThreadPool, StartsEightIdleWorkersAndGrowsOnDemand)
{
    ASSERT_EQ(kHttpdOk, HttpdThreadPool::initialise());
    ASSERT_EQ(kHttpdOk, HttpdThreadPool::initialise());  // once only
    EXPECT_EQ(8, HttpdThreadPool::workerCount());
    EXPECT_EQ(8, HttpdThreadPool::idleCount());
    Gate gate;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(HttpdThreadPool::dispatch(Gate::job, &gate, nullptr, nullptr, HttpdThreadPool::kNormal));
    gate.waitRunning(10);
    EXPECT_EQ(10, HttpdThreadPool::workerCount());
    EXPECT_EQ(0, HttpdThreadPool::idleCount());
}

TEST(HttpdThreadPool, ReaperRetiresIdleWorkersAboveSixteen)
{
    ASSERT_EQ(kHttpdOk, HttpdThreadPool::initialise());
    {
        Gate gate;
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(HttpdThreadPool::dispatch(Gate::job, &gate, nullptr, nullptr, HttpdThreadPool::kNormal));
        gate.waitRunning(20);
    }
    ASSERT_TRUE(waitFor([] { return HttpdThreadPool::idleCount() == 20; }, 2000));
    EXPECT_EQ(20, HttpdThreadPool::workerCount());
    HttpdThreadPool::setReaperPeriodForTest(100);
    EXPECT_TRUE(waitFor([] { return HttpdThreadPool::workerCount() == 16; }, 3000));
    EXPECT_EQ(16, HttpdThreadPool::idleCount());
    HttpdThreadPool::setReaperPeriodForTest(0);
    // The pool still takes every idle worker afterwards.
    Gate gate;
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(HttpdThreadPool::dispatch(Gate::job, &gate, nullptr, nullptr, HttpdThreadPool::kNormal));
    gate.waitRunning(16);
    EXPECT_EQ(16, HttpdThreadPool::workerCount());
}

TEST(HttpdThreadPool, IdleWorkersBeyondSixteenAreNotCountedForDispatch)
{
    ASSERT_EQ(kHttpdOk, HttpdThreadPool::initialise());
    {
        Gate gate;
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(HttpdThreadPool::dispatch(Gate::job, &gate, nullptr, nullptr, HttpdThreadPool::kNormal));
        gate.waitRunning(20);
    }
    ASSERT_TRUE(waitFor([] { return HttpdThreadPool::idleCount() == 20; }, 2000));
    // Each worker counts itself just after going idle; let the last ones do so.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int before = HttpdThreadPool::workerCount();
    // Twenty idle, but only sixteen counts: the seventeenth dispatch starts a worker.
    Gate gate;
    for (int i = 0; i < 17; ++i)
        ASSERT_TRUE(HttpdThreadPool::dispatch(Gate::job, &gate, nullptr, nullptr, HttpdThreadPool::kNormal));
    gate.waitRunning(17);
    EXPECT_EQ(before + 1, HttpdThreadPool::workerCount());
    EXPECT_EQ(4, HttpdThreadPool::idleCount());
}

TEST(HttpdThreadPool, RefusesWhenNoWorkerCanBeMadeIdle)
{
    ASSERT_EQ(kHttpdOk, HttpdThreadPool::initialise());
    HttpdThreadPool::setWorkerLimitForTest(HttpdThreadPool::workerCount());
    Gate gate;
    int taken = 0;
    while (HttpdThreadPool::dispatch(Gate::job, &gate, nullptr, nullptr, HttpdThreadPool::kNormal))
        ++taken;
    EXPECT_EQ(8, taken);
    HttpdThreadPool::setWorkerLimitForTest(0);
    EXPECT_TRUE(HttpdThreadPool::dispatch(Gate::job, &gate, nullptr, nullptr, HttpdThreadPool::kNormal));
    gate.waitRunning(9);
}

std::atomic<int> gNice{100};

void recordNice(void*, void*, void*)
{
    errno = 0;
    gNice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

TEST(HttpdThreadPool, PriorityIndexSetsTheThreadPriority)
{
    ASSERT_EQ(kHttpdOk, HttpdThreadPool::initialise());
    // Raising a thread's priority needs the right to; without it both run at normal.
    errno = 0;
    int before = getpriority(PRIO_PROCESS, 0);
    bool canRaise = setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), before - 1) == 0;
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), before);
    if (!canRaise)
        GTEST_SKIP() << "no permission to raise thread priority here";
    ASSERT_TRUE(HttpdThreadPool::dispatch(recordNice, nullptr, nullptr, nullptr, HttpdThreadPool::kAboveNormal));
    ASSERT_TRUE(waitFor([] { return gNice.load() != 100; }, 2000));
    EXPECT_EQ(-1, gNice.load());
    // Only one worker idle at a time: the same worker takes the next job.
    gNice = 100;
    ASSERT_TRUE(HttpdThreadPool::dispatch(recordNice, nullptr, nullptr, nullptr, HttpdThreadPool::kNormal));
    ASSERT_TRUE(waitFor([] { return gNice.load() != 100; }, 2000));
    EXPECT_EQ(0, gNice.load());
}

} // namespace
