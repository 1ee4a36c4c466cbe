#include "vyxqrx4/src/registers/qrx4registerlog.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "vyxbase/vyxdebug.h"

std::string QRX4CardLogPrefix(const void* card, const char* method) {
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "0x%016" PRIXPTR "::", reinterpret_cast<uintptr_t>(card));
    return std::string(prefix) + method + ": ";
}

void QRX4RegisterLog(const void* card, const char* method, int severity, int line, const std::string& text) {
    VYXDebug::Report(VYX_DebugUnit_VideoGeneric, severity, "qrx4register", line, QRX4CardLogPrefix(card, method) + text);
}
