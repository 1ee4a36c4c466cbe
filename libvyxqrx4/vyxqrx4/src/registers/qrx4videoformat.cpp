// A channel's video format, standard, geometry and rate, the reference source
// and frame pulse, and the SDI output standard.
#include "vyxqrx4/src/card/qrx4card.h"

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/registers/qrx4formatcopy.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/vocab/qrx4formatdescriptor.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4videoformatfromparts.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

// The list number SetVideoFormat hands to GetSupportedItems to learn which formats the device
// takes.
const uint32_t kSupportedVideoFormats = 6;
// Both default positions packed as the timing register holds them: 0x0800 is 2048 for the vertical
// half and 0x1000 is 4096 for the horizontal half. It must stay in step with the defaults that the
// offset functions count from.
const uint32_t kOutputTimingDefaults = 0x08001000;
// The one model whose reference codes 4, 6 and 7 name its further HDMI inputs.
const QRX4DeviceID kFourHDMIInputModel = DEVICE_ID_OVRAHDMI;

// Both ends belong to the range.
bool In(uint32_t value, uint32_t first, uint32_t last) { return value >= first && value <= last; }

// Works on the raw numbers of the video formats. SetVideoFormat uses the answer to swap a
// progressive 2K, 3840 or 4096 standard for its interlaced counterpart, so a format number added
// to the enum may need an entry here.
bool IsSegmentedFrame(uint32_t f) {
    return f == 6 || f == 7 || f == 15 || f == 16 || In(f, 27, 30) || f == 36 || f == 37 || In(f, 80, 82) ||
           In(f, 86, 88) || f == 94 || f == 95 || f == 98 || f == 99 || In(f, 200, 202) || f == 208 || f == 209 ||
           In(f, 250, 252) || f == 258 || f == 259;
}

// Decides the link B bit that SetVideoFormat writes through SetSMPTE372Mode. GetVideoFormat feeds
// that bit back into the search for the format, so a wrong entry here would also change what is
// read back.
bool IsLevelB(uint32_t f) {
    return In(f, 18, 20) || In(f, 117, 121) || In(f, 213, 215) || In(f, 267, 271) || In(f, 300, 307) ||
           In(f, 358, 360) || In(f, 410, 414);
}

// This range and the quad-quad one do not overlap. A format in neither takes the branch of
// SetVideoFormat that turns both quad modes off.
bool IsQuadFamily(uint32_t f) { return In(f, 80, 109) || In(f, 200, 307); }
bool IsQuadQuadFamily(uint32_t f) { return In(f, 350, 360) || In(f, 400, 414); }

// The register field holds standards 0-5 only: the 2K, UHD and 8K standards
// are written as the plain standard their quarter raster has.
QRX4Standard StandardForRegister(QRX4Standard standard) {
    // The mapping loses the width and the quad size. GetStandard recovers the quad size from the
    // quad enable bits, while the 2K width remains in the geometry field.
    switch (standard) {
    case QRX4_STANDARD_2Kx1080p:
    case QRX4_STANDARD_3840x2160p:
    case QRX4_STANDARD_4096x2160p:
    case QRX4_STANDARD_3840HFR:
    case QRX4_STANDARD_4096HFR:
    case QRX4_STANDARD_7680:
    case QRX4_STANDARD_8192:
        return QRX4_STANDARD_1080p;
    case QRX4_STANDARD_2Kx1080i:
    case QRX4_STANDARD_3840i:
    case QRX4_STANDARD_4096i:
        return QRX4_STANDARD_1080;
    default:
        return standard;
    }
}

}  // namespace

// --- Setting and reading the format ---

bool CQRX4Card::SetVideoFormat(QRX4VideoFormat format, bool retail, uint32_t channel) {
    uint32_t taskMode = 0;
    // Task mode 1 forces the retail path whatever the caller passed. If the mode cannot be read,
    // the caller's flag alone decides.
    const bool effectiveRetail = (GetEveryFrameTaskMode(taskMode) && taskMode == 1) || retail;
    const bool independent = IsIndependentChannelModeActive();
    if (independent && IsChannelInvalid(channel))
        return false;
    // Outside independent mode the channel argument is ignored and the first channel is
    // programmed.
    const uint32_t c = independent ? channel : 0;

    int32_t hOffset = 0, vOffset = 0;
    bool hRead = false, vRead = false;
    // The offsets are taken before the first format register changes, because reading them depends
    // on the format then set. They are put back near the end.
    if (effectiveRetail) {
        hRead = GetVideoHorizontalOffset(hOffset, 0);
        vRead = GetVideoVerticalOffset(vOffset, 0);
    }
    // This test stands before the writes, so a refused format leaves the card as it was.
    if (In(format, 200, 271) && GetSupportedItems(kSupportedVideoFormats).count(format) == 0)
        return false;

    QRX4Standard standard = QRX4VideoFormatToStandard(format);
    // The segmented formats are carried in interlaced form, so 3840x2160p becomes 3840i here, and
    // SetStandard then writes it as plain 1080. Other standards pass through unchanged.
    if (IsSegmentedFrame(format)) {
        if (standard == QRX4_STANDARD_2Kx1080p)
            standard = QRX4_STANDARD_2Kx1080i;
        else if (standard == QRX4_STANDARD_3840x2160p)
            standard = QRX4_STANDARD_3840i;
        else if (standard == QRX4_STANDARD_4096x2160p)
            standard = QRX4_STANDARD_4096i;
    }

    // Every step runs; a refused write fails the whole, but a setter that
    // refuses by design without writing (no quad or quad-quad modes on the
    // device, the multi-raster channel's fixed fields, no such output) does not.
    bool ok = true;
    // The argument is evaluated before the lambda runs, so an earlier failure does not stop a
    // later write. In the calls below the setter stands to the left of the || for the same reason:
    // the excuse is looked at after the attempt.
    auto step = [&ok](bool result) { ok = result && ok; };
    const bool multiRaster = IsMultiRasterChannel(c);
    const bool hasQuad = IsFeatureSupported(7);
    // The multi-raster channel counts as having no quad-quad mode, so a refusal there is excused.
    const bool hasQuadQuad = IsFeatureSupported(82) && !multiRaster;
    // No excuse is given for the multi-raster channel here, since SetStandard does write a
    // register for it, unlike the three setters that follow.
    step(SetStandard(standard, c));
    step(SetFrameGeometry(QRX4VideoFormatToFrameGeometry(format), c) || multiRaster);
    step(SetFrameRate(QRX4VideoFormatToFrameRate(format), c) || multiRaster);
    step(SetSMPTE372Mode(IsLevelB(format), c) || multiRaster);
    // The number asked for is also recorded, in consecutive registers from channel 1 on.
    // GetVideoFormat works from the hardware fields and does not read it.
    step(WriteRegister(kVRegVideoFormatCh1 + c, format));

    if (IsQuadFamily(format)) {
        // Quad-quad is switched off before quad is set up, because with both on GetStandard and
        // GetFrameGeometry would enlarge the raster twice.
        step(SetQuadQuadFrameEnable(false, c) || !hasQuadQuad);
        bool quadMode = false;
        GetQuadModeEnable(quadMode, c);
        // A channel already in quad mode is enabled again through that same setter, so the way its
        // picture is divided is kept. If the mode cannot be read, the flag stays false and the
        // quad frame setter is used.
        step((quadMode ? SetQuadModeEnable(true, c) : SetQuadFrameEnable(true, c)) || !hasQuad);
    } else if (IsQuadQuadFamily(format)) {
        bool squares = false;
        GetQuadQuadSquaresEnable(squares);
        // The same choice as for quad: if squares are on they are set again, otherwise the
        // quad-quad frame bit is used.
        step((squares ? SetQuadQuadSquaresEnable(true) : SetQuadQuadFrameEnable(true, c)) || !hasQuadQuad);
    } else {
        // A plain format has to clear what an earlier quad format left on, or the getters would go
        // on reporting an enlarged raster.
        step(SetQuadFrameEnable(false, c) || !hasQuad || multiRaster);
        step(SetQuadQuadFrameEnable(false, c) || !hasQuadQuad);
        if (!independent) {
            // The copy reaches all eight channels' registers; those past the
            // frame stores with global control registers of their own do not
            // exist on the card, and their refusal is no failure.
            uint32_t copied = 0;
            step(QRX4CopyVideoFormatFields(*this, c, 0, 7, copied) || copied >= GetFeatureValue(2025));
        }
    }

    // One value for the whole card, not one per channel. GetVideoFormat uses it to tell apart
    // formats whose other parts agree.
    step(SetProgressivePicture(QRX4VideoFormatIsProgressivePicture(format) ? 1 : 0));
    if (effectiveRetail) {
        // Only what was read can be put back.
        if (hRead)
            step(SetVideoHorizontalOffset(hOffset, 0));
        if (vRead)
            step(SetVideoVerticalOffset(vOffset, 0));
    } else {
        // A channel past the SDI outputs has no timing register of its own.
        step(WriteOutputTimingControl(kOutputTimingDefaults, c) || IsSDIOutputInvalid(c));
    }
    if (IsFeatureSupported(34) && !independent) {
        uint32_t mode = 0;
        // A mode that cannot be read is not written back, and that does not make the call fail.
        if (GetRegisterWriteMode(mode, 0))
            step(SetRegisterWriteMode(mode, 0));
    }
    return ok;
}

bool CQRX4Card::SetVideoFormat(const QRX4ChannelSet& channels, QRX4VideoFormat format, bool retail) {
    return QRX4ForEachMember(channels, [&](uint32_t c) { return SetVideoFormat(format, retail, c); });
}

bool CQRX4Card::GetVideoFormat(QRX4VideoFormat& outFormat, uint32_t channel) {
    // The multi-raster channel keeps its own number, as its standard and rate live in a register
    // of their own.
    if (!IsIndependentChannelModeActive() && !IsMultiRasterChannel(channel))
        channel = 0;
    // The format record the driver keeps is not consulted: the format is what
    // the registers hold. Unreadable parts count as their invalid values.
    QRX4Standard standard = QRX4_STANDARD_INVALID;
    if (!GetStandard(standard, channel))
        standard = QRX4_STANDARD_INVALID;
    QRX4FrameGeometry geometry = QRX4_FG_INVALID;
    if (!GetFrameGeometry(geometry, channel))
        geometry = QRX4_FG_INVALID;
    QRX4FrameRate rate = QRX4_FRAMERATE_UNKNOWN;
    if (!GetFrameRate(rate, channel))
        rate = QRX4_FRAMERATE_UNKNOWN;
    bool linkB = false;
    if (!GetSMPTE372Mode(linkB, channel))
        linkB = false;
    uint32_t progressive = 0;
    // The result can be ignored because the getter stores 0 when the read fails.
    GetProgressivePicture(progressive);
    bool squares = false;
    // The division into squares matters for these two quad geometries alone; for the others the
    // flag stays false.
    if (geometry == QRX4_FG_4x1920x1080 || geometry == QRX4_FG_4x2048x1080) {
        // Only per-channel 2SI cards keep the quad bit for this; pair-bit 2SI
        // (feature 6 alone) composes as square division.
        if (!IsFeatureSupported(79))
            squares = true;
        else if (!GetQuadModeEnable(squares, channel))
            squares = false;
    }
    QRX4VideoFormat format = QRX4_FORMAT_UNKNOWN;
    // When no known format has this combination of parts the call fails and the output is left
    // unchanged. The offset functions then fail too, since they need channel 1's format.
    if (!QRX4VideoFormatFromParts(&format, rate, geometry, standard, linkB ? 1 : 0, progressive != 0 ? 1 : 0,
                                  squares ? 1 : 0))
        return false;
    outFormat = format;
    return true;
}

// --- Standard, geometry, rate, link B ---

bool CQRX4Card::SetStandard(QRX4Standard standard, uint32_t channel) {
    // This field is four bits wide, so the standard goes in as it is, without the reduction that
    // the three-bit field of an ordinary channel needs.
    if (IsMultiRasterChannel(channel))
        return WriteRegister(kRegMROutControl, standard, 0xF, 0);
    if (IsChannelInvalid(channel))
        return false;
    return WriteRegister(FormatControlRegister(channel), StandardForRegister(standard), 0x380, 7);
}

bool CQRX4Card::GetStandard(QRX4Standard& outStandard, uint32_t channel) {
    if (IsMultiRasterChannel(channel)) {
        uint32_t value = 0;
        if (!ReadRegister(kRegMROutControl, value, 0xF, 0))
            return false;
        outStandard = QRX4Standard(value);
        return true;
    }
    if (IsChannelInvalid(channel))
        return false;
    uint32_t value = 0;
    if (!ReadRegister(FormatControlRegister(channel), value, 0x380, 7))
        return false;
    QRX4Standard standard = QRX4Standard(value);
    bool result = true;
    // The register holds the quarter raster's standard, so the quad enable bit decides whether it
    // is raised to the quad standard.
    if (IsFeatureSupported(7)) {
        bool quad = false;
        if (!GetQuadFrameEnable(quad, channel))
            return false;
        if (quad)
            standard = QRX4StandardToQuadStandard(standard, false);
    }
    if (IsFeatureSupported(82)) {
        bool quadQuad = false;
        // Quad-quad is asked of the first channel whichever channel is being read. The conversion
        // is applied on top of the quad one, so it starts from the standard found so far.
        result = GetQuadQuadFrameEnable(quadQuad, 0);
        if (result && quadQuad)
            standard = QRX4StandardToQuadStandard(standard, false);
    }
    // On failure the output keeps the caller's value, which is why callers preset it to INVALID.
    if (result)
        outStandard = standard;
    return result;
}

bool CQRX4Card::IsProgressiveStandard(bool& outProgressive, uint32_t channel) {
    QRX4Standard standard = QRX4_STANDARD_INVALID;
    bool linkB = false;
    if (!GetStandard(standard, channel) || !GetSMPTE372Mode(linkB, channel))
        return false;
    // With link B on the answer is true whatever standard the register holds.
    outProgressive = standard == QRX4_STANDARD_720 || standard == QRX4_STANDARD_1080p || linkB;
    return true;
}

bool CQRX4Card::IsSDStandard(bool& outSD, uint32_t channel) {
    QRX4Standard standard = QRX4_STANDARD_INVALID;
    if (!GetStandard(standard, channel))
        return false;
    outSD = standard == QRX4_STANDARD_525 || standard == QRX4_STANDARD_625;
    return true;
}

bool CQRX4Card::SetFrameGeometry(QRX4FrameGeometry geometry, uint32_t channel) {
    if (IsMultiRasterChannel(channel) || IsChannelInvalid(channel))
        return false;
    QRX4FrameGeometry current = QRX4_FG_INVALID;
    QRX4FrameBufferFormat format = QRX4_FBF_INVALID;
    // The current geometry is needed to tell whether the frame size will change, so it is read
    // before the write. If either read fails, nothing is written.
    if (!GetFrameGeometry(current, channel) || !GetLargestFrameBufferFormat(format))
        return false;
    QRX4FrameGeometry written = geometry;
    if (IsFeatureSupported(7)) {
        // The register holds the quarter raster; the quad modes make it 4x or 16x.
        if (written == QRX4_FG_4x3840x2160 || written == QRX4_FG_4x4096x2160)
            written = QRX4QuadGeometryToQuarterGeometry(written);
        // A second test and not an else: a quarter of 4x3840x2160 is 3840x2160, which is
        // 4x1920x1080, and that has to be quartered once more to reach the 1920x1080 the register
        // takes.
        if (written == QRX4_FG_4x1920x1080 || written == QRX4_FG_4x2048x1080)
            written = QRX4QuadGeometryToQuarterGeometry(written);
    }
    const QRX4DeviceID id = GetDeviceID();
    // The sizes compared are those of the geometry asked for, not of the quarter raster written,
    // because the frame buffer has to hold the full picture.
    const bool sizeChanges = IsFeatureSupported(1) && QRX4DeviceFrameBufferSizeFor(id, current, format) !=
                                                          QRX4DeviceFrameBufferSizeFor(id, geometry, format);
    const bool result = WriteRegister(FormatControlRegister(channel), written, 0x78, 3);
    // The refresh comes after the write and is tried each time. If it fails and the frame size has
    // changed, the cached size and count are computed from the device tables, so that they do not
    // go on describing the old geometry.
    if (!RefreshFrameBufferSizeAndCount(fFrameBufferSize, fFrameBufferCount) && sizeChanges) {
        fFrameBufferSize = QRX4DeviceFrameBufferSizeFor(id, geometry, format);
        fFrameBufferCount = QRX4DeviceFrameCountFor(id, geometry, format);
    }
    return result;
}

bool CQRX4Card::GetFrameGeometry(QRX4FrameGeometry& outGeometry, uint32_t channel) {
    // Cleared at the start, so a failed call leaves INVALID, unlike GetStandard, which leaves the
    // output untouched.
    outGeometry = QRX4_FG_INVALID;
    if (IsMultiRasterChannel(channel)) {
        // This geometry is fixed for the multi-raster channel, which is why SetFrameGeometry
        // refuses it.
        outGeometry = QRX4_FG_4x1920x1080;
        return true;
    }
    if (IsChannelInvalid(channel))
        return false;
    uint32_t value = 0;
    if (!ReadRegister(FormatControlRegister(channel), value, 0x78, 3))
        return false;
    QRX4FrameGeometry geometry = QRX4FrameGeometry(value);
    bool result = true;
    // Either feature is enough for the quad bit to count here, while GetStandard looks at feature
    // 7 alone.
    if (IsFeatureSupported(7) || IsFeatureSupported(6)) {
        bool quad = false;
        if (!GetQuadFrameEnable(quad, channel))
            return false;
        if (quad)
            geometry = QRX4FrameGeometryToQuadGeometry(geometry);
    }
    if (IsFeatureSupported(82)) {
        bool quadQuad = false;
        result = GetQuadQuadFrameEnable(quadQuad, 0);
        if (result && quadQuad)
            geometry = QRX4FrameGeometryToQuadGeometry(geometry);
    }
    if (result)
        outGeometry = geometry;
    return result;
}

bool CQRX4Card::SetFrameRate(QRX4FrameRate rate, uint32_t channel) {
    if (IsMultiRasterChannel(channel) || IsChannelInvalid(channel))
        return false;
    const uint32_t reg = FormatControlRegister(channel);
    // The rate needs four bits but the field has three, so the fourth is kept in bit 22. Rate 9 is
    // binary 1001: 1 goes into bits 0 to 2 and 1 into bit 22. The second write is made only if the
    // first succeeded.
    return WriteRegister(reg, rate & 0x7, 0x7, 0) && WriteRegister(reg, (rate >> 3) & 1, 0x400000, 22);
}

bool CQRX4Card::GetFrameRate(QRX4FrameRate& outRate, uint32_t channel) {
    outRate = QRX4_FRAMERATE_UNKNOWN;
    if (IsMultiRasterChannel(channel)) {
        uint32_t value = 0;
        // The rate sits in bits 4 to 6, just above the four bits where SetStandard puts the
        // standard.
        if (!ReadRegister(kRegMROutControl, value, 0x70, 4))
            return false;
        outRate = QRX4FrameRate(value);
        return true;
    }
    if (IsChannelInvalid(channel))
        return false;
    const uint32_t reg = FormatControlRegister(channel);
    uint32_t low = 0, high = 0;
    if (!ReadRegister(reg, low, 0x7, 0) || !ReadRegister(reg, high, 0x400000, 22))
        return false;
    // Joins the two parts that SetFrameRate split: a high bit of 1 and a low part of 1 give 8 + 1
    // = 9.
    outRate = QRX4FrameRate((high << 3) | low);
    return true;
}

bool CQRX4Card::SetSMPTE372Mode(bool enable, uint32_t channel) {
    // Link B is fixed at off on this channel, so turning it off succeeds without a write and
    // turning it on is refused.
    if (IsMultiRasterChannel(channel))
        return !enable;
    if (IsChannelInvalid(channel))
        return false;
    // The table gives register, mask and shift together, as the link B bit need not sit in the
    // same place for each channel. Outside independent mode the first entry serves whichever valid
    // channel was named.
    const QRX4RegisterField& f = kQRX4LinkBModeFields[IsIndependentChannelModeActive() ? channel : 0];
    return WriteRegister(f.reg, enable ? 1 : 0, f.mask, f.shift);
}

bool CQRX4Card::GetSMPTE372Mode(bool& outEnabled, uint32_t channel) {
    if (IsMultiRasterChannel(channel)) {
        outEnabled = false;
        return true;
    }
    if (IsChannelInvalid(channel))
        return false;
    const QRX4RegisterField& f = kQRX4LinkBModeFields[IsIndependentChannelModeActive() ? channel : 0];
    return ReadRegisterBool(f.reg, outEnabled, f.mask, f.shift);
}

bool CQRX4Card::SetProgressivePicture(uint32_t value) { return WriteRegister(kVRegProgressivePicture, value); }

bool CQRX4Card::GetProgressivePicture(uint32_t& outValue) {
    uint32_t value = 0;
    const bool ok = ReadRegister(kVRegProgressivePicture, value);
    // Stores 0 on failure, which GetVideoFormat relies on when it ignores the result.
    outValue = ok ? value : 0;
    return ok;
}

// --- Raster dimensions ---

CQRX4Card::FrameDimensions CQRX4Card::GetActiveFrameDimensions(uint32_t channel) {
    FrameDimensions dimensions;
    // Without this flash bit the default dimensions are returned, as they are when the standard or
    // the VANC mode cannot be read.
    if (!IsFlashProgramBit9Set())
        return dimensions;
    QRX4Standard standard = QRX4_STANDARD_INVALID;
    QRX4VANCMode vanc = QRX4_VANCMODE_INVALID;
    if (!GetStandard(standard, channel) || !GetVANCMode(vanc, channel))
        return dimensions;
    // The pixel format is a fixed choice and not the channel's own. The VANC mode is passed along
    // because a tall or taller geometry has more lines than the plain one.
    const QRX4FormatDescriptor raster(standard, QRX4_FBF_10BIT_YCBCR, vanc);
    dimensions.width = raster.pixelsPerLine;
    dimensions.height = raster.lines;
    return dimensions;
}

bool CQRX4Card::GetActiveFrameDimensions(FrameDimensions& outDimensions, uint32_t channel) {
    outDimensions = GetActiveFrameDimensions(channel);
    // A zero width or height is how the other overload reports failure, so it is turned into a
    // false result here.
    return outDimensions.width != 0 && outDimensions.height != 0;
}

bool CQRX4Card::GetNumberActiveLines(uint32_t& outLines) {
    outLines = 0;
    QRX4Standard standard = QRX4_STANDARD_INVALID;
    QRX4VANCMode vanc = QRX4_VANCMODE_INVALID;
    // Describes the first channel; there is no way to ask for another.
    if (!GetStandard(standard, 0) || !GetVANCMode(vanc, 0))
        return false;
    outLines = QRX4FormatDescriptor(standard, QRX4_FBF_10BIT_YCBCR, vanc).lines;
    return outLines != 0;
}

// --- Values the driver keeps ---

bool CQRX4Card::GetEveryFrameTaskMode(uint32_t& outMode) {
    uint32_t value = 0;
    if (!ReadRegister(kVRegEveryFrameTaskFilter, value))
        return false;
    outMode = value;
    return true;
}

// The value is kept for later use, and 1 has an effect in this class: it makes SetVideoFormat
// preserve the output timing instead of resetting it.
bool CQRX4Card::SetEveryFrameTaskMode(uint32_t mode) { return WriteRegister(kVRegEveryFrameTaskFilter, mode); }

bool CQRX4Card::SetDefaultVideoOutMode(uint32_t mode) { return WriteRegister(kVRegDefaultVideoOutMode, mode); }

bool CQRX4Card::GetDefaultVideoOutMode(uint32_t& outMode) {
    uint32_t value = 0;
    if (!ReadRegister(kVRegDefaultVideoOutMode, value))
        return false;
    outMode = value;
    return true;
}

bool CQRX4Card::SetSecondaryVideoFormat(QRX4VideoFormat format) {
    return WriteRegister(kVRegSecondaryFormatSelect, format);
}

bool CQRX4Card::GetSecondaryVideoFormat(QRX4VideoFormat& outFormat) {
    uint32_t value = 0;
    if (!ReadRegister(kVRegSecondaryFormatSelect, value))
        return false;
    outFormat = QRX4VideoFormat(value);
    return true;
}

// --- Reference and frame pulse ---

bool CQRX4Card::SetReference(QRX4ReferenceSource source, bool keepFramePulse) {
    if (IsFeatureSupported(32) && source == QRX4_REFERENCE_EXTERNAL)
        SetLTCInputEnable(false);  // the connector is shared with the LTC input
    // Choosing a reference turns the separate frame pulse off unless the caller asks to keep it.
    if (IsFeatureSupported(87) && !keepFramePulse)
        SetFramePulseEnable(false);
    // The main field, bits 10 to 12, holds 0 to 7. Sources beyond that are told apart by an
    // extended bit and, on IP devices, by a PTP bit in a second register.
    uint32_t low = source, extended = 0, ptp = 0;
    if (In(source, QRX4_REFERENCE_INPUT5, QRX4_REFERENCE_INPUT8)) {
        // Inputs 5 to 8 reuse the codes 0 to 3 with the extended bit set, so INPUT7 is written as
        // 2 and GetReference adds it to INPUT5 again.
        low = source - QRX4_REFERENCE_INPUT5;
        extended = 1;
    } else if (In(source, QRX4_REFERENCE_SFP1_PTP, QRX4_REFERENCE_SFP2_PCR)) {
        // The SFP sources use extended code 4 for the first port and 5 for the second. The
        // comparison relies on both SFP1 values coming before the SFP2 ones in the enum.
        low = source <= QRX4_REFERENCE_SFP1_PCR ? 4 : 5;
        extended = 1;
        ptp = source == QRX4_REFERENCE_SFP1_PTP || source == QRX4_REFERENCE_SFP2_PTP;
    } else if (source == QRX4_REFERENCE_HDMI_INPUT2) {
        // The further HDMI inputs take codes 4, 6 and 7 without the extended bit. GetReference
        // translates these codes back on one model alone.
        low = 4;
    } else if (source == QRX4_REFERENCE_HDMI_INPUT3) {
        low = 6;
    } else if (source == QRX4_REFERENCE_HDMI_INPUT4) {
        low = 7;
    }
    const bool ip = IsIPDevice();
    if (ip)
        WriteRegister(kRegGlobalControl2, ptp, 0x2, 1);
    // Written even when it is 0, because a bit left over from an earlier extended source would
    // make GetReference misread the new code. The result of the call comes from the main field's
    // write.
    if (GetFeatureValue(2009) > 4 || ip)
        WriteRegister(kRegGlobalControl2, extended, 0x1, 0);
    return WriteRegister(kRegGlobalControl, low, 0x1C00, 10);
}

bool CQRX4Card::GetReference(QRX4ReferenceSource& outSource) {
    uint32_t low = 0;
    if (!ReadRegister(kRegGlobalControl, low, 0x1C00, 10))
        return false;
    uint32_t source = low;
    const bool ip = IsIPDevice();
    uint32_t extended = 0;
    // The extended bit is consulted on the same devices where SetReference writes it. If it cannot
    // be read, the code is taken as a plain one.
    if ((GetFeatureValue(2009) > 4 || ip) && ReadRegister(kRegGlobalControl2, extended, 0x1, 0) && extended) {
        uint32_t ptp = 0;
        if (ip)
            ReadRegister(kRegGlobalControl2, ptp, 0x2, 1);
        // For example, 2 with the extended bit is INPUT7. Codes 6 and 7 have no extended meaning
        // here and stay as they are.
        if (low <= 3)
            source = QRX4_REFERENCE_INPUT5 + low;
        else if (low == 4)
            source = ptp ? QRX4_REFERENCE_SFP1_PTP : QRX4_REFERENCE_SFP1_PCR;
        else if (low == 5)
            source = ptp ? QRX4_REFERENCE_SFP2_PTP : QRX4_REFERENCE_SFP2_PCR;
    }
    if (GetDeviceID() == kFourHDMIInputModel) {
        if (source == 4)
            source = QRX4_REFERENCE_HDMI_INPUT2;
        else if (source == 6)
            source = QRX4_REFERENCE_HDMI_INPUT3;
        else if (source == 7)
            source = QRX4_REFERENCE_HDMI_INPUT4;
    }
    outSource = QRX4ReferenceSource(source);
    return true;
}

bool CQRX4Card::SetFramePulseEnable(bool enable) {
    // Without feature 87 the register is not touched and the call returns false; the three
    // functions after this one do the same.
    return IsFeatureSupported(87) && WriteRegister(kRegGlobalControl3, enable ? 1 : 0, 0x40, 6);
}

bool CQRX4Card::GetFramePulseEnable(bool& outEnable) {
    return IsFeatureSupported(87) && ReadRegisterBool(kRegGlobalControl3, outEnable, 0x40, 6);
}

bool CQRX4Card::SetFramePulseReference(QRX4ReferenceSource source) {
    // The source goes into the four bits from bit 8 as its own number, without the recoding that
    // SetReference applies.
    return IsFeatureSupported(87) && WriteRegister(kRegGlobalControl3, source, 0xF00, 8);
}

bool CQRX4Card::GetFramePulseReference(QRX4ReferenceSource& outSource) {
    uint32_t value = 0;
    if (!IsFeatureSupported(87) || !ReadRegister(kRegGlobalControl3, value, 0xF00, 8))
        return false;
    outSource = QRX4ReferenceSource(value);
    return true;
}

// --- SDI output standard ---

bool CQRX4Card::SetSDIOutputStandard(uint32_t output, QRX4Standard standard) {
    if (IsSDIOutputInvalid(output) || IsChannelInvalid(output))
        return false;
    uint32_t value = standard;
    // The field holds the quarter raster's standard, and this flag keeps the width apart:
    // 4096x2160p becomes 1080p with the flag set, 3840x2160p becomes 1080p with it clear.
    bool mode2K = false;
    switch (standard) {
    case QRX4_STANDARD_2Kx1080p:
    case QRX4_STANDARD_4096x2160p:
    case QRX4_STANDARD_4096HFR: value = QRX4_STANDARD_1080p; mode2K = true; break;
    case QRX4_STANDARD_2Kx1080i:
    case QRX4_STANDARD_4096i: value = QRX4_STANDARD_1080; mode2K = true; break;
    case QRX4_STANDARD_3840x2160p:
    case QRX4_STANDARD_3840HFR: value = QRX4_STANDARD_1080p; break;
    case QRX4_STANDARD_3840i: value = QRX4_STANDARD_1080; break;
    default: break;
    }
    // The 2K flag is written in either case, so an old setting is cleared, but only after the
    // standard went in. The 6G and 12G enables are left alone, and without one of them
    // GetSDIOutputStandard reports 4096x2160p as 2Kx1080p.
    return WriteRegister(kQRX4SDIOutputControlRegs[output], value & 0x7, 0x7, 0) &&
           SetSDIOut2Kx1080Mode(output, mode2K);
}

bool CQRX4Card::SetSDIOutputStandardForOutputs(const QRX4IndexSet& outputs, QRX4Standard standard) {
    return QRX4ForEachMember(outputs, [&](uint32_t o) { return SetSDIOutputStandard(o, standard); });
}

bool CQRX4Card::GetSDIOutputStandard(uint32_t output, QRX4Standard& outStandard) {
    outStandard = QRX4_STANDARD_INVALID;
    if (IsSDIOutputInvalid(output) || IsChannelInvalid(output))
        return false;
    uint32_t raw = 0;
    if (!ReadRegister(kQRX4SDIOutputControlRegs[output], raw, 0x7, 0))
        return false;
    bool mode2K = false, g6 = false, g12 = false;
    // All three are read whatever the first ones give.
    const bool got2K = GetSDIOut2Kx1080Mode(output, mode2K);
    const bool got6G = GetSDIOut6GEnable(output, g6);
    const bool got12G = GetSDIOut12GEnable(output, g12);
    const bool ok = got2K && got6G && got12G;
    // Either fast link rate means that the output carries the quad raster.
    const bool quad = g6 || g12;
    uint32_t standard = raw;
    // The raw standard gives the scan, the link rate the size and the 2K flag the width. Raw 1080p
    // with 12G and 2K on gives 4096x2160p; with both rates off it gives 2Kx1080p. Other raw values
    // pass through unchanged.
    if (raw == QRX4_STANDARD_1080)
        standard = quad ? (mode2K ? QRX4_STANDARD_4096i : QRX4_STANDARD_3840i)
                        : (mode2K ? QRX4_STANDARD_2Kx1080i : raw);
    else if (raw == QRX4_STANDARD_1080p)
        standard = quad ? (mode2K ? QRX4_STANDARD_4096x2160p : QRX4_STANDARD_3840x2160p)
                        : (mode2K ? QRX4_STANDARD_2Kx1080p : raw);
    // Assigned even if one of the three flag reads failed, with that flag counting as its value
    // after the failed call, so the return value must be checked before the standard is used.
    outStandard = QRX4Standard(standard);
    return ok;
}
