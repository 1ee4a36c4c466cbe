// The card's crosspoint routing: single routes through the crosspoint-select
// lanes, the route ROM, whole routings and their snapshots.

#include "vyxqrx4/src/card/qrx4card.h"

#include <cinttypes>
#include <cstdio>
#include <deque>
#include <sstream>

#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"
#include "vyxqrx4/src/routing/qrx4routeset.h"
#include "vyxqrx4/src/routing/qrx4signalrouter.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4routingutils.h"

namespace {

// Connect and Disconnect test this unit themselves, so that the extra read of a lane's old value
// happens only while routing messages are on.
const uint32_t kUnit = VYX_DebugUnit_RoutingGeneric;
// These inclusive bounds drive the scans in GetConnectedInput and GetConnectedInputs and the range
// check in CanConnect. Numbering starts at 1, which is why the ROM address is worked out from
// input - 1.
const int32_t kFirstInputXpt = 1;
const int32_t kLastInputXpt = 132;
// What GetConnectedOutput leaves when it has no answer; also the first output
// number CanConnect refuses.
const uint32_t kNoOutput = 255;

// The input crosspoint whose lanes feed SDI output c + 1: the start of channel c's walk.
const QRX4InputCrosspointID kChannelStart[8] = {
    QRX4_XptSDIOut1Input, QRX4_XptSDIOut2Input, QRX4_XptSDIOut3Input, QRX4_XptSDIOut4Input,
    QRX4_XptSDIOut5Input, QRX4_XptSDIOut6Input, QRX4_XptSDIOut7Input, QRX4_XptSDIOut8Input,
};

// digits is a minimum width padded with zeros, so Hex(5, 4) gives 0x0005. A full 32-bit value
// needs ten characters and the terminator, which fits the buffer.
std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string In(QRX4InputCrosspointID input) { return QRX4InputCrosspointIDToString(input, false); }
std::string InS(QRX4InputCrosspointID input) { return QRX4InputCrosspointIDToString(input, true); }
// Takes a plain number so that raw lane values, such as the previous source in Connect, can be
// named without a cast at each call.
std::string Out(uint32_t output) { return QRX4OutputCrosspointIDToString(static_cast<QRX4OutputCrosspointID>(output), false); }
std::string OutS(uint32_t output) { return QRX4OutputCrosspointIDToString(static_cast<QRX4OutputCrosspointID>(output), true); }

// A select register's lane.
struct Lane {
    // LookupLane refuses register 0, so a default Lane cannot pass for a real one.
    uint32_t reg = 0;
    uint32_t index = 0;
    // Lanes are 8 bits wide, four to a 32-bit register: index 2 gives mask 0x00FF0000 and shift
    // 16. An index above 3 would shift past the register, so LookupLane must accept the lane
    // before mask or shift is used.
    uint32_t mask() const { return 0xFFu << (8 * index); }
    uint32_t shift() const { return 8 * index; }
};

// The failures are kept apart so that Connect can log the exact cause; the other callers only test
// for Ok.
enum class LookupResult { Ok, NoRow, BadRegister, BadLane };

}  // namespace

// One routing line's text: card, method, the card's display name, then what
// write streams. Only inside VYX_LOG: the name reads the board ID, a read the
// card has only ever seen while the unit was on.
template <typename Writer>
static std::string RouteText(CQRX4Card* card, const char* method, Writer write) {
    // The pointer is padded to 16 hex digits, so the prefix takes 20 characters plus the
    // terminator.
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "0x%016" PRIxPTR "::", reinterpret_cast<uintptr_t>(card));
    std::string name;
    card->GetDisplayName(name);
    std::ostringstream os;
    os << prefix << method << ": " << name;
    write(os);
    return os.str();
}

// Finds the select register and lane for an input and checks both before a caller touches the
// register. After BadRegister or BadLane, outLane still holds the rejected numbers, which Connect
// puts in its messages.
static LookupResult LookupLane(CQRX4Card* card, QRX4InputCrosspointID input, Lane& outLane) {
    const uint32_t maxRegister = card->GetFeatureValue(kFeatureMaxRegister);
    if (!RegisterExpert::GetCrosspointSelectGroupRegisterInfo(input, outLane.reg, outLane.index))
        return LookupResult::NoRow;
    // The upper limit is this card's own, so an input known to the lookup table can still be
    // refused on a model with fewer registers.
    if (outLane.reg == 0 || outLane.reg > maxRegister)
        return LookupResult::BadRegister;
    if (outLane.index > 3)
        return LookupResult::BadLane;
    return LookupResult::Ok;
}

// Reads which output currently feeds the input. A failure leaves 255, which GetConnectedInputs and
// CanConnect refuse as an output, while a disconnected input succeeds and yields black.
bool CQRX4Card::GetConnectedOutput(QRX4InputCrosspointID input, QRX4OutputCrosspointID& outOutput) {
    outOutput = static_cast<QRX4OutputCrosspointID>(kNoOutput);
    Lane lane;
    if (LookupLane(this, input, lane) != LookupResult::Ok)
        return false;
    uint32_t value = 0;
    if (!ReadRegister(lane.reg, value, lane.mask(), lane.shift()))
        return false;
    outOutput = static_cast<QRX4OutputCrosspointID>(value);
    return true;
}

// Scans upward and stops at the first match, so when an output feeds several inputs the
// lowest-numbered one is reported. Inputs whose lane cannot be read are passed over. Each step
// costs a register read, up to 132 for an output that feeds nothing.
bool CQRX4Card::GetConnectedInput(QRX4OutputCrosspointID output, QRX4InputCrosspointID& outInput) {
    for (int32_t input = kFirstInputXpt; input <= kLastInputXpt; ++input) {
        QRX4OutputCrosspointID fed = QRX4_XptBlack;
        if (GetConnectedOutput(static_cast<QRX4InputCrosspointID>(input), fed) && fed == output) {
            outInput = static_cast<QRX4InputCrosspointID>(input);
            return true;
        }
    }
    // Finding no match still returns true, so callers must compare outInput with the invalid value
    // to learn that the output is unused.
    outInput = QRX4_INPUT_CROSSPOINT_INVALID;
    return true;
}

// Unlike GetConnectedInput this collects every match, and it returns false when there is none.
bool CQRX4Card::GetConnectedInputs(QRX4OutputCrosspointID output, QRX4InputCrosspointSet& outInputs) {
    outInputs.clear();
    // Black is refused because it marks disconnected inputs rather than a real source, and 255
    // because it is the no-answer value of GetConnectedOutput.
    if (output == QRX4_XptBlack || output > 254)
        return false;
    for (int32_t input = kFirstInputXpt; input <= kLastInputXpt; ++input) {
        QRX4OutputCrosspointID fed = QRX4_XptBlack;
        if (GetConnectedOutput(static_cast<QRX4InputCrosspointID>(input), fed) && fed == output)
            outInputs.insert(static_cast<QRX4InputCrosspointID>(input));
    }
    return !outInputs.empty();
}

// Routes output into input by writing the output's number into the input's lane. With validate
// set, a route the ROM reports as illegal is refused before anything is written. The return value
// tells only whether the write succeeded; the messages do not affect it.
bool CQRX4Card::Connect(QRX4InputCrosspointID input, QRX4OutputCrosspointID output, bool validate) {
    static const char kMethod[] = "CQRX4Card::Connect";
    // Black is handled as a disconnect, so it skips the ROM check and the lookup errors logged
    // below.
    if (output == QRX4_XptBlack)
        return Disconnect(input);
    Lane lane;
    switch (LookupLane(this, input, lane)) {
    case LookupResult::Ok: break;
    case LookupResult::NoRow:
        VYX_LOG(RoutingGeneric, Error, RouteText(this, kMethod, [&](std::ostream& os) {
                    os << ": GetCrosspointSelectGroupRegisterInfo failed, inputXpt=" << int32_t(input);
                }));
        return false;
    case LookupResult::BadRegister:
        VYX_LOG(RoutingGeneric, Error, RouteText(this, kMethod, [&](std::ostream& os) {
                    os << ": GetCrosspointSelectGroupRegisterInfo returned bad register number '" << lane.reg
                       << "' for inputXpt=" << int32_t(input);
                }));
        return false;
    case LookupResult::BadLane:
        VYX_LOG(RoutingGeneric, Error, RouteText(this, kMethod, [&](std::ostream& os) {
                    os << ": GetCrosspointSelectGroupRegisterInfo returned bad index '" << lane.index
                       << "' for inputXpt=" << int32_t(input);
                }));
        return false;
    }
    // Shared by the unsupported-route and failed-write messages, so both show the same register,
    // value, mask and shift.
    const auto routeText = [&](std::ostream& os) {
        os << In(input) << " <== " << Out(output) << ": reg=" << lane.reg << " val=" << uint32_t(output)
           << " mask=" << Hex(lane.mask(), 8) << " shift=" << lane.shift();
    };
    bool legal = false;
    // A route the ROM cannot judge (no ROM, numbers out of its range) is written unchecked.
    if (validate && CanConnect(input, output, legal) && !legal) {
        VYX_LOG(RoutingGeneric, Error, RouteText(this, kMethod, [&](std::ostream& os) {
                    os << ": Unsupported route ";
                    routeText(os);
                }));
        return false;
    }
    // The old value serves only the messages, so the additional register read is skipped while
    // logging is off. A failed read counts as 0 and does not stop the write.
    const bool logging = VYXDebug::IsActive(kUnit);
    uint32_t previous = 0;
    if (logging && !ReadRegister(lane.reg, previous, lane.mask(), lane.shift()))
        previous = 0;
    // Mask and shift confine the value to this input's lane, because the same register can hold
    // the lanes of three other inputs. For index 1, output 0x25 lands as 0x2500 under mask 0xFF00.
    const bool written = WriteRegister(lane.reg, output, lane.mask(), lane.shift());
    if (!logging)
        return written;
    // Reconnecting the output that was already there matches no branch, so it logs nothing even
    // though the write was made.
    if (!written)
        VYX_LOG(RoutingGeneric, Error, RouteText(this, kMethod, [&](std::ostream& os) {
                    os << ": Failed to connect ";
                    routeText(os);
                }));
    else if (previous == 0)
        VYX_LOG(RoutingGeneric, Notice, RouteText(this, kMethod, [&](std::ostream& os) {
                    os << ": Connected " << In(input) << " <== " << Out(output) << " -- was disconnected";
                }));
    else if (previous != output)
        VYX_LOG(RoutingGeneric, Notice, RouteText(this, kMethod, [&](std::ostream& os) {
                    os << ": Connected " << In(input) << " <== " << Out(output) << " -- was from " << Out(previous);
                }));
    return written;
}

// Writes 0 into the input's lane without asking the route ROM. A failed lookup returns false
// without a message, unlike in Connect.
bool CQRX4Card::Disconnect(QRX4InputCrosspointID input) {
    static const char kMethod[] = "CQRX4Card::Disconnect";
    Lane lane;
    if (LookupLane(this, input, lane) != LookupResult::Ok)
        return false;
    const bool logging = VYXDebug::IsActive(kUnit);
    uint32_t previous = 0;
    if (logging && !ReadRegister(lane.reg, previous, lane.mask(), lane.shift()))
        previous = 0;
    const bool written = WriteRegister(lane.reg, 0, lane.mask(), lane.shift());
    if (!logging)
        return written;
    // Clearing a lane that already held 0 is a success that logs nothing.
    if (written && previous != 0)
        VYX_LOG(RoutingGeneric, Notice, RouteText(this, kMethod, [&](std::ostream& os) {
                    os << ": Disconnected " << In(input) << " <== " << Out(previous);
                }));
    else if (!written)
        VYX_LOG(RoutingGeneric, Error, RouteText(this, kMethod, [&](std::ostream& os) {
                    os << ": Failed to disconnect " << In(input) << " <== " << Out(previous) << ": reg=" << lane.reg
                       << " val=0 mask=" << Hex(lane.mask(), 8) << " shift=" << lane.shift();
                }));
    return written;
}

// An input counts as connected when its lane holds anything but black. If the lane cannot be read,
// the result is false and outConnected keeps the caller's value, whereas IsConnectedTo sets it to
// false first.
bool CQRX4Card::IsConnected(QRX4InputCrosspointID input, bool& outConnected) {
    bool toBlack = false;
    if (!IsConnectedTo(input, QRX4_XptBlack, toBlack))
        return false;
    outConnected = !toBlack;
    return true;
}

bool CQRX4Card::IsConnectedTo(QRX4InputCrosspointID input, QRX4OutputCrosspointID output, bool& outConnected) {
    outConnected = false;
    QRX4OutputCrosspointID fed = QRX4_XptBlack;
    if (!GetConnectedOutput(input, fed))
        return false;
    outConnected = fed == output;
    return true;
}

// The return value says whether the question could be answered and outLegal gives the answer, so
// both must be checked. Connect relies on this split to tell an illegal route from one that cannot
// be judged.
bool CQRX4Card::CanConnect(QRX4InputCrosspointID input, QRX4OutputCrosspointID output, bool& outLegal) {
    static const char kMethod[] = "CQRX4Card::CanConnect";
    outLegal = false;
    if (!IsFeatureSupported(kFeatureRouteROM))
        return false;
    if (input < kFirstInputXpt || input > kLastInputXpt) {
        VYX_LOG(RoutingGeneric, Error, RouteText(this, kMethod, [&](std::ostream& os) {
                    os << ": " << Hex(uint32_t(input), 4) << " > " << Hex(kLastInputXpt, 4) << " (out of range)";
                }));
        return false;
    }
    if (output == QRX4_XptBlack) {
        outLegal = true;  // black may feed any input
        return true;
    }
    if (output >= kNoOutput) {
        VYX_LOG(RoutingGeneric, Error, RouteText(this, kMethod, [&](std::ostream& os) {
                    os << ":  Bad output xpt " << Hex(output, 4) << " >= " << Hex(kNoOutput, 4);
                }));
        return false;
    }
    QRX4OutputCrosspointSet legal;
    for (uint32_t group = 0; group < 4; ++group) {
        // Each input owns four consecutive ROM registers, starting with input 1 at the base: input
        // 5 uses kRegXptROM + 16 to kRegXptROM + 19.
        const uint32_t reg = kRegXptROM + 4 * uint32_t(input - 1) + group;
        uint32_t value = 0;
        // The method still returns true after a failed read, so Connect refuses a route that no
        // readable group allows instead of writing it unchecked.
        if (!ReadRegister(reg, value))
            value = 0;  // an unreadable group allows nothing
        QRX4InputCrosspointID decoded = QRX4_INPUT_CROSSPOINT_INVALID;
        if (!GetRouteROMInfoFromReg(reg, value, decoded, legal, true))
            VYX_LOG(RoutingGeneric, Warning, RouteText(this, kMethod, [&](std::ostream& os) {
                        os << ":  GetRouteROMInfoFromReg failed for register " << reg << ", input xpt ' " << In(input)
                           << "' " << Hex(uint32_t(input), 2);
                    }));
    }
    // The set is declared outside the loop so that the output is looked up only after all four
    // groups have been decoded.
    outLegal = legal.count(output) != 0;
    return true;
}

// Connects the routes one by one, each checked against the ROM where the card has one. A failed
// route does not stop the rest or undo earlier ones, so false can mean a partly applied map. An
// empty map succeeds, and with replace set it simply clears the routing.
bool CQRX4Card::ApplySignalRoute(const QRX4ConnectionMap& connections, bool replace) {
    if (replace && !ClearRouting())
        return false;
    uint32_t failures = 0;
    for (const auto& connection : connections)
        if (!Connect(connection.first, connection.second, IsFeatureSupported(kFeatureRouteROM)))
            ++failures;
    return failures == 0;
}

// Turns the route set into register records and writes them as one list. It does not go through
// Connect, so neither CanConnect nor the per-route messages come into play here.
bool CQRX4Card::ApplySignalRouter(const CQRX4RouteSet& routes, bool replace) {
    if (replace && !ClearRouting())
        return false;
    QRX4RegisterRecordList writes;
    if (!routes.GetRegisterWrites(writes))
        return false;
    return WriteRegisters(writes);
}

// Tries each input even after a failure and returns true only if all succeeded; an empty set also
// succeeds.
bool CQRX4Card::DisconnectInputs(const QRX4InputCrosspointSet& inputs) {
    uint32_t failures = 0;
    for (QRX4InputCrosspointID input : inputs)
        if (!Disconnect(input))
            ++failures;
    return failures == 0;
}

// Zeroes whole routing registers instead of single lanes, so the inputs sharing a register are
// disconnected together.
bool CQRX4Card::ClearRouting() {
    static const char kMethod[] = "CQRX4Card::ClearRouting";
    const std::set<uint32_t> regs = RegisterExpert::RegistersInClass(kRegClass_Routing);
    const uint32_t maxRegister = GetFeatureValue(kFeatureMaxRegister);
    uint32_t failures = 0;
    bool changed = false;
    for (uint32_t reg : regs) {
        // The class list is not limited to this card, so registers above its maximum are skipped
        // and do not count as failures.
        if (reg > maxRegister)
            continue;
        // The read only decides whether the log says the routing was cleared or was already clear;
        // it has no effect on the result.
        uint32_t value = 0;
        if (ReadRegister(reg, value) && value != 0)
            changed = true;
        // Written whatever the read gave; a failed write does not stop the rest.
        if (!WriteRegister(reg, 0))
            ++failures;
    }
    if (failures)
        VYX_LOG(RoutingGeneric, Error, RouteText(this, kMethod, [&](std::ostream& os) {
                    os << ": " << failures << " register write(s) failed";
                }));
    else if (changed)
        VYX_LOG(RoutingGeneric, Info, RouteText(this, kMethod, [&](std::ostream& os) { os << ": Routing cleared"; }));
    else
        VYX_LOG(RoutingGeneric, Debug,
                RouteText(this, kMethod, [&](std::ostream& os) { os << ": Routing already clear, nothing changed"; }));
    return failures == 0;
}

// Builds the snapshot by reading the lane of each input of each widget on this device. An input
// that is black or cannot be read is left out without failing the call, so true does not promise
// that every lane was readable; false means the widget list was unavailable.
bool CQRX4Card::GetRouting(CQRX4RouteSet& outRoutes) {
    static const char kMethod[] = "CQRX4Card::GetRouting";
    outRoutes.Reset();
    const QRX4DeviceID deviceID = GetDeviceID();
    QRX4WidgetSet widgets;
    if (!GetWidgetIDs(deviceID, widgets))
        return false;
    VYX_LOG(RoutingGeneric, Debug, RouteText(this, kMethod, [&](std::ostream& os) {
                os << ": '" << QRX4DeviceIDToString(deviceID, false) << "' has " << widgets.size()
                   << " widgets: " << widgets;
            }));
    for (QRX4WidgetID widget : widgets) {
        QRX4InputCrosspointSet inputs;
        GetWidgetInputs(widget, inputs);
        VYX_LOG(RoutingGeneric, Debug, RouteText(this, kMethod, [&](std::ostream& os) {
                    os << ": " << QRX4WidgetIDToString(widget, false) << " (" << QRX4WidgetIDToString(widget, true)
                       << ") has " << inputs.size() << " input(s):  " << inputs;
                }));
        for (QRX4InputCrosspointID input : inputs) {
            QRX4OutputCrosspointID output = QRX4_XptBlack;
            if (!GetConnectedOutput(input, output)) {
                VYX_LOG(RoutingGeneric, Debug, RouteText(this, kMethod, [&](std::ostream& os) {
                            os << ": 'GetConnectedOutput' failed for input " << In(input) << " (" << InS(input) << ")";
                        }));
                continue;
            }
            if (output == QRX4_XptBlack) {
                VYX_LOG(RoutingGeneric, Debug, RouteText(this, kMethod, [&](std::ostream& os) {
                            os << ": 'GetConnectedOutput' returned XptBlack for input '" << InS(input) << "' ("
                               << In(input) << ")";
                        }));
                continue;
            }
            outRoutes.AddConnection(input, output);
            VYX_LOG(RoutingGeneric, Debug, RouteText(this, kMethod, [&](std::ostream& os) {
                        os << ": Connection found -- from input '" << InS(input) << "' (" << In(input)
                           << ") <== to output '" << OutS(output) << "' (" << Out(output) << ")";
                    }));
        }
    }
    VYX_LOG(RoutingGeneric, Debug,
            RouteText(this, kMethod, [&](std::ostream& os) { os << ": Returning " << outRoutes; }));
    return true;
}

// Gathers the select registers for all widget inputs first and reads them in one ReadRegisters
// call, where GetRouting reads lane by lane. If that read fails, the whole call fails and the map
// stays empty.
bool CQRX4Card::GetConnections(QRX4ConnectionMap& outConnections) {
    outConnections.clear();
    QRX4InputCrosspointSet inputs;
    if (!GetAllWidgetInputs(_boardID, inputs))
        return false;
    QRX4RegisterRecordList values;
    MakeXptSelectRegisters(inputs, values);
    if (!ReadRegisters(values))
        return false;
    return GetConnectionsFromRegisters(inputs, values, outConnections);
}

// Walks upstream from the channel's SDI output, breadth first: take an input, find the output
// feeding it, then queue the inputs of the widget that owns that output. A branch ends at a black
// or unreadable input, at an input already seen, or at a widget the card does not support. The
// result is true even when nothing is connected.
bool CQRX4Card::GetRoutingForChannel(QRX4Channel channel, CQRX4RouteSet& outRoutes) {
    outRoutes.Reset();
    // The second test keeps the index within the eight entries of kChannelStart, however many
    // channels the card reports.
    if (IsChannelInvalid(channel) || channel >= 8)
        return false;
    const std::set<uint32_t> supported = GetSupportedItems(14);
    std::deque<QRX4InputCrosspointID> queue(1, kChannelStart[channel]);
    // A routing loop would bring the same inputs round again without end:
    // each input is followed once.
    std::set<QRX4InputCrosspointID> visited;
    while (!queue.empty()) {
        const QRX4InputCrosspointID input = queue.front();
        queue.pop_front();
        // insert reports false in second when the input was already in the set, so the lookup and
        // the marking are one step.
        if (input == QRX4_INPUT_CROSSPOINT_INVALID || !visited.insert(input).second)
            continue;
        QRX4OutputCrosspointID output = QRX4_XptBlack;
        if (!GetConnectedOutput(input, output) || output == QRX4_XptBlack)
            continue;
        // The connection is recorded before its widget is looked up, so a route from an unknown or
        // unsupported widget still appears in the result; only the walk beyond it stops.
        outRoutes.AddConnection(input, output);
        QRX4WidgetID widget = QRX4_WIDGET_INVALID;
        if (!GetWidgetForOutput(output, widget, DEVICE_ID_NOTFOUND) || !supported.count(widget))
            continue;
        QRX4InputCrosspointSet inputs;
        GetWidgetInputs(widget, inputs);
        // All inputs of the widget are queued, connected or not; unconnected ones drop out when
        // their lane reads as black.
        queue.insert(queue.end(), inputs.begin(), inputs.end());
    }
    VYX_LOG(RoutingGeneric, Debug, RouteText(this, "CQRX4Card::GetRoutingForChannel", [&](std::ostream& os) {
                os << ": Channel " << (uint32_t(channel) + 1) << " routing: " << outRoutes;
            }));
    return true;
}
