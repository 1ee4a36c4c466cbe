// The card's audio mixer and level meters, the AES and monitor output maps,
// the SDI embedders, analog, breakout-box and headphone audio, and the HDMI
// output's audio source, whose registers depend on the HDMI generation.

#include "vyxqrx4/src/card/qrx4card.h"

#include <vector>

#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

// Turns audio requests into reads and writes of bit fields in the card's registers, so settings
// live in the hardware and nothing shown here caches them. Setters generally check ranges or card
// features, pack their arguments into one field and write it under a mask; the matching getters
// unpack the same bits. Several unrelated settings share a register, notably the output source
// map, audio system 1's control register and the HDMI input control register, so masks and shifts
// must stay in step between the two sides. Meter reads pass through one batch reader, and the HDMI
// source calls choose their register layout by HDMI version at each call.
const uint32_t kGainCh1Regs[3] = {kRegMixerMainGain, kRegMixerAux1GainCh1, kRegMixerAux2GainCh1};
// Both tables are indexed by mixer input. Input 0 has the same register in each, so a gain written
// for either of its channels applies to both, while the two auxiliary inputs have separate gains
// per channel.
const uint32_t kGainCh2Regs[3] = {kRegMixerMainGain, kRegMixerAux1GainCh2, kRegMixerAux2GainCh2};
// SDI outputs 2n - 1 and 2n keep their embedder bits in audio system 2n - 1's control register.
const uint32_t kEmbedderRegs[8] = {
    kRegAud1Control, kRegAud1Control, kRegAud3Control, kRegAud3Control, kRegAud5Control, kRegAud5Control,
    kRegAud7Control, kRegAud7Control,
};
// Top byte of the audio output source map, used for HDMI versions below 4. The same register holds
// the AES nibbles in bits 0-15 and the monitor source in bits 16-21.
const uint32_t kHDMISourceMask = 0xFF000000;
// Fields for HDMI version 4 and up. The first two lie in the HDMI input control register although
// they select the output's audio; the upper bit lies in the HDMI output control register.
const uint32_t kHDMISystemMask = 0xF00000, kHDMIPairMask = 0x60000000, kHDMIUpperBit = 1u << 5;

}  // namespace

bool CQRX4Card::SetAudioMixerInputAudioSystem(uint32_t input, uint32_t audioSystem) {
    if (!HasAudioMixer() || input > 2 || audioSystem > GetFeatureValue(kFeatureAudioSystemCount))
        return false;
    // Each input has a 3-bit field on a 4-bit stride, so input 2 uses bits 8-10.
    return WriteRegister(kRegMixerInputSelects, audioSystem, 0x7u << (4 * input), 4 * input);
}

bool CQRX4Card::GetAudioMixerInputAudioSystem(uint32_t input, uint32_t& outAudioSystem) {
    // 8 cannot come out of a 3-bit field, so it marks a result that was never read.
    outAudioSystem = 8;
    return HasAudioMixer() && input <= 2 &&
           ReadRegister(kRegMixerInputSelects, outAudioSystem, 0x7u << (4 * input), 4 * input);
}

bool CQRX4Card::SetAudioMixerInputChannelSelect(uint32_t input, uint32_t pair) {
    // Only input 0 has a pair select, so the auxiliary inputs are refused here, whereas the getter
    // answers 0 for them.
    if (!HasAudioMixer() || input != 0 || pair > 7)
        return false;
    return WriteRegister(kRegMixerChannelSelect, pair, 0x7, 0);
}

bool CQRX4Card::GetAudioMixerInputChannelSelect(uint32_t input, uint32_t& outPair) {
    outPair = 64;
    if (!HasAudioMixer() || input > 2)
        return false;
    if (input != 0) {
        outPair = 0;  // the auxiliary inputs have no pair select
        return true;
    }
    return ReadRegister(kRegMixerChannelSelect, outPair, 0x7, 0);
}

bool CQRX4Card::SetAudioMixerInputGain(uint32_t input, uint32_t channel, uint32_t gain) {
    if (!HasAudioMixer() || input > 2 || channel > 1)
        return false;
    return WriteRegister(channel ? kGainCh2Regs[input] : kGainCh1Regs[input], gain);
}

bool CQRX4Card::GetAudioMixerInputGain(uint32_t input, uint32_t channel, uint32_t& outGain) {
    outGain = 0;
    if (!HasAudioMixer() || input > 2 || channel > 1)
        return false;
    return ReadRegister(channel ? kGainCh2Regs[input] : kGainCh1Regs[input], outGain);
}

bool CQRX4Card::SetAudioMixerOutputGain(uint32_t gain) {
    if (!HasAudioMixer())
        return false;
    WriteRegister(kRegMixerOutputGain, gain);  // the second write's result stands
    return WriteRegister(kRegMixerOutputGain2, gain);
}

bool CQRX4Card::GetAudioMixerOutputGain(uint32_t& outGain) {
    outGain = 0;
    return HasAudioMixer() && ReadRegister(kRegMixerOutputGain, outGain);
}

bool CQRX4Card::SetAudioMixerInputChannelsMute(uint32_t input, uint32_t mutes) {
    if (!HasAudioMixer() || input > 2)
        return false;
    // Input mutes sit above the 16 output mute bits of the same register, two bits per input:
    // input 1 uses bits 18-19.
    return WriteRegister(kRegMixerMutes, mutes, 0x3u << (16 + 2 * input), 16 + 2 * input);
}

bool CQRX4Card::GetAudioMixerInputChannelsMute(uint32_t input, uint32_t& outMutes) {
    outMutes = 0;
    return HasAudioMixer() && input <= 2 &&
           ReadRegister(kRegMixerMutes, outMutes, 0x3u << (16 + 2 * input), 16 + 2 * input);
}

bool CQRX4Card::SetAudioMixerOutputChannelsMute(uint32_t mutes) {
    return HasAudioMixer() && WriteRegister(kRegMixerMutes, mutes, 0xFFFF, 0);
}

bool CQRX4Card::GetAudioMixerOutputChannelsMute(uint32_t& outMutes) {
    outMutes = 0;
    return HasAudioMixer() && ReadRegister(kRegMixerMutes, outMutes, 0xFFFF, 0);
}

// The register stores a power of two, so the count is rounded down: 1000 is stored as 9 and reads
// back as 512. The upper limit 0x8000 gives 15.
bool CQRX4Card::SetAudioMixerLevelsSampleCount(uint32_t count) {
    if (count < 1 || count > 0x8000)
        return false;
    uint32_t log2 = 0;
    while ((count >> (log2 + 1)) != 0)
        ++log2;
    // This field shares its register with the main input's pair select in bits 0-2, so the mask
    // must leave those bits out.
    return WriteRegister(kRegMixerChannelSelect, log2, 0xFF00, 8);
}

bool CQRX4Card::GetAudioMixerLevelsSampleCount(uint32_t& outCount) {
    outCount = 0;
    uint32_t field = 0;
    if (!ReadRegister(kRegMixerChannelSelect, field, 0xFF00, 8))
        return false;
    // The field is 8 bits wide, and shifting a 32-bit value by 32 or more is undefined, hence the
    // modulo.
    outCount = 1u << (field % 32);
    return true;
}

// Reads one register per channel pair in a single batch and appends two levels for each, low half
// first. Callers must clear the vector beforehand, since success appends; a failed batch replaces
// the contents with two zeros per pair.
bool CQRX4Card::ReadMixerLevels(uint32_t firstReg, const QRX4AudioChannelPairs& pairs, std::vector<uint32_t>& outLevels) {
    QRX4RegisterRecords records;
    for (QRX4AudioChannelPair p : pairs)  // the set is ascending, so are the registers
        records.push_back(QRX4RegisterRecord(firstReg + uint32_t(p), 0, 0xFFFFFFFF, 0));
    if (!ReadRegisters(records)) {
        outLevels.assign(2 * pairs.size(), 0);
        return false;
    }
    for (const QRX4RegisterRecord& r : records) {
        // A record with all four fields at all ones is taken as not read and reported as silence
        // instead of two full-scale levels.
        const bool unread = r.reg == 0xFFFFFFFF && r.value == 0xFFFFFFFF && r.mask == 0xFFFFFFFF &&
                            r.shift == 0xFFFFFFFF;
        const uint32_t value = unread ? 0 : r.value;
        outLevels.push_back(value & 0xFFFF);
        outLevels.push_back(value >> 16);
    }
    return true;
}

// An empty set asks for everything the input has: eight pairs for input 0, one for an auxiliary
// input. Rejected arguments leave the vector empty, while a failed read leaves it filled with
// zeros.
bool CQRX4Card::GetAudioMixerInputLevels(uint32_t input, const QRX4AudioChannelPairs& pairs,
                                         std::vector<uint32_t>& outLevels) {
    outLevels.clear();
    if (!HasAudioMixer() || input > 2)
        return false;
    QRX4AudioChannelPairs wanted = pairs;
    if (wanted.empty()) {
        for (uint32_t p = 0; p < (input == 0 ? 8u : 1u); ++p)
            wanted.insert(QRX4AudioChannelPair(p));
    }
    for (QRX4AudioChannelPair p : wanted)
        if (uint32_t(p) > 7 || (input != 0 && uint32_t(p) != 0))
            return false;
    // The auxiliary level registers are consecutive, so input 2 reads the one after input 1's.
    return ReadMixerLevels(input == 0 ? kRegMixerMainInputLevels : kRegMixerAux1Levels + input - 1, wanted, outLevels);
}

bool CQRX4Card::GetAudioMixerOutputLevels(const QRX4AudioChannelPairs& pairs, std::vector<uint32_t>& outLevels) {
    outLevels.clear();
    if (!HasAudioMixer())
        return false;
    QRX4AudioChannelPairs wanted = pairs;
    if (wanted.empty())
        for (uint32_t p = 0; p < 8; ++p)
            wanted.insert(QRX4AudioChannelPair(p));
    // The last element of the ascending set is the largest, so one test covers them all. The fill
    // above must come first, because an empty set has no last element.
    if (uint32_t(*wanted.rbegin()) > 7)
        return false;
    return ReadMixerLevels(kRegMixerMainOutputLevels, wanted, outLevels);
}

bool CQRX4Card::SetAESOutputSource(uint32_t group, uint32_t audioSystem, uint32_t quad) {
    if (group > 3)
        return false;
    // Each group of four AES channels owns one nibble, with the audio system in its upper two bits
    // and the quad in its lower two. System 2, quad 3 for group 1 writes 11 into bits 4-7.
    return WriteRegister(kRegAudioOutputSourceMap, quad + 4 * audioSystem, 0xFu << (4 * group), 4 * group);
}

bool CQRX4Card::GetAESOutputSource(uint32_t group, uint32_t& outAudioSystem, uint32_t& outQuad) {
    // Both presets lie outside the 0-3 that a nibble can decode to, so a failed call cannot be
    // mistaken for a real source.
    outAudioSystem = 8;
    outQuad = 32;
    const uint32_t channels = GetFeatureValue(kFeatureAESOutputCount);
    uint32_t map = 0;
    // A group counts only if the card has all four of its channels: group 1 needs at least 8 AES
    // outputs.
    if (group > 3 || channels <= 3 || channels < 4 * (group + 1) || !ReadRegister(kRegAudioOutputSourceMap, map))
        return false;
    const uint32_t nibble = (map >> (4 * group)) & 0xF;
    outAudioSystem = nibble >> 2;
    outQuad = nibble & 3;
    return true;
}

bool CQRX4Card::SetAudioOutputMonitorSource(uint32_t pair, uint32_t audioSystem) {
    if (pair > 7 || audioSystem > 7)
        return false;
    return WriteRegister(kRegAudioOutputSourceMap, pair + 16 * audioSystem, 0x3F0000, 16);
}

bool CQRX4Card::GetAudioOutputMonitorSource(uint32_t& outPair, uint32_t& outAudioSystem) {
    uint32_t map = 0;
    if (!ReadRegister(kRegAudioOutputSourceMap, map))
        return false;
    // The pair is in bits 16-19 and the audio system in bits 20-21, so a field value of 0x25 means
    // pair 5 of system 2. On a failed read the outputs keep the caller's values.
    outPair = (map >> 16) & 0xF;
    outAudioSystem = (map >> 20) & 0x3;
    return true;
}

bool CQRX4Card::SetAudioOutputEmbedderState(uint32_t output, bool enabled) {
    if (output > 7 || output >= GetFeatureValue(kFeatureSDIOutputCount))
        return false;
    // Outputs count from 0 here. Even ones use bit 13 and odd ones bit 15, so output 3 is bit 15
    // of audio system 3's control register. A set bit turns the embedder off, hence the inverted
    // value.
    const uint32_t bit = output % 2 ? 15 : 13;
    return WriteRegister(kEmbedderRegs[output], enabled ? 0 : 1, 1u << bit, bit);
}

bool CQRX4Card::GetAudioOutputEmbedderState(uint32_t output, bool& outEnabled) {
    outEnabled = true;
    if (output > 7 || output >= GetFeatureValue(kFeatureSDIOutputCount))
        return false;
    const uint32_t bit = output % 2 ? 15 : 13;
    uint32_t off = 0;
    if (!ReadRegister(kEmbedderRegs[output], off, 1u << bit, bit))
        return false;
    outEnabled = off == 0;
    return true;
}

bool CQRX4Card::SetAnalogAudioTransmitEnable(uint32_t bank, bool transmit) {
    if (!IsFeatureSupported(kFeatureBiDirectionalAnalog) || bank > 1)
        return false;
    // A set bit makes the bank receive, so transmit is written inverted.
    return WriteRegister(kRegGlobalControl3, transmit ? 0 : 1, 1u << bank, bank);
}

bool CQRX4Card::GetAnalogAudioTransmitEnable(uint32_t bank, bool& outTransmit) {
    outTransmit = false;
    uint32_t receive = 0;
    if (!IsFeatureSupported(kFeatureBiDirectionalAnalog) || bank > 1 ||
        !ReadRegister(kRegGlobalControl3, receive, 1u << bank, bank))
        return false;
    outTransmit = receive == 0;
    return true;
}

// Each configuration bit makes its bank an input when set: 0 transmits on both banks, 1 receives
// on bank 0 only, 3 receives on both. If bank 0 fails, bank 1 is not attempted.
bool CQRX4Card::SetAnalogAudioIOConfiguration(uint32_t configuration) {
    if (configuration > 3)
        return false;
    return SetAnalogAudioTransmitEnable(0, (configuration & 1) == 0) &&
           SetAnalogAudioTransmitEnable(1, (configuration & 2) == 0);
}

bool CQRX4Card::GetAnalogAudioIOConfiguration(uint32_t& outConfiguration) {
    bool transmit0 = false, transmit1 = false;
    if (!GetAnalogAudioTransmitEnable(0, transmit0) || !GetAnalogAudioTransmitEnable(1, transmit1))
        return false;
    outConfiguration = (transmit0 ? 0 : 1) + (transmit1 ? 0 : 2);
    return true;
}

bool CQRX4Card::SetAudioAnalogLevel(uint32_t level) {
    // The level's home depends on whether a breakout board is connected at the time of the call: a
    // 4-bit field on the board's register, or a 2-bit field in audio system 1's control register,
    // which also carries embedder bits. A level set before the board is plugged in or removed is
    // therefore not the one read afterwards.
    if (IsBreakoutBoardConnected())
        return WriteRegister(kRegBOBAudioControl, level, 0xF0, 4);
    return WriteRegister(kRegAud1Control, level, 0x60000000, 29);
}

bool CQRX4Card::GetAudioAnalogLevel(uint32_t& outLevel) {
    if (IsBreakoutBoardConnected())
        return ReadRegister(kRegBOBAudioControl, outLevel, 0xF0, 4);
    return ReadRegister(kRegAud1Control, outLevel, 0x60000000, 29);
}

bool CQRX4Card::EnableBOBAnalogAudioInput(bool enable) {
    return IsFeatureSupported(kFeatureBreakoutBoard) &&
           WriteRegister(kRegBOBAudioControl, enable ? 1 : 0, 0xF00, 8);
}

bool CQRX4Card::SetHeadphoneOutputLevel(uint32_t level) {
    return IsFeatureSupported(kFeatureHeadphone) && WriteRegister(kRegHeadphone, level, 0x3F00, 8);
}

bool CQRX4Card::GetHeadphoneOutputLevel(uint32_t& outLevel) {
    outLevel = 0;
    return IsFeatureSupported(kFeatureHeadphone) && ReadRegister(kRegHeadphone, outLevel, 0x3F00, 8);
}

bool CQRX4Card::SetHDMIOutAudioChannels(QRX4HDMIAudioChannels channels) {
    return WriteRegister(kRegHDMIOutControl, channels, 1u << 29, 29);
}

bool CQRX4Card::GetHDMIOutAudioChannels(QRX4HDMIAudioChannels& outChannels) {
    uint32_t value = 0;
    if (!ReadRegister(kRegHDMIOutControl, value, 1u << 29, 29))
        return false;
    outChannels = QRX4HDMIAudioChannels(value);
    return true;
}

bool CQRX4Card::SetHDMIOutAudioField(uint32_t value) { return WriteRegister(kRegHDMIOutControl, value, 0x30000, 16); }

bool CQRX4Card::GetHDMIOutAudioField(uint32_t& outValue) {
    return ReadRegister(kRegHDMIOutControl, outValue, 0x30000, 16);
}

bool CQRX4Card::SetHDMIInputAudioField(uint32_t value) {
    return WriteRegister(kRegHDMIInputControl, value, 0x30000, 16);
}

bool CQRX4Card::GetHDMIInputAudioField(uint32_t& outValue) {
    return ReadRegister(kRegHDMIInputControl, outValue, 0x30000, 16);
}

// Below version 4 the pair and system go into one byte: pair 2 of system 1 is 0x12. This path
// leaves the channel count bit alone, so the caller sets it separately.
bool CQRX4Card::SetHDMIOutAudioSource2Channel(uint32_t pair, uint32_t audioSystem) {
    if (pair > 63)
        return false;
    if (GetFeatureValue(kFeatureHDMIVersion) < 4)
        return WriteRegister(kRegAudioOutputSourceMap, pair + 16 * audioSystem, kHDMISourceMask, 24);
    WriteRegister(kRegHDMIInputControl, audioSystem, kHDMISystemMask, 20);
    // The pair number is split over two registers: pair 6 sets the upper bit here and puts 2 in
    // the low field below.
    WriteRegister(kRegHDMIOutControl, pair >= 4 ? 1 : 0, kHDMIUpperBit, 5);
    WriteRegister(kRegHDMIInputControl, pair & 3, kHDMIPairMask, 29);
    // From version 4 on, choosing a pair also switches the output to two channels.
    return SetHDMIOutAudioChannels(QRX4_HDMIAudio2Channels);
}

bool CQRX4Card::GetHDMIOutAudioSource2Channel(uint32_t& outPair, uint32_t& outAudioSystem) {
    if (GetFeatureValue(kFeatureHDMIVersion) < 4) {
        uint32_t value = 0;
        if (!ReadRegister(kRegAudioOutputSourceMap, value, kHDMISourceMask, 24))
            return false;
        // The byte has a different meaning after an 8-channel selection, so use the getter that
        // matches the mode: 0x76, written for octet 1 of system 1, would decode here as pair 6 of
        // system 7.
        outPair = value & 0x7;
        outAudioSystem = (value >> 4) & 0xF;
        return true;
    }
    uint32_t system = 0, low = 0, upper = 0;
    if (!ReadRegister(kRegHDMIInputControl, system, kHDMISystemMask, 20))
        return false;
    ReadRegister(kRegHDMIInputControl, low, kHDMIPairMask, 29);
    const bool ok = ReadRegister(kRegHDMIOutControl, upper, kHDMIUpperBit, 5);
    outAudioSystem = system;
    outPair = 4 * upper + low;
    return ok;
}

bool CQRX4Card::SetHDMIOutAudioSource8Channel(uint32_t octet, uint32_t audioSystem) {
    if (octet > 15)
        return false;
    if (GetFeatureValue(kFeatureHDMIVersion) < 4) {
        // Eight channels are two consecutive quads, numbered across all systems and stored in the
        // two nibbles. Octet 1 of system 1 starts at quad 6, giving 6 + 16 * 7 = 0x76.
        const uint32_t quad = 4 * audioSystem + (octet ? 2 : 0);
        return WriteRegister(kRegAudioOutputSourceMap, quad + 16 * (quad + 1), kHDMISourceMask, 24);
    }
    WriteRegister(kRegHDMIInputControl, audioSystem, kHDMISystemMask, 20);
    WriteRegister(kRegHDMIOutControl, octet == 1 ? 1 : 0, kHDMIUpperBit, 5);
    return SetHDMIOutAudioChannels(QRX4_HDMIAudio8Channels);
}

bool CQRX4Card::GetHDMIOutAudioSource8Channel(uint32_t& outOctet, uint32_t& outAudioSystem) {
    if (GetFeatureValue(kFeatureHDMIVersion) < 4) {
        uint32_t value = 0;
        if (!ReadRegister(kRegAudioOutputSourceMap, value, kHDMISourceMask, 24))
            return false;
        // The low nibble alone is enough, since the second quad always follows the first: 0x76 has
        // 2 in its low two bits, so octet 1, and 1 in the next two, so system 1.
        outOctet = (value & 0x3) ? 1 : 0;
        outAudioSystem = (value >> 2) & 0x3;
        return true;
    }
    uint32_t upper = 0, system = 0;
    if (!ReadRegister(kRegHDMIOutControl, upper, kHDMIUpperBit, 5))
        return false;
    outOctet = upper ? 1 : 0;
    const bool ok = ReadRegister(kRegHDMIInputControl, system, kHDMISystemMask, 20);
    outAudioSystem = system;
    return ok;
}
