/*
 * Switches interrupts and event subscriptions, waits for verticals and field IDs, and gives access
 * to the register write mode and two DMA control bits. The per-channel calls turn a channel into
 * an interrupt type through WithVertical, which checks the channel before it indexes the type
 * table, and then hand the type to a type-based function. The channel-set versions repeat the
 * per-channel call for each member. Waiting for a field is built from a vertical wait followed by
 * a read of the field bit.
 */
#include "vyxqrx4/src/card/qrx4card.h"

#include <functional>

#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

// The timeout of one wait, not of a whole call: a count of 3 may take up to about 150 ms.
const uint32_t kVerticalWaitMs = 50;

// Field-ID bits by channel: register and bit.
typedef CQRX4Card::FieldBit FieldBit;
// The bits follow no single step, so they are listed instead of computed. Output channel 4, for
// example, is bit 9 of kRegStatus2.
const FieldBit kOutputFieldID[8] = {{kRegStatus, 23}, {kRegStatus, 5},  {kRegStatus, 3},  {kRegStatus, 1},
                                    {kRegStatus2, 9}, {kRegStatus2, 7}, {kRegStatus2, 5}, {kRegStatus2, 3}};
// Inputs move to the second register at channel 2, outputs only at channel 4, so one table cannot
// stand in for the other.
const FieldBit kInputFieldID[8] = {{kRegStatus, 21},  {kRegStatus, 19},  {kRegStatus2, 21}, {kRegStatus2, 19},
                                   {kRegStatus2, 17}, {kRegStatus2, 15}, {kRegStatus2, 13}, {kRegStatus2, 11}};

bool IsVerticalType(uint32_t type) {
    // Looks through all eight channels in both tables, whether or not the card has that many.
    for (uint32_t c = 0; c < 8; ++c)
        if (kQRX4OutputVerticalTypes[c] == type || kQRX4InputVerticalTypes[c] == type)
            return true;
    return false;
}

// Every member in ascending order, no early stop; an empty set succeeds.
bool ForEachChannel(const QRX4ChannelSet& channels, const std::function<bool(uint32_t)>& fn) {
    bool ok = true;
    for (QRX4Channel c : channels)
        if (!fn(c))
            ok = false;
    return ok;
}

}  // namespace

bool CQRX4Card::EnableInterrupt(uint32_t interruptType) { return ConfigureInterrupt(true, interruptType); }

bool CQRX4Card::DisableInterrupt(uint32_t interruptType) {
    if (IsVerticalType(interruptType))
        return true;  // the verticals pace every wait; they stay on
    return ConfigureInterrupt(false, interruptType);
}

bool CQRX4Card::SubscribeEvent(uint32_t interruptType) {
    // The type is used as an array index next, so kInterruptTypeCount itself is already out of
    // range.
    if (interruptType >= kInterruptTypeCount)
        return false;
    return ConfigureSubscription(true, interruptType, fInterruptEvents[interruptType]);
}

bool CQRX4Card::UnsubscribeEvent(uint32_t interruptType) {
    if (interruptType >= kInterruptTypeCount)
        return false;
    // Hands over the same event slot that SubscribeEvent used for this type.
    return ConfigureSubscription(false, interruptType, fInterruptEvents[interruptType]);
}

bool CQRX4Card::EnableOutputInterrupt(uint32_t channel) {
    // The lambda receives the interrupt type from the table, not the channel number. The calls
    // below follow the same pattern.
    return WithVertical(kQRX4OutputVerticalTypes, channel, [this](uint32_t type) { return EnableInterrupt(type); });
}
bool CQRX4Card::EnableInputInterrupt(uint32_t channel) {
    return WithVertical(kQRX4InputVerticalTypes, channel, [this](uint32_t type) { return EnableInterrupt(type); });
}
// For a valid channel this succeeds without changing anything, because DisableInterrupt leaves
// vertical types on.
bool CQRX4Card::DisableOutputInterrupt(uint32_t channel) {
    return WithVertical(kQRX4OutputVerticalTypes, channel, [this](uint32_t type) { return DisableInterrupt(type); });
}
bool CQRX4Card::DisableInputInterrupt(uint32_t channel) {
    return WithVertical(kQRX4InputVerticalTypes, channel, [this](uint32_t type) { return DisableInterrupt(type); });
}
bool CQRX4Card::SubscribeOutputVerticalEvent(uint32_t channel) {
    return WithVertical(kQRX4OutputVerticalTypes, channel, [this](uint32_t type) { return SubscribeEvent(type); });
}
bool CQRX4Card::SubscribeInputVerticalEvent(uint32_t channel) {
    return WithVertical(kQRX4InputVerticalTypes, channel, [this](uint32_t type) { return SubscribeEvent(type); });
}
bool CQRX4Card::UnsubscribeOutputVerticalEvent(uint32_t channel) {
    return WithVertical(kQRX4OutputVerticalTypes, channel, [this](uint32_t type) { return UnsubscribeEvent(type); });
}
bool CQRX4Card::UnsubscribeInputVerticalEvent(uint32_t channel) {
    return WithVertical(kQRX4InputVerticalTypes, channel, [this](uint32_t type) { return UnsubscribeEvent(type); });
}
bool CQRX4Card::SetOutputVerticalEventCount(uint32_t count, uint32_t channel) {
    return WithVertical(kQRX4OutputVerticalTypes, channel, [this, count](uint32_t type) { return SetInterruptEventCount(type, count); });
}
bool CQRX4Card::SetInputVerticalEventCount(uint32_t count, uint32_t channel) {
    return WithVertical(kQRX4InputVerticalTypes, channel, [this, count](uint32_t type) { return SetInterruptEventCount(type, count); });
}
bool CQRX4Card::GetOutputVerticalInterruptCount(uint32_t& outCount, uint32_t channel) {
    // Zeroed first, so an invalid channel does not leave an old count behind. Only the return
    // value tells a failure from a true count of 0.
    outCount = 0;
    return WithVertical(kQRX4OutputVerticalTypes, channel, [this, &outCount](uint32_t type) { return GetInterruptCount(type, outCount); });
}
bool CQRX4Card::GetInputVerticalInterruptCount(uint32_t& outCount, uint32_t channel) {
    outCount = 0;
    return WithVertical(kQRX4InputVerticalTypes, channel, [this, &outCount](uint32_t type) { return GetInterruptCount(type, outCount); });
}
// Asks for the event count, the counterpart of SetOutputVerticalEventCount, whereas the two
// getters above ask for the interrupt count.
bool CQRX4Card::GetOutputVerticalEventCount(uint32_t& outCount, uint32_t channel) {
    outCount = 0;
    return WithVertical(kQRX4OutputVerticalTypes, channel, [this, &outCount](uint32_t type) { return GetInterruptEventCount(type, outCount); });
}
bool CQRX4Card::GetInputVerticalEventCount(uint32_t& outCount, uint32_t channel) {
    outCount = 0;
    return WithVertical(kQRX4InputVerticalTypes, channel, [this, &outCount](uint32_t type) { return GetInterruptEventCount(type, outCount); });
}
bool CQRX4Card::WaitForOutputVerticalInterrupt(uint32_t channel, uint16_t count) {
    return WithVertical(kQRX4OutputVerticalTypes, channel, [this, count](uint32_t type) { return WaitForVertical(type, count); });
}
bool CQRX4Card::WaitForInputVerticalInterrupt(uint32_t channel, uint16_t count) {
    return WithVertical(kQRX4InputVerticalTypes, channel, [this, count](uint32_t type) { return WaitForVertical(type, count); });
}

// The uint32_t argument in the lambda selects the one-channel overload, so this does not call
// itself. The other set versions rely on the same rule.
bool CQRX4Card::EnableInputInterrupt(const QRX4ChannelSet& channels) {
    return ForEachChannel(channels, [this](uint32_t c) { return EnableInputInterrupt(c); });
}
bool CQRX4Card::DisableInputInterrupt(const QRX4ChannelSet& channels) {
    return ForEachChannel(channels, [this](uint32_t c) { return DisableInputInterrupt(c); });
}
bool CQRX4Card::SubscribeOutputVerticalEvent(const QRX4ChannelSet& channels) {
    return ForEachChannel(channels, [this](uint32_t c) { return SubscribeOutputVerticalEvent(c); });
}
bool CQRX4Card::SubscribeInputVerticalEvent(const QRX4ChannelSet& channels) {
    return ForEachChannel(channels, [this](uint32_t c) { return SubscribeInputVerticalEvent(c); });
}
bool CQRX4Card::UnsubscribeOutputVerticalEvent(const QRX4ChannelSet& channels) {
    return ForEachChannel(channels, [this](uint32_t c) { return UnsubscribeOutputVerticalEvent(c); });
}
bool CQRX4Card::UnsubscribeInputVerticalEvent(const QRX4ChannelSet& channels) {
    return ForEachChannel(channels, [this](uint32_t c) { return UnsubscribeInputVerticalEvent(c); });
}

bool CQRX4Card::GetCurrentInterruptMasks(uint32_t& outMask, uint32_t& outMask2) {
    uint32_t value = 0;
    if (!ReadRegister(kRegVidIntControl, value))
        return false;
    outMask = value;
    // If this second read fails, outMask has already been replaced while outMask2 keeps its old
    // value.
    if (!ReadRegister(kRegVidIntControl2, value))
        return false;
    outMask2 = value;
    return true;
}

// For an invalid channel fn is not called at all, so the functions passed in need no channel check
// of their own.
bool CQRX4Card::WithVertical(const uint32_t* types, uint32_t channel, const std::function<bool(uint32_t)>& fn) {
    if (IsChannelInvalid(channel))
        return false;
    return fn(types[channel]);
}

// A count of 0 never waits and gives false.
bool CQRX4Card::WaitForVertical(uint32_t type, uint16_t count) {
    bool result = false;
    for (uint16_t i = 0; i < count; ++i) {
        // Stops at the first failed wait: with a count of 3 and a timeout on the second, the third
        // is not tried and the result is false.
        result = WaitForInterrupt(type, kVerticalWaitMs);
        if (!result)
            break;
    }
    return result;
}

bool CQRX4Card::ReadFieldID(const FieldBit* table, uint32_t channel, uint32_t& outFieldID) {
    if (IsChannelInvalid(channel))
        return false;
    uint32_t value = 0;
    if (!ReadRegister(table[channel].reg, value)) {
        // 2 is neither field, so a comparison with 0 or 1 fails after a bad read. An invalid
        // channel, by contrast, leaves outFieldID alone.
        outFieldID = 2;
        return false;
    }
    // For output channel 0, bit 23, a register value of 0x00800000 gives field 1.
    outFieldID = (value >> table[channel].bit) & 1;
    return true;
}

bool CQRX4Card::GetOutputFieldID(uint32_t channel, uint32_t& outFieldID) {
    return ReadFieldID(kOutputFieldID, channel, outFieldID);
}

bool CQRX4Card::GetInputFieldID(uint32_t channel, uint32_t& outFieldID) {
    return ReadFieldID(kInputFieldID, channel, outFieldID);
}

// Waits for one vertical and then looks at the field. If it is the other one, a single further
// wait is enough as long as fields alternate; the field is not read again afterwards. That second
// wait also follows a failed field read, and its result replaces the first.
bool CQRX4Card::WaitForOutputFieldID(uint32_t fieldID, uint32_t channel) {
    const bool first = WaitForOutputVerticalInterrupt(channel, 1);
    uint32_t current = 0;
    GetOutputFieldID(channel, current);
    return current == fieldID ? first : WaitForOutputVerticalInterrupt(channel, 1);
}

// The same scheme on the input tables: asking for field 0 when the first vertical begins field 1
// takes two verticals.
bool CQRX4Card::WaitForInputFieldID(uint32_t fieldID, uint32_t channel) {
    const bool first = WaitForInputVerticalInterrupt(channel, 1);
    uint32_t current = 0;
    GetInputFieldID(channel, current);
    return current == fieldID ? first : WaitForInputVerticalInterrupt(channel, 1);
}

bool CQRX4Card::SetRegisterWriteMode(uint32_t mode, uint32_t channel) {
    if (IsChannelInvalid(channel))
        return false;
    // In independent mode only the channel's own register changes. Otherwise the channels share
    // one mode, written to several registers if feature 34 is present and to the first one if not.
    // The two-bit mask holds modes 0 to 3, so mode 2 becomes 0x200000.
    if (IsIndependentChannelModeActive())
        return WriteRegister(kQRX4GlobalControlRegs[channel], mode, 0x300000, 20);
    if (IsFeatureSupported(34)) {
        const uint32_t stores = GetFeatureValue(2025);
        // The cap of 8 keeps the index within the table. The loop ends at the first failed write,
        // so earlier channels may already have the new mode when false is returned.
        for (uint32_t c = 0; c < stores && c < 8; ++c)
            if (!WriteRegister(kQRX4GlobalControlRegs[c], mode, 0x300000, 20))
                return false;
        return true;
    }
    return WriteRegister(kQRX4GlobalControlRegs[0], mode, 0x300000, 20);
}

bool CQRX4Card::GetRegisterWriteMode(uint32_t& outMode, uint32_t channel) {
    if (IsChannelInvalid(channel))
        return false;
    // Outside independent mode the first register speaks for all channels, in line with the common
    // mode the setter gives them.
    const uint32_t reg = IsIndependentChannelModeActive() ? kQRX4GlobalControlRegs[channel] : kQRX4GlobalControlRegs[0];
    uint32_t value = 0;
    if (!ReadRegister(reg, value, 0x300000, 20))
        return false;
    outMode = value;
    return true;
}

// The mask limits the write to bit 4, so the other DMA control bits keep their state.
bool CQRX4Card::SetDMAControlBit4(uint32_t value) { return WriteRegister(kRegDMAControl, value, 0x10, 4); }

bool CQRX4Card::GetDMAControlBit4(uint32_t* outValue) {
    // Null is refused before the pointer is used. The read then goes straight into the caller's
    // variable, unlike GetRegisterWriteMode, which copies only after success, so use the value
    // only when the result is true.
    if (!outValue)
        return false;
    return ReadRegister(kRegDMAControl, *outValue, 0x10, 4);
}

bool CQRX4Card::GetDMAControlBit5(uint32_t* outValue) {
    if (!outValue)
        return false;
    return ReadRegister(kRegDMAControl, *outValue, 0x20, 5);
}
