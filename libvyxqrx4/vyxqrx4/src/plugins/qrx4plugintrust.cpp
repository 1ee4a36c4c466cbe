#include "vyxqrx4/src/plugins/qrx4plugintrust.h"

#include "vyxbase/vyxlog.h"
#include "vyxbase/vyxstringutils.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

// A test program defines this (C linkage) to have the trust files read from
// a folder of its own; no other program of the system has it, so there the
// fixed folder holds. No setting, variable or parameter reaches it at run
// time. Even through it the files must belong to root or to this process's
// own user and be writable by nobody else; a set-id process ignores it, and
// every use is logged as a warning.
extern "C" const char* QRX4PluginTrustTestFolder() __attribute__((weak));
// The same kind of seam: a test program's hook that runs after a plug-in
// passed its checks and before it is loaded, so a test can change the files
// at that moment.
extern "C" void QRX4PluginTrustTestBeforeLoad(const char* pluginPath) __attribute__((weak));

const char QRX4PluginTrust::kConfigFolder[] = "/etc/VYX/qrx4/";
const char QRX4PluginTrust::kIssuersFile[] = "plugin-issuers.pem";
const char QRX4PluginTrust::kSignerSerialFile[] = "plugin-signer-serial";

namespace {

const size_t kMaxIssuersBytes = 1 << 20;
const size_t kMaxSerialBytes = 256;
const size_t kSerialBytes = 20;

std::atomic<bool> gTestFolderAnnounced{false};

// The test folder when one is linked in and may be used, else "".
std::string TestFolder() {
    if (!QRX4PluginTrustTestFolder || getauxval(AT_SECURE) != 0)
        return std::string();
    const char* folder = QRX4PluginTrustTestFolder();
    return folder && *folder ? folder : std::string();
}

const int kMaxLinks = 40;  // as the kernel allows in one lookup

// "" when owner and mode are acceptable for a file, else why.
std::string CheckOwnerAndMode(const struct stat& st, bool allowOwnUser) {
    if (st.st_uid != 0 && !(allowOwnUser && st.st_uid == geteuid()))
        return "owned by uid " + std::to_string(st.st_uid);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return "writable by group or others";
    return std::string();
}

// The same for a folder: in a sticky one nobody may rename or remove what
// another owns, so writable by others does no harm there.
std::string CheckFolder(const struct stat& st, bool allowOwnUser) {
    struct stat closed = st;
    if (closed.st_mode & S_ISVTX)
        closed.st_mode &= ~mode_t(S_IWGRP | S_IWOTH);
    return CheckOwnerAndMode(closed, allowOwnUser);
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
};

// Opens a trust file that passes OpenChecked and reads up to maxBytes of it.
bool ReadTrustFile(const char* name, size_t maxBytes, std::string& outPath, std::string& outText,
                   std::string& outError) {
    const std::string testFolder = TestFolder();
    const std::string path = outPath = QRX4PluginTrust::ConfigFolder() + name;
    int fd = -1;
    std::string why;
    // Only the test folder's files may belong to this process's own user.
    const QRX4PluginTrust::Opened opened = QRX4PluginTrust::OpenChecked(path, !testFolder.empty(), false, fd, why);
    if (opened == QRX4PluginTrust::Opened::Missing) {
        outError = "'" + path + "': " + why;
        return false;
    }
    if (opened != QRX4PluginTrust::Opened::Yes) {
        outError = "'" + path + "' " + why;
        return false;
    }
    bool good = true;
    outText.clear();
    char chunk[4096];
    while (good) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            outError = "'" + path + "': " + std::strerror(errno);
            good = false;
        } else if (n == 0) {
            break;
        } else if (outText.size() + size_t(n) > maxBytes) {
            outError = "'" + path + "' is over " + std::to_string(maxBytes) + " bytes";
            good = false;
        } else {
            outText.append(chunk, size_t(n));
        }
    }
    close(fd);
    return good;
}

}  // namespace

std::string QRX4PluginTrust::ConfigFolder() {
    std::string folder = TestFolder();
    if (folder.empty())
        return kConfigFolder;
    if (folder.back() != '/')
        folder += '/';
    const std::string text = "QRX4PluginTrust: trusted issuers and signer serial are read from the test folder '" +
                             folder + "', not from '" + kConfigFolder + "'";
    if (gTestFolderAnnounced.exchange(true))
        VYX_LOG(Plugins, Warning, text);
    else
        VYX_LOG_ECHO(Plugins, Warning, text, "## WARNING: ");
    return folder;
}

bool QRX4PluginTrust::ReadIssuers(std::string& outPem, std::string& outError) {
    std::string path;
    if (!ReadTrustFile(kIssuersFile, kMaxIssuersBytes, path, outPem, outError))
        return false;
    if (outPem.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
        outError = "'" + path + "' holds no certificate";
        return false;
    }
    return true;
}

bool QRX4PluginTrust::ReadSignerSerial(std::string& outSerial, std::string& outError) {
    std::string path, text;
    if (!ReadTrustFile(kSignerSerialFile, kMaxSerialBytes, path, text, outError))
        return false;
    VYXToLower(VYXStripChars(text, " \t\r\n"));
    bool good = text.size() == kSerialBytes * 3 - 1;
    for (size_t i = 0; good && i < text.size(); ++i)
        good = i % 3 == 2 ? text[i] == ':' : VYXIsHexDigit(text[i]);
    if (!good) {
        outError = "'" + path + "' does not hold " + std::to_string(kSerialBytes) +
                   " bytes as xx:xx:...";
        return false;
    }
    outSerial = text;
    return true;
}

QRX4PluginTrust::Opened QRX4PluginTrust::OpenChecked(const std::string& path, bool allowOwnUser, bool followLinks,
                                                      int& outFd, std::string& outWhy, std::string* outRealPath,
                                                      std::string* outOpenFolder) {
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
    folders.entries.push_back({root, "/", false});
    struct stat st;
    if (fstat(root, &st) != 0 || !(outWhy = CheckFolder(st, allowOwnUser)).empty()) {
        outWhy = "is in folder '/', " + (outWhy.empty() ? std::string(std::strerror(errno)) : outWhy);
        return Opened::Refused;
    }
    folders.entries.back().open = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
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
        const bool last = todo.empty();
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
        folders.entries.push_back({fd, full, (st.st_mode & (S_IWGRP | S_IWOTH)) != 0});
        const std::string why = CheckFolder(st, allowOwnUser);
        if (!why.empty()) {
            outWhy = "is in folder '" + full + "', " + why;
            return Opened::Refused;
        }
    }
    // The path named a folder (or nothing at all).
    return missing(EISDIR);
}

void QRX4PluginTrust::BeforeLoad(const std::string& pluginPath) {
    if (QRX4PluginTrustTestBeforeLoad && getauxval(AT_SECURE) == 0)
        QRX4PluginTrustTestBeforeLoad(pluginPath.c_str());
}
