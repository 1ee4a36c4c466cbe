#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMBYTES_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMBYTES_H

#include <cstdint>
#include <cstring>

// Little-endian words at byte offsets of a request, read and written without
// alignment assumptions (the records are packed as the driver sees them).
namespace QRX4SimBytes {

inline uint32_t U32(const uint8_t* p, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}
inline uint64_t U64(const uint8_t* p, uint32_t at) {
    uint64_t v;
    std::memcpy(&v, p + at, 8);
    return v;
}
inline void PutU32(uint8_t* p, uint32_t at, uint32_t v) { std::memcpy(p + at, &v, 4); }
inline void PutU64(uint8_t* p, uint32_t at, uint64_t v) { std::memcpy(p + at, &v, 8); }

}  // namespace QRX4SimBytes

#endif
