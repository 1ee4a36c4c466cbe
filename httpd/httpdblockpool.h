#pragma once

#include <cstddef>
#include <mutex>

#include "httpd/httpdresult.h"

// A cache of equal-size blocks. Once filled it is registered, so that
// httpdReclaim can give its cached blocks back when memory runs out.
class HttpdBlockPool {
public:
    HttpdBlockPool(size_t blockSize, size_t maxCached);
    ~HttpdBlockPool();
    HttpdBlockPool(const HttpdBlockPool&) = delete;
    HttpdBlockPool& operator=(const HttpdBlockPool&) = delete;

    // Allocates `count` blocks into the cache; 7 (nothing registered) when one fails.
    HttpdResult fill(size_t count);
    // A cached block, or a new one (null when memory runs out). Caller owns it.
    void* get();
    // Caches the block while below the maximum, else frees it; null is ignored.
    void put(void* block);
    // Frees cached blocks until at most `count` remain.
    void trim(size_t count);
    // Frees every cached block (used by httpdReclaim).
    void reclaim();

    size_t cachedCount() const;
    size_t blockSize() const { return blockSize_; }

    struct Registration {
        Registration* next = nullptr;
        Registration* prev = nullptr;
        HttpdBlockPool* pool = nullptr;
    };

private:
    mutable std::mutex poolLock_;  // guards cached_ and cachedCount_
    void* cached_ = nullptr;       // free blocks linked through their first 8 bytes
    size_t cachedCount_ = 0;
    size_t maxCached_;
    size_t blockSize_;
    Registration registration_;
    bool registered_ = false;      // changed only under the registry lock
};
