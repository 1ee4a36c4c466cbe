/*
 * Turns Windows-style device, event, error and timing calls into calls on the simulated driver and
 * the C++ standard library. Device sets, open cards and events are heap objects whose addresses
 * serve as handles, and a registry under one mutex decides whether a handle is live and of the
 * right kind. A card is found by enumerating a set, asking for the interface's path and opening
 * that path, after which requests go to the driver by card number. The driver signals events back
 * through a callback that passes through the same registry. Failing calls mostly leave a code in a
 * per-thread last error, which successful calls do not reset.
 */
#include "vyxqrx4/src/linux/qrx4winapi.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "vyxqrx4/src/linux/sim/qrx4simdriver.h"

namespace {

// One value per thread, so a failure on one thread cannot overwrite the code another thread is
// about to read.
thread_local DWORD tLastError = ERROR_SUCCESS;

const GUID kCardInterfaceClass = {0x844B39E5, 0xC98E, 0x45A1, {0x84, 0xDE, 0x3B, 0xAF, 0x3F, 0x4F, 0x9F, 0x14}};

enum class Kind { DeviceSet, Device, Event };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    // Virtual because closing a handle deletes the object through an Object pointer.
    virtual ~Object() = default;
    Kind kind;
};

struct DeviceSet : Object {
    DeviceSet() : Object(Kind::DeviceSet) {}
    bool cardClass = false;
};

struct Device : Object {
    explicit Device(uint32_t c) : Object(Kind::Device), card(c) {}
    uint32_t card;
};

struct Event : Object {
    Event(bool manual, bool initial) : Object(Kind::Event), manualReset(manual), signalled(initial) {}
    std::mutex mutex;  // guards signalled
    std::condition_variable wake;
    bool manualReset;
    bool signalled;
};

// Every live handle, so a closed or made-up handle fails as the system's would.
std::mutex gObjectsMutex;  // guards gObjects
std::set<Object*> gObjects;

// Takes an Object pointer, so the void pointer handed out is exactly the address stored in the
// set, and casting it back finds the same entry.
HANDLE Register(Object* o) {
    std::lock_guard<std::mutex> lock(gObjectsMutex);
    gObjects.insert(o);
    return o;
}

// Runs fn on a live object of the kind under the registry lock.
template <typename T, typename Fn>
bool WithObject(void* handle, Kind kind, Fn fn) {
    // The lock is held while fn runs, so the object cannot be closed under it. The mutex is not
    // recursive: fn must not register, close or look up a handle, or it deadlocks.
    std::lock_guard<std::mutex> lock(gObjectsMutex);
    // The handle is only compared as an address here; kind is read after the address was found, so
    // INVALID_HANDLE_VALUE or a closed handle is never dereferenced.
    auto it = gObjects.find(static_cast<Object*>(handle));
    if (it == gObjects.end() || (*it)->kind != kind)
        return false;
    fn(static_cast<T*>(*it));
    return true;
}

// A null GUID matches nothing. Comparing bytes works because the struct has no padding: 4 + 2 + 2
// + 8 = 16 bytes.
bool SameGuid(const GUID* a, const GUID& b) { return a && std::memcmp(a, &b, sizeof(GUID)) == 0; }

// Runs inside WithObject, whose registry lock keeps the event from being deleted between the
// unlock and notify_all. The lock order is registry first, then event.
void SignalEvent(Event* e) {
    {
        std::lock_guard<std::mutex> lock(e->mutex);
        e->signalled = true;
    }
    e->wake.notify_all();
}

// Installs the driver's signal callback once per process. Opening a card and creating an event
// both call it before they hand out a handle.
void HookDriverEvents() {
    static std::once_flag once;
    std::call_once(once, [] {
        QRX4SimDriver::Instance().SetEventSignal([](uint64_t handle) {
            // The driver knows an event only as a number. Looking it up again means that a signal
            // for an event closed meanwhile is dropped.
            WithObject<Event>(reinterpret_cast<void*>(static_cast<uintptr_t>(handle)), Kind::Event, SignalEvent);
        });
    });
}

struct ErrorText {
    DWORD code;
    const char* text;
};

// Texts end the way the system's do, with ".\r\n"; the transport trims them.
const ErrorText kErrorTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
    {ERROR_INVALID_FUNCTION, "Incorrect function.\r\n"},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command.\r\n"},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning.\r\n"},
    {ERROR_NOT_SUPPORTED, "The request is not supported.\r\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\r\n"},
    {WAIT_TIMEOUT, "The wait operation timed out.\r\n"},
    {ERROR_NO_MORE_ITEMS, "No more data is available.\r\n"},
    {ERROR_NOACCESS, "Invalid access to memory location.\r\n"},
};

}  // namespace

HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, const char* enumerator, void* window, DWORD flags) {
    (void)enumerator;
    (void)window;
    DeviceSet* set = new DeviceSet;
    // A set for another class, or one asked for without the interface flag, is still a valid
    // handle; it just enumerates as empty.
    set->cardClass = SameGuid(classGuid, kCardInterfaceClass) && (flags & DIGCF_DEVICEINTERFACE);
    return Register(set);
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* info, const GUID* classGuid, DWORD memberIndex,
                                 SP_DEVICE_INTERFACE_DATA* data) {
    (void)info;
    bool cardClass = false;
    if (!WithObject<DeviceSet>(set, Kind::DeviceSet, [&](DeviceSet* s) { cardClass = s->cardClass; })) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The caller must fill in cbSize first: 4 + 16 + 4 + 8 = 32 bytes.
    if (!data || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A card that has not appeared yet ends the list, as an absent one does.
    if (!cardClass || !SameGuid(classGuid, kCardInterfaceClass) || !QRX4SimDriver::Instance().IsPresent(memberIndex)) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return 0;
    }
    data->InterfaceClassGuid = kCardInterfaceClass;
    data->Flags = 1;
    // Offset by one so that 0 can mean not filled in. Member 0 gets Reserved 1, which the detail
    // call turns back into card 0 and reports as DevInst 1.
    data->Reserved = memberIndex + 1;  // which card this interface is
    return 1;
}

BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                      SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD detailSize,
                                      DWORD* requiredSize, SP_DEVINFO_DATA* info) {
    if (!WithObject<DeviceSet>(set, Kind::DeviceSet, [](DeviceSet*) {})) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!data || data->Reserved == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const uint32_t card = uint32_t(data->Reserved - 1);
    const std::string path = QRX4SimDriver::Instance().InterfacePath(card);
    // The path starts at offset 4, so a path of 20 characters needs 4 + 20 + 1 = 25 bytes.
    const DWORD needed = DWORD(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + path.size() + 1);
    // Written before the size check, so a first call without a buffer learns how much to allocate
    // for the second.
    if (requiredSize)
        *requiredSize = needed;
    if (!detail || detailSize < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The fixed part has 5 bytes of members, padded to 8 for alignment. cbSize must hold that 8,
    // not the size of the allocated buffer.
    if (detail->cbSize != 8 || (info && info->cbSize != sizeof(SP_DEVINFO_DATA))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::memcpy(detail->DevicePath, path.c_str(), path.size() + 1);
    if (info) {
        info->ClassGuid = kCardInterfaceClass;
        info->DevInst = card + 1;
    }
    return 1;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
    std::lock_guard<std::mutex> lock(gObjectsMutex);
    auto it = gObjects.find(static_cast<Object*>(set));
    if (it == gObjects.end() || (*it)->kind != Kind::DeviceSet) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    delete *it;
    gObjects.erase(it);
    return 1;
}

// The length leaves out the terminator: for an ID of 20 characters it gives 20, and
// CM_Get_Device_IDA then needs a buffer of 21. Both report failure by return code and do not touch
// the last error.
CONFIGRET CM_Get_Device_ID_Size(ULONG* length, DEVINST devInst, ULONG flags) {
    (void)flags;
    if (!length || devInst == 0)
        return CR_FAILURE;
    *length = ULONG(QRX4SimDriver::Instance().InstanceId(devInst - 1).size());
    return CR_SUCCESS;
}

CONFIGRET CM_Get_Device_IDA(DEVINST devInst, char* buffer, ULONG length, ULONG flags) {
    (void)flags;
    if (!buffer || devInst == 0)
        return CR_FAILURE;
    const std::string id = QRX4SimDriver::Instance().InstanceId(devInst - 1);
    if (id.size() + 1 > length)
        return CR_FAILURE;
    std::memcpy(buffer, id.c_str(), id.size() + 1);
    return CR_SUCCESS;
}

HANDLE CreateFileA(const char* path, DWORD access, DWORD shareMode, void* security, DWORD creation, DWORD attributes,
                   HANDLE templateFile) {
    (void)access;
    (void)shareMode;  // no exclusive open: a local specifier opens one card twice
    (void)security;
    (void)attributes;
    (void)templateFile;
    // A null path or any creation mode but OPEN_EXISTING gives -1 and ends as file not found.
    const int card = path && creation == OPEN_EXISTING ? QRX4SimDriver::Instance().FindCard(path) : -1;
    if (card < 0 || !QRX4SimDriver::Instance().IsPresent(uint32_t(card))) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    HookDriverEvents();
    return Register(new Device(uint32_t(card)));
}

BOOL CloseHandle(HANDLE handle) {
    std::lock_guard<std::mutex> lock(gObjectsMutex);
    auto it = gObjects.find(static_cast<Object*>(handle));
    // Device sets are refused here; SetupDiDestroyDeviceInfoList is the call that frees them.
    if (it == gObjects.end() || (*it)->kind == Kind::DeviceSet) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    delete *it;
    gObjects.erase(it);
    return 1;
}

BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inLength, void* out, DWORD outLength,
                     DWORD* returned, void* overlapped) {
    int card = -1;
    // Only the card number is copied out under the registry lock. The request runs without it, so
    // an event signalled during the request can still be looked up.
    if (!WithObject<Device>(device, Kind::Device, [&](Device* d) { card = int(d->card); })) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (overlapped) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    uint32_t done = 0;
    const uint32_t error = QRX4SimDriver::Instance().Ioctl(uint32_t(card), code, in, inLength, out, outLength, done);
    // Filled in on failure as well, before the error is looked at.
    if (returned)
        *returned = done;
    if (error) {
        SetLastError(error);
        return 0;
    }
    return 1;
}

DWORD GetLastError() { return tLastError; }

void SetLastError(DWORD error) { tLastError = error; }

DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId, char* buffer, DWORD size,
                     void* arguments) {
    (void)source;
    (void)languageId;
    (void)arguments;
    const char* text = nullptr;
    for (const ErrorText& e : kErrorTexts)
        if (e.code == messageId)
            text = e.text;
    if (!text || !(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
        SetLastError(317);  // ERROR_MR_MID_NOT_FOUND
        return 0;
    }
    // The result counts characters without the terminator, but the buffer needs room for it:
    // "Incorrect function." with its line end returns 21 and needs 22 bytes.
    const size_t n = std::strlen(text);
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // As on the system, buffer is really the address of a pointer to fill.
        char* block = static_cast<char*>(std::malloc(std::max<size_t>(n + 1, size)));
        if (!block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(block, text, n + 1);
        *reinterpret_cast<char**>(buffer) = block;
        return DWORD(n);
    }
    if (size < n + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text, n + 1);
    return DWORD(n);
}

// Releases the block that FormatMessageA allocates with malloc, so the two must keep using the
// same allocator.
HLOCAL LocalFree(HLOCAL memory) {
    std::free(memory);
    return nullptr;
}

HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, const char* name) {
    (void)security;
    // Failure is a null handle here, whereas CreateFileA fails with INVALID_HANDLE_VALUE.
    if (name) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    HookDriverEvents();
    return Register(new Event(manualReset != 0, initialState != 0));
}

BOOL SetEvent(HANDLE event) {
    if (!WithObject<Event>(event, Kind::Event, SignalEvent)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return 1;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs) {
    Event* e = nullptr;
    {
        // The event stays alive while waited on: its owner closes it only after
        // the waits on it ended (the transport unsubscribes when nobody waits).
        std::lock_guard<std::mutex> lock(gObjectsMutex);
        auto it = gObjects.find(static_cast<Object*>(handle));
        if (it != gObjects.end() && (*it)->kind == Kind::Event)
            e = static_cast<Event*>(*it);
    }
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // The registry lock is already released; holding it while waiting would block SetEvent, which
    // needs it to wake this thread.
    std::unique_lock<std::mutex> lock(e->mutex);
    auto ready = [e] { return e->signalled; };
    // INFINITE needs its own branch, since as a number it would be a finite wait of about 49 days.
    // A timeout of 0 just polls the current state.
    if (timeoutMs == INFINITE)
        e->wake.wait(lock, ready);
    else if (!e->wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return WAIT_TIMEOUT;
    // Cleared under the same lock that saw it set, so one signal releases one waiter although
    // notify_all wakes them all. Signals do not add up: two before a wait release only one.
    if (!e->manualReset)
        e->signalled = false;
    return WAIT_OBJECT_0;
}

namespace {
thread_local uint64_t tSleptMs = 0;
}

void Sleep(DWORD ms) {
    // Counts the requested time, not the time really slept; time spent in WaitForSingleObject is
    // not included.
    tSleptMs += ms;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint64_t QRX4SleptMsThisThread() { return tSleptMs; }

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    if (!counter)
        return 0;
    // Counts nanoseconds of a clock that never goes back, so the frequency below must stay at
    // 1000000000: a difference of 2500000 is 2.5 ms.
    counter->QuadPart = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    return 1;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency)
        return 0;
    frequency->QuadPart = 1000000000LL;
    return 1;
}
