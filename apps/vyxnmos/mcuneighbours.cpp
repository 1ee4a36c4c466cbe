#include "mcuneighbours.h"

#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

McuNeighbours::McuNeighbours(uint32_t deviceIndex, const std::string& systemName)
    : worker(&McuNeighbours::run, this, deviceIndex, systemName)
{
}

McuNeighbours::~McuNeighbours()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

void McuNeighbours::ask()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (asked)
            return;
        asked = true;
    }
    wake.notify_all();
}

bool McuNeighbours::take(Answer& out)
{
    std::lock_guard<std::mutex> guard(mutex);
    if (!answered)
        return false;
    answered = false;
    out = answer;
    return true;
}

bool McuNeighbours::waitForAnswer(std::chrono::steady_clock::time_point until)
{
    std::unique_lock<std::mutex> lock(mutex);
    return wake.wait_until(lock, until, [this] { return answered || stopping; }) && answered;
}

bool McuNeighbours::systemNameSent(bool& outOk, int32_t& outError)
{
    std::lock_guard<std::mutex> guard(mutex);
    outOk = nameOk;
    outError = nameError;
    return nameDone;
}

void McuNeighbours::run(uint32_t deviceIndex, std::string systemName)
{
    CQRX4Card card{uint16_t(deviceIndex), std::string()};
    CQRX4St2110Settings mcu(&card);
    mcu.SetAbort(&stopping);
    if (!systemName.empty()) {
        const bool ok = mcu.WriteLLDPSystemName(systemName);
        std::lock_guard<std::mutex> guard(mutex);
        nameDone = true;
        nameOk = ok;
        nameError = ok ? 0 : mcu.GetLastError();
    }
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return asked || stopping; });
            if (stopping)
                return;
        }
        Answer a;
        a.ok = mcu.GetLLDPNeighbors(a.chassisId[0], a.portId[0], a.chassisId[1], a.portId[1]);
        if (!a.ok) {
            a.error = mcu.GetLastError();
            a.errorText = mcu.GetErrorText();
        }
        {
            std::lock_guard<std::mutex> guard(mutex);
            answer = a;
            answered = true;
            asked = false;
        }
        wake.notify_all();
    }
}
