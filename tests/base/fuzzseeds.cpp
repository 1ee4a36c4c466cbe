/*
 * Replays a folder of seed inputs through a feed function, first unchanged and then as random
 * mutations. Paths are sorted and the generator starts from a constant, so the same folder gives
 * the same inputs on every run and a failure can be repeated.
 */
#include "tests/base/fuzzseeds.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

std::vector<Bytes> ReadSeeds(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    // A folder that cannot be opened sets the error and yields no entries, so the seed list stays
    // empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file())
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());  // a fixed order, so a fixed sequence of inputs
    std::vector<Bytes> seeds;
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

// Needs at least one seed, since the pick is a modulo by their count. Applies one to four edits
// and stops early once the input is empty.
Bytes Mutated(const std::vector<Bytes>& seeds, std::mt19937& rng) {
    Bytes out = seeds[rng() % seeds.size()];
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits && !out.empty(); ++e) {
        const size_t at = rng() % out.size();
        // Between 1 and 16 bytes, cut at the end: with 10 bytes and at = 8, at most 2.
        const size_t length = std::min<size_t>(out.size() - at, 1 + rng() % 16);
        switch (rng() % 6) {
        case 0:
            out[at] ^= uint8_t(1u << (rng() % 8));
            break;
        case 1:
            out[at] = uint8_t(rng());
            break;
        case 2:
            out.erase(out.begin() + long(at), out.begin() + long(at + length));
            break;
        case 3: {
            // Copied out first, because a vector must not insert a range of its own elements.
            const Bytes piece(out.begin() + long(at), out.begin() + long(at + length));
            out.insert(out.begin() + long(rng() % (out.size() + 1)), piece.begin(), piece.end());
            break;
        }
        case 4: {
            const Bytes& other = seeds[rng() % seeds.size()];
            if (other.empty())
                break;
            const size_t from = rng() % other.size();
            const size_t n = std::min<size_t>(other.size() - from, 1 + rng() % 64);
            out.insert(out.begin() + long(at), other.begin() + long(from), other.begin() + long(from + n));
            break;
        }
        // Cuts the input at the chosen position; position 0 empties it and ends the loop.
        default:
            out.resize(at);
            break;
        }
    }
    return out;
}

}  // namespace

size_t FeedMutatedSeeds(const std::string& folder, int runs, void (*feed)(const uint8_t*, size_t)) {
    const std::vector<Bytes> seeds = ReadSeeds(folder);
    if (seeds.empty())
        return 0;
    // Exactly sized copies: a read past the end of the input shows.
    for (const Bytes& seed : seeds) {
        const Bytes input(seed);
        feed(input.data(), input.size());
    }
    std::mt19937 rng(20261216);
    for (int run = 0; run < runs; ++run) {
        const Bytes input = Mutated(seeds, rng);
        feed(input.data(), input.size());
    }
    // Counts seeds, not inputs fed, so 0 tells the caller that nothing was tried.
    return seeds.size();
}
