#pragma once

// A change (an IS-05 PATCH or bulk POST) goes from its connection's worker to
// the GUI thread and back. While polling clients keep every processor busy,
// each of those wake-ups may wait a whole scheduler slice behind a thread that
// does not block; a thread that asks for a short slice runs first when it
// wakes. Its share of the processor stays what it was. Kernels without
// per-thread slices, and other systems, leave the request without effect.
#include <cstdint>

namespace SchedSlice {

#ifdef __linux__
// The kernel's scheduling attributes of a thread (the C library has no
// wrapper for them).
struct Attr {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime;  // the slice of a normal thread, in ns
    uint64_t deadline;
    uint64_t period;
};

// The calling thread's attributes.
bool read(Attr* attr);
#endif

// The calling thread asks for a short slice from now on.
void useShort();

// The calling thread asks for a short slice while the scope lasts.
class ShortScope {
public:
    ShortScope();
    ~ShortScope();
    ShortScope(const ShortScope&) = delete;
    ShortScope& operator=(const ShortScope&) = delete;

private:
    bool changed = false;
};

}  // namespace SchedSlice
