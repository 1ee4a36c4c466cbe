#ifndef VYXBASE_SYSTEM_VYXTHREAD_H
#define VYXBASE_SYSTEM_VYXTHREAD_H

#include <cstdint>

#include "vyxbase/vyxstatus.h"

class VYXThread;
class VYXThreadImpl;

// Levels keep their meaning's order: lowest, normal, highest, time-critical,
// above normal. Anything outside 1 to 5 is invalid.
enum VYXThreadPriority : int32_t {
    VYX_ThreadPriority_Unknown = 0,
    VYX_ThreadPriority_Low = 1,
    VYX_ThreadPriority_Normal = 2,
    VYX_ThreadPriority_High = 3,
    VYX_ThreadPriority_TimeCritical = 4,
    VYX_ThreadPriority_AboveNormal = 5,
};

// An attached function runs instead of ThreadRoutine, as function(owner, context).
typedef void (*VYXThreadFunction)(VYXThread* thread, void* context);

// SDK thread object: derive and override ThreadInit/ThreadLoop/ThreadFlush, or
// Attach a function. The destructor waits without limit for the thread to end,
// so a derived class stops its thread in its own destructor (the hooks are gone
// by the time this one runs).
class VYXThread {
public:
    VYXThread();
    virtual ~VYXThread();

    // 0 when started or already running; -1 when the thread cannot be created.
    virtual VYXStatus Start();
    // Asks the thread to finish and waits up to timeoutMs (0xFFFFFFFF: no
    // limit; 0: forget the thread without waiting). -3 on time-out, thread
    // still running; -1 when the wait fails.
    virtual VYXStatus Stop(uint32_t timeoutMs = 0xFFFFFFFF);
    // Cancels a running thread. Here that is a deferred cancel: the thread ends
    // at its next cancellation point (a sleep, a wait, blocking I/O).
    virtual VYXStatus Kill(uint32_t exitCode = 0);
    virtual bool Active();
    virtual bool IsCurrentThread();
    // Keeps the level; applies it to a running thread (-4 when invalid, -1
    // when the system refuses, as it does for raised levels without privilege).
    virtual VYXStatus SetPriority(int32_t level);
    // -5 for a null pointer; otherwise the kept level, valid or not.
    virtual VYXStatus GetPriority(int32_t* level);
    virtual VYXStatus NotSupported();
    virtual VYXStatus ThreadRoutine();
    virtual VYXStatus ThreadInit();
    virtual bool ThreadLoop();
    virtual VYXStatus ThreadFlush();
    // True once a stop was asked for; the thread's own code polls it.
    virtual bool Terminate();
    // Takes effect at the next start. Attach before starting.
    virtual VYXStatus Attach(VYXThreadFunction function, void* context);
    virtual VYXStatus NotSupported2();

    // The calling thread's system id (gettid).
    static uint32_t GetThreadId();

private:
    VYXThread(const VYXThread&) = delete;
    VYXThread& operator=(const VYXThread&) = delete;

    VYXThreadImpl* mImpl;
};

#endif
