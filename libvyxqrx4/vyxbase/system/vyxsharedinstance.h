#ifndef VYXBASE_SYSTEM_VYXSHAREDINSTANCE_H
#define VYXBASE_SYSTEM_VYXSHAREDINSTANCE_H

#include <cstdint>

#include "vyxbase/system/vyxatomic.h"
#include "vyxbase/system/vyxlock.h"

// The counted holder of a shared instance. The count changes only atomically;
// the instance may be absent.
template <class T>
struct VYXSharedHolder {
    int32_t count;
    T* instance;
};

// The one T of a process, built on first use and shared through counted
// references to its holder. The process holds a reference of its own from
// static start-up until this object is destroyed at exit; define one at
// namespace scope, where its lock outlives that last release.
template <class T>
class VYXSharedInstance {
public:
    typedef VYXSharedHolder<T> Holder;

    VYXSharedInstance() : mHolder(new Holder{1, nullptr}) {}
    // Gives back the process's reference, destroying the instance unless a
    // reference is still out.
    ~VYXSharedInstance() {
        VYXAutoLock lock(&mLock);
        Holder* holder = mHolder;
        mHolder = nullptr;
        Release(holder);
    }

    // A reference to the current holder (its count raised by one); with create
    // set the instance is built first when there is none. Null once the
    // process's reference went at exit. Give it back with Release.
    Holder* Acquire(bool create) {
        VYXAutoLock lock(&mLock);
        if (!mHolder)
            return nullptr;
        if (!mHolder->instance && create) {
            // The process's reference moves to a new holder; references to the
            // empty one keep it until they are given back.
            T* built = new T;
            Release(mHolder);
            mHolder = new Holder{1, built};
        }
        VYXAtomic::Increment(&mHolder->count);
        return mHolder;
    }

    // Gives one reference back: a count of 0 stays; the last one destroys the
    // instance and frees the holder.
    static void Release(Holder* holder) {
        if (!holder || VYXAtomic::Load(&holder->count) == 0)
            return;
        if (VYXAtomic::Decrement(&holder->count) != 0)
            return;
        delete holder->instance;
        delete holder;
    }

    // Recursive; held around the holder's changes and the one construction.
    VYXLock* Lock() { return &mLock; }

private:
    VYXSharedInstance(const VYXSharedInstance&) = delete;
    VYXSharedInstance& operator=(const VYXSharedInstance&) = delete;

    VYXLock mLock;  // guards mHolder
    Holder* mHolder;
};

#endif
