#include "vyxbase/persistence/vyxpersistence.h"

#include "tests/base/storetestdb.h"
#include "tests/base/storetestenv.h"
#include "tests/base/storetestlog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace {

const char* const kAppId = "com.vyx.devicesettings";
const char* const kDevice = "Ovra IP 25G";

std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const struct dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// Runs of the lock tests before they give up on a busy machine.
const int kLockRuns = 8;

#define SKIP_OR_CHECK_RUN(run)                                                                   \
    do {                                                                                         \
        if (!(run).skipReason.empty())                                                           \
            GTEST_SKIP() << (run).skipReason;                                                    \
    } while (0)

// How long the other process keeps the lock in storeWhileLocked.
enum class Hold {
    // Until the store has reported its first failed attempt (the log must be on).
    UntilTheFirstWarning,
    // Until the store has given up or stored, past any busy handler's wait.
    UntilTheStoreReturns,
};

// One store of "k" = 2 while another process holds the file's lock.
struct LockedStore {
    bool locked = false;
    bool stored = false;
    int64_t startNs = 0;
    int64_t endNs = 0;
    int64_t releasedNs = 0;

    // Five 2.5 ms sleeps come before the sixth attempt. A failed store that made them while
    // the other process still held the lock at that point shows nothing about the retries (the
    // holder woke too late); one that gave up sooner, or whose last attempt came after the lock
    // had gone, is a fault.
    bool lockOutlivedTheRetries() const
    {
        const int64_t retriesNs = 12500000;
        return locked && !stored && endNs - startNs >= retriesNs && releasedNs >= startNs + retriesNs;
    }
    std::string timing() const
    {
        return "gave up after " + std::to_string((endNs - startNs) / 1000) + " us, the lock went "
               + std::to_string((releasedNs - startNs) / 1000) + " us after the start";
    }
};

// The longest the holder keeps the lock if nothing lets it go sooner.
const int kLongestHoldMs = 10000;

LockedStore storeWhileLocked(VYXPersistence& store, const std::string& path, Hold hold)
{
    LockedStore run;
    ExclusiveHolder holder(path, kLongestHoldMs);
    run.locked = holder.locked();
    if (!run.locked)
        return run;
    const int32_t second = 2;
    std::atomic<bool> returned{false};
    std::thread releaser;
    if (hold == Hold::UntilTheFirstWarning)
        releaser = std::thread([&, mark = persistenceLogMark()] {
            if (awaitPersistenceMessage(mark, 4, returned))
                holder.release();
        });
    run.startNs = monotonicNs();
    run.stored = store.SetValue("k", &second, VYX_PersistenceType_Int);
    run.endNs = monotonicNs();
    returned = true;
    if (releaser.joinable())
        releaser.join();
    holder.wait();
    run.releasedNs = holder.releasedNs();
    return run;
}

// Store folders in a temporary folder, never the real home or /etc.
class Persistence : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.path().empty());
        ASSERT_TRUE(makeFolders(systemDir));
    }
    // The machine-wide file of device A with "k" = 1; its path.
    std::string storeFirstValue(VYXPersistence& store)
    {
        store.SetParams(kAppId, kDevice, "A", true);
        const int32_t first = 1;
        EXPECT_TRUE(store.SetValue("k", &first, VYX_PersistenceType_Int));
        std::string path;
        store.GetPath(path);
        return path;
    }

    TempFolder dir;
    std::string userDir = dir.path() + "/user/";
    std::string systemDir = dir.path() + "/system";
    ScopedEnv home{"HOME", dir.path().c_str()};
    ScopedEnv user{"VYX_USER_STORE", userDir.c_str()};
    ScopedEnv system{"VYX_SYSTEM_STORE", systemDir.c_str()};
};

TEST_F(Persistence, PathFollowsTheStoreFolders)
{
    VYXPersistence store;
    std::string path;
    store.GetPath(path);
    EXPECT_EQ(userDir + "null_device", path);
    store.SetParams(kAppId, kDevice, "00000000", true);
    store.GetPath(path);
    EXPECT_EQ(systemDir + "/" + kAppId, path);
    store.SetParams(kAppId, kDevice, "00000000", false);
    store.GetPath(path);
    EXPECT_EQ(userDir + kAppId, path);
    // Naming a file touches nothing.
    EXPECT_FALSE(pathExists(userDir));
}

TEST_F(Persistence, ReadingAMissingFileCreatesNothing)
{
    ASSERT_TRUE(makeFolders(userDir));
    VYXPersistence store;
    store.SetParams(kAppId, kDevice, "A", false);
    int32_t value = 42;
    EXPECT_FALSE(store.GetValue("Video Format", &value, VYX_PersistenceType_Int));
    EXPECT_EQ(42, value);
    EXPECT_TRUE(folderEntries(userDir).empty());

    const int32_t stored = 7;
    ASSERT_TRUE(store.SetValue("Video Format", &stored, VYX_PersistenceType_Int));
    std::string path;
    store.GetPath(path);
    EXPECT_EQ(2u, sqlQuery(path, "SELECT name FROM sqlite_master WHERE type='table'").size());
    ASSERT_TRUE(store.GetValue("Video Format", &value, VYX_PersistenceType_Int));
    EXPECT_EQ(7, value);
    EXPECT_EQ(std::vector<std::string>{kAppId}, folderEntries(userDir));
}

TEST_F(Persistence, WritingWithoutTheFolderFails)
{
    VYXPersistence store;
    store.SetParams(kAppId, kDevice, "A", false);
    const int32_t v = 1;
    EXPECT_FALSE(store.SetValue("k", &v, VYX_PersistenceType_Int));
    EXPECT_FALSE(pathExists(userDir));
}

// A store handed to or shared with another user (uid 65534 here): what they can change or
// swap is never read or written, and the refusal names what was refused.
struct ForeignStoreCase {
    const char* name;
    // Changes the user store (folder, with its database at db) as the other user could;
    // outside is a root-only folder of the test's.
    std::function<bool(const std::string& folder, const std::string& db, const std::string& outside)> change;
    const char* why;
};

bool lchownTo(const std::string& path) { return lchown(path.c_str(), 65534, 65534) == 0; }

const ForeignStoreCase kForeignStores[] = {
    {"folder_owned_by_another_user",
     [](const std::string& folder, const std::string&, const std::string&) { return lchownTo(folder); },
     "is owned by uid 65534"},
    {"folder_writable_by_others",
     [](const std::string& folder, const std::string&, const std::string&) {
         return chmod(folder.c_str(), 0777) == 0;
     },
     "is writable by group or others"},
    {"folder_sticky_and_writable_by_all",
     [](const std::string& folder, const std::string&, const std::string&) {
         return chmod(folder.c_str(), 01777) == 0;
     },
     "is writable by group or others"},
    {"database_owned_by_another_user",
     [](const std::string&, const std::string& db, const std::string&) { return lchownTo(db); },
     "is owned by uid 65534"},
    {"database_writable_by_others",
     [](const std::string&, const std::string& db, const std::string&) { return chmod(db.c_str(), 0666) == 0; },
     "is writable by group or others"},
    {"database_a_link_to_another_store",
     [](const std::string&, const std::string& db, const std::string& outside) {
         const std::string other = outside + "/theirs";
         return std::rename(db.c_str(), other.c_str()) == 0 && symlink(other.c_str(), db.c_str()) == 0 &&
                lchownTo(db);
     },
     "is a symbolic link"},
    {"database_a_link_to_a_missing_file",
     [](const std::string&, const std::string& db, const std::string& outside) {
         return std::remove(db.c_str()) == 0 && symlink((outside + "/made").c_str(), db.c_str()) == 0 &&
                lchownTo(db);
     },
     "is a symbolic link"},
    {"database_a_fifo",
     [](const std::string&, const std::string& db, const std::string&) {
         return std::remove(db.c_str()) == 0 && mkfifo(db.c_str(), 0644) == 0;
     },
     "is not a regular file"},
};

class ForeignStore : public Persistence, public ::testing::WithParamInterface<ForeignStoreCase> {};

TEST_P(ForeignStore, IsNeitherReadNorWrittenAndTheRefusalNamesIt)
{
    const ForeignStoreCase& c = GetParam();
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    ASSERT_TRUE(makeFolders(userDir));
    TempFolder outside;  // root-only: mkdtemp makes it 0700
    VYXPersistence store;
    store.SetParams(kAppId, kDevice, "A", false);
    const int32_t first = 1;
    ASSERT_TRUE(store.SetValue("k", &first, VYX_PersistenceType_Int));
    std::string db;
    store.GetPath(db);
    const std::string folder = userDir.substr(0, userDir.size() - 1);
    ASSERT_TRUE(c.change(folder, db, outside.path()));

    int32_t got = 42;
    EXPECT_FALSE(store.GetValue("k", &got, VYX_PersistenceType_Int));
    EXPECT_EQ(42, got);
    const int32_t second = 2;
    EXPECT_FALSE(store.SetValue("k", &second, VYX_PersistenceType_Int));
    int32_t code = 0;
    std::string text;
    EXPECT_FALSE(store.FileIsValid(code, text));
    EXPECT_EQ(-2, code);
    EXPECT_NE(std::string::npos, text.find(c.why)) << text;
    // Refused is left alone: not moved aside, and nothing made where a link points.
    EXPECT_FALSE(store.DeletePrefFile(true));
    EXPECT_FALSE(pathExists(outside.path() + "/made"));
    struct stat st;
    EXPECT_EQ(0, lstat(db.c_str(), &st)) << "the database was moved";
}

INSTANTIATE_TEST_SUITE_P(Persistence, ForeignStore, ::testing::ValuesIn(kForeignStores),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Persistence, DeviceNumberInheritsUntilItHasItsOwn)
{
    VYXPersistence a;
    a.SetParams(kAppId, kDevice, "A", true);
    VYXPersistence b;
    b.SetParams(kAppId, kDevice, "B", true);
    VYXPersistence other;
    other.SetParams(kAppId, "Ev IP", "B", true);

    const int32_t fromA = 3, fromB = 4;
    ASSERT_TRUE(a.SetValue("Video Format", &fromA, VYX_PersistenceType_Int));
    int32_t got = 0;
    ASSERT_TRUE(b.GetValue("Video Format", &got, VYX_PersistenceType_Int));
    EXPECT_EQ(3, got);
    got = -1;
    EXPECT_FALSE(other.GetValue("Video Format", &got, VYX_PersistenceType_Int));
    EXPECT_EQ(-1, got);

    ASSERT_TRUE(b.SetValue("Video Format", &fromB, VYX_PersistenceType_Int));
    ASSERT_TRUE(b.GetValue("Video Format", &got, VYX_PersistenceType_Int));
    EXPECT_EQ(4, got);
    ASSERT_TRUE(a.GetValue("Video Format", &got, VYX_PersistenceType_Int));
    EXPECT_EQ(3, got);
}

TEST_F(Persistence, TypesRoundTrip)
{
    VYXPersistence store;
    store.SetParams(kAppId, kDevice, "A", true);
    const bool yes = true;
    const double rate = 59.94;
    const std::string name = "receiver 1";
    const unsigned char bytes[5] = {9, 0, 8, 0, 7};
    ASSERT_TRUE(store.SetValue("b", &yes, VYX_PersistenceType_Bool));
    ASSERT_TRUE(store.SetValue("d", &rate, VYX_PersistenceType_Double));
    ASSERT_TRUE(store.SetValue("s", &name, VYX_PersistenceType_String));
    ASSERT_TRUE(store.SetValue("x", bytes, VYX_PersistenceType_Blob, 5));

    bool b = false;
    double d = 0;
    std::string s;
    unsigned char x[5] = {};
    ASSERT_TRUE(store.GetValue("b", &b, VYX_PersistenceType_Bool));
    ASSERT_TRUE(store.GetValue("d", &d, VYX_PersistenceType_Double));
    ASSERT_TRUE(store.GetValue("s", &s, VYX_PersistenceType_String));
    ASSERT_TRUE(store.GetValue("x", x, VYX_PersistenceType_Blob, 5));
    EXPECT_TRUE(b);
    EXPECT_DOUBLE_EQ(59.94, d);
    EXPECT_EQ(name, s);
    EXPECT_EQ(0, std::memcmp(bytes, x, 5));
    EXPECT_FALSE(store.GetValue("x", x, VYX_PersistenceType_Blob, 4));
}

TEST_F(Persistence, FileIsValidReportsTheEngineCode)
{
    VYXPersistence store;
    store.SetParams(kAppId, kDevice, "A", true);
    int32_t code = 99;
    std::string text = "stale";
    EXPECT_FALSE(store.FileIsValid(code, text));
    EXPECT_EQ(-1, code);
    EXPECT_EQ("db file does not exist", text);

    std::string path;
    store.GetPath(path);
    writeTextFile(path, "Video Format=7\nnot a database at all, just text\n");
    EXPECT_FALSE(store.FileIsValid(code, text));
    EXPECT_EQ(26, code);
    EXPECT_EQ("file is not a database", text);
    EXPECT_EQ("Video Format=7\nnot a database at all, just text\n", readTextFile(path));

    ASSERT_TRUE(store.DeletePrefFile(false));
    const int32_t v = 1;
    ASSERT_TRUE(store.SetValue("k", &v, VYX_PersistenceType_Int));
    EXPECT_TRUE(store.FileIsValid(code, text));
    EXPECT_EQ(0, code);
    EXPECT_EQ("", text);
}

// The dated name for a time, as the backup writes it.
std::string backupSuffix(time_t t)
{
    struct tm local;
    localtime_r(&t, &local);
    char text[64];
    std::strftime(text, sizeof text, "_%Y_%m_%d_%H%M%S", &local);
    return text;
}

TEST_F(Persistence, DeleteWithBackupMovesTheFileToItsDatedName)
{
    VYXPersistence store;
    store.SetParams(kAppId, kDevice, "A", true);
    const int32_t v = 5;
    ASSERT_TRUE(store.SetValue("k", &v, VYX_PersistenceType_Int));
    std::string path;
    store.GetPath(path);
    const std::string content = readTextFile(path);

    const time_t before = std::time(nullptr);
    ASSERT_TRUE(store.DeletePrefFile(true));
    const time_t after = std::time(nullptr);
    EXPECT_FALSE(pathExists(path));

    std::string backup;
    for (time_t t = before; t <= after && backup.empty(); ++t)
        if (pathExists(path + backupSuffix(t)))
            backup = path + backupSuffix(t);
    ASSERT_FALSE(backup.empty()) << "no backup named " << path << backupSuffix(before);
    EXPECT_EQ(content, readTextFile(backup));
    EXPECT_EQ(1u, folderEntries(systemDir).size());

    // Nothing left to delete is still success; the next write starts a fresh file.
    EXPECT_TRUE(store.DeletePrefFile(true));
    int32_t got = 0;
    EXPECT_FALSE(store.GetValue("k", &got, VYX_PersistenceType_Int));
    ASSERT_TRUE(store.SetValue("k", &v, VYX_PersistenceType_Int));
    EXPECT_TRUE(store.DeletePrefFile(false));
    EXPECT_FALSE(pathExists(path));
    EXPECT_EQ(1u, folderEntries(systemDir).size());
}

// Regression: a backup that could not be made fell back to deleting the file, losing every
// setting in it.
TEST_F(Persistence, FailedBackupKeepsTheFile)
{
    VYXPersistence store;
    const std::string path = storeFirstValue(store);
    const std::string content = readTextFile(path);
    // A folder holding a file under every backup name of the next minute: the move fails.
    const time_t now = std::time(nullptr);
    for (time_t t = now; t <= now + 60; ++t) {
        const std::string blocker = path + backupSuffix(t);
        ASSERT_TRUE(makeFolders(blocker));
        writeTextFile(blocker + "/in-the-way", "x");
    }

    EXPECT_FALSE(store.DeletePrefFile(true));
    ASSERT_TRUE(pathExists(path));
    EXPECT_EQ(content, readTextFile(path));
    int32_t got = 0;
    EXPECT_TRUE(store.GetValue("k", &got, VYX_PersistenceType_Int));
    EXPECT_EQ(1, got);
}

TEST_F(Persistence, LockHeldBrieflyByAnotherProcessIsWaitedOut)
{
    for (int run = 0; run < kLockRuns; ++run) {
        SCOPED_TRACE(run);
        TempFolder folder;
        ScopedEnv shared("VYX_SYSTEM_STORE", folder.path().c_str());
        LockedStore locked;
        int32_t got = 0;
        const LoggedRun logged = runWithPersistenceLog([&] {
            VYXPersistence store;
            locked = storeWhileLocked(store, storeFirstValue(store), Hold::UntilTheFirstWarning);
            return store.GetValue("k", &got, VYX_PersistenceType_Int);
        });
        SKIP_OR_CHECK_RUN(logged);
        ASSERT_TRUE(locked.locked);
        if (locked.lockOutlivedTheRetries())
            continue;
        EXPECT_TRUE(locked.stored) << locked.timing();
        ASSERT_TRUE(logged.result);
        EXPECT_EQ(locked.stored ? 2 : 1, got);
        return;
    }
    GTEST_SKIP() << "in " << kLockRuns << " runs the holder never gave the lock up while the store "
                 << "still tried (machine too busy)";
}

TEST_F(Persistence, LockHeldLongByAnotherProcessFailsAndKeepsTheOldValue)
{
    VYXPersistence store;
    const std::string path = storeFirstValue(store);
    const LockedStore locked = storeWhileLocked(store, path, Hold::UntilTheStoreReturns);
    ASSERT_TRUE(locked.locked);
    EXPECT_FALSE(locked.stored);
    // Six attempts 2.5 ms apart, not a busy handler waiting out the lock: it gave up while the
    // lock was still held.
    EXPECT_LT(locked.endNs, locked.releasedNs) << locked.timing();
    int32_t got = 0;
    ASSERT_TRUE(store.GetValue("k", &got, VYX_PersistenceType_Int));
    EXPECT_EQ(1, got);
}

// Threads with objects of their own share one file. Under this much contention a write may
// give up on the busy file (six attempts, no busy handler), but none that reported success is
// lost or lands on another thread's row, and no triple gets a second row.
TEST_F(Persistence, ThreadsShareOneFile)
{
    const int kThreads = 4;
    const int kWrites = 15;
    std::vector<int32_t> lastStored(kThreads, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            VYXPersistence store;
            store.SetParams(kAppId, kDevice, std::to_string(t), true);
            for (int32_t i = 0; i < kWrites; ++i) {
                const int32_t value = t * 1000 + i;
                if (store.SetValue("counter", &value, VYX_PersistenceType_Int))
                    lastStored[size_t(t)] = value;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::string path;
    VYXPersistence any;
    any.SetParams(kAppId, kDevice, "0", true);
    any.GetPath(path);
    const SqlRows rows = sqlQuery(path, "SELECT dev_num, value FROM persistence ORDER BY dev_num");
    size_t writers = 0;
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        if (lastStored[size_t(t)] < 0)
            continue;
        ASSERT_LT(writers, rows.size());
        EXPECT_EQ(std::to_string(t), rows[writers][0]);
        EXPECT_EQ(std::to_string(lastStored[size_t(t)]), rows[writers][1]);
        ++writers;
    }
    EXPECT_GT(writers, 0u);
    EXPECT_EQ(writers, rows.size());
}

std::vector<LoggedMessage> startingWith(const LoggedRun& run, const std::string& prefix)
{
    std::vector<LoggedMessage> found;
    for (const LoggedMessage& m : run.messages)
        if (m.text.compare(0, prefix.size(), prefix) == 0)
            found.push_back(m);
    return found;
}


TEST_F(Persistence, LongLockReportsSixAttemptsThenGivesUp)
{
    const LoggedRun run = runWithPersistenceLog([&] {
        VYXPersistence store;
        const LockedStore locked =
            storeWhileLocked(store, storeFirstValue(store), Hold::UntilTheStoreReturns);
        return locked.locked && !locked.stored;
    });
    SKIP_OR_CHECK_RUN(run);
    EXPECT_TRUE(run.result);
    const std::vector<LoggedMessage> params = startingWith(run, "VYXPersistence::SetParams: ");
    ASSERT_EQ(1u, params.size());
    EXPECT_EQ(6, params[0].severity);
    const std::string text = params[0].text;
    const std::string file = systemDir + "/" + kAppId;
    EXPECT_EQ("VYXPersistence::SetParams: " + file + ": dev='Ovra IP 25G' devNum='A'", text);

    const std::vector<LoggedMessage> attempts =
        startingWith(run, "VYXPersistenceDBImplObject::Execute: ");
    ASSERT_EQ(6u, attempts.size());
    for (size_t i = 0; i < attempts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(i < 5 ? 4 : 3, attempts[i].severity);
        EXPECT_EQ("VYXPersistenceDBImplObject::Execute: sqlite> attempt: " + std::to_string(i + 1)
                      + " of 6, error code: 5 with message: \"database is locked\" when executing "
                        "statement: PRAGMA journal_mode=DELETE;",
                  attempts[i].text);
    }
    const std::vector<LoggedMessage> notOpened =
        startingWith(run, "VYXPersistenceDBImpl::VYXPersistenceDBImpl: ");
    ASSERT_EQ(1u, notOpened.size());
    EXPECT_EQ(3, notOpened[0].severity);
    EXPECT_EQ("VYXPersistenceDBImpl::VYXPersistenceDBImpl: sqlite> could not prepare statements DB "
              "not opened at: " + file,
              notOpened[0].text);
    const std::vector<LoggedMessage> sets = startingWith(run, "VYXPersistence::SetValue: ");
    ASSERT_EQ(2u, sets.size());
    EXPECT_EQ(5, sets[0].severity);
    EXPECT_EQ("VYXPersistence::SetValue: " + file + ": 'Ovra IP 25G' A:  key='k' int val='1'",
              sets[0].text);
    EXPECT_EQ("VYXPersistence::SetValue: " + file + "(5): 'Ovra IP 25G' A:  key='k' int val='2'",
              sets[1].text);
}

TEST_F(Persistence, ShortLockReportsOnlyWarnings)
{
    // A run shows the retries only when the first attempt met the lock and the lock went while
    // attempts were left; a loaded machine can spoil either, and such a run is made again.
    int outlivedRuns = 0;
    for (int run = 0; run < kLockRuns; ++run) {
        SCOPED_TRACE(run);
        TempFolder folder;
        ScopedEnv shared("VYX_SYSTEM_STORE", folder.path().c_str());
        LockedStore locked;
        const LoggedRun logged = runWithPersistenceLog([&] {
            VYXPersistence store;
            locked = storeWhileLocked(store, storeFirstValue(store), Hold::UntilTheFirstWarning);
            return locked.stored;
        });
        SKIP_OR_CHECK_RUN(logged);
        ASSERT_TRUE(locked.locked);
        if (locked.lockOutlivedTheRetries()) {
            ++outlivedRuns;
            continue;
        }
        size_t warnings = 0;
        for (const LoggedMessage& m : logged.messages) {
            EXPECT_NE(3, m.severity) << m.text;
            if (m.severity == 4) {
                EXPECT_NE(std::string::npos, m.text.find(" with message: \"database is locked\""))
                    << m.text;
                ++warnings;
            }
        }
        EXPECT_TRUE(logged.result) << locked.timing();
        EXPECT_LE(warnings, 5u);
        if (warnings > 0)
            return;
        // The store's first attempt came only after the lock had gone: nothing met, again.
    }
    if (outlivedRuns == kLockRuns)
        GTEST_SKIP() << "in every run the lock outlived all attempts (machine too busy)";
    ADD_FAILURE() << "no run reported a retry on the locked file";
}

TEST_F(Persistence, ReadsAndDeletesAreReported)
{
    const LoggedRun run = runWithPersistenceLog([&] {
        VYXPersistence store;
        store.SetParams(kAppId, kDevice, "A", true);
        int32_t missing = 9;
        const bool readMissing = store.GetValue("k", &missing, VYX_PersistenceType_Int);
        const unsigned char bytes[3] = {1, 2, 3};
        unsigned char back[3] = {};
        return !readMissing && store.SetValue("blob", bytes, VYX_PersistenceType_Blob, 3)
               && store.GetValue("blob", back, VYX_PersistenceType_Blob, 3)
               && store.DeletePrefFile(false) && store.DeletePrefFile(true);
    });
    SKIP_OR_CHECK_RUN(run);
    EXPECT_TRUE(run.result);
    // A read of a missing file is not reported at all.
    const std::vector<LoggedMessage> reads = startingWith(run, "VYXPersistence::GetValue: ");
    ASSERT_EQ(1u, reads.size());
    EXPECT_EQ(6, reads[0].severity);
    const std::string tail = ": 'Ovra IP 25G' A:  key='blob' blob val='cannotLogValue'";
    ASSERT_GT(reads[0].text.size(), tail.size());
    EXPECT_EQ(tail, reads[0].text.substr(reads[0].text.size() - tail.size()));

    const std::vector<LoggedMessage> deletes = startingWith(run, "VYXPersistence::DeletePrefFile: ");
    ASSERT_EQ(2u, deletes.size());
    EXPECT_EQ(5, deletes[0].severity);
    EXPECT_EQ(std::string::npos, deletes[0].text.find("not found"));
    EXPECT_EQ(4, deletes[1].severity);
    EXPECT_EQ("VYXPersistence::DeletePrefFile: failed to delete db file, not found",
              deletes[1].text);
}

} // namespace

// Regression: the cards' threads all write the one file, and two of the process's own writes
// meeting there failed one of them after six attempts (activations answered 500).
TEST_F(Persistence, ThreadsOfOneProcessNeverFailEachOther)
{
    const int kThreads = 8;
    const int kWrites = 40;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            VYXPersistence store;
            store.SetParams(kAppId, kDevice, std::to_string(t), true);
            for (int32_t i = 0; i < kWrites; ++i) {
                int32_t got = -1;
                if (!store.SetValue("counter", &i, VYX_PersistenceType_Int)
                    || !store.GetValue("counter", &got, VYX_PersistenceType_Int) || got != i)
                    ++failures[size_t(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(0, failures[size_t(t)]) << "thread " << t;
}

// Regression: the database was made 0644 less the umask, so every local user could read the
// settings and hold a read that failed the program's writes.
TEST_F(Persistence, TheFileIsMadeForItsUserAloneWhateverTheUmask)
{
    for (const mode_t mask : {mode_t(022), mode_t(002), mode_t(0)}) {
        SCOPED_TRACE(mask);
        const mode_t old = umask(mask);
        VYXPersistence store;
        store.SetParams(kAppId, kDevice, "A", true);
        const int32_t v = 1;
        const bool stored = store.SetValue("k", &v, VYX_PersistenceType_Int);
        umask(old);
        ASSERT_TRUE(stored);
        std::string path;
        store.GetPath(path);
        struct stat st;
        ASSERT_EQ(0, stat(path.c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 07777);
        ASSERT_TRUE(store.DeletePrefFile(false));
    }
}

// A file made before by a wider mode, and a journal a crash left: others lose their bits,
// said once; the owner keeps what it had.
TEST_F(Persistence, WiderModesAreNarrowedAndSaid)
{
    VYXPersistence store;
    const std::string path = storeFirstValue(store);
    writeTextFile(path + "-journal", "");
    ASSERT_EQ(0, chmod(path.c_str(), 0644));
    ASSERT_EQ(0, chmod((path + "-journal").c_str(), 0604));
    std::string changed;
    EXPECT_TRUE(store.NarrowModes(changed));
    EXPECT_NE(std::string::npos, changed.find("'" + path + "' from 0644 to 06")) << changed;
    EXPECT_NE(std::string::npos, changed.find("'" + path + "-journal' from 0604 to 0600")) << changed;
    for (const std::string& file : {path, path + "-journal"}) {
        struct stat st;
        ASSERT_EQ(0, stat(file.c_str(), &st));
        EXPECT_EQ(0u, st.st_mode & 0007) << file;
        EXPECT_EQ(0600u, st.st_mode & 0700) << file;
    }
    EXPECT_FALSE(store.NarrowModes(changed));
    EXPECT_EQ("", changed);
    ASSERT_EQ(0, unlink((path + "-journal").c_str()));
}

// A read another process's lock kept from an answer is not a missing value: the caller must
// not take the default for what the store holds.
TEST_F(Persistence, ALockedStoreIsToldApartFromAMissingValue)
{
    VYXPersistence store;
    const std::string path = storeFirstValue(store);
    int32_t got = 0;
    {
        ExclusiveHolder holder(path, 10000);
        ASSERT_TRUE(holder.locked());
        EXPECT_FALSE(store.GetValue("k", &got, VYX_PersistenceType_Int));
        EXPECT_EQ(5, store.ReadFailure() & 0xff);
        holder.release();
        holder.wait();
    }
    EXPECT_FALSE(store.GetValue("missing", &got, VYX_PersistenceType_Int));
    EXPECT_EQ(0, store.ReadFailure());
    EXPECT_TRUE(store.GetValue("k", &got, VYX_PersistenceType_Int));
    EXPECT_EQ(0, store.ReadFailure());
    EXPECT_EQ(1, got);
}
