/*
 * Checks the gathering of host information: which tags a section mask fills, what form the values
 * take and where the store folders lie under different environment settings. An info object is
 * built with a memory unit and a section mask, Rescan adds further sections, and the getters and
 * ToString read what has been gathered so far. Path values depend on the environment at scan time,
 * so the fixture gives its tests a temporary home and no overrides. The host name test does its
 * work in a forked child, which keeps the changed name away from the test process.
 */
#include "vyxbase/system/vyxsysteminfo.h"

#include "vyxbase/system/vyxsysteminfoimpl.h"

#include "tests/base/storetestenv.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// The check is not fatal: a missing tag is reported by number and the caller goes on with whatever
// text GetValue left.
std::string valueOf(const VYXSystemInfo& info, int32_t tag)
{
    std::string value;
    EXPECT_EQ(VYX_STATUS_SUCCESS, info.GetValue(tag, value)) << "tag " << tag;
    return value;
}

// True when text matches form, where '9' stands for any digit and every other byte for itself.
bool matchesForm(const std::string& text, const std::string& form)
{
    // Equal lengths are needed first, because the loop uses one index for both strings.
    if (text.size() != form.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (form[i] == '9' ? !digit : text[i] != form[i])
            return false;
    }
    return true;
}

// A count, a space and the unit: "16384 MB".
bool isMemoryForm(const std::string& text, const std::string& unit)
{
    const size_t space = text.find(' ');
    // The npos check must come before space is used as a length. For the text "MB", npos + 1 wraps
    // to 0, the rest would equal the unit, and the string of nines below would throw for its size.
    // A space at index 0 means there is no count.
    if (space == 0 || space == std::string::npos || text.substr(space + 1) != unit)
        return false;
    // Asks for as many digits as there are characters before the space: "16384" is held against
    // "99999".
    return matchesForm(text.substr(0, space), std::string(space, '9'));
}

// Every test starts without the store overrides and with its own home.
class SystemInfo : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the folder exists before HOME
    // points to it and goes last.
    TempFolder home;
    ScopedEnv homeEnv{"HOME", home.path().c_str()};
    ScopedEnv xdg{"XDG_CONFIG_HOME", nullptr};
    ScopedEnv user{"VYX_USER_STORE", nullptr};
    ScopedEnv system{"VYX_SYSTEM_STORE", nullptr};
    ScopedEnv firmware{"VYX_FIRMWARE_DIR", nullptr};
};

TEST_F(SystemInfo, MaskZeroHasLabelsOnly)
{
    // A zero mask gathers nothing, yet labels belong to the tags and not to a scan, so they stay
    // readable.
    VYXSystemInfo info(VYX_SystemInfoMemoryUnit_Megabytes, 0);
    const struct {
        int32_t tag;
        const char* label;
    } kLabels[] = {
        {0, "System Model"},           {1, "System BIOS"},
        {3, "System Boot Time"},       {7, "OS Kernel Version"},
        {9, "CPU Num Cores"},          {13, "GPU Type"},
        {14, "User Home Path"},        {15, "User Persistence Store Path"},
        {16, "System Persistence Store Path"}, {17, "VYX Applications Path"},
        {18, "VYX Utilities Path"},    {19, "VYX Firmware Path"},
    };
    for (const auto& l : kLabels) {
        SCOPED_TRACE(l.tag);
        std::string label;
        EXPECT_EQ(VYX_STATUS_SUCCESS, info.GetLabel(l.tag, label));
        EXPECT_EQ(l.label, label);
    }
    // Tags run from 0 to 19 without a gap. The stale text shows that a failed GetValue empties its
    // output.
    for (int32_t tag = 0; tag < 20; ++tag) {
        std::string label = "stale";
        std::string value = "stale";
        EXPECT_EQ(VYX_STATUS_SUCCESS, info.GetLabel(tag, label)) << tag;
        EXPECT_FALSE(label.empty()) << tag;
        EXPECT_EQ(VYX_STATUS_FAIL, info.GetValue(tag, value)) << tag;
        EXPECT_EQ("", value) << tag;
    }
    std::string outside = "stale";
    // 20 is the first tag past the end and -1 the last one before the start.
    EXPECT_EQ(VYX_STATUS_FAIL, info.GetLabel(20, outside));
    EXPECT_EQ("", outside);
    EXPECT_EQ(VYX_STATUS_FAIL, info.GetValue(-1, outside));

    VYXLabelValuePairs pairs;
    // With nothing gathered the call fails; it does not succeed with an empty list.
    EXPECT_EQ(VYX_STATUS_FAIL, info.GetLabelValuePairs(pairs, true));
    EXPECT_TRUE(pairs.empty());
    // "HOST INFO:" fills the 10-character label column exactly.
    EXPECT_EQ("HOST INFO:   \n", info.ToString());
}

TEST_F(SystemInfo, RescanWithoutSectionFails)
{
    VYXSystemInfo info(VYX_SystemInfoMemoryUnit_Megabytes, 0);
    EXPECT_EQ(VYX_STATUS_FAIL, info.Rescan(0));
    // Neither bit names a section, so a mask of unknown bits alone is refused just like zero.
    EXPECT_EQ(VYX_STATUS_FAIL, info.Rescan(0x40 | 0x80000000u));
    EXPECT_EQ(VYX_STATUS_SUCCESS, info.Rescan(VYX_SystemInfoSection_CPU));
}

TEST_F(SystemInfo, SectionsGatherOnlyTheirTags)
{
    VYXSystemInfo info(VYX_SystemInfoMemoryUnit_Megabytes, VYX_SystemInfoSection_Path);
    std::string value;
    EXPECT_EQ(VYX_STATUS_SUCCESS, info.GetValue(VYX_SystemInfoTag_Path_Firmware, value));
    EXPECT_EQ(VYX_STATUS_FAIL, info.GetValue(VYX_SystemInfoTag_CPU_Type, value));

    // A later rescan of another section keeps the paths.
    EXPECT_EQ(VYX_STATUS_SUCCESS, info.Rescan(VYX_SystemInfoSection_CPU));
    EXPECT_EQ(VYX_STATUS_SUCCESS, info.GetValue(VYX_SystemInfoTag_Path_Firmware, value));
    EXPECT_EQ(VYX_STATUS_SUCCESS, info.GetValue(VYX_SystemInfoTag_CPU_Type, value));
    // Memory was in neither scan, so its tag still has no value.
    EXPECT_EQ(VYX_STATUS_FAIL, info.GetValue(VYX_SystemInfoTag_Memory_Total, value));

    VYXLabelValuePairs pairs;
    EXPECT_EQ(VYX_STATUS_SUCCESS, info.GetLabelValuePairs(pairs, true));
    // Two CPU values and six path values. They come in tag order and not in scan order: the paths
    // were gathered first, yet "CPU Type" leads the list.
    EXPECT_EQ(2u + 6u, pairs.size());
    EXPECT_EQ("CPU Type", pairs.front().first);
}

TEST_F(SystemInfo, FullRescanValueForms)
{
    VYXSystemInfo info(VYX_SystemInfoMemoryUnit_Megabytes, VYX_SystemInfoSection_All);
    for (int32_t tag : {10, 11, 12}) {
        SCOPED_TRACE(tag);
        EXPECT_TRUE(isMemoryForm(valueOf(info, tag), "MB")) << valueOf(info, tag);
    }
    // atol stops at the space, so the unit need not be cut off.
    const long total = std::atol(valueOf(info, 10).c_str());
    const long used = std::atol(valueOf(info, 11).c_str());
    const long free = std::atol(valueOf(info, 12).c_str());
    EXPECT_GT(total, 0);
    // Each figure is cut to whole megabytes on its own, so the parts may fall short of the total
    // by one. With 1.5 MB used and 1.5 MB free, the parts add up to 2 while the total reads 3.
    EXPECT_LE(used + free, total);
    EXPECT_GE(used + free + 1, total);

    EXPECT_GT(std::atol(valueOf(info, VYX_SystemInfoTag_CPU_NumCores).c_str()), 0);
    const std::string boot = valueOf(info, VYX_SystemInfoTag_System_BootTime);
    EXPECT_TRUE(matchesForm(boot, "9999-99-99 99:99:99")) << boot;
    char host[256] = {};
    // The zeroed buffer and the byte held back keep the name terminated even if it fills the rest.
    ASSERT_EQ(0, gethostname(host, sizeof host - 1));
    EXPECT_EQ(host, valueOf(info, VYX_SystemInfoTag_System_Name));
    EXPECT_FALSE(valueOf(info, VYX_SystemInfoTag_OS_KernelVersion).empty());
    EXPECT_FALSE(valueOf(info, VYX_SystemInfoTag_OS_ProductName).empty());
    // An empty build is accepted; only one that was found must contain a dot.
    const std::string build = valueOf(info, VYX_SystemInfoTag_OS_Build);
    if (!build.empty()) {
        EXPECT_NE(std::string::npos, build.find('.')) << build;
    }
    (void)valueOf(info, VYX_SystemInfoTag_GPU_Type); // present, possibly empty

    VYXLabelValuePairs pairs;
    EXPECT_EQ(VYX_STATUS_SUCCESS, info.GetLabelValuePairs(pairs, true));
    // A tag whose section was scanned gets a row even when its value is empty, so the count does
    // not depend on the machine.
    EXPECT_EQ(20u, pairs.size());
    const std::string table = info.ToString();
    EXPECT_EQ(0u, table.find("HOST INFO:"));
    // The longest label, "System Persistence Store Path", sets a 30-character column.
    const std::string firmwareLine = std::string("\nVYX Firmware Path:") + std::string(12 + 3, ' ')
                                     + valueOf(info, VYX_SystemInfoTag_Path_Firmware) + "\n";
    // "VYX Firmware Path:" has 18 characters, so 12 spaces fill the column to 30 and 3 more set
    // off the value. The leading newline ties the match to the start of a row.
    EXPECT_NE(std::string::npos, table.find(firmwareLine)) << table;
}

TEST(SystemInfoMemory, ValueForm)
{
    // The byte count is divided by the unit and cut: 17179869184 / 1048576 gives 16384, and 2047 /
    // 1024 gives 1. An unknown unit, here 9, falls back to plain bytes.
    const struct {
        uint64_t bytes;
        VYXSystemInfoMemoryUnit unit;
        const char* want;
    } kCases[] = {
        {17179869184ull, VYX_SystemInfoMemoryUnit_Megabytes, "16384 MB"},
        {17179869184ull, VYX_SystemInfoMemoryUnit_Gigabytes, "16 GB"},
        {1610612736ull, VYX_SystemInfoMemoryUnit_Gigabytes, "1 GB"}, // 1.5 GB truncates
        {2047, VYX_SystemInfoMemoryUnit_Kilobytes, "1 KB"},
        {2047, VYX_SystemInfoMemoryUnit_Bytes, "2047 B"},
        {2047, VYXSystemInfoMemoryUnit(9), "2047 B"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(c.want, VYXSystemInfoImpl::MemoryText(c.bytes, c.unit));
    }
}

TEST_F(SystemInfo, StoreFoldersFollowTheOverrides)
{
    TempFolder stores;
    // One override lacks the trailing slash and the other has it; both values must end in exactly
    // one.
    const std::string userDir = stores.path() + "/user";
    const std::string systemDir = stores.path() + "/system/";
    const std::string firmwareDir = stores.path() + "/fw";
    {
        ScopedEnv u("VYX_USER_STORE", userDir.c_str());
        ScopedEnv s("VYX_SYSTEM_STORE", systemDir.c_str());
        VYXSystemInfo info(VYX_SystemInfoMemoryUnit_Megabytes, VYX_SystemInfoSection_Path);
        EXPECT_EQ(userDir + "/", valueOf(info, 15));
        EXPECT_EQ(systemDir, valueOf(info, 16));
        // Without an override of its own, the firmware folder follows the system store.
        EXPECT_EQ(systemDir + "qrx4/Firmware/", valueOf(info, 19));
        // Set after the object was built, so it takes the Rescan to bring the new folder in.
        ScopedEnv f("VYX_FIRMWARE_DIR", firmwareDir.c_str());
        ASSERT_EQ(VYX_STATUS_SUCCESS, info.Rescan(VYX_SystemInfoSection_Path));
        EXPECT_EQ(firmwareDir + "/", valueOf(info, 19));
    }
    {
        // Empty overrides count as unset.
        ScopedEnv u("VYX_USER_STORE", "");
        ScopedEnv s("VYX_SYSTEM_STORE", "");
        VYXSystemInfo info(VYX_SystemInfoMemoryUnit_Megabytes, VYX_SystemInfoSection_Path);
        EXPECT_EQ(home.path() + "/.config/VYX/", valueOf(info, 15));
        EXPECT_EQ("/etc/VYX/", valueOf(info, 16));
        EXPECT_EQ("/etc/VYX/qrx4/Firmware/", valueOf(info, 19));
    }
}

TEST_F(SystemInfo, UserStoreFromHomeAndConfigFolder)
{
    {
        VYXSystemInfo info(VYX_SystemInfoMemoryUnit_Megabytes, VYX_SystemInfoSection_Path);
        EXPECT_EQ(home.path(), valueOf(info, 14));
        EXPECT_EQ(home.path() + "/.config/VYX/", valueOf(info, 15));
        // The test cannot know where applications lie on this machine. It asks only for a folder
        // with a trailing slash and for the same folder under the utilities tag.
        const std::string apps = valueOf(info, 17);
        EXPECT_FALSE(apps.empty());
        EXPECT_EQ('/', apps.back());
        EXPECT_EQ(apps, valueOf(info, 18));
    }
    {
        const std::string config = home.path() + "/cfg";
        // This variable replaces the ".config" part, while the "VYX" subfolder stays. The folder
        // is not created here and is still used, whereas a home has to exist.
        ScopedEnv x("XDG_CONFIG_HOME", config.c_str());
        VYXSystemInfo info(VYX_SystemInfoMemoryUnit_Megabytes, VYX_SystemInfoSection_Path);
        EXPECT_EQ(config + "/VYX/", valueOf(info, 15));
    }
    {
        // A home that does not exist is no home, and there is no user store without one.
        const std::string missing = home.path() + "/missing";
        ScopedEnv h("HOME", missing.c_str());
        VYXSystemInfo info(VYX_SystemInfoMemoryUnit_Megabytes, VYX_SystemInfoSection_Path);
        EXPECT_EQ("", valueOf(info, 14));
        EXPECT_EQ("", valueOf(info, 15));
        EXPECT_EQ("/etc/VYX/", valueOf(info, 16));
        VYXLabelValuePairs pairs;
        ASSERT_EQ(VYX_STATUS_SUCCESS, info.GetLabelValuePairs(pairs, true));
        // Without a home, two paths are empty but keep their rows. Success with an empty value
        // means "scanned, nothing found", unlike the failure for a tag that was not scanned.
        ASSERT_EQ(6u, pairs.size());
        EXPECT_EQ("User Home Path", pairs[0].first);
        EXPECT_EQ("", pairs[0].second);
    }
}

// Regression: names of 30 characters or more were gathered as an empty value.
TEST(SystemInfoHostName, LongNameIsKeptWhole)
{
    // The child answers with one byte, 'y', 'n' or 's', because a failed expectation recorded
    // there would be lost with its process.
    int pipeFds[2];
    ASSERT_EQ(0, pipe(pipeFds));
    const std::string name = "a-host-name-well-beyond-thirty-characters-long";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        char verdict = 's'; // skipped: no private host name here
        // As root a private host name alone will do; otherwise inside a user namespace too.
        const bool privateName = unshare(CLONE_NEWUTS) == 0
                                 || unshare(CLONE_NEWUSER | CLONE_NEWUTS) == 0;
        // The name is set only after the private namespace is in place; otherwise a run as root
        // would rename the real host.
        if (privateName && sethostname(name.c_str(), name.size()) == 0) {
            VYXSystemInfo info(VYX_SystemInfoMemoryUnit_Megabytes, VYX_SystemInfoSection_System);
            std::string value;
            verdict = info.GetValue(VYX_SystemInfoTag_System_Name, value) == VYX_STATUS_SUCCESS
                              && value == name
                          ? 'y'
                          : 'n';
        }
        (void)!write(pipeFds[1], &verdict, 1);
        // _exit skips the exit handlers and buffered output inherited from the parent, which would
        // otherwise run or print twice.
        _exit(0);
    }
    // The parent has to give up its own write end first. If the child died without an answer, the
    // read would otherwise wait forever instead of returning 0.
    close(pipeFds[1]);
    char verdict = 0;
    const ssize_t got = read(pipeFds[0], &verdict, 1);
    close(pipeFds[0]);
    int status = 0;
    // The child is collected before the assertion below can leave the test.
    waitpid(child, &status, 0);
    ASSERT_EQ(1, got);
    if (verdict == 's')
        GTEST_SKIP() << "cannot set a host name in a private namespace here";
    EXPECT_EQ('y', verdict);
}

} // namespace
