#include <gtest/gtest.h>

#include "tests/base/fuzzseeds.h"
#include "tests/regexpert/decoderfuzzinput.h"

namespace {

// The fuzz target's checks on its seeds and a fixed set of variants of them,
// in every build (the libFuzzer target needs clang).
TEST(DecoderFuzz, SeedsAndVariantsDecodeAlike) {
    EXPECT_GE(FeedMutatedSeeds(FUZZ_CORPUS_DIR, 3000, decoderFeedFuzzInput), 3u)
        << "seed corpus missing: " << FUZZ_CORPUS_DIR;
}

}  // namespace
