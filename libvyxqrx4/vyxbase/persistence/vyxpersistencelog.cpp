/*
 * Gates the store's reports on the debug log's client count and forwards them to it.
 */
#include "vyxbase/persistence/vyxpersistencelog.h"

#include "vyxbase/vyxdebug.h"

bool VYXPersistenceLogOn()
{
    // A failed count query reads as no clients, so reports stay off.
    int32_t clients = 0;
    return VYXDebug::GetClientReferenceCount(clients) == VYX_STATUS_SUCCESS && clients > 0;
}

void VYXPersistenceReport(int32_t severity, const char* file, int32_t line, const char* method,
                          const std::string& detail)
{
    VYXDebug::Report(VYX_DebugUnit_Persistence, severity, file, line,
                     std::string(method) + ": " + detail);
}
