#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QString>

// One card's driver calls, one after another on a thread of their own, in the order they were
// handed over: the node's thread (or the bridge's) hands each one over and takes its outcome
// back as an event, so a card that does not answer holds this thread only.
class CardQueue {
public:
    CardQueue();
    // Stops (see stop), waiting for the write under way however long it takes.
    ~CardQueue();
    CardQueue(const CardQueue&) = delete;
    CardQueue& operator=(const CardQueue&) = delete;

    // Runs `write` after every write handed over before it; false (not run) once stopping.
    bool post(std::function<void()> write);
    // Drops the writes not yet begun and tells the thread to end, without waiting: the stops of
    // several queues then overlap.
    void requestStop();
    // Drops the writes not yet begun and ends the thread. False when the write under way has not
    // come back within `boundMs` (negative: no bound): the thread is then left to it, and
    // whatever that write uses must outlive the process's end.
    bool stop(int boundMs);

private:
    void run();

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> writes;
    bool stopping = false;
    bool ended = false;
    std::thread thread;
};

// Where an HTTP worker waits for the node's answer to its request, at most for a bound, and
// where the node's stop ends every such wait. Any thread.
class AnswerBoard {
public:
    struct Answer {
        bool given = false;
        int code = 0;
        QString body;
        // Set by the worker that stopped waiting: the node may still give it, to nobody.
        bool abandoned = false;
    };

    std::shared_ptr<Answer> make() const { return std::make_shared<Answer>(); }
    void give(const std::shared_ptr<Answer>& answer, int code, const QString& body);
    // True when the worker gave up on the answer, which is then not to be carried out if it can
    // still be dropped.
    bool abandoned(const std::shared_ptr<Answer>& answer) const;
    // Waits until the answer is given, `boundMs` pass or the board closes. False for the two
    // last: the answer is marked abandoned.
    bool wait(const std::shared_ptr<Answer>& answer, int boundMs);
    // Ends every wait, now and later.
    void close();
    bool isClosed() const;
    // Takes waits again (a new start of the node).
    void open();

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
};
