#ifndef VYXBASE_SYSTEM_VYXTIME_H
#define VYXBASE_SYSTEM_VYXTIME_H

#include <cstdint>

// Host high-resolution counter and sleeps on the steady clock.
class VYXTime {
public:
    // Current counter value; 0 when it cannot be read.
    static int64_t GetSystemCounter();
    // Counter ticks per second, asked of the platform once and cached.
    static int64_t GetSystemFrequency();
    // Counter in microseconds through a double; 0 when the frequency is 0.
    static uint64_t GetSystemMicroseconds();
    // Counter in microseconds in integer arithmetic (debug-log time stamps).
    static uint64_t GetSystemMicrosecondsExact();
    // Block at least that long by the steady clock; 0 or negative returns at once.
    static void Sleep(int32_t milliseconds);
    static void SleepMicroseconds(int32_t microseconds);
};

#endif
