/*
 * Turns fuzz bytes into register, value and device triples and pushes each through the register
 * expert and the VPID class. The lookup tables are built once and then only read, so a record's
 * outcome does not depend on those before it. Each record gets a printable description first,
 * which a failing check reports.
 */
#include "tests/regexpert/decoderfuzzinput.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/base/fuzzcheck.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"
#include "vyxqrx4/src/routing/qrx4vpid.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {

struct Tables {
    RegisterExpert expert;
    std::vector<uint32_t> registers;  // every named register, ascending
    std::vector<QRX4DeviceID> devices;

    Tables() {
        for (const auto& entry : expert.GetStrToRegsMMap())
            registers.push_back(entry.second);
        // The map is ordered by name and may list a register under several names. Sorting must
        // come first because unique drops only adjacent duplicates.
        std::sort(registers.begin(), registers.end());
        registers.erase(std::unique(registers.begin(), registers.end()), registers.end());
        for (QRX4DeviceID id : QRX4GetSupportedDeviceIDs(0xFFFF))
            devices.push_back(id);
    }
};

// The static is built on the first call, which spares each fuzz input the cost of filling the
// tables.
const Tables& Shared() {
    static const Tables tables;
    return tables;
}

std::string Shown(uint32_t reg, uint32_t value, uint32_t device) {
    std::ostringstream text;
    text << "register " << reg << " value 0x" << std::hex << value << " device 0x" << device;
    return text.str();
}

void FeedVPID(uint32_t word, const std::string& shown) {
    CQRX4VPID vpid(word);
    std::ostringstream text;
    // The printed text is thrown away; these calls run only to exercise the formatting on
    // arbitrary words.
    vpid.Print(text);
    vpid.PrintPretty(text);
    (void)vpid.AsString(true);
    const QRX4VideoFormat format = vpid.GetVideoFormat();
    // Two kinds of word are written in a form the reader does not take: the
    // 2K level-B formats at their field rate (29.97 for 2Kp59.94b), and RGB
    // level-B 1080 under standard 149.
    if (format == QRX4_FORMAT_UNKNOWN || (format >= 117 && format <= 121) || vpid.IsRGBSampling())
        return;
    CQRX4VPID again;
    // Multi-link and channel are taken from the original word and level B from the format. A
    // refusal or a zero word means there is nothing to compare, not a failure.
    if (!again.SetVPIDForFormat(format, false, false, QRX4VideoFormatIsLevelB(format),
                                vpid.IsStandardMultiLink2160(),
                                vpid.GetChannel()) ||
        again.GetVPID() == 0)
        return;  // no identifier for that format
    std::ostringstream words;
    words << shown << ": format " << format << ", built again 0x" << std::hex << again.GetVPID() << std::dec
          << " names " << again.GetVideoFormat();
    FuzzCheck(again.GetVideoFormat() == format, "VPID fuzz", "a word built for the format it names names another",
              words.str());
}

}  // namespace

void decoderFeedFuzzInput(const uint8_t* data, size_t size) {
    const Tables& tables = Shared();
    // A tail shorter than eight bytes is ignored.
    for (size_t at = 0; at + 8 <= size; at += 8) {
        const uint8_t* r = data + at;
        // Bytes 0x80 0x17 give 0x8017, which is raw register 0x17, or 23. Without the top bit the
        // number is reduced modulo the table size, so the table must not be empty.
        const uint16_t regPick = uint16_t((r[0] << 8) | r[1]);
        uint32_t value = 0;
        std::memcpy(&value, r + 2, 4);
        // The top bit of each pick asks for a raw number instead.
        const uint32_t reg = (regPick & 0x8000) ? regPick & 0x7FFF : tables.registers[regPick % tables.registers.size()];
        // A raw ID needs four bytes but the record has two left, so the top half of value supplies
        // the rest: 0x90, 0x12 and value 0x34560000 give 0x90123456.
        const uint32_t device = (r[6] & 0x80) ? (uint32_t(r[6]) << 24) | (uint32_t(r[7]) << 16) | value >> 16
                                              : uint32_t(tables.devices[r[6] % tables.devices.size()]);
        const std::string shown = Shown(reg, value, device);
        const std::string text = tables.expert.LookupDisplayValue(reg, value, QRX4DeviceID(device));
        FuzzCheck(text == tables.expert.LookupDisplayValue(reg, value, QRX4DeviceID(device)), "decoder fuzz",
                  "the same value decodes differently", shown);
        FuzzCheck(!tables.expert.LookupDisplayName(reg).empty(), "decoder fuzz", "a register without a name", shown);
        FeedVPID(value, shown);
    }
}
