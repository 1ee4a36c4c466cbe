#ifndef APPS_VYXNMOS_USERSETTINGS_H
#define APPS_VYXNMOS_USERSETTINGS_H

#include <memory>

class QSettings;

// The tray application's user settings: organisation "VYX", application "VYXNMOS", native
// format (on Linux the INI file $XDG_CONFIG_HOME/VYX/VYXNMOS.conf). Written when the object
// goes.
std::unique_ptr<QSettings> vyxUserSettings();

#endif
