#ifndef VYXQRX4_SRC_ST2110_QRX4REGISTERMAILBOX_H
#define VYXQRX4_SRC_ST2110_QRX4REGISTERMAILBOX_H

#include <atomic>
#include <cstdint>
#include <string>

class CQRX4Card;

// The host end of the word FIFOs to the IP card's microcontroller: frames the
// request text into words, waits for the reply with the request's sequence
// number and keeps its text. Also the card-wide mailbox lock, a remembered
// bank selection for banked access and the millisecond clock of every wait.
// Does not own the card, which must stay open for the mailbox's life. One
// thread at a time; no lock of its own.
class CQRX4RegisterMailbox {
public:
    static const uint32_t kRequestBytes = 4100;  // a request text is at most 4,099 characters
    static const uint32_t kMaxReplyWords = 1024;

    explicit CQRX4RegisterMailbox(CQRX4Card* card);
    ~CQRX4RegisterMailbox();
    CQRX4RegisterMailbox(const CQRX4RegisterMailbox&) = delete;
    CQRX4RegisterMailbox& operator=(const CQRX4RegisterMailbox&) = delete;

    // Register 0x40020; 0 when the read fails.
    uint32_t ReadFeatureRegister();
    // Its bit for a microcontroller behind a mailbox (and the mailbox lock).
    static const uint32_t kMailboxPresentBit = 0x4;

    // Succeeds at once when the card has no mailbox lock (0x40020 bit 2
    // clear); else up to 20 asks a frame apart, then false with 22.
    bool AcquireMailboxLock();
    bool ReleaseMailboxLock();

    // Sends the text in the request buffer and receives the reply; the
    // time-out bounds each wait for the reply's start marker. False with the
    // reason in the last error (14-21, 40, 41).
    bool SendMessage(uint32_t timeoutMs);
    bool ReceiveMessage(uint32_t timeoutMs);
    // False when the FIFO stayed full (or empty) longer than the time-out.
    bool WriteWord(uint32_t word, uint32_t timeoutMs);
    bool ReadWord(uint32_t& outWord, uint32_t timeoutMs);

    // The reply buffer read as a NUL-terminated text.
    void GetReplyText(std::string& outText) const;

    // Milliseconds of the high-resolution counter; 0 when it cannot be read.
    static uint64_t GetTimeMs();

    void SelectBank(uint32_t bankSelectRegister, uint32_t bankSelectValue);
    // Through the card's bank-select access with the selection stored last.
    bool ReadBankedRegister(uint32_t reg, uint32_t& outValue, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);
    bool WriteBankedRegister(uint32_t reg, uint32_t value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);

    // The first register (banked or not) whose write failed during the last
    // configuration write operation; false when every write was taken.
    bool GetWriteFailure(uint32_t& outRegister) const;

    // The first register whose read (through the reads that leave 0 on
    // failure) failed since ClearReadFailure; false when every read was taken.
    void ClearReadFailure() { fReadFailed = false; }
    bool GetReadFailure(uint32_t& outRegister) const;

    // Every wait for the FIFOs ends as a time-out once *abort is true, so a
    // thread waiting on a silent microcontroller can be stopped. Not owned;
    // null (the default) waits out the time-out.
    void SetAbort(const std::atomic<bool>* abort) { fAbort = abort; }

    int32_t GetLastError() const { return fLastError; }
    // The "error" value of the last refused command.
    const std::string& GetErrorText() const { return fErrorText; }
    // The last sequence number sent (1 before the first request).
    uint32_t GetSequenceNumber() const { return fSequence; }

protected:
    CQRX4Card* Card() const { return fCard; }
    void SetLastError(int32_t code) { fLastError = code; }
    void SetErrorText(const std::string& text) { fErrorText = text; }
    // Writes the request text (NUL-terminated) into the request buffer; false,
    // with nothing written, when it does not fit.
    bool SetRequestText(const std::string& text);
    // A register write that the operation goes on after whatever its result;
    // a failed one is noted while a write operation runs.
    bool WriteCardRegister(uint32_t reg, uint32_t value);
    // Notes a failed read for GetReadFailure.
    void NoteRead(bool ok, uint32_t reg);
    // The read of a read-modify-write: false when it fails, the register then noted as read and
    // as written wrongly, so that the caller skips the write and the operation names it.
    bool ReadForWrite(uint32_t reg, uint32_t& outValue);
    // Brackets one configuration write operation; nested ones belong to the
    // outermost, which starts with no failure noted.
    void BeginWrites();
    void EndWrites();

private:
    CQRX4Card* const fCard;
    int32_t fLastError;
    std::string fErrorText;
    uint32_t fBankSelectRegister;
    uint32_t fBankSelectValue;
    char fRequest[kRequestBytes];
    uint32_t fReply[kMaxReplyWords + 1];
    uint64_t fWordStartMs;
    uint32_t fSequence;
    uint32_t fWriteDepth;
    bool fWriteFailed;
    uint32_t fWriteFailedRegister;
    bool fReadFailed;
    uint32_t fReadFailedRegister;
    const std::atomic<bool>* fAbort;

    void NoteWrite(bool ok, uint32_t reg);

    bool WaitWhileStatus(uint32_t bit, uint32_t timeoutMs);
};

#endif
