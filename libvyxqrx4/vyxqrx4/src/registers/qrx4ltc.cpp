// Analog LTC inputs and outputs and the reference BNC that the first LTC input
// may share.
#include "vyxqrx4/src/card/qrx4card.h"

#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

// The one model whose BNC-select bit reads the other way round.
const QRX4DeviceID kInvertedBNCSelectDevice = DEVICE_ID_PELKOR24;

const uint32_t kLowWordRegs[2] = {kRegLTCAnalogBits0_31, kRegLTC2AnalogBits0_31};
const uint32_t kHighWordRegs[2] = {kRegLTCAnalogBits32_63, kRegLTC2AnalogBits32_63};
// Timing-select fields (3 bits) of inputs 1-2 and outputs 1-2 in the status/control register.
const uint32_t kInputTimingShift[2] = {1, 9};
const uint32_t kOutputTimingShift[2] = {16, 20};

// The fields hold channel - 1; reading back adds one within the 3 bits so that
// every channel, channel 1 (code 7) included, comes back as it was set.
uint32_t TimingCode(uint32_t channel) { return (channel + 7) & 7; }
uint32_t TimingChannel(uint32_t code) { return (code + 1) & 7; }

bool ReadTimingChannel(CQRX4Card& card, uint32_t shift, uint32_t& outChannel) {
    uint32_t code = 0;
    if (!card.ReadRegister(kRegLTCStatusControl, code, 0x7u << shift, shift))
        return false;
    outChannel = TimingChannel(code);
    return true;
}

}  // namespace

bool CQRX4Card::SetLTCInputEnable(bool enable) {
    const bool value = GetDeviceID() == kInvertedBNCSelectDevice ? !enable : enable;
    return WriteRegister(kRegWZ1ReferenceSelect, value ? 1 : 0, 0x10, 4) &&
           WriteRegister(kRegWZ1ReferenceSelect, value ? 1 : 0, 0x20, 5);
}

bool CQRX4Card::GetLTCInputEnable(bool& outEnable) {
    bool bit = false;
    if (!ReadRegisterBool(kRegWZ1ReferenceSelect, bit, 0x10, 4))
        return false;
    outEnable = GetDeviceID() == kInvertedBNCSelectDevice ? !bit : bit;
    return true;
}

bool CQRX4Card::GetLTCInputPresent(bool& outPresent, uint32_t input) {
    if (input >= GetFeatureValue(kFeatureLTCInputCount) || input > 1)
        return false;
    if (input == 1)
        return ReadRegisterBool(kRegLTCStatusControl, outPresent, 0x100, 8);
    // Input 1 shows in either register; the status bit alone settles a yes.
    // A failed status read goes on to the other register: the caller's own
    // value is no answer.
    bool present = false;
    if (ReadRegisterBool(kRegStatus, present, 0x20000, 17)) {
        outPresent = present;
        if (present)
            return true;
    }
    return ReadRegisterBool(kRegLTCStatusControl, outPresent, 0x1, 0);
}

bool CQRX4Card::ReadAnalogLTCInput(uint32_t input, QRX4RP188Value& outValue) {
    outValue = QRX4RP188Value::Invalid();
    if (input >= GetFeatureValue(kFeatureLTCInputCount) || input > 1)
        return false;
    outValue.dbb = 0;
    // A word not read keeps its invalid value.
    return ReadRegister(kLowWordRegs[input], outValue.low) && ReadRegister(kHighWordRegs[input], outValue.high);
}

bool CQRX4Card::ReadAnalogLTCInputValue(uint32_t input, QRX4TimecodeWords& outWords) {
    QRX4RP188Value value;
    if (!ReadAnalogLTCInput(input, value))
        return false;
    outWords.dbb = value.dbb;
    outWords.low = value.low;
    outWords.high = value.high;
    return true;
}

bool CQRX4Card::GetLTCInputTimingChannel(uint32_t input, uint32_t& outChannel) {
    if (input >= GetFeatureValue(kFeatureLTCInputCount) || input > 1)
        return false;
    return ReadTimingChannel(*this, kInputTimingShift[input], outChannel);
}

bool CQRX4Card::SetLTCInputTimingChannel(uint32_t input, uint32_t channel) {
    if (input >= GetFeatureValue(kFeatureLTCInputCount) || input > 1 || IsChannelInvalid(channel))
        return false;
    return WriteRegister(kRegLTCStatusControl, TimingCode(channel), 0x7u << kInputTimingShift[input],
                         kInputTimingShift[input]);
}

bool CQRX4Card::WriteAnalogLTCOutput(uint32_t output, const QRX4RP188Value& value) {
    if (output >= GetFeatureValue(kFeatureLTCOutputCount) || output > 1)
        return false;
    return WriteRegister(kLowWordRegs[output], value.low) && WriteRegister(kHighWordRegs[output], value.high);
}

bool CQRX4Card::WriteAnalogLTCOutputValue(uint32_t output, const QRX4TimecodeWords& words) {
    QRX4RP188Value value;
    value.dbb = words.dbb;
    value.low = words.low;
    value.high = words.high;
    return WriteAnalogLTCOutput(output, value);
}

bool CQRX4Card::GetLTCOutputTimingChannel(uint32_t output, uint32_t& outChannel) {
    if (output >= GetFeatureValue(kFeatureLTCOutputCount) || output > 1)
        return false;
    bool independent = false;
    if (!GetIndependentChannelMode(independent) || !independent)
        return false;
    return ReadTimingChannel(*this, kOutputTimingShift[output], outChannel);
}

bool CQRX4Card::SetLTCOutputTimingChannel(uint32_t output, uint32_t channel) {
    if (output >= GetFeatureValue(kFeatureLTCOutputCount) || output > 1 || IsChannelInvalid(channel))
        return false;
    bool independent = false;
    if (!GetIndependentChannelMode(independent) || !independent)
        return false;
    return WriteRegister(kRegLTCStatusControl, TimingCode(channel), 0x7u << kOutputTimingShift[output],
                         kOutputTimingShift[output]);
}

bool CQRX4Card::SetLTCEmbeddedInEnable(bool enable) {
    return WriteRegister(kRegWZ1ReferenceSelect, enable ? 1 : 0, 0x100, 8);
}

bool CQRX4Card::GetLTCEmbeddedInEnable(bool& outEnable) {
    return ReadRegisterBool(kRegWZ1ReferenceSelect, outEnable, 0x100, 8);
}
