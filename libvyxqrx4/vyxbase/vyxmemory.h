#ifndef VYXBASE_VYXMEMORY_H
#define VYXBASE_VYXMEMORY_H

#include <cstddef>

// Aligned heap blocks and named blocks shared between processes. Failures are
// reported to the debug log (unit 0, error) and return null.
class VYXMemory {
public:
    // The caller owns the block and frees it with FreeAligned.
    static void* AllocateAligned(size_t size, size_t alignment);
    static void FreeAligned(void* address);

    // Maps the named block (made, zeroed, when no process has it yet) and
    // replaces *size with the mapped size (rounded up to 4096). A second request
    // for the same name in this process returns the same address and size; each
    // request is released with FreeShared, and the last release removes the
    // block once no process maps it. The registry owns the mapping.
    static void* AllocateShared(size_t* size, const char* name, bool global);
    static void FreeShared(void* address);
};

#endif
