#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMREGISTERFILE_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMREGISTERFILE_H

#include <cstdint>
#include <vector>

struct QRX4SimCardState;

// What the simulated cards' register file does beyond storing values, kept in
// this process only (tests drive it; the shared state file does not carry it):
// the register ranges each model decodes, the line counter that runs between
// reads, an ordered log of every register access and tagged message, faults
// for chosen registers and messages, and a vertical clock that tests tick by
// hand. Cards are named by their index in the driver's configuration; a new
// configuration starts every card afresh.
class QRX4SimRegisterFile {
public:
    enum Kind : char { kRead = 'R', kWrite = 'W', kMessage = 'M' };

    // One access as the driver carried it out or refused it. For a read the
    // value is what the caller got ((register & mask) >> shift); for a write,
    // the value the caller passed, before the shift. A message has its record
    // type (four characters, first in the top byte) in reg.
    struct Access {
        uint64_t seq;  // 1-based, per card
        Kind kind;
        uint32_t reg;
        uint32_t mask;
        uint32_t shift;
        uint32_t value;
        uint32_t error;  // 0 carried out, else the Windows error code
        bool operator==(const Access& o) const;
    };
    // The last kLogCapacity accesses are kept.
    static const uint32_t kLogCapacity = 8192;

    // A fault: the matching accesses after the first `skip` fail with `error`,
    // `times` of them (0: all). A write fault leaves the register unchanged.
    struct Fault {
        Kind kind;
        uint32_t reg;  // the record type for a message fault
        uint32_t skip;
        uint32_t times;
        uint32_t error;
    };

    // --- For tests ---
    static uint64_t LogCount(uint32_t card);
    // The accesses after sequence number `from`, oldest first.
    static std::vector<Access> LogSince(uint64_t from, uint32_t card);
    static void AddFault(const Fault& fault, uint32_t card);
    static void ClearFaults(uint32_t card);
    // Bits of a register that the card's firmware lacks: they read 0 whatever
    // is written (mask 0 gives them back).
    static void SetMissingBits(uint32_t card, uint32_t reg, uint32_t mask);
    // Manual clock: the card's interrupts come only from Tick, never from the
    // wall clock. Tick raises the type's interrupt count, flips the field-ID
    // bit of a vertical type's channel and signals the type's subscribers
    // before it returns. False when there is no card.
    static bool SetManualClock(uint32_t card, bool manual);
    static bool Tick(uint32_t card, uint32_t type);
    // Whether the card's model decodes the register (unknown models: all).
    static bool IsDecoded(uint32_t deviceId, uint32_t reg);

    // --- Hooks of the card model and the driver (card lock held) ---
    static void ForgetAll();
    // 0, or the error a fault or the register ranges give this access.
    static uint32_t CheckAccess(QRX4SimCardState* state, Kind kind, uint32_t reg);
    static void Record(QRX4SimCardState* state, Kind kind, uint32_t reg, uint32_t mask, uint32_t shift,
                       uint32_t value, uint32_t error);
    static bool IsManualClock(const QRX4SimCardState* state);
    static uint64_t ManualInterruptCount(const QRX4SimCardState* state, uint32_t type);
    // The next line of the running line counter, from its stored value.
    static uint32_t NextLine(uint32_t stored);
};

#endif
