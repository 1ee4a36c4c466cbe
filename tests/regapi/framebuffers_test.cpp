/*
 * Exercises the frame store side of the card: pixel format, buffer size and count, per-channel
 * control fields, and enabling channels. Most tests drive a setter, then compare the writes that
 * reached the simulated registers, and several also check the cached size and count or the logged
 * lines. Buffer size normally follows geometry and pixel format, but an override bit in channel
 * 1's control register makes it follow a size code instead. Injected failures show which steps a
 * call abandons and which it still carries out.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/regapi/videofixture.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"

namespace {

// Control registers are not evenly spaced, so a channel's register cannot be computed from channel
// 1's by a fixed step.
const uint32_t kRegCh1Control = 1;
const uint32_t kRegCh2Control = 5;
const uint32_t kRegCh3Control = 257;
const uint32_t kRegCh4Control = 260;
// The bit is inverted: writing 1 turns a channel off and 0 turns it on.
const uint32_t kDisable = 0x80;
// Bit 29 of channel 1's control register, separate from the size code in bits 20 and 21.
const uint32_t kOverride = 0x20000000;

class FrameBuffers : public VideoTest {
protected:
    // Numeric feature 2025 is the number of frame stores that the enable calls walk, four here.
    void SetUp() override {
        // Frame size follows the pixel format on this model (large class, feature 1).
        OpenModel(kEvIP, Kinds({1}), {{2009, 4}, {2025, 4}});
        // Gives each test 8-bit YCbCr as its current format, which the change messages and the
        // same-format test depend on. The Mark that follows keeps setup out of the compared logs.
        SimPoke(kRegCh1Control, QRX4_FBF_8BIT_YCBCR << 1);
        Mark();
    }
};

// A format code is split over the control register: its low four bits sit in mask 0x1E and its
// fifth bit in bit 6. The 48-bit RGB code has zero low bits and the fifth bit set, so testing the
// first field alone would miss half of the change.
TEST_F(FrameBuffers, FormatChangeUpdatesTheCacheAndLogsIt) {
    ASSERT_TRUE(card->SetFrameBufferFormat(0, QRX4_FBF_48BIT_RGB));
    EXPECT_EQ(QRX4_FBF_48BIT_RGB << 1 & 0x1E, SimPeek(kRegCh1Control) & 0x1E);
    EXPECT_EQ(0x40u, SimPeek(kRegCh1Control) & 0x40);  // format bit 4
    // Taken from the device table rather than written as a number, so the expected count follows
    // the model's own data.
    const uint16_t count = QRX4DeviceFrameCountFor(QRX4DeviceID(kEvIP), QRX4_FG_1920x1080, QRX4_FBF_48BIT_RGB);
    EXPECT_EQ(0x1000000u, card->GetFrameBufferSize());
    EXPECT_EQ(count, card->GetNumFrameBuffers());
    EXPECT_EQ(std::vector<std::string>{"6 " + Prefix("CQRX4Card::SetFrameBufferFormat") + "'" + DisplayName() +
                                       "': Channel 1 FBF changed from QRX4_FBF_8BIT_YCBCR to QRX4_FBF_48BIT_RGB "
                                       "(FBSize=0x01000000 numFBs=" +
                                       std::to_string(count) + ")"},
              Lines());
}

// The register write goes out even when nothing changes; only the message depends on a difference
// between old and new format.
TEST_F(FrameBuffers, SameFormatAgainWritesButLogsNothing) {
    ASSERT_TRUE(card->SetFrameBufferFormat(0, QRX4_FBF_8BIT_YCBCR));
    EXPECT_TRUE(Logged(W(kRegCh1Control, 0x1E, 1, QRX4_FBF_8BIT_YCBCR)));
    EXPECT_TRUE(Lines().empty());
}

TEST_F(FrameBuffers, FailedChangeIsLoggedAndStillWritesThePayloadIdentifiers) {
    // Refuses writes to this one register, so the identifier writes that go elsewhere still
    // succeed.
    Fail(RegFile::kWrite, kRegCh1Control);
    EXPECT_FALSE(card->SetFrameBufferFormat(0, QRX4_FBF_48BIT_RGB, 1, 2, 3));
    const std::vector<std::string> w = Writes();
    ASSERT_EQ(4u, w.size());  // the refused low bits, no bit 4, three identifier values
    // The last argument marks a refused write. The value is 0 because only the low four bits of
    // the 48-bit RGB code belong in this field.
    EXPECT_EQ(W(kRegCh1Control, 0x1E, 1, 0, true), w[0]);
    EXPECT_EQ(std::vector<std::string>{"3 " + Prefix("CQRX4Card::SetFrameBufferFormat") + "'" + DisplayName() +
                                       "': Failed to change channel 1 FBF from QRX4_FBF_8BIT_YCBCR to "
                                       "QRX4_FBF_48BIT_RGB"},
              Lines());
}

TEST_F(FrameBuffers, SizeCodeSetsTheOverrideAndKeepsTheOtherBits) {
    // Presets unrelated bits. Code 2 at bit 20 adds 0x200000 and the override adds 0x20000000, so
    // the single full-register write must be 0x20200203.
    SimPoke(kRegCh1Control, 0x00000203);
    Mark();
    ASSERT_TRUE(card->SetFrameBufferSizeCode(2));
    EXPECT_TRUE(Logged(W(kRegCh1Control, 0xFFFFFFFF, 0, 0x20200203)));
    EXPECT_TRUE(card->IsFrameBufferSizeOverridden());
    // Code 2 stands for 8 MiB, and the cache is already updated when the setter returns.
    EXPECT_EQ(0x800000u, card->GetFrameBufferSize());
    EXPECT_EQ(card->GetNumberOfFrames(), card->GetNumFrameBuffers());
    uint32_t code = 0;
    ASSERT_TRUE(card->GetFrameBufferSizeCode(6, code));  // any channel reads channel 1's field
    EXPECT_EQ(2u, code);

    // Under quad frames the size code counts a quarter raster.
    card->boolFeatures[7] = true;
    // Together with feature 7 this puts the card in quad frames. The code still reads 2, but each
    // frame now takes four times 8 MiB, giving 32 MiB and a quarter as many frames.
    SimPoke(267, 0x8);
    uint32_t size = 0, count = 0;
    ASSERT_TRUE(card->RefreshFrameBufferSizeAndCount(size, count));
    EXPECT_EQ(32u * 1024 * 1024, size);
    EXPECT_EQ(card->GetNumberOfFrames() / 4, count);
}

// The code has two bits, 20 and 21, so 3 is the largest that fits; a 4 shifted into place would
// land in bit 22, outside the field. Both setters must refuse it before any request.
TEST_F(FrameBuffers, SizeCodesAboveThreeWriteNothing) {
    EXPECT_FALSE(card->SetFrameBufferSizeCode(16));
    EXPECT_FALSE(card->SetFrameBufferSizeCode(4));
    EXPECT_FALSE(card->SetFrameBufferSizeBits(0, 4));
    EXPECT_TRUE(Log().empty());
    // Channel index 5 still lands in channel 1's register, the one place where the size code is
    // kept.
    ASSERT_TRUE(card->SetFrameBufferSizeBits(5, 3));
    EXPECT_EQ(std::vector<std::string>{W(kRegCh1Control, 0x300000, 20, 3)}, Writes());
    EXPECT_FALSE(card->IsFrameBufferSizeOverridden());  // the bits alone set no override
}

// Without the override there is no size code to follow, so the refresh returns false and leaves
// both outputs at 7.
TEST_F(FrameBuffers, RefreshDeclinesWithoutTheOverride) {
    uint32_t size = 7, count = 7;
    EXPECT_FALSE(card->RefreshFrameBufferSizeAndCount(size, count));
    EXPECT_EQ(7u, size);
    EXPECT_EQ(7u, count);
    EXPECT_TRUE(card->IsFrameSizeChangeNeededForFormat(QRX4_FG_1920x1080, QRX4_FBF_8BIT_YCBCR, QRX4_FBF_48BIT_RGB));
    // 10-bit RGB fits the same buffer size as 8-bit YCbCr on this model, while 48-bit RGB does
    // not.
    EXPECT_FALSE(card->IsFrameSizeChangeNeededForFormat(QRX4_FG_1920x1080, QRX4_FBF_8BIT_YCBCR, QRX4_FBF_10BIT_RGB));
    SimPoke(kRegCh1Control, kOverride);
    // The same question was answered with true above: once the override is set, the format no
    // longer decides the size.
    EXPECT_FALSE(card->IsFrameSizeChangeNeededForFormat(QRX4_FG_1920x1080, QRX4_FBF_8BIT_YCBCR, QRX4_FBF_48BIT_RGB));
}

TEST_F(FrameBuffers, GeometryChangeRecomputesTheCache) {
    // Quad geometry depends on this feature, which the fixture leaves out.
    card->boolFeatures[7] = true;
    ASSERT_TRUE(card->SetFrameGeometry(QRX4_FG_4x1920x1080));
    // The register holds the quarter raster, the cache the whole one.
    EXPECT_TRUE(Logged(W(0, 0x78, 3, QRX4_FG_1920x1080)));
    EXPECT_EQ(QRX4DeviceFrameBufferSizeFor(QRX4DeviceID(kEvIP), QRX4_FG_4x1920x1080, QRX4_FBF_8BIT_YCBCR),
              card->GetFrameBufferSize());
}

// One row pairs a setter with its getter, the single write expected between them and the value
// that must come back.
struct FieldCase {
    const char* name;
    std::function<bool(FeatureCard&)> set;
    std::function<bool(FeatureCard&, uint32_t&)> get;
    std::string write;
    uint32_t want;  // what the getter then reads
};

// Row names count channels from 1, the calls from 0. Some rows reach channels 5 and 8 although the
// fixture reports four frame stores: these setters accept an index beyond the count that limits
// the enable calls. The PCI frame row passes false to skip the wait for a vertical, since no clock
// is driven in this test.
const FieldCase kFields[] = {
    {"mode_channel2_capture", [](FeatureCard& c) { return c.SetMode(1, 1); },
     [](FeatureCard& c, uint32_t& v) { return c.GetMode(1, v); }, W(kRegCh2Control, 0x1, 0, 1), 1},
    {"orientation_channel4", [](FeatureCard& c) { return c.SetFrameBufferOrientation(3, 1); },
     [](FeatureCard& c, uint32_t& v) { return c.GetFrameBufferOrientation(3, v); }, W(kRegCh4Control, 0x400, 10, 1), 1},
    {"drt_display_channel2", [](FeatureCard& c) { return c.SetDRTDisplay(1, 1); },
     [](FeatureCard& c, uint32_t& v) { return c.GetDRTDisplay(1, v); }, W(kRegCh2Control, 0x800, 11, 1), 1},
    {"dither_channel5", [](FeatureCard& c) { return c.SetDitherFor8BitInputs(4, 1); },
     [](FeatureCard& c, uint32_t& v) { return c.GetDitherFor8BitInputs(4, v); }, W(384, 0x10000, 16, 1), 1},
    {"bit18_channel8", [](FeatureCard& c) { return c.SetChannelControlBit18(7, 1); },
     [](FeatureCard& c, uint32_t& v) { return c.GetChannelControlBit18(7, v); }, W(396, 0x40000, 18, 1), 1},
    {"channel1_bit5", [](FeatureCard& c) { return c.SetChannel1ControlBit5(1); },
     [](FeatureCard& c, uint32_t& v) { return c.GetChannel1ControlBit5(v); }, W(kRegCh1Control, 0x20, 5, 1), 1},
    {"input_frame_channel3", [](FeatureCard& c) { return c.SetInputFrame(2, 12); },
     [](FeatureCard& c, uint32_t& v) { return c.GetInputFrame(2, v); }, W(259, 0xFFFFFFFF, 0, 12), 12},
    {"output_frame_channel8", [](FeatureCard& c) { return c.SetOutputFrame(7, 30); },
     [](FeatureCard& c, uint32_t& v) { return c.GetOutputFrame(7, v); }, W(397, 0xFFFFFFFF, 0, 30), 30},
    {"pci_frame_channel3_no_wait", [](FeatureCard& c) { return c.SetPCIAccessFrame(2, 4, false); },
     [](FeatureCard& c, uint32_t& v) { return c.GetPCIAccessFrame(2, v); }, W(289, 0xFFFFFFFF, 0, 4), 4},
    {"pulldown_channel1", [](FeatureCard& c) { return c.SetPulldownMode(0, true); },
     [](FeatureCard& c, uint32_t& v) {
         // The getter fills a bool, so a local carries the result into the word. It starts as
         // false, so a getter that stores nothing misses the wanted 1.
         bool b = false;
         const bool ok = c.GetPulldownMode(0, b);
         v = uint32_t(b);
         return ok;
     },
     W(165, 0x4, 2, 1), 1},
    {"default_out_mode", [](FeatureCard& c) { return c.SetDefaultVideoOutMode(3); },
     [](FeatureCard& c, uint32_t& v) { return c.GetDefaultVideoOutMode(v); }, W(10272, 0xFFFFFFFF, 0, 3), 3},
    {"secondary_format", [](FeatureCard& c) { return c.SetSecondaryVideoFormat(QRX4_FORMAT_720p50); },
     [](FeatureCard& c, uint32_t& v) {
         // Starts from a format other than the expected one, so an untouched output fails the
         // comparison.
         QRX4VideoFormat f = QRX4_FORMAT_UNKNOWN;
         const bool ok = c.GetSecondaryVideoFormat(f);
         v = uint32_t(f);
         return ok;
     },
     W(10021, 0xFFFFFFFF, 0, QRX4_FORMAT_720p50), QRX4_FORMAT_720p50},
    {"frame_pulse_enable", [](FeatureCard& c) { return c.SetFramePulseEnable(true); },
     [](FeatureCard& c, uint32_t& v) {
         bool b = false;
         const bool ok = c.GetFramePulseEnable(b);
         v = uint32_t(b);
         return ok;
     },
     W(108, 0x40, 6, 1), 1},
    {"frame_pulse_reference", [](FeatureCard& c) { return c.SetFramePulseReference(QRX4_REFERENCE_INPUT3); },
     [](FeatureCard& c, uint32_t& v) {
         // Starts as invalid for the same reason. This field shares register 108 with the enable
         // bit, at bits 8 to 11 instead of bit 6.
         QRX4ReferenceSource r = QRX4_REFERENCE_INVALID;
         const bool ok = c.GetFramePulseReference(r);
         v = uint32_t(r);
         return ok;
     },
     W(108, 0xF00, 8, QRX4_REFERENCE_INPUT3), QRX4_REFERENCE_INPUT3},
};

class ChannelField : public FrameBuffers, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(ChannelField, WritesItsFieldAndReadsItBack) {
    // Needed by the two frame pulse rows, whose calls are refused without it.
    card->boolFeatures[87] = true;
    ASSERT_TRUE(GetParam().set(*card));
    // Only writes are compared, so a setter may read first, but it must write exactly once.
    EXPECT_EQ(std::vector<std::string>{GetParam().write}, Writes());
    uint32_t value = 0xDEAD;
    ASSERT_TRUE(GetParam().get(*card, value));
    EXPECT_EQ(GetParam().want, value);
}

INSTANTIATE_TEST_SUITE_P(RegApi, ChannelField, ::testing::ValuesIn(kFields),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The fixture does not turn feature 87 on, so both calls must fail before touching a register.
TEST_F(FrameBuffers, FramePulseNeedsItsFeature) {
    bool on = false;
    EXPECT_FALSE(card->SetFramePulseEnable(true));
    EXPECT_FALSE(card->GetFramePulseEnable(on));
    EXPECT_TRUE(Log().empty());
}

TEST_F(FrameBuffers, SetOverloadTriesEveryMember) {
    // The middle member is no valid channel. It makes the result false, yet channel 3 after it is
    // still written, so false does not mean that nothing changed.
    EXPECT_FALSE(card->SetMode({QRX4_CHANNEL1, QRX4Channel(9), QRX4_CHANNEL3}, 1));
    EXPECT_EQ((std::vector<std::string>{W(kRegCh1Control, 0x1, 0, 1), W(kRegCh3Control, 0x1, 0, 1)}), Writes());
    Mark();
    // An empty set has no member that could fail, so it succeeds without a request.
    EXPECT_TRUE(card->DisableChannels({}));
    EXPECT_TRUE(Log().empty());
}

struct EnableCase {
    const char* name;
    QRX4ChannelSet set;
    // When true, each frame store missing from the set is switched off explicitly, not left as it
    // was.
    bool disableOthers;
    std::vector<std::string> want;
};

// The writes follow the frame stores in ascending order, not members first and others after.
// Channel 6 lies past the four stores, so it is skipped without turning the result false. An empty
// set with the others disabled switches all four stores off.
const EnableCase kEnables[] = {
    {"members_and_others_disabled", {QRX4_CHANNEL1, QRX4_CHANNEL3}, true,
     {W(kRegCh1Control, kDisable, 7, 0), W(kRegCh2Control, kDisable, 7, 1), W(kRegCh3Control, kDisable, 7, 0),
      W(kRegCh4Control, kDisable, 7, 1)}},
    {"members_only", {QRX4_CHANNEL1, QRX4_CHANNEL3}, false,
     {W(kRegCh1Control, kDisable, 7, 0), W(kRegCh3Control, kDisable, 7, 0)}},
    {"past_the_frame_stores", {QRX4_CHANNEL4, QRX4_CHANNEL6}, false, {W(kRegCh4Control, kDisable, 7, 0)}},
    {"empty_disables_all", {}, true,
     {W(kRegCh1Control, kDisable, 7, 1), W(kRegCh2Control, kDisable, 7, 1), W(kRegCh3Control, kDisable, 7, 1),
      W(kRegCh4Control, kDisable, 7, 1)}},
};

class EnableChannels : public FrameBuffers, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(EnableChannels, WalksTheFrameStores) {
    EXPECT_TRUE(card->EnableChannels(GetParam().set, GetParam().disableOthers));
    EXPECT_EQ(GetParam().want, Writes());
}

INSTANTIATE_TEST_SUITE_P(RegApi, EnableChannels, ::testing::ValuesIn(kEnables),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(FrameBuffers, OnlyFailedEnablesCount) {
    Fail(RegFile::kWrite, kRegCh2Control);
    // Channel 2 is merely one of the others here, so its refused disable does not spoil the
    // result.
    EXPECT_TRUE(card->EnableChannels({QRX4_CHANNEL1}, true));
    Fail(RegFile::kWrite, kRegCh1Control);
    EXPECT_FALSE(card->EnableChannels({QRX4_CHANNEL1, QRX4_CHANNEL4}, false));
    EXPECT_TRUE(Logged(W(kRegCh4Control, kDisable, 7, 0)));  // tried after the failure
    // With no frame stores there is nothing to walk: the call succeeds and sends no request, even
    // for channel 1.
    card->numericFeatures[2025] = 0;
    Mark();
    EXPECT_TRUE(card->EnableChannels({QRX4_CHANNEL1}, true));
    EXPECT_TRUE(Log().empty());
}

TEST_F(FrameBuffers, ListsEnabledAndDisabledChannels) {
    ASSERT_TRUE(card->EnableChannels({QRX4_CHANNEL2, QRX4_CHANNEL4}, true));
    // Channel 8 is put in beforehand to show that the call replaces the set's content instead of
    // adding to it.
    QRX4ChannelSet enabled = {QRX4_CHANNEL8}, disabled;
    ASSERT_TRUE(card->GetEnabledChannels(enabled));
    ASSERT_TRUE(card->GetDisabledChannels(disabled));
    EXPECT_EQ((QRX4ChannelSet{QRX4_CHANNEL2, QRX4_CHANNEL4}), enabled);
    EXPECT_EQ((QRX4ChannelSet{QRX4_CHANNEL1, QRX4_CHANNEL3}), disabled);
    // The last two arguments let 0 matching reads pass and then refuse 1, so only the first read
    // of channel 3 fails.
    Fail(RegFile::kRead, kRegCh3Control, 0, 1);
    EXPECT_FALSE(card->GetEnabledChannels(enabled));
    EXPECT_EQ((QRX4ChannelSet{QRX4_CHANNEL2, QRX4_CHANNEL4}), enabled);  // the others still asked
}

// Channel 6 shares register 165 with channel 1, while channel 2 has 166. Index 8 is one past the
// last channel and is refused.
TEST_F(FrameBuffers, PulldownOfChannelTwoOnlyHasItsOwnRegister) {
    ASSERT_TRUE(card->SetPulldownMode(5, true));
    ASSERT_TRUE(card->SetPulldownMode(1, true));
    EXPECT_EQ((std::vector<std::string>{W(165, 0x4, 2, 1), W(166, 0x4, 2, 1)}), Writes());
    EXPECT_FALSE(card->SetPulldownMode(8, true));
}

// The lowest mode bit goes to bit 17 and the rest to bits 25 and 26. Mode 5 is binary 101, so the
// writes carry 1 and 2, and reading joins them again as 1 + 2 * 2.
TEST_F(FrameBuffers, ConversionModeSpansTwoFields) {
    ASSERT_TRUE(card->SetFrameBufferConversionMode(2, 5));
    EXPECT_EQ((std::vector<std::string>{W(kRegCh3Control, 0x20000, 17, 1), W(kRegCh3Control, 0x6000000, 25, 2)}),
              Writes());
    uint32_t mode = 0;
    ASSERT_TRUE(card->GetFrameBufferConversionMode(2, mode));
    EXPECT_EQ(5u, mode);
    // Lets the first read pass and refuses the second, so the lower part arrives but the upper
    // does not.
    Fail(RegFile::kRead, kRegCh3Control, 1, 1);
    EXPECT_FALSE(card->GetFrameBufferConversionMode(2, mode));
    EXPECT_EQ(5u, mode);  // its first value
    Fail(RegFile::kWrite, kRegCh3Control, 0, 1);
    Mark();
    EXPECT_FALSE(card->SetFrameBufferConversionMode(2, 6));
    // Mode 6 has a zero low bit. Once that write is refused the upper part is not sent, so the
    // register keeps its old mode rather than a mixture of two.
    EXPECT_EQ(std::vector<std::string>{W(kRegCh3Control, 0x20000, 17, 0, true)}, Writes());
}

TEST_F(FrameBuffers, SwapExchangesTheFramesThenWaitsForTheVertical) {
    // The test runs on one thread, so the vertical has to be raised before the call that waits for
    // it. The subscription comes ahead of the tick so that the event is there for the swap to
    // find.
    ASSERT_TRUE(RegFile::SetManualClock(0, true));
    ASSERT_TRUE(card->SubscribeOutputVerticalEvent(0));
    ASSERT_TRUE(RegFile::Tick(0, 0));
    SimPoke(2, 5);  // PCI access frame
    SimPoke(3, 9);  // output frame
    EXPECT_TRUE(card->SwapPCIAccessAndOutputFrames(0));
    EXPECT_EQ(9u, SimPeek(2));
    EXPECT_EQ(5u, SimPeek(3));
    // A refused step stops the swap before the wait.
    Fail(RegFile::kWrite, 3);
    EXPECT_FALSE(card->SwapPCIAccessAndOutputFrames(0));
    // The swap would have put 5 here had it gone on after the refused output frame write, so the
    // PCI access frame stays as it was.
    EXPECT_EQ(9u, SimPeek(2));
}

}  // namespace
