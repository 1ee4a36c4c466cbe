/*
 * Prints words through snprintf, so the stream's number base and fill stay unchanged.
 */
#include "vyxqrx4/src/vocab/qrx4printuwords.h"

#include <cstdio>
#include <ostream>

std::ostream& QRX4PrintUWords(std::ostream& stream, const std::vector<uint16_t>& words) {
    stream << words.size() << " UWords: ";
    for (size_t i = 0; i < words.size(); ++i) {
        // A space, four digits and the terminator need 6 bytes.
        char text[8];
        std::snprintf(text, sizeof text, i ? " %04X" : "%04X", unsigned(words[i]));
        stream << text;
    }
    return stream;
}
