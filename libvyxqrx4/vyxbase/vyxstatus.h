#ifndef VYXBASE_VYXSTATUS_H
#define VYXBASE_VYXSTATUS_H

#include <cstdint>
#include <string>

// Result code of the SDK's base services: 0 success, 1 true, negative failures.
// -22 to -99 carry no code.
enum VYXStatus : int32_t {
    VYX_STATUS_SUCCESS = 0,
    VYX_STATUS_TRUE = 1,
    VYX_STATUS_FAIL = -1,
    VYX_STATUS_UNKNOWN = -2,
    VYX_STATUS_TIMEOUT = -3,
    VYX_STATUS_RANGE = -4,
    VYX_STATUS_INITIALIZE = -5,
    VYX_STATUS_NULL = -6,
    VYX_STATUS_OPEN = -7,
    VYX_STATUS_IO = -8,
    VYX_STATUS_DISABLED = -9,
    VYX_STATUS_BUSY = -10,
    VYX_STATUS_BAD_PARAM = -11,
    VYX_STATUS_FEATURE = -12,
    VYX_STATUS_UNSUPPORTED = -13,
    VYX_STATUS_READONLY = -14,
    VYX_STATUS_WRITEONLY = -15,
    VYX_STATUS_MEMORY = -16,
    VYX_STATUS_ALIGN = -17,
    VYX_STATUS_FLUSH = -18,
    VYX_STATUS_NOINPUT = -19,
    VYX_STATUS_SURPRISE_REMOVAL = -20,
    VYX_STATUS_NOT_FOUND = -21,
    VYX_STATUS_NOBUFFER = -100,
    VYX_STATUS_INVALID_TIME = -101,
    VYX_STATUS_NOSTREAM = -102,
    VYX_STATUS_TIMEEXPIRED = -103,
    VYX_STATUS_BADBUFFERCOUNT = -104,
    VYX_STATUS_BADBUFFERSIZE = -105,
    VYX_STATUS_STREAMCONFLICT = -106,
    VYX_STATUS_NOTINITIALIZED = -107,
    VYX_STATUS_STREAMRUNNING = -108,
    VYX_STATUS_REBOOT = -109,
    VYX_STATUS_POWER_CYCLE = -110,
};

// The enumerator name ("VYX_STATUS_OPEN"), or with shortText the short text
// ("Not Open"). Any value without a code gives "<bad VYXStatus>" in both forms.
std::string VYXStatusToString(VYXStatus status, bool shortText = false);

#endif
