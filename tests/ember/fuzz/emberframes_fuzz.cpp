// libFuzzer entry: built only with clang (see vyx_add_fuzz_target).
#include <cstddef>
#include <cstdint>

#include "tests/ember/emberfuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    emberFeedFramesFuzzInput(data, size);
    return 0;
}
