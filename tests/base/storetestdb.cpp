/*
 * Gives tests their own SQLite connections to a store file, opened and closed within one call, and
 * a forked child that holds an exclusive lock. Two pipes join parent and child: one carries the
 * verdict byte and later the release time back, the other tells the child to let go. The
 * constructor blocks on the verdict, and wait() has to run before releasedNs() can tell a time.
 */
#include "tests/base/storetestdb.h"

#include <sqlite3.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

SqlRows sqlQuery(const std::string& path, const std::string& sql)
{
    SqlRows rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, so it is closed on this path
        // too.
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* text = sqlite3_column_text(st, c);
                // The length comes from SQLite, so text with zero bytes inside is kept whole.
                row.push_back(text ? std::string(reinterpret_cast<const char*>(text),
                                                 size_t(sqlite3_column_bytes(st, c)))
                                   : std::string("<null>"));
            }
            rows.push_back(row);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

bool sqlExec(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK
              && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

ExclusiveHolder::ExclusiveHolder(const std::string& path, int maxHoldMs)
    : mPid(-1), mReleaseFd(-1), mDoneFd(-1), mLocked(false), mReleasedNs(0)
{
    int fds[2];
    int releaseFds[2];
    if (pipe(fds) != 0)
        return;
    if (pipe(releaseFds) != 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    mPid = fork();
    if (mPid == 0) {
        close(fds[0]);
        // If the child kept this write end, the parent's death would not show up in its poll().
        close(releaseFds[1]);
        sqlite3* db = nullptr;
        char verdict = 'n';
        // Without SQLITE_OPEN_CREATE a missing file gives the verdict 'n'.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK)
            verdict = 'y';
        (void)!write(fds[1], &verdict, 1);
        if (verdict == 'y') {
            // release(), the parent's end closing, or the longest hold.
            pollfd wake{releaseFds[0], POLLIN, 0};
            (void)poll(&wake, 1, maxHoldMs);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            // Taken after COMMIT, so the time is not earlier than the unlock.
            const int64_t released = monotonicNs();
            (void)!write(fds[1], &released, sizeof released);
        }
        sqlite3_close(db);
        _exit(0);
    }
    // Once this copy is closed, a child that dies early gives end of file instead of a read that
    // blocks forever.
    close(fds[1]);
    close(releaseFds[0]);
    mReleaseFd = releaseFds[1];
    char verdict = 0;
    if (mPid > 0 && read(fds[0], &verdict, 1) == 1)
        mLocked = verdict == 'y';
    mDoneFd = fds[0];
}

ExclusiveHolder::~ExclusiveHolder()
{
    wait();
}

void ExclusiveHolder::release()
{
    if (mReleaseFd >= 0) {
        const char go = 'g';
        (void)!write(mReleaseFd, &go, 1);
        close(mReleaseFd);
        mReleaseFd = -1;
    }
}

void ExclusiveHolder::wait()
{
    release();
    if (mPid > 0) {
        int status = 0;
        waitpid(mPid, &status, 0);
        mPid = -1;
    }
    if (mDoneFd >= 0) {
        int64_t released = 0;
        // A child that never got the lock wrote no time; the read then finds end of file and the
        // value stays 0.
        if (read(mDoneFd, &released, sizeof released) == ssize_t(sizeof released))
            mReleasedNs = released;
        close(mDoneFd);
        mDoneFd = -1;
    }
}

int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 5 ns give 2000000005.
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}
