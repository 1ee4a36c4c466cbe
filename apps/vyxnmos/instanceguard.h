#ifndef APPS_VYXNMOS_INSTANCEGUARD_H
#define APPS_VYXNMOS_INSTANCEGUARD_H

#include <QString>

// Only one instance of the program per user settings: the running one holds a write lock on a
// file named by a digest of the base text, in the folder of the user settings. That folder (by
// the rule of every store, VYXOwnedFile) and the file must be this user's alone, so another user
// can neither hold the lock nor put a file of theirs in its place; the lock goes with the process however it ends, and the file stays for
// the next start.
class InstanceGuard {
public:
    explicit InstanceGuard(const QString& baseKey);
    ~InstanceGuard();

    // True while another process holds the lock.
    bool otherInstanceRuns();
    // True when this process now holds the lock; false when another does or the folder or the
    // file is refused (errorString() says why, naming it, its owner and its mode).
    bool claimInstance();
    void releaseInstance();
    QString errorString() const { return mError; }
    QString lockPath() const;

    // Lower-case hex SHA-1 of the UTF-8 bytes of base + suffix.
    static QString keyOf(const QString& base, const char* suffix);

private:
    // The lock file open for writing, or -1: missing (and create false), or refused (mError).
    int openLockFile(bool create);

    QString baseKey;
    QString lockKey;
    QString folder;
    int lockFd = -1;
    QString mError;
};

#endif
