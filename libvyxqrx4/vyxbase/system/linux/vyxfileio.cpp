#include "vyxbase/system/vyxfileio.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// The SDK's wildcard rules: "*" any run of characters, "?" one, every other
// byte itself. fnmatch would also take "[...]" as a class and miss names
// that hold brackets.
bool wildcardMatch(const char* pattern, const char* name)
{
    const char* star = nullptr;  // last "*" seen, to back up to
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

}  // namespace

VYXFileIO::VYXFileIO() : mHandle(-1), mReserved(0) {}

void VYXFileIO::Close()
{
    if (mHandle == -1)
        return;
    ::close(static_cast<int>(mHandle));
    mHandle = -1;
}

bool VYXFileIO::FileExists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

VYXStatus VYXFileIO::DirectoryExists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? VYX_STATUS_SUCCESS : VYX_STATUS_FAIL;
}

VYXStatus VYXFileIO::ReadDirectory(const std::string& folder, const std::string& pattern,
                                   std::vector<std::string>& list)
{
    list.clear();
    if (folder.empty() || pattern.empty())
        return VYX_STATUS_FAIL;
    // opendir on the folder itself: the working directory never changes.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return VYX_STATUS_FAIL;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (wildcardMatch(pattern.c_str(), name))
            list.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    return list.empty() ? VYX_STATUS_FAIL : VYX_STATUS_SUCCESS;
}
