#ifndef TESTS_BASE_STORETESTDB_H
#define TESTS_BASE_STORETESTDB_H

#include <cstdint>
#include <string>
#include <vector>

// Direct SQLite access to a store file, bypassing the code under test.
typedef std::vector<std::vector<std::string>> SqlRows;

// Rows of a query, each column as text ("<null>" for NULL); empty on any failure.
SqlRows sqlQuery(const std::string& path, const std::string& sql);
// Runs statements; false on failure.
bool sqlExec(const std::string& path, const std::string& sql);

// CLOCK_MONOTONIC now, in nanoseconds.
int64_t monotonicNs();

// A second process that takes an exclusive lock on the file. The constructor returns once the
// lock is held; the lock goes on release(), or by itself after maxHoldMs. wait() reaps the
// process and learns when the lock was really given up (a loaded machine can make that later).
class ExclusiveHolder {
public:
    ExclusiveHolder(const std::string& path, int maxHoldMs);
    ~ExclusiveHolder();
    bool locked() const { return mLocked; }
    void release();
    void wait();
    // CLOCK_MONOTONIC nanoseconds at which the lock was given up, after wait(); 0 unknown.
    int64_t releasedNs() const { return mReleasedNs; }

private:
    int mPid;
    int mReleaseFd;
    int mDoneFd;
    bool mLocked;
    int64_t mReleasedNs;
};

#endif
