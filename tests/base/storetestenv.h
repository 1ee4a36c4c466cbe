#ifndef TESTS_BASE_STORETESTENV_H
#define TESTS_BASE_STORETESTENV_H

#include <string>

// Sets (or with a null value unsets) one environment variable and restores it on scope exit.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();

private:
    std::string mName;
    bool mHad;
    std::string mOld;
};

// A fresh folder under the system's temporary folder, removed with all it holds on scope exit.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    // No trailing separator.
    const std::string& path() const { return mPath; }
    std::string file(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

bool pathExists(const std::string& path);
// mkdir -p without a shell: forking a large test process is slow under the sanitizers.
bool makeFolders(const std::string& path);
void writeTextFile(const std::string& path, const std::string& text);
std::string readTextFile(const std::string& path);

#endif
