#ifndef TESTS_BASE_FUZZCHECK_H
#define TESTS_BASE_FUZZCHECK_H

#include <cstdio>
#include <cstdlib>
#include <string>

// The check of the fuzz feeds: when ok is false, prints "<feed>: <what> in:"
// and the input (line feeds kept, other bytes outside printable ASCII as
// \xNN), then aborts, so libFuzzer keeps the input and a test fails.
void FuzzCheck(bool ok, const char* feed, const char* what, const std::string& input);

// The same for a feed whose input is not text: prints the condition instead.
#define VYX_FUZZ_CHECK(condition)                                                           \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "%s:%d: fuzz invariant failed: %s\n", __FILE__, __LINE__, \
                         #condition);                                                       \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

#endif
