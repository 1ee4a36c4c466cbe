/*
 * Gives a source without direct memory access a null view(), and builds two little-endian integer
 * reads on read(), shifting bytes so that host byte order does not matter.
 */
#include "httpd/httpddatasource.h"

const void* HttpdDataSource::view(uint64_t, size_t)
{
    return nullptr;
}

HttpdResult httpdReadU32(HttpdDataSource* source, uint64_t offset, uint32_t* value)
{
    unsigned char b[4];
    HttpdResult r = source->read(b, sizeof b, offset);
    // On failure *value keeps what it had.
    if (r == kHttpdOk)
        *value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return r;
}

HttpdResult httpdReadU16(HttpdDataSource* source, uint64_t offset, uint16_t* value)
{
    unsigned char b[2];
    HttpdResult r = source->read(b, sizeof b, offset);
    if (r == kHttpdOk)
        *value = static_cast<uint16_t>(b[0] | b[1] << 8);
    return r;
}
