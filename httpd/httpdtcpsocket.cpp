#include "httpd/httpdtcpsocket.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <climits>
#include <linux/sockios.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include "httpd/httpdreadexactly.h"
#include "httpd/httpdtext.h"

namespace {

// The listen option that names the address: this prefix, then dotted IPv4.
constexpr char kBindOption[] = "bind:";
constexpr size_t kBindOptionLength = sizeof kBindOption - 1;

void closeFd(int* fd)
{
    if (*fd >= 0) {
        ::close(*fd);
        *fd = -1;
    }
}

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

// As many as the server may hold: a full queue drops a new peer's SYN, and its
// retry comes a whole second later. The kernel caps it at somaxconn.
constexpr int kListenBacklog = HttpdLimits::kMaxConnections;

// A wait for a request line looks at what earlier answers left untaken in
// the kernel's buffers only once it has lasted this long: a quick peer costs
// no system call for it.
constexpr int kUntakenLookMs = 1000;

sockaddr_in ipv4Address(uint32_t networkOrderAddress, uint16_t port)
{
    sockaddr_in sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = networkOrderAddress;
    return sa;
}

// A whole head in [p, p + n): the blank line after the request line, or a
// request line without a version (nothing follows it), or an empty first line
// (refused at once).
bool headWhole(const char* p, size_t n)
{
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', n));
    if (!lf)
        return false;
    int words = 0;
    bool inWord = false;
    for (const char* c = p; c < lf && words < 3; ++c) {
        const bool space = httpdIsSpace(*c);
        words += !space && !inWord;
        inWord = !space;
    }
    if (words < 3)
        return true;
    const char* end = p + n;
    for (const char* c = lf; c && c + 1 < end;) {
        if (c[1] == '\n' || (c[1] == '\r' && c + 2 < end && c[2] == '\n'))
            return true;
        c = static_cast<const char*>(std::memchr(c + 1, '\n', static_cast<size_t>(end - c - 1)));
    }
    return false;
}

bool readable(const pollfd& p)
{
    return (p.revents & (POLLIN | POLLERR | POLLHUP)) != 0;
}

} // namespace

// The sockets a listener stops: attached ones join, closed ones leave.
struct HttpdTcpSocket::StopGroup {
    std::mutex lock;  // guards stopped and the members' group links
    bool stopped = false;
    HttpdTcpSocket* members = nullptr;
};

HttpdTcpSocket::HttpdTcpSocket() = default;

HttpdTcpSocket::~HttpdTcpSocket()
{
    close();
}

bool HttpdTcpSocket::open()
{
    close();
    localKnown_ = false;
    resetWaits();
    wakeEvent_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return wakeEvent_ >= 0;
}

bool HttpdTcpSocket::listen(uint16_t port, const char* const* options)
{
    uint32_t address = htonl(INADDR_ANY);
    for (const char* const* o = options; o && *o; ++o)
        if (std::strncmp(*o, kBindOption, kBindOptionLength) == 0)
            address = httpdParseIPv4(*o + kBindOptionLength);

    stopGroup_ = std::make_shared<StopGroup>();
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        return false;
    // A restart within TIME_WAIT must bind again at once.
    int on = 1;
    if (setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        return false;
    sockaddr_in sa = ipv4Address(address, port);
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        return false;
    // Linux drops the handshake's last ACK when the accept queue is full and
    // the client then stalls on a connection it thinks is open; 5 is far too
    // small for a burst of controllers.
    if (::listen(socket_, kListenBacklog) != 0)
        return false;
    uint32_t local;
    uint16_t localPort;
    return localAddress(&local, &localPort) == kHttpdOk;
}

bool HttpdTcpSocket::accept(int* socket, uint32_t* peerAddress)
{
    sockaddr_storage peer;
    socklen_t peerLength = sizeof peer;
    int s = ::accept4(socket_, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
    if (s < 0)
        return false;
    if (peer.ss_family != AF_INET) {
        ::close(s);
        errno = ECONNABORTED;
        return false;
    }
    int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    *socket = s;
    *peerAddress = reinterpret_cast<sockaddr_in*>(&peer)->sin_addr.s_addr;
    return true;
}

bool HttpdTcpSocket::setNonBlocking()
{
    const int flags = fcntl(socket_, F_GETFL);
    return flags >= 0 && fcntl(socket_, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool HttpdTcpSocket::attach(HttpdTcpSocket* listener, int socket)
{
    close();
    socket_ = socket;
    resetWaits();
    localKnown_ = false;
    wakeEvent_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeEvent_ < 0) {
        close();
        return false;
    }
    if (listener && listener->stopGroup_) {
        stopGroup_ = listener->stopGroup_;
        std::lock_guard<std::mutex> guard(stopGroup_->lock);
        groupPrev_ = nullptr;
        groupNext_ = stopGroup_->members;
        if (groupNext_)
            groupNext_->groupPrev_ = this;
        stopGroup_->members = this;
        if (stopGroup_->stopped) {
            stopped_ = true;
            wake();
        }
    }
    return true;
}

void HttpdTcpSocket::leaveStopGroup()
{
    if (!stopGroup_)
        return;
    {
        std::lock_guard<std::mutex> guard(stopGroup_->lock);
        // The listener's own group has no links of its own.
        if (groupPrev_)
            groupPrev_->groupNext_ = groupNext_;
        else if (stopGroup_->members == this)
            stopGroup_->members = groupNext_;
        if (groupNext_)
            groupNext_->groupPrev_ = groupPrev_;
        groupPrev_ = groupNext_ = nullptr;
    }
    stopGroup_.reset();
}

void HttpdTcpSocket::resetWaits()
{
    abort_ = false;
    cut_ = false;
    stopped_ = false;
    behindSinceMs_ = 0;
    bodyPaced_ = paceStarted_ = false;
    lapses_ = 0;
    untakenBytes_ = INT_MAX;
    sendFailed_ = false;
}

bool HttpdTcpSocket::wake()
{
    uint64_t one = 1;
    return wakeEvent_ >= 0 && ::write(wakeEvent_, &one, sizeof one) == sizeof one;
}

bool HttpdTcpSocket::stopSeen()
{
    if (stopped_)
        return true;
    uint64_t count;
    while (::read(wakeEvent_, &count, sizeof count) < 0 && errno == EINTR) {
    }
    // A stop set while the kick was consumed is still seen by its flag.
    return stopped_;
}

bool HttpdTcpSocket::connect(uint32_t networkOrderAddress, uint16_t port)
{
    closeFd(&socket_);
    localKnown_ = false;
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        return false;
    sockaddr_in sa = ipv4Address(networkOrderAddress, port);
    int r;
    do {
        r = ::connect(socket_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    } while (r != 0 && errno == EINTR);
    if (r != 0)
        return false;
    uint32_t local;
    uint16_t localPort;
    return localAddress(&local, &localPort) == kHttpdOk;
}

HttpdResult HttpdTcpSocket::localAddress(uint32_t* networkOrderAddress, uint16_t* port)
{
    if (!localKnown_) {
        sockaddr_in sa;
        socklen_t length = sizeof sa;
        if (socket_ < 0 || getsockname(socket_, reinterpret_cast<sockaddr*>(&sa), &length) != 0 ||
            sa.sin_family != AF_INET)
            return kHttpdIoError;
        localAddress_ = sa.sin_addr.s_addr;
        if (localAddress_ == htonl(INADDR_ANY))
            localAddress_ = htonl(INADDR_LOOPBACK);
        localPort_ = ntohs(sa.sin_port);
        localKnown_ = true;
    }
    *networkOrderAddress = localAddress_;
    *port = localPort_;
    return kHttpdOk;
}

HttpdResult HttpdTcpSocket::enableEvents()
{
    // Every receive passes MSG_DONTWAIT and every send waits by itself, so
    // the descriptor's own mode never changes: no system call per request.
    return socket_ >= 0 ? kHttpdOk : kHttpdIoError;
}

HttpdResult HttpdTcpSocket::disableEvents()
{
    return socket_ >= 0 ? kHttpdOk : kHttpdIoError;
}

// What ends a receive's wait besides data, and with which result; the line
// and body reads differ only here.
struct HttpdTcpSocket::ReceiveWait {
    int64_t deadlineMs;        // one budget for every wait; kEachWait: waitMs each time
    int waitMs;                // with kEachWait; -1 waits without limit
    int eventFd;               // readable: kHttpdTimeout (-1: none)
    bool kickEnds;             // the kick: kHttpdTimeout
    HttpdResult onStop;        // the stop
    HttpdResult onFailedWait;  // poll itself failed
    bool paced;                // a body read: its pace bounds every wait
    bool answersTaken;         // a line read: earlier answers must be taken within the answer stall
    static constexpr int64_t kEachWait = -1;
};

void HttpdTcpSocket::startPace(int64_t nowMs)
{
    if (!paceStarted_) {
        paceStarted_ = true;
        bodyDueMs_ = nowMs;
        bodyEndMs_ = nowMs + bodyDeadlineMs_;
    }
}

void HttpdTcpSocket::paceReceived(size_t bytes)
{
    if (!bodyPaced_)
        return;
    const int64_t now = httpdNowMs();
    startPace(now);
    bodyDueMs_ += static_cast<int64_t>(bytes) * 1000 / bodyBytesPerSecond_;
    if (bodyDueMs_ > now + bodyWindowMs_)
        bodyDueMs_ = now + bodyWindowMs_;
}

HttpdResult HttpdTcpSocket::receive(void* buffer, size_t* length, const ReceiveWait& wait)
{
    // Answers the kernel took whole but the peer did not are not taken either:
    // a peer that pipelines requests and never reads must not wait here for
    // its next request as long as a request line may take.
    bool watchUntaken = wait.answersTaken && answerStallMs_ > 0;
    bool looked = false;
    for (;;) {
        ssize_t n = ::recv(socket_, buffer, *length, MSG_DONTWAIT);
        if (n > 0) {
            *length = static_cast<size_t>(n);
            return kHttpdOk;
        }
        if (n == 0)
            return kHttpdIoError;
        if (errno == EINTR)
            continue;
        if (!wouldBlock(errno))
            return kHttpdIoError;
        // The peer may wait for what we hold (an interim answer) before it sends.
        if (flushHeld() != kHttpdOk)
            return kHttpdIoError;
        if (stopped_)
            return wait.onStop;
        if (cut_ || (wait.kickEnds && abort_))
            return kHttpdTimeout;
        // The pace is judged only while the body is awaited: what the peer
        // sent while the handler was busy is counted when it is read.
        const bool paced = wait.paced && bodyPaced_;
        int64_t paceLeftMs = 0;
        if (paced) {
            const int64_t now = httpdNowMs();
            startPace(now);
            paceLeftMs = bodyDueMs_ + bodyGraceMs_ - now;
            if (bodyEndMs_ - now < paceLeftMs)
                paceLeftMs = bodyEndMs_ - now;
            if (paceLeftMs <= 0) {
                lapses_ |= kBodyLapsed;
                return kHttpdTimeout;
            }
        }
        int untakenMs = -1;  // the wait is cut short to look at what the peer has not taken
        if (watchUntaken && !looked) {
            untakenMs = kUntakenLookMs;
        } else if (watchUntaken) {
            int queued = 0;
            if (::ioctl(socket_, SIOCOUTQ, &queued) != 0 || queued <= 0) {
                watchUntaken = false;  // all taken, and nothing more leaves while it waits
            } else {
                const int64_t now = httpdNowMs();
                if (queued < untakenBytes_)
                    untakenSinceMs_ = now;  // the peer took some
                untakenBytes_ = queued;
                const int64_t left = untakenSinceMs_ + answerStallMs_ - now;
                if (left <= 0) {
                    lapses_ |= kAnswerLapsed;
                    return kHttpdTimeout;
                }
                untakenMs = static_cast<int>(left);
            }
        }
        pollfd set[3];
        nfds_t count = 0;
        set[count++] = {socket_, POLLIN, 0};
        int wakeIndex = -1, eventIndex = -1;
        if (wakeEvent_ >= 0) {
            wakeIndex = static_cast<int>(count);
            set[count++] = {wakeEvent_, POLLIN, 0};
        }
        if (wait.eventFd >= 0) {
            eventIndex = static_cast<int>(count);
            set[count++] = {wait.eventFd, POLLIN, 0};
        }
        int r;
        bool paceBound = false;  // the pace, not the caller's time-out, ends this wait
        bool untakenBound = false;
        if (paced)
            setBehindSince(bodyDueMs_);
        do {
            int waitMs = wait.waitMs;
            if (wait.deadlineMs != ReceiveWait::kEachWait) {
                int64_t remaining = wait.deadlineMs - httpdNowMs();
                if (remaining <= 0)
                    return kHttpdTimeout;
                waitMs = static_cast<int>(remaining);
            }
            paceBound = paced && (waitMs < 0 || paceLeftMs <= waitMs);
            if (paceBound)
                waitMs = static_cast<int>(paceLeftMs);
            untakenBound = untakenMs >= 0 && (waitMs < 0 || untakenMs < waitMs);
            if (untakenBound) {
                waitMs = untakenMs;
                paceBound = false;
            }
            r = ::poll(set, count, waitMs);
        } while (r < 0 && errno == EINTR);
        if (paced)
            setBehindSince(0);
        if (r < 0)
            return wait.onFailedWait;
        if (r == 0 && untakenBound) {
            looked = true;
            continue;
        }
        if (r == 0) {
            if (paceBound)
                lapses_ |= kBodyLapsed;
            return kHttpdTimeout;
        }
        if (wakeIndex >= 0 && readable(set[wakeIndex])) {
            if (stopSeen())
                return wait.onStop;
            if (wait.kickEnds || cut_)
                return kHttpdTimeout;
        }
        if (eventIndex >= 0 && readable(set[eventIndex]))
            return kHttpdTimeout;
    }
}

bool HttpdTcpSocket::readLine(char* buffer, size_t size, uint32_t timeoutMs)
{
    size_t stored = 0;
    lineOverflow_ = false;
    if (size == 0)
        return false;
    // One budget for the whole line, counted in milliseconds: a peer that
    // trickles bytes must not reset it.
    const int64_t deadline = httpdNowMs() + timeoutMs;
    bool complete = false;
    while (stored + 2 <= size) {
        if (abort_)
            return false;
        if (inputStart_ == inputEnd_) {
            // The kick is part of this wait; a stop or a failed wait ends the
            // line like its time-out.
            size_t n = sizeof input_;
            HttpdResult r = receive(input_, &n, {deadline, -1, -1, true, kHttpdTimeout, kHttpdTimeout, false, true});
            if (r == kHttpdIoError)
                break;  // peer closed or failed: the line ends with what arrived
            if (r != kHttpdOk)
                return false;
            inputStart_ = 0;
            inputEnd_ = n;
        }
        // Whole runs up to the LF: the bytes after it stay for the next reader.
        size_t room = size - 1 - stored;
        size_t available = inputEnd_ - inputStart_;
        size_t n = available < room ? available : room;
        const char* from = input_ + inputStart_;
        const void* lf = std::memchr(from, '\n', n);
        if (lf)
            n = static_cast<size_t>(static_cast<const char*>(lf) - from) + 1;
        std::memcpy(buffer + stored, from, n);
        stored += n;
        inputStart_ += n;
        if (lf) {
            complete = true;
            break;
        }
    }
    lineOverflow_ = !complete && stored + 1 == size;
    buffer[stored] = '\0';
    return stored > 0;
}

HttpdResult HttpdTcpSocket::read(void* buffer, size_t* length, int timeoutSeconds, int extraFd)
{
    if (inputStart_ < inputEnd_) {
        size_t available = inputEnd_ - inputStart_;
        if (*length > available)
            *length = available;
        std::memcpy(buffer, input_ + inputStart_, *length);
        inputStart_ += *length;
        paceReceived(*length);
        return kHttpdOk;
    }
    // The time-out restarts with every wait; the kick is not part of it, the cut is.
    const int waitMs = timeoutSeconds < 0 ? -1 : timeoutSeconds * 1000;
    HttpdResult r =
        receive(buffer, length, {ReceiveWait::kEachWait, waitMs, extraFd, false, kHttpdStopped, kHttpdIoError, true, false});
    if (r == kHttpdOk)
        paceReceived(*length);
    return r;
}

HttpdResult HttpdTcpSocket::readExactly(void* buffer, size_t count, int timeoutSeconds)
{
    return httpdReadExactly(this, buffer, count, timeoutSeconds);
}

HttpdResult HttpdTcpSocket::sendAll(iovec* parts, int count)
{
    // What is written after a failed send has no place in the answer, and a
    // peer that took nothing must not be waited for once per later write.
    if (sendFailed_)
        return kHttpdIoError;
    int64_t stallDeadline = httpdNowMs() + answerStallMs_;
    // Set by this send when it blocked and nothing was owed before: from then
    // on the answer is behind since the peer last took a byte.
    bool marked = false;
    HttpdResult result = kHttpdOk;
    while (count > 0 && parts[0].iov_len == 0) {
        ++parts;
        --count;
    }
    while (count > 0) {
        msghdr message;
        std::memset(&message, 0, sizeof message);
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<size_t>(count);
        // MSG_NOSIGNAL: a peer that resets mid-answer must not kill the process.
        ssize_t n = ::sendmsg(socket_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            size_t sent = static_cast<size_t>(n);
            while (count > 0 && sent >= parts[0].iov_len) {
                sent -= parts[0].iov_len;
                ++parts;
                --count;
            }
            if (count > 0) {
                parts[0].iov_base = static_cast<char*>(parts[0].iov_base) + sent;
                parts[0].iov_len -= sent;
            }
            const int64_t now = httpdNowMs();
            stallDeadline = now + answerStallMs_;
            untakenBytes_ = INT_MAX;  // more to take: the stall counts from the next look
            if (marked)
                setBehindSince(now);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n >= 0 || !wouldBlock(errno)) {
            result = kHttpdIoError;
            break;
        }
        // Blocking for the caller, but a peer that stops reading must not
        // hold the worker (and the server's stop) for ever: the stop and the
        // cut end the wait, and so does a stall with no byte taken at all.
        const int64_t now = httpdNowMs();
        if (now >= stallDeadline)
            lapses_ |= kAnswerLapsed;
        if (now >= stallDeadline || stopped_ || cut_) {
            result = kHttpdIoError;
            break;
        }
        if (!marked && behindSinceMs() == 0) {
            setBehindSince(now);
            marked = true;
        }
        pollfd set[2] = {{socket_, POLLOUT, 0}, {wakeEvent_, POLLIN, 0}};
        int r = ::poll(set, wakeEvent_ >= 0 ? 2 : 1, static_cast<int>(stallDeadline - now));
        if (r < 0 && errno != EINTR) {
            result = kHttpdIoError;
            break;
        }
        // A plain kick while the answer leaves is for the next request line.
        if (r > 0 && wakeEvent_ >= 0 && readable(set[1]) && (stopSeen() || cut_)) {
            result = kHttpdIoError;
            break;
        }
    }
    if (marked)
        setBehindSince(0);
    sendFailed_ = result != kHttpdOk;
    return result;
}

HttpdResult HttpdTcpSocket::flushHeld()
{
    if (held_ == 0)
        return kHttpdOk;
    iovec part = {output_, held_};
    held_ = 0;
    return sendAll(&part, 1);
}

HttpdResult HttpdTcpSocket::write(size_t length, const void* data)
{
    if (corked_ && held_ + length <= sizeof output_) {
        std::memcpy(output_ + held_, data, length);
        held_ += length;
        return kHttpdOk;
    }
    // What is held goes first, in the same send as the data that did not fit.
    iovec parts[2] = {{output_, held_}, {const_cast<void*>(data), length}};
    held_ = 0;
    return sendAll(parts, 2);
}

void HttpdTcpSocket::cork()
{
    corked_ = true;
}

HttpdResult HttpdTcpSocket::uncork()
{
    corked_ = false;
    return flushHeld();
}

void HttpdTcpSocket::applyLimits(const HttpdLimits& limits)
{
    // Best effort: without it the kernel's own sizing holds.
    const int bytes = HttpdLimits::kAnswerBufferBytes;
    setsockopt(socket_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    answerStallMs_ = limits.answerStallMs;
    bodyBytesPerSecond_ = limits.bodyBytesPerSecond;
    bodyGraceMs_ = limits.bodyGraceMs;
    bodyWindowMs_ = limits.bodyWindowMs;
    bodyDeadlineMs_ = limits.bodyDeadlineMs;
}

void HttpdTcpSocket::beginBody()
{
    bodyPaced_ = bodyBytesPerSecond_ > 0;
    paceStarted_ = false;
}

void HttpdTcpSocket::endBody()
{
    bodyPaced_ = false;
}

uint8_t HttpdTcpSocket::takeLapses()
{
    const uint8_t lapses = lapses_;
    lapses_ = 0;
    return lapses;
}

bool HttpdTcpSocket::signalAbort()
{
    abort_ = true;
    return wake();
}

bool HttpdTcpSocket::signalCut()
{
    cut_ = true;
    abort_ = true;
    return wake();
}

bool HttpdTcpSocket::signalStop()
{
    if (!stopGroup_)
        return false;
    std::lock_guard<std::mutex> guard(stopGroup_->lock);
    stopGroup_->stopped = true;
    bool all = true;
    for (HttpdTcpSocket* s = stopGroup_->members; s; s = s->groupNext_) {
        s->stopped_ = true;
        all = s->wake() && all;
    }
    return all;
}

void HttpdTcpSocket::shutdownOutput()
{
    if (socket_ < 0)
        return;
    corked_ = false;
    flushHeld();  // a failure shows in the peer's read; the side ends either way
    ::shutdown(socket_, SHUT_WR);
}

void HttpdTcpSocket::discardInput(uint32_t budgetMs)
{
    if (socket_ < 0)
        return;
    inputStart_ = inputEnd_ = 0;
    const int64_t deadline = httpdNowMs() + budgetMs;
    char discard[4096];
    for (;;) {
        ssize_t n = ::recv(socket_, discard, sizeof discard, MSG_DONTWAIT);
        if (n > 0)
            continue;
        if (n == 0 || (errno != EINTR && !wouldBlock(errno)))
            return;
        int64_t remaining = deadline - httpdNowMs();
        if (remaining <= 0 || stopped_)
            return;
        pollfd set[2] = {{socket_, POLLIN, 0}, {wakeEvent_, POLLIN, 0}};
        int r = ::poll(set, wakeEvent_ >= 0 ? 2 : 1, static_cast<int>(remaining));
        if (r == 0 || (r < 0 && errno != EINTR) || (r > 0 && wakeEvent_ >= 0 && readable(set[1]) && stopSeen()))
            return;
    }
}

void HttpdTcpSocket::gracefulClose()
{
    if (socket_ >= 0) {
        shutdownOutput();
        // Drain what the peer already sent so the close does not reset the
        // answer still in flight; never wait for more.
        const int64_t deadline = httpdNowMs() + 3600 * 1000;
        char discard[512];
        while (httpdNowMs() < deadline) {
            ssize_t n = ::recv(socket_, discard, sizeof discard, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
        }
    }
    close();
}

HttpdTcpSocket::Fill HttpdTcpSocket::fillInput(bool* lineEnded)
{
    *lineEnded = false;
    if (inputStart_ > 0) {
        std::memmove(input_, input_ + inputStart_, inputEnd_ - inputStart_);
        inputEnd_ -= inputStart_;
        inputStart_ = 0;
    }
    for (;;) {
        if (inputEnd_ == sizeof input_)
            return headWhole(input_, inputEnd_) ? Fill::kWhole : Fill::kFull;
        ssize_t n = ::recv(socket_, input_ + inputEnd_, sizeof input_ - inputEnd_, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0) {
            *lineEnded = *lineEnded || std::memchr(input_ + inputEnd_, '\n', static_cast<size_t>(n)) != nullptr;
            inputEnd_ += static_cast<size_t>(n);
            if (headWhole(input_, inputEnd_))
                return Fill::kWhole;
            continue;
        }
        if (n == 0 || !wouldBlock(errno))
            return Fill::kClosed;
        return Fill::kMore;
    }
}

bool HttpdTcpSocket::headBuffered() const
{
    return inputStart_ < inputEnd_ && headWhole(input_ + inputStart_, inputEnd_ - inputStart_);
}

bool HttpdTcpSocket::lineBuffered() const
{
    return inputStart_ < inputEnd_ && std::memchr(input_ + inputStart_, '\n', inputEnd_ - inputStart_) != nullptr;
}

bool HttpdTcpSocket::waitInput(int ms)
{
    pollfd set[2] = {{socket_, POLLIN, 0}, {wakeEvent_, POLLIN, 0}};
    int r;
    do {
        r = ::poll(set, wakeEvent_ >= 0 ? 2 : 1, ms);
    } while (r < 0 && errno == EINTR);
    return r > 0 && readable(set[0]) && !(wakeEvent_ >= 0 && readable(set[1]));
}

int64_t HttpdTcpSocket::watchUntaken(int64_t nowMs)
{
    untakenBytes_ = INT_MAX;
    return answerStallMs_ > 0 ? nowMs + kUntakenLookMs : 0;
}

int64_t HttpdTcpSocket::lookAtUntaken(int64_t nowMs)
{
    int queued = 0;
    if (::ioctl(socket_, SIOCOUTQ, &queued) != 0 || queued <= 0)
        return 0;  // all taken, and nothing more leaves while it waits
    if (queued < untakenBytes_)
        untakenSinceMs_ = nowMs;  // the peer took some
    untakenBytes_ = queued;
    const int64_t due = untakenSinceMs_ + answerStallMs_;
    if (due <= nowMs) {
        lapses_ |= kAnswerLapsed;
        return -1;
    }
    return due;
}

void HttpdTcpSocket::close()
{
    // Out of the group before the wake event goes: a stop never writes to a closed descriptor.
    leaveStopGroup();
    closeFd(&socket_);
    closeFd(&wakeEvent_);
    inputStart_ = inputEnd_ = 0;
    held_ = 0;
    corked_ = false;
}
