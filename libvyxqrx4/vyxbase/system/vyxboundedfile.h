#ifndef VYXBASE_SYSTEM_VYXBOUNDEDFILE_H
#define VYXBASE_SYSTEM_VYXBOUNDEDFILE_H

#include <cstdint>
#include <string>

// A whole file read at start (a configuration, the resolver file), so that what stands at its
// name cannot hold or swell the program: opened without blocking, used only when it is a
// regular file (a FIFO, a device, a folder are refused unread) of at most maxBytes; the null
// device reads as an empty file.
class VYXBoundedFile {
public:
    enum class Read { Yes, Missing, Refused };

    // Yes: outBytes holds the file. Missing: nothing of that name (outWhy the system's text).
    // Refused: outWhy says why ("is a FIFO", "is over 262144 bytes", ...); outBytes is empty.
    static Read ReadAll(const std::string& path, uint64_t maxBytes, std::string& outBytes, std::string& outWhy);
};

#endif
