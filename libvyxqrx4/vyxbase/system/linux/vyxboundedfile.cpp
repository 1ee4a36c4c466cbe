/*
 * Reads a whole file into memory under a size limit. The path is opened once, and the type check,
 * the size check and the reading all use that descriptor, so they concern the same file even if
 * the path is replaced meanwhile. Outcomes are Yes, Missing or Refused, and outWhy is written only
 * when the result is not Yes.
 */
#include "vyxbase/system/vyxboundedfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return "is a FIFO";
    if (S_ISCHR(mode))
        return "is a character device";
    if (S_ISBLK(mode))
        return "is a block device";
    if (S_ISDIR(mode))
        return "is a folder";
    if (S_ISSOCK(mode))
        return "is a socket";
    return "is not a regular file";
}

}  // namespace

VYXBoundedFile::Read VYXBoundedFile::ReadAll(const std::string& path, uint64_t maxBytes, std::string& outBytes,
                                              std::string& outWhy) {
    outBytes.clear();
    // Without blocking: the open of a FIFO with no writer would wait for one.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        outWhy = std::strerror(errno);
        return errno == ENOENT || errno == ENOTDIR ? Read::Missing : Read::Refused;
    }
    struct stat st;
    Read result = Read::Yes;
    if (fstat(fd, &st) != 0) {
        outWhy = std::strerror(errno);
        result = Read::Refused;
    } else if (S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3)) {
        // The null device: what stands for "nothing" in a setting, read as empty.
    } else if (!S_ISREG(st.st_mode)) {
        outWhy = KindOf(st.st_mode);
        result = Read::Refused;
    } else if (uint64_t(st.st_size) > maxBytes) {
        // A file of exactly maxBytes passes; one byte more is refused before anything is read.
        outWhy = "is over " + std::to_string(maxBytes) + " bytes";
        result = Read::Refused;
    }
    char chunk[16384];
    // The null device skips this loop, as it is not a regular file, and so ends as Yes with no
    // bytes.
    while (result == Read::Yes && S_ISREG(st.st_mode)) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            outWhy = std::strerror(errno);
            result = Read::Refused;
        } else if (n == 0) {
            break;
        } else if (outBytes.size() + size_t(n) > maxBytes) {
            // It grew while it was read.
            outWhy = "is over " + std::to_string(maxBytes) + " bytes";
            result = Read::Refused;
        } else {
            outBytes.append(chunk, size_t(n));
        }
    }
    close(fd);
    // Drops the chunks gathered before a failure, so callers never get part of a file.
    if (result != Read::Yes)
        outBytes.clear();
    return result;
}
