/*
 * Formats a card's address and a method's name as the common start of a register log line.
 */
#include "vyxqrx4/src/registers/qrx4registerlog.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

std::string QRX4CardLogPrefix(const void* card, const char* method) {
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "0x%016" PRIXPTR "::", reinterpret_cast<uintptr_t>(card));
    return std::string(prefix) + method + ": ";
}
