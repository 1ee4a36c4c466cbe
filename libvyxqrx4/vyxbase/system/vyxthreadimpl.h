#ifndef VYXBASE_SYSTEM_VYXTHREADIMPL_H
#define VYXBASE_SYSTEM_VYXTHREADIMPL_H

#include <atomic>
#include <cstdint>

#include "vyxbase/system/vyxlock.h"
#include "vyxbase/system/vyxthread.h"

// Platform side of VYXThread: owns the native thread. One implementation file
// per platform (system/linux/vyxthreadimpl.cpp here).
class VYXThreadImpl {
public:
    explicit VYXThreadImpl(VYXThread* owner);
    // Stops the thread without a time limit first.
    virtual ~VYXThreadImpl();

    VYXStatus Start();
    VYXStatus Stop(uint32_t timeoutMs);
    VYXStatus Kill(uint32_t exitCode);
    bool Active();
    bool IsCurrentThread() const;
    VYXStatus SetPriority(int32_t level);
    VYXStatus GetPriority(int32_t* level) const;
    VYXStatus Attach(VYXThreadFunction function, void* context);
    bool Terminate() const;

private:
    VYXThreadImpl(const VYXThreadImpl&) = delete;
    VYXThreadImpl& operator=(const VYXThreadImpl&) = delete;

    static void* ThreadEntry(void* argument);
    // Under mLock: joins a finished thread and forgets its handle. True when
    // a thread is still running.
    bool runningLocked();
    VYXStatus applyPriorityLocked(int32_t level);

    VYXThread* mOwner;
    uint64_t mHandle;    // pthread_t of the started thread
    bool mHasHandle;
    std::atomic<uint32_t> mThreadId;  // written by the new thread before Start returns
    std::atomic<int32_t> mPriority;  // read by GetPriority without the lock
    VYXThreadFunction mFunction;
    void* mContext;
    VYXLock mLock;  // guards the handle, id and priority against each other's callers
    std::atomic<bool> mStopRequested;  // read by the thread without the lock
};

#endif
