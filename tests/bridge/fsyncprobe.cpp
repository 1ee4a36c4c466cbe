/*
 * Stands in for fsync across the process: each call passes through record, which notes what the
 * watched name holds if the descriptor is the watched folder, and then goes to the kernel. Watch
 * and its lock are shared by all threads that sync.
 */
#include "fsyncprobe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace {

struct Watch {
    std::mutex lock;
    bool on = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string name;
    std::vector<FsyncProbe::FolderSync> seen;
};

Watch& state()
{
    static Watch w;
    return w;
}

void record(int fd)
{
    Watch& w = state();
    std::lock_guard<std::mutex> guard(w.lock);
    struct stat st{};
    // A descriptor carries no path, so the folder is matched by device and inode.
    if (!w.on || ::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != w.dev || st.st_ino != w.ino)
        return;
    FsyncProbe::FolderSync sync;
    const int file = ::openat(fd, w.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file >= 0) {
        sync.named = true;
        char buf[4096];
        ssize_t n = 0;
        while ((n = ::read(file, buf, sizeof buf)) > 0)
            sync.text.append(buf, size_t(n));
        ::close(file);
    }
    w.seen.push_back(sync);
}

}  // namespace

// Takes the place of the C library's: the probe records, the kernel syncs.
extern "C" int fsync(int fd)
{
    record(fd);
    // Calling fsync here would only re-enter this function.
    return int(::syscall(SYS_fsync, fd));
}

namespace FsyncProbe {

void watch(const std::string& folder, const std::string& name)
{
    Watch& w = state();
    struct stat st{};
    const bool found = ::stat(folder.c_str(), &st) == 0;
    std::lock_guard<std::mutex> guard(w.lock);
    // If the folder cannot be found, nothing is recorded and stop returns an empty list.
    w.on = found;
    w.dev = st.st_dev;
    w.ino = st.st_ino;
    w.name = name;
    w.seen.clear();
}

std::vector<FolderSync> stop()
{
    Watch& w = state();
    std::lock_guard<std::mutex> guard(w.lock);
    w.on = false;
    return std::move(w.seen);
}

}  // namespace FsyncProbe
