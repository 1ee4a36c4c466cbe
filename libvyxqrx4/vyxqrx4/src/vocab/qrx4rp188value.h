#ifndef VYXQRX4_SRC_VOCAB_QRX4RP188VALUE_H
#define VYXQRX4_SRC_VOCAB_QRX4RP188VALUE_H

#include <cstdint>
#include <iosfwd>

// One time code as the card's RP188 registers carry it, in register order.
// All three words 0xFFFFFFFF is the invalid time code.
struct QRX4RP188Value {
    uint32_t dbb = 0;   // user and status word
    uint32_t low = 0;   // time-code bits 0-31
    uint32_t high = 0;  // time-code bits 32-63

    static QRX4RP188Value Invalid() {
        QRX4RP188Value v;
        v.dbb = v.low = v.high = 0xFFFFFFFF;
        return v;
    }
    bool IsValid() const { return dbb != 0xFFFFFFFF || low != 0xFFFFFFFF || high != 0xFFFFFFFF; }
    bool operator==(const QRX4RP188Value& o) const { return dbb == o.dbb && low == o.low && high == o.high; }
    bool operator!=(const QRX4RP188Value& o) const { return !(*this == o); }

    // "{invalid}", else "{Dx<dbb>|Lx<low>|Hx<high>}" in 8 upper-case hex digits each.
    std::ostream& Print(std::ostream& stream) const;
};

static_assert(sizeof(QRX4RP188Value) == 12, "time-code arrays hold 12-byte entries");

#endif
