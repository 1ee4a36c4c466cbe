// Decoders of the input-status, VPID, ID-switch, LED, LTC and LUT registers.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <iomanip>
#include <sstream>

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/regexpert/qrx4decoderformatters.h"
#include "vyxqrx4/src/routing/qrx4vpid.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {

// Indexed by a three-bit code, so the eight entries cover every value and no bounds check is
// needed.
const char* const kInputGeometries[8] = {"Unknown", "525", "625", "750", "1125", "1250", "Reserved", "Reserved"};
const char* const kReferenceGeometries[8] = {"QRX4_SG_UNKNOWN", "QRX4_SG_525", "QRX4_SG_625", "QRX4_SG_750",
                                             "QRX4_SG_1125",    "QRX4_SG_1250", "Invalid",   "Invalid"};
// Indexed by the two mode bits, 17 and 18, of the version-1 LUT control word.
const char* const kLUTModes[4] = {"Off", "RGB", "YCbCr", "3-Way"};

const char* SetWhenSet(uint32_t value, int bit) { return BitWord(value, bit, "Set", "Not Set"); }
const char* ScanWord(uint32_t value, int bit) { return BitWord(value, bit, "Progressive", "Interlaced"); }

// The callers pass a four-bit code, which is cast to the enumeration without a check here.
std::string RateText(uint32_t rate) { return QRX4FrameRateToString(static_cast<QRX4FrameRate>(rate), true); }

// A set 2K bit reads the code as a 2K raster.
const char* InputGeometry(uint32_t code, bool is2K) {
    // The mask keeps the index inside the table whatever the caller passes.
    if (!is2K)
        return kInputGeometries[code & 7];
    // Here just codes 0 and 1 have a name. Code 4, for instance, is "1125" with the flag clear but
    // "Invalid HI" with it set.
    return code == 0 ? "2K x 1080" : code == 1 ? "2K x 1556" : "Invalid HI";
}

std::string TimingSelect(uint32_t field) {
    std::ostringstream os;
    // The field is shown in both bases: 5 becomes "0x05 (5)".
    os << Hex0x(field, 2) << " (" << field << ")";
    return os.str();
}

std::string VPIDText(uint32_t vpid) {
    VYXLabelValuePairs info;
    // The VPID object breaks the word into label and value pairs, and the shared printer lays them
    // out one per line. Both VPID decoders end here, so their texts have the same form.
    CQRX4VPID(vpid).GetInfo(info);
    std::ostringstream os;
    PrintLabelValuePairs(os, info);
    return os.str();
}

}  // namespace

std::string RegisterExpert::DecodeInputStatusReg::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    // The inputs' rate codes are split: the low three bits sit beside the input's other fields and
    // the fourth comes from bit 28 or 29. A word of 0x10000001 gives input 1 the code 1 + 8 = 9.
    // The 2K flags are bits 30 and 31, again one per input. The reference rate is whole, in bits
    // 16-19, and its geometry has no 2K flag. For the AES pairs a set bit means invalid, so a zero
    // word reports all four as valid.
    os << "Input 1 Frame Rate: " << RateText((value & 7) | (((value >> 28) & 1) << 3)) << "\n"
       << "Input 1 Geometry: " << InputGeometry((value >> 4) & 7, (value >> 30) & 1) << "\n"
       << "Input 1 Scan Mode: " << ScanWord(value, 7) << "\n"
       << "Input 2 Frame Rate: " << RateText(((value >> 8) & 7) | (((value >> 29) & 1) << 3)) << "\n"
       << "Input 2 Geometry: " << InputGeometry((value >> 12) & 7, (value >> 31) & 1) << "\n"
       << "Input 2 Scan Mode: " << ScanWord(value, 15) << "\n"
       << "Reference Frame Rate: " << RateText((value >> 16) & 0xF) << "\n"
       << "Reference Geometry: " << kReferenceGeometries[(value >> 20) & 7] << "\n"
       << "Reference Scan Mode: " << ScanWord(value, 23) << "\n"
       << "AES Channel 1-2: " << BitWord(value, 24, "Invalid", "Valid") << "\n"
       << "AES Channel 3-4: " << BitWord(value, 25, "Invalid", "Valid") << "\n"
       << "AES Channel 5-6: " << BitWord(value, 26, "Invalid", "Valid") << "\n"
       << "AES Channel 7-8: " << BitWord(value, 27, "Invalid", "Valid");
    return os.str();
}

// The received identifier arrives with its bytes in the opposite order.
std::string RegisterExpert::DecodeInputVPID::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    // The outer bytes change places and so do the inner ones: 0x11223344 becomes 0x44332211. The
    // swap must come before the parsing in VPIDText, which takes the word as it is.
    const uint32_t swapped = (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
    return VPIDText(swapped);
}

std::string RegisterExpert::DecodeOutputVPID::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    // The output register already has the byte order that VPIDText takes, so no swap is done here.
    return VPIDText(value);
}

std::string RegisterExpert::DecodeIDSwitchStatus::operator()(uint32_t, uint32_t value, QRX4DeviceID deviceID) const {
    // Devices without the switches get a notice, and the bits are not interpreted.
    if (!QRX4DeviceHasIDSwitchLEDsAndFan(deviceID))
        return "(ID Switch not supported)";
    std::ostringstream os;
    // Switches 1 to 4 map to bits 28 to 31. The line feed goes before each line but the first, so
    // the text has none at its end.
    for (int n = 1; n <= 4; ++n)
        os << (n > 1 ? "\n" : "") << "Switch " << n << ": " << BitWord(value, 27 + n, "Enabled", "Disabled");
    return os.str();
}

std::string RegisterExpert::DecodeLEDControl::operator()(uint32_t, uint32_t value, QRX4DeviceID deviceID) const {
    // The same notice as the breakout-box decoders give.
    if (!QRX4DeviceHasIDSwitchLEDsAndFan(deviceID))
        return "Device does not support a breakout board";
    std::ostringstream os;
    os << "Blue: " << (value & 0xFF) << "\n"
       << "Green: " << (value & 0xFF00) << "\n"
       << "Red: " << (value & 0xFF0000);
    return os.str();
}

std::string RegisterExpert::DecodeLTCStatusControlReg::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    // The LTC 2 input fields repeat the LTC 1 layout eight bits higher; the two output timing
    // fields stand apart at bits 16-18 and 20-22. With 0x0B, LTC 1 is present, its timing select
    // is (0x0B >> 1) & 7 = 5, and its bypass is disabled because bit 4 is clear.
    os << "LTC 1 Input Present: " << YesNo(value, 0) << "\n"
       << "LTC 1 Input FB Timing Select): " << TimingSelect((value >> 1) & 7) << "\n"
       << "LTC 1 Bypass: " << BitWord(value, 4, "Enabled", "Disabled") << "\n"
       << "LTC 1 Bypass Select: " << ((value >> 5) & 1) << "\n"
       << "LTC 2 Input Present: " << YesNo(value, 8) << "\n"
       << "LTC 2 Input FB Timing Select): " << TimingSelect((value >> 9) & 7) << "\n"
       << "LTC 2 Bypass: " << BitWord(value, 12, "Enabled", "Disabled") << "\n"
       << "LTC 2 Bypass Select: " << ((value >> 13) & 1) << "\n"
       << "LTC 1 Output FB Timing Select): " << TimingSelect((value >> 16) & 7) << "\n"
       << "LTC 2 Output FB Timing Select): " << TimingSelect((value >> 20) & 7);
    return os.str();
}

std::string RegisterExpert::DecodeLUT::operator()(uint32_t regNum, uint32_t value, QRX4DeviceID) const {
    // Blue is the starting choice and is replaced when the number falls in the red or green band.
    // Each band ends where the next begins, so the tests rely on the register numbers rising from
    // red through green to blue.
    const char* prefix = "Blue[";
    uint32_t first = kRegLUTBlue;
    if (regNum >= kRegLUTRed && regNum < kRegLUTGreen) {
        prefix = "Red[";
        // The band's first register is kept so that the entry index starts from 0 in each colour.
        first = kRegLUTRed;
    } else if (regNum >= kRegLUTGreen && regNum < kRegLUTBlue) {
        prefix = "Green[";
        first = kRegLUTGreen;
    }
    // A register below the blue band wraps its index as unsigned; it is only a label.
    const uint32_t index = 2 * (regNum - first);
    std::ostringstream os;
    // Each register holds two ten-bit entries, the even one in bits 6-15 and the odd one in bits
    // 22-31. The fourth red register with 0xFFC00040 prints "Red[006]: 001" and "Red[007]: 1023".
    // The zero fill stays set on the stream, but the width lasts for one item and must be given
    // before each number; it is a minimum, so 1023 keeps its four digits.
    os << std::setfill('0') << prefix << std::setw(3) << index << "]: " << std::setw(3) << ((value >> 6) & 0x3FF)
       << "\n"
       << prefix << std::setw(3) << index + 1 << "]: " << std::setw(3) << ((value >> 22) & 0x3FF);
    return os.str();
}

std::string RegisterExpert::DecodeLUTV1ControlReg::operator()(uint32_t regNum, uint32_t value,
                                                              QRX4DeviceID deviceID) const {
    // The layout depends on the device's LUT version, not on anything in the word itself.
    const uint32_t version = QRX4DeviceLUTVersion(deviceID);
    std::ostringstream os;
    if (version == 1) {
        // Saturation is the low ten bits, 0 to 1023, printed in hexadecimal and decimal.
        const uint32_t saturation = value & 0x3FF;
        const uint32_t mode = (value >> 17) & 3;
        os << "LUT Saturation Value: " << Hex0x(saturation, 4) << " (" << saturation << ")\n"
           << "LUT Output Bank Select: " << SetWhenSet(value, 16) << "\n"
           << "LUT Mode: " << kLUTModes[mode] << " (" << mode << ")\n";
        // The LUT5 and second-set bits are reported for the channel 1 register alone; other
        // registers go straight to the bank lines at the end.
        if (regNum == kRegCh1ColorCorrectionControl) {
            os << "LUT5 Host Bank Select: " << SetWhenSet(value, 20) << "\n"
               << "LUT5 Output Bank Select: " << SetWhenSet(value, 21) << "\n"
               << "LUT5 Select: " << SetWhenSet(value, 28) << "\n"
               << "Config 2nd LUT Set: " << YesNo(value, 29) << "\n";
        }
    } else {
        // The notice stands in for the version-1 lines but does not end the decoding. It closes
        // with a line feed because the LUT3 and LUT4 lines follow for every version.
        os << "(Register data relevant for V1 LUT, this device has V" << version << " LUT)\n";
    }
    os << "LUT3 Bank Select: " << SetWhenSet(value, 30) << "\n"
       << "LUT4 Bank Select: " << SetWhenSet(value, 31);
    return os.str();
}

std::string RegisterExpert::DecodeLUTV2ControlReg::operator()(uint32_t, uint32_t value, QRX4DeviceID deviceID) const {
    const uint32_t version = QRX4DeviceLUTVersion(deviceID);
    std::ostringstream os;
    // Unlike the version-1 decoder, this one stops after the notice and shows no bits for another
    // version.
    if (version != 2) {
        // No blank before "LUT)" here, unlike the version-1 notice.
        os << "(Register data relevant for V2 LUT, this device has V" << version << "LUT)";
        return os.str();
    }
    // Three groups of eight bits run in parallel: enables from bit 0, host banks from bit 8 and
    // output banks from bit 16. LUT3 therefore uses bits 2, 10 and 18. Every line ends with a line
    // feed, which the closing lines after the loop depend on.
    for (int n = 1; n <= 8; ++n)
        os << "LUT" << n << " Enabled: " << YesNo(value, n - 1) << "\n"
           << "LUT" << n << " Host Access Bank Select: " << BitWord(value, n + 7, "1", "0") << "\n"
           << "LUT" << n << " Output Bank Select: " << BitWord(value, n + 15, "1", "0") << "\n";
    // The mode flag is bit 28 and the page is bits 24-25, so pages run from 0 to 3. The page is
    // printed even when the mode bit is clear.
    os << "12-Bit LUT mode: " << BitWord(value, 28, "12-bit", "10-bit") << "\n"
       << "12-Bit LUT page reg: " << ((value >> 24) & 3);
    return os.str();
}
