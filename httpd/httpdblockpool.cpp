/*
 * Keeps free blocks on a stack linked through the blocks themselves: get() pops, put() pushes, and
 * both turn to the allocator when the cache cannot serve. A complete fill() enters the pool in a
 * global list, which httpdReclaim() walks to empty every registered pool. Since a failing
 * allocation may come back into that walk, no pool calls httpdAlloc with a lock held.
 */
#include "httpd/httpdblockpool.h"

#include "httpd/httpdmemory.h"

namespace {

// The registry of filled pools; its lock is taken before any pool's lock.
std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}
HttpdBlockPool::Registration* gRegistryHead = nullptr;  // guarded by registryLock()

void* nextOf(void* block)
{
    return *static_cast<void**>(block);
}

// Initialised before main so httpdReclaim never races its construction.
const bool kRegistryReady = (registryLock(), true);

} // namespace

// A free block stores the link to the next one in its first bytes, hence the minimum of 8.
HttpdBlockPool::HttpdBlockPool(size_t blockSize, size_t maxCached)
    : maxCached_(maxCached), blockSize_(blockSize < 8 ? 8 : blockSize)
{
    (void)kRegistryReady;
    registration_.pool = this;
}

HttpdBlockPool::~HttpdBlockPool()
{
    {
        // Leaving the list under the registry lock comes first: after that no httpdReclaim() can
        // reach the pool while it is torn down.
        std::lock_guard<std::mutex> registry(registryLock());
        if (registered_) {
            if (registration_.prev)
                registration_.prev->next = registration_.next;
            else
                gRegistryHead = registration_.next;
            if (registration_.next)
                registration_.next->prev = registration_.prev;
            registered_ = false;
        }
    }
    reclaim();
}

HttpdResult HttpdBlockPool::fill(size_t count)
{
    // Allocated without the pool's lock: a failing allocation reclaims every
    // registered pool (this one too), which takes the registry lock and then
    // each pool's lock.
    size_t made = 0;
    void* first = nullptr;
    // The first block made is the chain's tail. For three blocks A, B, C the chain is C, B, A, and
    // A is then linked to the old cache in one step.
    void* last = nullptr;
    for (; made < count; ++made) {
        void* block = httpdAlloc(blockSize_);
        if (!block)
            break;
        *static_cast<void**>(block) = first;
        // The chain stays local until complete, so a reclaim set off by a later allocation cannot
        // free it.
        first = block;
        if (!last)
            last = block;
    }
    if (first) {
        std::lock_guard<std::mutex> guard(poolLock_);
        *static_cast<void**>(last) = cached_;
        cached_ = first;
        // The maximum is not applied here; put() frees returned blocks until the count is below
        // it.
        cachedCount_ += made;
    }
    // On a shortfall the blocks already made stay cached.
    if (made < count)
        return kHttpdNoMemory;
    std::lock_guard<std::mutex> registry(registryLock());
    if (!registered_) {
        registration_.prev = nullptr;
        registration_.next = gRegistryHead;
        if (gRegistryHead)
            gRegistryHead->prev = &registration_;
        gRegistryHead = &registration_;
        registered_ = true;
    }
    return kHttpdOk;
}

void* HttpdBlockPool::get()
{
    {
        std::lock_guard<std::mutex> guard(poolLock_);
        if (cached_) {
            void* block = cached_;
            cached_ = nextOf(block);
            --cachedCount_;
            return block;
        }
    }
    // Reached with the pool's lock released, because a reclaim during the allocation would take
    // that same non-recursive mutex.
    return httpdAlloc(blockSize_);
}

void HttpdBlockPool::put(void* block)
{
    if (!block)
        return;
    {
        std::lock_guard<std::mutex> guard(poolLock_);
        if (cachedCount_ < maxCached_) {
            *static_cast<void**>(block) = cached_;
            cached_ = block;
            ++cachedCount_;
            return;
        }
    }
    httpdFree(block);
}

void HttpdBlockPool::trim(size_t count)
{
    std::lock_guard<std::mutex> guard(poolLock_);
    while (cachedCount_ > count && cached_) {
        void* block = cached_;
        cached_ = nextOf(block);
        --cachedCount_;
        httpdFree(block);
    }
}

void HttpdBlockPool::reclaim()
{
    trim(0);
}

size_t HttpdBlockPool::cachedCount() const
{
    std::lock_guard<std::mutex> guard(poolLock_);
    return cachedCount_;
}

void httpdReclaim()
{
    // Held for the whole walk so that no pool can unlink itself midway. The caller must hold
    // neither this lock nor a registered pool's lock.
    std::lock_guard<std::mutex> registry(registryLock());
    for (HttpdBlockPool::Registration* r = gRegistryHead; r; r = r->next)
        r->pool->reclaim();
}
