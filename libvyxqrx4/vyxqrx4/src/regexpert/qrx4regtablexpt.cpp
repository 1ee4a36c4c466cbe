// The crosspoint-select registers with the input crosspoint of each byte
// lane, and the route-ROM registers 3072 to 4095.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <cstdio>

#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4routingutils.h"

namespace {

// One select register and what each of its four byte lanes chooses. lanes[0] is passed to
// AddCrosspointRegister first and lanes[3] last, so the order within a row carries meaning.
struct XptSelectRow {
    uint32_t reg;
    int32_t lanes[4];  // input crosspoints, -1 for a lane without one
};

// In the order of definition; no input crosspoint sits in two lanes.
const XptSelectRow kXptSelectRows[] = {
    {kRegXptSelectGroup1, {33, 17, 129, 128}},
    {kRegXptSelectGroup2, {1, 132, 131, 77}},
    {kRegXptSelectGroup3, {117, 45, 47, 18}},
    {kRegXptSelectGroup4, {88, 87, 86, 85}},
    {kRegXptSelectGroup5, {3, 34, 19, 20}},
    {kRegXptSelectGroup6, {124, 123, 101, 127}},
    {kRegXptSelectGroup7, {125, -1, 78, -1}},
    {kRegXptSelectGroup8, {49, 51, 53, -1}},
    {kRegXptSelectGroup9, {92, 91, 90, 89}},
    {kRegXptSelectGroup10, {46, 48, -1, -1}},
    {kRegXptSelectGroup11, {61, 62, 63, 64}},
    {kRegXptSelectGroup12, {35, 36, 37, 118}},
    {kRegXptSelectGroup13, {5, -1, 7, -1}},
    {kRegXptSelectGroup14, {-1, 50, 54, 52}},
    {kRegXptSelectGroup15, {65, 66, 67, 68}},
    {kRegXptSelectGroup16, {79, 80, 81, -1}},
    {kRegXptSelectGroup17, {21, 22, 23, 24}},
    {kRegXptSelectGroup18, {25, 26, -1, -1}},
    {kRegXptSelectGroup19, {105, 106, 107, 108}},
    {kRegXptSelectGroup20, {-1, 102, 103, 104}},
    {kRegXptSelectGroup21, {9, 11, 13, 15}},
    {kRegXptSelectGroup22, {55, 56, 57, 58}},
    {kRegXptSelectGroup23, {29, 30, 31, 32}},
    {kRegXptSelectGroup24, {38, 39, 40, -1}},
    {kRegXptSelectGroup25, {69, 70, 71, 72}},
    {kRegXptSelectGroup26, {73, 74, 75, 76}},
    {kRegXptSelectGroup27, {82, 83, 84, -1}},
    {kRegXptSelectGroup28, {96, 95, 94, 93}},
    {kRegXptSelectGroup29, {100, 99, 98, 97}},
    {kRegXptSelectGroup30, {59, 60, 27, 28}},  // group 31 has no row
    {kRegXptSelectGroup32, {109, 110, 111, 112}},
    {kRegXptSelectGroup33, {113, 114, 115, 116}},
    {kRegXptSelectGroup34, {2, 4, 6, 8}},
    {kRegXptSelectGroup35, {10, 12, 14, 16}},
    {kRegXptSelectGroup36, {41, 42, -1, -1}},
};

// Below kRegXptROMNumbered each input crosspoint owns four consecutive registers: the quotient of
// the offset picks the crosspoint and the remainder the register within its group. Offset 130
// gives crosspoint 130 / 4 + 1 = 33 and suffix 2. The register must not lie below kRegXptROM, or
// the unsigned subtraction wraps.
std::string ROMRegisterName(uint32_t reg) {
    if (reg >= kRegXptROMNumbered) {
        // Twelve characters of prefix, at most eight hex digits and the terminator need 21 bytes,
        // so a name is not cut short.
        char text[24];
        std::snprintf(text, sizeof text, "kRegXptValue%04X", reg);
        return text;
    }
    const uint32_t offset = reg - kRegXptROM;
    std::string input = QRX4InputCrosspointIDToString(static_cast<QRX4InputCrosspointID>(offset / 4 + 1), false);
    // The prefix goes so that the bare crosspoint name sits between kRegXptValid and the digit.
    VYXReplaceAll(input, "QRX4_Xpt", "");
    return "kRegXptValid" + input + std::to_string(offset % 4);
}

}  // namespace

// Holds mLock across both loops, so code that takes the same lock cannot see the tables half
// filled.
void RegisterExpert::SetupCrosspointRegisters() {
    VYXAutoLock lock(&mLock);
    for (const XptSelectRow& row : kXptSelectRows)
        AddCrosspointRegister(row.reg, static_cast<QRX4InputCrosspointID>(row.lanes[0]),
                              static_cast<QRX4InputCrosspointID>(row.lanes[1]),
                              static_cast<QRX4InputCrosspointID>(row.lanes[2]),
                              static_cast<QRX4InputCrosspointID>(row.lanes[3]));
    // The bound is inclusive, so kRegXptROMLast is registered too. The ROM registers all share one
    // decoder member, passed by address, and are marked read-only.
    for (uint32_t reg = kRegXptROM; reg <= kRegXptROMLast; ++reg) {
        AddRegisterName(reg, ROMRegisterName(reg));
        AddRegisterDecoder(reg, &mDecodeXptValidReg);
        SetRegisterAccess(reg, RegisterReadOnly);
        AddRegisterClass(reg, kRegClass_XptROM);
    }
}
