#include "httpd/httpdthreadpool.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "httpd/httpdlimits.h"
#include "httpd/httpdtext.h"

namespace {

constexpr int kInitialWorkers = 8;
constexpr int kIdleKept = 16;
constexpr uint32_t kReaperPeriodMs = 60000;
// Nice values for the two priority indexes (above normal, normal).
constexpr int kNiceByPriority[2] = {-1, 0};

struct Worker {
    Worker* nextIdle = nullptr;
    std::condition_variable wake;  // waits under poolLock
    bool woken = false;
    HttpdThreadPool::Job job = nullptr;
    void* args[3] = {nullptr, nullptr, nullptr};
    pid_t tid = 0;
    int priorityIndex = HttpdThreadPool::kNormal;
    int appliedIndex = -1;  // none yet: the thread has the spawner's
};

// Counting semaphore that records at most kIdleKept counts, like the
// platform semaphore with a maximum the pool was made for.
class IdleSemaphore {
public:
    void release()
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (count_ < kIdleKept) {
            ++count_;
            available_.notify_one();
        }
    }
    int count()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return count_;
    }
    bool tryTake(std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> guard(lock_);
        if (!available_.wait_for(guard, wait, [this] { return count_ > 0; }))
            return false;
        --count_;
        return true;
    }

private:
    std::mutex lock_;  // guards count_
    std::condition_variable available_;
    int count_ = 0;
};

struct Pool {
    std::mutex poolLock;  // guards the idle stack, both counters and every worker's wake state
    std::mutex spawnLock; // one worker starts at a time; taken before poolLock
    std::condition_variable started;
    std::condition_variable reaperWake;
    IdleSemaphore idle;
    Worker* idleStack = nullptr;
    int idleCount = 0;
    int workerCount = 0;
    int outsideWaits = 0;  // workers in a wait on something outside, not counted for the ceiling
    uint32_t reaperPeriodMs = kReaperPeriodMs;
    int ceiling = HttpdLimits::kRequestWorkers;
    // Event descriptors written once when a worker is next idle (a waiting room with a
    // request ready and no worker for it).
    std::vector<int> idleWaiters;
    bool initialised = false;
};

Pool& pool()
{
    static Pool* p = new Pool();  // never destroyed: workers outlive static destruction
    return *p;
}

thread_local bool tPoolWorker = false;

// With poolLock held. Those waiting outside are bounded by the connections
// that can wait, each with its own bound.
bool atCeiling(const Pool& p)
{
    return p.workerCount - p.outsideWaits >= p.ceiling || p.workerCount >= p.ceiling + HttpdLimits::kMaxConnections;
}

// With poolLock held: a worker is idle again.
void tellIdleWaiters(Pool& p)
{
    for (int fd : p.idleWaiters) {
        uint64_t one = 1;
        while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
    p.idleWaiters.clear();
}

void applyPriority(Worker* w)
{
    // Per-thread nice on Linux; raising priority needs privileges, and a
    // refusal leaves the thread at normal priority, which still works.
    setpriority(PRIO_PROCESS, static_cast<id_t>(w->tid), kNiceByPriority[w->priorityIndex ? 1 : 0]);
}

struct StartInfo {
    bool done = false;
    bool ok = false;
};

void* workerBody(void* arg)
{
    StartInfo* start = static_cast<StartInfo*>(arg);
    Pool& p = pool();
    Worker self;
    self.tid = static_cast<pid_t>(syscall(SYS_gettid));
    tPoolWorker = true;
    std::unique_lock<std::mutex> guard(p.poolLock);
    self.nextIdle = p.idleStack;
    p.idleStack = &self;
    ++p.idleCount;
    ++p.workerCount;
    // The count goes up before the spawner hears of the start: a dispatch
    // waits only 1 ms for it once spawnWorker has returned.
    p.idle.release();
    start->ok = true;
    start->done = true;
    p.started.notify_all();
    guard.unlock();

    for (;;) {
        guard.lock();
        self.wake.wait(guard, [&] { return self.woken; });
        self.woken = false;
        HttpdThreadPool::Job job = self.job;
        guard.unlock();
        if (!job)
            break;
        job(self.args[0], self.args[1], self.args[2]);
        guard.lock();
        self.job = nullptr;
        // Started past the ceiling while others waited outside: once they are back, the
        // extra worker ends here rather than waiting for the reaper's round.
        if (p.workerCount - p.outsideWaits > p.ceiling) {
            guard.unlock();
            break;
        }
        self.nextIdle = p.idleStack;
        p.idleStack = &self;
        ++p.idleCount;
        // Counted for dispatch in the same step (as at the start): whoever sees the worker idle
        // can also have it.
        p.idle.release();
        if (!p.idleWaiters.empty())
            tellIdleWaiters(p);
        guard.unlock();
    }
    guard.lock();
    --p.workerCount;
    return nullptr;
}

void* reaperBody(void*)
{
    Pool& p = pool();
    std::unique_lock<std::mutex> guard(p.poolLock);
    for (;;) {
        uint32_t period = p.reaperPeriodMs;
        if (p.reaperWake.wait_for(guard, std::chrono::milliseconds(period)) == std::cv_status::no_timeout)
            continue;  // the period changed: wait again with the new one
        while (p.idleCount > kIdleKept) {
            Worker* w = p.idleStack;
            p.idleStack = w->nextIdle;
            --p.idleCount;
            w->job = nullptr;
            w->woken = true;
            w->wake.notify_one();
        }
    }
    return nullptr;
}

// 0 or the error number of the failed call.
int startThread(void* (*body)(void*), void* arg)
{
    pthread_attr_t attr;
    int r = pthread_attr_init(&attr);
    if (r != 0)
        return r;
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    r = pthread_create(&thread, &attr, body, arg);
    pthread_attr_destroy(&attr);
    return r;
}

} // namespace

HttpdResult HttpdThreadPool::initialise()
{
    Pool& p = pool();
    {
        std::lock_guard<std::mutex> spawn(p.spawnLock);
        if (p.initialised)
            return kHttpdOk;
        int error = startThread(reaperBody, nullptr);
        if (error != 0)
            return httpdResultFromErrno(error);
        p.initialised = true;
    }
    for (int i = 0; i < kInitialWorkers; ++i)
        spawnWorker();
    return kHttpdOk;
}

bool HttpdThreadPool::spawnWorker()
{
    Pool& p = pool();
    std::lock_guard<std::mutex> spawn(p.spawnLock);
    {
        std::lock_guard<std::mutex> guard(p.poolLock);
        if (atCeiling(p))
            return false;
    }
    StartInfo start;
    if (startThread(workerBody, &start) != 0)
        return false;
    std::unique_lock<std::mutex> guard(p.poolLock);
    p.started.wait(guard, [&] { return start.done; });
    return start.ok;
}

bool HttpdThreadPool::dispatch(Job job, void* a, void* b, void* c, int priorityIndex, int idleEventFd)
{
    Pool& p = pool();
    bool counted = p.idle.tryTake(std::chrono::milliseconds(0));
    // A started worker is counted before spawnWorker returns: no wait for it.
    if (!counted && spawnWorker())
        counted = p.idle.tryTake(std::chrono::milliseconds(0));
    std::lock_guard<std::mutex> guard(p.poolLock);
    // One freed since (counted under poolLock as it is listed): the waiter must not miss it.
    if (!counted)
        counted = p.idle.tryTake(std::chrono::milliseconds(0));
    // Idle workers beyond the counted ones would otherwise make the pool grow
    // past its ceiling, one worker per dispatch, until the reaper's next round.
    if (!counted && !(atCeiling(p) && p.idleCount > p.idle.count())) {
        if (idleEventFd >= 0 && std::find(p.idleWaiters.begin(), p.idleWaiters.end(), idleEventFd) == p.idleWaiters.end())
            p.idleWaiters.push_back(idleEventFd);
        return false;
    }
    Worker* w = p.idleStack;
    if (!w)
        return false;  // cannot happen: a count is taken only for a listed worker
    p.idleStack = w->nextIdle;
    --p.idleCount;
    w->job = job;
    w->args[0] = a;
    w->args[1] = b;
    w->args[2] = c;
    w->priorityIndex = priorityIndex;
    // A system call only when it changes: most jobs come at the same priority.
    if (w->appliedIndex != priorityIndex) {
        applyPriority(w);
        w->appliedIndex = priorityIndex;
    }
    w->woken = true;
    w->wake.notify_one();
    return true;
}

void HttpdThreadPool::beginOutsideWait()
{
    if (!tPoolWorker)
        return;
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.poolLock);
    ++p.outsideWaits;
    // A request that found no worker may have one now.
    if (!p.idleWaiters.empty())
        tellIdleWaiters(p);
}

void HttpdThreadPool::endOutsideWait()
{
    if (!tPoolWorker)
        return;
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.poolLock);
    --p.outsideWaits;
}

int HttpdThreadPool::workerCount()
{
    std::lock_guard<std::mutex> guard(pool().poolLock);
    return pool().workerCount;
}

int HttpdThreadPool::idleCount()
{
    std::lock_guard<std::mutex> guard(pool().poolLock);
    return pool().idleCount;
}

void HttpdThreadPool::setReaperPeriodForTest(uint32_t periodMs)
{
    std::lock_guard<std::mutex> guard(pool().poolLock);
    pool().reaperPeriodMs = periodMs ? periodMs : kReaperPeriodMs;
    pool().reaperWake.notify_all();
}

void HttpdThreadPool::cancelIdleWait(int eventFd)
{
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.poolLock);
    for (size_t i = 0; i < p.idleWaiters.size();) {
        if (p.idleWaiters[i] == eventFd)
            p.idleWaiters.erase(p.idleWaiters.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void HttpdThreadPool::setWorkerLimitForTest(int maxWorkers)
{
    std::lock_guard<std::mutex> guard(pool().poolLock);
    pool().ceiling = maxWorkers > 0 ? maxWorkers : HttpdLimits::kRequestWorkers;
}
