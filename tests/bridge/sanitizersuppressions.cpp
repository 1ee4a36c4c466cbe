// Qt's GUI stack (core, D-Bus, the X platform plug-in), fontconfig and the glib under the event
// loop are not built with the sanitizers here. Their own threads (the D-Bus connection, the X
// event reader) hand events over through locks and atomics ThreadSanitizer cannot see, and
// fontconfig and libdbus keep caches that they never free at exit. Faults in our own
// instrumented code still stop the run.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt5Core.so.5\n"
           "called_from_lib:libQt5DBus.so.5\n"
           "called_from_lib:libQt5Gui.so.5\n"
           "called_from_lib:libQt5XcbQpa.so.5\n"
           "called_from_lib:libglib-2.0.so.0\n"
           "race:QMetaCallEvent\n";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so.1\n"
           "leak:libdbus-1.so.3\n";
}
