/*
 * Builds line and delimiter reading on the virtual readExactly(), one byte at a time, so nothing
 * past the terminator is consumed. readLine() fills a fixed buffer under one deadline, while
 * readUntil() grows the caller's buffer and asks more() before each byte. The free function
 * returns a trimmed copy of one readLine() result.
 */
#include "httpd/httpdreceiver.h"

#include <cstring>

#include "httpd/httpdmemory.h"
#include "httpd/httpdtext.h"

HttpdResult HttpdReceiver::readLine(char* buffer, size_t size, int timeoutSeconds)
{
    if (size == 0)
        return kHttpdLimit;
    const int64_t deadline = httpdNowMs() + int64_t(timeoutSeconds) * 1000;
    size_t stored = 0;
    while (stored + 1 < size) {
        int64_t remainingMs = deadline - httpdNowMs();
        if (remainingMs <= 0) {
            buffer[stored] = '\0';
            return kHttpdTimeout;
        }
        char c;
        // Rounded up, so 1 ms left asks for 1 second, not 0; the wait may overrun the deadline by
        // almost a second.
        HttpdResult r = readExactly(&c, 1, static_cast<int>((remainingMs + 999) / 1000));
        if (r != kHttpdOk) {
            buffer[stored] = '\0';
            return r;
        }
        if (c == '\n') {
            if (stored == 0) {
                buffer[0] = '\0';
                return kHttpdEmptyLine;
            }
            buffer[stored++] = c;
            buffer[stored] = '\0';
            return kHttpdOk;
        }
        buffer[stored++] = c;
    }
    buffer[stored] = '\0';
    return kHttpdLimit;
}

bool HttpdReceiver::readUntil(char delimiter, char** buffer, size_t* size, int timeoutSeconds)
{
    size_t stored = 0;
    for (;;) {
        // One byte stays free for the terminator: a 1024-byte buffer grows once 1023 are stored.
        if (!*buffer || stored + 1 >= *size) {
            char* grown = static_cast<char*>(httpdRealloc(*buffer, *size + 1024));
            if (!grown) {
                if (*buffer && *size)
                    (*buffer)[stored < *size ? stored : *size - 1] = '\0';
                return false;
            }
            *buffer = grown;
            *size += 1024;
        }
        if (!more(timeoutSeconds))
            break;
        char c;
        if (readExactly(&c, 1, timeoutSeconds) != kHttpdOk || c == delimiter)
            break;
        (*buffer)[stored++] = c;
    }
    (*buffer)[stored] = '\0';
    return true;
}

char* httpdReadBodyLine(HttpdReceiver* receiver, int timeoutSeconds)
{
    char line[1024];
    HttpdResult r = receiver->readLine(line, sizeof line, timeoutSeconds);
    // After a time-out or an overlong line, the bytes already read are gone from the body.
    if (r != kHttpdOk && r != kHttpdEmptyLine)
        return nullptr;
    size_t n = std::strlen(line);
    for (int i = 0; i < 2 && n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n'); ++i)
        line[--n] = '\0';
    char* copy = static_cast<char*>(httpdAlloc(n + 1));
    if (copy)
        std::memcpy(copy, line, n + 1);
    return copy;
}
