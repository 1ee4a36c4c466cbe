#pragma once

// A change (an IS-05 PATCH or bulk POST) goes from its connection's worker to
// the GUI thread and back. While polling clients keep every processor busy,
// each of those wake-ups may wait a whole scheduler slice behind a thread that
// does not block; a thread that asks for a short slice runs first when it
// wakes. Its share of the processor stays what it was. Kernels without
// per-thread slices, and other systems, leave the request without effect.
namespace SchedSlice {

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
