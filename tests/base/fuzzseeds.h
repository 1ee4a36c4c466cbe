#ifndef TESTS_BASE_FUZZSEEDS_H
#define TESTS_BASE_FUZZSEEDS_H

#include <cstddef>
#include <cstdint>
#include <string>

// The bounded run of a fuzz feed in the tests: every seed file of folder as
// it is, then inputs made from them by a few random edits each (bytes
// changed, ranges cut or repeated, a piece of another seed put in, the end
// cut off), from a fixed random seed, so every run feeds the same inputs.
// Returns the number of seed files; 0 when the folder has none.
size_t FeedMutatedSeeds(const std::string& folder, int runs, void (*feed)(const uint8_t*, size_t));

#endif
