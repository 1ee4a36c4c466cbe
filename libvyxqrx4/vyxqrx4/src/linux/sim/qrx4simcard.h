#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMCARD_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMCARD_H

#include <cstdint>
#include <string>
#include <vector>

struct QRX4SimCardState;
struct QRX4SimCardConfig;

// The register model of one simulated card over its shared state. Every call
// expects the card's lock to be held (QRX4SimStore::Lock). Results are Windows
// error codes: 0 carried out, otherwise the reason the driver refused.
class QRX4SimCard {
public:
    explicit QRX4SimCard(QRX4SimCardState* state) : fState(state) {}

    // Powers the card up afresh from its configuration.
    void Reset(const QRX4SimCardConfig& config, uint32_t index);

    // The card's own rules: (reg & mask) >> shift, and side effects (FIFO pop,
    // mailbox lock, PTP latch, readiness, heartbeat). Both go through the
    // register file (qrx4simregisterfile.h): ranges, faults, access log.
    uint32_t Read(uint32_t reg, uint32_t mask, uint32_t shift, uint32_t& outValue);
    // reg = (reg & ~mask) | ((value << shift) & mask), plus side effects.
    uint32_t Write(uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift);

    // Stored values without side effects, for tests and the control tool.
    // A banked register answers for the bank currently selected.
    uint32_t Peek(uint32_t reg) const;
    void Poke(uint32_t reg, uint32_t value);
    uint32_t PeekBanked(uint32_t reg, uint32_t bank) const;
    void PokeBanked(uint32_t reg, uint32_t bank, uint32_t value);

    bool GetVirtualData(uint32_t tag, std::vector<uint8_t>& out) const;
    // False when every slot is taken or the block is too big.
    bool SetVirtualData(uint32_t tag, const uint8_t* bytes, uint32_t size);

    void PushReceiveWord(uint32_t word);
    bool PopTransmitWord(uint32_t& word);

    bool IsPresent(uint64_t processStartMs) const;
    bool IsReady() const;
    uint64_t TaiNs() const;
    uint64_t InterruptCount(uint32_t type) const;

    // Appends one request to the card's log.
    void LogRequest(uint32_t code, const void* in, uint32_t inLength, uint32_t outLength, uint32_t error,
                    const std::vector<uint8_t>& aux);

    static uint64_t NowMs();
    QRX4SimCardState* State() const { return fState; }

private:
    QRX4SimCardState* fState;

    uint32_t ReadCard(uint32_t reg, uint32_t mask, uint32_t shift, uint32_t& outValue);
    uint32_t WriteCard(uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift);

    uint32_t* Slot(uint32_t reg, bool create);
    uint32_t* BankedSlot(uint32_t reg, uint32_t bank, bool create);
    uint32_t* Storage(uint32_t reg, bool create);
    int BankBlockOf(uint32_t reg) const;
    // Whether bank block `block` (a transmit network block) sends in its
    // selected bank.
    bool IsTransmitSending(uint32_t block) const;
    bool IsFailing(const uint32_t* regs, uint32_t count, uint32_t reg) const;
};

#endif
