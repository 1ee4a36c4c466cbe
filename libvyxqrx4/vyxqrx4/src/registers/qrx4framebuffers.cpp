// Frame buffers and channel control: each channel's pixel format, mode,
// frames and switches, the card's frame-buffer size, and channel enables.
#include "vyxqrx4/src/card/qrx4card.h"

#include <cstdio>

#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/registers/qrx4registerlog.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

VYX_LOG_FILE("qrx4framebuffers");

namespace {

const uint32_t kMROutputEnableBit = 20;
const uint32_t kMRQuadrantEnableBit = 24;
// A feature number to pass to GetFeatureValue, not a count; the number of frame stores is what
// that query returns.
const uint32_t kFrameStoreCount = 2025;

// The bit has inverted sense: 1 switches the channel off and 0 switches it on.
const uint32_t kDisableBit = 7;
const uint32_t kSizeCodeMask = 0x300000;
const uint32_t kSizeCodeShift = 20;

uint32_t Bit(uint32_t n) { return 1u << n; }

// The bit number serves as both mask and shift, so the value to pass is 0 or 1. The channel is
// tested first because it indexes the register table.
bool WriteChannelControlBit(CQRX4Card& card, uint32_t channel, uint32_t bit, uint32_t value) {
    if (card.IsChannelInvalid(channel))
        return false;
    return card.WriteRegister(kQRX4ChannelControlRegs[channel], value, Bit(bit), bit);
}

bool ReadChannelControlBit(CQRX4Card& card, uint32_t channel, uint32_t bit, uint32_t& outValue) {
    if (card.IsChannelInvalid(channel))
        return false;
    uint32_t value = 0;
    if (!card.ReadRegister(kQRX4ChannelControlRegs[channel], value, Bit(bit), bit))
        return false;
    // Copied only after a good read, so the caller's variable keeps its value on failure.
    outValue = value;
    return true;
}

// The frame stores that are (or are not) enabled; a failed query is counted.
bool ListChannels(CQRX4Card& card, QRX4ChannelSet& outChannels, bool enabled) {
    outChannels.clear();
    uint32_t failures = 0;
    // A channel whose query fails goes into neither list and makes the result false, but the
    // remaining channels are still listed.
    for (uint32_t c = 0; c < card.GetFeatureValue(kFrameStoreCount); ++c) {
        bool isEnabled = false;
        if (!card.IsChannelEnabled(c, isEnabled))
            ++failures;
        else if (isEnabled == enabled)
            outChannels.insert(QRX4Channel(c));
    }
    return failures == 0;
}

// The frame-buffer size of the two rasters differs and nothing overrides it.
bool SizeDiffers(CQRX4Card& card, QRX4FrameGeometry oldGeometry, QRX4FrameBufferFormat oldFormat,
                 QRX4FrameGeometry newGeometry, QRX4FrameBufferFormat newFormat) {
    const QRX4DeviceID id = card.GetDeviceID();
    // All three conditions must hold. An override fixes the size by its code, so a different
    // raster does not call for a change then; that test, which reads a register, comes last.
    return card.IsFeatureSupported(1) &&
           QRX4DeviceFrameBufferSizeFor(id, oldGeometry, oldFormat) !=
               QRX4DeviceFrameBufferSizeFor(id, newGeometry, newFormat) &&
           !card.IsFrameBufferSizeOverridden();
}

}  // namespace

// --- Pixel format ---

bool CQRX4Card::SetFrameBufferFormat(uint32_t channel, QRX4FrameBufferFormat format, uint32_t transferCharacteristics,
                                     uint32_t colorimetry, uint32_t luminance) {
    // The multi-raster output has one fixed format: asking for it succeeds without a write, and
    // any other format fails.
    if (IsMultiRasterChannel(channel))
        return format == QRX4_FBF_8BIT_YCBCR;
    if (IsChannelInvalid(channel))
        return false;
    QRX4FrameGeometry geometry = QRX4_FG_INVALID;
    QRX4FrameBufferFormat old = QRX4_FBF_INVALID;
    // The old format and the geometry are needed for the size comparison and the log text, so an
    // unreadable one ends the call before anything is written.
    if (!GetFrameGeometryAndFormat(channel, geometry, old))
        return false;
    const uint32_t reg = kQRX4ChannelControlRegs[channel];
    // The five-bit format is split over the register: the low four bits go to bits 1 to 4 and the
    // fifth to bit 6. Format 0x13 writes 3 and then 1; the second write is skipped if the first
    // fails.
    const bool result = WriteRegister(reg, format & 0xF, 0x1E, 1) && WriteRegister(reg, (format >> 4) & 1, 0x40, 6);

    // The cache follows even a failed change: the low bits may have been written.
    if (!RefreshFrameBufferSizeAndCount(fFrameBufferSize, fFrameBufferCount) &&
        IsFrameSizeChangeNeededForFormat(geometry, old, format)) {
        // Reached when the refresh gave nothing, as with a size that is not overridden, and the
        // table sizes of the two formats differ. Otherwise the cached values stay or were already
        // updated by the refresh.
        const QRX4DeviceID id = GetDeviceID();
        fFrameBufferSize = QRX4DeviceFrameBufferSizeFor(id, geometry, format);
        fFrameBufferCount = QRX4DeviceFrameCountFor(id, geometry, format);
    }

    // Setting the format a channel already has is logged only if the write fails.
    if (!result || format != old) {
        std::string name;
        GetDisplayName(name);
        const std::string from = QRX4FrameBufferFormatToString(old), to = QRX4FrameBufferFormatToString(format);
        const std::string ch = std::to_string(channel + 1);
        if (!result) {
            VYX_LOG(VideoGeneric, Error,
                    QRX4CardLogPrefix(this, "CQRX4Card::SetFrameBufferFormat") + "'" + name +
                        "': Failed to change channel " + ch + " FBF from " + from + " to " + to);
        } else {
            char sizes[48];
            // The text needs at most 38 characters and a terminator, with eight hex digits and a
            // ten-digit count, so 48 bytes hold it.
            std::snprintf(sizes, sizeof sizes, " (FBSize=0x%08X numFBs=%u)", fFrameBufferSize, fFrameBufferCount);
            VYX_LOG(VideoGeneric, Info,
                    QRX4CardLogPrefix(this, "CQRX4Card::SetFrameBufferFormat") + "'" + name + "': Channel " + ch +
                        " FBF changed from " + from + " to " + to + sizes);
        }
    }

    // The three VPID settings are made even when the format write failed, and their own results do
    // not affect the return value.
    SetVPIDTransferCharacteristics(transferCharacteristics, channel);
    SetVPIDColorimetry(colorimetry, channel);
    SetVPIDLuminance(luminance, channel);
    return result;
}

bool CQRX4Card::SetFrameBufferFormat(const QRX4ChannelSet& channels, QRX4FrameBufferFormat format,
                                     uint32_t transferCharacteristics, uint32_t colorimetry, uint32_t luminance) {
    return QRX4ForEachMember(channels, [&](uint32_t c) {
        return SetFrameBufferFormat(c, format, transferCharacteristics, colorimetry, luminance);
    });
}

bool CQRX4Card::GetFrameBufferFormat(uint32_t channel, QRX4FrameBufferFormat& outFormat) {
    if (IsMultiRasterChannel(channel)) {
        outFormat = QRX4_FBF_8BIT_YCBCR;
        return true;
    }
    if (IsChannelInvalid(channel))
        return false;
    uint32_t low = 0, high = 0;
    if (!ReadRegister(kQRX4ChannelControlRegs[channel], low, 0x1E, 1) ||
        !ReadRegister(kQRX4ChannelControlRegs[channel], high, 0x40, 6))
        return false;
    // Joins the two parts SetFrameBufferFormat wrote: high 1 and low 3 give 0x13.
    outFormat = QRX4FrameBufferFormat((high << 4) | low);
    return true;
}

bool CQRX4Card::GetFrameGeometryAndFormat(uint32_t channel, QRX4FrameGeometry& outGeometry,
                                          QRX4FrameBufferFormat& outFormat) {
    // The geometry is always that of channel 0, whichever channel is asked for. Both queries are
    // made before their results are combined, so the format can be valid even when the method
    // returns false.
    const bool geometryRead = GetFrameGeometry(outGeometry, 0);
    return GetFrameBufferFormat(channel, outFormat) && geometryRead;
}

bool CQRX4Card::GetLargestFrameBufferFormat(QRX4FrameBufferFormat& outFormat) {
    QRX4FrameBufferFormat first = QRX4_FBF_INVALID, second = QRX4_FBF_8BIT_YCBCR;
    if (!GetFrameBufferFormat(0, first))
        return false;
    // An unreadable second channel is accepted if feature 2009 reports fewer than two; second then
    // keeps its starting format for the comparison.
    if (!GetFrameBufferFormat(1, second) && GetFeatureValue(2009) >= 2)
        return false;
    QRX4FrameGeometry geometry = QRX4_FG_INVALID;
    if (!GetFrameGeometry(geometry, 0))
        return false;
    const QRX4DeviceID id = GetDeviceID();
    // The comparison is by table size at channel 0's geometry, and equal sizes favour the first
    // channel.
    outFormat = QRX4DeviceFrameBufferSizeFor(id, geometry, second) > QRX4DeviceFrameBufferSizeFor(id, geometry, first)
                    ? second
                    : first;
    return true;
}

// --- Channel control switches ---

bool CQRX4Card::SetMode(uint32_t channel, uint32_t mode) {
    if (IsMultiRasterChannel(channel))
        return mode == 1;  // the multi-raster output always captures
    if (IsChannelInvalid(channel))
        return false;
    return WriteRegister(kQRX4ChannelControlRegs[channel], mode, 0x1, 0);
}

bool CQRX4Card::SetMode(const QRX4ChannelSet& channels, uint32_t mode) {
    return QRX4ForEachMember(channels, [&](uint32_t c) { return SetMode(c, mode); });
}

bool CQRX4Card::GetMode(uint32_t channel, uint32_t& outMode) {
    if (IsMultiRasterChannel(channel)) {
        outMode = 1;
        return true;
    }
    if (IsChannelInvalid(channel))
        return false;
    uint32_t value = 0;
    if (!ReadRegister(kQRX4ChannelControlRegs[channel], value, 0x1, 0))
        return false;
    outMode = value;
    return true;
}

bool CQRX4Card::SetFrameBufferOrientation(uint32_t channel, uint32_t value) {
    // Only the value 0 is accepted for the multi-raster output, and nothing is written for it.
    if (IsMultiRasterChannel(channel))
        return value == 0;
    return WriteChannelControlBit(*this, channel, 10, value);
}

bool CQRX4Card::GetFrameBufferOrientation(uint32_t channel, uint32_t& outValue) {
    if (IsMultiRasterChannel(channel)) {
        outValue = 0;
        return true;
    }
    return ReadChannelControlBit(*this, channel, 10, outValue);
}

bool CQRX4Card::SetDRTDisplay(uint32_t channel, uint32_t value) { return WriteChannelControlBit(*this, channel, 11, value); }

bool CQRX4Card::GetDRTDisplay(uint32_t channel, uint32_t& outValue) {
    return ReadChannelControlBit(*this, channel, 11, outValue);
}

bool CQRX4Card::SetDitherFor8BitInputs(uint32_t channel, uint32_t value) {
    return WriteChannelControlBit(*this, channel, 16, value);
}

bool CQRX4Card::GetDitherFor8BitInputs(uint32_t channel, uint32_t& outValue) {
    return ReadChannelControlBit(*this, channel, 16, outValue);
}

bool CQRX4Card::SetChannelControlBit18(uint32_t channel, uint32_t value) {
    return WriteChannelControlBit(*this, channel, 18, value);
}

bool CQRX4Card::GetChannelControlBit18(uint32_t channel, uint32_t& outValue) {
    return ReadChannelControlBit(*this, channel, 18, outValue);
}

bool CQRX4Card::SetChannel1ControlBit5(uint32_t value) { return WriteChannelControlBit(*this, 0, 5, value); }

bool CQRX4Card::GetChannel1ControlBit5(uint32_t& outValue) { return ReadChannelControlBit(*this, 0, 5, outValue); }

bool CQRX4Card::SetFrameBufferConversionMode(uint32_t channel, uint32_t mode) {
    if (IsChannelInvalid(channel))
        return false;
    const uint32_t reg = kQRX4ChannelControlRegs[channel];
    // The three-bit mode is split: its lowest bit goes to bit 17 and the other two to bits 25 and
    // 26. Mode 6 writes 0 and then 3.
    return WriteRegister(reg, mode & 1, Bit(17), 17) && WriteRegister(reg, (mode >> 1) & 3, 0x6000000, 25);
}

bool CQRX4Card::GetFrameBufferConversionMode(uint32_t channel, uint32_t& outMode) {
    // This stays in place after a failure, but 5 is also a mode the register can hold (1 + 2 * 2),
    // so the return value has to be checked.
    outMode = 5;
    if (IsChannelInvalid(channel))
        return false;
    const uint32_t reg = kQRX4ChannelControlRegs[channel];
    uint32_t low = 0, high = 0;
    if (!ReadRegister(reg, low, Bit(17), 17) || !ReadRegister(reg, high, 0x6000000, 25))
        return false;
    outMode = low + 2 * high;
    return true;
}

bool CQRX4Card::SetPulldownMode(uint32_t channel, bool enable) {
    if (IsChannelInvalid(channel))
        return false;
    // Two registers serve all channels: index 1 uses the second, and every other valid index uses
    // the first.
    return WriteRegister(channel == 1 ? kRegCh2ControlExtended : kRegCh1ControlExtended, enable ? 1 : 0, 0x4, 2);
}

bool CQRX4Card::GetPulldownMode(uint32_t channel, bool& outEnable) {
    if (IsChannelInvalid(channel))
        return false;
    return ReadRegisterBool(channel == 1 ? kRegCh2ControlExtended : kRegCh1ControlExtended, outEnable, 0x4, 2);
}

// --- Frames ---

bool CQRX4Card::SetInputFrame(uint32_t channel, uint32_t frame) {
    // The multi-raster frame is an eight-bit field in bits 8 to 15 of a shared register, so it
    // holds frames 0 to 255, while other channels have a whole register.
    if (IsMultiRasterChannel(channel))
        return WriteRegister(kRegMROutControl, frame, 0xFF00, 8);
    if (IsChannelInvalid(channel))
        return false;
    return WriteRegister(kQRX4InputFrameRegs[channel], frame);
}

bool CQRX4Card::GetInputFrame(uint32_t channel, uint32_t& outFrame) {
    uint32_t value = 0;
    if (IsMultiRasterChannel(channel)) {
        if (!ReadRegister(kRegMROutControl, value, 0xFF00, 8))
            return false;
    } else if (IsChannelInvalid(channel) || !ReadRegister(kQRX4InputFrameRegs[channel], value)) {
        return false;
    }
    outFrame = value;
    return true;
}

bool CQRX4Card::SetOutputFrame(uint32_t channel, uint32_t frame) {
    if (IsMultiRasterChannel(channel) || IsChannelInvalid(channel))
        return false;
    return WriteRegister(kQRX4OutputFrameRegs[channel], frame);
}

bool CQRX4Card::GetOutputFrame(uint32_t channel, uint32_t& outFrame) {
    if (IsMultiRasterChannel(channel)) {
        outFrame = 0;
        return false;
    }
    uint32_t value = 0;
    if (IsChannelInvalid(channel) || !ReadRegister(kQRX4OutputFrameRegs[channel], value))
        return false;
    outFrame = value;
    return true;
}

bool CQRX4Card::SetPCIAccessFrame(uint32_t channel, uint32_t frame, bool waitForVertical) {
    if (IsChannelInvalid(channel))
        return false;
    const bool result = WriteRegister(kQRX4PCIAccessFrameRegs[channel], frame);
    // The wait comes after the write and its outcome is dropped, so the result tells only whether
    // the frame number was written.
    if (waitForVertical)
        WaitForOutputVerticalInterrupt(channel);
    return result;
}

bool CQRX4Card::GetPCIAccessFrame(uint32_t channel, uint32_t& outFrame) {
    uint32_t value = 0;
    if (IsChannelInvalid(channel) || !ReadRegister(kQRX4PCIAccessFrameRegs[channel], value))
        return false;
    outFrame = value;
    return true;
}

bool CQRX4Card::SwapPCIAccessAndOutputFrames(uint32_t channel) {
    if (IsChannelInvalid(channel))
        return false;
    uint32_t pci = 0, output = 0;
    // Both frames are read before either is written, or one would be lost: PCI 4 and output 7
    // become output 4 and PCI 7. The PCI register is written directly because SetPCIAccessFrame
    // would not return the result of the wait. A failure part way leaves the earlier steps in
    // effect.
    return GetPCIAccessFrame(channel, pci) && GetOutputFrame(channel, output) && SetOutputFrame(channel, pci) &&
           WriteRegister(kQRX4PCIAccessFrameRegs[channel], output) && WaitForOutputVerticalInterrupt(channel);
}

// --- Enables ---

bool CQRX4Card::DisableChannel(uint32_t channel) {
    if (IsMultiRasterChannel(channel))
        return SetMultiRasterEnable(false);
    return WriteChannelControlBit(*this, channel, kDisableBit, 1);
}

bool CQRX4Card::EnableChannel(uint32_t channel) {
    if (IsMultiRasterChannel(channel))
        return SetMultiRasterEnable(true);
    return WriteChannelControlBit(*this, channel, kDisableBit, 0);
}

bool CQRX4Card::IsChannelEnabled(uint32_t channel, bool& outEnabled) {
    if (IsMultiRasterChannel(channel))
        return IsMultiRasterEnabled(outEnabled);
    uint32_t disabled = 0;
    if (!ReadChannelControlBit(*this, channel, kDisableBit, disabled))
        return false;
    outEnabled = disabled == 0;
    return true;
}

bool CQRX4Card::DisableChannels(const QRX4ChannelSet& channels) {
    return QRX4ForEachMember(channels, [&](uint32_t c) { return DisableChannel(c); });
}

bool CQRX4Card::EnableChannels(const QRX4ChannelSet& channels, bool disableOthers) {
    uint32_t failures = 0;
    // The count is asked again for every index.
    for (uint32_t c = 0; c < GetFeatureValue(kFrameStoreCount); ++c) {
        // Set members at or above the frame store count are not reached. With disableOthers, an
        // empty set switches off every frame store.
        if (channels.count(QRX4Channel(c))) {
            if (!EnableChannel(c))
                ++failures;
        } else if (disableOthers) {
            // A failed disable is not counted; only failed enables make the result false.
            DisableChannel(c);
        }
    }
    return failures == 0;
}

bool CQRX4Card::GetEnabledChannels(QRX4ChannelSet& outChannels) { return ListChannels(*this, outChannels, true); }

bool CQRX4Card::GetDisabledChannels(QRX4ChannelSet& outChannels) { return ListChannels(*this, outChannels, false); }

bool CQRX4Card::SetMultiRasterEnable(bool enable) {
    // The mask keeps the rest of the register, which includes the input frame in bits 8 to 15.
    return HasMultiRasterWidget() &&
           WriteRegister(kRegMROutControl, enable ? 1 : 0, Bit(kMROutputEnableBit), kMROutputEnableBit);
}

bool CQRX4Card::IsMultiRasterEnabled(bool& outEnabled) {
    if (!HasMultiRasterWidget())
        return false;
    bool any = false;
    // The answer comes from bit 24 of four consecutive quadrant registers, not from the bit
    // SetMultiRasterEnable writes. One enabled quadrant is enough, but all four must be readable.
    for (uint32_t q = 0; q < 4; ++q) {
        uint32_t value = 0;
        if (!ReadRegister(kRegMRQ1Control + q, value))
            return false;
        any = any || (value & Bit(kMRQuadrantEnableBit)) != 0;
    }
    outEnabled = any;
    return true;
}

// --- Frame-buffer size: one field of the card, in channel 1's control register ---

bool CQRX4Card::GetFrameBufferSizeCode(uint32_t channel, uint32_t& outCode) {
    // 16 lies outside the two-bit range and marks an unknown size; it is also the starting value
    // ChannelFrameBytes uses.
    outCode = 16;
    // The channel is only validated: every valid channel gets the same answer.
    if (IsChannelInvalid(channel))
        return false;
    uint32_t code = 0;
    if (!ReadRegister(kQRX4ChannelControlRegs[0], code, kSizeCodeMask, kSizeCodeShift))
        return false;
    outCode = code;
    return true;
}

// Changes the two size bits alone. Unlike SetFrameBufferSizeCode, it neither sets the override bit
// nor refreshes the cached size and count.
bool CQRX4Card::SetFrameBufferSizeBits(uint32_t channel, uint32_t code) {
    if (IsChannelInvalid(channel) || code > 3)
        return false;
    return WriteRegister(kQRX4ChannelControlRegs[0], code, kSizeCodeMask, kSizeCodeShift);
}

bool CQRX4Card::IsFrameBufferSizeOverridden() {
    if (!QRX4DeviceSupportsFrameSizeOverride(GetDeviceID()))
        return false;
    bool overridden = false;
    // A failed read counts as not overridden.
    return ReadRegisterBool(kQRX4ChannelControlRegs[0], overridden, Bit(29), 29) && overridden;
}

bool CQRX4Card::SetFrameBufferSizeCode(uint32_t code) {
    if (code > 3 || !QRX4DeviceSupportsFrameSizeOverride(GetDeviceID()))
        return false;
    uint32_t value = 0;
    if (!ReadRegister(kQRX4ChannelControlRegs[0], value))
        return false;
    // The code and the override bit go out in one write, so the card does not hold a new code
    // without its override. Code 2 contributes 0x00200000 and 0x20000000.
    value = (value & ~kSizeCodeMask) | (code << kSizeCodeShift) | Bit(29);
    if (!WriteRegister(kQRX4ChannelControlRegs[0], value))
        return false;
    // Has to follow the write, because the refresh reads the code and the override bit back from
    // the register. If that fails, the result is false although the register has changed.
    return RefreshFrameBufferSizeAndCount(fFrameBufferSize, fFrameBufferCount);
}

bool CQRX4Card::RefreshFrameBufferSizeAndCount(uint32_t& outSize, uint32_t& outCount) {
    uint32_t code = 0;
    if (!IsFrameBufferSizeOverridden() ||
        !ReadRegister(kQRX4ChannelControlRegs[0], code, kSizeCodeMask, kSizeCodeShift))
        return false;
    // The frame count is taken as the one for 8 MB frames and scaled against the size: 64 frames
    // of 8 MB become 128 of 4 MB or 32 of 16 MB.
    uint32_t size = 0, count = GetNumberOfFrames();
    switch (code) {
    case 0: size = 0x200000; count *= 4; break;
    case 1: size = 0x400000; count *= 2; break;
    case 2: size = 0x800000; break;
    default: size = 0x1000000; count /= 2; break;
    }
    QRX4FrameGeometry geometry = QRX4_FG_INVALID;
    GetFrameGeometry(geometry, 0);
    // Four-raster geometries make a frame four or sixteen times larger and the count smaller by
    // the same factor: code 2 with 64 frames and 4x1920x1080 gives 32 MB and 16 frames. The
    // division rounds down.
    if (geometry == QRX4_FG_4x1920x1080 || geometry == QRX4_FG_4x2048x1080) {
        size *= 4;
        count /= 4;
    } else if (geometry == QRX4_FG_4x3840x2160 || geometry == QRX4_FG_4x4096x2160) {
        size *= 16;
        count /= 16;
    }
    // The outputs are set only here, at the end, because callers pass the cached members
    // themselves and a failed refresh must leave those as they were.
    outSize = size;
    outCount = count;
    return true;
}

bool CQRX4Card::IsFrameSizeChangeNeededForFormat(QRX4FrameGeometry geometry, QRX4FrameBufferFormat oldFormat,
                                                 QRX4FrameBufferFormat newFormat) {
    // The geometry is the same on both sides, so only the format can make the sizes differ.
    return SizeDiffers(*this, geometry, oldFormat, geometry, newFormat);
}

bool CQRX4Card::IsFrameSizeChangeNeededForGeometry(QRX4FrameGeometry oldGeometry, QRX4FrameGeometry newGeometry,
                                                   QRX4FrameBufferFormat format) {
    return SizeDiffers(*this, oldGeometry, format, newGeometry, format);
}
