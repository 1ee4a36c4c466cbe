// The card's capability predicates, frame arithmetic over the device tables,
// whole-register reads and index checks.
#include "vyxqrx4/src/card/qrx4card.h"

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/devices/qrx4supportedsets.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

// Each of these predicates has GetSupportedItems build a whole set and then looks up one value.
// Code that tests many values should fetch the set once and search that. A closed card gives an
// empty set, so the answer is then false.
bool CQRX4Card::IsVideoFormatSupported(uint32_t format) { return GetSupportedItems(6).count(format) != 0; }
bool CQRX4Card::IsPixelFormatSupported(uint32_t format) { return GetSupportedItems(2).count(format) != 0; }
bool CQRX4Card::IsWidgetSupported(uint32_t widget) { return GetSupportedItems(14).count(widget) != 0; }
bool CQRX4Card::IsConversionModeSupported(uint32_t mode) { return GetSupportedItems(15).count(mode) != 0; }
// Kind 16 has no local table behind it, so this is true only when a remote client supplies a set
// that holds the value.
bool CQRX4Card::IsSupportedKind16(uint32_t value) { return GetSupportedItems(16).count(value) != 0; }
bool CQRX4Card::IsInputSourceSupported(uint32_t source) { return GetSupportedItems(8).count(source) != 0; }

// The rate, geometry and standard are judged together by the device table. The remote client is
// not asked, unlike in the set-based predicates above.
bool CQRX4Card::IsVideoFormatValidFor(QRX4FrameRate rate, QRX4FrameGeometry geometry, QRX4Standard standard) {
    return QRX4DeviceSupportsRateGeometryStandard(GetDeviceID(), rate, geometry, standard);
}

uint32_t CQRX4Card::GetFrameBufferSizeFor(QRX4FrameGeometry geometry, QRX4FrameBufferFormat format) {
    return QRX4DeviceFrameBufferSizeFor(GetDeviceID(), geometry, format);
}

uint32_t CQRX4Card::GetDefaultFrameBufferSize() { return 0x800000; }

uint32_t CQRX4Card::GetLastFrameIndexFor(QRX4FrameGeometry geometry, QRX4FrameBufferFormat format) {
    // Frame indices start at 0, so a count of 64 gives 63.
    return uint32_t(QRX4DeviceFrameCountFor(GetDeviceID(), geometry, format)) - 1;
}

uint32_t CQRX4Card::GetFrameCountLessReserve() {
    const QRX4DeviceID id = GetDeviceID();
    // Takes one frame off the table's count for each audio system: 64 frames and 8 systems leave
    // 56.
    return uint32_t(QRX4DeviceFrameCount(id)) - QRX4DeviceAudioSystemCount(id);
}

uint32_t CQRX4Card::GetLastVideoFrameIndexFor(QRX4FrameGeometry geometry, QRX4FrameBufferFormat format) {
    // The last index is left out of the video range, so 64 frames give 62 here where
    // GetLastFrameIndexFor gives 63.
    return uint32_t(QRX4DeviceFrameCountFor(GetDeviceID(), geometry, format)) - 2;
}

uint32_t CQRX4Card::GetLastVideoFrameIndex() { return uint32_t(QRX4DeviceFrameCount(GetDeviceID())) - 2; }

uint32_t CQRX4Card::GetFrameCountFor(QRX4FrameGeometry geometry, QRX4FrameBufferFormat format) {
    return QRX4DeviceFrameCountFor(GetDeviceID(), geometry, format);
}

uint32_t CQRX4Card::GetNumberOfFrames() {
    const QRX4DeviceID id = GetDeviceID();
    // Without feature 49 the frame count is a fixed table value and memory size plays no part.
    if (!IsFeatureSupported(49))
        return QRX4DeviceFrameCount(id);
    // The shift divides by 0x800000, the number GetDefaultFrameBufferSize returns: a memory size
    // of 0x40000000 gives 128 frames.
    uint32_t frames = GetFeatureValue(2000) >> 23;
    // Each audio system takes one frame, or four with feature 79. With 128 frames and 8 systems
    // that leaves 120 or 96.
    frames -= GetFeatureValue(2019) * (IsFeatureSupported(79) ? 4 : 1);
    if (id == DEVICE_ID_EVX3 || id == DEVICE_ID_OVRA5_8K_MV_TX)
        frames -= 6;
    return frames;
}

// Features 84, 105, 108 and 110 are read from card registers, not from the device tables, so a
// failed read also gives false.
bool CQRX4Card::HasAudioMixer() { return IsFeatureSupported(84); }
bool CQRX4Card::IsQmxIVProduct() { return IsFeatureSupported(105); }
bool CQRX4Card::CanStartAudioOnVBI() { return IsFeatureSupported(108); }
bool CQRX4Card::HasCrosspointROM() { return IsFeatureSupported(110); }

bool CQRX4Card::SetAncFieldOffsetsIfCapable(uint32_t field1Size, uint32_t field2Size) {
    // The offsets are not touched without feature 85. False therefore means either no such feature
    // or a failed set.
    return IsFeatureSupported(85) && SetAncFieldOffsets(field1Size, field2Size);
}

// In these readers a null pointer gives false before any register is read.
bool CQRX4Card::ReadGlobalControl(uint32_t* outValue) { return outValue && ReadRegister(kRegGlobalControl, *outValue); }
bool CQRX4Card::ReadStatusRegister(uint32_t* outValue) { return outValue && ReadRegister(kRegStatus, *outValue); }
bool CQRX4Card::ReadInputStatusRegister(uint32_t* outValue) {
    return outValue && ReadRegister(kRegInputStatus, *outValue);
}
bool CQRX4Card::ReadSDIInput3GStatusRegister(uint32_t* outValue) {
    return outValue && ReadRegister(kRegSDIInput3GStatus, *outValue);
}
bool CQRX4Card::ReadStatus2Register(uint32_t* outValue) { return outValue && ReadRegister(kRegStatus2, *outValue); }
bool CQRX4Card::ReadSDIInput3GStatus2Register(uint32_t* outValue) {
    return outValue && ReadRegister(kRegSDIInput3GStatus2, *outValue);
}
bool CQRX4Card::ReadInputStatus2Register(uint32_t* outValue) {
    return outValue && ReadRegister(kRegInputStatus2, *outValue);
}
bool CQRX4Card::ReadSDI5678Input3GStatusRegister(uint32_t* outValue) {
    return outValue && ReadRegister(kRegSDI5678Input3GStatus, *outValue);
}
bool CQRX4Card::ReadInput56StatusRegister(uint32_t* outValue) {
    return outValue && ReadRegister(kRegInput56Status, *outValue);
}
bool CQRX4Card::ReadInput78StatusRegister(uint32_t* outValue) {
    return outValue && ReadRegister(kRegInput78Status, *outValue);
}

bool CQRX4Card::WriteGlobalControl(uint32_t value) { return WriteRegister(kRegGlobalControl, value); }

bool CQRX4Card::ReadRegisterBool(uint32_t reg, bool& outFlag, uint32_t mask, uint32_t shift) {
    uint32_t value = 0;
    if (!ReadRegister(reg, value, mask, shift))
        return false;
    // The flag is written only after a good read, so on failure the caller's value stays as it
    // was.
    outFlag = value != 0;
    return true;
}

bool CQRX4Card::IsSDIOutputInvalid(uint32_t output) {
    const uint16_t index = uint16_t(output);
    if (index < GetFeatureValue(2039))
        return false;
    // Index 4 is also valid beyond the output count if the card has the monitor output widget.
    // With four outputs, 0 to 3 pass above, 4 depends on the widget and 5 is invalid.
    return !(index == 4 && IsWidgetSupported(QRX4_WgtSDIMonOut1));
}

// A closed card counts zero inputs, which makes every index invalid.
bool CQRX4Card::IsSDIInputInvalid(uint32_t input) { return uint16_t(input) >= GetFeatureValue(2038); }

bool CQRX4Card::IsAuxExtractorInvalid(uint32_t index) { return uint16_t(index) >= GetFeatureValue(2029); }
