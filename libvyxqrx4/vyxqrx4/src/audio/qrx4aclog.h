#ifndef VYXQRX4_SRC_AUDIO_QRX4ACLOG_H
#define VYXQRX4_SRC_AUDIO_QRX4ACLOG_H

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "vyxbase/vyxdebug.h"

// One AutoCirculate log line:
// " <card address, at least 8 upper-case hex digits>::<method>: <text>",
// under the unit given.
inline void QRX4ACLogTo(uint32_t unit, const void* card, const char* source, const char* method, int severity,
                        int line, const std::string& text) {
    char address[32];
    std::snprintf(address, sizeof address, " %08" PRIX64 "::", uint64_t(reinterpret_cast<uintptr_t>(card)));
    VYXDebug::Report(unit, severity, source, line, std::string(address) + method + ": " + text);
}

// The same under the AutoCirculate unit.
inline void QRX4ACLog(const void* card, const char* source, const char* method, int severity, int line,
                      const std::string& text) {
    QRX4ACLogTo(VYX_DebugUnit_AutoCirculate, card, source, method, severity, line, text);
}

#endif
