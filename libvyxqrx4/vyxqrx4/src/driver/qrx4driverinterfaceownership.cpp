// Stream ownership: the driver keeps one owner (application code and process
// id) in virtual registers and refuses a claim while a live owner holds it.

#include "vyxqrx4/src/driver/qrx4driverinterface.h"

#include <cstdio>

#include "vyxbase/system/vyxprocess.h"
#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

// Requests carrying this code skip the warning in WarnIfUninitialised.
const uint32_t kAgentAppCode = 0x56797841;  // 'VyxA', the maker's agent service
// Twenty tries with a 50 ms pause after each failure make one round last about 20 x 50 = 1000 ms.
const int kClaimTries = 20;
const int32_t kClaimPauseMs = 50;

}  // namespace

void CQRX4DriverInterface::WarnIfUninitialised(uint32_t appCode, int32_t pid) {
    uint32_t initialised = 0;
    // An unreadable flag ends the check quietly. The method only logs, so the acquire goes on
    // whatever it finds.
    if (!ReadRegister(kVRegServicesInitialized, initialised) || initialised != 0 || appCode == kAgentAppCode)
        return;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", appCode);
    // Read outside the line: the board-ID read happens whether or not anyone listens.
    const QRX4DeviceID id = GetDeviceID();
    VYX_LOG(DriverInterface, Warning,
            LogText("CQRX4DriverInterface::AcquireStreamForApplication",
                    QRX4DeviceIDToString(id, false) + "-" + std::to_string(GetDeviceIndex()) +
                        " uninitialized by VYXAgent, requesting app " + code + ", pid=" + std::to_string(pid)));
}

// Both reads land in locals first, so the caller's variables change only when code and process id
// were both read.
bool CQRX4DriverInterface::ReadOwner(uint32_t& outAppCode, int32_t& outPid) {
    uint32_t code = 0, pid = 0;
    if (!ReadRegister(kVRegApplicationCode, code) || !ReadRegister(kVRegApplicationPID, pid))
        return false;
    outAppCode = code;
    outPid = int32_t(pid);
    return true;
}

// Claims by writing the code and takes a refused write as a sign of another owner. After a failed
// round the owner's process is checked: alive means failure, gone means a release and one more
// round, so a call can take about two seconds. The process id is written only once the code was
// accepted.
bool CQRX4DriverInterface::AcquireStreamForApplication(uint32_t appCode, int32_t pid) {
    WarnIfUninitialised(appCode, pid);
    auto claim = [&] {
        for (int tries = 0; tries < kClaimTries; ++tries) {
            if (WriteRegister(kVRegApplicationCode, appCode))
                return true;
            SleepMs(kClaimPauseMs);
        }
        return false;
    };
    if (!claim()) {
        uint32_t ownerCode = 0;
        int32_t ownerPid = 0;
        if (!ReadOwner(ownerCode, ownerPid) || VYXProcess::IsAlive(ownerPid))
            return false;
        ReleaseStreamForApplication(ownerCode, ownerPid);  // the owner is gone: release on its behalf
        if (!claim())
            return false;
    }
    return WriteRegister(kVRegApplicationPID, uint32_t(pid));
}

bool CQRX4DriverInterface::AcquireStreamForApplicationWithReference(uint32_t appCode, int32_t pid) {
    WarnIfUninitialised(appCode, pid);
    uint32_t ownerCode = 0;
    int32_t ownerPid = 0;
    if (!ReadOwner(ownerCode, ownerPid))
        return false;
    // The result is not checked here because the loop reads the owner again and goes by what it
    // finds.
    if (!VYXProcess::IsAlive(ownerPid))
        ReleaseStreamForApplication(ownerCode, ownerPid);
    for (int tries = 0; tries < kClaimTries; ++tries) {
        if (!ReadOwner(ownerCode, ownerPid))
            return false;
        // Process id 0 marks the stream as free.
        if (ownerPid == 0) {
            if (!WriteRegister(kVRegApplicationCode, appCode))
                return false;
            WriteRegister(kVRegAcquireLinuxReferenceCount, 0);
            WriteRegister(kVRegAcquireLinuxReferenceCount, 1);
            return WriteRegister(kVRegApplicationPID, uint32_t(pid));
        }
        // A repeat acquire by the same owner writes 1 again instead of a computed total, so the
        // counting is left to the driver.
        if (ownerCode == appCode && ownerPid == pid)
            return WriteRegister(kVRegAcquireLinuxReferenceCount, 1);
        SleepMs(kClaimPauseMs);
    }
    return false;
}

// The caller must match the recorded owner in both code and process id. A count of 3 writes 1 to
// the release register and ownership stays, 1 releases the stream entirely, and 0 succeeds without
// a write.
bool CQRX4DriverInterface::ReleaseStreamForApplicationWithReference(uint32_t appCode, int32_t pid) {
    uint32_t ownerCode = 0, count = 0;
    int32_t ownerPid = 0;
    if (!ReadOwner(ownerCode, ownerPid) || !ReadRegister(kVRegAcquireLinuxReferenceCount, count))
        return false;
    if (ownerCode != appCode || ownerPid != pid)
        return false;
    if (count == 0)
        return true;
    if (count == 1)
        return ReleaseStreamForApplication(appCode, pid);
    return WriteRegister(kVRegReleaseLinuxReferenceCount, 1);
}

bool CQRX4DriverInterface::ReleaseStreamForApplication(uint32_t, int32_t pid) {
    if (!WriteRegister(kVRegReleaseApplication, uint32_t(pid)))
        return false;
    // Reached only after the driver took the release, so a refused one leaves the count as it was.
    WriteRegister(kVRegAcquireLinuxReferenceCount, 0);
    return true;
}

bool CQRX4DriverInterface::SetStreamingApplication(uint32_t appCode, int32_t pid) {
    return WriteRegister(kVRegForceApplicationCode, appCode) && WriteRegister(kVRegForceApplicationPID, uint32_t(pid));
}

// Either pointer may be null. The code is handed out before the process id is read, so a false
// return can still have changed outAppCode.
bool CQRX4DriverInterface::GetStreamingApplication(uint32_t* outAppCode, int32_t* outPid) {
    uint32_t code = 0, pid = 0;
    if (!ReadRegister(kVRegApplicationCode, code))
        return false;
    if (outAppCode)
        *outAppCode = code;
    if (!ReadRegister(kVRegApplicationPID, pid))
        return false;
    if (outPid)
        *outPid = int32_t(pid);
    return true;
}
