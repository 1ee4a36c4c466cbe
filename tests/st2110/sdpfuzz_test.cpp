#include <gtest/gtest.h>

#include "tests/base/fuzzseeds.h"
#include "tests/st2110/sdpfuzzinput.h"

namespace {

// The fuzz target's checks on its seeds and a fixed set of variants of them,
// in every build (the libFuzzer target needs clang).
TEST(SdpFuzz, SeedsAndVariantsKeepTheParsersRules) {
    EXPECT_GE(FeedMutatedSeeds(FUZZ_CORPUS_DIR, 20000, sdpFeedFuzzInput), 3u)
        << "seed corpus missing: " << FUZZ_CORPUS_DIR;
}

}  // namespace
