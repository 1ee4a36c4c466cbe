// The card's dynamic firmware: which personalities the process's bitfiles
// offer for the design that runs, and the switch to one of them by a clear
// and a partial bitstream.
#include "vyxqrx4/src/card/qrx4card.h"

#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/firmware/qrx4bitfile.h"
#include "vyxqrx4/src/firmware/qrx4bitfilemanager.h"
#include "vyxqrx4/src/firmware/qrx4firmwaretext.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

VYX_LOG_FILE("qrx4dynamicdevice");

namespace {

// Mask and shift describe the same bit, 1 << 8 = 0x100, and must change together.
const uint32_t kForceReloadMask = 0x100;
const uint32_t kForceReloadShift = 8;
// Counted from 0, so a status of fewer than four words holds no version.
const size_t kBitstreamVersionWord = 3;

// Each field is one byte wide, in the order the User ID packs them from the top byte down.
struct DesignIdentity {
    uint32_t designID;
    uint32_t designVersion;
    uint32_t bitfileID;
    uint32_t bitfileVersion;
};

// The running design: the firmware's User ID when it has one, else the
// bitstream version's design with the current device's bitfile ID.
DesignIdentity RunningIdentity(CQRX4Card& card, uint32_t bitstreamVersion) {
    // Zero counts as no User ID. For example 0x01020304 gives design 1, design version 2, bitfile
    // ID 3 and bitfile version 4.
    uint32_t userID = 0;
    if (card.GetRunningFirmwareUserID(userID) && userID != 0)
        return DesignIdentity{userID >> 24, (userID >> 16) & 0xFF, (userID >> 8) & 0xFF, userID & 0xFF};
    // The bitstream version supplies just its upper two bytes: 0x03050000 gives design 3, version
    // 5. It names no bitfile version here, so the highest one is asked for.
    return DesignIdentity{bitstreamVersion >> 24, (bitstreamVersion >> 16) & 0xFF,
                          CQRX4Bitfile::GetBitfileIDForDevice(card.GetDeviceID()),
                          CQRX4BitfileManager::kHighestVersion};
}

// Status word 3 of a dynamic device; 0 when the card is closed, not dynamic
// or the status read fails.
uint32_t BitstreamVersion(CQRX4Card& card, bool& outStatusRead) {
    // Lets LoadDynamicDevice tell a failed read from a version that was read and is zero, as both
    // return 0.
    outStatusRead = false;
    std::vector<uint32_t> words;
    if (!card.IsOpen() || !card.BitstreamStatus(words) || words.size() <= kBitstreamVersionWord)
        return 0;
    outStatusRead = true;
    return words[kBitstreamVersionWord];
}

std::string Hex8(uint32_t value) { return "0x" + QRX4FirmwareHex(value, 8); }

}  // namespace

bool CQRX4Card::GetRunningFirmwareUserID(uint32_t& outValue) {
    outValue = 0;
    return IsOpen() && ReadRegister(kRegFirmwareUserID, outValue);
}

// Needs both the query to succeed and its answer to be yes; otherwise the register is not written.
bool CQRX4Card::SetForceReload(bool force) {
    bool can = false;
    if (!CanForceReload(can) || !can)
        return false;
    return WriteRegister(kRegCPLDVersion, force ? 1 : 0, kForceReloadMask, kForceReloadShift);
}

// Reads the status from the card on each call; nothing is remembered between calls.
bool CQRX4Card::IsDynamicDevice() {
    bool statusRead = false;
    return BitstreamVersion(*this, statusRead) != 0;
}

bool CQRX4Card::IsDynamicFirmwareLoaded() {
    if (!IsDynamicDevice())
        return false;
    // The low 16 bits hold the count tested here; a failed read counts as zero, so as not loaded.
    uint32_t counts = 0;
    if (!ReadRegister(kVRegDynFirmwareUpdateCounts, counts))
        counts = 0;
    return (counts & 0xFFFF) != 0;
}

QRX4DeviceID CQRX4Card::GetBaseFirmwareDeviceID() {
    uint32_t value = 0;
    if (!IsDynamicDevice() || !ReadRegister(kVRegBaseFirmwareDeviceID, value))
        return DEVICE_ID_NOTFOUND;
    return QRX4DeviceID(value);
}

// An empty set stands for every refusal, without a log entry: card closed, no device ID, no
// bitstream version, no design ID or no clear bitstream for the running design. Several bitfile
// versions of one personality collapse into one entry of the set.
std::set<QRX4DeviceID> CQRX4Card::GetDynamicDeviceIDs() {
    std::set<QRX4DeviceID> ids;
    if (!IsOpen() || GetDeviceID() == 0)
        return ids;
    bool statusRead = false;
    const uint32_t version = BitstreamVersion(*this, statusRead);
    if (version == 0)
        return ids;
    const DesignIdentity running = RunningIdentity(*this, version);
    if (running.designID == 0)
        return ids;
    CQRX4BitfileManager& manager = CQRX4BitfileManager::ProcessManager();
    QRX4ByteBuffer clear;
    // The buffer's content is not used here; the fetch proves that the running design can be
    // cleared, without which no switch is possible. It also leaves the bitstream in the manager's
    // cache for a later load.
    if (!manager.GetBitStream(clear, running.designID, running.designVersion, running.bitfileID,
                              running.bitfileVersion, CQRX4BitfileManager::kFlagClear) ||
        !clear.IsAllocated())
        return ids;
    // Partials are matched by their records alone and not read, so LoadDynamicDevice can still
    // fail on one that is listed here.
    for (const BitfileRecord& record : manager.GetBitfileInfoList()) {
        if (record.designID != running.designID || record.designVersion != running.designVersion ||
            !(record.flags & CQRX4BitfileManager::kFlagPartial))
            continue;
        // A pair the design table does not know names no device to become.
        const QRX4DeviceID id = CQRX4Bitfile::GetDeviceIDForDesign(running.designID, record.bitfileID);
        if (id != DEVICE_ID_NOTFOUND)
            ids.insert(id);
    }
    return ids;
}

std::vector<QRX4DeviceID> CQRX4Card::GetDynamicDeviceList() {
    const std::set<QRX4DeviceID> ids = GetDynamicDeviceIDs();
    return std::vector<QRX4DeviceID>(ids.begin(), ids.end());
}

// Builds the whole set anew, with its card reads, on each call.
bool CQRX4Card::CanLoadDynamicDevice(QRX4DeviceID id) { return GetDynamicDeviceIDs().count(id) != 0; }

// Everything that can be checked is checked, and both bitstreams are in memory, before the first
// write to the card. A missing partial is therefore found while the running design is still
// untouched.
bool CQRX4Card::LoadDynamicDevice(QRX4DeviceID id) {
    if (!IsOpen()) {
        VYX_LOG(Firmware, Error, "CQRX4Card::LoadDynamicDevice: Device not open");
        return false;
    }
    if (GetDeviceID() == 0) {
        VYX_LOG(Firmware, Error, "CQRX4Card::LoadDynamicDevice: Current device ID is zero");
        return false;
    }
    std::string name;
    // Used for the messages alone, so the call's result does not matter.
    GetDisplayName(name);
    bool statusRead = false;
    const uint32_t version = BitstreamVersion(*this, statusRead);
    if (!statusRead) {
        VYX_LOG(Firmware, Error, "CQRX4Card::LoadDynamicDevice: Unable to read current bitstream status for " + name);
        return false;
    }
    if (version == 0) {
        VYX_LOG(Firmware, Error, "CQRX4Card::LoadDynamicDevice: Bitstream version is zero for " + name);
        return false;
    }
    const DesignIdentity running = RunningIdentity(*this, version);
    if (running.designID == 0) {
        VYX_LOG(Firmware, Error, "CQRX4Card::LoadDynamicDevice: Current design ID is zero for " + name);
        return false;
    }
    CQRX4BitfileManager& manager = CQRX4BitfileManager::ProcessManager();
    QRX4ByteBuffer clear;
    if (!manager.GetBitStream(clear, running.designID, running.designVersion, running.bitfileID,
                              running.bitfileVersion, CQRX4BitfileManager::kFlagClear) ||
        !clear.IsAllocated()) {
        VYX_LOG(Firmware, Error, "CQRX4Card::LoadDynamicDevice: GetBitStream 'clear' failed for " + name);
        return false;
    }
    // An ID outside the running design's table would fall back to bitfile
    // ID 0 and load another device's partial bitstream.
    const uint32_t bitfileID = CQRX4Bitfile::GetBitfileIDForDevice(id);
    // An ID without a table row gets bitfile ID 0; under design 1 that leads back to
    // DEVICE_ID_OVRA5, which differs from id, and the load is refused. DEVICE_ID_NOTFOUND needs
    // its own test because an unknown pair returns that same value and would compare equal.
    if (id == DEVICE_ID_NOTFOUND || CQRX4Bitfile::GetDeviceIDForDesign(running.designID, bitfileID) != id) {
        VYX_LOG(Firmware, Error,
                "CQRX4Card::LoadDynamicDevice: Device ID " + Hex8(uint32_t(id)) +
                    " has no partial design under design ID " + std::to_string(running.designID) + " for " + name);
        return false;
    }
    QRX4ByteBuffer partial;
    // The partial is taken at its highest version, while the clear above had to fit the bitfile
    // that runs.
    if (!manager.GetBitStream(partial, running.designID, running.designVersion, bitfileID,
                              CQRX4BitfileManager::kHighestVersion, CQRX4BitfileManager::kFlagPartial) ||
        !partial.IsAllocated()) {
        VYX_LOG(Firmware, Error, "CQRX4Card::LoadDynamicDevice: GetBitStream 'partial' failed for " + name);
        return false;
    }
    // The clear must go first; when it fails, the partial is not sent.
    if (!BitstreamWrite(clear, true, true)) {
        VYX_LOG(Firmware, Error,
                "CQRX4Card::LoadDynamicDevice: BitstreamWrite failed writing 'clear' bitstream for " + name);
        return false;
    }
    if (!BitstreamWrite(partial, false, true)) {
        VYX_LOG(Firmware, Error,
                "CQRX4Card::LoadDynamicDevice: BitstreamWrite failed writing 'partial' bitstream for " + name);
        return false;
    }
    VYX_LOG(Firmware, Notice,
            "CQRX4Card::LoadDynamicDevice: " + name + " dynamically changed to '" + QRX4DeviceIDToString(id, false) +
                "' (" + Hex8(uint32_t(id)) + ")");
    return true;
}

// The manager is shared by the process, so a file added through one card is on offer to the others
// too. The card need not be open.
bool CQRX4Card::AddDynamicBitfile(const std::string& path) {
    return CQRX4BitfileManager::ProcessManager().AddFile(path);
}

bool CQRX4Card::AddDynamicDirectory(const std::string& folder) {
    return CQRX4BitfileManager::ProcessManager().AddDirectory(folder);
}
