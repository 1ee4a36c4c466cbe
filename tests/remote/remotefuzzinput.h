#ifndef TESTS_REMOTE_REMOTEFUZZINPUT_H
#define TESTS_REMOTE_REMOTEFUZZINPUT_H

#include <cstddef>
#include <cstdint>

// Runs the remote-access text readers over one input (the first byte
// steers, the rest is the text): the device specifier parser, the
// certificate description and distinguished-name readers, the parameter
// map's text form and the plug-in query reader. Every map they fill holds
// only entries its text form can carry. A specifier read without errors,
// written back from its results, reads to the same results; a certificate
// description and a parameter map written back from what they gave read to
// the same entries. A broken check aborts, in the tests as in the
// libFuzzer target.
void remoteFeedFuzzInput(const uint8_t* data, size_t size);

#endif
