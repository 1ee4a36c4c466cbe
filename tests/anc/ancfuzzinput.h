#ifndef TESTS_ANC_ANCFUZZINPUT_H
#define TESTS_ANC_ANCFUZZINPUT_H

#include <cstddef>
#include <cstdint>

// Runs the RFC 8331, GUMP and HDMI auxiliary readers over one input as the
// packet list walks a buffer, each from an exactly sized copy, and checks
// what every reader accepts: a packet read from RFC 8331 words or GUMP bytes
// writes back to a form that reads as the same packet. The packet list then
// reads the input as field, HDMI and VANC buffers and writes itself out
// again. The typed packets decode the input as their payload, and VITC and
// line-21 lines that the input stretches, edits and cuts; what decodes must
// encode to the same values. A broken check aborts, in the tests as in the
// libFuzzer target.
void ancFeedFuzzInput(const uint8_t* data, size_t size);

#endif
