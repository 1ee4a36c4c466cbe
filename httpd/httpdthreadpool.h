#pragma once

#include <cstdint>

#include "httpd/httpdresult.h"

// The process-wide worker pool of the servers: 8 workers at start, one more
// started when a dispatch finds none idle, up to a fixed ceiling
// (HttpdLimits::kRequestWorkers) whatever the connections; idle workers above
// 16 retired by a reaper every 60 s. Never shut down.
class HttpdThreadPool {
public:
    typedef void (*Job)(void* a, void* b, void* c);
    enum Priority { kAboveNormal = 0, kNormal = 1 };

    // Once per process (httpdInitialise); later calls return 0 at once.
    static HttpdResult initialise();
    // Hands the job to an idle worker, or one started for it below the ceiling;
    // false when there is none, and then `idleEventFd` (an eventfd, -1: none) is
    // written once when a worker is next idle. At the ceiling an idle worker is
    // taken even when it is beyond the 16 counted for dispatch.
    static bool dispatch(Job job, void* a, void* b, void* c, int priorityIndex, int idleEventFd = -1);
    // `eventFd` is no longer written (before it closes).
    static void cancelIdleWait(int eventFd);
    // Starts one worker and waits until it is ready.
    static bool spawnWorker();

    // A job that waits on something outside the server (a card's answer) says so
    // around the wait: meanwhile its worker is not counted against the ceiling, so
    // that such waits never hold the places of the requests that need none. No-ops
    // on a thread that is not the pool's.
    static void beginOutsideWait();
    static void endOutsideWait();
    class OutsideWait {
    public:
        OutsideWait() { beginOutsideWait(); }
        ~OutsideWait() { endOutsideWait(); }
        OutsideWait(const OutsideWait&) = delete;
        OutsideWait& operator=(const OutsideWait&) = delete;
    };

    static int workerCount();
    static int idleCount();

    // Test-only: the reaper's period, and the ceiling (0: kRequestWorkers).
    static void setReaperPeriodForTest(uint32_t periodMs);
    static void setWorkerLimitForTest(int maxWorkers);
};
