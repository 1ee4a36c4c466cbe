#include "httpd/httpdthreadpool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "httpd/httpdlimits.h"

namespace {

// The pool is process-wide and never shut down: a test meets whatever workers earlier tests of
// the same process left, so the figures are taken relative to what the test found.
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

// Of so many idle workers, those the pool hands jobs to before it starts another.
int countedIdle(int idle)
{
    return idle < 16 ? idle : 16;
}

// Waits until every worker is idle (earlier jobs of this process done); the number of workers.
int quietWorkers()
{
    EXPECT_TRUE(waitFor([] { return HttpdThreadPool::idleCount() == HttpdThreadPool::workerCount(); }, 5000))
        << HttpdThreadPool::idleCount() << " of " << HttpdThreadPool::workerCount() << " idle";
    return HttpdThreadPool::workerCount();
}

// Runs `count` jobs at once and lets them end: at least that many workers, all idle. Their number.
int idleWorkersAfter(int count)
{
    {
        Gate gate;
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(HttpdThreadPool::dispatch(Gate::job, &gate, nullptr, nullptr, HttpdThreadPool::kNormal));
        gate.waitRunning(count);
    }
    return quietWorkers();
}

// Keeps the reaper from retiring workers while a test counts them (a long run of one process
// can reach its period); and lifts the ceiling for the tests of growing and reaping.
struct ReaperHeld {
    ReaperHeld() { HttpdThreadPool::setReaperPeriodForTest(3600000); }
    ~ReaperHeld() { HttpdThreadPool::setReaperPeriodForTest(0); }
};

struct CeilingLifted {
    CeilingLifted() { HttpdThreadPool::setWorkerLimitForTest(64); }
    ~CeilingLifted() { HttpdThreadPool::setWorkerLimitForTest(0); }
};

TEST(HttpdThreadPool, StartsEightIdleWorkersAndGrowsOnDemand)
{
    const bool fresh = HttpdThreadPool::workerCount() == 0;
    ASSERT_EQ(kHttpdOk, HttpdThreadPool::initialise());
    ReaperHeld reaper;
    CeilingLifted lifted;
    const int started = HttpdThreadPool::workerCount();
    if (fresh) {
        EXPECT_EQ(8, started);
        EXPECT_EQ(8, HttpdThreadPool::idleCount());
    }
    ASSERT_EQ(kHttpdOk, HttpdThreadPool::initialise());  // once only
    EXPECT_EQ(started, HttpdThreadPool::workerCount());
    const int before = quietWorkers();
    const int counted = countedIdle(before);
    Gate gate;
    for (int i = 0; i < counted + 2; ++i)
        ASSERT_TRUE(HttpdThreadPool::dispatch(Gate::job, &gate, nullptr, nullptr, HttpdThreadPool::kNormal));
    gate.waitRunning(counted + 2);
    EXPECT_EQ(before + 2, HttpdThreadPool::workerCount());
    EXPECT_EQ(before - counted, HttpdThreadPool::idleCount());
}

TEST(HttpdThreadPool, ReaperRetiresIdleWorkersAboveSixteen)
{
    ASSERT_EQ(kHttpdOk, HttpdThreadPool::initialise());
    quietWorkers();
    CeilingLifted lifted;
    {
        ReaperHeld reaper;
        EXPECT_GE(idleWorkersAfter(20), 20);
    }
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
    ReaperHeld reaper;
    CeilingLifted lifted;
    quietWorkers();
    // A worker is counted for dispatch in the step that lists it idle: all idle, sixteen counted.
    const int before = idleWorkersAfter(20);
    ASSERT_GE(before, 20);
    // Only sixteen of them count: the seventeenth dispatch starts a worker.
    Gate gate;
    for (int i = 0; i < 17; ++i)
        ASSERT_TRUE(HttpdThreadPool::dispatch(Gate::job, &gate, nullptr, nullptr, HttpdThreadPool::kNormal));
    gate.waitRunning(17);
    EXPECT_EQ(before + 1, HttpdThreadPool::workerCount());
    EXPECT_EQ(before - 16, HttpdThreadPool::idleCount());
}

// Regression: idle workers beyond the sixteen counted made every dispatch start one more, so
// the workers grew past the ceiling under churn.
TEST(HttpdThreadPool, AtTheCeilingIdleWorkersBeyondSixteenAreTaken)
{
    ASSERT_EQ(kHttpdOk, HttpdThreadPool::initialise());
    ReaperHeld reaper;
    quietWorkers();
    HttpdThreadPool::setWorkerLimitForTest(64);
    const int before = idleWorkersAfter(24);
    ASSERT_GE(before, 24);
    // A ceiling below the workers there are.
    HttpdThreadPool::setWorkerLimitForTest(3);
    Gate gate;
    for (int i = 0; i < before; ++i)
        ASSERT_TRUE(HttpdThreadPool::dispatch(Gate::job, &gate, nullptr, nullptr, HttpdThreadPool::kNormal)) << i;
    gate.waitRunning(before);
    EXPECT_EQ(before, HttpdThreadPool::workerCount());
    EXPECT_FALSE(HttpdThreadPool::dispatch(Gate::job, &gate, nullptr, nullptr, HttpdThreadPool::kNormal));
    HttpdThreadPool::setWorkerLimitForTest(0);
}

TEST(HttpdThreadPool, RefusesWhenNoWorkerCanBeMadeIdle)
{
    ASSERT_EQ(kHttpdOk, HttpdThreadPool::initialise());
    ReaperHeld reaper;
    const int before = quietWorkers();
    HttpdThreadPool::setWorkerLimitForTest(before);
    Gate gate;
    int taken = 0;
    while (HttpdThreadPool::dispatch(Gate::job, &gate, nullptr, nullptr, HttpdThreadPool::kNormal))
        ++taken;
    // At the ceiling also the idle ones beyond the sixteen counted are taken (a process whose
    // earlier tests left more).
    EXPECT_EQ(before, taken);
    HttpdThreadPool::setWorkerLimitForTest(before + 1);
    EXPECT_TRUE(HttpdThreadPool::dispatch(Gate::job, &gate, nullptr, nullptr, HttpdThreadPool::kNormal));
    gate.waitRunning(taken + 1);
    HttpdThreadPool::setWorkerLimitForTest(0);
}

// Regression: the pool grew by a worker for each dispatch that found none idle, up to a ceiling
// that grew with the servers' connections.
TEST(HttpdThreadPool, NeverGrowsPastItsCeilingAndTellsAWaiterWhenAWorkerIsIdle)
{
    ASSERT_EQ(kHttpdOk, HttpdThreadPool::initialise());
    const int before = quietWorkers();
    const int ceiling = before > HttpdLimits::kRequestWorkers ? before : HttpdLimits::kRequestWorkers;
    const int event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(event, 0);
    {
        Gate gate;
        int taken = 0;
        while (taken <= ceiling && HttpdThreadPool::dispatch(Gate::job, &gate, nullptr, nullptr, HttpdThreadPool::kNormal, event))
            ++taken;
        EXPECT_EQ(ceiling, taken);
        EXPECT_EQ(ceiling, HttpdThreadPool::workerCount());
        gate.waitRunning(taken);
        uint64_t count = 0;
        EXPECT_EQ(-1, ::read(event, &count, sizeof count));  // none idle yet
    }
    // The gate opened: each worker idle again writes it (once is enough).
    pollfd wait = {event, POLLIN, 0};
    EXPECT_EQ(1, ::poll(&wait, 1, 5000));
    HttpdThreadPool::cancelIdleWait(event);
    ::close(event);
    quietWorkers();
}

// Jobs that, once told, wait on something outside the server until opened.
struct OutsideGate {
    std::mutex lock;  // guards the three below
    std::condition_variable cv;
    bool outside = false;
    bool open = false;
    int running = 0;
    int waitingOutside = 0;
    static void job(void* self, void*, void*)
    {
        OutsideGate* g = static_cast<OutsideGate*>(self);
        std::unique_lock<std::mutex> guard(g->lock);
        ++g->running;
        g->cv.notify_all();
        g->cv.wait(guard, [g] { return g->outside || g->open; });
        if (!g->open) {
            guard.unlock();
            const HttpdThreadPool::OutsideWait wait;
            guard.lock();
            ++g->waitingOutside;
            g->cv.notify_all();
            g->cv.wait(guard, [g] { return g->open; });
        }
        --g->running;
        g->cv.notify_all();
    }
    bool reach(const std::function<bool()>& condition)
    {
        std::unique_lock<std::mutex> guard(lock);
        return cv.wait_for(guard, std::chrono::seconds(5), condition);
    }
    void tell(bool OutsideGate::*flag)
    {
        std::lock_guard<std::mutex> guard(lock);
        this->*flag = true;
        cv.notify_all();
    }
};

// Regression: a request waiting for a card's answer held one of the few workers, so a few
// dozen such waits left every other request unserved until their bounds ran out.
TEST(HttpdThreadPool, AWorkerWaitingOutsideIsNotCountedAgainstTheCeiling)
{
    ASSERT_EQ(kHttpdOk, HttpdThreadPool::initialise());
    ReaperHeld reaper;
    const int before = quietWorkers();
    HttpdThreadPool::setWorkerLimitForTest(before);
    const int event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(event, 0);
    // Every place held by jobs not waiting outside yet: the last dispatch is refused.
    OutsideGate gate;
    int held = 0;
    while (held <= before &&
           HttpdThreadPool::dispatch(OutsideGate::job, &gate, nullptr, nullptr, HttpdThreadPool::kNormal, event))
        ++held;
    ASSERT_GT(held, 0);
    ASSERT_LE(held, before);
    ASSERT_TRUE(gate.reach([&] { return gate.running == held; }));
    Gate other;
    // Once they wait outside, the one refused is told, and taken.
    gate.tell(&OutsideGate::outside);
    ASSERT_TRUE(gate.reach([&] { return gate.waitingOutside == held; }));
    pollfd told = {event, POLLIN, 0};
    EXPECT_EQ(1, ::poll(&told, 1, 5000));
    EXPECT_TRUE(HttpdThreadPool::dispatch(Gate::job, &other, nullptr, nullptr, HttpdThreadPool::kNormal));
    other.waitRunning(1);
    EXPECT_EQ(before + 1, HttpdThreadPool::workerCount());
    gate.tell(&OutsideGate::open);
    EXPECT_TRUE(gate.reach([&] { return gate.running == 0; }));
    // Back from outside, the pool is above its ceiling: a worker whose job ends leaves it, the
    // reaper being held.
    EXPECT_TRUE(waitFor([&] { return HttpdThreadPool::workerCount() == before; }, 5000))
        << HttpdThreadPool::workerCount() << " workers, ceiling " << before;
    HttpdThreadPool::cancelIdleWait(event);
    ::close(event);
    HttpdThreadPool::setWorkerLimitForTest(0);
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
