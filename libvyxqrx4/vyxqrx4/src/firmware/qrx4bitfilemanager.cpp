/*
 * Keeps a list of accepted bitfiles and hands out their program bytes by identity. AddFile reads a
 * file's header, checks its IDs, flags and device, and stores a record without the program data.
 * GetBitStream picks a record and has ReadBitstream load its program on first use, after which
 * later requests are served from memory. fBitfiles and fBitstreams are parallel: one index means
 * the same bitfile in both, so records are only appended, and Clear empties the two together.
 */
#include "vyxqrx4/src/firmware/qrx4bitfilemanager.h"

#include "vyxbase/system/vyxfileio.h"
#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/firmware/qrx4bitfile.h"
#include "vyxqrx4/src/firmware/qrx4firmwaretext.h"

namespace {

// The IDs are single bytes cut from the UserID, so this limit refuses just 255, the value each
// gets when the UserID is all ones.
const uint32_t kMaxIdentityValue = 254;

std::string Hex8(uint32_t value) { return "0x" + QRX4FirmwareHex(value, 8); }

// Gives one flag at most, the first match in this order: a file marked both CLEAR and PARTIAL
// counts as clear only. 0 makes AddFile refuse the file.
uint32_t FlagsOf(const CQRX4Bitfile& bitfile) {
    if (bitfile.IsTandem())
        return CQRX4BitfileManager::kFlagTandem;
    if (bitfile.IsClear())
        return CQRX4BitfileManager::kFlagClear;
    if (bitfile.IsPartial())
        return CQRX4BitfileManager::kFlagPartial;
    return 0;
}

// Built before main and gone at exit.
CQRX4BitfileManager gProcessManager;

}  // namespace

CQRX4BitfileManager::CQRX4BitfileManager() {}

CQRX4BitfileManager::~CQRX4BitfileManager() { Clear(); }

// Other files' static initialisers have no guaranteed order against this object, so use it from
// main onwards.
CQRX4BitfileManager& CQRX4BitfileManager::ProcessManager() { return gProcessManager; }

bool CQRX4BitfileManager::AddFile(const std::string& path) {
    if (!VYXFileIO::FileExists(path)) {
        VYX_LOG(Firmware, Error, "CQRX4BitfileManager::AddFile: Bitfile path '" + path + "' not found");
        return false;
    }
    CQRX4Bitfile bitfile;
    if (!bitfile.Open(path)) {
        VYX_LOG(Firmware, Error, "CQRX4BitfileManager::AddFile: Bitfile '" + path + "' failed to open");
        return false;
    }
    // Everything is copied before Close, which clears the header fields these getters read.
    BitfileRecord record;
    record.path = path;
    record.designName = bitfile.GetDesignName();
    record.designID = bitfile.GetDesignID();
    record.designVersion = bitfile.GetDesignVersion();
    record.bitfileID = bitfile.GetBitfileID();
    record.bitfileVersion = bitfile.GetBitfileVersion();
    record.flags = FlagsOf(bitfile);
    record.deviceID = bitfile.GetDeviceID();
    bitfile.Close();

    std::string refusal;
    const std::string tail = " for bitfile '" + path + "'";
    // The first failing test gives the reason. A design ID of 0, as left by a missing UserID, is
    // refused, while 0 is accepted for the versions and the bitfile ID.
    if (record.designID == 0 || record.designID > kMaxIdentityValue)
        refusal = "Invalid design ID " + Hex8(record.designID) + tail;
    else if (record.designVersion > kMaxIdentityValue)
        refusal = "Invalid design version " + Hex8(record.designVersion) + tail;
    else if (record.bitfileID > kMaxIdentityValue)
        refusal = "Invalid bitfile ID " + Hex8(record.bitfileID) + tail;
    else if (record.bitfileVersion > kMaxIdentityValue)
        refusal = "Invalid bitfile version " + Hex8(record.bitfileVersion) + tail;
    else if (record.flags == 0)
        refusal = "No flags set" + tail;
    else if (record.deviceID == 0)
        refusal = "Device ID is zero" + tail;
    if (!refusal.empty()) {
        VYX_LOG(Firmware, Error, "CQRX4BitfileManager::AddFile: " + refusal);
        return false;
    }
    // Earlier records are not compared, so adding the same path twice stores two.
    fBitfiles.push_back(record);
    VYX_LOG(Firmware, Notice,
            "CQRX4BitfileManager::AddFile: Bitfile '" + path + "' successfully added to bitfile manager");
    return true;
}

bool CQRX4BitfileManager::AddDirectory(const std::string& folder) {
    // Here 0 means found, and likewise success for ReadDirectory below, while FileExists is used
    // as a plain yes or no.
    if (VYXFileIO::DirectoryExists(folder) != 0) {
        VYX_LOG(Firmware, Error, "CQRX4BitfileManager::AddDirectory: Bitfile directory '" + folder + "' not found");
        return false;
    }
    // The listing leaves the working directory alone: other threads run.
    std::vector<std::string> paths;
    if (VYXFileIO::ReadDirectory(folder, "*.bit", paths) != 0) {
        VYX_LOG(Firmware, Error, "CQRX4BitfileManager::AddDirectory: ReadDirectory '" + folder + "' failed");
        return false;
    }
    // AddFile's result is ignored, so one refused file does not stop the rest. The count comes
    // from the list's growth, and the call returns true even if nothing was added.
    const size_t before = GetNumBitfiles();
    for (const std::string& path : paths)
        AddFile(path);
    VYX_LOG(Firmware, Notice,
            "CQRX4BitfileManager::AddDirectory: " + std::to_string(GetNumBitfiles() - before) +
                " bitfile(s) added from directory '" + folder + "'");
    return true;
}

void CQRX4BitfileManager::Clear() {
    if (!fBitfiles.empty() || !fBitstreams.empty())
        VYX_LOG(Firmware, Notice,
                "CQRX4BitfileManager::Clear: " + std::to_string(fBitfiles.size()) + " bitfile(s), " +
                    std::to_string(fBitstreams.size()) + " cached bitstream(s) cleared");
    // Swapping with an empty temporary gives the memory back, where clear() could keep the
    // capacity. Both lists must go together, or cached bytes would be served for whichever record
    // next takes their index.
    std::vector<BitfileRecord>().swap(fBitfiles);
    std::vector<QRX4ByteBuffer>().swap(fBitstreams);
}

size_t CQRX4BitfileManager::GetNumBitfiles() const { return fBitfiles.size(); }

const std::vector<BitfileRecord>& CQRX4BitfileManager::GetBitfileInfoList() const { return fBitfiles; }

// A record qualifies when design ID, design version and bitfile ID match and it shares at least
// one bit with flagMask, so a mask of 0 finds nothing.
bool CQRX4BitfileManager::GetBitStream(QRX4ByteBuffer& buffer, uint32_t designID, uint32_t designVersion,
                                       uint32_t bitfileID, uint32_t bitfileVersion, uint32_t flagMask) {
    const size_t count = GetNumBitfiles();
    bool exact = false, remembered = false;
    size_t exactIndex = 0, bestIndex = 0;
    for (size_t i = 0; i < count && i < fBitfiles.size(); ++i) {
        const BitfileRecord& r = fBitfiles[i];
        if (r.designID != designID || r.designVersion != designVersion || r.bitfileID != bitfileID ||
            !(r.flags & flagMask))
            continue;
        if (r.bitfileVersion == bitfileVersion) {
            exact = true;
            exactIndex = i;
            break;
        }
        // The strict comparison keeps the earliest record among equal versions. With versions 3, 7
        // and 5, the index of 7 is remembered.
        if (!remembered || r.bitfileVersion > fBitfiles[bestIndex].bitfileVersion) {
            remembered = true;
            bestIndex = i;
        }
    }
    bool found = false;
    size_t chosen = 0;
    // The remembered record is used only for a kHighestVersion request. Asking for version 4 when
    // 3 and 5 exist fails instead of taking a neighbour.
    if (bitfileVersion == kHighestVersion && remembered) {
        found = true;
        chosen = bestIndex;
    } else if (exact) {
        found = true;
        chosen = exactIndex;
    }
    if (found && ReadBitstream(chosen)) {
        buffer = fBitstreams[chosen];
        // The copy allocates: a failed allocation leaves the buffer short.
        if (buffer.GetByteCount() == fBitstreams[chosen].GetByteCount())
            return true;
    }
    // Reached both when no record matches and when the chosen one could not be read or copied; in
    // the last case the caller's buffer has already been assigned to.
    VYX_LOG(Firmware, Error,
            "CQRX4BitfileManager::GetBitStream: No bitstream found for designID=" + Hex8(designID) + " designVers=" +
                Hex8(designVersion) + " bitfileID=" + Hex8(bitfileID) + " bitfileVers=" + Hex8(bitfileVersion));
    return false;
}

// Makes sure the cache slot for this record is filled. The file is opened again on the first
// request, so it must still exist at its recorded path; afterwards the cached bytes are used until
// Clear.
bool CQRX4BitfileManager::ReadBitstream(size_t index) {
    if (index < fBitstreams.size() && fBitstreams[index].IsAllocated())
        return true;
    if (index >= fBitfiles.size())
        return false;
    const std::string& path = fBitfiles[index].path;
    CQRX4Bitfile bitfile;
    if (!bitfile.Open(path)) {
        VYX_LOG(Firmware, Error, "CQRX4BitfileManager::ReadBitstream: Bitfile '" + path + "' failed to open");
        return false;
    }
    // Starts empty, so GetProgramByteStream allocates exactly the program length and the cached
    // buffer's size equals count.
    QRX4ByteBuffer bytes;
    const uint32_t count = bitfile.GetProgramByteStream(bytes);
    if (count == 0) {
        VYX_LOG(Firmware, Error,
                "CQRX4BitfileManager::ReadBitstream: GetProgramByteStream failed for bitfile '" + path + "'");
        return false;
    }
    // Grows only as far as needed: a first request for index 2 makes three slots, with 0 and 1
    // left unallocated until they are asked for. The IsAllocated test at the top tells such gaps
    // from cached data.
    if (fBitstreams.size() <= index)
        fBitstreams.resize(index + 1);
    fBitstreams[index] = bytes;
    if (!fBitstreams[index].IsAllocated())
        return false;  // the copy's allocation failed; the next request tries again
    VYX_LOG(Firmware, Debug,
            "CQRX4BitfileManager::ReadBitstream: Cached " + std::to_string(count) + "-byte bitstream for '" + path +
                "' at index " + std::to_string(index));
    return true;
}
