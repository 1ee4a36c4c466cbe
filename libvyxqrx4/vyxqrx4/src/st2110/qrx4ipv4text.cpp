/*
 * Converts IPv4 addresses between text and 32-bit values. The tolerant parser moves one cursor
 * through the text part by part and then joins the parts, while the strict one takes exactly one
 * spelling per address, so formatting its result gives the same text back. Parsers and formatter
 * work in host order; a network-order value is byte-swapped before it is formatted.
 */
#include "vyxqrx4/src/st2110/qrx4ipv4text.h"

namespace {

const uint32_t kNoAddress = 0xFFFFFFFF;

// One part of the classic form: 0x-hexadecimal, 0-octal or decimal, at most 32 bits.
bool ParsePart(const std::string& text, size_t& at, uint32_t& out) {
    uint32_t base = 10;
    if (at < text.size() && text[at] == '0') {
        base = 8;
        if (at + 1 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
            base = 16;
            at += 2;
        }
    }
    uint64_t value = 0;
    size_t digits = 0;
    for (; at < text.size(); ++at, ++digits) {
        const char c = text[at];
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = uint32_t(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = uint32_t(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = uint32_t(c - 'A' + 10);
        else
            break;
        // Can only happen in octal: "08" fails here instead of ending the part before the 8.
        if (d >= base)
            return false;
        value = value * base + d;
        // Checked after each digit, so the 64-bit product of the next round cannot overflow.
        if (value > 0xFFFFFFFFULL)
            return false;
    }
    // "0x" alone is no number; a lone "0" read as octal is.
    if (digits == 0 && base != 8)
        return false;
    out = uint32_t(value);
    return true;
}

}  // namespace

uint32_t QRX4IPv4TextToHostOrder(const std::string& text) {
    uint32_t parts[4] = {0, 0, 0, 0};
    size_t count = 0, at = 0;
    if (text.empty())
        return kNoAddress;
    for (;;) {
        // The count test comes first and keeps a fifth part from being stored past the array.
        // After a trailing dot, as in "1.2.", ParsePart finds no digits and fails.
        if (count == 4 || !ParsePart(text, at, parts[count]))
            return kNoAddress;
        ++count;
        if (at == text.size())
            break;
        if (text[at] != '.')
            return kNoAddress;
        ++at;
    }
    // The last part fills every byte the earlier parts leave.
    const uint32_t lastLimit[4] = {0xFFFFFFFF, 0xFFFFFF, 0xFFFF, 0xFF};
    uint32_t value = 0;
    for (size_t i = 0; i + 1 < count; ++i) {
        if (parts[i] > 0xFF)
            return kNoAddress;
        value |= parts[i] << (24 - 8 * i);
    }
    // "10.1.258" has three parts, so the last may reach 0xFFFF, and 258 fills two bytes: 10.1.1.2.
    if (parts[count - 1] > lastLimit[count - 1])
        return kNoAddress;
    return value | parts[count - 1];
}

bool QRX4ParseStrictIPv4(const std::string& text, uint32_t& outHostOrder) {
    uint32_t value = 0;
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.')
                return false;
            ++at;
        }
        const size_t start = at;
        uint32_t byte = 0;
        // Stops after three digits; in "1234" the 4 is left over and fails the next check.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 3)
            byte = byte * 10 + uint32_t(text[at++] - '0');
        const size_t digits = at - start;
        if (digits == 0 || byte > 255 || (digits > 1 && text[start] == '0'))
            return false;
        value = (value << 8) | byte;
    }
    if (at != text.size())
        return false;
    // Stored only after the whole text has matched.
    outHostOrder = value;
    return true;
}

std::string QRX4HostOrderToIPv4Text(uint32_t hostOrder) {
    return std::to_string(hostOrder >> 24) + "." + std::to_string((hostOrder >> 16) & 0xFF) + "." +
           std::to_string((hostOrder >> 8) & 0xFF) + "." + std::to_string(hostOrder & 0xFF);
}

std::string QRX4NetworkOrderToIPv4Text(uint32_t networkOrder) {
    return QRX4HostOrderToIPv4Text(QRX4SwapIPv4Order(networkOrder));
}

uint32_t QRX4SwapIPv4Order(uint32_t value) {
    // 0xC0A80001 becomes 0x0100A8C0.
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}
