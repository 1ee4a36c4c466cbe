#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "httpd/httpdlimits.h"
#include "httpd/httpdwritable.h"

struct iovec;

// One TCP socket of the server: the listener, a connection, or the client that
// wakes the accept loop. Line and body reads and blocked sends wait for
// readiness together with the socket's one wake event, which carries both the
// server's stop (the listener sets it on every connection attached to it) and
// the kick: a connection costs two descriptors, whatever the number of
// connections.
class HttpdTcpSocket : public HttpdWritable {
public:
    HttpdTcpSocket();
    ~HttpdTcpSocket() override;
    HttpdTcpSocket(const HttpdTcpSocket&) = delete;
    HttpdTcpSocket& operator=(const HttpdTcpSocket&) = delete;

    // Fresh state with a wake event; false (nothing left open) when it cannot be made.
    bool open();
    // Binds and listens; the only option is "bind:" + dotted IPv4 (the last one
    // wins). Port 0 picks a free port (see localAddress). Starts a new stop
    // for the connections attached to it.
    bool listen(uint16_t port, const char* const* options);
    // Accept; the new socket gets TCP_NODELAY. False on error (errno says which; EAGAIN
    // on a listener made non-blocking with nothing waiting) or a peer that is not IPv4
    // (then closed, errno ECONNABORTED).
    bool accept(int* socket, uint32_t* peerAddress);
    // The listener of a waiting room: accept never blocks.
    bool setNonBlocking();
    // Takes over an accepted socket and joins the listener's stop (none when
    // `listener` is null; stopped at once when the listener already is). On
    // failure the socket is closed, false.
    bool attach(HttpdTcpSocket* listener, int socket);
    // New TCP socket connected to the network-order address.
    bool connect(uint32_t networkOrderAddress, uint16_t port);
    // Local network-order address (0.0.0.0 reported as 127.0.0.1) and host-order port; 5 on failure.
    HttpdResult localAddress(uint32_t* networkOrderAddress, uint16_t* port);
    // Reads never block the thread: every receive is non-blocking and waits
    // for readiness with its time-out. Kept for the parser's bracket; 5 without a socket.
    HttpdResult enableEvents();
    HttpdResult disableEvents();
    // Reads one line (never past its LF) into `buffer`, NUL-terminated. What
    // arrived after the LF stays in this socket for the next read.
    // `timeoutMs` is the budget of the whole line. False on time-out, kick, stop
    // or when nothing was read; a line longer than size - 1 comes back over several reads.
    bool readLine(char* buffer, size_t size, uint32_t timeoutMs);
    // Reads at least one byte and at most *length (bytes left by readLine
    // first): 0 with *length set, 2 stop, 3 time-out (negative: none of its
    // own), `extraFd` readable, the cut, or a body behind its pace; 5 error or
    // peer closed.
    HttpdResult read(void* buffer, size_t* length, int timeoutSeconds, int extraFd = -1);
    // Repeats read until `count` bytes arrived; the first failure is returned.
    HttpdResult readExactly(void* buffer, size_t count, int timeoutSeconds);
    // Sends everything (never raises SIGPIPE); 5 when a send fails, on the
    // stop event or the cut while it waits, or when the peer takes no byte
    // for the answer stall (HttpdLimits); after that every write fails at once.
    HttpdResult write(size_t length, const void* data) override;
    // From cork() on, writes gather here and leave together at uncork() (or
    // when they no longer fit), so an answer goes out in one send. Held bytes
    // are also sent before any read waits for the peer.
    void cork();
    // Sends what is held and stops gathering; the result of that send.
    HttpdResult uncork();
    // The answer stall, answer buffer and body pace of the server that owns the connection.
    void applyLimits(const HttpdLimits& limits);
    // From a request's head to its end every read is one of its body: from
    // the first of them the body keeps its pace and is whole by its deadline
    // (HttpdLimits), and a read that would wait beyond either ends with 3.
    void beginBody();
    void endBody();
    // Since when (httpdNowMs) the peer owes this connection its next step: a
    // whole request head (set by the server while it waits for one), body
    // bytes behind the pace, or room for an answer that does not leave; 0
    // while it owes nothing. Set by the connection's job, read by the kick.
    int64_t behindSinceMs() const { return behindSinceMs_.load(std::memory_order_relaxed); }
    void setBehindSince(int64_t ms) { behindSinceMs_.store(ms, std::memory_order_relaxed); }
    // Which bounds ended a wait since the last call: the body pace, the answer stall.
    enum Lapse : uint8_t { kBodyLapsed = 1, kAnswerLapsed = 2 };
    uint8_t takeLapses();
    // Asks a line read on another thread to give up. True when the event was set.
    bool signalAbort();
    // Asks every wait on another thread to give up, a blocked send and a body
    // read as well as a line read. True when the event was set.
    bool signalCut();
    // Sends what is held, ends sending, discards what the peer already sent,
    // closes everything.
    void gracefulClose();
    // Sends what is held, then ends sending: every later write fails.
    void shutdownOutput();
    // Reads and discards input until the peer closes, an error, or `budgetMs`
    // ends, so that a close with unread input does not reset a final answer.
    void discardInput(uint32_t budgetMs);
    void close();

    int fd() const { return socket_; }

    // For the server's waiting room, which reads a connection between its requests.
    enum class Fill { kMore, kWhole, kFull, kClosed };
    // Reads what has arrived without waiting, after what is still unread: kWhole once a
    // request head is whole (its blank line, or a request line without a version),
    // kFull when the input buffer is full first, kClosed when the peer closed or failed.
    // *lineEnded when a line feed came.
    Fill fillInput(bool* lineEnded);
    // A whole request head is unread here: the next parse waits for nothing.
    bool headBuffered() const;
    bool hasInput() const { return inputStart_ < inputEnd_; }
    // Its first line is unread here.
    bool lineBuffered() const;
    // Waits at most `ms` for input (true) or the wake event (false, left set).
    bool waitInput(int ms);
    // A kick or cut was asked.
    bool aborted() const { return abort_; }
    // Answers the kernel took whole must be taken by the peer within the answer stall
    // while the connection waits: when to look first (0: never), from `nowMs`.
    int64_t watchUntaken(int64_t nowMs);
    // The look itself: when to look next (0: all taken), or -1 when the stall ran out
    // (counted as a lapse).
    int64_t lookAtUntaken(int64_t nowMs);
    // Stops every socket attached to this listener, and those attached later;
    // only the listener's owner calls it. False when a wake event could not be set.
    bool signalStop();
    // Last line read filled its buffer without reaching LF.
    bool lineOverflowed() const { return lineOverflow_; }

    static constexpr size_t kInputBytes = 4096;
    static constexpr size_t kOutputBytes = 16384;

private:
    struct StopGroup;
    // A fresh socket's flags, pace and mark.
    void resetWaits();
    bool wake();
    // True once the stop is seen; a wake that was only a kick is consumed, as
    // only a line read gives up for a kick (its flag stays set).
    bool stopSeen();
    void leaveStopGroup();
    HttpdResult sendAll(iovec* parts, int count);
    HttpdResult flushHeld();
    struct ReceiveWait;
    // One receive of at most *length bytes (*length set), waiting for
    // readiness together with the wake event and `wait.eventFd`: 0 data,
    // 5 peer closed, error or a failed flush of what is held; 3 time-out, the
    // event, the cut, (when `wait.kickEnds`) the kick, (when `wait.paced`)
    // a body behind its pace or (when `wait.answersTaken`) earlier answers not
    // taken within the answer stall; the stop and a failed wait as `wait` says.
    HttpdResult receive(void* buffer, size_t* length, const ReceiveWait& wait);
    // Starts the body's pace at its first read.
    void startPace(int64_t nowMs);
    void paceReceived(size_t bytes);

    int socket_ = -1;
    int wakeEvent_ = -1;                  // eventfd: the stop or the kick
    std::atomic<bool> abort_{false};      // the kick; set from the server's thread before wakeEvent_
    std::atomic<bool> cut_{false};        // the kick that ends every wait; set with abort_
    std::atomic<int64_t> behindSinceMs_{0};
    std::atomic<bool> stopped_{false};    // the stop; set by the listener's thread before wakeEvent_
    std::shared_ptr<StopGroup> stopGroup_;  // the listener's own, or the one joined
    HttpdTcpSocket* groupPrev_ = nullptr;   // links in the group, guarded by its lock
    HttpdTcpSocket* groupNext_ = nullptr;
    bool localKnown_ = false;
    bool lineOverflow_ = false;
    uint32_t localAddress_ = 0;
    uint16_t localPort_ = 0;
    // Received and not yet read: input_[inputStart_, inputEnd_).
    size_t inputStart_ = 0;
    size_t inputEnd_ = 0;
    bool corked_ = false;
    size_t held_ = 0;  // bytes of output_ not yet sent
    uint32_t answerStallMs_ = HttpdLimits::kAnswerStallMs;
    uint32_t bodyBytesPerSecond_ = HttpdLimits::kBodyBytesPerSecond;
    uint32_t bodyGraceMs_ = HttpdLimits::kBodyGraceMs;
    uint32_t bodyWindowMs_ = HttpdLimits::kBodyWindowMs;
    uint32_t bodyDeadlineMs_ = HttpdLimits::kBodyDeadlineMs;
    bool bodyPaced_ = false;    // between beginBody and endBody
    bool paceStarted_ = false;  // the body's first read has been
    int64_t bodyDueMs_ = 0;     // until when the bytes read so far keep the pace
    int64_t bodyEndMs_ = 0;     // the body's deadline, however well it keeps the pace
    uint8_t lapses_ = 0;
    int untakenBytes_ = 0;        // of answers, in the kernel's buffers at the last look
    int64_t untakenSinceMs_ = 0;  // when the peer last took some of them
    bool sendFailed_ = false;     // every later send fails at once
    char input_[kInputBytes];
    char output_[kOutputBytes];
};
