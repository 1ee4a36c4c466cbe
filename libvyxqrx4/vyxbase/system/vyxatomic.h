#ifndef VYXBASE_SYSTEM_VYXATOMIC_H
#define VYXBASE_SYSTEM_VYXATOMIC_H

#include <cstdint>

// Sequentially consistent read-modify-write on plain memory, including memory
// shared with other processes (never place std::atomic objects there).
class VYXAtomic {
public:
    // Each returns the new value.
    static int32_t Increment(int32_t* target);
    static int32_t Decrement(int32_t* target);
    static int64_t Increment64(int64_t* target);
    static int32_t Load(const int32_t* target);
    // Returns the old value.
    static int64_t Exchange(int64_t* target, int64_t value);
};

#endif
