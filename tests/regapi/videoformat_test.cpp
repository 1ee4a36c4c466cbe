/*
 * Each test opens a card model on simulated registers, calls the card's setters and getters, and
 * checks the returned values against both the register contents and the access log. SimPoke plants
 * a state, SimPeek reads one back, Fail makes a single register refuse, and Mark starts a fresh
 * stretch of log for Writes, Log and Logged to judge. Table-driven suites run one body over many
 * rows, and the plain tests cover order of writes, failures and channel selection. Feature maps on
 * the card decide which modes it offers, so a test sets them before the calls that depend on them.
 * The last group covers a multi-raster channel, which keeps its fields in a control register of
 * its own.
 */
#include <gtest/gtest.h>

#include "tests/regapi/videofixture.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {

const uint32_t kRegGlobalControl = 0;
const uint32_t kRegGlobalControl2 = 267;
// Channel index n keeps its record at this register plus n, so index 2 uses 10403.
const uint32_t kVRegVideoFormatCh1 = 10401;
const uint32_t kVRegProgressivePicture = 10260;
const uint32_t kVRegEveryFrameTaskFilter = 10270;
// Bit 16 of register 267. The tests turn on feature 34 along with it when channels are to hold
// formats of their own.
const uint32_t kIndependentBit = 0x10000;
const uint32_t kMultiRasterModel = 0x10798400;
const uint32_t kRegMRSupport = 5959;
// Bits 0-3 hold the standard, the rate starts at bit 4, bits 8-15 hold the input frame and bit 20
// enables the channel.
const uint32_t kRegMROutControl = 5956;

// One format set on one feature mix. Where set and want differ, the registers cannot express the
// request on that card, and the row pins down what comes back instead.
struct RoundTripCase {
    const char* name;
    std::vector<uint32_t> features;  // of 6, 7, 79, 82 (and 34)
    QRX4VideoFormat set;
    QRX4VideoFormat want;  // what the registers then compose to
};

// Rows with the same format and different features show which feature changes the answer. UHD2p50
// survives with 7 and 82 on, but with 7 alone it drops to 1080p50a, not to UHDp50, even though
// quad modes are available.
const RoundTripCase kRoundTrips[] = {
    {"plain_1080i50", {}, QRX4_FORMAT_1080i50, QRX4_FORMAT_1080i50},
    {"plain_720p59_94", {}, QRX4_FORMAT_720p59_94, QRX4_FORMAT_720p59_94},
    {"plain_525i", {}, QRX4_FORMAT_525i59_94, QRX4_FORMAT_525i59_94},
    {"plain_1080p60a", {}, QRX4_FORMAT_1080p60a, QRX4_FORMAT_1080p60a},
    {"psf_1080sf25", {}, QRX4_FORMAT_1080sf25, QRX4_FORMAT_1080sf25},
    {"psf_2Ksf24", {}, QRX4_FORMAT_2Ksf24, QRX4_FORMAT_2Ksf24},
    {"linkb_1080p50b", {}, QRX4_FORMAT_1080p50b, QRX4_FORMAT_1080p50b},
    {"linkb_1080p50b_with_quad_modes", {6, 7, 79, 82}, QRX4_FORMAT_1080p50b, QRX4_FORMAT_1080p50b},
    {"quad_uhdp50", {7}, QRX4_FORMAT_UHDp50, QRX4_FORMAT_UHDp50},
    {"quad_4kp24", {7}, QRX4_FORMAT_4Kp24, QRX4_FORMAT_4Kp24},
    {"quad_psf_uhdsf25", {7}, QRX4_FORMAT_UHDsf25, QRX4_FORMAT_UHDsf25},
    // Without quad modes only the quarter raster reaches the registers.
    {"quad_on_hd_only_card", {}, QRX4_FORMAT_UHDp50, QRX4_FORMAT_1080p50a},
    {"tsi_uhdp50_per_channel", {7, 79}, QRX4_FORMAT_UHDp50_TSI, QRX4_FORMAT_UHDp50_TSI},
    // Only per-channel 2SI cards are asked for the quad bit: pair-bit 2SI
    // reads back as its square-division twin.
    {"tsi_uhdp50_channel_pairs", {6, 7}, QRX4_FORMAT_UHDp50_TSI, QRX4_FORMAT_UHDp50},
    {"tsi_4kp60_channel_pairs", {6, 7}, QRX4_FORMAT_4Kp60_TSI, QRX4_FORMAT_4Kp60},
    {"tsi_4kp60_per_channel", {7, 79}, QRX4_FORMAT_4Kp60_TSI, QRX4_FORMAT_4Kp60_TSI},
    // Square division is asked for but the device gangs by 2SI.
    {"squares_format_on_per_channel_2si", {7, 79}, QRX4_FORMAT_UHDp50, QRX4_FORMAT_UHDp50_TSI},
    {"squares_format_on_pair_2si", {6, 7}, QRX4_FORMAT_UHDp50, QRX4_FORMAT_UHDp50},
    {"quadquad_uhd2p50", {7, 82}, QRX4_FORMAT_UHD2p50, QRX4_FORMAT_UHD2p50},
    {"quadquad_8kp25", {7, 82}, QRX4_FORMAT_8Kp25, QRX4_FORMAT_8Kp25},
    {"quadquad_uhd2p50_per_channel_2si", {7, 79, 82}, QRX4_FORMAT_UHD2p50, QRX4_FORMAT_UHD2p50},
    {"quadquad_without_quadquad_modes", {7}, QRX4_FORMAT_UHD2p50, QRX4_FORMAT_1080p50a},
};

class VideoFormatRoundTrip : public VideoTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(VideoFormatRoundTrip, ComposesWhatWasSet) {
    const RoundTripCase& c = GetParam();
    // Kinds sets its whole group of features explicitly, with those not named by the row set to
    // false, so no row leans on the model's own defaults for them.
    OpenModel(kEvIP, Kinds(c.features),
              {{2009, 4}, {2025, 4}});
    // The list holds just the row's format because an unlisted two-sample interleave format is
    // refused. The 625i50 set below is not listed and must still succeed, so the list is no gate
    // for every format.
    fc().listFormats = true;
    fc().formats = {c.set};
    // A format set before must not shine through.
    ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_625i50));
    EXPECT_TRUE(card->SetVideoFormat(c.set));
    // Starting from unknown means a getter that reports success without storing anything fails the
    // comparison.
    QRX4VideoFormat got = QRX4_FORMAT_UNKNOWN;
    EXPECT_TRUE(card->GetVideoFormat(got));
    EXPECT_EQ(c.want, got) << QRX4VideoFormatToString(got);
    // The format record holds what was asked for.
    EXPECT_EQ(uint32_t(c.set), SimPeek(kVRegVideoFormatCh1));
}

// The row name becomes the test name's suffix, so names must be unique within the table and use
// only letters, digits and underscores, as gtest demands.
INSTANTIATE_TEST_SUITE_P(RegApi, VideoFormatRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Quad modes and per-channel two-sample interleave are on, and independent channels (34) are off.
// Tests adjust card->boolFeatures and card->numericFeatures afterwards, and the calls that follow
// see the change without reopening the card.
class VideoFormat : public VideoTest {
protected:
    void SetUp() override { OpenModel(kEvIP, Kinds({7, 79}), {{2009, 4}, {2025, 4}}); }
};

// The list allows p50 only, so p60 must be turned down before the first register write, leaving no
// half-set format behind.
TEST_F(VideoFormat, UnlistedTwoSampleInterleaveFormatWritesNothing) {
    fc().listFormats = true;
    fc().formats = {QRX4_FORMAT_UHDp50_TSI};
    EXPECT_FALSE(card->SetVideoFormat(QRX4_FORMAT_UHDp60_TSI));
    EXPECT_TRUE(Writes().empty());
}

// Bit 15 of register 0 must be set for the B level and cleared again for the A level. The second
// half catches code that only ever sets the bit.
TEST_F(VideoFormat, LinkBModeFollowsTheLevel) {
    ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_1080p50b));
    EXPECT_EQ(0x8000u, SimPeek(kRegGlobalControl) & 0x8000);
    ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_1080p50a));
    EXPECT_EQ(0u, SimPeek(kRegGlobalControl) & 0x8000);
}

TEST_F(VideoFormat, SegmentedFormatsKeepTheirStandardCode) {
    ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_1080sf25));
    // W describes a write as register, mask, shift and the field value before shifting. A
    // segmented format shares the interlaced standard code, so the progressive-picture register
    // checked next is what tells it apart.
    EXPECT_TRUE(Logged(W(kRegGlobalControl, 0x380, 7, QRX4_STANDARD_1080)));
    EXPECT_EQ(1u, SimPeek(kVRegProgressivePicture));
}

// The registers decide, not the driver's record of the last format set.
TEST_F(VideoFormat, ReadBackIgnoresTheFormatRecord) {
    ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_720p50));
    // Planting a different format in the record makes the two sources disagree, so the result
    // shows which one was used. The Mark that follows keeps the setter's own write of the record
    // out of the log scan.
    SimPoke(kVRegVideoFormatCh1, QRX4_FORMAT_4Kp60);
    Mark();
    QRX4VideoFormat got = QRX4_FORMAT_UNKNOWN;
    ASSERT_TRUE(card->GetVideoFormat(got));
    EXPECT_EQ(QRX4_FORMAT_720p50, got);
    // The spaces around the number make the search match the whole register number and not a
    // longer number that contains it.
    for (const std::string& a : Log())
        EXPECT_EQ(std::string::npos, a.find(" 10401 ")) << a;
}

TEST_F(VideoFormat, UnreadableRegistersGiveNoFormat) {
    ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_720p50));
    Fail(RegFile::kRead, kRegGlobalControl);
    // The start value is a valid format other than the one set, which proves that a failed read
    // leaves the caller's variable untouched.
    QRX4VideoFormat got = QRX4_FORMAT_720p59_94;
    EXPECT_FALSE(card->GetVideoFormat(got));
    EXPECT_EQ(QRX4_FORMAT_720p59_94, got);
}

// Outside independent channel mode every channel is channel 1.
TEST_F(VideoFormat, ChannelsShareChannelOneOutsideIndependentMode) {
    // The feature alone is not enough: the independent bit in register 267 is still clear, so a
    // request for channel index 2 lands on channel 1 for both the set and the get.
    card->boolFeatures[34] = true;
    ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_1080i50, false, 2));
    EXPECT_EQ(uint32_t(QRX4_FORMAT_1080i50), SimPeek(kVRegVideoFormatCh1));
    Mark();
    QRX4VideoFormat got = QRX4_FORMAT_UNKNOWN;
    ASSERT_TRUE(card->GetVideoFormat(got, 2));
    EXPECT_EQ(QRX4_FORMAT_1080i50, got);
    // The read must come from register 0, where field value 0 is the interlaced 1080 standard, and
    // register 378 must not appear in the log at all.
    EXPECT_TRUE(Logged(R(kRegGlobalControl, 0x380, 7, 0)));
    for (const std::string& a : Log())
        EXPECT_EQ(std::string::npos, a.find(" 378 ")) << a;
}

TEST_F(VideoFormat, IndependentChannelsKeepTheirOwnFormat) {
    card->boolFeatures[34] = true;
    // This first set runs while the channels are still shared. The independent bit goes in
    // afterwards, so the second set must change index 2 and leave channel 1 at 720p50.
    ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_720p50));
    SimPoke(kRegGlobalControl2, kIndependentBit);
    ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_1080i59_94, false, 2));
    EXPECT_EQ(uint32_t(QRX4_FORMAT_1080i59_94), SimPeek(kVRegVideoFormatCh1 + 2));
    QRX4VideoFormat third = QRX4_FORMAT_UNKNOWN, first = QRX4_FORMAT_UNKNOWN;
    ASSERT_TRUE(card->GetVideoFormat(third, 2));
    ASSERT_TRUE(card->GetVideoFormat(first, 0));
    EXPECT_EQ(QRX4_FORMAT_1080i59_94, third);
    EXPECT_EQ(QRX4_FORMAT_720p50, first);
    // Channel index 8 is refused even in independent mode.
    EXPECT_FALSE(card->SetVideoFormat(QRX4_FORMAT_720p50, false, 8));
}

// Regression: a refused write was reported as success; the later steps still run.
TEST_F(VideoFormat, RefusedWriteFailsButEveryStepRuns) {
    // The record is written before the progressive-picture and timing registers. Both later writes
    // must still appear in the log while the overall result is false, so a failure is remembered
    // rather than returned at once.
    Fail(RegFile::kWrite, kVRegVideoFormatCh1);
    EXPECT_FALSE(card->SetVideoFormat(QRX4_FORMAT_720p50));
    EXPECT_TRUE(Logged(W(kVRegProgressivePicture, 0xFFFFFFFF, 0, 1)));
    EXPECT_TRUE(Logged(W(14, 0xFFFFFFFF, 0, 0x08001000)));
}

// Register 14 comes after the format record in the sequence, so this covers a failure in a later
// step, which must reach the result too.
TEST_F(VideoFormat, RefusedTimingWriteFails) {
    Fail(RegFile::kWrite, 14);
    EXPECT_FALSE(card->SetVideoFormat(QRX4_FORMAT_720p50));
}

TEST_F(VideoFormat, ServicesModeKeepsTheOutputOffsets) {
    card->boolFeatures[34] = false;
    ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_1080i50));
    // The low half is centred on 0x1000 and the high half on 0x0800: 0x1014 is +20 and 0x0810 is
    // +16. That makes 0x08001000 the value with no offset on either side.
    SimPoke(14, 0x08101000 + 20);  // offsets +20 and +16
    // With 1 here a format change leaves register 14 alone. With 0, set further down, the same
    // call puts the offsets back to zero.
    SimPoke(kVRegEveryFrameTaskFilter, 1);
    ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_720p50));
    EXPECT_EQ(0x08101000u + 20, SimPeek(14));
    SimPoke(kVRegEveryFrameTaskFilter, 0);
    ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_1080i50));
    EXPECT_EQ(0x08001000u, SimPeek(14));
}

// The copy to the other channels reaches registers a small card does not
// have; only those of its frame stores count.
TEST_F(VideoFormat, SmallCardsCopyOnlyToTheirFrameStores) {
    OpenModel(kRelayModel, Kinds({}), {{2009, 1}, {2025, 1}, {2039, 1}});
    EXPECT_TRUE(card->SetVideoFormat(QRX4_FORMAT_1080i59_94));
    // The attempt on register 377 is in the log although this card lacks the register, and the set
    // above still succeeded because the card counts a single frame store.
    EXPECT_TRUE(Logged(W(377, 0x380, 7, 0, true)));
    QRX4VideoFormat got = QRX4_FORMAT_UNKNOWN;
    ASSERT_TRUE(card->GetVideoFormat(got));
    EXPECT_EQ(QRX4_FORMAT_1080i59_94, got);
    // The same refused copy now belongs to a frame store the card says it has, so it has to fail
    // the call.
    card->numericFeatures[2025] = 2;  // claims a second frame store it has no register for
    EXPECT_FALSE(card->SetVideoFormat(QRX4_FORMAT_1080i50));
}

TEST_F(VideoFormat, IndependentChannelPastTheOutputsHasNoTimingToReset) {
    card->boolFeatures[34] = true;
    // With two outputs, channel index 1 has an output timing register (478) and index 3 has none,
    // so the format set for index 3 must succeed without touching 480.
    card->numericFeatures[2039] = 2;
    SimPoke(kRegGlobalControl2, kIndependentBit);
    Mark();
    EXPECT_TRUE(card->SetVideoFormat(QRX4_FORMAT_720p50, false, 3));
    for (const std::string& w : Writes())
        EXPECT_EQ(std::string::npos, w.find("W 480 ")) << w;
    // Restarting the log keeps the index 3 writes out of the check for index 1.
    Mark();
    EXPECT_TRUE(card->SetVideoFormat(QRX4_FORMAT_720p50, false, 1));
    EXPECT_TRUE(Logged(W(478, 0xFFFFFFFF, 0, 0x08001000)));
}

TEST_F(VideoFormat, RasterDimensionsNeedTheFlashProgramBit) {
    // The geometry code starts at bit 3 and the rate sits in bits 0-2. The standard in bits 7-9
    // stays 0.
    SimPoke(kRegGlobalControl, (QRX4_FG_1920x1112 << 3) | 5);  // 1080i, tall
    EXPECT_EQ(0u, card->GetActiveFrameDimensions(0).width);
    // Bit 9 of register 17 gates the dimensions: width is 0 without it and 1920 with it.
    SimPoke(17, 0x200);
    CQRX4Card::FrameDimensions d;
    ASSERT_TRUE(card->GetActiveFrameDimensions(d, 0));
    EXPECT_EQ(1920u, d.width);
    EXPECT_EQ(1112u, d.height);
    // The line count is read with the bit cleared again and still gives 1112, so
    // GetNumberActiveLines does not depend on it.
    SimPoke(17, 0);
    uint32_t lines = 0;
    ASSERT_TRUE(card->GetNumberActiveLines(lines));
    EXPECT_EQ(1112u, lines);
}

// The standard field is in bits 7-9: 1 and 4 are progressive, 2 and 3 are SD, and 0 is interlaced
// HD. The last case sets only bit 15, the level B mode, which makes standard 0 count as
// progressive.
TEST_F(VideoFormat, ProgressiveAndSDStandards) {
    struct {
        uint32_t reg0;
        bool progressive, sd;
    } cases[] = {{0, false, false}, {1u << 7, true, false}, {4u << 7, true, false},
                 {2u << 7, false, true}, {3u << 7, false, true}, {0x8000, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reg0);
        SimPoke(kRegGlobalControl, c.reg0);
        // Both outputs start as the opposite of the expected answer, so a getter that stores
        // nothing cannot pass.
        bool progressive = !c.progressive, sd = !c.sd;
        ASSERT_TRUE(card->IsProgressiveStandard(progressive));
        ASSERT_TRUE(card->IsSDStandard(sd));
        EXPECT_EQ(c.progressive, progressive);
        EXPECT_EQ(c.sd, sd);
    }
}

struct StandardCase {
    const char* name;
    QRX4Standard standard;
    uint32_t field;  // bits 7-9 of the global control register
};

// The field has three bits, so larger standards fold onto the HD code with the same scan:
// 3840x2160p, 7680 and 8192 all become 4, while 3840i and 4096i become 0. Plain 2K keeps its own
// code, 5.
const StandardCase kStandards[] = {
    {"s1080", QRX4_STANDARD_1080, 0},           {"s720", QRX4_STANDARD_720, 1},
    {"s625", QRX4_STANDARD_625, 3},             {"s2K", QRX4_STANDARD_2K, 5},
    {"s2Kx1080p", QRX4_STANDARD_2Kx1080p, 4},   {"s2Kx1080i", QRX4_STANDARD_2Kx1080i, 0},
    {"s3840x2160p", QRX4_STANDARD_3840x2160p, 4}, {"s4096HFR", QRX4_STANDARD_4096HFR, 4},
    {"s7680", QRX4_STANDARD_7680, 4},           {"s8192", QRX4_STANDARD_8192, 4},
    {"s3840i", QRX4_STANDARD_3840i, 0},         {"s4096i", QRX4_STANDARD_4096i, 0},
};

class StandardCoding : public VideoFormat, public ::testing::WithParamInterface<StandardCase> {};

TEST_P(StandardCoding, WritesThePlainStandard) {
    EXPECT_TRUE(card->SetStandard(GetParam().standard));
    // Comparing the whole write list also proves that SetStandard makes exactly one write and
    // leaves the quad bits alone.
    EXPECT_EQ(std::vector<std::string>{W(kRegGlobalControl, 0x380, 7, GetParam().field)}, Writes());
}

INSTANTIATE_TEST_SUITE_P(RegApi, StandardCoding, ::testing::ValuesIn(kStandards),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(VideoFormat, QuadModesReadTheLargerStandard) {
    card->boolFeatures = Kinds({7, 82});
    // This field stays the same for the rest of the test. The mode bits added below are what turn
    // the one code into 1080p, then 3840x2160p, then 7680.
    SimPoke(kRegGlobalControl, QRX4_STANDARD_1080p << 7);
    QRX4Standard s = QRX4_STANDARD_INVALID;
    ASSERT_TRUE(card->GetStandard(s));
    EXPECT_EQ(QRX4_STANDARD_1080p, s);
    SimPoke(kRegGlobalControl2, 0x8);  // quad mode, channels 1-4
    ASSERT_TRUE(card->GetStandard(s));
    EXPECT_EQ(QRX4_STANDARD_3840x2160p, s);
    // The quad bit in 267 is still set here, and quad-quad must win over it for both the standard
    // and the geometry.
    SimPoke(108, 0x4);  // quad-quad, frame stores 1-2
    ASSERT_TRUE(card->GetStandard(s));
    EXPECT_EQ(QRX4_STANDARD_7680, s);
    QRX4FrameGeometry g = QRX4_FG_INVALID;
    ASSERT_TRUE(card->GetFrameGeometry(g));
    EXPECT_EQ(QRX4_FG_4x3840x2160, g);
}

TEST_F(VideoFormat, RateBitThreeLivesInBit22) {
    ASSERT_TRUE(card->SetFrameRate(QRX4_FRAMERATE_4795));
    // The four-bit rate code is split: the low three bits (2) go to bits 0-2 and the top bit (1)
    // to bit 22, giving 1 * 8 + 2 = 10. The outer parentheses keep the macro from splitting its
    // arguments at the comma inside the braces.
    EXPECT_EQ((std::vector<std::string>{W(kRegGlobalControl, 0x7, 0, 2), W(kRegGlobalControl, 0x400000, 22, 1)}),
              Writes());
    QRX4FrameRate rate = QRX4_FRAMERATE_UNKNOWN;
    ASSERT_TRUE(card->GetFrameRate(rate));
    EXPECT_EQ(QRX4_FRAMERATE_4795, rate);
}

struct ReferenceCase {
    const char* name;
    uint32_t deviceId;
    QRX4ReferenceSource source;
    // The low code alone is ambiguous: 0 is external with the extended bit clear and input 5 with
    // it set. The PTP and PCR rows of one SFP differ only in the ptp bit.
    uint32_t low, extended, ptp;  // bits 10-12 of register 0, bits 0 and 1 of 267
};

const uint32_t kFourHDMIModel = 0x10767400;

// Decoding also depends on the model. Low code 7 without extension is SDI input 4 on the IP card
// and HDMI input 4 on the four-HDMI model, so a new row needs the device that gives its code that
// meaning.
const ReferenceCase kReferences[] = {
    {"external", kEvIP, QRX4_REFERENCE_EXTERNAL, 0, 0, 0},
    {"sdi_in4", kEvIP, QRX4_REFERENCE_INPUT4, 7, 0, 0},
    {"sdi_in5", kEvIP, QRX4_REFERENCE_INPUT5, 0, 1, 0},
    {"sdi_in8", kEvIP, QRX4_REFERENCE_INPUT8, 3, 1, 0},
    {"sfp1_ptp", kEvIP, QRX4_REFERENCE_SFP1_PTP, 4, 1, 1},
    {"sfp1_pcr", kEvIP, QRX4_REFERENCE_SFP1_PCR, 4, 1, 0},
    {"sfp2_ptp", kEvIP, QRX4_REFERENCE_SFP2_PTP, 5, 1, 1},
    {"sfp2_pcr", kEvIP, QRX4_REFERENCE_SFP2_PCR, 5, 1, 0},
    {"hdmi_in2", kFourHDMIModel, QRX4_REFERENCE_HDMI_INPUT2, 4, 0, 0},
    {"hdmi_in3", kFourHDMIModel, QRX4_REFERENCE_HDMI_INPUT3, 6, 0, 0},
    {"hdmi_in4", kFourHDMIModel, QRX4_REFERENCE_HDMI_INPUT4, 7, 0, 0},
    {"hdmi_model_hdmi_in1", kFourHDMIModel, QRX4_REFERENCE_HDMI_INPUT1, 5, 0, 0},
};

class ReferenceCoding : public VideoTest, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(ReferenceCoding, CodesAndDecodesTheSource) {
    const ReferenceCase& c = GetParam();
    OpenModel(c.deviceId, Kinds({}), {{2009, 4}});
    ASSERT_TRUE(card->SetReference(c.source, true));
    EXPECT_EQ(c.low, (SimPeek(kRegGlobalControl) >> 10) & 7);
    // The extension bits are checked on the IP card only. For the other model the low code and the
    // read-back carry the proof.
    if (c.deviceId == kEvIP) {
        EXPECT_EQ(c.extended, SimPeek(kRegGlobalControl2) & 1);
        EXPECT_EQ(c.ptp, (SimPeek(kRegGlobalControl2) >> 1) & 1);
    }
    QRX4ReferenceSource back = QRX4_REFERENCE_INVALID;
    ASSERT_TRUE(card->GetReference(back));
    EXPECT_EQ(c.source, back);
}

INSTANTIATE_TEST_SUITE_P(RegApi, ReferenceCoding, ::testing::ValuesIn(kReferences),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(VideoFormat, ReferenceWithoutExtensionBitsOnSmallCards) {
    // Not an IP card and at most four frame stores: the extension bits stay unwritten.
    OpenModel(kRelayModel, Kinds({}), {{2009, 2}});
    ASSERT_TRUE(card->SetReference(QRX4_REFERENCE_INPUT2, true));
    // The source code goes into bits 10-12 as a single write. An extra write to register 267 would
    // break this exact comparison.
    EXPECT_EQ(std::vector<std::string>{W(kRegGlobalControl, 0x1C00, 10, 2)}, Writes());
}

TEST_F(VideoFormat, ExternalReferenceFreesTheSharedConnectorAndFramePulse) {
    card->boolFeatures[32] = true;
    card->boolFeatures[87] = true;
    ASSERT_TRUE(card->SetReference(QRX4_REFERENCE_EXTERNAL));
    const std::vector<std::string> w = Writes();
    // This has to be an ASSERT: with fewer than four writes, w.size() - 4 would wrap round and
    // index far outside the vector.
    ASSERT_GE(w.size(), 4u);
    // Positions are counted from the end because the number of writes before the frame pulse is
    // not fixed here. The source field must come last, once the connector and pulse are free.
    EXPECT_EQ(W(108, 0x40, 6, 0), w[w.size() - 4]);  // frame pulse off, after the LTC input
    EXPECT_EQ(W(kRegGlobalControl, 0x1C00, 10, 0), w.back());
}

struct SDIStandardCase {
    const char* name;
    QRX4Standard standard;
    uint32_t field;
    bool mode2K;
};

// The three-bit code does not separate the widths, so the 2K flag does: 2Kx1080p and 3840x2160p
// both write 4, but only the first sets the flag. The 4096-wide standards set it too.
const SDIStandardCase kSDIStandards[] = {
    {"hd_1080i", QRX4_STANDARD_1080, 0, false},        {"hd_720p", QRX4_STANDARD_720, 1, false},
    {"two_k_1080p", QRX4_STANDARD_2Kx1080p, 4, true},  {"two_k_1080i", QRX4_STANDARD_2Kx1080i, 0, true},
    {"uhd_p", QRX4_STANDARD_3840x2160p, 4, false},     {"uhd_hfr", QRX4_STANDARD_3840HFR, 4, false},
    {"uhd_i", QRX4_STANDARD_3840i, 0, false},          {"four_k_p", QRX4_STANDARD_4096x2160p, 4, true},
    {"four_k_hfr", QRX4_STANDARD_4096HFR, 4, true},    {"four_k_i", QRX4_STANDARD_4096i, 0, true},
    {"eight_k_low_bits", QRX4_STANDARD_7680, 4, false},
};

class SDIOutputStandard : public VideoFormat, public ::testing::WithParamInterface<SDIStandardCase> {};

TEST_P(SDIOutputStandard, WritesStandardAnd2KMode) {
    const SDIStandardCase& c = GetParam();
    // Four outputs make index 1 valid. Its register is 130, with the standard in bits 0-2 and the
    // 2K flag in bit 3.
    card->numericFeatures[2039] = 4;
    ASSERT_TRUE(card->SetSDIOutputStandard(1, c.standard));
    const std::vector<std::string> w = Writes();
    ASSERT_EQ(2u, w.size());
    EXPECT_EQ(W(130, 0x7, 0, c.field), w[0]);
    EXPECT_EQ(W(130, 0x8, 3, c.mode2K ? 1 : 0), w[1]);
}

INSTANTIATE_TEST_SUITE_P(RegApi, SDIOutputStandard, ::testing::ValuesIn(kSDIStandards),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(VideoFormat, SDIOutputStandardReadsBackWithTheRateBits) {
    card->numericFeatures[2039] = 4;
    struct {
        QRX4Standard set;
        bool sixG, twelveG;
        // The register alone cannot tell HD from UHD, so the 6G or 12G bit decides. Code 0 with
        // the 2K flag reads as 2Kx1080i with both rates off and as 4096i with 6G on, while 720 has
        // no larger counterpart and stays 720.
        QRX4Standard want;
    } cases[] = {
        {QRX4_STANDARD_1080, false, false, QRX4_STANDARD_1080},
        {QRX4_STANDARD_2Kx1080i, false, false, QRX4_STANDARD_2Kx1080i},
        {QRX4_STANDARD_2Kx1080p, false, false, QRX4_STANDARD_2Kx1080p},
        {QRX4_STANDARD_3840x2160p, true, false, QRX4_STANDARD_3840x2160p},
        {QRX4_STANDARD_3840i, false, true, QRX4_STANDARD_3840i},
        {QRX4_STANDARD_4096x2160p, false, true, QRX4_STANDARD_4096x2160p},
        {QRX4_STANDARD_4096i, true, false, QRX4_STANDARD_4096i},
        {QRX4_STANDARD_720, true, false, QRX4_STANDARD_720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QRX4StandardToString(c.set));
        ASSERT_TRUE(card->SetSDIOutputStandard(2, c.set));
        // Both rate bits are written in every pass, off as well as on, since all cases share
        // output index 2 and a bit left from the previous one would change the standard read back.
        ASSERT_TRUE(card->SetSDIOut6GEnable(2, c.sixG));
        ASSERT_TRUE(card->SetSDIOut12GEnable(2, c.twelveG));
        QRX4Standard got = QRX4_STANDARD_INVALID;
        EXPECT_TRUE(card->GetSDIOutputStandard(2, got));
        EXPECT_EQ(c.want, got);
    }
    // The start value is valid on purpose: for an output that does not exist this getter
    // overwrites it with INVALID, unlike GetVideoFormat, which leaves its argument alone on
    // failure.
    QRX4Standard got = QRX4_STANDARD_1080;
    EXPECT_FALSE(card->GetSDIOutputStandard(5, got));
    EXPECT_EQ(QRX4_STANDARD_INVALID, got);
    // One bad output in the set makes the whole call false, yet output 0 is still written:
    // register 129 then holds 1, the code for 720.
    EXPECT_FALSE(card->SetSDIOutputStandardForOutputs({0, 5}, QRX4_STANDARD_720));
    EXPECT_EQ(1u, SimPeek(129) & 0x7);
}

// The multi-raster channel, just past the last frame store, has fixed answers.
class MultiRaster : public VideoTest {
protected:
    void SetUp() override {
        OpenModel(kMultiRasterModel, Kinds({}), {{2009, 4}, {2025, 4}});
        // This register reports whether the channel exists. Without the 1, index 4 is not treated
        // as multi-raster.
        SimPoke(kRegMRSupport, 1);
        SimPoke(kRegMROutControl, 0x25);  // standard 5, rate 2
        Mark();
    }
    // The index follows from the four frame stores opened in SetUp, which take 0 to 3, so the two
    // have to change together.
    static const uint32_t kMR = 4;
};

// The standard and rate come from the planted 0x25, while the geometry and the level B mode are
// constants. A setter for a constant succeeds only when asked for the value it already has, and
// writes nothing either way, so the standard is the one write in the log.
TEST_F(MultiRaster, FormatFieldsAnswerFromItsControlRegister) {
    QRX4Standard s = QRX4_STANDARD_INVALID;
    ASSERT_TRUE(card->GetStandard(s, kMR));
    EXPECT_EQ(QRX4_STANDARD_2K, s);
    QRX4FrameRate r = QRX4_FRAMERATE_UNKNOWN;
    ASSERT_TRUE(card->GetFrameRate(r, kMR));
    EXPECT_EQ(QRX4_FRAMERATE_5994, r);
    QRX4FrameGeometry g = QRX4_FG_INVALID;
    ASSERT_TRUE(card->GetFrameGeometry(g, kMR));
    EXPECT_EQ(QRX4_FG_4x1920x1080, g);
    bool linkB = true;
    ASSERT_TRUE(card->GetSMPTE372Mode(linkB, kMR));
    EXPECT_FALSE(linkB);
    Mark();
    EXPECT_TRUE(card->SetStandard(QRX4_STANDARD_4096x2160p, kMR));  // unmapped, four bits
    EXPECT_TRUE(card->SetSMPTE372Mode(false, kMR));
    EXPECT_FALSE(card->SetSMPTE372Mode(true, kMR));
    EXPECT_FALSE(card->SetFrameRate(QRX4_FRAMERATE_5000, kMR));
    EXPECT_FALSE(card->SetFrameGeometry(QRX4_FG_1920x1080, kMR));
    EXPECT_EQ(std::vector<std::string>{W(kRegMROutControl, 0xF, 0, QRX4_STANDARD_4096x2160p)}, Writes());
}

TEST_F(MultiRaster, FormatComposesFromItsOwnFields) {
    // Standard and rate both come from this register. The progressive-picture register set next is
    // shared with the ordinary channels and makes the result UHDp30.
    SimPoke(kRegMROutControl, (QRX4_FRAMERATE_3000 << 4) | QRX4_STANDARD_3840x2160p);
    SimPoke(kVRegProgressivePicture, 1);
    QRX4VideoFormat got = QRX4_FORMAT_UNKNOWN;
    ASSERT_TRUE(card->GetVideoFormat(got, kMR));  // not redirected to channel 1
    EXPECT_EQ(QRX4_FORMAT_UHDp30, got);
}

// Its fixed fields refuse by design: setting its format still succeeds.
TEST_F(MultiRaster, SettingItsFormatIsNoFailure) {
    // Quad modes and independent channels are enabled so that the format set also meets the steps
    // those features add, and none of their refusals may turn the result false.
    card->boolFeatures[7] = true;
    card->boolFeatures[34] = true;
    SimPoke(kRegGlobalControl2, kIndependentBit);
    Mark();
    EXPECT_TRUE(card->SetVideoFormat(QRX4_FORMAT_1080p30, false, kMR));
    // The standard reaches the channel's own control register, and the record goes to 10401 + 4 =
    // 10405.
    EXPECT_EQ(uint32_t(QRX4_STANDARD_1080p), SimPeek(kRegMROutControl) & 0xF);
    EXPECT_EQ(uint32_t(QRX4_FORMAT_1080p30), SimPeek(kVRegVideoFormatCh1 + kMR));
}

TEST_F(MultiRaster, ChannelControlsAnswerWithoutRegisters) {
    QRX4FrameBufferFormat f = QRX4_FBF_INVALID;
    ASSERT_TRUE(card->GetFrameBufferFormat(kMR, f));
    EXPECT_EQ(QRX4_FBF_8BIT_YCBCR, f);
    EXPECT_TRUE(card->SetFrameBufferFormat(kMR, QRX4_FBF_8BIT_YCBCR));
    // Format and mode are fixed, so their setters accept the current value and refuse any other.
    EXPECT_FALSE(card->SetFrameBufferFormat(kMR, QRX4_FBF_10BIT_YCBCR));
    uint32_t mode = 0;
    ASSERT_TRUE(card->GetMode(kMR, mode));
    EXPECT_EQ(1u, mode);
    EXPECT_TRUE(card->SetMode(kMR, 1));
    EXPECT_FALSE(card->SetMode(kMR, 0));
    uint32_t frame = 9;
    // The failed call still stores 0, replacing the 9 planted above.
    EXPECT_FALSE(card->GetOutputFrame(kMR, frame));
    EXPECT_EQ(0u, frame);
    EXPECT_FALSE(card->SetOutputFrame(kMR, 3));
    EXPECT_FALSE(card->SetQuadModeEnable(false, kMR));
    bool shift = true;
    ASSERT_TRUE(card->GetVANCShiftMode(kMR, shift));
    EXPECT_FALSE(shift);
    EXPECT_TRUE(Writes().empty());
    Mark();
    // The input frame and the enable bit are real fields: frame 7 goes to bits 8-15 and enabling
    // sets bit 20. The log restarts first because everything before this had to leave the
    // registers unwritten.
    EXPECT_TRUE(card->SetInputFrame(kMR, 7));
    EXPECT_TRUE(card->EnableChannel(kMR));
    EXPECT_EQ((std::vector<std::string>{W(kRegMROutControl, 0xFF00, 8, 7), W(kRegMROutControl, 0x100000, 20, 1)}),
              Writes());
}

TEST_F(MultiRaster, NoMultiRasterChannelWhenTheCardReportsNone) {
    // The support register is consulted again at call time, so clearing it after opening is
    // enough. Index 4 then answers with an ordinary 1920x1080 geometry instead of the fixed
    // four-raster one.
    SimPoke(kRegMRSupport, 0);
    EXPECT_FALSE(card->IsMultiRasterChannel(kMR));
    QRX4FrameGeometry g = QRX4_FG_INVALID;
    ASSERT_TRUE(card->GetFrameGeometry(g, kMR));
    EXPECT_EQ(QRX4_FG_1920x1080, g);
}

}  // namespace
