// libFuzzer entry: built only with clang (see vyx_add_fuzz_target).
#include <cstddef>
#include <cstdint>

#include "tests/st2110/sdpfuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sdpFeedFuzzInput(data, size);
    return 0;
}
