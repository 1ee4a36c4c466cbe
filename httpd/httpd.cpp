#include "httpd/httpd.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <new>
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

constexpr auto kAcceptRetry = std::chrono::milliseconds(500);
constexpr auto kStopPoll = std::chrono::milliseconds(500);
// How long a kicked connection has to end, for the pool or for a new connection.
constexpr int64_t kKickGraceMs = 130;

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
    if (!listener_.open() || !listener_.listen(static_cast<uint16_t>(port_), options)) {
        listener_.close();
        return false;
    }
    uint32_t address;
    uint16_t boundPort;
    if (port_ == 0 && listener_.localAddress(&address, &boundPort) == kHttpdOk)
        port_ = boundPort;
    {
        std::lock_guard<std::mutex> guard(lock_);
        state_ = kRunning;
    }
    // A worker per connection it may hold, and one for the accept loop.
    HttpdThreadPool::reserve(limits_.maxConnections + 1);
    if (!HttpdThreadPool::dispatch(acceptJob, this, nullptr, nullptr, HttpdThreadPool::kAboveNormal)) {
        HttpdThreadPool::unreserve(limits_.maxConnections + 1);
        std::lock_guard<std::mutex> guard(lock_);
        state_ = kStopped;
        listener_.close();
        return false;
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
    uint32_t address = 0;
    uint16_t port = 0;
    listener_.localAddress(&address, &port);
    std::unique_lock<std::mutex> guard(lock_);
    auto stopped = [this] { return activeCount_ == 0 && state_ == kStopped; };
    while (!stopped()) {
        if (state_ == kStopping) {
            // Wake the blocked accept; tried again each poll in case it was lost.
            guard.unlock();
            HttpdTcpSocket client;
            if (client.open() && client.connect(address, port))
                client.write(9, "QUIT\r\n\r\n");
            client.close();
            guard.lock();
        }
        stateChanged_.wait_for(guard, kStopPoll, stopped);
    }
    HttpdThreadPool::unreserve(limits_.maxConnections + 1);
}

bool Httpd::acceptConnection(uint32_t)
{
    return true;
}

void Httpd::acceptJob(void* server, void*, void*)
{
    static_cast<Httpd*>(server)->acceptLoop();
}

void Httpd::connectionJob(void* server, void* record, void*)
{
    static_cast<Httpd*>(server)->serveConnection(static_cast<HttpdConnectionRecord*>(record));
}

void Httpd::acceptLoop()
{
    for (;;) {
        int accepted = -1;
        uint32_t peer = 0;
        if (!listener_.accept(&accepted, &peer)) {
            std::this_thread::sleep_for(kAcceptRetry);
            continue;
        }
        std::unique_lock<std::mutex> guard(lock_);
        if (state_ == kStopping) {
            // The wake-up connection of stop().
            ::close(accepted);
            if (stopMode_ != 0)
                listener_.signalStop();
            else
                kickAllConnections();
            listener_.close();
            state_ = kStopped;
            stateChanged_.notify_all();
            return;
        }
        if (activeCount_ - closingCount_ >= limits_.maxConnections && !makeRoom(guard, nullptr)) {
            guard.unlock();
            ::close(accepted);
            std::lock_guard<std::mutex> counting(countersLock_);
            ++counters_.refusedFull;
            continue;
        }
        ++activeCount_;
        guard.unlock();

        if (!acceptConnection(peer)) {
            ::close(accepted);
            connectionEnded();
            continue;
        }
        // Attached and listed here, not in the job: a stop reaches it from now
        // on, and a kick whenever it is behind, from its first request on.
        HttpdConnectionRecord* record = new (std::nothrow) HttpdConnectionRecord();
        HttpdTcpSocket* socket = record ? new (std::nothrow) HttpdTcpSocket() : nullptr;
        if (!socket || !socket->attach(&listener_, accepted)) {
            if (!socket)
                ::close(accepted);
            delete socket;
            delete record;
            connectionEnded();
            continue;
        }
        socket->applyLimits(limits_);
        record->socket = socket;
        record->server = this;
        record->peerAddress = peer;
        link(record);
        startWaiting(record);
        if (HttpdThreadPool::dispatch(connectionJob, this, record, nullptr, HttpdThreadPool::kNormal))
            continue;
        // The pool is exhausted: room for one more once a connection ended,
        // and its worker is back within the same grace.
        bool dispatched = false;
        {
            std::unique_lock<std::mutex> again(lock_);
            dispatched = makeRoom(again, record);
        }
        const int64_t graceEnd = httpdNowMs() + kKickGraceMs;
        while (dispatched &&
               !HttpdThreadPool::dispatch(connectionJob, this, record, nullptr, HttpdThreadPool::kNormal))
            dispatched = httpdNowMs() < graceEnd;
        if (!dispatched) {
            unlink(record);
            socket->close();
            delete socket;
            delete record;
            connectionEnded();
        }
    }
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
            if (r->socket->signalCut())
                break;
        }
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

void Httpd::serveConnection(HttpdConnectionRecord* record)
{
    HttpdTcpSocket* socket = record->socket;
    HttpdRequest request;
    bool cutForRoom = false;
    for (uint32_t n = 0;; ++n) {
        // Waiting since the accept, or since before the last answer left.
        const int64_t waitStartMs = httpdNowMs();
        bool parsed = request.parse(socket, record->peerAddress, this);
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
        if (n >= 2147483647u)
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
        if (request.close()) {
            request.release();
            cutForRoom = unlink(record);  // before the close: the kick must never see a closed socket
            socket->gracefulClose();
            countLapses(socket->takeLapses());
            break;
        }
        request.release();
    }
    delete socket;
    delete record;
    connectionEnded(cutForRoom);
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
