#ifndef TESTS_BRIDGE_BRIDGETESTAPP_H
#define TESTS_BRIDGE_BRIDGETESTAPP_H

#include <QString>

class QApplication;

// One QApplication for the run, made on first use on the test thread. Before it, HOME and
// XDG_CONFIG_HOME point into a fresh folder of this process (never the real home), and the
// offscreen platform is chosen unless the caller chose one.
QApplication* bridgeTestApp();
// The user settings file the tray program writes under that folder.
QString userSettingsFile();
// Empties the user settings.
void clearUserSettings();

#endif
