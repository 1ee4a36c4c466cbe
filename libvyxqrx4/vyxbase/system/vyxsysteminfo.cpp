/*
 * Serves host facts from two maps keyed by tag, one of labels and one of values, both held by the
 * implementation object. A rescan writes the labels here and leaves gathering the values to that
 * object. The getters only look up what is stored, and the text table is built from them in tag
 * order.
 */
#include "vyxbase/system/vyxsysteminfo.h"

#include "vyxbase/system/vyxsysteminfoimpl.h"

#include <new>

namespace {

// Indexed by tag, so the order must follow VYXSystemInfoTag. A missing entry would be a null
// pointer, which Rescan must not assign to a string.
const char* const kLabels[VYX_SystemInfoTag_Count] = {
    "System Model",
    "System BIOS",
    "System Name",
    "System Boot Time",
    "OS Product Name",
    "OS Version",
    "OS Build",
    "OS Kernel Version",
    "CPU Type",
    "CPU Num Cores",
    "Memory Total",
    "Memory Used",
    "Memory Free",
    "GPU Type",
    "User Home Path",
    "User Persistence Store Path",
    "System Persistence Store Path",
    "VYX Applications Path",
    "VYX Utilities Path",
    "VYX Firmware Path",
};

// The status separates an absent tag from one stored empty, as out is empty in both cases.
VYXStatus lookup(const std::map<int32_t, std::string>& map, int32_t tag, std::string& out)
{
    out.clear();
    const auto it = map.find(tag);
    if (it == map.end())
        return VYX_STATUS_FAIL;
    out = it->second;
    return VYX_STATUS_SUCCESS;
}

} // namespace

// A failed allocation leaves mImpl null instead of throwing; Rescan and the getters then return
// -1. The Rescan call runs this class's version, even when a derived class overrides it.
VYXSystemInfo::VYXSystemInfo(VYXSystemInfoMemoryUnit memoryUnit, uint32_t sectionMask)
    : mImpl(new (std::nothrow) VYXSystemInfoImpl(memoryUnit))
{
    (void)Rescan(sectionMask); // a mask without sections still stores the labels
}

VYXSystemInfo::~VYXSystemInfo()
{
    delete mImpl;
}

VYXStatus VYXSystemInfo::Rescan(uint32_t sectionMask)
{
    if (!mImpl)
        return VYX_STATUS_FAIL;
    for (int32_t tag = 0; tag < VYX_SystemInfoTag_Count; ++tag)
        mImpl->labels[tag] = kLabels[tag];
    return mImpl->Rescan(sectionMask);
}

VYXStatus VYXSystemInfo::GetValue(int32_t tag, std::string& value) const
{
    if (!mImpl) {
        value.clear();
        return VYX_STATUS_FAIL;
    }
    return lookup(mImpl->values, tag, value);
}

VYXStatus VYXSystemInfo::GetLabel(int32_t tag, std::string& label) const
{
    if (!mImpl) {
        label.clear();
        return VYX_STATUS_FAIL;
    }
    return lookup(mImpl->labels, tag, label);
}

VYXStatus VYXSystemInfo::GetLabelValuePairs(VYXLabelValuePairs& pairs, bool clear) const
{
    if (clear)
        pairs.clear();
    for (int32_t tag = 0; tag < VYX_SystemInfoTag_Count; ++tag) {
        std::string label;
        std::string value;
        if (GetLabel(tag, label) == VYX_STATUS_SUCCESS && GetValue(tag, value) == VYX_STATUS_SUCCESS
            && !label.empty())
            pairs.emplace_back(label, value);
    }
    // With clear false, pairs already in the list count too, so this can succeed with nothing
    // added.
    return pairs.empty() ? VYX_STATUS_FAIL : VYX_STATUS_SUCCESS;
}

std::string VYXSystemInfo::ToTextTable(size_t wrapWidth, size_t gap) const
{
    VYXLabelValuePairs pairs;
    // As the first pair, the empty-valued title keeps its colon and gets no blank line before it.
    pairs.emplace_back("HOST INFO", "");
    (void)GetLabelValuePairs(pairs, false); // the title alone is a valid table
    return VYXLabelValuePairsToString(pairs, wrapWidth, gap);
}

std::string VYXSystemInfo::ToString() const
{
    return ToTextTable(0, 3);
}
