/*
 * Translates between raw register values and routing terms, and answers widget questions through
 * the shared routing expert. There are two parallel paths: the route ROM registers decode to the
 * connections a card can make, and the crosspoint select registers decode to the connections now
 * set. For each path one function builds a list of registers with value 0, and another decodes
 * such a list once it holds values read from the card. Functions that need the expert hold a
 * counted reference only for the length of the query.
 */
#include "vyxqrx4/src/routing/qrx4signalrouter.h"

#include <ostream>

#include "vyxbase/system/vyxlock.h"
#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"
#include "vyxqrx4/src/routing/qrx4routeset.h"
#include "vyxqrx4/src/routing/qrx4routingexpert.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4routingutils.h"

namespace {

// Serialises GetWidgetForOutput's question to the routing expert; recursive,
// so a caller holding it does not block itself.
VYXLock sUnitLock;

// One query's reference to the shared routing expert, given back at the end of the scope.
class ExpertReference {
public:
    // Builds the expert if none exists yet, so the first query may pay for filling its tables.
    ExpertReference() : mHolder(RoutingExpert::GetInstance(true)) {}
    ~ExpertReference() { RoutingExpert::Release(mHolder); }
    // A copy would give the same reference back twice.
    ExpertReference(const ExpertReference&) = delete;
    ExpertReference& operator=(const ExpertReference&) = delete;
    // The pointer may be null, and may be used only while this object lives.
    const RoutingExpert* get() const { return mHolder ? mHolder->instance : nullptr; }

private:
    RoutingExpertHolder* mHolder;
};

// Puts the separator before every member but the first, so an empty set writes nothing and there
// is no trailing separator.
template <typename Set, typename ToText>
std::ostream& WriteJoined(std::ostream& stream, const Set& members, const char* separator, ToText text) {
    const char* before = "";
    for (const auto& member : members) {
        stream << before << text(member);
        before = separator;
    }
    return stream;
}

// Lane n covers bits 8n to 8n + 7 of a select register.
const uint32_t kLaneMasks[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};

}  // namespace

// Each input owns four consecutive ROM registers, together 128 bits, one per output number below
// 128. Returns false only for a register outside the ROM range; true does not promise any outputs.
bool GetRouteROMInfoFromReg(uint32_t reg, uint32_t value, QRX4InputCrosspointID& outInput,
                            QRX4OutputCrosspointSet& outOutputs, bool append) {
    // Happens before the range check, so without append a rejected register still empties the
    // caller's set.
    if (!append)
        outOutputs.clear();
    outInput = QRX4_INPUT_CROSSPOINT_INVALID;
    if (reg < kRegXptROM || reg > kRegXptROMLast)
        return false;
    const uint32_t offset = reg - kRegXptROM;
    // Offset 5 gives 5 >> 2 = 1, hence input 2; inputs count from 1.
    outInput = static_cast<QRX4InputCrosspointID>((offset >> 2) + 1);
    if (value == 0)
        return true;
    ExpertReference ref;
    const RoutingExpert* expert = ref.get();
    if (!expert)
        return true;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if (!(value & (1u << bit)))
            continue;
        // With offset 5 and bit 4, low is 1 * 32 + 4 = 36. One bit stands for an output and its
        // counterpart 128 higher, here 36 and 164 (FB3 and FB3RGB), and each is added only if some
        // widget produces it.
        const uint32_t low = (offset & 3) * 32 + bit;
        for (uint32_t output : {low, low + 128})
            if (expert->IsOutputXptValid(static_cast<QRX4OutputCrosspointID>(output)))
                outOutputs.insert(static_cast<QRX4OutputCrosspointID>(output));
    }
    return true;
}

// Registers outside the ROM are skipped, so the list may hold others too. False means that no
// connection was found.
bool GetPossibleConnections(const QRX4RegisterRecordList& romValues, QRX4PossibleConnectionMap& outConnections) {
    outConnections.clear();
    for (const QRX4RegisterRecord& entry : romValues) {
        QRX4InputCrosspointID input = QRX4_INPUT_CROSSPOINT_INVALID;
        QRX4OutputCrosspointSet outputs;
        if (!GetRouteROMInfoFromReg(entry.reg, entry.value, input, outputs))
            continue;
        for (QRX4OutputCrosspointID output : outputs)
            outConnections.emplace(input, output);
    }
    return !outConnections.empty();
}

// Both ends of the range are included, and the order is ascending.
bool MakeRouteROMRegisters(QRX4RegisterRecordList& outRegisters) {
    outRegisters.clear();
    for (uint32_t reg = kRegXptROM; reg <= kRegXptROMLast; ++reg)
        outRegisters.push_back(QRX4RegisterRecord(reg, 0));
    return true;
}

// Gives the union over the device's widgets. It fails only when the widget list cannot be
// obtained; a widget without inputs adds nothing.
bool GetAllWidgetInputs(QRX4DeviceID deviceID, QRX4InputCrosspointSet& outInputs) {
    outInputs.clear();
    QRX4WidgetSet widgets;
    if (!GetWidgetIDs(deviceID, widgets))
        return false;
    ExpertReference ref;
    if (const RoutingExpert* expert = ref.get())
        for (QRX4WidgetID widget : widgets) {
            QRX4InputCrosspointSet inputs;
            expert->GetWidgetInputs(widget, inputs);
            outInputs.insert(inputs.begin(), inputs.end());
        }
    return true;
}

bool GetWidgetInputs(QRX4WidgetID widget, QRX4InputCrosspointSet& outInputs) {
    outInputs.clear();
    ExpertReference ref;
    return ref.get() && ref.get()->GetWidgetInputs(widget, outInputs);
}

// Several widgets can produce one output on different cards, so the device decides: output 1 has
// candidates 10, 12 and 98, and the lowest one the device has wins. DEVICE_ID_NOTFOUND skips that
// test and takes the lowest candidate.
bool GetWidgetForOutput(QRX4OutputCrosspointID output, QRX4WidgetID& outWidget, QRX4DeviceID deviceID) {
    outWidget = QRX4_WIDGET_INVALID;
    QRX4WidgetSet widgets;
    bool found = false;
    {
        // Declared before the reference, so the reference is given back while the lock is still
        // held. The device checks run after both are gone.
        VYXAutoLock lock(&sUnitLock);
        ExpertReference ref;
        found = ref.get() && ref.get()->GetWidgetsForOutput(output, widgets);
    }
    if (!found)
        return false;
    for (QRX4WidgetID widget : widgets)
        if (deviceID == DEVICE_ID_NOTFOUND || QRX4DeviceHasWidget(deviceID, widget)) {
            outWidget = widget;
            break;
        }
    return outWidget != QRX4_WIDGET_INVALID;
}

// An invalid result means either no match or no expert.
QRX4WidgetID GetWidgetForChannelAndType(QRX4WidgetType type, QRX4Channel channel) {
    ExpertReference ref;
    return ref.get() ? ref.get()->GetWidgetForChannelAndType(type, channel) : QRX4_WIDGET_INVALID;
}

// Up to four inputs share one select register, so the set keeps each register from being listed
// more than once and sorts them.
bool MakeXptSelectRegisters(const QRX4InputCrosspointSet& inputs, QRX4RegisterRecordList& outRegisters) {
    outRegisters.clear();
    std::set<uint32_t> regs;
    for (QRX4InputCrosspointID input : inputs) {
        uint32_t reg = 0, lane = 0;
        if (RegisterExpert::GetCrosspointSelectGroupRegisterInfo(input, reg, lane))
            regs.insert(reg);
    }
    for (uint32_t reg : regs)
        outRegisters.push_back(QRX4RegisterRecord(reg, 0));
    return true;
}

// Inputs without a usable select register, or whose register is not in the list, are left out
// without failing. A false return can leave the connections found so far in the map.
bool GetConnectionsFromRegisters(const QRX4InputCrosspointSet& inputs, const QRX4RegisterRecordList& values,
                                 QRX4ConnectionMap& outConnections) {
    outConnections.clear();
    for (QRX4InputCrosspointID input : inputs) {
        uint32_t reg = 0, lane = 0;
        if (!RegisterExpert::GetCrosspointSelectGroupRegisterInfo(input, reg, lane) || lane > 3)
            continue;
        const auto entry = QRX4FindRegister(reg, values);
        if (entry == values.end())
            continue;
        // A lane can only be cut out of a whole-register value.
        if (entry->mask != 0xFFFFFFFF || entry->shift != 0)
            return false;
        // In lane 2, the value 0x00240000 is masked and shifted right by 16 to give 0x24, output
        // 36.
        const uint32_t output = (entry->value & kLaneMasks[lane]) >> (lane * 8);
        // Output 0 is black and counts as no connection, so an input fed by black is absent from
        // the map.
        if (output)
            outConnections[input] = static_cast<QRX4OutputCrosspointID>(output);
    }
    return true;
}

std::ostream& operator<<(std::ostream& stream, const QRX4InputCrosspointSet& inputs) {
    return WriteJoined(stream, inputs, ", ", [](QRX4InputCrosspointID x) { return QRX4InputCrosspointIDToString(x, false); });
}

std::ostream& operator<<(std::ostream& stream, const QRX4WidgetSet& widgets) {
    return WriteJoined(stream, widgets, ",", [](QRX4WidgetID w) { return QRX4WidgetIDToString(w, true); });
}

// Always asks for the non-compact form; callers wanting the compact one call Print themselves.
std::ostream& operator<<(std::ostream& stream, const CQRX4RouteSet& routes) { return routes.Print(stream, false); }
