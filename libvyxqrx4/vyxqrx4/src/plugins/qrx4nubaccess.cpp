#include "vyxqrx4/src/plugins/qrx4nubaccess.h"

#include "vyxbase/system/vyxtime.h"
#include "vyxbase/vyxlog.h"
#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/plugins/qrx4pluginfiles.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <utility>

namespace {

int32_t gCreated = 0;
int32_t gDestroyed = 0;

std::string AddressText(const void* address) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    return text;
}

const char* EchoPrefix(int32_t severity) {
    if (severity == VYX_DebugSeverity_Error)
        return "## ERROR: ";
    if (severity == VYX_DebugSeverity_Warning)
        return "## WARNING: ";
    return "## NOTE: ";
}

// dlerror's text for the last failing call; never empty.
std::string LastLoaderError() {
    const char* text = dlerror();
    return text && *text ? text : "unknown error";
}

// Fresh descriptor numbers tried before a load through one gives up.
const int kMaxNameTries = 16;

std::string DescriptorName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Loads the open file through its name under /proc/self/fd. A name that a
// mapped library already holds (one loaded through it by other code) is
// left for another number, moving the file there (ioFd follows it). Null
// with dlerror's text.
void* LoadThroughName(int& ioFd, std::string& outError) {
    std::vector<int> passedOver;
    void* handle = nullptr;
    for (int tries = 0; tries < kMaxNameTries && !handle; ++tries) {
        const std::string name = DescriptorName(ioFd);
        dlerror();
        void* mapped = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        struct link_map* map = nullptr;
        const bool nameTaken =
            mapped && dlinfo(mapped, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && name == map->l_name;
        if (mapped)
            dlclose(mapped);
        if (nameTaken) {
            const int moved = fcntl(ioFd, F_DUPFD_CLOEXEC, ioFd + 1);
            if (moved < 0)
                break;
            passedOver.push_back(ioFd);
            ioFd = moved;
            continue;
        }
        // Not mapped, or mapped under another name (the same file): the
        // loader shares the mapping then.
        dlerror();
        handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            outError = LastLoaderError();
            break;
        }
    }
    for (int fd : passedOver)
        close(fd);
    if (!handle && outError.empty())
        outError = "no free name under /proc/self/fd";
    return handle;
}

// The descriptors that libraries were loaded through, one per file. The
// loader names a library by the descriptor it came through (and adds every
// other /proc/self/fd name it later finds the same file under) for as long
// as the library stays mapped, which for one that cannot be unloaded is
// for good. Closed under it, that name would lead the library to nothing
// when it looks up its own file, and a later file opened under the number
// would be taken for it. So a descriptor stays open while its library is
// mapped, and the same file loads again through the same name.
class LoadedFiles {
public:
    // Loads the open file and takes ioFd (kept or closed; -1 after). The
    // returned handle is released by Release(outName).
    static void* Load(int& ioFd, int& outName, std::string& outError) {
        struct stat st;
        if (fstat(ioFd, &st) != 0) {
            outError = std::strerror(errno);
            return nullptr;
        }
        std::lock_guard<std::mutex> lock(Lock());
        const Id id{st.st_dev, st.st_ino};
        const auto known = Files().find(id);
        if (known != Files().end()) {
            dlerror();
            void* handle = dlopen(DescriptorName(known->second.fd).c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                outError = LastLoaderError();
                return nullptr;
            }
            ++known->second.users;
            close(ioFd);
            ioFd = -1;
            outName = known->second.fd;
            return handle;
        }
        void* handle = LoadThroughName(ioFd, outError);
        if (!handle)
            return nullptr;
        Files()[id] = Entry{ioFd, 1};
        outName = ioFd;
        ioFd = -1;
        return handle;
    }

    // After the handle from Load is closed: the descriptor closes once no
    // plug-in holds it and its library is gone.
    static void Release(int name) {
        std::lock_guard<std::mutex> lock(Lock());
        for (auto file = Files().begin(); file != Files().end(); ++file) {
            if (file->second.fd != name)
                continue;
            if (--file->second.users > 0)
                return;
            void* mapped = dlopen(DescriptorName(name).c_str(), RTLD_LAZY | RTLD_NOLOAD);
            if (mapped) {
                dlclose(mapped);
                return;
            }
            close(name);
            Files().erase(file);
            return;
        }
    }

private:
    typedef std::pair<dev_t, ino_t> Id;
    struct Entry {
        int fd;
        int users;  // plug-ins holding a handle through it
    };
    // Never destroyed: the registry's plug-ins go at exit, after these.
    static std::mutex& Lock() {
        static std::mutex* lock = new std::mutex;
        return *lock;
    }
    static std::map<Id, Entry>& Files() {
        static std::map<Id, Entry>* files = new std::map<Id, Entry>;
        return *files;
    }
};

void CloseLibraries(std::vector<void*>& handles) {
    for (auto handle = handles.rbegin(); handle != handles.rend(); ++handle)
        dlclose(*handle);
    handles.clear();
}

VYXLock& CreationLock() {
    static VYXLock lock;
    return lock;
}

VYXCountedRef<PluginRegistry>& RegistryHolder() {
    static VYXCountedRef<PluginRegistry> holder;
    return holder;
}

}  // namespace

QRX4Plugin::QRX4Plugin(void* handle, const std::string& path, bool echo, std::vector<void*> companions,
                       std::vector<int> names)
    : mHandle(handle), mPath(path), mEcho(echo), mCompanions(std::move(companions)), mNames(std::move(names)) {
    const int32_t created = VYXAtomic::Increment(&gCreated);
    VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Notice, mEcho ? stdout : nullptr,
                    "QRX4Plugin::QRX4Plugin: Dynamic/shared library '" + mPath + "' (" + AddressText(mHandle) +
                        ") loaded, " + std::to_string(created) + " created, " +
                        std::to_string(__atomic_load_n(&gDestroyed, __ATOMIC_SEQ_CST)) + " destroyed",
                    EchoPrefix(VYX_DebugSeverity_Notice));
}

QRX4Plugin::~QRX4Plugin() {
    if (mHandle)
        dlclose(mHandle);
    CloseLibraries(mCompanions);
    for (int name : mNames)
        LoadedFiles::Release(name);
    const int32_t destroyed = VYXAtomic::Increment(&gDestroyed);
    VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Notice, mEcho ? stdout : nullptr,
                    "QRX4Plugin::~QRX4Plugin: Dynamic/shared library '" + mPath + "' (" + AddressText(mHandle) +
                        ") unloaded, " + std::to_string(__atomic_load_n(&gCreated, __ATOMIC_SEQ_CST)) + " created, " +
                        std::to_string(destroyed) + " destroyed",
                    EchoPrefix(VYX_DebugSeverity_Notice));
    mHandle = nullptr;
    mPath.clear();
}

void* QRX4Plugin::getSymbolAddress(const std::string& name, std::string& outError) const {
    outError.clear();
    if (!mHandle || name.empty())
        return nullptr;
    dlerror();
    void* address = dlsym(mHandle, name.c_str());
    if (!address)
        outError = "'dlsym' failed for '" + name + "': " + LastLoaderError();
    return address;
}

std::atomic<bool> PluginRegistry::debugEcho{false};

PluginRegistry* PluginRegistry::instance() {
    VYXAutoLock lock(&CreationLock());
    VYXCountedRef<PluginRegistry>& holder = RegistryHolder();
    if (!holder.holdsObject())
        holder.reset(new PluginRegistry);
    return holder.get();
}

PluginRegistry::PluginRegistry() : mQuit(false) {
    VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Notice, echoTo(),
                    "PluginRegistry " + Address() + " constructed", EchoPrefix(VYX_DebugSeverity_Notice));
    for (size_t i = 0; i < kSlotCount; ++i)
        mUseCounts[i] = mPreviousCounts[i] = 0;
    mMonitor.Attach(MonitorEntry, this);
    mMonitor.SetPriority(VYX_ThreadPriority_Low);
    mMonitor.Start();
}

PluginRegistry::~PluginRegistry() {
    mQuit = true;
    while (mMonitor.Active())
        VYXTime::Sleep(10);
    VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Notice, echoTo(),
                    "PluginRegistry singleton " + Address() + " destroyed:\n" + VYXJoinStrings(pluginList(), "\n"),
                    EchoPrefix(VYX_DebugSeverity_Notice));
}

std::string PluginRegistry::Address() const {
    return AddressText(this);
}

std::FILE* PluginRegistry::echoTo() const { return debugEcho ? stdout : nullptr; }

bool PluginRegistry::loadLibrary(const std::string& path, const std::string& /*folder*/, CountedPluginRef& outPlugin,
                                 std::string& outError, bool echo, QRX4PluginFiles* files) {
    if (!files) {
        // Plug-ins find their own dependencies through their $ORIGIN run
        // path, so the folder needs no registering here.
        dlerror();
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            outError = "Unable to open '" + path + "': " + LastLoaderError();
            return false;
        }
        outPlugin.reset(new QRX4Plugin(handle, path, echo));
        return true;
    }
    // The plug-in's own $ORIGIN is /proc/self/fd to the loader, so what it
    // needs from beside it is loaded first, each through its descriptor;
    // the loader then takes each for the name it carries. A name already
    // loaded is what the loader would take anyway.
    std::vector<void*> companions;
    std::vector<int> names;
    auto fail = [&](const std::string& text) {
        CloseLibraries(companions);
        for (int name : names)
            LoadedFiles::Release(name);
        outError = text;
        return false;
    };
    for (QRX4PluginFiles::File& companion : files->companions) {
        std::string error;
        void* handle = dlopen(companion.soname.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        int name = -1;
        if (!handle)
            handle = LoadedFiles::Load(companion.fd, name, error);
        if (!handle)
            return fail("Unable to open '" + companion.path + "': " + error);
        companions.push_back(handle);
        if (name >= 0)
            names.push_back(name);
    }
    std::string error;
    int name = -1;
    void* handle = LoadedFiles::Load(files->plugin.fd, name, error);
    if (!handle)
        return fail("Unable to open '" + path + "': " + error);
    names.push_back(name);
    outPlugin.reset(new QRX4Plugin(handle, path, echo, std::move(companions), std::move(names)));
    return true;
}

bool PluginRegistry::hasPath(const std::string& path, size_t& outIndex) {
    VYXAutoLock lock(&mLock);
    for (outIndex = 0; outIndex < mPaths.size(); ++outIndex)
        if (mPaths[outIndex] == path)
            return true;
    return false;
}

int32_t PluginRegistry::useCountForPath(const std::string& path) {
    size_t index = 0;
    if (!hasPath(path, index))
        return 0;
    return __atomic_load_n(&mUseCounts[index], __ATOMIC_SEQ_CST);
}

int32_t* PluginRegistry::useCountSlotForPath(const std::string& path) {
    VYXAutoLock lock(&mLock);
    size_t index = 0;
    return hasPath(path, index) ? &mUseCounts[index] : nullptr;
}

bool PluginRegistry::pluginForPath(const std::string& path, CountedPluginRef& outPlugin) {
    VYXAutoLock lock(&mLock);
    const auto found = mPlugins.find(path);
    if (found == mPlugins.end()) {
        outPlugin.reset();
        return false;
    }
    outPlugin = found->second;
    return outPlugin.holdsObject();
}

bool PluginRegistry::loadPlugin(const std::string& path, const std::string& folder, CountedPluginRef& outPlugin,
                                bool echo, QRX4PluginFiles* files) {
    VYXAutoLock lock(&mLock);
    outPlugin.reset();
    if (path.empty())
        return false;
    if (pluginForPath(path, outPlugin))
        return true;
    size_t index = 0;
    if (hasPath(path, index))
        VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Warning, echoTo(),
                        "PluginRegistry::loadPlugin: " + Address() + ": '" + path +
                            "': 'pluginForPath' returned false, but 'hasPath' returned true, count=" +
                            std::to_string(__atomic_load_n(&mUseCounts[index], __ATOMIC_SEQ_CST)),
                        EchoPrefix(VYX_DebugSeverity_Warning));
    // Slots are never reused: without a free one the plug-in could not be
    // counted, so it is not loaded at all.
    if (mPaths.size() >= kSlotCount) {
        VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Error, echoTo(),
                        "PluginRegistry::loadPlugin: " + Address() + ": '" + path + "': all " +
                            std::to_string(kSlotCount) + " use-count slots are taken",
                        EchoPrefix(VYX_DebugSeverity_Error));
        return false;
    }
    std::string error;
    if (!loadLibrary(path, folder, outPlugin, error, echo, files)) {
        VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Error, echoTo(),
                        "PluginRegistry::loadPlugin: " + error, EchoPrefix(VYX_DebugSeverity_Error));
        return false;
    }
    VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Notice, echoTo(),
                    "PluginRegistry::loadPlugin: " + Address() + ": Dynamic/shared library '" + path + "' loaded",
                    EchoPrefix(VYX_DebugSeverity_Notice));
    mPlugins[path] = outPlugin;
    mPaths.push_back(path);
    __atomic_store_n(&mUseCounts[mPaths.size() - 1], 0, __ATOMIC_SEQ_CST);
    return true;
}

bool PluginRegistry::unloadPlugin(const std::string& path) {
    VYXAutoLock lock(&mLock);
    if (path.empty())
        return false;
    CountedPluginRef plugin;
    if (!pluginForPath(path, plugin)) {
        VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Error, echoTo(),
                        "PluginRegistry::unloadPlugin: " + Address() + ": '" + path +
                            "' requested to unload, but not loaded",
                        EchoPrefix(VYX_DebugSeverity_Error));
        return false;
    }
    mPlugins.erase(path);
    VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Notice, echoTo(),
                    "PluginRegistry::unloadPlugin: " + Address() + ": '" + path + "' unloaded",
                    EchoPrefix(VYX_DebugSeverity_Notice));
    return true;
}

std::vector<std::string> PluginRegistry::pluginList() {
    VYXAutoLock lock(&mLock);
    std::vector<std::string> lines;
    for (const std::string& path : mPaths) {
        const auto found = mPlugins.find(path);
        const char* state = "---";
        if (found != mPlugins.end() && found->second.holdsObject())
            state = found->second->isLoaded() ? "loaded" : "unloaded";
        lines.push_back(path + "\t" + std::to_string(useCountForPath(path)) + "\t" + state);
    }
    return lines;
}

void PluginRegistry::MonitorEntry(VYXThread* /*thread*/, void* context) {
    if (context)
        static_cast<PluginRegistry*>(context)->monitor();
}

void PluginRegistry::monitor() {
    VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Notice, echoTo(),
                    "PluginRegistry " + Address() + " monitor started", EchoPrefix(VYX_DebugSeverity_Notice));
    while (!mQuit) {
        {
            VYXAutoLock lock(&mLock);
            for (size_t i = 0; i < mPaths.size(); ++i) {
                const int32_t count = __atomic_load_n(&mUseCounts[i], __ATOMIC_SEQ_CST);
                const int32_t previous = mPreviousCounts[i];
                if (count == previous)
                    continue;
                const bool rose = uint32_t(count) > uint32_t(previous);
                VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Notice, echoTo(),
                                "PluginRegistry " + Address() + ": Plugin '" + mPaths[i] + "' utilization " +
                                    (rose ? "increased from " : "decreased from ") + std::to_string(previous) + " to " +
                                    std::to_string(count),
                                EchoPrefix(VYX_DebugSeverity_Notice));
                if (!rose && count == 0)
                    unloadPlugin(mPaths[i]);
                mPreviousCounts[i] = count;
            }
        }
        VYXTime::Sleep(250);
    }
    VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Notice, echoTo(),
                    "PluginRegistry " + Address() + " monitor stopped", EchoPrefix(VYX_DebugSeverity_Notice));
}
