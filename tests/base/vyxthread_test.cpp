/*
 * Drives the thread class through its life: start, stop, timeout, kill, restart and priorities. A
 * started thread runs ThreadInit once, then ThreadLoop until that returns false or a stop is
 * requested, then ThreadFlush; a function given to Attach runs in place of the default loop. Three
 * subclasses count their hooks, ignore the stop request or hold it back, and publish their
 * progress through atomics, which the tests poll with a time limit. Warnings and errors are read
 * back through the viewer of the fixture.
 */
#include "vyxbase/system/vyxthread.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include "tests/base/debugviewer.h"
#include "vyxbase/system/vyxlock.h"
#include "vyxbase/system/vyxtime.h"
#include "vyxbase/vyxdebug.h"

namespace {

using namespace debugview;
using Clock = std::chrono::steady_clock;

// The steady clock keeps a change of the system time from stretching or shortening the span.
int64_t msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Polls about once a millisecond. The condition is tested before the clock, so one that already
// holds succeeds whatever the limit, and a hung thread fails the test instead of blocking it.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const Clock::time_point start = Clock::now();
    while (!condition()) {
        if (msSince(start) > timeoutMs)
            return false;
        VYXTime::Sleep(1);
    }
    return true;
}

// Counts its hooks; stops its own loop on Terminate like a good citizen.
class CountingThread : public VYXThread {
public:
    // The stop belongs in this destructor: once the base destructor runs, the counters are gone
    // and the overrides are no longer reached.
    ~CountingThread() override { Stop(); }
    VYXStatus ThreadInit() override
    {
        ++inits;
        // Taken inside the new thread, so a test can compare the id with its own and look up the
        // thread's nice value.
        seenId = VYXThread::GetThreadId();
        current = IsCurrentThread();
        return initResult;
    }
    bool ThreadLoop() override
    {
        ++loops;
        VYXTime::Sleep(1);
        // Returns false once loopLimit passes are done. Before that, a stop request takes effect
        // between two passes, when control is back in the base class.
        return loops < loopLimit;
    }
    VYXStatus ThreadFlush() override
    {
        ++flushes;
        return VYX_STATUS_SUCCESS;
    }

    // These two are not atomic, so the tests write them only while no thread is running.
    VYXStatus initResult = VYX_STATUS_SUCCESS;
    int loopLimit = 1000000;
    std::atomic<int> inits{0}, loops{0}, flushes{0};
    std::atomic<uint32_t> seenId{0};
    std::atomic<bool> current{false};
};

// Never looks at Terminate: only Kill ends it (at its sleep).
class StubbornThread : public VYXThread {
public:
    // Kill has to come first: the loop never returns, so a plain Stop could not succeed.
    ~StubbornThread() override { Kill(0); Stop(); }
    bool ThreadLoop() override
    {
        running = true;
        for (;;)
            VYXTime::Sleep(5);
    }
    std::atomic<bool> running{false};
};

// Stays in its first loop until let go (or ten seconds pass), then stops on Terminate.
class HeldThread : public VYXThread {
public:
    ~HeldThread() override
    {
        // The loop is let go before Stop; in the other order Stop would be waiting for a thread
        // that is still being held.
        free = true;
        Stop();
    }
    bool ThreadLoop() override
    {
        inLoop = true;
        waitFor([&] { return free.load(); }, 10000);
        // Set once the hold is over, so a test can tell whether the thread was still inside when a
        // call returned.
        leftLoop = true;
        return !Terminate();
    }
    VYXStatus ThreadFlush() override
    {
        ++flushes;
        return VYX_STATUS_SUCCESS;
    }

    std::atomic<bool> inLoop{false}, free{false}, leftLoop{false};
    std::atomic<int> flushes{0};
};

class VYXThreadTest : public ReportingTest {
protected:
    int count(const std::string& text) const { return viewer.count(text); }
};

TEST_F(VYXThreadTest, RunsHooksUntilStopped)
{
    CountingThread thread;
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Start());
    // Active holds as soon as Start has returned, before the test waits for any hook.
    EXPECT_TRUE(thread.Active());
    ASSERT_TRUE(waitFor([&] { return thread.loops > 3; }));
    EXPECT_FALSE(thread.Terminate());
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.Stop(5000));
    // The stop request stays visible after the thread has ended; the next start clears it.
    EXPECT_TRUE(thread.Terminate());
    EXPECT_FALSE(thread.Active());
    EXPECT_EQ(1, thread.inits);
    EXPECT_EQ(1, thread.flushes);
    EXPECT_TRUE(thread.current) << "IsCurrentThread inside the thread";
    EXPECT_FALSE(thread.IsCurrentThread()) << "outside the thread";
    EXPECT_NE(VYXThread::GetThreadId(), thread.seenId.load());
    EXPECT_EQ(static_cast<uint32_t>(getpid()), VYXThread::GetThreadId()) << "main thread id is the pid";
}

TEST_F(VYXThreadTest, StartingARunningThreadMakesNoSecond)
{
    CountingThread thread;
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Start());
    // A second Start is no error. The single ThreadInit counted below shows that no other thread
    // was made.
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.Start());
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Stop());
    EXPECT_EQ(1, thread.inits);
}

TEST_F(VYXThreadTest, StopsByItselfAndRestarts)
{
    CountingThread thread;
    thread.loopLimit = 3;
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Start());
    ASSERT_TRUE(waitFor([&] { return !thread.Active(); }));
    EXPECT_EQ(3, thread.loops);
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.Stop(0));  // nothing left to stop
    thread.loopLimit = 1000000;
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Start());
    EXPECT_FALSE(thread.Terminate()) << "every start clears the stop request";
    // The counter goes on from 3, so a value above 5 takes at least three passes of the second
    // run.
    ASSERT_TRUE(waitFor([&] { return thread.loops > 5; }));
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.Stop());
    // Both counters add up over the two runs, one init and one flush for each start.
    EXPECT_EQ(2, thread.inits);
    EXPECT_EQ(2, thread.flushes);
}

TEST_F(VYXThreadTest, FailingInitEndsAtOnce)
{
    CountingThread thread;
    thread.initResult = VYX_STATUS_UNKNOWN;
    // Start succeeds all the same: the init result arises later, in the new thread, and shows only
    // in its early end, without loop or flush.
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Start());
    ASSERT_TRUE(waitFor([&] { return !thread.Active(); }));
    EXPECT_EQ(1, thread.inits);
    EXPECT_EQ(0, thread.loops);
    EXPECT_EQ(0, thread.flushes);
}

TEST_F(VYXThreadTest, StopZeroForgetsWithoutWaiting)
{
    HeldThread thread;
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Start());
    ASSERT_TRUE(waitFor([&] { return thread.inLoop.load(); }));
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.Stop(0));
    // Back while the native thread is still held inside its loop.
    EXPECT_FALSE(thread.leftLoop);
    EXPECT_FALSE(thread.Active());
    EXPECT_FALSE(thread.IsCurrentThread());
    // The native thread notices the request by itself.
    thread.free = true;
    // The forgotten thread still runs its flush on this object, so the test waits for that before
    // the object goes out of scope. The stop request has outlived Stop(0); without it the loop
    // would start over.
    ASSERT_TRUE(waitFor([&] { return thread.flushes == 1; }));
}

TEST_F(VYXThreadTest, StopTimesOutOnAThreadThatIgnoresTerminateThenKillEndsIt)
{
    StubbornThread thread;
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Start());
    ASSERT_TRUE(waitFor([&] { return thread.running.load(); }));
    const Clock::time_point start = Clock::now();
    // A timeout gives up the wait, not the thread: the object keeps it, so that Kill can still
    // reach it.
    EXPECT_EQ(VYX_STATUS_TIMEOUT, thread.Stop(100));
    const int64_t waited = msSince(start);
    // The lower bound shows that the full 100 ms were waited, and the upper one leaves room for a
    // busy machine.
    EXPECT_GE(waited, 100);
    EXPECT_LT(waited, 2000);
    EXPECT_EQ(1, count("VYXThread::Stop  timeout waiting to stop"));
    EXPECT_TRUE(thread.Active()) << "still running, stop flag set";
    EXPECT_TRUE(thread.Terminate());
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.Kill(0));
    // Kill only asks for the end. The thread goes when its sleep notices the request, hence the
    // wait.
    EXPECT_TRUE(waitFor([&] { return !thread.Active(); }));
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.Kill(0)) << "nothing left to kill";
}

// A kill that lands while the thread waits for a VYXLock must not end the
// process; the thread goes at its next cancellation point, and unwinding
// releases what it holds.
TEST_F(VYXThreadTest, KillWhileWaitingForALockEndsOnlyTheThread)
{
    struct Shared {
        VYXLock lock;
        std::atomic<bool> waiting{false};
        std::atomic<bool> took{false};
    } shared;
    // Taken before the thread starts, so that its guard has to wait.
    ASSERT_EQ(VYX_STATUS_SUCCESS, shared.lock.Lock());
    VYXThread thread;
    thread.Attach(
        [](VYXThread*, void* context) {
            Shared* s = static_cast<Shared*>(context);
            s->waiting = true;
            VYXAutoLock guard(&s->lock);
            s->took = true;
            for (;;)
                VYXTime::Sleep(5);
        },
        &shared);
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Start());
    // The flag is set just before the thread asks for the lock, so it does not prove the wait has
    // begun; the short sleep after it covers that gap.
    ASSERT_TRUE(waitFor([&] { return shared.waiting.load(); }));
    VYXTime::Sleep(20);  // now inside the lock's wait
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.Kill(0));
    // Leaves time for the kill to arrive while the lock is still held.
    VYXTime::Sleep(20);
    shared.lock.Unlock();
    ASSERT_TRUE(waitFor([&] { return !thread.Active(); }));
    // The thread took the lock although the kill came earlier, so the kill did not break off the
    // wait itself; it acted at the sleep that follows.
    EXPECT_TRUE(shared.took);
    EXPECT_EQ(VYX_STATUS_SUCCESS, shared.lock.Lock(0)) << "the guard was released by the unwind";
    shared.lock.Unlock();
}

TEST_F(VYXThreadTest, AttachedFunctionRunsWithOwnerAndContext)
{
    struct Seen {
        std::atomic<VYXThread*> owner{nullptr};
        std::atomic<int> calls{0};
    } seen;
    // Declared after the context, so it is destroyed before the data that its function uses.
    VYXThread thread;
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Attach(
                                      [](VYXThread* owner, void* context) {
                                          Seen* s = static_cast<Seen*>(context);
                                          s->owner = owner;
                                          ++s->calls;
                                      },
                                      &seen));
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Start());
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Stop());
    EXPECT_EQ(&thread, seen.owner.load());
    // The attached function runs once per start and is not repeated the way ThreadLoop is.
    EXPECT_EQ(1, seen.calls);
    // ThreadRoutine's default loop would have reported "looping doing nothing".
    EXPECT_EQ(0, count("VYXThread::ThreadLoop\t looping doing nothing"));
}

TEST_F(VYXThreadTest, ExceptionInTheThreadIsReportedOnce)
{
    VYXThread thread;
    // An exception that leaves a thread's function would normally end the whole process through
    // std::terminate. Here it has to be caught inside the thread and reported, and the thread then
    // ends as usual, so Stop succeeds.
    thread.Attach([](VYXThread*, void*) { throw std::runtime_error("boom"); }, nullptr);
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Start());
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Stop());
    // The message names the object by its address, so the expected text can only be built at run
    // time.
    char want[128];
    std::snprintf(want, sizeof want, "VYXThread(%p)::ThreadProcStatic exception in thread function",
                  static_cast<void*>(&thread));
    EXPECT_EQ(1, count(want));
    EXPECT_EQ(3u, viewer.slotU32(1, kMsgSeverity));
}

TEST_F(VYXThreadTest, DefaultLoopWarnsAndSleeps)
{
    VYXThread thread;
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Start());
    // The loop sleeps 1000 ms after each warning and the poll runs about every millisecond, so the
    // count is seen at exactly 1 before a second one arrives.
    ASSERT_TRUE(waitFor([&] { return count("VYXThread::ThreadLoop\t looping doing nothing") == 1; }));
    EXPECT_EQ(4u, viewer.slotU32(1, kMsgSeverity));
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.Stop(3000));  // ends after its 1000 ms sleep
}

TEST_F(VYXThreadTest, PriorityKeptBeforeStartAndBadOneReportedAtStart)
{
    CountingThread thread;
    int32_t level = 0;
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.GetPriority(&level));
    EXPECT_EQ(VYX_ThreadPriority_Normal, level);
    // Before the start a level is only stored, so even 7 is accepted and read back. It is checked
    // when Start applies it: the bad value is reported there, but the thread still starts.
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.SetPriority(7));
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.GetPriority(&level));
    EXPECT_EQ(7, level);
    EXPECT_EQ(VYX_STATUS_INITIALIZE, thread.GetPriority(nullptr));
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.Start());
    const auto badText = [&](int32_t bad) {
        char text[128];
        // The address is taken through the base class, because that is the pointer the base class
        // has for itself when it prints.
        std::snprintf(text, sizeof text, "VYXThread(%p)::SetPriority:\t bad thread priority %d",
                      static_cast<void*>(static_cast<VYXThread*>(&thread)), bad);
        return std::string(text);
    };
    EXPECT_EQ(1, count(badText(7)));
    // With a thread running, the level is applied at once, so the caller gets the range error
    // directly.
    EXPECT_EQ(VYX_STATUS_RANGE, thread.SetPriority(0));  // invalid while running
    EXPECT_EQ(1, count(badText(0)));
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.Stop());
}

TEST_F(VYXThreadTest, LowestLevelLowersTheRunningThread)
{
    CountingThread thread;
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Start());
    // The id is needed below to read the nice value, and it is known only after ThreadInit has
    // run.
    ASSERT_TRUE(waitFor([&] { return thread.seenId != 0; }));
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.SetPriority(VYX_ThreadPriority_Low));
    // getpriority may return -1 as a real nice value, so only errno, cleared beforehand, tells an
    // error apart. On Linux PRIO_PROCESS accepts a thread id and then speaks of that one thread; 0
    // stands for the caller.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread.seenId);
    EXPECT_EQ(0, errno);
    EXPECT_GT(nice, getpriority(PRIO_PROCESS, 0)) << "lowest runs nicer than this thread";
    int32_t level = 0;
    thread.GetPriority(&level);
    EXPECT_EQ(VYX_ThreadPriority_Low, level);
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.Stop());
}

TEST_F(VYXThreadTest, LevelsKeepTheirOrderOfMeaning)
{
    CountingThread thread;
    ASSERT_EQ(VYX_STATUS_SUCCESS, thread.Start());
    ASSERT_TRUE(waitFor([&] { return thread.seenId != 0; }));
    // lowest < normal < above normal < highest < time-critical
    const int32_t kOrder[] = {VYX_ThreadPriority_Low, VYX_ThreadPriority_Normal, VYX_ThreadPriority_AboveNormal,
                              VYX_ThreadPriority_High, VYX_ThreadPriority_TimeCritical};
    // Starts above the highest nice value, 19, so the first level that is applied passes. After
    // that each higher level must have a strictly lower nice value than the one before.
    int previousNice = 100;
    for (int32_t level : kOrder) {
        SCOPED_TRACE(level);
        const VYXStatus status = thread.SetPriority(level);
        // A refused level is left out of the comparison: previousNice keeps the value of the last
        // level that was really set.
        if (status == VYX_STATUS_FAIL && geteuid() != 0) {
            // Raising needs privilege: refused and said so, never a crash.
            EXPECT_NE(std::string::npos, viewer.lastText().find("refused"));
            continue;
        }
        ASSERT_EQ(VYX_STATUS_SUCCESS, status);
        const int nice = getpriority(PRIO_PROCESS, thread.seenId);
        EXPECT_LT(nice, previousNice);
        previousNice = nice;
    }
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.Stop());
}

TEST_F(VYXThreadTest, NotSupportedSlotsFail)
{
    VYXThread thread;
    EXPECT_EQ(VYX_STATUS_FAIL, thread.NotSupported());
    EXPECT_EQ(VYX_STATUS_FAIL, thread.NotSupported2());
    // Without a start there is no thread to speak of: both queries say no, and Stop and Kill
    // succeed because nothing is left to do.
    EXPECT_FALSE(thread.Active());
    EXPECT_FALSE(thread.IsCurrentThread());
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.Stop(100));
    EXPECT_EQ(VYX_STATUS_SUCCESS, thread.Kill(0));
}

}  // namespace
