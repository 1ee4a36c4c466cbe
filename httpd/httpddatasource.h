#pragma once

#include <cstddef>
#include <cstdint>

#include "httpd/httpdresult.h"

// Abstract random-access byte source.
class HttpdDataSource {
public:
    virtual ~HttpdDataSource() = default;
    virtual HttpdResult read(void* destination, size_t length, uint64_t offset) = 0;
    // Pointer to `length` bytes at `offset`, or null (the base never gives one).
    virtual const void* view(uint64_t offset, size_t length);
    virtual void idle() {}
};

// Little-endian reads through HttpdDataSource::read.
HttpdResult httpdReadU32(HttpdDataSource* source, uint64_t offset, uint32_t* value);
HttpdResult httpdReadU16(HttpdDataSource* source, uint64_t offset, uint16_t* value);
