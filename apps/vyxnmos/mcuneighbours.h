#ifndef APPS_VYXNMOS_MCUNEIGHBOURS_H
#define APPS_VYXNMOS_MCUNEIGHBOURS_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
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
// run on the worker; GiveWay on the card's thread. The destructor ends a wait in progress at
// once; a worker still in a driver call that does not come back within kEndMs is left to it
// (see leftRunning).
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

    static const int kEndMs = 2000;

    // Opens card `deviceIndex` and sends `systemName` (when not empty) on the worker.
    McuNeighbours(uint32_t deviceIndex, const std::string& systemName);
    ~McuNeighbours();
    McuNeighbours(const McuNeighbours&) = delete;
    McuNeighbours& operator=(const McuNeighbours&) = delete;

    // Tells the worker to end, without waiting for it: the destructor's wait then overlaps
    // with those of the other cards.
    void requestStop();
    // Starts one neighbours query unless one is asked for or running already.
    void ask();
    // The answer of a query that ended since the last take, once; false when none did.
    bool take(Answer& out);
    // True when a query's answer is there to take. The start looks at each of its ticks, so
    // that a microcontroller that answers gives the first resources their neighbours, and
    // nothing waits for it.
    bool answered();
    // The system name's result once it was sent: false while not yet; then outOk.
    bool systemNameSent(bool& outOk, int32_t& outError);

    // Held by the card's thread around an activation, whose SDP push needs the mailbox: a
    // question waiting for the mailbox or for its answer gives way at once, none starts
    // meanwhile, and the one that gave way is asked again after.
    class GiveWay {
    public:
        explicit GiveWay(McuNeighbours* neighbours);
        ~GiveWay();
        GiveWay(const GiveWay&) = delete;
        GiveWay& operator=(const GiveWay&) = delete;

    private:
        McuNeighbours* const neighbours;
    };

    // Workers whose object is gone while they are still in a driver call: the process must end
    // without running its static destructors (the call still uses the driver).
    static int leftRunning();

private:
    // What the worker shares with the object; kept by both, so a worker left in the driver
    // never touches freed memory.
    struct Shared {
        // Guards asked, answered, answer, nameDone, nameOk, nameError, ended, left, givingWay
        // and gaveWay.
        std::mutex mutex;
        std::condition_variable wake;
        bool asked = false;
        bool answered = false;
        Answer answer;
        bool nameDone = false;
        bool nameOk = false;
        int32_t nameError = 0;
        bool ended = false;
        bool left = false;  // the object is gone: the worker counts itself out of leftRunning
        // Set by the destructor.
        std::atomic<bool> stopping{false};
        // Activations under way, and how many began: a question that overlapped one is asked again.
        int givingWay = 0;
        uint64_t gaveWay = 0;
        // Ends the worker's wait for the FIFOs: set while stopping or giving way.
        std::atomic<bool> abortWait{false};
    };
    static void run(std::shared_ptr<Shared> s, uint32_t deviceIndex, std::string systemName);

    std::shared_ptr<Shared> shared;
    std::thread worker;
};

#endif
