#include "usersettings.h"

#include <QSettings>

std::unique_ptr<QSettings> vyxUserSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "VYX", "VYXNMOS");
}
