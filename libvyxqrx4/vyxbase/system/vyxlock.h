#ifndef VYXBASE_SYSTEM_VYXLOCK_H
#define VYXBASE_SYSTEM_VYXLOCK_H

#include <cstdint>
#include <string>

#include "vyxbase/vyxstatus.h"

class VYXRecursiveTimedMutex;

// Wait without limit.
const uint32_t VYX_LOCK_WAIT_FOREVER = 0xFFFFFFFF;

// Process-local recursive lock with a millisecond time-out. It does not
// coordinate processes.
class VYXLock {
public:
    // A null name leaves the name empty; the name is only kept.
    explicit VYXLock(const char* name = nullptr);
    virtual ~VYXLock();

    // 0 when taken (a holder takes it again at once, one level more),
    // -3 (VYX_STATUS_TIMEOUT) when not taken within timeoutMs. 0 tries once.
    virtual VYXStatus Lock(uint32_t timeoutMs = VYX_LOCK_WAIT_FOREVER);
    // Releases one level taken by the calling thread; returns 0.
    virtual VYXStatus Unlock();
    // False before construction ran (static start-up) and after destruction.
    virtual bool IsValid() const;
    virtual VYXLock* GetLock() { return this; }

    const std::string& GetName() const { return mName; }

private:
    VYXLock(const VYXLock&) = delete;
    VYXLock& operator=(const VYXLock&) = delete;

    std::string mName;
    VYXRecursiveTimedMutex* mMutex;
};

// Holds a lock for a scope. A null lock makes both ends a no-op.
class VYXAutoLock {
public:
    explicit VYXAutoLock(VYXLock* lock);
    virtual ~VYXAutoLock();

private:
    VYXAutoLock(const VYXAutoLock&) = delete;
    VYXAutoLock& operator=(const VYXAutoLock&) = delete;

    VYXLock* mLock;
};

#endif
