/*
 * Forwards thread control to an implementation object and supplies the default body of the thread.
 * That body runs ThreadInit once, repeats ThreadLoop until it returns false or a stop is asked
 * for, then returns the result of ThreadFlush. Derived classes change the work by overriding these
 * hooks.
 */
#include "vyxbase/system/vyxthread.h"

#include "vyxbase/system/vyxthreadimpl.h"
#include "vyxbase/system/vyxtime.h"
#include "vyxbase/vyxlog.h"

VYXThread::VYXThread() : mImpl(new VYXThreadImpl(this)) {}

VYXThread::~VYXThread()
{
    delete mImpl;
    mImpl = nullptr;
}

VYXStatus VYXThread::Start()
{
    return mImpl ? mImpl->Start() : VYX_STATUS_FAIL;
}

VYXStatus VYXThread::Stop(uint32_t timeoutMs)
{
    return mImpl ? mImpl->Stop(timeoutMs) : VYX_STATUS_SUCCESS;
}

VYXStatus VYXThread::Kill(uint32_t exitCode)
{
    return mImpl ? mImpl->Kill(exitCode) : VYX_STATUS_SUCCESS;
}

bool VYXThread::Active()
{
    return mImpl ? mImpl->Active() : false;
}

bool VYXThread::IsCurrentThread()
{
    return mImpl ? mImpl->IsCurrentThread() : false;
}

VYXStatus VYXThread::SetPriority(int32_t level)
{
    return mImpl ? mImpl->SetPriority(level) : VYX_STATUS_FAIL;
}

VYXStatus VYXThread::GetPriority(int32_t* level)
{
    return mImpl ? mImpl->GetPriority(level) : VYX_STATUS_FAIL;
}

VYXStatus VYXThread::NotSupported()
{
    return VYX_STATUS_FAIL;
}

VYXStatus VYXThread::NotSupported2()
{
    return VYX_STATUS_FAIL;
}

VYXStatus VYXThread::ThreadRoutine()
{
    const VYXStatus init = ThreadInit();
    // Only a negative status aborts, and then ThreadFlush is skipped, so a failing ThreadInit must
    // undo its own work.
    if (init < 0)
        return init;
    // The stop request is tested before each pass: one made early skips ThreadLoop entirely, yet
    // ThreadFlush still runs.
    while (!Terminate() && ThreadLoop()) {
    }
    return ThreadFlush();
}

VYXStatus VYXThread::ThreadInit()
{
    return VYX_STATUS_SUCCESS;
}

bool VYXThread::ThreadLoop()
{
    VYX_LOG(Unknown, Warning, "VYXThread::ThreadLoop\t looping doing nothing");
    // The pause keeps the default loop from spinning; a stop may go unnoticed for about a second.
    VYXTime::Sleep(1000);
    return true;
}

VYXStatus VYXThread::ThreadFlush()
{
    return VYX_STATUS_SUCCESS;
}

bool VYXThread::Terminate()
{
    // Without an implementation this reports a stop, so a loop polling it ends.
    return mImpl ? mImpl->Terminate() : true;
}

VYXStatus VYXThread::Attach(VYXThreadFunction function, void* context)
{
    return mImpl ? mImpl->Attach(function, context) : VYX_STATUS_FAIL;
}
