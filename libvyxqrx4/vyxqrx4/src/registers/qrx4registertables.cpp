/*
 * Constant lookup tables that turn a channel, input, output, mixer, port or audio system index
 * into a register number, or into a register with the mask and shift of one field. Where several
 * indexes share a register, the plain table repeats its number and a field table tells the sharers
 * apart. Nothing here checks an index, so a caller has to do so against the size of the table it
 * uses, which is 8, 4 or 2. Two small functions compute SDI receiver registers from a base and a
 * stride instead.
 */
#include "vyxqrx4/src/registers/qrx4registertables.h"

#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

// Entry 0 also serves every channel while independent channel mode is off; see
// FormatControlRegister.
const uint32_t kQRX4GlobalControlRegs[8] = {
    kRegGlobalControl, kRegGlobalControlCh2, kRegGlobalControlCh3, kRegGlobalControlCh4, kRegGlobalControlCh5,
    kRegGlobalControlCh6, kRegGlobalControlCh7, kRegGlobalControlCh8,
};
const uint32_t kQRX4ChannelControlRegs[8] = {
    kRegCh1Control, kRegCh2Control, kRegCh3Control, kRegCh4Control, kRegCh5Control, kRegCh6Control, kRegCh7Control,
    kRegCh8Control,
};
const uint32_t kQRX4OutputFrameRegs[8] = {
    kRegCh1OutputFrame, kRegCh2OutputFrame, kRegCh3OutputFrame, kRegCh4OutputFrame, kRegCh5OutputFrame,
    kRegCh6OutputFrame, kRegCh7OutputFrame, kRegCh8OutputFrame,
};
const uint32_t kQRX4InputFrameRegs[8] = {
    kRegCh1InputFrame, kRegCh2InputFrame, kRegCh3InputFrame, kRegCh4InputFrame, kRegCh5InputFrame, kRegCh6InputFrame,
    kRegCh7InputFrame, kRegCh8InputFrame,
};
const uint32_t kQRX4PCIAccessFrameRegs[8] = {
    kRegCh1PCIAccessFrame, kRegCh2PCIAccessFrame, kRegCh3PCIAccessFrame, kRegCh4PCIAccessFrame, kRegCh5PCIAccessFrame,
    kRegCh6PCIAccessFrame, kRegCh7PCIAccessFrame, kRegCh8PCIAccessFrame,
};
const uint32_t kQRX4OutputTimingControlRegs[8] = {
    kRegOutputTimingControl, kRegOutputTimingControlch2, kRegOutputTimingControlch3, kRegOutputTimingControlch4,
    kRegOutputTimingControlch5, kRegOutputTimingControlch6, kRegOutputTimingControlch7, kRegOutputTimingControlch8,
};
// One register for each output. The SDI output calls change single bits in it through a mask, as
// rate, level and audio system bits live side by side.
const uint32_t kQRX4SDIOutputControlRegs[8] = {
    kRegSDIOut1Control, kRegSDIOut2Control, kRegSDIOut3Control, kRegSDIOut4Control, kRegSDIOut5Control,
    kRegSDIOut6Control, kRegSDIOut7Control, kRegSDIOut8Control,
};
// Two inputs share a register: indexes 2 and 3 both give kRegInputStatus2. The register alone does
// not identify the input; the field tables below pick its half.
const uint32_t kQRX4SDIInputStatusRegs[8] = {
    kRegInputStatus, kRegInputStatus, kRegInputStatus2, kRegInputStatus2, kRegInput56Status, kRegInput56Status,
    kRegInput78Status, kRegInput78Status,
};
// Sharing is uneven here: the first four inputs go two to a register, while the last four all use
// kRegSDI5678Input3GStatus.
const uint32_t kQRX4SDIInput3GStatusRegs[8] = {
    kRegSDIInput3GStatus, kRegSDIInput3GStatus, kRegSDIInput3GStatus2, kRegSDIInput3GStatus2, kRegSDI5678Input3GStatus,
    kRegSDI5678Input3GStatus, kRegSDI5678Input3GStatus, kRegSDI5678Input3GStatus,
};
const uint32_t kQRX4RP188DBBRegs[8] = {
    kRegRP188InOut1DBB, kRegRP188InOut2DBB, kRegRP188InOut3DBB, kRegRP188InOut4DBB, kRegRP188InOut5DBB,
    kRegRP188InOut6DBB, kRegRP188InOut7DBB, kRegRP188InOut8DBB,
};
const uint32_t kQRX4RP188Bits0_31Regs[8] = {
    kRegRP188InOut1Bits0_31, kRegRP188InOut2Bits0_31, kRegRP188InOut3Bits0_31, kRegRP188InOut4Bits0_31,
    kRegRP188InOut5Bits0_31, kRegRP188InOut6Bits0_31, kRegRP188InOut7Bits0_31, kRegRP188InOut8Bits0_31,
};
const uint32_t kQRX4RP188Bits32_63Regs[8] = {
    kRegRP188InOut1Bits32_63, kRegRP188InOut2Bits32_63, kRegRP188InOut3Bits32_63, kRegRP188InOut4Bits32_63,
    kRegRP188InOut5Bits32_63, kRegRP188InOut6Bits32_63, kRegRP188InOut7Bits32_63, kRegRP188InOut8Bits32_63,
};
// The mixer tables have four entries, so an index that is valid for a channel table can be too
// large here.
const uint32_t kQRX4MixerControlRegs[4] = {
    kRegVidProc1Control, kRegVidProc2Control, kRegVidProc3Control, kRegVidProc4Control,
};
const uint32_t kQRX4MixerCoefficientRegs[4] = {
    kRegMixer1Coefficient, kRegMixer2Coefficient, kRegMixer3Coefficient, kRegMixer4Coefficient,
};
const uint32_t kQRX4FlatMatteRegs[4] = {
    kRegFlatMatteValue, kRegFlatMatte2Value, kRegFlatMatte3Value, kRegFlatMatte4Value,
};
// Two ports only; the serial port calls refuse a port above 1 before they look here.
const uint32_t kQRX4SerialPortControlRegs[2] = {kRegRS422Control, kRegRS4222Control};
const uint32_t kQRX4AudioControlRegs[8] = {
    kRegAud1Control, kRegAud2Control, kRegAud3Control, kRegAud4Control, kRegAud5Control, kRegAud6Control,
    kRegAud7Control, kRegAud8Control,
};
const uint32_t kQRX4AudioSourceSelectRegs[8] = {
    kRegAud1SourceSelect, kRegAud2SourceSelect, kRegAud3SourceSelect, kRegAud4SourceSelect, kRegAud5SourceSelect,
    kRegAud6SourceSelect, kRegAud7SourceSelect, kRegAud8SourceSelect,
};
const uint32_t kQRX4AudioDelayRegs[8] = {
    kRegAud1Delay, kRegAud2Delay, kRegAud3Delay, kRegAud4Delay, kRegAud5Delay, kRegAud6Delay, kRegAud7Delay,
    kRegAud8Delay,
};
const uint32_t kQRX4AudioOutputLastRegs[8] = {
    kRegAud1OutputLastAddr, kRegAud2OutputLastAddr, kRegAud3OutputLastAddr, kRegAud4OutputLastAddr,
    kRegAud5OutputLastAddr, kRegAud6OutputLastAddr, kRegAud7OutputLastAddr, kRegAud8OutputLastAddr,
};
const uint32_t kQRX4AudioInputLastRegs[8] = {
    kRegAud1InputLastAddr, kRegAud2InputLastAddr, kRegAud3InputLastAddr, kRegAud4InputLastAddr, kRegAud5InputLastAddr,
    kRegAud6InputLastAddr, kRegAud7InputLastAddr, kRegAud8InputLastAddr,
};
// The first index is the channel and the second the register within its group of five: [2][4] is
// kRegCS3Coefficients9_10.
const uint32_t kQRX4CSCCoefficientRegs[8][5] = {
    {kRegCSCoefficients1_2, kRegCSCoefficients3_4, kRegCSCoefficients5_6, kRegCSCoefficients7_8,
     kRegCSCoefficients9_10},
    {kRegCS2Coefficients1_2, kRegCS2Coefficients3_4, kRegCS2Coefficients5_6, kRegCS2Coefficients7_8,
     kRegCS2Coefficients9_10},
    {kRegCS3Coefficients1_2, kRegCS3Coefficients3_4, kRegCS3Coefficients5_6, kRegCS3Coefficients7_8,
     kRegCS3Coefficients9_10},
    {kRegCS4Coefficients1_2, kRegCS4Coefficients3_4, kRegCS4Coefficients5_6, kRegCS4Coefficients7_8,
     kRegCS4Coefficients9_10},
    {kRegCS5Coefficients1_2, kRegCS5Coefficients3_4, kRegCS5Coefficients5_6, kRegCS5Coefficients7_8,
     kRegCS5Coefficients9_10},
    {kRegCS6Coefficients1_2, kRegCS6Coefficients3_4, kRegCS6Coefficients5_6, kRegCS6Coefficients7_8,
     kRegCS6Coefficients9_10},
    {kRegCS7Coefficients1_2, kRegCS7Coefficients3_4, kRegCS7Coefficients5_6, kRegCS7Coefficients7_8,
     kRegCS7Coefficients9_10},
    {kRegCS8Coefficients1_2, kRegCS8Coefficients3_4, kRegCS8Coefficients5_6, kRegCS8Coefficients7_8,
     kRegCS8Coefficients9_10},
};
// The codes repeat after four entries and do not follow the index: index 1 gives 2 and index 2
// gives 1.
const uint32_t kQRX4RP188BypassSourceCodes[8] = {0, 2, 1, 3, 0, 2, 1, 3};

// Neighbouring indexes share one bit, so a write for index 2 also changes index 3. The first pair
// sits in kRegGlobalControl and the other three in kRegGlobalControl2.
const QRX4RegisterField kQRX4LinkBModeFields[8] = {
    {kRegGlobalControl, 0x8000, 15}, {kRegGlobalControl, 0x8000, 15}, {kRegGlobalControl2, 0x2000, 13},
    {kRegGlobalControl2, 0x2000, 13}, {kRegGlobalControl2, 0x4000, 14}, {kRegGlobalControl2, 0x4000, 14},
    {kRegGlobalControl2, 0x8000, 15}, {kRegGlobalControl2, 0x8000, 15},
};
// One bit per index, but not in rising order: indexes 4 and 5 use bits 30 and 31, and 6 and 7 go
// back to 26 and 27. Keep the table rather than a formula.
const QRX4RegisterField kQRX4RP188OutputEnableFields[8] = {
    {kRegGlobalControl, 0x10000000, 28}, {kRegGlobalControl, 0x20000000, 29}, {kRegGlobalControl2, 0x10000000, 28},
    {kRegGlobalControl2, 0x20000000, 29}, {kRegGlobalControl2, 0x40000000, 30}, {kRegGlobalControl2, 0x80000000, 31},
    {kRegGlobalControl2, 0x4000000, 26}, {kRegGlobalControl2, 0x8000000, 27},
};
// In the status registers an even index uses the lowest byte and an odd one the next. This field
// is the low three bits of that byte: a word of 0x0305 gives 5 for the even index and 3 for the
// odd one.
const QRX4RegisterField kQRX4SDIInputRateFields[8] = {
    {kRegInputStatus, 0x7, 0}, {kRegInputStatus, 0x700, 8}, {kRegInputStatus2, 0x7, 0}, {kRegInputStatus2, 0x700, 8},
    {kRegInput56Status, 0x7, 0}, {kRegInput56Status, 0x700, 8}, {kRegInput78Status, 0x7, 0},
    {kRegInput78Status, 0x700, 8},
};
// A single bit far from the three-bit rate field, at bit 28 for an even index and 29 for an odd
// one, so reading both parts takes two masks.
const QRX4RegisterField kQRX4SDIInputRateBit3Fields[8] = {
    {kRegInputStatus, 0x10000000, 28}, {kRegInputStatus, 0x20000000, 29}, {kRegInputStatus2, 0x10000000, 28},
    {kRegInputStatus2, 0x20000000, 29}, {kRegInput56Status, 0x10000000, 28}, {kRegInput56Status, 0x20000000, 29},
    {kRegInput78Status, 0x10000000, 28}, {kRegInput78Status, 0x20000000, 29},
};
// Bits 4 to 6 of the input's byte: a word of 0x5020 gives 2 for the even index and 5 for the odd
// one.
const QRX4RegisterField kQRX4SDIInputGeometryFields[8] = {
    {kRegInputStatus, 0x70, 4}, {kRegInputStatus, 0x7000, 12}, {kRegInputStatus2, 0x70, 4},
    {kRegInputStatus2, 0x7000, 12}, {kRegInput56Status, 0x70, 4}, {kRegInput56Status, 0x7000, 12},
    {kRegInput78Status, 0x70, 4}, {kRegInput78Status, 0x7000, 12},
};
// Bits 30 and 31, directly above the pair used by kQRX4SDIInputRateBit3Fields.
const QRX4RegisterField kQRX4SDIInputGeometryBit3Fields[8] = {
    {kRegInputStatus, 0x40000000, 30}, {kRegInputStatus, 0x80000000, 31}, {kRegInputStatus2, 0x40000000, 30},
    {kRegInputStatus2, 0x80000000, 31}, {kRegInput56Status, 0x40000000, 30}, {kRegInput56Status, 0x80000000, 31},
    {kRegInput78Status, 0x40000000, 30}, {kRegInput78Status, 0x80000000, 31},
};
// The top bit of the input's byte, next to the geometry bits.
const QRX4RegisterField kQRX4SDIInputProgressiveFields[8] = {
    {kRegInputStatus, 0x80, 7}, {kRegInputStatus, 0x8000, 15}, {kRegInputStatus2, 0x80, 7},
    {kRegInputStatus2, 0x8000, 15}, {kRegInput56Status, 0x80, 7}, {kRegInput56Status, 0x8000, 15},
    {kRegInput78Status, 0x80, 7}, {kRegInput78Status, 0x8000, 15},
};
// Bit 0 of the input's byte lane. Inputs 4 to 7 take the four lanes of one register, with shifts
// 0, 8, 16 and 24. The 3Gb to 3Ga conversion calls also use this shift as the start of the lane,
// so it must stay at the lane's bit 0.
const QRX4RegisterField kQRX4SDIInput3GFields[8] = {
    {kRegSDIInput3GStatus, 0x1, 0}, {kRegSDIInput3GStatus, 0x100, 8}, {kRegSDIInput3GStatus2, 0x1, 0},
    {kRegSDIInput3GStatus2, 0x100, 8}, {kRegSDI5678Input3GStatus, 0x1, 0}, {kRegSDI5678Input3GStatus, 0x100, 8},
    {kRegSDI5678Input3GStatus, 0x10000, 16}, {kRegSDI5678Input3GStatus, 0x1000000, 24},
};
// Bit 1 of the same lanes: index 7 has 24 + 1 = 25.
const QRX4RegisterField kQRX4SDIInputLevelBFields[8] = {
    {kRegSDIInput3GStatus, 0x2, 1}, {kRegSDIInput3GStatus, 0x200, 9}, {kRegSDIInput3GStatus2, 0x2, 1},
    {kRegSDIInput3GStatus2, 0x200, 9}, {kRegSDI5678Input3GStatus, 0x2, 1}, {kRegSDI5678Input3GStatus, 0x200, 9},
    {kRegSDI5678Input3GStatus, 0x20000, 17}, {kRegSDI5678Input3GStatus, 0x2000000, 25},
};
// Bit 6 of the lane: index 7 has 24 + 6 = 30.
const QRX4RegisterField kQRX4SDIInput6GFields[8] = {
    {kRegSDIInput3GStatus, 0x40, 6}, {kRegSDIInput3GStatus, 0x4000, 14}, {kRegSDIInput3GStatus2, 0x40, 6},
    {kRegSDIInput3GStatus2, 0x4000, 14}, {kRegSDI5678Input3GStatus, 0x40, 6}, {kRegSDI5678Input3GStatus, 0x4000, 14},
    {kRegSDI5678Input3GStatus, 0x400000, 22}, {kRegSDI5678Input3GStatus, 0x40000000, 30},
};
// Bit 7 of the lane: index 7 has 24 + 7 = 31.
const QRX4RegisterField kQRX4SDIInput12GFields[8] = {
    {kRegSDIInput3GStatus, 0x80, 7}, {kRegSDIInput3GStatus, 0x8000, 15}, {kRegSDIInput3GStatus2, 0x80, 7},
    {kRegSDIInput3GStatus2, 0x8000, 15}, {kRegSDI5678Input3GStatus, 0x80, 7}, {kRegSDI5678Input3GStatus, 0x8000, 15},
    {kRegSDI5678Input3GStatus, 0x800000, 23}, {kRegSDI5678Input3GStatus, 0x80000000, 31},
};
// All eight bits share one register, with the halves swapped: indexes 0 to 3 use bits 28 to 31,
// and 4 to 7 use bits 24 to 27.
const QRX4RegisterField kQRX4SDITransmitEnableFields[8] = {
    {kRegSDITransmitControl, 0x10000000, 28}, {kRegSDITransmitControl, 0x20000000, 29},
    {kRegSDITransmitControl, 0x40000000, 30}, {kRegSDITransmitControl, 0x80000000, 31},
    {kRegSDITransmitControl, 0x1000000, 24}, {kRegSDITransmitControl, 0x2000000, 25},
    {kRegSDITransmitControl, 0x4000000, 26}, {kRegSDITransmitControl, 0x8000000, 27},
};

// Index 0 stands apart: the other entries run from 34 to 40, so the type cannot be had by adding
// the index to a base.
const uint32_t kQRX4OutputVerticalTypes[8] = {0, 34, 35, 36, 37, 38, 39, 40};
// Three separate runs, 2 to 3, 24 to 25 and 29 to 32, which is why these are listed too.
const uint32_t kQRX4InputVerticalTypes[8] = {2, 3, 24, 25, 29, 30, 31, 32};

uint32_t QRX4SDIReceiverStatusReg(uint32_t input) {
    // Plain arithmetic with no range check: input 2 lies two strides above the base. An input must
    // be checked before the result is used for an access.
    return kRegSDIReceiverStatusBase + kRegSDIReceiverStride * input;
}
// The register right after the status; its two 16-bit halves are read as separate counts A and B.
uint32_t QRX4SDIReceiverCRCErrorCountReg(uint32_t input) { return QRX4SDIReceiverStatusReg(input) + 1; }
