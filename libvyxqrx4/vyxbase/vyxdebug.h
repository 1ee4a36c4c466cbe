#ifndef VYXBASE_VYXDEBUG_H
#define VYXBASE_VYXDEBUG_H

#include <cstdint>
#include <string>
#include <vector>

#include "vyxbase/vyxstatus.h"

// Units 85 to 65535 have flags in the shared block but no name; 65536 and
// above are reported as unit 0.
enum VYXDebugUnit : uint32_t {
    VYX_DebugUnit_Unknown = 0,
    VYX_DebugUnit_Critical = 1,
    VYX_DebugUnit_DriverGeneric = 2,
    VYX_DebugUnit_ServiceGeneric = 3,
    VYX_DebugUnit_UserGeneric = 4,
    VYX_DebugUnit_VideoGeneric = 5,
    VYX_DebugUnit_AudioGeneric = 6,
    VYX_DebugUnit_TimecodeGeneric = 7,
    VYX_DebugUnit_AncGeneric = 8,
    VYX_DebugUnit_RoutingGeneric = 9,
    VYX_DebugUnit_StatsGeneric = 10,
    VYX_DebugUnit_Enumeration = 11,
    VYX_DebugUnit_Application = 12,
    VYX_DebugUnit_QuickTime = 13,
    VYX_DebugUnit_ControlPanel = 14,
    VYX_DebugUnit_Watcher = 15,
    VYX_DebugUnit_Plugins = 16,
    VYX_DebugUnit_CCLine21Decode = 17,
    VYX_DebugUnit_CCLine21Encode = 18,
    VYX_DebugUnit_CC608DataQueue = 19,
    VYX_DebugUnit_CC608MsgQueue = 20,
    VYX_DebugUnit_CC608Decode = 21,
    VYX_DebugUnit_CC608DecodeChannel = 22,
    VYX_DebugUnit_CC608DecodeScreen = 23,
    VYX_DebugUnit_CC608Encode = 24,
    VYX_DebugUnit_CC708Decode = 25,
    VYX_DebugUnit_CC708Service = 26,
    VYX_DebugUnit_CC708ServiceBlockQueue = 27,
    VYX_DebugUnit_CC708Window = 28,
    VYX_DebugUnit_CC708Encode = 29,
    VYX_DebugUnit_CCFont = 30,
    VYX_DebugUnit_SMPTEAnc = 31,
    VYX_DebugUnit_VYXAncData = 32,
    VYX_DebugUnit_VYXAncList = 33,
    VYX_DebugUnit_Testing = 34,
    VYX_DebugUnit_PnP = 35,
    VYX_DebugUnit_Persistence = 36,
    VYX_DebugUnit_Bervo = 37,
    VYX_DebugUnit_DriverInterface = 38,
    VYX_DebugUnit_AutoCirculate = 39,
    VYX_DebugUnit_NMOS = 40,
    VYX_DebugUnit_App_DiskRead = 41,
    VYX_DebugUnit_App_DiskWrite = 42,
    VYX_DebugUnit_App_Decode = 43,
    VYX_DebugUnit_App_Encode = 44,
    VYX_DebugUnit_App_DMA = 45,
    VYX_DebugUnit_App_Screen = 46,
    VYX_DebugUnit_App_User1 = 47,
    VYX_DebugUnit_App_User2 = 48,
    VYX_DebugUnit_Anc2110Xmit = 49,
    VYX_DebugUnit_Anc2110Rcv = 50,
    VYX_DebugUnit_DemoPlayout = 51,
    VYX_DebugUnit_DemoCapture = 52,
    VYX_DebugUnit_CSC = 53,
    VYX_DebugUnit_LUT = 54,
    VYX_DebugUnit_Cables = 55,
    VYX_DebugUnit_RPCServer = 56,
    VYX_DebugUnit_RPCClient = 57,
    VYX_DebugUnit_Firmware = 58,
    VYX_DebugUnit_App_Alloc = 59,
    VYX_DebugUnit_Stream = 60,
    VYX_DebugUnit_Unused_61 = 61,
    VYX_DebugUnit_Unused_62 = 62,
    VYX_DebugUnit_Unused_63 = 63,
    VYX_DebugUnit_Unused_64 = 64,
    VYX_DebugUnit_Unused_65 = 65,
    VYX_DebugUnit_Unused_66 = 66,
    VYX_DebugUnit_Unused_67 = 67,
    VYX_DebugUnit_Unused_68 = 68,
    VYX_DebugUnit_Unused_69 = 69,
    VYX_DebugUnit_Unused_70 = 70,
    VYX_DebugUnit_Unused_71 = 71,
    VYX_DebugUnit_Unused_72 = 72,
    VYX_DebugUnit_Unused_73 = 73,
    VYX_DebugUnit_Unused_74 = 74,
    VYX_DebugUnit_Unused_75 = 75,
    VYX_DebugUnit_Unused_76 = 76,
    VYX_DebugUnit_Unused_77 = 77,
    VYX_DebugUnit_Unused_78 = 78,
    VYX_DebugUnit_Unused_79 = 79,
    VYX_DebugUnit_Unused_80 = 80,
    VYX_DebugUnit_Unused_81 = 81,
    VYX_DebugUnit_Unused_82 = 82,
    VYX_DebugUnit_Unused_83 = 83,
    VYX_DebugUnit_Unused_84 = 84,
    VYX_DebugUnit_NumUnits = 85,
    VYX_DebugUnit_Size = 65536,
};

// A severity outside 0 to 7 is stored as 4 (warning).
enum VYXDebugSeverity : int32_t {
    VYX_DebugSeverity_Emergency = 0,
    VYX_DebugSeverity_Alert = 1,
    VYX_DebugSeverity_Assert = 2,
    VYX_DebugSeverity_Error = 3,
    VYX_DebugSeverity_Warning = 4,
    VYX_DebugSeverity_Notice = 5,
    VYX_DebugSeverity_Info = 6,
    VYX_DebugSeverity_Debug = 7,
    VYX_DebugSeverity_Size = 8,
};

// The SDK's debug log: a ring of the last 4096 messages, per-unit switches and
// statistics slots in the shared-memory block "vyx-shm-debug", read by viewer
// tools of the same login. A message is kept only while a viewer is registered
// as a client and has switched its unit on.
class VYXDebug {
public:
    // Attaches the process (making and initialising the block when it is the
    // first). 0 on success or when attached already, -5 when the open lock is
    // not there (static start-up or shut-down), -1 on any other failure.
    // countAsClient registers this process as a reader on the first attach.
    static VYXStatus Open(bool countAsClient = false);
    // Detaches; with countAsClient lowers the client count (never below 0).
    // Waits for reports in flight before the block is released. Returns 0.
    static VYXStatus Close(bool countAsClient = false);
    // count = clients registered in the block; -5 (count 0) when detached.
    static VYXStatus GetClientReferenceCount(int32_t& count);
    // Attached and the unit's switch is on (clients are not looked at).
    static bool IsActive(uint32_t unit);
    // IsActive for a message about to be formatted: units past the last are
    // unit 0, as Report takes them, and a message of a unit that is off is
    // counted as dropped (when a client is registered), as Report counts it.
    static bool Admit(uint32_t unit);

    // Records one message; never fails visibly. Texts and paths are cut to
    // 511 characters; a null file is stored as "unknown".
    static void Report(uint32_t unit, int32_t severity, const char* file, int32_t line,
                       const char* message);
    static void Report(uint32_t unit, int32_t severity, const char* file, int32_t line,
                       const std::string& message);
    // printf form; a null format stores "no message".
    static void ReportFormatted(uint32_t unit, int32_t severity, const char* file, int32_t line,
                                const char* format, ...) __attribute__((format(printf, 5, 6)));

    // Statistics slot timers. -5 detached, -4 slot not below the slot count
    // (or block too short for the statistics area), -1 slot not enabled by a
    // viewer, else 0.
    static VYXStatus StatTimerStart(uint32_t slot);
    static VYXStatus StatTimerStop(uint32_t slot);

    // The 85 unit names, as rebuilt by the last attaching Open (empty before).
    static std::vector<std::string> GetUnitNames();
    // "emergency" to "debug"; an empty text outside 0 to 7.
    static std::string GetSeverityName(int32_t severity);

private:
    struct Claim;
    static bool BeginMessage(uint8_t* block, uint32_t unit, int32_t severity, const char* file,
                             int32_t line, Claim& claim);
    static void EndMessage(uint8_t* block, const Claim& claim);
    static void AddStatSample(uint8_t* block, uint32_t slot, uint32_t sample);
    static VYXStatus checkStatSlot(uint8_t* block, uint32_t slot);
};

#endif
