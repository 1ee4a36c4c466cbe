// Decoders of the channel, conversion and DMA registers.
// Not decoded yet: each text stays empty, as the base decoder's.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

std::string RegisterExpert::DecodeChannelControlReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeChannelControlExtReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeConversionCtrl::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeDMAControl::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeDMAIntControl::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeDMAXferRate::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }
