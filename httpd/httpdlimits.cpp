/*
 * Turns the process's open-file soft limit into a connection bound. Raising the limit affects only
 * bounds computed afterwards, so httpdRaiseOpenFileLimit() belongs before forDescriptorLimit().
 */
#include "httpd/httpdlimits.h"

#include <sys/resource.h>

int HttpdLimits::connectionsFor(uint64_t openFileLimit)
{
    // Comparing first keeps the unsigned subtraction from wrapping. A limit of 1024 gives (1024 -
    // 256) / 2 = 384; 256 or less gives 0, raised to 8; 4096 gives 1920, cut to 1024.
    uint64_t room = openFileLimit > static_cast<uint64_t>(kReservedDescriptors)
                        ? (openFileLimit - kReservedDescriptors) / kDescriptorsPerConnection
                        : 0;
    if (room < static_cast<uint64_t>(kMinConnections))
        return kMinConnections;
    if (room > static_cast<uint64_t>(kMaxConnections))
        return kMaxConnections;
    return static_cast<int>(room);
}

HttpdLimits HttpdLimits::forDescriptorLimit()
{
    HttpdLimits limits;
    limits.maxConnections = connectionsFor(httpdOpenFileLimit());
    return limits;
}

uint64_t httpdOpenFileLimit()
{
    rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) != 0)
        return 1024;
    return files.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<uint64_t>(files.rlim_cur);
}

bool httpdRaiseOpenFileLimit()
{
    rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) != 0)
        return false;
    if (files.rlim_cur == files.rlim_max)
        return true;
    files.rlim_cur = files.rlim_max;
    return setrlimit(RLIMIT_NOFILE, &files) == 0;
}
