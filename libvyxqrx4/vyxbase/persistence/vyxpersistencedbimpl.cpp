/*
 * Stores and finds typed values in two tables, one for values in text form and one for blobs. The
 * constructor opens the connection, creates the tables and prepares the statements in
 * StatementIndex order; FindValue and StoreValue then pick one by index, reset it, bind it and
 * step it. EncodeValue and decode are the two halves of the text form and have to agree. When the
 * file cannot be opened, mStatements stays empty, and both calls test for that before they index
 * it.
 */
#include "vyxbase/persistence/vyxpersistencedbimpl.h"

#include "vyxbase/persistence/vyxpersistencedbimplstatement.h"
#include "vyxbase/vyxlog.h"
#include "vyxbase/vyxstringutils.h"

#include <sqlite3.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

// Nothing makes (name, dev_name, dev_num) unique; StoreValue avoids duplicates by reusing ids. The
// id is SQLite's integer primary key, so a NULL inserted there receives a new number. SQLite does
// not enforce the lengths in CHAR(64) and CHAR(255), so longer text is kept whole.
const char* const kCreateTables[] = {
    "CREATE TABLE IF NOT EXISTS persistence(id INTEGER, name CHAR(255), value CHAR(64), "
    "dev_name CHAR(64), dev_num CHAR(64), PRIMARY KEY(id))",
    "CREATE TABLE IF NOT EXISTS persistenceBlobs(id INTEGER, name CHAR(255), value BLOB, "
    "dev_name CHAR(64), dev_num CHAR(64), PRIMARY KEY(id))",
};

// Positions in kStatements and in mStatements: an entry added or moved here has to be added or
// moved in the SQL list too. kStatementCount stays last, as it sizes the array and tells whether
// the constructor got through the list.
enum StatementIndex {
    kFindValue = 0,
    kFindValueAnyNumber,
    kStoreValue,
    kFindBlob,
    kFindBlobAnyNumber,
    kStoreBlob,
    kListValues,
    kListValuesAnyNumber,
    kStatementCount
};

// The left join yields one row with a NULL id when the triple is new (a fresh row) and the
// existing ids otherwise, so a rewrite keeps its row id.
const char* const kStatements[kStatementCount] = {
    "SELECT value FROM persistence WHERE name=?1 AND dev_name=?2 AND dev_num=?3",
    "SELECT value FROM persistence WHERE name=?1 AND dev_name=?2",
    "INSERT OR REPLACE INTO persistence (id, name, value, dev_name, dev_num) SELECT id, ?1, ?2, "
    "?3, ?4 FROM ( SELECT NULL ) LEFT JOIN ( SELECT * FROM persistence WHERE name=?5 AND "
    "dev_name=?6 AND dev_num=?7)",
    "SELECT value FROM persistenceBlobs WHERE name=?1 AND dev_name=?2 AND dev_num=?3",
    "SELECT value FROM persistenceBlobs WHERE name=?1 AND dev_name=?2",
    "INSERT OR REPLACE INTO persistenceBlobs (id, name, value, dev_name, dev_num) SELECT id, ?1, "
    "?2, ?3, ?4 FROM ( SELECT NULL ) LEFT JOIN ( SELECT * FROM persistenceBlobs WHERE name=?5 "
    "AND dev_name=?6 AND dev_num=?7)",
    "SELECT name, value FROM persistence WHERE name LIKE ?1 AND dev_name=?2 AND dev_num=?3",
    "SELECT name, value FROM persistence WHERE name LIKE ?1 AND dev_name=?2",
};

// Stored doubles use "." whatever the process locale: read them back in the C locale.
double cLocaleAtof(const std::string& text)
{
    // Created once, on first use, and kept for the life of the process. Under a locale with a
    // decimal comma, plain atof would read "2.5" as 2.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // Without the C locale object the conversion falls back to the process locale.
    if (cLocale == locale_t(0))
        return std::atof(text.c_str());
    return strtod_l(text.c_str(), nullptr, cLocale);
}

} // namespace

VYXPersistenceDBImpl::VYXPersistenceDBImpl(const std::string& path) : mConnection(path), mPrepareFailure(0), mFindFailure(0)
{
    if (!mConnection.IsUsable()) {
        VYX_LOG(Persistence, Error,
                "VYXPersistenceDBImpl::VYXPersistenceDBImpl: sqlite> could not prepare statements DB not opened at: "
                    + path);
        return;
    }
    // The tables come first because SQLite resolves table names while preparing: on a new file the
    // statements below would fail to prepare without them.
    for (const char* sql : kCreateTables) {
        VYXPersistenceDBImplStatement create(&mConnection);
        // Failures are reported inside and leave the statements below unprepared.
        (void)create.Prepare(sql);
        (void)create.Step();
    }
    for (const char* sql : kStatements) {
        // Added even when Prepare then fails, so that the later statements keep their index.
        mStatements.emplace_back(new VYXPersistenceDBImplStatement(&mConnection));
        // An unprepared statement refuses every use; why is kept for FindFailure.
        const int32_t rc = mStatements.back()->Prepare(sql);
        // The first failure is kept, so FindValue can report what went wrong first, such as a
        // locked file.
        if (rc != SQLITE_OK && mPrepareFailure == SQLITE_OK)
            mPrepareFailure = rc;
    }
}

VYXPersistenceDBImpl::~VYXPersistenceDBImpl()
{
    // Empties the list while mConnection is still open; sqlite3_close refuses with SQLITE_BUSY as
    // long as a statement is not finalised.
    while (!mStatements.empty())
        mStatements.pop_back();
}

// The pointer has to match the type: int32_t, a one-byte bool, double or std::string. On false,
// text keeps what it held.
bool VYXPersistenceDBImpl::EncodeValue(VYXPersistenceType type, const void* value,
                                       std::string& text)
{
    if (!value)
        return false;
    switch (type) {
    case VYX_PersistenceType_Int:
        text = VYXIntToString(*static_cast<const int32_t*>(value));
        return true;
    case VYX_PersistenceType_Bool:
        // The byte itself: a bool holding 2 is not true.
        text = *static_cast<const unsigned char*>(value) == 1 ? "1" : "0";
        return true;
    case VYX_PersistenceType_Double:
        text = VYXDoubleToString(*static_cast<const double*>(value));
        return true;
    case VYX_PersistenceType_String:
        text = *static_cast<const std::string*>(value);
        return true;
    default:
        return false;
    }
}

// Expects a statement standing on a row, with the value in column 0. The row does not record its
// type, so text is converted to whatever the caller asks for: "12" stored as a string reads as the
// int 12, and "abc" reads as 0, both with success. As a bool only 1 is true, so a stored "2" reads
// as false, the same rule EncodeValue applies.
bool VYXPersistenceDBImpl::decode(VYXPersistenceDBImplStatement& statement,
                                  VYXPersistenceType type, void* value, int32_t capacity)
{
    // Blobs go straight to the caller's buffer, limited by capacity; the size stays in here, as
    // the result only says whether the blob was delivered.
    if (type == VYX_PersistenceType_Blob) {
        int32_t size = 0;
        return statement.ColumnBlob(0, value, capacity, size);
    }
    const std::string text = statement.ColumnText(0);
    switch (type) {
    case VYX_PersistenceType_Int:
        *static_cast<int32_t*>(value) = int32_t(std::atoi(text.c_str()));
        return true;
    case VYX_PersistenceType_Bool:
        *static_cast<bool*>(value) = std::atoi(text.c_str()) == 1;
        return true;
    case VYX_PersistenceType_Double:
        *static_cast<double*>(value) = cLocaleAtof(text);
        return true;
    case VYX_PersistenceType_String:
        *static_cast<std::string*>(value) = text;
        return true;
    default:
        return false;
    }
}

bool VYXPersistenceDBImpl::FindValue(const std::string& key, VYXPersistenceType type, void* value,
                                     int32_t capacity, const std::string& deviceType,
                                     const std::string& deviceNumber)
{
    mFindFailure = 0;
    if (!IsUsable() || mStatements.size() != kStatementCount || mPrepareFailure != SQLITE_OK) {
        // The earliest cause wins: the open result, then the first prepare failure, then
        // SQLITE_ERROR when neither explains the missing statements.
        mFindFailure = !IsUsable() ? OpenResult() : mPrepareFailure != SQLITE_OK ? mPrepareFailure : SQLITE_ERROR;
        return false;
    }
    // A null buffer or an unknown type returns false with FindFailure at 0, just like a value that
    // was not found.
    if (!value || type < VYX_PersistenceType_Int || type > VYX_PersistenceType_Blob)
        return false;
    const bool blob = type == VYX_PersistenceType_Blob;
    VYXPersistenceDBImplStatement& exact = *mStatements[blob ? kFindBlob : kFindValue];
    VYXPersistenceDBImplStatement& anyNumber =
        *mStatements[blob ? kFindBlobAnyNumber : kFindValueAnyNumber];
    // SQLite rejects binding to a statement that has been stepped and not reset, so the resets
    // come before the binds.
    exact.Reset();
    anyNumber.Reset();
    exact.BindText(1, key);
    exact.BindText(2, deviceType);
    exact.BindText(3, deviceNumber);
    anyNumber.BindText(1, key);
    anyNumber.BindText(2, deviceType);

    const int32_t found = exact.Step();
    // An exact row settles the result even if decode fails: a blob above capacity returns false
    // here and does not fall through to another device's blob.
    if (found == SQLITE_ROW)
        return decode(exact, type, value, capacity);
    // Any number of the same device type serves as the default for this one, but only when
    // this one has no row: after a failed (busy) lookup it would hand out another device's value.
    if (found != SQLITE_DONE) {
        mFindFailure = found;
        return false;
    }
    // If number "2" has no row but "1" of the same type has one, this returns the value of "1".
    // The query has no ORDER BY, so with several other numbers callers must not count on which one
    // answers.
    const int32_t foundAny = anyNumber.Step();
    if (foundAny == SQLITE_ROW)
        return decode(anyNumber, type, value, capacity);
    if (foundAny != SQLITE_DONE)
        mFindFailure = foundAny;
    return false;
}

// Blobs and text values live in separate tables, so storing a key as one kind leaves a value of
// the other kind under the same key in place.
bool VYXPersistenceDBImpl::StoreValue(const std::string& key, VYXPersistenceType type,
                                      const void* value, int32_t size,
                                      const std::string& deviceType,
                                      const std::string& deviceNumber)
{
    if (!IsUsable() || mStatements.size() != kStatementCount)
        return false;
    std::string text; // bound without a copy: lives until the step is done
    VYXPersistenceDBImplStatement* store = nullptr;
    if (type == VYX_PersistenceType_Blob) {
        // A null pointer is accepted with size 0, which stores an empty blob; FindValue later
        // reports that as not found.
        if (size < 0 || (size > 0 && !value))
            return false;
        store = mStatements[kStoreBlob].get();
        store->Reset();
        store->BindText(1, key);
        if (store->BindBlob(2, size, value) != SQLITE_OK)
            return false;
    } else {
        // Rejects a null value or unknown type before any statement is touched.
        if (!EncodeValue(type, value, text))
            return false;
        store = mStatements[kStoreValue].get();
        store->Reset();
        store->BindText(1, key);
        store->BindText(2, text);
    }
    // Parameters 1 to 4 are the new row, and 5 to 7 repeat the triple for the lookup in the join.
    // If the triple already has id 9, the select yields 9 and that row is replaced; if it has
    // none, the id is NULL and a row is added.
    store->BindText(3, deviceType);
    store->BindText(4, deviceNumber);
    store->BindText(5, key);
    store->BindText(6, deviceType);
    store->BindText(7, deviceNumber);
    // An insert returns no rows, so SQLITE_DONE is its success. No transaction is open here, so
    // the change is committed within this step.
    return store->Step() == SQLITE_DONE;
}
