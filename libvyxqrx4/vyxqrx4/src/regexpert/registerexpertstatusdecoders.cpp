// Decoders of the status, interrupt, video-processing and watchdog registers.
#include "vyxqrx4/src/regexpert/registerexpert.h"

#include <cstdio>

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/registers/qrx4sdidefines.h"

namespace {

const uint32_t kRegSDIWatchdogKick1 = 312;

// Two characters of prefix, eight digits and the terminator fill the 11 bytes exactly; 0x1A
// becomes 0x0000001A.
std::string Hex8(uint32_t value) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

}  // namespace

std::string RegisterExpert::Decoder::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeWatchdogKick::operator()(uint32_t reg, uint32_t value, QRX4DeviceID deviceID) const {
    if (!QRX4DeviceHasSDIBypassRelays(deviceID))
        return "(SDI bypass relays not supported)";
    // A register other than 312 is compared with WatchdogKickValue2, so this decoder suits just
    // the two kick registers. The relay test comes first: without relays the value has no
    // influence on the text.
    const uint32_t expected = reg == kRegSDIWatchdogKick1 ? WatchdogKickValue1 : WatchdogKickValue2;
    if (value == expected)
        return Hex8(value) + " (Normal)";
    return Hex8(value) + " (Not expected, should be " + Hex8(expected) + ")";
}
