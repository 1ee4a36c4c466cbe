/*
 * Keeps store tests apart from the machine they run on: environment changes and temporary folders
 * are undone by destructors, and small helpers read and write whole files byte for byte.
 */
#include "tests/base/storetestenv.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

ScopedEnv::ScopedEnv(const char* name, const char* value) : mName(name), mHad(false)
{
    if (const char* old = std::getenv(name)) {
        mHad = true;
        // Copied before setenv, which may invalidate the pointer from getenv. mHad tells an empty
        // old value from an unset one.
        mOld = old;
    }
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (mHad)
        ::setenv(mName.c_str(), mOld.c_str(), 1);
    else
        ::unsetenv(mName.c_str());
}

TempFolder::TempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vyxbase-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    // mkdtemp replaces the X characters in place, so it needs a writable, terminated buffer. On
    // failure mPath stays empty and the destructor removes nothing.
    buf.push_back('\0');
    if (::mkdtemp(buf.data()))
        mPath = buf.data();
}

namespace {
int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}
} // namespace

TempFolder::~TempFolder()
{
    // FTW_DEPTH visits contents before their folder, which remove() needs; FTW_PHYS does not
    // follow symbolic links out of the folder.
    if (!mPath.empty())
        ::nftw(mPath.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool makeFolders(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return !ec && std::filesystem::is_directory(path);
}

bool pathExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void writeTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
