/*
 * Plays the microcontroller's side of the mailbox: each word taken by the transmit FIFO triggers
 * an attempt to assemble a frame, and a complete one is unpacked, logged, answered and packed into
 * a reply for the receive FIFO. The working state lives in the shared card state, and an object
 * holds just a pointer to it. Control plants faults, overrides, delays and a FIFO limit there,
 * which the request path applies later. A delayed reply has no timer: it moves when a FIFO
 * register is read or when another reply is queued.
 */
#include "vyxqrx4/src/linux/sim/qrx4simmcu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/linux/sim/qrx4simst2110.h"
#include "vyxqrx4/src/linux/sim/qrx4simstate.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

const uint32_t kMarker = 0xFFFFFFFF;
const uint32_t kMaxRequestWords = 1025;  // 4,100 bytes
const uint32_t kMaxReplyWords = 1024;
const uint32_t kLastSequence = 500;
const size_t kMaxSystemName = 255;

// Indexed by QRX4SimMcuReplyFault. Control stores the index as the fault, so the order must follow
// the enum.
const char* const kFaultNames[kQRX4SimMcuReplyFaultCount] = {"normal",     "no-reply",    "stale-first",
                                                              "count-zero", "count-1025",  "marker-only",
                                                              "no-count",   "short-text"};

// Takes the whole text or nothing: base 0 allows a 0x prefix, trailing characters are refused, and
// out keeps its value on failure.
bool Number(const std::string& text, uint64_t& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (!end || *end)
        return false;
    out = v;
    return true;
}

// Nine digits give at most 999,999,999, so the 32-bit sum cannot overflow. A failure leaves out
// unchanged, and HandleFrame depends on that for its default of 0.
bool Decimal(const std::string& text, uint32_t& out) {
    if (text.empty() || text.size() > 9)
        return false;
    uint32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + uint32_t(c - '0');
    }
    out = v;
    return true;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    for (char c : text) {
        if (c == ',') {
            out.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    // Pushed even when empty, so callers may use elements[0] without a check; "a,,b" gives three
    // elements, the middle one empty.
    out.push_back(current);
    return out;
}

std::string MacText(const uint8_t* mac) {
    char text[18];
    std::snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

// Requests are split at commas first, so a comma inside a value travels as "&comma;" and is put
// back only after the split.
std::string Unescape(const std::string& text) {
    static const std::string kComma = "&comma;";
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, kComma.size(), kComma) == 0) {
            out.push_back(',');
            i += kComma.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

// Text into words, first byte in bits 0-7, zero-padded; at least one word.
std::vector<uint32_t> TextWords(const std::string& text) {
    // Rounds up to whole words: 5 bytes need (5 + 3) / 4 = 2. With the first byte lowest, "cmd="
    // packs into 0x3D646D63.
    std::vector<uint32_t> words((text.size() + 3) / 4, 0);
    if (words.empty())
        words.push_back(0);
    if (words.size() > kMaxReplyWords)
        words.resize(kMaxReplyWords);
    for (size_t i = 0; i < text.size() && i / 4 < words.size(); ++i)
        words[i / 4] |= uint32_t(uint8_t(text[i])) << (8 * (i % 4));
    return words;
}

}  // namespace

bool QRX4SimMcu::Read(uint32_t reg, uint32_t& outValue) {
    QRX4SimMcuState& m = fState->mcu;
    // Reading a FIFO register is the moment a delayed reply can appear. The result is still false
    // because the register's value is not supplied here.
    if (reg == kRegFifoRx || reg == kRegFifoStatus) {
        ReleaseDueReply();
        return false;
    }
    if ((reg == kRegPtpTimeHigh || reg == kRegPtpTimeLow) && m.ptpFrozen) {
        // The halves can come from different times: starting at 0xFFFFFFFF with step 1, reading
        // the high half gives 0, the time becomes 0x100000000, and the low half read next also
        // gives 0.
        outValue = reg == kRegPtpTimeHigh ? uint32_t(m.ptpFrozenNs >> 32) : uint32_t(m.ptpFrozenNs);
        m.ptpFrozenNs += m.ptpStepNs;
        return true;
    }
    return false;
}

bool QRX4SimMcu::TransmitFull() const { return fState->mcu.txLimitOn && fState->mcu.txLimitWords == 0; }

// Expects the new word to be in the ring already. Each pass of the loop removes a bad start,
// handles one frame, or returns and leaves an incomplete frame in the FIFO for the next call.
void QRX4SimMcu::TransmitWordTaken() {
    QRX4SimMcuState& m = fState->mcu;
    if (m.txLimitOn && m.txLimitWords)
        --m.txLimitWords;
    QRX4SimFifo& f = fState->txFifo;
    auto at = [&f](uint32_t i) { return f.words[(f.head + i) % kQRX4SimFifoWords]; };
    auto drop = [&f](uint32_t n) {
        f.head = (f.head + n) % kQRX4SimFifoWords;
        f.count -= n;
    };
    for (;;) {
        uint32_t garbage = 0;
        while (garbage < f.count && at(garbage) != kMarker)
            ++garbage;
        if (garbage) {
            drop(garbage);
            ++m.framesDropped;
        }
        if (f.count < 3)
            return;
        const uint32_t words = at(2);
        // Dropping one word is enough: if the later marker is at index 2, the sequence word now at
        // the head is removed as garbage in the next pass.
        if (at(1) == kMarker || words == kMarker) {
            drop(1);  // assembly starts again at the later marker
            ++m.framesDropped;
            continue;
        }
        if (words == 0 || words > kMaxRequestWords) {
            drop(1);
            ++m.framesDropped;
            continue;
        }
        const uint32_t need = 3 + words;
        uint32_t restart = 0;
        // Runs before the check for completeness; otherwise a cut-off request would hold back the
        // short one after it until enough words had arrived. The search starts at 3, so 0 can
        // stand for "no marker found".
        for (uint32_t i = 3; i < need && i < f.count && !restart; ++i)
            if (at(i) == kMarker)
                restart = i;
        if (restart) {
            drop(restart);
            ++m.framesDropped;
            continue;
        }
        if (f.count < need)
            return;
        // Copied out because the frame may wrap round the end of the ring, while HandleFrame needs
        // consecutive words.
        std::vector<uint32_t> text(words);
        for (uint32_t i = 0; i < words; ++i)
            text[i] = at(3 + i);
        const uint32_t sequence = at(1);
        drop(need);
        HandleFrame(sequence, text.data(), words);
    }
}

void QRX4SimMcu::HandleFrame(uint32_t sequence, const uint32_t* words, uint32_t count) {
    QRX4SimMcuState& m = fState->mcu;
    std::string request;
    // The first zero byte ends the text, even in the middle of a word; without one, all count * 4
    // bytes belong to it.
    for (uint32_t i = 0; i < count; ++i) {
        bool end = false;
        for (int b = 0; b < 4 && !end; ++b) {
            const char c = char((words[i] >> (8 * b)) & 0xFF);
            if (c == '\0')
                end = true;
            else
                request.push_back(c);
        }
        if (end)
            break;
    }
    // The slot comes from the old count and seq from the new one: the 33rd command goes to slot 32
    // % 32 = 0, over the first, with seq 33.
    QRX4SimMcuLogEntry& e = m.log[m.commandSeq % kQRX4SimMcuLogEntries];
    e.seq = ++m.commandSeq;
    e.sequence = sequence;
    e.length = uint32_t(std::min<size_t>(request.size(), kQRX4SimMcuTextBytes - 1));
    std::memset(e.text, 0, sizeof(e.text));
    std::memcpy(e.text, request.data(), e.length);

    uint32_t command = 0;
    const std::vector<std::string> elements = Split(request);
    if (elements[0].compare(0, 4, "cmd=") == 0)
        Decimal(elements[0].substr(4), command);
    std::string reply;
    // An override bypasses Answer, so the command has none of its effects, such as storing a name.
    // A request without a readable command number counts as command 0.
    if (m.overrideUsed && (m.overrideCommand == 0xFFFFFFFF || m.overrideCommand == command)) {
        reply.assign(m.overrideText, strnlen(m.overrideText, sizeof(m.overrideText)));
        // The test for 1 must come first: with 2 left, this reply lowers the count to 1 and the
        // next one ends the override. In the other order both would happen in one reply. A count
        // of 0 passes both tests and lasts.
        if (m.overrideTimes == 1)
            m.overrideUsed = 0;
        if (m.overrideTimes > 1)
            --m.overrideTimes;
    } else {
        reply = Answer(request);
    }
    QueueReply(sequence, reply, command);
}

std::string QRX4SimMcu::Answer(const std::string& request) {
    QRX4SimCardState& s = *fState;
    QRX4SimMcuState& m = s.mcu;
    const std::vector<std::string> elements = Split(request);
    uint32_t command = 0;
    if (elements[0].compare(0, 4, "cmd=") != 0 || !Decimal(elements[0].substr(4), command))
        return "status=FAIL,cmd=0,error=malformed";
    const std::string head = "cmd=" + std::to_string(command);
    std::map<std::string, std::string> args;
    for (size_t i = 1; i < elements.size(); ++i) {
        // Only the first '=' separates, so a value may contain more: "sdp=v=0" gives key "sdp" and
        // value "v=0". A repeated key keeps its last value.
        const size_t eq = elements[i].find('=');
        if (eq == std::string::npos)
            return "status=FAIL," + head + ",error=malformed";
        args[elements[i].substr(0, eq)] = elements[i].substr(eq + 1);
    }
    auto fail = [&head](const char* why) { return "status=FAIL," + head + ",error=" + why; };
    switch (command) {
    case 13:
        return "status=OK,cmd=13,chassisId0=" + std::string(m.chassisId[0]) + ",portId0=" + m.portId[0] +
               ",chassisId1=" + m.chassisId[1] + ",portId1=" + m.portId[1];
    case 12: {
        auto it = args.find("sysName");
        if (it == args.end() || it->second.empty())
            return fail("no name");
        if (it->second.size() > kMaxSystemName)
            return fail("too long");
        std::memset(s.lldpSystemName, 0, sizeof(s.lldpSystemName));
        std::memcpy(s.lldpSystemName, it->second.data(), it->second.size());
        return "status=OK";
    }
    case 4:
    case 3: {
        uint32_t ip = 0, link = 0, stream = 0;
        // A missing port or stream reads as empty text, which Decimal refuses. The stream is
        // checked for command 3 but does not affect the answer.
        if (!QRX4SimParseIPv4(args["ipaddr"], ip) || !Decimal(args["port"], link) || link > 1 ||
            (command == 3 && (!Decimal(args["stream"], stream) || stream > 11)))
            return fail("bad request") + ",state=0";
        QRX4SimMcuAddress* entry = nullptr;
        for (QRX4SimMcuAddress& a : m.addresses)
            if (a.used && a.ip == ip && a.link == link)
                entry = &a;
        // Command 4 answers OK even for an unknown address; command 3 reports that as
        // "unresolved", and a known address as "idle" until it is started.
        if (command == 4) {
            if (entry)
                entry->started = 1;
            return "status=OK,cmd=4";
        }
        if (!entry)
            return fail("unresolved") + ",state=0";
        if (!entry->started)
            return fail("idle") + ",state=0";
        // Queries refused above are not counted. With pendingFirst set, the first counted query
        // answers "pending" and the second returns the MAC.
        ++entry->queries;
        if (entry->pendingFirst && entry->queries == 1)
            return fail("pending") + ",state=2";
        return "status=OK,cmd=3,MAC=" + MacText(entry->mac);
    }
    case 8: {
        auto name = args.find("name");
        auto sdp = args.find("sdp");
        if (name == args.end() || sdp == args.end() || name->second.empty())
            return fail("malformed");
        const std::string text = Unescape(sdp->second);
        if (name->second.size() >= sizeof(s.sdp[0].name) || text.size() > kQRX4SimSdpBytes)
            return fail("too long");
        // A slot with the same name is preferred to a free one, so storing a name again replaces
        // its text even when all slots are taken.
        QRX4SimSdpSlot* slot = nullptr;
        for (QRX4SimSdpSlot& f : s.sdp)
            if (f.used && name->second == f.name)
                slot = &f;
        for (QRX4SimSdpSlot& f : s.sdp)
            if (!slot && !f.used)
                slot = &f;
        if (!slot)
            return fail("full");
        std::memset(slot, 0, sizeof(*slot));
        slot->used = 1;
        std::memcpy(slot->name, name->second.data(), name->second.size());
        slot->length = uint32_t(text.size());
        std::memcpy(slot->text, text.data(), text.size());
        return "status=OK";
    }
    default:
        return fail("unknown");
    }
}

void QRX4SimMcu::QueueReply(uint32_t sequence, const std::string& text, uint32_t command) {
    QRX4SimMcuState& m = fState->mcu;
    uint32_t fault = m.replyFault < kQRX4SimMcuReplyFaultCount ? m.replyFault : kQRX4SimMcuReplyNormal;
    // Counted before the reply is built, so a suppressed reply uses up one count as well.
    if (fault != kQRX4SimMcuReplyNormal) {
        if (m.replyFaultTimes == 1)
            m.replyFault = kQRX4SimMcuReplyNormal;
        if (m.replyFaultTimes > 1)
            --m.replyFaultTimes;
    }
    const std::vector<uint32_t> words = TextWords(text);
    std::vector<uint32_t> frame;
    switch (fault) {
    case kQRX4SimMcuNoReply:
        return;
    case kQRX4SimMcuStaleFirst: {
        // The answer to the request before: one that went unread after a time-out.
        const std::string stale = command == 3 ? "status=OK,cmd=3,MAC=5e:a1:e0:00:00:01"
                                               : "status=FAIL,cmd=" + std::to_string(command) + ",error=stale,state=0";
        const std::vector<uint32_t> staleWords = TextWords(stale);
        // Sequence 7 is preceded by 6, and sequence 1 by 500. The real reply follows in the same
        // vector, so both go out, or wait, together.
        frame = {kMarker, sequence > 1 ? sequence - 1 : kLastSequence, uint32_t(staleWords.size())};
        frame.insert(frame.end(), staleWords.begin(), staleWords.end());
        frame.push_back(kMarker);
        frame.push_back(sequence);
        frame.push_back(uint32_t(words.size()));
        frame.insert(frame.end(), words.begin(), words.end());
        break;
    }
    case kQRX4SimMcuCountZero:
        frame = {kMarker, sequence, 0};
        break;
    case kQRX4SimMcuCountTooBig:
        frame = {kMarker, sequence, kMaxReplyWords + 1};
        frame.insert(frame.end(), words.begin(), words.end());
        break;
    case kQRX4SimMcuMarkerOnly:
        frame = {kMarker};
        break;
    case kQRX4SimMcuNoCount:
        frame = {kMarker, sequence};
        break;
    case kQRX4SimMcuShortText:
        frame = {kMarker, sequence, uint32_t(words.size())};
        // TextWords returns at least one word, so end() - 1 is valid; a one-word reply shrinks to
        // its three header words.
        frame.insert(frame.end(), words.begin(), words.end() - 1);
        break;
    default:
        frame = {kMarker, sequence, uint32_t(words.size())};
        frame.insert(frame.end(), words.begin(), words.end());
        break;
    }
    // Replies leave in order: one still held back goes out first.
    if (m.pendingCount) {
        PushWords(m.pendingWords, m.pendingCount);
        m.pendingCount = 0;
    }
    if (m.replyDelayMs == 0) {
        PushWords(frame.data(), uint32_t(frame.size()));
        return;
    }
    // An ordinary frame has at most 3 + 1024 = 1,027 words and fits; the limit protects the array
    // when a stale reply stands in front.
    m.pendingCount = uint32_t(std::min<size_t>(frame.size(), kQRX4SimMcuReplyWords));
    std::memcpy(m.pendingWords, frame.data(), m.pendingCount * 4);
    m.pendingDueMs = QRX4SimCard::NowMs() + m.replyDelayMs;
}

void QRX4SimMcu::PushWords(const uint32_t* words, uint32_t count) {
    QRX4SimCard card(fState);
    for (uint32_t i = 0; i < count; ++i)
        card.PushReceiveWord(words[i]);
}

void QRX4SimMcu::ReleaseDueReply() {
    QRX4SimMcuState& m = fState->mcu;
    if (m.pendingCount && QRX4SimCard::NowMs() >= m.pendingDueMs) {
        PushWords(m.pendingWords, m.pendingCount);
        m.pendingCount = 0;
    }
}

std::vector<std::string> QRX4SimMcu::CommandLog() const {
    const QRX4SimMcuState& m = fState->mcu;
    std::vector<std::string> out;
    // After 40 commands first is 8, so seq runs from 9 to 40 and starts in slot 8, the oldest
    // entry still held.
    const uint64_t first = m.commandSeq > kQRX4SimMcuLogEntries ? m.commandSeq - kQRX4SimMcuLogEntries : 0;
    for (uint64_t seq = first + 1; seq <= m.commandSeq; ++seq) {
        const QRX4SimMcuLogEntry& e = m.log[(seq - 1) % kQRX4SimMcuLogEntries];
        out.emplace_back(e.text, e.length);
    }
    return out;
}

// The reply delay and a reply already waiting are left as they are.
void QRX4SimMcu::ClearFaults() {
    QRX4SimMcuState& m = fState->mcu;
    m.replyFault = kQRX4SimMcuReplyNormal;
    m.replyFaultTimes = 0;
    m.overrideUsed = 0;
    m.overrideCommand = 0xFFFFFFFF;
    m.overrideTimes = 0;
    m.txLimitOn = 0;
    m.txLimitWords = 0;
    m.ptpFrozen = 0;
}

int QRX4SimMcu::Control(QRX4SimCardState* state, const std::vector<std::string>& a, std::string& output) {
    if (a.empty())
        return 2;
    QRX4SimMcuState& m = state->mcu;
    const std::string& what = a[0];
    uint64_t n = 0, step = 0;
    if (what == "log" && a.size() <= 2) {
        uint64_t count = 20;
        if (a.size() == 2 && !Number(a[1], count))
            return 2;
        std::vector<std::string> log = QRX4SimMcu(state).CommandLog();
        // Sizes are unsigned, so the comparison guards the subtraction: 5 entries with a count of
        // 20 start at 0 instead of wrapping round.
        for (size_t i = log.size() > count ? log.size() - count : 0; i < log.size(); ++i)
            output += log[i] + "\n";
        return 0;
    }
    if (what == "lldp-name" && a.size() == 1) {
        output = std::string(state->lldpSystemName) + "\n";
        return 0;
    }
    if (what == "reply" && (a.size() == 2 || a.size() == 3)) {
        for (uint32_t k = 0; k < kQRX4SimMcuReplyFaultCount; ++k)
            if (a[1] == kFaultNames[k]) {
                // Without a third argument n stays 0, which makes the fault last for every reply.
                if (a.size() == 3 && !Number(a[2], n))
                    return 2;
                m.replyFault = k;
                m.replyFaultTimes = uint32_t(n);
                return 0;
            }
        return 2;
    }
    if (what == "override" && a.size() == 2 && a[1] == "none") {
        m.overrideUsed = 0;
        return 0;
    }
    if (what == "override" && (a.size() == 3 || a.size() == 4)) {
        uint64_t command = 0xFFFFFFFF;
        // The arguments are checked before any field changes. The text must be shorter than the
        // array, which leaves room for the terminating zero.
        if ((a[1] != "any" && !Number(a[1], command)) || a[2].size() >= sizeof(m.overrideText) ||
            (a.size() == 4 && !Number(a[3], n)))
            return 2;
        std::memset(m.overrideText, 0, sizeof(m.overrideText));
        std::memcpy(m.overrideText, a[2].data(), a[2].size());
        m.overrideCommand = uint32_t(command);
        m.overrideTimes = uint32_t(n);
        m.overrideUsed = 1;
        return 0;
    }
    if (what == "delay" && a.size() == 2 && Number(a[1], n)) {
        m.replyDelayMs = uint32_t(n);
        return 0;
    }
    if (what == "fifo-accept" && a.size() == 2) {
        if (a[1] == "off") {
            m.txLimitOn = 0;
            return 0;
        }
        if (!Number(a[1], n))
            return 2;
        m.txLimitOn = 1;
        // A limit of 0 makes the FIFO report full at once.
        m.txLimitWords = uint32_t(n);
        return 0;
    }
    if (what == "ptp-frozen" && a.size() == 2 && a[1] == "off") {
        m.ptpFrozen = 0;
        return 0;
    }
    if (what == "ptp-frozen" && a.size() == 3 && Number(a[1], n) && Number(a[2], step)) {
        m.ptpFrozenNs = n;
        m.ptpStepNs = step;
        m.ptpFrozen = 1;
        return 0;
    }
    return 2;
}
