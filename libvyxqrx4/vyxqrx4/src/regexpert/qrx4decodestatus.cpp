// Decoders of the status, interrupt, video-processing and watchdog registers.
// Those not decoded yet give empty text, as the base decoder does.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/regexpert/qrx4decoderformatters.h"
#include "vyxqrx4/src/registers/qrx4sdidefines.h"

namespace {
const uint32_t kRegSDIWatchdogKick1 = 312;
} // namespace

std::string RegisterExpert::DecodeSysmonVccIntDieTemp::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeWatchdogTimeout::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

// The kick words are the ones the card's own watchdog kick writes.
std::string RegisterExpert::DecodeWatchdogKick::operator()(uint32_t regNum, uint32_t regValue, QRX4DeviceID deviceID) const
{
    if (!QRX4DeviceHasSDIBypassRelays(deviceID))
        return "(SDI bypass relays not supported)";
    const uint32_t expected = regNum == kRegSDIWatchdogKick1 ? WatchdogKickValue1 : WatchdogKickValue2;
    if (regValue == expected)
        return "0x" + HexDigits(regValue, 8) + " (Normal)";
    return "0x" + HexDigits(regValue, 8) + " (Not expected, should be 0x" + HexDigits(expected, 8) + ")";
}

std::string RegisterExpert::DecodeVidControlReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeVidIntControl::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeVidIntControl2::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeStatusReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeStatus2Reg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeVidProcControl::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeSplitControl::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }
