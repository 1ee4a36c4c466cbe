// Decoders of the status, interrupt, video-processing, system-monitor and
// watchdog registers.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <iomanip>
#include <sstream>

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/regexpert/qrx4decoderformatters.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4sdidefines.h"

namespace {

// Indexed by a three-bit code; the last two entries mark codes without a name.
const char* const kSplitStandardWords[8] = {"1080i", "720p", "480i", "576i", "1080p", "1556i", "?6?", "?7?"};

const char* Active(uint32_t value, int bit) { return BitWord(value, bit, "Active", "Inactive"); }
const char* OneZero(uint32_t value, int bit) { return BitWord(value, bit, "1", "0"); }

// One field of a table-driven decoder: a label and the bit it shows.
struct BitField {
    const char* label;
    int bit;
    // Picks the wording for each row, so one table can mix Y/N enables with Active/Inactive
    // clears. Any function taking the value and a bit number fits.
    const char* (*word)(uint32_t, int);
};

// The count must match the array, as nothing marks its end. Rows print in table order with line
// feeds between them and none after the last.
void WriteFields(std::ostringstream& os, uint32_t value, const BitField* fields, size_t count) {
    for (size_t i = 0; i < count; ++i)
        os << (i ? "\n" : "") << fields[i].label << ": " << fields[i].word(value, fields[i].bit);
}

// A channel's three lines: vertical blank, field ID and vertical interrupt.
void ChannelLines(std::ostringstream& os, const std::string& channel, uint32_t value, int blank, int field,
                  int interrupt) {
    // All three lines end with a line feed, so a caller has to write something after the last
    // channel to avoid a blank end.
    os << channel << " Vertical Blank: " << Active(value, blank) << "\n"
       << channel << " Field ID: " << OneZero(value, field) << "\n"
       << channel << " Vertical Interrupt: " << Active(value, interrupt) << "\n";
}

// Bits n and n + 1: both clear is full raster, else bit n picks shaped.
const char* MixWord(uint32_t value, int n) {
    // Both bits are tested before bit n alone. The pair values 1 and 3 give "Shaped", 2 gives
    // "Unshaped" and 0 gives "Full Raster".
    if (((value >> n) & 3) == 0)
        return "Full Raster";
    return BitWord(value, n, "Shaped", "Unshaped");
}

// A null result means the relays are there. The watchdog decoders test the pointer and return the
// notice as their whole text when it is not null.
const char* SupportsRelays(QRX4DeviceID deviceID) {
    return QRX4DeviceHasSDIBypassRelays(deviceID) ? nullptr : "(SDI bypass relays not supported)";
}

}  // namespace

std::string RegisterExpert::DecodeStatusReg::operator()(uint32_t, uint32_t value, QRX4DeviceID deviceID) const {
    // These counts decide which optional lines appear; the word itself cannot tell whether a port
    // exists.
    const uint32_t outputs = QRX4DeviceSDIVideoOutputCount(deviceID);
    const uint32_t serialPorts = QRX4DeviceSerialPortCount(deviceID);
    std::ostringstream os;
    // The three numbers are the bits for blank, field ID and interrupt, in that order. They follow
    // no common step from channel to channel, so each call spells them out.
    ChannelLines(os, "Input 1", value, 20, 21, 30);
    ChannelLines(os, "Input 2", value, 18, 19, 29);
    ChannelLines(os, "Output 1", value, 22, 23, 31);
    ChannelLines(os, "Output 2", value, 4, 5, 8);
    // Outputs 3 and 4 come as a pair: a count of three or more adds both.
    if (outputs > 2) {
        ChannelLines(os, "Output 3", value, 2, 3, 7);
        ChannelLines(os, "Output 4", value, 0, 1, 6);
    }
    // The two I2C bits run against their numbers, with I2C 1 at bit 14 and I2C 2 at bit 13.
    os << "Aux Vertical Interrupt: " << Active(value, 12) << "\n"
       << "I2C 1 Interrupt: " << Active(value, 14) << "\n"
       << "I2C 2 Interrupt: " << Active(value, 13) << "\n"
       << "Chunk Rate Interrupt: " << Active(value, 16) << "\n";
    // The generic UART line and both lines of the first port depend on there being at least one
    // serial port.
    if (serialPorts > 0)
        os << "Generic UART Interrupt: " << Active(value, 9) << "\n"
           << "Uart 1 Rx Interrupt: " << Active(value, 15) << "\n"
           << "Uart 1 Tx Interrupt: " << Active(value, 24) << "\n";
    // The second port adds its transmit line alone.
    if (serialPorts > 1)
        os << "Uart 2 Tx Interrupt: " << Active(value, 26) << "\n";
    // The input-present bit is read only for devices that have an LTC input.
    if (QRX4DeviceLTCInputCount(deviceID) > 0)
        os << "LTC In 1 Present: " << YesNo(value, 17) << "\n";
    // These lines are written for every device and come last, so the text ends without a line feed
    // whichever optional lines were left out.
    os << "Wrap Rate Interrupt: " << Active(value, 25) << "\n"
       << "Audio Out Wrap Interrupt: " << Active(value, 27) << "\n"
       << "Audio 50Hz Interrupt: " << Active(value, 28);
    return os.str();
}

std::string RegisterExpert::DecodeStatus2Reg::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    struct ChannelBits {
        const char* name;
        int blank;
        int field;
        int interrupt;
    };
    // Rows are printed in this order. Blank and field bits step down in pairs from 20 and 21 to 2
    // and 3, but the interrupt bits do not follow them: inputs 3-8 use 30 down to 25, output 5
    // uses 31, and outputs 6-8 use 24 down to 22.
    static const ChannelBits kChannels[10] = {
        {"Input 3", 20, 21, 30}, {"Input 4", 18, 19, 29}, {"Input 5", 16, 17, 28}, {"Input 6", 14, 15, 27},
        {"Input 7", 12, 13, 26}, {"Input 8", 10, 11, 25}, {"Output 5", 8, 9, 31},  {"Output 6", 6, 7, 24},
        {"Output 7", 4, 5, 23},  {"Output 8", 2, 3, 22},
    };
    std::ostringstream os;
    for (const ChannelBits& c : kChannels)
        ChannelLines(os, c.name, value, c.blank, c.field, c.interrupt);
    // The two lowest bits belong to the HDMI input and are what the channel rows leave free.
    os << "HDMI In Hot-Plug Detect Interrupt: " << Active(value, 0) << "\n"
       << "HDMI In Chip Interrupt: " << Active(value, 1);
    return os.str();
}

std::string RegisterExpert::DecodeVidIntControl::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    // Rows are in ascending bit order, enables worded Y/N and clears Active/Inactive. Bits 3,
    // 9-14, 16 and 28 have no row and do not show in the text.
    static const BitField kFields[] = {
        {"Output 1 Vertical Enable", 0, YesNo},          {"Input 1 Vertical Enable", 1, YesNo},
        {"Input 2 Vertical Enable", 2, YesNo},           {"Audio Out Wrap Interrupt Enable", 4, YesNo},
        {"Audio In Wrap Interrupt Enable", 5, YesNo},    {"Wrap Rate Interrupt Enable", 6, YesNo},
        {"UART Tx Interrupt Enable", 7, YesNo},          {"UART Rx Interrupt Enable", 8, YesNo},
        {"UART Rx Interrupt Clear", 15, Active},         {"UART 2 Tx Interrupt Enable", 17, YesNo},
        {"Output 2 Vertical Enable", 18, YesNo},         {"Output 3 Vertical Enable", 19, YesNo},
        {"Output 4 Vertical Enable", 20, YesNo},         {"Output 4 Vertical Clear", 21, Active},
        {"Output 3 Vertical Clear", 22, Active},         {"Output 2 Vertical Clear", 23, Active},
        {"UART Tx Interrupt Clear", 24, Active},         {"Wrap Rate Interrupt Clear", 25, Active},
        {"UART 2 Tx Interrupt Clear", 26, Active},       {"Audio Out Wrap Interrupt Clear", 27, Active},
        {"Input 2 Vertical Clear", 29, Active},          {"Input 1 Vertical Clear", 30, Active},
        {"Output 1 Vertical Clear", 31, Active},
    };
    std::ostringstream os;
    // The row count comes from the array itself, so a row can be added without touching this call.
    WriteFields(os, value, kFields, sizeof kFields / sizeof kFields[0]);
    return os.str();
}

std::string RegisterExpert::DecodeVidIntControl2::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    // The clear bits mirror the enables: outputs 5-8 enable at bits 12-15 but clear at 19 down to
    // 16. Bits 0, 3-7, 20-24 and 31 have no row.
    static const BitField kFields[] = {
        {"Input 3 Vertical Enable", 1, YesNo},   {"Input 4 Vertical Enable", 2, YesNo},
        {"Input 5 Vertical Enable", 8, YesNo},   {"Input 6 Vertical Enable", 9, YesNo},
        {"Input 7 Vertical Enable", 10, YesNo},  {"Input 8 Vertical Enable", 11, YesNo},
        {"Output 5 Vertical Enable", 12, YesNo}, {"Output 6 Vertical Enable", 13, YesNo},
        {"Output 7 Vertical Enable", 14, YesNo}, {"Output 8 Vertical Enable", 15, YesNo},
        {"Output 8 Vertical Clear", 16, Active}, {"Output 7 Vertical Clear", 17, Active},
        {"Output 6 Vertical Clear", 18, Active}, {"Output 5 Vertical Clear", 19, Active},
        {"Input 8 Vertical Clear", 25, Active},  {"Input 7 Vertical Clear", 26, Active},
        {"Input 6 Vertical Clear", 27, Active},  {"Input 5 Vertical Clear", 28, Active},
        {"Input 4 Vertical Clear", 29, Active},  {"Input 3 Vertical Clear", 30, Active},
    };
    std::ostringstream os;
    WriteFields(os, value, kFields, sizeof kFields / sizeof kFields[0]);
    return os.str();
}

std::string RegisterExpert::DecodeVidControlReg::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    // The first piece is made a std::string because two plain character pointers cannot be added.
    return std::string("Aspect Ratio: ") + BitWord(value, 31, "16x9", "4x3") +
           "\nDepth: " + BitWord(value, 30, "Monochrome", "Color");
}

std::string RegisterExpert::DecodeVidProcControl::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    // Bit 11 turns limiting off and takes priority, so bit 12 matters only while bit 11 is clear.
    // With both set the text is "Off".
    const char* limiting = (value >> 11) & 1 ? "Off" : BitWord(value, 12, "Legal Broadcast", "Legal SDI");
    std::ostringstream os;
    // The three mix fields are neighbouring pairs: foreground at bits 20-21, background at 22-23
    // and mode at 24-25. For input sync a set bit means the inputs are not in sync. The split
    // standard is bits 28-30.
    os << "Mode: " << MixWord(value, 24) << "\n"
       << "FG Control: " << MixWord(value, 20) << "\n"
       << "BG Control: " << MixWord(value, 22) << "\n"
       << "VANC Pass-Thru: " << BitWord(value, 13, "Background", "Foreground") << "\n"
       << "FG Matte: " << BitWord(value, 18, "Enabled", "Disabled") << "\n"
       << "BG Matte: " << BitWord(value, 19, "Enabled", "Disabled") << "\n"
       << "Input Sync: " << BitWord(value, 27, "not in sync", "in sync") << "\n"
       << "Limiting: " << limiting << "\n"
       << "Split Video Std: " << kSplitStandardWords[(value >> 28) & 7];
    return os.str();
}

std::string RegisterExpert::DecodeSplitControl::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    // The fields print in place, not shifted down to their lowest bit.
    const uint32_t slope = value >> 16;
    std::ostringstream os;
    // Each half is shown as two hex numbers, the upper part and its lowest three bits. A start of
    // 0x1234 prints as "1230 0004".
    os << "Split Start: " << HexDigits(value & 0xFFF8, 4) << " " << HexDigits(value & 7, 4) << "\n"
       << "Split Slope: " << HexDigits(slope & 0x3FF8, 4) << " " << HexDigits(slope & 7, 4) << "\n"
       << "Split Type: " << BitWord(value, 30, "Vertical", "Horizontal");
    return os.str();
}

std::string RegisterExpert::DecodeSysmonVccIntDieTemp::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    // The temperature reading is ten bits wide, from bit 6 up, giving 0 to 1023.
    const double t = double((value >> 6) & 0x3FF);
    // Scales the reading to kelvin and then shifts it to Celsius. A reading of 608 gives about
    // 299.24 - 273.15 = 26.09, which is 78.95 Fahrenheit; a reading of 0 gives -273.15.
    const double celsius = t * 503.975 * (1.0 / 1024.0) - 273.15;
    const double fahrenheit = celsius * 9.0 / 5.0 + 32.0;
    const double v = double((value >> 22) & 0x3FF);
    // Full scale is 3 volts over 1024 steps, so a reading of 341 comes to about 1.00 volt.
    const double volts = v * (1.0 / 1024.0) * 3.0;
    std::ostringstream os;
    // Fixed notation and the two decimals last for the whole stream, while the width has to be
    // repeated before each number.
    os << std::fixed << std::setprecision(2) << "Die Temperature: " << std::setw(5) << celsius << " Celcius  ("
       << std::setw(5) << fahrenheit << " Fahrenheit)\n"
       << "Core Voltage: " << std::setw(5) << volts << " Volts DC";
    return os.str();
}

std::string RegisterExpert::DecodeWatchdogTimeout::operator()(uint32_t, uint32_t value, QRX4DeviceID deviceID) const {
    // The pointer is both the test and the answer, so an unsupported device returns before the
    // value is converted.
    if (const char* notice = SupportsRelays(deviceID))
        return notice;
    // Ticks of 8 ns; the decimal beside the hexadecimal reads the word as signed.
    const double usec = double(value) * 8.0 / 1000.0;
    std::ostringstream os;
    // The word 0x000003E8 is 1000 ticks and prints as 8 usec and 0.008 msec. From 0x80000000 on,
    // the number in brackets turns negative while both times still use the unsigned value. The
    // times keep the stream's default six significant digits, so 125000000 ticks appear as 1e+06
    // usec.
    os << "Watchdog Timeout [8-ns ticks]: " << Hex0x(value, 8) << " (" << static_cast<int32_t>(value) << ")\n"
       << "Watchdog Timeout [usec]: " << usec << "\n"
       << "Watchdog Timeout [msec]: " << usec / 1000.0;
    return os.str();
}

// The kick words are the ones the card's own watchdog kick writes.
std::string RegisterExpert::DecodeWatchdogKick::operator()(uint32_t regNum, uint32_t regValue,
                                                           QRX4DeviceID deviceID) const {
    // Without relays neither kick word is compared, whatever was read.
    if (const char* notice = SupportsRelays(deviceID))
        return notice;
    // Each of the two kick registers has its own word. Any register number other than the first is
    // measured against the second word.
    const uint32_t expected = regNum == kRegSDIWatchdogKick1 ? WatchdogKickValue1 : WatchdogKickValue2;
    // All 32 bits must match; otherwise the text gives both the value read and the one expected.
    if (regValue == expected)
        return Hex0x(regValue, 8) + " (Normal)";
    return Hex0x(regValue, 8) + " (Not expected, should be " + Hex0x(expected, 8) + ")";
}
