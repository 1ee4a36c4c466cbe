#ifndef VYXBASE_SYSTEM_VYXPROCESS_H
#define VYXBASE_SYSTEM_VYXPROCESS_H

#include <cstdint>

class VYXProcess {
public:
    // The calling process's id.
    static uint32_t GetPid();
    // True while a process of that id exists and has not ended (also one of
    // another user); false for pid <= 0, which would name process groups.
    static bool IsAlive(int32_t pid);
};

#endif
