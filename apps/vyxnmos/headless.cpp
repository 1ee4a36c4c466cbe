/*
 * Writes QT_QPA_PLATFORM only when all three variables are unset or empty, because Qt reads it
 * during application construction.
 */
#include "headless.h"

#include <QByteArray>
#include <QtGlobal>

bool vyxUseOffscreenWithoutDisplay()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    return true;
}
