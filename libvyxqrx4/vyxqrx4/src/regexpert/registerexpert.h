#ifndef VYXQRX4_SRC_REGEXPERT_REGISTEREXPERT_H
#define VYXQRX4_SRC_REGEXPERT_REGISTEREXPERT_H

#include <cstdint>
#include <string>

#include "vyxqrx4/src/devices/qrx4deviceids.h"

// The register expert: names and value decoders of the card's registers. So
// far it holds the decoders that the card's own operations must agree with;
// the registry and its queries join it here.
class RegisterExpert {
public:
    // Turns one register value into text. Stateless and shared: callers keep
    // a pointer and never own it. The base decodes everything to empty text.
    class Decoder {
    public:
        virtual ~Decoder() = default;
        virtual std::string operator()(uint32_t reg, uint32_t value, QRX4DeviceID deviceID) const;
    };

    // The SDI watchdog kick registers 312 and 313: whether the value is the
    // kick word the card writes there.
    class DecodeWatchdogKick : public Decoder {
    public:
        std::string operator()(uint32_t reg, uint32_t value, QRX4DeviceID deviceID) const override;
    };
};

#endif
