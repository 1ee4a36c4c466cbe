/*
 * Turns a status code into a status line, redirect answer or header text for one request. Each
 * code is resolved through a constant table, and the row found supplies both the status line and
 * the error page. The redirects build on that lookup, send through the request's server and
 * writer, and free the strings they joined once the answer is written. The small writers at the
 * end keep no state; what they emit depends on the request's version or on the text passed in.
 */
#include "httpd/httpdresponse.h"

#include <cstring>

#include "httpd/httpd.h"
#include "httpd/httpdmemory.h"
#include "httpd/httpdnullsink.h"
#include "httpd/httpdprintf.h"
#include "httpd/httpdrequest.h"
#include "httpd/httpdtext.h"

namespace {

// Rows stand in ascending order of code, the order compareCode expresses, so put a new row in its
// place. The 500 row must stay, because lookup falls back to it, and so must the x00 rows, because
// older clients are given those.
const HttpdStatusEntry kStatusTable[] = {
    {100, 0x101, "Continue", ""},
    {101, 0x101, "Switching Protocols", ""},
    {200, 0x90, "OK", ""},
    {201, 0x100, "Created", ""},
    {202, 0x100, "Accepted", ""},
    {203, 0x101, "Non-Authoritative Information", ""},
    {204, 0x100, "No Content", ""},
    {205, 0x101, "Reset Content", ""},
    {206, 0x101, "Partial Content", ""},
    {207, 0x101, "Multistatus", ""},
    {300, 0x100, "Multiple Choices", ""},
    {301, 0x100, "Moved Permanently", "The document has been moved.\n"},
    {302, 0x100, "Found", "The document has moved.\n"},
    {303, 0x101, "See Other", ""},
    {304, 0x100, "Not Modified", ""},
    {305, 0x101, "Use Proxy", ""},
    {307, 0x101, "Temporary Redirect", ""},
    {400, 0x100, "Bad Request", "The request was invalid.\n"},
    {401, 0x100, "Unauthorized", "Authorization failed.\n"},
    {402, 0x101, "Payment Required", ""},
    {403, 0x100, "Forbidden", "Permission denied for object.\n"},
    {404, 0x90, "Not Found", "The document requested was not found on this server.\n"},
    {405, 0x101, "Method Not Allowed", ""},
    {406, 0x101, "Not Acceptable", ""},
    {407, 0x101, "Proxy Authentication Required", ""},
    {408, 0x101, "Request Time-out", ""},
    {409, 0x101, "Conflict", ""},
    {410, 0x101, "Gone", ""},
    {411, 0x101, "Length Required", ""},
    {412, 0x101, "Precondition Failed", ""},
    {413, 0x101, "Request Entity Too Large", ""},
    {414, 0x101, "Request-URI Too Large", ""},
    {415, 0x101, "Unsupported Media Type", ""},
    {416, 0x101, "Requested range not satisfiable", ""},
    {417, 0x101, "Expectation Failed", ""},
    {423, 0x101, "Locked", "The requested resource is locked. The lock must be released first"},
    {500, 0x90, "Internal Server Error", ""},
    {501, 0x100, "Not Implemented", "The requested method is not implemented by this server.\n"},
    {502, 0x100, "Bad Gateway", ""},
    {503, 0x100, "Service Unavailable", ""},
    {504, 0x101, "Gateway Time-out", ""},
    {505, 0x101, "HTTP Version not supported", ""},
    {507, 0x101, "Insufficient space", ""},
};

// The two sides differ in type: the key is the caller's int, the entry side the 16-bit code field
// that offsetof selects. Reading either with the other's type would compare wrong bytes.
int compareCode(const void* key, const void* entryKey)
{
    int a = *static_cast<const int*>(key);
    int b = *static_cast<const uint16_t*>(entryKey);
    return a < b ? -1 : (a > b ? 1 : 0);
}

const HttpdStatusEntry* lookup(int code)
{
    const void* e = httpdFindEntry(kStatusTable, sizeof kStatusTable / sizeof kStatusTable[0],
                                   sizeof(HttpdStatusEntry), offsetof(HttpdStatusEntry, code), &code,
                                   compareCode);
    // An unknown code such as 418 ends up on the 500 row, which is why callers use the result
    // without a null check.
    if (!e) {
        int fallback = 500;
        e = httpdFindEntry(kStatusTable, sizeof kStatusTable / sizeof kStatusTable[0],
                           sizeof(HttpdStatusEntry), offsetof(HttpdStatusEntry, code), &fallback,
                           compareCode);
    }
    return static_cast<const HttpdStatusEntry*>(e);
}

} // namespace

const HttpdStatusEntry* httpdFindStatus(int code, uint16_t version)
{
    const HttpdStatusEntry* e = lookup(code);
    // A 307 asked for by an HTTP/1.0 client (0x100 < 0x101) becomes 307 / 100 * 100 = 300. The
    // division uses the row's code, not the argument, so an unknown code stays at 500. The second
    // row's own minimum version is not checked.
    if (version < e->minimumVersion)
        e = lookup(e->code / 100 * 100);
    return e;
}

HttpdResult httpdRedirect(HttpdRequest* request, int code, const char* location)
{
    char* absolute = nullptr;
    if (!httpdSchemeRest(location)) {
        const char* host = request->host();
        absolute = host ? httpdConcat("http://", host, location, nullptr) : nullptr;
        // An unknown host and a failed allocation both end here, with the 500 already sent; the
        // caller must not answer again.
        if (!absolute) {
            request->server->sendStatus(request, 500);
            return kHttpdNoMemory;
        }
        location = absolute;
    }
    request->setClose();
    const HttpdStatusEntry* entry = httpdFindStatus(code, request->version);
    HttpdResult r = request->server->writeStatusLine(request, entry);
    // Each step runs only while r is still kHttpdOk, so the first failure skips the rest but still
    // reaches the free below. A request without a version gets no header lines.
    if (r == kHttpdOk && request->hasVersion())
        r = httpdPrintf(&request->writer, "Location: %s\r\n", location);
    // This tests the code asked for, while the status line and page use the row, which may carry
    // another code.
    if (r == kHttpdOk && request->bodyAllowed(code))
        r = request->server->writeErrorPage(request, entry, location);
    else if (r == kHttpdOk && request->hasVersion())
        r = httpdWriteCRLF(&request->writer);  // no page: end the header block, or the answer never ends
    httpdFree(absolute);
    return r;
}

HttpdResult httpdRedirectWithQuery(HttpdRequest* request, int code, const char* location)
{
    if (!request->query)
        return httpdRedirect(request, code, location);
    char* withQuery = httpdConcat(location, "?", request->query, nullptr);
    if (!withQuery) {
        request->server->sendStatus(request, 500);
        return kHttpdNoMemory;
    }
    // The joined string, such as "/a?x=1", must outlive this call, which reads it for the header
    // and the page.
    HttpdResult r = httpdRedirect(request, code, withQuery);
    httpdFree(withQuery);
    return r;
}

HttpdResult httpdWriteNoCacheHeaders(HttpdRequest* request, HttpdWritable* sink)
{
    if (!request->hasVersion())
        return kHttpdOk;
    // Only the header lines are written; the blank line that ends the block is left to the caller.
    return httpdPrintf(sink, "Expires: %s\r\n%s\r\n", "Thu, 01 Jan 1970 01:00:00 GMT",
                       request->version == 0x101 ? "Cache-control: no-store" : "Pragma: no-cache");
}

const char* httpdServerName()
{
    return "Kestrin/2.71 (Win32; E21)";
}

HttpdWritable* httpdHeaderWriter(HttpdRequest* request)
{
    // The writer is part of the request, so the pointer must not be used after the request is
    // gone.
    if (request->hasVersion())
        return &request->writer;
    return HttpdNullSink::shared();
}

HttpdResult httpdWriteCRLF(HttpdWritable* sink)
{
    return sink->write(2, "\r\n");
}

HttpdResult httpdWriteText(HttpdWritable* sink, const char* text)
{
    // Null and empty text count as success without touching the sink, so a table row's empty
    // description can be passed as it is.
    if (!text || !*text)
        return kHttpdOk;
    return sink->write(std::strlen(text), text);
}
