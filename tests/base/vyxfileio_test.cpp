/*
 * Runs VYXFileIO against the real file system: existence tests, listing a folder by pattern, and
 * closing a handle. The folder tests fill a temporary folder of their own and compare full paths,
 * which consist of the folder text, a slash and the entry name. Lists that start with a stale
 * entry check that ReadDirectory replaces the caller's content, on failure too. The close test
 * uses real descriptors, since the kernel shows whether a second Close hit a number that had been
 * given out again.
 */
#include "vyxbase/system/vyxfileio.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>

namespace {

// Owns a fresh folder for the length of a test and removes it with its content at the end. The
// path stays empty when the folder could not be made.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vyxfileio.XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "";
    }
    ~TempFolder()
    {
        if (!path.empty())
            std::system(("rm -rf '" + path + "'").c_str());
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next call looks at it.
    void file(const std::string& name) const { std::ofstream(path + "/" + name) << "x"; }
    void folder(const std::string& name) const { mkdir((path + "/" + name).c_str(), 0700); }

    std::string path;
};

// Directory entries come in no fixed order, so a list is sorted before comparing. The expected
// names must stand in byte order: "fw1.bit" precedes "fw[1].bit" because '1' is less than '['.
std::vector<std::string> sorted(std::vector<std::string> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

TEST(VYXFileIO, ExistenceTests)
{
    TempFolder dir;
    ASSERT_FALSE(dir.path.empty());
    dir.file("a.bit");
    EXPECT_TRUE(VYXFileIO::FileExists(dir.path + "/a.bit"));
    EXPECT_TRUE(VYXFileIO::FileExists(dir.path));  // folders count
    EXPECT_FALSE(VYXFileIO::FileExists(dir.path + "/missing"));
    EXPECT_FALSE(VYXFileIO::FileExists(""));
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXFileIO::DirectoryExists(dir.path));
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXFileIO::DirectoryExists(dir.path + "/a.bit"));  // a file too
    EXPECT_EQ(VYX_STATUS_FAIL, VYXFileIO::DirectoryExists(dir.path + "/missing"));
}

TEST(VYXFileIO, ReadDirectoryListsMatchesWithSlash)
{
    TempFolder dir;
    dir.file("a.bit");
    dir.file("b.txt");
    // The old entry must be gone afterwards: the call replaces the list and does not append to it.
    std::vector<std::string> list = {"stale"};
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXFileIO::ReadDirectory(dir.path, "*.bit", list));
    EXPECT_EQ(std::vector<std::string>{dir.path + "/a.bit"}, list);
}

TEST(VYXFileIO, ReadDirectoryPatterns)
{
    TempFolder dir;
    dir.file("a.bit");
    dir.file("ab.bit");
    dir.file("b.txt");
    dir.file("x\\y");
    dir.file("fw[1].bit");
    dir.file("fw1.bit");
    dir.folder("sub.bit");
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    const Case kCases[] = {
        {"*.bit", {"a.bit", "ab.bit", "fw1.bit", "fw[1].bit", "sub.bit"}},  // sub-folders match too
        {"?.bit", {"a.bit"}},
        {"*", {"a.bit", "ab.bit", "b.txt", "fw1.bit", "fw[1].bit", "sub.bit", "x\\y"}},  // never "." or ".."
        {"x\\y", {"x\\y"}},  // a backslash is a plain character
        // Regression: brackets were a character class, so this found fw1.bit.
        {"fw[1].bit", {"fw[1].bit"}},
        {"fw[?].bit", {"fw[1].bit"}},
        {"*[*", {"fw[1].bit"}},
        {"a*b*", {"a.bit", "ab.bit"}},
        {"*.bit*", {"a.bit", "ab.bit", "fw1.bit", "fw[1].bit", "sub.bit"}},
        {"*.bi", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pattern);
        std::vector<std::string> want;
        for (const std::string& name : c.names)
            want.push_back(dir.path + "/" + name);
        std::vector<std::string> list;
        const VYXStatus status = VYXFileIO::ReadDirectory(dir.path, c.pattern, list);
        // No match counts as a failure, not as an empty success. "*.bi" ends that way because a
        // pattern has to cover the whole name.
        EXPECT_EQ(want.empty() ? VYX_STATUS_FAIL : VYX_STATUS_SUCCESS, status);
        EXPECT_EQ(want, sorted(list));
    }
}

TEST(VYXFileIO, ReadDirectoryUsesTheFolderTextUnchanged)
{
    TempFolder dir;
    dir.file("a.bit");
    std::vector<std::string> list;
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXFileIO::ReadDirectory(dir.path + "/", "*.bit", list));
    // The slash is added even when the folder text already ends in one, so callers that compare
    // paths see two.
    EXPECT_EQ(std::vector<std::string>{dir.path + "//a.bit"}, list);
}

TEST(VYXFileIO, ReadDirectoryFailures)
{
    TempFolder dir;
    dir.file("a.bit");
    struct Case {
        const char* name;
        std::string folder;
        std::string pattern;
    };
    const Case kCases[] = {
        {"empty_folder_text", "", "*"},
        {"empty_pattern", dir.path, ""},
        {"missing_folder", dir.path + "/missing", "*"},
        {"file_as_folder", dir.path + "/a.bit", "*"},
        {"no_match", dir.path, "*.mcs"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> list = {"stale"};
        // All five causes give the same status, so a caller cannot tell a missing folder from one
        // without a match.
        EXPECT_EQ(VYX_STATUS_FAIL, VYXFileIO::ReadDirectory(c.folder, c.pattern, list));
        EXPECT_TRUE(list.empty());
    }
}

TEST(VYXFileIO, ReadDirectoryLeavesTheWorkingDirectory)
{
    TempFolder dir;
    dir.file("a.bit");
    // The working directory belongs to the whole process; a listing that changed it would break
    // relative paths elsewhere.
    char before[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(before, sizeof before));
    std::vector<std::string> list;
    VYXFileIO::ReadDirectory(dir.path, "*", list);
    char after[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(after, sizeof after));
    EXPECT_STREQ(before, after);
}

// Gives the test a handle to close; nothing else sets one.
class OpenedFile : public VYXFileIO {
public:
    explicit OpenedFile(int fd) { mHandle = fd; }
    int64_t handle() const { return mHandle; }
};

TEST(VYXFileIO, CloseTwiceClosesOnce)
{
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    OpenedFile file(fd);
    file.Close();
    EXPECT_EQ(-1, file.handle());
    // fcntl fails on a closed descriptor, which proves that the descriptor was closed and not just
    // the field reset.
    EXPECT_EQ(-1, fcntl(fd, F_GETFD));
    // The number is free again; a second Close must not close its new owner.
    const int reused = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // POSIX hands out the lowest free number, so the new descriptor gets the one just closed,
    // provided no other thread opens a file in between.
    ASSERT_EQ(fd, reused);
    file.Close();
    EXPECT_NE(-1, fcntl(reused, F_GETFD));
    close(reused);
    VYXFileIO fresh;
    fresh.Close();  // never opened: nothing happens
}

}  // namespace
