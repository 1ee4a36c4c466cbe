// Decoders of the crosspoint registers.
// Not decoded yet: each text stays empty, as the base decoder's.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

std::string RegisterExpert::DecodeXptGroupReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeXptValidReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }
