#pragma once

#include <cstddef>

#include "httpd/httpdresult.h"

// Abstract reader of a request body.
class HttpdReceiver {
public:
    virtual ~HttpdReceiver() = default;
    // At least one byte, at most *length; *length gets the count.
    virtual HttpdResult read(void* buffer, size_t* length, int timeoutSeconds) = 0;
    virtual HttpdResult readExactly(void* buffer, size_t length, int timeoutSeconds) = 0;
    // True while body bytes remain.
    virtual bool more(int timeoutSeconds) = 0;

    // One line of the body up to LF within one budget, terminated: 9 for an
    // empty line (LF first), 4 when the buffer filled, 3 when the time ran out.
    HttpdResult readLine(char* buffer, size_t size, int timeoutSeconds);
    // Reads until `delimiter` (not stored) or the end of the body into *buffer,
    // growing it (httpdRealloc, 1024 bytes at a time) when it fills. False when
    // it cannot grow.
    bool readUntil(char delimiter, char** buffer, size_t* size, int timeoutSeconds);
};

// A body line of at most 1023 bytes without up to two trailing CR/LF, as a
// new text (httpdFree), or null.
char* httpdReadBodyLine(HttpdReceiver* receiver, int timeoutSeconds);
