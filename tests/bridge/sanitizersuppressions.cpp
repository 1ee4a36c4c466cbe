// Qt's GUI stack (core, D-Bus, the X platform plug-in, the network module of a manifest fetch),
// fontconfig and the glib under the event loop are not built with the sanitizers here. Their own
// threads (the D-Bus connection, the X event reader, the HTTP thread) hand events and data over
// through locks and atomics ThreadSanitizer cannot see, and fontconfig and libdbus keep caches
// that they never free at exit. Faults in our own instrumented code still stop the run.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt5Core.so.5\n"
           "called_from_lib:libQt5DBus.so.5\n"
           "called_from_lib:libQt5Gui.so.5\n"
           "called_from_lib:libQt5Network.so.5\n"
           "called_from_lib:libQt5XcbQpa.so.5\n"
           "called_from_lib:libglib-2.0.so.0\n"
           "race:QMetaCallEvent\n"
           // A functor slot's storage is freed by whichever thread drops its
           // last reference, counted inside the library: a queued lambda read
           // on the GUI thread and its sender's end on the sender's thread
           // look raced.
           "race:QObjectPrivate::ConnectionData::deleteOrphaned\n"
           // A queued call's slot object is made by the caller and run on the
           // receiver's thread (the heartbeat's own), handed over inside the
           // library; the build's short debug info names only the file.
           "race:qobjectdefs_impl.h\n";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so.1\n"
           "leak:libdbus-1.so.3\n";
}
