#include "instanceguard.h"

#include <QCryptographicHash>

namespace {

const int kSegmentBytes = 8;

// Holds the semaphore for one step.
class SemaphoreHold {
public:
    explicit SemaphoreHold(QSystemSemaphore& s) : mSemaphore(s) { mSemaphore.acquire(); }
    ~SemaphoreHold() { mSemaphore.release(); }
    SemaphoreHold(const SemaphoreHold&) = delete;
    SemaphoreHold& operator=(const SemaphoreHold&) = delete;

private:
    QSystemSemaphore& mSemaphore;
};

}  // namespace

QString InstanceGuard::keyOf(const QString& base, const char* suffix)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(base.toUtf8() + QByteArray(suffix), QCryptographicHash::Sha1).toHex());
}

InstanceGuard::InstanceGuard(const QString& base)
    : baseKey(base),
      memLockKey(keyOf(base, "_memLockKey")),
      sharedMemKey(keyOf(base, "_sharedmemKey")),
      sharedMem(sharedMemKey),
      memLock(memLockKey, 1, QSystemSemaphore::Open)
{
    // Attaching and detaching removes a segment nobody is attached to any more.
    SemaphoreHold hold(memLock);
    QSharedMemory stale(sharedMemKey);
    stale.attach(QSharedMemory::ReadWrite);
}

InstanceGuard::~InstanceGuard()
{
    releaseInstance();
}

bool InstanceGuard::otherInstanceRuns()
{
    if (sharedMem.isAttached())
        return false;
    SemaphoreHold hold(memLock);
    if (!sharedMem.attach(QSharedMemory::ReadWrite))
        return false;
    sharedMem.detach();
    return true;
}

bool InstanceGuard::claimInstance()
{
    if (otherInstanceRuns())
        return false;
    bool made = false;
    {
        SemaphoreHold hold(memLock);
        made = sharedMem.create(kSegmentBytes, QSharedMemory::ReadWrite);
        if (!made)
            mError = sharedMem.errorString();
    }
    if (!made)
        releaseInstance();
    return made;
}

void InstanceGuard::releaseInstance()
{
    SemaphoreHold hold(memLock);
    if (sharedMem.isAttached())
        sharedMem.detach();
}
