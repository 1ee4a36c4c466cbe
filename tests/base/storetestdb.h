#ifndef TESTS_BASE_STORETESTDB_H
#define TESTS_BASE_STORETESTDB_H

#include <string>
#include <vector>

// Direct SQLite access to a store file, bypassing the code under test.
typedef std::vector<std::vector<std::string>> SqlRows;

// Rows of a query, each column as text ("<null>" for NULL); empty on any failure.
SqlRows sqlQuery(const std::string& path, const std::string& sql);
// Runs statements; false on failure.
bool sqlExec(const std::string& path, const std::string& sql);

// A second process that takes an exclusive lock on the file and, from start() on, keeps it
// holdUs microseconds. The constructor returns once the lock is held; wait() reaps the process.
class ExclusiveHolder {
public:
    ExclusiveHolder(const std::string& path, int holdUs);
    ~ExclusiveHolder();
    bool locked() const { return mLocked; }
    // Starts the hold time; call right before the access that should meet the lock.
    void start();
    void wait();

private:
    int mPid;
    int mStartFd;
    bool mLocked;
};

#endif
