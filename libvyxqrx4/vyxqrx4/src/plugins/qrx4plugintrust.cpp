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
    return VYXOwnedFile::OpenChecked(path, allowOwnUser, followLinks, outFd, outWhy, outRealPath, outOpenFolder);
}

void QRX4PluginTrust::BeforeLoad(const std::string& pluginPath) {
    if (QRX4PluginTrustTestBeforeLoad && getauxval(AT_SECURE) == 0)
        QRX4PluginTrustTestBeforeLoad(pluginPath.c_str());
}
