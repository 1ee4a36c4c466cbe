#include "vyxbase/system/vyxfileio.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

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
    // Only "*" and "?" are wildcards; a backslash is an ordinary character.
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (::fnmatch(pattern.c_str(), name, FNM_NOESCAPE) == 0)
            list.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    return list.empty() ? VYX_STATUS_FAIL : VYX_STATUS_SUCCESS;
}
