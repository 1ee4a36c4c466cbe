#include "vyxqrx4/src/registers/qrx4registertables.h"

#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

const uint32_t kQRX4GlobalControlRegs[8] = {0, 377, 378, 379, 380, 381, 382, 383};
const uint32_t kQRX4ChannelControlRegs[8] = {1, 5, 257, 260, 384, 388, 392, 396};
const uint32_t kQRX4OutputFrameRegs[8] = {3, 7, 258, 261, 385, 389, 393, 397};
const uint32_t kQRX4InputFrameRegs[8] = {4, 8, 259, 262, 386, 390, 394, 398};
const uint32_t kQRX4PCIAccessFrameRegs[8] = {2, 6, 289, 290, 387, 391, 395, 399};
const uint32_t kQRX4OutputTimingControlRegs[8] = {14, 478, 479, 480, 481, 482, 483, 484};
const uint32_t kQRX4SDIOutputControlRegs[8] = {129, 130, 169, 170, 337, 475, 476, 477};
const uint32_t kQRX4SDIInputStatusRegs[8] = {22, 22, 288, 288, 458, 458, 459, 459};
const uint32_t kQRX4SDIInput3GStatusRegs[8] = {232, 232, 287, 287, 457, 457, 457, 457};
const uint32_t kQRX4RP188DBBRegs[8] = {29, 64, 268, 273, 342, 418, 427, 436};
const uint32_t kQRX4RP188Bits0_31Regs[8] = {30, 65, 269, 274, 340, 416, 425, 434};
const uint32_t kQRX4RP188Bits32_63Regs[8] = {31, 66, 270, 275, 341, 417, 426, 435};
const uint32_t kQRX4MixerControlRegs[4] = {9, 247, 485, 488};
const uint32_t kQRX4MixerCoefficientRegs[4] = {11, 248, 486, 489};
const uint32_t kQRX4FlatMatteRegs[4] = {13, 249, 487, 490};
const uint32_t kQRX4SerialPortControlRegs[2] = {72, 246};
const uint32_t kQRX4RP188BypassSourceCodes[8] = {0, 2, 1, 3, 0, 2, 1, 3};

const QRX4RegisterField kQRX4LinkBModeFields[8] = {
    {0, 0x8000, 15}, {0, 0x8000, 15}, {267, 0x2000, 13}, {267, 0x2000, 13}, {267, 0x4000, 14}, {267, 0x4000, 14}, {267, 0x8000, 15}, {267, 0x8000, 15},
};
const QRX4RegisterField kQRX4RP188OutputEnableFields[8] = {
    {0, 0x10000000, 28}, {0, 0x20000000, 29}, {267, 0x10000000, 28}, {267, 0x20000000, 29}, {267, 0x40000000, 30}, {267, 0x80000000, 31}, {267, 0x4000000, 26}, {267, 0x8000000, 27},
};
const QRX4RegisterField kQRX4SDIInputRateFields[8] = {
    {22, 0x7, 0}, {22, 0x700, 8}, {288, 0x7, 0}, {288, 0x700, 8}, {458, 0x7, 0}, {458, 0x700, 8}, {459, 0x7, 0}, {459, 0x700, 8},
};
const QRX4RegisterField kQRX4SDIInputRateBit3Fields[8] = {
    {22, 0x10000000, 28}, {22, 0x20000000, 29}, {288, 0x10000000, 28}, {288, 0x20000000, 29}, {458, 0x10000000, 28}, {458, 0x20000000, 29}, {459, 0x10000000, 28}, {459, 0x20000000, 29},
};
const QRX4RegisterField kQRX4SDIInputGeometryFields[8] = {
    {22, 0x70, 4}, {22, 0x7000, 12}, {288, 0x70, 4}, {288, 0x7000, 12}, {458, 0x70, 4}, {458, 0x7000, 12}, {459, 0x70, 4}, {459, 0x7000, 12},
};
const QRX4RegisterField kQRX4SDIInputGeometryBit3Fields[8] = {
    {22, 0x40000000, 30}, {22, 0x80000000, 31}, {288, 0x40000000, 30}, {288, 0x80000000, 31}, {458, 0x40000000, 30}, {458, 0x80000000, 31}, {459, 0x40000000, 30}, {459, 0x80000000, 31},
};
const QRX4RegisterField kQRX4SDIInputProgressiveFields[8] = {
    {22, 0x80, 7}, {22, 0x8000, 15}, {288, 0x80, 7}, {288, 0x8000, 15}, {458, 0x80, 7}, {458, 0x8000, 15}, {459, 0x80, 7}, {459, 0x8000, 15},
};
const QRX4RegisterField kQRX4SDIInput3GFields[8] = {
    {232, 0x1, 0}, {232, 0x100, 8}, {287, 0x1, 0}, {287, 0x100, 8}, {457, 0x1, 0}, {457, 0x100, 8}, {457, 0x10000, 16}, {457, 0x1000000, 24},
};
const QRX4RegisterField kQRX4SDIInputLevelBFields[8] = {
    {232, 0x2, 1}, {232, 0x200, 9}, {287, 0x2, 1}, {287, 0x200, 9}, {457, 0x2, 1}, {457, 0x200, 9}, {457, 0x20000, 17}, {457, 0x2000000, 25},
};
const QRX4RegisterField kQRX4SDIInput6GFields[8] = {
    {232, 0x40, 6}, {232, 0x4000, 14}, {287, 0x40, 6}, {287, 0x4000, 14}, {457, 0x40, 6}, {457, 0x4000, 14}, {457, 0x400000, 22}, {457, 0x40000000, 30},
};
const QRX4RegisterField kQRX4SDIInput12GFields[8] = {
    {232, 0x80, 7}, {232, 0x8000, 15}, {287, 0x80, 7}, {287, 0x8000, 15}, {457, 0x80, 7}, {457, 0x8000, 15}, {457, 0x800000, 23}, {457, 0x80000000, 31},
};
const QRX4RegisterField kQRX4SDITransmitEnableFields[8] = {
    {256, 0x10000000, 28}, {256, 0x20000000, 29}, {256, 0x40000000, 30}, {256, 0x80000000, 31}, {256, 0x1000000, 24}, {256, 0x2000000, 25}, {256, 0x4000000, 26}, {256, 0x8000000, 27},
};

const uint32_t kQRX4OutputVerticalTypes[8] = {0, 34, 35, 36, 37, 38, 39, 40};
const uint32_t kQRX4InputVerticalTypes[8] = {2, 3, 24, 25, 29, 30, 31, 32};

uint32_t QRX4SDIReceiverStatusReg(uint32_t input) {
    return kRegSDIReceiverStatusBase + kRegSDIReceiverStride * input;
}
uint32_t QRX4SDIReceiverCRCErrorCountReg(uint32_t input) { return QRX4SDIReceiverStatusReg(input) + 1; }
