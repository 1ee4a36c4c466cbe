/*
 * Answers the simulated driver's AutoCirculate, stream and HEVC requests from one CardStreams per
 * card in a process-wide table. Control moves a ring through its states, LegacyStatus and the
 * "stat" message read them back, and "xfer" lends the card's rings to QRX4SimXfer, which advances
 * them. The request hooks find a card by its state pointer under the table's mutex, while the test
 * calls go through With and a card number. Answers are written into the request buffer itself, and
 * the return value is 0 or an error code.
 */
#include "vyxqrx4/src/linux/sim/qrx4simstreaming.h"

#include <cstring>
#include <map>
#include <mutex>

#include "vyxqrx4/src/linux/sim/qrx4simbytes.h"
#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/linux/sim/qrx4simsidetable.h"
#include "vyxqrx4/src/linux/sim/qrx4simxfer.h"
#include "vyxqrx4/src/win/qrx4driverrequests.h"

namespace {

const uint32_t kErrorGenFailure = 31;
const uint32_t kErrorNotSupported = 50;
const uint32_t kErrorInvalidParameter = 87;

using QRX4SimBytes::PutU32;
using QRX4SimBytes::U32;
using QRX4SimBytes::U64;

// The first character lands in the top byte: "stat" becomes 0x73746174. Going through uint8_t
// keeps a negative char from spreading its sign over the other bytes.
uint32_t FourCC(const char* s) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

// The defaults describe a card nobody has touched: idle rings, nothing refused and no codec.
struct CardStreams {
    QRX4SimStreaming::Ring rings[QRX4SimStreaming::kCrosspoints];
    uint32_t refusedCrosspoints = 0;  // bit x: crosspoint x refuses every control command
    bool stopLingers = false;
    bool hevc = false;
    std::vector<uint8_t> lastHevc;
    std::map<uint32_t, uint32_t> hevcRegisters;
    QRX4SimStreaming::StreamBuffer lastBuffer;
};

using Streams = QRX4SimSideTable<CardStreams>;

Streams& TheStreams() { return Streams::Instance(); }

// Codec message types and their record sizes; index = type.
const uint32_t kHevcSizes[7] = {0, 404, 48, 200, 96, 1152, 2624};

}  // namespace

// Returns a copy taken under the table's lock. A crosspoint out of range gives a default ring,
// which looks like one that was never used.
QRX4SimStreaming::Ring QRX4SimStreaming::RingOf(uint32_t card, uint32_t crosspoint) {
    Ring r;
    if (crosspoint < kCrosspoints)
        TheStreams().With(card, [&](CardStreams& c) { r = c.rings[crosspoint]; });
    return r;
}

void QRX4SimStreaming::SetStopLingers(uint32_t card, bool lingers) {
    TheStreams().With(card, [&](CardStreams& c) { c.stopLingers = lingers; });
}

void QRX4SimStreaming::SetRefusedCrosspoint(uint32_t card, uint32_t crosspoint, bool refused) {
    if (crosspoint >= kCrosspoints)
        return;
    // One bit per crosspoint, so 18 fit in the word: crosspoint 3 sets or clears 0x8.
    TheStreams().With(card, [&](CardStreams& c) {
        if (refused)
            c.refusedCrosspoints |= 1u << crosspoint;
        else
            c.refusedCrosspoints &= ~(1u << crosspoint);
    });
}

void QRX4SimStreaming::SetHevcCodec(uint32_t card, bool present) {
    TheStreams().With(card, [&](CardStreams& c) { c.hevc = present; });
}

std::vector<uint8_t> QRX4SimStreaming::LastHevcRecord(uint32_t card) {
    std::vector<uint8_t> out;
    TheStreams().With(card, [&](CardStreams& c) { out = c.lastHevc; });
    return out;
}

uint32_t QRX4SimStreaming::HevcRegister(uint32_t card, uint32_t reg) {
    uint32_t value = 0;
    TheStreams().With(card, [&](CardStreams& c) {
        // A register never touched reads as 0, and asking for it does not create it.
        auto it = c.hevcRegisters.find(reg);
        value = it == c.hevcRegisters.end() ? 0 : it->second;
    });
    return value;
}

QRX4SimStreaming::StreamBuffer QRX4SimStreaming::LastStreamBuffer(uint32_t card) {
    StreamBuffer b;
    TheStreams().With(card, [&](CardStreams& c) { b = c.lastBuffer; });
    return b;
}

// The transfer side is cleared before this table's lock is taken, so the two locks are not nested
// here. Elsewhere the order is streams first, then transfers.
void QRX4SimStreaming::ForgetAll() {
    QRX4SimXfer::ForgetAll();
    Streams& s = TheStreams();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cards.clear();
}

// The buffer's length is not passed in, so the caller must make sure it is readable up to the flag
// byte: offset 72 for init-ex, 44 for control.
uint32_t QRX4SimStreaming::Control(QRX4SimCardState* state, uint32_t request, uint8_t* buf) {
    const uint32_t command = U32(buf, 24), crosspoint = U32(buf, 28);
    if (crosspoint >= kCrosspoints)
        return kErrorInvalidParameter;
    Streams& s = TheStreams();
    std::lock_guard<std::mutex> lock(s.mutex);
    CardStreams& c = s.cards[state];
    // A refused command leaves the ring untouched, its lastCommand and commands count included.
    if (c.refusedCrosspoints & (1u << crosspoint))
        return kErrorGenFailure;
    Ring& r = c.rings[crosspoint];
    // Init-ex carries its byte flags at 72, the control request at 44.
    const uint8_t* flags = buf + (request == kQRX4RequestACInitEx ? 72 : 44);
    switch (command) {
    // Init is taken in any state and restarts the ring. Zeroing transfers makes startFrame the
    // next frame to move.
    case 0:
        r.startFrame = U32(buf, 32);
        r.endFrame = U32(buf, 36);
        r.audioSystem = U32(buf, 40);
        r.transfers = 0;
        r.state = 1;
        break;
    case 1:
    case 10:
        if (r.state != 0)  // an idle crosspoint takes the command and stays idle
            r.state = 2;
        break;
    // A lingering stop still returns 0 and is counted; only the state stays. Command 9 below ends
    // the ring regardless of that setting.
    case 2:
        if (!c.stopLingers)
            r.state = 0;
        break;
    case 9:
        r.state = 0;
        break;
    // A non-zero flag byte resumes (2), zero pauses (3). An idle ring stays idle.
    case 3:
        if (r.state != 0)
            r.state = flags[0] ? 2 : 3;
        break;
    default:
        break;  // flush, preroll, active frame: nothing the tests look at
    }
    // Commands that changed nothing, such as a start on an idle ring, are recorded too.
    r.lastCommand = command;
    ++r.commands;
    return 0;
}

uint32_t QRX4SimStreaming::LegacyStatus(QRX4SimCardState* state, uint8_t* buf) {
    const uint32_t crosspoint = U32(buf, 28);
    // Clears bytes 32 to 111 first, so each early return below already answers all zeros. A
    // crosspoint out of range is no error here, unlike in the "stat" message.
    std::memset(buf + 32, 0, 80);
    if (crosspoint >= kCrosspoints)
        return 0;
    Streams& s = TheStreams();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Looked up with find so that a status query does not create an entry for the card.
    auto it = s.cards.find(state);
    if (it == s.cards.end())
        return 0;
    const Ring& r = it->second.rings[crosspoint];
    if (r.state == 0)
        return 0;  // an idle crosspoint reads as all zero
    PutU32(buf, 32, crosspoint);
    PutU32(buf, 36, r.state);
    PutU32(buf, 40, r.startFrame);
    PutU32(buf, 44, r.endFrame);
    return 0;
}

uint32_t QRX4SimStreaming::Message(QRX4SimCardState* state, uint32_t type, uint8_t* buf, uint32_t length) {
    Streams& s = TheStreams();
    std::lock_guard<std::mutex> lock(s.mutex);
    CardStreams& c = s.cards[state];
    if (type == FourCC("stat")) {
        const uint32_t crosspoint = U32(buf, 32);
        if (crosspoint >= kCrosspoints)
            return kErrorInvalidParameter;
        // A stopped ring still holds the frames and audio word of its last init, so they are
        // masked by the state: idle answers frames 0 and audio 8.
        const Ring& r = c.rings[crosspoint];
        PutU32(buf, 36, r.state);
        PutU32(buf, 40, r.state ? r.startFrame : 0);
        PutU32(buf, 44, r.state ? r.endFrame : 0);
        PutU32(buf, 104, r.state ? r.audioSystem : 8);
        return 0;
    }
    // Runs with the table's lock held, which is what guards the rings while the transfer reads and
    // advances them.
    if (type == FourCC("xfer"))
        return QRX4SimXfer::Message(state, c.rings, buf, length);
    if (type == FourCC("stmp"))
        return 0;  // taken; the stamp's fields are the driver's and stay as sent
    // Channel 2 with flags 0x105 answers 0x205, as only the low eight flag bits are kept.
    if (type == FourCC("stch")) {
        PutU32(buf, 40, StreamState(U32(buf, 32), U32(buf, 36)));
        return 0;
    }
    if (type == FourCC("stbu")) {
        if (length < 104)
            return kErrorInvalidParameter;
        c.lastBuffer.pointer = U64(buf, 48);
        c.lastBuffer.byteCount = U32(buf, 56);
        c.lastBuffer.value = U64(buf, 88);
        c.lastBuffer.flags = U32(buf, 36);
        PutU32(buf, 40, StreamState(U32(buf, 32), U32(buf, 36)));
        return 0;
    }
    return kErrorNotSupported;
}

uint32_t QRX4SimStreaming::Hevc(QRX4SimCardState* state, uint8_t* buf, uint32_t inLength, uint32_t outLength) {
    Streams& s = TheStreams();
    std::lock_guard<std::mutex> lock(s.mutex);
    CardStreams& c = s.cards[state];
    if (!c.hevc)
        return kErrorNotSupported;  // no codec on this card
    // The answer overwrites the request in the same buffer, so both lengths must agree, and a
    // record has at least its 24 header bytes.
    if (inLength < 24 || inLength != outLength)
        return kErrorInvalidParameter;
    const uint32_t type = U32(buf, 0), size = U32(buf, 4);
    // The type's range is tested before it indexes the size table. A type 2 record, for example,
    // must state 48 bytes and be 48 bytes long.
    if (type < 1 || type > 6 || size != kHevcSizes[type] || size != inLength)
        return kErrorInvalidParameter;
    // Copied before the answer is written over the record, so tests see what the caller sent.
    c.lastHevc.assign(buf, buf + size);
    // Flags 1 writes a field and 0x100 reads one. With mask 0xF0 and shift 4, writing 3 over a
    // stored 0xFF leaves 0x3F, and reading with the same mask and shift gives 3 back.
    if (type == 2) {
        const uint32_t reg = U32(buf, 24), value = U32(buf, 28), mask = U32(buf, 36), shift = U32(buf, 40);
        const uint32_t flags = U32(buf, 44);
        uint32_t& stored = c.hevcRegisters[reg];
        if (flags == 1)
            stored = (stored & ~mask) | ((value << shift) & mask);
        else if (flags == 0x100)
            PutU32(buf, 32, (stored & mask) >> shift);
        else
            return kErrorInvalidParameter;
        return 0;
    }
    // The codec's answer: every payload byte inverted, so a caller that does
    // not copy the answer back is seen.
    for (uint32_t i = 24; i < size; ++i)
        buf[i] = uint8_t(~buf[i]);
    return 0;
}
