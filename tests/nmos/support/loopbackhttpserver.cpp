/*
 * A small blocking HTTP server on a loopback port, run by one thread that serves connections one
 * after another. start() binds and launches the thread; run() reads a request head, then sends the
 * prepared answer or, when hanging, holds it back until release(), stop() or the peer's departure.
 * The caller's thread and the server thread meet through one mutex and one condition variable.
 */
#include "tests/nmos/support/loopbackhttpserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

LoopbackHttpServer::LoopbackHttpServer(std::string cannedAnswer, bool hangUp)
    : answer(std::move(cannedAnswer)), hang(hangUp)
{
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Destroying a thread that is still joinable would terminate the program.
    stop();
}

std::string LoopbackHttpServer::answerWith(const std::string& status, const std::string& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/sdp\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

bool LoopbackHttpServer::start()
{
    listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    // getsockname() reads back the port the system chose for port 0.
    if (::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(listenFd, 4) != 0 ||
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listenFd);
        listenFd = -1;
        return false;
    }
    boundPort = ntohs(addr.sin_port);
    // The socket already listens here, so a client may connect as soon as start() returns.
    thread = std::thread([this] { run(); });
    return true;
}

void LoopbackHttpServer::stop()
{
    {
        std::lock_guard<std::mutex> l(lock);
        stopping = true;
    }
    wake.notify_all();
    // Join before closing, so that the thread never polls a closed descriptor. A second stop()
    // finds nothing to join or close.
    if (thread.joinable())
        thread.join();
    if (listenFd >= 0) {
        ::close(listenFd);
        listenFd = -1;
    }
}

void LoopbackHttpServer::release()
{
    {
        std::lock_guard<std::mutex> l(lock);
        released = true;
    }
    wake.notify_all();
}

bool LoopbackHttpServer::waitPeerGone(int ms)
{
    std::unique_lock<std::mutex> l(lock);
    // Also true at once if the peer left before this call.
    return wake.wait_for(l, std::chrono::milliseconds(ms), [this] { return peerGone; });
}

std::string LoopbackHttpServer::lastRequest()
{
    std::lock_guard<std::mutex> l(lock);
    return request;
}

void LoopbackHttpServer::run()
{
    while (!stopping) {
        pollfd p{listenFd, POLLIN, 0};
        // The 50 ms limit is how soon an idle server notices stopping.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++accepted;
        std::string head;
        char buf[4096];
        // Searches everything read so far, so a blank line split over two reads is still found. If
        // the peer closes early, the partial head is kept as the request.
        while (head.find("\r\n\r\n") == std::string::npos && !stopping) {
            pollfd c{fd, POLLIN, 0};
            if (::poll(&c, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
            if (n <= 0)
                break;
            head.append(buf, size_t(n));
        }
        {
            std::lock_guard<std::mutex> l(lock);
            request = head;
        }
        bool answering = !hang;
        if (hang) {
            std::unique_lock<std::mutex> l(lock);
            while (!stopping) {
                // Sleeps at most 20 ms with the lock released, because a closing peer does not
                // signal the condition variable and has to be polled for.
                wake.wait_for(l, std::chrono::milliseconds(20), [this] { return stopping || released; });
                pollfd c{fd, POLLIN, 0};
                // Readable with nothing to receive means the peer closed; further request bytes
                // are simply dropped.
                if (::poll(&c, 1, 0) > 0 && ::recv(fd, buf, sizeof(buf), MSG_DONTWAIT) <= 0) {
                    peerGone = true;
                    wake.notify_all();
                    break;
                }
                if (released) {
                    answering = true;
                    break;
                }
            }
        }
        if (answering) {
            size_t sent = 0;
            while (sent < answer.size()) {
                // send() may take only part of the answer, hence the loop. MSG_NOSIGNAL turns a
                // write to a closed peer into an error instead of a SIGPIPE.
                const ssize_t n = ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
                sentTotal += n;
            }
            // Until the peer closes or stops reading for a second (the kernel's buffers full).
            while (!repeat.empty() && !stopping) {
                pollfd c{fd, POLLOUT, 0};
                if (::poll(&c, 1, 1000) <= 0 || (c.revents & (POLLERR | POLLHUP)))
                    break;
                const ssize_t n = ::send(fd, repeat.data(), repeat.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                // The buffer had no room after all; go back to waiting in poll().
                if (n < 0 && errno == EAGAIN)
                    continue;
                if (n <= 0)
                    break;
                sentTotal += n;
            }
            ::shutdown(fd, SHUT_WR);
        }
        ::close(fd);
    }
}
