// libFuzzer entry: built only with clang (see vyx_add_fuzz_target).
#include <cstddef>
#include <cstdint>

#include "httpd/httpdrequest.h"
#include "tests/httpd/httpdfuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = (HttpdRequest::setLineTimeoutsForTest(50, 50), true);
    (void)once;
    httpdFeedFuzzInput(data, size);
    return 0;
}
