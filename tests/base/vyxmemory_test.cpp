/*
 * Tests the two kinds of block VYXMemory hands out, aligned ones and named shared ones, by what
 * callers get back and by what remains in the system. Shared blocks rest on POSIX shared-memory
 * objects, which the tests look up by name; other processes are played by forked children or by
 * objects made directly. A refusal returns null, and its reason is read from the debug log. Each
 * successful AllocateShared needs its FreeShared, because the last release is what removes the
 * name and a leftover would be found by a later request.
 */
#include "vyxbase/vyxmemory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "tests/base/debugviewer.h"
#include "vyxbase/system/vyxtime.h"
#include "vyxbase/vyxdebug.h"

namespace {

// Opens without O_CREAT, so asking for a name cannot bring it into being. The mapping from block
// name to system name comes from objectName(), as in the tests that make objects themselves.
bool objectExists(const std::string& name)
{
    const int fd = shm_open(debugview::objectName(name).c_str(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// Failures go to the debug log: the viewer reads what was reported.
using VYXMemoryTest = debugview::ReportingTest;

TEST_F(VYXMemoryTest, AlignedBlocksHonourTheAlignment)
{
    // Alignments 1 and 4 matter because posix_memalign refuses values below the size of a pointer,
    // while callers here may ask for them.
    for (size_t alignment : {size_t(1), size_t(4), size_t(16), size_t(64), size_t(4096)}) {
        SCOPED_TRACE(alignment);
        void* block = VYXMemory::AllocateAligned(10000, alignment);
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % alignment);
        memset(block, 0xA5, 10000);  // ASan: the whole size is usable
        VYXMemory::FreeAligned(block);
    }
}

TEST_F(VYXMemoryTest, AlignedFailuresAreReported)
{
    EXPECT_EQ(nullptr, VYXMemory::AllocateAligned(0, 4096));
    // The aligned functions put a tab between name and text, the shared ones two spaces. Whole
    // strings are compared, so a change of either shows up.
    EXPECT_EQ("VYXMemory::AllocateAligned\tsize is 0", viewer.lastText());
    EXPECT_EQ(nullptr, VYXMemory::AllocateAligned(64, 3));  // not a power of two
    EXPECT_EQ("VYXMemory::AllocateAligned\tallocation failed size=64 alignment=3", viewer.lastText());
    EXPECT_EQ(nullptr, VYXMemory::AllocateAligned(64, 0));
    EXPECT_EQ("VYXMemory::AllocateAligned\tallocation failed size=64 alignment=0", viewer.lastText());
    // Unlike free(), this reports a null address instead of ignoring it.
    VYXMemory::FreeAligned(nullptr);
    EXPECT_EQ("VYXMemory::FreeAligned\tmemory address is NULL", viewer.lastText());
}

TEST_F(VYXMemoryTest, SharedSizeIsRoundedToPages)
{
    struct Case {
        size_t asked;
        size_t mapped;
    };
    // Sizes go up to the next multiple of 4096: 4704824 needs a little over 1148 pages, so 1149
    // are mapped, 4706304 bytes.
    const Case kCases[] = {{1, 4096}, {4096, 4096}, {4097, 8192}, {4704824, 4706304}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.asked);
        // The call writes the mapped size back through the pointer, so it gets a copy and the
        // table entry keeps the size asked for.
        size_t size = c.asked;
        uint8_t* block = static_cast<uint8_t*>(VYXMemory::AllocateShared(&size, "rounding", false));
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(c.mapped, size);
        // A new block reads as zeros to its last mapped byte.
        EXPECT_EQ(0, block[0]);
        EXPECT_EQ(0, block[c.mapped - 1]);
        VYXMemory::FreeShared(block);
    }
}

TEST_F(VYXMemoryTest, SameNameGivesSameBlockUntilTheLastFree)
{
    size_t size = 100;
    uint8_t* first = static_cast<uint8_t*>(VYXMemory::AllocateShared(&size, "twice", false));
    ASSERT_NE(nullptr, first);
    first[10] = 42;
    size_t again = 9000;  // the size of a later request plays no part
    uint8_t* second = static_cast<uint8_t*>(VYXMemory::AllocateShared(&again, "twice", false));
    EXPECT_EQ(first, second);
    // The second caller asked for 9000 bytes but gets the existing block of 4096. Callers must go
    // by the size written back, not by the one they asked for.
    EXPECT_EQ(4096u, again);

    VYXMemory::FreeShared(first);
    // Reading through first is still valid here, as the second request holds the same mapping.
    EXPECT_EQ(42, first[10]) << "the first free must keep the block";
    EXPECT_TRUE(objectExists("twice"));
    VYXMemory::FreeShared(second);
    EXPECT_FALSE(objectExists("twice")) << "the last free must remove the block";

    size = 100;
    uint8_t* fresh = static_cast<uint8_t*>(VYXMemory::AllocateShared(&size, "twice", false));
    ASSERT_NE(nullptr, fresh);
    // A zero where 42 had been stored shows that this is a new object and not the old one found
    // again.
    EXPECT_EQ(0, fresh[10]);
    VYXMemory::FreeShared(fresh);
}

TEST_F(VYXMemoryTest, GlobalAndLocalNamesAreDifferentBlocks)
{
    // One variable serves both calls: 4096 is already a whole page, so the size written back does
    // not change it.
    size_t size = 4096;
    void* local = VYXMemory::AllocateShared(&size, "scope", false);
    void* global = VYXMemory::AllocateShared(&size, "scope", true);
    ASSERT_NE(nullptr, local);
    ASSERT_NE(nullptr, global);
    EXPECT_NE(local, global);
    VYXMemory::FreeShared(local);
    VYXMemory::FreeShared(global);
}

TEST_F(VYXMemoryTest, NamesWithSlashesStayApart)
{
    size_t size = 4096;
    // An object name cannot hold a slash, so it has to be encoded. The second name is what "a/b"
    // becomes under plain percent encoding; unless the percent sign is encoded too, both would end
    // up as one block.
    uint8_t* slash = static_cast<uint8_t*>(VYXMemory::AllocateShared(&size, "a/b", false));
    uint8_t* plain = static_cast<uint8_t*>(VYXMemory::AllocateShared(&size, "a%2Fb", false));
    ASSERT_NE(nullptr, slash);
    ASSERT_NE(nullptr, plain);
    slash[0] = 1;
    EXPECT_EQ(0, plain[0]);
    VYXMemory::FreeShared(slash);
    VYXMemory::FreeShared(plain);
}

TEST_F(VYXMemoryTest, SharedRefusalsAreReportedAndChangeNothing)
{
    size_t zero = 0;
    size_t some = 4096;
    struct Case {
        size_t* size;
        const char* name;
        const char* text;
    };
    const Case kCases[] = {
        {nullptr, "n", "VYXMemory::AllocateShared  size is NULL"},
        {&zero, "n", "VYXMemory::AllocateShared  size is 0"},
        {&some, nullptr, "VYXMemory::AllocateShared  share name is NULL"},
        {&some, "", "VYXMemory::AllocateShared  share name is empty"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(nullptr, VYXMemory::AllocateShared(c.size, c.name, false));
        EXPECT_EQ(c.text, viewer.lastText());
    }
    // The refusals came before anything was created, although two of the cases carried a usable
    // name.
    EXPECT_FALSE(objectExists("n"));
    EXPECT_EQ(0u, zero);
}

TEST_F(VYXMemoryTest, OversizedRequestIsRefused)
{
    // This is the first size that no longer fits 32 bits; cut to 32 bits it would read as 0.
    size_t size = size_t(1) << 32;
    EXPECT_EQ(nullptr, VYXMemory::AllocateShared(&size, "huge", false));
    // A refused request leaves the caller's size as it was, without rounding.
    EXPECT_EQ(size_t(1) << 32, size);
    EXPECT_FALSE(objectExists("huge"));
}

TEST_F(VYXMemoryTest, FreeOfAnUnknownAddressIsReported)
{
    int local = 0;
    // The address is valid memory but was not handed out by AllocateShared, so it must be reported
    // and left alone.
    VYXMemory::FreeShared(&local);
    EXPECT_EQ("VYXMemory::FreeShared  memory not found", viewer.lastText());
}

TEST_F(VYXMemoryTest, SmallerExistingObjectIsRefusedNotMapped)
{
    // Another process made the block smaller than asked: mapping past its end
    // would fault at the first touch.
    const std::string name = debugview::objectName("small");
    // O_EXCL makes the test stop at a leftover object instead of using it, and 0600 is the mode
    // that AllocateShared accepts.
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ftruncate(fd, 4096));
    size_t size = 8192;
    EXPECT_EQ(nullptr, VYXMemory::AllocateShared(&size, "small", false));
    EXPECT_EQ("VYXMemory::AllocateShared  MapViewOfFile failed", viewer.lastText());
    // The same object is accepted once the request fits, which also shows that the refusal did not
    // remove its name.
    size = 4096;
    uint8_t* fits = static_cast<uint8_t*>(VYXMemory::AllocateShared(&size, "small", false));
    EXPECT_NE(nullptr, fits);
    if (fits)
        VYXMemory::FreeShared(fits);
    close(fd);
    shm_unlink(name.c_str());
}

TEST_F(VYXMemoryTest, AnotherProcessSharesTheBlockAndItsReleaseKeepsIt)
{
    // The pipe holds the child back until the parent has mapped the block and stored its 42.
    int go[2];
    ASSERT_EQ(0, pipe(go));
    // Forked before this process maps the block, so the child goes by name.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c = 0;
        // While the child kept its own write end open, its read could not see the end of the pipe
        // if the parent stopped early.
        close(go[1]);
        // The exit codes tell the failures apart: 2 when no signal came, 3 when the block is
        // missing or lacks the parent's value.
        if (read(go[0], &c, 1) != 1)
            _exit(2);
        size_t size = 4096;
        uint8_t* block = static_cast<uint8_t*>(VYXMemory::AllocateShared(&size, "crossproc", false));
        if (!block || block[0] != 42)
            _exit(3);
        block[1] = 43;
        VYXMemory::FreeShared(block);
        // _exit skips the exit handlers and the stdio buffers copied from the parent, so the
        // release tested is the explicit FreeShared above.
        _exit(0);
    }
    close(go[0]);
    size_t size = 4096;
    uint8_t* block = static_cast<uint8_t*>(VYXMemory::AllocateShared(&size, "crossproc", false));
    ASSERT_NE(nullptr, block);
    block[0] = 42;
    // Sent only after the 42 is stored; the child checks that value as soon as this byte arrives.
    ASSERT_EQ(1, write(go[1], "g", 1));
    close(go[1]);
    int status = 0;
    // Waiting first makes sure that the child has written its 43 and released its hold before the
    // checks below.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(43, block[1]);
    EXPECT_TRUE(objectExists("crossproc")) << "the child's release must not remove our block";
    VYXMemory::FreeShared(block);
    EXPECT_FALSE(objectExists("crossproc"));
}

}  // namespace

namespace {

// Runs body in a forked child and returns its exit code, or -1 when the fork or the wait fails or
// a signal ends the child. A gtest failure inside the child stays in the child, so body must
// report trouble through its exit code.
int runChild(const std::function<void()>& body)
{
    const pid_t child = fork();
    if (child == 0) {
        body();
        std::exit(0);  // a normal exit, with its exit handlers
    }
    int status = -1;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(VYXMemoryTest, ProcessExitGivesUpTheBlocksItStillHolds)
{
    // Never freed: the exit must not leave the name behind.
    ASSERT_EQ(0, runChild([] {
        // The block is left allocated on purpose; code 3 keeps a failed allocation from passing as
        // a proper cleanup.
        size_t size = 4096;
        if (!VYXMemory::AllocateShared(&size, "kept-to-exit", false))
            std::exit(3);
    }));
    EXPECT_FALSE(objectExists("kept-to-exit"));

    // A child that inherited our block exits: the block is still ours.
    size_t size = 4096;
    uint8_t* block = static_cast<uint8_t*>(VYXMemory::AllocateShared(&size, "inherited", false));
    ASSERT_NE(nullptr, block);
    // The child starts with the parent's mapping, asks for the same name again and exits without a
    // free. Its exit may give up the child's hold only.
    ASSERT_EQ(0, runChild([] {
        size_t again = 4096;
        VYXMemory::AllocateShared(&again, "inherited", false);
    }));
    EXPECT_TRUE(objectExists("inherited"));
    VYXMemory::FreeShared(block);
    EXPECT_FALSE(objectExists("inherited"));
}

}  // namespace

namespace {

TEST_F(VYXMemoryTest, ObjectStillBeingSizedByItsMakerIsWaitedFor)
{
    // Regression: an opener that came between another process's create and
    // its sizing saw 0 bytes, failed, and unlinked the maker's new object.
    const std::string name = debugview::objectName("being-made");
    // The object now exists with 0 bytes, the state between another process's create and its
    // sizing.
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // Sizing comes 30 ms later from a second thread, so the request below normally meets the empty
    // object and has to wait for it.
    std::thread maker([fd] {
        VYXTime::Sleep(30);
        (void)!ftruncate(fd, 8192);
    });
    size_t size = 8192;
    uint8_t* block = static_cast<uint8_t*>(VYXMemory::AllocateShared(&size, "being-made", false));
    // Joined before the descriptor is closed below, as the thread still uses it.
    maker.join();
    EXPECT_NE(nullptr, block);
    EXPECT_TRUE(objectExists("being-made")) << "the maker's object must keep its name";
    if (block) {
        // Touching the last byte would fault if the block had been mapped without waiting for its
        // full size.
        block[8191] = 1;
        VYXMemory::FreeShared(block);
    }
    close(fd);
    shm_unlink(name.c_str());
}

}  // namespace

namespace {

// Anyone may make a name in the shared-memory folder before this process
// asks for it. What is found there is used only when it is this user's own,
// with one name and no more access than a block made here gets (0600);
// anything else is refused with a line that names it, its owner and its
// mode, and is left as it was.
struct FoundCase {
    const char* name;
    // Makes what the block's name stands for at path; false when it cannot.
    bool (*make)(const std::string& path);
    const char* why;  // "" when the block is used
    // Set for cases that give the object to another user, which fchown allows only to a privileged
    // process.
    bool needsRoot;
};

// A block of 4096 bytes whose first byte is 7, as a process left it.
bool makeObject(const std::string& path, uid_t owner, mode_t mode)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const char seven = 7;
    // The mode is set separately because the umask can strip bits from the one passed to open:
    // 0666 under a umask of 022 would become 0644. The owner is changed only when it differs, so
    // the user's own cases run without root.
    const bool made = ftruncate(fd, 4096) == 0 && pwrite(fd, &seven, 1, 0) == 1 &&
                      (owner == geteuid() || fchown(fd, owner, owner) == 0) && fchmod(fd, mode) == 0;
    close(fd);
    return made;
}

const FoundCase kFoundCases[] = {
    {"own_from_an_earlier_run", [](const std::string& p) { return makeObject(p, geteuid(), 0600); }, "", false},
    {"another_users_open_to_all", [](const std::string& p) { return makeObject(p, 65534, 0666); },
     "is not this user's", true},
    {"another_users_private", [](const std::string& p) { return makeObject(p, 65534, 0600); },
     "is not this user's", true},
    {"own_but_writable_by_others", [](const std::string& p) { return makeObject(p, geteuid(), 0606); },
     "is open to others", false},
    {"own_but_readable_by_group", [](const std::string& p) { return makeObject(p, geteuid(), 0640); },
     "is open to others", false},
    {"link_to_a_block_of_its_own",
     [](const std::string& p) { return makeObject(p + ".real", geteuid(), 0600) && symlink((p + ".real").c_str(), p.c_str()) == 0; },
     "is a symbolic link", false},
    {"second_name_of_a_block",
     [](const std::string& p) { return makeObject(p + ".real", geteuid(), 0600) && link((p + ".real").c_str(), p.c_str()) == 0; },
     "has another name", false},
    {"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }, "is not a shared-memory object", false},
};

// Uses WithParamInterface and not TestWithParam, since ReportingTest already brings in the gtest
// base class and a second one would clash.
class FoundObject : public debugview::ReportingTest, public ::testing::WithParamInterface<FoundCase> {
protected:
    void TearDown() override
    {
        // Results are ignored: the name may be gone after a normal free, and only the two link
        // cases make a ".real" file.
        unlink(path.c_str());
        unlink((path + ".real").c_str());
        debugview::ReportingTest::TearDown();
    }
    // Linux keeps shared-memory objects as files in this folder. Going by path lets the cases put
    // a link or a fifo where shm_open would look.
    const std::string path = "/dev/shm" + debugview::objectName("found");
};

TEST_P(FoundObject, IsUsedOnlyWhenItIsThisUsersAlone)
{
    const FoundCase& c = GetParam();
    if (c.needsRoot && geteuid() != 0)
        GTEST_SKIP() << "giving a block to another user needs root";
    ASSERT_TRUE(c.make(path)) << strerror(errno);
    struct stat before {};
    // lstat describes the link itself, and so does the refusal line; stat would give the owner and
    // mode of its target.
    ASSERT_EQ(0, lstat(path.c_str(), &before));
    testing::internal::CaptureStderr();
    size_t size = 4096;
    uint8_t* block = static_cast<uint8_t*>(VYXMemory::AllocateShared(&size, "found", false));
    // Fetched before any assert can leave the test, so the capture of stderr does not stay
    // switched on.
    const std::string err = testing::internal::GetCapturedStderr();
    if (!*c.why) {
        ASSERT_NE(nullptr, block) << err;
        EXPECT_EQ(7, block[0]) << "the earlier run's content is kept";
        EXPECT_EQ("", err);
        VYXMemory::FreeShared(block);
        return;
    }
    EXPECT_EQ(nullptr, block);
    char mode[8];
    // The mask drops the file type and keeps the permission bits: a regular file with mode 0640
    // prints as "0640".
    snprintf(mode, sizeof mode, "%04o", unsigned(before.st_mode & 07777));
    const std::string line = "VYXMemory::AllocateShared  '" + path + "' refused: it " + c.why + " (owner uid " +
                             std::to_string(before.st_uid) + ", mode " + mode + "; only this user's (uid " +
                             std::to_string(geteuid()) + ") with mode 0600 is used)";
    EXPECT_EQ(line + "\n", err);
    // The detailed line is searched for by content, since a general failure line follows it and is
    // therefore the last text.
    EXPECT_EQ(1, viewer.count(line));
    EXPECT_EQ("VYXMemory::AllocateShared  CreateFileMapping failed (err=13)", viewer.lastText());
    struct stat after {};
    ASSERT_EQ(0, lstat(path.c_str(), &after)) << "what was found stays";
    // The inode is compared because an object removed and made again under the same name could
    // still match in mode and owner.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mode, after.st_mode);
    EXPECT_EQ(before.st_uid, after.st_uid);
}

INSTANTIATE_TEST_SUITE_P(VYXMemory, FoundObject, ::testing::ValuesIn(kFoundCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
