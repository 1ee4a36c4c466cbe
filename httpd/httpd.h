#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "httpd/httpdlimits.h"
#include "httpd/httpdresult.h"
#include "httpd/httpdtcpsocket.h"

class HttpdHandler;
class HttpdRequest;
struct HttpdStatusEntry;

// Once per process before the first server: starts the worker pool.
HttpdResult httpdInitialise();

class Httpd;

// One open connection, from accept to close: the server's waiting room holds
// it between requests (parked, or ready with a whole head and no worker yet),
// a worker while it serves a request.
struct HttpdConnectionRecord {
    enum Place : uint8_t { kParked, kReady, kServing, kClosed };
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
    // Guarded by the server's roomLock_.
    Place place = kParked;
    // When its wait for the next head began, and its last line feed came (httpdNowMs).
    int64_t waitStartMs = 0;
    int64_t lineSinceMs = 0;
    int64_t lookMs = 0;  // when to look at answers the peer has not taken; 0: never
    uint32_t served = 0; // requests
    // Handed to a worker on its first readable event with its head still in the
    // socket: the worker reads it (the room's thread is then no step for a whole head).
    bool unread = false;
    // Its head came in pieces: the room reads it on until it is whole.
    bool roomReads = false;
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
    uint64_t workerCuts = 0;     // served connections asked to end so that another address gets a worker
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
    // each to close when it waits for its next request (one waiting closes at
    // once). Returns when every connection has ended.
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

    static void serveJob(void* server, void* record, void*);
    // The waiting room's thread: accepts, reads heads between requests, applies
    // their time-outs and hands whole ones to workers, fairly between addresses.
    void roomLoop();
    void acceptAll(int64_t nowMs);
    void admit(int socket, uint32_t peer, int64_t nowMs);
    void readParked(HttpdConnectionRecord* record, int64_t nowMs);
    void runTimers(int64_t nowMs);
    void dispatchReady(int64_t nowMs);
    // The next ready connection, now in service (null: none); the fair choice between addresses.
    HttpdConnectionRecord* takeReady();
    HttpdConnectionRecord* takeReadyLocked();
    void cutForWorker(uint32_t waitingAddress, int64_t nowMs);
    void endRoom();
    // With roomLock_ held: waits in the room for the next head from `nowMs`.
    void parkLocked(HttpdConnectionRecord* record, int64_t nowMs, int epollOp, bool fromRoom);
    // With roomLock_ held: its readiness watched again, its deadline in the room's plan.
    void armLocked(HttpdConnectionRecord* record, int epollOp, bool fromRoom);
    int64_t deadlineOf(const HttpdConnectionRecord* record, bool* headBound) const;
    // From the room's thread: ends a connection the room holds (freed after the round).
    void closeInRoom(HttpdConnectionRecord* record);
    void wakeRoom();
    bool makeRoom(std::unique_lock<std::mutex>& guard, const HttpdConnectionRecord* spare);
    HttpdConnectionRecord* connectionToCut(const HttpdConnectionRecord* spare, int64_t nowMs);
    void serveRequests(HttpdConnectionRecord* record);
    enum class HandedHead { kServe, kBackToRoom, kEnd };
    // From the worker, for a connection handed over unread: its head read without waiting.
    HandedHead readHandedHead(HttpdConnectionRecord* record);
    // From the worker that held it: the connection closed and freed.
    void endServed(HttpdConnectionRecord* record);
    void releaseWorkerLocked(const HttpdConnectionRecord* record);
    // From the worker after an answer: the next whole head came at once (see
    // HttpdLimits::kNextRequestLingerMs); what came of it stays buffered either way.
    bool nextHeadCameAtOnce(HttpdConnectionRecord* record);
    // From the worker: back to the room, or false when it must close (stop, kick).
    bool leaveWorker(HttpdConnectionRecord* record, bool park);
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
    int serving_ = 0;                    // workers in serveJob: they read the room after a connection ends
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
    // The waiting room. Its own (the thread's) but for what roomLock_ guards.
    std::thread room_;
    int epoll_ = -1;
    int roomEvent_ = -1;                 // eventfd: a stop, a worker idle, an earlier deadline
    std::atomic<bool> stopAsked_{false};
    int64_t acceptPausedUntilMs_ = 0;    // out of descriptors: accepting again then
    int64_t workerCutDueMs_ = 0;         // a cut for a worker has had its grace then
    std::vector<HttpdConnectionRecord*> cutNow_;  // room-held, cut by makeRoom
    std::vector<HttpdConnectionRecord*> dead_;    // closed this round, freed at its end
    std::vector<HttpdConnectionRecord*> expired_; // runTimers' scratch
    mutable std::mutex roomLock_;        // guards the records' places and waits, the next three; after connectionLock_
    bool stopping_ = false;
    int64_t plannedWakeMs_ = 0;          // the earliest deadline of a parked connection (INT64_MAX: none)
    std::deque<HttpdConnectionRecord*> ready_;
    std::atomic<int> readyCount_{0};     // ready_.size(), for a worker's look without the lock
    std::unordered_map<uint32_t, int> servingByAddress_;
};
