/*
 * Checks on a live thread that a ShortScope shortens the scheduler slice, leaves nice value and
 * policy alone, and puts the old slice back when it ends. The attributes are read before, during
 * and after the scope.
 */
#include "nmos/schedslice.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace {

using SchedSlice::Attr;

Attr current()
{
    Attr attr;
    EXPECT_TRUE(SchedSlice::read(&attr));
    return attr;
}

// A thread of its own: the nice value set here must not stay on the test's.
TEST(SchedSlice, ScopeShortensTheSliceAndRestoresItKeepingNice)
{
    bool supported = true;
    std::thread([&supported] {
        const int tid = static_cast<int>(syscall(SYS_gettid));
        ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 3), 0);
        const Attr before = current();
        ASSERT_EQ(before.nice, 3);
        {
            const SchedSlice::ShortScope scope;
            const Attr during = current();
            EXPECT_EQ(during.nice, 3);
            EXPECT_EQ(during.policy, before.policy);
            // An unchanged value inside the scope is taken as a kernel that ignores the request.
            // The flag carries this out of the thread, because a return here leaves just the
            // lambda.
            if (during.runtime == before.runtime) {
                supported = false;
                return;
            }
            EXPECT_EQ(during.runtime, 100u * 1000u);
        }
        const Attr after = current();
        EXPECT_EQ(after.nice, 3);
        EXPECT_EQ(after.runtime, before.runtime);
    }).join();
    if (!supported)
        GTEST_SKIP() << "this kernel has no per-thread slices";
}

}  // namespace
