// VANC mode (chosen through the frame geometry), the VANC data shift, the
// output timing offsets and the mixer path's video limiting.
#include "vyxqrx4/src/card/qrx4card.h"

#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/registers/qrx4registerlog.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

// Turns a VANC mode into a frame geometry and back, and moves the picture on the outputs through a
// packed timing register. No VANC mode is stored: SetVANCMode reads the standard and geometry,
// looks up the matching row and writes a geometry, and GetVANCMode derives the mode from that
// geometry again. The timing offsets share one 32-bit value, horizontal in the low half and
// vertical in the high half, so a setter must read it first and put the other half back. The
// offset calls also need channel 1's video format to be readable.
VYX_LOG_FILE("qrx4vancoutputtiming");

namespace {

const uint32_t kVancShiftBit = 31;

// Output timing in the register's own units.
const uint32_t kHorizontalDefault = 4096, kHorizontalMin = 2048, kHorizontalMax = 6144;
// These are positions in the high 16 bits of the timing value, so the maximum of 3072 still fits
// after the shift by 16.
const uint32_t kVerticalDefault = 2048, kVerticalMin = 1024, kVerticalMax = 3072;
// Reads of the line counter after a one-unit step, waiting for it to move.
const uint32_t kLineCountPolls = 1000001;

const char* const kSetVANCMode = "CQRX4Card::SetVANCMode";

bool Is1080(QRX4Standard s) { return s == QRX4_STANDARD_1080 || s == QRX4_STANDARD_1080p; }
bool Is2KWide(QRX4Standard s) { return s == QRX4_STANDARD_2Kx1080p || s == QRX4_STANDARD_2Kx1080i; }
// A range test, so it depends on the enumerators from 3840x2160p to 4096i staying contiguous.
// SetVANCMode uses it just to choose a warning.
bool IsQuadStandard(QRX4Standard s) { return s >= QRX4_STANDARD_3840x2160p && s <= QRX4_STANDARD_4096i; }

// The geometries of one row of the VANC table: off, tall, taller.
struct VancRow {
    // Rows with a single enlarged raster repeat it under taller, as the 720 and 2K rows do. The
    // lookup then needs no special case for them.
    QRX4FrameGeometry off, tall, taller;
};
const VancRow k1920Row = {QRX4_FG_1920x1080, QRX4_FG_1920x1112, QRX4_FG_1920x1114};
const VancRow k2048Row = {QRX4_FG_2048x1080, QRX4_FG_2048x1112, QRX4_FG_2048x1114};
const VancRow k720Row = {QRX4_FG_1280x720, QRX4_FG_1280x740, QRX4_FG_1280x740};
const VancRow k525Row = {QRX4_FG_720x486, QRX4_FG_720x508, QRX4_FG_720x514};
const VancRow k625Row = {QRX4_FG_720x576, QRX4_FG_720x598, QRX4_FG_720x612};
const VancRow k2KRow = {QRX4_FG_2048x1556, QRX4_FG_2048x1588, QRX4_FG_2048x1588};

// Whatever is neither OFF nor TALL falls through to the taller geometry, so the mode must be
// range-checked before it gets here. SetVANCMode does that.
QRX4FrameGeometry Pick(const VancRow& row, QRX4VANCMode mode) {
    return mode == QRX4_VANCMODE_OFF ? row.off : mode == QRX4_VANCMODE_TALL ? row.tall : row.taller;
}

QRX4FrameGeometry VancGeometry(QRX4Standard standard, QRX4FrameGeometry current, QRX4VANCMode mode) {
    if (Is1080(standard)) {
        // The 1080 standards occur with two widths, so the geometry now set picks the row. The
        // three heights of a width are all recognised, which lets the mode change from one to
        // another directly: 1920x1114 with OFF gives 1920x1080, and 2048x1080 with TALL gives
        // 2048x1112.
        if (current == QRX4_FG_1920x1080 || current == QRX4_FG_1920x1114 || current == QRX4_FG_1920x1112)
            return Pick(k1920Row, mode);
        if (current == QRX4_FG_2048x1114 || current == QRX4_FG_2048x1080 || current == QRX4_FG_2048x1112)
            return Pick(k2048Row, mode);
        // A geometry from neither row is handed back unchanged.
        return current;
    }
    switch (standard) {
    case QRX4_STANDARD_2Kx1080p:
    case QRX4_STANDARD_2Kx1080i: return Pick(k2048Row, mode);
    case QRX4_STANDARD_720: return Pick(k720Row, mode);
    case QRX4_STANDARD_525: return Pick(k525Row, mode);
    case QRX4_STANDARD_625: return Pick(k625Row, mode);
    case QRX4_STANDARD_2K: return Pick(k2KRow, mode);
    default: return current;  // UHD and above carry no VANC lines
    }
}

// The sign of an offset depends on the device: the known models count it
// from the default up, any other the other way.
int32_t OffsetOf(bool known, uint32_t position, uint32_t defaultPosition) {
    // With the horizontal default of 4096, a position of 4100 reads as +4 on a known model and as
    // -4 on another.
    return known ? int32_t(position) - int32_t(defaultPosition) : int32_t(defaultPosition) - int32_t(position);
}

uint32_t TargetOf(bool known, int32_t offset, uint32_t defaultPosition, uint32_t low, uint32_t high) {
    // The sum is made in 64 bits so that an extreme offset can neither wrap nor overflow before it
    // is clamped. On a known model a horizontal offset of 3000 gives 7096, which becomes 6144;
    // -5000 gives -904, which becomes 2048.
    const int64_t target = known ? int64_t(defaultPosition) + offset : int64_t(defaultPosition) - offset;
    return uint32_t(target < low ? low : target > high ? high : target);
}

// The limits are given only while channel 1's format can be read.
bool HaveOffsetLimits(CQRX4Card& card) {
    uint32_t hd, hmin, hmax, vd, vmin, vmax;
    // The six values are thrown away; the call serves as the test that the offset getters and
    // setters make before they touch the timing register.
    return card.GetVideoOffsetLimits(hd, hmin, hmax, vd, vmin, vmax);
}

// Busy-waits: bounded by the number of reads, not by time.
bool WaitForLineCountChange(CQRX4Card& card) {
    uint32_t first = 0;
    card.ReadLineCount(first);
    for (uint32_t i = 0; i < kLineCountPolls; ++i) {
        // Starting from the first count makes a failed read look like no movement, so it uses up a
        // poll and the loop goes on.
        uint32_t line = first;
        if (card.ReadLineCount(line) && line != first)
            return true;
    }
    return false;
}

}  // namespace

// --- VANC mode ---

bool CQRX4Card::SetVANCMode(QRX4VANCMode mode, uint32_t channel) {
    // Outside independent mode the channels follow channel 1, so the request is redirected before
    // the channel is tested.
    if (!IsIndependentChannelModeActive())
        channel = 0;
    // The multi-raster channel has its VANC fixed at off. Asking for off succeeds without a write,
    // and another mode is refused.
    if (IsMultiRasterChannel(channel))
        return mode == QRX4_VANCMODE_OFF;
    if (IsChannelInvalid(channel) || mode > QRX4_VANCMODE_TALLER)
        return false;
    QRX4Standard standard = QRX4_STANDARD_INVALID;
    QRX4FrameGeometry current = QRX4_FG_INVALID;
    if (!GetStandard(standard, channel))
        standard = QRX4_STANDARD_INVALID;
    GetFrameGeometry(current, channel);
    if (standard > QRX4_STANDARD_4096i)
        return false;
    // The lookup needs the geometry that is set now, so it has to be read before the new one is
    // written.
    const QRX4FrameGeometry geometry = VancGeometry(standard, current, mode);

    // These branches do no more than log. The table has already chosen the fallback geometry, and
    // the call goes on to succeed with it.
    if (standard == QRX4_STANDARD_720 && mode == QRX4_VANCMODE_TALLER)
        VYX_LOG(VideoGeneric, Warning,
                QRX4CardLogPrefix(this, kSetVANCMode) +
                    "'taller' mode requested for 720p -- using 'tall' geometry instead");
    else if (standard == QRX4_STANDARD_2K && mode == QRX4_VANCMODE_TALLER)
        VYX_LOG(VideoGeneric, Warning,
                QRX4CardLogPrefix(this, kSetVANCMode) + "'taller' mode requested for 2K standard '" +
                    QRX4StandardToString(standard) + "' -- using 'tall' instead");
    else if (IsQuadStandard(standard) && mode != QRX4_VANCMODE_OFF)
        VYX_LOG(VideoGeneric, Warning,
                QRX4CardLogPrefix(this, kSetVANCMode) + "'tall' or 'taller' mode requested for '" +
                    QRX4StandardToString(standard) + "' -- using non-VANC geometry instead");

    SetFrameGeometry(geometry, channel);
    std::string name;
    GetDisplayName(name);
    VYX_LOG(VideoGeneric, Info,
            QRX4CardLogPrefix(this, kSetVANCMode) + "'" + name + "' Ch" + std::to_string(channel + 1) + ": set to " +
                QRX4VANCModeToString(mode) + " for " + QRX4StandardToString(standard) + " and " +
                QRX4FrameGeometryToString(geometry));
    // On devices outside the known models the limiter follows the VANC mode: LEGALSDI when VANC is
    // off, no limiting with tall or taller. This replaces a limiting value set earlier through
    // SetVideoLimiting.
    if (!QRX4DeviceIsKnown(GetDeviceID()))
        SetVideoLimiting(mode == QRX4_VANCMODE_OFF ? QRX4_VIDEOLIMITING_LEGALSDI : QRX4_VIDEOLIMITING_OFF);
    return true;
}

bool CQRX4Card::SetVANCMode(const QRX4ChannelSet& channels, QRX4VANCMode mode) {
    return QRX4ForEachMember(channels, [&](uint32_t c) { return SetVANCMode(mode, c); });
}

bool CQRX4Card::GetVANCMode(QRX4VANCMode& outMode, uint32_t channel) {
    if (!IsIndependentChannelModeActive())
        channel = 0;
    if (IsMultiRasterChannel(channel)) {
        outMode = QRX4_VANCMODE_OFF;
        return true;
    }
    // Set before the checks, so a caller that gets false finds INVALID and not an old mode.
    outMode = QRX4_VANCMODE_INVALID;
    if (IsChannelInvalid(channel))
        return false;
    QRX4Standard standard = QRX4_STANDARD_INVALID;
    QRX4FrameGeometry g = QRX4_FG_INVALID;
    if (!GetStandard(standard, channel))
        standard = QRX4_STANDARD_INVALID;
    GetFrameGeometry(g, channel);
    if (standard > QRX4_STANDARD_4096i)
        return false;
    // Off is the answer for a geometry that matches no enlarged raster, and for the standards not
    // named below.
    QRX4VANCMode mode = QRX4_VANCMODE_OFF;
    if (Is1080(standard) || Is2KWide(standard)) {
        if (g == QRX4_FG_1920x1114 || g == QRX4_FG_2048x1114)
            mode = QRX4_VANCMODE_TALLER;
        else if (g == QRX4_FG_1920x1112 || g == QRX4_FG_2048x1112)
            mode = QRX4_VANCMODE_TALL;
    } else if (standard == QRX4_STANDARD_720) {
        // 720p has one enlarged raster, so the round trip loses a distinction: TALLER is written
        // as 1280x740 and reads back as TALL. The 2K branch behaves the same way.
        mode = g == QRX4_FG_1280x740 ? QRX4_VANCMODE_TALL : QRX4_VANCMODE_OFF;
    } else if (standard == QRX4_STANDARD_2K) {
        mode = g == QRX4_FG_2048x1588 ? QRX4_VANCMODE_TALL : QRX4_VANCMODE_OFF;
    } else if (standard == QRX4_STANDARD_525) {
        mode = g == QRX4_FG_720x508 ? QRX4_VANCMODE_TALL : g == QRX4_FG_720x514 ? QRX4_VANCMODE_TALLER : mode;
    } else if (standard == QRX4_STANDARD_625) {
        mode = g == QRX4_FG_720x598 ? QRX4_VANCMODE_TALL : g == QRX4_FG_720x612 ? QRX4_VANCMODE_TALLER : mode;
    }
    outMode = mode;
    return true;
}

bool CQRX4Card::SetEnableVANCData(bool enable, bool taller, uint32_t channel) {
    // When enable is false the taller flag has no effect and the mode is off.
    return SetVANCMode(enable ? (taller ? QRX4_VANCMODE_TALLER : QRX4_VANCMODE_TALL) : QRX4_VANCMODE_OFF, channel);
}

bool CQRX4Card::SetEnableVANCData(bool enable, bool taller, bool /*unused*/, uint32_t channel) {
    // Unlike the overload it forwards to, this one refuses the contradictory pair of taller
    // without enable.
    if (taller && !enable)
        return false;
    return SetEnableVANCData(enable, taller, channel);
}

bool CQRX4Card::SetVANCShiftMode(uint32_t channel, bool enable) {
    // The channel is used as given, without the redirection to channel 1 that SetVANCMode makes.
    if (IsMultiRasterChannel(channel))
        return !enable;
    if (IsChannelInvalid(channel))
        return false;
    std::string name;
    GetDisplayName(name);
    VYX_LOG(VideoGeneric, Info,
            QRX4CardLogPrefix(this, "CQRX4Card::SetVANCShiftMode") + "'" + name + "' Ch" + std::to_string(channel + 1) +
                ": Vanc data shift " + (enable ? "enabled" : "disabled"));
    // The flag is the top bit of the channel's control register. The mask is built from an
    // unsigned 1 because bit 31 is the sign bit of a 32-bit int.
    return WriteRegister(kQRX4ChannelControlRegs[channel], enable ? 1 : 0, 1u << kVancShiftBit, kVancShiftBit);
}

bool CQRX4Card::SetVANCShiftMode(const QRX4ChannelSet& channels, bool enable) {
    return QRX4ForEachMember(channels, [&](uint32_t c) { return SetVANCShiftMode(c, enable); });
}

bool CQRX4Card::GetVANCShiftMode(uint32_t channel, bool& outEnable) {
    if (IsMultiRasterChannel(channel)) {
        outEnable = false;
        return true;
    }
    if (IsChannelInvalid(channel))
        return false;
    return ReadRegisterBool(kQRX4ChannelControlRegs[channel], outEnable, 1u << kVancShiftBit, kVancShiftBit);
}

// --- Output timing ---

bool CQRX4Card::GetVideoOffsetLimits(uint32_t& outHorizontalDefault, uint32_t& outHorizontalMin,
                                     uint32_t& outHorizontalMax, uint32_t& outVerticalDefault,
                                     uint32_t& outVerticalMin, uint32_t& outVerticalMax) {
    QRX4VideoFormat format = QRX4_FORMAT_UNKNOWN;
    // The format itself is not used: the same limits hold for each format, but on failure the
    // outputs stay unset.
    if (!GetVideoFormat(format, 0))
        return false;
    outHorizontalDefault = kHorizontalDefault;
    outHorizontalMin = kHorizontalMin;
    outHorizontalMax = kHorizontalMax;
    outVerticalDefault = kVerticalDefault;
    outVerticalMin = kVerticalMin;
    outVerticalMax = kVerticalMax;
    return true;
}

bool CQRX4Card::GetVideoHorizontalOffset(int32_t& outOffset, uint32_t output) {
    uint32_t value = 0;
    if (!HaveOffsetLimits(*this) || !ReadOutputTimingControl(value, output))
        return false;
    // The horizontal position is the low half. A value of 0x08001004 holds 0x1004, or 4100, which
    // is an offset of +4 on a known model.
    outOffset = OffsetOf(QRX4DeviceIsKnown(GetDeviceID()), value & 0xFFFF, kHorizontalDefault);
    return true;
}

bool CQRX4Card::GetVideoVerticalOffset(int32_t& outOffset, uint32_t output) {
    uint32_t value = 0;
    if (!HaveOffsetLimits(*this) || !ReadOutputTimingControl(value, output))
        return false;
    outOffset = OffsetOf(QRX4DeviceIsKnown(GetDeviceID()), value >> 16, kVerticalDefault);
    return true;
}

bool CQRX4Card::SetVideoVerticalOffset(int32_t offset, uint32_t output) {
    if (!HaveOffsetLimits(*this))
        return false;
    // An offset beyond the limits is clamped, not refused, so the value read back can differ from
    // the one asked for.
    const uint32_t target =
        TargetOf(QRX4DeviceIsKnown(GetDeviceID()), offset, kVerticalDefault, kVerticalMin, kVerticalMax);
    uint32_t value = 0;
    if (!ReadOutputTimingControl(value, output))
        return false;
    // The low half goes back as it was read, which keeps the horizontal position.
    return WriteOutputTimingControl((target << 16) | (value & 0xFFFF), output);
}

bool CQRX4Card::SetVideoHorizontalOffset(int32_t offset, uint32_t output) {
    if (!HaveOffsetLimits(*this))
        return false;
    const uint32_t target =
        TargetOf(QRX4DeviceIsKnown(GetDeviceID()), offset, kHorizontalDefault, kHorizontalMin, kHorizontalMax);
    uint32_t value = 0;
    if (!ReadOutputTimingControl(value, output))
        return false;
    const uint32_t current = value & 0xFFFF, high = value & 0xFFFF0000;
    if (target == current)
        return true;
    // A step of one unit is not seen by the hardware: go two past it, let a
    // line go by, then settle on the target.
    if (target == current + 1 || target + 1 == current) {
        // From 4096 to 4097 this writes 4099 first, and from 4096 to 4095 it writes 4093, so
        // neither of the two moves is a single unit.
        const uint32_t overshoot = target == current + 1 ? target + 2 : target - 2;
        WriteOutputTimingControl(high | overshoot, output);
        // The wait keeps the two writes at least one line apart; without it the second could
        // follow before the first had been seen.
        if (!WaitForLineCountChange(*this))
            return false;
    }
    return WriteOutputTimingControl(high | target, output);
}

bool CQRX4Card::ReadOutputTimingControl(uint32_t& outValue, uint32_t output) {
    if (IsSDIOutputInvalid(output) || IsChannelInvalid(output))
        return false;
    // Independent channels have a timing register per output. Otherwise the shared register
    // answers for whichever valid output was asked about.
    const uint32_t reg = IsIndependentChannelModeActive() ? kQRX4OutputTimingControlRegs[output]
                                                          : kRegOutputTimingControl;
    uint32_t value = 0;
    if (!ReadRegister(reg, value))
        return false;
    outValue = value;
    return true;
}

bool CQRX4Card::WriteOutputTimingControl(uint32_t value, uint32_t output) {
    if (IsSDIOutputInvalid(output) || IsChannelInvalid(output))
        return false;
    if (IsIndependentChannelModeActive())
        return WriteRegister(kQRX4OutputTimingControlRegs[output], value);
    if (IsFeatureSupported(34)) {
        // The other outputs' registers first, from the highest down; only the
        // first output's write decides the result.
        const uint32_t channels = GetFeatureValue(2009);
        // This is the highest output index to write: 8 channels give 7 down to 1, and 2 channels
        // give just 1. Another count gives 0, and the loop does not run.
        const uint32_t others = channels == 8 ? 7 : channels == 4 ? 3 : channels == 2 ? 1 : 0;
        for (uint32_t o = others; o >= 1; --o)
            WriteRegister(kQRX4OutputTimingControlRegs[o], value);
    }
    return WriteRegister(kRegOutputTimingControl, value);
}

bool CQRX4Card::ReadLineCount(uint32_t& outCount) {
    uint32_t value = 0;
    if (!ReadRegister(kRegLineCount, value))
        return false;
    // The output is assigned after a good read and is left alone otherwise, which
    // WaitForLineCountChange relies on.
    outCount = value;
    return true;
}

// --- Video limiting ---

bool CQRX4Card::SetVideoLimiting(QRX4VideoLimiting limiting) {
    if (limiting > QRX4_VIDEOLIMITING_LEGALBROADCAST)
        return false;
    std::string name;
    GetDisplayName(name);
    VYX_LOG(VideoGeneric, Info,
            QRX4CardLogPrefix(this, "CQRX4Card::SetVideoLimiting") + "'" + name + "' set to " +
                QRX4VideoLimitingToString(limiting));
    // The field is two bits wide, bits 11 and 12, so the range check has to come before the write.
    return WriteRegister(kRegVidProc1Control, limiting, 0x1800, 11);
}

bool CQRX4Card::GetVideoLimiting(QRX4VideoLimiting& outLimiting) {
    uint32_t value = 0;
    if (!ReadRegister(kRegVidProc1Control, value, 0x1800, 11))
        return false;
    outLimiting = QRX4VideoLimiting(value);
    return true;
}
