/*
 * Matches request paths against handler prefixes, decoding the path as it goes, and returns a
 * pointer into the original, still encoded path.
 */
#include "httpd/httpdhandler.h"

#include <cstring>

#include "httpd/httpdmemory.h"
#include "httpd/httpdtext.h"

HttpdHandler::HttpdHandler() = default;

HttpdHandler::HttpdHandler(const char* prefixText) : prefix(httpdCopy(prefixText ? prefixText : "")) {}

HttpdHandler::~HttpdHandler()
{
    httpdFree(prefix);
}

const char* HttpdHandler::prefixMatch(const char* path, const char* prefixText)
{
    if (!path)
        return nullptr;
    if (!prefixText)
        return path;
    const char* p = path;
    for (const char* q = prefixText; *q; ++q) {
        if (*p == '\0')
            return nullptr;
        unsigned char c;
        // One step may use several path characters: "/%73dp/a" matches "/sdp" and leaves "/a".
        p = httpdDecodeChar(p, &c);
        if (!p || c != static_cast<unsigned char>(*q))
            return nullptr;
    }
    return p;
}

const char* HttpdHandler::pathMatch(const char* path, const char* prefixText)
{
    // Needed because prefixMatch() would leave "x" of "/x", which fails the boundary test below.
    if (prefixText && std::strcmp(prefixText, "/") == 0)
        return path;
    const char* rest = prefixMatch(path, prefixText);
    if (rest && *rest != '\0' && *rest != '/')
        return nullptr;
    return rest;
}
