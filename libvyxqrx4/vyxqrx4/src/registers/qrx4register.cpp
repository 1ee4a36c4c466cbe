#include "vyxqrx4/src/card/qrx4card.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "vyxbase/vyxdebug.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/driver/records/qrx4bankselectmessage.h"
#include "vyxqrx4/src/driver/records/qrx4setregistersmessage.h"
#include "vyxqrx4/src/driver/records/qrx4virtualdatamessage.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/vocab/qrx4videoformatfromparts.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {

const uint32_t kVRegMailBoxAcquire = 10459;
const uint32_t kVRegMailBoxRelease = 10460;
const uint32_t kVRegMailBoxAbort = 10461;
const uint32_t kVRegProgressivePicture = 10260;
const uint32_t kVRegEveryFrameTaskFilter = 10270;
const uint32_t kRegGlobalControl2 = 267;
const uint32_t kRegGlobalControl3 = 108;
const uint32_t kRegMRSupport = 5959;
const uint32_t kRegMROutControl = 5956;
const uint32_t kRegBOBStatus = 13952;

std::string CardPrefix(const void* card, const char* method) {
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "0x%016" PRIXPTR "::", reinterpret_cast<uintptr_t>(card));
    return std::string(prefix) + method + ": ";
}

}  // namespace

// --- Banked access, batch writes, virtual data ---

bool CQRX4Card::BankSelectReadRegister(const QRX4RegisterRecord& bankSelect, QRX4RegisterRecord& inOutTarget) {
    QRX4BankSelectMessage message(bankSelect, inOutTarget, false);
    if (QRX4Message(&message)) {
        if (message.target.IsAllocated())
            message.GetRegisterRecord(inOutTarget, 0);
        return true;
    }
    // A driver without the bank request: two plain accesses, not atomic; the
    // caller holds the mailbox lock around the exchange.
    if (!WriteRegister(bankSelect.reg, bankSelect.value, bankSelect.mask, bankSelect.shift))
        return false;
    uint32_t value = 0;
    if (!ReadRegister(inOutTarget.reg, value, inOutTarget.mask, inOutTarget.shift))
        return false;
    inOutTarget.value = value;
    return true;
}

bool CQRX4Card::BankSelectWriteRegister(const QRX4RegisterRecord& bankSelect, const QRX4RegisterRecord& target) {
    QRX4BankSelectMessage message(bankSelect, target, true);
    if (QRX4Message(&message))
        return true;
    if (!WriteRegister(bankSelect.reg, bankSelect.value, bankSelect.mask, bankSelect.shift))
        return false;
    return WriteRegister(target.reg, target.value, target.mask, target.shift);
}

bool CQRX4Card::WriteRegisters(const QRX4RegisterRecords& records) {
    if (!IsOpen())
        return false;
    if (records.empty())
        return true;
    QRX4SetRegistersMessage message(records);
    if (!QRX4Message(&message)) {
        // One by one; every record is attempted and each failure listed.
        message.numFailures = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            const QRX4RegisterRecord& r = records[i];
            if (WriteRegister(r.reg, r.value, r.mask, r.shift))
                continue;
            auto* slot = static_cast<uint16_t*>(message.outBadRegIndexes.GetHostPointer(message.numFailures * 2));
            if (slot)
                *slot = uint16_t(i);
            ++message.numFailures;
        }
    }
    if (message.numFailures == 0)
        return true;
    std::ostringstream text;
    text << CardPrefix(this, "CQRX4Card::WriteRegisters") << "Failed: setRegsParams: " << message;
    VYXDebug::Report(VYX_DebugUnit_VideoGeneric, 3, "qrx4register", __LINE__, text.str());
    return false;
}

bool CQRX4Card::WriteVirtualData(uint32_t tag, const void* data, uint32_t byteCount) {
    QRX4VirtualDataMessage message(tag, const_cast<void*>(data), byteCount, true);
    return QRX4Message(&message);
}

bool CQRX4Card::ReadVirtualData(uint32_t tag, void* outData, uint32_t byteCount) {
    QRX4VirtualDataMessage message(tag, outData, byteCount, false);
    return QRX4Message(&message);
}

// --- Mailbox lock ---

// The read's own result is not examined: a failed read leaves 0, "not granted".
bool CQRX4Card::AcquireMailBoxLock() {
    uint32_t value = 0;
    ReadRegister(kVRegMailBoxAcquire, value);
    return value != 0;
}

bool CQRX4Card::ReleaseMailBoxLock() {
    uint32_t value = 0;
    ReadRegister(kVRegMailBoxRelease, value);
    return value != 0;
}

bool CQRX4Card::AbortMailBoxLock() {
    uint32_t value = 0;
    ReadRegister(kVRegMailBoxAbort, value);
    return value != 0;
}

// --- Channel gates ---

bool CQRX4Card::HasMultiRasterWidget() {
    if (!QRX4DeviceHasMRSupport(GetDeviceID()))
        return false;
    uint32_t value = 0;
    return ReadRegister(kRegMRSupport, value, 0x7, 0) && value != 0;
}

bool CQRX4Card::IsBreakoutBoardConnected() {
    if (!QRX4DeviceSupportsBreakoutBoard(GetDeviceID()))
        return false;
    uint32_t status = 0;
    return ReadRegister(kRegBOBStatus, status, 0xF, 0) && status == 0;
}

bool CQRX4Card::IsMultiRasterChannel(uint32_t channel) {
    return HasMultiRasterWidget() && channel == GetFeatureValue(2009);
}

bool CQRX4Card::IsIndependentChannelModeActive() {
    bool enabled = false;
    return IsFeatureSupported(34) && GetIndependentChannelMode(enabled) && enabled;
}

bool CQRX4Card::SetIndependentChannelMode(bool enable) {
    if (!IsFeatureSupported(34))
        return false;
    return WriteRegister(kRegGlobalControl2, enable ? 1 : 0, 0x10000, 16);
}

bool CQRX4Card::GetIndependentChannelMode(bool& outEnable) {
    if (!IsFeatureSupported(34))
        return false;
    return ReadRegisterBool(kRegGlobalControl2, outEnable, 0x10000, 16);
}

uint32_t CQRX4Card::FormatControlRegister(uint32_t channel) {
    return IsIndependentChannelModeActive() ? kQRX4GlobalControlRegs[channel] : kQRX4GlobalControlRegs[0];
}

// --- Video format ---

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
    if (IsFeatureSupported(7)) {
        bool quad = false;
        result = GetQuadFrameEnable(quad, channel);
        if (result && quad)
            standard = QRX4StandardToQuadStandard(standard, false);
        if (IsFeatureSupported(82)) {
            bool quadQuad = false;
            result = GetQuadQuadFrameEnable(quadQuad, 0);
            if (result && quadQuad)
                standard = QRX4StandardToQuadStandard(standard, false);
        }
    }
    if (result)
        outStandard = standard;
    return result;
}

bool CQRX4Card::GetFrameGeometry(QRX4FrameGeometry& outGeometry, uint32_t channel) {
    outGeometry = QRX4_FG_INVALID;
    if (IsMultiRasterChannel(channel)) {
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
    if (IsFeatureSupported(7) || IsFeatureSupported(6)) {
        bool quad = false;
        result = GetQuadFrameEnable(quad, channel);
        if (!result)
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
    outGeometry = geometry;
    return result;
}

bool CQRX4Card::GetFrameRate(QRX4FrameRate& outRate, uint32_t channel) {
    outRate = QRX4_FRAMERATE_UNKNOWN;
    if (IsMultiRasterChannel(channel)) {
        uint32_t value = 0;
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
    outRate = QRX4FrameRate((high << 3) | low);
    return true;
}

bool CQRX4Card::GetSMPTE372Mode(bool& outEnabled, uint32_t channel) {
    if (IsMultiRasterChannel(channel)) {
        outEnabled = false;
        return true;
    }
    if (IsChannelInvalid(channel))
        return false;
    const uint32_t c = IsIndependentChannelModeActive() ? channel : 0;
    const QRX4RegisterField& f = kQRX4LinkBModeFields[c];
    return ReadRegisterBool(f.reg, outEnabled, f.mask, f.shift);
}

bool CQRX4Card::GetProgressivePicture(uint32_t& outValue) {
    uint32_t value = 0;
    const bool ok = ReadRegister(kVRegProgressivePicture, value);
    outValue = ok ? value : 0;
    return ok;
}

bool CQRX4Card::GetVideoFormat(QRX4VideoFormat& outFormat, uint32_t channel) {
    if (!IsIndependentChannelModeActive() && !IsMultiRasterChannel(channel))
        channel = 0;
    // Unreadable parts count as their invalid values; the lookup then fails.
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
    GetProgressivePicture(progressive);
    bool squares = false;
    if (geometry == QRX4_FG_4x1920x1080 || geometry == QRX4_FG_4x2048x1080) {
        if (!IsFeatureSupported(79))
            squares = true;
        else if (!GetQuadModeEnable(squares, channel))
            squares = false;
    }
    QRX4VideoFormat format = QRX4_FORMAT_UNKNOWN;
    if (!QRX4VideoFormatFromParts(&format, rate, geometry, standard, linkB ? 1 : 0, progressive != 0 ? 1 : 0,
                                  squares ? 1 : 0))
        return false;
    outFormat = format;
    return true;
}

bool CQRX4Card::GetEveryFrameTaskMode(uint32_t& outMode) {
    uint32_t value = 0;
    if (!ReadRegister(kVRegEveryFrameTaskFilter, value))
        return false;
    outMode = value;
    return true;
}

bool CQRX4Card::SetEveryFrameTaskMode(uint32_t mode) { return WriteRegister(kVRegEveryFrameTaskFilter, mode); }

// --- Frame modes ---

bool CQRX4Card::GetQuadModeEnable(bool& outEnable, uint32_t channel) {
    outEnable = false;
    if (IsMultiRasterChannel(channel)) {
        outEnable = true;
        return true;
    }
    if (IsChannelInvalid(channel))
        return false;
    return channel < 4 ? ReadRegisterBool(kRegGlobalControl2, outEnable, 0x8, 3)
                       : ReadRegisterBool(kRegGlobalControl2, outEnable, 0x1000, 12);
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
        if (GetQuadQuadFrameEnable(quadQuad, channel) && quadQuad) {
            outEnable = true;
            return true;
        }
        return ReadRegisterBool(kQRX4GlobalControlRegs[channel], outEnable, 0x1000000, 24);
    }
    const uint32_t bit = 20 + channel / 2;
    return ReadRegisterBool(kRegGlobalControl2, outEnable, 1u << bit, bit);
}

bool CQRX4Card::GetQuadFrameEnable(bool& outEnable, uint32_t channel) {
    outEnable = false;
    bool quad = false, tsi = false, tsiOk = true;
    const bool result = GetQuadModeEnable(quad, channel);
    if (IsFeatureSupported(6) || IsFeatureSupported(79))
        tsiOk = GetTsiFrameEnable(tsi, channel);
    outEnable = result && tsiOk && (quad || tsi);
    return result;
}

bool CQRX4Card::GetQuadQuadFrameEnable(bool& outEnable, uint32_t channel) {
    outEnable = false;
    if (!IsFeatureSupported(82))
        return true;
    return channel < 2 ? ReadRegisterBool(kRegGlobalControl3, outEnable, 0x4, 2)
                       : ReadRegisterBool(kRegGlobalControl3, outEnable, 0x8, 3);
}

// --- Frame buffers ---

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
    outFormat = QRX4FrameBufferFormat((high << 4) | low);
    return true;
}

bool CQRX4Card::GetFrameBufferSizeCode(uint32_t channel, uint32_t& outCode) {
    outCode = 16;
    if (IsChannelInvalid(channel))
        return false;
    uint32_t code = 0;
    if (!ReadRegister(kQRX4ChannelControlRegs[0], code, 0x300000, 20))
        return false;
    outCode = code;
    return true;
}

bool CQRX4Card::IsFrameBufferSizeOverridden() {
    if (!QRX4DeviceSupportsFrameSizeOverride(GetDeviceID()))
        return false;
    bool overridden = false;
    return ReadRegisterBool(kQRX4ChannelControlRegs[0], overridden, 0x20000000, 29) && overridden;
}

bool CQRX4Card::SetFrameBufferSizeCode(uint32_t code) {
    if (code > 3 || !QRX4DeviceSupportsFrameSizeOverride(GetDeviceID()))
        return false;
    uint32_t value = 0;
    if (!ReadRegister(kQRX4ChannelControlRegs[0], value))
        return false;
    value = (value & ~0x300000u) | (code << 20) | 0x20000000u;
    if (!WriteRegister(kQRX4ChannelControlRegs[0], value))
        return false;
    return RefreshFrameBufferSizeAndCount(fFrameBufferSize, fFrameBufferCount);
}

bool CQRX4Card::RefreshFrameBufferSizeAndCount(uint32_t& outSize, uint32_t& outCount) {
    uint32_t code = 0;
    if (!IsFrameBufferSizeOverridden() || !ReadRegister(kQRX4ChannelControlRegs[0], code, 0x300000, 20))
        return false;
    uint32_t size = 0, count = GetNumberOfFrames();
    switch (code) {
    case 0: size = 0x200000; count *= 4; break;
    case 1: size = 0x400000; count *= 2; break;
    case 2: size = 0x800000; break;
    default: size = 0x1000000; count /= 2; break;
    }
    QRX4FrameGeometry geometry = QRX4_FG_INVALID;
    GetFrameGeometry(geometry, 0);
    if (geometry == QRX4_FG_4x1920x1080 || geometry == QRX4_FG_4x2048x1080) {
        size *= 4;
        count /= 4;
    } else if (geometry == QRX4_FG_4x3840x2160 || geometry == QRX4_FG_4x4096x2160) {
        size *= 16;
        count /= 16;
    }
    outSize = size;
    outCount = count;
    return true;
}
