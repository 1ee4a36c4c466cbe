// libFuzzer entry: built only with clang under AddressSanitizer (see tests/nmos/cmake/patchfuzz.cmake).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/nmos/patchfuzznode.h"

namespace {

PatchFuzzNode* node = nullptr;

// Before the statics the node's resources live in are destroyed, or the
// leak check at exit would count them.
void dropNode()
{
    delete node;
    node = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One node for the whole run.
    if (!node) {
        node = new PatchFuzzNode;
        std::atexit(dropNode);
    }
    const std::string broken = node->feed(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "PATCH invariant broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
