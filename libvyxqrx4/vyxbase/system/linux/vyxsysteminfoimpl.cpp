/*
 * Gathers facts about a Linux machine and its paths as text, reading sysfs, procfs, os-release
 * files, cpuid, libc calls and environment variables. Rescan takes a bit mask and runs the
 * matching gatherers, which store their results under tags in the shared values member. A fact
 * that cannot be found is stored as empty text or a fixed default rather than reported as an
 * error, so a new scan also replaces old text. The anonymous helpers do the reading and parsing,
 * and the memory figures are written in the unit given to the constructor.
 */
#include "vyxbase/system/vyxsysteminfoimpl.h"

#include "vyxbase/vyxstringutils.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

const char* const kWhitespace = " \t\n\r";
// Reported under both the applications tag and the utilities tag.
const char* const kApplicationsFolder = "/opt/VYX/linux/Applications/";

// Whole file as text; empty when it cannot be read (sysfs files may be absent or root-only).
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string readTrimmed(const std::string& path)
{
    std::string text = readFile(path);
    return VYXStripChars(text, kWhitespace);
}

// A non-empty environment value; an empty one counts as unset.
bool envValue(const char* name, std::string& value)
{
    // The output is written only on success, so a caller's earlier value survives an unset
    // variable.
    const char* raw = std::getenv(name);
    if (!raw || !*raw)
        return false;
    value = raw;
    return true;
}

bool isDirectory(const std::string& path)
{
    // stat follows symbolic links, so a link to a directory counts as one. An empty path fails
    // before stat is tried.
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "KEY=value" lines of an os-release file; values may be quoted, with backslash escapes
// inside double quotes.
std::string osReleaseField(const std::string& text, const std::string& key)
{
    std::istringstream lines(text);
    std::string line;
    // The "=" is part of the match and the comparison starts at column 0, so NAME matches neither
    // "PRETTY_NAME=" nor a longer key that begins with NAME. The first matching line wins.
    const std::string lead = key + "=";
    while (std::getline(lines, line)) {
        if (line.compare(0, lead.size(), lead) != 0)
            continue;
        std::string value = line.substr(lead.size());
        VYXStripChars(value, kWhitespace);
        // Two characters are the least that can form a pair; a lone quote mark stays as the value.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
            && value.back() == value.front()) {
            const char quote = value.front();
            const std::string inner = value.substr(1, value.size() - 2);
            std::string unquoted;
            for (size_t i = 0; i < inner.size(); ++i) {
                // Inside double quotes a backslash is dropped and the next character is taken
                // literally, so a\"b becomes a"b. A backslash at the very end has nothing to
                // escape and is kept.
                if (quote == '"' && inner[i] == '\\' && i + 1 < inner.size())
                    ++i;
                unquoted += inner[i];
            }
            value = unquoted;
        }
        return value;
    }
    return std::string();
}

// Value of "Key:   1234 kB" in /proc/meminfo, in bytes; false when the key is missing.
bool meminfoBytes(const std::string& text, const std::string& key, uint64_t& bytes)
{
    std::istringstream lines(text);
    std::string line;
    // The colon ends the key, so "MemTotal" cannot match a longer name that starts the same way.
    const std::string lead = key + ":";
    while (std::getline(lines, line)) {
        if (line.compare(0, lead.size(), lead) != 0)
            continue;
        const std::string rest = line.substr(lead.size());
        size_t end = 0;
        const uint64_t count = VYXStringToUInt64(rest, &end, 10);
        // No digits were consumed, so the line counts as missing and bytes keeps its old value.
        if (end == 0)
            return false;
        // "MemTotal:   16384 kB" gives 16384 * 1024 = 16777216 bytes. A line without the kB suffix
        // is taken as a plain count.
        bytes = rest.find("kB") != std::string::npos ? count * 1024u : count;
        return true;
    }
    return false;
}

// On x86 the brand text comes from cpuid when the extended leaves reach far enough; otherwise, and
// on other processors, the first matching /proc/cpuinfo line is used. Empty when neither source
// has a name.
std::string processorBrand()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned int a = 0, b = 0, c = 0, d = 0;
    // Extended leaves have to be checked before use: the call returns the highest one supported,
    // or 0 when there are none.
    const unsigned int highest = __get_cpuid_max(0x80000000u, nullptr);
    if (highest >= 0x80000004u) {
        char brand[64] = {};
        for (unsigned int leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
            __cpuid(leaf, a, b, c, d);
            // Each of the three leaves yields 16 characters in the register order a, b, c, d. They
            // land at offsets 0, 16 and 32, filling 48 bytes of the buffer.
            const unsigned int regs[4] = {a, b, c, d};
            std::copy(reinterpret_cast<const char*>(regs), reinterpret_cast<const char*>(regs) + 16,
                      brand + 16 * (leaf - 0x80000002u));
        }
        // The brand may fill all 48 bytes, so the terminator goes just after them.
        brand[48] = '\0';
        return std::string(brand);
    }
#endif
    // Other processors name themselves in /proc/cpuinfo, under one of these keys.
    std::istringstream lines(readFile("/proc/cpuinfo"));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // The key is padded with tabs before the colon, as in "model name\t: X", and has to be
        // stripped before it is compared.
        std::string key = line.substr(0, colon);
        VYXStripChars(key, kWhitespace);
        if (key == "model name" || key == "Processor" || key == "cpu model" || key == "cpu") {
            std::string value = line.substr(colon + 1);
            return VYXStripChars(value, kWhitespace);
        }
    }
    return std::string();
}

} // namespace

VYXSystemInfoImpl::VYXSystemInfoImpl(VYXSystemInfoMemoryUnit memoryUnit) : mMemoryUnit(memoryUnit)
{
}

VYXSystemInfoImpl::~VYXSystemInfoImpl() = default;

// Sections outside the mask keep the values of an earlier scan, and unknown bits are ignored.
// Success means that at least one gatherer ran, not that it found anything; a mask with no known
// bit fails.
VYXStatus VYXSystemInfoImpl::Rescan(uint32_t sectionMask)
{
    // Gathered in this order whatever the bit order.
    static const struct {
        uint32_t bit;
        void (VYXSystemInfoImpl::*gather)();
    } kSections[] = {
        {VYX_SystemInfoSection_System, &VYXSystemInfoImpl::gatherSystem},
        {VYX_SystemInfoSection_OS, &VYXSystemInfoImpl::gatherOS},
        {VYX_SystemInfoSection_CPU, &VYXSystemInfoImpl::gatherCPU},
        {VYX_SystemInfoSection_Memory, &VYXSystemInfoImpl::gatherMemory},
        {VYX_SystemInfoSection_GPU, &VYXSystemInfoImpl::gatherGPU},
        {VYX_SystemInfoSection_Path, &VYXSystemInfoImpl::gatherPaths},
    };
    bool ran = false;
    for (const auto& section : kSections) {
        if (sectionMask & section.bit) {
            (this->*section.gather)();
            ran = true;
        }
    }
    return ran ? VYX_STATUS_SUCCESS : VYX_STATUS_FAIL;
}

// The fraction is cut off, not rounded: 1535 bytes in kilobytes give "1 KB", and 16777216 bytes in
// megabytes give "16 MB". A unit without a case of its own is written in bytes.
std::string VYXSystemInfoImpl::MemoryText(uint64_t bytes, VYXSystemInfoMemoryUnit unit)
{
    double divisor = 1.0;
    const char* unitText = "B";
    switch (unit) {
    case VYX_SystemInfoMemoryUnit_Kilobytes:
        divisor = 1024.0;
        unitText = "KB";
        break;
    case VYX_SystemInfoMemoryUnit_Megabytes:
        divisor = 1048576.0;
        unitText = "MB";
        break;
    case VYX_SystemInfoMemoryUnit_Gigabytes:
        divisor = 1073741824.0;
        unitText = "GB";
        break;
    default:
        break;
    }
    const int64_t count = int64_t(double(bytes) / divisor);
    return std::to_string(count) + " " + unitText;
}

// Ends a folder with exactly one added "/" when it lacks one, so that names can be appended
// directly. Empty stays empty, since adding a slash would turn "no folder" into the root.
std::string VYXSystemInfoImpl::WithSeparator(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + "/";
}

void VYXSystemInfoImpl::gatherSystem()
{
    const std::string dmi = "/sys/class/dmi/id/";
    std::string model = readTrimmed(dmi + "sys_vendor");
    if (!model.empty())
        model += " ";
    model += readTrimmed(dmi + "product_name");
    if (!model.empty())
        model += " (";
    model += readTrimmed(dmi + "product_family");
    if (!model.empty())
        model += ")";
    values[VYX_SystemInfoTag_System_Model] = model;

    std::string bios = readTrimmed(dmi + "bios_vendor");
    if (!bios.empty())
        bios += " ";
    bios += readTrimmed(dmi + "bios_version");
    if (!bios.empty())
        bios += ", ";
    bios += readTrimmed(dmi + "bios_date");
    values[VYX_SystemInfoTag_System_Bios] = bios;

    // The whole name, however long: a short buffer once gave long names as empty.
    char host[256] = {};
    std::string name;
    // One byte less than the buffer is offered, so the last zero remains as terminator even if a
    // cut-off name comes without one.
    if (::gethostname(host, sizeof host - 1) == 0)
        name = host;
    values[VYX_SystemInfoTag_System_Name] = name;

    std::string boot;
    std::istringstream stat(readFile("/proc/stat"));
    std::string line;
    while (std::getline(stat, line)) {
        // The kernel gives the boot time as seconds since the epoch on the "btime " line; the
        // number starts after those 6 characters.
        if (line.compare(0, 6, "btime ") != 0)
            continue;
        const time_t seconds = time_t(VYXStringToUInt64(line.substr(6), nullptr, 10));
        struct tm local;
        if (seconds != 0 && ::localtime_r(&seconds, &local)) {
            char text[64];
            // Local time, with fields adjusted because tm_year counts from 1900 and tm_mon from 0,
            // so a tm_mon of 0 prints as 01.
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                          local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
            boot = text;
        }
        break;
    }
    values[VYX_SystemInfoTag_System_BootTime] = boot;
}

void VYXSystemInfoImpl::gatherOS()
{
    std::string release = readFile("/etc/os-release");
    if (release.empty())
        release = readFile("/usr/lib/os-release");

    std::string product = osReleaseField(release, "PRETTY_NAME");
    if (product.empty())
        product = osReleaseField(release, "NAME");
    if (product.empty())
        product = "Unknown";
    values[VYX_SystemInfoTag_OS_ProductName] = product;

    const std::string version = osReleaseField(release, "VERSION_ID");
    values[VYX_SystemInfoTag_OS_Version] = version;

    // Build and revision joined by ".": a release without a build id gives its version, ".0"
    // added when it has no revision of its own.
    std::string build = osReleaseField(release, "BUILD_ID");
    if (build.empty())
        build = version;
    // A version "12" without a build id becomes "12.0", while "22.04" already has a dot and stays.
    // With neither field the build is empty and gets no suffix.
    if (!build.empty() && build.find('.') == std::string::npos)
        build += ".0";
    values[VYX_SystemInfoTag_OS_Build] = build;

    struct utsname uts;
    values[VYX_SystemInfoTag_OS_KernelVersion] = ::uname(&uts) == 0 ? std::string(uts.release)
                                                                     : std::string();
}

void VYXSystemInfoImpl::gatherCPU()
{
    values[VYX_SystemInfoTag_CPU_Type] = processorBrand();
    // Counts the logical processors now online, so hardware threads are included and offline ones
    // are not.
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    values[VYX_SystemInfoTag_CPU_NumCores] = online > 0 ? std::to_string(online) : std::string();
}

void VYXSystemInfoImpl::gatherMemory()
{
    const std::string meminfo = readFile("/proc/meminfo");
    uint64_t total = 0;
    uint64_t available = 0;
    const bool haveTotal = meminfoBytes(meminfo, "MemTotal", total);
    // MemAvailable includes memory the kernel can reclaim, so it is preferred; MemFree is read
    // only when that line is missing.
    const bool haveAvailable = meminfoBytes(meminfo, "MemAvailable", available)
                               || meminfoBytes(meminfo, "MemFree", available);
    // The used amount is an unsigned difference, which would wrap to a huge number if available
    // exceeded total. All three texts are cleared together so that no figure from an earlier scan
    // is left beside them.
    if (!haveTotal || !haveAvailable || available > total) {
        values[VYX_SystemInfoTag_Memory_Total] = std::string();
        values[VYX_SystemInfoTag_Memory_Used] = std::string();
        values[VYX_SystemInfoTag_Memory_Free] = std::string();
        return;
    }
    values[VYX_SystemInfoTag_Memory_Total] = MemoryText(total, mMemoryUnit);
    values[VYX_SystemInfoTag_Memory_Used] = MemoryText(total - available, mMemoryUnit);
    values[VYX_SystemInfoTag_Memory_Free] = MemoryText(available, mMemoryUnit);
}

void VYXSystemInfoImpl::gatherGPU()
{
    // Display adapters are the DRM cards ("card0"; "card0-HDMI-A-1" are their connectors).
    std::vector<std::string> cards;
    if (DIR* dir = ::opendir("/sys/class/drm")) {
        while (const struct dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.compare(0, 4, "card") == 0 && name.size() > 4
                && name.find('-') == std::string::npos)
                cards.push_back(name);
        }
        ::closedir(dir);
    }
    // readdir promises no order, so sorting keeps the text the same between scans. The order is by
    // characters: "card10" comes before "card2".
    std::sort(cards.begin(), cards.end());

    std::string written;
    std::set<std::string> seen;
    for (const std::string& card : cards) {
        const std::string uevent = readFile("/sys/class/drm/" + card + "/device/uevent");
        // The uevent file has the same KEY=value lines as os-release, so the same parser serves.
        const std::string driver = osReleaseField(uevent, "DRIVER");
        const std::string pciId = osReleaseField(uevent, "PCI_ID");
        std::string description = driver;
        // Driver "drv" with id "1234:5678" gives "drv (1234:5678)"; without a driver the id stands
        // alone.
        if (!pciId.empty())
            description += description.empty() ? pciId : " (" + pciId + ")";
        // Cards with the same driver and id are listed once, and cards that tell neither are left
        // out.
        if (description.empty() || !seen.insert(description).second)
            continue;
        if (!written.empty())
            written += ", ";
        written += description;
    }
    values[VYX_SystemInfoTag_GPU_Type] = written;
}

void VYXSystemInfoImpl::gatherPaths()
{
    std::string home;
    // The password database is asked only when HOME is unset or empty. A HOME that names no
    // directory is cleared below, not replaced from there.
    if (!envValue("HOME", home)) {
        struct passwd entry;
        struct passwd* found = nullptr;
        std::vector<char> buffer(16384);
        // A return of 0 with a null result means the user has no entry. The strings of the entry
        // lie in buffer, so the path is copied into home while buffer still exists.
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
            && found->pw_dir)
            home = found->pw_dir;
    }
    const bool usable = isDirectory(home);
    if (!usable)
        home.clear();
    values[VYX_SystemInfoTag_Path_UserHome] = home;

    std::string userStore;
    std::string config;
    // The override is used as given, without "VYX/" added. XDG_CONFIG_HOME counts only as an
    // absolute path; front() is valid there because envValue accepts no empty value. With no
    // usable home either, the store stays empty.
    if (envValue("VYX_USER_STORE", userStore))
        userStore = WithSeparator(userStore);
    else if (envValue("XDG_CONFIG_HOME", config) && config.front() == '/')
        userStore = WithSeparator(config) + "VYX/";
    else if (usable)
        userStore = WithSeparator(home) + ".config/VYX/";
    values[VYX_SystemInfoTag_Path_UserPersistenceStore] = userStore;

    std::string systemStore;
    if (envValue("VYX_SYSTEM_STORE", systemStore))
        systemStore = WithSeparator(systemStore);
    else
        systemStore = "/etc/VYX/";
    values[VYX_SystemInfoTag_Path_SystemPersistenceStore] = systemStore;

    values[VYX_SystemInfoTag_Path_Applications] = kApplicationsFolder;
    values[VYX_SystemInfoTag_Path_Utilities] = kApplicationsFolder;

    std::string firmware;
    if (envValue("VYX_FIRMWARE_DIR", firmware))
        firmware = WithSeparator(firmware);
    else
        firmware = systemStore + "qrx4/Firmware/";
    values[VYX_SystemInfoTag_Path_Firmware] = firmware;
}
