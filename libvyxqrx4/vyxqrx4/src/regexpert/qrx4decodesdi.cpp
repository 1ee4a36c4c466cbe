// Decoders of the SDI input, output, direction and receive-error registers.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <algorithm>
#include <sstream>

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/regexpert/qrx4decoderformatters.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {

// The last two codes have no standard name and print as their own number.
const char* const kVideoStandardWords[8] = {"1080i", "720p", "480i", "576i", "1080p", "1556i", "6", "7"};
const char* const kRasterWords[8] = {"Unknown", "525", "625", "750", "1125", "1250", "Reserved", "Reserved"};

// A set high-range flag reads the code as a 2K raster.
const char* RasterWord(uint32_t code, bool highRange) {
    // The mask bounds the index, so a code above 7 cannot read past the table.
    if (!highRange)
        return kRasterWords[code & 7];
    return code == 0 ? "2K x 1080" : code == 1 ? "2K x 1556" : "Invalid HI";
}

// Six lines of one input's scan mode, rate and raster.
void InputFormatLines(std::ostringstream& os, const char* name, uint32_t value, int scanBit, int rateShift,
                      int rateBit3, int geometryShift, int highRangeBit) {
    // The low three rate bits lie together and the fourth is elsewhere in the word. With a shift
    // of 8 and a fourth bit of 29, 0x20000300 gives 3 + 8 = 11.
    const uint32_t rate = ((value >> rateShift) & 7) | (((value >> rateBit3) & 1) << 3);
    // The last line gets no line feed, so the caller writes the one that separates two inputs.
    os << name << " Scan Mode: " << BitWord(value, scanBit, "Progressive", "Interlaced") << "\n"
       << name << " Frame Rate: " << QRX4FrameRateToString(static_cast<QRX4FrameRate>(rate), true) << "\n"
       << name << " Geometry: " << RasterWord((value >> geometryShift) & 7, (value >> highRangeBit) & 1);
}

// Audio system 1 to 8 of a data stream from its three scattered bits.
uint32_t AudioSystem(uint32_t value, int twoBit, int oneBit, int fourBit) {
    // Each parameter is named for the weight of its bit, so their order in the call matters. All
    // clear gives 1, the two and four bits give 1 + 2 + 4 = 7, and all set gives 8.
    return 1 + 2 * ((value >> twoBit) & 1) + ((value >> oneBit) & 1) + 4 * ((value >> fourBit) & 1);
}

}  // namespace

std::string RegisterExpert::DecodeSDIErrorCount::operator()(uint32_t, uint32_t value, QRX4DeviceID deviceID) const {
    // An unsupported device gets an empty text here, not a notice.
    if (!QRX4DeviceSupportsSDIErrorChecks(deviceID))
        return std::string();
    // Each link has a 16-bit count, link A in the lower half: 0x00020005 reads as 5 for A and 2
    // for B.
    return "Link A: " + std::to_string(value & 0xFFFF) + "\nLink B: " + std::to_string(value >> 16);
}

std::string RegisterExpert::DecodeSDIErrorStatus::operator()(uint32_t, uint32_t value, QRX4DeviceID deviceID) const {
    if (!QRX4DeviceSupportsSDIErrorChecks(deviceID))
        return std::string();
    std::ostringstream os;
    // The tally has 15 bits; bit 15 belongs to nothing shown.
    os << "Unlock Tally: " << (value & 0x7FFF) << "\n"
       << "Locked: " << YesNo(value, 16) << "\n"
       << "Link A VPID Valid: " << YesNo(value, 20) << "\n"
       << "Link B VPID Valid: " << YesNo(value, 21) << "\n"
       << "TRS Error Detected: " << YesNo(value, 24);
    return os.str();
}

std::string RegisterExpert::DecodeSDIInputStatusReg::operator()(uint32_t regNum, uint32_t value,
                                                               QRX4DeviceID deviceID) const {
    // The switch sets which input the lowest byte belongs to and how many bytes are decoded. A new
    // status register needs its own case, since unlisted numbers return an empty text.
    uint32_t first = 0;
    uint32_t count = 0;
    bool hasTsiMux = false;
    switch (regNum) {
    // This is the one register whose upper bits are also read as TsiMux flags.
    case kRegSDIInput3GStatus: first = 1; count = 2; hasTsiMux = true; break;
    case kRegSDIInput3GStatus2: first = 3; count = 2; break;
    case kRegSDI5678Input3GStatus: first = 5; count = 4; break;
    default: return std::string();
    }
    // A register that starts above the device's input count is left blank. With two inputs, for
    // example, kRegSDIInput3GStatus2 starts at 3 and returns nothing.
    if (first > QRX4DeviceSDIVideoInputCount(deviceID))
        return std::string();
    const bool has12G = QRX4DeviceSupports12GSDI(deviceID);
    const bool hasLevelConversion = QRX4DeviceSupports3GLevelConversion(deviceID);
    std::ostringstream os;
    for (uint32_t i = 0; i < count; ++i) {
        // Each input owns one byte, the first in bits 0-7, so the four inputs of the 5678 register
        // fill the word.
        const uint32_t lane = (value >> (8 * i)) & 0xFF;
        const std::string prefix = "SDI In " + std::to_string(first + i) + " ";
        // Without 12G the 6G and 12G bits name no speed, and 1.5G only
        // stands for none of the three bits: a lane can show no speed at all.
        std::string speed = (lane & 1) ? " 3G" : "";
        // Speeds are appended one after another, so a 12G device with lane value 0x41 shows " 3G
        // 6G".
        if (has12G) {
            speed += (lane >> 6) & 1 ? " 6G" : "";
            speed += (lane >> 7) & 1 ? " 12G" : "";
        }
        // The mask 0xC1 covers the 3G, 6G and 12G bits whether or not the device has 12G.
        if ((lane & 0xC1) == 0)
            speed += " 1.5G";
        // No blank follows "Link Speed:" because each speed word brings its own in front.
        os << (i ? "\n" : "") << prefix << "Link Speed:" << speed << "\n"
           << prefix << "SMPTE Level B: " << YesNo(lane, 1) << "\n"
           << prefix << "Link A VPID Valid: " << YesNo(lane, 4) << "\n"
           << prefix << "Link B VPID Valid: " << YesNo(lane, 5) << "\n"
           << prefix << "3Gb-to-3Ga Conversion: "
           << (hasLevelConversion ? BitWord(lane, 2, "Enabled", "Disabled") : "n/a");
    }
    // The flags are bits 16-19 of the whole word. They do not overlap the lanes because the
    // register that sets hasTsiMux decodes two bytes, bits 0-15.
    if (hasTsiMux && QRX4DeviceSupports2SI(deviceID))
        for (int k = 1; k <= 4; ++k)
            os << "\nTsiMux" << k << " Sync Fail: " << BitWord(value, 15 + k, "FAILED", "OK");
    return os.str();
}

std::string RegisterExpert::DecodeSDIInputStatus2Reg::operator()(uint32_t regNum, uint32_t value,
                                                                QRX4DeviceID) const {
    // Inputs 7 and 8 are the default for any register number other than the two tested below.
    const char* a = "Input 7";
    const char* b = "Input 8";
    if (regNum == kRegInputStatus2) {
        a = "Input 3";
        b = "Input 4";
    } else if (regNum == kRegInput56Status) {
        a = "Input 5";
        b = "Input 6";
    }
    std::ostringstream os;
    // The arguments after the value are the scan bit, the rate shift, the fourth rate bit, the
    // geometry shift and the 2K flag.
    InputFormatLines(os, a, value, 7, 0, 28, 4, 30);
    os << "\n";
    // The second input's fields lie eight bits higher, but its fourth rate bit and 2K flag are the
    // direct neighbours of the first input's, 29 and 31.
    InputFormatLines(os, b, value, 15, 8, 29, 12, 31);
    return os.str();
}

std::string RegisterExpert::DecodeSDIOutputControl::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    // The speed flags are not in bit order: 12G is bit 17, 6G bit 16 and 3G bit 24. Each audio
    // source gathers its bits from both ends of the upper half, so data stream 1 with bits 28 and
    // 18 set names AudSys7, or 1 + 2 + 4.
    os << "Video Standard: " << kVideoStandardWords[value & 7] << "\n"
       << "2Kx1080 mode: " << BitWord(value, 3, "2048x1080", "1920x1080") << "\n"
       << "HBlank RGB Range: Black=" << BitWord(value, 7, "0x40", "0x04") << "\n"
       << "12G enable: " << YesNo(value, 17) << "\n"
       << "6G enable: " << YesNo(value, 16) << "\n"
       << "3G enable: " << YesNo(value, 24) << "\n"
       << "3G mode: " << BitWord(value, 25, "b", "a") << "\n"
       << "VPID insert enable: " << YesNo(value, 26) << "\n"
       << "VPID overwrite enable: " << YesNo(value, 27) << "\n"
       << "DS 1 audio source: AudSys" << AudioSystem(value, 28, 30, 18) << "\n"
       << "DS 2 audio source: AudSys" << AudioSystem(value, 29, 31, 19);
    return os.str();
}

std::string RegisterExpert::DecodeSDITransmitCtrl::operator()(uint32_t, uint32_t value, QRX4DeviceID deviceID) const {
    // The direction bits are interpreted only for devices whose connectors can change direction.
    if (!QRX4DeviceHasBiDirectionalSDI(deviceID))
        return "(Bi-directional SDI not supported)";
    // The device tables never give more than eight connectors; the bits stop there too.
    const uint32_t count =
        std::min<uint32_t>(8, std::max(QRX4DeviceSDIVideoInputCount(deviceID), QRX4DeviceSDIVideoOutputCount(deviceID)));
    // A separate notice keeps a device without connectors from producing an empty text.
    if (count == 0)
        return "(No SDI inputs or outputs)";
    std::ostringstream os;
    for (uint32_t k = 1; k <= count; ++k) {
        // Connectors 1-4 use bits 28-31 and connectors 5-8 the four below, 24-27. Connector 4 is
        // thus bit 31, while connector 5 drops to bit 24.
        const int bit = k <= 4 ? 27 + int(k) : 19 + int(k);
        os << (k > 1 ? "\n" : "") << "SDI " << k << ": " << BitWord(value, bit, "Output/Transmit", "Input/Receive");
    }
    return os.str();
}
