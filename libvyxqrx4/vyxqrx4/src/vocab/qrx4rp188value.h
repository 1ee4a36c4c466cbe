#ifndef VYXQRX4_SRC_VOCAB_QRX4RP188VALUE_H
#define VYXQRX4_SRC_VOCAB_QRX4RP188VALUE_H

#include <cstdint>

// One time code as the card's RP188 registers carry it, in register order.
struct QRX4RP188Value {
    uint32_t dbb = 0;   // user and status word
    uint32_t low = 0;   // time-code bits 0-31
    uint32_t high = 0;  // time-code bits 32-63
};

#endif
