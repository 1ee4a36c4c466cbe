#include "vyxbase/system/vyxprocess.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(VYXProcess, GetPidIsThisProcess)
{
    EXPECT_EQ(static_cast<uint32_t>(getpid()), VYXProcess::GetPid());
}

TEST(VYXProcess, SelfIsAliveAndGroupIdsAreNot)
{
    EXPECT_TRUE(VYXProcess::IsAlive(static_cast<int32_t>(getpid())));
    // kill(0) and kill(-1) would answer for process groups.
    for (int32_t pid : {0, -1, -2, INT32_MIN}) {
        SCOPED_TRACE(pid);
        EXPECT_FALSE(VYXProcess::IsAlive(pid));
    }
}

TEST(VYXProcess, EndedProcessesAreNotAlive)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    // Ended but not yet reaped: a zombie is not a running process.
    for (int i = 0; i < 500; ++i) {
        siginfo_t info{};
        if (waitid(P_PID, child, &info, WEXITED | WNOWAIT) == 0)
            break;
    }
    EXPECT_FALSE(VYXProcess::IsAlive(child));
    ASSERT_EQ(child, waitpid(child, nullptr, 0));
    EXPECT_FALSE(VYXProcess::IsAlive(child));  // gone altogether
}

TEST(VYXProcess, AnotherUsersLiveProcessIsAlive)
{
    // kill(pid, 0) on someone else's process answers EPERM: it is alive.
    if (geteuid() != 0) {
        EXPECT_TRUE(VYXProcess::IsAlive(1));  // init belongs to root
        return;
    }
    // As root every kill is allowed; ask from a child that became nobody.
    int pipeFds[2];
    ASSERT_EQ(0, pipe(pipeFds));
    const pid_t parent = getpid();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        const char answer = (setgid(65534) == 0 && setuid(65534) == 0 && VYXProcess::IsAlive(parent)) ? 'y' : 'n';
        (void)!write(pipeFds[1], &answer, 1);
        _exit(0);
    }
    close(pipeFds[1]);
    char answer = 0;
    EXPECT_EQ(1, read(pipeFds[0], &answer, 1));
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ('y', answer);
}

}  // namespace
