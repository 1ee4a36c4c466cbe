#ifndef TESTS_FLASH_FLASHFUZZINPUT_H
#define TESTS_FLASH_FLASHFUZZINPUT_H

#include <cstddef>
#include <cstdint>

// Runs the firmware file readers over one input: the first byte steers, the
// rest is read as a bitfile header (from an exactly sized copy) and as an
// Intel-HEX image (from a file in a scratch folder). A header that parses,
// written back as a bitfile, parses to the same fields. Every run of image
// segments holds at most a byte for each two characters of the file, a
// refused read leaves the bytes as they were, and a run written back as
// records reads as the same bytes. A bitfile inserted into the image either
// writes nothing or an image whose bitfile, header text and kept part read
// back as they went in. A broken check aborts, in the tests as in the
// libFuzzer target.
void flashFeedFuzzInput(const uint8_t* data, size_t size);

#endif
