#ifndef VYXBASE_PERSISTENCE_VYXPERSISTENCEDBIMPL_H
#define VYXBASE_PERSISTENCE_VYXPERSISTENCEDBIMPL_H

#include "vyxbase/persistence/vyxpersistencedbimplobject.h"
#include "vyxbase/persistence/vyxpersistencetype.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VYXPersistenceDBImplStatement;

// Access object for one store operation: a fresh connection, both tables created when
// missing and the eight statements prepared. Made, used once, destroyed, so no connection
// stays open between calls and other threads and processes can share the file.
class VYXPersistenceDBImpl {
public:
    explicit VYXPersistenceDBImpl(const std::string& path);
    // Finalises the statements in reverse order, then closes the connection.
    virtual ~VYXPersistenceDBImpl();

    bool IsUsable() const { return mConnection.IsUsable(); }
    int32_t OpenResult() const { return mConnection.OpenResult(); }

    // Row of (key, device type, device number), else of (key, device type) with any number.
    // False, the value untouched, when nothing matches or a blob is empty or above capacity.
    bool FindValue(const std::string& key, VYXPersistenceType type, void* value,
                   int32_t capacity, const std::string& deviceType,
                   const std::string& deviceNumber);
    // 0 when the last FindValue had an answer (a value or none), else the SQLite code that kept
    // it from one (5 for a database another connection holds locked).
    int32_t FindFailure() const { return mFindFailure; }
    // Inserts, or replaces every row of the triple in place keeping its id. True when stored.
    bool StoreValue(const std::string& key, VYXPersistenceType type, const void* value,
                    int32_t size, const std::string& deviceType, const std::string& deviceNumber);

    // Text form of a value of types 0 to 3 as stored; false for other types.
    static bool EncodeValue(VYXPersistenceType type, const void* value, std::string& text);

private:
    VYXPersistenceDBImpl(const VYXPersistenceDBImpl&) = delete;
    VYXPersistenceDBImpl& operator=(const VYXPersistenceDBImpl&) = delete;

    bool decode(VYXPersistenceDBImplStatement& statement, VYXPersistenceType type, void* value,
                int32_t capacity);

    VYXPersistenceDBImplObject mConnection;
    int32_t mPrepareFailure;  // the first of the eight statements' that failed, else 0
    int32_t mFindFailure;
    std::vector<std::unique_ptr<VYXPersistenceDBImplStatement>> mStatements;
};

#endif
