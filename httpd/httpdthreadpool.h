#pragma once

#include <cstdint>

#include "httpd/httpdresult.h"

// The process-wide worker pool of the server: 8 workers at start, one more
// started when a dispatch finds none idle, idle workers above 16 retired by a
// reaper every 60 s. While servers run, the workers they reserved (one per
// connection they may hold, and their accept loops) and 16 more are its
// ceiling. Never shut down.
class HttpdThreadPool {
public:
    typedef void (*Job)(void* a, void* b, void* c);
    enum Priority { kAboveNormal = 0, kNormal = 1 };

    // Once per process (httpdInitialise); later calls return 0 at once.
    static HttpdResult initialise();
    // Hands the job to an idle worker; false when none is idle and none could
    // be made idle within 1 ms. At the ceiling an idle worker is taken even
    // when it is beyond the 16 counted for dispatch.
    static bool dispatch(Job job, void* a, void* b, void* c, int priorityIndex);
    // A running server's workers count towards the ceiling; it gives them back at its stop.
    static void reserve(int workers);
    static void unreserve(int workers);
    // Starts one worker and waits until it is ready.
    static bool spawnWorker();

    static int workerCount();
    static int idleCount();

    // Test-only: the reaper's period, and a ceiling on workers (0 = none).
    static void setReaperPeriodForTest(uint32_t periodMs);
    static void setWorkerLimitForTest(int maxWorkers);
};
