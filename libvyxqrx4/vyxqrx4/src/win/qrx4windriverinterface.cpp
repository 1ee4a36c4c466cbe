/*
 * Opens one card by its index among the device interfaces present and carries register, message,
 * interrupt and bitfile operations to its driver through DeviceIoControl. OpenLocalPhysical has to
 * succeed first: it fills the interface GUID and the device handle that later requests share, and
 * CloseLocalPhysical gives the handles back. Requests built here start with a header holding that
 * GUID, a request number and a flag, and one buffer serves as input and output, so an answer is
 * read from the struct that was sent. Register and interrupt calls on a remote object go to the
 * base class instead.
 */
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vyxbase/system/vyxlock.h"
#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/driver/qrx4bitfileinfo.h"
#include "vyxqrx4/src/driver/records/qrx4messageheader.h"
#include "vyxqrx4/src/qrx4systemapi.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/win/qrx4driverrequests.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"
#include "vyxqrx4/src/win/qrx4requestheader.h"

namespace {

// OpenLocalPhysical looks the card up under this GUID and also copies it into fInterfaceGuid, from
// where it reaches the header of each request this class builds.
const GUID kCardInterfaceClass = {0x844B39E5, 0xC98E, 0x45A1, {0x84, 0xDE, 0x3B, 0xAF, 0x3F, 0x4F, 0x9F, 0x14}};

// Timer slots for VYXDebug. The waits take 2 to 15 through StatSlotForWait and the streaming
// requests take 17 to 21, so a new slot must avoid those numbers or two timings will mix.
enum : uint32_t {
    kStatRegisterRead = 0,
    kStatRegisterWrite = 1,
    kStatInterruptCount = 16,
    kStatMessage = 22,
    kStatHevc = 23,
};


// kQRX4RequestInterruptConfig: enable (flags 1) or disable (flags 2) an interrupt type.
struct QRX4InterruptConfigRequest {
    QRX4RequestHeader fHeader;
    uint32_t fReserved;
    uint32_t fInterruptType;
};
// The struct crosses to the driver as raw bytes with its sizeof as the length, so a change in
// padding has to stop the build. Here a 24-byte header plus two 4-byte fields gives 32.
static_assert(sizeof(QRX4InterruptConfigRequest) == 32, "interrupt config request is 32 bytes");

// kQRX4RequestEvent: subscribe (flags 1), unsubscribe (flags 2) or count query
// (type 12).
struct QRX4EventRequest {
    QRX4RequestHeader fHeader;
    uint64_t fEvent;
    uint32_t fInterruptType;
    // Works in both directions for a count query: the interrupt type goes in and the count comes
    // back. Subscription requests send 0.
    uint32_t fValue;
};
static_assert(sizeof(QRX4EventRequest) == 40, "event request is 40 bytes");

// kQRX4RequestBitfileInfo: read (flags 1) or write (flags 2) the driver's bitfile record.
struct QRX4BitfileInfoRequest {
    QRX4RequestHeader fHeader;
    QRX4BitFileInfo fInfo;
    uint32_t fReserved;
};
static_assert(sizeof(QRX4BitfileInfoRequest) == 1136, "bitfile request is 1136 bytes");

// Gives each listed interrupt type its own timer slot, for example type 24 uses slot 4 and type 29
// uses slot 6. Types without a case, such as 5, share slot 15, so their wait times are added
// together.
uint32_t StatSlotForWait(uint32_t type) {
    switch (type) {
    case 0: return 10;
    case 2: return 2;
    case 3: return 3;
    case 14: return 12;
    case 15: return 11;
    case 24: return 4;
    case 25: return 5;
    case 26: return 14;
    case 27: return 13;
    case 29: return 6;
    case 30: return 7;
    case 31: return 8;
    case 32: return 9;
    default: return 15;
    }
}

// Ten characters and the terminator fit the 16-byte buffer for any input; 255 gives 0x000000FF.
std::string HexUpper8(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

std::string HexLower8(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

HANDLE AsHandle(void* h) { return static_cast<HANDLE>(h); }
// Events are kept as 64-bit integers outside this file. Going through uintptr_t first makes the
// integer as wide as a pointer before it becomes a handle.
HANDLE EventHandle(uint64_t value) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value)); }

}  // namespace

// Asks Windows for the message, copies it into a string and frees the system's buffer. An English
// "Access is denied.\r\n" comes back as "Access is denied", which lets callers place it in the
// middle of a log line.
std::string QRX4WinErrorText(uint32_t errorCode) {
    char* buffer = nullptr;
    // With ALLOCATE_BUFFER the function stores a pointer in the argument that normally is the text
    // buffer, hence the address of buffer and the cast. IGNORE_INSERTS keeps placeholders such as
    // %1 as text, since no arguments are passed for them.
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, errorCode, 0x400, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text;
    if (n && buffer)
        text.assign(buffer, n);
    // The buffer came from LocalAlloc inside FormatMessage, so it must go back through LocalFree
    // and not free or delete.
    if (buffer)
        LocalFree(buffer);
    if (text.size() >= 2) {
        // A message that has no full stop before its carriage return is kept whole, line break
        // included.
        const size_t cut = text.find(".\r");
        if (cut != std::string::npos)
            text.erase(cut);
    }
    return text;
}

CQRX4WinDriverInterface::CQRX4WinDriverInterface()
    : fInterfaceDetail(nullptr), fDevInfo(), fDevInfoSet(INVALID_HANDLE_VALUE),
      fDevice(INVALID_HANDLE_VALUE), fInterfaceGuid(), fLockedBuffers() {}

CQRX4WinDriverInterface::~CQRX4WinDriverInterface() {
    // Close has to run here, while the object still is this class: once the base destructor
    // starts, virtual calls no longer reach the overrides that release the Windows handles.
    if (fOpened)
        Close();
    fLockedBuffers.clear();
}

// The object's address comes first so that lines from several open cards can be told apart. The
// prefix is 20 characters long, well within the 40-byte buffer.
std::string CQRX4WinDriverInterface::LogText(const char* method, const std::string& text) const {
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "0x%016llx::", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    return std::string(prefix) + method + ": " + text;
}

// Walks from the class GUID to the interface at deviceIndex, then to its device path, and opens
// that path. Each failure undoes what was acquired so far, so a false return leaves no handle or
// allocation behind and a scan can go on with another index.
bool CQRX4WinDriverInterface::OpenLocalPhysical(uint16_t deviceIndex) {
    std::memcpy(fInterfaceGuid, &kCardInterfaceClass, sizeof fInterfaceGuid);
    fDeviceIndex = deviceIndex;
    // A share mode of 0 asks for exclusive use: other opens of the device fail while this handle
    // exists, and this open fails if another handle is already there.
    const DWORD shareMode = IsShareMode() ? (FILE_SHARE_READ | FILE_SHARE_WRITE) : 0;
    const GUID* guid = reinterpret_cast<const GUID*>(fInterfaceGuid);

    fDevInfoSet = SetupDiGetClassDevsA(guid, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT);
    // Null is turned into INVALID_HANDLE_VALUE as well, because that is the one value
    // CloseLocalPhysical tests for.
    if (!fDevInfoSet || fDevInfoSet == INVALID_HANDLE_VALUE) {
        fDevInfoSet = INVALID_HANDLE_VALUE;
        return false;
    }
    // Resets the member along with freeing the set, so a later CloseLocalPhysical does not free it
    // a second time.
    auto releaseSet = [this] {
        SetupDiDestroyDeviceInfoList(fDevInfoSet);
        fDevInfoSet = INVALID_HANDLE_VALUE;
    };
    SP_DEVICE_INTERFACE_DATA ifData;
    std::memset(&ifData, 0, sizeof ifData);
    // SetupAPI uses cbSize to recognise the structure version and rejects the call when it is not
    // filled in.
    ifData.cbSize = sizeof(SP_DEVICE_INTERFACE_DATA);
    if (!SetupDiEnumDeviceInterfaces(fDevInfoSet, nullptr, guid, deviceIndex, &ifData)) {
        releaseSet();  // past the last card: a scan ends here, nothing to report
        return false;
    }
    DWORD required = 0;
    // A size query: with no buffer the call is expected to fail with ERROR_INSUFFICIENT_BUFFER and
    // to leave the needed byte count in required. Success or a different error means there is no
    // usable size, so both end the open.
    if (SetupDiGetDeviceInterfaceDetailA(fDevInfoSet, &ifData, nullptr, 0, &required, nullptr) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        releaseSet();
        return false;
    }
    auto* detail = static_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(std::calloc(1, required));
    if (!detail) {
        releaseSet();
        return false;
    }
    // This is the size of the structure's fixed part in a 64-bit build, a 4-byte field and one
    // character padded to 8. It is not the allocated size; passing required here would make the
    // next call fail.
    detail->cbSize = 8;
    std::memset(&fDevInfo, 0, sizeof fDevInfo);
    fDevInfo.cbSize = sizeof(SP_DEVINFO_DATA);
    // The cast below hands our own DevInfoData to Windows as SP_DEVINFO_DATA, which works only
    // while both have the same layout.
    static_assert(sizeof(DevInfoData) == sizeof(SP_DEVINFO_DATA), "device information layout");
    if (!SetupDiGetDeviceInterfaceDetailA(fDevInfoSet, &ifData, detail, required, nullptr,
                                          reinterpret_cast<SP_DEVINFO_DATA*>(&fDevInfo))) {
        std::free(detail);
        releaseSet();
        return false;
    }
    // From here the member owns the block. The failures above free the local pointer, the one
    // below frees the member and sets it to null.
    fInterfaceDetail = detail;

    std::string instanceId;
    ULONG idLength = 0;
    // The instance id is used just for log text, so a failure here leaves it empty and the open
    // goes on.
    if (CM_Get_Device_ID_Size(&idLength, fDevInfo.devInst, 0) == CR_SUCCESS) {
        // The reported length leaves out the terminator. Two bytes per character plus two leaves
        // room for multi-byte text and the ending zero: a length of 40 gives 82 bytes.
        std::vector<char> id(size_t(idLength) * 2 + 2, 0);
        if (CM_Get_Device_IDA(fDevInfo.devInst, id.data(), ULONG(id.size()), 0) == CR_SUCCESS)
            instanceId = id.data();
    }

    fDevice = CreateFileA(detail->DevicePath, GENERIC_READ | GENERIC_WRITE, shareMode, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (fDevice == INVALID_HANDLE_VALUE) {
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4WinDriverInterface::OpenLocalPhysical", "CreateFile failed for '" + instanceId + "'"));
        std::free(fInterfaceDetail);
        fInterfaceDetail = nullptr;
        releaseSet();
        return false;
    }
    // Set before the register read below, because ReadRegister refuses to work on an object that
    // is not open.
    fOpened = true;
    uint32_t id = 0;
    // A failed read does not undo the open: _boardID keeps its earlier value and the method still
    // returns true.
    if (ReadRegister(kRegBoardID, id))
        _boardID = QRX4DeviceID(id);
    VYX_LOG(DriverInterface, Info,
            LogText("CQRX4WinDriverInterface::OpenLocalPhysical", "Opened '" + instanceId +
                                                                      "' deviceID=" + HexLower8(uint32_t(_boardID)) +
                                                                      " deviceIndex=" + std::to_string(fDeviceIndex)));
    return true;
}

// Can be called in a partly open or closed state: free accepts null, and both handles are compared
// with INVALID_HANDLE_VALUE before they are released. Each member is then reset to its closed
// value, so a second call releases nothing twice.
bool CQRX4WinDriverInterface::CloseLocalPhysical() {
    std::free(fInterfaceDetail);
    fInterfaceDetail = nullptr;
    if (fDevInfoSet != INVALID_HANDLE_VALUE) {
        SetupDiDestroyDeviceInfoList(fDevInfoSet);
        fDevInfoSet = INVALID_HANDLE_VALUE;
    }
    if (fDevice != INVALID_HANDLE_VALUE)
        CloseHandle(AsHandle(fDevice));
    VYX_LOG(DriverInterface, Info,
            LogText("CQRX4WinDriverInterface::CloseLocalPhysical", "Closed deviceID=" + HexLower8(uint32_t(_boardID)) +
                                                                       " deviceIndex=" + std::to_string(fDeviceIndex)));
    fDevice = INVALID_HANDLE_VALUE;
    fOpened = false;
    return true;
}

// Sends register number, mask and shift to the driver and takes the value from the same struct
// afterwards. outValue is written on success alone, so after a failure the caller still has its
// old value. The shift test comes first and therefore holds for remote objects too.
bool CQRX4WinDriverInterface::ReadRegister(uint32_t reg, uint32_t& outValue, uint32_t mask, uint32_t shift) {
    if (shift >= 32) {
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4WinDriverInterface::ReadRegister", "Shift " + std::to_string(shift) + " > 31, reg=" +
                                                                     std::to_string(reg) + " msk=" + HexUpper8(mask)));
        return false;
    }
    if (IsRemote())
        return CQRX4DriverInterface::ReadRegister(reg, outValue, mask, shift);
    if (!IsOpen())
        return false;
    // Flag 1 asks for a read, where WriteRegister sends 2 with the same struct. The 0 is the place
    // the driver fills with the value.
    QRX4RegisterRequest request{QRX4RequestHeader(fInterfaceGuid, kQRX4RequestRegister, 1), reg, 0, mask, shift};
    DWORD returned = 0;
    VYXDebug::StatTimerStart(kStatRegisterRead);
    const BOOL ok = DeviceIoControl(AsHandle(fDevice), QRX4ControlCode(kQRX4RequestRegister), &request, sizeof request,
                                    &request, sizeof request, &returned, nullptr);
    VYXDebug::StatTimerStop(kStatRegisterRead);
    if (!ok) {
        // Fetched before the log text is put together, because QRX4WinErrorText makes Windows
        // calls of its own that may replace the last error.
        const DWORD error = GetLastError();
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4WinDriverInterface::ReadRegister",
                        "reg=" + std::to_string(reg) + " val=" + HexUpper8(outValue) + " msk=" + HexUpper8(mask) +
                            " shf=" + std::to_string(shift) + " failed: " + QRX4WinErrorText(error)));
        return false;
    }
    outValue = request.fValue;
    return true;
}

// Checks the shift, then offers the write to the recorder, and after that sends it to the base or
// the driver. A shift of 32 or more is thus never recorded.
bool CQRX4WinDriverInterface::WriteRegister(uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift) {
    if (shift >= 32) {
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4WinDriverInterface::WriteRegister", "Shift " + std::to_string(shift) + " > 31, reg=" +
                                                                      std::to_string(reg) + " msk=" + HexUpper8(mask)));
        return false;
    }
    {
        // The lock covers the recording state and the list, and is released at the end of this
        // block so that it is not held during the driver request.
        VYXAutoLock lock(fRecordLock);
        if (fRecording) {
            fRecordedWrites.push_back(QRX4RegisterRecord(reg, value, mask, shift));
            // Counts as success though nothing reached a card. This comes before the remote and
            // open tests, so a recording that skips writes also works on a closed object.
            if (fSkipWrites)
                return true;
        }
    }
    if (IsRemote())
        return CQRX4DriverInterface::WriteRegister(reg, value, mask, shift);
    if (!IsOpen())
        return false;
    QRX4RegisterRequest request{QRX4RequestHeader(fInterfaceGuid, kQRX4RequestRegister, 2), reg, value, mask, shift};
    DWORD returned = 0;
    VYXDebug::StatTimerStart(kStatRegisterWrite);
    const BOOL ok = DeviceIoControl(AsHandle(fDevice), QRX4ControlCode(kQRX4RequestRegister), &request, sizeof request,
                                    &request, sizeof request, &returned, nullptr);
    VYXDebug::StatTimerStop(kStatRegisterWrite);
    if (!ok) {
        const DWORD error = GetLastError();
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4WinDriverInterface::WriteRegister",
                        "reg=" + std::to_string(reg) + " val=" + HexUpper8(value) + " msk=" + HexUpper8(mask) +
                            " shf=" + std::to_string(shift) + " failed: " + QRX4WinErrorText(error)));
        return false;
    }
    return true;
}

// Passes a caller-built message straight to the driver, which answers in the same memory.
bool CQRX4WinDriverInterface::QRX4Message(void* message) {
    if (!message) {
        VYX_LOG(DriverInterface, Error, LogText("CQRX4WinDriverInterface::QRX4Message", "Failed: NULL pointer"));
        return false;
    }
    // The length comes from the message itself. The caller must have set size beforehand and must
    // own at least that many bytes, since the driver both reads and writes that range.
    const uint32_t size = static_cast<QRX4MessageHeader*>(message)->size;
    DWORD returned = 0;
    VYXDebug::StatTimerStart(kStatMessage);
    const BOOL ok = DeviceIoControl(AsHandle(fDevice), QRX4ControlCode(kQRX4RequestMessage), message, size, message,
                                    size, &returned, nullptr);
    VYXDebug::StatTimerStop(kStatMessage);
    if (!ok) {
        const DWORD error = GetLastError();
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4WinDriverInterface::QRX4Message", "Failed: " + QRX4WinErrorText(error)));
        return false;
    }
    return true;
}

bool CQRX4WinDriverInterface::HevcSendMessage(void* message) {
    if (!message) {
        VYX_LOG(DriverInterface, Error, LogText("CQRX4WinDriverInterface::HevcSendMessage", "Failed: NULL pointer"));
        return false;
    }
    uint32_t size = 0;
    // The total size sits 4 bytes into the message. It is copied out with memcpy, so the message
    // pointer needs no particular alignment.
    std::memcpy(&size, static_cast<uint8_t*>(message) + 4, 4);
    DWORD returned = 0;
    VYXDebug::StatTimerStart(kStatHevc);
    const BOOL ok = DeviceIoControl(AsHandle(fDevice), QRX4ControlCode(kQRX4RequestHevc), message, size, message, size,
                                    &returned, nullptr);
    VYXDebug::StatTimerStop(kStatHevc);
    if (!ok) {
        const DWORD error = GetLastError();
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4WinDriverInterface::HevcSendMessage", "Failed: " + QRX4WinErrorText(error)));
        return false;
    }
    return true;
}

// Turns the interrupt itself on or off in the driver. It creates no event; a caller that wants to
// wait also needs ConfigureSubscription.
bool CQRX4WinDriverInterface::ConfigureInterrupt(bool enable, uint32_t interruptType) {
    if (IsRemote())
        return CQRX4DriverInterface::ConfigureInterrupt(enable, interruptType);
    if (!IsOpen())
        return false;
    QRX4InterruptConfigRequest request{
        QRX4RequestHeader(fInterfaceGuid, kQRX4RequestInterruptConfig, enable ? 1u : 2u), 0, interruptType};
    DWORD returned = 0;
    if (!DeviceIoControl(AsHandle(fDevice), QRX4ControlCode(kQRX4RequestInterruptConfig), &request, sizeof request,
                         &request, sizeof request, &returned, nullptr)) {
        const DWORD error = GetLastError();
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4WinDriverInterface::ConfigureInterrupt",
                        "interruptType=" + std::to_string(interruptType) + " enable=" + (enable ? "Y" : "N") +
                            " failed: " + QRX4WinErrorText(error)));
        return false;
    }
    return true;
}

// inOutHandle holds the event as an integer, with 0 meaning not subscribed. Subscribing creates an
// event and registers it, unsubscribing takes it back from the driver and closes it. Repeating
// either call is harmless: it returns true without a request.
bool CQRX4WinDriverInterface::ConfigureSubscription(bool subscribe, uint32_t interruptType, uint64_t& inOutHandle) {
    if (!IsOpen() && !IsRemote())
        return false;
    // The base is called for local objects as well, but its result counts for remote ones alone.
    const bool base = CQRX4DriverInterface::ConfigureSubscription(subscribe, interruptType, inOutHandle);
    if (IsRemote())
        return base;
    if (interruptType >= kInterruptTypeCount)
        return false;  // no slot to hold an event for it
    HANDLE event = EventHandle(inOutHandle);
    if (subscribe) {
        if (inOutHandle)
            return true;
        // An auto-reset event that starts unsignalled: each successful wait consumes the signal,
        // so one interrupt releases one waiting thread.
        event = CreateEventA(nullptr, 0, 0, nullptr);
        if (!event)
            return false;
    } else if (!inOutHandle) {
        return true;
    }
    QRX4EventRequest request{QRX4RequestHeader(fInterfaceGuid, kQRX4RequestEvent, subscribe ? 1u : 2u),
                             uint64_t(reinterpret_cast<uintptr_t>(event)), interruptType, 0};
    DWORD returned = 0;
    const BOOL ok = DeviceIoControl(AsHandle(fDevice), QRX4ControlCode(kQRX4RequestEvent), &request, sizeof request,
                                    &request, sizeof request, &returned, nullptr);
    const DWORD error = ok ? 0 : GetLastError();
    if (subscribe) {
        if (!ok) {
            // The driver did not take the event, so it is closed here and the handle goes back to
            // 0; otherwise a later subscribe would believe it was already registered.
            CloseHandle(event);
            inOutHandle = 0;
            VYX_LOG(DriverInterface, Error,
                    LogText("CQRX4WinDriverInterface::ConfigureSubscription",
                            "interruptType=" + std::to_string(interruptType) +
                                " subscribe=Y failed: " + QRX4WinErrorText(error)));
            return false;
        }
        inOutHandle = uint64_t(reinterpret_cast<uintptr_t>(event));
        return true;
    }
    // The handle stays open and stored, because the driver may still signal it. The caller can try
    // the unsubscribe again.
    if (!ok) {
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4WinDriverInterface::ConfigureSubscription",
                        "interruptType=" + std::to_string(interruptType) +
                            " subscribe=N failed: " + QRX4WinErrorText(error)));
        return false;
    }
    // Closed after the driver has let go of the event; the other order would leave the driver with
    // a closed handle.
    CloseHandle(event);
    inOutHandle = 0;
    return true;
}

bool CQRX4WinDriverInterface::GetInterruptCount(uint32_t interruptType, uint32_t& outCount) {
    if (IsRemote())
        return CQRX4DriverInterface::GetInterruptCount(interruptType, outCount);
    if (!IsOpen())
        return false;
    // The interrupt type field holds the query code eGetIntCount here, and the type being asked
    // about travels in fValue. No event is involved, so that field is 0.
    QRX4EventRequest request{QRX4RequestHeader(fInterfaceGuid, kQRX4RequestEvent, 1), 0, eGetIntCount, interruptType};
    DWORD returned = 0;
    VYXDebug::StatTimerStart(kStatInterruptCount);
    const BOOL ok = DeviceIoControl(AsHandle(fDevice), QRX4ControlCode(kQRX4RequestEvent), &request, sizeof request,
                                    &request, sizeof request, &returned, nullptr);
    VYXDebug::StatTimerStop(kStatInterruptCount);
    if (!ok) {
        const DWORD error = GetLastError();
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4WinDriverInterface::GetInterruptCount",
                        "interruptType=" + std::to_string(interruptType) + " failed: " + QRX4WinErrorText(error)));
        return false;
    }
    outCount = request.fValue;
    return true;
}

// Blocks on the event of this interrupt type and reports whether it was signalled in time. A
// time-out and a failed wait both return false without a log line.
bool CQRX4WinDriverInterface::WaitForInterrupt(uint32_t interruptType, uint32_t timeoutMs) {
    if (IsRemote())
        return CQRX4DriverInterface::WaitForInterrupt(interruptType, timeoutMs);
    if (!IsOpen() || interruptType >= kInterruptTypeCount)
        return false;
    const uint64_t event = GetInterruptEvent(interruptType);
    if (!event) {
        // Costs the full time-out, so a caller cannot spin on an unsubscribed type.
        Sleep(timeoutMs);
        return false;
    }
    const uint32_t slot = StatSlotForWait(interruptType);
    VYXDebug::StatTimerStart(slot);
    const DWORD result = WaitForSingleObject(EventHandle(event), timeoutMs);
    VYXDebug::StatTimerStop(slot);
    if (result != WAIT_OBJECT_0)
        return false;
    // Counted after a signalled wait alone, so time-outs do not raise the number.
    BumpInterruptEventCount(interruptType);
    return true;
}

// bitfileType matters on the base class path; the driver request has no field for it.
bool CQRX4WinDriverInterface::DriverGetBitFileInformation(QRX4BitFileInfo& outInfo, uint32_t bitfileType) {
    if (IsRemote() || QRX4DeviceIsKnown(_boardID))
        return CQRX4DriverInterface::DriverGetBitFileInformation(outInfo, bitfileType);
    // A model the tables do not know: only its driver can describe the bitfile.
    QRX4BitfileInfoRequest request{QRX4RequestHeader(fInterfaceGuid, kQRX4RequestBitfileInfo, 1), QRX4BitFileInfo(), 0};
    // Clears whatever the constructor put in, so the driver receives an all-zero record.
    std::memset(&request.fInfo, 0, sizeof request.fInfo);
    DWORD returned = 0;
    if (!DeviceIoControl(AsHandle(fDevice), QRX4ControlCode(kQRX4RequestBitfileInfo), &request, sizeof request,
                         &request, sizeof request, &returned, nullptr)) {
        VYX_LOG(DriverInterface, Error, LogText("CQRX4WinDriverInterface::DriverGetBitFileInformation", "Failed"));
        return false;
    }
    std::memcpy(&outInfo, &request.fInfo, sizeof outInfo);
    return true;
}

bool CQRX4WinDriverInterface::DriverSetBitFileInformation(const QRX4BitFileInfo& info) {
    // The record is copied into the request, so an answer written over the buffer does not reach
    // the caller's info.
    QRX4BitfileInfoRequest request{QRX4RequestHeader(fInterfaceGuid, kQRX4RequestBitfileInfo, 2), info, 0};
    DWORD returned = 0;
    if (!DeviceIoControl(AsHandle(fDevice), QRX4ControlCode(kQRX4RequestBitfileInfo), &request, sizeof request,
                         &request, sizeof request, &returned, nullptr)) {
        VYX_LOG(DriverInterface, Error, LogText("CQRX4WinDriverInterface::DriverSetBitFileInformation", "Failed"));
        return false;
    }
    return true;
}

bool CQRX4WinDriverInterface::SetAudioPlaybackMode(uint32_t mode) {
    // This goes through WriteRegister, so recording, skipped writes and remote objects are handled
    // as for an ordinary register.
    return WriteRegister(kVRegGlobalAudioPlaybackMode, mode);
}

bool CQRX4WinDriverInterface::GetAudioPlaybackMode(uint32_t* outMode) {
    if (!outMode)
        return false;
    uint32_t value = 0;
    if (!ReadRegister(kVRegGlobalAudioPlaybackMode, value))
        return false;
    *outMode = value;
    return true;
}

bool CQRX4WinDriverInterface::RestoreHardwareProcAmpRegisters() {
    // With recording and fSkipWrites both on, this request is recorded and the driver does not see
    // it.
    return WriteRegister(kVRegRestoreHardwareProcampRegisters, 0);
}

bool CQRX4WinDriverInterface::GetStreamingApplicationChecked(uint32_t* outAppCode, int32_t* outPid) {
    return outAppCode && outPid && CQRX4DriverInterface::GetStreamingApplication(outAppCode, outPid);
}
