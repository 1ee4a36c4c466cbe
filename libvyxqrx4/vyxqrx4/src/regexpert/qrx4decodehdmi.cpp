// Decoders of the HDMI and HDR registers. Several ask the device's HDMI
// hardware version, HDR support and HDMI counts.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <iomanip>
#include <sstream>

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/driver/records/qrx4hdmioutputstatus.h"
#include "vyxqrx4/src/regexpert/qrx4decoderformatters.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {

// A primary's half above this is not a chromaticity.
const uint32_t kMaxPrimary = 50000;

// Version 2 hardware reads a six-bit standard index, but only 32 entries are
// named (10 to 31 blank); indexes 32 to 63 read "Unknown".
const char* const kInputStandards[32] = {"1080i", "720p", "480i", "576i", "1080p", "SXGA", "2K1080p", "2K1080i",
                                         "3840p", "4096p"};
// Kept outside the table so that an index with no entry reads differently from the blank entries.
const char kUnknownInputStandard[] = "Unknown";
// Eleven entries for a four-bit code, so DecodeHDMIInputStatus must check the range before
// indexing.
const char* const kInputRates[11] = {"invalid", "60.00", "59.94", "30.00", "29.97", "25.00",
                                     "24.00",   "23.98", "50.00", "48.00", "47.95"};
// Both standard tables have sixteen entries to match a four-bit index. Entries not listed are null
// pointers, so they have to pass through Entry before reaching a string or stream. The tables
// differ in content too: index 5 is "1556i" here and "SXGA" below.
const char* const kOutputStandardsV2[16] = {"1080i", "720p", "480i", "576i", "1080p",
                                            "1556i", "2Kx1080p", "2Kx1080i", "UHD", "4K"};
const char* const kOutputStandardsV1[16] = {"1080i", "720p", "480i", "576i", "1080p", "SXGA"};
// Code 0 is an empty text here, whereas kInputRates calls it "invalid". Codes 11 to 15 are null
// and also need Entry.
const char* const kOutputRates[16] = {"",      "60.00", "59.94", "30.00", "29.97", "25.00",
                                      "24.00", "23.98", "50.00", "48.00", "47.95"};
const char* const kOutputSampling[4] = {"YC422", "RGB", "YC420", "Unknown/invalid"};
// Used for both the output and the source bit depth, which have the same two-bit coding.
const char* const kOutputBitDepth[4] = {"8", "10", "12", "Unknown/invalid"};
// Indexed by a code that DecodeHDMIOutHDRControl first limits to 3, because the register field is
// a whole byte.
const char* const kEOTF[4] = {"Trad Gamma SDR", "Trad Gamma HDR", "SMPTE ST 2084", "HLG"};

// The table entries left out above are empty texts.
const char* Entry(const char* text) { return text ? text : ""; }

const char* SetWhenSet(uint32_t value, int bit) { return BitWord(value, bit, "Set", "Not Set"); }
const char* RangeWord(uint32_t value, int bit) { return BitWord(value, bit, "Full Range", "Narrow Range (SMPTE)"); }

// Fixed notation, five decimals, right-aligned in at least width characters.
std::string Fixed(double number, int width = 7) {
    // The width is a minimum and never cuts digits: 0.05 gives "0.05000", which fills seven
    // columns exactly, while 1000 grows to "1000.00000".
    std::ostringstream os;
    os << std::fixed << std::setprecision(5) << std::setw(width) << number;
    return os.str();
}

// Chromaticities take one column more than the luminance fields, so that even
// a full-scale 1.00000 keeps a blank after the label.
std::string Primary(uint32_t half) {
    // The limit itself is valid: 50000 scales to exactly 1.00000. From 50001 up the raw hex digits
    // are shown with a mark, not a number above one.
    if (half > kMaxPrimary)
        return HexDigits(half, 4) + "(invalid)";
    // One step is 0.00002, so 15635 becomes 0.31270, with a leading blank from the width of 8.
    return Fixed(half * 0.00002, 8);
}

// The table's text, then the converter's own text when the two differ.
std::string StandardText(const std::string& tableText, uint32_t index) {
    // index is the raw register code, cast unchecked. If the table has no text, the result is a
    // blank and the converter's name in parentheses, so the code is still reported as something.
    const std::string converted = QRX4StandardToString(static_cast<QRX4Standard>(index), true);
    return tableText == converted ? tableText : tableText + " (" + converted + ")";
}

}  // namespace

std::string RegisterExpert::DecodeHDMIInputControl::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    // The two multi-bit fields are taken out first because each is printed twice, in decimal and
    // in hex.
    const uint32_t txSource = (value >> 20) & 0xF;
    const uint32_t txChannels = (value >> 29) & 3;
    std::ostringstream os;
    // Nearly all lines are single flags in ascending bit order. The exception near the top is the
    // audio channel select, a two-bit code in bits 2 and 3 that is passed to the channel pair
    // converter.
    os << "HDMI In EDID Write-Enable: " << BitWord(value, 0, "Enabled", "Disabled") << "\n"
       << "HDMI Force Output Params: " << SetWhenSet(value, 1) << "\n"
       << "HDMI In Audio Chan Select: "
       << QRX4AudioChannelPairToString(static_cast<QRX4AudioChannelPair>((value >> 2) & 3), true) << "\n"
       << "hdmi_rx_8ch_src_off: " << YesNo(value, 4) << "\n"
       << "Swap HDMI In Audio Ch. 3/4: " << YesNo(value, 5) << "\n"
       << "Swap HDMI Out Audio Ch. 3/4: " << YesNo(value, 6) << "\n"
       << "HDMI Prefer 420: " << SetWhenSet(value, 7) << "\n"
       << "hdmi_rx_spdif_err: " << SetWhenSet(value, 8) << "\n"
       << "hdmi_rx_afifo_under: " << SetWhenSet(value, 9) << "\n"
       << "hdmi_rx_afifo_empty: " << SetWhenSet(value, 10) << "\n"
       << "H polarity: " << BitWord(value, 16, "Inverted", "Normal") << "\n"
       << "V polarity: " << BitWord(value, 17, "Inverted", "Normal") << "\n"
       << "F polarity: " << BitWord(value, 18, "Inverted", "Normal") << "\n"
       << "DE polarity: " << BitWord(value, 19, "Inverted", "Normal") << "\n"
       << "Tx Src Sel: " << txSource << " (" << Hex0x(txSource, 4) << ")\n"
       << "Tx Center Cut: " << SetWhenSet(value, 24) << "\n"
       << "Tx 12 bit: " << SetWhenSet(value, 26) << "\n"
       << "RGB Input Gamut: " << RangeWord(value, 28) << "\n"
       << "Tx_ch12_sel: " << txChannels << " (" << Hex0x(txChannels, 4) << ")\n"
       // Both of the last two lines read bit 31.
       << "Input AVI Gamut: " << RangeWord(value, 31) << "\n"
       << "EDID: " << SetWhenSet(value, 31);
    return os.str();
}

std::string RegisterExpert::DecodeHDMIInputStatus::operator()(uint32_t, uint32_t value,
                                                              QRX4DeviceID deviceID) const {
    // The hardware version decides where the standard lies: bits 4 to 9 from version 2 on, bits 24
    // to 26 before. Example: 0x80 is index 8, "3840p", on version 2, but index 0, "1080i", on
    // version 1. Reading the wrong field would give a plausible but false standard.
    const uint32_t standard = QRX4DeviceHDMIVersion(deviceID) >= 2 ? (value >> 4) & 0x3F : (value >> 24) & 7;
    // No mask is needed: shifting an unsigned 32-bit value by 28 leaves four bits. That still
    // allows 11 to 15, which the last line below turns into "invalid".
    const uint32_t rate = value >> 28;
    std::ostringstream os;
    // Mind the polarity of bit 12: set means 2 audio channels here, while set means 8 in bit 29 of
    // the output control register.
    os << "HDMI Input: " << BitWord(value, 0, "Locked", "Unlocked") << "\n"
       << "HDMI Input: " << BitWord(value, 1, "Stable", "Unstable") << "\n"
       << "Color Mode: " << BitWord(value, 2, "RGB", "YCbCr") << "\n"
       << "Bitdepth: " << BitWord(value, 3, "10-bit", "8-bit") << "\n"
       << "Audio Channels: " << BitWord(value, 12, "2", "8") << "\n"
       << "Scan Mode: " << BitWord(value, 13, "Progressive", "Interlaced") << "\n"
       << "Standard: " << BitWord(value, 14, "SD", "HD") << "\n"
       << "Video Standard: " << (standard < 32 ? Entry(kInputStandards[standard]) : kUnknownInputStandard) << "\n"
       << "Protocol: " << BitWord(value, 27, "DVI", "HDMI") << "\n"
       << "Video Rate : " << (rate < 11 ? kInputRates[rate] : "invalid");
    return os.str();
}

std::string RegisterExpert::DecodeHDMIOutputControl::operator()(uint32_t, uint32_t value,
                                                                QRX4DeviceID deviceID) const {
    const uint32_t version = QRX4DeviceHDMIVersion(deviceID);
    const uint32_t standard = value & 0xF;
    // Stays empty when the version is 0, and StandardText then shows the converter's name alone.
    // Starting from a null pointer would break the conversion to a string there.
    const char* tableText = "";
    if (version >= 2)
        tableText = Entry(kOutputStandardsV2[standard]);
    else if (version == 1)
        tableText = Entry(kOutputStandardsV1[standard]);
    std::ostringstream os;
    // Depth and sampling appear more than once because the register holds them in separate fields:
    // single bits 14 and 15, and two-bit codes in 16 to 21. In those codes the source depth is
    // lowest, then the source sampling, then the output depth. The last line has no newline, since
    // the loopback line brings its own.
    os << "Video Standard: " << StandardText(tableText, standard) << "\n"
       << "Color Mode: " << BitWord(value, 8, "RGB", "YCbCr") << "\n"
       << "Video Rate: " << Entry(kOutputRates[(value >> 9) & 0xF]) << "\n"
       << "Scan Mode: " << BitWord(value, 13, "Progressive", "Interlaced") << "\n"
       << "Bit Depth: " << BitWord(value, 14, "10-bit", "8-bit") << "\n"
       << "Output Color Sampling: " << BitWord(value, 15, "4:4:4", "4:2:2") << "\n"
       << "Output Bit Depth: " << kOutputBitDepth[(value >> 20) & 3] << "\n"
       << "Src Color Sampling: " << kOutputSampling[(value >> 18) & 3] << "\n"
       << "Src Bits Per Component: " << kOutputBitDepth[(value >> 16) & 3] << "\n"
       << "Output Range: " << BitWord(value, 28, "Full", "SMPTE") << "\n"
       << "Audio Channels: " << BitWord(value, 29, "8", "2") << "\n"
       << "Output: " << BitWord(value, 30, "DVI", "HDMI");
    // Loopback exists only where the device has both an HDMI input and output.
    if (QRX4DeviceHDMIVideoInputCount(deviceID) && QRX4DeviceHDMIVideoOutputCount(deviceID))
        os << "\nAudio Loopback: " << BitWord(value, 31, "On", "Off");
    return os.str();
}

std::string RegisterExpert::DecodeHDMIOutMRControl::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    // The device is not asked here, so the version 2 table applies whatever the hardware. The
    // table covers all sixteen codes of the field, and Entry handles the unnamed ones.
    const uint32_t standard = value & 0xF;
    return "Video Standard: " + StandardText(Entry(kOutputStandardsV2[standard]), standard) +
           "\nCapture Mode: " + BitWord(value, 24, "Enabled", "Disabled");
}

std::string RegisterExpert::DecodeHDMIOutputStatus::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    // The status record does the work: it is cleared, filled from the register value and then
    // printed, in that order. Layout and wording therefore belong to that class, and a change to
    // its Print changes this decoder's text.
    QRX4HDMIOutputStatus status;
    status.Clear();
    // Every value is a status; the call has no failure to report.
    static_cast<void>(status.SetFromRegister(value));
    std::ostringstream os;
    status.Print(os);
    return os.str();
}

std::string RegisterExpert::DecodeHDMIOutHDRControl::operator()(uint32_t, uint32_t value,
                                                                QRX4DeviceID deviceID) const {
    // Without HDR output support the text is empty, the same convention DecodeHDMIOutHDRPrimary
    // follows.
    if (!QRX4DeviceSupportsHDMIHDROut(deviceID))
        return std::string();
    // A full byte, so it can be far larger than kEOTF; the lookup below sends 3 and everything
    // above it to the last entry.
    const uint32_t eotf = (value >> 16) & 0xFF;
    const uint32_t descriptor = value >> 24;
    std::ostringstream os;
    // The two enables in bits 6 and 7 are listed ahead of bit 0, so the lines are not in bit
    // order.
    os << "HDMI Out Dolby Vision Enabled: " << YesNo(value, 6) << "\n"
       << "HDMI HDR Out Enabled: " << YesNo(value, 7) << "\n"
       << "Constant Luminance: " << YesNo(value, 0) << "\n"
       << "EOTF: " << kEOTF[eotf < 3 ? eotf : 3] << "\n"
       << "Static MetaData Desc ID: " << HexDigits(descriptor, 2) << " (" << descriptor << ")";
    return os.str();
}

std::string RegisterExpert::DecodeHDMIOutHDRPrimary::operator()(uint32_t regNum, uint32_t value,
                                                                QRX4DeviceID deviceID) const {
    // Serves a run of registers from the green primary to the light level. This test and the
    // branches below compare numbers by order, so they rely on the primaries and white point
    // coming first, then the mastering luminance, then the light level.
    if (!QRX4DeviceSupportsHDMIHDROut(deviceID) || regNum < kRegHDMIHDRGreenPrimary || regNum > kRegHDMIHDRLightLevel)
        return std::string();
    const uint32_t low = value & 0xFFFF;
    const uint32_t high = value >> 16;
    // Primaries and white point share one layout, X in the low half and Y in the high half.
    // Example: 0x40423D13 gives X 0.31270 and Y 0.32900.
    if (regNum <= kRegHDMIHDRWhitePoint)
        return "X: " + Primary(low) + "\nY: " + Primary(high);
    // The order is reversed against the other registers: the first line printed, the minimum,
    // comes from the high half and the maximum from the low half.
    if (regNum == kRegHDMIHDRMasteringLuminence)
        return "Min: " + Fixed(high * 0.00001) + "\nMax: " + Fixed(low);
    // What remains after the earlier tests is the light level register. Its content level is in
    // the low half and its frame level in the high half, both printed unscaled, so a low half of
    // 1000 reads "1000.00000".
    return "Max Content Light Level: " + Fixed(low) + "\nMax Frame Light Level: " + Fixed(high);
}
