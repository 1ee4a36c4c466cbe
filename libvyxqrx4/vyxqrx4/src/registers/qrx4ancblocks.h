#ifndef VYXQRX4_SRC_REGISTERS_QRX4ANCBLOCKS_H
#define VYXQRX4_SRC_REGISTERS_QRX4ANCBLOCKS_H

// What the SDI ancillary extractors and inserters and the HDMI auxiliary
// extractors share: block bases, the field offset registers, the timing rows,
// the standard and region-address rules, the ignore-list packing and the
// usage registers. Internal to the card API.
#include <cstdint>

#include "vyxqrx4/src/devices/qrx4deviceids.h"
#include "vyxqrx4/src/vocab/qrx4channeldefines.h"
#include "vyxqrx4/src/vocab/qrx4videodefines.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

class CQRX4Card;

namespace QRX4AncBlocks {

// Models whose field buffers hold a monitor copy below each main region.
inline bool HasMonitorRegions(QRX4DeviceID id) { return id == DEVICE_ID_EVIP_2110 || id == DEVICE_ID_EVIP_2110_RGB12; }

// Eight blocks of each kind; four auxiliary extractors.
const uint32_t kSDIBlockCount = 8;
const uint32_t kAuxBlockCount = 4;

// The first register of inserter, extractor or aux extractor n (from 0).
uint32_t InserterBase(uint32_t output);
uint32_t ExtractorBase(uint32_t input);
uint32_t AuxExtractorBase(uint32_t index);

// Offsets both kinds of extractor share.
const uint32_t kExtractControl = 0;
const uint32_t kExtractF1Start = 1;
const uint32_t kExtractF1End = 2;
const uint32_t kExtractF2Start = 3;
const uint32_t kExtractMemoryTotal = 6;
const uint32_t kExtractVBlankLines = 9;
const uint32_t kExtractLinesPerFrame = 10;
const uint32_t kExtractFieldIDLines = 11;
const uint32_t kExtractIgnoreDIDs = 12;

const uint32_t kInsertControl = 1;
// An inserter's ST 2110 parameters on the IP cards.
const uint32_t kInsertRtpPayloadID = 16;
const uint32_t kInsertRtpSSRC = 17;
const uint32_t kInsertIPChannel = 18;

inline uint32_t Bit(uint32_t n) { return 1u << n; }

// Extractor timing columns e0..e15 of a standard (0..15); the auxiliary
// extractors use the same rows.
const uint32_t* ExtractTimingRow(QRX4Standard standard);
bool IsProgressive(QRX4Standard standard);
bool IsSD(QRX4Standard standard);

// The standard an initialiser programs: the argument when it is a standard,
// else the one of the channel argument (the block's own channel when the
// argument is no channel). False when that channel is invalid or its
// standard cannot be read or is none.
bool ResolveStandard(CQRX4Card& card, uint32_t index, uint32_t channel, QRX4Standard standard,
                     QRX4Standard& outStandard);

// Sets inserter `output`'s control bit 29 and reads it back. False when either
// access fails (outPositive false); outPositive tells whether the bit held.
bool ProbeInserterControlBit29(CQRX4Card& card, uint32_t output, bool& outPositive);

// Card offsets are 32-bit on the wire.
const uint64_t kWireLimit = uint64_t(1) << 32;
// A range of frame memory ending at `end` can be reached: inside 4 GB and
// inside the card's memory when its size is known (numeric feature 2000
// reads 0 for models the device tables do not know).
bool InFrameMemory(CQRX4Card& card, uint64_t end);

// Where frame `frame`'s ancillary regions lie: `end` is the address just past
// the frame, f1 and f2 the field offsets from it.
struct FrameRegions {
    uint64_t end = 0;
    uint32_t f1 = 0;
    uint32_t f2 = 0;
};
// The frame-size code is the argument when it is 8, 16 or 32 MB, else the
// lookup channel's (the channel argument, or the block index when the
// argument is no channel). Quad factors are the channel argument's. False
// when the code is none of those three, when the frame ends where
// `InFrameMemory` cannot reach, when a field offset cannot be read,
// or when F1 < F2 or F1 is larger than the frame. `channelMustBeValid`: the
// extractors refuse an invalid lookup channel even with a usable code.
bool LocateFrame(CQRX4Card& card, uint32_t index, uint32_t frame, uint32_t channel, uint32_t sizeCode,
                 bool channelMustBeValid, FrameRegions& out);

// Writes the set in ascending order, four per register from `firstReg`, the
// first in bits 0-7, into all `registerCount` registers (0 bytes for empty
// places); members past the room are dropped. Every register is written even
// after a failed write; false when any failed.
bool WriteDIDs(CQRX4Card& card, uint32_t firstReg, uint32_t registerCount, const QRX4DIDSet& dids);
// The non-zero bytes of the registers; an unreadable register counts as empty.
void ReadDIDs(CQRX4Card& card, uint32_t firstReg, uint32_t registerCount, QRX4DIDSet& outDids);

// Bytes captured, from a memory-usage register; 0 and false when the read
// fails or the overrun bit is set.
bool ReadUsedBytes(CQRX4Card& card, uint32_t reg, uint32_t& outBytes);
// Overrun bit of the block's total (which 0), field 1 (1) or field 2 (2)
// usage register; false for another `which` or a failed read.
bool ReadOverrun(CQRX4Card& card, uint32_t base, uint32_t which, bool& outOverrun);

}  // namespace QRX4AncBlocks

#endif
