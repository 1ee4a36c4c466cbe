/*
 * Builds the one QApplication on first use, after moving the home and config paths into a
 * temporary folder; both settings helpers call it first, so the settings are looked up there.
 */
#include "bridgetestapp.h"

#include "tests/base/storetestenv.h"
#include "usersettings.h"

#include <QApplication>
#include <QSettings>

#include <cstdlib>

namespace {

TempFolder& homeFolder()
{
    static TempFolder folder;
    return folder;
}

} // namespace

QApplication* bridgeTestApp()
{
    static QApplication* app = [] {
        const std::string home = homeFolder().path();
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);
        // QApplication keeps referring to argc and argv, so they must outlive this lambda.
        static int argc = 1;
        static char name[] = "bridge_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}

QString userSettingsFile()
{
    bridgeTestApp();
    return vyxUserSettings()->fileName();
}

void clearUserSettings()
{
    bridgeTestApp();
    vyxUserSettings()->clear();
}
