#ifndef VYXQRX4_SRC_VOCAB_QRX4TEXTPAIR_H
#define VYXQRX4_SRC_VOCAB_QRX4TEXTPAIR_H

#include <cstdint>
#include <string>

// The two constant texts of one enumerator, for the SDK's converter tables.
struct QRX4TextPair {
    const char* identifier;
    const char* compact;

    // The text of table[value], or empty when value is not below count.
    static std::string Pick(const QRX4TextPair* table, uint32_t count, uint32_t value, bool compact);
};

#endif
