/*
 * Keeps the registers of one simulated card in its state block and answers reads and writes with
 * driver error codes. Storage decides where a register lives: the LUT window, the banked table or
 * the plain table. Peek and Poke use it with no side effects, while ReadCard and WriteCard first
 * apply the injected faults and then the card's behaviour, handing some registers to the mcu,
 * flash, ownership and bitstream code. Reset fills the same tables through Poke, so it has to list
 * the bank blocks before it stores a register.
 */
#include "vyxqrx4/src/linux/sim/qrx4simcard.h"

#include <arpa/inet.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstring>
#include <ctime>

#include "vyxqrx4/src/linux/sim/qrx4simbitstream.h"
#include "vyxqrx4/src/linux/sim/qrx4simflash.h"
#include "vyxqrx4/src/linux/sim/qrx4simconfig.h"
#include "vyxqrx4/src/linux/sim/qrx4simmcu.h"
#include "vyxqrx4/src/linux/sim/qrx4simst2110.h"
#include "vyxqrx4/src/linux/sim/qrx4simownership.h"
#include "vyxqrx4/src/linux/sim/qrx4simregisterfile.h"
#include "vyxqrx4/src/linux/sim/qrx4simstate.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

const uint32_t kErrorGenFailure = 31;

// A transmit network block sends while its control register runs and its
// link is enabled (both in the selected bank).
const uint32_t kTxControlRun = 2;

// kRegLUTV2Control's bits 24-25 page the 12-bit LUT window.
const uint32_t kLut12PageShift = 24;

// CLOCK_REALTIME counts UTC, and TAI runs ahead of it by the leap seconds, 37 s here. A further
// leap second would need a new value.
const uint64_t kTaiMinusUtcNs = 37ULL * 1000000000ULL;

// The factor is odd, so registers that differ in the low bits kept by the slot mask start probing
// at different slots, and neighbouring registers don't pile up.
uint32_t HashReg(uint32_t reg) { return reg * 2654435761u; }

// Network order as the card keeps it: first octet in bits 7-0.
uint32_t IpWord(const std::string& text) {
    in_addr a;
    if (text.empty() || inet_pton(AF_INET, text.c_str(), &a) != 1)
        return 0;
    uint32_t w;
    std::memcpy(&w, &a, 4);
    return w;  // the first octet lands in the low byte on this little-endian host
}

// Separators are dropped before the digits are paired, so "0a:1b" and "0a1b" give the same two
// bytes. On failure out is left empty. Empty text succeeds with no bytes, so a caller that needs a
// certain length must check the size itself.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits.push_back(c);
        else if (c != ':' && c != '-' && c != ' ')
            return false;
    if (digits.size() % 2)
        return false;
    for (size_t i = 0; i < digits.size(); i += 2)
        out.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return true;
}

// Bytes past the end count as 0: {0x12, 0x34} read at 0 gives 0x12340000.
uint32_t BigEndianWord(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t w = 0;
    for (size_t i = 0; i < 4; ++i)
        w = (w << 8) | (at + i < bytes.size() ? bytes[at + i] : 0);
    return w;
}

}  // namespace

uint64_t QRX4SimCard::NowMs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

// Clears nothing itself, so it expects a zeroed state: registers, FIFOs and log entries already
// there would stay. The two strncpy calls also rely on it, since they write at most size - 1
// characters and leave the last byte as the terminator.
void QRX4SimCard::Reset(const QRX4SimCardConfig& config, uint32_t index) {
    QRX4SimCardState& s = *fState;
    s.deviceId = config.deviceId;
    s.driverVersion = config.driverVersion;
    std::strncpy(s.serial, config.serial.c_str(), sizeof(s.serial) - 1);
    std::string instance = config.instanceId.empty()
                               ? "SIM\\QRX4CARD\\" + std::to_string(index)
                               : config.instanceId;
    std::strncpy(s.instanceId, instance.c_str(), sizeof(s.instanceId) - 1);
    s.bootMs = NowMs();
    s.presentAfterMs = config.presentAfterMs;
    s.readyAfterMs = config.readyAfterMs;
    s.frameRateMilliHz = uint32_t(config.frameRateHz * 1000.0);
    s.taiOffsetNs = config.taiOffsetNs;
    s.faults.agentRunning = config.agentRunning ? 1 : 0;
    s.faults.refusedCodeError = 50;
    // Transmit network blocks: video and audio/anc of link 1, then of link 2.
    const uint32_t blocks[] = {kRegTxVideoBlockLink1, kRegTxOtherBlockLink1, kRegTxVideoBlockLink2,
                               kRegTxOtherBlockLink2};
    // A block's index in this list is also its bit in busyBlocks and busyStuckBlocks. Storage
    // needs the list to tell banked registers from plain ones, so it comes before the first Poke.
    s.bankBlockCount = 4;
    for (uint32_t i = 0; i < 4; ++i)
        s.bankBlocks[i] = QRX4SimBankBlock{blocks[i], kRegTxBlockSpan};

    // The registers hold eight characters, padded with zeros, the first one in the lowest byte:
    // "ABCDEFGH" gives low 0x44434241 and high 0x48474645.
    char serial[8] = {0};
    std::memcpy(serial, config.serial.data(), std::min<size_t>(8, config.serial.size()));
    uint32_t low = 0, high = 0;
    for (int i = 3; i >= 0; --i) {
        low = (low << 8) | uint8_t(serial[i]);
        high = (high << 8) | uint8_t(serial[4 + i]);
    }
    Poke(kRegSerialLow, low);
    Poke(kRegSerialHigh, high);
    Poke(kRegMcuReady, 1);
    Poke(kRegMcuReadyCount, 2);
    Poke(kRegMcuValid, 4);
    Poke(kRegIpFeatures, 0x00000004);
    Poke(kVRegServicesInitialized, 1);
    Poke(kVRegEveryFrameTaskFilter, config.everyFrameTaskMode);
    Poke(kVRegDefaultVideoFormat, config.defaultVideoFormat);
    Poke(kVRegIpConfigStreamRefresh, 0);
    Poke(kRegStreamStatus, config.txVideoFormats);
    Poke(kRegVideoSamples, config.videoSamples);
    uint32_t linkState = 0;
    for (uint32_t l = 0; l < 2; ++l) {
        const QRX4SimCardConfig::Link& link = config.links[l];
        Poke(kRegLinkIp + l, IpWord(link.ip));
        Poke(kRegLinkMask + l, IpWord(link.mask));
        Poke(kRegLinkGateway + l, IpWord(link.gateway));
        std::vector<uint8_t> mac;
        if (ParseHexBytes(link.mac, mac) && mac.size() == 6) {
            // The last two octets sit in the upper half of the second word: 02:11:22:33:44:55 is
            // stored as 0x02112233 and 0x44550000. Text that is not exactly six bytes leaves both
            // registers unwritten.
            Poke(kRegEth0MacHigh + kRegMacLinkStride * l, BigEndianWord(mac, 0));
            Poke(kRegEth0MacHigh + kRegMacLinkStride * l + 1, (uint32_t(mac[4]) << 24) | (uint32_t(mac[5]) << 16));
        }
        if (link.up)
            linkState |= 1u << (30 + l);
    }
    Poke(kRegLinkState, linkState);
    Poke(kRegPtpDomain, config.ptpDomain & 0xFF);
    std::vector<uint8_t> clock;
    // An identity of eight bytes fills the first two words and zeroes the other two; an empty one
    // zeroes all four.
    if (ParseHexBytes(config.ptpClockIdentity, clock))
        for (uint32_t i = 0; i < 4; ++i)
            Poke(kRegPtpClockId + i, BigEndianWord(clock, i * 4));
    Poke(kRegPtpStatus, config.ptpStatus);
    // The registers keep the first octet lowest, and the swap puts it on top: 0x0302010A becomes
    // 0x0A010203 for 10.1.2.3.
    const uint32_t linkIps[2] = {__builtin_bswap32(Peek(kRegLinkIp)), __builtin_bswap32(Peek(kRegLinkIp + 1))};
    QRX4SimSt2110Reset(*this, config.st2110, linkIps);
    // These come last so that they override what was set above. They are applied in order: a
    // repeated register keeps its last value, and an entry for a bank select register decides
    // which bank the later entries of that block land in.
    for (const auto& r : config.registers)
        Poke(r.first, r.second);
}

// Finds a register by linear probing from its hash, wrapping at the end of the table; the mask
// needs a slot count that is a power of two. No slot is freed here, so the first unused one proves
// that the register is absent. Freeing one would cut off entries that were stored behind it.
uint32_t* QRX4SimCard::Slot(uint32_t reg, bool create) {
    QRX4SimCardState& s = *fState;
    const uint32_t m = kQRX4SimRegSlots - 1;
    for (uint32_t i = 0, at = HashReg(reg) & m; i < kQRX4SimRegSlots; ++i, at = (at + 1) & m) {
        QRX4SimRegSlot& slot = s.regs[at];
        if (slot.used && slot.reg == reg)
            return &slot.value;
        if (!slot.used) {
            // Leave a quarter free so probes stay short; a full table drops new registers.
            if (!create || s.regCount >= kQRX4SimRegSlots - kQRX4SimRegSlots / 4)
                return nullptr;
            slot.used = 1;
            slot.reg = reg;
            slot.value = 0;
            ++s.regCount;
            return &slot.value;
        }
    }
    return nullptr;
}

// Probes like Slot, but register and bank form the key together, so one register takes a separate
// slot for each bank it was written in.
uint32_t* QRX4SimCard::BankedSlot(uint32_t reg, uint32_t bank, bool create) {
    QRX4SimCardState& s = *fState;
    const uint32_t m = kQRX4SimBankedSlots - 1;
    for (uint32_t i = 0, at = HashReg(reg ^ (bank << 20)) & m; i < kQRX4SimBankedSlots; ++i, at = (at + 1) & m) {
        QRX4SimBankedSlot& slot = s.banked[at];
        if (slot.used && slot.reg == reg && slot.bank == bank)
            return &slot.value;
        if (!slot.used) {
            if (!create || s.bankedCount >= kQRX4SimBankedSlots - kQRX4SimBankedSlots / 4)
                return nullptr;
            slot.used = 1;
            slot.reg = reg;
            slot.bank = bank;
            slot.value = 0;
            ++s.bankedCount;
            return &slot.value;
        }
    }
    return nullptr;
}

int QRX4SimCard::BankBlockOf(uint32_t reg) const {
    // The second bound keeps the loop inside the array whatever count the state holds.
    for (uint32_t b = 0; b < fState->bankBlockCount && b < kQRX4SimMaxBankBlocks; ++b) {
        const QRX4SimBankBlock& blk = fState->bankBlocks[b];
        if (reg >= blk.base && reg < blk.base + blk.span)
            return int(b);
    }
    return -1;
}

// Null means that nothing backs the register: Peek then gives 0, and Poke and WriteCard drop the
// value without an error.
uint32_t* QRX4SimCard::Storage(uint32_t reg, bool create) {
    if (reg >= kRegLUT12Bit && reg < kRegLUT12Bit + kQRX4SimLut12Words) {
        // The window shows the component that the page field of the LUT
        // control selects; page 0 shows none.
        const uint32_t* control = Slot(kRegLUTV2Control, false);
        // The page is a two-bit field: a control word of 0x02000000 selects page 2, which is
        // lut12[1].
        const uint32_t page = control ? (*control >> kLut12PageShift) & 3 : 0;
        return page ? &fState->lut12[page - 1][reg - kRegLUT12Bit] : nullptr;
    }
    int b = BankBlockOf(reg);
    if (b >= 0) {
        uint32_t base = fState->bankBlocks[b].base;
        // Status and bank select exist once per block. The bank select must stay outside the banks
        // because it is what finds the bank; until it is written, bank 0 counts as selected.
        if (reg != base + kRegTxBlockStatus && reg != base + kRegTxBlockBank) {
            uint32_t* bank = Slot(base + kRegTxBlockBank, false);
            return BankedSlot(reg, bank ? *bank : 0, create);
        }
    }
    return Slot(reg, create);
}

// The identity registers live in the card's identity fields, not in the
// register table: the tool must show and change what the driver answers.
uint32_t QRX4SimCard::Peek(uint32_t reg) const {
    if (reg == kRegBoardID)
        return fState->deviceId;
    if (reg == kVRegDriverVersion)
        return fState->driverVersion;
    uint32_t* p = const_cast<QRX4SimCard*>(this)->Storage(reg, false);
    return p ? *p : 0;
}

void QRX4SimCard::Poke(uint32_t reg, uint32_t value) {
    if (reg == kRegBoardID)
        fState->deviceId = value;
    else if (reg == kVRegDriverVersion)
        fState->driverVersion = value;
    else if (uint32_t* p = Storage(reg, true))
        *p = value;
}

// Takes the bank as given and does not check that the register belongs to a block. A value stored
// this way for a plain register would never be seen by Peek, which looks in the plain table.
void QRX4SimCard::PokeBanked(uint32_t reg, uint32_t bank, uint32_t value) {
    if (uint32_t* p = BankedSlot(reg, bank, true))
        *p = value;
}

uint32_t QRX4SimCard::PeekBanked(uint32_t reg, uint32_t bank) const {
    uint32_t* p = const_cast<QRX4SimCard*>(this)->BankedSlot(reg, bank, false);
    return p ? *p : 0;
}

bool QRX4SimCard::IsFailing(const uint32_t* regs, uint32_t count, uint32_t reg) const {
    for (uint32_t i = 0; i < count && i < kQRX4SimMaxFaultItems; ++i)
        if (regs[i] == reg)
            return true;
    return false;
}

// Counts from the start time the caller passes in, whereas IsReady counts from bootMs in the
// card's state.
bool QRX4SimCard::IsPresent(uint64_t processStartMs) const {
    return NowMs() >= processStartMs + fState->presentAfterMs;
}

bool QRX4SimCard::IsReady() const { return NowMs() >= fState->bootMs + fState->readyAfterMs; }

uint64_t QRX4SimCard::TaiNs() const {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // A negative offset wraps when cast, and the unsigned sum wraps back, so -5 still takes 5 ns
    // off.
    return uint64_t(ts.tv_sec) * 1000000000ULL + uint64_t(ts.tv_nsec) + kTaiMinusUtcNs + uint64_t(fState->taiOffsetNs);
}

uint64_t QRX4SimCard::InterruptCount(uint32_t type) const {
    if (QRX4SimRegisterFile::IsManualClock(fState))
        return QRX4SimRegisterFile::ManualInterruptCount(fState, type);
    // Vertical interrupts of output 1 and the inputs come at the frame rate.
    const bool vertical = type == 0 || type == 2 || type == 3 || type == 24 || type == 25 || (type >= 29 && type <= 32);
    if (!vertical)
        return 0;
    // The count follows from the time since boot, so nothing has to tick. Milliseconds times
    // millihertz is a millionth of a frame: 2000 ms at 50000 gives 100. Dividing before
    // multiplying would lose the part below one frame.
    return (NowMs() - fState->bootMs) * fState->frameRateMilliHz / 1000000ULL;
}

uint32_t QRX4SimCard::ReadCard(uint32_t reg, uint32_t mask, uint32_t shift, uint32_t& outValue) {
    QRX4SimCardState& s = *fState;
    // Shifting a 32-bit value by 32 or more is undefined in C++, so such a request is refused
    // before any shift.
    if (shift > 31)
        return 87;
    if (IsFailing(s.faults.failReadRegs, s.faults.failReadCount, reg))
        return kErrorGenFailure;
    uint32_t v = 0;
    QRX4SimMcu mcu(fState);
    if (mcu.Read(reg, v)) {
        outValue = (v & mask) >> shift;
        return 0;
    }
    if (QRX4SimFlash::IsFlashRegister(*this, reg)) {
        const uint32_t result = QRX4SimFlash::Read(*this, reg, v);
        outValue = (v & mask) >> shift;
        return result;
    }
    switch (reg) {
    case kRegBoardID:
        v = s.deviceId;
        break;
    case kVRegDriverVersion:
        v = s.driverVersion;
        break;
    case kRegMcuReady:
    case kRegMcuReadyCount:
    case kRegMcuValid:
        // The stored values are there from Reset on, but stay hidden as 0 until readyAfterMs has
        // passed.
        v = IsReady() ? Peek(reg) : 0;
        break;
    case kRegPtpTimeHigh: {
        // Reading the high word latches the low word of the same instant, and the next low read
        // uses up that latch. Without it, a low word that wrapped between the two reads, as it
        // does about every 4.29 s, would give a time that far off.
        uint64_t ns = TaiNs();
        s.ptpLowLatch = uint32_t(ns);
        s.ptpLatched = 1;
        v = uint32_t(ns >> 32);
        break;
    }
    case kRegPtpTimeLow:
        v = s.ptpLatched ? s.ptpLowLatch : uint32_t(TaiNs());
        s.ptpLatched = 0;
        break;
    case kVRegMailBoxAcquire:
        // The driver frees the lock of a process that went away holding it, as
        // it does when that process's handle is closed.
        if (s.lockHeld && s.lockPid && kill(pid_t(s.lockPid), 0) != 0 && errno == ESRCH)
            s.lockHeld = 0;
        // The lock does not nest: a process that already holds it gets 0 as well when it asks
        // again.
        if (s.lockHeld || s.faults.lockHeldByOther) {
            v = 0;
        } else {
            s.lockHeld = 1;
            s.lockPid = uint32_t(getpid());
            v = 1;
        }
        break;
    case kVRegMailBoxRelease:
        s.lockHeld = 0;
        s.lockPid = 0;
        v = 1;
        break;
    case kVRegMailBoxAbort:
        v = (s.lockHeld || s.faults.lockHeldByOther) ? 1 : 0;
        break;
    case kVRegAgentCheck:
        // A running agent shows as one step every 500 ms: 2600 ms after boot the value is
        // heartbeatBase + 5. Otherwise the stored value is shown and stands still.
        v = s.faults.agentRunning ? s.heartbeatBase + uint32_t((NowMs() - s.bootMs) / 500) : Peek(reg);
        break;
    case kRegFifoRx:
        if (s.rxFifo.count) {
            v = s.rxFifo.words[s.rxFifo.head];
            s.rxFifo.head = (s.rxFifo.head + 1) % kQRX4SimFifoWords;
            --s.rxFifo.count;
        }
        break;
    case kRegFifoStatus:
        // Bit 0 says that nothing waits to be received, bit 1 that a sent word would not be taken.
        // An idle card therefore reads 1.
        v = (s.rxFifo.count == 0 ? 1u : 0u) |
            ((s.faults.fifoStall || s.txFifo.count == kQRX4SimFifoWords || mcu.TransmitFull()) ? 2u : 0u);
        break;
    default: {
        v = Peek(reg);
        int b = BankBlockOf(reg);
        if (b >= 0 && reg == s.bankBlocks[b].base + kRegTxBlockStatus &&
            ((s.busyBlocks | s.faults.busyStuckBlocks) & (1u << b))) {
            // A drain ends within one status read; a stuck block never does.
            v |= 2;
            s.busyBlocks &= ~(1u << b);
        }
        break;
    }
    }
    outValue = (v & mask) >> shift;
    return 0;
}

uint32_t QRX4SimCard::WriteCard(uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift) {
    QRX4SimCardState& s = *fState;
    if (shift > 31)
        return 87;
    if (IsFailing(s.faults.failWriteRegs, s.faults.failWriteCount, reg))
        return kErrorGenFailure;
    // failLaterTaken counts the writes still let through: with 2, the third write to the register
    // fails, and so do those after it.
    if (s.faults.failLaterOn && s.faults.failLaterReg == reg) {
        if (s.faults.failLaterTaken == 0)
            return kErrorGenFailure;
        --s.faults.failLaterTaken;
    }
    const uint32_t bits = (value << shift) & mask;
    switch (reg) {
    case kRegBoardID:
    case kVRegDriverVersion:
        return 0;  // read-only on the card; the write is taken and changes nothing
    case kRegFifoTx: {
        uint32_t word = (Peek(reg) & ~mask) | bits;
        QRX4SimMcu mcu(fState);
        // A word that finds no room is dropped although the write reports success, so a sender has
        // to look at bit 1 of the status register first.
        if (!s.faults.fifoStall && s.txFifo.count < kQRX4SimFifoWords && !mcu.TransmitFull()) {
            s.txFifo.words[(s.txFifo.head + s.txFifo.count) % kQRX4SimFifoWords] = word;
            ++s.txFifo.count;
            mcu.TransmitWordTaken();
        }
        return 0;
    }
    default:
        if (QRX4SimOwnership::IsOwnershipRegister(reg))
            return QRX4SimOwnership::Write(*this, reg, (Peek(reg) & ~mask) | bits);
        // Flash gets only the shifted and masked bits, while the ownership and bitstream code get
        // the whole register as it would be after the write.
        if (QRX4SimFlash::IsFlashRegister(*this, reg))
            return QRX4SimFlash::Write(*this, reg, bits);
        if (QRX4SimBitstream::IsBitstreamRegister(reg))
            return QRX4SimBitstream::Write(*this, reg, (Peek(reg) & ~mask) | bits);
        break;
    }
    // Stopping a block that is sending leaves it draining: its status reads
    // busy once. A block that sends nothing has nothing to drain.
    const int b = BankBlockOf(reg);
    // Worked out before the store below, because afterwards the run bit is gone and the block
    // would no longer count as sending. The merged value is tested, so a write whose mask leaves
    // out the run bit does not stop the block.
    const bool drains = b >= 0 && reg == s.bankBlocks[b].base + kRegTxBlockControl && IsTransmitSending(uint32_t(b)) &&
                        !(((Peek(reg) & ~mask) | bits) & kTxControlRun);
    if (uint32_t* p = Storage(reg, true))
        *p = (*p & ~mask) | bits;
    if (drains)
        s.busyBlocks |= 1u << b;
    return 0;
}

bool QRX4SimCard::IsTransmitSending(uint32_t block) const {
    const uint32_t base = fState->bankBlocks[block].base;
    return (Peek(base + kRegTxBlockControl) & kTxControlRun) && (Peek(base + kRegTxBlockLinkEnable) & 1);
}

bool QRX4SimCard::GetVirtualData(uint32_t tag, std::vector<uint8_t>& out) const {
    for (const QRX4SimVDataSlot& slot : fState->vdata)
        if (slot.used && slot.tag == tag) {
            out.assign(slot.bytes, slot.bytes + slot.size);
            return true;
        }
    out.clear();
    return false;
}

bool QRX4SimCard::SetVirtualData(uint32_t tag, const uint8_t* bytes, uint32_t size) {
    if (size > kQRX4SimVDataBytes)
        return false;
    QRX4SimVDataSlot* free = nullptr;
    for (QRX4SimVDataSlot& slot : fState->vdata) {
        if (slot.used && slot.tag == tag) {
            // A slot that already has the tag wins over an unused one found earlier; otherwise the
            // tag would end up stored twice.
            free = &slot;
            break;
        }
        if (!slot.used && !free)
            free = &slot;
    }
    if (!free)
        return false;
    free->used = 1;
    free->tag = tag;
    free->size = size;
    if (size)
        std::memcpy(free->bytes, bytes, size);
    return true;
}

void QRX4SimCard::PushReceiveWord(uint32_t word) {
    QRX4SimFifo& f = fState->rxFifo;
    // A full FIFO keeps its older words and drops the new one.
    if (f.count < kQRX4SimFifoWords) {
        f.words[(f.head + f.count) % kQRX4SimFifoWords] = word;
        ++f.count;
    }
}

bool QRX4SimCard::PopTransmitWord(uint32_t& word) {
    QRX4SimFifo& f = fState->txFifo;
    if (!f.count)
        return false;
    word = f.words[f.head];
    f.head = (f.head + 1) % kQRX4SimFifoWords;
    --f.count;
    return true;
}

void QRX4SimCard::LogRequest(uint32_t code, const void* in, uint32_t inLength, uint32_t outLength, uint32_t error,
                             const std::vector<uint8_t>& aux) {
    QRX4SimCardState& s = *fState;
    // The log is a ring: request n goes to slot (n - 1) % kQRX4SimLogEntries and overwrites the
    // oldest entry. Numbering starts at 1.
    QRX4SimLogEntry& e = s.log[s.logSeq % kQRX4SimLogEntries];
    e.seq = ++s.logSeq;
    e.timeMs = NowMs();
    e.code = code;
    e.inLength = inLength;
    e.outLength = outLength;
    e.result = error == 0 ? 1 : 0;
    e.error = error;
    e.pid = uint32_t(getpid());
    // inLength keeps the full size, so a reader can tell from copied whether the data was cut.
    e.copied = in ? std::min(inLength, kQRX4SimLogBytes) : 0;
    if (e.copied)
        std::memcpy(e.data, in, e.copied);
    e.auxCopied = uint32_t(std::min<size_t>(aux.size(), kQRX4SimLogAuxBytes));
    if (e.auxCopied)
        std::memcpy(e.aux, aux.data(), e.auxCopied);
}
