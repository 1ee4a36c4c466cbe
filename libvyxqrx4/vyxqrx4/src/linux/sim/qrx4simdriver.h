#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMDRIVER_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMDRIVER_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <thread>

#include "vyxqrx4/src/linux/sim/qrx4simbufferlocks.h"
#include "vyxqrx4/src/linux/sim/qrx4simconfig.h"
#include "vyxqrx4/src/linux/sim/qrx4simstore.h"
#include "vyxqrx4/src/linux/sim/qrx4simtransfers.h"

class QRX4SimCard;

// The simulated kernel driver of this process: it enumerates the configured
// cards, opens them by interface path and carries out buffered control
// requests against their shared state. Requests from several threads run side
// by side; each card's own lock serialises what touches that card.
class QRX4SimDriver {
public:
    // Built on first use from the file named by VYX_QRX4_SIM_CONFIG; without
    // the variable no card is present.
    static QRX4SimDriver& Instance();

    // Replaces the configuration (tests). False with a reason when the file
    // cannot be used; no card is present afterwards.
    bool Configure(const std::string& configPath, std::string& error);
    bool ConfigureText(const std::string& configText, std::string& error);
    void Unconfigure();

    uint32_t ConfiguredCardCount() const;
    // The card at member index i is present once its presentAfterMs passed.
    bool IsPresent(uint32_t index) const;
    // How many times a card was looked up by member index (tests: "was the
    // driver asked at all").
    uint64_t PresenceQueries() const { return fPresenceQueries.load(); }
    std::string InterfacePath(uint32_t index) const;
    std::string InstanceId(uint32_t index) const;
    // Card index of an interface path, -1 when none.
    int FindCard(const std::string& path) const;

    // One buffered control request. Returns 0 when carried out, else the
    // Windows error code; outReturned gets the bytes written to out.
    uint32_t Ioctl(uint32_t card, uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
                   uint32_t& outReturned);

    // How the driver signals an event handle a subscriber passed in. Returns
    // the one it replaces, so a test that listens itself can put it back.
    std::function<void(uint64_t)> SetEventSignal(std::function<void(uint64_t)> signal);

    // Signals every subscriber of the card's interrupt type now (the manual
    // vertical clock of the register file).
    void SignalInterrupt(uint32_t card, uint32_t type);

    // Runs fn on card i with its lock held; false when there is no card i.
    bool WithCard(uint32_t index, const std::function<void(QRX4SimCard&)>& fn);
    QRX4SimStore& Store() { return fStore; }
    // DMA, locks, mappings and peer-to-peer requests, and the frame memory they reach.
    QRX4SimTransfers& Transfers() { return fTransfers; }
    // "bflk" records: locked host buffers and the DMA stream switch.
    QRX4SimBufferLocks& BufferLocks() { return fBufferLocks; }

    ~QRX4SimDriver();

private:
    QRX4SimDriver();
    bool Apply(const QRX4SimConfig& config, std::string& error);
    uint32_t Dispatch(uint32_t card, uint32_t n, uint8_t* buf, uint32_t inLength, uint32_t outLength,
                      std::vector<uint8_t>& aux);
    uint32_t TaggedMessage(QRX4SimCard& card, uint8_t* buf, uint32_t inLength, uint32_t outLength,
                           std::vector<uint8_t>& aux);
    uint32_t EventRequest(uint32_t card, uint8_t* buf);
    uint32_t BitfileRecord(uint32_t flags, uint8_t* buf, uint32_t outLength);
    void Ticker();
    void StopTicker();

    mutable std::shared_mutex fConfigMutex;  // guards fConfig, fStore's mapping and fStartMs
    QRX4SimConfig fConfig;
    QRX4SimStore fStore;
    uint64_t fStartMs = 0;
    mutable std::atomic<uint64_t> fPresenceQueries{0};

    QRX4SimTransfers fTransfers;
    QRX4SimBufferLocks fBufferLocks;

    std::mutex fEventMutex;  // guards fSubscribers, fSignal, fTicker and fStopping
    std::condition_variable fEventWake;
    std::map<std::pair<uint32_t, uint32_t>, std::set<uint64_t>> fSubscribers;  // (card, type) -> handles
    std::function<void(uint64_t)> fSignal;
    std::thread fTicker;
    bool fStopping = false;
};

#endif
