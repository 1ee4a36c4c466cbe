#include <gtest/gtest.h>

#include "tests/base/fuzzseeds.h"
#include "tests/remote/remotefuzzinput.h"

namespace {

// The fuzz target's checks on its seeds and a fixed set of variants of them,
// in every build (the libFuzzer target needs clang).
TEST(RemoteFuzz, SeedsAndVariantsKeepTheReadersRules) {
    EXPECT_GE(FeedMutatedSeeds(FUZZ_CORPUS_DIR, 20000, remoteFeedFuzzInput), 3u)
        << "seed corpus missing: " << FUZZ_CORPUS_DIR;
}

}  // namespace
