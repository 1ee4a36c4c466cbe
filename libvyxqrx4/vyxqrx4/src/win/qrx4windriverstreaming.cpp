// The transport's streaming, DMA, buffer-lock and mapping requests.

#include "vyxqrx4/src/win/qrx4windriverinterface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatecommand.h"
#include "vyxqrx4/src/driver/records/qrx4channelp2pstruct.h"
#include "vyxqrx4/src/qrx4systemapi.h"
#include "vyxqrx4/src/win/qrx4driverrequests.h"
#include "vyxqrx4/src/win/qrx4transferrequests.h"

namespace {

// Continues the slot numbers of the register and interrupt code, which uses 0 to 16, 22 and 23.
// Plain, segmented and peer transfers are timed apart from each other.
enum : uint32_t {
    kStatDma = 17,
    kStatSegmentedDma = 18,
    kStatP2PDma = 19,
    kStatAutoCirculate = 20,
    kStatAutoCirculateTransfer = 21,
};

// Values for the window field of a mapping request, telling the driver which area to map or unmap.
enum : uint8_t { kWindowFrameBuffers = 0, kWindowRegisters = 1, kWindowFlash = 2 };

const char kACMethod[] = "CQRX4WinDriverInterface::AutoCirculate";
const char kDmaMethod[] = "CQRX4WinDriverInterface::DmaTransfer";

HANDLE AsHandle(void* h) { return static_cast<HANDLE>(h); }

std::string Hex8(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

// Two characters of prefix, 16 digits and the terminator need 19 of the 24 bytes. Address 4096
// gives 0x0000000000001000.
std::string Hex16Upper(uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%016llX", static_cast<unsigned long long>(v));
    return buf;
}

// Requests carry host addresses as 64-bit integers whatever the pointer width. The lock list
// stores the same form, so entries can be compared directly.
uint64_t HostAddress(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }

// For optional blocks: with a null source the target keeps the zeros it was initialised with, and
// the driver gets an empty block.
void CopyIn(uint8_t* to, const void* from, size_t n) {
    if (from)
        std::memcpy(to, from, n);
}

}  // namespace

// One synchronous request, timed in a statistics slot; the error code of a
// failed one is left in error.
#define QRX4_TIMED_REQUEST(slot, number, in, inLength, out, outLength, returned, ok)                            \
    do {                                                                                                        \
        VYXDebug::StatTimerStart(slot);                                                                         \
        ok = DeviceIoControl(AsHandle(fDevice), QRX4ControlCode(number), in, inLength, out, outLength, &returned, \
                             nullptr);                                                                          \
        VYXDebug::StatTimerStop(slot);                                                                          \
    } while (0)

// Picks a request type from the command, fills a zeroed struct from the command block and sends
// it. What c.pvVal1 to c.pvVal4 point at depends on the command, and those buffers must be as
// large as the matching request fields. Answers are copied back after success alone, so a failed
// command leaves the caller's buffers as they were.
bool CQRX4WinDriverInterface::AutoCirculate(QRX4AutoCirculateCommand& c) {
    if (IsRemote())
        return CQRX4DriverInterface::AutoCirculate(c);
    if (c.command > QRX4AutoCirculateCommand::kLastCommand) {
        // Nothing was asked of the driver, so nothing can have been done.
        VYX_LOG(DriverInterface, Error, LogText(kACMethod, "Bad AC command " + std::to_string(c.command)));
        return false;
    }
    // The eight flag bytes in order, bVal1 at index 0 and bVal8 at index 7, ready to be copied
    // into a request in one go.
    const uint8_t flags8[8] = {c.bVal1, c.bVal2, c.bVal3, c.bVal4, c.bVal5, c.bVal6, c.bVal7, c.bVal8};
    DWORD returned = 0;
    BOOL ok = 0;
    // For requests the driver turned down. It reads GetLastError, so it has to be called right
    // after the request, before another Windows call can replace the code.
    auto failed = [&](const char* label) {
        const DWORD error = GetLastError();
        VYX_LOG(DriverInterface, Error, LogText(kACMethod, std::string(label) + QRX4WinErrorText(error)));
        return false;
    };
    // For bad arguments found before a request was sent, where no system error exists to report.
    auto refuse = [&](const std::string& text) {
        VYX_LOG(DriverInterface, Error, LogText(kACMethod, text));
        return false;
    };
    switch (c.command) {
    case QRX4AutoCirculateCommand::kInit:
        // The plain control request has room for three values, so an init that uses lVal4 to lVal6
        // needs the extended one. With lVal4 at 1 and the others 0 the plain form is used; lVal4
        // at 2 selects the extended form. The comparison is signed, so 0xFFFFFFFF counts as -1 and
        // stays with the plain form.
        if (int32_t(c.lVal4) > 1 || c.lVal5 != 0 || c.lVal6 != 0) {
            QRX4AutoCirculateInitExRequest r{};
            r.header = QRX4RequestHeader(fInterfaceGuid, kQRX4RequestACInitEx, 2);
            r.command = c.command;
            r.channelSpec = c.channelSpec;
            // All six values go along here, whereas the control request below stops at lVal3.
            const uint32_t values[6] = {c.lVal1, c.lVal2, c.lVal3, c.lVal4, c.lVal5, c.lVal6};
            std::memcpy(r.values, values, sizeof values);
            std::memcpy(r.flags, flags8, sizeof flags8);
            QRX4_TIMED_REQUEST(kStatAutoCirculate, kQRX4RequestACInitEx, &r, sizeof r, &r, sizeof r, returned, ok);
            return ok ? true : failed("ACInitEx failed: ");
        }
        [[fallthrough]];  // the plain init is a control request
    case QRX4AutoCirculateCommand::kStart:
    case QRX4AutoCirculateCommand::kStop:
    case QRX4AutoCirculateCommand::kPauseResume:
    case QRX4AutoCirculateCommand::kFlush:
    case QRX4AutoCirculateCommand::kPreroll:
    case QRX4AutoCirculateCommand::kAbort:
    case QRX4AutoCirculateCommand::kStartAtTime:
    case QRX4AutoCirculateCommand::kSetActiveFrame: {
        // The whole block goes: values and flag bytes for every control command.
        QRX4AutoCirculateControlRequest r{};
        r.header = QRX4RequestHeader(fInterfaceGuid, kQRX4RequestACControl, 2);
        r.command = c.command;
        r.channelSpec = c.channelSpec;
        r.value1 = c.lVal1;
        r.value2 = c.lVal2;
        r.value3 = c.lVal3;
        std::memcpy(r.flags, flags8, sizeof flags8);
        QRX4_TIMED_REQUEST(kStatAutoCirculate, kQRX4RequestACControl, &r, sizeof r, &r, sizeof r, returned, ok);
        if (ok)
            return true;
        // Commands other than init have no label, so their log line shows the system's error text
        // alone.
        return failed(c.command == QRX4AutoCirculateCommand::kInit ? "ACInit failed: " : "");
    }
    case QRX4AutoCirculateCommand::kGetStatus: {
        // The caller's block receives sizeof r.status bytes, so it must exist before the driver is
        // asked.
        if (!c.pvVal1)
            return refuse("GetAC failed: NULL pvVal1");
        QRX4AutoCirculateStatusRequest r{};
        r.header = QRX4RequestHeader(fInterfaceGuid, kQRX4RequestACStatus, 1);
        r.command = c.command;
        r.channelSpec = c.channelSpec;
        QRX4_TIMED_REQUEST(kStatAutoCirculate, kQRX4RequestACStatus, &r, sizeof r, &r, sizeof r, returned, ok);
        if (!ok)
            return failed("GetAC failed: ");
        std::memcpy(c.pvVal1, r.status, sizeof r.status);
        return true;
    }
    case QRX4AutoCirculateCommand::kGetFrameStamp: {
        if (!c.pvVal1)
            return refuse("GetFrameStamp failed: NULL pvVal1");
        QRX4FrameStampRequest r{};
        r.header = QRX4RequestHeader(fInterfaceGuid, kQRX4RequestFrameStamp, 1);
        r.command = c.command;
        r.channelSpec = c.channelSpec;
        r.frame = c.lVal1;
        // The stamp travels both ways: the caller's content is sent first, and the driver's
        // version replaces it after success.
        std::memcpy(r.frameStamp, c.pvVal1, sizeof r.frameStamp);
        QRX4_TIMED_REQUEST(kStatAutoCirculate, kQRX4RequestFrameStamp, &r, sizeof r, &r, sizeof r, returned, ok);
        if (!ok)
            return failed("GetFrameStamp failed: ");
        std::memcpy(c.pvVal1, r.frameStamp, sizeof r.frameStamp);
        return true;
    }
    case QRX4AutoCirculateCommand::kGetFrameStampEx2:
    case QRX4AutoCirculateCommand::kSetCaptureTask: {
        // Both commands use the same struct. The stamp query sends flag 1 with a frame, a stamp
        // and an optional task; setting the capture task sends flag 2 with the task alone and
        // leaves the frame and stamp zero.
        const bool stamp = c.command == QRX4AutoCirculateCommand::kGetFrameStampEx2;
        if (!c.pvVal1)
            return refuse(stamp ? "GetFrameStampEx2 failed: NULL pvVal1" : "ACSetCaptureTask failed: NULL TaskStruct");
        const uint32_t number = stamp ? kQRX4RequestFrameStampEx2 : kQRX4RequestCaptureTask;
        QRX4FrameStampEx2Request r{};
        r.header = QRX4RequestHeader(fInterfaceGuid, number, stamp ? 1u : 2u);
        r.command = c.command;
        r.channelSpec = c.channelSpec;
        if (stamp) {
            r.frame = c.lVal1;
            std::memcpy(r.frameStamp, c.pvVal1, sizeof r.frameStamp);
            // pvVal2 may be null for the stamp query. The driver then gets a zeroed task, and the
            // task it returns is dropped further down.
            CopyIn(r.task, c.pvVal2, sizeof r.task);
        } else {
            // For this command the task comes from pvVal1, not pvVal2.
            std::memcpy(r.task, c.pvVal1, sizeof r.task);
        }
        QRX4_TIMED_REQUEST(kStatAutoCirculate, number, &r, sizeof r, &r, sizeof r, returned, ok);
        if (!ok)
            return failed(stamp ? "GetFrameStampEx2 failed: " : "ACSetCaptureTask failed: ");
        if (stamp) {
            std::memcpy(c.pvVal1, r.frameStamp, sizeof r.frameStamp);
            if (c.pvVal2)
                std::memcpy(c.pvVal2, r.task, sizeof r.task);
        }
        return true;
    }
    case QRX4AutoCirculateCommand::kTransfer:
    case QRX4AutoCirculateCommand::kTransferEx:
    case QRX4AutoCirculateCommand::kTransferEx2: {
        const char* label = c.command == QRX4AutoCirculateCommand::kTransfer     ? "ACXfer failed: "
                            : c.command == QRX4AutoCirculateCommand::kTransferEx ? "ACXferEx failed: "
                                                                                 : "ACXferEx2 failed: ";
        // The transfer block and the status block are needed by all three variants. The routing
        // table in pvVal3 and the task in pvVal4 are optional, and CopyIn sends zeros for a null
        // one.
        if (!c.pvVal1 || !c.pvVal2) {
            const char* text = c.command == QRX4AutoCirculateCommand::kTransfer
                                   ? "ACXfer failed: pvVal1 or pvVal2 NULL"
                               : c.command == QRX4AutoCirculateCommand::kTransferEx
                                   ? "ACXferEx failed: NULL XferStruct or XferStatusStruct"
                                   : "ACXferEx2 failed: NULL XferStruct or RoutingTable";
            return refuse(text);
        }
        uint64_t audioAddress = 0;
        uint32_t audioSize = 0;
        // The transfer block is handled as plain bytes here, so the two audio fields are copied
        // out from their fixed offsets. This also works when the block is not aligned.
        std::memcpy(&audioAddress, static_cast<const uint8_t*>(c.pvVal1) + kQRX4TransferAudioAddressAt, 8);
        std::memcpy(&audioSize, static_cast<const uint8_t*>(c.pvVal1) + kQRX4TransferAudioSizeAt, 4);
        // The size must be a whole number of 4-byte words: 4096 passes, 4098 leaves 2 and is
        // refused. A size of 0 passes, so a transfer without audio is accepted.
        if (audioSize % 4)
            return refuse(std::string(label) + "audio buffer size " + std::to_string(audioSize) + " not mod 4");
        // The same rule for the address. Null passes, since 0 divides evenly.
        if (audioAddress % 4)
            return refuse(std::string(label) + "audio buffer addr " + Hex16Upper(audioAddress) + " not DWORD-aligned");
        const uint32_t number = c.command == QRX4AutoCirculateCommand::kTransfer     ? kQRX4RequestACTransfer
                                : c.command == QRX4AutoCirculateCommand::kTransferEx ? kQRX4RequestACTransferEx
                                                                                     : kQRX4RequestACTransferEx2;
        // One struct serves three request lengths. The plain transfer ends before routingTable,
        // the Ex form ends before task, and Ex2 sends the whole struct. This depends on the member
        // order, so moving routingTable or task would change what the driver receives.
        const uint32_t inLength =
            number == kQRX4RequestACTransfer     ? uint32_t(offsetof(QRX4AutoCirculateTransferRequest, routingTable))
            : number == kQRX4RequestACTransferEx ? uint32_t(offsetof(QRX4AutoCirculateTransferRequest, task))
                                                 : uint32_t(sizeof(QRX4AutoCirculateTransferRequest));
        QRX4AutoCirculateTransferRequest r{};
        r.header = QRX4RequestHeader(fInterfaceGuid, number, 1);
        r.command = c.command;
        std::memcpy(r.transfer, c.pvVal1, sizeof r.transfer);
        // Copied for the two longer forms alone, because the plain length stops before this field.
        if (number != kQRX4RequestACTransfer)
            CopyIn(r.routingTable, c.pvVal3, sizeof r.routingTable);
        if (number == kQRX4RequestACTransferEx2)
            CopyIn(r.task, c.pvVal4, sizeof r.task);
        // Unlike the other requests, this one has a separate output buffer. It starts as a copy of
        // the caller's status, so bytes the driver does not write go back unchanged.
        uint8_t status[kQRX4TransferStatusBytes];
        std::memcpy(status, c.pvVal2, sizeof status);
        QRX4_TIMED_REQUEST(kStatAutoCirculateTransfer, number, &r, inLength, status, sizeof status, returned, ok);
        if (!ok)
            return failed(label);
        std::memcpy(c.pvVal2, status, sizeof status);
        return true;
    }
    // Reached by a number within the permitted range that has no case above.
    default:
        return refuse("Bad AC command " + std::to_string(c.command));
    }
}

// Shared by the plain and the segmented transfer, which return its result directly. It must run
// straight after the failed request because it reads GetLastError. The logged length is the whole
// byte count for a plain transfer but the size of one segment for a segmented one.
bool CQRX4WinDriverInterface::DmaFailed(const VYXLogSite& site, uint32_t engine, uint32_t frame, uint32_t cardOffset,
                                        uint32_t length, bool isRead) const {
    const DWORD error = GetLastError();
    VYX_LOG_AT(site, VYX_DebugUnit_DriverInterface, VYX_DebugSeverity_Error,
               LogText(kDmaMethod, "failed: " + QRX4WinErrorText(error) + ": eng=" + std::to_string(engine) +
                                       " frm=" + std::to_string(frame) + " off=" + Hex8(cardOffset) +
                                       " len=" + Hex8(length) + " " + (isRead ? "Rd" : "Wr")));
    return false;
}

// Moves one contiguous block between host memory and a card frame. The lock and unlock methods
// below use this overload as well, with special arguments, so a change to its checks affects them
// too.
bool CQRX4WinDriverInterface::DmaTransfer(uint32_t engine, bool isRead, uint32_t frame, const void* hostBuffer,
                                          uint32_t cardOffset, uint32_t byteCount, bool synchronous) {
    if (IsRemote())
        return CQRX4DriverInterface::DmaTransfer(engine, isRead, frame, hostBuffer, cardOffset, byteCount, synchronous);
    if (!IsOpen())
        return false;
    QRX4DmaRequest r{};
    // The flag gives the direction: 1 reads from the card into host memory, 2 writes to the card.
    r.header = QRX4RequestHeader(fInterfaceGuid, kQRX4RequestDma, isRead ? 1u : 2u);
    r.engine = engine;
    r.hostAddress = HostAddress(hostBuffer);
    r.frame = frame;
    r.byteCount = byteCount;
    r.cardOffset = cardOffset;
    r.synchronous = synchronous ? 1 : 0;
    DWORD returned = 0;
    BOOL ok = 0;
    QRX4_TIMED_REQUEST(kStatDma, kQRX4RequestDma, &r, sizeof r, &r, sizeof r, returned, ok);
    if (ok)
        return true;
    return DmaFailed(VYX_LOG_SITE, engine, frame, cardOffset, byteCount, isRead);
}

// Moves segmentCount pieces of bytesPerSegment each, with separate pitches for the host and the
// card side. Otherwise it follows the plain transfer, but has its own request number and timer
// slot.
bool CQRX4WinDriverInterface::DmaTransfer(uint32_t engine, bool isRead, uint32_t frame, const void* hostBuffer,
                                          uint32_t cardOffset, uint32_t bytesPerSegment, uint32_t segmentCount,
                                          uint32_t hostPitch, uint32_t cardPitch, bool synchronous) {
    if (IsRemote())
        return CQRX4DriverInterface::DmaTransfer(engine, isRead, frame, hostBuffer, cardOffset, bytesPerSegment,
                                                 segmentCount, hostPitch, cardPitch, synchronous);
    if (!IsOpen())
        return false;
    QRX4SegmentedDmaRequest r{};
    r.header = QRX4RequestHeader(fInterfaceGuid, kQRX4RequestSegmentedDma, isRead ? 1u : 2u);
    r.engine = engine;
    r.hostAddress = HostAddress(hostBuffer);
    r.frame = frame;
    r.bytesPerSegment = bytesPerSegment;
    r.cardOffset = cardOffset;
    r.segmentCount = segmentCount;
    r.hostPitch = hostPitch;
    r.cardPitch = cardPitch;
    r.synchronous = synchronous ? 1 : 0;
    DWORD returned = 0;
    BOOL ok = 0;
    QRX4_TIMED_REQUEST(kStatSegmentedDma, kQRX4RequestSegmentedDma, &r, sizeof r, &r, sizeof r, returned, ok);
    if (ok)
        return true;
    return DmaFailed(VYX_LOG_SITE, engine, frame, cardOffset, bytesPerSegment, isRead);
}

// The two halves of a card-to-card transfer. The target side is called first and fills p2pData
// with its bus addresses; that structure is then given to the call with targetMode false, which
// sends the addresses to its driver.
bool CQRX4WinDriverInterface::DmaTransfer(uint32_t engine, uint32_t channel, bool targetMode, uint32_t frame,
                                          uint32_t cardOffset, uint32_t byteCount, uint32_t segmentCount,
                                          uint32_t hostPitch, uint32_t cardPitch, CHANNEL_P2P_STRUCT*& p2pData) {
    if (IsRemote())
        return CQRX4DriverInterface::DmaTransfer(engine, channel, targetMode, frame, cardOffset, byteCount,
                                                 segmentCount, hostPitch, cardPitch, p2pData);
    if (!IsOpen())
        return false;
    if (!p2pData) {
        VYX_LOG(DriverInterface, Error, LogText(kDmaMethod, "pP2PData == NULL"));
        return false;
    }
    // The target's structure is an output, so old content is wiped and the size stamped in. After
    // a failed target call the caller is left with a zeroed structure that has just its size set.
    if (targetMode) {
        std::memset(p2pData, 0, sizeof *p2pData);
        // The other side checks this size, which catches a structure that no target call has
        // filled in.
        p2pData->p2pSize = sizeof(CHANNEL_P2P_STRUCT);
    } else if (p2pData->p2pSize != sizeof(CHANNEL_P2P_STRUCT)) {
        VYX_LOG(DriverInterface, Error,
                LogText(kDmaMethod, "p2pSize=" + std::to_string(p2pData->p2pSize) + " != sizeof(CHANNEL_P2P_STRUCT) " +
                                        std::to_string(sizeof(CHANNEL_P2P_STRUCT))));
        return false;
    }
    QRX4P2PDmaRequest r{};
    // Flag 1 marks the target and flag 2 the side that sends.
    r.header = QRX4RequestHeader(fInterfaceGuid, kQRX4RequestP2PDma, targetMode ? 1u : 2u);
    r.engine = engine;
    r.channel = channel;
    r.frame = frame;
    r.cardOffset = cardOffset;
    r.byteCount = byteCount;
    r.segmentCount = segmentCount;
    r.hostPitch = hostPitch;
    r.cardPitch = cardPitch;
    // Zero for the target, whose structure was just cleared. For the sending side these are the
    // addresses the target call returned.
    r.videoBusAddress = p2pData->videoBusAddress;
    r.messageBusAddress = p2pData->messageBusAddress;
    r.videoBusSize = p2pData->videoBusSize;
    r.messageData = p2pData->messageData;
    DWORD returned = 0;
    BOOL ok = 0;
    QRX4_TIMED_REQUEST(kStatP2PDma, kQRX4RequestP2PDma, &r, sizeof r, &r, sizeof r, returned, ok);
    const std::string parameters = "eng=" + std::to_string(engine) + " ch=" + std::to_string(channel) +
                                   " frm=" + std::to_string(frame) + " off=" + Hex8(cardOffset);
    const std::string pitches = " hostPitch=" + std::to_string(hostPitch) + " cardPitch=" + std::to_string(cardPitch);
    if (!ok) {
        const DWORD error = GetLastError();
        VYX_LOG(DriverInterface, Error,
                LogText(kDmaMethod, "Failed: " + QRX4WinErrorText(error) + ": " + parameters +
                                        " siz=" + Hex8(byteCount) + " #segs=" + std::to_string(segmentCount) + pitches +
                                        " target=" + (targetMode ? "Y" : "N")));
        return false;
    }
    // The sending side expects nothing back, so success of the request is enough.
    if (!targetMode)
        return true;
    // The target's answer is the addresses themselves. A shorter reply would leave some of them
    // unset, so it counts as a failure and nothing is copied to the caller.
    if (returned != sizeof r) {
        VYX_LOG(DriverInterface, Error,
                LogText(kDmaMethod, "Target failed: " + QRX4WinErrorText(GetLastError()) + " " + parameters +
                                        " vSiz=" + Hex8(byteCount) + " segs=" + std::to_string(segmentCount) + pitches +
                                        " target=Y p2pBytesRet=" + Hex8(returned) +
                                        " p2pSize=" + Hex8(uint32_t(sizeof r))));
        return false;
    }
    p2pData->videoBusAddress = r.videoBusAddress;
    p2pData->messageBusAddress = r.messageBusAddress;
    p2pData->videoBusSize = r.videoBusSize;
    p2pData->messageData = r.messageData;
    return true;
}

// Locks by sending a plain transfer request on engine 0 with isRead true, the buffer's size and
// synchronous false. The address is listed after the driver has accepted it, so a refused lock
// leaves no entry.
bool CQRX4WinDriverInterface::LockDMABuffer(const void* hostBuffer, uint32_t byteCount) {
    if (!IsOpen())
        return false;
    if (!DmaTransfer(0, true, 0, hostBuffer, 0, byteCount, false))
        return false;
    fLockedBuffers.push_back(HostAddress(hostBuffer));
    return true;
}

// The counterpart of the lock: engine 0, isRead false, no bytes and synchronous true. The request
// is sent even for an address that is not in the list.
bool CQRX4WinDriverInterface::UnlockDMABuffer(const void* hostBuffer) {
    if (!IsOpen())
        return false;
    if (!DmaTransfer(0, false, 0, hostBuffer, 0, 0, true))
        return false;
    // Removes one entry, so a buffer locked twice needs two unlocks before it is gone from the
    // list. After a failed request the entry stays.
    auto it = std::find(fLockedBuffers.begin(), fLockedBuffers.end(), HostAddress(hostBuffer));
    if (it != fLockedBuffers.end())
        fLockedBuffers.erase(it);
    return true;
}

bool CQRX4WinDriverInterface::UnlockAllDMABuffers() {
    if (!IsOpen())
        return false;
    // Iterates over a copy because UnlockDMABuffer erases from fLockedBuffers, which would
    // invalidate the loop's iterators. With A, B, A in the list, three requests go out and each
    // removes one entry.
    const std::vector<uint64_t> locked = fLockedBuffers;
    // Single failures do not stop the loop or change the result. Buffers the driver refused to
    // unlock remain listed.
    for (uint64_t address : locked)
        UnlockDMABuffer(reinterpret_cast<const void*>(static_cast<uintptr_t>(address)));
    return true;
}

// Does not test for an open or remote device; the public map and unmap methods do that before they
// get here. Both outputs are written after success alone.
bool CQRX4WinDriverInterface::MappingRequest(bool map, uint8_t window, uint64_t& inOutAddress, uint32_t& outLength,
                                             const char* method) {
    QRX4MappingRequest r{};
    r.header = QRX4RequestHeader(fInterfaceGuid, kQRX4RequestMapping, map ? 1u : 2u);
    // A map request sends 0 and gets the address back in this field, while an unmap has to name
    // the address it wants released.
    r.address = map ? 0 : inOutAddress;
    r.window = window;
    DWORD returned = 0;
    if (!DeviceIoControl(AsHandle(fDevice), QRX4ControlCode(kQRX4RequestMapping), &r, sizeof r, &r, sizeof r, &returned,
                         nullptr)) {
        const DWORD error = GetLastError();
        VYX_LOG(DriverInterface, Error, LogText(method, "failed: " + QRX4WinErrorText(error)));
        return false;
    }
    inOutAddress = r.address;
    outLength = r.length;
    return true;
}

bool CQRX4WinDriverInterface::MapWindow(uint8_t window, uint64_t& windowAddress, uint32_t* windowLength,
                                        const char* method) {
    // Cleared before the request, so a failed map cannot leave an address from an earlier mapping
    // in place.
    windowAddress = 0;
    if (windowLength)
        *windowLength = 0;
    uint64_t address = 0;
    uint32_t length = 0;
    if (!MappingRequest(true, window, address, length, method))
        return false;
    windowAddress = address;
    // The frame buffer window passes no length pointer, so its length is dropped here.
    if (windowLength)
        *windowLength = length;
    return true;
}

bool CQRX4WinDriverInterface::UnmapWindow(uint8_t window, uint64_t& windowAddress, uint32_t* windowLength,
                                          const char* method) {
    if (!windowAddress)
        return true;
    // A local copy is passed because MappingRequest overwrites its argument with the driver's
    // answer.
    uint64_t address = windowAddress;
    uint32_t length = 0;
    const bool ok = MappingRequest(false, window, address, length, method);
    // Cleared whatever the answer, so the next address query maps again.
    windowAddress = 0;
    if (windowLength)
        *windowLength = 0;
    return ok;
}

bool CQRX4WinDriverInterface::MapFrameBuffers() {
    if (IsRemote() || !IsOpen())
        return false;
    fCh1FrameAddress = 0;
    if (!MapWindow(kWindowFrameBuffers, fFrameBufferAddress, nullptr, "CQRX4WinDriverInterface::MapFrameBuffers"))
        return false;
    // Both channel addresses are the start of the same window, so they are valid exactly as long
    // as fFrameBufferAddress is.
    fCh1FrameAddress = fCh2FrameAddress = fFrameBufferAddress;
    return true;
}

bool CQRX4WinDriverInterface::UnmapFrameBuffers() {
    if (IsRemote() || !IsOpen())
        return false;
    if (!fFrameBufferAddress)
        return true;
    const bool ok =
        UnmapWindow(kWindowFrameBuffers, fFrameBufferAddress, nullptr, "CQRX4WinDriverInterface::UnmapFrameBuffers");
    // Cleared even when the driver refused, in step with UnmapWindow, which has already dropped
    // the base address they were taken from.
    fCh1FrameAddress = fCh2FrameAddress = 0;
    return ok;
}

bool CQRX4WinDriverInterface::MapRegisters() {
    if (IsRemote() || !IsOpen())
        return false;
    // fWindowLength is also used by the flash window, so after both have been mapped it holds the
    // length of the one mapped last.
    return MapWindow(kWindowRegisters, fRegisterWindowAddress, &fWindowLength, "CQRX4WinDriverInterface::MapRegisters");
}

bool CQRX4WinDriverInterface::UnmapRegisters() {
    if (IsRemote() || !IsOpen())
        return false;
    return UnmapWindow(kWindowRegisters, fRegisterWindowAddress, &fWindowLength,
                       "CQRX4WinDriverInterface::UnmapRegisters");
}

bool CQRX4WinDriverInterface::MapMorlo2Flash() {
    if (IsRemote() || !IsOpen())
        return false;
    return MapWindow(kWindowFlash, fFlashWindowAddress, &fWindowLength, "CQRX4WinDriverInterface::MapMorlo2Flash");
}

bool CQRX4WinDriverInterface::UnmapMorlo2Flash() {
    if (IsRemote() || !IsOpen())
        return false;
    // This sets the shared fWindowLength to 0 as well, unless the flash was not mapped, in which
    // case nothing changes.
    return UnmapWindow(kWindowFlash, fFlashWindowAddress, &fWindowLength, "CQRX4WinDriverInterface::UnmapMorlo2Flash");
}

// Uses the same request number as the plain DMA transfer but fills in just the address and the
// byte count; engine, frame and the other fields stay 0. Flag 1 maps and flag 2 unmaps.
bool CQRX4WinDriverInterface::MapMemory(void* memory, uint32_t byteCount, bool map, uint32_t* outResult) {
    if (IsRemote() || !IsOpen())
        return false;
    QRX4DmaRequest r{};
    r.header = QRX4RequestHeader(fInterfaceGuid, kQRX4RequestDma, map ? 1u : 2u);
    r.hostAddress = HostAddress(memory);
    r.byteCount = byteCount;
    DWORD returned = 0;
    if (!DeviceIoControl(AsHandle(fDevice), QRX4ControlCode(kQRX4RequestDma), &r, sizeof r, &r, sizeof r, &returned,
                         nullptr)) {
        const DWORD error = GetLastError();
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4WinDriverInterface::MapMemory",
                        "kernResult=" + Hex8(error) + "(" + QRX4WinErrorText(error) +
                            ") -- numBytes=" + std::to_string(byteCount) + " map=" + (map ? "Y" : "N")));
        return false;
    }
    // The driver's result comes back in the cardOffset field, which this call left at 0 on the way
    // in. After a failure outResult is not touched.
    if (outResult)
        *outResult = r.cardOffset;
    return true;
}
