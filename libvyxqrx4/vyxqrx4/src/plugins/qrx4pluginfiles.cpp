#include "vyxqrx4/src/plugins/qrx4pluginfiles.h"

#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/plugins/qrx4elfdynamic.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <set>

namespace {

// Libraries needing libraries: deeper than any real plug-in goes.
const int kMaxDepth = 16;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A folder searched for the libraries needed. The loader itself looks in it
// too, unless it came from the $ORIGIN of an object loaded through its
// descriptor: to the loader that $ORIGIN is /proc/self/fd, where nobody can
// add a name.
struct Folder {
    std::string path;
    bool loaderLooks;
};

// A run path's folders with $ORIGIN put in (originSeen: the loader knows
// that origin too); false when it holds another token ($LIB, $PLATFORM),
// whose value the loader picks by itself.
bool Expand(const std::string& list, const std::string& origin, bool originSeen, std::vector<Folder>& ioFolders) {
    for (std::string folder : VYXSplitString(list, ":")) {
        const bool fromOrigin = folder.find("$ORIGIN") != std::string::npos || folder.find("${ORIGIN}") != std::string::npos;
        VYXReplaceAll(folder, "${ORIGIN}", origin);
        VYXReplaceAll(folder, "$ORIGIN", origin);
        if (folder.find('$') != std::string::npos)
            return false;
        ioFolders.push_back({folder.empty() ? "." : folder, originSeen || !fromOrigin});
    }
    return true;
}

// The executable's own DT_RPATH, which the loader searches for any object
// without a DT_RUNPATH.
std::vector<Folder> ExecutableRpath() {
    std::vector<Folder> folders;
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return folders;
    QRX4ElfDynamic exe;
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (exe.read(fd).empty() && exe.hasRpath && n > 0) {
        self[n] = '\0';
        Expand(exe.rpath, FolderOf(self), true, folders);
    }
    close(fd);
    return folders;
}

std::vector<Folder> LibraryPath() {
    std::vector<Folder> folders;
    const char* path = getauxval(AT_SECURE) == 0 ? std::getenv("LD_LIBRARY_PATH") : nullptr;
    if (path && *path)
        for (const std::string& folder : VYXSplitString(path, ":"))
            folders.push_back({folder.empty() ? "." : folder, true});
    return folders;
}

struct Search {
    const QRX4ElfDynamic& plugin;
    std::vector<Folder> executableRpath;
    std::vector<Folder> libraryPath;
    std::set<std::string> seen;
    std::vector<QRX4PluginFiles::File>& out;
    std::vector<void*>& held;

    // What the object at path (folder origin) needs; inherited: the
    // DT_RPATH folders of the objects that led to it.
    std::string need(const std::string& path, const std::string& origin, const QRX4ElfDynamic& elf,
                     const std::vector<Folder>& inherited, int depth) {
        const std::string who = depth == 0 ? "it" : "its library '" + path + "'";
        std::vector<Folder> runpath, rpath;
        if (elf.hasRunpath && !Expand(elf.runpath, origin, false, runpath))
            return who + " has a run path '" + elf.runpath + "' that cannot be resolved";
        if (elf.hasRpath && !Expand(elf.rpath, origin, false, rpath))
            return who + " has a run path '" + elf.rpath + "' that cannot be resolved";
        rpath.insert(rpath.end(), inherited.begin(), inherited.end());
        const std::vector<Folder> leading = rpath;
        rpath.insert(rpath.end(), executableRpath.begin(), executableRpath.end());
        std::vector<Folder> folders;
        if (!elf.hasRunpath)
            folders = rpath;
        folders.insert(folders.end(), libraryPath.begin(), libraryPath.end());
        folders.insert(folders.end(), runpath.begin(), runpath.end());

        for (const std::string& name : elf.needed) {
            std::vector<Folder> candidates;
            if (name.find('/') != std::string::npos) {
                std::string named = name;
                const bool fromOrigin = named.find("$ORIGIN") != std::string::npos || named.find("${ORIGIN}") != std::string::npos;
                VYXReplaceAll(named, "${ORIGIN}", origin);
                candidates.push_back({VYXReplaceAll(named, "$ORIGIN", origin), !fromOrigin});
            } else {
                for (const Folder& folder : folders)
                    candidates.push_back({Joined(folder.path, name), folder.loaderLooks});
            }
            // Found nowhere, it is left to the loader, which looks in these
            // places again when it loads the plug-in: one where another user
            // may add a name (a sticky folder such as /tmp, or one still to
            // be made in it) could hold theirs by then.
            std::string openFolder, openCandidate;
            bool found = false;
            for (const Folder& place : candidates) {
                const std::string& candidate = place.path;
                int fd = -1;
                std::string why, real, open;
                const QRX4PluginTrust::Opened opened =
                    QRX4PluginTrust::OpenChecked(candidate, true, true, fd, why, &real, &open);
                if (opened == QRX4PluginTrust::Opened::Missing) {
                    if (openFolder.empty() && place.loaderLooks && !open.empty()) {
                        openFolder = open;
                        openCandidate = candidate;
                    }
                    continue;
                }
                if (opened == QRX4PluginTrust::Opened::Refused)
                    return "its library '" + candidate + "' " + why;
                QRX4ElfDynamic library;
                why = library.read(fd);
                if (why.empty() && !library.loadsWith(plugin)) {
                    close(fd);  // the loader passes over it too
                    continue;
                }
                if (why.empty() && seen.count(real)) {
                    close(fd);
                    found = true;
                    break;
                }
                // Loaded through its descriptor, it stands in for the name
                // only when it carries that name.
                if (why.empty() && library.soname != name)
                    why = "does not carry the name '" + name + "' it is needed by";
                if (why.empty() && depth + 1 >= kMaxDepth)
                    why = "needs libraries more than " + std::to_string(kMaxDepth) + " levels deep";
                if (why.empty())
                    seen.insert(real);
                if (!why.empty()) {
                    close(fd);
                    return "its library '" + candidate + "' " + why;
                }
                why = need(candidate, FolderOf(candidate), library, leading, depth + 1);
                if (!why.empty()) {
                    close(fd);
                    return why;
                }
                out.push_back({candidate, name, fd});
                found = true;
                break;
            }
            if (found || openFolder.empty())
                continue;
            // Unless this process has it loaded already: the loader takes
            // that one for the name, without a search, while it stays loaded.
            dlerror();
            if (void* loaded = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
                held.push_back(loaded);
                continue;
            }
            return who + " needs '" + name + "', which none of its folders holds; the loader would look for it at '" +
                       openCandidate + "', which others can make in folder '" + openFolder + "'";
        }
        return std::string();
    }
};

}  // namespace

QRX4PluginFiles::~QRX4PluginFiles() {
    for (int fd : release())
        close(fd);
    for (void* loaded : mHeld)
        dlclose(loaded);
}

QRX4PluginTrust::Opened QRX4PluginFiles::openPlugin(const std::string& path, std::string& outWhy) {
    plugin.path = path;
    return QRX4PluginTrust::OpenChecked(path, true, false, plugin.fd, outWhy, &mPluginRealPath);
}

std::string QRX4PluginFiles::openCompanions() {
    QRX4ElfDynamic elf;
    const std::string why = elf.read(plugin.fd);
    if (!why.empty())
        return "it " + why;
    Search search{elf, ExecutableRpath(), LibraryPath(), {mPluginRealPath}, companions, mHeld};
    return search.need(plugin.path, FolderOf(mPluginRealPath), elf, {}, 0);
}

std::vector<int> QRX4PluginFiles::release() {
    std::vector<int> fds;
    for (const File& file : companions)
        if (file.fd >= 0)
            fds.push_back(file.fd);
    if (plugin.fd >= 0)
        fds.push_back(plugin.fd);
    companions.clear();
    plugin.fd = -1;
    return fds;
}
