#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMTRANSFERS_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMTRANSFERS_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

// What the simulated driver does with DMA, buffer locks, host-memory
// mappings, peer-to-peer requests and the mapping windows. Frame memory lives
// in this process (host addresses are only meaningful here): as many bytes as
// the model has (or the configuration gives), frames of 8 MiB, pages taken
// only where something is written. Window 0 hands out that memory; the
// register and flash windows cannot be live without hardware and are refused.
class QRX4SimTransfers {
public:
    static const uint32_t kFrameBytes = 8u << 20;
    // Cards whose model the tables do not size.
    static const uint64_t kDefaultMemoryBytes = uint64_t(kFrameBytes) * 8;

    QRX4SimTransfers() = default;
    ~QRX4SimTransfers();
    QRX4SimTransfers(const QRX4SimTransfers&) = delete;
    QRX4SimTransfers& operator=(const QRX4SimTransfers&) = delete;

    // Carries out request n (2, 5, 13 or 19) whose header is already checked;
    // 0 or a Windows error code.
    uint32_t Request(uint32_t card, uint32_t n, uint8_t* request);

    // The card's frame memory from the next configuration on: the
    // configured size, else the model's, else the default.
    void SetMemoryBytes(uint32_t card, uint32_t deviceId, uint64_t configuredBytes);
    uint64_t MemoryBytes(uint32_t card);

    // Tests: frame memory bytes and the driver's bookkeeping.
    bool Peek(uint32_t card, uint64_t offset, void* out, size_t length);
    bool Poke(uint32_t card, uint64_t offset, const void* data, size_t length);
    uint32_t LockCount(uint32_t card, uint64_t hostAddress);
    uint32_t MappedWindows(uint32_t card);
    // Forgets every card's bookkeeping and zeroes its memory (a new
    // configuration); the reservations stay for the next cards.
    void Reset();

private:
    struct Card {
        uint32_t number = 0;
        uint8_t* memory = nullptr;
        uint64_t bytes = kDefaultMemoryBytes;
        std::map<uint64_t, uint32_t> locks;  // host address -> lock count
        uint32_t mappedWindows = 0;
    };

    Card& CardFor(uint32_t card);  // expects fMutex held
    uint8_t* Memory(Card& c);      // expects fMutex held; null when it cannot be reserved
    uint32_t Dma(Card& c, bool read, uint8_t* host, uint64_t cardAt, uint32_t segmentBytes, uint32_t segments,
                 uint32_t hostPitch, uint32_t cardPitch);

    std::mutex fMutex;  // guards fCards and the memory they point to
    std::map<uint32_t, Card> fCards;
    struct Reservation {
        uint8_t* memory = nullptr;
        uint64_t bytes = 0;
    };
    std::map<uint32_t, Reservation> fSpare;  // reserved memory of earlier cards, zeroed
    std::map<uint32_t, uint64_t> fBytes;     // card -> frame memory bytes
};

#endif
