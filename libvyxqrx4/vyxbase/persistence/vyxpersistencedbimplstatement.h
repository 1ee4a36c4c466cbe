#ifndef VYXBASE_PERSISTENCE_VYXPERSISTENCEDBIMPLSTATEMENT_H
#define VYXBASE_PERSISTENCE_VYXPERSISTENCEDBIMPLSTATEMENT_H

#include <cstdint>
#include <string>

class VYXPersistenceDBImplObject;
struct sqlite3_stmt;

// One prepared statement on a connection it does not own. Every call returns an SQLite result
// code; 1 (SQLITE_ERROR) and a report when the statement (or, for Prepare, the connection)
// has no handle. Prepare and Step retry 6 times 2500 us apart on any other failure.
class VYXPersistenceDBImplStatement {
public:
    explicit VYXPersistenceDBImplStatement(VYXPersistenceDBImplObject* connection);
    // Finalises the statement.
    virtual ~VYXPersistenceDBImplStatement();

    int32_t Prepare(const std::string& sql);
    int32_t Reset();
    // The text is not copied: it must outlive the run.
    int32_t BindText(int32_t index, const std::string& text);
    // The bytes are copied.
    int32_t BindBlob(int32_t index, int32_t size, const void* bytes);
    // 100 a row, 101 done, or the last error after the retries.
    int32_t Step();
    // A null column, or no statement, gives the empty text.
    std::string ColumnText(int32_t column);
    // Copies the column's bytes when there are 1 to capacity of them; otherwise false and the
    // buffer is untouched.
    bool ColumnBlob(int32_t column, void* buffer, int32_t capacity, int32_t& size);
    // Releases the statement handle; later calls fail.
    void Finalize();

    int32_t LastResult() const { return mLastResult; }

private:
    VYXPersistenceDBImplStatement(const VYXPersistenceDBImplStatement&) = delete;
    VYXPersistenceDBImplStatement& operator=(const VYXPersistenceDBImplStatement&) = delete;

    bool checkHandle(const char* method, const char* what);

    VYXPersistenceDBImplObject* mConnection;
    sqlite3_stmt* mStatement;
    std::string mSql;
    int32_t mLastResult;
    int32_t mAttempts;
    int32_t mDelayUs;
};

#endif
