/*
 * Checks the results of the VYXAtomic operations on one thread, then runs increments in parallel
 * and compares the final count with the number of calls. A lost update would leave the total
 * short, first between threads, then between two processes sharing a page.
 */
#include "vyxbase/system/vyxatomic.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace {

TEST(VYXAtomic, ReturnsNewValuesAndTheOldOneOnExchange)
{
    int32_t value = 1;
    EXPECT_EQ(0, VYXAtomic::Decrement(&value));
    EXPECT_EQ(-1, VYXAtomic::Decrement(&value));
    EXPECT_EQ(0, VYXAtomic::Increment(&value));
    int64_t wide = 0xFFFFFFFFll;
    EXPECT_EQ(0x100000000ll, VYXAtomic::Increment64(&wide));  // no 32-bit wrap
    EXPECT_EQ(0x100000000ll, VYXAtomic::Exchange(&wide, 7));
    EXPECT_EQ(7, wide);
}

TEST(VYXAtomic, NoIncrementIsLostBetweenThreads)
{
    int32_t count32 = 0;
    int64_t count64 = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50000; ++i) {
                VYXAtomic::Increment(&count32);
                VYXAtomic::Increment64(&count64);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // 4 threads times 50000 rounds.
    EXPECT_EQ(200000, count32);
    EXPECT_EQ(200000, count64);
}

TEST(VYXAtomic, NoIncrementIsLostBetweenProcesses)
{
    // The mapping must be shared: after fork, ordinary memory is private to each process and the
    // child's increments would not reach the parent.
    void* memory = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, memory);
    int32_t* counter = static_cast<int32_t*>(memory);
    *counter = 0;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    const int kRounds = 200000;
    if (child == 0) {
        for (int i = 0; i < kRounds; ++i)
            VYXAtomic::Increment(counter);
        // Ends the child here, so it does not go on to run the remaining tests.
        _exit(0);
    }
    for (int i = 0; i < kRounds; ++i)
        VYXAtomic::Increment(counter);
    int status = 0;
    // Reaping the child first makes sure its increments are finished before the total is read.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_EQ(2 * kRounds, *counter);
    munmap(memory, 4096);
}

}  // namespace
