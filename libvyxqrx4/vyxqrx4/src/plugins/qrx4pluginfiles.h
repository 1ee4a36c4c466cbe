#ifndef VYXQRX4_SRC_PLUGINS_QRX4PLUGINFILES_H
#define VYXQRX4_SRC_PLUGINS_QRX4PLUGINFILES_H

#include "vyxqrx4/src/plugins/qrx4plugintrust.h"

#include <string>
#include <vector>

// The files a plug-in is loaded from, open and checked: the plug-in itself
// and the libraries it needs from outside the system's own folders, each
// listed before the ones that need it. Loading goes through these
// descriptors, so what was checked is what runs, whatever happens to the
// paths meanwhile. The object owns the descriptors until release().
class QRX4PluginFiles {
public:
    struct File {
        std::string path;    // as the plug-in or the search named it
        std::string soname;  // the name it is needed by; "" for the plug-in
        int fd;
    };

    QRX4PluginFiles() = default;
    ~QRX4PluginFiles();
    QRX4PluginFiles(const QRX4PluginFiles&) = delete;
    QRX4PluginFiles& operator=(const QRX4PluginFiles&) = delete;

    // Opens the plug-in by QRX4PluginTrust::OpenChecked: root or this user
    // may own it, and no symbolic link may stand on its path.
    QRX4PluginTrust::Opened openPlugin(const std::string& path, std::string& outWhy);
    // Finds the libraries the open plug-in needs as the dynamic loader
    // searches for them: its run paths ($ORIGIN its folder), the library
    // path of the environment, and those of the libraries that lead to it;
    // what none of them holds comes from the system's library folders and is
    // trusted, unless the loader would look for it first where others can
    // add a name (a sticky folder such as /tmp, a folder still to be made in
    // one, the current folder for an empty element): then the plug-in is
    // refused, naming that folder, or, when this process has a library of
    // that name loaded already, that one is held until this object goes. Each one found is held to the plug-in's
    // rule, and so are the libraries it needs. "" when all passed and are
    // open; else why the plug-in is refused, naming the library ("its
    // library '/p/libx.so' is writable by group or others").
    std::string openCompanions();
    // The descriptors, now the caller's to close.
    std::vector<int> release();

    File plugin{std::string(), std::string(), -1};
    std::vector<File> companions;

private:
    std::string mPluginRealPath;
    std::vector<void*> mHeld;  // loaded libraries the plug-in will take, kept loaded
};

#endif
