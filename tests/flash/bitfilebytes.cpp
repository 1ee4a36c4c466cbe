/*
 * Builds synthetic bitfiles in memory, well formed by default and malformed on request. BitBytes
 * joins the header from BitHeader and the stream from ProgramOf; both resolve the program the same
 * way, so the length field fits the bytes that follow unless the spec overrides it. The spec is
 * not validated.
 */
#include "tests/flash/bitfilebytes.h"

namespace {

const uint8_t kPreamble[13] = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};

void PutBE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The two-byte length counts the NUL: "abc" with terminate becomes the key, 00 04, the three
// letters and 00.
void PutField(std::vector<uint8_t>& out, char key, const std::string& text, bool terminate) {
    out.push_back(uint8_t(key));
    PutBE(out, uint32_t(text.size() + (terminate ? 1 : 0)), 2);
    out.insert(out.end(), text.begin(), text.end());
    if (terminate)
        out.push_back(0);
}

}  // namespace

std::vector<uint8_t> SyncProgram(uint32_t tag, size_t fillerBytes, size_t leadingBytes) {
    std::vector<uint8_t> p(leadingBytes, 0xFF);
    const uint8_t sync[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};
    p.insert(p.end(), sync, sync + 8);
    PutBE(p, tag, 4);
    // The mask keeps filler below 0x80, so 0xAA and 0x99 cannot occur; it starts 0x01, 0x08, 0x0F.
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
    // Any negative programLength, not just -1, selects the real size.
    PutBE(out, uint32_t(spec.programLength < 0 ? int64_t(program.size()) : spec.programLength), 4);
    return out;
}

std::vector<uint8_t> BitBytes(const BitSpec& spec) {
    std::vector<uint8_t> out = BitHeader(spec);
    const std::vector<uint8_t> program = ProgramOf(spec);
    out.insert(out.end(), program.begin(), program.end());
    return out;
}
