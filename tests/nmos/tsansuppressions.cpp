// Qt here is not built with ThreadSanitizer: it hands queued and blocking
// queued calls between threads, and shares string data, through its own
// futex-based locks and atomics, which the detector cannot see. Without these
// lines every queued argument and every shared string looks raced. Races in
// the node's own instrumented code still stop the run.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt5Core.so.5\n"
           "race:QMetaCallEvent\n"
           "race:QMetaType::create\n"
           // The blocking queued signals: the emitting worker's argument
           // array is read by the GUI thread before any of our code runs.
           "race:WebServer::setStagedTransport\n"
           "race:WebServer::setBulkTransport\n"
           "race:WebServer::setTarget\n";
}
