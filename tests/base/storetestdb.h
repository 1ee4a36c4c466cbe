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

// A second process that takes an exclusive lock on the file and keeps it holdUs microseconds.
// Returns once the lock is held; wait() reaps the process.
class ExclusiveHolder {
public:
    ExclusiveHolder(const std::string& path, int holdUs);
    ~ExclusiveHolder();
    bool locked() const { return mLocked; }
    void wait();

private:
    int mPid;
    bool mLocked;
};

#endif
