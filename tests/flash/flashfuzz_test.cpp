#include <gtest/gtest.h>

#include "tests/base/fuzzseeds.h"
#include "tests/flash/flashfuzzinput.h"

namespace {

// The fuzz target's checks on its seeds and a fixed set of variants of them,
// in every build (the libFuzzer target needs clang).
TEST(FlashFuzz, SeedsAndVariantsKeepTheReadersRules) {
    EXPECT_GE(FeedMutatedSeeds(FUZZ_CORPUS_DIR, 2000, flashFeedFuzzInput), 3u)
        << "seed corpus missing: " << FUZZ_CORPUS_DIR;
}

}  // namespace
