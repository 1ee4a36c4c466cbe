#ifndef VYXQRX4_SRC_PLUGINS_QRX4PLUGINTRUST_H
#define VYXQRX4_SRC_PLUGINS_QRX4PLUGINTRUST_H

#include <string>

#include "vyxbase/system/vyxownedfile.h"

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

    using Opened = VYXOwnedFile::Opened;
    // VYXOwnedFile::OpenChecked: the rule every file that decides what
    // loads keeps.
    static Opened OpenChecked(const std::string& path, bool allowOwnUser, bool followLinks, int& outFd,
                              std::string& outWhy, std::string* outRealPath = nullptr,
                              std::string* outOpenFolder = nullptr);

    // The test programs' seam between a plug-in's checks and its load:
    // runs their hook, when one is linked in, with the plug-in's path.
    static void BeforeLoad(const std::string& pluginPath);
};

#endif
