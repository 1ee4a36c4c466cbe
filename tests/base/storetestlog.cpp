#include "tests/base/storetestlog.h"

#include "tests/base/debugviewer.h"

#include "vyxbase/vyxdebug.h"

#include <chrono>
#include <thread>

namespace {

// The viewer of the body that runs now; other threads of the body read the log through it.
std::atomic<debugview::Viewer*> gActiveViewer{nullptr};

} // namespace

uint64_t persistenceLogMark()
{
    const debugview::Viewer* viewer = gActiveViewer.load();
    return viewer ? viewer->u64(debugview::kMessageCounter) : 0;
}

bool awaitPersistenceMessage(uint64_t mark, int32_t severity, const std::atomic<bool>& stop)
{
    const debugview::Viewer* viewer = gActiveViewer.load();
    if (!viewer)
        return false;
    uint64_t seen = mark;
    while (!stop.load()) {
        const uint64_t last = viewer->u64(debugview::kMessageCounter);
        for (; seen < last; ++seen) {
            const uint64_t seq = seen + 1;
            const uint32_t index = uint32_t(seq & 0xFFF);
            // Numbered but not yet written: look again on the next round.
            if (viewer->slotU64(index, debugview::kMsgSequence) != seq)
                break;
            if (viewer->slotU32(index, debugview::kMsgUnit) == VYX_DebugUnit_Persistence
                && int32_t(viewer->slotU32(index, debugview::kMsgSeverity)) == severity)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100)); // polls the log
    }
    return false;
}

LoggedRun runWithPersistenceLog(const std::function<bool()>& body)
{
    LoggedRun run;
    debugview::Viewer viewer;
    if (!viewer.ok()) {
        VYXDebug::Close(false);
        run.skipReason = "the debug block does not open";
        return run;
    }
    // As a viewer would, for the length of the body; later tests of this process find the
    // block's client count and unit switch as they were.
    const int32_t clients = viewer.i32(debugview::kClientCount);
    const size_t unitFlag = debugview::kUnitFlags + 4 * size_t(VYX_DebugUnit_Persistence);
    const uint32_t oldFlag = viewer.u32(unitFlag);
    viewer.addClient();
    viewer.setUnit(VYX_DebugUnit_Persistence, 1);
    const uint64_t first = viewer.u64(debugview::kMessageCounter) + 1;

    gActiveViewer.store(&viewer);
    run.result = body();
    gActiveViewer.store(nullptr);

    const uint64_t last = viewer.u64(debugview::kMessageCounter);
    for (uint64_t seq = first; seq <= last; ++seq) {
        const uint32_t index = uint32_t(seq & 0xFFF);
        if (viewer.slotU64(index, debugview::kMsgSequence) != seq
            || viewer.slotU32(index, debugview::kMsgUnit) != VYX_DebugUnit_Persistence)
            continue;
        run.messages.push_back({int32_t(viewer.slotU32(index, debugview::kMsgSeverity)),
                                viewer.slotText(index, debugview::kMsgText)});
    }
    viewer.setU32(unitFlag, oldFlag);
    viewer.setU32(debugview::kClientCount, uint32_t(clients));
    // Detached, the block goes with the viewer and the next test of this process starts afresh.
    VYXDebug::Close(false);
    return run;
}
