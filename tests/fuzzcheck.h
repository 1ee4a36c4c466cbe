#pragma once
// An invariant of a fuzz input: when it does not hold, the input is a finding.
// Aborts, so libFuzzer keeps the input and a bounded gtest run fails.

#include <cstdio>
#include <cstdlib>

#define VYX_FUZZ_CHECK(condition)                                                           \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "%s:%d: fuzz invariant failed: %s\n", __FILE__, __LINE__, \
                         #condition);                                                       \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)
