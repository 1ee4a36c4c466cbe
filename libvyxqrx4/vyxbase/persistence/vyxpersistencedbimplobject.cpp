#include "vyxbase/persistence/vyxpersistencedbimplobject.h"

#include "vyxbase/system/vyxtime.h"
#include "vyxbase/vyxlog.h"

#include <sqlite3.h>

namespace {

// Six attempts have five pauses between them, so a locked file costs about 12.5 ms of sleep before
// Execute gives up.
const int32_t kAttempts = 6;
const int32_t kDelayUs = 2500;

// "when opening DB at" / "when closing DB at" failures of the connection itself.
std::string connectionFailure(int rc, sqlite3* db, const char* when, const std::string& path)
{
    // The handle is null only when SQLite could not allocate one, hence the out-of-memory text.
    // Call this before closing, as the message is read from the handle.
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(SQLITE_NOMEM);
    return "sqlite> error code: " + std::to_string(rc) + " with message: \"" + message + "\" when " + when
           + " DB at: " + path;
}

} // namespace

VYXPersistenceDBImplObject::VYXPersistenceDBImplObject(const std::string& path)
    : mDb(nullptr), mPath(path), mOpenResult(SQLITE_CANTOPEN)
{
    // A link at the name is never followed: it could make a file wherever it points.
    const int rc = sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                                   nullptr);
    if (rc != SQLITE_OK) {
        VYX_LOG(Persistence, Error,
                "VYXPersistenceDBImplObject::VYXPersistenceDBImplObject: "
                    + connectionFailure(rc, mDb, "opening", path));
        // SQLite usually returns a handle even when opening fails, and it has to be closed;
        // closing null does nothing.
        sqlite3_close(mDb);
        mDb = nullptr;
        mOpenResult = rc;
        return;
    }
    mOpenResult = 0;
    // SQLite reads the file lazily, so a file that is no database or is still locked shows up here
    // rather than at the open.
    mOpenResult = Execute("PRAGMA journal_mode=DELETE;", kAttempts, kDelayUs);
}

VYXPersistenceDBImplObject::~VYXPersistenceDBImplObject()
{
    if (!mDb)
        return;
    const int rc = sqlite3_close(mDb);
    if (rc != SQLITE_OK) {
        VYX_LOG(Persistence, Error,
                "VYXPersistenceDBImplObject::~VYXPersistenceDBImplObject: "
                    + connectionFailure(rc, mDb, "closing", mPath));
        // A statement left open keeps the connection; let the engine close it with the last one.
        sqlite3_close_v2(mDb);
    }
    mDb = nullptr;
}

int32_t VYXPersistenceDBImplObject::Execute(const std::string& sql, int32_t attempts,
                                            int32_t delayUs)
{
    if (!IsUsable())
        return SQLITE_CANTOPEN;
    // Returned as it is when attempts is below 1. Otherwise any failure is retried, not just a
    // busy one, and the last code is returned.
    int rc = SQLITE_ERROR;
    for (int32_t attempt = 1; attempt <= attempts; ++attempt) {
        rc = sqlite3_exec(mDb, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            break;
        const bool last = attempt == attempts;
        VYX_LOG_AS(VYX_DebugUnit_Persistence, last ? VYX_DebugSeverity_Error : VYX_DebugSeverity_Warning,
                   "VYXPersistenceDBImplObject::Execute: sqlite> attempt: " + std::to_string(attempt) + " of "
                       + std::to_string(attempts) + ", error code: " + std::to_string(rc) + " with message: \""
                       + sqlite3_errstr(rc) + "\" when executing statement: " + sql);
        if (!last)
            VYXTime::SleepMicroseconds(delayUs);
    }
    return rc;
}
