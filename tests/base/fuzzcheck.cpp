/*
 * Turns a failed condition into a readable dump of the input, followed by an abort.
 */
#include "tests/base/fuzzcheck.h"

#include <cstdio>
#include <cstdlib>

void FuzzCheck(bool ok, const char* feed, const char* what, const std::string& input) {
    if (ok)
        return;
    std::string shown;
    // Unsigned, so %02X gets 0xFF and no sign-extended value.
    for (unsigned char c : input) {
        char text[8];
        std::snprintf(text, sizeof text, c == '\n' || (c >= 0x20 && c < 0x7F) ? "%c" : "\\x%02X", c);
        shown += text;
    }
    std::fprintf(stderr, "%s: %s in:\n%s\n", feed, what, shown.c_str());
    std::abort();
}
