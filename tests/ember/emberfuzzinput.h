#pragma once

#include <cstddef>
#include <cstdint>

class TcpServer;

// Shared by the bounded random tests and the libFuzzer targets.

// S101 framing and the BER/Glow reader over one input: byte 0 bit 0 clear,
// the rest is a received byte stream; set, the rest is the payload of one
// EmBER packet framed by our encoder. Checks that messages stay within the
// input (and that a framed payload comes back as it was), and that every
// tree read, written again and read back, writes the same bytes. Aborts on a
// broken invariant.
void emberFeedFramesFuzzInput(const uint8_t* data, size_t size);

// One consumer connection to `server` (listening on 127.0.0.1) that sends
// the input and a keep-alive request, reads until that is answered, and
// closes, running this thread's events meanwhile (an input that leaves a
// length frame open is sent alone and the connection half-closed). Checks
// that the provider answers or closes within 30 s and that all it sent is
// S101 frames of keep-alive answers and Glow trees that read without fault.
// Aborts on a broken invariant.
void emberFeedConnectionFuzzInput(const TcpServer& server, const uint8_t* data, size_t size);

