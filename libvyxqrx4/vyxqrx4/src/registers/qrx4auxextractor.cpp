// HDMI auxiliary packet extractors: one block per HDMI input, laid out like
// the SDI ancillary extractors but with 12-bit line fields, four ignore
// registers of packet types, an inclusion switch and no field 2 end register.
#include "vyxqrx4/src/card/qrx4card.h"

#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/registers/qrx4ancblocks.h"

using namespace QRX4AncBlocks;

namespace {

// Register positions counted from the start of an extractor's block, like the kExtract positions
// used below.
const uint32_t kF1MemoryUsage = 7;
const uint32_t kF2MemoryUsage = 8;
const uint32_t kIgnoreRegisters = 4;

// Two line numbers share one register: bits 0-11 go with a shift of 0, bits 16-27 with a shift of
// 16.
const uint32_t kLow12 = 0xFFF;
const uint32_t kHigh12 = 0xFFF0000;

const uint32_t kProgressiveBit = 16;
// This bit has the opposite sense of "enabled": 1 stops the writes. AuxExtractSetEnable and
// AuxExtractIsEnabled both invert it.
const uint32_t kWritesDisabledBit = 28;
const uint32_t kInclusionBit = 29;

// Audio sample packets (type 0x02) are left out unless told otherwise.
const QRX4DIDSet kDefaultIgnoreTypes = {0x02};

// The common precondition of the methods below. It has to pass before AuxExtractorBase is used,
// since the index picks the register block that is read or written.
bool AuxGate(CQRX4Card& card, uint16_t index) {
    return card.IsFeatureSupported(kFeatureHasVideoInput) && card.IsFeatureSupported(kFeatureAuxExtractor) &&
           !card.IsAuxExtractorInvalid(index) && index < kAuxBlockCount;
}

// Leaves outOn false when the gate or the read refuses, so a caller must look at the return value
// to tell "off" from "unknown".
bool ReadControlBit(CQRX4Card& card, uint16_t index, uint32_t bit, bool& outOn) {
    outOn = false;
    uint32_t value = 0;
    if (!AuxGate(card, index) || !card.ReadRegister(AuxExtractorBase(index) + kExtractControl, value, Bit(bit), bit))
        return false;
    outOn = value != 0;
    return true;
}

bool WriteControlBit(CQRX4Card& card, uint16_t index, uint32_t bit, bool on) {
    return AuxGate(card, index) &&
           card.WriteRegister(AuxExtractorBase(index) + kExtractControl, on ? 1 : 0, Bit(bit), bit);
}

}  // namespace

// Programs the timing for a standard, then the default filter, and clears the buffer addresses
// last. The steps stop at the first refusal, and registers written by then keep their new values.
// The writes-disabled bit is not touched, so starting the extractor takes a separate
// AuxExtractSetEnable call.
bool CQRX4Card::AuxExtractInit(uint16_t index, uint32_t channel, QRX4Standard standard) {
    // The standard is passed both as input and as output, so the rows and the progressive test
    // below use the resolved one.
    if (!AuxGate(*this, index) || !ResolveStandard(*this, index, channel, standard, standard))
        return false;
    const uint32_t base = AuxExtractorBase(index);
    const uint32_t control = base + kExtractControl;
    const uint32_t* e = ExtractTimingRow(standard);
    if (!WriteRegister(control, IsProgressive(standard) ? 1 : 0, Bit(kProgressiveBit), kProgressiveBit) ||
        !WriteRegister(base + kExtractVBlankLines, e[0], kLow12, 0) ||
        !WriteRegister(base + kExtractVBlankLines, e[2], kHigh12, 16) ||
        !WriteRegister(base + kExtractLinesPerFrame, e[4], kLow12, 0) ||
        !WriteRegister(base + kExtractFieldIDLines, e[5], kHigh12, 16) ||
        !WriteRegister(base + kExtractFieldIDLines, e[6], kLow12, 0))
        return false;
    if (!AuxExtractSetFilterDIDs(index, kDefaultIgnoreTypes) ||
        !WriteRegister(control, QRX4_REGWRITE_SYNCTOFRAME, 0x3000000, 24))
        return false;
    // These zeros wipe any earlier addresses, so AuxExtractSetWriteParams and
    // AuxExtractSetField2WriteParams must be called after this method, not before.
    return WriteRegister(base + kExtractF1Start, 0) && WriteRegister(base + kExtractF1End, 0) &&
           WriteRegister(base + kExtractF2Start, 0);
}

bool CQRX4Card::AuxExtractSetEnable(uint16_t index, bool enable) {
    return WriteControlBit(*this, index, kWritesDisabledBit, !enable);
}

bool CQRX4Card::AuxExtractIsEnabled(uint16_t index, bool& outEnabled) {
    bool disabled = false;
    outEnabled = false;
    if (!ReadControlBit(*this, index, kWritesDisabledBit, disabled))
        return false;
    outEnabled = !disabled;
    return true;
}

// Points field 1 at its region of the given frame. LocateFrame gives the frame's end and the
// distances of both fields from it. With end 0x800000, f1 0x4000 and f2 0x2000, the start is
// 0x7FC000 and the end is 0x7FDFFF.
bool CQRX4Card::AuxExtractSetWriteParams(uint16_t index, uint32_t frame, uint32_t channel, uint32_t sizeCode) {
    FrameRegions at;
    if (!AuxGate(*this, index) || !LocateFrame(*this, index, frame, channel, sizeCode, true, at))
        return false;
    const uint32_t base = AuxExtractorBase(index);
    return WriteRegister(base + kExtractF1Start, uint32_t(at.end - at.f1)) &&
           WriteRegister(base + kExtractF1End, uint32_t(at.end - at.f2 - 1));
}

// Sets only the start of field 2, 0x7FE000 with the numbers above. Use the same frame, channel and
// size code as for field 1, or the two fields land in different places.
bool CQRX4Card::AuxExtractSetField2WriteParams(uint16_t index, uint32_t frame, uint32_t channel, uint32_t sizeCode) {
    FrameRegions at;
    if (!AuxGate(*this, index) || !LocateFrame(*this, index, frame, channel, sizeCode, true, at))
        return false;
    return WriteRegister(AuxExtractorBase(index) + kExtractF2Start, uint32_t(at.end - at.f2));
}

// Reports the addresses as last written. The outputs are set only after all three reads succeed,
// so a failure leaves all four at 0.
bool CQRX4Card::AuxExtractGetWriteInfo(uint16_t index, uint64_t& outF1Start, uint64_t& outF1End,
                                       uint64_t& outF2Start, uint64_t& outF2End) {
    outF1Start = outF1End = outF2Start = outF2End = 0;
    if (!AuxGate(*this, index))
        return false;
    const uint32_t base = AuxExtractorBase(index);
    uint32_t f1Start = 0, f1End = 0, f2Start = 0;
    if (!ReadRegister(base + kExtractF1Start, f1Start) || !ReadRegister(base + kExtractF1End, f1End) ||
        !ReadRegister(base + kExtractF2Start, f2Start))
        return false;
    outF1Start = f1Start;
    outF1End = f1End;
    outF2Start = f2Start;
    // The block has no field 2 end: field 2's region is as long as field 1's.
    outF2End = uint64_t(f2Start) + f1End - f1Start;
    return true;
}

bool CQRX4Card::AuxExtractGetField1Size(uint16_t index, uint32_t& outBytes) {
    outBytes = 0;
    return AuxGate(*this, index) && ReadUsedBytes(*this, AuxExtractorBase(index) + kF1MemoryUsage, outBytes);
}

bool CQRX4Card::AuxExtractGetField2Size(uint16_t index, uint32_t& outBytes) {
    outBytes = 0;
    return AuxGate(*this, index) && ReadUsedBytes(*this, AuxExtractorBase(index) + kF2MemoryUsage, outBytes);
}

// Clears the set first, so types from an earlier call do not linger. True says only that the gate
// passed.
bool CQRX4Card::AuxExtractGetFilterDIDs(uint16_t index, QRX4DIDSet& outTypes) {
    outTypes.clear();
    if (!AuxGate(*this, index))
        return false;
    ReadDIDs(*this, AuxExtractorBase(index) + kExtractIgnoreDIDs, kIgnoreRegisters, outTypes);
    return true;
}

// Init calls this with the default set, so a caller's own filter must be written after Init or it
// is lost.
bool CQRX4Card::AuxExtractSetFilterDIDs(uint16_t index, const QRX4DIDSet& types) {
    return AuxGate(*this, index) &&
           WriteDIDs(*this, AuxExtractorBase(index) + kExtractIgnoreDIDs, kIgnoreRegisters, types);
}

// Changes only how the filter is applied; the listed types stay in their registers.
bool CQRX4Card::AuxExtractSetFilterInclusionMode(uint16_t index, bool on) {
    return WriteControlBit(*this, index, kInclusionBit, on);
}

bool CQRX4Card::AuxExtractGetFilterInclusionMode(uint16_t index, bool& outOn) {
    return ReadControlBit(*this, index, kInclusionBit, outOn);
}

bool CQRX4Card::AuxExtractGetBufferOverrun(uint16_t index, bool& outOverrun, uint32_t which) {
    outOverrun = false;
    return AuxGate(*this, index) && ReadOverrun(*this, AuxExtractorBase(index), which, outOverrun);
}

bool CQRX4Card::AuxExtractIsProgressive(uint16_t index, bool& outProgressive) {
    return ReadControlBit(*this, index, kProgressiveBit, outProgressive);
}
