// SDI ancillary inserters: one block per SDI output that puts the packets of
// each field's region into the output, and on the IP cards feeds an ST 2110
// ancillary stream.
#include "vyxqrx4/src/card/qrx4card.h"

#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/registers/qrx4ancblocks.h"

using namespace QRX4AncBlocks;

namespace {

// Inserter registers by offset.
const uint32_t kFieldBytes = 0;
const uint32_t kF1StartAddress = 2;
const uint32_t kF2StartAddress = 3;
const uint32_t kPixelDelay = 4;
const uint32_t kActiveStart = 5;
const uint32_t kPixelsPerLine = 6;
const uint32_t kLinesPerFrame = 7;
const uint32_t kFieldIDLines = 8;
const uint32_t kChromaBlankLines = 11;
const uint32_t kF1CBlankingMask = 12;
const uint32_t kF2CBlankingMask = 13;
const uint32_t kFieldBytesHigh = 14;

const uint32_t kLow11 = 0x7FF;
const uint32_t kHigh11 = 0x7FF0000;

// i0 F1 first active line, i1 F2 first active line, i2 active line length,
// i3 total line length, i4 lines per frame, i5 and i6 the field-ID low and
// high lines, i7 and i8 those used when control bit 29 holds, i9 the pixel
// delay then. The hardware's values, written as they stand.
const uint32_t kRow1080[10] = {21, 564, 1920, 2200, 1125, 1125, 563, 7, 569, 8};
const uint32_t kRow720[10] = {26, 0, 1280, 1280, 750, 0, 0, 7, 0, 8};
const uint32_t kRow525[10] = {21, 283, 720, 720, 525, 3, 265, 10, 273, 8};
const uint32_t kRow625[10] = {23, 336, 720, 864, 625, 625, 312, 6, 319, 8};
const uint32_t kRow1080p[10] = {42, 0, 1920, 2640, 1125, 0, 0, 7, 0, 8};
const uint32_t kRow2K[10] = {42, 0, 2048, 2640, 1125, 0, 0, 7, 0, 8};
const uint32_t kRow2Kx1080i[10] = {21, 564, 2048, 2200, 1125, 1125, 563, 7, 569, 8};
const uint32_t kRowNone[10] = {};
const uint32_t* const kInsertTiming[16] = {
    kRow1080,  kRow720, kRow525,   kRow625, kRow1080p, kRow2K,   kRow2K,   kRow2Kx1080i,
    kRow1080p, kRow2K,  kRow1080p, kRow2K,  kRowNone,  kRowNone, kRowNone, kRowNone,
};

bool InserterGate(CQRX4Card& card, uint16_t output) {
    return card.IsFeatureSupported(kFeatureHasVideoOutput) && card.IsFeatureSupported(kFeatureAncExtractInsert) &&
           !card.IsSDIOutputInvalid(output) && output < kSDIBlockCount;
}

bool WriteBit(CQRX4Card& card, uint32_t reg, uint32_t bit, bool on) {
    return card.WriteRegister(reg, on ? 1 : 0, Bit(bit), bit);
}

// A field's byte count is split over two registers, 16 bits in each: field 1
// in the low halves, field 2 in the high halves.
bool SetFieldBytes(CQRX4Card& card, uint16_t output, uint32_t bytes, bool field2) {
    const uint32_t base = InserterBase(output);
    const uint32_t mask = field2 ? 0xFFFF0000 : 0xFFFF;
    const uint32_t shift = field2 ? 16 : 0;
    return card.WriteRegister(base + kFieldBytes, bytes & 0xFFFF, mask, shift) &&
           card.WriteRegister(base + kFieldBytesHigh, bytes >> 16, mask, shift);
}

bool ClearChromaBlanking(CQRX4Card& card, uint32_t base) {
    return card.WriteRegister(base + kChromaBlankLines, 0) && card.WriteRegister(base + kF1CBlankingMask, 0) &&
           card.WriteRegister(base + kF2CBlankingMask, 0);
}

}  // namespace

bool CQRX4Card::AncInsertInit(uint16_t output, uint32_t channel, QRX4Standard standard) {
    if (!InserterGate(*this, output) || !ResolveStandard(*this, output, channel, standard, standard))
        return false;
    const uint32_t base = InserterBase(output);
    const uint32_t* row = kInsertTiming[standard];
    const uint32_t control = base + kInsertControl;
    bool positive = false;
    if (!ProbeInserterControlBit29(*this, output, positive))
        return false;
    if (!WriteRegister(base + kActiveStart, row[0], kLow11, 0) ||
        !WriteRegister(base + kActiveStart, row[1], kHigh11, 16) ||
        !WriteRegister(base + kPixelsPerLine, row[2], kLow11, 0) ||
        !WriteRegister(base + kPixelsPerLine, row[3], 0xFFF0000, 16) ||
        !WriteRegister(base + kLinesPerFrame, row[4], kLow11, 0) ||
        !WriteRegister(base + kFieldIDLines, positive ? row[7] : row[5], kHigh11, 16) ||
        !WriteRegister(base + kFieldIDLines, positive ? row[8] : row[6], kLow11, 0))
        return false;
    // VANC Y and C on, HANC off.
    if (!WriteBit(*this, control, 24, IsProgressive(standard)) || !WriteBit(*this, control, 31, IsSD(standard)) ||
        !WriteBit(*this, control, 8, false) || !WriteBit(*this, control, 0, false) ||
        !WriteBit(*this, control, 12, true) || !WriteBit(*this, control, 4, true))
        return false;
    if (!WriteRegister(base + kPixelDelay, 0, 0x3FF, 0) || !WriteRegister(base + kPixelDelay, 0, kHigh11, 16) ||
        !ClearChromaBlanking(*this, base) || !WriteRegister(base + kPixelDelay, positive ? row[9] : 0))
        return false;
    uint32_t f1 = 0, f2 = 0;
    if (!ReadRegister(kVRegAncField1Offset, f1) || !ReadRegister(kVRegAncField2Offset, f2))
        return false;
    // F1 < F2 would wrap field 1's count to about 4 GB.
    if (f1 < f2)
        return false;
    const uint32_t field1Bytes = f1 - f2;
    if (!ReadRegister(kVRegAncField1Offset, f1) || !ReadRegister(kVRegAncField2Offset, f2))
        return false;
    return SetFieldBytes(*this, output, field1Bytes, false) && SetFieldBytes(*this, output, f2, true);
}

bool CQRX4Card::AncInsertSetComponents(uint16_t output, bool vancY, bool vancC, bool hancY, bool hancC) {
    // No feature gate; an index past the eight blocks would reach other registers.
    if (output >= kSDIBlockCount)
        return false;
    const uint32_t control = InserterBase(output) + kInsertControl;
    bool positive = false;
    if (!WriteBit(*this, control, 4, vancY) || !WriteBit(*this, control, 12, vancC) ||
        !ProbeInserterControlBit29(*this, output, positive))
        return false;
    // Inserters without bit 29 carry no HANC.
    if (!positive)
        return true;
    return WriteBit(*this, control, 0, hancY) && WriteBit(*this, control, 8, hancC);
}

bool CQRX4Card::AncInsertSetEnable(uint16_t output, bool enable) {
    if (!InserterGate(*this, output))
        return false;
    const uint32_t base = InserterBase(output);
    const uint32_t control = base + kInsertControl;
    if (!enable && (!WriteBit(*this, control, 8, false) || !WriteBit(*this, control, 0, false) ||
                    !WriteBit(*this, control, 12, false) || !WriteBit(*this, control, 4, false)))
        return false;
    return ClearChromaBlanking(*this, base) && WriteBit(*this, control, 28, !enable);
}

bool CQRX4Card::AncInsertIsEnabled(uint16_t output, bool& outEnabled) {
    outEnabled = false;
    uint32_t disabled = 0;
    if (!InserterGate(*this, output) ||
        !ReadRegister(InserterBase(output) + kInsertControl, disabled, Bit(28), 28))
        return false;
    outEnabled = disabled == 0;
    return true;
}

bool CQRX4Card::AncInsertSetReadParams(uint16_t output, uint32_t frame, uint32_t field1Bytes, uint32_t channel,
                                       uint32_t sizeCode) {
    FrameRegions at;
    if (!InserterGate(*this, output) || !LocateFrame(*this, output, frame, channel, sizeCode, false, at))
        return false;
    return WriteRegister(InserterBase(output) + kF1StartAddress, uint32_t(at.end - at.f1)) &&
           SetFieldBytes(*this, output, field1Bytes, false);
}

bool CQRX4Card::AncInsertSetField2ReadParams(uint16_t output, uint32_t frame, uint32_t field2Bytes, uint32_t channel,
                                             uint32_t sizeCode) {
    FrameRegions at;
    if (!InserterGate(*this, output) || !LocateFrame(*this, output, frame, channel, sizeCode, false, at))
        return false;
    return WriteRegister(InserterBase(output) + kF2StartAddress, uint32_t(at.end - at.f2)) &&
           SetFieldBytes(*this, output, field2Bytes, true);
}

bool CQRX4Card::AncInsertGetReadInfo(uint16_t output, uint64_t& outF1Start, uint64_t& outF2Start) {
    outF1Start = outF2Start = 0;
    const uint32_t base = InserterBase(output);
    uint32_t f1 = 0, f2 = 0;
    if (!InserterGate(*this, output) || !ReadRegister(base + kF1StartAddress, f1) ||
        !ReadRegister(base + kF2StartAddress, f2))
        return false;
    outF1Start = f1;
    outF2Start = f2;
    return true;
}

bool CQRX4Card::AncInsertSetIPParams(uint16_t inserter, uint16_t ipChannel, uint32_t payloadType, uint32_t ssrc) {
    // The IP-card gate alone: the inserter index is the caller's stream arithmetic.
    if (!IsFeatureSupported(kFeatureIPDevice) || inserter >= kSDIBlockCount)
        return false;
    const uint32_t base = InserterBase(inserter);
    return WriteRegister(base + kInsertIPChannel, ipChannel) && WriteRegister(base + kInsertRtpPayloadID, payloadType) &&
           WriteRegister(base + kInsertRtpSSRC, ssrc);
}

bool CQRX4Card::SetAncFieldOffsets(uint32_t field1Size, uint32_t field2Size) {
    if (!IsFeatureSupported(kFeatureAncExtractInsert))
        return false;
    // A sum past 32 bits would place field 1 above field 2.
    const uint64_t field1Offset = uint64_t(field1Size) + field2Size;
    if (field1Offset > 0xFFFFFFFF)
        return false;
    if (!WriteRegister(kVRegAncField1Offset, uint32_t(field1Offset)))
        return false;
    return WriteRegister(kVRegAncField2Offset, field2Size);
}
