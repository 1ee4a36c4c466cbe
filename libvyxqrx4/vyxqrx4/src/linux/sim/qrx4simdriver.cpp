/*
 * Stands in for the card's kernel driver inside the calling process: it takes device control
 * requests and answers them from the simulated cards' state. Ioctl copies the input, finds the
 * card and passes the copy to TaggedMessage for messages that carry pointers or to Dispatch for
 * the others, then logs the request and copies the answer back. A ticker thread watches interrupt
 * counts and signals the handles that EventRequest registered. Locks nest in one order:
 * configuration, card, events. Ordinary calls share the configuration lock, while replacing the
 * cards takes it exclusively, after the ticker has been stopped.
 */
#include "vyxqrx4/src/linux/sim/qrx4simdriver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "vyxqrx4/src/linux/sim/qrx4simbitstream.h"
#include "vyxqrx4/src/linux/sim/qrx4simbytes.h"
#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/linux/sim/qrx4simregisterfile.h"
#include "vyxqrx4/src/linux/sim/qrx4simstate.h"
#include "vyxqrx4/src/linux/sim/qrx4simstreaming.h"
#include "vyxqrx4/src/win/qrx4driverrequests.h"
#include "vyxqrx4/src/win/qrx4requestheader.h"

namespace {

// Windows system error numbers, which the host expects from a device control call; 0 means success
// throughout.
const uint32_t kErrorInvalidFunction = 1;
const uint32_t kErrorFileNotFound = 2;
const uint32_t kErrorGenFailure = 31;
const uint32_t kErrorNotSupported = 50;
const uint32_t kErrorInvalidParameter = 87;

// The interface class GUID in its 16-byte form, as every fixed request carries it.
const uint8_t kInterfaceGuid[16] = {0xe5, 0x39, 0x4b, 0x84, 0x8e, 0xc9, 0xa1, 0x45,
                                    0x84, 0xde, 0x3b, 0xaf, 0x3f, 0x4f, 0x9f, 0x14};

// Both lengths must match exactly. A mask of 0x2 accepts only header flags 1, 0x4 only 2, and 0x6
// both.
struct FixedRequest {
    QRX4DriverRequest request;
    uint32_t inLength;
    uint32_t outLength;
    uint32_t flags;  // bit f: header flags value f accepted
};

// The fixed-layout requests: sizes each way and accepted header flags.
const FixedRequest kFixed[] = {
    {kQRX4RequestRegister, 40, 40, 0x6},
    {kQRX4RequestMapping, 48, 48, 0x6},
    {kQRX4RequestInterruptConfig, 32, 32, 0x6},
    {kQRX4RequestDma, 80, 80, 0x6},
    {kQRX4RequestACControl, 56, 56, 0x4},
    {kQRX4RequestACStatus, 112, 112, 0x2},
    {kQRX4RequestFrameStamp, 168, 168, 0x2},
    {kQRX4RequestACTransfer, 360, 160, 0x2},
    {kQRX4RequestEvent, 40, 40, 0x6},
    {kQRX4RequestACTransferEx, 880, 160, 0x2},
    {kQRX4RequestSegmentedDma, 88, 88, 0x6},
    {kQRX4RequestACTransferEx2, 920, 160, 0x2},
    {kQRX4RequestFrameStampEx2, 208, 208, 0x2},
    {kQRX4RequestCaptureTask, 208, 208, 0x4},
    {kQRX4RequestBitfileInfo, 1136, 1136, 0x6},
    {kQRX4RequestACInitEx, 88, 88, 0x4},
    {kQRX4RequestP2PDma, 80, 80, 0x6},
};

// Null for a number that is no fixed-layout request.
const FixedRequest* FixedRequestFor(uint32_t n) {
    for (const FixedRequest& f : kFixed)
        if (f.request == n)
            return &f;
    return nullptr;
}

// The variable-length requests and the fixed ones; any other number is no request.
bool IsRequest(uint32_t n) { return n == kQRX4RequestMessage || n == kQRX4RequestHevc || FixedRequestFor(n); }

// The first word of a tagged message and the last word of its trailer. Both are checked before the
// message has any effect.
const uint32_t kTagQRX4 = 0x51525834;
const uint32_t kTagTrailer = 0x71727834;

// A tagged message in the register file's access log, before the accesses it makes.
uint32_t RecordMessage(QRX4SimCard& card, uint32_t type, uint32_t error) {
    // Hands the error back so that a refusal can be recorded and returned in one statement.
    QRX4SimRegisterFile::Record(card.State(), QRX4SimRegisterFile::kMessage, type, 0, 0, 0, error);
    return error;
}

// Reads exactly four characters, the first into the top byte: "vdat" is 0x76646174.
uint32_t FourCC(const char* s) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

// The trailer is two words, found by counting back from the end: in the 128-byte "regR" they lie
// at 120 and 124, in the 600-byte "xfer" at 588 and 592 with padding behind.
struct RecordType {
    const char* name;
    uint32_t size;           // 0: the caller gives the size
    uint32_t trailerFromEnd; // 12 where 4 bytes of padding follow the trailer
};

const RecordType kRecordTypes[] = {
    {"xfer", 600, 12}, {"xfst", 280, 8}, {"stmp", 200, 8}, {"stat", 120, 12}, {"regR", 128, 8},
    {"regW", 104, 8},  {"bnkS", 96, 8},  {"sdiS", 0, 8},   {"vdat", 72, 8},   {"btst", 264, 8},
    {"bflk", 200, 8},  {"stch", 248, 8}, {"stbu", 0, 8},
};

using QRX4SimBytes::PutU32;
using QRX4SimBytes::U32;
using QRX4SimBytes::U64;

// An embedded buffer {u64 pointer, u32 count, u32 flags, u64 reserved}; the
// driver dereferences the caller's pointer as it stands.
struct Embedded {
    uint8_t* pointer;
    uint32_t count;
};
// Copies out only the pointer and the count eight bytes after it; nothing is followed yet. The
// address is usable because this driver runs in the caller's own process.
Embedded BufferAt(const uint8_t* record, uint32_t at) {
    return Embedded{reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(U64(record, at))), U32(record, at + 8)};
}
// count is in bytes. A need of zero accepts even a null pointer. Callers multiply in 64 bits, so a
// count of 0x40000000 words needs 0x100000000 bytes and is refused instead of wrapping to 0.
bool Holds(const Embedded& b, uint64_t bytes) { return bytes == 0 || (b.pointer && b.count >= bytes); }

// Collects what the caller's pointers lead to, so the log can show the contents and not just
// addresses.
void AppendAux(std::vector<uint8_t>& aux, const uint8_t* p, uint32_t n) {
    if (p && n)
        aux.insert(aux.end(), p, p + n);
}

// Whether a request reads reg, in any of the ways the card library reads one: the register
// alone, a list that names it, or a banked read of it. A record's buffer is followed only when
// it holds what the record says, as the driver checks it.
bool ReadsRegister(uint32_t n, const uint8_t* buf, uint32_t inLength, uint32_t reg) {
    // Flags 1 at byte 20 mark a read, and the register number follows at byte 24. This runs before
    // the request is validated, so each branch checks the length for itself.
    if (n == kQRX4RequestRegister)
        return inLength >= 40 && U32(buf, 20) == 1 && U32(buf, 24) == reg;
    if (n != kQRX4RequestMessage || inLength < 40 || U32(buf, 0) != kTagQRX4)
        return false;
    const uint32_t type = U32(buf, 4);
    // Only the target counts as read; the bank register is written. A nonzero word at 32 makes it
    // a banked write, which does not match.
    if (type == FourCC("bnkS") && inLength == 96) {
        const Embedded target = BufferAt(buf, 64);
        return U32(buf, 32) == 0 && Holds(target, 16) && U32(target.pointer, 0) == reg;
    }
    if (type != FourCC("regR") || inLength != 128)
        return false;
    const uint32_t count = U32(buf, 32);
    const Embedded requested = BufferAt(buf, 40);
    if (!Holds(requested, uint64_t(count) * 4))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (U32(requested.pointer, i * 4) == reg)
            return true;
    return false;
}

// A hang fault where the card keeps it: the register and how late its requests are answered.
struct HangFault {
    // Pointers into the shared state rather than copies, so a waiting request can see the fault
    // being changed by another process.
    const uint32_t* reg;
    const uint32_t* ms;
};

// The hang fault a request falls under; null fields when none.
HangFault HangOf(const QRX4SimFaults& f, uint32_t n, const uint8_t* buf, uint32_t inLength) {
    // A delay of 0 means the fault is off. This test covers the single-register request alone;
    // reads go through ReadsRegister, which also looks inside messages. No request matches both,
    // as one needs flags other than 1 and the other needs a read.
    if (f.hangWriteMs && n == kQRX4RequestRegister && inLength >= 40 && U32(buf, 20) != 1 &&
        U32(buf, 24) == f.hangWriteReg)
        return HangFault{&f.hangWriteReg, &f.hangWriteMs};
    if (f.hangReadMs && ReadsRegister(n, buf, inLength, f.hangReadReg))
        return HangFault{&f.hangReadReg, &f.hangReadMs};
    return HangFault{nullptr, nullptr};
}

}  // namespace

// Built on the first call; the language makes other threads wait until the constructor, which
// loads the configuration, has finished.
QRX4SimDriver& QRX4SimDriver::Instance() {
    static QRX4SimDriver driver;
    return driver;
}

QRX4SimDriver::QRX4SimDriver() {
    fStartMs = QRX4SimCard::NowMs();
    const char* path = std::getenv("VYX_QRX4_SIM_CONFIG");
    if (path && *path) {
        std::string error;
        QRX4SimConfig config;
        // A broken configuration leaves the host without cards, as a host
        // without the driver; say why once, the program has no other way to tell.
        if (!QRX4SimConfig::Load(path, config, error) || !Apply(config, error))
            std::fprintf(stderr, "Error: simulated cards: %s\n", error.c_str());
        // Missing members do not stop the cards, so they are reported separately from a failed
        // load.
        for (const std::string& m : config.missing)
            std::fprintf(stderr, "Error: simulated cards: configuration '%s': %s\n", path, m.c_str());
    }
}

// The ticker uses this object, and destroying a thread that is still joinable would end the
// program.
QRX4SimDriver::~QRX4SimDriver() { StopTicker(); }

// The file is parsed before the running cards are touched. If that fails, they are removed all the
// same, so a false result leaves no cards from the earlier configuration.
bool QRX4SimDriver::Configure(const std::string& configPath, std::string& error) {
    QRX4SimConfig config;
    if (!QRX4SimConfig::Load(configPath, config, error)) {
        Unconfigure();
        return false;
    }
    // Must come before the exclusive lock: the ticker takes this lock shared, so joining it while
    // holding the lock could wait forever.
    StopTicker();
    std::unique_lock<std::shared_mutex> lock(fConfigMutex);
    return Apply(config, error);
}

bool QRX4SimDriver::ConfigureText(const std::string& configText, std::string& error) {
    QRX4SimConfig config;
    if (!QRX4SimConfig::LoadText(configText, config, error)) {
        Unconfigure();
        return false;
    }
    StopTicker();
    std::unique_lock<std::shared_mutex> lock(fConfigMutex);
    return Apply(config, error);
}

void QRX4SimDriver::Unconfigure() {
    StopTicker();
    std::unique_lock<std::shared_mutex> lock(fConfigMutex);
    fStore.Detach();
    QRX4SimRegisterFile::ForgetAll();
    QRX4SimStreaming::ForgetAll();
    fConfig = QRX4SimConfig();
}

// Replaces every card. The ticker must be stopped and the configuration lock held exclusively; the
// constructor needs neither, since no other thread can use the object yet. On failure the store is
// detached and fConfig stays empty.
bool QRX4SimDriver::Apply(const QRX4SimConfig& config, std::string& error) {
    {
        std::lock_guard<std::mutex> ev(fEventMutex);
        // Event registrations do not carry over to the new cards; the host has to register its
        // handles again.
        fSubscribers.clear();
    }
    fTransfers.Reset();
    fBufferLocks.Reset();
    for (uint32_t i = 0; i < config.cards.size(); ++i)
        fTransfers.SetMemoryBytes(i, config.cards[i].deviceId, config.cards[i].frameMemoryBytes);
    QRX4SimRegisterFile::ForgetAll();
    QRX4SimStreaming::ForgetAll();
    fConfig = QRX4SimConfig();
    fStartMs = QRX4SimCard::NowMs();
    if (!fStore.Attach(config, error)) {
        fStore.Detach();
        return false;
    }
    // Presence delays run from when the cards exist: mapping and clearing
    // the state can take a good part of a second on a loaded host.
    fStartMs = QRX4SimCard::NowMs();
    fConfig = config;
    return true;
}

uint32_t QRX4SimDriver::ConfiguredCardCount() const {
    std::shared_lock<std::shared_mutex> lock(fConfigMutex);
    return fStore.CardCount();
}

bool QRX4SimDriver::IsPresent(uint32_t index) const {
    // Counted before the lookup, so questions about an index without a card count as well.
    ++fPresenceQueries;
    std::shared_lock<std::shared_mutex> lock(fConfigMutex);
    QRX4SimCardState* state = fStore.Card(index);
    if (!state)
        return false;
    QRX4SimStore::Lock cardLock(state);
    return QRX4SimCard(state).IsPresent(fStartMs);
}

// Built from the index alone, so it needs no lock and also works for a card that is not present
// yet. The braces hold the text form of kInterfaceGuid, whose first three fields are stored low
// byte first: 844b39e5 is e5 39 4b 84 there.
std::string QRX4SimDriver::InterfacePath(uint32_t index) const {
    return "\\\\?\\qrx4sim#card" + std::to_string(index) + "#{844b39e5-c98e-45a1-84de-3baf3f4f9f14}";
}

std::string QRX4SimDriver::InstanceId(uint32_t index) const {
    std::shared_lock<std::shared_mutex> lock(fConfigMutex);
    QRX4SimCardState* state = fStore.Card(index);
    if (!state)
        return std::string();
    QRX4SimStore::Lock cardLock(state);
    return std::string(state->instanceId);
}

// Finds the index by rebuilding each path and comparing exactly, including letter case. Gives -1
// when none fits. Presence is not considered.
int QRX4SimDriver::FindCard(const std::string& path) const {
    uint32_t count = ConfiguredCardCount();
    for (uint32_t i = 0; i < count; ++i)
        if (path == InterfacePath(i))
            return int(i);
    return -1;
}

// fn runs under the shared configuration lock and the card's lock. It must not reconfigure the
// driver, which would wait for a lock its own thread holds, and must not keep the card reference
// afterwards.
bool QRX4SimDriver::WithCard(uint32_t index, const std::function<void(QRX4SimCard&)>& fn) {
    std::shared_lock<std::shared_mutex> lock(fConfigMutex);
    QRX4SimCardState* state = fStore.Card(index);
    if (!state)
        return false;
    QRX4SimStore::Lock cardLock(state);
    QRX4SimCard card(state);
    fn(card);
    return true;
}

// Signals at once, without waiting for the ticker's next round. The callback runs under
// fEventMutex, so it must not register events or replace the signal itself.
void QRX4SimDriver::SignalInterrupt(uint32_t card, uint32_t type) {
    std::lock_guard<std::mutex> ev(fEventMutex);
    auto it = fSubscribers.find({card, type});
    if (it == fSubscribers.end() || !fSignal)
        return;
    for (uint64_t h : it->second)
        fSignal(h);
}

// Returns the former function so a caller can put it back. As signals are sent under the same
// mutex, the former one is no longer running when this returns.
std::function<void(uint64_t)> QRX4SimDriver::SetEventSignal(std::function<void(uint64_t)> signal) {
    std::lock_guard<std::mutex> ev(fEventMutex);
    std::swap(fSignal, signal);
    return signal;
}

// Returns an error number, or 0 with the answer's length in outReturned. Refused requests leave
// out untouched and the length at 0.
uint32_t QRX4SimDriver::Ioctl(uint32_t card, uint32_t code, const void* in, uint32_t inLength, void* out,
                              uint32_t outLength, uint32_t& outReturned) {
    outReturned = 0;
    // Held for the whole call, including a late answer, so the state pointer stays valid. A
    // reconfiguration therefore waits until hung requests are done.
    std::shared_lock<std::shared_mutex> lock(fConfigMutex);
    QRX4SimCardState* state = fStore.Card(card);
    if (!state)
        return 6;  // the card went away under the handle
    if ((inLength && !in) || (outLength && !out))
        return 998;  // ERROR_NOACCESS: the buffers must be there
    // Buffered method: the driver works on its own copy and copies the answer back.
    std::vector<uint8_t> buf(std::max(inLength, outLength) + 8, 0);
    if (inLength)
        std::memcpy(buf.data(), in, inLength);
    std::vector<uint8_t> aux;
    uint32_t error = 0;
    HangFault hang{nullptr, nullptr};
    uint32_t lateReg = 0, lateMs = 0;
    {
        QRX4SimStore::Lock cardLock(state);
        QRX4SimCard simCard(state);
        const uint32_t n = (code - kQRX4ControlCodeBase) / 4;
        // Looked up before the request runs, and lateness is noted whatever the outcome. The
        // request itself takes effect now; only its answer is held back.
        hang = HangOf(state->faults, n, buf.data(), inLength);
        if (hang.ms) {
            lateReg = *hang.reg;
            lateMs = *hang.ms;
            ++state->lateUnderWay;
        }
        // A code below the base would wrap in the subtraction, and base + 6 would divide down to
        // request 1, so both are excluded before n is trusted as a request number.
        if (code < kQRX4ControlCodeBase || (code - kQRX4ControlCodeBase) % 4 != 0 || !IsRequest(n)) {
            error = kErrorInvalidFunction;
        } else if (state->faults.refusedCodes & (1u << n)) {
            error = state->faults.refusedCodeError ? state->faults.refusedCodeError : kErrorNotSupported;
        } else if (n == kQRX4RequestMessage) {
            error = TaggedMessage(simCard, buf.data(), inLength, outLength, aux);
        } else {
            error = Dispatch(card, n, buf.data(), inLength, outLength, aux);
        }
        // Logs the caller's input, not buf, which may already hold the answer. Under the card's
        // lock, log order is the order in which requests took effect.
        simCard.LogRequest(code, in, inLength, outLength, error, aux);
        if (error == 0 && outLength) {
            std::memcpy(out, buf.data(), outLength);
            outReturned = outLength;
            // This fault understates the length only: with 40 bytes asked and a limit of 16, all
            // 40 are written but 16 are reported.
            if (n < 32 && (state->faults.shortAnswerCodes & (1u << n)))
                outReturned = std::min(outLength, state->faults.shortAnswerBytes);
        }
    }
    // Outside the card's lock: the card and its other callers go on meanwhile. Taking the fault
    // off (or another in its place) answers a request under way at once, as a driver that gives
    // up on the device.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(lateMs);
    // Sleeps at most 10 ms at a time and then looks at the fault again under the lock. Setting the
    // same register and delay once more is no change and releases nobody.
    while (lateMs && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(lateMs, 10)));
        QRX4SimStore::Lock cardLock(state);
        if (*hang.ms != lateMs || *hang.reg != lateReg)
            break;
    }
    // Tests the copy and not the fault itself, so the count goes down again even when the fault
    // was removed meanwhile.
    if (lateMs) {
        QRX4SimStore::Lock cardLock(state);
        --state->lateUnderWay;
    }
    return error;
}

// Needs the configuration and card locks held. The answer replaces the request in buf, so whatever
// a branch leaves alone goes back to the caller as it was sent.
uint32_t QRX4SimDriver::Dispatch(uint32_t card, uint32_t n, uint8_t* buf, uint32_t inLength, uint32_t outLength,
                                 std::vector<uint8_t>& aux) {
    (void)aux;
    // This request has no fixed length, so it bypasses the table and gets its lengths passed
    // along.
    if (n == kQRX4RequestHevc)
        return QRX4SimStreaming::Hevc(fStore.Card(card), buf, inLength, outLength);
    const FixedRequest* fixed = FixedRequestFor(n);
    if (!fixed)
        return kErrorInvalidFunction;
    const FixedRequest& f = *fixed;
    if (inLength != f.inLength || outLength != f.outLength)
        return kErrorInvalidParameter;
    // The header repeats the request number at byte 16, and it must agree with the one derived
    // from the control code.
    if (std::memcmp(buf, kInterfaceGuid, 16) != 0 || U32(buf, 16) != n)
        return kErrorInvalidParameter;
    const uint32_t flags = U32(buf, 20);
    // The range test comes first to keep the shift small. Flags 0 always fail, as no mask in the
    // table has bit 0; flags 1 against mask 0x4 fail because 0x4 & 0x2 is 0.
    if (flags > 2 || !(f.flags & (1u << flags)))
        return kErrorInvalidParameter;
    QRX4SimCardState* state = fStore.Card(card);
    QRX4SimCard simCard(state);
    switch (n) {
    case kQRX4RequestRegister: {
        const uint32_t reg = U32(buf, 24), mask = U32(buf, 32), shift = U32(buf, 36);
        if (flags == 1) {
            uint32_t value = 0;
            uint32_t e = simCard.Read(reg, mask, shift, value);
            // On a failed read the value field keeps what the caller sent.
            if (!e)
                PutU32(buf, 28, value);
            return e;
        }
        return simCard.Write(reg, U32(buf, 28), mask, shift);
    }
    case kQRX4RequestMapping:
    case kQRX4RequestDma:
    case kQRX4RequestSegmentedDma:
    case kQRX4RequestP2PDma:
        return fTransfers.Request(card, n, buf);
    case kQRX4RequestACControl:
    case kQRX4RequestACInitEx:
        return QRX4SimStreaming::Control(state, n, buf);
    case kQRX4RequestACStatus:
        return QRX4SimStreaming::LegacyStatus(state, buf);
    case kQRX4RequestACTransfer:
    case kQRX4RequestACTransferEx:
    case kQRX4RequestACTransferEx2:
        // The answer is 160 bytes of zeros, header included, whichever of the three input sizes
        // came in.
        std::memset(buf, 0, outLength);
        return 0;
    case kQRX4RequestEvent:
        return EventRequest(card, buf);
    case kQRX4RequestBitfileInfo:
        return BitfileRecord(flags, buf, outLength);
    default:
        // Interrupt setup, both frame stamps and the capture task end here, and their records
        // return unchanged.
        return 0;  // accepted with no effect
    }
}

// The driver's bitfile record: a read answers a record that says only its own
// size (the simulated card has no flash header); a write is taken and dropped.
uint32_t QRX4SimDriver::BitfileRecord(uint32_t flags, uint8_t* buf, uint32_t outLength) {
    // The first 24 bytes are the request header and are kept; the record behind them is cleared,
    // and its size field sits 8 bytes in.
    if (flags == 1) {
        std::memset(buf + 24, 0, outLength - 24);
        PutU32(buf, 24 + 8, 1108);
    }
    return 0;
}

// Flags 1 with type 12 ask for an interrupt count; flags 1 with another type register a handle,
// and flags 2 remove one. Type 12 can therefore not be subscribed to.
uint32_t QRX4SimDriver::EventRequest(uint32_t card, uint8_t* buf) {
    const uint32_t flags = U32(buf, 20);
    const uint64_t handle = U64(buf, 24);
    const uint32_t type = U32(buf, 32);
    if (flags == 1 && type == 12) {
        const uint32_t asked = U32(buf, 36);
        if (asked > 40)
            return kErrorInvalidParameter;
        // The answer overwrites the type that was asked for, and keeps only the low 32 bits of the
        // count.
        PutU32(buf, 36, uint32_t(QRX4SimCard(fStore.Card(card)).InterruptCount(asked)));
        return 0;
    }
    if (type > 40 || handle == 0)
        return kErrorInvalidParameter;
    std::lock_guard<std::mutex> ev(fEventMutex);
    if (flags == 1) {
        fSubscribers[{card, type}].insert(handle);
        // The first registration starts the thread. It keeps running after the last handle is
        // removed, until StopTicker.
        if (!fTicker.joinable()) {
            fStopping = false;
            fTicker = std::thread(&QRX4SimDriver::Ticker, this);
        }
    } else {
        auto it = fSubscribers.find({card, type});
        // Removing a handle that was not registered for this card and type is an error, not a
        // silent success.
        if (it == fSubscribers.end() || !it->second.erase(handle))
            return kErrorInvalidParameter;
        // Dropping the empty entry stops the ticker from polling this interrupt.
        if (it->second.empty())
            fSubscribers.erase(it);
    }
    return 0;
}

void QRX4SimDriver::StopTicker() {
    std::thread t;
    {
        std::lock_guard<std::mutex> ev(fEventMutex);
        fStopping = true;
        // Moving the thread out under the mutex leaves a second caller nothing to join. The join
        // itself happens after the mutex is released, because the ticker needs it to notice
        // fStopping.
        t = std::move(fTicker);
    }
    fEventWake.notify_all();
    if (t.joinable())
        t.join();
}

// Every round copies the subscriptions, reads the counts, then signals, and takes the event mutex
// separately for the first and last part. Holding it while waiting for a card could deadlock with
// Ioctl, which takes it while holding the card's lock.
void QRX4SimDriver::Ticker() {
    std::map<std::pair<uint32_t, uint32_t>, uint64_t> last;
    for (;;) {
        std::vector<std::pair<uint32_t, uint32_t>> keys;
        {
            std::unique_lock<std::mutex> ev(fEventMutex);
            fEventWake.wait_for(ev, std::chrono::milliseconds(2), [this] { return fStopping; });
            if (fStopping)
                return;
            for (const auto& s : fSubscribers)
                keys.push_back(s.first);
        }
        std::vector<std::pair<uint32_t, uint32_t>> due;
        {
            std::shared_lock<std::shared_mutex> lock(fConfigMutex);
            for (const auto& k : keys) {
                QRX4SimCardState* state = fStore.Card(k.first);
                if (!state || QRX4SimRegisterFile::IsManualClock(state))
                    continue;  // a hand-ticked card signals from its Tick
                uint64_t count;
                {
                    QRX4SimStore::Lock cardLock(state);
                    count = QRX4SimCard(state).InterruptCount(k.second);
                }
                auto it = last.find(k);
                // The first sight of an interrupt only records its count. Later a change gives one
                // signal however large it is: from 5 to 8 signals once, not three times.
                if (it == last.end())
                    last[k] = count;
                else if (count != it->second) {
                    it->second = count;
                    due.push_back(k);
                }
            }
        }
        std::lock_guard<std::mutex> ev(fEventMutex);
        for (const auto& k : due) {
            // Looked up again, since handles may have been removed while the counts were read.
            auto it = fSubscribers.find(k);
            if (it == fSubscribers.end() || !fSignal)
                continue;
            for (uint64_t h : it->second)
                fSignal(h);
        }
    }
}

// Handles messages whose records point to further buffers in the caller's memory; those are read
// and written in place, while buf is Ioctl's copy. Ioctl holds the card's lock, so a list of
// accesses runs without another request in between.
uint32_t QRX4SimDriver::TaggedMessage(QRX4SimCard& card, uint8_t* buf, uint32_t inLength, uint32_t outLength,
                                      std::vector<uint8_t>& aux) {
    // Malformed framing is refused before anything else, so a layout bug on
    // the host side shows up as error 87 and never as a half-applied request.
    if (inLength < 40 || inLength != outLength || U32(buf, 0) != kTagQRX4 || U32(buf, 16) != inLength ||
        U32(buf, 20) != 8 || inLength % 8 != 0)
        return kErrorInvalidParameter;
    const uint32_t type = U32(buf, 4);
    const RecordType* rt = nullptr;
    for (const RecordType& r : kRecordTypes)
        if (FourCC(r.name) == type)
            rt = &r;
    if (!rt)
        return kErrorInvalidParameter;
    // Types with a table size of 0 bring their own length, held only to the framing rules above.
    if (rt->size && inLength != rt->size)
        return kErrorInvalidParameter;
    const uint32_t trailerAt = inLength - rt->trailerFromEnd;
    if (U32(buf, trailerAt) != 0x04410129 || U32(buf, trailerAt + 4) != kTagTrailer)
        return kErrorInvalidParameter;
    const QRX4SimFaults& faults = card.State()->faults;
    for (uint32_t i = 0; i < faults.refusedTypeCount && i < kQRX4SimMaxFaultItems; ++i)
        if (faults.refusedTypes[i] == type)
            return RecordMessage(card, type, kErrorNotSupported);
    if (uint32_t e = QRX4SimRegisterFile::CheckAccess(card.State(), QRX4SimRegisterFile::kMessage, type))
        return RecordMessage(card, type, e);
    RecordMessage(card, type, 0);

    if (type == FourCC("regR")) {
        const uint32_t count = U32(buf, 32);
        Embedded requested = BufferAt(buf, 40), numbers = BufferAt(buf, 72), values = BufferAt(buf, 96);
        // All three buffers are checked before the first read, so a short one refuses the message
        // without touching a register.
        if (!Holds(requested, uint64_t(count) * 4) || !Holds(numbers, uint64_t(count) * 4) ||
            !Holds(values, uint64_t(count) * 4))
            return kErrorInvalidParameter;
        AppendAux(aux, requested.pointer, count * 4);
        // Answers are packed: if the second of three registers fails, the lists hold the first and
        // third and the count is 2. The caller has to match by register number, not by position.
        uint32_t answered = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t reg = U32(requested.pointer, i * 4);
            uint32_t value = 0;
            if (card.Read(reg, 0xFFFFFFFF, 0, value) != 0)
                continue;  // a register that fails is left out of the answer
            PutU32(numbers.pointer, answered * 4, reg);
            PutU32(values.pointer, answered * 4, value);
            ++answered;
        }
        PutU32(buf, 64, answered);
        return 0;
    }
    if (type == FourCC("regW")) {
        const uint32_t count = U32(buf, 32);
        Embedded records = BufferAt(buf, 40), bad = BufferAt(buf, 72);
        if (!Holds(records, uint64_t(count) * 16) || !Holds(bad, uint64_t(count) * 2))
            return kErrorInvalidParameter;
        AppendAux(aux, records.pointer, count * 16);
        // A failing write does not stop the rest, and the message still succeeds. The caller
        // learns of failures from this count and the list of positions: if only the third of four
        // fails, the list holds 2.
        uint32_t failures = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* r = records.pointer + i * 16;
            if (card.Write(U32(r, 0), U32(r, 4), U32(r, 8), U32(r, 12)) != 0) {
                const uint16_t index = uint16_t(i);
                std::memcpy(bad.pointer + failures * 2, &index, 2);
                ++failures;
            }
        }
        PutU32(buf, 64, failures);
        return 0;
    }
    if (type == FourCC("bnkS")) {
        const uint32_t write = U32(buf, 32);
        Embedded bank = BufferAt(buf, 40), target = BufferAt(buf, 64);
        if (!Holds(bank, 16) || !Holds(target, 16) || write > 1)
            return kErrorInvalidParameter;
        AppendAux(aux, bank.pointer, 16);
        AppendAux(aux, target.pointer, 16);
        const uint8_t* b = bank.pointer;
        // The bank has to be selected before the target is accessed. If that write fails the
        // target is left alone, as it would be reached under the wrong bank.
        uint32_t e = card.Write(U32(b, 0), U32(b, 4), U32(b, 8), U32(b, 12));
        if (e)
            return e;
        uint8_t* t = target.pointer;
        if (write)
            return card.Write(U32(t, 0), U32(t, 4), U32(t, 8), U32(t, 12));
        uint32_t value = 0;
        // The value goes into the target's own record at byte 4, between the register number and
        // the mask.
        e = card.Read(U32(t, 0), U32(t, 8), U32(t, 12), value);
        if (!e)
            PutU32(t, 4, value);
        return e;
    }
    if (type == FourCC("vdat")) {
        const uint32_t tag = U32(buf, 32), write = U32(buf, 36);
        Embedded data = BufferAt(buf, 40);
        if (write > 1 || (data.count && !data.pointer))
            return kErrorInvalidParameter;
        if (write) {
            AppendAux(aux, data.pointer, data.count);
            return card.SetVirtualData(tag, data.pointer, data.count) ? 0 : kErrorGenFailure;
        }
        std::vector<uint8_t> block;
        if (!card.GetVirtualData(tag, block))
            return kErrorFileNotFound;
        // Copies the smaller of the two sizes: a block of 100 bytes fills a 64-byte buffer and the
        // message succeeds, without reporting the full length.
        if (!block.empty() && data.count)
            std::memcpy(data.pointer, block.data(), std::min<size_t>(block.size(), data.count));
        return 0;
    }
    if (type == FourCC("btst"))
        return QRX4SimBitstream::Message(card, buf, inLength, aux);
    if (type == FourCC("bflk"))
        return fBufferLocks.Message(card.State(), buf);
    // Statistics records are not on this card.
    return QRX4SimStreaming::Message(card.State(), type, buf, inLength);
}
