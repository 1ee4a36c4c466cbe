/*
 * Keeps each card's frame memory as one anonymous mapping and carries out the requests that work
 * on it. Request decodes the record, CardFor finds or creates the card's bookkeeping, Memory maps
 * its bytes on first need, and Dma checks the range and copies; Peek and Poke reach the same bytes
 * for other code in the process. SetMemoryBytes notes a size that later cards take up, and Reset
 * drops the bookkeeping but parks the mappings in fSpare for reuse. The public calls take fMutex,
 * and the private helpers rely on it being held.
 */
#include "vyxqrx4/src/linux/sim/qrx4simtransfers.h"

#include <sys/mman.h>

#include <cstring>

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/linux/sim/qrx4simbytes.h"
#include "vyxqrx4/src/win/qrx4driverrequests.h"

namespace {

const uint32_t kErrorInvalidParameter = 87;
const uint32_t kErrorNotSupported = 50;
const uint32_t kErrorNotEnoughMemory = 8;

using QRX4SimBytes::PutU32;
using QRX4SimBytes::PutU64;
using QRX4SimBytes::U32;
using QRX4SimBytes::U64;

}  // namespace

QRX4SimTransfers::~QRX4SimTransfers() {
    // Reset moves each live mapping into fSpare, so the loop below frees them all.
    Reset();
    for (auto& s : fSpare)
        munmap(s.second.memory, s.second.bytes);
}

// Unmapping and mapping again is slow under a race detector's shadow memory;
// dropping the pages zeroes them just as well.
void QRX4SimTransfers::Reset() {
    std::lock_guard<std::mutex> lock(fMutex);
    for (auto& c : fCards)
        if (c.second.memory) {
            // On a private anonymous mapping this drops the pages, and the next read finds zeros.
            // The address range itself stays reserved.
            madvise(c.second.memory, c.second.bytes, MADV_DONTNEED);
            Reservation& spare = fSpare[c.first];
            // Overwriting a spare would lose the only pointer to its mapping, so one that is still
            // there is unmapped first.
            if (spare.memory)
                munmap(spare.memory, spare.bytes);
            spare = Reservation{c.second.memory, c.second.bytes};
        }
    fCards.clear();
}

void QRX4SimTransfers::SetMemoryBytes(uint32_t card, uint32_t deviceId, uint64_t configuredBytes) {
    // A configured size of 0 means the model decides, and a model size of 0 means the default.
    uint64_t bytes = configuredBytes ? configuredBytes : QRX4DeviceActiveMemorySize(QRX4DeviceID(deviceId));
    if (!bytes)
        bytes = kDefaultMemoryBytes;
    std::lock_guard<std::mutex> lock(fMutex);
    // This entry survives Reset, which is how the next card of that number gets its size. A card
    // that already has memory keeps its old size, because bytes must stay the length of its
    // mapping for the range checks and for munmap.
    fBytes[card] = bytes;
    auto c = fCards.find(card);
    if (c != fCards.end() && !c->second.memory)
        c->second.bytes = bytes;
}

uint64_t QRX4SimTransfers::MemoryBytes(uint32_t card) {
    std::lock_guard<std::mutex> lock(fMutex);
    return CardFor(card).bytes;
}

// The reference stays valid while other cards are added, since map entries do not move; Reset ends
// it. A card with no noted size gets the default of 8 frames, 64 MiB.
QRX4SimTransfers::Card& QRX4SimTransfers::CardFor(uint32_t card) {
    auto found = fCards.find(card);
    if (found != fCards.end())
        return found->second;
    Card& c = fCards[card];
    c.number = card;
    auto bytes = fBytes.find(card);
    if (bytes != fBytes.end())
        c.bytes = bytes->second;
    return c;
}

// Maps on first use. A spare from an earlier card is taken only if its length is exactly right and
// is unmapped otherwise; either way it leaves fSpare, so no mapping has two owners.
uint8_t* QRX4SimTransfers::Memory(Card& c) {
    if (!c.memory) {
        auto spare = fSpare.find(c.number);
        if (spare != fSpare.end()) {
            const Reservation r = spare->second;
            fSpare.erase(spare);
            if (r.bytes == c.bytes) {
                c.memory = r.memory;
                return c.memory;
            }
            munmap(r.memory, r.bytes);
        }
        // MAP_NORESERVE lets a card be larger than the free memory, as only touched pages cost
        // anything. After a failure memory stays null, and the next call tries again.
        void* p = mmap(nullptr, c.bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        c.memory = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    }
    return c.memory;
}

// A read copies from card to host. The pitches are the distances between the starts of
// neighbouring segments.
uint32_t QRX4SimTransfers::Dma(Card& c, bool read, uint8_t* host, uint64_t cardAt, uint32_t segmentBytes,
                               uint32_t segments, uint32_t hostPitch, uint32_t cardPitch) {
    // An empty transfer succeeds before anything is checked, even with a null host address.
    if (segments == 0 || segmentBytes == 0)
        return 0;
    // A transfer that would run past the card's memory never starts (and
    // never wraps round to its start).
    if (!host || cardAt > c.bytes || segmentBytes > c.bytes - cardAt)
        return kErrorInvalidParameter;
    // Room is what remains after the first segment. With 100 bytes, a start at 40 and segments of
    // 10, room is 50; a card pitch of 20 then allows 50 / 20 = 2 more, the last ending at 90.
    // Dividing instead of multiplying avoids overflow, and pitch 0 puts all segments on the same
    // card bytes.
    const uint64_t room = c.bytes - cardAt - segmentBytes;
    if (segments > 1 && cardPitch && uint64_t(segments - 1) > room / cardPitch)
        return kErrorInvalidParameter;
    // Reached only after the range checks, so a refused transfer maps no memory.
    uint8_t* memory = Memory(c);
    if (!memory)
        return kErrorNotEnoughMemory;
    for (uint32_t s = 0; s < segments; ++s) {
        uint8_t* h = host + uint64_t(s) * hostPitch;
        uint8_t* m = memory + cardAt + uint64_t(s) * cardPitch;
        if (read)
            std::memcpy(h, m, segmentBytes);
        else
            std::memcpy(m, h, segmentBytes);
    }
    return 0;
}

// The lock is held until the request is done, copies included, so Reset cannot drop the memory in
// the middle of one.
uint32_t QRX4SimTransfers::Request(uint32_t card, uint32_t n, uint8_t* r) {
    const uint32_t flags = U32(r, 20);
    std::lock_guard<std::mutex> lock(fMutex);
    Card& c = CardFor(card);
    switch (n) {
    case kQRX4RequestMapping: {
        const uint8_t window = r[40];
        if (window == 1 || window == 2)
            return kErrorNotSupported;  // no register or flash window without hardware
        if (window != 0)
            return kErrorInvalidParameter;
        // Each map request gets the same address and raises the count. The size field has 32 bits,
        // so an 8 GiB card reports 0xFFFFFFFF.
        if (flags == 1) {
            uint8_t* memory = Memory(c);
            if (!memory)
                return kErrorNotEnoughMemory;
            PutU64(r, 24, uint64_t(reinterpret_cast<uintptr_t>(memory)));
            PutU32(r, 32, uint32_t(c.bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : c.bytes));
            ++c.mappedWindows;
            return 0;
        }
        // An unmap must name the address handed out and needs a map still open. It lowers the
        // count only; the memory stays for DMA and later maps.
        if (!c.memory || U64(r, 24) != uint64_t(reinterpret_cast<uintptr_t>(c.memory)) || !c.mappedWindows)
            return kErrorInvalidParameter;  // not an address this driver handed out
        --c.mappedWindows;
        return 0;
    }
    case kQRX4RequestDma: {
        const uint32_t engine = U32(r, 24);
        const uint64_t host = U64(r, 32);
        const uint32_t frame = U32(r, 40), count = U32(r, 44), offset = U32(r, 48);
        if (engine == 0) {
            // Engine 0 is no DMA engine: locks (and host-memory maps) on
            // flags 1, unlocks on flags 2. Unlocking what was never locked is
            // harmless, as the driver finds nothing to release.
            if (flags == 1) {
                // Locks nest per host address: two locks need two unlocks, and the entry goes when
                // the count reaches 0.
                ++c.locks[host];
                PutU32(r, 48, 0);
            } else {
                auto it = c.locks.find(host);
                if (it != c.locks.end() && --it->second == 0)
                    c.locks.erase(it);
            }
            return 0;
        }
        // Flags 1 reads from the card, anything else writes to it. Frame 2 with offset 16 starts
        // at 2 * 8388608 + 16 = 16777232, computed in 64 bits.
        return Dma(c, flags == 1, reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(host)),
                   uint64_t(frame) * kFrameBytes + offset, count, 1, 0, 0);
    }
    case kQRX4RequestSegmentedDma: {
        const uint64_t host = U64(r, 32);
        const uint32_t frame = U32(r, 40), segmentBytes = U32(r, 44), offset = U32(r, 48);
        // Offset 72 gives the number of segments, 76 the host pitch and 80 the card pitch.
        return Dma(c, flags == 1, reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(host)),
                   uint64_t(frame) * kFrameBytes + offset, segmentBytes, U32(r, 72), U32(r, 76), U32(r, 80));
    }
    case kQRX4RequestP2PDma: {
        if (flags == 1) {  // target: hand out where a peer would write this frame
            const uint64_t at = uint64_t(U32(r, 32)) * kFrameBytes + U32(r, 36);
            if (at >= c.bytes)
                return kErrorInvalidParameter;
            uint8_t* memory = Memory(c);
            if (!memory)
                return kErrorNotEnoughMemory;
            // The peer gets a plain address in this process, the start of the mapping plus the
            // frame's position.
            PutU64(r, 56, uint64_t(reinterpret_cast<uintptr_t>(memory)) + at);
            PutU64(r, 64, 0);
            PutU32(r, 72, U32(r, 40));
            PutU32(r, 76, 0);
            return 0;
        }
        // This side copies nothing; it checks only that an address is present.
        return U64(r, 56) == 0 ? kErrorInvalidParameter : 0;  // a transfer needs a target's answer
    }
    default:
        return kErrorNotSupported;
    }
}

// Fails without copying anything if the range does not fit. Subtracting after the offset test
// keeps a huge length from wrapping round. Peeking at an untouched card maps its memory and reads
// zeros.
bool QRX4SimTransfers::Peek(uint32_t card, uint64_t offset, void* out, size_t length) {
    std::lock_guard<std::mutex> lock(fMutex);
    Card& c = CardFor(card);
    uint8_t* memory = Memory(c);
    if (!memory || offset > c.bytes || length > c.bytes - offset)
        return false;
    std::memcpy(out, memory + offset, length);
    return true;
}

bool QRX4SimTransfers::Poke(uint32_t card, uint64_t offset, const void* data, size_t length) {
    std::lock_guard<std::mutex> lock(fMutex);
    Card& c = CardFor(card);
    uint8_t* memory = Memory(c);
    if (!memory || offset > c.bytes || length > c.bytes - offset)
        return false;
    std::memcpy(memory + offset, data, length);
    return true;
}

uint32_t QRX4SimTransfers::LockCount(uint32_t card, uint64_t hostAddress) {
    std::lock_guard<std::mutex> lock(fMutex);
    const Card& c = CardFor(card);
    auto it = c.locks.find(hostAddress);
    return it == c.locks.end() ? 0 : it->second;
}

uint32_t QRX4SimTransfers::MappedWindows(uint32_t card) {
    std::lock_guard<std::mutex> lock(fMutex);
    return CardFor(card).mappedWindows;
}
