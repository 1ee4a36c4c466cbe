#pragma once

#include <cstddef>

#include "httpd/httpdresult.h"

// Abstract byte sink: sockets, FIFOs and the response sinks derive from it.
class HttpdWritable {
public:
    virtual ~HttpdWritable() = default;
    // Writes all `length` bytes or returns the first failure.
    virtual HttpdResult write(size_t length, const void* data) = 0;
};
