/*
 * Turns block indexes, standards, channels and frame numbers into the register addresses, timing
 * values and memory addresses that the ancillary blocks are programmed with. The functions keep no
 * state of their own; what lasts sits in the card's registers, reached through the CQRX4Card
 * passed in. An extractor's set-up resolves the standard, takes its timing row and probes control
 * bit 29 to choose the cutoff columns. Preparing a transfer goes through LocateFrame, whose result
 * gives region addresses by subtracting the field offsets from the frame's end.
 */
#include "vyxqrx4/src/registers/qrx4ancblocks.h"

#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace QRX4AncBlocks {

namespace {

const uint32_t kOverrunBit = 28;
const uint32_t kUsedBytesMask = 0xFFFFFF;

// e0 F1 VBL start, e1 F1 cutoff, e2 F2 VBL start, e3 F2 cutoff, e4 lines per
// frame, e5 field-ID low, e6 field-ID high, e7 and e8 the cutoffs used when
// inserter control bit 29 holds, e9 and e10 the analog start lines, e11-e14 the
// analog filters, e15 the analog active line length. The hardware's values,
// written as they stand.
const uint32_t kRow1080[16] = {561, 26, 1124, 588, 1125, 1125, 563, 7, 569, 0, 0, 0, 0, 0, 0, 0x7800000};
const uint32_t kRow720[16] = {746, 745, 0, 0, 750, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0x5000000};
const uint32_t kRow525[16] = {264, 30, 1, 293, 525, 3, 265, 10, 273, 4, 266, 0x20000, 0x40000, 0, 0, 0x2D00000};
const uint32_t kRow625[16] = {311, 33, 1, 346, 625, 625, 312, 6, 319, 5, 318, 0x10000, 0x10000, 0, 0, 0x2D00000};
// A progressive frame has no second field, so the F2 columns e2, e3 and e8 are 0 here and in the
// 720 row.
const uint32_t kRow1080p[16] = {1122, 1125, 0, 0, 1125, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0x7800000};
const uint32_t kRowNone[16] = {};

// Indexed by the numeric value of QRX4Standard, so the order must follow that enum. The last four
// places hold zero rows, which keeps an index up to 15 inside the table.
const uint32_t* const kExtractTiming[16] = {
    kRow1080,  kRow720,   kRow525,   kRow625,   kRow1080p, kRow1080p, kRow1080p, kRow1080,
    kRow1080p, kRow1080p, kRow1080p, kRow1080p, kRowNone,  kRowNone,  kRowNone,  kRowNone,
};

bool IsAddressSizeCode(uint32_t code) {
    return code == QRX4_FRAMESIZE_8MB || code == QRX4_FRAMESIZE_16MB || code == QRX4_FRAMESIZE_32MB;
}

}  // namespace

// None of the three base functions checks its index; a caller must bound it first, or the address
// lands past the last block.
uint32_t InserterBase(uint32_t output) { return kRegAncInserterBase + kRegAncBlockStride * output; }
uint32_t ExtractorBase(uint32_t input) { return kRegAncExtractorBase + kRegAncBlockStride * input; }
uint32_t AuxExtractorBase(uint32_t index) { return kRegAuxExtractorBase + kRegAncBlockStride * index; }

const uint32_t* ExtractTimingRow(QRX4Standard standard) {
    return standard < 16 ? kExtractTiming[standard] : kRowNone;
}

// The second line is a range test and relies on the enum order: a standard placed between these
// two values counts as progressive.
bool IsProgressive(QRX4Standard s) {
    return s == QRX4_STANDARD_720 || s == QRX4_STANDARD_1080p || s == QRX4_STANDARD_2Kx1080p ||
           (s >= QRX4_STANDARD_3840x2160p && s <= QRX4_STANDARD_8192);
}

bool IsSD(QRX4Standard s) { return s == QRX4_STANDARD_525 || s == QRX4_STANDARD_625; }

bool ResolveStandard(CQRX4Card& card, uint32_t index, uint32_t channel, QRX4Standard standard,
                     QRX4Standard& outStandard) {
    if (standard < QRX4_STANDARD_INVALID) {
        outStandard = standard;
        return true;
    }
    // Channels run from 0 to 7, and a larger argument means the block's own: channel 99 with index
    // 3 looks up channel 3.
    const uint32_t lookup = channel <= 7 ? channel : index;
    QRX4Standard current = QRX4_STANDARD_INVALID;
    if (card.IsChannelInvalid(lookup) || !card.GetStandard(current, lookup) || current >= QRX4_STANDARD_INVALID)
        return false;
    outStandard = current;
    return true;
}

bool ProbeInserterControlBit29(CQRX4Card& card, uint32_t output, bool& outPositive) {
    outPositive = false;
    const uint32_t control = InserterBase(output) + kInsertControl;
    uint32_t value = 0;
    // The bit is not put back after the probe, so on an inserter that holds it, it stays set.
    if (!card.WriteRegister(control, 1, Bit(29), 29) || !card.ReadRegister(control, value, Bit(29), 29))
        return false;
    outPositive = value == 1;
    return true;
}

bool InFrameMemory(CQRX4Card& card, uint64_t end) {
    // An end of exactly 4 GB passes, because the last byte, end - 1, still fits in 32 bits.
    if (end > kWireLimit)
        return false;
    const uint64_t memory = card.GetFeatureValue(kFeatureActiveMemoryBytes);
    return memory == 0 || end <= memory;
}

bool LocateFrame(CQRX4Card& card, uint32_t index, uint32_t frame, uint32_t channel, uint32_t sizeCode,
                 bool channelMustBeValid, FrameRegions& out) {
    const uint32_t lookup = channel <= 7 ? channel : index;
    if (channelMustBeValid && card.IsChannelInvalid(lookup))
        return false;
    // The by-value sizeCode doubles as the output of the channel lookup, so a fetched code must
    // pass the same test as a given one.
    if (!IsAddressSizeCode(sizeCode) &&
        (card.IsChannelInvalid(lookup) || !card.GetFrameBufferSizeCode(lookup, sizeCode) ||
         !IsAddressSizeCode(sizeCode)))
        return false;
    uint64_t frameBytes = QRX4FramesizeToByteCount(QRX4Framesize(sizeCode));
    bool quad = false, quadQuad = false;
    // A failed query counts as not quad. With both modes on the factors multiply to 16, so an 8 MB
    // frame takes 128 MB.
    if (card.GetQuadFrameEnable(quad, channel) && quad)
        frameBytes *= 4;
    if (card.GetQuadQuadFrameEnable(quadQuad, channel) && quadQuad)
        frameBytes *= 4;
    // In 32 bits a frame past 4 GB wrapped round to the bottom of memory; a
    // frame past the card's memory aims the block at nothing.
    const uint64_t end = frameBytes * (uint64_t(frame) + 1);
    if (!InFrameMemory(card, end))
        return false;
    // The offsets are read anew on each call, so a change made through SetAncFieldOffsets reaches
    // a block when its addresses are next written.
    uint32_t f1 = 0, f2 = 0;
    if (!card.ReadRegister(kVRegAncField1Offset, f1) || !card.ReadRegister(kVRegAncField2Offset, f2))
        return false;
    // Field 1 lies below field 2 inside the frame; other offsets point into
    // the frame before or into field 2.
    if (f1 < f2 || f1 > frameBytes)
        return false;
    out.end = end;
    out.f1 = f1;
    out.f2 = f2;
    return true;
}

bool WriteDIDs(CQRX4Card& card, uint32_t firstReg, uint32_t registerCount, const QRX4DIDSet& dids) {
    auto next = dids.begin();
    bool ok = true;
    for (uint32_t r = 0; r < registerCount; ++r) {
        uint32_t word = 0;
        // Sixteen DIDs starting A0, A1, A2, A3 give 0xA3A2A1A0 as the first word; with five
        // registers the last is written as 0.
        for (uint32_t place = 0; place < 4 && next != dids.end(); ++place, ++next)
            word |= uint32_t(*next) << (8 * place);
        // The write stands left of the && so that an earlier failure cannot short-circuit it.
        ok = card.WriteRegister(firstReg + r, word) && ok;
    }
    return ok;
}

void ReadDIDs(CQRX4Card& card, uint32_t firstReg, uint32_t registerCount, QRX4DIDSet& outDids) {
    outDids.clear();
    for (uint32_t r = 0; r < registerCount; ++r) {
        uint32_t word = 0;
        if (!card.ReadRegister(firstReg + r, word))
            word = 0;
        // A zero byte marks an empty place and is skipped; the set folds duplicates into one
        // member.
        for (uint32_t place = 0; place < 4; ++place)
            if (const uint8_t did = uint8_t(word >> (8 * place)))
                outDids.insert(did);
    }
}

bool ReadUsedBytes(CQRX4Card& card, uint32_t reg, uint32_t& outBytes) {
    outBytes = 0;
    uint32_t value = 0;
    // The count of an overrun field is withheld: 0x10000400 gives false and 0, while 0x400 gives
    // true and 1024.
    if (!card.ReadRegister(reg, value) || (value & Bit(kOverrunBit)))
        return false;
    outBytes = value & kUsedBytesMask;
    return true;
}

bool ReadOverrun(CQRX4Card& card, uint32_t base, uint32_t which, bool& outOverrun) {
    outOverrun = false;
    if (which > 2)
        return false;
    uint32_t value = 0;
    // The total and the two field registers are consecutive, so which = 2 reads offset 8. Being
    // unsigned, which needs no lower bound check.
    if (!card.ReadRegister(base + kExtractMemoryTotal + which, value, Bit(kOverrunBit), kOverrunBit))
        return false;
    outOverrun = value != 0;
    return true;
}

}  // namespace QRX4AncBlocks
