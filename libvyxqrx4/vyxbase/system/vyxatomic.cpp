#include "vyxbase/system/vyxatomic.h"

// Builtins on raw pointers: they work on memory mapped by several processes,
// where std::atomic objects have no business living.

int32_t VYXAtomic::Increment(int32_t* target)
{
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}

int32_t VYXAtomic::Decrement(int32_t* target)
{
    return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}

int32_t VYXAtomic::Load(const int32_t* target)
{
    return __atomic_load_n(target, __ATOMIC_SEQ_CST);
}

int64_t VYXAtomic::Increment64(int64_t* target)
{
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}

int64_t VYXAtomic::Exchange(int64_t* target, int64_t value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
