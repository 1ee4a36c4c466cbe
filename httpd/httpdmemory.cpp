#include "httpd/httpdmemory.h"

#include <cstdlib>

#include "httpd/httpdblockpool.h"

void* httpdAlloc(size_t size)
{
    if (size == 0)
        size = 1;
    void* block = std::malloc(size);
    if (!block) {
        httpdReclaim();
        block = std::malloc(size);
    }
    return block;
}

void* httpdRealloc(void* block, size_t size)
{
    if (size == 0)
        size = 1;
    void* grown = std::realloc(block, size);
    if (!grown) {
        httpdReclaim();
        grown = std::realloc(block, size);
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
