#include <gtest/gtest.h>

#include "tests/base/debugviewer.h"
#include "tests/base/fuzzseeds.h"
#include "tests/remote/remotefuzzinput.h"
#include "vyxbase/vyxdebug.h"

namespace {

// The fuzz target's checks on its seeds and a fixed set of variants of them,
// in every build (the libFuzzer target needs clang).
TEST(RemoteFuzz, SeedsAndVariantsKeepTheReadersRules) {
    // The readers log their refusals: this many would wrap the debug log that
    // the other tests of this process read back.
    debugview::Viewer viewer;
    ASSERT_TRUE(viewer.ok());
    const uint32_t plugins = viewer.u32(debugview::kUnitFlags + 4 * VYX_DebugUnit_Plugins);
    const uint32_t client = viewer.u32(debugview::kUnitFlags + 4 * VYX_DebugUnit_RPCClient);
    viewer.setUnit(VYX_DebugUnit_Plugins, 0);
    viewer.setUnit(VYX_DebugUnit_RPCClient, 0);
    EXPECT_GE(FeedMutatedSeeds(FUZZ_CORPUS_DIR, 20000, remoteFeedFuzzInput), 3u)
        << "seed corpus missing: " << FUZZ_CORPUS_DIR;
    viewer.setUnit(VYX_DebugUnit_Plugins, plugins);
    viewer.setUnit(VYX_DebugUnit_RPCClient, client);
}

}  // namespace
