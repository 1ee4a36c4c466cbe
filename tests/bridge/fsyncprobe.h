#pragma once
// Every fsync of the bridge tests' process passes through the probe: while it watches a folder,
// each sync of that folder is recorded with what a name in it held at that moment, so a test
// can tell whether a file's rename was made lasting.

#include <string>
#include <vector>

namespace FsyncProbe {

struct FolderSync {
    bool named = false;  // the watched name was in the folder
    std::string text;    // its content then
};

// Starts recording the syncs of `folder` (a path) with what `name` in it holds.
void watch(const std::string& folder, const std::string& name);
// Stops recording; the syncs seen since watch, in order.
std::vector<FolderSync> stop();

}  // namespace FsyncProbe
