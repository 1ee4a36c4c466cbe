#ifndef VYXBASE_SYSTEM_VYXSYSTEMINFO_H
#define VYXBASE_SYSTEM_VYXSYSTEMINFO_H

#include "vyxbase/system/vyxlabelvaluepairs.h"
#include "vyxbase/vyxstatus.h"

#include <cstdint>
#include <string>

class VYXSystemInfoImpl;

enum VYXSystemInfoTag : int32_t {
    VYX_SystemInfoTag_System_Model = 0,
    VYX_SystemInfoTag_System_Bios = 1,
    VYX_SystemInfoTag_System_Name = 2,
    VYX_SystemInfoTag_System_BootTime = 3,
    VYX_SystemInfoTag_OS_ProductName = 4,
    VYX_SystemInfoTag_OS_Version = 5,
    VYX_SystemInfoTag_OS_Build = 6,
    VYX_SystemInfoTag_OS_KernelVersion = 7,
    VYX_SystemInfoTag_CPU_Type = 8,
    VYX_SystemInfoTag_CPU_NumCores = 9,
    VYX_SystemInfoTag_Memory_Total = 10,
    VYX_SystemInfoTag_Memory_Used = 11,
    VYX_SystemInfoTag_Memory_Free = 12,
    VYX_SystemInfoTag_GPU_Type = 13,
    VYX_SystemInfoTag_Path_UserHome = 14,
    VYX_SystemInfoTag_Path_UserPersistenceStore = 15,
    VYX_SystemInfoTag_Path_SystemPersistenceStore = 16,
    VYX_SystemInfoTag_Path_Applications = 17,
    VYX_SystemInfoTag_Path_Utilities = 18,
    VYX_SystemInfoTag_Path_Firmware = 19,
    VYX_SystemInfoTag_Count = 20,
};

// Bit mask of what a rescan gathers; other bits select nothing.
enum VYXSystemInfoSection : uint32_t {
    VYX_SystemInfoSection_CPU = 0x01,
    VYX_SystemInfoSection_GPU = 0x02,
    VYX_SystemInfoSection_Memory = 0x04,
    VYX_SystemInfoSection_OS = 0x08,
    VYX_SystemInfoSection_Path = 0x10,
    VYX_SystemInfoSection_System = 0x20,
    VYX_SystemInfoSection_All = 0xFFFFFFFF,
};

// Unit of the memory values; any other value counts bytes ("B").
enum VYXSystemInfoMemoryUnit : int32_t {
    VYX_SystemInfoMemoryUnit_Bytes = 0,
    VYX_SystemInfoMemoryUnit_Kilobytes = 1,
    VYX_SystemInfoMemoryUnit_Megabytes = 2,
    VYX_SystemInfoMemoryUnit_Gigabytes = 3,
};

// Host facts by tag, gathered by section at construction and on Rescan; reading never gathers.
// On Linux the store folders follow VYX_USER_STORE, VYX_SYSTEM_STORE and VYX_FIRMWARE_DIR.
class VYXSystemInfo {
public:
    VYXSystemInfo(VYXSystemInfoMemoryUnit memoryUnit, uint32_t sectionMask);
    virtual ~VYXSystemInfo();

    // Stores the 20 labels, then gathers the selected sections: -1 when no section bit is set.
    virtual VYXStatus Rescan(uint32_t sectionMask);
    // -1 and an empty text when the tag has no entry; an entry may be empty (success).
    virtual VYXStatus GetValue(int32_t tag, std::string& value) const;
    virtual VYXStatus GetLabel(int32_t tag, std::string& label) const;
    // Appends (label, value) for every tag with both; -1 when the list ends up empty.
    virtual VYXStatus GetLabelValuePairs(VYXLabelValuePairs& pairs, bool clear) const;
    // "HOST INFO" and every pair, as VYXLabelValuePairsToString formats them.
    virtual std::string ToTextTable(size_t wrapWidth, size_t gap) const;
    virtual std::string ToString() const;

private:
    VYXSystemInfo(const VYXSystemInfo&) = delete;
    VYXSystemInfo& operator=(const VYXSystemInfo&) = delete;

    VYXSystemInfoImpl* mImpl;
};

#endif
