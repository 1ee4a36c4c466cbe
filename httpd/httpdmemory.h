#pragma once

#include <cstddef>

// Every allocation of the server goes through these. When memory runs out the
// cached blocks of every registered HttpdBlockPool are freed and the call is
// tried once more; null when it fails again. Release with httpdFree.
void* httpdAlloc(size_t size);
void* httpdRealloc(void* block, size_t size);
// Like httpdRealloc, but frees `block` and returns null when resizing fails.
void* httpdShrinkOrFree(void* block, size_t size);
void httpdFree(void* block);
// Frees the cached blocks of every registered pool.
void httpdReclaim();

// Test-only: the next `failures` attempts to get memory fail (a retry after
// the reclaim counts as an attempt of its own).
void httpdSetAllocationFailuresForTest(int failures);
