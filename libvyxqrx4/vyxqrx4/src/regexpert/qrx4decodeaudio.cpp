// Decoders of the audio, mixer and breakout-box registers.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/regexpert/qrx4decoderformatters.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

// Two aux inputs, eight main input pairs and eight main output pairs.
const uint32_t kMixerLevelCount = 18;
const char kNoBreakoutBoard[] = "Device does not support a breakout board";

const char* const kChannelGroups[4] = {"1-4", "5-8", "9-12", "13-16"};
const char* const kAESOutputGroups[4] = {"AES Outputs 1-4", "AES Outputs 5-8", "AES Outputs 9-12",
                                         "AES Outputs 13-16"};
// Indexed by the level field of the breakout-box audio register. The order follows the field's
// codes, not the level: 2 is +12dBu and 3 is +15dBu.
const char* const kAnalogLevels[4] = {"+24dBu", "+18dBu", "+12dBu", "+15dBu"};
const char* const kMonitorPairs[4] = {"Ch 1/2", "Ch 3/4", "Ch 5/6", "Ch 7/8"};

// Four bits of the map: system n / 4 + 1, channel group n mod 4.
std::string OutputSourceName(uint32_t index) {
    // Index 6 gives system 6 / 4 + 1 = 2 and group 6 % 4 = 2, so "AudSys2, Audio Channels 9-12". A
    // four-bit index therefore names systems 1 to 4.
    return "AudSys" + std::to_string(index / 4 + 1) + ", Audio Channels " + kChannelGroups[index % 4];
}

// Bits 0-3 of the source select; only three values have a name.
const char* AudioSourceName(uint32_t index) {
    if (index == 0)
        return "AES Input";
    if (index == 1 || index == 5)
        return "Embedded Groups 1 and 2";
    // An unnamed source leaves the text after its label empty instead of reporting an error.
    return "";
}

// The raw field is cast without a range check, as in the two helpers below, so the library's
// string function receives whatever number the register held.
std::string SystemText(uint32_t value, bool compact) {
    return QRX4AudioSystemToString(static_cast<QRX4AudioSystem>(value), compact);
}
std::string PairText(uint32_t value, bool compact) {
    return QRX4AudioChannelPairToString(static_cast<QRX4AudioChannelPair>(value), compact);
}
std::string QuadText(uint32_t value) {
    return QRX4AudioChannelQuadToString(static_cast<QRX4AudioChannelQuad>(value), true);
}

// First SDI output whose embedder bits a control register carries; 0 for a
// register without embedder fields.
uint32_t EmbedderOutput(uint32_t regNum) {
    // The control registers of systems 1, 3, 5 and 7 each serve a pair of outputs, and the number
    // returned is the lower of the two.
    switch (regNum) {
    case kRegAud1Control: return 1;
    case kRegAud3Control: return 3;
    case kRegAud5Control: return 5;
    case kRegAud7Control: return 7;
    default: return 0;
    }
}

// Shown in decimal as masked, not shifted down: bits 4-7 set show 240.
const uint32_t kNibbleMasks[4] = {0xF, 0xF0, 0xF00, 0xF000};

// The suffix follows the one-based field number, and newlines come only between the lines. A value
// of 0x0101 prints 1, 0, 256 and 0 for fields 1 to 4.
std::string FourNibbles(uint32_t value, const char* prefix, const char* suffix) {
    std::ostringstream os;
    for (int i = 0; i < 4; ++i)
        os << (i ? "\n" : "") << prefix << i + 1 << suffix << (value & kNibbleMasks[i]);
    return os.str();
}

}  // namespace

// The polarity varies from bit to bit: bits 0 and 3 print Enabled when set, bits 8 and 9 print
// Disabled. For the buffer format, bit 20 is tested before bit 16, so a register with both set
// reads as 16-Channel, and 6-Channel is the result when both are clear. Bit 18 feeds two lines,
// the sample rate and the rate support.
std::string RegisterExpert::DecodeAudControlReg::operator()(uint32_t regNum, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    os << "Audio Capture: " << BitWord(value, 0, "Enabled", "Disabled") << "\n"
       << "Audio Loopback: " << BitWord(value, 3, "Enabled", "Disabled") << "\n"
       << "Audio Input: " << BitWord(value, 8, "Disabled", "Enabled") << "\n"
       << "Audio Output: " << BitWord(value, 9, "Disabled", "Enabled") << "\n"
       << "Output Paused: " << YesNo(value, 11) << "\n";
    // Output 0 means the register has no embedder fields, and the lines are left out altogether.
    if (const uint32_t output = EmbedderOutput(regNum)) {
        os << "Audio Embedder SDIOut" << output << ": " << BitWord(value, 13, "Disabled", "Enabled") << "\n"
           << "Audio Embedder SDIOut" << output + 1 << ": " << BitWord(value, 15, "Disabled", "Enabled") << "\n";
    }
    // The buffer format word keeps its trailing blank: the sample rate follows on its line.
    const char* bufferFormat = (value >> 20) & 1 ? "16-Channel " : (value >> 16) & 1 ? "8-Channel " : "6-Channel ";
    // The monitor pair is the two bits below the O-box input bit, 24-25.
    os << "A/V Sync Mode: " << BitWord(value, 15, "Enabled", "Disabled") << "\n"
       << "AES Rate Converter: " << BitWord(value, 19, "Disabled", "Enabled") << "\n"
       << "Audio Buffer Format: " << bufferFormat << BitWord(value, 18, "96kHz", "48kHz") << "\n"
       << BitWord(value, 18, "96kHz Support", "48kHz Support") << "\n"
       << "Slave Mode (64-chl): " << BitWord(value, 23, "Enabled", "Disabled") << "\n"
       << "O-box, Monitor: " << kMonitorPairs[(value >> 24) & 3] << "\n"
       << "O-Box Input: " << BitWord(value, 26, "XLR", "BNC") << "\n"
       << "O-Box: " << BitWord(value, 27, "Present", "Absent") << "\n"
       << "Cable: " << BitWord(value, 28, "XLR", "BNC") << "\n"
       << "Audio Buffer Size: " << BitWord(value, 31, "4 MB", "1 MB");
    return os.str();
}

// The tables attach it to a third detect register too; that one has no text.
std::string RegisterExpert::DecodeAudDetectReg::operator()(uint32_t regNum, uint32_t value, QRX4DeviceID) const {
    if (regNum != kRegAud1Detect && regNum != kRegAudDetect2)
        return std::string();
    std::ostringstream os;
    // Each group takes two neighbouring bits, the even one for channels 1-2 and the odd one for
    // 3-4. Bit 5 is thus Group 2 CH 3-4. Both accepted registers use the same group numbers, 0 to
    // 3.
    for (int k = 0; k < 8; ++k)
        os << (k ? "\n" : "") << "Group " << k / 2 << " CH " << (k % 2 ? "3-4: " : "1-2: ")
           << BitWord(value, k, "Present", "Absent");
    return os.str();
}

std::string RegisterExpert::DecodeAudSourceSelectReg::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    // The video input number is built from two bits that are not adjacent: bit 16 adds 1 and bit
    // 23 adds 2 to a base of 1. With both set the result is Video Input 4.
    os << "Audio Source: " << AudioSourceName(value & 0xF) << "\n"
       << "Embedded Source Select: Video Input " << 1 + ((value >> 16) & 1) + 2 * ((value >> 23) & 1) << "\n"
       << "AES Sync Mode bit (fib): " << BitWord(value, 18, "Enabled", "Disabled") << "\n"
       << "PCM disabled: " << YesNo(value, 17) << "\n"
       << "Erase head enable: " << YesNo(value, 19) << "\n"
       << "Embedded Clock Select: " << BitWord(value, 22, "Video Input", "Board Reference") << "\n"
       << "3G audio source: " << BitWord(value, 21, "Data stream 2", "Data stream 1");
    return os.str();
}

std::string RegisterExpert::DecodeAudOutputSrcMap::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    // The low 16 bits hold one four-bit source for each group of AES outputs, group 1-4 lowest.
    for (uint32_t k = 0; k < 4; ++k)
        os << kAESOutputGroups[k] << " Source: " << OutputSourceName((value >> (4 * k)) & 0xF) << "\n";
    // The top byte is printed under three readings, because the value does not say which HDMI mode
    // is in use. The 2-channel reading takes the system from bits 28-31 and the pair from bits
    // 24-27; each 8-channel reading takes one nibble, with the system in its upper two bits and
    // the quad in its lower two. A top byte of 0x96 is system 9 and pair 6, or system 1 with quad
    // 2 for channels 1-4 and system 2 with quad 1 for 5-8. These are the raw numbers handed to the
    // string functions.
    os << "Analog Audio Monitor Output Source: " << SystemText((value >> 20) & 3, true) << ", Channels "
       << PairText((value >> 16) & 0xF, true) << "\n"
       << "HDMI 2-Chl Audio Output Source: " << SystemText(value >> 28, true) << ", Channels "
       << PairText((value >> 24) & 0xF, true) << "\n"
       << "or HDMI 8-Chl Audio Output 1-4 Source: " << SystemText((value >> 26) & 3, true) << ", Channels "
       << QuadText((value >> 24) & 3) << "\n"
       << "or HDMI 8-Chl Audio Output 5-8 Source: " << SystemText(value >> 30, true) << ", Channels "
       << QuadText((value >> 28) & 3);
    return os.str();
}

std::string RegisterExpert::DecodeAudioMixerInputSelectReg::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    // Three four-bit system numbers, lowest first; bits 12-31 are not shown.
    os << "Main Input Source: " << SystemText(value & 0xF, false) << " (bits 0-3)\n"
       << "Aux Input 1 Source: " << SystemText((value >> 4) & 0xF, false) << " (bits 4-7)\n"
       << "Aux Input 2 Source: " << SystemText((value >> 8) & 0xF, false) << " (bits 8-11)";
    return os.str();
}

// The sample count is stored as a power of two: 10 in bits 8-15 prints 1024. A field of 31 prints
// -2147483648 and 32 starts over at 1. The modulo is needed because shifting a 32-bit number by 32
// or more is undefined.
std::string RegisterExpert::DecodeAudioMixerChannelSelectReg::operator()(uint32_t, uint32_t value,
                                                                         QRX4DeviceID) const {
    // The shift count wraps at 32, and the count prints as a signed number.
    const int32_t samples = static_cast<int32_t>(1u << (((value >> 8) & 0xFF) % 32));
    std::ostringstream os;
    os << "Main Input Source Channel Pair: " << PairText(value & 7, false) << " (bits 0-2)\n"
       << "Level Measurement Sample Count: " << samples << " (bits 8-15)";
    return os.str();
}

std::string RegisterExpert::DecodeAudioMixerGainRegs::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    const uint32_t kUnity = 0x10000;
    // Unity is handled first, so the code below always has a distance greater than zero and a
    // definite side.
    if (value == kUnity)
        return "Gain: 0 dB (Unity)";
    const bool below = value < kUnity;
    const char* sign = below ? "-" : "+";
    // Subtracting the smaller from the larger keeps the unsigned distance from wrapping; the
    // direction is carried by the separate sign.
    const uint32_t distance = below ? kUnity - value : value - kUnity;
    std::ostringstream os;
    // The gain is a 16.16 fixed-point factor, so dividing by 65536 gives the ratio for the
    // decibels. 0x8000 is one half: -6.0206 dB, with a distance of 32768 below unity. A value of 0
    // has no finite logarithm and prints as minus infinity.
    os << "Gain: " << 20.0 * std::log10(double(value) / 65536.0) << " dB, " << sign << Hex0x(distance, 6) << " ("
       << sign << distance << ") " << (below ? "below" : "above") << " unity gain";
    return os.str();
}

std::string RegisterExpert::DecodeAudioMixerMutesReg::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    static const char* const kStereoInputs[3] = {"Main Input", "Aux Input 1", "Aux Input 2"};
    std::vector<std::string> muted;
    std::vector<std::string> unmuted;
    // Bits 0-15 stand for the sixteen main output channels; the three stereo inputs follow above
    // them.
    ChannelMaskToLists(value & 0xFFFF, muted, unmuted);
    std::ostringstream os;
    os << "Main Output Muted/Disabled Channels: " << JoinTexts(muted) << "\n"
       << "Main Output Unmuted/Enabled Channels: " << JoinTexts(unmuted);
    for (int input = 0; input < 3; ++input) {
        // Two bits per input: 16-17 for the main input, 18-19 for aux 1 and 20-21 for aux 2. The
        // same two vectors are handed over on every pass, so the helper has to replace their
        // contents, or channels of the previous input would show up again.
        StereoMaskToLists((value >> (16 + 2 * input)) & 3, muted, unmuted);
        os << "\n"
           << kStereoInputs[input] << " Muted/Disabled Channels: " << JoinTexts(muted) << "\n"
           << kStereoInputs[input] << " Unmuted/Enabled Channels: " << JoinTexts(unmuted);
    }
    return os.str();
}

// The tables attach it to 2318-2335 only; any other register has no label and no text.
std::string RegisterExpert::DecodeAudioMixerLevelsReg::operator()(uint32_t regNum, uint32_t value,
                                                                  QRX4DeviceID) const {
    // Limits the index to 0-17. The lower bound is tested first, so the unsigned subtraction does
    // not wrap.
    if (regNum < kRegMixerAux1Levels || regNum - kRegMixerAux1Levels >= kMixerLevelCount)
        return std::string();
    const uint32_t index = regNum - kRegMixerAux1Levels;
    std::string label;
    // Indexes 0-1 are the aux inputs, 2-9 the main input pairs and 10-17 the main output pairs.
    if (index < 2) {
        label = "Aux Input " + std::to_string(index + 1);
    } else {
        // Removing the two aux entries and taking the rest modulo 8 restarts the pair number for
        // the outputs. Index 5 gives pair 3, "Main Input Audio Channels 7|8"; index 10 gives pair
        // 0, "Main Output Audio Channels 1|2".
        const uint32_t pair = (index - 2) % 8;
        label = std::string(index < 10 ? "Main Input" : "Main Output") + " Audio Channels " +
                std::to_string(2 * pair + 1) + "|" + std::to_string(2 * pair + 2);
    }
    const uint32_t left = value & 0xFFFF;
    const uint32_t right = value >> 16;
    std::ostringstream os;
    os << label << " Left Level:" << Hex0x(left, 4) << " (" << left << ")\n"
       << label << " Right Level:" << Hex0x(right, 4) << " (" << right << ")";
    return os.str();
}

std::string RegisterExpert::DecodeBOBStatus::operator()(uint32_t, uint32_t value, QRX4DeviceID deviceID) const {
    // The device is checked before the value is used, here and in the other breakout-box decoders,
    // so an unsupported device gets the fixed text whatever the register holds.
    if (!QRX4DeviceSupportsBreakoutBoard(deviceID))
        return kNoBreakoutBoard;
    std::ostringstream os;
    // The first two fields test a whole nibble for nonzero, not a single bit. The lock field is
    // masked but not shifted, so it prints as a multiple of 256, up to 3840.
    os << "BOB : " << (value & 0xF ? "Disconnected" : "Connected") << "\n"
       << "ADAV801 Initializatioin: " << (value & 0xF0 ? "Complete" : "In Progress") << "\n"
       << "ADAV801 DIR Locked(Debug): " << (value & 0xF00);
    return os.str();
}

std::string RegisterExpert::DecodeBOBGPIIn::operator()(uint32_t, uint32_t value, QRX4DeviceID deviceID) const {
    if (!QRX4DeviceSupportsBreakoutBoard(deviceID))
        return kNoBreakoutBoard;
    // The three GPI and GPO decoders share one layout, a nibble per line, and differ only in their
    // wording.
    return FourNibbles(value, "GPI In ", ": ");
}

std::string RegisterExpert::DecodeBOBGPIInInterruptControl::operator()(uint32_t, uint32_t value,
                                                                       QRX4DeviceID deviceID) const {
    if (!QRX4DeviceSupportsBreakoutBoard(deviceID))
        return kNoBreakoutBoard;
    return FourNibbles(value, "GPI In ", " Int: ");
}

std::string RegisterExpert::DecodeBOBGPIOut::operator()(uint32_t, uint32_t value, QRX4DeviceID deviceID) const {
    if (!QRX4DeviceSupportsBreakoutBoard(deviceID))
        return kNoBreakoutBoard;
    return FourNibbles(value, "GPI Out ", " Int: ");
}

std::string RegisterExpert::DecodeBOBAudioControl::operator()(uint32_t, uint32_t value, QRX4DeviceID deviceID) const {
    if (!QRX4DeviceSupportsBreakoutBoard(deviceID))
        return kNoBreakoutBoard;
    // The field has four bits but only codes 0-3 have a level; the test below keeps the others
    // from reading past the table and leaves their text empty.
    const uint32_t level = (value >> 4) & 0xF;
    std::ostringstream os;
    os << "ADC/DAC Re-init: " << (value & 0xF) << "\n"
       << "Analog Level Control: " << (level < 4 ? kAnalogLevels[level] : "") << "\n"
       << "Analog Select: " << (value & 0xF00);
    return os.str();
}
