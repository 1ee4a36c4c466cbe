/*
 * Moves one frame per "xfer" record between the caller's buffers and the simulated frame memory.
 * Message checks the record and the ring, works out where video, audio and ancillary data lie,
 * copies through QRX4SimTransfers, and only then advances the ring and notes the transfer. A
 * looped playout also puts its ancillary data into the frame that another ring will capture next.
 * Loopbacks, time codes and the last transfer live in TheXfers by card number under their own
 * mutex. The rings belong to the caller, who must hold the lock that guards them.
 */
#include "vyxqrx4/src/linux/sim/qrx4simxfer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "vyxqrx4/src/linux/sim/qrx4simbytes.h"
#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/linux/sim/qrx4simdriver.h"
#include "vyxqrx4/src/linux/sim/qrx4simtransfers.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

const uint32_t kErrorNotEnoughMemory = 8;
const uint32_t kErrorNotReady = 21;
const uint32_t kErrorInvalidParameter = 87;

const uint32_t kRecordBytes = 600;
// Also one past the highest crosspoint, so any value from here up means none.
const uint32_t kNoCrosspoint = 18;
const uint32_t kRunning = 2;
// Audio systems 0 to 7 carry sound; this value and those above it mean a transfer without audio.
const uint32_t kNoAudio = 8;
const uint32_t kTimeCodeEntries = 27;
const uint32_t kTimeCodeBytes = 12;
const uint64_t kAudioRegionBytes = 8u << 20;
const uint64_t kAudioBufferBytes = 4u << 20;  // playout half, then the capture half

// Where the record keeps what the driver reads and writes.
const uint32_t kVideoAt = 32, kAudioAt = 56, kAncField1At = 80, kAncField2At = 104, kOutputTimeCodesAt = 128;
const uint32_t kStampFrameAt = 248, kStampTimeCodesAt = 296, kCrosspointAt = 584;

using QRX4SimBytes::PutU32;
using QRX4SimBytes::U32;
using QRX4SimBytes::U64;

// The two tests share no crosspoint and together cover 0 to 17, so a number that passes neither is
// out of range.
bool IsOutput(uint32_t x) { return x <= 1 || x == 6 || x == 7 || (x >= 10 && x <= 13); }
bool IsInput(uint32_t x) { return x == 2 || x == 3 || x == 8 || x == 9 || (x >= 14 && x <= 17); }

// An embedded buffer {u64 pointer, u32 count, u32 flags, u64 reserved}.
struct Host {
    // An address in this process as the caller sent it. It may be null when count is 0.
    uint8_t* pointer;
    uint32_t count;
};
Host HostAt(const uint8_t* record, uint32_t at) {
    return Host{reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(U64(record, at))), U32(record, at + 8)};
}

// The two field regions of a frame as distances from its end: [top, bottom)
// is the whole region, [top, sendBottom) the part the card sends over IP (the
// monitor copy, on the models that keep one, lies below it).
struct Region {
    // Distances from the end make top the larger number, so a region from 0x4000 to 0x2000 has
    // 0x2000 bytes.
    uint32_t top = 0, bottom = 0, sendBottom = 0;
    uint32_t Bytes() const { return top - bottom; }
};
struct Regions {
    Region field[2];
    bool valid = false;
};

// The card refuses a layout whose field 1 does not lie above field 2 inside the frame.
Regions RegionsOf(QRX4SimCardState* state) {
    QRX4SimCard card(state);
    const uint32_t f1 = card.Peek(kVRegAncField1Offset), f2 = card.Peek(kVRegAncField2Offset);
    const uint32_t f1Mon = card.Peek(kVRegMonAncField1Offset), f2Mon = card.Peek(kVRegMonAncField2Offset);
    Regions r;
    // Leaves valid false. Video and audio still move with such a layout; only ancillary data is
    // skipped.
    if (f1 <= f2 || f1 > QRX4SimTransfers::kFrameBytes)
        return r;
    r.valid = true;
    // A monitor offset counts only if it falls inside its region; otherwise the whole region is
    // sent. With field offsets 0x4000 and 0x2000 and a field 1 monitor offset of 0x3000, field 1
    // sends its first 0x1000 bytes. Field 2 reaches down to the frame's end at 0.
    r.field[0] = Region{f1, f2, f1Mon > f2 && f1Mon < f1 ? f1Mon : f2};
    r.field[1] = Region{f2, 0, f2Mon < f2 ? f2Mon : 0};
    return r;
}

// Audio system n's 8 MB region sits n + 1 regions below the top of frame memory.
bool AudioBase(uint64_t memoryBytes, uint32_t system, uint64_t& outBase) {
    // On a 64 MiB card system 0 starts at 56 MiB and system 7 at 0. A card too small for the
    // system gives false and leaves outBase alone.
    const uint64_t below = uint64_t(system + 1) * kAudioRegionBytes;
    if (below > memoryBytes)
        return false;
    outBase = memoryBytes - below;
    return true;
}

struct CardXfers {
    std::map<uint32_t, uint32_t> loopbacks;  // playout crosspoint -> capture crosspoint
    std::map<std::pair<uint32_t, uint32_t>, QRX4SimXfer::TimeCode> timeCodes;  // (crosspoint, index) -> value
    QRX4SimXfer::Transfer last;
    uint32_t count = 0;
};

struct Xfers {
    std::mutex mutex;  // guards cards; taken after the streams' lock, never around frame memory
    std::map<uint32_t, CardXfers> cards;
};

// Never destroyed, as the streams.
Xfers& TheXfers() {
    static Xfers* xfers = new Xfers;
    return *xfers;
}

// The driver holds the configuration while it serves a request, so the store stands still.
bool CardIndexOf(const QRX4SimCardState* state, uint32_t& outIndex) {
    // The position in the store is the card number that the frame memory and the tables here use.
    QRX4SimStore& store = QRX4SimDriver::Instance().Store();
    for (uint32_t i = 0; i < store.CardCount(); ++i)
        if (store.Card(i) == state) {
            outIndex = i;
            return true;
        }
    return false;
}

// Wraps round the ring: frames 4 to 6 with 5 transfers done give 4 + 5 % 3 = 6. The end must not
// lie before the start, which the callers check first.
uint32_t FrameOf(const QRX4SimStreaming::Ring& r) {
    return r.startFrame + r.transfers % (r.endFrame - r.startFrame + 1);
}

bool FrameFits(uint64_t memoryBytes, uint32_t frame) {
    // Widened to 64 bits before multiplying. A 64 MiB card holds frames 0 to 7.
    return (uint64_t(frame) + 1) * QRX4SimTransfers::kFrameBytes <= memoryBytes;
}

uint64_t FrameEnd(uint32_t frame) { return (uint64_t(frame) + 1) * QRX4SimTransfers::kFrameBytes; }

// What the playout frame sends arrives in the capture ring's next frame: the
// sent part of each region, the rest of the region cleared.
uint32_t Loop(QRX4SimTransfers& memory, uint32_t card, const Regions& regions, uint32_t from, uint32_t to) {
    std::vector<uint8_t> bytes;
    for (const Region& r : regions.field) {
        if (!r.Bytes())
            continue;
        // Zeroed at full region size and then filled only as far as was sent, so writing the whole
        // buffer also clears the remainder in the target frame.
        bytes.assign(r.Bytes(), 0);
        const uint32_t sent = r.top - r.sendBottom;
        if (!memory.Peek(card, FrameEnd(from) - r.top, bytes.data(), sent) ||
            !memory.Poke(card, FrameEnd(to) - r.top, bytes.data(), bytes.size()))
            return kErrorNotEnoughMemory;
    }
    return 0;
}

}  // namespace

QRX4SimXfer::Transfer QRX4SimXfer::LastTransfer(uint32_t card) {
    Xfers& x = TheXfers();
    std::lock_guard<std::mutex> lock(x.mutex);
    return x.cards[card].last;
}

uint32_t QRX4SimXfer::TransferCount(uint32_t card) {
    Xfers& x = TheXfers();
    std::lock_guard<std::mutex> lock(x.mutex);
    return x.cards[card].count;
}

// A playout feeds one capture crosspoint at most, and setting it again replaces the old one. A
// target of 18 or more removes the loopback.
void QRX4SimXfer::SetAncLoopback(uint32_t card, uint32_t from, uint32_t to) {
    Xfers& x = TheXfers();
    std::lock_guard<std::mutex> lock(x.mutex);
    if (to >= kNoCrosspoint)
        x.cards[card].loopbacks.erase(from);
    else
        x.cards[card].loopbacks[from] = to;
}

// The value stays until it is replaced or ForgetAll runs, so each later capture on this crosspoint
// reports it again.
void QRX4SimXfer::SetCaptureTimeCode(uint32_t card, uint32_t crosspoint, uint32_t index, const TimeCode& value) {
    Xfers& x = TheXfers();
    std::lock_guard<std::mutex> lock(x.mutex);
    x.cards[card].timeCodes[{crosspoint, index}] = value;
}

void QRX4SimXfer::ForgetAll() {
    Xfers& x = TheXfers();
    std::lock_guard<std::mutex> lock(x.mutex);
    x.cards.clear();
}

uint32_t QRX4SimXfer::Message(QRX4SimCardState* state, QRX4SimStreaming::Ring* rings, uint8_t* buf,
                              uint32_t length) {
    uint32_t card = 0;
    // The length comes first, as the fields read below reach up to byte 587.
    if (length < kRecordBytes || !CardIndexOf(state, card))
        return kErrorInvalidParameter;
    const uint32_t crosspoint = U32(buf, kCrosspointAt);
    const bool playout = IsOutput(crosspoint), capture = IsInput(crosspoint);
    if (!playout && !capture)
        return kErrorInvalidParameter;
    QRX4SimStreaming::Ring& ring = rings[crosspoint];
    if (ring.state != kRunning)
        return kErrorNotReady;  // frames move only while the ring runs
    if (ring.endFrame < ring.startFrame)
        return kErrorInvalidParameter;
    const uint32_t frame = FrameOf(ring);
    const Host video = HostAt(buf, kVideoAt), audio = HostAt(buf, kAudioAt);
    const Host anc[2] = {HostAt(buf, kAncField1At), HostAt(buf, kAncField2At)};
    const Host outputTimeCodes = HostAt(buf, kOutputTimeCodesAt), stampTimeCodes = HostAt(buf, kStampTimeCodesAt);
    // A count without a pointer is refused before anything is copied. A count of 0 skips that
    // buffer whatever its pointer is.
    for (const Host& h : {video, audio, anc[0], anc[1], outputTimeCodes, stampTimeCodes})
        if (h.count && !h.pointer)
            return kErrorInvalidParameter;
    QRX4SimTransfers& memory = QRX4SimDriver::Instance().Transfers();
    const uint64_t memoryBytes = memory.MemoryBytes(card);
    // Only the low 16 bits of the audio word name the system.
    const uint32_t system = ring.audioSystem & 0xFFFF;
    uint64_t audioAt = 0;
    // The last check to refuse the record, made while memory and ring are still unchanged.
    // AudioBase also fills audioAt, and it runs only when there is audio to place.
    if (!FrameFits(memoryBytes, frame) || video.count > QRX4SimTransfers::kFrameBytes ||
        audio.count > kAudioBufferBytes || (system < kNoAudio && audio.count && !AudioBase(memoryBytes, system, audioAt)))
        return kErrorInvalidParameter;
    const bool withAudio = system < kNoAudio && audio.count;
    // Capture uses the upper half of the region: for system 0 on a 64 MiB card that is 60 MiB
    // instead of 56. Without audio the value is not used.
    if (capture)
        audioAt += kAudioBufferBytes;

    // The settings are copied out in a short locked scope, so that the mutex is not held during
    // the frame memory calls below.
    uint32_t loopTo = kNoCrosspoint;
    std::map<uint32_t, TimeCode> timeCodes;
    {
        Xfers& x = TheXfers();
        std::lock_guard<std::mutex> lock(x.mutex);
        CardXfers& c = x.cards[card];
        auto loop = c.loopbacks.find(crosspoint);
        if (playout && loop != c.loopbacks.end())
            loopTo = loop->second;
        for (const auto& t : c.timeCodes)
            if (t.first.first == crosspoint)
                timeCodes[t.first.second] = t.second;
    }

    const uint64_t frameAt = uint64_t(frame) * QRX4SimTransfers::kFrameBytes;
    const Regions regions = RegionsOf(state);
    bool moved = true;
    if (playout) {
        // The copies are chained, so the first that fails stops those after it.
        moved = (!video.count || memory.Poke(card, frameAt, video.pointer, video.count)) &&
                (!withAudio || memory.Poke(card, audioAt, audio.pointer, audio.count));
        for (int i = 0; i < 2 && regions.valid; ++i) {
            const Region& r = regions.field[i];
            // Ancillary data is cut to its region, where oversized video or audio is refused:
            // 0x3000 bytes for a 0x2000-byte region copy only 0x2000.
            const uint32_t n = std::min(anc[i].count, r.Bytes());
            moved = moved && (!n || memory.Poke(card, FrameEnd(frame) - r.top, anc[i].pointer, n));
        }
    } else {
        // The same positions as for playout, copied the other way into the caller's buffers.
        moved = (!video.count || memory.Peek(card, frameAt, video.pointer, video.count)) &&
                (!withAudio || memory.Peek(card, audioAt, audio.pointer, audio.count));
        for (int i = 0; i < 2 && regions.valid; ++i) {
            const Region& r = regions.field[i];
            const uint32_t n = std::min(anc[i].count, r.Bytes());
            moved = moved && (!n || memory.Peek(card, FrameEnd(frame) - r.top, anc[i].pointer, n));
        }
        PutU32(buf, kStampFrameAt, frame);
        // Entry i takes bytes i * 12 to i * 12 + 11 and is written only if it fits whole; all 27
        // need 324 bytes. Entries with no value set stay as the caller sent them.
        for (const auto& t : timeCodes)
            if (t.first < kTimeCodeEntries && (uint64_t(t.first) + 1) * kTimeCodeBytes <= stampTimeCodes.count)
                std::memcpy(stampTimeCodes.pointer + t.first * kTimeCodeBytes, &t.second, kTimeCodeBytes);
    }
    if (!moved)
        return kErrorNotEnoughMemory;
    // Loops only into a running ring with a usable range. Otherwise the playout still succeeds,
    // just without a copy. The capture ring is not advanced, so its own next transfer picks up
    // this very frame.
    if (loopTo < kNoCrosspoint && regions.valid && rings[loopTo].state == kRunning &&
        rings[loopTo].endFrame >= rings[loopTo].startFrame && FrameFits(memoryBytes, FrameOf(rings[loopTo]))) {
        if (uint32_t e = Loop(memory, card, regions, frame, FrameOf(rings[loopTo])))
            return e;
    }
    // Comes after all copies, so a failed transfer leaves the ring on the same frame for the next
    // try.
    ++ring.transfers;

    Transfer t;
    t.crosspoint = crosspoint;
    t.frame = frame;
    t.videoBytes = video.count;
    t.audioBytes = audio.count;
    for (int i = 0; i < 2; ++i) {
        // Notes the caller's full count even where the copy was cut to the region. For a capture
        // the bytes are taken after the copy, so they show what the caller received.
        t.ancBytes[i] = anc[i].count;
        if (anc[i].count)
            t.anc[i].assign(anc[i].pointer, anc[i].pointer + anc[i].count);
    }
    if (outputTimeCodes.count)
        t.outputTimeCodes.assign(outputTimeCodes.pointer, outputTimeCodes.pointer + outputTimeCodes.count);
    // The earlier guard ended with its scope, so locking again here cannot block on itself.
    Xfers& x = TheXfers();
    std::lock_guard<std::mutex> lock(x.mutex);
    CardXfers& c = x.cards[card];
    c.last = std::move(t);
    ++c.count;
    return 0;
}
