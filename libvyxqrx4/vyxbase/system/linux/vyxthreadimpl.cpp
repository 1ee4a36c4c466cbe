/*
 * Runs at most one joinable pthread at a time for its owner, calling either an attached function
 * or the owner's ThreadRoutine. Start creates the thread and waits until it has published its
 * kernel id, which the priority calls need. Stop raises a flag that the thread reads through
 * Terminate, then joins, waits for a limited time or detaches; Kill cancels instead. The handle is
 * guarded by mLock, and the methods ending in Locked expect the caller to hold it. The thread id
 * and the stop flag are atomic and are read without it.
 */
#include "vyxbase/system/vyxthreadimpl.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <cxxabi.h>
#include <semaphore.h>

#include "vyxbase/vyxlog.h"

namespace {

// Nice values in the order of the levels' meaning. Raised levels need
// privilege (CAP_SYS_NICE); without it setpriority refuses and we say so.
bool niceForLevel(int32_t level, int& nice)
{
    // A lower nice value means a larger share of the processor. An unknown level leaves nice
    // untouched.
    switch (level) {
    case VYX_ThreadPriority_Low: nice = 10; return true;
    case VYX_ThreadPriority_Normal: nice = 0; return true;
    case VYX_ThreadPriority_AboveNormal: nice = -5; return true;
    case VYX_ThreadPriority_High: nice = -10; return true;
    case VYX_ThreadPriority_TimeCritical: nice = -20; return true;
    default: return false;
    }
}

// Lives on the stack of Start, which is why Start has to wait for the post before it returns.
struct StartBlock {
    VYXThreadImpl* impl;
    sem_t started;  // posted once the new thread has stored its id
};

pthread_t toPthread(uint64_t handle)
{
    return static_cast<pthread_t>(handle);
}

}  // namespace

VYXThreadImpl::VYXThreadImpl(VYXThread* owner)
    : mOwner(owner), mHandle(0), mHasHandle(false), mThreadId(0), mPriority(VYX_ThreadPriority_Normal),
      mFunction(nullptr), mContext(nullptr), mStopRequested(false)
{
}

VYXThreadImpl::~VYXThreadImpl()
{
    (void)Stop(0xFFFFFFFF);
}

void* VYXThreadImpl::ThreadEntry(void* argument)
{
    StartBlock* start = static_cast<StartBlock*>(argument);
    VYXThreadImpl* impl = start->impl;
    if (!impl) {
        // Posted on this path too, or Start would wait forever.
        sem_post(&start->started);
        return reinterpret_cast<void*>(uintptr_t(0));
    }
    // Stored before the post, so that Start can set the priority by this id as soon as it wakes.
    impl->mThreadId.store(VYXThread::GetThreadId());
    sem_post(&start->started);  // start is gone after this
    try {
        if (impl->mFunction)
            impl->mFunction(impl->mOwner, impl->mContext);
        else
            (void)impl->mOwner->ThreadRoutine();
    } catch (abi::__forced_unwind&) {
        throw;  // Kill's cancellation unwinds through here and must go on
    } catch (...) {
        // An exception leaving the entry function would terminate the whole process, so it is
        // logged and ends just this thread.
        VYX_LOG(Unknown, Error, "VYXThread(%p)::ThreadProcStatic exception in thread function",
                static_cast<void*>(impl->mOwner));
        return reinterpret_cast<void*>(uintptr_t(0));
    }
    return reinterpret_cast<void*>(uintptr_t(1));
}

bool VYXThreadImpl::runningLocked()
{
    if (!mHasHandle)
        return false;
    // The zero-time wait: a finished thread is joined, which closes it.
    if (pthread_tryjoin_np(toPthread(mHandle), nullptr) == 0) {
        // A joined pthread_t must not be used again, so the handle is forgotten at once.
        mHasHandle = false;
        mHandle = 0;
        return false;
    }
    return true;
}

VYXStatus VYXThreadImpl::applyPriorityLocked(int32_t level)
{
    int nice = 0;
    if (!niceForLevel(level, nice)) {
        VYX_LOG(Unknown, Error, "VYXThread(%p)::SetPriority:\t bad thread priority %d", static_cast<void*>(mOwner),
                level);
        return VYX_STATUS_RANGE;
    }
    // Linux keeps a nice value for each thread, and PRIO_PROCESS with a kernel thread id changes
    // that one thread alone.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(mThreadId.load()), nice) != 0) {
        VYX_LOG(Unknown, Warning, "VYXThread(%p)::SetPriority:\t priority %d refused (errno=%d)",
                static_cast<void*>(mOwner), level, errno);
        return VYX_STATUS_FAIL;
    }
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXThreadImpl::Start()
{
    VYXAutoLock guard(&mLock);
    if (runningLocked())
        return VYX_STATUS_SUCCESS;
    // Cleared before the thread exists, so that it cannot see a stop request meant for its
    // predecessor.
    mStopRequested.store(false);

    StartBlock start{this, {}};
    if (sem_init(&start.started, 0, 0) != 0) {
        mThreadId.store(0);
        return VYX_STATUS_FAIL;
    }
    pthread_t thread{};
    if (pthread_create(&thread, nullptr, &VYXThreadImpl::ThreadEntry, &start) != 0) {
        sem_destroy(&start.started);
        mThreadId.store(0);
        return VYX_STATUS_FAIL;
    }
    // A signal may interrupt the wait. Going on early would destroy the semaphore while the new
    // thread still needs it.
    while (sem_wait(&start.started) != 0 && errno == EINTR) {
    }
    sem_destroy(&start.started);
    mHandle = static_cast<uint64_t>(thread);
    mHasHandle = true;

    (void)applyPriorityLocked(mPriority);  // a refusal leaves the default priority
    (void)runningLocked();
    return VYX_STATUS_SUCCESS;
}

// A timeout of 0 detaches without waiting, 0xFFFFFFFF waits without limit, and other values are
// milliseconds. mLock stays held during the wait, so the other locking calls block until it ends.
VYXStatus VYXThreadImpl::Stop(uint32_t timeoutMs)
{
    VYXAutoLock guard(&mLock);
    if (!runningLocked())
        return VYX_STATUS_SUCCESS;
    mStopRequested.store(true);
    if (timeoutMs == 0) {
        // A detached thread releases its own resources when it ends and can no longer be joined,
        // so the handle is dropped.
        pthread_detach(toPthread(mHandle));
        mHasHandle = false;
        mHandle = 0;
        mThreadId.store(0);
        return VYX_STATUS_SUCCESS;
    }
    int result = 0;
    if (timeoutMs == 0xFFFFFFFF) {
        result = pthread_join(toPthread(mHandle), nullptr);
    } else {
        // pthread_timedjoin_np takes a CLOCK_REALTIME deadline.
        timespec deadline{};
        clock_gettime(CLOCK_REALTIME, &deadline);
        // tv_nsec must stay below one second, so the excess is carried. With 1500 ms and a current
        // tv_nsec of 700000000, ns is 1200000000: tv_sec grows by 1 + 1 and tv_nsec becomes
        // 200000000.
        const int64_t ns = static_cast<int64_t>(deadline.tv_nsec) + static_cast<int64_t>(timeoutMs % 1000) * 1000000;
        deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000 + ns / 1000000000);
        deadline.tv_nsec = static_cast<long>(ns % 1000000000);
        result = pthread_timedjoin_np(toPthread(mHandle), nullptr, &deadline);
    }
    // The handle and the stop request both remain, so a later Stop can wait for the same thread
    // again.
    if (result == ETIMEDOUT) {
        VYX_LOG(Unknown, Warning, "VYXThread::Stop  timeout waiting to stop");
        return VYX_STATUS_TIMEOUT;
    }
    if (result != 0) {
        VYX_LOG(Unknown, Warning, "VYXThread::Stop  thread failed to stop");
        return VYX_STATUS_FAIL;
    }
    mHasHandle = false;
    mHandle = 0;
    mThreadId.store(0);
    return VYX_STATUS_SUCCESS;
}

// Only requests cancellation and does not wait; by default the thread ends at its next
// cancellation point.
VYXStatus VYXThreadImpl::Kill(uint32_t /*exitCode*/)
{
    VYXAutoLock guard(&mLock);
    if (!runningLocked())
        return VYX_STATUS_SUCCESS;
    // The exit code cannot be chosen: a cancelled thread ends with
    // PTHREAD_CANCELED. The handle stays for the next operation to join.
    return pthread_cancel(toPthread(mHandle)) == 0 ? VYX_STATUS_SUCCESS : VYX_STATUS_FAIL;
}

// More than a query: a thread found finished is joined here.
bool VYXThreadImpl::Active()
{
    VYXAutoLock guard(&mLock);
    return runningLocked();
}

bool VYXThreadImpl::IsCurrentThread() const
{
    const uint32_t id = mThreadId.load();
    // Id 0 stands for no thread and never matches.
    return id != 0 && id == VYXThread::GetThreadId();
}

VYXStatus VYXThreadImpl::SetPriority(int32_t level)
{
    VYXAutoLock guard(&mLock);
    // Kept even with no thread running, so that the next Start applies it.
    mPriority = level;
    if (!runningLocked())
        return VYX_STATUS_SUCCESS;
    return applyPriorityLocked(level);
}

// Gives the level last asked for, even if the system refused it.
VYXStatus VYXThreadImpl::GetPriority(int32_t* level) const
{
    if (!level)
        return VYX_STATUS_INITIALIZE;
    *level = mPriority;
    return VYX_STATUS_SUCCESS;
}

// ThreadEntry reads the pair when the thread begins, so it has to be set before Start. A null
// function selects ThreadRoutine.
VYXStatus VYXThreadImpl::Attach(VYXThreadFunction function, void* context)
{
    mFunction = function;
    mContext = context;
    return VYX_STATUS_SUCCESS;
}

// Takes no lock, so the running thread can poll it while Stop holds mLock and waits.
bool VYXThreadImpl::Terminate() const
{
    return mStopRequested.load();
}

uint32_t VYXThread::GetThreadId()
{
    // Not cached: a forked child's thread has a new id.
    return static_cast<uint32_t>(::gettid());
}
