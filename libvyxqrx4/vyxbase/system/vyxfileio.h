#ifndef VYXBASE_SYSTEM_VYXFILEIO_H
#define VYXBASE_SYSTEM_VYXFILEIO_H

#include <cstdint>
#include <string>
#include <vector>

#include "vyxbase/vyxstatus.h"

// File tests and a wildcard directory listing.
class VYXFileIO {
public:
    VYXFileIO();

    // Closes the handle when open; a closed object is left alone.
    void Close();

    // True when a file or folder of that name exists and is reachable.
    static bool FileExists(const std::string& path);
    // 0 when the path exists (file or folder), -1 otherwise.
    static VYXStatus DirectoryExists(const std::string& path);
    // Fills list with folder + "/" + name for every entry matching pattern
    // ("*" any run, "?" one character); 0 when something matched, -1 when the
    // folder or pattern is empty, the folder cannot be read or nothing matches.
    static VYXStatus ReadDirectory(const std::string& folder, const std::string& pattern,
                                   std::vector<std::string>& list);

protected:
    int64_t mHandle;  // native descriptor, -1 when closed
    uint32_t mReserved;
};

#endif
