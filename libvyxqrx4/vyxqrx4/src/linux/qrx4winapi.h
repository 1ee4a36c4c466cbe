#ifndef VYXQRX4_SRC_LINUX_QRX4WINAPI_H
#define VYXQRX4_SRC_LINUX_QRX4WINAPI_H

#include <cstdint>

// The Windows calls the driver transport is written against, rebuilt on Linux
// with the shapes and failure rules the transport relies on. Behind them sits
// the simulated driver of this process (qrx4sim). Only what the transport
// uses is here.

typedef void* HANDLE;
typedef void* HDEVINFO;
typedef void* HLOCAL;
typedef int BOOL;
typedef uint32_t DWORD;
typedef uint32_t ULONG;
typedef uint32_t DEVINST;
typedef uint32_t CONFIGRET;
typedef uint64_t ULONG_PTR;
typedef int64_t LONGLONG;

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

struct SP_DEVICE_INTERFACE_DATA {
    DWORD cbSize;  // 32
    GUID InterfaceClassGuid;
    DWORD Flags;
    ULONG_PTR Reserved;
};

struct SP_DEVINFO_DATA {
    DWORD cbSize;  // 32
    GUID ClassGuid;
    DEVINST DevInst;
    ULONG_PTR Reserved;
};

struct SP_DEVICE_INTERFACE_DETAIL_DATA_A {
    DWORD cbSize;  // 8: the fixed part, the path follows
    char DevicePath[1];
};

union LARGE_INTEGER {
    LONGLONG QuadPart;
};

enum : DWORD {
    DIGCF_PRESENT = 0x02,
    DIGCF_DEVICEINTERFACE = 0x10,
    GENERIC_READ = 0x80000000u,
    GENERIC_WRITE = 0x40000000u,
    FILE_SHARE_READ = 0x1,
    FILE_SHARE_WRITE = 0x2,
    OPEN_EXISTING = 3,
    FILE_ATTRIBUTE_NORMAL = 0x80,
    FILE_FLAG_OVERLAPPED = 0x40000000u,
    FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x100,
    FORMAT_MESSAGE_IGNORE_INSERTS = 0x200,
    FORMAT_MESSAGE_FROM_SYSTEM = 0x1000,
    WAIT_OBJECT_0 = 0,
    WAIT_TIMEOUT = 258,
    WAIT_FAILED = 0xFFFFFFFFu,
    INFINITE = 0xFFFFFFFFu,
};

enum : DWORD {
    ERROR_SUCCESS = 0,
    ERROR_INVALID_FUNCTION = 1,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_GEN_FAILURE = 31,
    ERROR_NOT_SUPPORTED = 50,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_NO_MORE_ITEMS = 259,
    ERROR_NOACCESS = 998,
};

const CONFIGRET CR_SUCCESS = 0;
const CONFIGRET CR_FAILURE = 0x13;

// Device interfaces: member index i of the class is the i-th present card.
HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, const char* enumerator, void* window, DWORD flags);
BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* info, const GUID* classGuid, DWORD memberIndex,
                                 SP_DEVICE_INTERFACE_DATA* data);
// Without a detail buffer it fails with ERROR_INSUFFICIENT_BUFFER and gives the size.
BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                      SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD detailSize,
                                      DWORD* requiredSize, SP_DEVINFO_DATA* info);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);
CONFIGRET CM_Get_Device_ID_Size(ULONG* length, DEVINST devInst, ULONG flags);
CONFIGRET CM_Get_Device_IDA(DEVINST devInst, char* buffer, ULONG length, ULONG flags);

// Opens a card by its interface path. No exclusive open: the same card may be
// opened any number of times whatever the share mode.
HANDLE CreateFileA(const char* path, DWORD access, DWORD shareMode, void* security, DWORD creation, DWORD attributes,
                   HANDLE templateFile);
BOOL CloseHandle(HANDLE handle);
// Buffered request; overlapped must be null (every request completes in the call).
BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inLength, void* out, DWORD outLength,
                     DWORD* returned, void* overlapped);

DWORD GetLastError();
void SetLastError(DWORD error);
// System text of an error, ending ".\r\n" as the system gives it; 0 when it has none.
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId, char* buffer, DWORD size,
                     void* arguments);
HLOCAL LocalFree(HLOCAL memory);

// Auto-reset or manual-reset event; only unnamed events.
HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs);
void Sleep(DWORD ms);
// Not a Windows call: the milliseconds this thread has asked Sleep for, so a
// test can see a time-out that the transport sleeps without timing it.
uint64_t QRX4SleptMsThisThread();

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

#endif
