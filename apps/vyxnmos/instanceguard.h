#ifndef APPS_VYXNMOS_INSTANCEGUARD_H
#define APPS_VYXNMOS_INSTANCEGUARD_H

#include <QSharedMemory>
#include <QString>
#include <QSystemSemaphore>

// Only one instance of the program per host: the running one holds an 8-byte shared-memory
// segment keyed by a digest of the base text, and a system semaphore orders the instances
// that start at the same time. Building the guard clears a segment that a killed instance left.
class InstanceGuard {
public:
    explicit InstanceGuard(const QString& baseKey);
    ~InstanceGuard();

    // True while another process holds the segment.
    bool otherInstanceRuns();
    // True when this process now holds the segment; false when another does or it cannot be
    // made (errorString() says why).
    bool claimInstance();
    void releaseInstance();
    QString errorString() const { return mError; }

    // Lower-case hex SHA-1 of the UTF-8 bytes of base + suffix.
    static QString keyOf(const QString& base, const char* suffix);

private:
    QString baseKey;
    QString memLockKey;
    QString sharedMemKey;
    QSharedMemory sharedMem;
    QSystemSemaphore memLock;
    QString mError;
};

#endif
