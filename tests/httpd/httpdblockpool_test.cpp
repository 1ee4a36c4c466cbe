#include "httpd/httpdblockpool.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "httpd/httpdmemory.h"

namespace {

TEST(HttpdBlockPool, CachesUpToItsMaximumAndReclaims)
{
    HttpdBlockPool pool(4, 2);  // block size raised to 8
    EXPECT_EQ(8u, pool.blockSize());
    ASSERT_EQ(kHttpdOk, pool.fill(2));
    EXPECT_EQ(2u, pool.cachedCount());
    void* a = pool.get();
    void* b = pool.get();
    void* c = pool.get();  // cache empty: a new block
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(0u, pool.cachedCount());
    pool.put(a);
    pool.put(b);
    pool.put(c);  // above the maximum: freed
    pool.put(nullptr);
    EXPECT_EQ(2u, pool.cachedCount());
    pool.trim(1);
    EXPECT_EQ(1u, pool.cachedCount());
    // A registered pool gives its blocks back when memory is reclaimed.
    httpdReclaim();
    EXPECT_EQ(0u, pool.cachedCount());
}

TEST(HttpdAlloc, OutOfMemoryFreesCachedBlocksAndTriesOnceMore)
{
    HttpdBlockPool pool(64, 8);
    ASSERT_EQ(kHttpdOk, pool.fill(3));
    httpdSetAllocationFailuresForTest(1);
    void* block = httpdAlloc(100);
    EXPECT_NE(nullptr, block);
    EXPECT_EQ(0u, pool.cachedCount());
    httpdFree(block);

    httpdSetAllocationFailuresForTest(2);
    EXPECT_EQ(nullptr, httpdAlloc(100));
    httpdSetAllocationFailuresForTest(0);
}

// Regression: fill() allocated under its own lock, so a failed allocation's
// reclaim of the same, already registered pool locked it a second time.
TEST(HttpdBlockPool, RefillOfARegisteredPoolSurvivesAFailedAllocation)
{
    // Leaked if the fill never returns: the blocked thread still uses it.
    HttpdBlockPool* pool = new HttpdBlockPool(64, 8);
    ASSERT_EQ(kHttpdOk, pool->fill(2));
    auto done = std::make_shared<std::promise<HttpdResult>>();
    std::future<HttpdResult> result = done->get_future();
    httpdSetAllocationFailuresForTest(1);
    std::thread([pool, done] { done->set_value(pool->fill(2)); }).detach();
    std::future_status status = result.wait_for(std::chrono::seconds(5));
    httpdSetAllocationFailuresForTest(0);
    ASSERT_EQ(std::future_status::ready, status);
    // The failure reclaimed the two cached blocks; the retry made both new ones.
    EXPECT_EQ(kHttpdOk, result.get());
    EXPECT_EQ(2u, pool->cachedCount());
    delete pool;
}

} // namespace
