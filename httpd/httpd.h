#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "httpd/httpdlimits.h"
#include "httpd/httpdresult.h"
#include "httpd/httpdtcpsocket.h"

class HttpdHandler;
class HttpdRequest;
struct HttpdStatusEntry;

// Once per process before the first server: starts the worker pool.
HttpdResult httpdInitialise();

class Httpd;

// One open connection, from accept to close; owned by its job once dispatched.
struct HttpdConnectionRecord {
    HttpdConnectionRecord* prev = nullptr;  // every open connection
    HttpdConnectionRecord* next = nullptr;
    bool linked = false;
    HttpdTcpSocket* socket = nullptr;  // also says since when it is behind (behindSinceMs)
    Httpd* server = nullptr;
    uint32_t peerAddress = 0;
    bool kicked = false;      // asked to close; never cleared
    bool cutForRoom = false;  // asked to close for a new connection
    // Since when (httpdNowMs) its request has run, from its whole head to its
    // answer; 0 between requests. Set by the connection's job, read by the cut.
    std::atomic<int64_t> requestSinceMs{0};
};

// What a server did to keep within its limits, and what it holds now.
struct HttpdCounters {
    uint64_t madeRoom = 0;       // connections asked to close for a new one
    uint64_t refusedFull = 0;    // new connections closed as no room could be made
    uint64_t headTimeouts = 0;   // connections closed as their request head was late
    uint32_t lastHeadWaitMs = 0; // how long the last of those had waited for it
    uint64_t bodyTimeouts = 0;   // connections closed as a request body fell behind its pace
    uint64_t answerTimeouts = 0; // connections closed as the peer took no byte of an answer
    uint64_t bodyRefusals = 0;   // requests answered 503 for the body budget
    uint64_t bodyBytesHeld = 0;  // of the body budget, now
    int behind = 0;              // connections that could be asked to close for a new one, now
};

// The embedded HTTP/1.1 server on one port.
class Httpd {
public:
    enum State { kRunning = 0, kStopped = 1, kStopping = 2 };

    // Port 0 takes a free port at start (see port()).
    Httpd(const char* hostName, int port);
    virtual ~Httpd();
    Httpd(const Httpd&) = delete;
    Httpd& operator=(const Httpd&) = delete;

    // Handlers are not owned. Added before start(); kept longest prefix first.
    void addHandler(HttpdHandler* handler);
    HttpdHandler* removeHandler(const char* prefix);
    void unlinkHandler(HttpdHandler* handler);

    // `options`: null-terminated list; "bind:" + dotted IPv4 is the only one.
    // True also when already running; false without side effects on failure.
    bool start(const char* const* options);
    // Nonzero mode wakes every connection through the stop event; zero asks
    // each to close when it waits for its next request. Returns when every connection has ended.
    void stop(int mode);
    // Before start(); without it start() takes HttpdLimits::forDescriptorLimit().
    void setLimits(const HttpdLimits& limits);
    const HttpdLimits& limits() const { return limits_; }
    HttpdCounters counters() const;

    virtual bool acceptConnection(uint32_t peerAddress);
    virtual HttpdResult writeErrorPage(HttpdRequest* request, const HttpdStatusEntry* entry,
                                       const char* link);
    // Status line and, unless 200/206/207 or no body is allowed, the HTML error
    // page. Every code but 200 closes the connection after the answer.
    virtual HttpdResult sendStatus(HttpdRequest* request, int code);
    virtual HttpdResult writeStatusLine(HttpdRequest* request, const HttpdStatusEntry* entry);
    virtual HttpdResult answerOptionsStar(HttpdRequest* request);

    int port() const { return port_; }
    const char* hostName() const { return hostName_; }
    HttpdHandler* handlers() const { return handlers_; }
    int state() const;
    int activeCount() const;

private:
    friend class HttpdRequest;  // charges the body budget

    static void acceptJob(void* server, void*, void*);
    static void connectionJob(void* server, void* record, void*);
    void acceptLoop();
    bool makeRoom(std::unique_lock<std::mutex>& guard, const HttpdConnectionRecord* spare);
    HttpdConnectionRecord* connectionToCut(const HttpdConnectionRecord* spare, int64_t nowMs);
    void serveConnection(HttpdConnectionRecord* record);
    void kickAllConnections();
    void connectionEnded(bool cutForRoom = false);
    void link(HttpdConnectionRecord* record);
    // True when it had been cut for room.
    bool unlink(HttpdConnectionRecord* record);
    static void startWaiting(HttpdConnectionRecord* record);
    void countBodyRefusal();
    bool chargeBody(uint64_t bytes);
    void releaseBody(uint64_t bytes);
    void countHeadTimeout(uint32_t waitedMs);
    void countLapses(uint8_t lapses);

    HttpdHandler* handlers_ = nullptr;
    int port_;
    char* hostName_;
    mutable std::mutex lock_;            // guards state_, stopMode_, activeCount_, closingCount_; taken before connectionLock_
    std::condition_variable stateChanged_;
    int state_ = kStopped;
    int stopMode_ = 0;
    int activeCount_ = 0;
    int closingCount_ = 0;               // of activeCount_: cut for room, not yet ended
    HttpdTcpSocket listener_;
    HttpdLimits limits_;
    bool limitsSet_ = false;
    mutable std::mutex connectionLock_;  // guards the connection list and the records' kicked flags
    HttpdConnectionRecord* head_ = nullptr;
    HttpdConnectionRecord* tail_ = nullptr;
    // makeRoom's count of places per peer address, under connectionLock_: one
    // entry per connection that may be asked to close, at most the bound and the new one.
    uint32_t peerScratch_[HttpdLimits::kMaxConnections + 1];
    mutable std::mutex countersLock_;    // guards counters_
    HttpdCounters counters_;
};
