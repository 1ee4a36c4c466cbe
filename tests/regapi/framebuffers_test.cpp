#include <gtest/gtest.h>

#include "tests/regapi/videofixture.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"

namespace {

const uint32_t kRegCh1Control = 1;
const uint32_t kRegCh2Control = 5;
const uint32_t kRegCh3Control = 257;
const uint32_t kRegCh4Control = 260;
const uint32_t kDisable = 0x80;
const uint32_t kOverride = 0x20000000;

class FrameBuffers : public VideoTest {
protected:
    void SetUp() override {
        // Frame size follows the pixel format on this model (large class, feature 1).
        OpenModel(kEvIP, Kinds({1}), {{2009, 4}, {2025, 4}});
        SimPoke(kRegCh1Control, QRX4_FBF_8BIT_YCBCR << 1);
        Mark();
    }
};

TEST_F(FrameBuffers, FormatChangeUpdatesTheCacheAndLogsIt) {
    ASSERT_TRUE(card->SetFrameBufferFormat(0, QRX4_FBF_48BIT_RGB));
    EXPECT_EQ(QRX4_FBF_48BIT_RGB << 1 & 0x1E, SimPeek(kRegCh1Control) & 0x1E);
    EXPECT_EQ(0x40u, SimPeek(kRegCh1Control) & 0x40);  // format bit 4
    const uint16_t count = QRX4DeviceFrameCountFor(QRX4DeviceID(kEvIP), QRX4_FG_1920x1080, QRX4_FBF_48BIT_RGB);
    EXPECT_EQ(0x1000000u, card->GetFrameBufferSize());
    EXPECT_EQ(count, card->GetNumFrameBuffers());
    EXPECT_EQ(std::vector<std::string>{"6 " + Prefix("CQRX4Card::SetFrameBufferFormat") + "'" + DisplayName() +
                                       "': Channel 1 FBF changed from QRX4_FBF_8BIT_YCBCR to QRX4_FBF_48BIT_RGB "
                                       "(FBSize=0x01000000 numFBs=" +
                                       std::to_string(count) + ")"},
              Lines());
}

TEST_F(FrameBuffers, SameFormatAgainWritesButLogsNothing) {
    ASSERT_TRUE(card->SetFrameBufferFormat(0, QRX4_FBF_8BIT_YCBCR));
    EXPECT_TRUE(Logged(W(kRegCh1Control, 0x1E, 1, QRX4_FBF_8BIT_YCBCR)));
    EXPECT_TRUE(Lines().empty());
}

TEST_F(FrameBuffers, FailedChangeIsLoggedAndStillWritesThePayloadIdentifiers) {
    Fail(RegFile::kWrite, kRegCh1Control);
    EXPECT_FALSE(card->SetFrameBufferFormat(0, QRX4_FBF_48BIT_RGB, 1, 2, 3));
    const std::vector<std::string> w = Writes();
    ASSERT_EQ(4u, w.size());  // the refused low bits, no bit 4, three identifier values
    EXPECT_EQ(W(kRegCh1Control, 0x1E, 1, 0, true), w[0]);
    EXPECT_EQ(std::vector<std::string>{"3 " + Prefix("CQRX4Card::SetFrameBufferFormat") + "'" + DisplayName() +
                                       "': Failed to change channel 1 FBF from QRX4_FBF_8BIT_YCBCR to "
                                       "QRX4_FBF_48BIT_RGB"},
              Lines());
}

TEST_F(FrameBuffers, SizeCodeSetsTheOverrideAndKeepsTheOtherBits) {
    SimPoke(kRegCh1Control, 0x00000203);
    Mark();
    ASSERT_TRUE(card->SetFrameBufferSizeCode(2));
    EXPECT_TRUE(Logged(W(kRegCh1Control, 0xFFFFFFFF, 0, 0x20200203)));
    EXPECT_TRUE(card->IsFrameBufferSizeOverridden());
    EXPECT_EQ(0x800000u, card->GetFrameBufferSize());
    EXPECT_EQ(card->GetNumberOfFrames(), card->GetNumFrameBuffers());
    uint32_t code = 0;
    ASSERT_TRUE(card->GetFrameBufferSizeCode(6, code));  // any channel reads channel 1's field
    EXPECT_EQ(2u, code);

    // Under quad frames the size code counts a quarter raster.
    card->boolFeatures[7] = true;
    SimPoke(267, 0x8);
    uint32_t size = 0, count = 0;
    ASSERT_TRUE(card->RefreshFrameBufferSizeAndCount(size, count));
    EXPECT_EQ(32u * 1024 * 1024, size);
    EXPECT_EQ(card->GetNumberOfFrames() / 4, count);
}

TEST_F(FrameBuffers, SizeCodesAboveThreeWriteNothing) {
    EXPECT_FALSE(card->SetFrameBufferSizeCode(16));
    EXPECT_FALSE(card->SetFrameBufferSizeCode(4));
    EXPECT_FALSE(card->SetFrameBufferSizeBits(0, 4));
    EXPECT_TRUE(Log().empty());
    ASSERT_TRUE(card->SetFrameBufferSizeBits(5, 3));
    EXPECT_EQ(std::vector<std::string>{W(kRegCh1Control, 0x300000, 20, 3)}, Writes());
    EXPECT_FALSE(card->IsFrameBufferSizeOverridden());  // the bits alone set no override
}

TEST_F(FrameBuffers, RefreshDeclinesWithoutTheOverride) {
    uint32_t size = 7, count = 7;
    EXPECT_FALSE(card->RefreshFrameBufferSizeAndCount(size, count));
    EXPECT_EQ(7u, size);
    EXPECT_EQ(7u, count);
    EXPECT_TRUE(card->IsFrameSizeChangeNeededForFormat(QRX4_FG_1920x1080, QRX4_FBF_8BIT_YCBCR, QRX4_FBF_48BIT_RGB));
    EXPECT_FALSE(card->IsFrameSizeChangeNeededForFormat(QRX4_FG_1920x1080, QRX4_FBF_8BIT_YCBCR, QRX4_FBF_10BIT_RGB));
    SimPoke(kRegCh1Control, kOverride);
    EXPECT_FALSE(card->IsFrameSizeChangeNeededForFormat(QRX4_FG_1920x1080, QRX4_FBF_8BIT_YCBCR, QRX4_FBF_48BIT_RGB));
}

TEST_F(FrameBuffers, GeometryChangeRecomputesTheCache) {
    card->boolFeatures[7] = true;
    ASSERT_TRUE(card->SetFrameGeometry(QRX4_FG_4x1920x1080));
    // The register holds the quarter raster, the cache the whole one.
    EXPECT_TRUE(Logged(W(0, 0x78, 3, QRX4_FG_1920x1080)));
    EXPECT_EQ(QRX4DeviceFrameBufferSizeFor(QRX4DeviceID(kEvIP), QRX4_FG_4x1920x1080, QRX4_FBF_8BIT_YCBCR),
              card->GetFrameBufferSize());
}

struct EnableCase {
    const char* name;
    QRX4ChannelSet set;
    bool disableOthers;
    std::vector<std::string> want;
};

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
    EXPECT_TRUE(card->EnableChannels({QRX4_CHANNEL1}, true));
    Fail(RegFile::kWrite, kRegCh1Control);
    EXPECT_FALSE(card->EnableChannels({QRX4_CHANNEL1, QRX4_CHANNEL4}, false));
    EXPECT_TRUE(Logged(W(kRegCh4Control, kDisable, 7, 0)));  // tried after the failure
    card->numericFeatures[2025] = 0;
    Mark();
    EXPECT_TRUE(card->EnableChannels({QRX4_CHANNEL1}, true));
    EXPECT_TRUE(Log().empty());
}

TEST_F(FrameBuffers, ListsEnabledAndDisabledChannels) {
    ASSERT_TRUE(card->EnableChannels({QRX4_CHANNEL2, QRX4_CHANNEL4}, true));
    QRX4ChannelSet enabled = {QRX4_CHANNEL8}, disabled;
    ASSERT_TRUE(card->GetEnabledChannels(enabled));
    ASSERT_TRUE(card->GetDisabledChannels(disabled));
    EXPECT_EQ((QRX4ChannelSet{QRX4_CHANNEL2, QRX4_CHANNEL4}), enabled);
    EXPECT_EQ((QRX4ChannelSet{QRX4_CHANNEL1, QRX4_CHANNEL3}), disabled);
    Fail(RegFile::kRead, kRegCh3Control, 0, 1);
    EXPECT_FALSE(card->GetEnabledChannels(enabled));
    EXPECT_EQ((QRX4ChannelSet{QRX4_CHANNEL2, QRX4_CHANNEL4}), enabled);  // the others still asked
}

TEST_F(FrameBuffers, PulldownOfChannelTwoOnlyHasItsOwnRegister) {
    ASSERT_TRUE(card->SetPulldownMode(5, true));
    ASSERT_TRUE(card->SetPulldownMode(1, true));
    EXPECT_EQ((std::vector<std::string>{W(165, 0x4, 2, 1), W(166, 0x4, 2, 1)}), Writes());
    EXPECT_FALSE(card->SetPulldownMode(8, true));
}

TEST_F(FrameBuffers, ConversionModeSpansTwoFields) {
    ASSERT_TRUE(card->SetFrameBufferConversionMode(2, 5));
    EXPECT_EQ((std::vector<std::string>{W(kRegCh3Control, 0x20000, 17, 1), W(kRegCh3Control, 0x6000000, 25, 2)}),
              Writes());
    uint32_t mode = 0;
    ASSERT_TRUE(card->GetFrameBufferConversionMode(2, mode));
    EXPECT_EQ(5u, mode);
    Fail(RegFile::kRead, kRegCh3Control, 1, 1);
    EXPECT_FALSE(card->GetFrameBufferConversionMode(2, mode));
    EXPECT_EQ(5u, mode);  // its first value
    Fail(RegFile::kWrite, kRegCh3Control, 0, 1);
    Mark();
    EXPECT_FALSE(card->SetFrameBufferConversionMode(2, 6));
    EXPECT_EQ(std::vector<std::string>{W(kRegCh3Control, 0x20000, 17, 0, true)}, Writes());
}

TEST_F(FrameBuffers, SwapExchangesTheFramesThenWaitsForTheVertical) {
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
    EXPECT_EQ(9u, SimPeek(2));
}

}  // namespace
