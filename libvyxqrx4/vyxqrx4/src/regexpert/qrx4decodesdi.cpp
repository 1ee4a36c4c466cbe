// Decoders of the SDI input, output and error registers.
// Not decoded yet: each text stays empty, as the base decoder's.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

std::string RegisterExpert::DecodeSDITransmitCtrl::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeSDIInputStatusReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeSDIInputStatus2Reg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeSDIOutputControl::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeSDIErrorStatus::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeSDIErrorCount::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }
