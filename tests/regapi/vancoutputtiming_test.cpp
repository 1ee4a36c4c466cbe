#include <gtest/gtest.h>

#include "tests/regapi/videofixture.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"

namespace {

const uint32_t kRegVidProc1Control = 9;
const uint32_t kRegOutputTimingControl = 14;
const uint32_t kRegGlobalControl2 = 267;
const uint32_t kIndependentBit = 0x10000;
const uint32_t kTimingDefaults = 0x08001000;
const uint32_t kPolls = 1000001;

struct VancCase {
    const char* name;
    bool quad;  // feature 7 with quad mode on
    uint32_t standard, geometry;  // register fields
    QRX4VANCMode mode;
    uint32_t written;  // geometry field written
    const char* warning;
    const char* info;  // the end of the info line
    QRX4VANCMode readBack;
};

const VancCase kVancCases[] = {
    {"hd_1080i_tall", false, 0, QRX4_FG_1920x1080, QRX4_VANCMODE_TALL, QRX4_FG_1920x1112, "",
     "QRX4_VANCMODE_TALL for QRX4_STANDARD_1080 and QRX4_FG_1920x1112", QRX4_VANCMODE_TALL},
    {"hd_1080i_taller", false, 0, QRX4_FG_1920x1080, QRX4_VANCMODE_TALLER, QRX4_FG_1920x1114, "",
     "QRX4_VANCMODE_TALLER for QRX4_STANDARD_1080 and QRX4_FG_1920x1114", QRX4_VANCMODE_TALLER},
    {"hd_tall_back_to_off", false, 0, QRX4_FG_1920x1112, QRX4_VANCMODE_OFF, QRX4_FG_1920x1080, "",
     "QRX4_VANCMODE_OFF for QRX4_STANDARD_1080 and QRX4_FG_1920x1080", QRX4_VANCMODE_OFF},
    {"hd_2048_wide_taller", false, 0, QRX4_FG_2048x1080, QRX4_VANCMODE_TALLER, QRX4_FG_2048x1114, "",
     "QRX4_VANCMODE_TALLER for QRX4_STANDARD_1080 and QRX4_FG_2048x1114", QRX4_VANCMODE_TALLER},
    {"hd_1080p_2048_taller_to_tall", false, 4, QRX4_FG_2048x1114, QRX4_VANCMODE_TALL, QRX4_FG_2048x1112, "",
     "QRX4_VANCMODE_TALL for QRX4_STANDARD_1080p and QRX4_FG_2048x1112", QRX4_VANCMODE_TALL},
    {"hd_other_geometry_stays", false, 0, QRX4_FG_1280x720, QRX4_VANCMODE_TALL, QRX4_FG_1280x720, "",
     "QRX4_VANCMODE_TALL for QRX4_STANDARD_1080 and QRX4_FG_1280x720", QRX4_VANCMODE_OFF},
    {"p720_taller_is_tall", false, 1, QRX4_FG_1280x720, QRX4_VANCMODE_TALLER, QRX4_FG_1280x740,
     "'taller' mode requested for 720p -- using 'tall' geometry instead",
     "QRX4_VANCMODE_TALLER for QRX4_STANDARD_720 and QRX4_FG_1280x740", QRX4_VANCMODE_TALL},
    {"sd525_taller", false, 2, QRX4_FG_720x486, QRX4_VANCMODE_TALLER, QRX4_FG_720x514, "",
     "QRX4_VANCMODE_TALLER for QRX4_STANDARD_525 and QRX4_FG_720x514", QRX4_VANCMODE_TALLER},
    {"sd625_tall", false, 3, QRX4_FG_720x576, QRX4_VANCMODE_TALL, QRX4_FG_720x598, "",
     "QRX4_VANCMODE_TALL for QRX4_STANDARD_625 and QRX4_FG_720x598", QRX4_VANCMODE_TALL},
    {"film_2k_taller_is_tall", false, 5, QRX4_FG_2048x1556, QRX4_VANCMODE_TALLER, QRX4_FG_2048x1588,
     "'taller' mode requested for 2K standard 'QRX4_STANDARD_2K' -- using 'tall' instead",
     "QRX4_VANCMODE_TALLER for QRX4_STANDARD_2K and QRX4_FG_2048x1588", QRX4_VANCMODE_TALL},
    // The register keeps the quarter raster under quad modes.
    {"uhd_tall_keeps_the_geometry", true, 4, QRX4_FG_1920x1080, QRX4_VANCMODE_TALL, QRX4_FG_1920x1080,
     "'tall' or 'taller' mode requested for 'QRX4_STANDARD_3840x2160p' -- using non-VANC geometry instead",
     "QRX4_VANCMODE_TALL for QRX4_STANDARD_3840x2160p and QRX4_FG_4x1920x1080", QRX4_VANCMODE_OFF},
};

class VancMode : public VideoTest, public ::testing::WithParamInterface<VancCase> {};

TEST_P(VancMode, ChoosesTheGeometry) {
    const VancCase& c = GetParam();
    OpenModel(kEvIP, c.quad ? Kinds({7}) : Kinds({}), {{2009, 4}, {2025, 4}});
    SimPoke(0, (c.standard << 7) | (c.geometry << 3) | 5);
    if (c.quad)
        SimPoke(kRegGlobalControl2, 0x8);
    Mark();
    ASSERT_TRUE(card->SetVANCMode(c.mode));
    EXPECT_EQ(std::vector<std::string>{W(0, 0x78, 3, c.written)}, Writes());
    std::vector<std::string> want;
    if (*c.warning)
        want.push_back("4 " + Prefix("CQRX4Card::SetVANCMode") + c.warning);
    want.push_back("6 " + Prefix("CQRX4Card::SetVANCMode") + "'" + DisplayName() + "' Ch1: set to " + c.info);
    EXPECT_EQ(want, Lines());
    QRX4VANCMode back = QRX4_VANCMODE_INVALID;
    ASSERT_TRUE(card->GetVANCMode(back));
    EXPECT_EQ(c.readBack, back);
}

INSTANTIATE_TEST_SUITE_P(RegApi, VancMode, ::testing::ValuesIn(kVancCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

class OutputTiming : public VideoTest {
protected:
    void SetUp() override {
        OpenModel(kEvIP, Kinds({}), {{2009, 4}, {2025, 4}});
        SimPoke(0, 5);  // 1080i50 on channel 1: the limits are given
        SimPoke(kRegOutputTimingControl, kTimingDefaults);
        Mark();
    }
    // The index of the first line-counter read in Log.
    static size_t FirstLineCountRead(const std::vector<std::string>& log) {
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].compare(0, 5, "R 18 ") == 0)
                return i;
        return log.size();
    }
};

TEST_F(OutputTiming, OneUnitStepGoesTwoPastAndWaitsForALine) {
    ASSERT_TRUE(card->SetVideoHorizontalOffset(1));
    const std::vector<std::string> log = Log();
    const size_t first = FirstLineCountRead(log);
    ASSERT_EQ(first + 3, log.size());
    EXPECT_EQ(W(kRegOutputTimingControl, 0xFFFFFFFF, 0, 0x08001003), log[first - 1]);
    EXPECT_EQ(0u, log[first + 1].find("R 18 "));
    EXPECT_NE(log[first], log[first + 1]);  // the counter moved
    EXPECT_EQ(W(kRegOutputTimingControl, 0xFFFFFFFF, 0, 0x08001001), log[first + 2]);
    int32_t offset = 0;
    ASSERT_TRUE(card->GetVideoHorizontalOffset(offset));
    EXPECT_EQ(1, offset);
}

// A card whose line counter stands still, as on an output without timing;
// it counts the card's reads of it.
class StillCounterCard : public FormatCard {
public:
    explicit StillCounterCard(uint16_t index) : FormatCard(index) {}
    uint64_t reads = 0;
    bool ReadLineCount(uint32_t& outCount) override {
        ++reads;
        outCount = 562;
        return true;
    }
};

TEST_F(OutputTiming, StillLineCounterFailsAfterItsBoundOfReads) {
    card.reset();
    auto* still = new StillCounterCard(0);
    card.reset(still);
    ASSERT_TRUE(card->IsOpen());
    card->boolFeatures = Kinds({});
    Mark();
    EXPECT_FALSE(card->SetVideoHorizontalOffset(-1));
    EXPECT_EQ(1 + kPolls, still->reads);  // the first read, then the bound
    EXPECT_EQ(0x08000FFDu, SimPeek(kRegOutputTimingControl));  // left two past the target
    EXPECT_EQ(W(kRegOutputTimingControl, 0xFFFFFFFF, 0, 0x08000FFD), Writes().back());
}

TEST_F(OutputTiming, LargerStepsAndNoStepWriteOnceOrNot) {
    ASSERT_TRUE(card->SetVideoHorizontalOffset(0));
    EXPECT_TRUE(Writes().empty());
    ASSERT_TRUE(card->SetVideoHorizontalOffset(10000));  // clamped to the maximum
    EXPECT_EQ(std::vector<std::string>{W(kRegOutputTimingControl, 0xFFFFFFFF, 0, 0x08001800)}, Writes());
    Mark();
    ASSERT_TRUE(card->SetVideoVerticalOffset(5000));
    EXPECT_EQ(std::vector<std::string>{W(kRegOutputTimingControl, 0xFFFFFFFF, 0, 0x0C001800)}, Writes());
    int32_t offset = 0;
    ASSERT_TRUE(card->GetVideoVerticalOffset(offset));
    EXPECT_EQ(1024, offset);
}

TEST_F(OutputTiming, OffsetsNeedAReadableFormat) {
    SimPoke(0, 0);  // rate 0: no format
    int32_t offset = 7;
    uint32_t d = 0, lo = 0, hi = 0;
    EXPECT_FALSE(card->GetVideoOffsetLimits(d, lo, hi, d, lo, hi));
    EXPECT_FALSE(card->GetVideoHorizontalOffset(offset));
    EXPECT_FALSE(card->SetVideoVerticalOffset(3));
    EXPECT_EQ(7, offset);
    EXPECT_TRUE(Writes().empty());
}

struct FanOutCase {
    const char* name;
    bool feature34, independent;
    uint32_t outputs;  // numeric feature 2009
    uint32_t output;
    std::vector<uint32_t> regs;  // written in this order
};

const FanOutCase kFanOuts[] = {
    {"eight_outputs", true, false, 8, 0, {484, 483, 482, 481, 480, 479, 478, 14}},
    {"four_outputs", true, false, 4, 0, {480, 479, 478, 14}},
    {"two_outputs", true, false, 2, 1, {478, 14}},
    {"three_outputs_none_other", true, false, 3, 0, {14}},
    {"without_shared_timing", false, false, 8, 2, {14}},
    {"independent_channels", true, true, 8, 2, {479}},
};

class TimingFanOut : public OutputTiming, public ::testing::WithParamInterface<FanOutCase> {};

TEST_P(TimingFanOut, WritesTheOutputsRegisters) {
    const FanOutCase& c = GetParam();
    card->boolFeatures[34] = c.feature34;
    card->numericFeatures[2009] = c.outputs;
    card->numericFeatures[2039] = 8;
    if (c.independent)
        SimPoke(kRegGlobalControl2, kIndependentBit);
    Mark();
    ASSERT_TRUE(card->WriteOutputTimingControl(0x08001234, c.output));
    std::vector<std::string> want;
    for (uint32_t reg : c.regs)
        want.push_back(W(reg, 0xFFFFFFFF, 0, 0x08001234));
    EXPECT_EQ(want, Writes());
}

INSTANTIATE_TEST_SUITE_P(RegApi, TimingFanOut, ::testing::ValuesIn(kFanOuts),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(OutputTiming, OnlyTheFirstOutputsWriteDecides) {
    card->boolFeatures[34] = true;
    Fail(RegFile::kWrite, 478);
    EXPECT_TRUE(card->WriteOutputTimingControl(1, 0));
    Fail(RegFile::kWrite, kRegOutputTimingControl);
    EXPECT_FALSE(card->WriteOutputTimingControl(1, 0));
    card->numericFeatures[2039] = 2;
    EXPECT_FALSE(card->WriteOutputTimingControl(1, 3));
}

class VancControls : public VideoTest {
protected:
    void SetUp() override { OpenModel(kEvIP, Kinds({}), {{2009, 4}, {2025, 4}}); }
};

TEST_F(VancControls, RefusedModesWriteAndLogNothing) {
    EXPECT_FALSE(card->SetVANCMode(QRX4_VANCMODE_INVALID));
    EXPECT_FALSE(card->SetEnableVANCData(false, true, false, 0));
    EXPECT_FALSE(card->SetVideoLimiting(QRX4_VIDEOLIMITING_INVALID));
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(Lines().empty());
    SimPoke(0, QRX4_FG_1920x1112 << 3);
    EXPECT_TRUE(card->SetEnableVANCData(false, true, 0));  // taller without enable: off
    EXPECT_EQ(W(0, 0x78, 3, QRX4_FG_1920x1080), Writes().back());
}

// The last argument is the channel; the two before it change nothing.
TEST_F(VancControls, ModeForChannelTakesTheLastArgument) {
    card->boolFeatures[34] = true;
    SimPoke(kRegGlobalControl2, kIndependentBit);
    Mark();
    ASSERT_TRUE(card->SetVANCModeForChannel(QRX4_VANCMODE_TALL, 2, 3, 1));
    ASSERT_TRUE(card->SetVANCModeForChannel(QRX4_VANCMODE_OFF, 1, 1, 0));
    const std::string set = "6 " + Prefix("CQRX4Card::SetVANCMode") + "'" + DisplayName() + "' ";
    EXPECT_EQ((std::vector<std::string>{set + "Ch2: set to QRX4_VANCMODE_TALL for QRX4_STANDARD_1080 and QRX4_FG_1920x1112",
                                        set + "Ch1: set to QRX4_VANCMODE_OFF for QRX4_STANDARD_1080 and QRX4_FG_1920x1080"}),
              Lines());
    QRX4VANCMode mode = QRX4_VANCMODE_INVALID;
    ASSERT_TRUE(card->GetVANCMode(mode, 1));
    EXPECT_EQ(QRX4_VANCMODE_TALL, mode);
    EXPECT_FALSE(card->SetVANCModeForChannel(QRX4_VANCMODE_INVALID, 0, 0, 1));
}

TEST_F(VancControls, EnableOverAChannelSetIgnoresTallerWhenOff) {
    card->boolFeatures[34] = true;
    SimPoke(kRegGlobalControl2, kIndependentBit);
    SimPoke(0, QRX4_FG_1920x1112 << 3);
    Mark();
    ASSERT_TRUE(card->SetEnableVANCData(QRX4ChannelSet{QRX4Channel(0)}, false, true));
    EXPECT_EQ(std::vector<std::string>{W(0, 0x78, 3, QRX4_FG_1920x1080)}, Writes());
    Mark();
    ASSERT_TRUE(card->SetEnableVANCData(QRX4ChannelSet{QRX4Channel(0), QRX4Channel(1)}, true, true));
    const std::string set = "6 " + Prefix("CQRX4Card::SetVANCMode") + "'" + DisplayName() + "' ";
    EXPECT_EQ((std::vector<std::string>{set + "Ch1: set to QRX4_VANCMODE_TALLER for QRX4_STANDARD_1080 and QRX4_FG_1920x1114",
                                        set + "Ch2: set to QRX4_VANCMODE_TALLER for QRX4_STANDARD_1080 and QRX4_FG_1920x1114"}),
              Lines());
    EXPECT_TRUE(card->SetEnableVANCData(QRX4ChannelSet{}, true, false));  // nothing to set
}

TEST_F(VancControls, ShiftAndLimitingAreLogged) {
    ASSERT_TRUE(card->SetVANCShiftMode(2, true));
    ASSERT_TRUE(card->SetVideoLimiting(QRX4_VIDEOLIMITING_OFF));
    EXPECT_EQ((std::vector<std::string>{W(257, 0x80000000, 31, 1), W(kRegVidProc1Control, 0x1800, 11, 1)}),
              Writes());
    EXPECT_EQ((std::vector<std::string>{
                  "6 " + Prefix("CQRX4Card::SetVANCShiftMode") + "'" + DisplayName() + "' Ch3: Vanc data shift enabled",
                  "6 " + Prefix("CQRX4Card::SetVideoLimiting") + "'" + DisplayName() +
                      "' set to QRX4_VIDEOLIMITING_OFF"}),
              Lines());
    QRX4VideoLimiting limiting = QRX4_VIDEOLIMITING_INVALID;
    ASSERT_TRUE(card->GetVideoLimiting(limiting));
    EXPECT_EQ(QRX4_VIDEOLIMITING_OFF, limiting);
}

// A card object whose device ID the tables do not know, as a newer model's
// would be: the register file is the IP card's.
class UnknownModelCard : public FormatCard {
public:
    explicit UnknownModelCard(uint16_t index) : FormatCard(index) { _boardID = kUnknownModel; }
    QRX4DeviceID GetDeviceID() override { return kUnknownModel; }
    static constexpr QRX4DeviceID kUnknownModel = QRX4DeviceID(0x10FFFF00);
};

class UnknownModel : public VideoTest {
protected:
    void SetUp() override {
        OpenModel(kEvIP);
        card.reset();
        card.reset(new UnknownModelCard(0));
        ASSERT_TRUE(card->IsOpen());
        ASSERT_FALSE(QRX4DeviceIsKnown(card->GetDeviceID()));
        card->boolFeatures = Kinds({});
        // The tables answer nothing for this model: outputs and frame stores.
        card->numericFeatures = {{2009, 4}, {2025, 4}, {2039, 4}};
        SimPoke(0, 5);  // 1080i50 on channel 1: the offset limits are given
        SimPoke(kRegOutputTimingControl, kTimingDefaults);
        Mark();
    }
};

struct SignCase {
    const char* name;
    bool horizontal;
    int32_t offset;
    std::vector<uint32_t> written;  // whole timing register values, in order
};

// Unknown models count offsets the other way: position = default - offset.
const SignCase kSignCases[] = {
    {"horizontal_by_ten", true, 10, {0x08000FF6}},
    {"horizontal_by_minus_ten", true, -10, {0x0800100A}},
    // +1 is one below the current position: two below, a line, then the target.
    {"horizontal_one_unit_step", true, 1, {0x08000FFD, 0x08000FFF}},
    {"horizontal_clamped_at_the_minimum", true, 5000, {0x08000800}},
    {"vertical_by_five", false, 5, {0x07FB1000}},
    {"vertical_clamped_at_the_maximum", false, -5000, {0x0C001000}},
};

class UnknownModelSign : public UnknownModel, public ::testing::WithParamInterface<SignCase> {};

TEST_P(UnknownModelSign, OffsetsCountFromTheDefaultDownwards) {
    const SignCase& c = GetParam();
    ASSERT_TRUE(c.horizontal ? card->SetVideoHorizontalOffset(c.offset) : card->SetVideoVerticalOffset(c.offset));
    std::vector<std::string> want;
    for (uint32_t v : c.written)
        want.push_back(W(kRegOutputTimingControl, 0xFFFFFFFF, 0, v));
    EXPECT_EQ(want, Writes());
    // Read back through the same sign; clamped values read back as the limit.
    const uint32_t position = c.horizontal ? (c.written.back() & 0xFFFF) : (c.written.back() >> 16);
    const int32_t want_offset = int32_t(c.horizontal ? 4096 : 2048) - int32_t(position);
    int32_t offset = 0;
    ASSERT_TRUE(c.horizontal ? card->GetVideoHorizontalOffset(offset) : card->GetVideoVerticalOffset(offset));
    EXPECT_EQ(want_offset, offset);
}

INSTANTIATE_TEST_SUITE_P(RegApi, UnknownModelSign, ::testing::ValuesIn(kSignCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(UnknownModel, PositionAboveTheDefaultReadsAsANegativeOffset) {
    SimPoke(kRegOutputTimingControl, 0x08101003);
    int32_t offset = 0;
    ASSERT_TRUE(card->GetVideoHorizontalOffset(offset));
    EXPECT_EQ(-3, offset);
    ASSERT_TRUE(card->GetVideoVerticalOffset(offset));
    EXPECT_EQ(-16, offset);
}

// Unknown models switch limiting off while VANC lines are carried, back to
// legal SDI without them; known models leave it (the mode cases above).
TEST_F(UnknownModel, VancModeSetsTheVideoLimiting) {
    const struct {
        QRX4VANCMode mode;
        uint32_t geometry, limiting;
        const char* limitingName;
    } kSteps[] = {
        {QRX4_VANCMODE_TALL, QRX4_FG_1920x1112, 1, "QRX4_VIDEOLIMITING_OFF"},
        {QRX4_VANCMODE_TALLER, QRX4_FG_1920x1114, 1, "QRX4_VIDEOLIMITING_OFF"},
        {QRX4_VANCMODE_OFF, QRX4_FG_1920x1080, 0, "QRX4_VIDEOLIMITING_LEGALSDI"},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.limitingName + std::string(" geometry ") + std::to_string(step.geometry));
        Mark();
        ASSERT_TRUE(card->SetVANCMode(step.mode));
        EXPECT_EQ((std::vector<std::string>{W(0, 0x78, 3, step.geometry), W(kRegVidProc1Control, 0x1800, 11,
                                                                             step.limiting)}),
                  Writes());
        const std::vector<std::string> lines = Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ("6 " + Prefix("CQRX4Card::SetVideoLimiting") + "'" + DisplayName() + "' set to " +
                      step.limitingName,
                  lines.back());
        QRX4VideoLimiting limiting = QRX4_VIDEOLIMITING_INVALID;
        ASSERT_TRUE(card->GetVideoLimiting(limiting));
        EXPECT_EQ(QRX4VideoLimiting(step.limiting), limiting);
    }
}

}  // namespace
