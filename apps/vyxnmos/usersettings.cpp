#include "usersettings.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <mutex>
#include <string>

#include "vyxbase/system/vyxboundedfile.h"

namespace {

// Far more than every key the menu writes.
const uint64_t kMaxSettingsBytes = 256 * 1024;

}  // namespace

std::unique_ptr<QSettings> vyxUserSettings()
{
    // QSettings opens and reads the file as it is made: a FIFO there would hold the program
    // and an endless file swell it. What is refused is never opened by it.
    const std::string path = (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                              QStringLiteral("/VYX/VYXNMOS.conf"))
                                 .toStdString();
    std::string bytes, why;
    if (VYXBoundedFile::ReadAll(path, kMaxSettingsBytes, bytes, why) != VYXBoundedFile::Read::Refused)
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "VYX", "VYXNMOS");
    // The defaults, and the menu's changes kept for this run in a folder of its own.
    static std::mutex mutex;  // guards stand-in and reported
    static QTemporaryDir standIn;
    static bool reported = false;
    std::lock_guard<std::mutex> guard(mutex);
    if (!reported)
        std::fprintf(stderr, "Error: settings file '%s' refused: %s; the defaults are used, and what the menu "
                             "changes is kept for this run only\n",
                     path.c_str(), why.c_str());
    reported = true;
    return std::make_unique<QSettings>(standIn.filePath(QStringLiteral("VYXNMOS.conf")), QSettings::IniFormat);
}
