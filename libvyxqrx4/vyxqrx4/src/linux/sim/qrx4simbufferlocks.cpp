/*
 * Keeps, for each card, the buffers a driver record has locked and the state of its stream,
 * without touching the buffers' memory. Message changes this state from the flags in a record, and
 * the other methods read or clear it; one mutex covers them all.
 */
#include "vyxqrx4/src/linux/sim/qrx4simbufferlocks.h"

#include "vyxqrx4/src/linux/sim/qrx4simbytes.h"

namespace {

const uint32_t kErrorInvalidParameter = 87;

// Record layout: the buffer {u64 pointer, u32 count, ...} at 32, flags at 56, value at 64.
const uint32_t kBufferAt = 32;
const uint32_t kFlagsAt = 56;
const uint32_t kValueAt = 64;

const uint32_t kLock = 0x01;
const uint32_t kUnlockAll = 0x02;
const uint32_t kMap = 0x04;
const uint32_t kUnlock = 0x08;
const uint32_t kStreamStart = 0x50;
const uint32_t kStreamStop = 0x60;
const uint32_t kRDMA = 0x80;

using QRX4SimBytes::U32;
using QRX4SimBytes::U64;

}  // namespace

// The record must reach at least to byte 72, the end of the 64-bit value at 64.
uint32_t QRX4SimBufferLocks::Message(const QRX4SimCardState* card, const uint8_t* r) {
    const uint64_t pointer = U64(r, kBufferAt);
    const uint32_t count = U32(r, kBufferAt + 8);
    const uint32_t flags = U32(r, kFlagsAt);
    const bool memory = pointer != 0 && count != 0;
    std::lock_guard<std::mutex> lock(fMutex);
    Card& c = fCards[card];
    // Start, stop and the unlocks are matched as whole values, so a stray extra bit falls through
    // to the final error. Start may carry the map bit: 0x50 or 0x54.
    if (flags == kStreamStart || flags == (kStreamStart | kMap)) {
        c.stream.enabled = true;
        c.stream.mapped = (flags & kMap) != 0;
        c.stream.value = U64(r, kValueAt);
        return 0;
    }
    if (flags == kStreamStop) {
        c.stream = Stream();
        return 0;
    }
    // Clears the locks only; a running stream stays enabled.
    if (flags == kUnlockAll) {
        c.locks.clear();
        return 0;
    }
    if (flags == kUnlock) {
        // A buffer is found by its start address alone. The count must not be 0, but it is not
        // compared with the locked size.
        if (!memory || !c.locks.erase(pointer))
            return kErrorInvalidParameter;
        return 0;
    }
    // Lock may be joined by map and RDMA only: 0x85 passes, while 0x09 mixes in unlock and is
    // refused.
    if ((flags & kLock) && !(flags & ~(kLock | kMap | kRDMA))) {
        if (!memory)
            return kErrorInvalidParameter;
        // Locking a held buffer again takes its new size and flags.
        Lock& l = c.locks[pointer];
        l.byteCount = count;
        l.mapped = (flags & kMap) != 0;
        l.rdma = (flags & kRDMA) != 0;
        return 0;
    }
    return kErrorInvalidParameter;
}

// Returns a copy made under the mutex, so later records do not change it; an unknown card gives an
// empty map and gains no entry.
std::map<uint64_t, QRX4SimBufferLocks::Lock> QRX4SimBufferLocks::Locks(const QRX4SimCardState* card) {
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fCards.find(card);
    return it == fCards.end() ? std::map<uint64_t, Lock>() : it->second.locks;
}

QRX4SimBufferLocks::Stream QRX4SimBufferLocks::StreamState(const QRX4SimCardState* card) {
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fCards.find(card);
    return it == fCards.end() ? Stream() : it->second.stream;
}

void QRX4SimBufferLocks::Reset() {
    std::lock_guard<std::mutex> lock(fMutex);
    fCards.clear();
}
