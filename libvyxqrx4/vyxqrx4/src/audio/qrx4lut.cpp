/*
 * Moves colour lookup tables between host vectors and the card, selects their banks, and starts
 * loads from frame memory. A download checks its arguments, then LoadBank opens host access,
 * selects the bank, runs the table writer and closes access again. Tables of doubles are rounded
 * to integer entries before they reach the same writers. On version 2 LUTs, kRegLUTV2Control is
 * shared state: enable bits 0-7, host banks 8-15, output banks 16-23, the page in 24-25 and 12-bit
 * mode in 28. The table methods themselves neither open access nor choose a bank, so direct
 * callers must do that first.
 */
#include "vyxqrx4/src/card/qrx4card.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/registers/qrx4registerlog.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

VYX_LOG_FILE("qrx4csclut");

namespace {

// Treated as a five-LUT card in bank selection whatever LUT count it reports.
const QRX4DeviceID kFiveLUTDeviceID = DEVICE_ID_EV4KUFC;

// The 12-bit window's page of each component.
const uint32_t kPageRed = 3, kPageGreen = 2, kPageBlue = 1;

const size_t k10BitEntries = 1024;
const size_t k12BitEntries = 4096;
// Bits 0-29 hold the position; bit 31 of the same register is the load trigger, which this mask
// leaves out.
const uint32_t kLoaderPositionMask = 0x3FFFFFFF;
const int32_t kSeverityError = 3;
const int32_t kSeverityWarning = 4;

typedef std::vector<uint16_t> Words;
typedef std::vector<double> Doubles;

void LUTReport(const VYXLogSite& site, CQRX4Card& card, int32_t severity, const char* method, const std::string& text) {
    VYX_LOG_AT(site, VYX_DebugUnit_LUT, severity, QRX4CardLogPrefix(&card, method) + text);
}

std::string DisplayName(CQRX4Card& card) {
    std::string name;
    card.GetDisplayName(name);
    return name;
}

std::string Hex4(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// Logs the size error when a table is short.
bool HasEntries(CQRX4Card& card, const char* method, size_t red, size_t green, size_t blue, size_t need) {
    if (red >= need && green >= need && blue >= need)
        return true;
    std::ostringstream text;
    text << "Size error (< " << need << "): R=" << red << " G=" << green << " B=" << blue;
    LUTReport(VYX_LOG_SITE, card, kSeverityError, method, text.str());
    return false;
}

// Failed accesses and non-zero words of one table transfer.
struct TransferCount {
    uint32_t failures = 0;
    uint32_t nonZero = 0;
    void Word(bool ok, uint32_t word) {
        if (!ok)
            ++failures;
        if (word)
            ++nonZero;
    }
};

// Every access was tried; the failures and an all-zero table are told here.
bool ReportTransfer(CQRX4Card& card, const char* method, const TransferCount& count, const char* call) {
    // Failures are reported first and end the call, so zeros that stem from failed reads do not
    // also raise the warning below. An all-zero table is only a warning and still counts as
    // success.
    if (count.failures) {
        LUTReport(VYX_LOG_SITE, card, kSeverityError, method,
               DisplayName(card) + " " + std::to_string(count.failures) + " " + call + " calls failed");
        return false;
    }
    if (count.nonZero == 0)
        LUTReport(VYX_LOG_SITE, card, kSeverityWarning, method, DisplayName(card) + " All zero LUT table values!");
    return true;
}

// Half up, toward zero, then into 0..maxEntry; NaN counts as 0.
uint16_t ToEntry(double value, double maxEntry) {
    // With a maximum of 1023, 511.5 becomes 512, -2 becomes -1 and then 0, and 1023.7 becomes 1024
    // and then 1023.
    const double e = std::trunc(value + 0.5);
    // Written as a negated comparison because NaN fails every comparison and so ends up here as
    // well. Both limits apply before the cast, since converting an out-of-range double to an
    // integer is undefined.
    if (!(e >= 0))
        return 0;
    return uint16_t(e > maxEntry ? maxEntry : e);
}

// Reads the first count elements without a check, so callers test the size beforehand; longer
// tables are cut off.
Words ToEntries(const Doubles& table, size_t count, double maxEntry) {
    Words out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = ToEntry(table[i], maxEntry);
    return out;
}

bool WriteFlag(CQRX4Card& card, uint32_t reg, uint32_t bit, uint32_t value) {
    return card.WriteRegister(reg, value, 1u << bit, bit);
}

// Leaves out untouched when the read fails, which the getters built on it pass on to their
// callers.
bool ReadFlag(CQRX4Card& card, uint32_t reg, uint32_t bit, uint32_t& out) {
    uint32_t value = 0;
    if (!card.ReadRegister(reg, value, 1u << bit, bit))
        return false;
    out = value;
    return true;
}

bool IsV2(CQRX4Card& card) { return card.GetFeatureValue(kFeatureLUTVersion) == 2; }

// The output bank bit of LUT 1 to 5 on version 1 LUTs: register, bit.
struct BankBit {
    uint32_t reg, bit;
};
const BankBit kV1OutputBank[5] = {
    {kRegCh1ColorCorrectionControl, 16}, {kRegCh2ColorCorrectionControl, 16}, {kRegCh2ColorCorrectionControl, 30},
    {kRegCh2ColorCorrectionControl, 31}, {kRegCh1ColorCorrectionControl, 21},
};

// Channel 0 has its own register; all higher channels map to the second one.
uint32_t ColorCorrectionReg(uint32_t channel) {
    return channel == 0 ? kRegCh1ColorCorrectionControl : kRegCh2ColorCorrectionControl;
}

// Opens host access, selects the bank, writes, and closes host access
// whatever the write gave.
template <typename Write>
bool LoadBank(CQRX4Card& card, uint32_t lut, uint32_t bank, Write write) {
    // On version 1 LUTs this succeeds without touching a register, so the sequence is the same for
    // both versions.
    if (!card.SetLUTEnable(true, lut))
        return false;
    // Host banks are numbered in pairs per LUT: LUT 3 with bank 1 is number 7. If the selection
    // fails, the tables are not written, but access is still closed below.
    bool ok = card.SetColorCorrectionHostAccessBank(2 * lut + bank);
    if (ok)
        ok = write();
    card.SetLUTEnable(false, lut);
    return ok;
}

// The checks of a download, in their order; false when it must not go on.
// A device without LUTs takes a 10-bit download without access.
bool MayDownload(CQRX4Card& card, const char* method, size_t red, size_t green, size_t blue, uint32_t lut,
                 uint32_t bank, bool twelveBit, bool& outNothingToDo) {
    outNothingToDo = false;
    if (!HasEntries(card, method, red, green, blue, twelveBit ? k12BitEntries : k10BitEntries))
        return false;
    if (card.IsChannelInvalid(lut)) {
        LUTReport(VYX_LOG_SITE, card, kSeverityError, method, "Bad LUT/channel (> 7): " + std::to_string(lut));
        return false;
    }
    if (bank > 1) {
        LUTReport(VYX_LOG_SITE, card, kSeverityError, method, "Bad bank value (> 1): " + std::to_string(bank));
        return false;
    }
    const bool hasLUTs = card.GetFeatureValue(kFeatureLUTCount) != 0;
    // A 12-bit download on a card without LUTs, or outside 12-bit mode, fails instead of being
    // skipped. The nothing-to-do flag therefore stays false for it, and the 12-bit callers need
    // not look at it.
    if (twelveBit)
        return hasLUTs && card.Is12BitLUTMode();
    outNothingToDo = !hasLUTs;
    return true;
}

// Frame size of channel 1 in bytes, quad and quad-quad frames included;
// unreadable parts count as a plain frame of the size code's default.
uint64_t Channel1FrameBytes(CQRX4Card& card) {
    uint32_t code = 16;
    card.GetFrameBufferSizeCode(0, code);
    uint64_t bytes = QRX4FramesizeToByteCount(QRX4Framesize(code));
    bool quad = false, quadQuad = false;
    card.GetQuadFrameEnable(quad, 0);
    if (quad)
        bytes *= 4;
    card.GetQuadQuadFrameEnable(quadQuad, 0);
    // Applied on top of the quad factor, so a frame with both flags set counts 16 times the plain
    // size.
    if (quadQuad)
        bytes *= 4;
    return bytes;
}

// The position field holds 30 bits; a position past it is refused rather
// than wrapped onto another table.
bool WriteLoaderPosition(CQRX4Card& card, uint32_t reg, uint32_t frame, uint32_t offsetIndex) {
    // The position counts 32-bit words, hence the division by 4, and one offset step is 65536
    // words. With 8388608-byte frames, frame 2 and offset 3 give 4194304 + 196608 = 4390912. The
    // 64-bit arithmetic keeps the sum from wrapping before the limit test, and the modulo keeps
    // the offset part by itself below 2^30.
    const uint64_t position = uint64_t(frame) * Channel1FrameBytes(card) / 4 + uint64_t(offsetIndex % 16384) * 65536;
    if (position > kLoaderPositionMask)
        return false;
    return card.WriteRegister(reg, uint32_t(position), kLoaderPositionMask, 0);
}

bool TriggerLoader(CQRX4Card& card, uint32_t reg) {
    // The trigger bit is never cleared after a load, so it may still be 1. Clearing it first makes
    // the next write a real change from 0 to 1. Only that second write decides the result, and
    // nothing here waits for the load to finish.
    WriteFlag(card, reg, 31, 0);
    return WriteFlag(card, reg, 31, 1);
}

}  // namespace

// --- Downloads ---

bool CQRX4Card::DownloadLUTToHW(const Words& red, const Words& green, const Words& blue, uint32_t lut,
                                uint32_t bank) {
    bool nothingToDo = false;
    if (!MayDownload(*this, "CQRX4Card::DownloadLUTToHW", red.size(), green.size(), blue.size(), lut, bank, false,
                     nothingToDo))
        return false;
    // A card without LUTs reports success here once the arguments have passed their checks.
    return nothingToDo || LoadBank(*this, lut, bank, [&] { return WriteLUTTables(red, green, blue); });
}

bool CQRX4Card::DownloadLUTToHW(const Doubles& red, const Doubles& green, const Doubles& blue, uint32_t lut,
                                uint32_t bank) {
    bool nothingToDo = false;
    if (!MayDownload(*this, "CQRX4Card::DownloadLUTToHW", red.size(), green.size(), blue.size(), lut, bank, false,
                     nothingToDo))
        return false;
    // Same path as the integer version, except that LoadLUTTables rounds and clamps the values
    // before handing them to WriteLUTTables.
    return nothingToDo || LoadBank(*this, lut, bank, [&] { return LoadLUTTables(red, green, blue); });
}

bool CQRX4Card::Download12BitLUTToHW(const Words& red, const Words& green, const Words& blue, uint32_t lut,
                                     uint32_t bank) {
    bool nothingToDo = false;
    if (!MayDownload(*this, "CQRX4Card::Download12BitLUTToHW", red.size(), green.size(), blue.size(), lut, bank, true,
                     nothingToDo))
        return false;
    return LoadBank(*this, lut, bank, [&] { return Write12BitLUTTables(red, green, blue); });
}

bool CQRX4Card::Download12BitLUTToHW(const Doubles& red, const Doubles& green, const Doubles& blue, uint32_t lut,
                                     uint32_t bank) {
    bool nothingToDo = false;
    if (!MayDownload(*this, "CQRX4Card::Download12BitLUTToHW", red.size(), green.size(), blue.size(), lut, bank, true,
                     nothingToDo))
        return false;
    return LoadBank(*this, lut, bank, [&] { return Load12BitLUTTables(red, green, blue); });
}

// Loads one table into all three components of a bank. Unlike the three-table downloads, it
// refuses bad arguments without a log entry.
bool CQRX4Card::LoadLUTTableToBank(const Doubles& table, uint32_t lut, uint32_t bank) {
    if (IsChannelInvalid(lut) || table.size() < k10BitEntries || bank > 1)
        return false;
    if (GetFeatureValue(kFeatureLUTCount) == 0)
        return true;
    return LoadBank(*this, lut, bank, [&] { return LoadLUTTable(table); });
}

bool CQRX4Card::LoadLUTTable(const Doubles& table) {
    if (table.size() < k10BitEntries)
        return false;
    // Trimmed to the entries in use, then passed as red, green and blue alike.
    const Doubles t(table.begin(), table.begin() + k10BitEntries);
    return LoadLUTTables(t, t, t);
}

bool CQRX4Card::LoadLUTTables(const Doubles& red, const Doubles& green, const Doubles& blue) {
    if (!HasEntries(*this, "CQRX4Card::LoadLUTTables", red.size(), green.size(), blue.size(), k10BitEntries))
        return false;
    return WriteLUTTables(ToEntries(red, k10BitEntries, 1023), ToEntries(green, k10BitEntries, 1023),
                          ToEntries(blue, k10BitEntries, 1023));
}

bool CQRX4Card::Load12BitLUTTables(const Doubles& red, const Doubles& green, const Doubles& blue) {
    if (!HasEntries(*this, "CQRX4Card::Load12BitLUTTables", red.size(), green.size(), blue.size(), k12BitEntries))
        return false;
    return Write12BitLUTTables(ToEntries(red, k12BitEntries, 4095), ToEntries(green, k12BitEntries, 4095),
                               ToEntries(blue, k12BitEntries, 4095));
}

// --- The table window ---

bool CQRX4Card::WriteLUTTables(const Words& red, const Words& green, const Words& blue) {
    const char* method = "CQRX4Card::WriteLUTTables";
    if (!HasEntries(*this, method, red.size(), green.size(), blue.size(), k10BitEntries))
        return false;
    // Tables and pages run in the same order, red, green, blue, so one index picks matching parts.
    const Words* tables[3] = {&red, &green, &blue};
    const uint32_t pages[3] = {kPageRed, kPageGreen, kPageBlue};
    uint32_t bases[3] = {kRegLUTRed, kRegLUTGreen, kRegLUTBlue};
    for (uint32_t& base : bases)
        if (Is12BitLUTMode())
            base = kRegLUT12Bit;
    TransferCount count;
    for (uint32_t k = 0; k < 512; ++k) {
        // The mode is read from the card for each pair of entries; a failed read counts as 10-bit
        // mode.
        if (!Is12BitLUTMode()) {
            for (int c = 0; c < 3; ++c) {
                const Words& t = *tables[c];
                // The even entry lands in bits 6-15 and the odd one in bits 22-31. Entries 1 and 2
                // give 0x20001 shifted left by 6, which is 0x800040. ReadLUTTables takes the word
                // apart with the same positions.
                const uint32_t word = ((uint32_t(t[2 * k + 1] & 0x3FF) << 16) | (t[2 * k] & 0x3FFu)) << 6;
                count.Word(WriteRegister(bases[c] + k, word), word);
            }
            continue;
        }
        // A 10-bit entry fills four 12-bit entries: its value times 4 in both
        // halves of two registers.
        for (int c = 0; c < 3; ++c) {
            // All three components are reached through the same register window, so the page must
            // be switched before each component's words.
            Set12BitLUTPage(pages[c]);
            const Words& t = *tables[c];
            for (uint32_t i = 0; i < 4; ++i) {
                // Multiplying by 0x40004 puts four times the entry into both halves at once: 1023
                // becomes 0x0FFC0FFC. Entry n fills registers 2n and 2n + 1, so 1024 entries cover
                // the 2048 registers of the window.
                const uint32_t word = uint32_t(t[2 * k + i / 2] & 0x3FF) * 0x40004;
                count.Word(WriteRegister(kRegLUT12Bit + 4 * k + i, word), word);
            }
        }
    }
    return ReportTransfer(*this, method, count, "WriteRegister");
}

bool CQRX4Card::Write12BitLUTTables(const Words& red, const Words& green, const Words& blue) {
    const char* method = "CQRX4Card::Write12BitLUTTables";
    if (!HasEntries(*this, method, red.size(), green.size(), blue.size(), k12BitEntries))
        return false;
    // The words below only fit the 12-bit window, and the page cannot be selected outside this
    // mode.
    if (!Is12BitLUTMode())
        return false;
    const Words* tables[3] = {&red, &green, &blue};
    const uint32_t pages[3] = {kPageRed, kPageGreen, kPageBlue};
    TransferCount count;
    for (int c = 0; c < 3; ++c) {
        // One page switch per component is enough here, because a whole component is written
        // before the next begins.
        Set12BitLUTPage(pages[c]);
        const Words& t = *tables[c];
        for (uint32_t k = 0; k < 2048; ++k) {
            // The even entry goes to bits 0-11 and the odd one to bits 16-27: 0x123 and 0xABC give
            // 0x0ABC0123. Higher bits of an entry are dropped, not clamped.
            const uint32_t word = (uint32_t(t[2 * k + 1] & 0xFFF) << 16) | (t[2 * k] & 0xFFFu);
            count.Word(WriteRegister(kRegLUT12Bit + k, word), word);
        }
    }
    return ReportTransfer(*this, method, count, "WriteRegister");
}

bool CQRX4Card::ReadLUTTables(Words& outRed, Words& outGreen, Words& outBlue) {
    Words* tables[3] = {&outRed, &outGreen, &outBlue};
    const uint32_t bases[3] = {kRegLUTRed, kRegLUTGreen, kRegLUTBlue};
    // Sets each table to its full length whatever size the caller passed, which the indexed stores
    // below rely on.
    for (Words* t : tables)
        t->assign(k10BitEntries, 0);
    TransferCount count;
    for (uint32_t k = 0; k < 512; ++k)
        for (int c = 0; c < 3; ++c) {
            uint32_t word = 0;
            const bool ok = ReadRegister(bases[c] + k, word);
            // A failed read is stored as two zero entries and cannot count as a non-zero word. The
            // remaining registers are still read, so after a false result the tables hold whatever
            // did arrive.
            if (!ok)
                word = 0;
            count.Word(ok, word);
            (*tables[c])[2 * k] = uint16_t((word >> 6) & 0x3FF);
            (*tables[c])[2 * k + 1] = uint16_t(word >> 22);
        }
    return ReportTransfer(*this, "CQRX4Card::ReadLUTTables", count, "ReadRegister");
}

bool CQRX4Card::Read12BitLUTTables(Words& outRed, Words& outGreen, Words& outBlue) {
    if (!Is12BitLUTMode())
        return false;
    Words* tables[3] = {&outRed, &outGreen, &outBlue};
    const uint32_t pages[3] = {kPageRed, kPageGreen, kPageBlue};
    TransferCount count;
    for (int c = 0; c < 3; ++c) {
        Words& t = *tables[c];
        t.assign(k12BitEntries, 0);
        // Must precede the reads, since the same registers show a different component for each
        // page.
        Set12BitLUTPage(pages[c]);
        for (uint32_t k = 0; k < 2048; ++k) {
            uint32_t word = 0;
            const bool ok = ReadRegister(kRegLUT12Bit + k, word);
            if (!ok)
                word = 0;
            count.Word(ok, word);
            t[2 * k] = uint16_t(word & 0xFFF);
            t[2 * k + 1] = uint16_t((word >> 16) & 0xFFF);
        }
    }
    return ReportTransfer(*this, "CQRX4Card::Read12BitLUTTables", count, "ReadRegister");
}

namespace {

// The word tables as doubles, entry for entry.
bool CopyToDoubles(CQRX4Card& card, const char* method, const Words* words[3], Doubles* out[3]) {
    // Equal lengths are required both among the components and against the outputs. The callers
    // size the outputs beforehand; this function does not resize them.
    if (words[0]->size() != words[1]->size() || words[1]->size() != words[2]->size()) {
        std::ostringstream text;
        text << "Unexpected size mismatch: R(" << words[0]->size() << ")!=G(" << words[1]->size() << ")!=B("
             << words[2]->size() << ")";
        LUTReport(VYX_LOG_SITE, card, kSeverityError, method, text.str());
        return false;
    }
    if (words[0]->size() != out[0]->size() || words[1]->size() != out[1]->size() ||
        words[2]->size() != out[2]->size()) {
        std::ostringstream text;
        text << "Unexpected size mismatch: R(" << words[0]->size() << ")!=oR(" << out[0]->size() << ") G("
             << words[1]->size() << ")!=oG(" << out[1]->size() << ") B(" << words[2]->size() << ")!=oB("
             << out[2]->size() << ")";
        LUTReport(VYX_LOG_SITE, card, kSeverityError, method, text.str());
        return false;
    }
    // Values are converted but not scaled, so a full-scale 10-bit entry comes back as 1023.0.
    for (int c = 0; c < 3; ++c)
        for (size_t i = 0; i < words[c]->size(); ++i)
            (*out[c])[i] = double((*words[c])[i]);
    return true;
}

}  // namespace

bool CQRX4Card::GetLUTTables(Doubles& outRed, Doubles& outGreen, Doubles& outBlue) {
    Doubles* out[3] = {&outRed, &outGreen, &outBlue};
    // Gives the outputs their length for CopyToDoubles, and leaves the caller with all-zero tables
    // if the read fails.
    for (Doubles* t : out)
        t->assign(k10BitEntries, 0);
    Words r, g, b;
    if (!ReadLUTTables(r, g, b))
        return false;
    const Words* words[3] = {&r, &g, &b};
    return CopyToDoubles(*this, "CQRX4Card::GetLUTTables", words, out);
}

bool CQRX4Card::Get12BitLUTTables(Doubles& outRed, Doubles& outGreen, Doubles& outBlue) {
    Doubles* out[3] = {&outRed, &outGreen, &outBlue};
    // Done before the mode check inside Read12BitLUTTables, so outside 12-bit mode the call fails
    // with 4096 zeros in each output.
    for (Doubles* t : out)
        t->assign(k12BitEntries, 0);
    Words r, g, b;
    if (!Read12BitLUTTables(r, g, b))
        return false;
    const Words* words[3] = {&r, &g, &b};
    return CopyToDoubles(*this, "CQRX4Card::Get12BitLUTTables", words, out);
}

// --- Host access and banks ---

bool CQRX4Card::SetLUTEnable(bool enable, uint32_t lut) {
    const char* method = "CQRX4Card::SetLUTEnable";
    if (IsChannelInvalid(lut)) {
        LUTReport(VYX_LOG_SITE, *this, kSeverityError, method, "Bad LUT number (> 7): " + std::to_string(lut));
        return false;
    }
    // Version 1 LUTs have no enable bits, so opening and closing access is a successful no-op.
    if (!IsV2(*this))
        return true;
    const std::string lutName = " V2 LUT" + std::to_string(lut + 1);
    uint32_t value = 0;
    // This read only serves the warnings. Neither a failed read nor a warning stops the write
    // below.
    if (ReadRegister(kRegLUTV2Control, value)) {
        if (((value >> lut) & 1) == (enable ? 1u : 0u))
            LUTReport(VYX_LOG_SITE, *this, kSeverityWarning, method,
                   DisplayName(*this) + lutName + " Enable bit already " + (enable ? "set" : "clear"));
        // Host access is meant for one LUT at a time; the others are left alone.
        if (enable && (value & 0xFF))
            LUTReport(VYX_LOG_SITE, *this, kSeverityWarning, method,
                   DisplayName(*this) + " Setting" + lutName + " Enable bit: multiple Enable bits set: " +
                       Hex4(value & 0xFF));
    }
    // Only the bit of this LUT is written, so bank, page and mode settings in the shared register
    // survive.
    if (!WriteFlag(*this, kRegLUTV2Control, lut, enable ? 1 : 0)) {
        LUTReport(VYX_LOG_SITE, *this, kSeverityError, method,
               DisplayName(*this) + " WriteRegister kRegLUTV2Control failed, enable=" + (enable ? "1" : "0"));
        return false;
    }
    // Reads the enable bits back after closing. Another LUT left open, or a bit that did not
    // clear, gives a warning but no failure.
    if (!enable) {
        uint32_t still = 0;
        if (ReadRegister(kRegLUTV2Control, still, 0xFF, 0) && still != 0)
            LUTReport(VYX_LOG_SITE, *this, kSeverityWarning, method,
                   DisplayName(*this) + " Clearing" + lutName + " Enable bit: still has Enable bit(s) set: " +
                       Hex4(still));
    }
    return true;
}

// Takes a number of 2 * LUT + bank. Version 2 accepts 0-15 and version 1 accepts 0-9, where the
// number is spread over two registers in three ranges. Each version 1 range is a chain that stops
// at its first failed write, which can leave the selection half changed.
bool CQRX4Card::SetColorCorrectionHostAccessBank(uint32_t value) {
    if (IsV2(*this))
        return SetLUTV2HostAccessBank(value);
    if (value > 9)
        return false;
    // Only such cards have the fifth LUT's select bit 28 cleared when one of the first four LUTs
    // is chosen.
    const bool fiveLUTs = GetFeatureValue(kFeatureLUTCount) == 5 || GetDeviceID() == kFiveLUTDeviceID;
    const uint32_t cc = kRegCh1ColorCorrectionControl;
    if (value < 4)
        return (!fiveLUTs || WriteFlag(*this, cc, 28, 0)) && WriteFlag(*this, cc, 29, 0) &&
               WriteRegister(kRegGlobalControl, value, 0xC0000000, 30);
    // Bit 29 moves access to the second pair of LUTs, whose number sits in bits 30-31 of this
    // register. Value 6, LUT 3 with bank 0, sets bit 29 and stores 2.
    if (value < 8)
        return (!fiveLUTs || WriteFlag(*this, cc, 28, 0)) && WriteFlag(*this, cc, 29, 1) &&
               WriteRegister(cc, value - 4, 0xC0000000, 30);
    // Values 8 and 9 reach the fifth LUT: the selections for the other four are reset, bit 28
    // switches access over, and bit 20 holds the bank.
    return WriteFlag(*this, cc, 29, 0) && WriteRegister(kRegGlobalControl, 0, 0xC0000000, 30) &&
           WriteFlag(*this, cc, 28, 1) && WriteFlag(*this, cc, 20, value - 8);
}

bool CQRX4Card::GetColorCorrectionHostAccessBank(uint32_t& outValue, uint32_t lut) {
    if (IsChannelInvalid(lut))
        return false;
    if (IsV2(*this))
        return GetLUTV2HostAccessBank(outValue, lut);
    uint32_t field = 0;
    // LUT 0 leaves outValue alone when its read fails, unlike LUTs 1 to 4 below.
    if (lut == 0) {
        if (!ReadRegister(kRegGlobalControl, field, 0xC0000000, 30))
            return false;
        outValue = field;
        return true;
    }
    bool ok = false;
    uint32_t offset = 0;
    if (lut == 1) {
        // LUTs 0 and 1 share this field, which already holds the full number 0-3, so no offset is
        // added.
        ok = ReadRegister(kRegGlobalControl, field, 0xC0000000, 30);
    } else if (lut == 2 || lut == 3) {
        ok = ReadRegister(kRegCh1ColorCorrectionControl, field, 0xC0000000, 30);
        // The register stores the number less 4, so a field of 1 is returned as 5.
        offset = 4;
    } else if (lut == 4) {
        ok = ReadFlag(*this, kRegCh1ColorCorrectionControl, 20, field);
        offset = 8;
    } else {
        return false;
    }
    // Stored even after a failed read, as 0 plus the LUT's offset.
    outValue = (ok ? field : 0) + offset;
    return ok;
}

bool CQRX4Card::SetColorCorrectionOutputBank(uint32_t lut, uint32_t bank) {
    if (IsChannelInvalid(lut))
        return false;
    if (IsV2(*this))
        return SetLUTV2OutputBank(lut, bank);
    // The limit also guards the table index, since a valid channel number may lie beyond its five
    // entries.
    return lut < 5 && WriteFlag(*this, kV1OutputBank[lut].reg, kV1OutputBank[lut].bit, bank);
}

bool CQRX4Card::GetColorCorrectionOutputBank(uint32_t lut, uint32_t& outBank) {
    if (IsChannelInvalid(lut))
        return false;
    if (IsV2(*this))
        return GetLUTV2OutputBank(lut, outBank);
    return lut < 5 && ReadFlag(*this, kV1OutputBank[lut].reg, kV1OutputBank[lut].bit, outBank);
}

bool CQRX4Card::SetLUTV2HostAccessBank(uint32_t value) {
    // The inverse of the 2 * LUT + bank numbering: 7 writes 1 to bit 11, the host bank bit of LUT
    // 3. GetLUTV2HostAccessBank turns that bit back into 7.
    return value <= 15 && WriteFlag(*this, kRegLUTV2Control, 8 + value / 2, value % 2);
}

bool CQRX4Card::GetLUTV2HostAccessBank(uint32_t& outValue, uint32_t lut) {
    uint32_t bank = 0;
    if (IsChannelInvalid(lut) || !ReadFlag(*this, kRegLUTV2Control, 8 + lut, bank))
        return false;
    outValue = 2 * lut + bank;
    return true;
}

bool CQRX4Card::SetLUTV2OutputBank(uint32_t lut, uint32_t bank) {
    return !IsChannelInvalid(lut) && WriteFlag(*this, kRegLUTV2Control, 16 + lut, bank);
}

bool CQRX4Card::GetLUTV2OutputBank(uint32_t lut, uint32_t& outBank) {
    return !IsChannelInvalid(lut) && ReadFlag(*this, kRegLUTV2Control, 16 + lut, outBank);
}

bool CQRX4Card::Is12BitLUTMode() {
    uint32_t mode = 0;
    // An unreadable register counts as not being in 12-bit mode, so the 12-bit methods then refuse
    // to run.
    return ReadFlag(*this, kRegLUTV2Control, 28, mode) && mode == 1;
}

bool CQRX4Card::Set12BitLUTPage(uint32_t page) {
    // Refused outside 12-bit mode. The page is a two-bit field, and the table methods use 1 to 3
    // for blue, green and red.
    return Is12BitLUTMode() && WriteRegister(kRegLUTV2Control, page, 0x3000000, 24);
}

bool CQRX4Card::Get12BitLUTPage(uint32_t& outPage) {
    uint32_t page = 0;
    if (!Is12BitLUTMode() || !ReadRegister(kRegLUTV2Control, page, 0x3000000, 24))
        return false;
    outPage = page;
    return true;
}

// --- Colour correction ---

bool CQRX4Card::SetColorCorrectionMode(uint32_t channel, uint32_t mode) {
    // The mode occupies bits 17-18, next to output bank bit 16 and clear of the saturation in bits
    // 0-9 of the same register.
    return !IsChannelInvalid(channel) && WriteRegister(ColorCorrectionReg(channel), mode, 0x60000, 17);
}

bool CQRX4Card::GetColorCorrectionMode(uint32_t channel, uint32_t& outMode) {
    uint32_t mode = 0;
    if (IsChannelInvalid(channel) || !ReadRegister(ColorCorrectionReg(channel), mode, 0x60000, 17))
        return false;
    outMode = mode;
    return true;
}

bool CQRX4Card::SetColorCorrectionSaturation(uint32_t channel, uint32_t value) {
    return !IsChannelInvalid(channel) && WriteRegister(ColorCorrectionReg(channel), value, 0x3FF, 0);
}

bool CQRX4Card::GetColorCorrectionSaturation(uint32_t channel, uint32_t& outValue) {
    uint32_t value = 0;
    if (IsChannelInvalid(channel) || !ReadRegister(ColorCorrectionReg(channel), value, 0x3FF, 0))
        return false;
    outValue = value;
    return true;
}

// Bit 29 is the one SetColorCorrectionHostAccessBank also writes on version 1 LUTs, so a later
// bank selection there replaces this setting.
bool CQRX4Card::SetLUT5Select(uint32_t value) { return WriteFlag(*this, kRegCh1ColorCorrectionControl, 29, value); }

bool CQRX4Card::GetLUT5Select(uint32_t& outValue) {
    return ReadFlag(*this, kRegCh1ColorCorrectionControl, 29, outValue);
}

// --- Loading from frame memory ---

bool CQRX4Card::SetLUTTableFrameLocation(uint32_t frame, uint32_t offsetIndex) {
    // Stores the position only; LoadLUTFromFrameLocation starts the transfer and must come
    // afterwards.
    return WriteLoaderPosition(*this, kRegLUTLoader, frame, offsetIndex);
}

bool CQRX4Card::LoadLUTFromFrameLocation() { return TriggerLoader(*this, kRegLUTLoader); }

bool CQRX4Card::SetLUTTableFrameLocationForLUT(uint32_t lut, uint32_t frame, uint32_t offsetIndex) {
    // Each LUT has its own loader register, so a position set here does not affect the single
    // loader above or the other LUTs.
    return !IsChannelInvalid(lut) && WriteLoaderPosition(*this, kRegLUTLoaderBase + lut, frame, offsetIndex);
}

bool CQRX4Card::LoadLUTFromFrameLocationForLUT(uint32_t lut) {
    return !IsChannelInvalid(lut) && TriggerLoader(*this, kRegLUTLoaderBase + lut);
}
