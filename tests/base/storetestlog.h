#ifndef TESTS_BASE_STORETESTLOG_H
#define TESTS_BASE_STORETESTLOG_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct LoggedMessage {
    int32_t severity;
    std::string text;
};

struct LoggedRun {
    std::string skipReason; // not empty: the debug block could not be used
    bool result = false;    // what the body returned
    std::vector<LoggedMessage> messages;
};

// Runs body while this process's own debug block (never the login's shared one, so tests side
// by side do not meet) has a client and the persistence unit switched on, as a log viewer
// would; hands back the body's result and the persistence messages reported meanwhile.
LoggedRun runWithPersistenceLog(const std::function<bool()>& body);

// Inside a runWithPersistenceLog body, from any thread: the number of the newest message so
// far, and a wait for the first persistence message of this severity after such a number.
// The wait ends false once stop turns true (or at once outside a body).
uint64_t persistenceLogMark();
bool awaitPersistenceMessage(uint64_t mark, int32_t severity, const std::atomic<bool>& stop);

#endif
