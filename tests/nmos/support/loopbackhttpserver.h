#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// A one-thread HTTP server on 127.0.0.1 for fetch tests. Each connection gets
// the canned answer after the request head, then is closed; with `hang` set
// it gets nothing and stays open until stop().
class LoopbackHttpServer {
public:
    LoopbackHttpServer(std::string answer, bool hang = false);
    ~LoopbackHttpServer();

    // False when no socket could be bound.
    bool start();
    void stop();
    int port() const { return boundPort; }
    std::string lastRequest();
    int connections() const { return accepted.load(); }
    // After the answer, `piece` over and over until the peer stops reading (call before start).
    void repeatAfterAnswer(std::string piece) { repeat = std::move(piece); }
    // A hung connection gets the canned answer now, unless its peer has gone.
    void release();
    // True once a hung connection was closed by its peer, within `ms`.
    bool waitPeerGone(int ms);
    // Bytes of answers the kernel took, over every connection.
    long long bytesSent() const { return sentTotal.load(); }

    // "HTTP/1.1 <status>" with a Content-Length and the body.
    static std::string answerWith(const std::string& status, const std::string& body);

private:
    void run();

    std::string answer;
    bool hang;
    int listenFd = -1;
    int boundPort = 0;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<int> accepted{0};
    std::string repeat;
    std::atomic<long long> sentTotal{0};
    // Guards request and wakes a hanging connection on stop().
    std::mutex lock;
    std::condition_variable wake;
    std::string request;
    bool peerGone = false;
    bool released = false;
};
