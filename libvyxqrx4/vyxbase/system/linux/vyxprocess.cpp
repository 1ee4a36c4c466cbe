#include "vyxbase/system/vyxprocess.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A zombie has ended though kill() still finds it. The state letter follows
// the last ')' of /proc/<pid>/stat (the name may hold ')' itself).
bool hasEnded(int32_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* file = std::fopen(path, "re");
    if (!file)
        return false;
    char buffer[512];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[n] = '\0';
    const char* close = std::strrchr(buffer, ')');
    if (!close || close[1] != ' ')
        return false;
    const char state = close[2];
    return state == 'Z' || state == 'X';
}

}  // namespace

uint32_t VYXProcess::GetPid()
{
    return static_cast<uint32_t>(::getpid());
}

bool VYXProcess::IsAlive(int32_t pid)
{
    // kill(0) and kill(-1) address process groups, not a process.
    if (pid <= 0)
        return false;
    if (::kill(pid, 0) != 0)
        return errno == EPERM;  // someone else's live process
    return !hasEnded(pid);
}
