// SDI ancillary extractors: one block per SDI input that copies the packets
// of each incoming field into the field's region at the end of the frame.
#include "vyxqrx4/src/card/qrx4card.h"

#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/registers/qrx4ancblocks.h"

using namespace QRX4AncBlocks;

namespace {

// Extractor registers by offset, beyond those the auxiliary blocks share.
const uint32_t kF2EndAddress = 4;
const uint32_t kFieldCutoffLines = 5;
// Field 1's cutoff line sits in the low half and field 2's in the high half.
const uint32_t kF1MemoryUsage = 7;
const uint32_t kF2MemoryUsage = 8;
// Five registers of four bytes give room for 20 DIDs; the sixteen defaults leave the fifth
// register empty.
const uint32_t kIgnoreDIDRegisters = 5;
const uint32_t kAnalogStartLine = 17;
const uint32_t kAnalogF1YFilter = 18;
const uint32_t kAnalogActLineLen = 27;

const uint32_t kLow11 = 0x7FF;
const uint32_t kHigh11 = 0x7FF0000;

// Packets the extractors skip unless told otherwise.
const QRX4DIDSet kDefaultIgnoreDIDs = {0xE7, 0xE6, 0xE5, 0xE4, 0xE3, 0xE2, 0xE1, 0xE0,
                                       0xA7, 0xA6, 0xA5, 0xA4, 0xA3, 0xA2, 0xA1, 0xA0};

// The card's own input check comes before the limit of eight blocks, and both must pass: the block
// address is computed from the index without further checks.
bool ExtractorGate(CQRX4Card& card, uint16_t input) {
    return card.IsFeatureSupported(kFeatureHasVideoInput) && card.IsFeatureSupported(kFeatureAncExtractInsert) &&
           !card.IsSDIInputInvalid(input) && input < kSDIBlockCount;
}

// Changes one bit through the mask and leaves the rest of the register alone, which matters
// because the control register mixes component, standard and disable bits.
bool WriteBit(CQRX4Card& card, uint32_t reg, uint32_t bit, bool on) {
    return card.WriteRegister(reg, on ? 1 : 0, Bit(bit), bit);
}

}  // namespace

// Programs the block in steps and stops at the first failed access, leaving the earlier writes in
// place. It does not touch disable bit 28, so AncExtractSetEnable is a separate call. Region
// addresses and a custom ignore list must be set after it, since it overwrites both.
bool CQRX4Card::AncExtractInit(uint16_t input, uint32_t channel, QRX4Standard standard) {
    if (!ExtractorGate(*this, input) || !ResolveStandard(*this, input, channel, standard, standard))
        return false;
    const uint32_t base = ExtractorBase(input);
    const uint32_t control = base + kExtractControl;
    // ResolveStandard has let through just values below QRX4_STANDARD_INVALID, and the row lookup
    // bounds the index again.
    const uint32_t* e = ExtractTimingRow(standard);
    // The test runs on the inserter of the same index: it selects this
    // block's cutoff lines too.
    bool positive = false;
    if (!ProbeInserterControlBit29(*this, input, positive))
        return false;
    // Two line numbers share a register, so each goes in under its own 11-bit mask. For 525 lines,
    // e0 = 264 and e2 = 1 make the blanking fields 0x00010108. The field-ID pair is the other way
    // round, low line in the high half: 3 and 265 make 0x00030109. When bit 29 holds, the cutoffs
    // are 10 and 273 instead of 30 and 293.
    if (!WriteBit(*this, control, 16, IsProgressive(standard)) ||
        !WriteRegister(base + kExtractVBlankLines, e[0], kLow11, 0) ||
        !WriteRegister(base + kFieldCutoffLines, positive ? e[7] : e[1], kLow11, 0) ||
        !WriteRegister(base + kExtractVBlankLines, e[2], kHigh11, 16) ||
        !WriteRegister(base + kFieldCutoffLines, positive ? e[8] : e[3], kHigh11, 16) ||
        !WriteRegister(base + kExtractLinesPerFrame, e[4], kLow11, 0) ||
        !WriteRegister(base + kExtractFieldIDLines, e[5], kHigh11, 16) ||
        !WriteRegister(base + kExtractFieldIDLines, e[6], kLow11, 0))
        return false;
    if (!WriteRegister(base + kAnalogStartLine, e[9], kLow11, 0) ||
        !WriteRegister(base + kAnalogStartLine, e[10], kHigh11, 16))
        return false;
    // The four filter registers follow one another from offset 18 and take e11 to e14 in order.
    for (uint32_t i = 0; i < 4; ++i)
        if (!WriteRegister(base + kAnalogF1YFilter + i, e[11 + i]))
            return false;
    if (!AncExtractSetFilterDIDs(input, kDefaultIgnoreDIDs) || !WriteRegister(base + kAnalogActLineLen, e[15]))
        return false;
    // All four components on, synchronised on the frame.
    if (!WriteBit(*this, control, 30, IsSD(standard)) || !WriteBit(*this, control, 8, true) ||
        !WriteBit(*this, control, 0, true) || !WriteBit(*this, control, 12, true) ||
        !WriteBit(*this, control, 4, true) || !WriteRegister(control, QRX4_REGWRITE_SYNCTOFRAME, 0x3000000, 24))
        return false;
    // Zero addresses remove regions left from an earlier set-up. They stay zero until
    // AncExtractSetWriteParams and AncExtractSetField2WriteParams fill them.
    return WriteRegister(base + kExtractF1Start, 0) && WriteRegister(base + kExtractF1End, 0) &&
           WriteRegister(base + kExtractF2Start, 0) && WriteRegister(base + kF2EndAddress, 0);
}

bool CQRX4Card::AncExtractSetComponents(uint16_t input, bool vancY, bool vancC, bool hancY, bool hancC) {
    // No feature gate; an index past the eight blocks would reach other registers.
    if (input >= kSDIBlockCount)
        return false;
    // VANC uses bits 4 and 12 and HANC bits 0 and 8, luma first in each pair. The bits are written
    // one by one, so a failure midway leaves a mix of old and new choices.
    const uint32_t control = ExtractorBase(input) + kExtractControl;
    return WriteBit(*this, control, 4, vancY) && WriteBit(*this, control, 12, vancC) &&
           WriteBit(*this, control, 0, hancY) && WriteBit(*this, control, 8, hancC);
}

// Disabling clears the four component bits as well, but enabling does not set them again. After a
// disable, call AncExtractSetComponents or AncExtractInit to choose components before relying on
// captured data.
bool CQRX4Card::AncExtractSetEnable(uint16_t input, bool enable) {
    if (!ExtractorGate(*this, input))
        return false;
    const uint32_t control = ExtractorBase(input) + kExtractControl;
    if (!enable && (!WriteBit(*this, control, 8, false) || !WriteBit(*this, control, 0, false) ||
                    !WriteBit(*this, control, 12, false) || !WriteBit(*this, control, 4, false)))
        return false;
    // Bit 28 means disabled, hence the inversion; on the way down it is set after the components
    // are off.
    return WriteBit(*this, control, 28, !enable);
}

bool CQRX4Card::AncExtractIsEnabled(uint16_t input, bool& outEnabled) {
    outEnabled = false;
    uint32_t disabled = 0;
    if (!ExtractorGate(*this, input) ||
        !ReadRegister(ExtractorBase(input) + kExtractControl, disabled, Bit(28), 28))
        return false;
    outEnabled = disabled == 0;
    return true;
}

// Field 1 runs from end - f1 up to the byte before field 2, both ends inclusive. With an 8 MB
// frame 0, f1 = 0x4000 and f2 = 0x2000, the registers get 0x7FC000 and 0x7FDFFF.
bool CQRX4Card::AncExtractSetWriteParams(uint16_t input, uint32_t frame, uint32_t channel, uint32_t sizeCode) {
    FrameRegions at;
    if (!ExtractorGate(*this, input) || !LocateFrame(*this, input, frame, channel, sizeCode, true, at))
        return false;
    const uint32_t base = ExtractorBase(input);
    return WriteRegister(base + kExtractF1Start, uint32_t(at.end - at.f1)) &&
           WriteRegister(base + kExtractF1End, uint32_t(at.end - at.f2 - 1));
}

// Field 2 fills the rest of the frame: with the same numbers it runs from 0x7FE000 to 0x7FFFFF. It
// is set apart from field 1, so interlaced capture needs both calls for the same frame.
bool CQRX4Card::AncExtractSetField2WriteParams(uint16_t input, uint32_t frame, uint32_t channel, uint32_t sizeCode) {
    FrameRegions at;
    if (!ExtractorGate(*this, input) || !LocateFrame(*this, input, frame, channel, sizeCode, true, at))
        return false;
    const uint32_t base = ExtractorBase(input);
    return WriteRegister(base + kExtractF2Start, uint32_t(at.end - at.f2)) &&
           WriteRegister(base + kF2EndAddress, uint32_t(at.end - 1));
}

bool CQRX4Card::AncExtractGetWriteInfo(uint16_t input, uint64_t& outF1Start, uint64_t& outF1End,
                                       uint64_t& outF2Start, uint64_t& outF2End) {
    outF1Start = outF1End = outF2Start = outF2End = 0;
    if (!ExtractorGate(*this, input))
        return false;
    const uint32_t base = ExtractorBase(input);
    uint32_t v[4] = {};
    // Start and end of both fields sit at offsets 1 to 4. Reading them all into v first keeps the
    // outputs at zero when a later read fails.
    for (uint32_t i = 0; i < 4; ++i)
        if (!ReadRegister(base + kExtractF1Start + i, v[i]))
            return false;
    outF1Start = v[0];
    outF1End = v[1];
    outF2Start = v[2];
    outF2End = v[3];
    return true;
}

bool CQRX4Card::AncExtractGetFilterDIDs(uint16_t input, QRX4DIDSet& outDids) {
    outDids.clear();
    if (!ExtractorGate(*this, input))
        return false;
    // True means the gate passed, not that each register was read: ReadDIDs reports no failures,
    // so an unreadable register just shortens the list.
    ReadDIDs(*this, ExtractorBase(input) + kExtractIgnoreDIDs, kIgnoreDIDRegisters, outDids);
    return true;
}

// Replaces the whole list, because unused places are written as zero; an empty set therefore
// clears it. Members past the twentieth are dropped without a false result.
bool CQRX4Card::AncExtractSetFilterDIDs(uint16_t input, const QRX4DIDSet& dids) {
    return ExtractorGate(*this, input) &&
           WriteDIDs(*this, ExtractorBase(input) + kExtractIgnoreDIDs, kIgnoreDIDRegisters, dids);
}

// False can mean an overrun as well as a closed gate or failed read; AncExtractGetBufferOverrun
// with which = 1 tells them apart.
bool CQRX4Card::AncExtractGetField1Size(uint16_t input, uint32_t& outBytes) {
    outBytes = 0;
    return ExtractorGate(*this, input) && ReadUsedBytes(*this, ExtractorBase(input) + kF1MemoryUsage, outBytes);
}

// Works like the field 1 query on the next usage register; here which = 2 asks for the matching
// overrun bit.
bool CQRX4Card::AncExtractGetField2Size(uint16_t input, uint32_t& outBytes) {
    outBytes = 0;
    return ExtractorGate(*this, input) && ReadUsedBytes(*this, ExtractorBase(input) + kF2MemoryUsage, outBytes);
}

bool CQRX4Card::AncExtractGetBufferOverrun(uint16_t input, bool& outOverrun, uint32_t which) {
    outOverrun = false;
    return ExtractorGate(*this, input) && ReadOverrun(*this, ExtractorBase(input), which, outOverrun);
}

// Reports bit 16 as AncExtractInit last wrote it from the standard; the incoming signal is not
// examined.
bool CQRX4Card::AncExtractIsProgressive(uint16_t input, bool& outProgressive) {
    outProgressive = false;
    uint32_t value = 0;
    if (!ExtractorGate(*this, input) || !ReadRegister(ExtractorBase(input) + kExtractControl, value, Bit(16), 16))
        return false;
    outProgressive = value != 0;
    return true;
}
