#ifndef VYXANC_SRC_ANCPARITY_H
#define VYXANC_SRC_ANCPARITY_H

#include <cstdint>

namespace vyxanc {

// The ST 291 10-bit word of a byte: bit 8 makes bits 0-8 even parity, bit 9
// is its inverse. Built at compile time, so no one counts bits per byte.
struct ParityTable {
    uint16_t word[256];
    constexpr ParityTable() : word()
    {
        for (int v = 0; v < 256; ++v) {
            int ones = 0;
            for (int b = 0; b < 8; ++b)
                ones += (v >> b) & 1;
            word[v] = uint16_t(v | ((ones & 1) ? 0x100 : 0x200));
        }
    }
    constexpr uint16_t operator[](uint8_t v) const { return word[v]; }
};

constexpr ParityTable kParityWord;

// A 16-bit sum of parity words as the checksum word: 9 bits, bit 9 = NOT bit 8.
constexpr uint16_t ChecksumWord(uint16_t sum)
{
    return uint16_t((sum & 0x1FF) | ((sum & 0x100) ? 0 : 0x200));
}

}  // namespace vyxanc

#endif
