/*
 * Passes work and results between threads. CardQueue runs posted functions one at a time, in
 * order, on its own thread; AnswerBoard lets a caller wait a limited time for an answer and marks
 * it abandoned if none came. Each guards its state with one mutex and wakes waiters through
 * changed.
 */
#include "nmos/activations.h"

#include <chrono>

// The thread uses the mutex, the queue and the flags at once, so they must be constructed before
// it.
CardQueue::CardQueue() : thread([this] { run(); }) {}

CardQueue::~CardQueue()
{
    // A negative bound waits as long as the running write takes.
    stop(-1);
}

bool CardQueue::post(std::function<void()> write)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
            return false;
        writes.push_back(std::move(write));
    }
    changed.notify_all();
    return true;
}

void CardQueue::requestStop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        // Writes not yet begun are dropped; one already running finishes.
        writes.clear();
    }
    changed.notify_all();
}

bool CardQueue::stop(int boundMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!thread.joinable())
        return true;
    stopping = true;
    writes.clear();
    changed.notify_all();
    if (boundMs >= 0 && !changed.wait_for(lock, std::chrono::milliseconds(boundMs), [this] { return ended; })) {
        // The thread still locks the mutex and sets ended when its write returns, so the object
        // must outlive it.
        thread.detach();
        return false;
    }
    // run needs the mutex to finish; joining with it held would deadlock.
    lock.unlock();
    thread.join();
    return true;
}

void CardQueue::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return stopping || !writes.empty(); });
        if (stopping)
            break;
        std::function<void()> write = std::move(writes.front());
        writes.pop_front();
        // Released during the write, so post and stop need not wait for it.
        lock.unlock();
        write();
        lock.lock();
    }
    ended = true;
    changed.notify_all();
}

void AnswerBoard::give(const std::shared_ptr<Answer>& answer, int code, const QString& body)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        answer->given = true;
        answer->code = code;
        answer->body = body;
    }
    changed.notify_all();
}

bool AnswerBoard::abandoned(const std::shared_ptr<Answer>& answer) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return answer->abandoned;
}

bool AnswerBoard::wait(const std::shared_ptr<Answer>& answer, int boundMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return answer->given || closed; });
    // An answer that is there counts even if the board was closed.
    if (answer->given)
        return true;
    // Set under the lock, so the answering side can learn through abandoned that nobody waits any
    // more.
    answer->abandoned = true;
    return false;
}

void AnswerBoard::close()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
    }
    changed.notify_all();
}

bool AnswerBoard::isClosed() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return closed;
}

void AnswerBoard::open()
{
    std::lock_guard<std::mutex> lock(mutex);
    closed = false;
}
