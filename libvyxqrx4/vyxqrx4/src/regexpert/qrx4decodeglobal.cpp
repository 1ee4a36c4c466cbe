// Decoders of the frame-buffer, global-control and reference registers. None
// of them looks at the register number or the device.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <sstream>

#include "vyxqrx4/src/regexpert/qrx4decoderformatters.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {

// This table and the three after it are indexed from zero while the labels count from one or more;
// a loop over them in DecodeGlobalControl2 must subtract its first number.
const int kAudioPlayCaptureBits[8] = {4, 5, 6, 7, 8, 9, 10, 11};  // audio systems 1-8
// The bits are not in channel order: channels 7 and 8 sit below channel 3. Channels 1 and 2 are
// absent because DecodeGlobalControlReg reads them from its own register.
const int kRP188OutputBits[6] = {28, 29, 30, 31, 26, 27};         // channels 3-8
// Index i stands for channel 4 + 2i. The flag for channel 2 is bit 15 of the register
// DecodeGlobalControlReg reads.
const int kLinkBBits[3] = {13, 14, 15};                           // channels 4, 6, 8
const int k2SIBits[4] = {20, 21, 22, 23};

const char* EnabledWhenSet(uint32_t value, int bit) { return BitWord(value, bit, "Enabled", "Disabled"); }
const char* SetWhenSet(uint32_t value, int bit) { return BitWord(value, bit, "Set", "Not Set"); }

// The rate's fourth bit sits apart, at bit 22.
QRX4FrameRate CompositeRate(uint32_t value) {
    // Example: 0x00400001 has 1 in the low bits and bit 22 set, giving rate code 9. Masking the
    // low bits alone would report it as rate 1.
    return static_cast<QRX4FrameRate>((value & 7) | (((value >> 22) & 1) << 3));
}

// The three lines the global control and the channel's global control share.
void RateGeometryStandard(std::ostringstream& os, uint32_t value, bool compact) {
    // The geometry is the four bits from bit 3 and the standard the three bits from bit 7. compact
    // is handed to all three converters, and the last line is left open for the caller to end.
    os << "Frame Rate: " << QRX4FrameRateToString(CompositeRate(value), compact) << "\n"
       << "Frame Geometry: " << QRX4FrameGeometryToString(static_cast<QRX4FrameGeometry>((value >> 3) & 0xF), compact)
       << "\n"
       << "Standard: " << QRX4StandardToString(static_cast<QRX4Standard>((value >> 7) & 7), compact);
}

}  // namespace

std::string RegisterExpert::DecodeGlobalControlReg::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    // Compact names are asked for here; DecodeGlobalControlChanReg prints the same fields with the
    // other form.
    RateGeometryStandard(os, value, true);
    os << "\n"
       << "Reference Source: "
       << QRX4ReferenceSourceToString(static_cast<QRX4ReferenceSource>((value >> 10) & 7), true) << "\n"
       << "Ch 2 link B 1080p 50/60: " << BitWord(value, 15, "On", "Off") << "\n"
       << "LEDs ";
    // A position lights when its bit or any higher LED bit is set.
    for (int i = 0; i < 4; ++i)
        os << (((value & 0xF0000) >> (16 + i)) ? "*" : ".");
    // Ends the LED line, which the loop builds one character at a time. In the colour correction
    // line below, bit 31 selects the channel and bit 30 the bank, so both clear reads channel 1,
    // bank 0.
    os << "\n"
       << "Register Clocking: "
       << QRX4RegisterWriteModeToString(static_cast<QRX4RegisterWriteMode>((value >> 20) & 3), true) << "\n"
       << "Ch 1 RP-188 output: " << EnabledWhenSet(value, 28) << "\n"
       << "Ch 2 RP-188 output: " << EnabledWhenSet(value, 29) << "\n"
       << "Color Correction: Channel: " << BitWord(value, 31, "2", "1") << " Bank " << BitWord(value, 30, "1", "0");
    return os.str();
}

std::string RegisterExpert::DecodeGlobalControlChanReg::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    // Only the shared fields are reported; the remaining bits of a channel's register leave no
    // trace in the text.
    RateGeometryStandard(os, value, false);
    return os.str();
}

std::string RegisterExpert::DecodeGlobalControl2::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    // A decoder sees a single register value, so this bit is shown bare. It cannot be merged with
    // the three source bits that DecodeGlobalControlReg turns into a name.
    os << "Reference source bit 4: " << SetWhenSet(value, 0) << "\n"
       << "Quad Mode Channel 1-4: " << SetWhenSet(value, 3) << "\n"
       << "Quad Mode Channel 5-8: " << SetWhenSet(value, 12) << "\n"
       << "Independent Channel Mode: " << SetWhenSet(value, 16) << "\n"
       << "2MB Frame Support: " << BitWord(value, 17, "Supported", "Unsupported") << "\n"
       << "Audio Mixer: " << BitWord(value, 18, "Present", "Not Present") << "\n"
       << "Is QMXIV Product: " << YesNo(value, 19) << "\n";
    // Each pass of these four loops ends its own line, so they can be reordered or extended
    // freely. Example: audio system 1 reads bit 4, and channel 7's RP188 output reads bit 26.
    for (int n = 1; n <= 8; ++n)
        os << "Audio " << n << " Play/Capture Mode: " << BitWord(value, kAudioPlayCaptureBits[n - 1], "On", "Off")
           << "\n";
    for (int n = 3; n <= 8; ++n)
        os << "Ch " << n << " RP188 Output: " << EnabledWhenSet(value, kRP188OutputBits[n - 3]) << "\n";
    for (int i = 0; i < 3; ++i)
        os << "Ch " << 4 + 2 * i << " 1080p50/p60 Link-B Mode: " << EnabledWhenSet(value, kLinkBBits[i]) << "\n";
    // The pairs step by one: 1/2, 2/3, 3/4, 4/5.
    for (int k = 1; k <= 4; ++k)
        os << "Ch " << k << "/" << k + 1 << " 2SI Mode: " << EnabledWhenSet(value, k2SIBits[k - 1]) << "\n";
    // The text must finish without a newline, so the last item stays outside the loops.
    os << "2SI Min Align Delay 1-4: " << EnabledWhenSet(value, 24) << "\n"
       << "2SI Min Align Delay 5-8: " << EnabledWhenSet(value, 25);
    return os.str();
}

std::string RegisterExpert::DecodeGlobalControl3::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    // The lines follow subject and not bit order: bit 5 is printed before bits 2 to 4.
    os << "Bidirectional analog audio 1-4: " << BitWord(value, 0, "Receive", "Transmit") << "\n"
       << "Bidirectional analog audio 5-8: " << BitWord(value, 1, "Receive", "Transmit") << "\n"
       << "VU Meter Audio Select: " << BitWord(value, 5, "AudMixer", "AudSys1") << "\n"
       << "Quad Quad Mode FrameStores 1-2: " << EnabledWhenSet(value, 2) << "\n"
       << "Quad Quad Mode FrameStores 3-4: " << EnabledWhenSet(value, 3) << "\n"
       << "Quad Quad Squares Mode 1-4: " << EnabledWhenSet(value, 4) << "\n"
       << "Frame Pulse Enable: " << EnabledWhenSet(value, 6);
    // The source number matters only while the frame pulse is enabled, so it is left out
    // otherwise. The newline comes first because the line is optional. Example: 0x340 adds "Frame
    // Pulse Ref Src: 3".
    if ((value >> 6) & 1)
        os << "\nFrame Pulse Ref Src: " << ((value >> 8) & 0xF);
    return os.str();
}

std::string RegisterExpert::DecodeFBControlReg::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    // The format is shown as a number, in hex and decimal, and not by name. Example: 0x20048000
    // reads "On" with format 9.
    const uint32_t format = (value >> 15) & 0x1F;
    std::ostringstream os;
    os << BitWord(value, 29, "On", "Off") << "\n"
       << "Format: " << Hex0x(format, 4) << " (" << format << ")";
    return os.str();
}

std::string RegisterExpert::DecodeWZ1RefSelectReg::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    // Seven independent flags in bits 4 to 10. Bits outside that range are ignored.
    os << "BNC Select(Tzi): " << BitWord(value, 4, "LTCIn1", "Ref") << "\n"
       << "Ref BNC (Pelkor): " << EnabledWhenSet(value, 5) << "\n"
       << "LTC Present (also Reg 21): " << YesNo(value, 6) << "\n"
       << "LTC Emb Out Enable: " << YesNo(value, 7) << "\n"
       << "LTC Emb In Enable: " << YesNo(value, 8) << "\n"
       << "LTC Emb In Received: " << YesNo(value, 9) << "\n"
       << "LTC BNC Out Source: " << BitWord(value, 10, "E-E", "Reg112/113");
    return os.str();
}

std::string RegisterExpert::DecodeFWUserID::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    // Zero is taken as no identification at all, so the text is empty instead of listing four zero
    // fields.
    if (value == 0)
        return std::string();
    std::ostringstream os;
    // One byte per field, from the top down: 0x01020304 gives design ID 1, design version 2,
    // bitfile ID 3 and bitfile version 4.
    os << "Current Design ID: " << Hex0x(value >> 24, 4) << "\n"
       << "Current Design Version: " << Hex0x((value >> 16) & 0xFF, 4) << "\n"
       << "Current Bitfile ID: " << Hex0x((value >> 8) & 0xFF, 4) << "\n"
       << "Current Bitfile Version: " << Hex0x(value & 0xFF, 4);
    return os.str();
}

std::string RegisterExpert::DecodeFlatMatteValue::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    // Y is stored 0x40 above its value; a stored Y below 0x40 wraps as unsigned.
    const uint32_t y = ((value >> 10) & 0x3FF) - 0x40;
    std::ostringstream os;
    os << "Flat Matte Cb: " << HexDigits(value & 0x3FF, 3) << "\n"
       << "Flat Matte Y: " << HexDigits(y, 3) << "\n"
       << "Flat Matte Cr: " << HexDigits((value >> 20) & 0x3FF, 3);
    return os.str();
}

std::string RegisterExpert::DecodeFourCC::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::string text = "'";
    // The highest byte is the first character: 0x32767579 reads '2vuy'.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uint32_t c = (value >> shift) & 0xFF;
        // Bytes outside printable ASCII become "?", so the text is six characters long with its
        // quotes for any value. c is unsigned, so bytes from 0x80 up fail the upper test instead
        // of turning negative.
        text += (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : '?';
    }
    return text + "'";
}
