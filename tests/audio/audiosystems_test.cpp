// The card's audio systems over the simulated card's register file: the
// field each operation writes, the encodings of rate, channel count and
// embedded input, the buffers' places in frame memory and the pair sets.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/audio/audiofixture.h"

namespace {

// Exercises the per-system audio calls by comparing their register writes with expected fields and
// reading the result back through the matching getter. Audio systems are numbered from 0 in calls,
// while these constants count from 1, so system 1 uses kControl2 and system 4 uses kSource5.
// Feature entries are overwritten on the open card to choose device behaviour, and Poke() puts a
// register into a known state and then opens a new log window. Output variables are preset to
// impossible or opposite values, which shows whether a call assigned them.
const uint32_t kControl1 = 24, kControl2 = 240, kSource1 = 25, kSource5 = 441;
// Unsigned, so that 2048 * MB, which is 2 to the 31st, still fits in the 32-bit feature values and
// addresses.
const uint32_t MB = 1u << 20;

class AudioSystems : public AudioTest {
protected:
    // OpenCard reads the unit while the base SetUp runs, so assigning it later would leave the
    // viewer on the default unit.
    void SetUp() override {
        unit = VYX_DebugUnit_AudioGeneric;
        AudioTest::SetUp();
    }
    // For calls that may also read registers: only the writes and their order are compared.
    std::vector<std::string> Writes() const {
        std::vector<std::string> out;
        for (const std::string& a : Log())
            if (a[0] == 'W')
                out.push_back(a);
        return out;
    }
    // Mark() comes last to keep the preparing write out of Log(). A failed assertion leaves only
    // this helper, not the calling test, and then the log window is not moved either.
    void Poke(uint32_t reg, uint32_t value) {
        ASSERT_TRUE(card->WriteRegister(reg, value));
        Mark();
    }
};

// The position of the audio system varies between calls: most take it last, but the multi-link,
// detection and play-capture calls take it first. SetNumberAudioChannels(8, 9) asks for eight
// channels, a valid count, on system 9. The shared empty-log check shows that the index is tested
// before a register is used.
TEST_F(AudioSystems, InvalidAudioSystemFailsWithoutARegisterAccess) {
    const std::vector<std::pair<const char*, std::function<bool(CQRX4Card&)>>> calls = {
        {"rate", [](CQRX4Card& c) { return c.SetAudioRate(0, 8); }},
        {"get_rate", [](CQRX4Card& c) { uint32_t v; return c.GetAudioRate(v, 8); }},
        {"channels", [](CQRX4Card& c) { return c.SetNumberAudioChannels(8, 9); }},
        {"multilink", [](CQRX4Card& c) { return c.SetMultiLinkAudioMode(8, true); }},
        {"write_source", [](CQRX4Card& c) { return c.WriteAudioSource(1, 8); }},
        {"read_source", [](CQRX4Card& c) { uint32_t v; return c.ReadAudioSource(v, 8); }},
        {"start_input", [](CQRX4Card& c) { return c.StartAudioInput(8); }},
        {"stop_output", [](CQRX4Card& c) { return c.StopAudioOutput(8); }},
        {"embedded_input", [](CQRX4Card& c) { return c.SetEmbeddedAudioInput(0, 8); }},
        {"buffer_size", [](CQRX4Card& c) { uint32_t v; return c.GetAudioBufferSize(v, 8); }},
        {"detected", [](CQRX4Card& c) { QRX4AudioChannelPairs p; return c.GetDetectedAudioChannelPairs(8, p); }},
        {"play_capture", [](CQRX4Card& c) { return c.SetAudioPlayCaptureModeEnable(8, true); }},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.first);
        EXPECT_FALSE(call.second(*card));
    }
    EXPECT_TRUE(Log().empty());
}

// ok is the expected return value; a refused rate has an empty write list because it must not
// leave half of the two-bit encoding behind.
struct RateCase {
    const char* name;
    uint32_t rate, audioSystem;
    bool ok;
    std::vector<std::string> writes;
};

// Rates 0, 1 and 2 are 48, 96 and 192 kHz. Bit 18 of the control register marks 96 and the
// system's own bit in register 115 marks 192; both clear means 48. Both fields are written on each
// accepted call, since a bit left from the previous rate would change the meaning.
TEST_F(AudioSystems, RateIsTheHighBitAndTheSystemsExtensionBit) {
    const RateCase cases[] = {
        {"48k", 0, 1, true, {W(kControl2, 0x40000, 18, 0), W(115, 0x2, 1, 0)}},
        {"96k", 1, 1, true, {W(kControl2, 0x40000, 18, 1), W(115, 0x2, 1, 0)}},
        {"192k", 2, 1, true, {W(kControl2, 0x40000, 18, 0), W(115, 0x2, 1, 1)}},
        {"unknown_is_48k", 7, 0, true, {W(kControl1, 0x40000, 18, 0), W(115, 0x1, 0, 0)}},
        {"192k_not_on_system_1", 2, 0, false, {}},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        EXPECT_EQ(c.ok, card->SetAudioRate(c.rate, c.audioSystem));
        EXPECT_EQ(c.writes, Log());
        uint32_t rate = 99;
        if (c.ok) {
            ASSERT_TRUE(card->GetAudioRate(rate, c.audioSystem));
            // An unknown rate such as 7 is accepted and stored as 48 kHz, so it reads back as 0.
            EXPECT_EQ(c.rate > 2 ? 0 : c.rate, rate);
        }
    }
    // Both bits set is no rate: the value stays.
    Poke(kControl2, 1u << 18);
    // Completes the contradictory state. The setter does not produce it in the cases above, so
    // both registers are written directly.
    Poke(115, 0x2);
    uint32_t rate = 99;
    EXPECT_FALSE(card->GetAudioRate(rate, 1));
    EXPECT_EQ(99u, rate);
}

// Bit 20 outranks bit 16: when it is set the count is 16 whatever bit 16 says. Otherwise bit 16
// chooses between 8 and 6.
TEST_F(AudioSystems, ChannelCountIsBit20ForSixteenElseBit16) {
    struct Case {
        const char* name;
        uint32_t channels;
        bool ok;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {"sixteen_leaves_bit16", 16, true, {W(kControl1, 0x100000, 20, 1)}},
        {"eight", 8, true, {W(kControl1, 0x100000, 20, 0), W(kControl1, 0x10000, 16, 1)}},
        {"six", 6, true, {W(kControl1, 0x100000, 20, 0), W(kControl1, 0x10000, 16, 0)}},
        {"seven", 7, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from eight channels makes two cases meaningful: six has to clear bit 16, and
        // the refused seven must still read back as 8.
        Poke(kControl1, 1u << 16);
        EXPECT_EQ(c.ok, card->SetNumberAudioChannels(c.channels, 0));
        EXPECT_EQ(c.writes, Log());
        uint32_t channels = 0;
        ASSERT_TRUE(card->GetNumberAudioChannels(channels, 0));
        EXPECT_EQ(c.ok ? c.channels : 8u, channels);
    }
}

// sdiInputs and hdmiInputs are put into the feature table before the call and decide whether bit
// 23 is written. readBack is separate from input because the getter does not return the input in
// one of the cases.
struct EmbeddedCase {
    const char* name;
    uint32_t input, audioSystem, sdiInputs, hdmiInputs;
    std::vector<std::string> writes;
    uint32_t readBack;
};

// Bit 16 is the low bit of the input and bit 23 the next one: input 3 writes 1 and 1. System 4
// works with inputs from 4 up, so 6 is stored as 2, that is 0 and 1, and read back as 4 + 2. With
// two SDI and two HDMI inputs, input 2 sets bit 23 but reads back as 0.
TEST_F(AudioSystems, EmbeddedInputTakesBit16AndBit23WhereTheDeviceNeedsIt) {
    const EmbeddedCase cases[] = {
        {"two_inputs_low_bit_only", 1, 0, 2, 1, {W(kSource1, 0x10000, 16, 1)}, 1},
        {"two_inputs_two_hdmi", 2, 0, 2, 2, {W(kSource1, 0x10000, 16, 0), W(kSource1, 0x800000, 23, 1)}, 0},
        {"four_inputs", 3, 0, 4, 0, {W(kSource1, 0x10000, 16, 1), W(kSource1, 0x800000, 23, 1)}, 3},
        {"system5_reaches_input7", 6, 4, 8, 0, {W(kSource5, 0x10000, 16, 0), W(kSource5, 0x800000, 23, 1)}, 6},
    };
    for (const EmbeddedCase& c : cases) {
        SCOPED_TRACE(c.name);
        card->numericFeatures[2038] = c.sdiInputs;
        card->numericFeatures[2029] = c.hdmiInputs;
        // Both source registers are cleared because the getter would otherwise see bits left by
        // the case before.
        Poke(kSource1, 0);
        Poke(kSource5, 0);
        EXPECT_TRUE(card->SetEmbeddedAudioInput(c.input, c.audioSystem));
        EXPECT_EQ(c.writes, Log());
        uint32_t input = 99;
        ASSERT_TRUE(card->GetEmbeddedAudioInput(input, c.audioSystem));
        EXPECT_EQ(c.readBack, input);
    }
    EXPECT_FALSE(card->SetEmbeddedAudioInput(8, 0));
}

// Source 2 needs only its code, 9. Source 0, the embedded one, writes code 1, then the input's two
// bits, and last bit 22 for the clock; input 2 becomes 0 in bit 16 and 1 in bit 23.
TEST_F(AudioSystems, InputSourceCodesAndTheEmbeddedClock) {
    card->numericFeatures[2046] = 8;
    card->numericFeatures[2038] = 4;
    EXPECT_TRUE(card->SetAudioSystemInputSource(0, 2, 0));
    EXPECT_EQ(std::vector<std::string>{W(kSource1, 0xFFFF, 0, 9)}, Log());
    Mark();
    EXPECT_TRUE(card->SetAudioSystemInputSource(0, 0, 2));
    const std::vector<std::string> want = {W(kSource1, 0xFFFF, 0, 1), W(kSource1, 0x10000, 16, 0),
                                           W(kSource1, 0x800000, 23, 1), W(kSource1, 0x400000, 22, 1)};
    EXPECT_EQ(want, Log());
    uint32_t source = 0, input = 0;
    ASSERT_TRUE(card->GetAudioSystemInputSource(0, source, input));
    EXPECT_EQ(0u, source);
    EXPECT_EQ(2u, input);

    // The codes do not follow the source numbers, so the two arrays are matched by position: code
    // 0 is source 1, code 9 is source 2. These sources have no embedded input, and the getter
    // reports 8, one past the last valid input.
    const uint32_t codes[] = {0, 9, 10, 11};
    const uint32_t sources[] = {1, 2, 3, 4};
    for (size_t i = 0; i < 4; ++i) {
        Poke(kSource1, codes[i]);
        ASSERT_TRUE(card->GetAudioSystemInputSource(0, source, input));
        EXPECT_EQ(sources[i], source);
        EXPECT_EQ(8u, input);
    }
    // A code without a source makes the getter fail, but it still assigns both outputs. Source 5
    // is likewise one past the last, and the setter below refuses it.
    Poke(kSource1, 5);
    EXPECT_FALSE(card->GetAudioSystemInputSource(0, source, input));
    EXPECT_EQ(5u, source);
    EXPECT_EQ(8u, input);
    EXPECT_FALSE(card->SetAudioSystemInputSource(0, 5, 0));
    // With two audio systems index 2 is the first invalid one; source 1 itself is valid.
    card->numericFeatures[2046] = 2;
    EXPECT_FALSE(card->SetAudioSystemInputSource(2, 1, 0));
}

// Each system has 8 MB counted down from the top of memory, playout in the lower 4 MB and capture
// in the upper. System 0 starts at 2048 - 8 = 2040 MB and captures at 2044 MB; index 8 starts at
// 2048 - 9 * 8 = 1976 MB.
TEST_F(AudioSystems, BuffersSitAtTheTopOfMemoryOnDevicesThatSizeFramesFromIt) {
    card->boolFeatures[49] = true;
    card->numericFeatures[2000] = 2048 * MB;
    card->numericFeatures[2047] = 9;  // eight systems and the mixer's
    struct Case {
        const char* name;
        uint32_t audioSystem;
        bool capture;
        uint32_t address;
    };
    const Case cases[] = {
        {"system1_playout", 0, false, 2040 * MB},
        {"system1_capture", 0, true, 2044 * MB},
        {"system2_playout", 1, false, 2032 * MB},
        {"mixer_region", 8, false, 2048 * MB - 72 * MB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t address = 1;
        ASSERT_TRUE(card->GetAudioMemoryOffset(0, address, c.audioSystem, c.capture));
        EXPECT_EQ(c.address, address);
    }
    uint32_t address = 1;
    // Index 9 is past the nine regions. The address is set to 0 on failure, not left at its old
    // value.
    EXPECT_FALSE(card->GetAudioMemoryOffset(0, address, 9, false));
    EXPECT_EQ(0u, address);
    EXPECT_TRUE(Log().empty()) << "4 MB buffers on these devices: no register read";
}

// Regression: with less memory than the regions need, the base wrapped to
// just below 4 GB instead of failing.
TEST_F(AudioSystems, MemoryTooSmallForTheRegionFailsInsteadOfWrapping) {
    // Two 8 MB regions fill the 16 MB exactly, so system 1 legitimately starts at address 0.
    // System 2 would need 24 MB and fails, also with 0: only the return value tells the two apart.
    card->boolFeatures[49] = true;
    card->numericFeatures[2000] = 16 * MB;
    card->numericFeatures[2047] = 8;
    uint32_t address = 1;
    EXPECT_TRUE(card->GetAudioMemoryOffset(0, address, 1, false));
    EXPECT_EQ(0u, address);
    EXPECT_FALSE(card->GetAudioMemoryOffset(0, address, 2, false));
    EXPECT_EQ(0u, address);
}

// With feature 49 off the buffer size comes from bit 31 of the control register, and the capture
// buffer starts one buffer size after playout. The offset 0x100 is in both addresses and cancels
// out in the difference.
TEST_F(AudioSystems, CaptureBufferFollowsAtTheReadOffsetOfTheBufferSize) {
    card->boolFeatures[49] = false;
    card->numericFeatures[2047] = 8;
    uint32_t playout = 0, capture = 0;
    Poke(kControl1, 0);  // 1 MB buffers
    ASSERT_TRUE(card->GetAudioMemoryOffset(0x100, playout, 0, false));
    ASSERT_TRUE(card->GetAudioMemoryOffset(0x100, capture, 0, true));
    EXPECT_EQ(0x100000u, capture - playout);
    uint32_t wrap = 0;
    ASSERT_TRUE(card->GetAudioWrapAddress(wrap, 0));
    // The wrap address lies below the buffer's end: 4 KB below for 1 MB, and 16 KB below for 4 MB.
    EXPECT_EQ(0xFF000u, wrap);
    Poke(kControl1, 1u << 31);  // 4 MB buffers
    // Only the capture address is fetched again; the comparison relies on the playout address
    // being the same for both buffer sizes.
    ASSERT_TRUE(card->GetAudioMemoryOffset(0x100, capture, 0, true));
    EXPECT_EQ(0x400000u, capture - playout);
    ASSERT_TRUE(card->GetAudioWrapAddress(wrap, 0));
    EXPECT_EQ(0x3FC000u, wrap);
}

// Two channels make a pair, so 16, 8 and 6 channels give 8, 4 and 3 pairs. The largest count runs
// first, so marks left from it would show up in the smaller cases.
TEST_F(AudioSystems, WholeSystemNonPCMMarksEveryPairOfTheChannelCount) {
    const std::pair<uint32_t, uint32_t> cases[] = {{16, 8}, {8, 4}, {6, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        ASSERT_TRUE(card->SetNumberAudioChannels(c.first, 0));
        ASSERT_TRUE(card->SetAudioPCMControl(0, true));
        // Pair 40 stands for stale content; the getter has to replace the set, not add to it. The
        // set is ordered, so rbegin() is the highest pair reported.
        QRX4AudioChannelPairs pairs = {QRX4AudioChannelPair(40)};
        ASSERT_TRUE(card->GetAudioPCMControl(0, pairs));
        ASSERT_EQ(c.second, pairs.size());
        EXPECT_EQ(QRX4AudioChannelPair(c.second - 1), *pairs.rbegin());
    }
}

TEST_F(AudioSystems, PairBitsOfTheSystemsByteInThePCMRegister) {
    card->boolFeatures[35] = true;
    // Sixteen channels bring all eight pairs into play, and the Mark() after it keeps this write
    // out of the count of eight.
    ASSERT_TRUE(card->SetNumberAudioChannels(16, 5));
    Mark();
    ASSERT_TRUE(card->SetAudioPCMControl(5, QRX4AudioChannelPairs{QRX4_AudioChannel3_4, QRX4AudioChannelPair(7)}));
    const std::vector<std::string> writes = Log();
    ASSERT_EQ(8u, writes.size());
    // System 5 owns bits 8 to 15, one for each pair. Pairs absent from the set are written as 0,
    // not skipped, so the call replaces the previous choice: pair 0 clears bit 8, pairs 1 and 7
    // set bits 9 and 15.
    EXPECT_EQ(W(497, 1u << 8, 8, 0), writes[0]);
    EXPECT_EQ(W(497, 1u << 9, 9, 1), writes[1]);
    EXPECT_EQ(W(497, 1u << 15, 15, 1), writes[7]);
    QRX4AudioChannelPairs pairs;
    ASSERT_TRUE(card->GetAudioPCMControl(5, pairs));
    EXPECT_EQ((QRX4AudioChannelPairs{QRX4_AudioChannel3_4, QRX4AudioChannelPair(7)}), pairs);
    card->boolFeatures[35] = false;
    EXPECT_FALSE(card->SetAudioPCMControl(5, 1, true));
}

// Seven pairs are examined: bit 31 of audio system 1's source select (pair
// 7's place) is not, so pair 7 is never reported, present or not.
TEST_F(AudioSystems, DetectedAESPairsNeverReportPairSeven) {
    card->boolFeatures[8] = true;
    struct Case {
        const char* name;
        uint32_t status, select;
        QRX4AudioChannelPairs want;
    };
    // A clear bit means present. Pairs 0 to 3 come from bits 24 to 27 of register 22, pairs 4 to 6
    // from bits 28 to 30 of the source select. Status 0x0A000000 has bits 25 and 27 set, which
    // leaves pairs 0 and 2.
    const Case cases[] = {
        {"all_present", 0, 0, {QRX4AudioChannelPair(0), QRX4AudioChannelPair(1), QRX4AudioChannelPair(2),
                                QRX4AudioChannelPair(3), QRX4AudioChannelPair(4), QRX4AudioChannelPair(5),
                                QRX4AudioChannelPair(6)}},
        {"only_bit31_clear", 0x0F000000, 0x70000000, {}},
        {"only_bit31_set", 0x0F000000, 0x80000000, {QRX4AudioChannelPair(4), QRX4AudioChannelPair(5),
                                                     QRX4AudioChannelPair(6)}},
        {"low_nibble_from_the_input_status", 0x0A000000, 0xF0000000, {QRX4AudioChannelPair(0),
                                                                       QRX4AudioChannelPair(2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Poke(22, c.status);
        Poke(kSource1, c.select);
        QRX4AudioChannelPairs pairs = {QRX4AudioChannelPair(30)};
        ASSERT_TRUE(card->GetDetectedAESChannelPairs(pairs));
        EXPECT_EQ(c.want, pairs);
    }
    card->boolFeatures[8] = false;
    QRX4AudioChannelPairs pairs;
    EXPECT_FALSE(card->GetDetectedAESChannelPairs(pairs));
}

// Here a set bit means present, the reverse of the AES status. System 1 uses bits 8 to 15: 0xA5 is
// 10100101 in binary, so pairs 0, 2, 5 and 7 are found. System 0's byte is zero, so its pair 0 is
// absent.
TEST_F(AudioSystems, DetectedPairsComeFromTheSystemsDetectByte) {
    Poke(23, 0x0000A500);
    QRX4AudioChannelPairs pairs;
    ASSERT_TRUE(card->GetDetectedAudioChannelPairs(1, pairs));
    EXPECT_EQ((QRX4AudioChannelPairs{QRX4AudioChannelPair(0), QRX4AudioChannelPair(2), QRX4AudioChannelPair(5),
                                     QRX4AudioChannelPair(7)}),
              pairs);
    bool present = true;
    ASSERT_TRUE(card->IsAudioChannelPairPresent(0, 0, present));
    EXPECT_FALSE(present);
}

// Without the feature the request is refused, not turned into an immediate start. With it, bit 10
// is set before bit 8 is cleared, so the start condition is in place when the reset is released.
TEST_F(AudioSystems, StartAtVerticalBlankingNeedsItsFeature) {
    card->boolFeatures[108] = false;
    EXPECT_FALSE(card->StartAudioInput(0, true));
    EXPECT_TRUE(Log().empty());
    card->boolFeatures[108] = true;
    ASSERT_TRUE(card->StartAudioInput(0, true));
    EXPECT_EQ((std::vector<std::string>{W(kControl1, 0x400, 10, 1), W(kControl1, 0x100, 8, 0)}), Writes());
    Mark();
    // Without the second argument only the reset bit is cleared. Running is the inverse of that
    // bit, as the stop below confirms.
    ASSERT_TRUE(card->StartAudioOutput(1));
    EXPECT_EQ((std::vector<std::string>{W(kControl2, 0x200, 9, 0)}), Writes());
    bool running = false;
    ASSERT_TRUE(card->IsAudioOutputRunning(1, running));
    EXPECT_TRUE(running);
    ASSERT_TRUE(card->StopAudioOutput(1));
    ASSERT_TRUE(card->IsAudioOutputRunning(1, running));
    EXPECT_FALSE(running);
}

// The reset forms never start at the vertical, even where the card could.
TEST_F(AudioSystems, ResetFormsStopOrStartAtOnce) {
    // The feature is on so that a start at the vertical would be possible; otherwise the loop
    // below would prove nothing.
    card->boolFeatures[108] = true;
    ASSERT_TRUE(card->SetAudioOutputReset(1, true));
    ASSERT_TRUE(card->SetAudioInputReset(0, true));
    EXPECT_EQ((std::vector<std::string>{W(kControl2, 0x200, 9, 1), W(kControl1, 0x100, 8, 1)}), Writes());
    bool reset = false;
    ASSERT_TRUE(card->GetAudioOutputReset(1, reset));
    EXPECT_TRUE(reset);
    // Preset to the opposite of the expected answer, since true is still there from the output
    // check.
    reset = false;
    ASSERT_TRUE(card->GetAudioInputReset(0, reset));
    EXPECT_TRUE(reset);
    Mark();
    ASSERT_TRUE(card->SetAudioOutputReset(1, false));
    ASSERT_TRUE(card->SetAudioInputReset(0, false));
    for (const std::string& w : Writes())
        EXPECT_NE(W(kControl1, 0x400, 10, 1), w) << "started at the vertical";
    ASSERT_TRUE(card->GetAudioOutputReset(1, reset));
    EXPECT_FALSE(reset);
    reset = true;
    ASSERT_TRUE(card->GetAudioInputReset(0, reset));
    EXPECT_FALSE(reset);
    // A failed read leaves the flag as it was.
    EXPECT_FALSE(card->GetAudioOutputReset(8, reset));
    EXPECT_FALSE(card->GetAudioInputReset(8, reset));
    EXPECT_FALSE(reset);
    EXPECT_FALSE(card->SetAudioOutputReset(8, true));
}

// Without frame-count-from-memory every system's buffer is the last frame
// of its channel: with equal formats two running systems share a block.
TEST_F(AudioSystems, StartingOverAnotherRunningBufferWarnsOnce) {
    card->boolFeatures[49] = false;
    card->numericFeatures[2019] = 2;
    card->numericFeatures[2047] = 2;
    // The systems that could share the block are stopped first, and Mark() then discards lines
    // written on the way. Input 1 starts before input 0, so the warning must come from the second
    // start.
    ASSERT_TRUE(card->StopAudioInput(0));
    ASSERT_TRUE(card->StopAudioOutput(0));
    ASSERT_TRUE(card->StopAudioOutput(1));
    Mark();
    ASSERT_TRUE(card->StartAudioInput(1));
    EXPECT_TRUE(Lines().empty()) << "alone in its block";
    ASSERT_TRUE(card->StartAudioInput(0));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(1u, lines.size());
    char prefix[64];
    // A line begins with its severity, 4, and the card's address in sixteen upper-case hex digits.
    // The fixture's Prefix() pads to eight, so the text is built here.
    std::snprintf(prefix, sizeof prefix, "4 0x%016" PRIXPTR "::CQRX4Card::StartAudioInput: ",
                  reinterpret_cast<uintptr_t>(card.get()));
    const std::string want = std::string(prefix) + "Aud1 memory overlap/interference: 8MB Frm";
    // Only the beginning is compared, because the frame number after it depends on the card's
    // memory layout. Both users are listed as writers since both are capturing.
    EXPECT_EQ(want, lines[0].substr(0, want.size()));
    EXPECT_NE(std::string::npos, lines[0].find(": Aud1 Write, Aud2 Write")) << lines[0];
}

}  // namespace

namespace {

// An empty set succeeds without an access. When system 0's write fails, marked by the last
// argument of W, system 1 is still written and the result is false, so a false return does not
// mean that nothing changed.
TEST_F(AudioSystems, SetOverloadsGoOnAfterAFailedMember) {
    card->boolFeatures[49] = true;
    EXPECT_TRUE(card->SetNumberAudioChannels(16, QRX4AudioSystemSet()));
    EXPECT_TRUE(Log().empty());
    Fail(RegFile::kWrite, kControl1);
    EXPECT_FALSE(card->SetNumberAudioChannels(16, QRX4AudioSystemSet{QRX4_AUDIOSYSTEM_1, QRX4_AUDIOSYSTEM_2}));
    EXPECT_EQ((std::vector<std::string>{W(kControl1, 0x100000, 20, 1, true), W(kControl2, 0x100000, 20, 1)}), Log());
    Mark();
    // Size 0 is not available while feature 49 is on, and the set form passes that refusal on
    // without touching a register.
    EXPECT_FALSE(card->SetAudioBufferSize(0, QRX4AudioSystemSet{QRX4_AUDIOSYSTEM_2}));
    EXPECT_TRUE(Log().empty()) << "4 MB only on these devices";
    EXPECT_FALSE(card->SetAudioLoopBack(2, QRX4AudioSystemSet{QRX4_AUDIOSYSTEM_2}));
}

}  // namespace
