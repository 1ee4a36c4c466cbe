/*
 * Keeps a debug log in a shared-memory block that several processes map, with unit switches, a
 * message ring and timing slots at fixed offsets. Open maps the block, settles who initialises it
 * and then publishes its address; Close withdraws the address, waits for users to drain and
 * releases the mapping. Reporters take no lock: a BlockUse pins the block, BeginMessage checks
 * clients and switches and claims a ring slot, the text is written straight into it, and
 * EndMessage publishes it. The stat timers follow the same pinning and pass through checkStatSlot
 * before they touch a slot.
 */
#include "vyxbase/vyxdebug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "vyxbase/system/vyxlock.h"
#include "vyxbase/system/vyxprocess.h"
#include "vyxbase/system/vyxthread.h"
#include "vyxbase/system/vyxtime.h"
#include "vyxbase/vyxmemory.h"
#include "vyxbase/vyxstringutils.h"

// The block's layout is read by outside viewer tools: every offset below is
// fixed. Counters other processes change are touched only through __atomic
// builtins on the raw bytes.

namespace {

const char* const kBlockName = "vyx-shm-debug";
// Written by initialise but not tested here; Open accepts or refuses a block by its version alone.
const uint32_t kMagic = 0x44425547;
const uint32_t kVersion = 110;
// Marks a block that another thread or process is initialising right now.
const uint32_t kVersionInitialising = 0xFFFFFFFF;

const size_t kOffMagic = 0;
const size_t kOffVersion = 4;
const size_t kOffMessageCounter = 8;
const size_t kOffClientCount = 16;
const size_t kOffSlotCount = 20;
const size_t kOffFileSize = 24;
const size_t kOffTextSize = 28;
const size_t kOffUnitCount = 32;
// Bytes 36 to 39 before this are padding: 64-bit fields sit on multiples of 8 so that atomic
// access to them is aligned.
const size_t kOffWritten = 40;
const size_t kOffDropped = 48;
const size_t kOffStatCount = 56;
// One enable bit per statistics slot in 64-bit words; 256 slots take 4 words, bytes 64 to 95.
const size_t kOffStatMask = 64;
// One 32-bit switch per unit, so unit 1 is at 568 + 4 = 572; nonzero means on.
const size_t kOffUnitFlags = 568;
const size_t kOffRing = 262712;
const size_t kOffStats = 4686392;

const uint32_t kSlotCount = 4096;
const uint32_t kUnitCount = 65536;
const uint32_t kStatCount = 256;
// The text field starts at 568 and takes 512 bytes, which gives 1080.
const size_t kSlotSize = 1080;
const size_t kFieldSize = 512;
// The history ends at 24 + 11 * 4 = 68; 4 bytes of padding keep the next slot's 64-bit stamp
// aligned.
const size_t kStatSlotSize = 72;
const size_t kBlockSize = 4704824;
// A mapping that reaches the end of the ring is enough for messages; the timers need the full
// kBlockSize, which checkStatSlot tests.
const size_t kMinimumSize = kOffStats;

// Message slot fields.
const size_t kMsgSequence = 0;
const size_t kMsgTimeStamp = 8;
const size_t kMsgWallClock = 16;
const size_t kMsgUnit = 24;
const size_t kMsgFlags = 28;
const size_t kMsgSeverity = 32;
const size_t kMsgLine = 36;
const size_t kMsgPid = 40;
const size_t kMsgTid = 48;
const size_t kMsgFile = 56;
const size_t kMsgText = 568;

// Statistics slot fields.
const size_t kStatMin = 0;
const size_t kStatMax = 4;
const size_t kStatCountField = 8;
const size_t kStatStamp = 16;
const size_t kStatHistory = 24;
const uint32_t kHistoryLength = 11;

// A size cannot change alone: 262712 + 4096 * 1080 = 4686392 must still hold, and so on for the
// other areas.
static_assert(kOffRing + kSlotCount * kSlotSize == kOffStats, "ring ends where statistics start");
static_assert(kOffStats + kStatCount * kStatSlotSize == kBlockSize, "statistics end the block");
static_assert(kOffUnitFlags + kUnitCount * 4 == kOffRing, "unit flags end where the ring starts");

// Indexed by unit number, so the order must follow VYXDebugUnit. A list that is too short would
// still compile and leave null pointers, which Open would pass to std::string.
const char* const kUnitNames[VYX_DebugUnit_Unused_61] = {
    "VYX_DebugUnit_Unknown", "VYX_DebugUnit_Critical", "VYX_DebugUnit_DriverGeneric",
    "VYX_DebugUnit_ServiceGeneric", "VYX_DebugUnit_UserGeneric", "VYX_DebugUnit_VideoGeneric",
    "VYX_DebugUnit_AudioGeneric", "VYX_DebugUnit_TimecodeGeneric", "VYX_DebugUnit_AncGeneric",
    "VYX_DebugUnit_RoutingGeneric", "VYX_DebugUnit_StatsGeneric", "VYX_DebugUnit_Enumeration",
    "VYX_DebugUnit_Application", "VYX_DebugUnit_QuickTime", "VYX_DebugUnit_ControlPanel",
    "VYX_DebugUnit_Watcher", "VYX_DebugUnit_Plugins", "VYX_DebugUnit_CCLine21Decode",
    "VYX_DebugUnit_CCLine21Encode", "VYX_DebugUnit_CC608DataQueue", "VYX_DebugUnit_CC608MsgQueue",
    "VYX_DebugUnit_CC608Decode", "VYX_DebugUnit_CC608DecodeChannel", "VYX_DebugUnit_CC608DecodeScreen",
    "VYX_DebugUnit_CC608Encode", "VYX_DebugUnit_CC708Decode", "VYX_DebugUnit_CC708Service",
    "VYX_DebugUnit_CC708ServiceBlockQueue", "VYX_DebugUnit_CC708Window", "VYX_DebugUnit_CC708Encode",
    "VYX_DebugUnit_CCFont", "VYX_DebugUnit_SMPTEAnc", "VYX_DebugUnit_VYXAncData",
    "VYX_DebugUnit_VYXAncList", "VYX_DebugUnit_Testing", "VYX_DebugUnit_PnP",
    "VYX_DebugUnit_Persistence", "VYX_DebugUnit_Bervo", "VYX_DebugUnit_DriverInterface",
    "VYX_DebugUnit_AutoCirculate", "VYX_DebugUnit_NMOS", "VYX_DebugUnit_App_DiskRead",
    "VYX_DebugUnit_App_DiskWrite", "VYX_DebugUnit_App_Decode", "VYX_DebugUnit_App_Encode",
    "VYX_DebugUnit_App_DMA", "VYX_DebugUnit_App_Screen", "VYX_DebugUnit_App_User1",
    "VYX_DebugUnit_App_User2", "VYX_DebugUnit_Anc2110Xmit", "VYX_DebugUnit_Anc2110Rcv",
    "VYX_DebugUnit_DemoPlayout", "VYX_DebugUnit_DemoCapture", "VYX_DebugUnit_CSC",
    "VYX_DebugUnit_LUT", "VYX_DebugUnit_Cables", "VYX_DebugUnit_RPCServer",
    "VYX_DebugUnit_RPCClient", "VYX_DebugUnit_Firmware", "VYX_DebugUnit_App_Alloc",
    "VYX_DebugUnit_Stream",
};

const char* const kSeverityNames[VYX_DebugSeverity_Size] = {
    "emergency", "alert", "assert", "error", "warning", "notice", "info", "debug",
};

VYXLock gOpenLock("VYXDebug open");  // serialises Open and Close; guards the names
std::vector<std::string> gUnitNames;

// In-process only, so std::atomic is fine here. Reporters count themselves in
// before they read the address; Close clears it, then waits for the count to
// drain before the block is unmapped.
std::atomic<uint8_t*> gBlock{nullptr};
// Stored before gBlock, so a reporter that sees the address also sees the size belonging to it.
std::atomic<size_t> gBlockSize{0};
std::atomic<int32_t> gWriters{0};

// Views the bytes at an offset as a T without any bounds check; callers keep the offset aligned
// and inside the mapped size.
template <typename T>
T* field(uint8_t* block, size_t offset)
{
    return reinterpret_cast<T*>(block + offset);
}

// Relaxed order is enough because each switch is read on its own and no other data is published
// through it.
uint32_t load32(uint8_t* block, size_t offset)
{
    return __atomic_load_n(field<uint32_t>(block, offset), __ATOMIC_RELAXED);
}

// Holds the block for one report; released by the destructor.
class BlockUse {
public:
    // The count must rise before the address is read. With sequentially consistent order on both
    // sides, either this load sees the null stored by Close, or Close sees the raised count and
    // waits; the reverse order would let Close unmap between the two steps.
    BlockUse()
    {
        gWriters.fetch_add(1, std::memory_order_seq_cst);
        mBlock = gBlock.load(std::memory_order_seq_cst);
    }
    ~BlockUse() { gWriters.fetch_sub(1, std::memory_order_seq_cst); }
    uint8_t* block() const { return mBlock; }

private:
    uint8_t* mBlock;
};

// Runs only in the process that won the swap in settleVersion, while the version still holds the
// initialising mark. The mapping may be shorter than the full layout, so the fill stops at the
// smaller of the two sizes.
void initialise(uint8_t* block, size_t mappedSize)
{
    const size_t fill = mappedSize < kBlockSize ? mappedSize : kBlockSize;
    // The two fills clear bytes 0 to 3 and then from 8 on. The version at 4 to 7 is left out,
    // because zeroing it would let a second process win the swap and initialise as well.
    std::memset(block, 0, kOffVersion);
    std::memset(block + kOffVersion + 4, 0, fill - kOffVersion - 4);
    *field<uint32_t>(block, kOffMagic) = kMagic;
    *field<uint32_t>(block, kOffSlotCount) = kSlotCount;
    *field<uint32_t>(block, kOffFileSize) = static_cast<uint32_t>(kFieldSize);
    *field<uint32_t>(block, kOffTextSize) = static_cast<uint32_t>(kFieldSize);
    *field<uint32_t>(block, kOffUnitCount) = kUnitCount;
    *field<uint32_t>(block, kOffStatCount) = kStatCount;
    *field<uint32_t>(block, kOffUnitFlags + 4 * VYX_DebugUnit_Critical) = 2;
    // Must stay last: the release store pairs with the acquire load in settleVersion, so whoever
    // reads version 110 also sees the fields filled in above.
    __atomic_store_n(field<uint32_t>(block, kOffVersion), kVersion, __ATOMIC_RELEASE);
}

// The version decides who initialises; the compare-and-swap makes that one
// process even when two map a new block at the same moment, and the others
// wait for it to finish.
uint32_t settleVersion(uint8_t* block, size_t mappedSize)
{
    uint32_t* version = field<uint32_t>(block, kOffVersion);
    uint32_t expected = 0;
    // Zero means a fresh block, as shared blocks are made zeroed. When the swap fails, expected
    // receives the version found, which the loop below starts from.
    if (__atomic_compare_exchange_n(version, &expected, kVersionInitialising, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE)) {
        initialise(block, mappedSize);
        return kVersion;
    }
    // Waits at least a second in total for another initialiser. If that one died midway, the mark
    // itself is returned and Open refuses the block; a block of another version is returned at
    // once.
    for (int i = 0; i < 1000 && expected == kVersionInitialising; ++i) {
        VYXTime::Sleep(1);
        expected = __atomic_load_n(version, __ATOMIC_ACQUIRE);
    }
    return expected;
}

}  // namespace

// Carries the message number and slot address from BeginMessage to EndMessage; usable only while
// the caller's BlockUse keeps the block mapped.
struct VYXDebug::Claim {
    uint64_t sequence;
    uint8_t* slot;
};

VYXStatus VYXDebug::Open(bool countAsClient)
{
    if (!gOpenLock.IsValid())
        return VYX_STATUS_INITIALIZE;
    VYXAutoLock guard(&gOpenLock);
    // Attaches are not counted: a repeated Open changes nothing, registers no client even when
    // asked to, and the first Close detaches the process.
    if (gBlock.load())
        return VYX_STATUS_SUCCESS;

    // Goes in as the size wanted and comes back as the size mapped, which page rounding can make
    // larger: 4704824 becomes 4706304.
    size_t size = kBlockSize;
    uint8_t* block = static_cast<uint8_t*>(VYXMemory::AllocateShared(&size, kBlockName, false));
    if (!block)
        return VYX_STATUS_FAIL;
    // The size is tested first, so settleVersion never runs on a block too short for the ring.
    if (size < kMinimumSize || settleVersion(block, size) != kVersion) {
        VYXMemory::FreeShared(block);
        return VYX_STATUS_FAIL;
    }
    gBlockSize.store(size);
    gBlock.store(block);
    if (countAsClient)
        __atomic_add_fetch(field<int32_t>(block, kOffClientCount), 1, __ATOMIC_SEQ_CST);
    try {
        gUnitNames.clear();
        // Units 0 to 60 take their name from the table; 61 to 84 get a built one, such as
        // "VYX_DebugUnit_Unused_61".
        for (uint32_t unit = 0; unit < VYX_DebugUnit_NumUnits; ++unit)
            gUnitNames.push_back(unit < VYX_DebugUnit_Unused_61 ? std::string(kUnitNames[unit])
                                                                : "VYX_DebugUnit_Unused_" + std::to_string(unit));
    } catch (...) {
        gBlock.store(nullptr);
        VYXMemory::FreeShared(block);
        return VYX_STATUS_FAIL;
    }
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXDebug::Close(bool countAsClient)
{
    if (!gOpenLock.IsValid())
        return VYX_STATUS_SUCCESS;
    VYXAutoLock guard(&gOpenLock);
    uint8_t* block = gBlock.load();
    if (!block)
        return VYX_STATUS_SUCCESS;
    if (countAsClient) {
        int32_t* clients = field<int32_t>(block, kOffClientCount);
        int32_t current = __atomic_load_n(clients, __ATOMIC_SEQ_CST);
        // A failed swap reloads current, so the test for a positive count is repeated on the fresh
        // value. If two processes both read 1, one stores 0 and the other then sees 0 and stops,
        // rather than going to -1.
        while (current > 0 &&
               !__atomic_compare_exchange_n(clients, &current, current - 1, false, __ATOMIC_SEQ_CST,
                                            __ATOMIC_SEQ_CST)) {
        }
    }
    gBlock.store(nullptr, std::memory_order_seq_cst);
    // Reports that loaded the address before it was cleared may still write.
    // One stuck for good (a cancelled thread) keeps the mapping: leaking it is
    // better than pulling memory away under a writer.
    for (int i = 0; i < 2000 && gWriters.load(std::memory_order_seq_cst) != 0; ++i)
        VYXTime::SleepMicroseconds(1000);
    // The loop also ends after 2000 waits of at least a millisecond each, so the count is read
    // again to tell a drained block from a timeout.
    if (gWriters.load(std::memory_order_seq_cst) == 0)
        VYXMemory::FreeShared(block);
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXDebug::GetClientReferenceCount(int32_t& count)
{
    count = 0;
    BlockUse use;
    if (!use.block())
        return VYX_STATUS_INITIALIZE;
    count = __atomic_load_n(field<int32_t>(use.block(), kOffClientCount), __ATOMIC_SEQ_CST);
    return VYX_STATUS_SUCCESS;
}

// A unit past the last is simply off here, whereas Admit and BeginMessage treat it as unit 0.
bool VYXDebug::IsActive(uint32_t unit)
{
    BlockUse use;
    if (!use.block() || unit >= kUnitCount)
        return false;
    return load32(use.block(), kOffUnitFlags + 4 * static_cast<size_t>(unit)) != 0;
}

// Looks at the switch before the clients, so true does not promise a record: with no client,
// BeginMessage still turns the message away. A false result has already counted the drop, so the
// caller must not go on to report the message, or it would be counted twice.
bool VYXDebug::Admit(uint32_t unit)
{
    BlockUse use;
    uint8_t* block = use.block();
    if (!block)
        return false;
    if (unit >= kUnitCount)
        unit = 0;
    if (load32(block, kOffUnitFlags + 4 * static_cast<size_t>(unit)) != 0)
        return true;
    if (__atomic_load_n(field<int32_t>(block, kOffClientCount), __ATOMIC_SEQ_CST) > 0)
        __atomic_add_fetch(field<uint64_t>(block, kOffDropped), 1, __ATOMIC_SEQ_CST);
    return false;
}

// Returns true with the slot filled in except for its text and sequence; the caller then writes
// the text and calls EndMessage. After false no slot was claimed and EndMessage must not run.
bool VYXDebug::BeginMessage(uint8_t* block, uint32_t unit, int32_t severity, const char* file, int32_t line,
                            Claim& claim)
{
    // No client: nothing at all changes, not even the dropped count.
    if (__atomic_load_n(field<int32_t>(block, kOffClientCount), __ATOMIC_SEQ_CST) <= 0)
        return false;
    if (unit >= kUnitCount)
        unit = 0;
    const uint32_t flags = load32(block, kOffUnitFlags + 4 * static_cast<size_t>(unit));
    if (flags == 0) {
        __atomic_add_fetch(field<uint64_t>(block, kOffDropped), 1, __ATOMIC_SEQ_CST);
        return false;
    }
    // The cast turns negative values into large ones, so a single comparison catches both ends: -1
    // becomes 4294967295 and is stored as a warning.
    if (static_cast<uint32_t>(severity) > VYX_DebugSeverity_Debug)
        severity = VYX_DebugSeverity_Warning;
    if (!file)
        file = "unknown";

    // The atomic increment gives each report its own number, across processes too. Numbers start
    // at 1, so a sequence of 0 marks a slot that was never completed.
    claim.sequence = __atomic_add_fetch(field<uint64_t>(block, kOffMessageCounter), 1, __ATOMIC_SEQ_CST);
    // The mask is the remainder by 4096 and must change with kSlotCount: message 1 uses slot 1,
    // message 4096 slot 0, and message 4097 overwrites slot 1.
    claim.slot = block + kOffRing + kSlotSize * static_cast<size_t>(claim.sequence & 0xFFF);
    uint8_t* slot = claim.slot;
    *field<uint64_t>(slot, kMsgTimeStamp) = VYXTime::GetSystemMicrosecondsExact();
    *field<int64_t>(slot, kMsgWallClock) = static_cast<int64_t>(std::time(nullptr));
    *field<uint32_t>(slot, kMsgUnit) = unit;
    *field<uint32_t>(slot, kMsgFlags) = flags;
    *field<int32_t>(slot, kMsgSeverity) = severity;
    *field<int32_t>(slot, kMsgLine) = line;
    *field<uint64_t>(slot, kMsgPid) = VYXProcess::GetPid();
    *field<uint64_t>(slot, kMsgTid) = VYXThread::GetThreadId();
    VYXSafeStrncpy(field<char>(slot, kMsgFile), file, kFieldSize - 1, kFieldSize);
    return true;
}

void VYXDebug::EndMessage(uint8_t* block, const Claim& claim)
{
    // The sequence goes in last: a reader takes the slot as complete when it
    // holds the number the reader expects.
    __atomic_exchange_n(field<uint64_t>(claim.slot, kMsgSequence), claim.sequence, __ATOMIC_SEQ_CST);
    // The message counter rises at the claim and this one at completion, so the gap between them
    // is the reports still being written.
    __atomic_add_fetch(field<uint64_t>(block, kOffWritten), 1, __ATOMIC_SEQ_CST);
}

void VYXDebug::Report(uint32_t unit, int32_t severity, const char* file, int32_t line, const char* message)
{
    BlockUse use;
    if (!use.block())
        return;
    Claim claim{};
    if (!BeginMessage(use.block(), unit, severity, file, line, claim))
        return;
    VYXSafeStrncpy(field<char>(claim.slot, kMsgText), message ? message : "", kFieldSize - 1, kFieldSize);
    EndMessage(use.block(), claim);
}

void VYXDebug::Report(uint32_t unit, int32_t severity, const char* file, int32_t line, const std::string& message)
{
    Report(unit, severity, file, line, message.c_str());
}

void VYXDebug::ReportFormatted(uint32_t unit, int32_t severity, const char* file, int32_t line, const char* format,
                               ...)
{
    BlockUse use;
    if (!use.block())
        return;
    Claim claim{};
    if (!BeginMessage(use.block(), unit, severity, file, line, claim))
        return;
    char* text = field<char>(claim.slot, kMsgText);
    if (!format) {
        VYXSafeStrncpy(text, "no message", kFieldSize - 1, kFieldSize);
    } else {
        va_list args;
        va_start(args, format);
        // Formats directly in the slot, cutting at 511 characters plus the terminator. On an
        // encoding error the text is emptied, so the slot does not show leftovers of the message
        // it replaces.
        if (std::vsnprintf(text, kFieldSize, format, args) < 0)
            text[0] = '\0';
        va_end(args);
    }
    EndMessage(use.block(), claim);
}

// Shared gate of both timers. The null test must come first, since callers pass the address from
// BlockUse unchecked.
VYXStatus VYXDebug::checkStatSlot(uint8_t* block, uint32_t slot)
{
    if (!block)
        return VYX_STATUS_INITIALIZE;
    if (slot >= load32(block, kOffStatCount) || gBlockSize.load() < kBlockSize)
        return VYX_STATUS_RANGE;
    // Slot 70, for example, is bit 6 of the second word, at offset 64 + 8 = 72.
    const uint64_t word = __atomic_load_n(field<uint64_t>(block, kOffStatMask + 8 * (slot / 64)), __ATOMIC_RELAXED);
    if ((word & (uint64_t(1) << (slot % 64))) == 0)
        return VYX_STATUS_FAIL;
    return VYX_STATUS_SUCCESS;
}

// Each slot has a single stamp, so a second start before a stop replaces the first and the
// interval runs from the later one.
VYXStatus VYXDebug::StatTimerStart(uint32_t slot)
{
    BlockUse use;
    const VYXStatus status = checkStatSlot(use.block(), slot);
    if (status == VYX_STATUS_SUCCESS)
        *field<uint64_t>(use.block(), kOffStats + kStatSlotSize * slot + kStatStamp) = VYXTime::GetSystemMicroseconds();
    return status;
}

VYXStatus VYXDebug::StatTimerStop(uint32_t slot)
{
    BlockUse use;
    const VYXStatus status = checkStatSlot(use.block(), slot);
    if (status != VYX_STATUS_SUCCESS)
        return status;
    // Never started: no sample. Otherwise the time since the start, or since
    // the previous stop, which restarts the stamp.
    const uint64_t stamp = *field<uint64_t>(use.block(), kOffStats + kStatSlotSize * slot + kStatStamp);
    const uint64_t now = VYXTime::GetSystemMicroseconds();
    // The comparison keeps the unsigned subtraction from wrapping when the clock reads the same or
    // earlier; no sample is added then, yet the call succeeds. Started at 1000 and stopped at
    // 1500, the sample is 500; another stop at 1800 adds about 300.
    if (stamp != 0 && now > stamp)
        AddStatSample(use.block(), slot, static_cast<uint32_t>(now - stamp));
    return VYX_STATUS_SUCCESS;
}

// Expects a slot that passed checkStatSlot, and a caller whose BlockUse is still alive.
void VYXDebug::AddStatSample(uint8_t* block, uint32_t slot, uint32_t sample)
{
    uint8_t* stat = block + kOffStats + kStatSlotSize * slot;
    uint32_t* count = field<uint32_t>(stat, kStatCountField);
    const uint32_t before = __atomic_load_n(count, __ATOMIC_SEQ_CST);
    // The history is a ring of 11: the first sample goes to index 0, the eleventh to 10, and the
    // twelfth, with before = 11, to 0 again.
    field<uint32_t>(stat, kStatHistory)[before % kHistoryLength] = sample;
    uint32_t* min = field<uint32_t>(stat, kStatMin);
    uint32_t* max = field<uint32_t>(stat, kStatMax);
    if (sample < *min)
        *min = sample;
    if (sample > *max)
        *max = sample;
    // Raised after the sample is stored, so a reader that sees count n finds the newest sample at
    // (n - 1) % 11.
    __atomic_add_fetch(count, 1, __ATOMIC_SEQ_CST);
    *field<uint64_t>(stat, kStatStamp) = VYXTime::GetSystemMicroseconds();
}

// Returns a copy made under the lock, because Open rebuilds the list in place. Close leaves the
// names alone, so they stay readable after detaching.
std::vector<std::string> VYXDebug::GetUnitNames()
{
    if (!gOpenLock.IsValid())
        return {};
    VYXAutoLock guard(&gOpenLock);
    return gUnitNames;
}

std::string VYXDebug::GetSeverityName(int32_t severity)
{
    if (severity < 0 || severity >= VYX_DebugSeverity_Size)
        return std::string();
    return kSeverityNames[severity];
}
