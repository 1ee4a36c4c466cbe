#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "httpd/httpdresult.h"
#include "httpd/httpdtcpsocket.h"

class HttpdHandler;
class HttpdRequest;
struct HttpdStatusEntry;

// Once per process before the first server: starts the worker pool.
HttpdResult httpdInitialise();

class Httpd;

// One open connection; owned by its job for its lifetime.
struct HttpdConnectionRecord {
    HttpdConnectionRecord* prev = nullptr;
    HttpdConnectionRecord* next = nullptr;
    bool linked = false;
    HttpdTcpSocket* socket = nullptr;
    Httpd* server = nullptr;
    bool kicked = false;  // asked to close; never cleared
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
    // Nonzero mode wakes every connection through the stop event; zero asks the
    // kept-alive connections to close. Returns when every connection has ended.
    void stop(int mode);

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
    static void acceptJob(void* server, void*, void*);
    static void connectionJob(void* server, void* socket, void* peer);
    void acceptLoop();
    void serveConnection(HttpdTcpSocket* socket, uint32_t peerAddress);
    bool kickIdleConnection(int* counter);
    void kickAllConnections();
    void connectionEnded();
    void link(HttpdConnectionRecord* record);
    void unlink(HttpdConnectionRecord* record);

    HttpdHandler* handlers_ = nullptr;
    int port_;
    char* hostName_;
    mutable std::mutex lock_;            // guards state_, stopMode_, activeCount_; taken before connectionLock_
    std::condition_variable stateChanged_;
    int state_ = kStopped;
    int stopMode_ = 0;
    int activeCount_ = 0;
    HttpdTcpSocket listener_;
    std::mutex connectionLock_;          // guards the connection list and the records' kicked flags
    HttpdConnectionRecord* head_ = nullptr;
    HttpdConnectionRecord* tail_ = nullptr;
};
