/*
 * Decides whether this process is the one running instance, by a write lock on a small file.
 * Constructing the guard only works out names; claimInstance() creates what is missing, checks it
 * and takes the lock, and otherInstanceRuns() merely asks whether somebody holds it. Both go
 * through openLockFile(), which checks the folder first and then opens the file relative to that
 * folder's descriptor, so the folder checked is the folder used. The lock lives as long as the
 * descriptor in lockFd stays open.
 */
#include "instanceguard.h"

#include "usersettings.h"
#include "vyxbase/system/vyxownedfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

const mode_t kLockMode = S_IRUSR | S_IWUSR;

// `rule` carries a %1 that receives the effective uid. The mask drops the file type bits and the
// rest prints as four octal digits, so 0100644 shows as 0644.
QString describe(const QString& path, const struct stat& st, const QString& why, const char* rule)
{
    return QStringLiteral("'%1' refused: it %2 (owner uid %3, mode %4); %5")
        .arg(path, why)
        .arg(st.st_uid)
        .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))
        .arg(QString::fromLatin1(rule).arg(::geteuid()));
}

// Makes what is missing of the folder, for this user only.
void makeFolder(const QString& path)
{
    // Expects an absolute path, since it rebuilds it from the root. Results of mkdir are ignored:
    // levels that exist simply fail, and openFolder() judges the outcome.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at;
    for (const QString& part : parts) {
        at += QLatin1Char('/') + part;
        ::mkdir(QFile::encodeName(at).constData(), S_IRWXU);
    }
}

// The lock's folder, open, when this user alone can change what it holds (VYXOwnedFile's rule,
// as for every store of the program). Otherwise -1 and why.
int openFolder(const QString& path, QString& outWhy)
{
    // On success the descriptor belongs to the caller, who must close it.
    int fd = -1;
    std::string why;
    const VYXOwnedFile::Opened opened = VYXOwnedFile::OpenFolder(QFile::encodeName(path).toStdString(), fd, why);
    if (opened == VYXOwnedFile::Opened::Yes)
        return fd;
    outWhy = opened == VYXOwnedFile::Opened::Missing
                 ? QStringLiteral("'%1': %2").arg(path, QString::fromStdString(why))
                 : QStringLiteral("'%1' refused: it %2; only a folder that nobody but this user (uid %3) or root "
                                  "can change holds the lock")
                       .arg(path, QString::fromStdString(why))
                       .arg(::geteuid());
    return -1;
}

// A lock file another user could open could be locked by them, and one they made is theirs.
QString refusalOf(const struct stat& st)
{
    // The first rule broken gives the reason; an empty string means the file is accepted.
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("is not a regular file");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("is not this user's");
    // Any bit beyond owner read and write refuses: 0640 leaves 0040, while 0600 and 0400 leave
    // nothing.
    if ((st.st_mode & 07777 & ~kLockMode) != 0)
        return QStringLiteral("is open to others");
    if (st.st_nlink != 1)
        return QStringLiteral("has another name");
    return QString();
}

// The zeroed start and length mean from the first byte to the end of the file however long it is,
// so an empty file can be locked too. Open-file-description locks also require the zero l_pid.
struct flock wholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

}  // namespace

// The digest turns any base text into 40 hex digits, which are usable as a file name.
QString InstanceGuard::keyOf(const QString& base, const char* suffix)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(base.toUtf8() + QByteArray(suffix), QCryptographicHash::Sha1).toHex());
}

InstanceGuard::InstanceGuard(const QString& base)
    : baseKey(base),
      lockKey(keyOf(base, "_sharedmemKey")),
      folder(QFileInfo(vyxUserSettings()->fileName()).absolutePath())
{
}

InstanceGuard::~InstanceGuard()
{
    releaseInstance();
}

QString InstanceGuard::lockPath() const
{
    return QDir(folder).filePath(lockKey + QStringLiteral(".lock"));
}

// Returns a descriptor that the caller must close. The folder's own descriptor is closed on each
// path once the file has been opened or refused.
int InstanceGuard::openLockFile(bool create)
{
    if (create)
        makeFolder(folder);
    QString why;
    const int dir = openFolder(folder, why);
    if (dir < 0) {
        // Before the first start there is nothing to hold.
        if (create || QFileInfo::exists(folder))
            mError = why;
        return -1;
    }
    const QByteArray name = QFile::encodeName(lockKey + QStringLiteral(".lock"));
    // A write lock needs write access. O_NOFOLLOW refuses a symbolic link, O_NONBLOCK keeps a
    // special file from blocking the open, and O_CLOEXEC keeps the lock from living on in a child
    // program.
    const int fd = ::openat(dir, name.constData(),
                            O_RDWR | (create ? O_CREAT : 0) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                            kLockMode);
    // Saved at once, because the calls that follow may overwrite errno.
    const int openError = errno;
    struct stat st {};
    if (fd < 0) {
        // Looks at the entry itself, without following a link, to explain the failure. A file that
        // does not exist sets no error.
        if (openError != ENOENT && ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            mError = describe(lockPath(), st,
                              S_ISLNK(st.st_mode) ? QStringLiteral("is a symbolic link")
                                                  : QStringLiteral("cannot be opened: %1")
                                                        .arg(QString::fromLocal8Bit(std::strerror(openError))),
                              "only a file of this user's (uid %1) with mode 0600 is used");
        else if (openError != ENOENT)
            mError = QStringLiteral("'%1': %2").arg(lockPath(), QString::fromLocal8Bit(std::strerror(openError)));
        ::close(dir);
        return -1;
    }
    ::close(dir);
    // Examines the opened file, not its name, so the result holds for exactly what will be locked.
    QString refused = ::fstat(fd, &st) != 0 ? QStringLiteral("cannot be examined") : refusalOf(st);
    if (refused.isEmpty())
        return fd;
    mError = describe(lockPath(), st, refused, "only a file of this user's (uid %1) with mode 0600 is used");
    ::close(fd);
    return -1;
}

// Only a snapshot: another instance may start right after it, and claimInstance() has the last
// word. A guard that holds the lock answers false, as its own lock would otherwise show up as a
// conflict on the new descriptor.
bool InstanceGuard::otherInstanceRuns()
{
    if (lockFd >= 0)
        return false;
    const int fd = openLockFile(false);
    if (fd < 0)
        return false;
    struct flock lock = wholeFile(F_WRLCK);
    // F_OFD_GETLK takes nothing; it overwrites l_type with F_UNLCK when a write lock would have
    // succeeded.
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

bool InstanceGuard::claimInstance()
{
    if (lockFd >= 0)
        return true;
    mError.clear();
    const int fd = openLockFile(true);
    if (fd < 0)
        return false;
    // Made by this start: the mode whatever the umask.
    ::fchmod(fd, kLockMode);
    // Held by the open file, so another guard of this process conflicts too; the system drops
    // it with the process.
    struct flock lock = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        // These two codes mean that somebody else holds the lock. mError then stays empty, which
        // tells a running instance from a real failure.
        if (errno != EAGAIN && errno != EACCES)
            mError = QStringLiteral("'%1': %2").arg(lockPath(), QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    lockFd = fd;
    return true;
}

// Closing the descriptor drops the lock. The file is not unlinked, since a newcomer could then
// create and lock a second file while another process holds the old one.
void InstanceGuard::releaseInstance()
{
    if (lockFd < 0)
        return;
    ::close(lockFd);
    lockFd = -1;
}
