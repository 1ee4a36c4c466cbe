#ifndef TESTS_BASE_STORETESTLOG_H
#define TESTS_BASE_STORETESTLOG_H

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

#endif
