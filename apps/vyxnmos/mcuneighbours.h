#ifndef APPS_VYXNMOS_MCUNEIGHBOURS_H
#define APPS_VYXNMOS_MCUNEIGHBOURS_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// One card's microcontroller, asked on a thread of its own over a card handle of its own: the
// LLDP system name once at start, then the LLDP neighbours whenever the poll asks. A silent
// microcontroller makes each exchange wait its full time-out (5 s), which then holds this
// thread alone; the card's other users go on through their own handle, and the card-wide
// mailbox lock keeps the exchanges of both apart.
//
// Threads: the constructor, ask, take and the destructor run on the GUI thread; the exchanges
// run on the worker. The destructor ends a wait in progress at once and joins.
class McuNeighbours {
public:
    struct Answer {
        bool ok = false;
        std::string chassisId[2];
        std::string portId[2];
        // The exchange's error code and the card's text, when it failed.
        int32_t error = 0;
        std::string errorText;
    };

    // Opens card `deviceIndex` and sends `systemName` (when not empty) on the worker.
    McuNeighbours(uint32_t deviceIndex, const std::string& systemName);
    ~McuNeighbours();
    McuNeighbours(const McuNeighbours&) = delete;
    McuNeighbours& operator=(const McuNeighbours&) = delete;

    // Starts one neighbours query unless one is asked for or running already.
    void ask();
    // The answer of a query that ended since the last take, once; false when none did.
    bool take(Answer& out);
    // Waits until a query's answer is there to take, the card goes, or `until`: true for the
    // first. Only the start waits, so that a microcontroller that answers gives the first
    // resources their neighbours; a silent one holds it no longer than `until`.
    bool waitForAnswer(std::chrono::steady_clock::time_point until);
    // The system name's result once it was sent: false while not yet; then outOk.
    bool systemNameSent(bool& outOk, int32_t& outError);

private:
    void run(uint32_t deviceIndex, std::string systemName);

    // Guards asked, answered, answer, nameDone, nameOk and nameError.
    std::mutex mutex;
    std::condition_variable wake;
    bool asked = false;
    bool answered = false;
    Answer answer;
    bool nameDone = false;
    bool nameOk = false;
    int32_t nameError = 0;
    // Set by the destructor; ends the worker's wait for the FIFOs too.
    std::atomic<bool> stopping{false};
    std::thread worker;
};

#endif
