// Qt's GUI stack (core, D-Bus, the X platform plug-in) and the glib under its event loop are not
// built with ThreadSanitizer here: their own threads (the D-Bus connection, the X event reader)
// hand events over through locks and atomics the detector cannot see. Races in our own
// instrumented code still stop the run.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt5Core.so.5\n"
           "called_from_lib:libQt5DBus.so.5\n"
           "called_from_lib:libQt5Gui.so.5\n"
           "called_from_lib:libQt5XcbQpa.so.5\n"
           "called_from_lib:libglib-2.0.so.0\n"
           // The X connection is torn down at exit while its reader thread holds its lock.
           "called_from_lib:libxcb.so.1\n"
           "race:QMetaCallEvent\n";
}
