#ifndef TESTS_REGEXPERT_DECODERFUZZINPUT_H
#define TESTS_REGEXPERT_DECODERFUZZINPUT_H

#include <cstddef>
#include <cstdint>

// Runs the register expert's value decoders over one input, read as 8-byte
// records: a register (an index into the registry's named registers, or a
// raw number), a value and a device (an index into the supported models, or
// a raw ID). Each value is decoded twice, which must give the same text, and
// as a VPID word: a word that names a video format, built again for that
// format, names it again. A broken check aborts, in the tests as in the
// libFuzzer target.
void decoderFeedFuzzInput(const uint8_t* data, size_t size);

#endif
