/*
 * Carries text messages to and from the microcontroller word by word through two FIFO registers,
 * and wraps card register access with a record of failures. A frame is a start marker, a sequence
 * number, a word count and text packed four bytes to a word; replies are matched to requests by
 * the sequence number. SetRequestText comes before SendMessage, which also receives the reply, and
 * GetReplyText then unpacks it. Buffers, sequence and last error are members, so exchanges must
 * not overlap; the mailbox lock is meant to bracket them.
 */
#include "vyxqrx4/src/st2110/qrx4registermailbox.h"

#include <atomic>
#include <cstring>

#include "vyxbase/system/vyxtime.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/qrx4systemapi.h"
#include "vyxqrx4/src/st2110/qrx4st2110errors.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

const uint32_t kStatusReceiveEmpty = 0x1;
const uint32_t kStatusTransmitFull = 0x2;
const uint32_t kStartMarker = 0xFFFFFFFF;
const uint32_t kWordTimeoutMs = 50;
const uint32_t kLastSequence = 500;
const int kLockTries = 20;
const uint64_t kBackToBackPollMs = 1;

}  // namespace

CQRX4RegisterMailbox::CQRX4RegisterMailbox(CQRX4Card* card)
    : fCard(card),
      fLastError(0),
      fBankSelectRegister(0),
      fBankSelectValue(0),
      fWordStartMs(0),
      fSequence(1),
      fWriteDepth(0),
      fWriteFailed(false),
      fWriteFailedRegister(0),
      fReadFailed(false),
      fReadFailedRegister(0),
      fAbort(nullptr) {
    std::memset(fRequest, 0, sizeof(fRequest));
    std::memset(fReply, 0, sizeof(fReply));
}

CQRX4RegisterMailbox::~CQRX4RegisterMailbox() {}

uint64_t CQRX4RegisterMailbox::GetTimeMs() {
    // Asked once per process; racing first callers store the same value.
    static std::atomic<int64_t> frequency{0};
    int64_t f = frequency.load(std::memory_order_relaxed);
    if (f == 0) {
        LARGE_INTEGER q;
        q.QuadPart = 0;
        if (QueryPerformanceFrequency(&q))
            f = q.QuadPart;
        frequency.store(f, std::memory_order_relaxed);
    }
    if (f == 0)
        return 0;
    LARGE_INTEGER counter;
    counter.QuadPart = 0;
    if (!QueryPerformanceCounter(&counter))
        counter.QuadPart = 0;
    // Whole milliseconds, the fraction cut off: 25,000,000 counts at 10,000,000 per second give
    // 2500.
    return uint64_t(double(counter.QuadPart) / double(f) * 1000.0);
}

uint32_t CQRX4RegisterMailbox::ReadFeatureRegister() {
    uint32_t value = 0;
    if (!fCard->ReadRegister(kRegIpFeatures, value))
        return 0;
    return value;
}

bool CQRX4RegisterMailbox::AcquireMailboxLock() {
    // Without a mailbox there is nothing to lock, and callers need no special case.
    if (!(ReadFeatureRegister() & kMailboxPresentBit))
        return true;
    for (int i = 0; i < kLockTries; ++i) {
        if (fCard->AcquireMailBoxLock())
            return true;
        // Spaces the tries by the card's vertical interrupt instead of spinning on the lock.
        fCard->WaitForOutputVerticalInterrupt(0, 1);
    }
    fLastError = kQRX4ErrLockRefused;
    return false;
}

bool CQRX4RegisterMailbox::ReleaseMailboxLock() {
    uint32_t value = 0;
    const bool read = fCard->ReadRegister(kRegIpFeatures, value);
    // Mirrors AcquireMailboxLock: without the mailbox bit no lock was taken, and the result only
    // tells whether the register could be read.
    if (value & kMailboxPresentBit)
        return fCard->ReleaseMailBoxLock();
    return read;
}

// The status register is polled, each poll one driver request: back to back
// for the first millisecond, as a ready microcontroller answers within it,
// then once a millisecond, so that a slow one costs no core. A status read
// that fails counts as "ready" and the access goes on.
bool CQRX4RegisterMailbox::WaitWhileStatus(uint32_t bit, uint32_t timeoutMs) {
    fWordStartMs = GetTimeMs();
    for (;;) {
        uint32_t status = 0;
        fCard->ReadRegister(kRegFifoStatus, status);
        if (!(status & bit))
            return true;
        const uint64_t waitedMs = GetTimeMs() - fWordStartMs;
        if (waitedMs > timeoutMs)
            return false;
        // Tested after the status, so a FIFO that is ready wins over an abort. An abort looks like
        // a timeout to the callers, and the last error names the step it interrupted.
        if (fAbort && fAbort->load(std::memory_order_relaxed))
            return false;
        if (waitedMs >= kBackToBackPollMs)
            VYXTime::Sleep(1);
    }
}

bool CQRX4RegisterMailbox::WriteWord(uint32_t word, uint32_t timeoutMs) {
    if (!WaitWhileStatus(kStatusTransmitFull, timeoutMs))
        return false;
    fCard->WriteRegister(kRegFifoTx, word);
    return true;
}

bool CQRX4RegisterMailbox::ReadWord(uint32_t& outWord, uint32_t timeoutMs) {
    if (!WaitWhileStatus(kStatusReceiveEmpty, timeoutMs))
        return false;
    uint32_t word = 0;
    fCard->ReadRegister(kRegFifoRx, word);
    outWord = word;
    return true;
}

bool CQRX4RegisterMailbox::SetRequestText(const std::string& text) {
    // The size limit leaves room for a closing zero byte. A zero inside the text would cut the
    // message short, because SendMessage measures it with strnlen.
    if (text.size() >= kRequestBytes || text.find('\0') != std::string::npos)
        return false;
    // Clearing the whole buffer makes the bytes after the text zero, which SendMessage relies on
    // to pad the last word.
    std::memset(fRequest, 0, sizeof(fRequest));
    std::memcpy(fRequest, text.data(), text.size());
    return true;
}

bool CQRX4RegisterMailbox::SendMessage(uint32_t timeoutMs) {
    const size_t length = strnlen(fRequest, kRequestBytes - 1);
    // The extra word guarantees at least one zero byte at the end: 5 characters take 2 words, and
    // 8 take 3, the last all zero.
    const uint32_t words = uint32_t(length / 4 + 1);
    if (!WriteWord(kStartMarker, kWordTimeoutMs)) {
        fLastError = kQRX4ErrMarkerNotWritten;
        return false;
    }
    // Runs from 1 to 500 and starts over at 1. The constructor sets 1, so the first message
    // carries 2. It advances before the reply is awaited, as ReceiveMessage compares against it.
    fSequence = fSequence >= kLastSequence ? 1 : fSequence + 1;
    if (!WriteWord(fSequence, kWordTimeoutMs)) {
        fLastError = kQRX4ErrSequenceNotWritten;
        return false;
    }
    if (!WriteWord(words, kWordTimeoutMs)) {
        fLastError = kQRX4ErrCountNotWritten;
        return false;
    }
    // First byte in bits 0-7 of each word, whatever the host's byte order.
    const uint8_t* text = reinterpret_cast<const uint8_t*>(fRequest);
    for (uint32_t i = 0; i < words; ++i) {
        // "cmd=" is sent as 0x3D646D63.
        const uint32_t word = uint32_t(text[4 * i]) | (uint32_t(text[4 * i + 1]) << 8) |
                              (uint32_t(text[4 * i + 2]) << 16) | (uint32_t(text[4 * i + 3]) << 24);
        // A lost text word would leave the microcontroller waiting for the
        // rest of the frame and our reply wait would time out for nothing.
        if (!WriteWord(word, kWordTimeoutMs)) {
            fLastError = kQRX4ErrTextNotWritten;
            return false;
        }
    }
    return ReceiveMessage(timeoutMs);
}

bool CQRX4RegisterMailbox::ReceiveMessage(uint32_t timeoutMs) {
    std::memset(fReply, 0, sizeof(fReply));
    for (;;) {
        uint32_t word = 0;
        do {
            // Words left over from an earlier frame are dropped until a marker appears. The
            // caller's timeout applies to each of these words afresh, not to the search as a
            // whole; after the marker each word has 50 ms.
            if (!ReadWord(word, timeoutMs)) {
                fLastError = kQRX4ErrNoReplyMarker;
                return false;
            }
        } while (word != kStartMarker);
        uint32_t sequence = 0;
        if (!ReadWord(sequence, kWordTimeoutMs)) {
            fLastError = kQRX4ErrNoReplySequence;
            return false;
        }
        // On a mismatch the outer loop hunts for the next marker, and the old frame's count and
        // text are dropped on the way.
        if (sequence == fSequence)
            break;
        // The answer to an earlier request that timed out: pass it over.
    }
    uint32_t count = 0;
    if (!ReadWord(count, kWordTimeoutMs)) {
        fLastError = kQRX4ErrNoReplyCount;
        return false;
    }
    // Checked before any text is stored, so that the closing zero word at fReply[count] stays
    // within the range GetReplyText reads.
    if (count > kMaxReplyWords) {
        fLastError = kQRX4ErrReplyTooLong;
        return false;
    }
    if (count == 0) {
        fLastError = kQRX4ErrReplyEmpty;
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadWord(fReply[i], kWordTimeoutMs)) {
            fLastError = kQRX4ErrReplyTextMissing;
            return false;
        }
    }
    // Ends a text that fills its last word completely.
    fReply[count] = 0;
    return true;
}

void CQRX4RegisterMailbox::GetReplyText(std::string& outText) const {
    std::string text;
    for (uint32_t i = 0; i <= kMaxReplyWords; ++i) {
        const uint32_t w = fReply[i];
        for (int b = 0; b < 4; ++b) {
            const char c = char((w >> (8 * b)) & 0xFF);
            // The first zero byte ends the text, wherever it stands in a word; whatever follows it
            // is ignored.
            if (c == '\0') {
                outText = text;
                return;
            }
            text.push_back(c);
        }
    }
    outText = text;
}

// Only remembers the pair; the card sees it with the next banked read or write, and it applies to
// all of those until it is replaced.
void CQRX4RegisterMailbox::SelectBank(uint32_t bankSelectRegister, uint32_t bankSelectValue) {
    fBankSelectRegister = bankSelectRegister;
    fBankSelectValue = bankSelectValue;
}

bool CQRX4RegisterMailbox::ReadBankedRegister(uint32_t reg, uint32_t& outValue, uint32_t mask, uint32_t shift) {
    // Bank and target go to the card in one call, so the two steps are not issued separately from
    // here.
    const QRX4RegisterRecord bank(fBankSelectRegister, fBankSelectValue, 0xFFFFFFFF, 0);
    QRX4RegisterRecord target(reg, 0, mask, shift);
    if (!fCard->BankSelectReadRegister(bank, target)) {
        NoteRead(false, reg);
        return false;
    }
    outValue = target.value;
    return true;
}

bool CQRX4RegisterMailbox::WriteBankedRegister(uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift) {
    const QRX4RegisterRecord bank(fBankSelectRegister, fBankSelectValue, 0xFFFFFFFF, 0);
    const QRX4RegisterRecord target(reg, value, mask, shift);
    const bool ok = fCard->BankSelectWriteRegister(bank, target);
    NoteWrite(ok, reg);
    return ok;
}

bool CQRX4RegisterMailbox::WriteCardRegister(uint32_t reg, uint32_t value) {
    const bool ok = fCard->WriteRegister(reg, value);
    NoteWrite(ok, reg);
    return ok;
}

void CQRX4RegisterMailbox::NoteWrite(bool ok, uint32_t reg) {
    // Failures count only inside a BeginWrites group, and the first one is kept, so the recorded
    // register is where the trouble began.
    if (ok || fWriteDepth == 0 || fWriteFailed)
        return;
    fWriteFailed = true;
    fWriteFailedRegister = reg;
}

void CQRX4RegisterMailbox::NoteRead(bool ok, uint32_t reg) {
    // Needs no open group, unlike NoteWrite; again the first failure is kept.
    if (ok || fReadFailed)
        return;
    fReadFailed = true;
    fReadFailedRegister = reg;
}

bool CQRX4RegisterMailbox::ReadForWrite(uint32_t reg, uint32_t& outValue) {
    uint32_t value = 0;
    if (!fCard->ReadRegister(reg, value)) {
        NoteRead(false, reg);
        // The caller skips the write that depended on this read, so the group has to count it as
        // failed too.
        NoteWrite(false, reg);
        return false;
    }
    outValue = value;
    return true;
}

bool CQRX4RegisterMailbox::GetReadFailure(uint32_t& outRegister) const {
    // outRegister is changed only when there is a failure to name.
    if (fReadFailed)
        outRegister = fReadFailedRegister;
    return fReadFailed;
}

void CQRX4RegisterMailbox::BeginWrites() {
    // Groups nest, and only the outermost clears the record, so a failure in an inner group stays
    // visible to the outer one.
    if (fWriteDepth++ == 0)
        fWriteFailed = false;
}

void CQRX4RegisterMailbox::EndWrites() {
    // The record is left in place, so GetWriteFailure can be asked after the group is closed. An
    // unmatched call does nothing.
    if (fWriteDepth > 0)
        --fWriteDepth;
}

bool CQRX4RegisterMailbox::GetWriteFailure(uint32_t& outRegister) const {
    if (fWriteFailed)
        outRegister = fWriteFailedRegister;
    return fWriteFailed;
}
