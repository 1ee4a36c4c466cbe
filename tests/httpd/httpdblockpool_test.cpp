#include "httpd/httpdblockpool.h"

#include <gtest/gtest.h>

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

} // namespace
