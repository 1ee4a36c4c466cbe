// Decoders of the crosspoint-select and route-ROM registers.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <cstdio>
#include <vector>

#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/routing/qrx4signalrouter.h"
#include "vyxqrx4/src/vocab/qrx4routingutils.h"

namespace {

const int32_t kFirstInputXpt = 1;
const int32_t kLastInputXpt = 132;

// The range test also rejects QRX4_INPUT_CROSSPOINT_INVALID, so both decoders can pass in a failed
// lookup's result unchecked.
bool IsInputXpt(QRX4InputCrosspointID input) { return input >= kFirstInputXpt && input <= kLastInputXpt; }

}  // namespace

std::string RegisterExpert::DecodeXptGroupReg::operator()(uint32_t regNum, uint32_t regValue,
                                                          QRX4DeviceID deviceID) const {
    std::vector<std::string> lines;
    for (uint32_t lane = 0; lane < 4; ++lane) {
        // This goes back through a static query while RegisterDisplayValue may already hold the
        // shared lock, so it works only because that lock is recursive.
        const QRX4InputCrosspointID input = RegisterExpert::InputCrosspointForLane(regNum, lane);
        // Each lane is one byte: for 0x00001200, lane 1 gives (value >> 8) & 0xFF = 0x12, and the
        // other three lanes give 0.
        const auto output = static_cast<QRX4OutputCrosspointID>((regValue >> (8 * lane)) & 0xFF);
        if (!IsInputXpt(input) || output == QRX4_XptBlack)
            continue;
        std::string line = QRX4InputCrosspointIDToString(input, false) + " <== " +
                           QRX4OutputCrosspointIDToString(output, false);
        QRX4WidgetID widget = QRX4_WIDGET_INVALID;
        // A route whose output has no widget on this device is still listed, only marked.
        if (!GetWidgetForOutput(output, widget, deviceID))
            line += " (unimpl)";
        lines.push_back(line);
    }
    return VYXJoinStrings(lines, "\n");
}

std::string RegisterExpert::DecodeXptValidReg::operator()(uint32_t regNum, uint32_t regValue, QRX4DeviceID) const {
    QRX4InputCrosspointID input = QRX4_INPUT_CROSSPOINT_INVALID;
    QRX4OutputCrosspointSet outputs;
    if (!GetRouteROMInfoFromReg(regNum, regValue, input, outputs) || !IsInputXpt(input))
        return std::string();
    std::vector<std::string> items;
    for (QRX4OutputCrosspointID output : outputs) {
        const std::string text = QRX4OutputCrosspointIDToString(output, true);
        if (!text.empty()) {
            items.push_back("'" + text + "'");
            continue;
        }
        // The longest text for a 32-bit value, "0xFFFFFFFF(4294967295)", takes 22 characters plus
        // the terminator, so 24 bytes suffice. An unnamed output 0x12 prints as "0x12(18)".
        char number[24];
        std::snprintf(number, sizeof number, "0x%02X(%u)", static_cast<unsigned>(output), static_cast<unsigned>(output));
        items.push_back(number);
    }
    return items.empty() ? std::string() : "Valid Xpts: " + VYXJoinStrings(items, ", ");
}
