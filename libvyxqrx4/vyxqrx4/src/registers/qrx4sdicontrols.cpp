// SDI connector controls, bypass relays and their watchdog, the DC1 bits, the
// RS-422 serial ports and the FPGA system monitor.
#include "vyxqrx4/src/card/qrx4card.h"

#include <functional>

#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

// Audio-system bits of data streams 1 and 2: value bit 2, 1, 0 in that order.
const uint32_t kDS1AudioBits[3] = {18, 28, 30};
// Each entry is one bit above its stream 1 counterpart, so the two streams never touch each
// other's bits. Audio system 5, binary 101, sets bits 19 and 31 and clears bit 29.
const uint32_t kDS2AudioBits[3] = {19, 29, 31};

// The position is the code held in the port's register, so the order must not change: 38400 is 0
// and 9600 is 2.
const uint32_t kBaudRates[3] = {38400, 19200, 9600};

// n must be below 32, as a wider shift is undefined.
uint32_t Bit(uint32_t n) { return 1u << n; }

}  // namespace

// --- SDI output bits ---

bool CQRX4Card::WriteSDIOutBit(uint32_t output, uint32_t bit, bool enable) {
    if (IsChannelInvalid(output))
        return false;
    // The output indexes the table directly, which is why it is checked first. Bit 3, for example,
    // goes out as value 1, mask 0x8 and shift 3.
    return WriteRegister(kQRX4SDIOutputControlRegs[output], enable ? 1 : 0, Bit(bit), bit);
}

bool CQRX4Card::ReadSDIOutBit(uint32_t output, uint32_t bit, bool& outEnable) {
    if (IsChannelInvalid(output))
        return false;
    return ReadRegisterBool(kQRX4SDIOutputControlRegs[output], outEnable, Bit(bit), bit);
}

bool CQRX4Card::SetSDIOut2Kx1080Mode(uint32_t output, bool enable) { return WriteSDIOutBit(output, 3, enable); }
bool CQRX4Card::GetSDIOut2Kx1080Mode(uint32_t output, bool& outEnable) { return ReadSDIOutBit(output, 3, outEnable); }
bool CQRX4Card::SetSDIOut3GEnable(uint32_t output, bool enable) { return WriteSDIOutBit(output, 24, enable); }
bool CQRX4Card::GetSDIOut3GEnable(uint32_t output, bool& outEnable) { return ReadSDIOutBit(output, 24, outEnable); }
bool CQRX4Card::SetSDIOut3GbEnable(uint32_t output, bool enable) { return WriteSDIOutBit(output, 25, enable); }
bool CQRX4Card::GetSDIOut3GbEnable(uint32_t output, bool& outEnable) { return ReadSDIOutBit(output, 25, outEnable); }

uint32_t CQRX4Card::SDIOut6G12GRegister(uint32_t output) {
    // Without per-output 12G, one register serves every output, and it is the one the table lists
    // for index 2. A 6G or 12G change then shows on all outputs. The table is indexed unchecked,
    // so callers test the output first.
    return IsFeatureSupported(kFeaturePerOutput12G) ? kQRX4SDIOutputControlRegs[output] : kRegSDIOut3Control;
}

bool CQRX4Card::SetSDIOut6GEnable(uint32_t output, bool enable) {
    if (IsChannelInvalid(output))
        return false;
    const uint32_t reg = SDIOut6G12GRegister(output);
    // The 12G bit is cleared before the 6G bit is set, so the two are not both on in between.
    // Disabling 6G leaves bit 17 alone, so an output in 12G mode stays there.
    if (enable)
        WriteRegister(reg, 0, Bit(17), 17);  // its result does not decide the call's
    return WriteRegister(reg, enable ? 1 : 0, Bit(16), 16);
}

bool CQRX4Card::SetSDIOut12GEnable(uint32_t output, bool enable) {
    if (IsChannelInvalid(output))
        return false;
    const uint32_t reg = SDIOut6G12GRegister(output);
    // The mirror of SetSDIOut6GEnable: bit 16 goes off before bit 17 goes on.
    if (enable)
        WriteRegister(reg, 0, Bit(16), 16);
    return WriteRegister(reg, enable ? 1 : 0, Bit(17), 17);
}

bool CQRX4Card::GetSDIOut6GEnable(uint32_t output, bool& outEnable) {
    if (IsChannelInvalid(output))
        return false;
    const uint32_t reg = SDIOut6G12GRegister(output);
    uint32_t sixG = 0, twelveG = 0;
    if (!ReadRegister(reg, sixG, Bit(16), 16)) {
        outEnable = false;
        return false;
    }
    const bool ok = ReadRegister(reg, twelveG, Bit(17), 17);
    // 6G counts as on only while the 12G bit is off; with both set this gives false and
    // GetSDIOut12GEnable gives true. The flag is also stored when the second read failed, so
    // callers must look at the result first.
    outEnable = sixG != 0 && twelveG == 0;
    return ok;
}

bool CQRX4Card::GetSDIOut12GEnable(uint32_t output, bool& outEnable) {
    if (IsChannelInvalid(output))
        return false;
    return ReadRegisterBool(SDIOut6G12GRegister(output), outEnable, Bit(17), 17);
}

namespace {

// An output bit behind a device feature and the SDI output test.
bool GatedOutput(CQRX4Card& card, uint32_t feature, uint32_t output) {
    // The feature is asked first, and the channel test must pass before an output may index the
    // register table.
    return card.IsFeatureSupported(feature) && !card.IsSDIOutputInvalid(output) && !card.IsChannelInvalid(output);
}

bool WriteGatedOutBit(CQRX4Card& card, uint32_t feature, uint32_t output, uint32_t bit, bool enable) {
    if (!GatedOutput(card, feature, output))
        return false;
    return card.WriteRegister(kQRX4SDIOutputControlRegs[output], enable ? 1 : 0, Bit(bit), bit);
}

// Stores the bit also when the read fails (then false).
bool ReadGatedOutBit(CQRX4Card& card, uint32_t feature, uint32_t output, uint32_t bit, bool& outEnable) {
    // A refused output leaves outEnable as it was, whereas a failed read below sets it to false.
    if (!GatedOutput(card, feature, output))
        return false;
    uint32_t value = 0;
    const bool ok = card.ReadRegister(kQRX4SDIOutputControlRegs[output], value, Bit(bit), bit);
    outEnable = value != 0;
    return ok;
}

}  // namespace

bool CQRX4Card::SetSDIOut3GaTo3GbConversion(uint32_t output, bool enable) {
    return WriteGatedOutBit(*this, kFeature3GLevelConversion, output, 23, enable);
}
bool CQRX4Card::GetSDIOut3GaTo3GbConversion(uint32_t output, bool& outEnable) {
    return ReadGatedOutBit(*this, kFeature3GLevelConversion, output, 23, outEnable);
}
bool CQRX4Card::SetSDIOutControlBit22(uint32_t output, bool enable) {
    return WriteGatedOutBit(*this, kFeatureSDIOutControlBit22, output, 22, enable);
}
bool CQRX4Card::GetSDIOutControlBit22(uint32_t output, bool& outEnable) {
    return ReadGatedOutBit(*this, kFeatureSDIOutControlBit22, output, 22, outEnable);
}

bool CQRX4Card::SetSDIOut3GaTo3GbConversionForOutputs(const QRX4IndexSet& outputs, bool enable) {
    // One failing output does not undo or stop the others, so after false some outputs may have
    // changed. An empty set gives true.
    return QRX4ForEachMember(outputs, [&](uint32_t o) { return SetSDIOut3GaTo3GbConversion(o, enable); });
}

bool CQRX4Card::SetSDIOutControlBit22ForOutputs(const QRX4IndexSet& outputs, bool enable) {
    return QRX4ForEachMember(outputs, [&](uint32_t o) { return SetSDIOutControlBit22(o, enable); });
}

// --- Data-stream audio systems ---

bool CQRX4Card::SetAudioSystemBits(uint32_t output, uint32_t audioSystem, const uint32_t* bits) {
    if (output >= GetFeatureValue(kFeatureSDIOutputCount) || IsChannelInvalid(output) ||
        audioSystem >= GetFeatureValue(kFeatureAudioSystemsWithMixerAndHost))
        return false;
    const uint32_t reg = kQRX4SDIOutputControlRegs[output];
    // Three separate masked writes, highest value bit first: system 5 on stream 1 writes 1 to bit
    // 18, 0 to bit 28 and 1 to bit 30. A failure on the way returns at once and leaves the bits
    // already written, so the register can hold a mix of the old and new system.
    for (uint32_t i = 0; i < 3; ++i)
        if (!WriteRegister(reg, (audioSystem >> (2 - i)) & 1, Bit(bits[i]), bits[i]))
            return false;
    return true;
}

bool CQRX4Card::GetAudioSystemBits(uint32_t output, uint32_t& outAudioSystem, const uint32_t* bits) {
    outAudioSystem = QRX4_AUDIOSYSTEM_INVALID;
    if (output >= GetFeatureValue(kFeatureSDIOutputCount) || IsChannelInvalid(output))
        return false;
    const uint32_t reg = kQRX4SDIOutputControlRegs[output];
    // Gathered in a local, so the caller sees the invalid marker unless all three reads worked.
    uint32_t system = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t bit = 0;
        if (!ReadRegister(reg, bit, Bit(bits[i]), bits[i]))
            return false;
        // Each read yields 0 or 1, already shifted down, and the first has weight 4: bits 1, 0, 1
        // give 4 + 0 + 1 = 5.
        system |= bit << (2 - i);
    }
    outAudioSystem = system;
    return true;
}

bool CQRX4Card::SetSDIOutputAudioSystem(uint32_t output, uint32_t audioSystem) {
    return SetAudioSystemBits(output, audioSystem, kDS1AudioBits);
}
bool CQRX4Card::GetSDIOutputAudioSystem(uint32_t output, uint32_t& outAudioSystem) {
    return GetAudioSystemBits(output, outAudioSystem, kDS1AudioBits);
}
bool CQRX4Card::SetSDIOutputDS2AudioSystem(uint32_t output, uint32_t audioSystem) {
    return SetAudioSystemBits(output, audioSystem, kDS2AudioBits);
}
bool CQRX4Card::GetSDIOutputDS2AudioSystem(uint32_t output, uint32_t& outAudioSystem) {
    return GetAudioSystemBits(output, outAudioSystem, kDS2AudioBits);
}

bool CQRX4Card::SetSDIOutputAudioSystemForOutputs(const QRX4ChannelSet& outputs, uint32_t audioSystem,
                                                  bool dataStream2) {
    return QRX4ForEachMember(outputs, [&](uint32_t o) {
        return dataStream2 ? SetSDIOutputDS2AudioSystem(o, audioSystem) : SetSDIOutputAudioSystem(o, audioSystem);
    });
}

// --- Direction of bidirectional connectors ---

bool CQRX4Card::SetSDITransmitEnable(uint32_t connector, bool enable) {
    if (IsChannelInvalid(connector))
        return false;
    // This comes before the connector count test, so a fixed-direction device answers true for any
    // valid channel, even for enable false. GetSDITransmitEnable tests the count first and refuses
    // a connector beyond it.
    if (!IsFeatureSupported(kFeatureBiDirectionalSDI))
        return true;  // fixed direction: nothing to set
    if (connector >= GetFeatureValue(kFeatureSDIOutputCount))
        return false;
    const QRX4RegisterField& f = kQRX4SDITransmitEnableFields[connector];
    return WriteRegister(f.reg, enable ? 1 : 0, f.mask, f.shift);
}

bool CQRX4Card::GetSDITransmitEnable(uint32_t connector, bool& outEnable) {
    if (IsChannelInvalid(connector) || connector >= GetFeatureValue(kFeatureSDIOutputCount))
        return false;
    if (!IsFeatureSupported(kFeatureBiDirectionalSDI)) {
        // Fixed-direction outputs are reported as transmitting, in line with GetSDITransmitters,
        // which lists all of them.
        outEnable = true;
        return true;
    }
    const QRX4RegisterField& f = kQRX4SDITransmitEnableFields[connector];
    return ReadRegisterBool(f.reg, outEnable, f.mask, f.shift);
}

bool CQRX4Card::GetSDITransmitters(QRX4ChannelSet& outConnectors) {
    outConnectors.clear();
    const bool biDirectional = IsFeatureSupported(kFeatureBiDirectionalSDI);
    const uint32_t count = GetFeatureValue(kFeatureSDIOutputCount);
    // The cap of 8 matches the field table, whatever count the device reports.
    for (uint32_t c = 0; c < count && c < 8; ++c) {
        bool transmits = false;
        // A fixed-direction device needs no register read. On the others a connector whose read
        // fails is left out, and the call still returns true.
        if (!biDirectional || (GetSDITransmitEnable(c, transmits) && transmits))
            outConnectors.insert(QRX4Channel(c));
    }
    return true;
}

bool CQRX4Card::SetSDITransmitEnableForChannels(const QRX4ChannelSet& connectors, bool enable) {
    return QRX4ForEachMember(connectors, [&](uint32_t c) { return SetSDITransmitEnable(c, enable); });
}

// --- SDI inputs ---

bool CQRX4Card::SetSDIIn3GbTo3GaConversion(uint32_t input, bool enable) {
    // The last test bounds the index by the eight-entry tables used below.
    if (!IsFeatureSupported(kFeature3GLevelConversion) || IsSDIInputInvalid(input) || input > 7)
        return false;
    // Bit 2 of the input's byte lane.
    const uint32_t bit = kQRX4SDIInput3GFields[input].shift + 2;
    // Input 5 has lane shift 8, so its bit is 10; input 7 has 24 and gets bit 26. The field table
    // supplies the lane and the status table the register, so both must agree on which register an
    // input uses.
    return WriteRegister(kQRX4SDIInput3GStatusRegs[input], enable ? 1 : 0, Bit(bit), bit);
}

bool CQRX4Card::GetSDIIn3GbTo3GaConversion(uint32_t input, bool& outEnable) {
    if (!IsFeatureSupported(kFeature3GLevelConversion) || IsSDIInputInvalid(input) || input > 7)
        return false;
    const uint32_t bit = kQRX4SDIInput3GFields[input].shift + 2;
    return ReadRegisterBool(kQRX4SDIInput3GStatusRegs[input], outEnable, Bit(bit), bit);
}

bool CQRX4Card::SetSDIIn3GbTo3GaConversionForInputs(const QRX4IndexSet& inputs, bool enable) {
    return QRX4ForEachMember(inputs, [&](uint32_t i) { return SetSDIIn3GbTo3GaConversion(i, enable); });
}

// A failed read answers 0, as the receiver queries report no failure.
uint32_t CQRX4Card::ReadReceiverField(uint32_t input, uint32_t reg, uint32_t mask, uint32_t shift) {
    // Callers have already computed the register from the input, but that is arithmetic only; a
    // refused input causes no access.
    if (!IsFeatureSupported(kFeatureSDIErrorChecks) || IsChannelInvalid(input))
        return 0;
    uint32_t value = 0;
    return ReadRegister(reg, value, mask, shift) ? value : 0;
}

bool CQRX4Card::GetSDIInputLock(uint32_t input) {
    // False can mean unlocked, an unsupported device, an invalid input or a failed read.
    return ReadReceiverField(input, QRX4SDIReceiverStatusReg(input), Bit(16), 16) != 0;
}
bool CQRX4Card::GetSDIInputTRSError(uint32_t input) {
    return ReadReceiverField(input, QRX4SDIReceiverStatusReg(input), Bit(24), 24) != 0;
}
uint32_t CQRX4Card::GetSDIInputUnlockTally(uint32_t input) {
    return ReadReceiverField(input, QRX4SDIReceiverStatusReg(input), 0xFFFF, 0);
}
uint32_t CQRX4Card::GetSDIInputCRCErrorCountA(uint32_t input) {
    // Counts A and B are halves of one register: 0x00030002 gives 2 here and 3 from
    // GetSDIInputCRCErrorCountB.
    return ReadReceiverField(input, QRX4SDIReceiverCRCErrorCountReg(input), 0xFFFF, 0);
}
uint32_t CQRX4Card::GetSDIInputCRCErrorCountB(uint32_t input) {
    return ReadReceiverField(input, QRX4SDIReceiverCRCErrorCountReg(input), 0xFFFF0000, 16);
}

// --- Bypass relays and watchdog ---

bool CQRX4Card::HasRelayPair(uint32_t pair) { return IsFeatureSupported(kFeatureSDIBypassRelays) && pair <= 1; }

// The relay calls share one register: bits 0 and 1 hold the manual control of pairs 0 and 1, bits
// 4 and 5 the watchdog enable, bits 8 and 9 the position and bit 12 the watchdog status. Positions
// come back as the raw bit.
bool CQRX4Card::GetSDIRelayPosition(uint32_t& outPosition, uint32_t pair) {
    outPosition = QRX4_RELAY_INVALID;
    if (!HasRelayPair(pair))
        return false;
    return ReadRegister(kRegSDIWatchdogControlStatus, outPosition, Bit(8 + pair), 8 + pair);
}

bool CQRX4Card::GetSDIRelayManualControl(uint32_t& outPosition, uint32_t pair) {
    outPosition = QRX4_RELAY_INVALID;
    if (!HasRelayPair(pair))
        return false;
    return ReadRegister(kRegSDIWatchdogControlStatus, outPosition, Bit(pair), pair);
}

bool CQRX4Card::SetSDIRelayManualControl(uint32_t position, uint32_t pair) {
    // The watchdog is kicked before the control write, and if the kick fails nothing is written.
    // The other relay and watchdog setters keep the same order.
    if (!HasRelayPair(pair) || !KickSDIWatchdog())
        return false;
    // Any position other than QRX4_RELAY_THROUGH_DEVICE is written as 0; no value is rejected.
    return WriteRegister(kRegSDIWatchdogControlStatus, position == QRX4_RELAY_THROUGH_DEVICE ? 1 : 0, Bit(pair), pair);
}

bool CQRX4Card::GetSDIWatchdogEnable(bool& outEnable, uint32_t pair) {
    outEnable = false;
    if (!HasRelayPair(pair))
        return false;
    return ReadRegisterBool(kRegSDIWatchdogControlStatus, outEnable, Bit(4 + pair), 4 + pair);
}

bool CQRX4Card::SetSDIWatchdogEnable(bool enable, uint32_t pair) {
    if (!HasRelayPair(pair) || !KickSDIWatchdog())
        return false;
    return WriteRegister(kRegSDIWatchdogControlStatus, enable ? 1 : 0, Bit(4 + pair), 4 + pair);
}

bool CQRX4Card::GetSDIWatchdogStatus(uint32_t& outPosition) {
    outPosition = QRX4_RELAY_INVALID;
    if (!IsFeatureSupported(kFeatureSDIBypassRelays))
        return false;
    // One status bit covers both pairs, so there is no pair to pass.
    return ReadRegister(kRegSDIWatchdogControlStatus, outPosition, Bit(12), 12);
}

bool CQRX4Card::GetSDIWatchdogTimeout(uint32_t& outTicks) {
    outTicks = 0;
    if (!IsFeatureSupported(kFeatureSDIBypassRelays))
        return false;
    // The whole register is the tick count, with no mask and no conversion.
    return ReadRegister(kRegSDIWatchdogTimeout, outTicks);
}

bool CQRX4Card::SetSDIWatchdogTimeout(uint32_t ticks) {
    if (!IsFeatureSupported(kFeatureSDIBypassRelays) || !KickSDIWatchdog())
        return false;
    return WriteRegister(kRegSDIWatchdogTimeout, ticks);
}

// The watchdog takes the second word first.
bool CQRX4Card::KickSDIWatchdog() {
    if (!IsFeatureSupported(kFeatureSDIBypassRelays))
        return false;
    // If the first write fails the second is not sent, and the setters above then leave their
    // register alone.
    return WriteRegister(kRegSDIWatchdogKick2, WatchdogKickValue2) &&
           WriteRegister(kRegSDIWatchdogKick1, WatchdogKickValue1);
}

// --- DC1 bits ---

namespace {
// A failed read stores false, because value starts at 0; the result tells it from a bit that is
// really off.
bool ReadDC1Bit(CQRX4Card& card, uint32_t bit, bool& outEnable) {
    uint32_t value = 0;
    const bool ok = card.ReadRegister(kRegDC1, value, Bit(bit), bit);
    outEnable = value != 0;
    return ok;
}
}  // namespace

// Each setter masks a single bit, so the other bits of the register keep their state.
bool CQRX4Card::SetDC1Bit0(bool enable) { return WriteRegister(kRegDC1, enable ? 1 : 0, Bit(0), 0); }
bool CQRX4Card::SetDC1Bit1(bool enable) { return WriteRegister(kRegDC1, enable ? 1 : 0, Bit(1), 1); }
bool CQRX4Card::SetDC1Bit2(bool enable) { return WriteRegister(kRegDC1, enable ? 1 : 0, Bit(2), 2); }
bool CQRX4Card::SetDC1Bit3(bool enable) { return WriteRegister(kRegDC1, enable ? 1 : 0, Bit(3), 3); }
bool CQRX4Card::GetDC1Bit0(bool& outEnable) { return ReadDC1Bit(*this, 0, outEnable); }
bool CQRX4Card::GetDC1Bit1(bool& outEnable) { return ReadDC1Bit(*this, 1, outEnable); }
bool CQRX4Card::GetDC1Bit2(bool& outEnable) { return ReadDC1Bit(*this, 2, outEnable); }
bool CQRX4Card::GetDC1Bit3(bool& outEnable) { return ReadDC1Bit(*this, 3, outEnable); }

// --- RS-422 serial ports ---

bool CQRX4Card::SetRS422BaudRate(uint32_t port, uint32_t baud) {
    // The port count comes from the device, so the fixed limit is tested as well to stay inside
    // the two-entry register table.
    if (!IsFeatureSupported(kFeatureRS422Settings) || port >= GetFeatureValue(kFeatureSerialPortCount) || port > 1)
        return false;
    // The matching position becomes the code in bits 16 to 18: 9600 gives code 2, which is 0x20000
    // in the register. An unlisted rate returns false without a write.
    for (uint32_t code = 0; code < 3; ++code)
        if (kBaudRates[code] == baud)
            return WriteRegister(kQRX4SerialPortControlRegs[port], code, 0x70000, 16);
    return false;
}

bool CQRX4Card::GetRS422BaudRate(uint32_t port, uint32_t& outBaud) {
    outBaud = 0;
    if (port >= GetFeatureValue(kFeatureSerialPortCount) || port > 1)
        return false;
    uint32_t code = 0;  // fixed at 38400 without the settings
    if (IsFeatureSupported(kFeatureRS422Settings) &&
        !ReadRegister(kQRX4SerialPortControlRegs[port], code, 0x70000, 16))
        return false;
    // The three-bit field can also hold 3 to 7, which have no rate in the table; outBaud then
    // stays 0.
    if (code > 2)
        return false;
    outBaud = kBaudRates[code];
    return true;
}

bool CQRX4Card::SetRS422Parity(uint32_t port, uint32_t parity) {
    if (!IsFeatureSupported(kFeatureRS422Settings) || port >= GetFeatureValue(kFeatureSerialPortCount) || port > 1)
        return false;
    const uint32_t reg = kQRX4SerialPortControlRegs[port];
    // Bit 13 alone decides parity 0; bit 12 keeps whatever it held.
    if (parity == QRX4_SERIAL_PARITY_0)
        return WriteRegister(reg, 1, Bit(13), 13);
    if (parity != QRX4_SERIAL_PARITY_1 && parity != QRX4_SERIAL_PARITY_2)
        return false;
    uint32_t value = 0;
    if (!ReadRegister(reg, value))
        return false;
    // Both parity bits are replaced in one write, so no in-between parity appears, and the
    // remaining bits go back as they were read. Parity 1 leaves both clear.
    value &= ~(Bit(12) | Bit(13));
    if (parity == QRX4_SERIAL_PARITY_2)
        value |= Bit(12);
    return WriteRegister(reg, value);
}

bool CQRX4Card::GetRS422Parity(uint32_t port, uint32_t& outParity) {
    outParity = QRX4_SERIAL_PARITY_INVALID;
    if (port >= GetFeatureValue(kFeatureSerialPortCount) || port > 1)
        return false;
    uint32_t value = 0;
    // Without the settings feature nothing is read and value stays 0, which decodes as
    // QRX4_SERIAL_PARITY_1.
    if (IsFeatureSupported(kFeatureRS422Settings) && !ReadRegister(kQRX4SerialPortControlRegs[port], value))
        return false;
    // Bit 13 has to be tested first: SetRS422Parity leaves bit 12 untouched for parity 0, so both
    // bits can be set.
    if (value & Bit(13))
        outParity = QRX4_SERIAL_PARITY_0;
    else if (value & Bit(12))
        outParity = QRX4_SERIAL_PARITY_2;
    else
        outParity = QRX4_SERIAL_PARITY_1;
    return true;
}

// --- System monitor ---

bool CQRX4Card::GetDieTemperature(double& outTemperature, uint32_t scale) {
    outTemperature = 0;
    uint32_t value = 0;
    if (!ReadRegister(kRegSysmonVccIntDieTemp, value))
        return false;
    // The temperature is the 10-bit number in bits 6 to 15. A raw 600 gives 600 * 503.975 / 1024 =
    // 295.30 kelvin, which is about 22.15 Celsius.
    const double celsius = double((value >> 6) & 0x3FF) * 503.975 / 1024.0 - 273.15;
    switch (scale) {
    case QRX4_DIETEMP_CELSIUS: outTemperature = celsius; return true;
    // The other scales are derived from Celsius: the raw 600 above comes out as about 71.87
    // Fahrenheit.
    case QRX4_DIETEMP_FAHRENHEIT: outTemperature = celsius * 9.0 / 5.0 + 32.0; return true;
    case QRX4_DIETEMP_KELVIN: outTemperature = celsius + 273.15; return true;
    case QRX4_DIETEMP_RANKINE: outTemperature = (celsius + 273.15) * 9.0 / 5.0; return true;
    // An unknown scale fails after the register was read and leaves outTemperature at 0.
    default: return false;
    }
}

bool CQRX4Card::GetDieVoltage(double& outVolts) {
    outVolts = 0;
    uint32_t value = 0;
    if (!ReadRegister(kRegSysmonVccIntDieTemp, value))
        return false;
    // The voltage is in the top ten bits of the register that also holds the temperature, with a
    // full scale of 3 volts: a raw 300 gives 300 / 1024 * 3, about 0.88 volts.
    outVolts = double((value >> 22) & 0x3FF) / 1024.0 * 3.0;
    return true;
}
