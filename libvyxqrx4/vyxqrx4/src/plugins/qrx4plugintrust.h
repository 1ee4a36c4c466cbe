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
    // the reason: missing, not safe (see CheckFile), empty, or too long.
    static bool ReadIssuers(std::string& outPem, std::string& outError);
    // The expected serial: 59 characters, lower-case hexadecimal pairs with
    // colons between them. False with the reason when the file is missing,
    // not safe or not of that form.
    static bool ReadSignerSerial(std::string& outSerial, std::string& outError);

    // "" when the open file is a regular file and it and the folder that
    // holds it (by the path) are owned by root, or by this process's user
    // when allowOwnUser, and writable by neither group nor others; else why.
    static std::string CheckFile(int fd, const std::string& path, bool allowOwnUser);
    // The path still names the open file itself: same device and inode, and
    // its last component is no symbolic link.
    static bool StillNames(int fd, const std::string& path);
};

#endif
