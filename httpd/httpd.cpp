#include "httpd/httpd.h"

#include <chrono>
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
constexpr auto kKickGrace = std::chrono::milliseconds(130);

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
    if (!HttpdThreadPool::dispatch(acceptJob, this, nullptr, nullptr, HttpdThreadPool::kAboveNormal)) {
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
}

bool Httpd::acceptConnection(uint32_t)
{
    return true;
}

void Httpd::acceptJob(void* server, void*, void*)
{
    static_cast<Httpd*>(server)->acceptLoop();
}

void Httpd::connectionJob(void* server, void* socket, void* peer)
{
    static_cast<Httpd*>(server)->serveConnection(static_cast<HttpdTcpSocket*>(socket),
                                                 static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peer)));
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
        ++activeCount_;
        guard.unlock();

        if (!acceptConnection(peer)) {
            ::close(accepted);
            connectionEnded();
            continue;
        }
        // Attached here, not in the job: the listener's stop event is duplicated
        // while the listener is certainly still open.
        HttpdTcpSocket* socket = new (std::nothrow) HttpdTcpSocket();
        if (!socket || !socket->attach(&listener_, accepted)) {
            if (!socket)
                ::close(accepted);
            delete socket;
            connectionEnded();
            continue;
        }
        int kicks = 0;
        for (;;) {
            if (HttpdThreadPool::dispatch(connectionJob, this, socket,
                                          reinterpret_cast<void*>(static_cast<uintptr_t>(peer)),
                                          HttpdThreadPool::kNormal))
                break;
            if (kickIdleConnection(&kicks))
                continue;
            socket->close();
            delete socket;
            connectionEnded();
            break;
        }
    }
}

bool Httpd::kickIdleConnection(int* counter)
{
    if (*counter != 0)
        return false;
    bool kicked = false;
    {
        std::lock_guard<std::mutex> guard(connectionLock_);
        for (HttpdConnectionRecord* r = tail_; r && !kicked; r = r->prev) {
            if (r->kicked)
                continue;
            r->kicked = true;
            kicked = r->socket->signalAbort();
        }
    }
    if (!kicked)
        return false;
    ++*counter;
    std::this_thread::sleep_for(kKickGrace);
    return true;
}

void Httpd::kickAllConnections()
{
    std::lock_guard<std::mutex> guard(connectionLock_);
    for (HttpdConnectionRecord* r = head_; r; r = r->next) {
        if (!r->kicked) {
            r->kicked = true;
            r->socket->signalAbort();
        }
    }
}

void Httpd::connectionEnded()
{
    std::lock_guard<std::mutex> guard(lock_);
    --activeCount_;
    stateChanged_.notify_all();
}

void Httpd::link(HttpdConnectionRecord* record)
{
    // Server lock first: a stop without the stop event kicks every listed
    // connection once, so one listed after that is asked to close right here.
    std::lock_guard<std::mutex> server(lock_);
    std::lock_guard<std::mutex> guard(connectionLock_);
    if (record->linked)
        return;
    record->prev = nullptr;
    record->next = head_;
    if (head_)
        head_->prev = record;
    else
        tail_ = record;
    head_ = record;
    record->linked = true;
    if (state_ != kRunning && stopMode_ == 0 && !record->kicked) {
        record->kicked = true;
        record->socket->signalAbort();
    }
}

void Httpd::unlink(HttpdConnectionRecord* record)
{
    std::lock_guard<std::mutex> guard(connectionLock_);
    if (!record->linked)
        return;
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
}

void Httpd::serveConnection(HttpdTcpSocket* socket, uint32_t peerAddress)
{
    HttpdConnectionRecord record;
    record.socket = socket;
    record.server = this;
    HttpdRequest request;
    for (uint32_t n = 0;; ++n) {
        bool parsed = request.parse(socket, peerAddress, this);
        // The whole answer leaves in one send at its end, not piece by piece.
        socket->cork();
        if (n >= 2147483647u)
            request.setClose();
        if (!parsed) {
            request.setClose();
            if (request.lineTooLong()) {
                // Refuse the over-long line instead of reading it as several.
                if (!request.hasVersion()) {
                    request.version = 0x100;
                    request.flags |= HttpdRequest::kHasVersion;
                }
                sendStatus(&request, 400);
            }
        } else if (!request.hasVersion() && std::strcmp(request.method, "GET") != 0) {
            httpdPrintf(socket, kHttp09Error, request.method);
            request.setClose();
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
        // Listed before the answer leaves: once the peer has it, the
        // connection can be asked to close.
        if (!request.close())
            link(&record);
        if (request.writer.flush() != kHttpdOk)
            request.setClose();
        if (socket->uncork() != kHttpdOk)
            request.setClose();
        if (request.close()) {
            request.release();
            unlink(&record);  // before the close: the kick must never see a closed socket
            socket->gracefulClose();
            break;
        }
        request.release();
    }
    delete socket;
    connectionEnded();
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
