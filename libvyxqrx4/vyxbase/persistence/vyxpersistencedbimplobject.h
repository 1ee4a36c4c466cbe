#ifndef VYXBASE_PERSISTENCE_VYXPERSISTENCEDBIMPLOBJECT_H
#define VYXBASE_PERSISTENCE_VYXPERSISTENCEDBIMPLOBJECT_H

#include <cstdint>
#include <string>

struct sqlite3;

// One SQLite connection to a store file, opened read-write (created when missing) in journal
// mode DELETE, so no write-ahead log lies beside the file. No busy handler: callers retry.
class VYXPersistenceDBImplObject {
public:
    explicit VYXPersistenceDBImplObject(const std::string& path);
    virtual ~VYXPersistenceDBImplObject();

    // Runs a statement without results, up to attempts times delayUs apart; the last SQLite
    // result code, 14 (SQLITE_CANTOPEN) at once when the connection is not usable.
    int32_t Execute(const std::string& sql, int32_t attempts, int32_t delayUs);

    bool IsUsable() const { return mDb != nullptr && mOpenResult == 0; }
    // SQLite result of the open or of the journal-mode statement; 0 when usable.
    int32_t OpenResult() const { return mOpenResult; }
    // Null when opening failed; owned by this object.
    sqlite3* Handle() const { return mDb; }
    const std::string& Path() const { return mPath; }

private:
    VYXPersistenceDBImplObject(const VYXPersistenceDBImplObject&) = delete;
    VYXPersistenceDBImplObject& operator=(const VYXPersistenceDBImplObject&) = delete;

    sqlite3* mDb;
    std::string mPath;
    int32_t mOpenResult;
};

#endif
