/*
 * Gives tests a disposable folder for input files and a view of the messages the firmware unit
 * logs while a FirmwareLog exists. FirmwareLog joins the debug block as a client, switches the
 * unit on and remembers the message counter; Texts reads the ring from there, and Count and
 * HasPrefix search a fresh copy of its result on every call.
 */
#include "tests/flash/flashfixture.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "vyxbase/vyxdebug.h"

namespace {

// A nonzero result would end the nftw walk at that entry.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

}  // namespace

std::string Hex8(uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", value);
    return buf;
}

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vyxflash.XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (::mkdtemp(name.data()))
        fPath = name.data();
    EXPECT_FALSE(fPath.empty()) << "no temporary folder";
}

TempFolder::~TempFolder() {
    // FTW_DEPTH visits contents before their folder, which must be empty to be removed; FTW_PHYS
    // keeps the walk from following symbolic links out of the folder.
    if (!fPath.empty())
        ::nftw(fPath.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
}

std::string TempFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = File(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_TRUE(out.good()) << path;
    return path;
}

std::string TempFolder::WriteText(const std::string& name, const std::string& text) const {
    return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

FirmwareLog::FirmwareLog() {
    if (!fViewer.ok())
        return;
    fViewer.addClient();
    fViewer.setUnit(VYX_DebugUnit_Firmware, 1);
    fStart = fViewer.u64(debugview::kMessageCounter);
}

FirmwareLog::~FirmwareLog() {
    if (!fViewer.ok())
        return;
    fViewer.setUnit(VYX_DebugUnit_Firmware, 0);
    // Atomic because other clients of the shared block may change the count at the same moment.
    __atomic_sub_fetch(reinterpret_cast<int32_t*>(fViewer.block() + debugview::kClientCount), 1, __ATOMIC_SEQ_CST);
}

std::vector<std::string> FirmwareLog::Texts() const {
    std::vector<std::string> out;
    if (!fViewer.ok())
        return out;
    const uint64_t last = fViewer.u64(debugview::kMessageCounter);
    // The ring has 4096 slots, so older messages are gone: with last at 5000 the scan starts no
    // earlier than 905.
    for (uint64_t seq = std::max(fStart + 1, last > 4096 ? last - 4095 : 1); seq <= last; ++seq) {
        const uint32_t index = uint32_t(seq & 0xFFF);
        // A slot holding another sequence number no longer, or not yet, carries this message, so
        // it is skipped.
        if (fViewer.slotU64(index, debugview::kMsgSequence) == seq)
            out.push_back(fViewer.slotText(index, debugview::kMsgText));
    }
    return out;
}

int FirmwareLog::Count(const std::string& text) const {
    int n = 0;
    for (const std::string& t : Texts())
        n += t == text;
    return n;
}

bool FirmwareLog::HasPrefix(const std::string& prefix) const {
    for (const std::string& t : Texts())
        if (t.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}
