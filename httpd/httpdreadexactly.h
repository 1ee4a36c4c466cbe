#pragma once

#include <cstddef>

#include "httpd/httpdresult.h"

// Calls reader->read(buffer, &length, timeoutSeconds) until `count` bytes
// arrived; the first failure is returned, with the bytes before it stored.
// A template because the socket and the chunked body share no base.
template <class Reader>
HttpdResult httpdReadExactly(Reader* reader, void* buffer, size_t count, int timeoutSeconds)
{
    char* p = static_cast<char*>(buffer);
    while (count > 0) {
        size_t length = count;
        HttpdResult r = reader->read(p, &length, timeoutSeconds);
        if (r != kHttpdOk)
            return r;
        p += length;
        count -= length;
    }
    return kHttpdOk;
}
