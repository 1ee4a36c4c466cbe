#pragma once

#include "httpd/httpdwritable.h"

// Discards everything. One stateless instance serves the whole process.
class HttpdNullSink : public HttpdWritable {
public:
    HttpdResult write(size_t, const void*) override { return kHttpdOk; }
    static HttpdNullSink* shared();
};
