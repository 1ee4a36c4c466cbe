#ifndef TESTS_DRIVER_RECORDBYTES_H
#define TESTS_DRIVER_RECORDBYTES_H

#include <cstdint>
#include <cstring>
#include <vector>

// Reads little-endian fields out of a record's bytes at the offsets written in
// the tests, so a layout fault shows up as a wrong value at a fixed offset.
inline uint32_t At32(const void* record, size_t offset) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, 4);
    return v;
}
inline uint64_t At64(const void* record, size_t offset) {
    uint64_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, 8);
    return v;
}
inline std::vector<uint8_t> BytesOf(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
}

#endif
