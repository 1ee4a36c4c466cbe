#include "vyxbase/system/vyxownedfile.h"

#include "vyxbase/vyxstringutils.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

const int kMaxLinks = 40;  // as the kernel allows in one lookup

// The walk through the user database is one per process.
std::mutex gUserListLock;

// This user's personal group, as a user of their own gets one: their primary
// group, no other member, and no other user has it as theirs. What it may
// write, this user alone writes, so a umask that leaves the group's write bit
// on (002) makes nothing of theirs unusable. Unknown counts as shared.
bool IsPersonalGroup(gid_t gid) {
    const uid_t uid = geteuid();
    std::vector<char> buffer(64 * 1024);
    struct passwd user {};
    struct passwd* foundUser = nullptr;
    if (getpwuid_r(uid, &user, buffer.data(), buffer.size() / 2, &foundUser) != 0 || !foundUser ||
        user.pw_gid != gid)
        return false;
    struct group group {};
    struct group* foundGroup = nullptr;
    char* groupBuffer = buffer.data() + buffer.size() / 2;
    if (getgrgid_r(gid, &group, groupBuffer, buffer.size() / 2, &foundGroup) != 0 || !foundGroup)
        return false;
    for (char** member = group.gr_mem; *member; ++member)
        if (std::strcmp(*member, user.pw_name) != 0)
            return false;
    std::vector<char> entryBuffer(16 * 1024);
    std::lock_guard<std::mutex> lock(gUserListLock);
    setpwent();
    bool alone = true;
    struct passwd entry {};
    struct passwd* found = nullptr;
    while (getpwent_r(&entry, entryBuffer.data(), entryBuffer.size(), &found) == 0 && found)
        if (entry.pw_gid == gid && entry.pw_uid != uid) {
            alone = false;
            break;
        }
    endpwent();
    return alone;
}

// "" when nobody but the owner (and root) can write it, else why.
std::string CheckWriters(const struct stat& st) {
    if (st.st_mode & S_IWOTH)
        return "writable by group or others";
    if ((st.st_mode & S_IWGRP) && !IsPersonalGroup(st.st_gid))
        return "writable by group or others (group " + std::to_string(st.st_gid) + " is not this user's alone)";
    return std::string();
}

// "" when owner and mode are acceptable, else why.
std::string CheckOwnerAndMode(const struct stat& st, bool allowOwnUser) {
    if (st.st_uid != 0 && !(allowOwnUser && st.st_uid == geteuid()))
        return "owned by uid " + std::to_string(st.st_uid);
    return CheckWriters(st);
}

// The same for a folder on the way: in a sticky one nobody may rename or
// remove what another owns, so writable by others does no harm there.
std::string CheckFolder(const struct stat& st, bool allowOwnUser) {
    struct stat closed = st;
    if (closed.st_mode & S_ISVTX)
        closed.st_mode &= ~mode_t(S_IWGRP | S_IWOTH);
    return CheckOwnerAndMode(closed, allowOwnUser);
}

// Why a link may not be followed, "" when it may: in a sticky folder that
// everybody may write, anyone may plant one, so only the folder's owner's and
// this user's are followed (as the kernel's protected_symlinks does).
std::string CheckLink(const struct stat& link, const struct stat& folder) {
    if (!(folder.st_mode & S_ISVTX) || !(folder.st_mode & S_IWOTH) || link.st_uid == geteuid() ||
        link.st_uid == folder.st_uid)
        return std::string();
    return "of uid " + std::to_string(link.st_uid) + " in a sticky folder everybody may write";
}

// Why a file found in a folder may not be used, "" when it may.
std::string CheckFile(const struct stat& st) {
    if (S_ISLNK(st.st_mode))
        return "is a symbolic link";
    if (!S_ISREG(st.st_mode))
        return "is not a regular file";
    const std::string why = CheckOwnerAndMode(st, true);
    return why.empty() ? why : "is " + why;
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Puts the components of text (a path or a link's target) in front of the
// ones still to walk.
void PushFront(const std::string& text, std::vector<std::string>& ioReversed) {
    std::vector<std::string> parts = VYXSplitString(text, "/");
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        if (!part->empty() && *part != ".")
            ioReversed.push_back(*part);
}

// The open folders from "/" to where the walk stands.
struct FolderStack {
    struct Entry {
        int fd;
        std::string path;
        bool open;  // others may add names to it (it passed as sticky)
        struct stat st;
    };
    std::vector<Entry> entries;
    ~FolderStack() {
        for (const Entry& entry : entries)
            close(entry.fd);
    }
    void toRoot() {
        while (entries.size() > 1) {
            close(entries.back().fd);
            entries.pop_back();
        }
    }
    // The last one, no longer closed here.
    int release() {
        const int fd = entries.back().fd;
        entries.pop_back();
        return fd;
    }
};

// The walk of OpenChecked; with wantFolder the path names a folder, which
// is kept open (O_PATH) and must be writable by nobody else, sticky or not.
VYXOwnedFile::Opened Walk(const std::string& path, bool allowOwnUser, bool followLinks, bool wantFolder, int& outFd,
                          std::string& outWhy, std::string* outRealPath, std::string* outOpenFolder) {
    using Opened = VYXOwnedFile::Opened;
    outFd = -1;
    outWhy.clear();
    if (outOpenFolder)
        outOpenFolder->clear();
    FolderStack folders;
    // Missing where the walk stands: what is missing may yet appear there.
    const auto missing = [&](int error) {
        outWhy = std::strerror(error);
        if (outOpenFolder && !folders.entries.empty() && folders.entries.back().open)
            *outOpenFolder = folders.entries.back().path;
        return Opened::Missing;
    };
    std::vector<std::string> todo;  // components still to walk, the next one last
    PushFront(path, todo);
    if (path.empty() || path[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) {
            outWhy = std::strerror(errno);
            return Opened::Missing;
        }
        PushFront(cwd, todo);
    }
    const int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        outWhy = std::strerror(errno);
        return Opened::Missing;
    }
    struct stat st;
    const bool rootExamined = fstat(root, &st) == 0;
    const int rootError = errno;
    folders.entries.push_back({root, "/", false, st});
    if (!rootExamined || !(outWhy = CheckFolder(st, allowOwnUser)).empty()) {
        outWhy = "is in folder '/', " + (outWhy.empty() ? std::string(std::strerror(rootError)) : outWhy);
        return Opened::Refused;
    }
    folders.entries.back().open = !CheckWriters(st).empty();
    int links = 0;
    while (!todo.empty()) {
        const std::string name = todo.back();
        todo.pop_back();
        if (name == "..") {
            if (folders.entries.size() > 1) {
                close(folders.entries.back().fd);
                folders.entries.pop_back();
            }
            continue;
        }
        const FolderStack::Entry& here = folders.entries.back();
        const std::string full = Joined(here.path, name);
        const bool last = todo.empty() && !wantFolder;
        // The last part is opened for reading; a folder only as a place.
        const int fd = openat(here.fd, name.c_str(),
                              last ? O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY
                                   : O_PATH | O_NOFOLLOW | O_CLOEXEC);
        const int openError = errno;
        const bool isLink = fd < 0 ? openError == ELOOP : fstat(fd, &st) == 0 && S_ISLNK(st.st_mode);
        if (fd < 0 && !isLink)
            return missing(openError);
        if (fd >= 0 && !isLink && fstat(fd, &st) != 0) {
            outWhy = std::string("cannot be examined: ") + std::strerror(errno);
            close(fd);
            return Opened::Refused;
        }
        if (isLink) {
            if (fd >= 0)
                close(fd);
            if (!followLinks) {
                outWhy = last ? "is a symbolic link" : "has a symbolic link '" + full + "' on its path";
                return Opened::Refused;
            }
            struct stat link;
            std::string why = fstatat(here.fd, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0
                                  ? std::string("cannot be examined: ") + std::strerror(errno)
                                  : CheckLink(link, here.st);
            if (!why.empty()) {
                outWhy = "has a symbolic link '" + full + "' " + why;
                return Opened::Refused;
            }
            char target[PATH_MAX];
            const ssize_t n = readlinkat(here.fd, name.c_str(), target, sizeof target - 1);
            if (n <= 0 || ++links > kMaxLinks) {
                outWhy = "has a symbolic link '" + full + "' that cannot be followed";
                return Opened::Refused;
            }
            target[n] = '\0';
            if (target[0] == '/')
                folders.toRoot();
            PushFront(target, todo);
            continue;
        }
        if (last) {
            std::string why;
            if (!S_ISREG(st.st_mode))
                why = "is not a regular file";
            else if (!(why = CheckOwnerAndMode(st, allowOwnUser)).empty())
                why = "is " + why;
            if (!why.empty()) {
                close(fd);
                outWhy = why;
                return Opened::Refused;
            }
            outFd = fd;
            if (outRealPath)
                *outRealPath = full;
            return Opened::Yes;
        }
        if (!S_ISDIR(st.st_mode)) {
            close(fd);
            return missing(ENOTDIR);
        }
        folders.entries.push_back({fd, full, !CheckWriters(st).empty(), st});
        const std::string why = CheckFolder(st, allowOwnUser);
        if (!why.empty()) {
            outWhy = wantFolder && todo.empty() ? "is " + why : "is in folder '" + full + "', " + why;
            return Opened::Refused;
        }
    }
    if (wantFolder) {
        // Where the walk ended (after any ".."), now without the sticky pass.
        const std::string why = fstat(folders.entries.back().fd, &st) != 0
                                    ? std::string("cannot be examined: ") + std::strerror(errno)
                                    : CheckOwnerAndMode(st, allowOwnUser);
        if (!why.empty()) {
            outWhy = "is " + why;
            return Opened::Refused;
        }
        if (outRealPath)
            *outRealPath = folders.entries.back().path;
        outFd = folders.release();
        return Opened::Yes;
    }
    // The path named a folder (or nothing at all).
    return missing(EISDIR);
}

}  // namespace

VYXOwnedFile::Opened VYXOwnedFile::OpenChecked(const std::string& path, bool allowOwnUser, bool followLinks,
                                               int& outFd, std::string& outWhy, std::string* outRealPath,
                                               std::string* outOpenFolder) {
    return Walk(path, allowOwnUser, followLinks, false, outFd, outWhy, outRealPath, outOpenFolder);
}

VYXOwnedFile::Opened VYXOwnedFile::OpenFolder(const std::string& path, int& outFd, std::string& outWhy) {
    return Walk(path, true, true, true, outFd, outWhy, nullptr, nullptr);
}

VYXOwnedFile::Opened VYXOwnedFile::CheckInFolder(int folderFd, const std::string& name, std::string& outWhy) {
    outWhy.clear();
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        outWhy = "is not a name in its folder";
        return Opened::Refused;
    }
    struct stat st;
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        outWhy = std::strerror(errno);
        return errno == ENOENT ? Opened::Missing : Opened::Refused;
    }
    outWhy = CheckFile(st);
    return outWhy.empty() ? Opened::Yes : Opened::Refused;
}

VYXOwnedFile::Opened VYXOwnedFile::OpenInFolder(int folderFd, const std::string& name, int flags, uint64_t maxBytes,
                                                int& outFd, std::string& outWhy) {
    outFd = -1;
    outWhy.clear();
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        outWhy = "is not a name in its folder";
        return Opened::Refused;
    }
    const int fd = openat(folderFd, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && !(flags & O_CREAT)) {
            outWhy = std::strerror(error);
            return Opened::Missing;
        }
        // O_NOFOLLOW answers a link with ELOOP.
        outWhy = error == ELOOP ? std::string("is a symbolic link") : std::string(std::strerror(error));
        return Opened::Refused;
    }
    struct stat st;
    if (fstat(fd, &st) != 0)
        outWhy = std::string("cannot be examined: ") + std::strerror(errno);
    else if ((outWhy = CheckFile(st)).empty() && uint64_t(st.st_size) > maxBytes)
        outWhy = "is over " + std::to_string(maxBytes) + " bytes";
    if (!outWhy.empty()) {
        close(fd);
        return Opened::Refused;
    }
    // Blocking again: a regular file never waits, and callers read it whole.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    outFd = fd;
    return Opened::Yes;
}

VYXOwnedFile::Opened VYXOwnedFile::Read(const std::string& folder, const std::string& name, uint64_t maxBytes,
                                        std::string& outBytes, std::string& outWhy) {
    outBytes.clear();
    int folderFd = -1;
    Opened opened = OpenFolder(folder, folderFd, outWhy);
    if (opened != Opened::Yes) {
        if (opened == Opened::Refused)
            outWhy = "folder '" + folder + "' " + outWhy;
        return opened;
    }
    int fd = -1;
    opened = OpenInFolder(folderFd, name, O_RDONLY, maxBytes, fd, outWhy);
    close(folderFd);
    if (opened != Opened::Yes)
        return opened;
    char chunk[16384];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            outWhy = std::strerror(errno);
            opened = Opened::Refused;
            break;
        }
        if (n == 0)
            break;
        if (outBytes.size() + size_t(n) > maxBytes) {
            outWhy = "is over " + std::to_string(maxBytes) + " bytes";
            opened = Opened::Refused;
            break;
        }
        outBytes.append(chunk, size_t(n));
    }
    close(fd);
    if (opened != Opened::Yes)
        outBytes.clear();
    return opened;
}

bool VYXOwnedFile::GroupIsPersonal(unsigned gid) {
    return IsPersonalGroup(gid_t(gid));
}

void VYXOwnedFile::Split(const std::string& path, std::string& outFolder, std::string& outName) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        outFolder = ".";
        outName = path;
        return;
    }
    outFolder = slash == 0 ? "/" : path.substr(0, slash);
    outName = path.substr(slash + 1);
}
