// Decoders of the channel, conversion and DMA registers.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <sstream>

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/regexpert/qrx4decoderformatters.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {

const char* EnabledWhenSet(uint32_t value, int bit) { return BitWord(value, bit, "Enabled", "Disabled"); }

// The engines' flag bits: engine n (1 to 4) at bit 26 + n.
void EngineFlags(std::ostringstream& os, uint32_t value, const char* suffix) {
    // Every line ends with a newline, so the caller must write more text after the flags to avoid
    // a trailing blank line.
    for (int n = 1; n <= 4; ++n)
        os << "DMA " << n << suffix << YesNo(value, 26 + n) << "\n";
}

}  // namespace

// Needs both the register number and the device, because the frame-size override line depends on
// them. The other lines are the same for every channel.
std::string RegisterExpert::DecodeChannelControlReg::operator()(uint32_t regNum, uint32_t value,
                                                                QRX4DeviceID deviceID) const {
    // The format's fifth bit sits apart from the other four, at bit 6.
    const uint32_t format = ((value >> 1) & 0xF) | (((value >> 6) & 1) << 4);
    // The format joins bits 1-4 with bit 6 as its top bit: with only bits 1 and 6 set it is 1 + 16
    // = 17. The frame size doubles with each step of bits 20-21, from 2 MB at 0 to 16 MB at 3.
    std::ostringstream os;
    os << "Mode: " << BitWord(value, 0, "Capture", "Display") << "\n"
       << "Format: " << QRX4FrameBufferFormatToString(static_cast<QRX4FrameBufferFormat>(format), false) << "\n"
       << "Channel: " << BitWord(value, 7, "Disabled", "Enabled") << "\n"
       << "Viper Squeeze: " << BitWord(value, 9, "Squeeze", "Normal") << "\n"
       << "Flip Vertical: " << BitWord(value, 10, "Upside Down", "Normal") << "\n"
       << "DRT Display: " << BitWord(value, 11, "On", "Off") << "\n"
       << "Frame Buffer Mode: " << BitWord(value, 12, "Field", "Frame") << "\n"
       << "Dither: " << BitWord(value, 16, "Dither 8-bit inputs", "No dithering") << "\n"
       << "Frame Size: " << (2u << ((value >> 20) & 3)) << " MB\n";
    // Only channel 1's control register carries the frame-size override bit.
    if (regNum == kRegCh1Control && QRX4DeviceSupportsFrameSizeOverride(deviceID))
        os << "Frame Size Override: " << EnabledWhenSet(value, 29) << "\n";
    // Bit 24 set means black sits at 0x40, clear means it sits at 0.
    os << "RGB Range: " << BitWord(value, 24, "Black = 0x40", "Black = 0") << "\n"
       << "VANC Data Shift: " << BitWord(value, 31, "Enabled", "Normal 8 bit conversion");
    return os.str();
}

std::string RegisterExpert::DecodeChannelControlExtReg::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    os << "Input Video 2:1 Decimate: " << EnabledWhenSet(value, 0) << "\n"
       << "HDMI Rx Direct: " << EnabledWhenSet(value, 1) << "\n"
       << "3:2 Pulldown Mode: " << EnabledWhenSet(value, 2);
    return os.str();
}

// The same bits have two meanings, and only the device tells which applies. Bits 23-26 are the
// bitfile ID on a device without a converter and the input frame rate on one with a converter; a
// wrong device ID therefore gives plausible but false text.
std::string RegisterExpert::DecodeConversionCtrl::operator()(uint32_t, uint32_t value, QRX4DeviceID deviceID) const {
    std::ostringstream os;
    // This branch must return early, since bits 28-30 are memory test flags here but part of the
    // output frame rate, bits 27-30, below.
    if (QRX4DeviceUpDownConverterCount(deviceID) == 0) {
        // Without a converter the register reports the bitfile and the memory test.
        os << "Bitfile ID: " << Hex0x((value >> 23) & 0xF, 2) << "\n"
           << "Memory Test: Start: " << YesNo(value, 28) << "\n"
           << "Memory Test: Done: " << YesNo(value, 29) << "\n"
           << "Memory Test: Passed: " << YesNo(value, 30);
        return os.str();
    }
    // Input and output each have a three-bit standard (bits 0-2 and 12-14) and a four-bit rate
    // (bits 23-26 and 27-30). The fields are cast to their enums without range checks, which
    // leaves unknown codes to the string functions. Bit 7 is the one flag with reversed sense: the
    // filter preload prints Disabled when it is set.
    os << "Input Video Standard: " << QRX4StandardToString(static_cast<QRX4Standard>(value & 7), true) << "\n"
       << "Input Video Frame Rate: " << QRX4FrameRateToString(static_cast<QRX4FrameRate>((value >> 23) & 0xF), true)
       << "\n"
       << "Output Video Standard: " << QRX4StandardToString(static_cast<QRX4Standard>((value >> 12) & 7), true)
       << "\n"
       << "Output Video Frame Rate: "
       << QRX4FrameRateToString(static_cast<QRX4FrameRate>((value >> 27) & 0xF), true) << "\n"
       << "Up Convert Mode: " << QRX4UpConvertModeToString(static_cast<QRX4UpConvertMode>((value >> 8) & 7), true)
       << "\n"
       << "Down Convert Mode: "
       << QRX4DownConvertModeToString(static_cast<QRX4DownConvertMode>((value >> 4) & 3), true) << "\n"
       << "SD Anamorphic ISO Convert Mode: "
       << QRX4IsoConvertModeToString(static_cast<QRX4IsoConvertMode>((value >> 20) & 7), true) << "\n"
       << "DownCvt 2-3 Pulldown: " << EnabledWhenSet(value, 6) << "\n"
       << "Vert Filter Preload: " << BitWord(value, 7, "Disabled", "Enabled") << "\n"
       << "Output Vid Std PsF (Deint Mode): " << EnabledWhenSet(value, 15) << "\n"
       << "Up Conv Line21 Pass|Blank Mode: " << ((value >> 17) & 1) << "\n"
       << "UFC Clock: " << EnabledWhenSet(value, 31);
    return os.str();
}

// Shows the same four bits twice, as interrupt-active and as busy, with the bus error line between
// the two groups. The two sets of answers therefore always agree.
std::string RegisterExpert::DecodeDMAControl::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    const uint32_t revision = (value >> 8) & 0xFF;
    // A generation outside 1-3 or a lane count above 8 is still printed, with an invalid mark
    // after it, so the raw number is not lost.
    const uint32_t gen = (value >> 20) & 0xF;
    const uint32_t lanes = (value >> 16) & 0xF;
    std::ostringstream os;
    EngineFlags(os, value, " Int Active?: ");
    os << "Bus Error Int Active?: " << YesNo(value, 31) << "\n";
    // No busy bits of their own: the busy fields read the interrupt-active bits 27-30.
    EngineFlags(os, value, " Busy?: ");
    os << "Strap: " << BitWord(value, 7, "Installed", "Not Installed") << "\n"
       << "Firmware Rev: " << Hex0x(revision, 2) << " (" << revision << ")\n"
       << "Gen: " << gen << (gen >= 1 && gen <= 3 ? "" : " <invalid>") << "\n"
       << "Lanes: " << lanes << (lanes <= 8 ? "" : " <invalid>");
    return os.str();
}

// Enable bits fill the bottom of the register and active bits the top: engine 1 is enabled by bit
// 0 and active at bit 27, engine 4 by bit 3 and at bit 30. The bus error uses bits 4 and 31.
std::string RegisterExpert::DecodeDMAIntControl::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    for (int n = 1; n <= 4; ++n)
        os << "DMA " << n << " Enabled?: " << YesNo(value, n - 1) << "\n";
    os << "Bus Error Enabled?: " << YesNo(value, 4) << "\n";
    EngineFlags(os, value, " Active?: ");
    // The last line has no newline, which keeps the text in the same form as the other decoders.
    os << "Bus Error: " << YesNo(value, 31);
    return os.str();
}

// The whole register is the rate, read as a signed number, so 0xFFFFFFFF prints -1. The three
// units in the text are equal in size, and one number serves for all of them.
std::string RegisterExpert::DecodeDMAXferRate::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    return std::to_string(static_cast<int32_t>(value)) + " [MB/sec] [kB/ms] [B/us]";
}
