#include "vyxbase/vyxmemory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "vyxbase/system/vyxlock.h"
#include "vyxbase/system/vyxtime.h"
#include "vyxbase/vyxlog.h"

// Named blocks are POSIX shared-memory objects. Every process that maps one
// holds a shared flock on it; the releaser that can take it exclusively is the
// last one and unlinks the name, which stands in for "the system drops the
// block when nobody maps it". Names are per user ("u<uid>") unless the global
// flag asks for the machine-wide form; VYX_SHM_NAMESPACE replaces the user
// part so that tests running side by side do not share blocks.

namespace {

const size_t kPageSize = 4096;

struct SharedEntry {
    std::string fullName;
    void* address;
    size_t size;
    int32_t refCount;
    int fd;                  // -1 once the hold was given up at exit
    std::string objectName;  // the POSIX name, for the unlink
    pid_t owner;             // a forked child shares the parent's flock
};

struct Registry {
    VYXLock lock{"VYXMemory shared registry"};  // guards entries
    std::vector<SharedEntry> entries;
};

void releaseAtExit();

// Built on first use and never destroyed: blocks may be asked for from static
// constructors and released from static destructors of other units.
Registry& registry()
{
    static Registry* instance = [] {
        Registry* made = new Registry;
        std::atexit(releaseAtExit);
        return made;
    }();
    return *instance;
}

// '/' may not appear inside a POSIX name and '%' escapes it, so two distinct
// names never land on one object.
std::string objectNameFor(const std::string& name, bool global)
{
    std::string out = "/vyx.";
    if (global) {
        out += "global";
    } else {
        const char* ns = std::getenv("VYX_SHM_NAMESPACE");
        if (ns && *ns)
            out += ns;
        else
            out += "u" + std::to_string(static_cast<unsigned long>(::geteuid()));
    }
    out += ".";
    for (char c : name) {
        if (c == '/')
            out += "%2F";
        else if (c == '%')
            out += "%25";
        else
            out += c;
    }
    return out;
}

// Drops this process's hold; the last holder removes the name. Another
// process that opened the name meanwhile sees the unlinked object (no links)
// once it gets its shared lock, and starts again.
void releaseObject(int fd, const std::string& objectName)
{
    ::flock(fd, LOCK_UN);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat st{};
        if (::fstat(fd, &st) == 0 && st.st_nlink > 0)
            ::shm_unlink(objectName.c_str());
    }
    ::close(fd);
}

// Where the system keeps the object, for the log.
std::string shownPath(const std::string& objectName)
{
    return "/dev/shm" + objectName;
}

// "" when an object that was there already may be used: a plain object of
// this user's with one name and no access beyond the mode ours are made with.
// Anyone can make a name in the shared folder first; mapping theirs would hand
// them what this process writes and let them change what it reads.
std::string refusalOf(const struct stat& st, mode_t mode)
{
    if (S_ISLNK(st.st_mode))
        return "is a symbolic link";
    if (!S_ISREG(st.st_mode))
        return "is not a shared-memory object";
    if (st.st_uid != ::geteuid())
        return "is not this user's";
    if ((st.st_mode & 07777 & ~mode) != 0)
        return "is open to others";
    if (st.st_nlink > 1)
        return "has another name";
    return std::string();
}

void reportRefused(const std::string& objectName, const struct stat& st, const std::string& why, mode_t mode)
{
    char shown[160];
    std::snprintf(shown, sizeof shown, "owner uid %lu, mode %04o; only this user's (uid %lu) with mode %04o is used",
                  static_cast<unsigned long>(st.st_uid), static_cast<unsigned>(st.st_mode & 07777),
                  static_cast<unsigned long>(::geteuid()), static_cast<unsigned>(mode));
    VYX_LOG_ECHO(Unknown, Error,
                 "VYXMemory::AllocateShared  '" + shownPath(objectName) + "' refused: it " + why + " (" + shown + ")");
}

// An existing object that cannot be opened (a link, a folder, another user's
// that this user may not open) is refused the same way, with what the name
// stands for; false when there is nothing to name.
bool reportUnopenable(const std::string& objectName, int error, mode_t mode)
{
    struct stat st{};
    if (::lstat(shownPath(objectName).c_str(), &st) != 0)
        return false;
    std::string why = refusalOf(st, mode);
    if (why.empty())
        why = std::string("cannot be opened: ") + std::strerror(error);
    reportRefused(objectName, st, why, mode);
    return true;
}

// Opens or makes the object and takes a shared hold on it with at least
// size bytes behind it. Returns the fd, or -1 with errno set (EOVERFLOW for
// an existing object smaller than asked, EACCES for one that is refused).
int acquireObject(const std::string& objectName, size_t size, mode_t mode)
{
    // Waits for an object that its maker has not sized yet: about a second.
    int unsizedWaits = 1000;
    for (int attempt = 0; attempt < 100; ++attempt) {
        bool created = true;
        int fd = ::shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST) {
            created = false;
            fd = ::shm_open(objectName.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
            if (fd < 0 && errno == ENOENT)
                continue;  // removed between the two opens
            if (fd < 0) {
                const int saved = errno;
                errno = reportUnopenable(objectName, saved, mode) ? EACCES : saved;
                return -1;
            }
            // Before any lock: another user's object could be held for good.
            struct stat st{};
            const std::string why = ::fstat(fd, &st) != 0 ? std::string("cannot be examined") : refusalOf(st, mode);
            if (!why.empty()) {
                reportRefused(objectName, st, why, mode);
                ::close(fd);
                errno = EACCES;
                return -1;
            }
        }
        if (fd < 0)
            return -1;
        if (created) {
            // Exclusive while sizing: an opener waits for the size to be set.
            // Reserving the pages now turns a full /dev/shm into an error
            // here rather than a SIGBUS at the first write. The mode is
            // set whatever the umask.
            if (::flock(fd, LOCK_EX) != 0 || ::fchmod(fd, mode) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0 ||
                (errno = ::posix_fallocate(fd, 0, static_cast<off_t>(size))) != 0) {
                const int saved = errno;
                ::shm_unlink(objectName.c_str());
                ::close(fd);
                errno = saved;
                return -1;
            }
        }
        if (::flock(fd, LOCK_SH) != 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return -1;
        }
        struct stat st{};
        if (::fstat(fd, &st) != 0) {
            const int saved = errno;
            releaseObject(fd, objectName);
            errno = saved;
            return -1;
        }
        if (st.st_nlink == 0) {
            ::close(fd);  // the last holder removed it while we opened it
            continue;
        }
        // Empty: its maker has made it but not sized it yet (it takes its
        // exclusive hold only after the create). Let go without unlinking it
        // and look again.
        if (!created && st.st_size == 0 && unsizedWaits > 0) {
            ::flock(fd, LOCK_UN);
            ::close(fd);
            --unsizedWaits;
            --attempt;
            VYXTime::SleepMicroseconds(1000);
            continue;
        }
        // Mapping past the end of a smaller object would fault on first touch.
        if (static_cast<uint64_t>(st.st_size) < size) {
            releaseObject(fd, objectName);
            errno = EOVERFLOW;
            return -1;
        }
        return fd;
    }
    errno = EAGAIN;
    return -1;
}

// A process that ends still holding blocks (the debug log stays attached for
// the life of a program) would leave their names behind for good. Drop the
// holds and names here but keep the mappings: code running later in the exit
// may still write to them.
void releaseAtExit()
{
    Registry& reg = registry();
    VYXAutoLock guard(&reg.lock);
    for (SharedEntry& entry : reg.entries) {
        if (entry.fd < 0)
            continue;
        if (entry.owner == ::getpid())
            releaseObject(entry.fd, entry.objectName);
        else
            ::close(entry.fd);
        entry.fd = -1;
    }
}

}  // namespace

void* VYXMemory::AllocateAligned(size_t size, size_t alignment)
{
    if (size == 0) {
        VYX_LOG(Unknown, Error, "VYXMemory::AllocateAligned\tsize is 0");
        return nullptr;
    }
    // posix_memalign wants a power of two of at least a pointer's size; a
    // smaller power of two is met by the larger one anyway.
    const bool powerOfTwo = alignment != 0 && (alignment & (alignment - 1)) == 0;
    const size_t effective = alignment < sizeof(void*) ? sizeof(void*) : alignment;
    void* block = nullptr;
    if (!powerOfTwo || ::posix_memalign(&block, effective, size) != 0 || !block) {
        VYX_LOG(Unknown, Error, "VYXMemory::AllocateAligned\tallocation failed size=%d alignment=%d",
                static_cast<int>(size), static_cast<int>(alignment));
        return nullptr;
    }
    return block;
}

void VYXMemory::FreeAligned(void* address)
{
    if (!address) {
        VYX_LOG(Unknown, Error, "VYXMemory::FreeAligned\tmemory address is NULL");
        return;
    }
    std::free(address);
}

void* VYXMemory::AllocateShared(size_t* size, const char* name, bool global)
{
    Registry& reg = registry();
    VYXAutoLock guard(&reg.lock);
    if (!size) {
        VYX_LOG(Unknown, Error, "VYXMemory::AllocateShared  size is NULL");
        return nullptr;
    }
    if (*size == 0) {
        VYX_LOG(Unknown, Error, "VYXMemory::AllocateShared  size is 0");
        return nullptr;
    }
    if (!name) {
        VYX_LOG(Unknown, Error, "VYXMemory::AllocateShared  share name is NULL");
        return nullptr;
    }
    if (*name == '\0') {
        VYX_LOG(Unknown, Error, "VYXMemory::AllocateShared  share name is empty");
        return nullptr;
    }
    const std::string fullName = global ? std::string("Global\\") + name : std::string(name);
    for (SharedEntry& entry : reg.entries) {
        if (entry.fullName == fullName) {
            ++entry.refCount;
            *size = entry.size;
            return entry.address;
        }
    }

    if (*size > UINT32_MAX - (kPageSize - 1)) {
        VYX_LOG(Unknown, Error, "VYXMemory::AllocateShared  CreateFileMapping failed (err=%d)", EOVERFLOW);
        return nullptr;
    }
    const size_t rounded = (*size + kPageSize - 1) / kPageSize * kPageSize;
    const std::string objectName = objectNameFor(name, global);
    const int fd = acquireObject(objectName, rounded, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno == EOVERFLOW) {
            VYX_LOG(Unknown, Error, "VYXMemory::AllocateShared  MapViewOfFile failed");
        } else {
            VYX_LOG(Unknown, Error, "VYXMemory::AllocateShared  CreateFileMapping failed (err=%d)", errno);
        }
        return nullptr;
    }
    void* address = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        releaseObject(fd, objectName);
        VYX_LOG(Unknown, Error, "VYXMemory::AllocateShared  MapViewOfFile failed");
        return nullptr;
    }
    reg.entries.push_back(SharedEntry{fullName, address, rounded, 1, fd, objectName, ::getpid()});
    *size = rounded;
    return address;
}

void VYXMemory::FreeShared(void* address)
{
    Registry& reg = registry();
    VYXAutoLock guard(&reg.lock);
    for (size_t i = 0; i < reg.entries.size(); ++i) {
        SharedEntry& entry = reg.entries[i];
        if (entry.address != address)
            continue;
        if (--entry.refCount <= 0) {
            ::munmap(entry.address, entry.size);
            // An inherited lock is the parent's too: unlocking it here would
            // let the name go while the parent still maps the block.
            if (entry.fd >= 0 && entry.owner == ::getpid())
                releaseObject(entry.fd, entry.objectName);
            else if (entry.fd >= 0)
                ::close(entry.fd);
            reg.entries.erase(reg.entries.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
    VYX_LOG(Unknown, Error, "VYXMemory::FreeShared  memory not found");
}
