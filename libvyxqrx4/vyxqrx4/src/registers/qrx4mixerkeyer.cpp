/*
 * Sets and reads the video mixers of a card by zero-based mixer number. Fields in a mixer's
 * control register go through WriteControl, ReadControl and ReadControlFlag, which touch one
 * masked field at a time; the mix coefficient and the matte colour have registers of their own.
 * The register tables are indexed without a bounds check, so the public methods test IsMixerValid
 * first and return false before a table is used. Nothing is cached here: a getter reads the
 * register anew. Setters that log do so before the write, so a log line shows an attempt, not a
 * success.
 */
#include "vyxqrx4/src/card/qrx4card.h"

#include <cstdio>
#include <string>

#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/registers/qrx4registerlog.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"

VYX_LOG_FILE("qrx4mixerkeyer");

namespace {

const int32_t kSeverityInfo = 6;

// Fields of a mixer's control register.
const QRX4RegisterField kVancFromForeground = {0, 0x2000, 13};
const QRX4RegisterField kRGBRange = {0, 0x4000, 14};
const QRX4RegisterField kFGMatteEnable = {0, 0x40000, 18};
const QRX4RegisterField kBGMatteEnable = {0, 0x80000, 19};
// Both input controls and the mode are two bits wide, so a read gives 0 to 3.
const QRX4RegisterField kFGInputControl = {0, 0x300000, 20};
const QRX4RegisterField kBGInputControl = {0, 0xC00000, 22};
const QRX4RegisterField kMode = {0, 0x3000000, 24};
const QRX4RegisterField kControlBit26 = {0, 0x4000000, 26};
// Reads 1 when the inputs are out of step, the reverse of what GetMixerSyncStatus hands out.
const QRX4RegisterField kInputsOutOfSync = {0, 0x8000000, 27};

// The mixer count is asked on every call: a bitfile load can change it.
bool IsMixerValid(CQRX4Card& card, uint16_t mixer) { return mixer < card.GetFeatureValue(kFeatureMixerCount); }

// The register comes from the table by mixer number; the fields' own register member is 0 and
// plays no part. The caller must have passed IsMixerValid.
bool WriteControl(CQRX4Card& card, uint16_t mixer, const QRX4RegisterField& f, uint32_t value) {
    return card.WriteRegister(kQRX4MixerControlRegs[mixer], value, f.mask, f.shift);
}

// A failed read leaves the caller's value as it was. Getters that give a fixed value on failure
// set it before they call this.
bool ReadControl(CQRX4Card& card, uint16_t mixer, const QRX4RegisterField& f, uint32_t& outValue) {
    uint32_t value = 0;
    if (!card.ReadRegister(kQRX4MixerControlRegs[mixer], value, f.mask, f.shift))
        return false;
    outValue = value;
    return true;
}

bool ReadControlFlag(CQRX4Card& card, uint16_t mixer, const QRX4RegisterField& f, bool& outFlag) {
    uint32_t value = 0;
    if (!ReadControl(card, mixer, f, value))
        return false;
    outFlag = value != 0;
    return true;
}

// Logged before the write, whatever it gives.
void LogChange(const VYXLogSite& site, CQRX4Card& card, const char* method, uint16_t mixer, const std::string& rest) {
    std::string name;
    card.GetDisplayName(name);
    // The log counts mixers from 1, so mixer 0 appears as Mixer1.
    const std::string text = QRX4CardLogPrefix(&card, method) + "'" + name + "' Mixer" + std::to_string(mixer + 1) + rest;
    VYX_LOG_AT(site, VYX_DebugUnit_VideoGeneric, kSeverityInfo, text);
}

std::string Hex8(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

}  // namespace

bool CQRX4Card::SetMixerVancOutputFromForeground(uint16_t mixer, bool fromForeground) {
    if (!IsMixerValid(*this, mixer))
        return false;
    LogChange(VYX_LOG_SITE, *this, "CQRX4Card::SetMixerVancOutputFromForeground", mixer,
              std::string(": Vanc from ") + (fromForeground ? "FG" : "BG"));
    return WriteControl(*this, mixer, kVancFromForeground, fromForeground ? 1 : 0);
}

// No default is set: on a bad mixer number or a failed read outFromForeground keeps the caller's
// value, unlike in the matte getters.
bool CQRX4Card::GetMixerVancOutputFromForeground(uint16_t mixer, bool& outFromForeground) {
    return IsMixerValid(*this, mixer) && ReadControlFlag(*this, mixer, kVancFromForeground, outFromForeground);
}

bool CQRX4Card::SetMixerFGInputControl(uint16_t mixer, QRX4MixerInputControl control) {
    if (!IsMixerValid(*this, mixer))
        return false;
    LogChange(VYX_LOG_SITE, *this, "CQRX4Card::SetMixerFGInputControl", mixer,
              ": FG input ctrl=" + QRX4MixerInputControlToString(control));
    return WriteControl(*this, mixer, kFGInputControl, control);
}

bool CQRX4Card::GetMixerFGInputControl(uint16_t mixer, QRX4MixerInputControl& outControl) {
    // Set before the checks, so a bad mixer number or a failed read leaves the invalid value and
    // not a stale one.
    outControl = QRX4MIXERINPUTCONTROL_INVALID;
    uint32_t value = 0;
    if (!IsMixerValid(*this, mixer) || !ReadControl(*this, mixer, kFGInputControl, value))
        return false;
    // The enum values are the register codes themselves: the setter writes them unchanged and this
    // cast takes them back.
    outControl = QRX4MixerInputControl(value);
    return true;
}

bool CQRX4Card::SetMixerBGInputControl(uint16_t mixer, QRX4MixerInputControl control) {
    if (!IsMixerValid(*this, mixer))
        return false;
    LogChange(VYX_LOG_SITE, *this, "CQRX4Card::SetMixerBGInputControl", mixer,
              ": BG input ctrl=" + QRX4MixerInputControlToString(control));
    return WriteControl(*this, mixer, kBGInputControl, control);
}

bool CQRX4Card::GetMixerBGInputControl(uint16_t mixer, QRX4MixerInputControl& outControl) {
    outControl = QRX4MIXERINPUTCONTROL_INVALID;
    uint32_t value = 0;
    if (!IsMixerValid(*this, mixer) || !ReadControl(*this, mixer, kBGInputControl, value))
        return false;
    outControl = QRX4MixerInputControl(value);
    return true;
}

bool CQRX4Card::SetMixerMode(uint16_t mixer, QRX4MixerMode mode) {
    if (!IsMixerValid(*this, mixer))
        return false;
    LogChange(VYX_LOG_SITE, *this, "CQRX4Card::SetMixerMode", mixer, ": mode=" + QRX4MixerModeToString(mode));
    return WriteControl(*this, mixer, kMode, mode);
}

bool CQRX4Card::GetMixerMode(uint16_t mixer, QRX4MixerMode& outMode) {
    outMode = QRX4MIXERMODE_INVALID;
    uint32_t value = 0;
    if (!IsMixerValid(*this, mixer) || !ReadControl(*this, mixer, kMode, value))
        return false;
    outMode = QRX4MixerMode(value);
    return true;
}

bool CQRX4Card::SetMixerCoefficient(uint16_t mixer, uint32_t coefficient) {
    if (!IsMixerValid(*this, mixer))
        return false;
    LogChange(VYX_LOG_SITE, *this, "CQRX4Card::SetMixerCoefficient", mixer, ": mixCoeff=" + Hex8(coefficient));
    // The coefficient is written to the whole register, with no mask and no range check.
    return WriteRegister(kQRX4MixerCoefficientRegs[mixer], coefficient);
}

bool CQRX4Card::GetMixerCoefficient(uint16_t mixer, uint32_t& outCoefficient) {
    // A real coefficient may also be 0, so the return value has to tell the two apart.
    outCoefficient = 0;
    uint32_t value = 0;
    if (!IsMixerValid(*this, mixer) || !ReadRegister(kQRX4MixerCoefficientRegs[mixer], value))
        return false;
    outCoefficient = value;
    return true;
}

bool CQRX4Card::GetMixerSyncStatus(uint16_t mixer, bool& outInSync) {
    bool outOfSync = false;
    // On failure outInSync is left alone; inverting the unread flag would report the inputs as in
    // sync.
    if (!IsMixerValid(*this, mixer) || !ReadControlFlag(*this, mixer, kInputsOutOfSync, outOfSync))
        return false;
    outInSync = !outOfSync;
    return true;
}

bool CQRX4Card::GetMixerFGMatteEnabled(uint16_t mixer, bool& outEnabled) {
    outEnabled = false;
    return IsMixerValid(*this, mixer) && ReadControlFlag(*this, mixer, kFGMatteEnable, outEnabled);
}

bool CQRX4Card::SetMixerFGMatteEnabled(uint16_t mixer, bool enabled) {
    return IsMixerValid(*this, mixer) && WriteControl(*this, mixer, kFGMatteEnable, enabled ? 1 : 0);
}

bool CQRX4Card::GetMixerBGMatteEnabled(uint16_t mixer, bool& outEnabled) {
    outEnabled = false;
    return IsMixerValid(*this, mixer) && ReadControlFlag(*this, mixer, kBGMatteEnable, outEnabled);
}

bool CQRX4Card::SetMixerBGMatteEnabled(uint16_t mixer, bool enabled) {
    return IsMixerValid(*this, mixer) && WriteControl(*this, mixer, kBGMatteEnable, enabled ? 1 : 0);
}

bool CQRX4Card::GetMixerMatteColor(uint16_t mixer, QRX4YCbCrColor& outColor) {
    outColor = QRX4YCbCrColor();
    uint32_t value = 0;
    if (!IsMixerValid(*this, mixer) || !ReadRegister(kQRX4FlatMatteRegs[mixer], value))
        return false;
    // Ten bits each: cb from bit 0, y from bit 10, cr from bit 20. The stored y counts from black,
    // so 64 is added back: 0x200DB200 gives cb 512, y 876 + 64 = 940 and cr 512.
    outColor.cb = uint16_t(value & 0x3FF);
    outColor.y = uint16_t(((value >> 10) & 0x3FF) + 64);
    outColor.cr = uint16_t((value >> 20) & 0x3FF);
    return true;
}

bool CQRX4Card::SetMixerMatteColor(uint16_t mixer, QRX4YCbCrColor color) {
    if (!IsMixerValid(*this, mixer))
        return false;
    // The register holds y above black; a y below black is black.
    const uint32_t y = color.y < 64 ? 0 : (color.y - 64u) & 0x3FF;
    // Chroma has no offset and keeps its low ten bits. A y of 940 has become 876 above, and with
    // both chroma values at 512 the packed word is 0x200DB200.
    const uint32_t cb = color.cb & 0x3FFu;
    const uint32_t cr = color.cr & 0x3FFu;
    const uint32_t value = (cr << 20) | (y << 10) | cb;
    const uint32_t reg = kQRX4FlatMatteRegs[mixer];
    char rest[96];
    // The y printed is the register's, already less 64, so 940 shows as 876. The longest text is
    // 79 characters and fits the buffer.
    std::snprintf(rest, sizeof rest, ": set to YCbCr=%u|%u|%u:%03X|%03X|%03X, write 0x%08X into reg %u", y, cb, cr, y,
                  cb, cr, value, reg);
    LogChange(VYX_LOG_SITE, *this, "CQRX4Card::SetMixerMatteColor", mixer, rest);
    return WriteRegister(reg, value);
}

bool CQRX4Card::IsMixerControlBit26Set(uint16_t mixer, bool& outSet) {
    outSet = false;
    return IsMixerValid(*this, mixer) && ReadControlFlag(*this, mixer, kControlBit26, outSet);
}

bool CQRX4Card::SetMixerRGBRange(uint16_t mixer, uint32_t value) {
    return IsMixerValid(*this, mixer) && WriteControl(*this, mixer, kRGBRange, value);
}

bool CQRX4Card::GetMixerRGBRange(uint16_t mixer, uint32_t& outValue) {
    return IsMixerValid(*this, mixer) && ReadControl(*this, mixer, kRGBRange, outValue);
}
