#include "httpd/httpd.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <new>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "httpd/httpdhandler.h"
#include "httpd/httpdmemory.h"
#include "httpd/httpdprintf.h"
#include "httpd/httpdrequest.h"
#include "httpd/httpdresponse.h"
#include "httpd/httpdtext.h"
#include "httpd/httpdthreadpool.h"

namespace {

// Out of descriptors, the listener is looked at again after this.
constexpr int64_t kAcceptRetryMs = 500;
// How long a kicked connection has to end, for a new connection or for a worker.
constexpr int64_t kKickGraceMs = 130;
constexpr int kRoomEvents = 64;
constexpr int64_t kNever = INT64_MAX;

// Since when the connection is behind, when it may be asked to close for a
// new one now (a body's mark can lie ahead while it keeps its pace); 0 otherwise.
int64_t behindSince(const HttpdConnectionRecord* record, int64_t nowMs)
{
    const int64_t since = record->socket->behindSinceMs();
    return since != 0 && since <= nowMs && !record->kicked ? since : 0;
}

const char kHttp09Error[] =
    "<html><head><title>Error</title></head>\n<body>Your client sent an invalid %s request without a\n"
    "protocol version (assuming HTTP v0.9).\n<p>The request can not be processed.</body></html>";

// The Date text changes once a second, and breaking the time down cost more
// than the rest of an answer: each worker keeps the text of its last second.
const char* currentDate()
{
    thread_local time_t second = -1;
    thread_local char text[64];
    time_t now = std::time(nullptr);
    if (now != second) {
        httpdFormatTime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", now);
        second = now;
    }
    return text;
}

} // namespace

HttpdResult httpdInitialise()
{
    return HttpdThreadPool::initialise();
}

Httpd::Httpd(const char* hostName, int port) : port_(port), hostName_(httpdCopy(hostName)) {}

Httpd::~Httpd()
{
    if (state() == kRunning)
        stop(0);
    httpdFree(hostName_);
}

int Httpd::state() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return state_;
}

int Httpd::activeCount() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return activeCount_;
}

void Httpd::setLimits(const HttpdLimits& limits)
{
    std::lock_guard<std::mutex> guard(lock_);
    limits_ = limits;
    limitsSet_ = true;
}

HttpdCounters Httpd::counters() const
{
    int behind = 0;
    {
        std::lock_guard<std::mutex> guard(connectionLock_);
        const int64_t now = httpdNowMs();
        for (const HttpdConnectionRecord* r = head_; r; r = r->next)
            behind += behindSince(r, now) != 0;
    }
    std::lock_guard<std::mutex> guard(countersLock_);
    HttpdCounters counters = counters_;
    counters.behind = behind;
    return counters;
}

bool Httpd::chargeBody(uint64_t bytes)
{
    std::lock_guard<std::mutex> guard(countersLock_);
    if (bytes > limits_.bodyBudgetBytes - counters_.bodyBytesHeld)
        return false;
    counters_.bodyBytesHeld += bytes;
    return true;
}

void Httpd::releaseBody(uint64_t bytes)
{
    std::lock_guard<std::mutex> guard(countersLock_);
    counters_.bodyBytesHeld -= bytes;
}

void Httpd::countBodyRefusal()
{
    std::lock_guard<std::mutex> guard(countersLock_);
    ++counters_.bodyRefusals;
}

void Httpd::countHeadTimeout(uint32_t waitedMs)
{
    std::lock_guard<std::mutex> guard(countersLock_);
    ++counters_.headTimeouts;
    counters_.lastHeadWaitMs = waitedMs;
}

void Httpd::countLapses(uint8_t lapses)
{
    if (!lapses)
        return;
    std::lock_guard<std::mutex> guard(countersLock_);
    counters_.bodyTimeouts += (lapses & HttpdTcpSocket::kBodyLapsed) != 0;
    counters_.answerTimeouts += (lapses & HttpdTcpSocket::kAnswerLapsed) != 0;
}

void Httpd::addHandler(HttpdHandler* handler)
{
    HttpdHandler** at = &handlers_;
    if (handler->prefix) {
        // Before the first listed handler with a strictly shorter prefix (the
        // empty prefix counts as length 0); handlers with no prefix at all are
        // passed over, and a new one of those goes to the front.
        size_t length = std::strlen(handler->prefix);
        while (*at && !((*at)->prefix && std::strlen((*at)->prefix) < length))
            at = &(*at)->next;
    }
    handler->next = *at;
    *at = handler;
}

HttpdHandler* Httpd::removeHandler(const char* prefix)
{
    for (HttpdHandler** at = &handlers_; *at; at = &(*at)->next) {
        const char* own = (*at)->prefix ? (*at)->prefix : "";
        if (std::strcmp(own, prefix ? prefix : "") == 0) {
            HttpdHandler* found = *at;
            *at = found->next;
            found->next = nullptr;
            return found;
        }
    }
    return nullptr;
}

void Httpd::unlinkHandler(HttpdHandler* handler)
{
    for (HttpdHandler** at = &handlers_; *at; at = &(*at)->next) {
        if (*at == handler) {
            *at = handler->next;
            handler->next = nullptr;
            return;
        }
    }
}

bool Httpd::start(const char* const* options)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (state_ == kRunning)
            return true;
    }
    if (!hostName_)
        return false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!limitsSet_)
            limits_ = HttpdLimits::forDescriptorLimit();
    }
    {
        std::lock_guard<std::mutex> guard(connectionLock_);
        head_ = tail_ = nullptr;
    }
    auto fail = [this] {
        listener_.close();
        for (int* fd : {&epoll_, &roomEvent_}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
        return false;
    };
    if (!listener_.open() || !listener_.listen(static_cast<uint16_t>(port_), options) || !listener_.setNonBlocking())
        return fail();
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    roomEvent_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_ < 0 || roomEvent_ < 0)
        return fail();
    epoll_event listen = {EPOLLIN, {&listener_}};
    epoll_event wake = {EPOLLIN, {this}};
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_.fd(), &listen) != 0 ||
        epoll_ctl(epoll_, EPOLL_CTL_ADD, roomEvent_, &wake) != 0)
        return fail();
    uint32_t address;
    uint16_t boundPort;
    if (port_ == 0 && listener_.localAddress(&address, &boundPort) == kHttpdOk)
        port_ = boundPort;
    stopAsked_ = false;
    acceptPausedUntilMs_ = workerCutDueMs_ = 0;
    {
        std::lock_guard<std::mutex> guard(roomLock_);
        stopping_ = false;
        plannedWakeMs_ = kNever;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        state_ = kRunning;
    }
    try {
        room_ = std::thread(&Httpd::roomLoop, this);
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> guard(lock_);
        state_ = kStopped;
        return fail();
    }
    return true;
}

void Httpd::stop(int mode)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (state_ != kRunning)
            return;
        stopMode_ = mode;
        state_ = kStopping;
    }
    stopAsked_ = true;
    wakeRoom();
    room_.join();
    // Closed only here: the wake above may come after the room has ended.
    ::close(epoll_);
    ::close(roomEvent_);
    epoll_ = roomEvent_ = -1;
}

bool Httpd::acceptConnection(uint32_t)
{
    return true;
}

void Httpd::wakeRoom()
{
    uint64_t one = 1;
    while (::write(roomEvent_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void Httpd::roomLoop()
{
    epoll_event events[kRoomEvents];
    for (;;) {
        if (stopAsked_) {
            endRoom();
            return;
        }
        int64_t wakeMs;
        {
            std::lock_guard<std::mutex> guard(roomLock_);
            wakeMs = plannedWakeMs_;
        }
        for (int64_t other : {acceptPausedUntilMs_, workerCutDueMs_})
            if (other != 0 && other < wakeMs)
                wakeMs = other;
        int timeoutMs = -1;
        if (wakeMs != kNever) {
            const int64_t left = wakeMs - httpdNowMs();
            timeoutMs = left <= 0 ? 0 : left > INT32_MAX ? INT32_MAX : static_cast<int>(left);
        }
        const int n = epoll_wait(epoll_, events, kRoomEvents, timeoutMs);
        int64_t now = httpdNowMs();
        for (int i = 0; i < n; ++i) {
            void* on = events[i].data.ptr;
            if (on == this) {
                uint64_t count;
                while (::read(roomEvent_, &count, sizeof count) < 0 && errno == EINTR) {
                }
            } else if (on == &listener_) {
                acceptAll(now);
            } else {
                readParked(static_cast<HttpdConnectionRecord*>(on), now);
            }
        }
        now = httpdNowMs();
        if (acceptPausedUntilMs_ != 0 && now >= acceptPausedUntilMs_) {
            acceptPausedUntilMs_ = 0;
            epoll_event listen = {EPOLLIN, {&listener_}};
            epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_.fd(), &listen);
        }
        bool due;
        {
            std::lock_guard<std::mutex> guard(roomLock_);
            due = now >= plannedWakeMs_;
        }
        if (due)
            runTimers(now);
        dispatchReady(now);
        for (HttpdConnectionRecord* r : dead_)
            delete r;
        dead_.clear();
    }
}

void Httpd::acceptAll(int64_t nowMs)
{
    for (;;) {
        int accepted = -1;
        uint32_t peer = 0;
        if (listener_.accept(&accepted, &peer)) {
            admit(accepted, peer, nowMs);
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
            continue;
        // Out of descriptors or memory: the waiting ones stay queued until then.
        epoll_ctl(epoll_, EPOLL_CTL_DEL, listener_.fd(), nullptr);
        acceptPausedUntilMs_ = nowMs + kAcceptRetryMs;
        return;
    }
}

void Httpd::admit(int accepted, uint32_t peer, int64_t nowMs)
{
    {
        std::unique_lock<std::mutex> guard(lock_);
        if (activeCount_ - closingCount_ >= limits_.maxConnections && !makeRoom(guard, nullptr)) {
            guard.unlock();
            ::close(accepted);
            std::lock_guard<std::mutex> counting(countersLock_);
            ++counters_.refusedFull;
            return;
        }
        ++activeCount_;
    }
    if (!acceptConnection(peer)) {
        ::close(accepted);
        connectionEnded();
        return;
    }
    HttpdConnectionRecord* record = new (std::nothrow) HttpdConnectionRecord();
    HttpdTcpSocket* socket = record ? new (std::nothrow) HttpdTcpSocket() : nullptr;
    if (!socket || !socket->attach(&listener_, accepted)) {
        if (!socket)
            ::close(accepted);
        delete socket;
        delete record;
        connectionEnded();
        return;
    }
    socket->applyLimits(limits_);
    record->socket = socket;
    record->server = this;
    record->peerAddress = peer;
    // Listed from now on: a stop reaches it, and a kick while it is behind.
    link(record);
    startWaiting(record);
    std::lock_guard<std::mutex> guard(roomLock_);
    parkLocked(record, nowMs, EPOLL_CTL_ADD, true);
}

int64_t Httpd::deadlineOf(const HttpdConnectionRecord* record, bool* headBound) const
{
    const int64_t head = record->waitStartMs + limits_.headTimeoutMs;
    const int64_t line = record->lineSinceMs + (record->socket->lineBuffered() ? HttpdRequest::headerLineTimeoutMs()
                                                                               : HttpdRequest::requestLineTimeoutMs());
    *headBound = head <= line;
    return head <= line ? head : line;
}

void Httpd::parkLocked(HttpdConnectionRecord* record, int64_t nowMs, int epollOp, bool fromRoom)
{
    record->place = HttpdConnectionRecord::kParked;
    record->waitStartMs = record->lineSinceMs = nowMs;
    record->lookMs = record->socket->watchUntaken(nowMs);
    record->roomReads = false;
    armLocked(record, epollOp, fromRoom);
}

void Httpd::armLocked(HttpdConnectionRecord* record, int epollOp, bool fromRoom)
{
    epoll_event in = {EPOLLIN | EPOLLONESHOT, {record}};
    epoll_ctl(epoll_, epollOp, record->socket->fd(), &in);
    bool headBound;
    int64_t due = deadlineOf(record, &headBound);
    if (record->lookMs != 0 && record->lookMs < due)
        due = record->lookMs;
    if (due < plannedWakeMs_) {
        plannedWakeMs_ = due;
        if (!fromRoom)
            wakeRoom();
    }
}

void Httpd::readParked(HttpdConnectionRecord* record, int64_t nowMs)
{
    {
        // Taken from the worker that parked it, or closed earlier this round.
        std::lock_guard<std::mutex> guard(roomLock_);
        if (record->place != HttpdConnectionRecord::kParked)
            return;
        if (!record->roomReads) {
            // Nearly always the whole next request: its worker reads it.
            record->unread = true;
            record->place = HttpdConnectionRecord::kReady;
            ready_.push_back(record);
            readyCount_.store(static_cast<int>(ready_.size()), std::memory_order_relaxed);
            return;
        }
    }
    HttpdTcpSocket* socket = record->socket;
    bool lineEnded = false;
    const HttpdTcpSocket::Fill fill = socket->fillInput(&lineEnded);
    if (fill == HttpdTcpSocket::Fill::kMore) {
        if (lineEnded)
            record->lineSinceMs = nowMs;
        epoll_event in = {EPOLLIN | EPOLLONESHOT, {record}};
        epoll_ctl(epoll_, EPOLL_CTL_MOD, socket->fd(), &in);
        return;
    }
    if (fill == HttpdTcpSocket::Fill::kClosed && !socket->hasInput()) {
        closeInRoom(record);
        return;
    }
    // Its head is whole (or will be read on by the worker): the server owes it now.
    socket->setBehindSince(0);
    record->requestSinceMs.store(nowMs ? nowMs : 1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> guard(roomLock_);
    record->place = HttpdConnectionRecord::kReady;
    ready_.push_back(record);
    readyCount_.store(static_cast<int>(ready_.size()), std::memory_order_relaxed);
}

void Httpd::runTimers(int64_t nowMs)
{
    int64_t next = kNever;
    {
        std::lock_guard<std::mutex> listGuard(connectionLock_);
        std::lock_guard<std::mutex> guard(roomLock_);
        for (HttpdConnectionRecord* r = head_; r; r = r->next) {
            if (r->place != HttpdConnectionRecord::kParked)
                continue;
            bool headBound;
            const int64_t due = deadlineOf(r, &headBound);
            if (nowMs >= due) {
                if (headBound)
                    countHeadTimeout(static_cast<uint32_t>(nowMs - r->waitStartMs));
                expired_.push_back(r);
                continue;
            }
            if (r->lookMs != 0 && nowMs >= r->lookMs) {
                r->lookMs = r->socket->lookAtUntaken(nowMs);
                if (r->lookMs < 0) {
                    expired_.push_back(r);
                    continue;
                }
            }
            if (due < next)
                next = due;
            if (r->lookMs != 0 && r->lookMs < next)
                next = r->lookMs;
        }
        plannedWakeMs_ = next;
    }
    for (HttpdConnectionRecord* r : expired_)
        closeInRoom(r);
    expired_.clear();
}

HttpdConnectionRecord* Httpd::takeReadyLocked()
{
    if (ready_.empty() || stopping_)
        return nullptr;
    // The address with the fewest requests in service first, the longest ready of it first.
    size_t chosen = 0;
    int fewest = INT32_MAX;
    for (size_t i = 0; i < ready_.size() && fewest > 0; ++i) {
        const auto at = servingByAddress_.find(ready_[i]->peerAddress);
        const int serving = at == servingByAddress_.end() ? 0 : at->second;
        if (serving < fewest) {
            fewest = serving;
            chosen = i;
        }
    }
    HttpdConnectionRecord* r = ready_[chosen];
    ready_.erase(ready_.begin() + static_cast<std::ptrdiff_t>(chosen));
    readyCount_.store(static_cast<int>(ready_.size()), std::memory_order_relaxed);
    r->place = HttpdConnectionRecord::kServing;
    ++servingByAddress_[r->peerAddress];
    return r;
}

void Httpd::dispatchReady(int64_t nowMs)
{
    if (workerCutDueMs_ != 0 && nowMs >= workerCutDueMs_)
        workerCutDueMs_ = 0;
    for (;;) {
        HttpdConnectionRecord* r;
        {
            // In service from here: its worker may park it before this thread runs again.
            std::lock_guard<std::mutex> guard(roomLock_);
            r = takeReadyLocked();
        }
        if (!r)
            return;
        if (HttpdThreadPool::dispatch(serveJob, this, r, nullptr, HttpdThreadPool::kNormal, roomEvent_))
            continue;
        {
            std::lock_guard<std::mutex> guard(roomLock_);
            const auto at = servingByAddress_.find(r->peerAddress);
            if (--at->second <= 0)
                servingByAddress_.erase(at);
            r->place = HttpdConnectionRecord::kReady;
            ready_.push_front(r);
            readyCount_.store(static_cast<int>(ready_.size()), std::memory_order_relaxed);
        }
        if (workerCutDueMs_ == 0)
            cutForWorker(r->peerAddress, nowMs);
        return;
    }
}

// Every worker is held and a request of `waitingAddress` waits: when another
// address holds more workers (by more than one, or they would trade places for
// ever), of its served connections the one furthest behind, else the one whose
// request has run longest, is asked to end as at the connection bound.
void Httpd::cutForWorker(uint32_t waitingAddress, int64_t nowMs)
{
    std::lock_guard<std::mutex> listGuard(connectionLock_);
    std::lock_guard<std::mutex> guard(roomLock_);
    const auto own = servingByAddress_.find(waitingAddress);
    const int waitingHeld = own == servingByAddress_.end() ? 0 : own->second;
    uint32_t most = 0;
    int mostHeld = 0;
    for (const auto& entry : servingByAddress_) {
        if (entry.second > mostHeld) {
            most = entry.first;
            mostHeld = entry.second;
        }
    }
    if (mostHeld <= waitingHeld + 1)
        return;
    HttpdConnectionRecord* chosen = nullptr;
    int64_t chosenBehind = 0;
    int64_t chosenRunning = 0;
    for (HttpdConnectionRecord* c = head_; c; c = c->next) {
        if (c->place != HttpdConnectionRecord::kServing || c->kicked || c->peerAddress != most)
            continue;
        const int64_t behind = behindSince(c, nowMs);
        const int64_t running = behind ? 0 : c->requestSinceMs.load(std::memory_order_relaxed);
        bool better = !chosen;
        if (chosen && behind)
            better = !chosenBehind || behind < chosenBehind;
        else if (chosen)
            better = !chosenBehind && running != 0 && (chosenRunning == 0 || running < chosenRunning);
        if (better) {
            chosen = c;
            chosenBehind = behind;
            chosenRunning = running;
        }
    }
    if (!chosen)
        return;
    chosen->kicked = true;
    chosen->socket->signalCut();
    workerCutDueMs_ = nowMs + kKickGraceMs;
    std::lock_guard<std::mutex> counting(countersLock_);
    ++counters_.workerCuts;
}

void Httpd::closeInRoom(HttpdConnectionRecord* record)
{
    {
        std::lock_guard<std::mutex> guard(roomLock_);
        if (record->place == HttpdConnectionRecord::kClosed)
            return;
        if (record->place == HttpdConnectionRecord::kReady) {
            ready_.erase(std::find(ready_.begin(), ready_.end(), record));
            readyCount_.store(static_cast<int>(ready_.size()), std::memory_order_relaxed);
        }
        record->place = HttpdConnectionRecord::kClosed;
    }
    HttpdTcpSocket* socket = record->socket;
    epoll_ctl(epoll_, EPOLL_CTL_DEL, socket->fd(), nullptr);
    const bool cutForRoom = unlink(record);  // before the close: the kick must never see a closed socket
    socket->gracefulClose();
    countLapses(socket->takeLapses());
    delete socket;
    record->socket = nullptr;
    dead_.push_back(record);  // events of this round may still name it
    connectionEnded(cutForRoom);
}

void Httpd::endRoom()
{
    int mode;
    {
        std::lock_guard<std::mutex> guard(lock_);
        mode = stopMode_;
    }
    {
        // From now on a worker closes its connection after the answer.
        std::lock_guard<std::mutex> guard(roomLock_);
        stopping_ = true;
    }
    epoll_ctl(epoll_, EPOLL_CTL_DEL, listener_.fd(), nullptr);
    if (mode != 0)
        listener_.signalStop();
    else
        kickAllConnections();
    listener_.close();
    {
        std::lock_guard<std::mutex> listGuard(connectionLock_);
        std::lock_guard<std::mutex> guard(roomLock_);
        for (HttpdConnectionRecord* r = head_; r; r = r->next)
            if (r->place == HttpdConnectionRecord::kParked || r->place == HttpdConnectionRecord::kReady)
                expired_.push_back(r);
    }
    for (HttpdConnectionRecord* r : expired_)
        closeInRoom(r);
    expired_.clear();
    for (HttpdConnectionRecord* r : dead_)
        delete r;
    dead_.clear();
    {
        std::unique_lock<std::mutex> guard(lock_);
        stateChanged_.wait(guard, [this] { return activeCount_ == 0 && serving_ == 0; });
    }
    HttpdThreadPool::cancelIdleWait(roomEvent_);
    std::lock_guard<std::mutex> guard(lock_);
    state_ = kStopped;
    stateChanged_.notify_all();
}

// With `lock_` held: one connection is asked to close (see connectionToCut).
// True when it was, and with too many closing already, when a connection
// ended within the grace.
bool Httpd::makeRoom(std::unique_lock<std::mutex>& guard, const HttpdConnectionRecord* spare)
{
    {
        // Walks over at most the bound's records, only when room is needed: a
        // request pays a few stores for its place in this order, and no lock.
        std::lock_guard<std::mutex> listGuard(connectionLock_);
        const int64_t now = httpdNowMs();
        for (;;) {
            HttpdConnectionRecord* r = connectionToCut(spare, now);
            if (!r)
                return false;
            r->kicked = r->cutForRoom = true;
            ++closingCount_;
            {
                // Counted before it can close.
                std::lock_guard<std::mutex> counting(countersLock_);
                ++counters_.madeRoom;
            }
            std::lock_guard<std::mutex> roomGuard(roomLock_);
            if (r->place != HttpdConnectionRecord::kServing) {
                cutNow_.push_back(r);  // the room holds it: closed below
                break;
            }
            if (r->socket->signalCut())
                break;
        }
    }
    if (!cutNow_.empty()) {
        guard.unlock();
        for (HttpdConnectionRecord* r : cutNow_)
            closeInRoom(r);
        cutNow_.clear();
        guard.lock();
    }
    if (closingCount_ <= HttpdLimits::kClosingConnections)
        return true;
    const int before = activeCount_;
    return stateChanged_.wait_for(guard, std::chrono::milliseconds(kKickGraceMs),
                                  [&] { return activeCount_ < before; });
}

// With `connectionLock_` held: room comes from the peer address that holds the
// most places, so that one peer cannot take them all, whether its connections
// lag or keep every pace; of its connections the one furthest behind (no whole
// request head, a body behind its pace, an answer the peer does not take; the
// longest behind first), else the one whose request has run longest. Null when
// none may be asked.
HttpdConnectionRecord* Httpd::connectionToCut(const HttpdConnectionRecord* spare, int64_t nowMs)
{
    auto mayCut = [spare](const HttpdConnectionRecord* c) { return c != spare && !c->kicked; };
    // The places each address holds: its runs in the sorted addresses.
    const size_t room = sizeof peerScratch_ / sizeof peerScratch_[0];
    size_t held = 0;
    for (const HttpdConnectionRecord* c = head_; c && held < room; c = c->next)
        if (mayCut(c))
            peerScratch_[held++] = c->peerAddress;
    std::sort(peerScratch_, peerScratch_ + held);
    auto placesOf = [&](uint32_t address) {
        const auto run = std::equal_range(peerScratch_, peerScratch_ + held, address);
        return run.second - run.first;
    };

    HttpdConnectionRecord* chosen = nullptr;
    std::ptrdiff_t chosenPlaces = 0;
    int64_t chosenBehind = 0;   // since when it is behind, 0 when it is not
    int64_t chosenRunning = 0;  // since when its request runs
    for (HttpdConnectionRecord* c = head_; c; c = c->next) {
        if (!mayCut(c))
            continue;
        const int64_t behind = behindSince(c, nowMs);
        const int64_t running = behind ? 0 : c->requestSinceMs.load(std::memory_order_relaxed);
        if (!behind && !running)
            continue;  // neither mark is set yet
        const std::ptrdiff_t places = placesOf(c->peerAddress);
        bool better = !chosen || places > chosenPlaces;
        if (chosen && places == chosenPlaces) {
            if (behind)
                better = !chosenBehind || behind < chosenBehind;
            else
                better = !chosenBehind && running < chosenRunning;
        }
        if (better) {
            chosen = c;
            chosenPlaces = places;
            chosenBehind = behind;
            chosenRunning = running;
        }
    }
    return chosen;
}

void Httpd::kickAllConnections()
{
    // A connection busy with a request closes after its answer.
    std::lock_guard<std::mutex> guard(connectionLock_);
    for (HttpdConnectionRecord* r = head_; r; r = r->next) {
        if (!r->kicked) {
            r->kicked = true;
            r->socket->signalAbort();
        }
    }
}

void Httpd::connectionEnded(bool cutForRoom)
{
    std::lock_guard<std::mutex> guard(lock_);
    --activeCount_;
    closingCount_ -= cutForRoom;
    stateChanged_.notify_all();
}

void Httpd::link(HttpdConnectionRecord* record)
{
    // Only the accept loop links, and it kicks every linked connection itself
    // when it leaves: no connection is linked after that.
    std::lock_guard<std::mutex> guard(connectionLock_);
    if (record->linked)
        return;
    record->prev = tail_;
    record->next = nullptr;
    if (tail_)
        tail_->next = record;
    else
        head_ = record;
    tail_ = record;
    record->linked = true;
}

bool Httpd::unlink(HttpdConnectionRecord* record)
{
    std::lock_guard<std::mutex> guard(connectionLock_);
    if (!record->linked)
        return record->cutForRoom;
    if (record->prev)
        record->prev->next = record->next;
    else
        head_ = record->next;
    if (record->next)
        record->next->prev = record->prev;
    else
        tail_ = record->prev;
    record->prev = record->next = nullptr;
    record->linked = false;
    return record->cutForRoom;
}

void Httpd::startWaiting(HttpdConnectionRecord* record)
{
    const int64_t now = httpdNowMs();
    record->requestSinceMs.store(0, std::memory_order_relaxed);
    record->socket->setBehindSince(now ? now : 1);
}

void Httpd::serveJob(void* server, void* record, void*)
{
    // A worker goes on with the next ready connection itself: no trip through
    // the pool for each request while requests wait.
    Httpd* self = static_cast<Httpd*>(server);
    {
        // Counted while its connection is still open, so the stop cannot end before this job.
        std::lock_guard<std::mutex> guard(self->lock_);
        ++self->serving_;
    }
    for (auto* r = static_cast<HttpdConnectionRecord*>(record); r; r = self->takeReady())
        self->serveRequests(r);
    std::lock_guard<std::mutex> guard(self->lock_);
    --self->serving_;
    self->stateChanged_.notify_all();
}

HttpdConnectionRecord* Httpd::takeReady()
{
    if (readyCount_.load(std::memory_order_relaxed) == 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(roomLock_);
    return takeReadyLocked();
}

void Httpd::serveRequests(HttpdConnectionRecord* record)
{
    HttpdTcpSocket* socket = record->socket;
    if (record->unread) {
        record->unread = false;
        const HandedHead head = readHandedHead(record);
        if (head == HandedHead::kBackToRoom)
            return;
        if (head == HandedHead::kEnd) {
            endServed(record);
            return;
        }
    }
    HttpdRequest request;
    for (;; ++record->served) {
        // Waiting since the room began to hold it, or since the last answer (pipelined).
        const int64_t waitStartMs = record->waitStartMs;
        bool parsed = request.parse(socket, record->peerAddress, this, waitStartMs);
        if (parsed) {
            const int64_t now = httpdNowMs();
            record->requestSinceMs.store(now ? now : 1, std::memory_order_relaxed);
        }
        socket->setBehindSince(0);
        if (parsed)
            socket->beginBody();
        if (!parsed && request.headTimedOut())
            countHeadTimeout(static_cast<uint32_t>(httpdNowMs() - waitStartMs));
        // The whole answer leaves in one send at its end, not piece by piece.
        socket->cork();
        if (record->served >= 2147483647u)
            request.setClose();
        if (!parsed) {
            request.setClose();
            if (request.headRefused()) {
                // Refuse an over-long line instead of reading it as several,
                // and a head another peer could frame otherwise.
                if (!request.hasVersion()) {
                    request.version = 0x100;
                    request.flags |= HttpdRequest::kHasVersion;
                }
                sendStatus(&request, 400);
            }
        } else if (!request.hasVersion() && std::strcmp(request.method, "GET") != 0) {
            httpdPrintf(socket, kHttp09Error, request.method);
            request.setClose();
        } else if (request.expectationUnmet()) {
            sendStatus(&request, 417);
        } else if (std::strcmp(request.path, "*") == 0) {
            answerOptionsStar(&request);
        } else {
            bool answered = false;
            for (HttpdHandler* h = handlers_; h && !answered; h = h->next) {
                try {
                    answered = h->handle(&request);
                } catch (...) {
                    // A handler must not take the worker down; end this connection.
                    answered = true;
                    request.setClose();
                }
            }
            if (!answered)
                sendStatus(&request, 404);
        }
        // An unread body would be parsed as the next request.
        if (parsed && request.bodyPending())
            request.setClose();
        // Waiting again before the answer leaves: once the peer has it, the
        // connection can be asked to close.
        socket->endBody();
        if (!request.close())
            startWaiting(record);
        if (request.writer.flush() != kHttpdOk)
            request.setClose();
        if (socket->uncork() != kHttpdOk)
            request.setClose();
        request.release();
        // The next head, already here whole or come at once: served at once.
        if (!request.close() && !socket->aborted() && (socket->headBuffered() || nextHeadCameAtOnce(record))) {
            record->waitStartMs = httpdNowMs();
            continue;
        }
        if (!request.close() && leaveWorker(record, true))
            return;
        if (request.close())
            leaveWorker(record, false);
        break;
    }
    endServed(record);
}

void Httpd::endServed(HttpdConnectionRecord* record)
{
    HttpdTcpSocket* socket = record->socket;
    const bool cutForRoom = unlink(record);  // before the close: the kick must never see a closed socket
    socket->gracefulClose();
    countLapses(socket->takeLapses());
    delete socket;
    delete record;
    connectionEnded(cutForRoom);
}

Httpd::HandedHead Httpd::readHandedHead(HttpdConnectionRecord* record)
{
    HttpdTcpSocket* socket = record->socket;
    bool lineEnded = false;
    const HttpdTcpSocket::Fill fill = socket->fillInput(&lineEnded);
    const int64_t now = httpdNowMs();
    if (fill == HttpdTcpSocket::Fill::kClosed && !socket->hasInput()) {
        leaveWorker(record, false);
        return HandedHead::kEnd;
    }
    if (fill == HttpdTcpSocket::Fill::kMore) {
        // Its wait goes on from where it was, in the room.
        std::lock_guard<std::mutex> guard(roomLock_);
        releaseWorkerLocked(record);
        if (stopping_ || socket->aborted())
            return HandedHead::kEnd;
        if (lineEnded)
            record->lineSinceMs = now;
        record->roomReads = true;
        record->place = HttpdConnectionRecord::kParked;
        armLocked(record, EPOLL_CTL_MOD, false);
        return HandedHead::kBackToRoom;
    }
    socket->setBehindSince(0);
    record->requestSinceMs.store(now ? now : 1, std::memory_order_relaxed);
    return HandedHead::kServe;
}

bool Httpd::nextHeadCameAtOnce(HttpdConnectionRecord* record)
{
    HttpdTcpSocket* socket = record->socket;
    if (readyCount_.load(std::memory_order_relaxed) != 0 || !socket->waitInput(HttpdLimits::kNextRequestLingerMs))
        return false;
    // Never a wait for the rest here: a head that is not whole goes to the room.
    bool lineEnded;
    return socket->fillInput(&lineEnded) != HttpdTcpSocket::Fill::kMore;
}

void Httpd::releaseWorkerLocked(const HttpdConnectionRecord* record)
{
    const auto at = servingByAddress_.find(record->peerAddress);
    if (at != servingByAddress_.end() && --at->second <= 0)
        servingByAddress_.erase(at);
}

bool Httpd::leaveWorker(HttpdConnectionRecord* record, bool park)
{
    std::lock_guard<std::mutex> guard(roomLock_);
    releaseWorkerLocked(record);
    if (!park || stopping_ || record->socket->aborted())
        return false;
    parkLocked(record, httpdNowMs(), EPOLL_CTL_MOD, false);
    return true;
}

HttpdResult Httpd::writeStatusLine(HttpdRequest* request, const HttpdStatusEntry* entry)
{
    if (!request->hasVersion())
        return kHttpdOk;
    HttpdResult r = httpdPrintf(&request->writer,
                                "HTTP/1.1 %d %s\r\nServer: %s\r\nDate: %s\r\nConnection: %s\r\n",
                                static_cast<int>(entry->code), entry->reason, httpdServerName(),
                                currentDate(), request->close() ? "close" : "keep-alive");
    request->flags |= HttpdRequest::kStatusSent;
    if (r == kHttpdOk && request->extraHeaders)
        r = httpdWriteText(&request->writer, request->extraHeaders);
    return r;
}

HttpdResult Httpd::sendStatus(HttpdRequest* request, int code)
{
    const HttpdStatusEntry* entry = httpdFindStatus(code, request->version);
    if (code != 200)
        request->setClose();
    HttpdResult r = writeStatusLine(request, entry);
    if (code == 200 || code == 206 || code == 207 || r != kHttpdOk)
        return r;
    if (request->bodyAllowed(code))
        return writeErrorPage(request, entry, nullptr);
    // No page follows: close the header block, or the answer never ends.
    return request->hasVersion() ? httpdWriteCRLF(&request->writer) : kHttpdOk;
}

HttpdResult Httpd::writeErrorPage(HttpdRequest* request, const HttpdStatusEntry* entry, const char* link)
{
    HttpdWritable* out = &request->writer;
    HttpdResult r = kHttpdOk;
    if (request->hasVersion())
        r = httpdPrintf(out, "%s: text/html\r\n\r\n", "Content-type");
    if (r == kHttpdOk)
        r = httpdPrintf(out,
                        "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n<html><head><title>%d %s"
                        "</title></head><body>\n%s",
                        static_cast<int>(entry->code), entry->reason, entry->description);
    if (r == kHttpdOk && link) {
        // The link can carry the peer's Host header: never echo it as markup.
        char* escaped = httpdHtmlEscape(link);
        r = escaped ? httpdPrintf(out, "<p>The page is <a href=\"%s\">here.</a>", escaped) : kHttpdNoMemory;
        httpdFree(escaped);
    }
    if (r == kHttpdOk)
        r = httpdPrintf(out, "</body></html>\n\n");
    return r;
}

HttpdResult Httpd::answerOptionsStar(HttpdRequest* request)
{
    if (std::strcmp(request->method, "OPTIONS") != 0)
        return sendStatus(request, 400);
    HttpdResult r = request->sendStatus(200);
    if (r == kHttpdOk && request->hasVersion())
        r = httpdPrintf(&request->writer, "Allow: OPTIONS,GET,HEAD,POST\r\nContent-Length: 0\r\n\r\n");
    return r;
}
