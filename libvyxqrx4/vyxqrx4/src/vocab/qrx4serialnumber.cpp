/*
 * Converts a serial number between a 64-bit word and text, one byte per character, with a single
 * character test shared by both directions so that they accept the same alphabet.
 */
#include "vyxqrx4/src/vocab/qrx4serialnumber.h"

namespace {

bool IsSerialCharacter(unsigned char c) {
    return c == ' ' || c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string QRX4SerialNumberToString(uint64_t serial) {
    std::string text;
    for (int i = 0; i < 8; ++i) {
        // Shifting by 8 * i brings byte i down, so "AB" is stored as 0x4241 and reads back in that
        // order.
        const unsigned char c = static_cast<unsigned char>(serial >> (8 * i));
        if (c == 0)
            break;  // bytes after the first zero are not looked at
        if (!IsSerialCharacter(c))
            return std::string();
        text.push_back(static_cast<char>(c));
    }
    return text;
}

bool QRX4SerialNumberFromString(const std::string& text, uint64_t& serial) {
    // Cleared before the checks, so a refused text cannot leave the caller's old number in place.
    serial = 0;
    if (text.size() != 8 && text.size() != 9)
        return false;
    const size_t start = text.size() - 8;  // a ninth, leading character is dropped
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[start + i]);
        if (!IsSerialCharacter(c))
            return false;
        value |= uint64_t(c) << (8 * i);
    }
    serial = value;
    return true;
}
