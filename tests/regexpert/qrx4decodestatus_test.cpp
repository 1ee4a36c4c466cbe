// Decoders of the status, interrupt, video-processing, system-monitor and
// watchdog registers.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <gtest/gtest.h>

#include "tests/regexpert/decodercase.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4sdidefines.h"

namespace {

// The table rows hold pointers to these objects, and each object serves several rows. The rows
// also pin bits to lines: of bits 1, 2, 6 and 8, bit 8 lies outside the mask 0xCF of outputs 3 and
// 4, so it is the one that makes Output 2's interrupt Active.
RegisterExpert::DecodeStatusReg gStatus;
RegisterExpert::DecodeStatus2Reg gStatus2;
// The mask 0x10017E08 holds bits 3, 9 to 14, 16 and 28, which have no line. The other 23 bits
// match the 23 lines of the text.
RegisterExpert::DecodeVidIntControl gVidInt;
// The mask 0x81F000F9 holds the twelve bits without a line, which leaves 20 bits for 20 lines.
// Bits 1, 16 and 30 together change the first line, the first clear line and the last line.
RegisterExpert::DecodeVidIntControl2 gVidInt2;
RegisterExpert::DecodeVidControlReg gVidControl;
// The split standard is the three-bit field at bits 28 to 30: 0x52101000 gives 5, printed as
// 1556i, and 0xE0000000 gives 6, since bit 31 is not part of it. A number without a name prints as
// ?6?. Bit 12 alone gives Legal Broadcast, but with bit 11 set too, as in 0x00801800, limiting is
// Off.
RegisterExpert::DecodeVidProcControl gVidProc;
// Each half word prints as two masked pieces left at their bit positions. In 0x00120034 the low
// half gives 0x0034 & 0xFFF8 = 0030 and 0x0034 & 7 = 0004 for the start, and the high half 0x0012
// gives 0010 and 0002 for the slope. The slope's mask is 3FF8, which keeps the word's top two bits
// out of it.
RegisterExpert::DecodeSplitControl gSplit;
RegisterExpert::DecodeSysmonVccIntDieTemp gSysmon;
// One tick is 8 ns, so 100000 ticks are 800 usec or 0.8 msec. Times show six significant digits:
// 1048576 ticks are 8388.608 usec, printed as 8388.61. With bit 31 set the number in brackets is
// signed, while the times come from the unsigned count of 2147483648 ticks.
RegisterExpert::DecodeWatchdogTimeout gWatchdogTimeout;
// The register number picks the word the value is compared with, so the word that is normal in
// kick register 1 is reported as not expected in kick register 2.
RegisterExpert::DecodeWatchdogKick gWatchdogKick;

// Two SDI outputs, no serial port, no LTC input.
const QRX4DeviceID kSmall = DEVICE_ID_OVRA5_3DLUT;
// Four outputs, two serial ports, LTC inputs; also the one with bypass relays.
const QRX4DeviceID kLarge = DEVICE_ID_PELKOR24;
// Four outputs, one serial port.
const QRX4DeviceID kOneSerialPort = DEVICE_ID_OVRA4;
const QRX4DeviceID kWithRelays = DEVICE_ID_PELKOR24;
const QRX4DeviceID kWithoutRelays = DEVICE_ID_OVRAIP_2110;
// For rows whose expected text does not depend on a device. The first status register's rows can't
// use it, since their lines follow from the device's outputs, serial ports and LTC inputs.
const QRX4DeviceID kAny = DEVICE_ID_NOTFOUND;
const char kNoRelays[] = "(SDI bypass relays not supported)";

// Gives the three lines one input or output takes in the status texts. The defaults are the text
// of cleared bits, so a caller spells out just what a set bit changes. The last line ends with a
// newline, so blocks join without a separator.
std::string Channel(const char* name, const char* active = "Inactive", const char* field = "0",
                    const char* interrupt = "Inactive") {
    const std::string n = name;
    return n + " Vertical Blank: " + active + "\n" + n + " Field ID: " + field + "\n" + n +
           " Vertical Interrupt: " + interrupt + "\n";
}

// Strings at namespace scope are built in the order of their definitions, so these pieces must
// stay above the strings joined from them, such as kStatusSmallZero.
const std::string kStatusHead = Channel("Input 1") + Channel("Input 2") + Channel("Output 1") + Channel("Output 2");
const std::string kStatusOutputs34 = Channel("Output 3") + Channel("Output 4");
const std::string kStatusMiddle =
    "Aux Vertical Interrupt: Inactive\nI2C 1 Interrupt: Inactive\nI2C 2 Interrupt: Inactive\n"
    "Chunk Rate Interrupt: Inactive\n";
// Shown from one serial port up. A second port adds a Tx line for Uart 2 after it, but no Rx line.
const std::string kStatusUart1 =
    "Generic UART Interrupt: Inactive\nUart 1 Rx Interrupt: Inactive\nUart 1 Tx Interrupt: Inactive\n";
// Has no final newline, so it must come last in a join.
const std::string kStatusTail =
    "Wrap Rate Interrupt: Inactive\nAudio Out Wrap Interrupt: Inactive\nAudio 50Hz Interrupt: Inactive";
// Two outputs, no serial port, no LTC input: 19 lines.
const std::string kStatusSmallZero = kStatusHead + kStatusMiddle + kStatusTail;

const std::string kStatus2Zero = Channel("Input 3") + Channel("Input 4") + Channel("Input 5") + Channel("Input 6") +
                                 Channel("Input 7") + Channel("Input 8") + Channel("Output 5") +
                                 Channel("Output 6") + Channel("Output 7") + Channel("Output 8") +
                                 "HDMI In Hot-Plug Detect Interrupt: Inactive\nHDMI In Chip Interrupt: Inactive";

const char kVidIntZero[] =
    "Output 1 Vertical Enable: N\nInput 1 Vertical Enable: N\nInput 2 Vertical Enable: N\n"
    "Audio Out Wrap Interrupt Enable: N\nAudio In Wrap Interrupt Enable: N\nWrap Rate Interrupt Enable: N\n"
    "UART Tx Interrupt Enable: N\nUART Rx Interrupt Enable: N\nUART Rx Interrupt Clear: Inactive\n"
    "UART 2 Tx Interrupt Enable: N\nOutput 2 Vertical Enable: N\nOutput 3 Vertical Enable: N\n"
    "Output 4 Vertical Enable: N\nOutput 4 Vertical Clear: Inactive\nOutput 3 Vertical Clear: Inactive\n"
    "Output 2 Vertical Clear: Inactive\nUART Tx Interrupt Clear: Inactive\nWrap Rate Interrupt Clear: Inactive\n"
    "UART 2 Tx Interrupt Clear: Inactive\nAudio Out Wrap Interrupt Clear: Inactive\n"
    "Input 2 Vertical Clear: Inactive\nInput 1 Vertical Clear: Inactive\nOutput 1 Vertical Clear: Inactive";
// Each line is in its set form, so a line that ignored its bit would differ from this text.
const char kVidIntAll[] =
    "Output 1 Vertical Enable: Y\nInput 1 Vertical Enable: Y\nInput 2 Vertical Enable: Y\n"
    "Audio Out Wrap Interrupt Enable: Y\nAudio In Wrap Interrupt Enable: Y\nWrap Rate Interrupt Enable: Y\n"
    "UART Tx Interrupt Enable: Y\nUART Rx Interrupt Enable: Y\nUART Rx Interrupt Clear: Active\n"
    "UART 2 Tx Interrupt Enable: Y\nOutput 2 Vertical Enable: Y\nOutput 3 Vertical Enable: Y\n"
    "Output 4 Vertical Enable: Y\nOutput 4 Vertical Clear: Active\nOutput 3 Vertical Clear: Active\n"
    "Output 2 Vertical Clear: Active\nUART Tx Interrupt Clear: Active\nWrap Rate Interrupt Clear: Active\n"
    "UART 2 Tx Interrupt Clear: Active\nAudio Out Wrap Interrupt Clear: Active\n"
    "Input 2 Vertical Clear: Active\nInput 1 Vertical Clear: Active\nOutput 1 Vertical Clear: Active";
// Enables run from Input 3 up to Output 8 and clears run back down, so the last line is about
// Input 3 again.
const char kVidInt2Zero[] =
    "Input 3 Vertical Enable: N\nInput 4 Vertical Enable: N\nInput 5 Vertical Enable: N\n"
    "Input 6 Vertical Enable: N\nInput 7 Vertical Enable: N\nInput 8 Vertical Enable: N\n"
    "Output 5 Vertical Enable: N\nOutput 6 Vertical Enable: N\nOutput 7 Vertical Enable: N\n"
    "Output 8 Vertical Enable: N\nOutput 8 Vertical Clear: Inactive\nOutput 7 Vertical Clear: Inactive\n"
    "Output 6 Vertical Clear: Inactive\nOutput 5 Vertical Clear: Inactive\nInput 8 Vertical Clear: Inactive\n"
    "Input 7 Vertical Clear: Inactive\nInput 6 Vertical Clear: Inactive\nInput 5 Vertical Clear: Inactive\n"
    "Input 4 Vertical Clear: Inactive\nInput 3 Vertical Clear: Inactive";
// "Full Raster" occurs three times here, so rows that change one of them search for its label as
// well, as in "Mode: Full Raster".
const char kVidProcZero[] =
    "Mode: Full Raster\nFG Control: Full Raster\nBG Control: Full Raster\nVANC Pass-Thru: Foreground\n"
    "FG Matte: Disabled\nBG Matte: Disabled\nInput Sync: in sync\nLimiting: Legal SDI\nSplit Video Std: 1080i";

// A row gives its name, decoder, register number, value, device and expected text. Rows with few
// set bits start from the zero text and use Replaced on the lines that change, so the lines that
// should stay as they are get checked too. A new row needs a device that has the features its text
// shows.
const DeviceDecodeCase kCases[] = {
    {"status_small_device_19_lines", &gStatus, 21, 0, kSmall, kStatusSmallZero},
    // Every bit of outputs 3 and 4 set: a two-output device shows none of them.
    {"status_small_device_hides_outputs_3_4", &gStatus, 21, 0x000000CF, kSmall, kStatusSmallZero},
    {"status_large_device_30_lines", &gStatus, 21, 0xFFFFFFFF, kLarge,
     Channel("Input 1", "Active", "1", "Active") + Channel("Input 2", "Active", "1", "Active") +
         Channel("Output 1", "Active", "1", "Active") + Channel("Output 2", "Active", "1", "Active") +
         Channel("Output 3", "Active", "1", "Active") + Channel("Output 4", "Active", "1", "Active") +
         "Aux Vertical Interrupt: Active\nI2C 1 Interrupt: Active\nI2C 2 Interrupt: Active\n"
         "Chunk Rate Interrupt: Active\nGeneric UART Interrupt: Active\nUart 1 Rx Interrupt: Active\n"
         "Uart 1 Tx Interrupt: Active\nUart 2 Tx Interrupt: Active\nLTC In 1 Present: Y\n"
         "Wrap Rate Interrupt: Active\nAudio Out Wrap Interrupt: Active\nAudio 50Hz Interrupt: Active"},
    {"status_one_serial_port_no_uart_2", &gStatus, 21, 0, kOneSerialPort,
     kStatusHead + kStatusOutputs34 + kStatusMiddle + kStatusUart1 + "LTC In 1 Present: N\n" + kStatusTail},
    {"status_output_bits", &gStatus, 21, (1u << 2) | (1u << 1) | (1u << 6) | (1u << 8), kLarge,
     Replaced(kStatusHead, {{"Output 2 Vertical Interrupt: Inactive", "Output 2 Vertical Interrupt: Active"}}) +
         Channel("Output 3", "Active") + Channel("Output 4", "Inactive", "1", "Active") + kStatusMiddle +
         kStatusUart1 + "Uart 2 Tx Interrupt: Inactive\nLTC In 1 Present: N\n" + kStatusTail},
    {"status_input_1_bits", &gStatus, 21, (1u << 20) | (1u << 30), kSmall,
     Replaced(kStatusSmallZero, {{"Input 1 Vertical Blank: Inactive", "Input 1 Vertical Blank: Active"},
                                 {"Input 1 Vertical Interrupt: Inactive", "Input 1 Vertical Interrupt: Active"}})},
    {"status2_zero_32_lines", &gStatus2, 265, 0, kAny, kStatus2Zero},
    {"status2_bits", &gStatus2, 265, (1u << 31) | (1u << 22) | (1u << 11) | 1, kAny,
     Replaced(kStatus2Zero, {{"Input 8 Field ID: 0", "Input 8 Field ID: 1"},
                             {"Output 5 Vertical Interrupt: Inactive", "Output 5 Vertical Interrupt: Active"},
                             {"Output 8 Vertical Interrupt: Inactive", "Output 8 Vertical Interrupt: Active"},
                             {"Hot-Plug Detect Interrupt: Inactive", "Hot-Plug Detect Interrupt: Active"}})},
    {"status2_input_3_and_chip", &gStatus2, 265, (1u << 20) | (1u << 21) | (1u << 30) | 2, kAny,
     Replaced(kStatus2Zero, {{"Input 3 Vertical Blank: Inactive", "Input 3 Vertical Blank: Active"},
                             {"Input 3 Field ID: 0", "Input 3 Field ID: 1"},
                             {"Input 3 Vertical Interrupt: Inactive", "Input 3 Vertical Interrupt: Active"},
                             {"Chip Interrupt: Inactive", "Chip Interrupt: Active"}})},
    {"vid_int_zero", &gVidInt, 20, 0, kAny, kVidIntZero},
    {"vid_int_unshown_bits", &gVidInt, 20, 0x10017E08, kAny, kVidIntZero},
    {"vid_int_all", &gVidInt, 20, 0xFFFFFFFF, kAny, kVidIntAll},
    {"vid_int2_zero", &gVidInt2, 266, 0, kAny, kVidInt2Zero},
    {"vid_int2_unshown_bits", &gVidInt2, 266, 0x81F000F9, kAny, kVidInt2Zero},
    {"vid_int2_ends", &gVidInt2, 266, (1u << 1) | (1u << 30) | (1u << 16), kAny,
     Replaced(kVidInt2Zero, {{"Input 3 Vertical Enable: N", "Input 3 Vertical Enable: Y"},
                             {"Output 8 Vertical Clear: Inactive", "Output 8 Vertical Clear: Active"},
                             {"Input 3 Vertical Clear: Inactive", "Input 3 Vertical Clear: Active"}})},
    {"vid_control_zero", &gVidControl, 0, 0, kAny, "Aspect Ratio: 4x3\nDepth: Color"},
    {"vid_control_set", &gVidControl, 0, 0xC0000000, kAny, "Aspect Ratio: 16x9\nDepth: Monochrome"},
    {"vid_proc_zero", &gVidProc, 9, 0, kAny, kVidProcZero},
    {"vid_proc_all_set", &gVidProc, 247, 0x7FFFFFFF, kAny,
     "Mode: Shaped\nFG Control: Shaped\nBG Control: Shaped\nVANC Pass-Thru: Background\nFG Matte: Enabled\n"
     "BG Matte: Enabled\nInput Sync: not in sync\nLimiting: Off\nSplit Video Std: ?7?"},
    {"vid_proc_unshaped_and_broadcast", &gVidProc, 485, 0x52101000, kAny,
     Replaced(kVidProcZero, {{"Mode: Full Raster", "Mode: Unshaped"},
                             {"FG Control: Full Raster", "FG Control: Shaped"},
                             {"Legal SDI", "Legal Broadcast"},
                             {"1080i", "1556i"}})},
    {"vid_proc_bit_11_wins_over_12", &gVidProc, 488, 0x00801800, kAny,
     Replaced(kVidProcZero, {{"BG Control: Full Raster", "BG Control: Unshaped"}, {"Legal SDI", "Off"}})},
    {"vid_proc_split_6", &gVidProc, 9, 0xE0000000, kAny, Replaced(kVidProcZero, {{"1080i", "?6?"}})},
    {"split_zero", &gSplit, 12, 0, kAny, "Split Start: 0000 0000\nSplit Slope: 0000 0000\nSplit Type: Horizontal"},
    {"split_in_place", &gSplit, 12, 0x7FFFFFFF, kAny, "Split Start: FFF8 0007\nSplit Slope: 3FF8 0007\nSplit Type: Vertical"},
    {"split_small", &gSplit, 12, 0x00120034, kAny, "Split Start: 0030 0004\nSplit Slope: 0010 0002\nSplit Type: Horizontal"},
    {"sysmon_room_temperature", &gSysmon, 119, (341u << 22) | (600u << 6), kAny,
     "Die Temperature: 22.15 Celcius  (71.87 Fahrenheit)\nCore Voltage:  1.00 Volts DC"},
    {"sysmon_zero_wider_than_field", &gSysmon, 119, 0x003F003F, kAny,
     "Die Temperature: -273.15 Celcius  (-459.67 Fahrenheit)\nCore Voltage:  0.00 Volts DC"},
    {"watchdog_timeout_bit_20", &gWatchdogTimeout, 311, 1048576, kWithRelays,
     "Watchdog Timeout [8-ns ticks]: 0x00100000 (1048576)\nWatchdog Timeout [usec]: 8388.61\n"
     "Watchdog Timeout [msec]: 8.38861"},
    {"watchdog_timeout_trailing_zeros_dropped", &gWatchdogTimeout, 311, 100000, kWithRelays,
     "Watchdog Timeout [8-ns ticks]: 0x000186A0 (100000)\nWatchdog Timeout [usec]: 800\n"
     "Watchdog Timeout [msec]: 0.8"},
    {"watchdog_timeout_bit_31_signed_decimal", &gWatchdogTimeout, 311, 0x80000000, kWithRelays,
     "Watchdog Timeout [8-ns ticks]: 0x80000000 (-2147483648)\nWatchdog Timeout [usec]: 1.71799e+07\n"
     "Watchdog Timeout [msec]: 17179.9"},
    {"watchdog_timeout_without_relays", &gWatchdogTimeout, 311, 100000, kWithoutRelays, kNoRelays},
    {"kick_1_normal", &gWatchdogKick, kRegSDIWatchdogKick1, WatchdogKickValue1, kWithRelays, "0x51524B31 (Normal)"},
    {"kick_2_normal", &gWatchdogKick, kRegSDIWatchdogKick2, WatchdogKickValue2, kWithRelays, "0x51524B32 (Normal)"},
    {"kick_2_first_word_not_expected", &gWatchdogKick, kRegSDIWatchdogKick2, WatchdogKickValue1, kWithRelays,
     "0x51524B31 (Not expected, should be 0x51524B32)"},
    {"kick_1_zero_not_expected", &gWatchdogKick, kRegSDIWatchdogKick1, 0, kWithRelays,
     "0x00000000 (Not expected, should be 0x51524B31)"},
    {"kick_without_relays", &gWatchdogKick, kRegSDIWatchdogKick1, WatchdogKickValue1, kWithoutRelays, kNoRelays},
};
// Checks the devices first, then runs the table. The checks are ASSERTs, so if a device's features
// change the test stops there instead of listing texts that differ for that one reason.
TEST(StatusDecoders, GiveTheirTextOnDevicesWithAndWithoutTheirFeatures) {
    // The rows rely on these devices having, or lacking, what the decoders ask.
    ASSERT_EQ(2u, QRX4DeviceSDIVideoOutputCount(kSmall));
    ASSERT_EQ(0u, QRX4DeviceSerialPortCount(kSmall));
    ASSERT_EQ(0u, QRX4DeviceLTCInputCount(kSmall));
    // Four outputs give 18 channel lines with the two inputs; 4 middle, 4 UART, 1 LTC and 3 tail
    // lines bring the large row to 30.
    ASSERT_EQ(4u, QRX4DeviceSDIVideoOutputCount(kLarge));
    ASSERT_EQ(2u, QRX4DeviceSerialPortCount(kLarge));
    // A count other than zero is enough, as the text has a line for LTC input 1 alone.
    ASSERT_NE(0u, QRX4DeviceLTCInputCount(kLarge));
    ASSERT_EQ(4u, QRX4DeviceSDIVideoOutputCount(kOneSerialPort));
    ASSERT_EQ(1u, QRX4DeviceSerialPortCount(kOneSerialPort));
    ASSERT_NE(0u, QRX4DeviceLTCInputCount(kOneSerialPort));
    ASSERT_TRUE(QRX4DeviceHasSDIBypassRelays(kWithRelays));
    ASSERT_FALSE(QRX4DeviceHasSDIBypassRelays(kWithoutRelays));
    ExpectDecodes(kCases);
}

}  // namespace
