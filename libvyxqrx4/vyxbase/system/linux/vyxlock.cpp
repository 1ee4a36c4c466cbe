#include "vyxbase/system/vyxlock.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "vyxbase/system/vyxthread.h"

// std::recursive_timed_mutex has no owner test, so Lock(0) by another thread
// and the count rules are built from a mutex, a condition, owner and count.
class VYXRecursiveTimedMutex {
public:
    std::mutex mutex;  // guards owner and count
    std::condition_variable released;
    uint32_t owner = 0;  // thread id, 0 when free
    uint32_t count = 0;
};

namespace {

int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

VYXLock::VYXLock(const char* name) : mName(name ? name : ""), mMutex(new VYXRecursiveTimedMutex) {}

VYXLock::~VYXLock()
{
    delete mMutex;
    mMutex = nullptr;
}

VYXStatus VYXLock::Lock(uint32_t timeoutMs)
{
    if (!mMutex)
        return VYX_STATUS_FAIL;
    const uint32_t self = VYXThread::GetThreadId();
    const bool forever = timeoutMs == VYX_LOCK_WAIT_FOREVER;
    int64_t deadlineNs = std::numeric_limits<int64_t>::max();
    if (!forever) {
        const int64_t now = steadyNowNs();
        const int64_t wait = static_cast<int64_t>(timeoutMs) * 1000000;
        if (now <= std::numeric_limits<int64_t>::max() - wait)
            deadlineNs = now + wait;
    }

    std::unique_lock<std::mutex> guard(mMutex->mutex);
    if (mMutex->count > 0 && mMutex->owner == self) {
        ++mMutex->count;
        return VYX_STATUS_SUCCESS;
    }
    // The condition wait is a cancellation point inside noexcept code: a
    // VYXThread::Kill arriving there would end the whole process. Cancel only
    // after the wait.
    int cancelState = PTHREAD_CANCEL_ENABLE;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &cancelState);
    bool taken = true;
    if (forever) {
        mMutex->released.wait(guard, [this] { return mMutex->count == 0; });
    } else {
        const std::chrono::steady_clock::time_point deadline{std::chrono::nanoseconds(deadlineNs)};
        taken = mMutex->released.wait_until(guard, deadline, [this] { return mMutex->count == 0; });
    }
    pthread_setcancelstate(cancelState, nullptr);
    if (!taken)
        return VYX_STATUS_TIMEOUT;
    mMutex->owner = self;
    mMutex->count = 1;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXLock::Unlock()
{
    if (!mMutex)
        return VYX_STATUS_FAIL;
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(mMutex->mutex);
        if (mMutex->count > 0 && --mMutex->count == 0) {
            mMutex->owner = 0;
            wake = true;
        }
    }
    if (wake)
        mMutex->released.notify_one();
    return VYX_STATUS_SUCCESS;
}

bool VYXLock::IsValid() const
{
    return mMutex != nullptr;
}

VYXAutoLock::VYXAutoLock(VYXLock* lock) : mLock(lock)
{
    if (mLock)
        (void)mLock->Lock(VYX_LOCK_WAIT_FOREVER);
}

VYXAutoLock::~VYXAutoLock()
{
    if (mLock)
        (void)mLock->Unlock();
}
