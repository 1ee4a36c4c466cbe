#ifndef VYXQRX4_SRC_PLUGINS_QRX4PLUGINTRUST_H
#define VYXQRX4_SRC_PLUGINS_QRX4PLUGINTRUST_H

#include <string>

// What decides which native code this process may load: the trusted issuer
// certificates and the pinned signer serial, two files in a root-owned
// folder, and the rules for the plug-in files themselves. A file counts only
// when nobody but its owner can change it or swap it, and that owner is root
// (or, for plug-ins, this process's own user).
class QRX4PluginTrust {
public:
    static const char kConfigFolder[];      // "/etc/VYX/qrx4/"
    static const char kIssuersFile[];       // PEM certificates, one or more
    static const char kSignerSerialFile[];  // "xx:xx:...", 20 bytes in hexadecimal

    // The folder both files are read from, ending in "/". A test program
    // can name another one at link time (see the .cpp); using it is logged
    // as a warning every time.
    static std::string ConfigFolder();
    // The issuer certificates as PEM text (NUL not included). False with
    // the reason: missing, not safe (see OpenChecked), empty, or too long.
    static bool ReadIssuers(std::string& outPem, std::string& outError);
    // The expected serial: 59 characters, lower-case hexadecimal pairs with
    // colons between them. False with the reason when the file is missing,
    // not safe or not of that form.
    static bool ReadSignerSerial(std::string& outSerial, std::string& outError);

    enum class Opened { Yes, Missing, Refused };
    // Opens a file for reading by a walk from "/", one folder at a time,
    // each opened from the one before, so a folder renamed meanwhile cannot
    // slip another in. The file must be a regular file owned by root (or,
    // when allowOwnUser, by this process's user) and writable by nobody
    // else; every folder on the way must be owned so too and writable by
    // nobody else, unless it is sticky. Symbolic links are followed only
    // with followLinks (a link can be changed only by its folder's owner,
    // who has passed), else refused.
    // Yes: outFd is the open file (the caller closes it), outRealPath its
    // path without links. Missing: some part of it does not exist or cannot
    // be opened, and no folder before that part failed; outWhy is the
    // system's text. Nobody else can make it appear unless the folder where
    // the walk stopped is a sticky one that others may write (it passes,
    // but anyone may add a name to it): outOpenFolder then names that
    // folder, else it is left empty. Refused: outWhy says why ("is writable
    // by group or others", "is in folder '/a', owned by uid 7", "is a
    // symbolic link", ...).
    static Opened OpenChecked(const std::string& path, bool allowOwnUser, bool followLinks, int& outFd,
                              std::string& outWhy, std::string* outRealPath = nullptr,
                              std::string* outOpenFolder = nullptr);

    // The test programs' seam between a plug-in's checks and its load:
    // runs their hook, when one is linked in, with the plug-in's path.
    static void BeforeLoad(const std::string& pluginPath);
};

#endif
