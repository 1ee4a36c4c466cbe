// Decoders of the frame-store, PCM, fan, relay and RP188 registers.
// Not decoded yet: each text stays empty, as the base decoder's.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

std::string RegisterExpert::DecodeQRX6FSReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodePCMControlReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodePWMFanControl::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodePWMFanMonitor::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeRelayCtrlStat::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeRP188InOutDBB::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }
