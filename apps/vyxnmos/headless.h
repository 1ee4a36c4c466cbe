#ifndef APPS_VYXNMOS_HEADLESS_H
#define APPS_VYXNMOS_HEADLESS_H

// With no display to talk to (neither DISPLAY nor WAYLAND_DISPLAY) and no platform chosen
// (QT_QPA_PLATFORM), selects Qt's offscreen platform so the program still starts. Call before
// the application object is made. True when it chose offscreen.
bool vyxUseOffscreenWithoutDisplay();

#endif
