#include "nmos/schedslice.h"

#ifdef __linux__
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#endif

namespace SchedSlice {

#ifdef __linux__
bool read(Attr* attr)
{
    memset(attr, 0, sizeof *attr);
    return syscall(SYS_sched_getattr, 0, attr, static_cast<unsigned>(sizeof *attr), 0u) == 0;
}

namespace {
// The shortest slice the kernel grants a normal thread.
constexpr uint64_t kShortNs = 100 * 1000;

// Only the slice changes: the policy and the nice value are read first and
// written back as they were (a node started with nice keeps it).
bool setSlice(uint64_t ns)
{
    Attr attr;
    if (!read(&attr) || attr.policy != SCHED_OTHER)
        return false;
    attr.size = sizeof attr;
    attr.flags = 0;
    attr.runtime = ns;
    return syscall(SYS_sched_setattr, 0, &attr, 0u) == 0;
}
}  // namespace

void useShort()
{
    setSlice(kShortNs);
}

ShortScope::ShortScope() : changed(setSlice(kShortNs)) {}

ShortScope::~ShortScope()
{
    // 0: the kernel's default slice again.
    if (changed)
        setSlice(0);
}
#else
void useShort() {}
ShortScope::ShortScope() {}
ShortScope::~ShortScope() {}
#endif

}  // namespace SchedSlice
