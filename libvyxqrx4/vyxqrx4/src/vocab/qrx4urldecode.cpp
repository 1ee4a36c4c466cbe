/*
 * Percent-decodes in one pass with three states: 0 copies or drops plain characters, 1 takes the
 * high digit and 2 the low digit.
 */
#include "vyxqrx4/src/vocab/qrx4urldecode.h"

namespace {

bool HexValue(char c, unsigned& value) {
    if (c >= '0' && c <= '9')
        value = unsigned(c - '0');
    else if (c >= 'A' && c <= 'F')
        value = unsigned(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f')
        value = unsigned(c - 'a' + 10);
    else
        return false;
    return true;
}

bool IsUnreserved(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.'
        || c == '/' || c == '_' || c == '~';
}

}  // namespace

std::string QRX4UrlDecode(const std::string& text) {
    std::string out;
    int state = 0;
    unsigned byte = 0;
    for (char c : text) {
        unsigned nibble = 0;
        switch (state) {
        case 0:
            if (c == '%')
                state = 1;
            else if (IsUnreserved(c))
                out.push_back(c);
            break;
        case 1:
            // Whatever follows '%' is consumed as a digit, even another '%': "%%41" gives byte
            // 0x04 and then a plain '1'.
            byte = HexValue(c, nibble) ? nibble << 4 : 0;
            state = 2;
            break;
        default:
            // A bad low digit leaves the high half standing, so "%4G" yields 0x40.
            if (HexValue(c, nibble))
                byte |= nibble;
            out.push_back(static_cast<char>(byte));
            state = 0;
            break;
        }
    }
    return out;
}
