// Decoders of the input-status, VPID, LED, LTC and LUT registers.
// Not decoded yet: each text stays empty, as the base decoder's.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

std::string RegisterExpert::DecodeInputVPID::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeOutputVPID::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeInputStatusReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeLTCStatusControlReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeLUTV1ControlReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeLUTV2ControlReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeLUT::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeIDSwitchStatus::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeLEDControl::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }
