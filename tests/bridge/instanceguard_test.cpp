// The single-instance guard, two guards of one key standing for two instances.

#include "instanceguard.h"

#include "bridgetestapp.h"
#include "tests/base/storetestenv.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSharedMemory>
#include <QSystemSemaphore>
#include <QUuid>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace {

// A key of this run only: guards of other test processes never meet it.
QString freshKey()
{
    return QStringLiteral("vyx nmos test ") + QUuid::createUuid().toString();
}

TEST(InstanceGuard, KeysAreTheDigestsOfTheBaseTextAndItsSuffixes)
{
    // sha1("vyx nmos_memLockKey") and sha1("vyx nmos_sharedmemKey"), computed outside.
    EXPECT_EQ(QStringLiteral("5a82892f7343844e1c62e8c6681f1a37516e09a1"),
              InstanceGuard::keyOf(QStringLiteral("vyx nmos"), "_memLockKey"));
    EXPECT_EQ(QStringLiteral("e15998beff5f65720223e8967faf08ca7e436ca1"),
              InstanceGuard::keyOf(QStringLiteral("vyx nmos"), "_sharedmemKey"));
}

TEST(InstanceGuard, ASecondClaimFailsWhileTheFirstHoldsAndWorksAfterItsRelease)
{
    bridgeTestApp();
    const QString key = freshKey();
    InstanceGuard first(key);
    ASSERT_TRUE(first.claimInstance()) << first.errorString().toStdString();
    EXPECT_FALSE(first.otherInstanceRuns());
    {
        InstanceGuard second(key);
        EXPECT_TRUE(second.otherInstanceRuns());
        EXPECT_FALSE(second.claimInstance());
        EXPECT_TRUE(second.errorString().isEmpty()) << second.errorString().toStdString();
    }
    // Building and dropping the second guard left the first one's segment alone.
    InstanceGuard third(key);
    EXPECT_TRUE(third.otherInstanceRuns());
    first.releaseInstance();
    EXPECT_FALSE(third.otherInstanceRuns());
    EXPECT_TRUE(third.claimInstance());
}

TEST(InstanceGuard, TheDestructorReleasesTheSegment)
{
    bridgeTestApp();
    const QString key = freshKey();
    {
        InstanceGuard first(key);
        ASSERT_TRUE(first.claimInstance());
    }
    InstanceGuard next(key);
    EXPECT_FALSE(next.otherInstanceRuns());
    EXPECT_TRUE(next.claimInstance());
}

}  // namespace

namespace {

// Where the guard keeps its lock: the folder of the user settings, which this test process has
// under a fresh folder of its own (bridgeTestApp).
QString lockFolder()
{
    return QFileInfo(userSettingsFile()).absolutePath();
}

QString lockFileOf(const QString& key)
{
    return lockFolder() + QLatin1Char('/') + InstanceGuard::keyOf(key, "_sharedmemKey") + QStringLiteral(".lock");
}

std::string modeText(unsigned mode)
{
    char text[8];
    snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

// Runs claimInstance on a guard of its own thread: a claim that never ends fails the test
// rather than holding it. The guard is handed back for the caller to release.
struct ClaimResult {
    bool ended = false;
    bool claimed = false;
    QString error;
    std::unique_ptr<InstanceGuard> guard;
};

ClaimResult claimAside(const QString& key)
{
    struct Shared {
        std::promise<void> done;
        ClaimResult result;
    };
    auto shared = std::make_shared<Shared>();
    std::future<void> done = shared->done.get_future();
    std::thread([shared, key] {
        shared->result.guard = std::make_unique<InstanceGuard>(key);
        shared->result.claimed = shared->result.guard->claimInstance();
        shared->result.error = shared->result.guard->errorString();
        shared->done.set_value();
    }).detach();
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
        return ClaimResult();
    ClaimResult result = std::move(shared->result);
    result.ended = true;
    return result;
}

// What another user can make under the guard's fixed key names in a temporary folder open to
// all (as /tmp is, and as TMPDIR is when unset): their own running copy's segment, or the
// lock semaphore at 0. They stay while that user's process runs.
struct OtherUserCase {
    const char* name;
    bool semaphoreAtZero;  // else the 8-byte segment, held
};

const OtherUserCase kOtherUserCases[] = {
    {"their_copy_holds_the_segment", false},
    {"their_lock_semaphore_at_zero", true},
};

class OtherUsersObjects : public ::testing::TestWithParam<OtherUserCase> {};

// That user's process, holding its object until stop().
struct Squatter {
    pid_t pid = -1;
    int release = -1;
    ~Squatter() { stop(); }
    void stop()
    {
        if (release >= 0)
            close(release);
        release = -1;
        int status = 0;
        if (pid > 0) {
            EXPECT_EQ(pid, waitpid(pid, &status, 0));
        }
        pid = -1;
    }
};

// Forks the other user's process and waits until it has made its object; false when it could
// not (Qt keys the objects by ftok of a key file, 16 bits of its inode: a key may meet an
// object of someone else's).
bool startSquatter(const QString& key, bool semaphore, Squatter& out)
{
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0)
        return false;
    auto segment = std::make_unique<QSharedMemory>(InstanceGuard::keyOf(key, "_sharedmemKey"));
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        close(release[1]);
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        {
            std::unique_ptr<QSystemSemaphore> lock;
            bool made;
            if (semaphore) {
                lock = std::make_unique<QSystemSemaphore>(InstanceGuard::keyOf(key, "_memLockKey"), 0,
                                                          QSystemSemaphore::Create);
                made = lock->error() == QSystemSemaphore::NoError;
            } else {
                made = segment->create(8);
            }
            if (write(ready[1], made ? "y" : "n", 1) != 1)
                _exit(3);
            char c;
            (void)!read(release[0], &c, 1);  // until the test closes its end
            segment.reset();  // the last one out removes it, and its lock semaphore
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    out.pid = child;
    out.release = release[1];
    char made = 0;
    const bool told = child > 0 && read(ready[0], &made, 1) == 1;
    close(ready[0]);
    if (!told || made != 'y') {
        out.stop();
        return false;
    }
    return true;
}

TEST_P(OtherUsersObjects, NeitherStopNorBlockAStart)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    bridgeTestApp();
    TempFolder top;
    ASSERT_EQ(0, chmod(top.path().c_str(), 0755));
    const std::string shared = top.file("tmp");
    ASSERT_EQ(0, mkdir(shared.c_str(), 0777));
    ASSERT_EQ(0, chmod(shared.c_str(), 01777));
    ScopedEnv tmp("TMPDIR", shared.c_str());

    QString key;
    Squatter squatter;
    bool made = false;
    for (int tries = 0; tries < 8 && !made; ++tries) {
        key = freshKey();
        made = startSquatter(key, GetParam().semaphoreAtZero, squatter);
    }
    ASSERT_TRUE(made) << "the other user's object was not made";

    ClaimResult first = claimAside(key);
    squatter.stop();
    ASSERT_TRUE(first.ended) << "the claim waits for ever";
    EXPECT_TRUE(first.claimed) << first.error.toStdString();
    EXPECT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    // And it still keeps a second instance out.
    InstanceGuard second(key);
    EXPECT_TRUE(second.otherInstanceRuns());
    EXPECT_FALSE(second.claimInstance());
}

INSTANTIATE_TEST_SUITE_P(InstanceGuard, OtherUsersObjects, ::testing::ValuesIn(kOtherUserCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The lock's folder and file: used only when this user alone can change them, else refused
// with a line that names the folder or file, its owner and its mode. Another user cannot make
// any of these in a folder of this user's; they stand for a settings folder handed to or
// shared with someone else, or for what was put in one while it was.
struct PlaceCase {
    const char* name;
    // Spoils the place for the key's lock file; returns the path the refusal names ("" when the
    // guard holds the lock) and fills outRestore with what puts it back.
    std::string (*spoil)(const QString& lockFile, std::function<void()>& outRestore);
    const char* why;
};

std::string folderOf(const QString& lockFile)
{
    return QFileInfo(lockFile).absolutePath().toStdString();
}

std::string spoilFolder(const std::string& folder, uid_t owner, mode_t mode, std::function<void()>& outRestore,
                        gid_t group = gid_t(-1))
{
    struct stat st {};
    stat(folder.c_str(), &st);
    outRestore = [folder, st] {
        EXPECT_EQ(0, chown(folder.c_str(), st.st_uid, st.st_gid));
        EXPECT_EQ(0, chmod(folder.c_str(), st.st_mode & 07777));
    };
    EXPECT_EQ(0, chown(folder.c_str(), owner, group == gid_t(-1) ? gid_t(owner) : group));
    EXPECT_EQ(0, chmod(folder.c_str(), mode));
    return folder;
}

std::string plantFile(const QString& lockFile, uid_t owner, mode_t mode, std::function<void()>& outRestore)
{
    const std::string path = lockFile.toStdString();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(0, fchown(fd, owner, owner));
    EXPECT_EQ(0, fchmod(fd, mode));
    close(fd);
    outRestore = [path] { unlink(path.c_str()); };
    return path;
}

const PlaceCase kPlaceCases[] = {
    {"own_lock_file_from_an_earlier_run",
     [](const QString& f, std::function<void()>& r) {
         plantFile(f, geteuid(), 0600, r);
         return std::string();
     },
     ""},
    {"lock_file_of_another_user",
     [](const QString& f, std::function<void()>& r) { return plantFile(f, 65534, 0666, r); }, "is not this user's"},
    {"own_lock_file_readable_by_others",
     [](const QString& f, std::function<void()>& r) { return plantFile(f, geteuid(), 0644, r); }, "is open to others"},
    {"lock_file_a_link",
     [](const QString& f, std::function<void()>& r) {
         const std::string path = f.toStdString();
         EXPECT_EQ(0, symlink("/etc/passwd", path.c_str()));
         r = [path] { unlink(path.c_str()); };
         return path;
     },
     "is a symbolic link"},
    {"folder_of_another_user",
     [](const QString& f, std::function<void()>& r) { return spoilFolder(folderOf(f), 65534, 0755, r); },
     "is owned by uid 65534"},
    {"folder_writable_by_others",
     [](const QString& f, std::function<void()>& r) { return spoilFolder(folderOf(f), geteuid(), 0777, r); },
     "is writable by group or others"},
    // The group of a user of their own (root's "root" here) is still this user alone.
    {"folder_writable_by_the_users_own_group",
     [](const QString& f, std::function<void()>& r) {
         spoilFolder(folderOf(f), geteuid(), 0775, r, getegid());
         return std::string();
     },
     ""},
    {"folder_writable_by_a_group_of_others",
     [](const QString& f, std::function<void()>& r) { return spoilFolder(folderOf(f), geteuid(), 0775, r, 65534); },
     "is writable by group or others (group 65534 is not this user's alone)"},
    {"folder_above_writable_by_others",
     [](const QString& f, std::function<void()>& r) {
         return spoilFolder(QFileInfo(QString::fromStdString(folderOf(f))).absolutePath().toStdString(), geteuid(),
                            0777, r);
     },
     "', writable by group or others"},
    {"folder_above_sticky_and_open_to_all",
     [](const QString& f, std::function<void()>& r) {
         spoilFolder(QFileInfo(QString::fromStdString(folderOf(f))).absolutePath().toStdString(), geteuid(), 01777,
                     r);
         return std::string();
     },
     ""},
};

class LockPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(LockPlace, IsUsedOnlyWhenItIsThisUsersAlone)
{
    const PlaceCase& c = GetParam();
    if (geteuid() != 0)
        GTEST_SKIP() << "giving files to another user needs root";
    bridgeTestApp();
    const QString key = freshKey();
    // The folder as a first start makes it.
    {
        InstanceGuard made(key);
        ASSERT_TRUE(made.claimInstance()) << made.errorString().toStdString();
    }
    ASSERT_EQ(0, unlink(lockFileOf(key).toStdString().c_str()));
    std::function<void()> restore;
    const std::string named = c.spoil(lockFileOf(key), restore);
    struct stat st {};
    ASSERT_TRUE(named.empty() || lstat(named.c_str(), &st) == 0);
    InstanceGuard guard(key);
    const bool claimed = guard.claimInstance();
    const std::string error = guard.errorString().toStdString();
    guard.releaseInstance();
    restore();
    unlink(lockFileOf(key).toStdString().c_str());
    if (!*c.why) {
        EXPECT_TRUE(claimed) << error;
        EXPECT_EQ("", error);
        return;
    }
    EXPECT_FALSE(claimed);
    if (S_ISDIR(st.st_mode)) {
        // The folders' rule is the stores' own: the line names the lock's folder and the one refused.
        EXPECT_EQ(0u, error.find("'" + folderOf(lockFileOf(key)) + "' refused: it ")) << error;
        EXPECT_NE(std::string::npos, error.find(named)) << error;
        EXPECT_NE(std::string::npos, error.find(c.why)) << error;
        return;
    }
    EXPECT_EQ(0u, error.find("'" + named + "' refused: it " + c.why + " (owner uid " + std::to_string(st.st_uid) +
                             ", mode " + modeText(st.st_mode) + "); "))
        << error;
}

INSTANTIATE_TEST_SUITE_P(InstanceGuard, LockPlace, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The lock is the open file's: the system drops it with the process however it ends, so a
// killed instance never keeps the next start out.
TEST(InstanceGuard, AKilledHolderLeavesTheLockFree)
{
    bridgeTestApp();
    const QString key = freshKey();
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    InstanceGuard holder(key);  // built here: the child only claims, with system calls alone
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        const bool held = holder.claimInstance();
        if (write(ready[1], held ? "y" : "n", 1) != 1)
            _exit(3);
        for (;;)
            pause();
    }
    close(ready[1]);
    char held = 0;
    ASSERT_EQ(1, read(ready[0], &held, 1));
    close(ready[0]);
    ASSERT_EQ('y', held);
    InstanceGuard next(key);
    EXPECT_TRUE(next.otherInstanceRuns());
    ASSERT_EQ(0, kill(child, SIGKILL));
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_FALSE(next.otherInstanceRuns());
    EXPECT_TRUE(next.claimInstance()) << next.errorString().toStdString();
}

}  // namespace
