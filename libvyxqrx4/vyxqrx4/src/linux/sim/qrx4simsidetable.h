#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMSIDETABLE_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMSIDETABLE_H

#include <cstdint>
#include <map>
#include <mutex>

struct QRX4SimCardState;

// The shared state of the card at configuration index `card`, null when there
// is none. Takes and drops the card's lock: call it before a side table's mutex.
QRX4SimCardState* QRX4SimStateOf(uint32_t card);

// What this process keeps beside each card's shared state (the register
// file's extras, the streaming side): one Extras per card, made on first use.
// Never destroyed: the driver's ticker may still ask while statics go away.
template <typename Extras>
struct QRX4SimSideTable {
    static QRX4SimSideTable& Instance() {
        static QRX4SimSideTable* table = new QRX4SimSideTable;
        return *table;
    }

    // Runs fn on the card's extras with the mutex held; false when there is no card.
    template <typename Fn>
    bool With(uint32_t card, Fn fn) {
        const QRX4SimCardState* state = QRX4SimStateOf(card);
        if (!state)
            return false;
        std::lock_guard<std::mutex> lock(mutex);
        fn(cards[state]);
        return true;
    }

    std::mutex mutex;  // guards cards; taken after a card's lock, never before
    std::map<const QRX4SimCardState*, Extras> cards;
};

#endif
