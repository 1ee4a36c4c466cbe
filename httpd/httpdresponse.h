#pragma once

#include <cstdint>

#include "httpd/httpdresult.h"

class HttpdRequest;
class HttpdWritable;

// One row of the status table.
struct HttpdStatusEntry {
    uint16_t code;
    uint16_t minimumVersion;  // major * 256 + minor
    const char* reason;
    const char* description;  // written into error pages; may be empty
};

// The row for `code` (500 when unknown); below the row's minimum version the
// row of the code's hundred. Never null.
const HttpdStatusEntry* httpdFindStatus(int code, uint16_t version);
// Absolute locations are kept, others get "http://" + host in front. Answers
// 500 (result 7) when the host is unknown.
HttpdResult httpdRedirect(HttpdRequest* request, int code, const char* location);
HttpdResult httpdRedirectWithQuery(HttpdRequest* request, int code, const char* location);
HttpdResult httpdWriteNoCacheHeaders(HttpdRequest* request, HttpdWritable* sink);
const char* httpdServerName();
// The request's writer, or a sink that drops everything for HTTP/0.9.
HttpdWritable* httpdHeaderWriter(HttpdRequest* request);
HttpdResult httpdWriteCRLF(HttpdWritable* sink);
HttpdResult httpdWriteText(HttpdWritable* sink, const char* text);
