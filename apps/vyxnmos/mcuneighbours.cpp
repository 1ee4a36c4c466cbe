/*
 * Runs one card's exchanges on a worker and passes the results through the mutex-guarded Shared
 * block. ask raises a flag, run wakes, queries without holding the lock and stores the answer, and
 * take collects it once. GiveWay and requestStop both cut a wait short through abortWait; only the
 * first leads to a retry. The destructor joins the worker if it ends in time, else detaches it and
 * counts it.
 */
#include "mcuneighbours.h"

#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

namespace {

// One count for all cards; each has its own mutex, so the counter must be atomic.
std::atomic<int> gLeftRunning{0};

}  // namespace

// The worker gets its own copy of the pointer, so shared must be initialised before worker, as the
// member order ensures.
McuNeighbours::McuNeighbours(uint32_t deviceIndex, const std::string& systemName)
    : shared(std::make_shared<Shared>()), worker(&McuNeighbours::run, shared, deviceIndex, systemName)
{
}

McuNeighbours::~McuNeighbours()
{
    requestStop();
    std::unique_lock<std::mutex> lock(shared->mutex);
    // A driver call that does not come back must not hold the program's end.
    if (shared->wake.wait_for(lock, std::chrono::milliseconds(kEndMs), [this] { return shared->ended; })) {
        lock.unlock();
        worker.join();
        return;
    }
    // Set under the lock that guards ended: either the wait above saw the end, or the worker finds
    // left set and takes itself off the count.
    shared->left = true;
    ++gLeftRunning;
    lock.unlock();
    worker.detach();
}

void McuNeighbours::requestStop()
{
    std::lock_guard<std::mutex> guard(shared->mutex);
    shared->stopping = true;
    shared->abortWait = true;
    shared->wake.notify_all();
}

McuNeighbours::GiveWay::GiveWay(McuNeighbours* n) : neighbours(n)
{
    if (!neighbours)
        return;
    std::lock_guard<std::mutex> guard(neighbours->shared->mutex);
    ++neighbours->shared->givingWay;
    // Never goes down, unlike givingWay, so run can still notice an activation that began and
    // finished during its query.
    ++neighbours->shared->gaveWay;
    neighbours->shared->abortWait = true;
}

McuNeighbours::GiveWay::~GiveWay()
{
    if (!neighbours)
        return;
    Shared& s = *neighbours->shared;
    std::lock_guard<std::mutex> guard(s.mutex);
    // With two activations under way the first to end leaves 1 and the abort stays; the second
    // clears it, except when stopping, where it must remain set.
    if (--s.givingWay == 0 && !s.stopping)
        s.abortWait = false;
    s.wake.notify_all();
}

int McuNeighbours::leftRunning()
{
    return gLeftRunning;
}

void McuNeighbours::ask()
{
    {
        std::lock_guard<std::mutex> guard(shared->mutex);
        // asked stays set until an answer is stored, so repeated calls add no second query.
        if (shared->asked)
            return;
        shared->asked = true;
    }
    shared->wake.notify_all();
}

bool McuNeighbours::take(Answer& out)
{
    std::lock_guard<std::mutex> guard(shared->mutex);
    if (!shared->answered)
        return false;
    shared->answered = false;
    out = shared->answer;
    return true;
}

bool McuNeighbours::answered()
{
    std::lock_guard<std::mutex> guard(shared->mutex);
    return shared->answered;
}

bool McuNeighbours::systemNameSent(bool& outOk, int32_t& outError)
{
    std::lock_guard<std::mutex> guard(shared->mutex);
    outOk = shared->nameOk;
    outError = shared->nameError;
    // Stays false for good when the system name was empty, since nothing is sent then.
    return shared->nameDone;
}

void McuNeighbours::run(std::shared_ptr<Shared> s, uint32_t deviceIndex, std::string systemName)
{
    {
        CQRX4Card card{uint16_t(deviceIndex), std::string()};
        CQRX4St2110Settings mcu(&card);
        // The pointer leads into the block that s keeps alive, even after the object is gone.
        mcu.SetAbort(&s->abortWait);
        if (!systemName.empty()) {
            const bool ok = mcu.WriteLLDPSystemName(systemName);
            std::lock_guard<std::mutex> guard(s->mutex);
            s->nameDone = true;
            s->nameOk = ok;
            s->nameError = ok ? 0 : mcu.GetLastError();
        }
        for (;;) {
            uint64_t began = 0;
            {
                std::unique_lock<std::mutex> lock(s->mutex);
                s->wake.wait(lock, [&s] { return (s->asked && s->givingWay == 0) || s->stopping; });
                if (s->stopping)
                    break;
                // Read under the same lock as the wait's condition. If it is 4 here and an
                // activation makes it 5, a failed query is repeated; a successful one is kept.
                began = s->gaveWay;
            }
            Answer a;
            a.ok = mcu.GetLLDPNeighbors(a.chassisId[0], a.portId[0], a.chassisId[1], a.portId[1]);
            if (!a.ok) {
                a.error = mcu.GetLastError();
                a.errorText = mcu.GetErrorText();
            }
            {
                std::lock_guard<std::mutex> guard(s->mutex);
                // Cut short for an activation: not an answer; asked again once it is done.
                if (!a.ok && s->gaveWay != began)
                    continue;
                s->answer = a;
                s->answered = true;
                // Cleared only along with a stored answer; the retry path above leaves it set,
                // which lets the next wait pass once givingWay is 0.
                s->asked = false;
            }
            s->wake.notify_all();
        }
    }
    // The card handle is closed: nothing of the driver is used from here on.
    std::lock_guard<std::mutex> guard(s->mutex);
    s->ended = true;
    if (s->left)
        --gLeftRunning;
    s->wake.notify_all();
}
