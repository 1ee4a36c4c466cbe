#ifndef VYXQRX4_SRC_PLUGINS_QRX4NUBACCESS_H
#define VYXQRX4_SRC_PLUGINS_QRX4NUBACCESS_H

#include "vyxbase/system/vyxatomic.h"
#include "vyxbase/system/vyxlock.h"
#include "vyxbase/system/vyxthread.h"

#include <atomic>
#include <cstdio>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A pointer shared through one counted holder; the last release destroys
// the object.
template <typename T>
class VYXCountedRef {
public:
    VYXCountedRef() : mHolder(new Holder{1, nullptr}) {}
    explicit VYXCountedRef(T* object) : mHolder(new Holder{1, object}) {}
    VYXCountedRef(const VYXCountedRef& other) : mHolder(other.mHolder) { VYXAtomic::Increment(&mHolder->count); }
    VYXCountedRef& operator=(const VYXCountedRef& other) {
        if (other.mHolder->object == mHolder->object)
            return *this;
        VYXAtomic::Increment(&other.mHolder->count);
        Release();
        mHolder = other.mHolder;
        return *this;
    }
    ~VYXCountedRef() { Release(); }
    T* get() const { return mHolder->object; }
    T* operator->() const { return mHolder->object; }
    bool holdsObject() const { return mHolder->object != nullptr; }
    void reset(T* object = nullptr) { *this = VYXCountedRef(object); }

private:
    struct Holder {
        int32_t count;
        T* object;
    };
    void Release() {
        if (mHolder->count != 0 && VYXAtomic::Decrement(&mHolder->count) == 0) {
            delete mHolder->object;
            delete mHolder;
        }
    }
    Holder* mHolder;
};

class QRX4PluginFiles;

// One loaded shared library and its symbol lookup. A library loaded from
// open files also keeps the libraries loaded for it (released after it) and
// the descriptors they were loaded through (let go last; each stays open
// while its library is still mapped).
class QRX4Plugin {
public:
    QRX4Plugin(void* handle, const std::string& path, bool echo, std::vector<void*> companions = {},
               std::vector<int> names = {});
    ~QRX4Plugin();
    bool isLoaded() const { return mHandle != nullptr && !mPath.empty(); }
    const std::string& path() const { return mPath; }
    void* getSymbolAddress(const std::string& name, std::string& outError) const;

private:
    QRX4Plugin(const QRX4Plugin&) = delete;
    QRX4Plugin& operator=(const QRX4Plugin&) = delete;
    void* mHandle;
    std::string mPath;
    bool mEcho;
    std::vector<void*> mCompanions;
    std::vector<int> mNames;
};

typedef VYXCountedRef<QRX4Plugin> CountedPluginRef;

// The process's plug-in libraries: each is loaded once and kept while its
// plug-in reports live clients in the use-count slot the registry owns for
// it; a monitor thread unloads it when it sees that count fall to 0.
class PluginRegistry {
public:
    static const size_t kSlotCount = 256;
    // Set by loaders on their threads, read by the monitor thread.
    static std::atomic<bool> debugEcho;

    static PluginRegistry* instance();
    ~PluginRegistry();

    // With files, the library is loaded from those open files (the
    // descriptors it is loaded through are taken from them), never looked
    // up by path.
    bool loadPlugin(const std::string& path, const std::string& folder, CountedPluginRef& outPlugin, bool echo,
                    QRX4PluginFiles* files = nullptr);
    bool unloadPlugin(const std::string& path);
    bool pluginForPath(const std::string& path, CountedPluginRef& outPlugin);
    bool hasPath(const std::string& path, size_t& outIndex);
    int32_t useCountForPath(const std::string& path);
    int32_t* useCountSlotForPath(const std::string& path);
    std::vector<std::string> pluginList();

    static bool loadLibrary(const std::string& path, const std::string& folder, CountedPluginRef& outPlugin,
                            std::string& outError, bool echo, QRX4PluginFiles* files = nullptr);

private:
    PluginRegistry();
    PluginRegistry(const PluginRegistry&) = delete;
    PluginRegistry& operator=(const PluginRegistry&) = delete;
    static void MonitorEntry(VYXThread* thread, void* context);
    void monitor();
    // stdout while debugEcho is set (its lines are echoed there), else null.
    std::FILE* echoTo() const;
    std::string Address() const;

    std::vector<std::string> mPaths;
    int32_t mUseCounts[kSlotCount];
    int32_t mPreviousCounts[kSlotCount];
    std::map<std::string, CountedPluginRef> mPlugins;
    VYXLock mLock;
    VYXThread mMonitor;
    std::atomic<bool> mQuit;
};

#endif
