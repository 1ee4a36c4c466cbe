#ifndef TESTS_REGEXPERT_DECODERCASE_H
#define TESTS_REGEXPERT_DECODERCASE_H

// One row of a decoder table: the decoder called as the registry calls it,
// with a register, a value and the device whose capabilities it may ask.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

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

// Every row of the table, each failure named by its row.
template <size_t N>
void ExpectDecodes(const DeviceDecodeCase (&cases)[N]) {
    for (const DeviceDecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, DecodeOf(c));
    }
}

// The text with each (from, to) swapped once; a from that is not there leaves
// "<missing: from>" so that the case fails instead of passing on the old text.
inline std::string Replaced(std::string text, std::initializer_list<std::pair<const char*, const char*>> swaps) {
    for (const auto& swap : swaps) {
        const size_t at = text.find(swap.first);
        if (at == std::string::npos)
            return text + "<missing: " + swap.first + ">";
        text.replace(at, std::char_traits<char>::length(swap.first), swap.second);
    }
    return text;
}

#endif
