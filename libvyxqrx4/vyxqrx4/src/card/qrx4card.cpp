/*
 * Opens and closes the card, caches its frame buffer size and count, and answers questions about
 * its identity: names, serial number, driver and firmware versions, breakout hardware and bitfile.
 * Apart from that cache, answers are worked out on each call from the device ID, registers,
 * feature queries or the driver's bitfile record. GetDisplayName and GetDescription both build on
 * GetModelName. Failure shows either as a false result or as a reserved value such as 0 or 0xFFFF,
 * depending on the method.
 */
#include "vyxqrx4/src/card/qrx4card.h"

#include <cstdio>
#include <cstring>

#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/driver/qrx4bitfileinfo.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4serialnumber.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

// The text of a NUL-padded field of the bitfile record.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

// A specifier that is empty after stripping white space falls back to the index. A constructor
// can't return failure, so callers have to ask IsOpen(); the cache is filled only after a
// successful open.
CQRX4Card::CQRX4Card(uint16_t deviceIndex, const std::string& deviceSpecifier) : fFeatureQuery(this) {
    std::string specifier = deviceSpecifier;
    VYXStripChars(specifier, " \t\n\r");
    const bool opened = specifier.empty() ? Open(deviceIndex) : Open(specifier);
    if (opened)
        FillFrameBufferCache();
}

// Opens no device and leaves the frame buffer cache unfilled.
CQRX4Card::CQRX4Card() : fFeatureQuery(this) {}

CQRX4Card::~CQRX4Card() {
    if (IsOpen())
        Close();
}

// With an overridden size, channel 0's size code is applied again and nothing is looked up.
// Otherwise size and count follow from the device ID and channel 0's geometry and format, which
// stand for the whole card.
void CQRX4Card::FillFrameBufferCache() {
    if (IsFrameBufferSizeOverridden()) {
        uint32_t code = 16;
        // After a failed read nothing is set, so the starting value 16 isn't applied.
        if (GetFrameBufferSizeCode(0, code))
            SetFrameBufferSizeCode(code);
        return;
    }
    QRX4FrameGeometry geometry = QRX4_FG_INVALID;
    QRX4FrameBufferFormat format = QRX4_FBF_INVALID;
    GetFrameGeometry(geometry, 0);
    GetFrameBufferFormat(0, format);
    const QRX4DeviceID id = GetDeviceID();
    fFrameBufferSize = QRX4DeviceFrameBufferSizeFor(id, geometry, format);
    fFrameBufferCount = QRX4DeviceFrameCountFor(id, geometry, format);
}

bool CQRX4Card::GetModelName(std::string& outName) {
    const QRX4DeviceID id = GetDeviceID();
    // Feature 105 is queried only for this device ID, where it selects the other name.
    outName = QRX4DeviceIDToString(id, id == DEVICE_ID_EV4KPLUS && IsFeatureSupported(105));
    return true;
}

// Ignores feature 105, so its text can differ from GetModelName on the same card.
bool CQRX4Card::GetModelNameText(std::string& outName) {
    outName = QRX4DeviceIDToString(GetDeviceID(), false);
    return true;
}

bool CQRX4Card::GetDisplayName(std::string& outName) {
    std::string model;
    GetModelName(model);
    outName = model + " - " + std::to_string(GetDeviceIndex());
    return true;
}

std::string CQRX4Card::GetDescription() {
    if (!IsOpen())
        return std::string();
    // Remote cards are left to the base class, as the text below names the local host.
    if (IsRemote())
        return CQRX4DriverInterface::GetDescription();
    std::string text, serial;
    GetModelName(text);
    // A serial number that can't be read or is empty is left out, and the rest of the text still
    // follows.
    if (GetSerialNumberString(serial) && !serial.empty())
        text += " '" + serial + "'";
    text += " on 'localhost' at index " + std::to_string(GetDeviceIndex());
    return text;
}

// 0 also stands for a failed read.
uint32_t CQRX4Card::GetSerialNumberLow() {
    uint32_t value = 0;
    return ReadRegister(kRegSerialLow, value) ? value : 0;
}

uint32_t CQRX4Card::GetSerialNumberHigh() {
    uint32_t value = 0;
    return ReadRegister(kRegSerialHigh, value) ? value : 0;
}

// High word 1 and low word 2 give 0x0000000100000002.
uint64_t CQRX4Card::GetSerialNumber() { return (uint64_t(GetSerialNumberHigh()) << 32) | GetSerialNumberLow(); }

bool CQRX4Card::GetSerialNumberString(std::string& outText) {
    const QRX4DeviceID id = GetDeviceID();
    // On these devices the registers hold the serial number as characters, so no number is
    // converted and no prefix added. This path returns true even when no character was usable,
    // which is why GetDescription also tests for an empty text.
    if (QRX4DeviceSPIFlashVersion(id) > 5) {
        outText.clear();
        for (uint32_t reg : {kRegSerialLow2, kRegSerialHigh2, kRegSerialLow, kRegSerialHigh}) {
            uint32_t word = 0;
            if (!ReadRegister(reg, word))
                word = 0;
            // A word of all ones is skipped as a whole.
            if (word == 0xFFFFFFFF)
                continue;
            // The lowest byte comes first: 0x34333231 gives "1234". Zero bytes, bytes from 0x80 up
            // and full stops are dropped.
            for (int i = 0; i < 4; ++i) {
                const uint8_t c = uint8_t(word >> (8 * i));
                if (c != 0 && c < 0x80 && c != '.')
                    outText += char(c);
            }
        }
        return true;
    }
    outText = QRX4SerialNumberToString(GetSerialNumber());
    // The placeholder comes with false, so callers that check the result won't show it as a serial
    // number.
    if (outText.empty()) {
        outText = "INVALID?";
        return false;
    }
    // Only a valid text carries the model's prefix.
    if (id == DEVICE_ID_EV4KPLUS)
        outText = "5" + outText;
    else if (id == DEVICE_ID_EVIP_2022 || id == DEVICE_ID_EVIP_2110 || id == DEVICE_ID_EVIP_2110_RGB12)
        outText = "6" + outText;
    else if (id == DEVICE_ID_EVX3)
        outText = "7" + outText;
    return true;
}

// The field is four bits wide, so 0xFFFF can't be mistaken for a version.
uint16_t CQRX4Card::GetStatusVersion() {
    uint32_t value = 0;
    return ReadRegister(kRegStatus, value, 0xF, 0) ? uint16_t(value) : 0xFFFF;
}

// Outputs are zeroed first, and a register of 0 counts as no version. For example, 0x44010805
// unpacks to 16, 1, 2 and build 5.
bool CQRX4Card::GetDriverVersionComponents(uint16_t& outMajor, uint16_t& outMinor, uint16_t& outPoint,
                                           uint16_t& outBuild) {
    outMajor = outMinor = outPoint = outBuild = 0;
    uint32_t raw = 0;
    if (!ReadRegister(kVRegDriverVersion, raw) || raw == 0)
        return false;
    outMajor = uint16_t((raw >> 22) & 0x7F);
    outMinor = uint16_t((raw >> 16) & 0x3F);
    outPoint = uint16_t((raw >> 10) & 0x3F);
    outBuild = uint16_t(raw & 0x3FF);
    return true;
}

bool CQRX4Card::GetDriverVersionString(std::string& outText) {
    outText.clear();
    uint16_t major = 0, minor = 0, point = 0, build = 0;
    uint32_t raw = 0;
    // Read again for the top two bits, the build type, which the components leave out. They choose
    // the separator: 0x44010805 has type 1 and prints as 16.1.2b5.
    if (!GetDriverVersionComponents(major, minor, point, build) || !ReadRegister(kVRegDriverVersion, raw))
        return false;
    static const char* const kBuildType[4] = {".", "b", "a", "d"};
    outText = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(point) +
              kBuildType[(raw >> 30) & 3] + std::to_string(build);
    return true;
}

// outValue is left as it was when the read fails.
bool CQRX4Card::GetPCIDeviceID(uint32_t& outValue) {
    uint32_t value = 0;
    if (!ReadRegister(kVRegPCIDeviceID, value))
        return false;
    outValue = value;
    return true;
}

// Bit 27 tells whether a box is present and picks between two codes per device. Absence is
// therefore 1 or 2 on several models, while 0 covers a closed card, a failed read and unlisted
// devices.
uint16_t CQRX4Card::GetBreakoutBoxType() {
    if (!IsOpen())
        return 0;
    uint32_t present = 0;
    if (!ReadRegister(kRegAud1Control, present, 0x8000000, 27))
        return 0;
    const bool b = present != 0;
    switch (GetDeviceID()) {
    case DEVICE_ID_OVRATZI: return b ? 6 : 1;
    case DEVICE_ID_OVRA3G: case DEVICE_ID_OVRA3GQUAD: case DEVICE_ID_EV4K: case DEVICE_ID_OVRA4:
    case DEVICE_ID_OVRA4UFC: case DEVICE_ID_OVRA5: case DEVICE_ID_OVRA5_8KMK: case DEVICE_ID_OVRA5_8K:
    case DEVICE_ID_OVRA5_2X4K: case DEVICE_ID_OVRA5_3DLUT: case DEVICE_ID_OVRA5_OE1: case DEVICE_ID_OVRA5_8K_MV_TX:
        return b ? 8 : 2;
    case DEVICE_ID_OVRATZEPLUS: return b ? 4 : 1;
    case DEVICE_ID_OVRAX: return IsBreakoutBoardConnected() ? 9 : 0;  // its board reports elsewhere
    default: return 0;
    }
}

// --- Firmware identity ---

uint16_t CQRX4Card::GetFirmwareRevisionNumber() {
    // The revision is eight bits wide, so the failure value 0xFFFF lies outside its range.
    uint32_t value = 0;
    return ReadRegister(kRegDMAControl, value, 0xFF00, 8) ? uint16_t(value) : 0xFFFF;
}

bool CQRX4Card::GetFirmwareRevisionString(std::string& outText) {
    char buf[8];
    // Hexadecimal without a prefix, so revision 26 reads "1a".
    std::snprintf(buf, sizeof buf, "%x", unsigned(GetFirmwareRevisionNumber()));
    outText = buf;
    return true;
}

bool CQRX4Card::GetInstalledBitfileInfo(uint32_t& outDesignWord, std::string& outDate, std::string& outTime) {
    outDesignWord = 0;
    outDate.clear();
    outTime.clear();
    if (!IsOpen())
        return false;
    QRX4BitFileInfo info;
    // Zeroed so that a text field the driver doesn't fill comes out empty.
    std::memset(&info, 0, sizeof info);
    if (!DriverGetBitFileInformation(info, 0))
        return false;
    outDate = FieldText(info.dateText, sizeof info.dateText);
    outTime = FieldText(info.timeText, sizeof info.timeText);
    outDesignWord = info.projectNumber;
    return true;
}

// Only selector 0, the installed bitfile, can be answered; any other gives "Unavailable" and
// false.
bool CQRX4Card::GetBitfileBuildDateString(std::string& outText, uint32_t bitfileSelector) {
    uint32_t design = 0;
    std::string date, time;
    if (bitfileSelector == 0 && GetInstalledBitfileInfo(design, date, time)) {
        outText = date + " at " + time;
        return true;
    }
    outText = "Unavailable";
    return false;
}

// Describes the record passed in, but the feature test for project number 50 asks this card, so
// the record should belong to it.
bool CQRX4Card::GetBitfileInfoString(std::string& outText, const QRX4BitFileInfo& info) {
    const std::string type = info.projectNumber == 50 && IsFeatureSupported(105)
                                 ? std::string("QmxIV")
                                 : QRX4BitfileTypeToString(QRX4BitfileType(info.projectNumber), true);
    outText = FieldText(info.dateText, sizeof info.dateText) + " " + FieldText(info.timeText, sizeof info.timeText) +
              " " + type;
    return true;
}

// The result says whether the card could answer; outLoaded, false until bit 4 has been read, holds
// the answer.
bool CQRX4Card::IsFailSafeBitfileLoaded(bool& outLoaded) {
    outLoaded = false;
    if (!IsFeatureSupported(94))
        return false;
    return ReadRegisterBool(kRegCPLDVersion, outLoaded, 0x10, 4);
}

bool CQRX4Card::CanForceReload(bool& outCan) {
    outCan = false;
    if (!IsFeatureSupported(93))
        return false;
    uint32_t cpld = 0;
    if (!ReadRegister(kRegCPLDVersion, cpld, 0x3, 0))
        return false;
    // Of the two-bit value, 3 rules a reload out, while 0 to 2 allow it.
    outCan = cpld != 3;
    return true;
}
