#pragma once

#include <cstddef>
#include <cstdint>

// Runs one input through the request parser with body reading, the chunked
// receiver and the text decoders. Shared by the bounded random test and the
// libFuzzer target.
void httpdFeedFuzzInput(const uint8_t* data, size_t size);
