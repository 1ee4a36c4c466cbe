#ifndef VYXBASE_PERSISTENCE_VYXPERSISTENCELOG_H
#define VYXBASE_PERSISTENCE_VYXPERSISTENCELOG_H

#include <cstdint>
#include <string>

// The store's reports are built only while the debug log has clients: texts are costly and
// every store call makes several.
bool VYXPersistenceLogOn();

// Reports "method: detail" under the persistence unit.
void VYXPersistenceReport(int32_t severity, const char* file, int32_t line, const char* method,
                          const std::string& detail);

#endif
