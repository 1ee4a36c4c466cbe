// Decoders of the frame-store, PCM, fan, relay and RP188 registers.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <sstream>

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/regexpert/qrx4decoderformatters.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {

// Eight entries cover the whole three-bit clock field, so RasterControl can index without a check;
// codes 5 to 7 show as "inv" words.
const char* const kPixelClocksMHz[8] = {"27", "74.1758", "74.25", "148.3516", "148.5", "inv5", "inv6", "inv7"};
const char* const kSyncModes[4] = {"Sync to Frame", "Sync to Field", "Immediate", "Sync to External"};

const char* EnabledWhenSet(uint32_t value, int bit) { return BitWord(value, bit, "Enabled", "Disabled"); }
// Shared by the relay control, relay position and watchdog status lines, so a set bit reads "Thru
// Device" in all three.
const char* RelayWord(uint32_t value, int bit) { return BitWord(value, bit, "Thru Device", "Device Bypassed"); }

// Two lines, each a label and a field in decimal.
std::string TwoLines(const std::string& first, uint32_t firstValue, const std::string& second, uint32_t secondValue,
                     const char* firstUnit = "", const char* secondUnit = "") {
    // Values arrive already masked, and the units default to nothing. No newline follows the
    // second line, as in the other helpers here, so callers add separators themselves.
    std::ostringstream os;
    os << first << firstValue << firstUnit << "\n" << second << secondValue << secondUnit;
    return os.str();
}

// A fill or offset field: decimal, a blank, the 0x form.
std::string NumberAndHex(const std::string& label, uint32_t number, int width) {
    // width goes to the hex form alone; the decimal number is not padded.
    std::ostringstream os;
    os << label << number << " " << Hex0x(number, width);
    return os.str();
}

std::string RasterControl(uint32_t value) {
    // Bit 1 is the enable. While it is clear the remaining fields are not shown, even if they hold
    // values.
    if (!((value >> 1) & 1))
        return "Enabled: N";
    // The five-bit code is cast to the enum unchecked. Printing the number beside the name keeps a
    // code readable even if the converter has no good name for it.
    const uint32_t format = (value >> 8) & 0x1F;
    std::ostringstream os;
    // Example: 0x00140702 is enabled, mode "Display", pixel format 7, clock "148.5" and sync "Sync
    // to Field".
    os << "Enabled: Y\n"
       << "Mode: " << BitWord(value, 0, "Capture", "Display") << "\n"
       << "DRT_DISP: " << BitWord(value, 2, "On", "Off") << "\n"
       << "Fill Bit: " << ((value >> 3) & 1) << "\n"
       << "Dither: " << EnabledWhenSet(value, 4) << "\n"
       << "RGB8 Convert: " << BitWord(value, 5, "Use '00'", "Copy MSBs") << "\n"
       << "Progressive: " << YesNo(value, 6) << "\n"
       << "Pixel Format: " << format << " "
       << QRX4FrameBufferFormatToString(static_cast<QRX4FrameBufferFormat>(format), false) << "\n"
       << "Pix Clk Sel: " << kPixelClocksMHz[(value >> 16) & 7] << " MHz\n"
       << "Sync: " << kSyncModes[(value >> 20) & 3];
    return os.str();
}

}  // namespace

std::string RegisterExpert::DecodeQRX6FSReg::operator()(uint32_t regNum, uint32_t value, QRX4DeviceID) const {
    // Many registers pack two quantities, one per half. The cases below narrow these halves to 12
    // or 11 bits where the field is smaller than 16.
    const uint32_t low = value & 0xFFFF;
    const uint32_t high = value >> 16;
    // The low six bits give the position in a frame store's block, which assumes blocks aligned to
    // 64 registers.
    const uint32_t offset = regNum & 0x3F;
    // Field 1 at the even offsets 4 and 8, field 2 at 5 and 9.
    const std::string field = offset % 2 ? "F2" : "F1";
    // Offsets without a case, such as 2, 3 and 17 to 19, return an empty text.
    switch (offset) {
    case 0:
        return TwoLines("Line Pitch: ", low, "Xfer Byte Count: ", high, "", " [bytes/line]");
    case 1:
        return TwoLines("ROI Horz Size: ", value & 0xFFF, "ROI Vert Size: ", high & 0xFFF, " [pixels]", " [lines]");
    case 4:
    case 5:
        // Example: offset 4 with 0x00100020 gives "ROI F1 Horz Offset: 32" and "ROI F1 Vert
        // Offset: 16".
        return TwoLines("ROI " + field + " Horz Offset: ", value & 0xFFF, "ROI " + field + " Vert Offset: ",
                        high & 0xFFF);
    case 6:
        return TwoLines("Disp Horz Active: ", value & 0xFFF, "Disp Horz Total: ", high & 0xFFF);
    case 7:
        // The line labelled "Lo" shows the high half.
        return TwoLines("Disp FID Lo: ", high & 0x7FF, "Disp FID Hi: ", value & 0x7FF);
    case 8:
    case 9:
        return TwoLines("Disp " + field + " Active Start: ", value & 0x7FF, "Disp " + field + " Active End: ",
                        high & 0x7FF);
    case 10:
        return RasterControl(value);
    case 11:
        return "Unpacker Horz Offset: " + std::to_string(low);
    case 12:
        // The four fill components are spread over offsets 12 and 13, two per register with the
        // first in the low half. NumberAndHex ends without a newline, so one is put between the
        // calls.
        return NumberAndHex("Disp Fill Cb|B: ", low, 4) + "\n" + NumberAndHex("Disp Fill Y|G: ", high, 4);
    case 13:
        return NumberAndHex("Disp Fill Cr|R: ", low, 4) + "\n" + NumberAndHex("Disp Fill A: ", high, 4);
    case 14:
        return NumberAndHex("ROI Fill Alpha: ", low, 4);
    case 15:
        // The field flag is bit 0 alone, while the line count takes the full high half; bits 1 to
        // 15 are not shown.
        return std::string("Field ID: ") + BitWord(value, 0, "Odd", "Even") + "\nLine Count: " + std::to_string(high);
    case 16:
        return NumberAndHex("Output Timing Frame Pulse Preset: ", value & 0xFFFFFF, 6);
    case 20:
    case 21:
    case 22:
        // Three consecutive registers share this layout and label, so the text does not tell which
        // of them was read.
        return NumberAndHex("Output Video Offset: ", value & 0x1FFF, 6);
    default:
        return std::string();
    }
}

std::string RegisterExpert::DecodePCMControlReg::operator()(uint32_t regNum, uint32_t value, QRX4DeviceID) const {
    // Any register number other than kRegPCMControl4321 is labelled as systems 5 to 8, so this
    // decoder must not be attached to unrelated registers.
    const uint32_t first = regNum == kRegPCMControl4321 ? 1 : 5;
    std::ostringstream os;
    for (uint32_t i = 0; i < 4; ++i) {
        // Each audio system has one byte, lowest system in the lowest byte, and bit j stands for
        // channels 2j+1 and 2j+2. Example: 0x0500 in the first register gives "normal" for system
        // 1 and "non-PCM channels  1-2  5-6" for system 2.
        const uint32_t pairs = (value >> (8 * i)) & 0xFF;
        os << (i ? "\n" : "") << "Audio System " << first + i << ": ";
        if (pairs == 0) {
            os << "normal";
            continue;
        }
        os << "non-PCM channels";
        for (uint32_t j = 0; j < 8; ++j)
            if ((pairs >> j) & 1)
                os << "  " << 2 * j + 1 << "-" << 2 * j + 2;
    }
    return os.str();
}

std::string RegisterExpert::DecodePWMFanControl::operator()(uint32_t, uint32_t value, QRX4DeviceID deviceID) const {
    // The device decides whether the register means anything; without the feature the text is
    // empty whatever the value.
    if (!QRX4DeviceHasIDSwitchLEDsAndFan(deviceID))
        return std::string();
    return "Fan Speed: " + std::to_string(value & 0xFF) + "\nFan Control Enabled: " + EnabledWhenSet(value, 8);
}

std::string RegisterExpert::DecodePWMFanMonitor::operator()(uint32_t, uint32_t value, QRX4DeviceID deviceID) const {
    if (!QRX4DeviceHasIDSwitchLEDsAndFan(deviceID))
        return std::string();
    // The same layout as the fan control, a byte and a flag in bit 8, but here a set flag reports
    // the fault state "Stopped".
    return "Tach Period: " + std::to_string(value & 0xFF) + "\nFan Status: " + BitWord(value, 8, "Stopped", "Running");
}

std::string RegisterExpert::DecodeRelayCtrlStat::operator()(uint32_t, uint32_t value, QRX4DeviceID deviceID) const {
    // Unlike the fan decoders, a device without the feature gets an explanatory text here, not an
    // empty one.
    if (!QRX4DeviceHasSDIBypassRelays(deviceID))
        return "(SDI bypass relays not supported)";
    std::ostringstream os;
    // Bits come in pairs, lower bit for SDI1-SDI2: requested state in 0 and 1, watchdog enables in
    // 4 and 5, actual position in 8 and 9. Control and position can therefore be compared line by
    // line.
    os << "SDI1-SDI2 Relay Control: " << RelayWord(value, 0) << "\n"
       << "SDI3-SDI4 Relay Control: " << RelayWord(value, 1) << "\n"
       << "SDI1-SDI2 Relay Watchdog: " << EnabledWhenSet(value, 4) << "\n"
       << "SDI3-SDI4 Relay Watchdog: " << EnabledWhenSet(value, 5) << "\n"
       << "SDI1-SDI2 Relay Position: " << RelayWord(value, 8) << "\n"
       << "SDI3-SDI4 Relay Position: " << RelayWord(value, 9) << "\n"
       << "Watchdog Timer Status: " << RelayWord(value, 12);
    return os.str();
}

std::string RegisterExpert::DecodeRP188InOutDBB::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    os << "RP188: ";
    // Bit 17 counts only when bit 16 says data was received; otherwise it is ignored and "No" is
    // printed. Example: 0x00070000 starts with "RP188: Selected RP-188 received +LTC".
    if ((value >> 16) & 1)
        os << BitWord(value, 17, "Selected", "Unselected");
    else
        os << "No";
    os << " RP-188 received" << ((value >> 18) & 1 ? " +LTC" : "") << ((value >> 19) & 1 ? " +VITC" : "") << "\n"
       << "Bypass: ";
    // Bit 23 turns the bypass on and bit 22 then picks the input, so a set bit 22 alone still
    // reads "Disabled".
    if ((value >> 23) & 1)
        os << BitWord(value, 22, "SDI In 2", "SDI In 1");
    else
        os << "Disabled";
    // The filter is the top byte. The DBB bytes print high byte first, so a low half of 0x1234
    // shows as "12 34".
    os << "\n"
       << "Filter: " << HexDigits(value >> 24, 2) << "\n"
       << "DBB: " << HexDigits((value >> 8) & 0xFF, 2) << " " << HexDigits(value & 0xFF, 2);
    return os.str();
}
