// Decoders of the identity, firmware and driver registers.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <sstream>

#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/regexpert/qrx4decoderformatters.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

// Both indexed by the driver version's build type, bits 30-31.
const char* const kBuildTypes[4] = {"Release", "Beta", "Alpha", "Development"};
// Entry 0 is never read: DecodeDriverVersion writes a prefix only for a nonzero build type.
const char* const kBuildPrefixes[4] = {"", "b", "a", "d"};

// The bit must lie between 0 and 31, since a wider shift of a 32-bit value is undefined.
const char* YN(uint32_t value, int bit) { return (value >> bit) & 1 ? "Y" : "N"; }

}  // namespace

std::string RegisterExpert::DecodeBitfileDateTime::operator()(uint32_t regNum, uint32_t value, QRX4DeviceID) const {
    // The fields are BCD, so their hex digits read as the decimal date and time.
    if (regNum == kRegBitfileDate) {
        // With 0x20190714 the fields are 0x2019, 0x07 and 0x14, and the text is "Bitfile Date:
        // 07/14/2019".
        const uint32_t year = value >> 16;
        const uint32_t month = (value >> 8) & 0xFF;
        const uint32_t day = value & 0xFF;
        // The limits are hexadecimal constants because BCD fields compare in the same order as the
        // decimal numbers they spell. The year test is strict, so 0x2015 itself is rejected.
        if (year > 0x2015 && month >= 0x01 && month <= 0x12 && day >= 0x01 && day <= 0x31)
            return "Bitfile Date: " + HexDigits(month, 2) + "/" + HexDigits(day, 2) + "/" + HexDigits(year, 4);
        // A word that fails a range test is still shown, as its eight raw hex digits.
        return "Bitfile Date: 0x" + HexDigits(value, 8);
    }
    if (regNum == kRegBitfileTime) {
        // The top byte takes no part in the time: 0x00134502 gives "13:45:02".
        const uint32_t hours = (value >> 16) & 0xFF;
        const uint32_t minutes = (value >> 8) & 0xFF;
        const uint32_t seconds = value & 0xFF;
        if (hours < 0x24 && minutes < 0x60 && seconds < 0x60)
            return "Bitfile Time: " + HexDigits(hours, 2) + ":" + HexDigits(minutes, 2) + ":" + HexDigits(seconds, 2);
        return "Bitfile Time: 0x" + HexDigits(value, 8);
    }
    // Any other register number yields an empty text rather than an error.
    return std::string();
}

std::string RegisterExpert::DecodeBoardID::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    // The whole word is taken as the device ID, and the device the caller passes in is ignored.
    const QRX4DeviceID id = static_cast<QRX4DeviceID>(value);
    const std::string name = QRX4DeviceIDToString(id, false);
    const std::string retail = QRX4DeviceIDToString(id, true);
    std::ostringstream os;
    os << "QRX4DeviceID: " << QRX4DeviceIDToEnumName(id) << "\n"
       << "Device Name: '" << name << "'";
    // The retail line appears only when it would say something different from the device name.
    if (retail != name)
        os << "\nRetail Device Name: '" << retail << "'";
    return os.str();
}

std::string RegisterExpert::DecodeCPLDVersion::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    // The version is the two lowest bits, so it ranges from 0 to 3; bits 4 and 8 are separate
    // flags.
    os << "CPLD Version: " << (value & 3) << "\n"
       << "Failsafe Bitfile Loaded: " << ((value >> 4) & 1 ? "Yes" : "No") << "\n"
       << "Force Reload: " << YN(value, 8);
    return os.str();
}

std::string RegisterExpert::DecodeCanDoStatus::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    os << "Has CanConnect Xpt Route ROM: " << YN(value, 0) << "\n"
       << "AudioSystems can start on VBI: " << YN(value, 1);
    return os.str();
}

std::string RegisterExpert::DecodeDriverType::operator()(uint32_t, uint32_t, QRX4DeviceID) const {
    return "(Normal)";
}

std::string RegisterExpert::DecodeDriverVersion::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    // Major takes bits 22-28, minor 16-21, point 10-15 and build 0-9; bit 29 is not read. As an
    // example, 0x44020405 has type 1, major 16, minor 2, point 1 and build 5, so the first line
    // reads "Driver Version: 16.2.1b5".
    const uint32_t major = (value >> 22) & 0x7F;
    const uint32_t minor = (value >> 16) & 0x3F;
    const uint32_t point = (value >> 10) & 0x3F;
    const uint32_t type = value >> 30;
    const uint32_t build = value & 0x3FF;
    std::ostringstream os;
    os << "Driver Version: " << major << "." << minor << "." << point;
    // Type 0 is a release and gets no suffix on the first line, yet its build number still shows
    // in the last line.
    if (type)
        os << kBuildPrefixes[type] << build;
    os << "\n"
       << "Major Version: " << major << "\n"
       << "Minor Version: " << minor << "\n"
       << "Point Version: " << point << "\n"
       << "Build Type: " << kBuildTypes[type] << "\n"
       << "Build Number: " << build;
    return os.str();
}

std::string RegisterExpert::DecodeDynFWUpdateCounts::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    // The upper half counts attempts and the lower half successes: 0x00050003 shows 5 and 3.
    os << "# attempts: " << (value >> 16) << "\n"
       << "# successes: " << (value & 0xFFFF);
    return os.str();
}
