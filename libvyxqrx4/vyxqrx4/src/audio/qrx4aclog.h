#ifndef VYXQRX4_SRC_AUDIO_QRX4ACLOG_H
#define VYXQRX4_SRC_AUDIO_QRX4ACLOG_H

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

// One AutoCirculate log line's text:
// " <card address, at least 8 upper-case hex digits>::<method>: <text>".
inline std::string QRX4ACLogText(const void* card, const char* method, const std::string& text) {
    char address[32];
    std::snprintf(address, sizeof address, " %08" PRIX64 "::", uint64_t(reinterpret_cast<uintptr_t>(card)));
    return std::string(address) + method + ": " + text;
}

#endif
