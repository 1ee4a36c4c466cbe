/*
 * Keeps typed settings in the one file that SetParams selects. Calls that reach the store follow
 * one path: take gStoreLock, let storeAllowed check the folder and the file, then act. Reads,
 * writes and validity checks act through a VYXPersistenceDBImpl that lives only for that call,
 * while deletion and mode changes work on the file directly. mRefusal and mReadFailure carry the
 * reason for a failure out to the accessors, so a caller has to read them before its next call
 * overwrites them.
 */
#include "vyxbase/persistence/vyxpersistence.h"

#include "vyxbase/persistence/vyxpersistencedbimpl.h"
#include "vyxbase/system/vyxfileio.h"
#include "vyxbase/system/vyxlock.h"
#include "vyxbase/system/vyxownedfile.h"
#include "vyxbase/system/vyxsysteminfo.h"
#include "vyxbase/vyxlog.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Application id used until SetParams is called with a real one; SetParams logs nothing for it.
const char* const kNullDevice = "null_device";

// Guards gTypeNames; constructed before main like the other process-wide SDK locks.
VYXLock gTypeNamesLock;
// Indexed by the numeric value of VYXPersistenceType, so the order of the names has to follow that
// enum.
std::vector<std::string> gTypeNames;

// Runs in each constructor and assigns the same five names again. The lock matters because the
// assignment rewrites strings that typeName may be copying on another thread.
void rebuildTypeNames()
{
    VYXAutoLock guard(&gTypeNamesLock);
    gTypeNames = {"int", "bool", "double", "string", "blob"};
}

// One store operation at a time in this process, whatever object or thread makes it: the cards'
// threads all write the one file, and two of our own connections meeting there would fail one
// of them after the few retries that are meant for other programs.
VYXLock gStoreLock;

// Returns a copy made while the lock is held, so the caller never refers into the vector. With
// five names, index 4 gives "blob" and index 5 gives "unk".
std::string typeName(VYXPersistenceType type)
{
    VYXAutoLock guard(&gTypeNamesLock);
    if (type < 0 || size_t(type) >= gTypeNames.size())
        return "unk";
    return gTypeNames[size_t(type)];
}

// Moves the file to its dated backup name; false when there is nothing to move or it failed.
bool backup_pref_file(const std::string& path, std::string& backupName)
{
    if (!VYXFileIO::FileExists(path))
        return false;
    const time_t now = std::time(nullptr);
    if (now == time_t(-1))
        return false;
    struct tm local;
    if (!localtime_r(&now, &local))
        return false;
    // The suffix takes 18 characters for a four-digit year, well inside 64; strftime returns 0 if
    // it did not fit.
    char suffix[64];
    if (std::strftime(suffix, sizeof suffix, "_%Y_%m_%d_%H%M%S", &local) == 0)
        return false;
    // Filled before the rename so that both log messages can name it. Its being set does not mean
    // a backup exists; only the return value says so.
    backupName = path + suffix;
    // The database moves; no copy stays at the path.
    const bool moved = std::rename(path.c_str(), backupName.c_str()) == 0;
    if (moved)
        VYX_LOG(Persistence, Notice,
                "backup_pref_file: db file backed up, from '" + path + "' to '" + backupName + "'");
    else
        VYX_LOG(Persistence, Warning,
                "backup_pref_file: db file backup failed, from '" + path + "' to '" + backupName + "'");
    return moved;
}

} // namespace

VYXPersistence::VYXPersistence()
    : mShared(false),
      mReadFailure(0),
      mSystemInfo(new VYXSystemInfo(VYX_SystemInfoMemoryUnit_Megabytes, VYX_SystemInfoSection_Path))
{
    // mSystemInfo has to exist by now, because SetParams asks it for the store folder.
    rebuildTypeNames();
    SetParams(kNullDevice, std::string(), std::string(), false);
}

VYXPersistence::~VYXPersistence()
{
    delete mSystemInfo;
}

// Takes no lock although it rewrites the strings the other calls read, so an object must not be
// switched to another file while another thread is using it.
void VYXPersistence::SetParams(const std::string& appId, const std::string& deviceType,
                               const std::string& deviceNumber, bool shared)
{
    mAppId = appId;
    mDeviceType = deviceType;
    mDeviceNumber = deviceNumber;
    mShared = shared;

    std::string folder; // an absent tag leaves the application id alone as the path
    (void)mSystemInfo->GetValue(shared ? VYX_SystemInfoTag_Path_SystemPersistenceStore
                                       : VYX_SystemInfoTag_Path_UserPersistenceStore,
                                folder);
    // Plain concatenation: the folder has to bring its own trailing "/". Folder "/a/" with id
    // "com.x" gives "/a/com.x", which Split then divides again for the checks made relative to the
    // folder.
    mPath = folder + appId;
    VYXOwnedFile::Split(mPath, mFolder, mName);
    mRefusal.clear();

    if (appId != kNullDevice)
        VYX_LOG(Persistence, Info,
                "VYXPersistence::SetParams: " + mPath + ": dev='" + deviceType + "' devNum='" + deviceNumber + "'");
}

// Uses the store's own encoding, so the log shows a value as it is written to the table. An int 7
// under key "k" with open result 5 reads: /a/com.x(5): 't' 1:  key='k' int val='7'. Blobs, null
// values and unknown types show "cannotLogValue".
std::string VYXPersistence::describe(int32_t openResult, const std::string& key, const void* value,
                                     VYXPersistenceType type) const
{
    std::string text;
    if (type == VYX_PersistenceType_Blob || !VYXPersistenceDBImpl::EncodeValue(type, value, text))
        text = "cannotLogValue";
    std::string detail = mPath;
    if (openResult != 0)
        detail += "(" + std::to_string(openResult) + ")";
    detail += ": '" + mDeviceType + "' " + mDeviceNumber + ": " + " key='" + key + "' "
              + typeName(type) + " val='" + text + "'";
    return detail;
}

// True means only "not refused": a missing folder or file also returns true, with outExists false,
// so callers that need the file test both. Call it with gStoreLock held, since it rewrites
// mRefusal.
bool VYXPersistence::storeAllowed(bool& outExists, bool create)
{
    outExists = false;
    mRefusal.clear();
    int folderFd = -1;
    std::string why;
    const VYXOwnedFile::Opened folder = VYXOwnedFile::OpenFolder(mFolder, folderFd, why);
    if (folder == VYXOwnedFile::Opened::Missing)
        return true;  // the engine's open fails and says so, as it always did
    if (folder == VYXOwnedFile::Opened::Refused) {
        mRefusal = "store folder '" + mFolder + "' " + why;
    } else {
        // Checked relative to the open folder, so the check and the creation below concern the
        // same directory even if its path is renamed meanwhile.
        VYXOwnedFile::Opened file = VYXOwnedFile::CheckInFolder(folderFd, mName, why);
        if (file == VYXOwnedFile::Opened::Missing && create) {
            // Made here rather than by the engine, which would give it 0644 less the umask.
            int fd = -1;
            // The result replaces Missing, so a file just made counts as existing and a refusal
            // here is reported like one from the check.
            file = VYXOwnedFile::OpenInFolder(folderFd, mName, O_RDWR | O_CREAT, UINT64_MAX, fd, why);
            // Closing a descriptor drops the POSIX locks this process holds on that file, and
            // SQLite relies on them. gStoreLock keeps the other objects of this class from having
            // a connection open at this moment.
            if (fd >= 0)
                close(fd);
        }
        close(folderFd);
        outExists = file == VYXOwnedFile::Opened::Yes;
        if (file == VYXOwnedFile::Opened::Refused)
            mRefusal = "'" + mPath + "' " + why;
    }
    if (mRefusal.empty())
        return true;
    VYX_LOG(Persistence, Warning, "VYXPersistence: refused: " + mRefusal);
    return false;
}

bool VYXPersistence::GetValue(const std::string& key, void* value, VYXPersistenceType type,
                              int32_t blobCapacity)
{
    VYXAutoLock turn(&gStoreLock);
    // Cleared before the checks, so a refused or missing store leaves 0 here; Refusal tells those
    // two apart.
    mReadFailure = 0;
    // Reading must never create the file.
    bool exists = false;
    // The existence test is needed as well, because the connection opens with SQLITE_OPEN_CREATE
    // and would make the file.
    if (!storeAllowed(exists) || !exists)
        return false;
    return access(false, key, value, type, blobCapacity);
}

bool VYXPersistence::SetValue(const std::string& key, const void* value, VYXPersistenceType type,
                              int32_t blobSize)
{
    VYXAutoLock turn(&gStoreLock);
    bool exists = false;
    if (!storeAllowed(exists, true))
        return false;
    // The cast only lets both directions share access; with store true the value is passed on as
    // const and not written.
    return access(true, key, const_cast<void*>(value), type, blobSize);
}

bool VYXPersistence::access(bool store, const std::string& key, void* value,
                            VYXPersistenceType type, int32_t size)
{
    bool done = false;
    int32_t openResult = 0;
    {
        VYXPersistenceDBImpl db(mPath);
        openResult = db.OpenResult();
        if (db.IsUsable())
            done = store ? db.StoreValue(key, type, value, size, mDeviceType, mDeviceNumber)
                         : db.FindValue(key, type, value, size, mDeviceType, mDeviceNumber);
        // Set for reads only, so a later SetValue does not disturb the reason kept from the last
        // GetValue.
        if (!store)
            mReadFailure = db.IsUsable() ? db.FindFailure() : openResult;
    }
    // Reported after the access object is gone, with the buffer as it is now.
    VYX_LOG_AS(VYX_DebugUnit_Persistence, store ? VYX_DebugSeverity_Notice : VYX_DebugSeverity_Info,
               std::string(store ? "VYXPersistence::SetValue: " : "VYXPersistence::GetValue: ")
                   + describe(openResult, key, value, type));
    return done;
}

// Opens the file as a real access would, which also creates the tables if they are missing, so
// this check can write to the file. The codes -1 and -2 cannot collide with SQLite's, which are
// not negative.
bool VYXPersistence::FileIsValid(int32_t& code, std::string& text)
{
    VYXAutoLock turn(&gStoreLock);
    bool exists = false;
    if (!storeAllowed(exists)) {
        code = -2;
        text = mRefusal;
        return false;
    }
    if (!exists) {
        code = -1;
        text = "db file does not exist";
        return false;
    }
    VYXPersistenceDBImpl access(mPath);
    if (!access.IsUsable()) {
        code = access.OpenResult();
        text = sqlite3_errstr(code);
        return false;
    }
    code = 0;
    text.clear();
    return true;
}

void VYXPersistence::GetPath(std::string& path) const
{
    path = mPath;
}

bool VYXPersistence::DeletePrefFile(bool backup, std::string* outBackupPath)
{
    VYXAutoLock turn(&gStoreLock);
    bool exists = false;
    if (!storeAllowed(exists))
        return false;
    // An absent file already meets the goal, so this returns true, with outBackupPath left as it
    // was.
    if (!exists) {
        VYX_LOG(Persistence, Warning, "VYXPersistence::DeletePrefFile: failed to delete db file, not found");
        return true;
    }
    // A failed backup keeps the file: deleting it instead would lose every setting it holds.
    if (backup) {
        std::string backupName;
        if (!backup_pref_file(mPath, backupName)) {
            VYX_LOG(Persistence, Warning,
                    "VYXPersistence::DeletePrefFile: db file '" + mPath + "' kept, its backup failed");
            return false;
        }
        if (outBackupPath)
            *outBackupPath = backupName;
    } else if (std::remove(mPath.c_str()) != 0) {
        VYX_LOG(Persistence, Warning, "VYXPersistence::DeletePrefFile: failed to delete db file '" + mPath + "'");
        return false;
    }
    VYX_LOG(Persistence, Notice, "VYXPersistence::DeletePrefFile: db file '" + mPath + "' deleted");
    return true;
}

bool VYXPersistence::NarrowModes(std::string& outChanged)
{
    VYXAutoLock turn(&gStoreLock);
    outChanged.clear();
    bool exists = false;
    if (!storeAllowed(exists) || !exists)
        return false;
    int folderFd = -1;
    std::string why;
    // storeAllowed closed its own folder descriptor, so the folder is opened and checked again
    // here.
    if (VYXOwnedFile::OpenFolder(mFolder, folderFd, why) != VYXOwnedFile::Opened::Yes)
        return false;
    // The engine gives its journal the database's mode, so an old one narrowed stays narrow.
    for (const char* side : {"", "-journal", "-wal", "-shm"}) {
        const std::string name = mName + side;
        // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps it from hanging
        // on a FIFO. A side file that does not exist fails too and is skipped.
        const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st;
        // Only the owner or root may change a mode, so a file that root owns is passed over when
        // another user runs this.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
            const mode_t keep = VYXOwnedFile::GroupIsPersonal(st.st_gid) ? 0660 : 0600;
            const mode_t now = st.st_mode & 07777;
            // Masking can only take bits away. 0644 with keep 0600 becomes 0600; 0664 with a
            // personal group becomes 0660; 0640 with a personal group stays. Execute, set-id and
            // sticky bits go as well, since keep has none of them.
            const mode_t narrow = now & keep;
            if (narrow != now) {
                char modes[32];
                std::snprintf(modes, sizeof modes, "%04o to %04o", unsigned(now), unsigned(narrow));
                // Works on the descriptor that fstat examined, so the file changed is the file
                // checked, even if the name now leads elsewhere.
                if (fchmod(fd, narrow) == 0)
                    outChanged += std::string(outChanged.empty() ? "" : ", ") + "'" + mPath + side + "' from " + modes;
                else
                    VYX_LOG(Persistence, Warning,
                            "VYXPersistence::NarrowModes: '" + mPath + side + "' not narrowed from " + modes + ": "
                                + std::strerror(errno));
            }
        }
        close(fd);
    }
    close(folderFd);
    return !outChanged.empty();
}
