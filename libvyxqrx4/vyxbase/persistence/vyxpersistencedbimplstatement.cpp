/*
 * Runs one SQL statement at a time through the SQLite C API: Prepare compiles it, the Bind calls
 * fill its parameters, Step runs it or fetches the next row, and the Column calls read that row.
 * Reset makes the same statement ready for another run. Everything hangs on mStatement, which
 * Prepare sets and Finalize clears; calls that need it test it first through checkHandle. The
 * connection is only borrowed, so it has to outlive this object's use of it.
 */
#include "vyxbase/persistence/vyxpersistencedbimplstatement.h"

#include "vyxbase/persistence/vyxpersistencedbimplobject.h"
#include "vyxbase/system/vyxtime.h"
#include "vyxbase/vyxlog.h"

#include <sqlite3.h>

#include <cstring>

namespace {

// The statement with its bound values filled in, for failure reports.
std::string expandedSql(sqlite3_stmt* statement, const std::string& fallback)
{
    // The engine allocates this text, so it goes back through sqlite3_free once copied. Null means
    // it could not be built, for example for lack of memory, and the SQL with its placeholders is
    // reported instead.
    char* expanded = sqlite3_expanded_sql(statement);
    if (!expanded)
        return fallback;
    std::string text(expanded);
    sqlite3_free(expanded);
    return text;
}

std::string attemptText(int32_t attempt, int32_t attempts, int rc, const std::string& message)
{
    return "sqlite> attempt: " + std::to_string(attempt) + " of " + std::to_string(attempts)
           + ", error code: " + std::to_string(rc) + " with message: \"" + message + "\"";
}

} // namespace

// Six attempts have five pauses between them, so a call that keeps failing sleeps about 5 * 2500 =
// 12500 us in total on the calling thread. The last result starts as an error until a call records
// its own.
VYXPersistenceDBImplStatement::VYXPersistenceDBImplStatement(VYXPersistenceDBImplObject* connection)
    : mConnection(connection), mStatement(nullptr), mLastResult(SQLITE_ERROR), mAttempts(6),
      mDelayUs(2500)
{
}

VYXPersistenceDBImplStatement::~VYXPersistenceDBImplStatement()
{
    Finalize();
}

// Clearing the pointer makes a second call harmless, which matters because Prepare, the owner and
// the destructor may each get here.
void VYXPersistenceDBImplStatement::Finalize()
{
    if (mStatement) {
        sqlite3_finalize(mStatement);
        mStatement = nullptr;
    }
}

// A failure here leaves mLastResult alone: the caller returns SQLITE_ERROR while LastResult still
// gives the code of an earlier call.
bool VYXPersistenceDBImplStatement::checkHandle(const char* method, const char* what)
{
    if (mStatement)
        return true;
    VYX_LOG(Persistence, Error,
            std::string(method) + ": sqlite> could not " + what + ", statement handle invalid for statement: " + mSql);
    return false;
}

int32_t VYXPersistenceDBImplStatement::Prepare(const std::string& sql)
{
    // Stored before anything can fail, so that later reports name the statement that was asked
    // for. The old handle goes next, so a failed Prepare never leaves the previous statement
    // runnable.
    mSql = sql;
    Finalize();
    sqlite3* db = mConnection ? mConnection->Handle() : nullptr;
    if (!db) {
        VYX_LOG(Persistence, Error,
                "VYXPersistenceDBImplStatement::Prepare: sqlite> DB handle invalid for path: \""
                    + (mConnection ? mConnection->Path() : std::string()) + "\", could not prepare statement: " + sql);
        mLastResult = SQLITE_ERROR;
        return mLastResult;
    }
    int rc = SQLITE_ERROR;
    for (int32_t attempt = 1; attempt <= mAttempts; ++attempt) {
        // Length -1 reads the SQL up to its terminator, and the null tail pointer means that only
        // the first statement in the text is compiled. Text holding no statement gives SQLITE_OK
        // with a null handle, which checkHandle then rejects. The persistent flag tells the engine
        // that the handle will be kept and reused.
        rc = sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &mStatement,
                                nullptr);
        if (rc == SQLITE_OK)
            break;
        mStatement = nullptr;
        const bool last = attempt == mAttempts;
        VYX_LOG_AS(VYX_DebugUnit_Persistence, last ? VYX_DebugSeverity_Error : VYX_DebugSeverity_Warning,
                   "VYXPersistenceDBImplStatement::Prepare: " + attemptText(attempt, mAttempts, rc, sqlite3_errmsg(db))
                       + " when preparing statement: " + sql);
        // No pause after the final attempt, as nothing follows it.
        if (!last)
            VYXTime::SleepMicroseconds(mDelayUs);
    }
    mLastResult = rc;
    return rc;
}

int32_t VYXPersistenceDBImplStatement::Reset()
{
    if (!checkHandle("VYXPersistenceDBImplStatement::Reset", "reset"))
        return SQLITE_ERROR;
    // Bound values survive a reset. The engine returns the error of the preceding run here if that
    // run failed, so a nonzero code need not mean that the reset itself went wrong.
    mLastResult = sqlite3_reset(mStatement);
    return mLastResult;
}

int32_t VYXPersistenceDBImplStatement::BindText(int32_t index, const std::string& text)
{
    if (!checkHandle("VYXPersistenceDBImplStatement::BindText", "bind text"))
        return SQLITE_ERROR;
    // Parameter indexes start at 1. With length -1 the value ends at the first NUL character.
    mLastResult = sqlite3_bind_text(mStatement, index, text.c_str(), -1, SQLITE_STATIC);
    return mLastResult;
}

int32_t VYXPersistenceDBImplStatement::BindBlob(int32_t index, int32_t size, const void* bytes)
{
    if (!checkHandle("VYXPersistenceDBImplStatement::BindBlob", "bind blob"))
        return SQLITE_ERROR;
    if (size < 0) {
        mLastResult = SQLITE_RANGE;
        return mLastResult;
    }
    // A zero-length blob stays a blob, not NULL: bind an empty area rather than no pointer.
    static const char kNothing = 0;
    mLastResult = sqlite3_bind_blob(mStatement, index, bytes ? bytes : &kNothing, size,
                                    SQLITE_TRANSIENT);
    return mLastResult;
}

int32_t VYXPersistenceDBImplStatement::Step()
{
    const char* method = "VYXPersistenceDBImplStatement::Step";
    if (!mConnection) {
        VYX_LOG(Persistence, Error, std::string(method) + ": sqlite> could not step, DB handle invalid");
        return SQLITE_ERROR;
    }
    if (!mConnection->IsUsable())
        VYX_LOG(Persistence, Error,
                std::string(method) + ": sqlite> could not step, DB not opened at: " + mConnection->Path());
    if (!checkHandle(method, "step"))
        return SQLITE_ERROR;

    int rc = SQLITE_ERROR;
    for (int32_t attempt = 1; attempt <= mAttempts; ++attempt) {
        // A row and the end of the rows both finish the loop at once; a retry keeps the handle and
        // its bound values.
        rc = sqlite3_step(mStatement);
        if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
            break;
        const bool last = attempt == mAttempts;
        VYX_LOG_AS(VYX_DebugUnit_Persistence, last ? VYX_DebugSeverity_Error : VYX_DebugSeverity_Warning,
                   std::string(method) + ": " + attemptText(attempt, mAttempts, rc, sqlite3_errstr(rc))
                       + " when stepping statement: " + expandedSql(mStatement, mSql));
        if (!last)
            VYXTime::SleepMicroseconds(mDelayUs);
    }
    mLastResult = rc;
    return rc;
}

std::string VYXPersistenceDBImplStatement::ColumnText(int32_t column)
{
    if (!checkHandle("VYXPersistenceDBImplStatement::ColumnText", "get column text"))
        return std::string();
    // Fetching the text first converts the value to UTF-8 if needed, so the byte count below
    // belongs to this form. Using that count keeps NUL characters inside the value.
    const unsigned char* text = sqlite3_column_text(mStatement, column);
    if (!text)
        return std::string();
    return std::string(reinterpret_cast<const char*>(text),
                       size_t(sqlite3_column_bytes(mStatement, column)));
}

bool VYXPersistenceDBImplStatement::ColumnBlob(int32_t column, void* buffer, int32_t capacity,
                                               int32_t& size)
{
    if (!checkHandle("VYXPersistenceDBImplStatement::ColumnBlob", "get column blob"))
        return false;
    // The pointer first, then the count: the order the engine asks for.
    const void* bytes = sqlite3_column_blob(mStatement, column);
    const int count = sqlite3_column_bytes(mStatement, column);
    // Set before the checks, so a caller whose buffer is too small learns the needed size: 300
    // bytes against a capacity of 256 give false with size 300.
    size = count;
    if (!bytes || count <= 0 || count > capacity || !buffer)
        return false;
    std::memcpy(buffer, bytes, size_t(count));
    return true;
}
