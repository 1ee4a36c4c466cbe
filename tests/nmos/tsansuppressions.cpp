// Qt and the glib under its event loop are not built with ThreadSanitizer
// here: they hand queued and blocking queued calls between threads, and share
// string data, through their own futex-based locks and atomics, which the
// detector cannot see. Without these lines every queued argument and every
// shared string looks raced. Races in the node's own instrumented code still
// stop the run.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt5Core.so.5\n"
           "called_from_lib:libQt5Network.so.5\n"
           "called_from_lib:libglib-2.0.so.0\n"
           "race:QMetaCallEvent\n"
           // A functor slot's reference count lives in the library: a queued
           // call and the sender's destructor on its own thread look raced.
           "race:QtPrivate::QFunctorSlotObject\n"
           // The same, where the build's short debug info names only the file.
           "race:qobjectdefs_impl.h\n"
           "race:QMetaType::create\n";
}
