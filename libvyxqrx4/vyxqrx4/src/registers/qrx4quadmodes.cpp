// Quad, quad-quad and 2SI frame modes: frame stores ganged into one 4x or
// 16x raster, and the copy of one channel's format fields to its group.
#include "vyxqrx4/src/card/qrx4card.h"

#include <initializer_list>

#include "vyxqrx4/src/registers/qrx4formatcopy.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

// Bit numbers in kRegGlobalControl2, which also holds the 2SI pair bits 20 to 23. Channel
// arguments count from 0, so channels 1-4 here are 0 to 3 in the code.
const uint32_t kQuadBitLow = 3;    // quad mode, channels 1-4
const uint32_t kQuadBitHigh = 12;  // quad mode, channels 5-8
const uint32_t kTsiBit = 24;       // per-channel 2SI mode (feature 79)
const uint32_t kQuadQuadSquaresBit = 4;

// The bit member is a position, not a mask: WriteBits shifts 1 by it, so 12 becomes 0x1000.
struct BitWrite {
    uint32_t reg, bit, value;
};

// The writes in order, stopping at the first that fails.
bool WriteBits(CQRX4Card& card, std::initializer_list<BitWrite> writes) {
    // Writes made before a failure are not rolled back, so a false result can leave a mode half
    // switched.
    for (const BitWrite& w : writes)
        if (!card.WriteRegister(w.reg, w.value, 1u << w.bit, w.bit))
            return false;
    return true;
}

uint32_t QuadBitOf(uint32_t channel) { return channel < 4 ? kQuadBitLow : kQuadBitHigh; }
// Two neighbouring channels share a bit: 4 and 5 both give 20 + 2 = 22.
uint32_t TsiPairBitOf(uint32_t channel) { return 20 + channel / 2; }
uint32_t QuadQuadBitOf(uint32_t channel) { return channel < 2 ? 2 : 3; }

// Bit 24 of the global control registers of channels 1 to 4.
bool WriteTsiBits(CQRX4Card& card, uint32_t value) {
    return WriteBits(card, {{kQRX4GlobalControlRegs[0], kTsiBit, value},
                            {kQRX4GlobalControlRegs[1], kTsiBit, value},
                            {kQRX4GlobalControlRegs[2], kTsiBit, value},
                            {kQRX4GlobalControlRegs[3], kTsiBit, value}});
}

// The quad bits of both halves, then the four 2SI pair bits, cleared.
bool ClearQuadAndPairBits(CQRX4Card& card) {
    return WriteBits(card, {{kRegGlobalControl2, kQuadBitLow, 0},
                            {kRegGlobalControl2, kQuadBitHigh, 0},
                            {kRegGlobalControl2, 20, 0},
                            {kRegGlobalControl2, 21, 0},
                            {kRegGlobalControl2, 22, 0},
                            {kRegGlobalControl2, 23, 0}});
}

}  // namespace

// Reads all six values from the source before writing, so a failed read changes no channel. The
// range includes last; a source inside it is rewritten with its own values and counted.
// outChannelsCopied holds the number of fully written channels, also when the result is false.
bool QRX4CopyVideoFormatFields(CQRX4Card& card, uint32_t source, uint32_t first, uint32_t last,
                               uint32_t& outChannelsCopied) {
    outChannelsCopied = 0;
    if (card.IsChannelInvalid(source))
        return false;
    const uint32_t reg = kQRX4GlobalControlRegs[source];
    const QRX4RegisterField& linkB = kQRX4LinkBModeFields[source];
    uint32_t standard = 0, rate = 0, rate3 = 0, geometry = 0, linkBValue = 0, format = 0;
    if (!card.ReadRegister(reg, standard, 0x380, 7) || !card.ReadRegister(reg, rate, 0x7, 0) ||
        !card.ReadRegister(reg, rate3, 0x400000, 22) || !card.ReadRegister(reg, geometry, 0x78, 3) ||
        !card.ReadRegister(linkB.reg, linkBValue, linkB.mask, linkB.shift) ||
        !card.ReadRegister(kVRegVideoFormatCh1 + source, format))
        return false;
    for (uint32_t c = first; c <= last; ++c) {
        // Checked after earlier channels were written: for 0 to 7 with channel 4 invalid, 0 to 3
        // are copied, the count is 4 and the result is false.
        if (card.IsChannelInvalid(c))
            return false;
        const uint32_t to = kQRX4GlobalControlRegs[c];
        const QRX4RegisterField& toLinkB = kQRX4LinkBModeFields[c];
        // All six are attempted; a channel left partly written ends the copy.
        bool ok = card.WriteRegister(to, standard, 0x380, 7);
        // The write stands left of && so that it runs even after an earlier one failed, while ok
        // stays false.
        ok = card.WriteRegister(to, rate, 0x7, 0) && ok;
        ok = card.WriteRegister(to, rate3, 0x400000, 22) && ok;
        ok = card.WriteRegister(toLinkB.reg, linkBValue, toLinkB.mask, toLinkB.shift) && ok;
        ok = card.WriteRegister(to, geometry, 0x78, 3) && ok;
        ok = card.WriteRegister(kVRegVideoFormatCh1 + c, format) && ok;
        if (!ok)
            return false;
        ++outChannelsCopied;
    }
    return true;
}

bool CQRX4Card::CopyVideoFormat(uint32_t source, uint32_t first, uint32_t last) {
    uint32_t copied = 0;
    return QRX4CopyVideoFormatFields(*this, source, first, last, copied);
}

// --- Square-division quad mode ---

bool CQRX4Card::SetQuadModeEnable(bool enable, uint32_t channel) {
    if (!IsFeatureSupported(7))
        return false;
    // GetQuadModeEnable reports a multi-raster channel as on, so enabling one succeeds without a
    // write and disabling one is refused.
    if (IsMultiRasterChannel(channel))
        return enable;
    if (IsChannelInvalid(channel))
        return false;
    const bool independent = IsIndependentChannelModeActive();
    if (!enable) {
        // Independent channels switch by halves: clearing channel 5 touches bit 12 and leaves
        // channels 0 to 3 alone.
        if (independent)
            return WriteBits(*this, {{kRegGlobalControl2, QuadBitOf(channel), 0}});
        return WriteBits(*this, {{kRegGlobalControl2, kQuadBitLow, 0}, {kRegGlobalControl2, kQuadBitHigh, 0}});
    }
    if (independent) {
        // Square division replaces 2SI, so the pair bits of the same half go off. The format copy
        // comes last and is skipped if a write failed; channel 5 spreads its format over 4 to 7.
        if (channel >= 4)
            return WriteBits(*this, {{kRegGlobalControl2, kQuadBitHigh, 1},
                                     {kRegGlobalControl2, 22, 0},
                                     {kRegGlobalControl2, 23, 0}}) &&
                   CopyVideoFormat(channel, 4, 7);
        return WriteBits(*this, {{kRegGlobalControl2, kQuadBitLow, 1},
                                 {kRegGlobalControl2, 20, 0},
                                 {kRegGlobalControl2, 21, 0}}) &&
               CopyVideoFormat(channel, 0, 3);
    }
    // Without independent channels both halves switch together, and the per-channel 2SI bits are
    // cleared as well as the pair bits.
    return WriteBits(*this, {{kRegGlobalControl2, kQuadBitLow, 1},
                             {kRegGlobalControl2, kQuadBitHigh, 1},
                             {kRegGlobalControl2, 20, 0},
                             {kRegGlobalControl2, 21, 0},
                             {kRegGlobalControl2, 22, 0},
                             {kRegGlobalControl2, 23, 0}}) &&
           WriteTsiBits(*this, 0) && CopyVideoFormat(channel, 0, 7);
}

bool CQRX4Card::GetQuadModeEnable(bool& outEnable, uint32_t channel) {
    outEnable = false;
    if (IsMultiRasterChannel(channel)) {
        outEnable = true;
        return true;
    }
    if (IsChannelInvalid(channel))
        return false;
    const uint32_t bit = QuadBitOf(channel);
    return ReadRegisterBool(kRegGlobalControl2, outEnable, 1u << bit, bit);
}

// --- 2SI mode ---

bool CQRX4Card::SetTsiFrameEnable(bool enable, uint32_t channel) {
    // Feature 79 goes before 6: it selects bit 24 in a channel's own register, while 6 alone uses
    // the pair bits.
    const bool perChannel = IsFeatureSupported(79);
    if (!perChannel && !IsFeatureSupported(6))
        return false;
    if (IsMultiRasterChannel(channel))
        return enable;
    if (IsChannelInvalid(channel))
        return false;
    const bool independent = IsIndependentChannelModeActive();
    const uint32_t value = enable ? 1 : 0;
    if (perChannel) {
        // The older mode bits go off before bit 24 goes on, in both halves whichever channel is
        // asked for. Turning 2SI off leaves them as they are.
        if (enable && !ClearQuadAndPairBits(*this))
            return false;
        if (independent)
            return WriteBits(*this, {{kQRX4GlobalControlRegs[channel], kTsiBit, value}});
        return WriteTsiBits(*this, value) && (!enable || CopyVideoFormat(channel, 0, 7));
    }
    if (independent) {
        if (!enable)
            return WriteBits(*this, {{kRegGlobalControl2, TsiPairBitOf(channel), 0}});
        // Channel 5 sets bit 22, clears bit 12 and copies its format to 4 and 5, since 5 & ~1 is 4
        // and 5 | 1 is 5.
        return WriteBits(*this, {{kRegGlobalControl2, TsiPairBitOf(channel), 1},
                                 {kRegGlobalControl2, QuadBitOf(channel), 0}}) &&
               CopyVideoFormat(channel, channel & ~1u, channel | 1u);
    }
    if (!enable)
        return WriteBits(*this, {{kRegGlobalControl2, 20, 0},
                                 {kRegGlobalControl2, 21, 0},
                                 {kRegGlobalControl2, 22, 0},
                                 {kRegGlobalControl2, 23, 0}});
    return WriteBits(*this, {{kRegGlobalControl2, kQuadBitLow, 0},
                             {kRegGlobalControl2, kQuadBitHigh, 0},
                             {kRegGlobalControl2, 20, 1},
                             {kRegGlobalControl2, 21, 1},
                             {kRegGlobalControl2, 22, 1},
                             {kRegGlobalControl2, 23, 1}}) &&
           CopyVideoFormat(channel, 0, 7);
}

bool CQRX4Card::GetTsiFrameEnable(bool& outEnable, uint32_t channel) {
    outEnable = false;
    const bool perChannel = IsFeatureSupported(79);
    if (!perChannel && !IsFeatureSupported(6))
        return false;
    if (IsMultiRasterChannel(channel)) {
        outEnable = true;
        return true;
    }
    if (IsChannelInvalid(channel))
        return false;
    if (perChannel) {
        bool quadQuad = false;
        // A channel in quad-quad mode counts as 2SI even if its own bit 24 is clear. If this read
        // fails, bit 24 decides.
        if (GetQuadQuadFrameEnable(quadQuad, channel) && quadQuad) {
            outEnable = true;
            return true;
        }
        // The channel's own register, whatever the independent channel mode.
        return ReadRegisterBool(kQRX4GlobalControlRegs[channel], outEnable, 1u << kTsiBit, kTsiBit);
    }
    const uint32_t bit = TsiPairBitOf(channel);
    return ReadRegisterBool(kRegGlobalControl2, outEnable, 1u << bit, bit);
}

// --- Quad frame mode of the kind the device uses ---

bool CQRX4Card::SetQuadFrameEnable(bool enable, uint32_t channel) {
    if (!IsFeatureSupported(7))
        return false;
    if (IsMultiRasterChannel(channel))
        return enable;
    if (!enable) {
        if (IsChannelInvalid(channel))
            return false;
        // Either kind may be on, so both are turned off. The results are dropped because
        // SetTsiFrameEnable returns false on a device with neither feature 79 nor 6. True
        // therefore means the channel was accepted, not that the writes succeeded.
        SetTsiFrameEnable(false, channel);
        SetQuadModeEnable(false, channel);
        return true;
    }
    if (IsFeatureSupported(79) || IsFeatureSupported(6))
        return SetTsiFrameEnable(true, channel);
    return SetQuadModeEnable(true, channel);
}

bool CQRX4Card::GetQuadFrameEnable(bool& outEnable, uint32_t channel) {
    outEnable = false;
    bool quad = false, tsi = false, tsiOk = true;
    const bool result = GetQuadModeEnable(quad, channel);
    if (IsFeatureSupported(6) || IsFeatureSupported(79))
        tsiOk = GetTsiFrameEnable(tsi, channel);
    // Either kind counts as on, but a failed 2SI read forces false here. The return value follows
    // the quad read alone.
    outEnable = result && tsiOk && (quad || tsi);
    return result;
}

// --- Quad-quad modes ---

bool CQRX4Card::SetQuadQuadFrameEnable(bool enable, uint32_t channel) {
    // An invalid channel touches nothing, like every other index gate.
    if (!IsFeatureSupported(82) || IsMultiRasterChannel(channel) || IsChannelInvalid(channel))
        return false;
    const bool independent = IsIndependentChannelModeActive();
    bool result = true;
    if (enable) {
        uint32_t first = 0, count = 4;
        // Independent pairs are 0-1 and 2-3: channel 3 gives first 2 and count 2. Otherwise
        // channels 0 to 3 all enter quad frame mode before the quad-quad bits are set.
        if (independent) {
            first = channel < 2 ? 0 : 2;
            count = channel < 4 ? 2 : 0;
        }
        for (uint32_t c = first; c < first + count && result; ++c)
            result = SetQuadFrameEnable(true, c);
    } else {
        // Squares mode is built on quad-quad, so its bit goes off first. Called with false, that
        // method does not call back here, so the two cannot recurse endlessly.
        result = SetQuadQuadSquaresEnable(false);
    }
    const uint32_t value = enable ? 1 : 0;
    if (!independent) {
        WriteRegister(kRegGlobalControl3, value, 0x4, 2);
        WriteRegister(kRegGlobalControl3, value, 0x8, 3);
    } else if (result) {
        const uint32_t bit = QuadQuadBitOf(channel);
        result = WriteRegister(kRegGlobalControl3, value, 1u << bit, bit);
    }
    // The caller's channel sets the format for its pair: channel 3 is copied to 2 and 3.
    if (enable && result)
        return channel < 2 ? CopyVideoFormat(channel, 0, 1) : CopyVideoFormat(channel, 2, 3);
    return result;
}

bool CQRX4Card::GetQuadQuadFrameEnable(bool& outEnable, uint32_t channel) {
    outEnable = false;
    // Lacking feature 82 is a valid "not on", not a failure, so GetTsiFrameEnable can ask without
    // testing the feature. GetQuadQuadSquaresEnable returns false instead.
    if (!IsFeatureSupported(82))
        return true;
    const uint32_t bit = QuadQuadBitOf(channel);
    return ReadRegisterBool(kRegGlobalControl3, outEnable, 1u << bit, bit);
}

bool CQRX4Card::SetQuadQuadSquaresEnable(bool enable) {
    if (!IsFeatureSupported(82))
        return false;
    if (enable) {
        // The order matters: quad frames on 0 to 3, then quad-quad with 0 and 2 standing for their
        // pairs, and the squares bit last, so a failed step leaves it unset. Turning off clears
        // that bit alone.
        for (uint32_t c = 0; c < 4; ++c)
            if (!SetQuadFrameEnable(true, c))
                return false;
        if (!SetQuadQuadFrameEnable(true, 0) || !SetQuadQuadFrameEnable(true, 2))
            return false;
    }
    return WriteRegister(kRegGlobalControl3, enable ? 1 : 0, 1u << kQuadQuadSquaresBit, kQuadQuadSquaresBit);
}

bool CQRX4Card::GetQuadQuadSquaresEnable(bool& outEnable) {
    if (!IsFeatureSupported(82))
        return false;
    return ReadRegisterBool(kRegGlobalControl3, outEnable, 1u << kQuadQuadSquaresBit, kQuadQuadSquaresBit);
}

bool CQRX4Card::GetTsiMuxSyncFail(bool& outFailed, uint32_t mux) {
    outFailed = false;
    if (!IsFeatureSupported(6) || mux > 7)
        return false;
    uint32_t value = 0;
    if (!ReadRegister(kRegSDIInput3GStatus, value, 0xF0000, 16))
        return false;
    // The read has moved bit 16 down to bit 0. With bit 18 set the value is 4, and mux 2 gives (4
    // >> 2) & 1 = 1, a sync failure.
    outFailed = ((value >> mux) & 1) != 0;
    return true;
}
