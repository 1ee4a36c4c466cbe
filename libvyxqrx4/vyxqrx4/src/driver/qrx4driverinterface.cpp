/*
 * Base of the device connection: opens and closes a card, reads and writes registers, records
 * writes and counts interrupts. Here the register, wait and message calls go to the remote client
 * and fail without one, and the local open and close are stubs that return false. Both Open calls
 * first Close what was open and end in FinishOpen, which needs _boardID and working register
 * reads. The recording state is guarded by fRecordLock, while the interrupt counters are atomics
 * used without it.
 */
#include "vyxqrx4/src/driver/qrx4driverinterface.h"

#include <cstdio>
#include <iomanip>
#include <set>
#include <sstream>

#include "vyxbase/system/vyxlock.h"
#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/driver/records/qrx4getregistersmessage.h"
#include "vyxqrx4/src/plugins/qrx4nubaccess.h"
#include "vyxqrx4/src/plugins/qrx4rpcclientapi.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

// The client SDK this code is, for the driver version check.
const uint32_t kSDKMajor = 17, kSDKMinor = 1, kSDKPoint = 0, kSDKBuild = 297;

// Two consecutive RP188 reads normally agree at once; a card that keeps
// changing them is broken, and the read must not hang the caller.
const int kRP188MaxTries = 100;

// Zero-padded to eight digits, so 0x2A prints as 0x0000002A; the ten characters and the NUL fit
// the buffer.
std::string Hex8(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

std::string VersionText(uint32_t major, uint32_t minor, uint32_t point, uint32_t build) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(point) + "." +
           std::to_string(build);
}

}  // namespace

bool CQRX4DriverInterface::sShareMode = false;

// The plug-in holder and the lock exist from here to the destructor, so the other methods use them
// without a null test.
CQRX4DriverInterface::CQRX4DriverInterface()
    : fDeviceIndex(0), _boardID(DEVICE_ID_NOTFOUND), fOpened(false), fRecording(false),
      fSkipWrites(false), fRemoteClient(nullptr),
      fRemotePlugin(new CountedPluginRef), fInterruptEvents(kInterruptTypeCount, 0),
      fRecordedWrites(), fRecordLock(new VYXLock()), fFrameBufferAddress(0),
      fRegisterWindowAddress(0), fWindowLength(0), fFlashWindowAddress(0),
      fCh1FrameAddress(0), fCh2FrameAddress(0), fFrameBufferCount(0), fFrameBufferSize(0),
      fReserved(0) {
    // Set one by one, because before C++20 a default-constructed std::atomic holds no defined
    // value.
    for (std::atomic<uint32_t>& count : fInterruptCounts)
        count.store(0);
}

CQRX4DriverInterface::~CQRX4DriverInterface() {
    // Has to come first, since it still uses fRemotePlugin, which the next line deletes.
    DeleteRemoteClient();
    delete fRemotePlugin;
    delete fRecordLock;
}

// The client goes through its own virtual destructor, and only then may its
// plug-in be unloaded.
void CQRX4DriverInterface::DeleteRemoteClient() {
    // Deleting null does nothing and the pointer is cleared afterwards, so repeated calls are
    // harmless.
    delete fRemoteClient;
    fRemoteClient = nullptr;
    fRemotePlugin->reset();
}

// The object's address leads each line, which tells several interfaces in one log apart.
std::string CQRX4DriverInterface::LogText(const char* method, const std::string& text) const {
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "0x%016llX::", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    return std::string(prefix) + method + ": " + text;
}

bool CQRX4DriverInterface::Open(uint16_t deviceIndex) {
    if (IsOpen() && deviceIndex == fDeviceIndex)
        return true;
    // Runs before the new index is checked, so a refused index still ends the previous connection.
    Close();
    if (deviceIndex >= kMaxDeviceIndex) {
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4DriverInterface::Open", "Requested device index '" + std::to_string(deviceIndex) +
                                                          "' at/past limit of '" + std::to_string(kMaxDeviceIndex) +
                                                          "'"));
        return false;
    }
    // On success _boardID must already be set, because the next check looks it up among the
    // supported models.
    if (!OpenLocalPhysical(deviceIndex))
        return false;
    const std::set<QRX4DeviceID> supported = QRX4GetSupportedDeviceIDs(0xFFFF);
    if (supported.find(_boardID) == supported.end()) {
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4DriverInterface::Open", "Device ID " + Hex8(uint32_t(_boardID)) + " (at device index " +
                                                          std::to_string(deviceIndex) +
                                                          ") is not in list of supported devices"));
        // The device is open by now, so each failure from here on has to close it before
        // returning.
        Close();
        return false;
    }
    uint32_t raw = 0;
    if (!ReadRegister(kVRegDriverVersion, raw)) {
        VYX_LOG(DriverInterface, Error,
                LogText("CQRX4DriverInterface::Open", "ReadRegister(kVRegDriverVersion) failed"));
        Close();
        return false;
    }
    const uint32_t major = (raw >> 22) & 0x7F, minor = (raw >> 16) & 0x3F, point = (raw >> 10) & 0x3F,
                   build = raw & 0x3FF;
    const std::string driver = VersionText(major, minor, point, build);
    const std::string sdk = VersionText(kSDKMajor, kSDKMinor, kSDKPoint, kSDKBuild);
    // Only the major number is compared: a 17.2 driver passes as a match for 17.1. A different
    // major is logged as a warning and the open still succeeds.
    if (major == kSDKMajor)
        VYX_LOG(DriverInterface, Debug,
                LogText("CQRX4DriverInterface::Open", "Driver v" + driver + " == client SDK v" + sdk));
    else
        VYX_LOG(DriverInterface, Warning,
                LogText("CQRX4DriverInterface::Open",
                        "Driver v" + driver + " != client SDK v" + sdk + ", driverVersionRaw=" + Hex8(raw)));
    FinishOpen();
    return true;
}

// The remote path makes neither the supported-model check nor the driver version check of the
// local one.
bool CQRX4DriverInterface::Open(const std::string& deviceSpecifier) {
    Close();
    if (!OpenRemote(deviceSpecifier))
        return false;
    FinishOpen();
    return true;
}

bool CQRX4DriverInterface::Close() {
    if (!IsOpen()) {
        // A remote open that failed keeps its client; without this the next
        // open would lose it, or send a local open's requests to it.
        DeleteRemoteClient();
        return true;
    }
    // Done while the connection is still up, before the close below takes it away.
    for (uint32_t type = 0; type < kInterruptTypeCount; ++type)
        ConfigureSubscription(false, type, fInterruptEvents[type]);
    const bool result = IsRemote() ? CloseRemote() : CloseLocalPhysical();
    // Cleared even when the close reported failure, and only after IsRemote has chosen the way to
    // close.
    _boardID = DEVICE_ID_NOTFOUND;
    return result;
}

bool CQRX4DriverInterface::OpenLocalPhysical(uint16_t) { return false; }
bool CQRX4DriverInterface::CloseLocalPhysical() { return false; }

bool CQRX4DriverInterface::FinishOpen() {
    uint32_t geometry = 0;
    // An unreadable register must not pass for geometry 0, so the invalid value is put in its
    // place.
    if (!ReadRegister(kRegGlobalControl, geometry, 0x78, 3))
        geometry = QRX4_FG_INVALID;
    uint32_t high = 0, low = 0;
    ReadRegister(kRegCh1Control, high, 0x40, 6);
    ReadRegister(kRegCh1Control, low, 0x1E, 1);
    // The five-bit format is split in the register: bit 6 is its top bit and bits 1-4 are the
    // rest. A control value of 0x4A gives high 1 and low 5, so format 21. A failed read leaves its
    // part 0.
    const uint32_t format = (high << 4) | (low & 0xF);
    // Size and count are a snapshot of channel 1's geometry and format at the time of opening.
    fFrameBufferSize = QRX4DeviceFrameBufferSizeFor(_boardID, QRX4FrameGeometry(geometry), QRX4FrameBufferFormat(format));
    fFrameBufferCount = QRX4DeviceFrameCountFor(_boardID, QRX4FrameGeometry(geometry), QRX4FrameBufferFormat(format));
    fFrameBufferAddress = 0;
    fRegisterWindowAddress = 0;
    fWindowLength = 0;
    fFlashWindowAddress = 0;
    fCh1FrameAddress = 0;
    fCh2FrameAddress = 0;
    return true;
}

// Reads the card each time rather than returning _boardID. When the two differ, the mismatch is
// logged and the value from the card is returned.
QRX4DeviceID CQRX4DriverInterface::GetDeviceID() {
    uint32_t value = 0;
    if (!IsOpen() || !ReadRegister(kRegBoardID, value))
        return DEVICE_ID_NOTFOUND;
    const QRX4DeviceID id = QRX4DeviceID(value);
    if (id != _boardID)
        VYX_LOG(DriverInterface, Warning,
                LogText("CQRX4DriverInterface::GetDeviceID",
                        ":  QRX4DeviceID " + Hex8(value) + " (" + QRX4DeviceIDToString(id, false) +
                            ") read from register " + std::to_string(kRegBoardID) + " doesn't match _boardID " +
                            Hex8(uint32_t(_boardID)) + " (" + QRX4DeviceIDToString(_boardID, false) + ")"));
    return id;
}

// False for a model that is not an IP device; IsDeviceReady therefore tests the kind of model
// first and never gets that answer for one.
bool CQRX4DriverInterface::IsMcuSystemReady() {
    if (!IsIPDevice())
        return false;
    uint32_t ready = 0, count = 0;
    if (!ReadRegister(kRegMcuReady, ready))
        ready = 0;
    if (ready != 1)
        return false;
    if (!ReadRegister(kRegMcuReadyCount, count))
        count = 0;
    // The ready flag alone is not enough: the count must have reached 2, and a failed read counts
    // as 0.
    return count >= 2;
}

// Models that are not IP devices have nothing to validate and pass; an IP device passes only when
// the register reads exactly 4.
bool CQRX4DriverInterface::IsMcuSystemValid() {
    if (!IsIPDevice())
        return true;
    uint32_t valid = 0;
    if (!ReadRegister(kRegMcuValid, valid))
        valid = 0;
    return valid == 4;
}

bool CQRX4DriverInterface::IsDeviceReady(bool checkValid) {
    if (!IsIPDevice())
        return true;
    if (!IsMcuSystemReady())
        return false;
    // The validity register is read only if the caller asked for it and the MCU is already ready.
    return !checkValid || IsMcuSystemValid();
}

bool CQRX4DriverInterface::IsIPDevice() { return QRX4DeviceIsIPDevice(GetDeviceID()); }

// Without a client this returns false and leaves outValue untouched, so callers set a default
// before the call.
bool CQRX4DriverInterface::ReadRegister(uint32_t reg, uint32_t& outValue, uint32_t mask, uint32_t shift) {
    return fRemoteClient && fRemoteClient->ReadRegister(reg, outValue, mask, shift);
}

bool CQRX4DriverInterface::WriteRegister(uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift) {
    return fRemoteClient && fRemoteClient->WriteRegister(reg, value, mask, shift);
}

bool CQRX4DriverInterface::ReadRegisters(QRX4RegisterRecords& inOutRecords) {
    if (!IsOpen())
        return false;
    if (inOutRecords.empty())
        return true;
    QRX4GetRegistersMessage message(inOutRecords);
    // One message fetches the whole list; if it is not accepted, the registers are read one at a
    // time below.
    if (QRX4Message(&message))
        return message.GetRegisterValues(inOutRecords);
    for (QRX4RegisterRecord& r : inOutRecords) {
        if (r.reg == kRegMorloxFlashDOUT)
            continue;  // reading the flash data-out register would pop the flash
        uint32_t value = 0;
        // Stops at the first failure; records before it already hold their new values.
        if (!ReadRegister(r.reg, value))
            return false;
        r.value = value;
    }
    return true;
}

bool CQRX4DriverInterface::ReadRegisterList(uint32_t count, uint32_t* outFailingReg,
                                            const QRX4RegisterRecord* records) {
    if (!outFailingReg)
        return false;
    *outFailingReg = 0xFFFFFFFF;
    if (count == 0 || !records)
        return false;
    // Works on a copy, since the caller's records are const: what comes back is success and, where
    // known, the failing register.
    QRX4RegisterRecords work(records, records + count);
    const bool result = ReadRegisters(work);
    // A list that came back shorter shows how far the read got: its last register is reported, or
    // the first one requested if nothing came back. Otherwise the value stays 0xFFFFFFFF.
    if (work.size() < count)
        *outFailingReg = work.empty() ? records[0].reg : work.back().reg;
    return result;
}

// The record's dbb is also an input: 1 or 2 asks for RP188 even when the register's low byte is
// not 0, where other values choose embedded LTC. The early refusals leave the record as it was.
bool CQRX4DriverInterface::ReadRP188Registers(uint32_t, QRX4RP188Registers* inOutRecord) {
    if (!inOutRecord)
        return false;
    uint32_t boardValue = 0;
    const QRX4DeviceID id = ReadRegister(kRegBoardID, boardValue) ? QRX4DeviceID(boardValue) : DEVICE_ID_NOTFOUND;
    uint32_t source = 0;
    ReadRegister(kVRegRP188SourceSelect, source);

    uint32_t dbbReg = 0, lowReg = 0, highReg = 0, dbb = 0, low = 0, high = 0;
    const bool analog = source == 254;
    if (analog) {
        uint32_t status = 0;
        ReadRegister(kRegStatus, status, 0x20000, 17);
        // The analog input has no DBB register, so a value is made up: 0xFE, the source number
        // 254, in the top byte, and bit 17 copied from the status register.
        dbb = status ? 0xFE020000 : 0xFE000000;
        lowReg = kRegLTCAnalogBits0_31;
        highReg = kRegLTCAnalogBits32_63;
    } else {
        uint32_t inputSelect = 0;
        // The second input is used only when the model has two SDI inputs and the select register
        // reads 1; a failed read falls back to the first.
        const bool second = QRX4DeviceSDIVideoInputCount(id) >= 2 && ReadRegister(kVRegInputSelect, inputSelect) &&
                            inputSelect == 1;
        dbbReg = second ? kRegRP188InOut2DBB : kRegRP188InOut1DBB;
        uint32_t present = 0;
        // Bit 16 must be set, or there is no time code to read on this input.
        if (!ReadRegister(dbbReg, present, 0x10000, 16) || present != 1)
            return false;
        uint32_t lowByte = 0;
        ReadRegister(dbbReg, lowByte, 0xFF, 0);
        const bool rp188 = lowByte == 0 ? true : (inOutRecord->dbb == 1 || inOutRecord->dbb == 2);
        // With a low byte of 0 only RP188 can be read, and only for a caller that passed 0.
        if (lowByte == 0 && inOutRecord->dbb != 0)
            return false;
        if (rp188) {
            // The low and high words are the two registers that follow the DBB one.
            lowReg = dbbReg + 1;
            highReg = dbbReg + 2;
        } else {
            uint32_t ltc = 0;
            // Embedded LTC has a presence flag of its own, bit 18.
            if (!ReadRegister(dbbReg, ltc, 0x40000, 18) || ltc != 1)
                return false;
            lowReg = second ? kRegLTC2EmbeddedBits0_31 : kRegLTCEmbeddedBits0_31;
            highReg = second ? kRegLTC2EmbeddedBits32_63 : kRegLTCEmbeddedBits32_63;
        }
        ReadRegister(dbbReg, dbb);
    }
    ReadRegister(lowReg, low);
    ReadRegister(highReg, high);
    // The words are separate reads and the card may change them in between, so a set counts only
    // when a second read repeats it. Otherwise two time codes could be mixed.
    for (int tries = 0; tries < kRP188MaxTries; ++tries) {
        inOutRecord->dbb = dbb;
        inOutRecord->low = low;
        inOutRecord->high = high;
        // Zeroed first: a failed read must not repeat the old value and agree by accident.
        uint32_t dbb2 = analog ? dbb : 0, low2 = 0, high2 = 0;
        const bool ok = (analog || ReadRegister(dbbReg, dbb2)) && ReadRegister(lowReg, low2) &&
                        ReadRegister(highReg, high2);
        if (ok && dbb2 == dbb && low2 == low && high2 == high)
            return true;
        // The newer read becomes the one to confirm. If low reads 5, 6, 6 and the rest holds
        // still, the first try fails and the second succeeds with 6.
        dbb = dbb2;
        low = low2;
        high = high2;
    }
    return false;
}

// Refused while recording, which protects the list being built. After a pause it is accepted and
// discards what was recorded; Resume is the call that keeps it.
bool CQRX4DriverInterface::StartRecordRegisterWrites(bool skipActualWrites) {
    VYXAutoLock lock(fRecordLock);
    if (fRecording)
        return false;
    fRecordedWrites.clear();
    fRecording = true;
    fSkipWrites = skipActualWrites;
    return true;
}

bool CQRX4DriverInterface::PauseRecordRegisterWrites() {
    VYXAutoLock lock(fRecordLock);
    if (!fRecording)
        return false;
    // The list and fSkipWrites stay as they are, so Resume carries on in the same mode.
    fRecording = false;
    return true;
}

bool CQRX4DriverInterface::ResumeRecordRegisterWrites() {
    VYXAutoLock lock(fRecordLock);
    if (fRecording)
        return false;
    fRecording = true;
    return true;
}

// Succeeds even when nothing was being recorded. The recorded writes are kept and can be fetched
// until the next Start.
bool CQRX4DriverInterface::StopRecordRegisterWrites() {
    VYXAutoLock lock(fRecordLock);
    fRecording = false;
    fSkipWrites = false;
    return true;
}

bool CQRX4DriverInterface::IsRecordingRegisterWrites() const {
    VYXAutoLock lock(fRecordLock);
    return fRecording;
}

uint32_t CQRX4DriverInterface::GetNumRecordedRegisterWrites() const {
    VYXAutoLock lock(fRecordLock);
    return uint32_t(fRecordedWrites.size());
}

bool CQRX4DriverInterface::GetRecordedRegisterWrites(QRX4RegisterRecords& outWrites) const {
    VYXAutoLock lock(fRecordLock);
    // Copied under the lock, so the caller's list cannot change with later writes.
    outWrites = fRecordedWrites;
    return true;
}

bool CQRX4DriverInterface::ConfigureSubscription(bool subscribe, uint32_t interruptType, uint64_t& inOutHandle) {
    if (interruptType >= kInterruptTypeCount)
        return false;
    // The caller receives the stored event handle in both directions; only subscribing resets the
    // counter.
    inOutHandle = fInterruptEvents[interruptType];
    if (subscribe) {
        fInterruptCounts[interruptType] = 0;
        const char* name = QRX4InterruptEnumToString(interruptType);
        VYX_LOG(DriverInterface, Debug,
                LogText("CQRX4DriverInterface::ConfigureSubscription",
                        std::string("Subscribing '") + (name ? name : "") + "' (" + std::to_string(interruptType) +
                            "), event counter reset"));
    }
    return true;
}

bool CQRX4DriverInterface::ConfigureInterrupt(bool, uint32_t) { return false; }

bool CQRX4DriverInterface::QueryInterruptCount(uint32_t interruptType, uint32_t* outCount) {
    if (!outCount)
        return false;
    return GetInterruptCount(interruptType, *outCount);
}

// Clears the output before failing, so the caller never sees a stale number. The counters kept in
// this object are read through GetInterruptEventCount instead.
bool CQRX4DriverInterface::GetInterruptCount(uint32_t, uint32_t& outCount) {
    outCount = 0;
    return false;
}

bool CQRX4DriverInterface::WaitForInterrupt(uint32_t interruptType, uint32_t timeoutMs) {
    return fRemoteClient && fRemoteClient->WaitForInterrupt(interruptType, timeoutMs);
}

// An out-of-range type gives 0, the same value the handles start with.
uint64_t CQRX4DriverInterface::GetInterruptEvent(uint32_t interruptType) const {
    return interruptType < kInterruptTypeCount ? fInterruptEvents[interruptType] : 0;
}

bool CQRX4DriverInterface::GetInterruptEventCount(uint32_t interruptType, uint32_t& outCount) const {
    outCount = 0;
    if (interruptType >= kInterruptTypeCount)
        return false;
    outCount = fInterruptCounts[interruptType];
    return true;
}

bool CQRX4DriverInterface::SetInterruptEventCount(uint32_t interruptType, uint32_t count) {
    if (interruptType >= kInterruptTypeCount)
        return false;
    fInterruptCounts[interruptType] = count;
    return true;
}

// The increment is atomic, so no bump is lost when threads count the same type; an unknown type is
// ignored.
void CQRX4DriverInterface::BumpInterruptEventCount(uint32_t interruptType) {
    if (interruptType < kInterruptTypeCount)
        ++fInterruptCounts[interruptType];
}

// False without a client, which is what sends ReadRegisters to its one-by-one loop.
bool CQRX4DriverInterface::QRX4Message(void* message) {
    return fRemoteClient && fRemoteClient->QRX4Message(message);
}

bool CQRX4DriverInterface::HevcSendMessage(void*) { return false; }
