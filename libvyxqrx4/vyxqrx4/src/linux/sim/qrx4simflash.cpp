/*
 * Simulates two NOR flashes per card as state machines driven by register reads and writes. Write
 * hands the main flash's command words to MainCommand and sends the SPI registers to AxiWrite,
 * which shifts FIFO bytes through AxiAnswer and lets AxiFinish act once the chip is deselected.
 * Both flashes sit on a sparse page store and share Refuse, which counts a rejected command and
 * gives it an error. A changing command needs write enable first and then leaves the flash busy
 * until enough status reads have been made. State lives in a process-wide table under one mutex,
 * found through a key kept in a card register.
 */
#include "vyxqrx4/src/linux/sim/qrx4simflash.h"

#include <array>
#include <deque>
#include <map>
#include <mutex>

#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace QRX4SimFlash {
namespace {

const uint32_t kErrorGenFailure = 31;
const uint32_t kBusyBit = 0x100;
const uint32_t kBankBytes = 0x1000000;
const uint32_t kPageBytes = 256;
const uint32_t kProtectBits = 0x1C;
const uint32_t kInhibit = 0x100, kResetTx = 0x20, kResetRx = 0x40;

// Sparse store keyed by address divided by 256. A page without an entry is an erased page, so even
// a 64 MiB chip costs only what was written to it.
typedef std::map<uint32_t, std::array<uint8_t, kPageBytes>> Pages;

struct Memory {
    Pages pages;
    uint32_t size = 0, sector = 0;
    uint8_t Get(uint32_t a) const {
        auto it = pages.find(a / kPageBytes);
        return it == pages.end() ? 0xFF : it->second[a % kPageBytes];
    }
    // Creates the page on demand and fills it with 0xFF, because a value-initialised array would
    // read as fully programmed. Reads go through Get instead, which creates nothing.
    std::array<uint8_t, kPageBytes>& PageOf(uint32_t a) {
        auto it = pages.find(a / kPageBytes);
        if (it == pages.end()) {
            it = pages.emplace(a / kPageBytes, std::array<uint8_t, kPageBytes>()).first;
            it->second.fill(0xFF);
        }
        return it->second;
    }
    // NOR programming clears bits only; false when a bit would have to rise.
    bool Program(uint32_t a, uint8_t b) {
        // The AND is stored even when the result is false. Programming 0x30 over 0xF0 gives 0x30
        // and true; programming 0x0F over 0xF0 gives 0x00 and false.
        uint8_t& cell = PageOf(a)[a % kPageBytes];
        const bool ok = (cell & b) == b;
        cell &= b;
        return ok;
    }
    // Rounds down to the start of the block, then drops its pages so that they read 0xFF again.
    // With a = 0x12345 and bytes = 0x10000, the block starts at 0x10000 and pages 0x100 to 0x1FF
    // go.
    void Erase(uint32_t a, uint32_t bytes) {
        const uint32_t first = a / bytes * bytes;
        for (uint32_t p = first / kPageBytes; p < (first + bytes) / kPageBytes; ++p)
            pages.erase(p);
    }
};

struct Main {
    Memory mem;
    bool wel = false;
    // busy counts the status reads still to be answered as busy, bank selects a 16 MiB window, and
    // out holds the answer word until the next command that produces one.
    uint32_t busy = 0, bank = 0, status = 0, out = 0;
    std::vector<uint32_t> staged;
};

struct Axi {
    Memory mem;
    bool wel = false, selected = false;
    // The initial control value has the inhibit bit set, so the first write that clears it counts
    // as a start.
    uint32_t wip = 0, status = 0, control = 0x180;
    std::deque<uint8_t> tx, rx;
    std::vector<uint8_t> transaction;  // bytes shifted out while selected
    std::vector<AxiTransaction> done;
};

struct Flash {
    Main main;
    Axi axi;
};

// Guards gFlashes and gNextKey. The helpers above the public functions take no lock themselves and
// rely on the caller holding it; it is not recursive, so they must not call back into Read or
// Write.
std::mutex gMutex;
std::map<uint32_t, Flash> gFlashes;
uint32_t gNextKey = 1;

// The card's contents; a newly configured card has none.
Flash& FlashOf(QRX4SimCard& card) {
    // Zero means no contents yet, which is why keys start at 1. A key this process does not know
    // also gets fresh, erased contents. Size and sector are worked out only here, so changing the
    // chip identification later does not resize an existing flash.
    uint32_t key = card.Peek(kRegContents);
    if (!key || !gFlashes.count(key)) {
        key = gNextKey++;
        card.Poke(kRegContents, key);
        Flash& f = gFlashes[key];
        const uint32_t id = card.Peek(kRegMainChipID) & 0xFFFFFF;
        const uint32_t capacity = id & 0xFF;
        // 0x9D6019 is a 64 MiB part despite its capacity byte.
        f.main.mem.size = id == 0x9D6019 ? 0x4000000
                          : capacity == 0x18 ? 0x1000000
                          : capacity == 0x19 ? 0x2000000
                          : capacity == 0x20 ? 0x4000000
                                             : 0;
        f.main.mem.sector = (id == 0x010220 || id == 0x202018 || id == 0xC22018) ? 0x40000 : 0x10000;
        const uint32_t axiId = card.Peek(kRegAxiChipID);
        const uint32_t axiCapacity = axiId & 0xFF;
        // The capacity byte is looked up, not computed: 0x19 gives 32 MiB and 0x20 gives 64 MiB.
        // An unlisted byte leaves size 0, and every erase or program then fails its range check.
        f.axi.mem.size = axiCapacity == 0x18   ? 0x1000000
                         : axiCapacity == 0x19 ? 0x2000000
                         : axiCapacity == 0x20 ? 0x4000000
                                               : 0;
        const uint32_t arch = (card.Peek(kRegAxiChipArch) >> 8) & 3;
        f.axi.mem.sector = arch == 1 ? 0x10000 : ((axiId >> 16) & 0xFF) == 0x20 ? 0x10000 : 0x40000;
    }
    return gFlashes[key];
}

uint32_t Refuse(QRX4SimCard& card) {
    card.Poke(kRegRefused, card.Peek(kRegRefused) + 1);
    return kErrorGenFailure;
}

// Runs one command word against the address register, the current bank and the staged words. A
// command refused by its opening checks keeps the latch and the staged data, so the host can
// correct the cause and retry.
uint32_t MainCommand(QRX4SimCard& card, Main& m, uint32_t word) {
    const uint32_t id = card.Peek(kRegMainChipID) & 0xFFFFFF;
    const bool extended = id == 0x20BA20;
    if (m.busy)
        return Refuse(card);
    // The address register supplies the low 24 bits and the bank the rest: bank 1 with 0x001200
    // gives 0x1001200.
    const uint32_t address = m.bank * kBankBytes + (card.Peek(kRegMorloxFlashAddress) & (kBankBytes - 1));
    const bool inside = address < m.mem.size;
    switch (word) {
    case 0x06:
        m.wel = true;
        break;
    case 0x01:
    case 0x10001:
        // The extended chip accepts only 0x10001 and the others only 0x01. The last staged word
        // carries the new status value.
        if (!m.wel || (word == 0x10001) != extended || m.staged.empty())
            return Refuse(card);
        m.status = m.staged.back() & 0xFF;
        break;
    case 0xD8:
        if (!m.wel || !inside || (m.status & kProtectBits))
            return Refuse(card);
        m.mem.Erase(address, m.mem.sector);
        break;
    case 0x02: {
        // Exactly one whole page is programmed: 64 words of 4 bytes, starting on a 256-byte
        // boundary.
        if (!m.wel || !inside || (m.status & kProtectBits) || m.staged.size() != 64 || address % kPageBytes)
            return Refuse(card);
        bool erased = true;
        // Each word goes out low byte first, so 0x44332211 puts 0x11 at the lowest address.
        // Program stands left of the && so that it still runs for the remaining bytes after one
        // has failed.
        for (uint32_t i = 0; i < 256; ++i)
            erased = m.mem.Program(address + i, uint8_t(m.staged[i / 4] >> (8 * (i % 4)))) && erased;
        m.staged.clear();
        m.wel = false;
        m.busy = kBusyPolls;
        if (!erased)
            return Refuse(card);  // the page was not erased first: its bits are now the AND of both
        return 0;
    }
    case 0x0B:
        if (!inside)
            return Refuse(card);
        // Packs four bytes low byte first, matching the order used for programming. Returning here
        // leaves the latch and staged words alone, as the other read commands do.
        m.out = 0;
        for (uint32_t i = 0; i < 4; ++i)
            m.out |= uint32_t(m.mem.Get(address + i)) << (8 * i);
        m.busy = kBusyPolls;
        return 0;
    case 0x9F:
        m.out = id;
        m.busy = kBusyPolls;
        return 0;
    case 0x17:
    case 0xC5: {
        // The plain chips' bank register is volatile addressing, not flash
        // data: it takes no write enable. The extended chips want one.
        const uint32_t bank = card.Peek(kRegMorloxFlashAddress);
        // The bank must start inside the chip: on a 16 MiB part bank 0 passes and bank 1 is
        // refused.
        if ((extended && !m.wel) || (word == 0xC5) != extended || bank * kBankBytes >= m.mem.size)
            return Refuse(card);
        m.bank = bank;
        break;
    }
    case 0x16:
    case 0xC8:
        if ((word == 0xC8) != extended)
            return Refuse(card);
        m.out = m.bank;
        m.busy = kBusyPolls;
        return 0;
    default:
        return Refuse(card);
    }
    // Every write command uses up the latch; write enable sets it.
    if (word != 0x06)
        m.wel = false;
    // Write enable also reaches this line, so page data or a status value must be staged after it,
    // not before.
    m.staged.clear();
    m.busy = kBusyPolls;
    return 0;
}

uint32_t Address4(const std::vector<uint8_t>& t) {
    return t.size() < 5 ? 0 : uint32_t(t[1]) << 24 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 8 | t[4];
}

// The byte the flash shifts back while byte i of the transaction goes out.
uint8_t AxiAnswer(QRX4SimCard& card, Axi& a, size_t i) {
    // The caller has already appended byte i, so the opcode and any address bytes sent so far can
    // be read from the transaction.
    const std::vector<uint8_t>& t = a.transaction;
    if (i == 0)
        return 0;
    switch (t[0]) {
    case 0x9F: {
        const uint32_t id = card.Peek(kRegAxiChipID), arch = card.Peek(kRegAxiChipArch);
        const uint8_t bytes[6] = {uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id), 0x4D, uint8_t(arch >> 8),
                                  uint8_t(arch)};
        return i <= 6 ? bytes[i - 1] : 0xFF;
    }
    case 0x05: {
        // Each byte clocked after the opcode is one poll. With wip at 3, the busy bit reads 1, 1,
        // 1 and then 0, unless the stuck-busy register holds it.
        const uint8_t s = uint8_t((a.wip ? 1 : 0) | (a.wel ? 2 : 0) | (a.status & kProtectBits));
        if (a.wip && !(card.Peek(kRegStuckBusy) & 2))
            --a.wip;
        return s;
    }
    case 0x0C:
        // Data starts after the opcode, four address bytes and one dummy byte, so byte 6 returns
        // the addressed cell and later bytes the following ones.
        return i >= 6 && !a.wip ? a.mem.Get(Address4(t) + uint32_t(i - 6)) : 0xFF;
    default:
        return 0xFF;
    }
}

// A transaction ends when the slave select rises.
uint32_t AxiFinish(QRX4SimCard& card, Axi& a) {
    std::vector<uint8_t> t;
    // Swapping empties the stored transaction on every path, so the next selection starts clean
    // even after a refusal.
    t.swap(a.transaction);
    if (t.empty())
        return 0;
    const uint8_t op = t[0];
    const uint32_t lead = op == 0x0C ? 6 : (op == 0x12 || op == 0xDC || op == 0x21) ? 5 : 1;
    // Recorded before any check, so refused commands and status polls appear in the list too. The
    // byte count leaves out opcode, address and dummy byte.
    a.done.push_back(AxiTransaction{op, t.size() >= 5 ? Address4(t) : 0, uint32_t(t.size() > lead ? t.size() - lead : 0)});
    // Must come before the busy check, since polling is how the host waits for a busy flash.
    if (op == 0x05)
        return 0;
    if (a.wip)
        return Refuse(card);
    const uint32_t address = Address4(t);
    switch (op) {
    case 0x9F:
    case 0x0C:
        return 0;
    case 0x06:
        a.wel = true;
        return 0;
    case 0xDC:
    case 0x21:
        if (!a.wel || t.size() != 5 || address >= a.mem.size || (a.status & kProtectBits))
            return Refuse(card);
        a.mem.Erase(address, op == 0x21 ? 0x1000 : a.mem.sector);
        break;
    case 0x12: {
        // Takes 1 to 256 data bytes. Starting at 0x1FE, four bytes land at 0x1FE, 0x1FF, 0x100 and
        // 0x101.
        if (!a.wel || t.size() < 6 || t.size() > 5 + kPageBytes || address >= a.mem.size)
            return Refuse(card);
        bool erased = true;
        // The address wraps inside its page, as a page program does.
        for (size_t i = 5; i < t.size(); ++i)
            erased = a.mem.Program(address / kPageBytes * kPageBytes + (address + uint32_t(i - 5)) % kPageBytes, t[i]) &&
                     erased;
        a.wel = false;
        a.wip = kBusyPolls;
        return erased ? 0 : Refuse(card);
    }
    default:
        return Refuse(card);  // 3-byte-address and unknown commands
    }
    a.wel = false;
    a.wip = kBusyPolls;
    return 0;
}

uint32_t AxiWrite(QRX4SimCard& card, Axi& a, uint32_t reg, uint32_t value) {
    switch (reg) {
    case kRegAxiSpiControl: {
        if (value & kResetTx)
            a.tx.clear();
        if (value & kResetRx)
            a.rx.clear();
        // Only the change from inhibited to running shifts data. Bytes queued while inhibit is
        // already clear wait until it is set and cleared again.
        const bool start = (a.control & kInhibit) && !(value & kInhibit);
        // The reset bits act once and are not stored, so they read back as 0.
        a.control = value & ~(kResetTx | kResetRx);
        if (start) {
            if (!a.selected)
                return Refuse(card);
            while (!a.tx.empty()) {
                // The transaction keeps growing across bursts while the chip stays selected, so a
                // command longer than the FIFO can be sent in pieces. Answers that find the
                // receive FIFO full are dropped.
                a.transaction.push_back(a.tx.front());
                a.tx.pop_front();
                const uint8_t answer = AxiAnswer(card, a, a.transaction.size() - 1);
                if (a.rx.size() < kFifoBytes)
                    a.rx.push_back(answer);
            }
        }
        return 0;
    }
    case kRegAxiSpiTransmit:
        if (a.tx.size() >= kFifoBytes)
            return Refuse(card);
        a.tx.push_back(uint8_t(value));
        return 0;
    case kRegAxiSpiSelect: {
        // Select is active low: bit 0 clear selects the chip. Only the change to deselected
        // carries out the command, so its refusal is reported by this register write.
        const bool select = (value & 1) == 0;
        uint32_t result = 0;
        if (a.selected && !select)
            result = AxiFinish(card, a);
        a.selected = select;
        return result;
    }
    default:
        return 0;
    }
}

}  // namespace

bool IsFlashRegister(QRX4SimCard& card, uint32_t reg) {
    if (reg >= kRegMorloxFlashControlStatus && reg <= kRegMorloxFlashDOUT)
        return card.Peek(kRegMainChipID) != 0;
    if (reg >= kRegAxiSpiControl && reg <= kRegAxiSpiSelect)
        return card.Peek(kRegAxiChipID) != 0;
    return false;
}

uint32_t Read(QRX4SimCard& card, uint32_t reg, uint32_t& outValue) {
    std::lock_guard<std::mutex> lock(gMutex);
    Flash& f = FlashOf(card);
    switch (reg) {
    case kRegMorloxFlashControlStatus:
        // The answer is taken before the count drops, so a count of 3 gives three busy reads and
        // the fourth reads ready.
        outValue = f.main.busy ? kBusyBit : 0;
        if (f.main.busy && !(card.Peek(kRegStuckBusy) & 1))
            --f.main.busy;
        return 0;
    case kRegMorloxFlashDOUT:
        outValue = f.main.out;
        return 0;
    case kRegAxiSpiControl:
        outValue = f.axi.control;
        return 0;
    case kRegAxiSpiStatus:
        outValue = (f.axi.rx.empty() ? 1u : 0u) | (f.axi.tx.empty() ? 4u : 0u);
        return 0;
    case kRegAxiSpiReceive:
        if (f.axi.rx.empty())
            return Refuse(card);
        outValue = f.axi.rx.front();
        f.axi.rx.pop_front();
        return 0;
    case kRegAxiSpiSelect:
        outValue = f.axi.selected ? 0 : 1;
        return 0;
    default:
        outValue = card.Peek(reg);
        return 0;
    }
}

uint32_t Write(QRX4SimCard& card, uint32_t reg, uint32_t value) {
    std::lock_guard<std::mutex> lock(gMutex);
    Flash& f = FlashOf(card);
    switch (reg) {
    case kRegMorloxFlashControlStatus:
        return MainCommand(card, f.main, value);
    case kRegMorloxFlashDIN:
        if (f.main.staged.size() >= 64)
            return Refuse(card);
        f.main.staged.push_back(value);
        return 0;
    case kRegMorloxFlashAddress:
        card.Poke(reg, value);
        return 0;
    case kRegMorloxFlashDOUT:
        return 0;
    default:
        return AxiWrite(card, f.axi, reg, value);
    }
}

std::vector<AxiTransaction> AxiTransactions(QRX4SimCard& card) {
    std::lock_guard<std::mutex> lock(gMutex);
    return FlashOf(card).axi.done;
}

std::vector<uint8_t> Contents(QRX4SimCard& card, bool axi, uint32_t address, uint32_t count) {
    std::lock_guard<std::mutex> lock(gMutex);
    Flash& f = FlashOf(card);
    const Memory& mem = axi ? f.axi.mem : f.main.mem;
    std::vector<uint8_t> out(count);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = mem.Get(address + i);
    return out;
}

void Load(QRX4SimCard& card, bool axi, uint32_t address, const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(gMutex);
    Flash& f = FlashOf(card);
    Memory& mem = axi ? f.axi.mem : f.main.mem;
    // Stores bytes directly, bypassing the AND rule, the latch, the busy count and the size check.
    for (size_t i = 0; i < bytes.size(); ++i)
        mem.PageOf(address + uint32_t(i))[(address + i) % kPageBytes] = bytes[i];
}

}  // namespace QRX4SimFlash
