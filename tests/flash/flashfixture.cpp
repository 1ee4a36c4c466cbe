#include "tests/flash/flashfixture.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "vyxbase/vyxdebug.h"

namespace {

const uint8_t kPreamble[13] = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};

void PutBE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void PutField(std::vector<uint8_t>& out, char key, const std::string& text, bool terminate) {
    out.push_back(uint8_t(key));
    PutBE(out, uint32_t(text.size() + (terminate ? 1 : 0)), 2);
    out.insert(out.end(), text.begin(), text.end());
    if (terminate)
        out.push_back(0);
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

}  // namespace

std::vector<uint8_t> SyncProgram(uint32_t tag, size_t fillerBytes, size_t leadingBytes) {
    std::vector<uint8_t> p(leadingBytes, 0xFF);
    const uint8_t sync[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};
    p.insert(p.end(), sync, sync + 8);
    PutBE(p, tag, 4);
    for (size_t i = 0; i < fillerBytes; ++i)
        p.push_back(uint8_t(i * 7 + 1) & 0x7F);
    return p;
}

std::vector<uint8_t> ProgramOf(const BitSpec& spec) {
    return spec.program.empty() ? SyncProgram(0, 600) : spec.program;
}

std::vector<uint8_t> BitHeader(const BitSpec& spec) {
    std::vector<uint8_t> out(kPreamble, kPreamble + sizeof kPreamble);
    PutField(out, spec.keys[0], spec.design, spec.terminate);
    PutField(out, spec.keys[1], spec.part, spec.terminate);
    PutField(out, spec.keys[2], spec.date, spec.terminate);
    PutField(out, spec.keys[3], spec.time, spec.terminate);
    out.push_back(uint8_t(spec.keys[4]));
    const std::vector<uint8_t> program = ProgramOf(spec);
    PutBE(out, uint32_t(spec.programLength < 0 ? int64_t(program.size()) : spec.programLength), 4);
    return out;
}

std::vector<uint8_t> BitBytes(const BitSpec& spec) {
    std::vector<uint8_t> out = BitHeader(spec);
    const std::vector<uint8_t> program = ProgramOf(spec);
    out.insert(out.end(), program.begin(), program.end());
    return out;
}

std::string Hex8(uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", value);
    return buf;
}

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vyxflash.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (::mkdtemp(name.data()))
        fPath = name.data();
    EXPECT_FALSE(fPath.empty()) << "no temporary folder";
}

TempFolder::~TempFolder() {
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
    __atomic_sub_fetch(reinterpret_cast<int32_t*>(fViewer.block() + debugview::kClientCount), 1, __ATOMIC_SEQ_CST);
}

std::vector<std::string> FirmwareLog::Texts() const {
    std::vector<std::string> out;
    if (!fViewer.ok())
        return out;
    const uint64_t last = fViewer.u64(debugview::kMessageCounter);
    for (uint64_t seq = std::max(fStart + 1, last > 4096 ? last - 4095 : 1); seq <= last; ++seq) {
        const uint32_t index = uint32_t(seq & 0xFFF);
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
