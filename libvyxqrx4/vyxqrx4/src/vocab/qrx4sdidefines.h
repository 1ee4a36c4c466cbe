#ifndef VYXQRX4_SRC_VOCAB_QRX4SDIDEFINES_H
#define VYXQRX4_SRC_VOCAB_QRX4SDIDEFINES_H

#include <cstdint>
#include <set>

// Values of the SDI connector, relay, serial-port, system-monitor and LTC
// operations of the card's register API.

// Ordered set of SDI input or output indexes (ascending, no duplicates).
typedef std::set<uint16_t> QRX4IndexSet;

enum QRX4RelayPosition : uint32_t {
    QRX4_RELAY_BYPASSED = 0,       // the two connectors are joined around the card
    QRX4_RELAY_THROUGH_DEVICE = 1,
    QRX4_RELAY_INVALID = 2,
};

enum QRX4SerialParity : uint32_t {
    QRX4_SERIAL_PARITY_0 = 0,
    QRX4_SERIAL_PARITY_1 = 1,
    QRX4_SERIAL_PARITY_2 = 2,
    QRX4_SERIAL_PARITY_INVALID = 255,
};

enum QRX4DieTemperatureScale : uint32_t {
    QRX4_DIETEMP_CELSIUS = 0,
    QRX4_DIETEMP_FAHRENHEIT = 1,
    QRX4_DIETEMP_KELVIN = 2,
    QRX4_DIETEMP_RANKINE = 3,
};

// A time code's three register words, in register order.
struct QRX4TimecodeWords {
    uint32_t dbb = 0;
    uint32_t low = 0;   // bits 0-31
    uint32_t high = 0;  // bits 32-63
};

// The words the card's SDI watchdog takes as a kick, one per kick register.
// The register expert's decoder compares against the same pair.
const uint32_t WatchdogKickValue1 = 0x51524B31;  // kRegSDIWatchdogKick1
const uint32_t WatchdogKickValue2 = 0x51524B32;  // kRegSDIWatchdogKick2

#endif
