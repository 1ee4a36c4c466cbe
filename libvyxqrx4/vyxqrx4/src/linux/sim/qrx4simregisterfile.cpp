/*
 * Puts a check, a log and test hooks around the simulated card's register access. Read and Write
 * first ask CheckAccess, which refuses undecoded registers and injected faults, then let ReadCard
 * or WriteCard do the work, and record the outcome even when it was refused. The log, faults,
 * missing bits and manual interrupt counts sit in one side table, keyed by the card's state
 * pointer and guarded by a single mutex. Functions given a card index resolve it through the
 * driver first, because the card's lock must be taken before that mutex.
 */
#include "vyxqrx4/src/linux/sim/qrx4simregisterfile.h"

#include <deque>
#include <map>
#include <mutex>

#include "vyxqrx4/src/devices/qrx4deviceids.h"
#include "vyxqrx4/src/devices/qrx4devicetable.h"
#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/linux/sim/qrx4simdriver.h"
#include "vyxqrx4/src/linux/sim/qrx4simsidetable.h"
#include "vyxqrx4/src/linux/sim/qrx4simstate.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

const uint32_t kErrorInvalidAddress = 487;
// The line counter runs over a 1125-line raster and moves on by a few lines
// between two reads, as a host read takes some microseconds.
const uint32_t kRasterLines = 1125;
const uint32_t kLinesPerRead = 3;

// Both ends belong to the range: 0x4FFFF still matches the first IP range, 0x50000 does not.
struct Range {
    uint32_t first, last;
};
// The microcontroller and network blocks that only the IP models decode.
const Range kIPRanges[] = {{0x40000, 0x4FFFF}, {0x80000, 0x8FFFF}};
// Compared as plain numbers, so a device ID whose value lies between two ends counts as an IP
// model.
const Range kIPModels[] = {
    {DEVICE_ID_OVRAIP_2022, DEVICE_ID_OVRAIP_2110_RGB12}, {DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110_RGB12},
};

template <size_t N>
bool InRanges(const Range (&ranges)[N], uint32_t value) {
    for (const Range& r : ranges)
        if (value >= r.first && value <= r.last)
            return true;
    return false;
}

// The register and bit of a vertical type's field ID.
struct FieldBit {
    uint32_t type, reg, bit;
};
// Types without a row here have no field bit, so Tick only counts and signals them.
const FieldBit kFieldBits[16] = {
    {0, kRegStatus, 23},   {34, kRegStatus, 5},   {35, kRegStatus, 3},   {36, kRegStatus, 1},
    {37, kRegStatus2, 9},  {38, kRegStatus2, 7},  {39, kRegStatus2, 5},  {40, kRegStatus2, 3},
    {2, kRegStatus, 21},   {3, kRegStatus, 19},   {24, kRegStatus2, 21}, {25, kRegStatus2, 19},
    {29, kRegStatus2, 17}, {30, kRegStatus2, 15}, {31, kRegStatus2, 13}, {32, kRegStatus2, 11},
};

// seq goes on counting when old entries are dropped from log: after 8200 accesses it is 8200,
// while log holds numbers 9 to 8200.
struct CardFile {
    uint64_t seq = 0;
    std::deque<QRX4SimRegisterFile::Access> log;
    std::vector<QRX4SimRegisterFile::Fault> faults;
    bool manual = false;
    uint64_t counts[kQRX4SimInterruptTypes] = {};
    std::map<uint32_t, uint32_t> missingBits;  // register -> bits the firmware lacks
};

using Files = QRX4SimSideTable<CardFile>;

Files& TheFiles() { return Files::Instance(); }

// Uses find, not the index operator, so asking about a card or register adds no entry; 0 tells
// Write that there is nothing to clear.
uint32_t MissingBits(const QRX4SimCardState* state, uint32_t reg) {
    Files& f = TheFiles();
    std::lock_guard<std::mutex> lock(f.mutex);
    auto card = f.cards.find(state);
    if (card == f.cards.end())
        return 0;
    auto bits = card->second.missingBits.find(reg);
    return bits == card->second.missingBits.end() ? 0 : bits->second;
}

}  // namespace

// seq is left out, so accesses with the same content compare equal wherever they stand in the log.
bool QRX4SimRegisterFile::Access::operator==(const Access& o) const {
    return kind == o.kind && reg == o.reg && mask == o.mask && shift == o.shift && value == o.value &&
           error == o.error;
}

// The IP ranges are tested first and settle the answer for their registers. Other registers above
// 511 count as decoded on every model; up to 511 the device table's highest register decides.
bool QRX4SimRegisterFile::IsDecoded(uint32_t deviceId, uint32_t reg) {
    if (InRanges(kIPRanges, reg))
        return InRanges(kIPModels, deviceId);
    // Where a model's classic block ends below 511 is the card's own window;
    // the device table describes it for the host, and the card answers by it.
    if (reg <= 511) {
        const QRX4DeviceFacts* facts = QRX4FindDeviceFacts(QRX4DeviceID(deviceId));
        return !facts || reg <= facts->maxRegisterNumber;
    }
    return true;
}

void QRX4SimRegisterFile::ForgetAll() {
    Files& f = TheFiles();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.cards.clear();
}

// The first fault in the list that matches kind and register decides alone; later ones for the
// same pair wait until it is used up. With skip 2 and times 1, two accesses pass, the third fails
// and removes the fault. Messages bypass the range check because their reg is a record type.
uint32_t QRX4SimRegisterFile::CheckAccess(QRX4SimCardState* state, Kind kind, uint32_t reg) {
    if (kind != kMessage && !IsDecoded(state->deviceId, reg))
        return kErrorInvalidAddress;
    Files& f = TheFiles();
    std::lock_guard<std::mutex> lock(f.mutex);
    auto it = f.cards.find(state);
    if (it == f.cards.end())
        return 0;
    std::vector<Fault>& faults = it->second.faults;
    for (size_t i = 0; i < faults.size(); ++i) {
        Fault& fault = faults[i];
        if (fault.kind != kind || fault.reg != reg)
            continue;
        if (fault.skip) {
            --fault.skip;
            return 0;
        }
        // Copied out first, since the erase below leaves the reference fault invalid.
        const uint32_t error = fault.error;
        // times 0 stops at the first test and is never counted down, so such a fault stays until
        // ClearFaults or ForgetAll.
        if (fault.times && --fault.times == 0)
            faults.erase(faults.begin() + long(i));
        return error;
    }
    return 0;
}

void QRX4SimRegisterFile::Record(QRX4SimCardState* state, Kind kind, uint32_t reg, uint32_t mask, uint32_t shift,
                                 uint32_t value, uint32_t error) {
    Files& f = TheFiles();
    std::lock_guard<std::mutex> lock(f.mutex);
    CardFile& card = f.cards[state];
    // seq is raised before it is stored, which makes the first access number 1.
    card.log.push_back(Access{++card.seq, kind, reg, mask, shift, value, error});
    if (card.log.size() > kLogCapacity)
        card.log.pop_front();
}

uint64_t QRX4SimRegisterFile::LogCount(uint32_t card) {
    QRX4SimCardState* state = QRX4SimStateOf(card);
    Files& f = TheFiles();
    std::lock_guard<std::mutex> lock(f.mutex);
    auto it = f.cards.find(state);
    return it == f.cards.end() ? 0 : it->second.seq;
}

// Pairs with LogCount: take the count, run the accesses, then pass that count as from to get just
// the new ones. Entries already pushed out by the capacity limit are not returned.
std::vector<QRX4SimRegisterFile::Access> QRX4SimRegisterFile::LogSince(uint64_t from, uint32_t card) {
    QRX4SimCardState* state = QRX4SimStateOf(card);
    std::vector<Access> out;
    Files& f = TheFiles();
    std::lock_guard<std::mutex> lock(f.mutex);
    auto it = f.cards.find(state);
    if (it != f.cards.end())
        for (const Access& a : it->second.log)
            if (a.seq > from)
                out.push_back(a);
    return out;
}

void QRX4SimRegisterFile::AddFault(const Fault& fault, uint32_t card) {
    TheFiles().With(card, [&](CardFile& c) { c.faults.push_back(fault); });
}

void QRX4SimRegisterFile::ClearFaults(uint32_t card) {
    QRX4SimCardState* state = QRX4SimStateOf(card);
    Files& f = TheFiles();
    std::lock_guard<std::mutex> lock(f.mutex);
    auto it = f.cards.find(state);
    if (it != f.cards.end())
        it->second.faults.clear();
}

// Only stores the mask, replacing an earlier one for the register; Write applies it.
void QRX4SimRegisterFile::SetMissingBits(uint32_t card, uint32_t reg, uint32_t mask) {
    TheFiles().With(card, [&](CardFile& c) { c.missingBits[reg] = mask; });
}

bool QRX4SimRegisterFile::SetManualClock(uint32_t card, bool manual) {
    return TheFiles().With(card, [&](CardFile& c) { c.manual = manual; });
}

bool QRX4SimRegisterFile::IsManualClock(const QRX4SimCardState* state) {
    Files& f = TheFiles();
    std::lock_guard<std::mutex> lock(f.mutex);
    auto it = f.cards.find(state);
    return it != f.cards.end() && it->second.manual;
}

uint64_t QRX4SimRegisterFile::ManualInterruptCount(const QRX4SimCardState* state, uint32_t type) {
    Files& f = TheFiles();
    std::lock_guard<std::mutex> lock(f.mutex);
    auto it = f.cards.find(state);
    // The bound on type is tested before counts is indexed.
    return it == f.cards.end() || type >= kQRX4SimInterruptTypes ? 0 : it->second.counts[type];
}

// Runs in three steps: count under the table's mutex, flip the field bit with that mutex released,
// then signal once WithCard has returned. The early return leaves only the lambda, so without a
// manual clock ticked stays false and nothing is signalled.
bool QRX4SimRegisterFile::Tick(uint32_t card, uint32_t type) {
    if (type >= kQRX4SimInterruptTypes)
        return false;
    bool ticked = false;
    QRX4SimDriver::Instance().WithCard(card, [&](QRX4SimCard& c) {
        {
            Files& f = TheFiles();
            std::lock_guard<std::mutex> lock(f.mutex);
            auto it = f.cards.find(c.State());
            if (it == f.cards.end() || !it->second.manual)
                return;
            ++it->second.counts[type];
        }
        // Each vertical interrupt starts the other field.
        for (const FieldBit& b : kFieldBits)
            if (b.type == type)
                c.Poke(b.reg, c.Peek(b.reg) ^ (1u << b.bit));
        ticked = true;
    });
    if (ticked)
        QRX4SimDriver::Instance().SignalInterrupt(card, type);
    return ticked;
}

// Lines run from 1 to 1125, hence the shift by one around the modulo: 1 gives 4, 1122 gives 1125,
// and 1123 wraps to 1.
uint32_t QRX4SimRegisterFile::NextLine(uint32_t stored) { return (stored + kLinesPerRead - 1) % kRasterLines + 1; }

// The card model's register access, with the register file around it.

uint32_t QRX4SimCard::Read(uint32_t reg, uint32_t mask, uint32_t shift, uint32_t& outValue) {
    uint32_t error = QRX4SimRegisterFile::CheckAccess(fState, QRX4SimRegisterFile::kRead, reg);
    if (!error) {
        // Advanced before ReadCard, so the caller gets the new line and the next read goes on from
        // it. A refused read does not move the counter.
        if (reg == kRegLineCount)
            Poke(reg, QRX4SimRegisterFile::NextLine(Peek(reg)));
        error = ReadCard(reg, mask, shift, outValue);
    }
    QRX4SimRegisterFile::Record(fState, QRX4SimRegisterFile::kRead, reg, mask, shift, error ? 0 : outValue, error);
    return error;
}

uint32_t QRX4SimCard::Write(uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift) {
    uint32_t error = QRX4SimRegisterFile::CheckAccess(fState, QRX4SimRegisterFile::kWrite, reg);
    if (!error) {
        error = WriteCard(reg, value, mask, shift);
        // Clears the bits in the whole stored register after the write, whatever mask the caller
        // used: with 0xF0 missing, a register left at 0xFF becomes 0x0F. The log still shows the
        // value the caller passed.
        if (const uint32_t missing = MissingBits(fState, reg))
            Poke(reg, Peek(reg) & ~missing);
    }
    QRX4SimRegisterFile::Record(fState, QRX4SimRegisterFile::kWrite, reg, mask, shift, value, error);
    return error;
}
