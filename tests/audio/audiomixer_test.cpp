// The audio mixer, output maps, analog and HDMI audio over the simulated
// card's register file: the field each call touches, the level meters' one
// bulk read, and the HDMI audio source's registers by HDMI generation.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/audio/audiofixture.h"

namespace {

// Runs audio calls on a simulated card and compares the register log they leave with an expected
// list, so a wrong register, mask, shift, value or order shows up as a mismatch. SetUp opens the
// card and switches the mixer feature on; tests then overwrite entries of boolFeatures and
// numericFeatures to steer a call into the branch they want. Mark() starts a new log window, so
// preparing writes come before it, and getters run after the comparison because reads are logged
// too. Refused calls are often grouped behind one Mark(), letting a single empty-log check cover
// the group.
const uint32_t kMap = 190, kHDMIOut = 125, kHDMIIn = 127, kBOBAudio = 13956;
const uint32_t kOvraX = 0x10958501;  // supports a breakout board

class AudioMixer : public AudioTest {
protected:
    // The unit has to be chosen before the base SetUp, because OpenCard passes it to the viewer.
    // The feature can only be set afterwards, since that same call creates the card.
    void SetUp() override {
        unit = VYX_DebugUnit_AudioGeneric;
        AudioTest::SetUp();
        card->boolFeatures[84] = true;
    }
    void Poke(uint32_t reg, uint32_t value) {
        ASSERT_TRUE(card->WriteRegister(reg, value));
        Mark();
    }
    // A failed read is recorded as a test failure but still returns a value, 0. The read goes
    // through the card, so callers that check the log next need a Mark() first.
    uint32_t Peek(uint32_t reg) {
        uint32_t value = 0;
        EXPECT_TRUE(card->ReadRegister(reg, value));
        return value;
    }
    // Accesses that are not message records.
    std::vector<std::string> Accesses() const {
        std::vector<std::string> out;
        // The first character of a record is its kind. Dropping the M records lets a test state
        // the register traffic exactly, even when the call also exchanges messages with the
        // driver.
        for (const std::string& a : Log())
            if (a[0] != 'M')
                out.push_back(a);
        return out;
    }
    size_t Messages() const {
        size_t n = 0;
        // The comparison yields 0 or 1, so the sum is the number of message records since the last
        // Mark().
        for (const std::string& a : Log())
            n += a[0] == 'M';
        return n;
    }
};

// The input and channel numbers used here are ones other tests see accepted, so the refusals come
// from the cleared feature. The empty log at the end proves that the feature is tested before the
// register file is touched.
TEST_F(AudioMixer, MixerCallsFailWithoutTheMixerAndWithoutAnAccess) {
    card->boolFeatures[84] = false;
    const std::vector<std::pair<const char*, std::function<bool(CQRX4Card&)>>> calls = {
        {"input_system", [](CQRX4Card& c) { return c.SetAudioMixerInputAudioSystem(0, 1); }},
        {"get_input_system", [](CQRX4Card& c) { uint32_t v; return c.GetAudioMixerInputAudioSystem(0, v); }},
        {"channel_select", [](CQRX4Card& c) { return c.SetAudioMixerInputChannelSelect(0, 1); }},
        {"gain", [](CQRX4Card& c) { return c.SetAudioMixerInputGain(1, 0, 5); }},
        {"output_gain", [](CQRX4Card& c) { return c.SetAudioMixerOutputGain(5); }},
        {"input_mute", [](CQRX4Card& c) { return c.SetAudioMixerInputChannelsMute(2, 3); }},
        {"output_mute", [](CQRX4Card& c) { uint32_t v; return c.GetAudioMixerOutputChannelsMute(v); }},
        {"output_levels", [](CQRX4Card& c) { std::vector<uint32_t> v; return c.GetAudioMixerOutputLevels({}, v); }},
        {"input_levels", [](CQRX4Card& c) { std::vector<uint32_t> v; return c.GetAudioMixerInputLevels(0, {}, v); }},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.first);
        EXPECT_FALSE(call.second(*card));
    }
    EXPECT_TRUE(Log().empty());
}

TEST_F(AudioMixer, MixerFieldsLandInTheirRegisters) {
    // Eight audio systems make the value 5 below acceptable, and set the limit that the refusal
    // near the end exceeds with 9.
    card->numericFeatures[2019] = 8;
    // W takes register, mask, shift and the value before shifting: W(2304, 0x700, 8, 5) puts 5
    // into bits 8 to 10 of register 2304. The output gain is the one case with two writes, one for
    // each output channel.
    const struct {
        const char* name;
        std::function<bool(CQRX4Card&)> call;
        std::vector<std::string> writes;
    } cases[] = {
        {"input_2_system", [](CQRX4Card& c) { return c.SetAudioMixerInputAudioSystem(2, 5); },
         {W(2304, 0x700, 8, 5)}},
        {"main_pair", [](CQRX4Card& c) { return c.SetAudioMixerInputChannelSelect(0, 7); }, {W(2308, 0x7, 0, 7)}},
        {"aux1_ch2_gain", [](CQRX4Card& c) { return c.SetAudioMixerInputGain(1, 1, 0x1234); },
         {W(2310, 0xFFFFFFFF, 0, 0x1234)}},
        {"aux2_ch1_gain", [](CQRX4Card& c) { return c.SetAudioMixerInputGain(2, 0, 9); },
         {W(2307, 0xFFFFFFFF, 0, 9)}},
        {"output_gain_both", [](CQRX4Card& c) { return c.SetAudioMixerOutputGain(7); },
         {W(2312, 0xFFFFFFFF, 0, 7), W(2313, 0xFFFFFFFF, 0, 7)}},
        {"input_1_mutes", [](CQRX4Card& c) { return c.SetAudioMixerInputChannelsMute(1, 2); },
         {W(2309, 0xC0000, 18, 2)}},
        {"output_mutes", [](CQRX4Card& c) { return c.SetAudioMixerOutputChannelsMute(0xA5A5); },
         {W(2309, 0xFFFF, 0, 0xA5A5)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own log window; without this the writes of earlier cases would pile
        // up in the comparison.
        Mark();
        EXPECT_TRUE(c.call(*card));
        EXPECT_EQ(c.writes, Log());
    }
    // These reads depend on what the table left behind. Input 1's mutes share register 2309 with
    // the output mutes written after them, so reading 2 also shows that the later write kept to
    // its own mask.
    uint32_t value = 0;
    EXPECT_TRUE(card->GetAudioMixerInputAudioSystem(2, value));
    EXPECT_EQ(5u, value);
    EXPECT_TRUE(card->GetAudioMixerInputChannelsMute(1, value));
    EXPECT_EQ(2u, value);
    EXPECT_TRUE(card->GetAudioMixerInputChannelSelect(1, value));  // the auxiliary inputs have no select
    EXPECT_EQ(0u, value);
    // Refusals: a gain channel above 1, a pair select on an auxiliary input,
    // an audio system past the device's count.
    EXPECT_FALSE(card->SetAudioMixerInputGain(0, 2, 1));
    EXPECT_FALSE(card->SetAudioMixerInputChannelSelect(1, 0));
    EXPECT_FALSE(card->SetAudioMixerInputAudioSystem(0, card->GetFeatureValue(2019) + 1));
    // Input 3 does not exist. The getter fails and still assigns its output, 64, so a caller must
    // look at the return value before using the pair.
    EXPECT_FALSE(card->GetAudioMixerInputChannelSelect(3, value));
    EXPECT_EQ(64u, value);
}

// One register holds a pair's two levels, the first channel in the low half and the second in the
// high half. For pair 2, register 2330 holds 0x00030102, which becomes levels[4] = 0x102 and
// levels[5] = 3.
TEST_F(AudioMixer, OutputLevelsComeFromOneBulkRead) {
    for (uint32_t p = 0; p < 8; ++p)
        ASSERT_TRUE(card->WriteRegister(2328 + p, ((p + 1) << 16) | (0x100 + p)));
    Mark();
    std::vector<uint32_t> levels;
    // An empty pair set asks for all eight pairs, hence sixteen levels.
    EXPECT_TRUE(card->GetAudioMixerOutputLevels({}, levels));
    ASSERT_EQ(16u, levels.size());
    for (uint32_t p = 0; p < 8; ++p) {
        EXPECT_EQ(0x100 + p, levels[2 * p]) << p;
        EXPECT_EQ(p + 1, levels[2 * p + 1]) << p;
    }
    // One accepted bulk record, whose register reads follow in ascending order.
    std::vector<std::string> expected = {"M regR"};
    for (uint32_t p = 0; p < 8; ++p)
        expected.push_back(R(2328 + p, 0xFFFFFFFF, 0, ((p + 1) << 16) | (0x100 + p)));
    EXPECT_EQ(expected, Log());

    Mark();
    // Pairs are asked for as 6, 2 but the levels arrive for pair 2 first: the result follows
    // ascending pair number, not the order in the braces. Both pairs still travel in one message.
    EXPECT_TRUE(card->GetAudioMixerOutputLevels({QRX4AudioChannelPair(6), QRX4AudioChannelPair(2)}, levels));
    EXPECT_EQ((std::vector<uint32_t>{0x102, 3, 0x106, 7}), levels);
    EXPECT_EQ(1u, Messages());
}

// Input 2 has a single pair, in register 2319, while input 0 has eight starting at 2320, so its
// pair 3 is read from 2323.
TEST_F(AudioMixer, InputLevelsPerInputAndRefusedPairs) {
    ASSERT_TRUE(card->WriteRegister(2319, 0x00220011));
    ASSERT_TRUE(card->WriteRegister(2323, 0x00440033));
    std::vector<uint32_t> levels;
    EXPECT_TRUE(card->GetAudioMixerInputLevels(2, {}, levels));
    EXPECT_EQ((std::vector<uint32_t>{0x11, 0x22}), levels);
    EXPECT_TRUE(card->GetAudioMixerInputLevels(0, {QRX4AudioChannelPair(3)}, levels));
    EXPECT_EQ((std::vector<uint32_t>{0x33, 0x44}), levels);
    EXPECT_TRUE(card->GetAudioMixerInputLevels(0, {}, levels));
    EXPECT_EQ(16u, levels.size());

    Mark();
    // The vector starts with old contents to show that a refusal empties it instead of leaving
    // stale levels.
    levels.assign(3, 9);
    EXPECT_FALSE(card->GetAudioMixerInputLevels(2, {QRX4AudioChannelPair(1)}, levels));
    EXPECT_TRUE(levels.empty());
    // One bad pair refuses the whole request: pair 1 is valid for input 0, yet no level is
    // returned for it and no read is made.
    EXPECT_FALSE(card->GetAudioMixerInputLevels(0, {QRX4AudioChannelPair(1), QRX4AudioChannelPair(8)}, levels));
    EXPECT_TRUE(levels.empty());
    EXPECT_FALSE(card->GetAudioMixerOutputLevels({QRX4AudioChannelPair(8)}, levels));
    EXPECT_FALSE(card->GetAudioMixerInputLevels(3, {}, levels));
    EXPECT_TRUE(Log().empty());
}

// A failed read differs from a refused request: the vector keeps two entries for each requested
// pair, all zero, instead of becoming empty. Register 2320 holds 5 in both halves, so the zeros
// cannot be a genuine reading of pair 0.
TEST_F(AudioMixer, AFailedBulkReadGivesZerosForEveryPair) {
    ASSERT_TRUE(card->WriteRegister(2320, 0x00050005));
    std::vector<uint32_t> levels;
    ASSERT_TRUE(card->GetAudioMixerInputLevels(0, {QRX4AudioChannelPair(0)}, levels));
    const std::string message = Log().back().substr(2, 4);
    const uint32_t type = uint32_t(message[0]) << 24 | uint32_t(message[1]) << 16 | uint32_t(message[2]) << 8 |
                          uint32_t(message[3]);
    Fail(RegFile::kMessage, type, 0, 1);
    Fail(RegFile::kRead, 2320, 0, 1);
    Fail(RegFile::kRead, 2321, 0, 1);
    EXPECT_FALSE(card->GetAudioMixerInputLevels(0, {QRX4AudioChannelPair(0), QRX4AudioChannelPair(1)}, levels));
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0}), levels);
}

TEST_F(AudioMixer, LevelSampleCountIsAPowerOfTwo) {
    card->boolFeatures[84] = false;  // the count does not need the mixer
    // The field holds the exponent, rounded down: 1000 lies between 512 and 1024, so 9 is written
    // and 512 is read back. A caller therefore cannot expect to get back the count it set.
    const struct {
        uint32_t count, field, readBack;
    } cases[] = {{1, 0, 1}, {1000, 9, 512}, {1024, 10, 1024}, {32768, 15, 32768}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Mark();
        EXPECT_TRUE(card->SetAudioMixerLevelsSampleCount(c.count));
        EXPECT_EQ((std::vector<std::string>{W(2308, 0xFF00, 8, c.field)}), Log());
        uint32_t count = 0;
        EXPECT_TRUE(card->GetAudioMixerLevelsSampleCount(count));
        EXPECT_EQ(c.readBack, count);
    }
    Mark();
    // Zero has no exponent. 40000 would round down to 15 like 32768, so it is the count itself
    // that is limited, not the exponent.
    EXPECT_FALSE(card->SetAudioMixerLevelsSampleCount(0));
    EXPECT_FALSE(card->SetAudioMixerLevelsSampleCount(40000));
    EXPECT_TRUE(Log().empty());
}

TEST_F(AudioMixer, OutputMapsAndEmbedders) {
    // The field for index 1 is bits 4 to 7, with the pair in its low two bits and the audio system
    // above: 3 + 4 * 2 = 0xB, giving 0xB0. Comparing the whole register also requires its other
    // bits to be zero.
    EXPECT_TRUE(card->SetAESOutputSource(1, 2, 3));
    EXPECT_EQ(0xB0u, Peek(kMap));
    Mark();
    EXPECT_TRUE(card->SetAudioOutputMonitorSource(3, 5));
    // The log shows the value as passed, 0x53, before the six-bit mask cuts it to 0x13. That is
    // why the getter returns pair 3 but system 1 instead of 5.
    EXPECT_EQ((std::vector<std::string>{W(kMap, 0x3F0000, 16, 3 + 16 * 5)}), Log());
    uint32_t pair = 0, system = 0;
    EXPECT_TRUE(card->GetAudioOutputMonitorSource(pair, system));
    EXPECT_EQ(3u, pair);
    EXPECT_EQ(1u, system);  // only the low two bits of the audio system fit

    card->numericFeatures[2014] = 16;
    EXPECT_TRUE(card->GetAESOutputSource(1, system, pair));
    EXPECT_EQ(2u, system);
    EXPECT_EQ(3u, pair);
    // With the feature value lowered to 8, index 2 is out of range. Both outputs are overwritten
    // on this refusal, with 8 and 32, so earlier results do not survive it.
    card->numericFeatures[2014] = 8;
    Mark();
    EXPECT_FALSE(card->GetAESOutputSource(2, system, pair));
    EXPECT_EQ(8u, system);
    EXPECT_EQ(32u, pair);
    EXPECT_TRUE(Log().empty());

    card->numericFeatures[2039] = 8;
    Mark();
    // The bits disable: false writes 1 and true writes 0. Embedders 3 and 4 also lie in different
    // registers, so the index selects both register and bit.
    EXPECT_TRUE(card->SetAudioOutputEmbedderState(3, false));
    EXPECT_TRUE(card->SetAudioOutputEmbedderState(4, true));
    EXPECT_EQ((std::vector<std::string>{W(278, 0x8000, 15, 1), W(440, 0x2000, 13, 0)}), Log());
    bool enabled = true;
    EXPECT_TRUE(card->GetAudioOutputEmbedderState(3, enabled));
    EXPECT_FALSE(enabled);
    card->numericFeatures[2039] = 4;
    Mark();
    EXPECT_FALSE(card->SetAudioOutputEmbedderState(4, false));
    EXPECT_TRUE(Log().empty());
}

TEST_F(AudioMixer, AnalogConfigurationSetsBothBanks) {
    // Bit 0 of the configuration goes to bit 0 of register 108 and bit 1 to bit 1, in two writes.
    // Configuration 2 writes 0 and then 1.
    for (uint32_t configuration = 0; configuration < 4; ++configuration) {
        SCOPED_TRACE(configuration);
        Mark();
        EXPECT_TRUE(card->SetAnalogAudioIOConfiguration(configuration));
        EXPECT_EQ((std::vector<std::string>{W(108, 1, 0, configuration & 1), W(108, 2, 1, configuration >> 1)}),
                  Log());
        uint32_t back = 9;
        EXPECT_TRUE(card->GetAnalogAudioIOConfiguration(back));
        EXPECT_EQ(configuration, back);
    }
    Mark();
    EXPECT_FALSE(card->SetAnalogAudioIOConfiguration(4));
    EXPECT_FALSE(card->SetAnalogAudioTransmitEnable(2, true));
    // Without this feature the getter fails and clears its flag, which starts as true here to make
    // the change visible.
    card->boolFeatures[97] = false;
    bool transmit = true;
    EXPECT_FALSE(card->GetAnalogAudioTransmitEnable(0, transmit));
    EXPECT_FALSE(transmit);
    EXPECT_TRUE(Log().empty());
}

// The log expected for one source selection and the values the getter should return. selectBack
// differs from select where the register field is too narrow for the request.
struct HDMICase {
    const char* name;
    uint32_t generation;
    bool eight;
    uint32_t select, audioSystem;
    std::vector<std::string> writes;
    uint32_t selectBack, audioSystemBack;
};

// Generation 3 packs pair and audio system into one byte: 5 + 16 * 2 = 0x25. Generations 4 and 5
// spread them over two registers: pair 5 is 4 * 1 + 1, so the octet bit gets 1 and the pair field
// gets 1. The eight-channel form leaves the pair field alone and sets bit 29 of kHDMIOut. With one
// octet bit, octet 2 is stored as 0.
TEST_F(AudioMixer, HDMIAudioSourceByGeneration) {
    const HDMICase cases[] = {
        {"gen3_pair5", 3, false, 5, 2, {W(kMap, 0xFF000000, 24, 0x25)}, 5, 2},
        {"gen3_octet1", 3, true, 1, 1, {W(kMap, 0xFF000000, 24, 6 + 16 * 7)}, 1, 1},
        {"gen4_pair5",
         4,
         false,
         5,
         3,
         {W(kHDMIIn, 0xF00000, 20, 3), W(kHDMIOut, 0x20, 5, 1), W(kHDMIIn, 0x60000000, 29, 1),
          W(kHDMIOut, 0x20000000, 29, 0)},
         5,
         3},
        {"gen4_octet1",
         4,
         true,
         1,
         6,
         {W(kHDMIIn, 0xF00000, 20, 6), W(kHDMIOut, 0x20, 5, 1), W(kHDMIOut, 0x20000000, 29, 1)},
         1,
         6},
        {"gen4_octet2_is_octet0",
         5,
         true,
         2,
         1,
         {W(kHDMIIn, 0xF00000, 20, 1), W(kHDMIOut, 0x20, 5, 0), W(kHDMIOut, 0x20000000, 29, 1)},
         0,
         1},
    };
    for (const HDMICase& c : cases) {
        SCOPED_TRACE(c.name);
        card->numericFeatures[2003] = c.generation;
        Mark();
        EXPECT_TRUE(c.eight ? card->SetHDMIOutAudioSource8Channel(c.select, c.audioSystem)
                            : card->SetHDMIOutAudioSource2Channel(c.select, c.audioSystem));
        EXPECT_EQ(c.writes, Log());
        uint32_t select = 99, system = 99;
        EXPECT_TRUE(c.eight ? card->GetHDMIOutAudioSource8Channel(select, system)
                            : card->GetHDMIOutAudioSource2Channel(select, system));
        EXPECT_EQ(c.selectBack, select);
        EXPECT_EQ(c.audioSystemBack, system);
    }
    Mark();
    // The first values past the limits, pair 64 and octet 16, are refused before an access,
    // although smaller values than these are already truncated by the fields above.
    EXPECT_FALSE(card->SetHDMIOutAudioSource2Channel(64, 0));
    EXPECT_FALSE(card->SetHDMIOutAudioSource8Channel(16, 0));
    EXPECT_TRUE(Log().empty());
}

TEST_F(AudioMixer, AnalogLevelAndHeadphoneFollowTheDevice) {
    Mark();
    EXPECT_TRUE(card->SetAudioAnalogLevel(2));  // no breakout board: audio system 1's register
    EXPECT_EQ((std::vector<std::string>{W(24, 0x60000000, 29, 2)}), Accesses());
    EXPECT_FALSE(card->EnableBOBAnalogAudioInput(true));
    EXPECT_FALSE(card->SetHeadphoneOutputLevel(3));
    // The headphone call was refused just before; turning on this one feature is enough to let the
    // same call write its field.
    card->boolFeatures[102] = true;
    Mark();
    EXPECT_TRUE(card->SetHeadphoneOutputLevel(0x2A));
    EXPECT_EQ((std::vector<std::string>{W(2368, 0x3F00, 8, 0x2A)}), Log());
}

TEST_F(AudioMixer, AnalogInputSourceSwitchesTheBreakoutBoardInput) {
    // No breakout support: only the source code is written.
    Mark();
    EXPECT_TRUE(card->SetAudioSystemInputSource(0, 2, 0));
    EXPECT_EQ((std::vector<std::string>{W(25, 0xFFFF, 0, 9)}), Accesses());

    // The device is exchanged in the middle of the test. Debugging is closed first, as in
    // TearDown, and the card is released before the driver is unconfigured. Feature overrides made
    // on the old card do not carry over, and OpenCard ends with a fresh Mark().
    VYXDebug::Close(false);
    card.reset();
    QRX4SimDriver::Instance().Unconfigure();
    OpenCard(kOvraX);
    ASSERT_TRUE(card->IsBreakoutBoardConnected());
    // Source 2, the analog one, turns the board's input on and source 1 turns it off again, so
    // leaving analog must also write the field. It is the last access of the call, hence
    // log.back().
    const struct {
        uint32_t source, enable;
    } cases[] = {{2, 1}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        Mark();
        EXPECT_TRUE(card->SetAudioSystemInputSource(0, c.source, 0));
        const std::vector<std::string> log = Accesses();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(W(kBOBAudio, 0xF00, 8, c.enable), log.back());
    }
    Mark();
    // With a board connected the level goes to the board's register, in the four bits below the
    // input enable, and no longer to register 24 as on the card without one.
    EXPECT_TRUE(card->SetAudioAnalogLevel(5));
    EXPECT_EQ(W(kBOBAudio, 0xF0, 4, 5), Accesses().back());
}

}  // namespace
