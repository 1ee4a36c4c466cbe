// The crosspoint-select registers with the input crosspoint of each byte
// lane, and the route-ROM registers 3072 to 4095.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <cstdio>

#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/vocab/qrx4routingutils.h"

namespace {

struct XptSelectRow {
    uint32_t reg;
    int32_t lanes[4];  // input crosspoints, -1 for a lane without one
};

// In the order of definition; no input crosspoint sits in two lanes.
const XptSelectRow kXptSelectRows[] = {
    {136, {33, 17, 129, 128}},  // kRegXptSelectGroup1
    {137, {1, 132, 131, 77}},
    {138, {117, 45, 47, 18}},
    {139, {88, 87, 86, 85}},
    {140, {3, 34, 19, 20}},
    {141, {124, 123, 101, 127}},
    {163, {125, -1, 78, -1}},
    {164, {49, 51, 53, -1}},
    {250, {92, 91, 90, 89}},
    {251, {46, 48, -1, -1}},  // kRegXptSelectGroup10
    {191, {61, 62, 63, 64}},
    {193, {35, 36, 37, 118}},
    {263, {5, -1, 7, -1}},
    {264, {-1, 50, 54, 52}},
    {302, {65, 66, 67, 68}},
    {303, {79, 80, 81, -1}},
    {301, {21, 22, 23, 24}},
    {352, {25, 26, -1, -1}},
    {356, {105, 106, 107, 108}},
    {357, {-1, 102, 103, 104}},  // kRegXptSelectGroup20
    {400, {9, 11, 13, 15}},
    {401, {55, 56, 57, 58}},
    {403, {29, 30, 31, 32}},
    {404, {38, 39, 40, -1}},
    {405, {69, 70, 71, 72}},
    {406, {73, 74, 75, 76}},
    {407, {82, 83, 84, -1}},
    {408, {96, 95, 94, 93}},
    {409, {100, 99, 98, 97}},
    {402, {59, 60, 27, 28}},  // kRegXptSelectGroup30; group 31 (439) has no row
    {506, {109, 110, 111, 112}},
    {507, {113, 114, 115, 116}},
    {508, {2, 4, 6, 8}},
    {509, {10, 12, 14, 16}},
    {174, {41, 42, -1, -1}},  // kRegXptSelectGroup36
};

// Registers below this one name an input crosspoint and lane; the rest of
// the ROM is named by number.
const uint32_t kFirstNumberedROMRegister = 3600;

std::string ROMRegisterName(uint32_t reg) {
    if (reg >= kFirstNumberedROMRegister) {
        char text[24];
        std::snprintf(text, sizeof text, "kRegXptValue%04X", reg);
        return text;
    }
    const uint32_t offset = reg - 3072;
    std::string input = QRX4InputCrosspointIDToString(static_cast<QRX4InputCrosspointID>(offset / 4 + 1), false);
    VYXReplaceAll(input, "QRX4_Xpt", "");
    return "kRegXptValid" + input + std::to_string(offset % 4);
}

}  // namespace

void RegisterExpert::SetupCrosspointRegisters() {
    VYXAutoLock lock(&mLock);
    for (const XptSelectRow& row : kXptSelectRows)
        AddCrosspointRegister(row.reg, static_cast<QRX4InputCrosspointID>(row.lanes[0]),
                              static_cast<QRX4InputCrosspointID>(row.lanes[1]),
                              static_cast<QRX4InputCrosspointID>(row.lanes[2]),
                              static_cast<QRX4InputCrosspointID>(row.lanes[3]));
    for (uint32_t reg = 3072; reg <= 4095; ++reg) {
        AddRegisterName(reg, ROMRegisterName(reg));
        AddRegisterDecoder(reg, &mDecodeXptValidReg);
        SetRegisterAccess(reg, RegisterReadOnly);
        AddRegisterClass(reg, kRegClass_XptROM);
    }
}
