/*
 * Returns the process's one QCoreApplication, taking an existing one or creating it on the first
 * call.
 */
#include "tests/discovery/qtapp.h"

#include <QCoreApplication>

QCoreApplication* testApp()
{
    // Static because QCoreApplication keeps using argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "discovery_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                : new QCoreApplication(argc, argv);
    return app;
}
