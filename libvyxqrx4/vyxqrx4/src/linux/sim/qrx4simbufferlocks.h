#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMBUFFERLOCKS_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMBUFFERLOCKS_H

#include <cstdint>
#include <map>
#include <mutex>

struct QRX4SimCardState;

// What the simulated driver does with "bflk" records: host buffers locked for
// DMA (whether mapped, whether for RDMA) and the DMA stream switch. Like a
// driver it refuses (error 87) a lock or unlock without memory, an unlock of
// a buffer it does not hold, and any other flag combination. Locks live in
// this process: host addresses mean nothing elsewhere.
class QRX4SimBufferLocks {
public:
    struct Lock {
        uint32_t byteCount = 0;
        bool mapped = false;
        bool rdma = false;
    };
    struct Stream {
        bool enabled = false;
        bool mapped = false;
        uint64_t value = 0;
    };

    QRX4SimBufferLocks() = default;
    QRX4SimBufferLocks(const QRX4SimBufferLocks&) = delete;
    QRX4SimBufferLocks& operator=(const QRX4SimBufferLocks&) = delete;

    // Carries out a "bflk" record whose framing is already checked; 0 or a
    // Windows error code.
    uint32_t Message(const QRX4SimCardState* card, const uint8_t* record);

    // Tests: host address -> lock, and the stream switch, of a card.
    std::map<uint64_t, Lock> Locks(const QRX4SimCardState* card);
    Stream StreamState(const QRX4SimCardState* card);
    // Forgets every card (a new configuration).
    void Reset();

private:
    struct Card {
        std::map<uint64_t, Lock> locks;
        Stream stream;
    };

    std::mutex fMutex;  // guards fCards
    std::map<const QRX4SimCardState*, Card> fCards;
};

#endif
