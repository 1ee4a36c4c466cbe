/*
 * Builds expected request bytes by chained appends to one buffer, so the order of the calls is the
 * byte layout, and filters a card's log by sequence number.
 */
#ifndef TESTS_DRIVER_WIREBYTES_H
#define TESTS_DRIVER_WIREBYTES_H

#include <cstdint>
#include <vector>

#include "tests/driver/simfixture.h"

// Expected request bytes written out field by field, little-endian, from the
// request tables: starts with the 24-byte request header.
class Wire {
public:
    Wire(uint32_t number, uint32_t flags) {
        const std::vector<uint8_t> guid = {0xe5, 0x39, 0x4b, 0x84, 0x8e, 0xc9, 0xa1, 0x45,
                                           0x84, 0xde, 0x3b, 0xaf, 0x3f, 0x4f, 0x9f, 0x14};
        fBytes = guid;
        // The 16 bytes above plus these two words make the 24.
        u32(number).u32(flags);
    }
    Wire& u8(uint8_t v) {
        fBytes.push_back(v);
        return *this;
    }
    Wire& u32(uint32_t v) {
        // Shifting gives the same order on any host: 0x80012 is appended as 12 00 08 00.
        for (int i = 0; i < 4; ++i)
            fBytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Wire& u64(uint64_t v) {
        for (int i = 0; i < 8; ++i)
            fBytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Wire& zeros(size_t n) {
        fBytes.insert(fBytes.end(), n, 0);
        return *this;
    }
    Wire& raw(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        // Copied in memory order with no byte swapping; p must not point into fBytes, which may
        // reallocate here.
        fBytes.insert(fBytes.end(), b, b + n);
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return fBytes; }
    size_t size() const { return fBytes.size(); }

private:
    std::vector<uint8_t> fBytes;
};

// The requests the card logged after mark.
inline std::vector<QRX4SimLogEntry> LoggedSince(uint64_t mark, uint32_t card = 0) {
    std::vector<QRX4SimLogEntry> out;
    // Strictly greater: with mark 7, entry 7 is left out and 8 is kept.
    for (const QRX4SimLogEntry& e : SimLog(card))
        if (e.seq > mark)
            out.push_back(e);
    return out;
}

#endif
