/*
 * Turns typed calls into text requests for the card's microcontroller, checks the replies, and
 * accesses some network registers directly. A command has its arguments checked, is formatted into
 * the inherited request buffer, is exchanged for a reply split at commas, and has its status
 * tested before values are picked by position. Request, reply and last error live in the mailbox
 * base and are shared by the commands. The LLDP and SDP commands take the mailbox lock themselves;
 * the two address commands do not, and WaitForAddressReady holds it around both.
 */
#include "vyxqrx4/src/st2110/qrx4mcuchannel.h"

#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/st2110/qrx4ipv4text.h"
#include "vyxqrx4/src/st2110/qrx4st2110errors.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

// Twelve streams of three registers each: 12 * 3 = 36.
const uint32_t kMulticastLinkStride = 36;
const uint32_t kMulticastStreamStride = 3;
// Stands in an entry's control word while the entry is being rewritten.
const uint32_t kMulticastChanging = 0x80000000;

const uint32_t kCmdQueryAddress = 3;
const uint32_t kCmdResolveAddress = 4;
const uint32_t kCmdPushSdp = 8;
const uint32_t kCmdSystemName = 12;
const uint32_t kCmdNeighbors = 13;

const uint32_t kLongTimeoutMs = 5000;
const uint32_t kShortTimeoutMs = 500;
const int kAddressAttempts = 30;
const int kPtpReadTries = 4;

// A value may not end its element early (",") or cut the request short (NUL).
bool IsSafeValue(const std::string& value) { return value.find_first_of(std::string(",\0", 2)) == std::string::npos; }

// The length limit, sign included, keeps the 64-bit sum from overflowing. A lone "-" is refused;
// "-5" gives -5.
bool ParseDecimal(const std::string& text, int32_t& out) {
    if (text.empty() || text.size() > 10)
        return false;
    size_t at = text[0] == '-' ? 1 : 0;
    if (at == text.size())
        return false;
    int64_t v = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
        v = v * 10 + (text[at] - '0');
    }
    out = int32_t(text[0] == '-' ? -v : v);
    return true;
}

}  // namespace

CQRX4McuChannel::CQRX4McuChannel(CQRX4Card* card) : CQRX4RegisterMailbox(card) {}

// Reads the register anew on each call. A failed read arrives as 0 and so counts as no
// microcontroller.
bool CQRX4McuChannel::HasMcu() { return (ReadFeatureRegister() & kMailboxPresentBit) != 0; }

bool CQRX4McuChannel::AddressArgument(const std::string& address, std::string& out) {
    uint32_t value = 0;
    if (!QRX4ParseStrictIPv4(address, value)) {
        SetLastError(kQRX4ErrBadCommandValue);
        return false;
    }
    out = QRX4HostOrderToIPv4Text(value);
    return true;
}

bool CQRX4McuChannel::FormatRequest(uint32_t command, const Arguments& arguments) {
    std::string text = "cmd=" + std::to_string(command);
    for (const auto& a : arguments) {
        if (!IsSafeValue(a.second)) {
            SetLastError(kQRX4ErrBadCommandValue);
            return false;
        }
        text += "," + a.first + "=" + a.second;
    }
    if (!SetRequestText(text)) {
        SetLastError(kQRX4ErrRequestTooLong);
        return false;
    }
    return true;
}

// SendMessage also waits for the reply, so the text fetched afterwards belongs to this request. On
// failure outElements is left as it was.
bool CQRX4McuChannel::Exchange(uint32_t timeoutMs, std::vector<std::string>& outElements) {
    if (!SendMessage(timeoutMs))
        return false;
    std::string reply;
    GetReplyText(reply);
    SplitReply(reply, outElements);
    return true;
}

void CQRX4McuChannel::SplitReply(const std::string& replyText, std::vector<std::string>& outElements) {
    outElements.clear();
    std::string current;
    for (char c : replyText) {
        if (c == ',') {
            outElements.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    // "a,,b," gives "a", "" and "b". An empty reply gives no elements, which is why ReplyStatus
    // tests for that first.
    if (!current.empty())
        outElements.push_back(current);
}

bool CQRX4McuChannel::GetReplyValue(const std::string& element, const std::string& key, std::string& outValue) {
    // The size test guards the index of the "=" test. For key "MAC", "MAC=" passes with an empty
    // value and "MACX=1" fails.
    if (element.size() <= key.size() || element.compare(0, key.size(), key) != 0 || element[key.size()] != '=')
        return false;
    outValue = element.substr(key.size() + 1);
    return true;
}

int CQRX4McuChannel::ReplyStatus(const std::vector<std::string>& elements) {
    std::string status;
    if (elements.empty() || !GetReplyValue(elements[0], "status", status))
        return -1;
    if (status == "OK")
        return 1;
    if (status == "FAIL")
        return 0;
    return -1;
}

void CQRX4McuChannel::CopyErrorText(const std::vector<std::string>& elements) {
    std::string error;
    // The error text is expected in the third element; without it SetErrorText is not called.
    if (elements.size() > 2 && GetReplyValue(elements[2], "error", error))
        SetErrorText(error);
}

CQRX4McuChannel::Reply CQRX4McuChannel::CheckedExchange(uint32_t timeoutMs, size_t minRefusalElements,
                                                        int32_t noReplyError, std::vector<std::string>& outElements) {
    if (!Exchange(timeoutMs, outElements)) {
        // Replaces the more exact code that the mailbox set, such as the one for a missing
        // sequence number. Callers passing kQRX4ErrNone keep that code.
        if (noReplyError != kQRX4ErrNone)
            SetLastError(noReplyError);
        return kReplyFailed;
    }
    const int status = ReplyStatus(outElements);
    if (status == 1)
        return kReplyOk;
    // A FAIL shorter than the caller asked for counts as malformed, not as refused. Callers can
    // therefore index a refusal up to that minimum without testing its size again.
    if (status < 0 || outElements.size() < minRefusalElements) {
        SetLastError(kQRX4ErrBadReply);
        return kReplyFailed;
    }
    CopyErrorText(outElements);
    SetLastError(kQRX4ErrCommandRefused);
    return kReplyRefused;
}

bool CQRX4McuChannel::GetLLDPNeighbors(std::string& outChassisId0, std::string& outPortId0,
                                       std::string& outChassisId1, std::string& outPortId1) {
    // Success without a microcontroller leaves the four outputs untouched.
    if (!HasMcu())
        return true;
    if (!FormatRequest(kCmdNeighbors, Arguments()))
        return false;
    if (!AcquireMailboxLock())
        return false;
    std::vector<std::string> e;
    const Reply reply = CheckedExchange(kLongTimeoutMs, 6, kQRX4ErrReplyEmpty, e);
    // The elements are already copied into e, so the lock is given back before they are examined,
    // and every return below is free of it.
    ReleaseMailboxLock();
    // A refusal of this command has its own code.
    if (reply == kReplyRefused)
        SetLastError(kQRX4ErrLldpNeighbors);
    if (reply != kReplyOk)
        return false;
    // The minimum passed to CheckedExchange covers refusals only; an OK reply can be shorter, and
    // the loop reads e[2] to e[5].
    if (e.size() < 6) {
        SetLastError(kQRX4ErrBadReply);
        return false;
    }
    // The two arrays are paired by index, and key i must stand in element 2 + i: "portId0" is
    // looked for in e[3] and goes to outPortId0. Change their order only together.
    const char* keys[4] = {"chassisId0", "portId0", "chassisId1", "portId1"};
    std::string* outs[4] = {&outChassisId0, &outPortId0, &outChassisId1, &outPortId1};
    for (int i = 0; i < 4; ++i) {
        std::string value;
        if (!GetReplyValue(e[size_t(2 + i)], keys[i], value)) {
            SetLastError(kQRX4ErrLldpNeighbors);
            return false;
        }
        *outs[i] = value;
    }
    return true;
}

bool CQRX4McuChannel::SendLLDPSystemName(const std::string& name) {
    if (!HasMcu())
        return true;
    // Formatted before the lock is taken: a refused name touches nothing.
    if (!FormatRequest(kCmdSystemName, Arguments{{"sysName", name}}))
        return false;
    if (!AcquireMailboxLock())
        return false;
    std::vector<std::string> e;
    // Three elements are the least that can hold an error text for CopyErrorText.
    const bool ok = CheckedExchange(kLongTimeoutMs, 3, kQRX4ErrReplyEmpty, e) == kReplyOk;
    ReleaseMailboxLock();
    return ok;
}

// Takes no lock itself, since WaitForAddressReady calls it with the lock held. A direct caller
// that shares the mailbox with other threads has to hold the lock around the call.
bool CQRX4McuChannel::SendAddressCommand(const std::string& address, uint32_t link) {
    if (!HasMcu())
        return true;
    std::string ip;
    if (!AddressArgument(address, ip))
        return false;
    if (!FormatRequest(kCmdResolveAddress, Arguments{{"ipaddr", ip}, {"port", std::to_string(link)}}))
        return false;
    std::vector<std::string> e;
    if (CheckedExchange(kShortTimeoutMs, 4, kQRX4ErrNone, e) != kReplyOk)
        return false;
    // An OK reply to this command has exactly two elements; a longer one is rejected as well.
    if (e.size() != 2) {
        SetLastError(kQRX4ErrReplyCount);
        return false;
    }
    return true;
}

// Expects the same locking as SendAddressCommand. An OK reply must have three elements with the
// address in the last; a FAIL reply must have four with the state in the last. A reply state of 5
// is returned as 5, and a state of 0 comes out as failure.
int32_t CQRX4McuChannel::QueryAddressState(const std::string& address, uint32_t link, uint32_t stream,
                                           std::string& outMac) {
    // Reports "resolved" without touching outMac, so the caller can find it empty or unchanged.
    if (!HasMcu())
        return 1;
    std::string ip;
    if (!AddressArgument(address, ip))
        return 0;
    if (!FormatRequest(kCmdQueryAddress,
                       Arguments{{"ipaddr", ip}, {"port", std::to_string(link)}, {"stream", std::to_string(stream)}}))
        return 0;
    std::vector<std::string> e;
    const Reply reply = CheckedExchange(kShortTimeoutMs, 4, kQRX4ErrNone, e);
    if (reply == kReplyFailed)
        return 0;
    if (reply == kReplyOk) {
        std::string mac;
        if (e.size() != 3) {
            SetLastError(kQRX4ErrReplyCount);
            return 0;
        }
        if (!GetReplyValue(e[2], "MAC", mac)) {
            SetLastError(kQRX4ErrNoMac);
            return 0;
        }
        outMac = mac;
        return 1;
    }
    std::string stateText;
    int32_t state = 0;
    // e[3] exists because CheckedExchange was given a minimum of 4. If the state is missing or not
    // a number, the last error remains kQRX4ErrCommandRefused.
    if (!GetReplyValue(e[3], "state", stateText) || !ParseDecimal(stateText, state))
        return 0;
    // "1" from a refusal would read as resolved with no address: ask again instead.
    return state == 1 ? -1 : state;
}

bool CQRX4McuChannel::PushSDP(const std::string& fileName, const std::string& sdpText) {
    if (!HasMcu())
        return true;
    // FormatRequest refuses a value with a comma, so commas are replaced first. Each grows from
    // one to seven characters: ten characters with two commas become 22.
    std::string escaped;
    escaped.reserve(sdpText.size());
    for (char c : sdpText) {
        if (c == ',')
            escaped += "&comma;";
        else
            escaped.push_back(c);
    }
    // The limit applies to the escaped length. FormatRequest can still refuse the request, as the
    // command number, keys and file name share the same buffer.
    if (escaped.size() >= kSdpLimit) {
        SetLastError(kQRX4ErrSdpTooLong);
        return false;
    }
    if (!FormatRequest(kCmdPushSdp, Arguments{{"name", fileName}, {"sdp", escaped}}))
        return false;
    // Another thread may be asking the microcontroller too: one exchange at a time.
    if (!AcquireMailboxLock())
        return false;
    std::vector<std::string> e;
    const bool ok = CheckedExchange(kShortTimeoutMs, 3, kQRX4ErrReplyEmpty, e) == kReplyOk;
    ReleaseMailboxLock();
    return ok;
}

bool CQRX4McuChannel::WaitForAddressReady(const std::string& address, uint32_t link, uint32_t stream,
                                          std::string& outMac) {
    if (!HasMcu())
        return true;
    std::string ip;
    if (!AddressArgument(address, ip))
        return false;
    // Held over all attempts, waits included, so that no other exchange comes between a resolve
    // command and its query. Others asking for the lock are kept out for the whole time, which can
    // be 30 two-frame waits plus the exchanges.
    if (!AcquireMailboxLock())
        return false;
    bool ok = false;
    for (int attempt = 0; attempt < kAddressAttempts; ++attempt) {
        // The resolve command is sent again before every query, not just once. Its failure ends
        // the loop at once, and the lock is still released below.
        if (!SendAddressCommand(ip, link))
            break;
        Card()->WaitForOutputVerticalInterrupt(0, 2);
        std::string mac;
        const int32_t state = QueryAddressState(ip, link, stream, mac);
        if (state == 1) {
            outMac = mac;
            ok = true;
            break;
        }
        // Only 0 gives up; any other value, -1 included, leads to the next attempt. When the
        // attempts run out, the last error is the one from the last refusal.
        if (state == 0)
            break;
    }
    ReleaseMailboxLock();
    return ok;
}

// outValue is assigned even when the read fails, so the result is what tells a failure from a
// register value.
bool CQRX4McuChannel::ReadReg(uint32_t reg, uint32_t& outValue) {
    uint32_t value = 0;
    const bool ok = Card()->ReadRegister(reg, value);
    outValue = value;
    return ok;
}

bool CQRX4McuChannel::IsSfpActive(uint32_t link) {
    uint32_t state = 0;
    if (!ReadReg(kRegLinkState, state))
        return false;
    return (state & (link == 0 ? 0x40000000u : 0x80000000u)) != 0;
}

bool CQRX4McuChannel::GetStreamStatusByte(uint32_t index, uint8_t& outValue) {
    if (index > 3)
        return false;
    uint32_t value = 0;
    if (!ReadReg(kRegStreamStatus, value)) {
        // Keeps the register for GetReadFailure, unless an earlier failure is already recorded.
        NoteRead(false, kRegStreamStatus);
        return false;
    }
    // Index 2 selects bits 16-23, so 0x00AB0000 gives 0xAB; the cast drops the higher bytes.
    outValue = uint8_t(value >> (8 * index));
    return true;
}

bool CQRX4McuChannel::SetStreamStatusByte(uint32_t index, uint8_t value) {
    if (index > 3)
        return false;
    // The other streams' bytes are written back as read: never from a read that failed.
    uint32_t word = 0;
    if (!ReadForWrite(kRegStreamStatus, word))
        return false;
    // Index 1 with value 0x12 turns 0xAABBCCDD into 0xAABB12DD.
    word = (word & ~(0xFFu << (8 * index))) | (uint32_t(value) << (8 * index));
    WriteCardRegister(kRegStreamStatus, word);
    return true;
}

uint64_t CQRX4McuChannel::ReadPTPTime() {
    // The low word carries into the high one every 4.29 s; a pair read across
    // the carry would be off by that much, so read until the high word holds.
    uint32_t high = 0, low = 0;
    ReadReg(kRegPtpTimeHigh, high);
    for (int i = 0; i < kPtpReadTries; ++i) {
        uint32_t again = 0;
        ReadReg(kRegPtpTimeLow, low);
        ReadReg(kRegPtpTimeHigh, again);
        if (again == high)
            break;
        // The high word moved on, so the low word may belong to either side of the carry. The
        // newer high word becomes the reference and the low word is read again.
        high = again;
    }
    return (uint64_t(high) << 32) | low;
}

uint32_t CQRX4McuChannel::MulticastEntry(uint32_t link, uint32_t stream) const {
    // Link 1, stream 2 lies 36 + 6 = 42 registers above the base. An entry is a control word, the
    // group address and the source address; stream 11 of link 0 ends at offset 35, just before
    // link 1 begins.
    return kRegMulticastEntries + link * kMulticastLinkStride + stream * kMulticastStreamStride;
}

bool CQRX4McuChannel::SetMulticastEntry(uint32_t link, uint32_t stream, uint32_t groupAddress,
                                        uint32_t sourceAddress, bool active) {
    // Out of range would land on another stream's entry.
    if (link > 1 || stream > 11) {
        SetLastError(kQRX4ErrBadStream);
        return false;
    }
    const uint32_t entry = MulticastEntry(link, stream);
    // The order matters: the changing mark goes first and the final control word last, so that
    // final flags never stand beside half-written addresses. The flags end as 3 for an active
    // entry and 1 for an inactive one. Write failures go to NoteWrite; a caller who needs them
    // opens a group with BeginWrites and asks GetWriteFailure.
    WriteCardRegister(entry, kMulticastChanging);
    WriteCardRegister(entry + 1, groupAddress);
    WriteCardRegister(entry + 2, sourceAddress);
    WriteCardRegister(entry, 1u | (active ? 2u : 0u));
    return true;
}

bool CQRX4McuChannel::ClearMulticastEntry(uint32_t link, uint32_t stream) {
    if (link > 1 || stream > 11) {
        SetLastError(kQRX4ErrBadStream);
        return false;
    }
    const uint32_t entry = MulticastEntry(link, stream);
    // Same order as in SetMulticastEntry. The closing 0 is what SetMulticastEntryActive recognises
    // as an unused entry.
    WriteCardRegister(entry, kMulticastChanging);
    WriteCardRegister(entry + 1, 0);
    WriteCardRegister(entry + 2, 0);
    WriteCardRegister(entry, 0);
    return true;
}

bool CQRX4McuChannel::SetMulticastEntryActive(uint32_t link, uint32_t stream, bool active) {
    if (link > 1 || stream > 11) {
        SetLastError(kQRX4ErrBadStream);
        return false;
    }
    const uint32_t entry = MulticastEntry(link, stream);
    uint32_t control = 0;
    ReadReg(entry, control);
    // A cleared entry stays cleared: writing flags here would bring an entry with zero addresses
    // into use.
    if (control == 0)
        return true;
    // The addresses stay as they are; only the control word changes, by way of the changing mark.
    WriteCardRegister(entry, kMulticastChanging);
    WriteCardRegister(entry, active ? 3u : 1u);
    return true;
}
