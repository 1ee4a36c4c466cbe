/*
 * Bounds-checks the index, then copies the chosen text, turning a null entry into an empty string.
 */
#include "vyxqrx4/src/vocab/qrx4textpair.h"

std::string QRX4TextPair::Pick(const QRX4TextPair* table, uint32_t count, uint32_t value, bool compact) {
    if (value >= count)
        return std::string();
    const char* text = compact ? table[value].compact : table[value].identifier;
    return text ? std::string(text) : std::string();
}
