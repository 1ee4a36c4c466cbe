#ifndef TESTS_REGEXPERT_DECODERCASE_H
#define TESTS_REGEXPERT_DECODERCASE_H

// One row of a decoder table: the decoder called as the registry calls it,
// with a register, a value and the device whose capabilities it may ask.

#include <string>

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

struct DeviceDecodeCase {
    const char* name;
    const RegisterExpert::Decoder* decoder;
    uint32_t reg;
    uint32_t value;
    QRX4DeviceID device;
    std::string want;
};

inline std::string DecodeOf(const DeviceDecodeCase& c) { return (*c.decoder)(c.reg, c.value, c.device); }

struct DeviceDecodeCaseName {
    template <class Info>
    std::string operator()(const Info& info) const { return info.param.name; }
};

#endif
