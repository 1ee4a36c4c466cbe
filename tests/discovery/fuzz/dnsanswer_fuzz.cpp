// libFuzzer entry: built only with clang (see vyx_add_fuzz_target).
#include <cstddef>
#include <cstdint>

#include "tests/discovery/dnsqueryfuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dnsQueryFeedFuzzInput(data, size);
    return 0;
}
