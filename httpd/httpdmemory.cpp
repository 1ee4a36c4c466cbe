/*
 * Wraps the C allocator so that a failed attempt first frees cached pool blocks and is then
 * repeated once. Both attempts pass through the test failure counter.
 */
#include "httpd/httpdmemory.h"

#include <atomic>
#include <cstdlib>

#include "httpd/httpdblockpool.h"

namespace {

std::atomic<int> gFailures{0};

bool injectedFailure()
{
    int left = gFailures.load(std::memory_order_relaxed);
    // A failed exchange reloads `left`, so threads racing for the last injected failure cannot
    // take the count below zero.
    while (left > 0) {
        if (gFailures.compare_exchange_weak(left, left - 1))
            return true;
    }
    return false;
}

void* tryAlloc(size_t size)
{
    return injectedFailure() ? nullptr : std::malloc(size);
}

void* tryRealloc(void* block, size_t size)
{
    return injectedFailure() ? nullptr : std::realloc(block, size);
}

} // namespace

void httpdSetAllocationFailuresForTest(int failures)
{
    gFailures = failures;
}

void* httpdAlloc(size_t size)
{
    // malloc(0) may return null, which would look like exhausted memory.
    if (size == 0)
        size = 1;
    void* block = tryAlloc(size);
    if (!block) {
        httpdReclaim();
        block = tryAlloc(size);
    }
    return block;
}

void* httpdRealloc(void* block, size_t size)
{
    if (size == 0)
        size = 1;
    void* grown = tryRealloc(block, size);
    // A failed realloc leaves `block` valid, so it can be tried again, and the caller still owns
    // it if null is returned.
    if (!grown) {
        httpdReclaim();
        grown = tryRealloc(block, size);
    }
    return grown;
}

void* httpdShrinkOrFree(void* block, size_t size)
{
    void* resized = httpdRealloc(block, size);
    if (!resized)
        std::free(block);
    return resized;
}

void httpdFree(void* block)
{
    std::free(block);
}
