#ifndef VYXBASE_SYSTEM_VYXSYSTEMINFOIMPL_H
#define VYXBASE_SYSTEM_VYXSYSTEMINFOIMPL_H

#include "vyxbase/system/vyxsysteminfo.h"

#include <cstdint>
#include <map>
#include <string>

// Platform side of VYXSystemInfo: owns the labels and values and gathers them.
class VYXSystemInfoImpl {
public:
    explicit VYXSystemInfoImpl(VYXSystemInfoMemoryUnit memoryUnit);
    virtual ~VYXSystemInfoImpl();

    // Runs the selected sections; 0 when at least one ran, -1 when none was selected.
    // A fact that cannot be read is stored empty, never a failure.
    virtual VYXStatus Rescan(uint32_t sectionMask);

    // The memory value form: bytes / divisor truncated, a space, the unit ("16384 MB").
    static std::string MemoryText(uint64_t bytes, VYXSystemInfoMemoryUnit unit);
    // A folder with exactly one trailing separator added when it has none; empty stays empty.
    static std::string WithSeparator(const std::string& folder);

    std::map<int32_t, std::string> labels;
    std::map<int32_t, std::string> values;

private:
    void gatherSystem();
    void gatherOS();
    void gatherCPU();
    void gatherMemory();
    void gatherGPU();
    void gatherPaths();

    VYXSystemInfoMemoryUnit mMemoryUnit;
};

#endif
