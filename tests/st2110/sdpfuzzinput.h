#ifndef TESTS_ST2110_SDPFUZZINPUT_H
#define TESTS_ST2110_SDPFUZZINPUT_H

#include <cstddef>
#include <cstdint>

// Runs the card's receive SDP parsers over one input: the first byte picks
// the parser (ancillary, audio, video, 4K group), the rest is the SDP text.
// Each parse goes into two records filled differently beforehand, so what
// the parser took from the text shows apart from what it left: a field it
// flagged or took must agree between the two, a field it left must keep
// each record's value, and a refused text changes nothing but the addresses
// its origin and session lines gave. What parses is written back as a plain
// SDP of those fields, which must parse to the same records. A broken check
// aborts, in the tests as in the libFuzzer target.
void sdpFeedFuzzInput(const uint8_t* data, size_t size);

#endif
