/*
 * Checks how a card answers feature questions by number and how it lists the values it supports.
 * Some answers come from the tables for the device ID, some from a live register, and some from
 * both, such as the audio system counts. The tests compare a card's answers with the table
 * functions, then change register 267 and others to see the answer follow. ReopenAs swaps the
 * simulated card for another model where one model cannot show the difference, and a stub remote
 * client supplies a device that the tables do not know.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "tests/card/cardfixture.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/card/qrx4supportedvaluesets.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/devices/qrx4supportedsets.h"
#include "vyxqrx4/src/plugins/qrx4rpcclientapi.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

namespace {

typedef OpenCardTest CardFeatures;

struct RegisterFeature {
    const char* name;
    uint32_t feature;
    uint32_t reg;
    uint32_t setBits;  // a value of the register for which the feature holds
    uint32_t field;    // the bits that answer it
};
// Where the field has several bits, its highest bit alone must be enough: 0x4 of 0x7 for feature
// 89 and 0x8 of 0xF for 107. Registers 267 and 67 each serve two features through neighbouring
// bits, so a wrong mask would answer for the other one.
const RegisterFeature kRegisterFeatures[] = {
    {"f84_audio_mixer", 84, 267, 1u << 18, 1u << 18},   {"f89_multi_raster", 89, 5959, 0x4, 0x7},
    {"f105_product_bit", 105, 267, 1u << 19, 1u << 19}, {"f107_breakout_status", 107, 13952, 0x8, 0xF},
    {"f108_audio_on_vbi", 108, 67, 0x2, 0x2},           {"f110_crosspoint_rom", 110, 67, 0x1, 0x1},
};

class CardRegisterFeature : public OpenCardTest, public ::testing::WithParamInterface<RegisterFeature> {};

TEST_P(CardRegisterFeature, AnsweredByTheCardsRegister) {
    const RegisterFeature& c = GetParam();
    SimPoke(c.reg, c.setBits);
    const uint64_t from = SimLogCount();
    EXPECT_TRUE(card->IsFeatureSupported(c.feature));
    const std::vector<std::string> asked = DescribeSince(from);
    // Searches the list rather than comparing it, so other reads in the same call are allowed.
    EXPECT_NE(asked.end(), std::find(asked.begin(), asked.end(), "R " + std::to_string(c.reg)));
    // Every other bit set: the feature's own field decides.
    SimPoke(c.reg, ~c.field);
    EXPECT_FALSE(card->IsFeatureSupported(c.feature));
    FailReads(c.reg);
    // Starts as true to show that a failed read reports the feature as absent and also clears the
    // value.
    bool value = true;
    EXPECT_FALSE(card->GetBoolFeature(c.feature, value));
    EXPECT_FALSE(value);
}

INSTANTIATE_TEST_SUITE_P(CQRX4DriverInterface, CardRegisterFeature, ::testing::ValuesIn(kRegisterFeatures),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The answer is 1 and not the masked 0x80000. With all the other bits set it must still be 0.
TEST_F(CardFeatures, Numeric2044IsTheProductBitAsANumber) {
    SimPoke(267, 1u << 19);
    EXPECT_EQ(1u, card->GetFeatureValue(2044));
    SimPoke(267, ~(1u << 19));
    EXPECT_EQ(0u, card->GetFeatureValue(2044));
}

// The result says whether the number is known, apart from the value. Within 0 to 118 only 26 is
// unknown, and 119 is the first number past the end.
TEST_F(CardFeatures, EveryBooleanFeatureButTwentySixIsAnswered) {
    for (uint32_t f = 0; f <= 118; ++f) {
        SCOPED_TRACE(f);
        bool value = false;
        EXPECT_EQ(f != 26, card->GetBoolFeature(f, value));
    }
    bool value = true;
    EXPECT_FALSE(card->GetBoolFeature(119, value));
    EXPECT_FALSE(value);
}

TEST_F(CardFeatures, EveryNumericFeatureBut2045IsAnswered) {
    for (uint32_t f = 2000; f <= 2049; ++f) {
        SCOPED_TRACE(f);
        uint32_t value = 0;
        EXPECT_EQ(f != 2045, card->GetNumericFeature(f, value));
    }
    uint32_t value = 5;
    // 1999 and 2050 lie just outside the range at either end. An unknown number sets the value to
    // 0, so the 5 does not survive.
    EXPECT_FALSE(card->GetNumericFeature(1999, value));
    EXPECT_EQ(0u, value);
    EXPECT_FALSE(card->GetNumericFeature(2050, value));
}

std::string HexId(QRX4DeviceID id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", uint32_t(id));
    return buf;
}

// The test's card becomes one of the given model.
void ReopenAs(std::unique_ptr<CQRX4Card>& card, QRX4DeviceID model) {
    // The old card closes before its simulated device is replaced, so it still ends its
    // subscriptions with the driver it was opened on.
    card.reset();
    ConfigureCards({"\"deviceId\": \"" + HexId(model) + "\""});
    card.reset(new CQRX4Card(0));
    // A failed assertion returns from this helper alone; the calling test goes on with a card that
    // is not open.
    ASSERT_TRUE(card->IsOpen());
}

// No model has 2020 and 2022 both non-zero and apart: on the first 2020 and 2022 differ,
// on the second both differ from 2026's fixed 0, so a crossed row shows on one of them.
TEST_F(CardFeatures, SharedNumericRows) {
    struct Case {
        const char* name;
        QRX4DeviceID model;
        uint32_t f2020, f2022;
    };
    for (const Case& c : {Case{"evexpress", DEVICE_ID_EVEXPRESS, 0, 1}, Case{"ovra3g", DEVICE_ID_OVRA3G, 1, 1}}) {
        SCOPED_TRACE(c.name);
        ReopenAs(card, c.model);
        EXPECT_EQ(c.f2020, card->GetFeatureValue(2020));
        // 2037 must agree with 2020, and 2031 with 2022. On the first model a mix-up of the two
        // pairs would give 1 where 0 is wanted.
        EXPECT_EQ(c.f2020, card->GetFeatureValue(2037));
        EXPECT_EQ(c.f2022, card->GetFeatureValue(2022));
        EXPECT_EQ(c.f2022, card->GetFeatureValue(2031));
        EXPECT_EQ(0u, card->GetFeatureValue(2026));
    }
}

TEST_F(CardFeatures, AudioSystemCountsFollowTheMixerRegister) {
    // The base count comes from the table for the fixture's device ID, so the test checks just
    // what the mixer bit adds: 2 for feature 2046 and 1 for 2047.
    const uint32_t systems = QRX4DeviceAudioSystemCount(QRX4DeviceID(0x10710851));
    SimPoke(267, 0);
    EXPECT_EQ(systems, card->GetFeatureValue(2046));
    EXPECT_EQ(systems, card->GetFeatureValue(2047));
    SimPoke(267, 1u << 18);
    EXPECT_EQ(systems + 2, card->GetFeatureValue(2046));
    EXPECT_EQ(systems + 1, card->GetFeatureValue(2047));
}

// A model with an HDMI output that is not the HDMI-only card.
QRX4DeviceID HdmiOutputModel() {
    for (QRX4DeviceID id : {QRX4DeviceID(0x10798400), QRX4DeviceID(0x10518400), QRX4DeviceID(0x10710800),
                            QRX4DeviceID(0x10958501)})
        if (QRX4DeviceHDMIVideoOutputCount(id) != 0)
            return id;
    // Reached when none of the four models has an HDMI output; the caller must check for it.
    return DEVICE_ID_NOTFOUND;
}

TEST_F(SimCardTest, Feature115NeedsHdmiNoMixerAndNotTheHdmiOnlyCard) {
    const QRX4DeviceID model = HdmiOutputModel();
    ASSERT_NE(DEVICE_ID_NOTFOUND, model);
    ConfigureCards({"\"deviceId\": \"" + HexId(model) + "\"", "\"deviceId\": \"0x10767400\""});
    CQRX4Card card(0), hdmiOnly(1);
    ASSERT_TRUE(card.IsOpen());
    ASSERT_TRUE(hdmiOnly.IsOpen());
    // The second card must have HDMI connectors itself. Otherwise its refusal of feature 115 would
    // say nothing about the exception made for it.
    ASSERT_NE(0u, hdmiOnly.GetFeatureValue(2029) + hdmiOnly.GetFeatureValue(2030));
    SimPoke(267, 0);
    // The last argument is the card index. Both cards have the mixer bit cleared, so the model
    // alone makes the difference.
    SimPoke(267, 0, 1);
    EXPECT_TRUE(card.IsFeatureSupported(115));
    EXPECT_FALSE(hdmiOnly.IsFeatureSupported(115));
    SimPoke(267, 1u << 18);  // an audio mixer
    EXPECT_FALSE(card.IsFeatureSupported(115));
}

TEST_F(CardFeatures, KindsWithoutAListAreEmpty) {
    for (uint32_t kind : {5u, 16u, 19u, 1000u}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(card->GetSupportedItems(kind).empty());
    }
    // A kind without a list has no supported member either, not even 0.
    EXPECT_FALSE(card->IsSupportedKind16(0));
}

TEST_F(CardFeatures, VideoFormatKindIsTheModelsFormats) {
    const std::set<uint32_t> formats = card->GetSupportedItems(6);
    ASSERT_FALSE(formats.empty());
    uint32_t supported = 0;
    // Asks the table about each number up to 414, the highest format in the full list, and counts
    // the hits. The equal sizes together with the check of each listed format show that the set is
    // neither short nor too long.
    for (uint32_t f = 0; f <= 414; ++f)
        supported += QRX4DeviceSupportsVideoFormat(QRX4DeviceID(0x10710851), QRX4VideoFormat(f)) ? 1 : 0;
    EXPECT_EQ(supported, formats.size());
    for (uint32_t f : formats)
        EXPECT_TRUE(card->IsVideoFormatSupported(f));
    // These two lists are checked for range alone: kind 1 stays below 16 and kind 4 lies within 1
    // to 18.
    for (uint32_t s : card->GetSupportedItems(1))
        EXPECT_LT(s, 16u);
    for (uint32_t r : card->GetSupportedItems(4)) {
        EXPECT_GE(r, 1u);
        EXPECT_LE(r, 18u);
    }
}

TEST(QRX4SupportedValueSets, AnyModelHas217VideoFormats) {
    QRX4ValueSet formats;
    // DEVICE_ID_NOTFOUND asks for the formats of all models together.
    ASSERT_TRUE(QRX4GetSupportedVideoFormats(DEVICE_ID_NOTFOUND, formats));
    EXPECT_EQ(217u, formats.size());
    // The set is ordered, so its first and last members are the lowest and highest format. With
    // 217 members between 1 and 414 there are gaps; the loop samples some, and 32 right after the
    // absent 31 marks an edge.
    EXPECT_EQ(1u, *formats.begin());
    EXPECT_EQ(414u, *formats.rbegin());
    for (uint32_t absent : {0u, 31u, 38u, 63u, 69u, 79u, 122u, 199u, 308u, 349u, 361u, 399u})
        EXPECT_EQ(0u, formats.count(absent)) << absent;
    EXPECT_EQ(1u, formats.count(32));
}

TEST(QRX4SupportedValueSets, SourceAndDestinationKindMasks) {
    // Starts with a foreign member to show that the set is cleared even when the kind is refused.
    QRX4ValueSet set = {99};
    EXPECT_FALSE(QRX4GetSupportedInputSources(DEVICE_ID_NOTFOUND, set, 3));
    EXPECT_TRUE(set.empty());
    ASSERT_TRUE(QRX4GetSupportedInputSources(DEVICE_ID_NOTFOUND, set, 2));
    EXPECT_EQ((QRX4ValueSet{1, 2, 3, 4}), set);
    // 255 asks for destinations of all kinds, and here 0 is a real member, unlike in the source
    // list above.
    ASSERT_TRUE(QRX4GetSupportedOutputDestinations(DEVICE_ID_NOTFOUND, set, 255));
    EXPECT_EQ((QRX4ValueSet{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), set);
}

// A remote device of a model no table knows, whose client answers no feature question:
// every model in the tables has inputs or outputs, so this is the device with neither.
class UnknownModelClient : public QRX4RPCClientAPI {
public:
    std::string GetRemoteClientText() const override { return std::string(); }
    std::string GetDescription() const override { return std::string(); }
    std::ostream& Print(std::ostream& stream) const override { return stream; }
    bool QRX4Connect() override { return true; }
    bool QRX4Disconnect() override { return true; }
    bool IsConnected() const override { return true; }
    ParamMap GetConnectParams() const override { return ParamMap(); }
    bool ReadRegister(uint32_t reg, uint32_t& outValue, uint32_t, uint32_t) override {
        // The value is filled in for any register, but the read succeeds for the board ID alone,
        // so the device opens as an unknown model and other registers count as unreadable.
        outValue = 0x10FFFF00;
        return reg == kRegBoardID;
    }
    bool WriteRegister(uint32_t, uint32_t, uint32_t, uint32_t) override { return false; }
    bool AutoCirculate(QRX4AutoCirculateCommand&) override { return false; }
    bool WaitForInterrupt(uint32_t, uint32_t) override { return false; }
    bool DmaTransfer(uint32_t, bool, uint32_t, QRX4ByteBuffer&, uint32_t, uint32_t, uint32_t, uint32_t, bool) override {
        return false;
    }
    bool QRX4Message(void*) override { return false; }
    bool GetBoolFeature(uint32_t, uint32_t&) override { return false; }
    bool GetNumericFeature(uint32_t, uint32_t&) override { return false; }
    bool GetSupportedItems(uint32_t, std::set<uint32_t>&) override { return false; }
};

TEST_F(CardFeatures, ModeKindFollowsInputsAndOutputs) {
    struct Case {
        const char* name;
        QRX4DeviceID model;
        std::set<uint32_t> modes;  // 0 with outputs, 1 with inputs
    };
    const Case cases[] = {{"inputs_and_outputs", QRX4DeviceID(0x10710851), {0, 1}},
                          {"inputs_only", DEVICE_ID_OVRAHDMI, {1}},
                          {"outputs_only", DEVICE_ID_QVEL, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the fixture's card on each pass; the next SetUp opens a fresh one for the next
        // test.
        ReopenAs(card, c.model);
        EXPECT_EQ(c.modes, card->GetSupportedItems(7));
    }

    // The factory is shared by the whole process, so the earlier one is kept and put back at the
    // end.
    const QRX4RPCClientAPI::Factory previous =
        QRX4RPCClientAPI::SetFactory([](ParamMap&) -> QRX4RPCClientAPI* { return new UnknownModelClient; });
    {
        CQRX4WinDriverInterface neither;
        // These are EXPECT checks on purpose of the flow: an ASSERT would leave the test at once
        // and skip putting the factory back.
        EXPECT_TRUE(neither.Open(std::string("qrx4nub://box")));
        EXPECT_TRUE(neither.IsOpen());
        EXPECT_EQ(std::set<uint32_t>(), neither.GetSupportedItems(7));
    }
    // Comes after the inner block, so the remote device is already destroyed when the factory
    // changes.
    QRX4RPCClientAPI::SetFactory(previous);
}

TEST_F(CardFeatures, ChannelAndIndexChecks) {
    // Channels are numbered from 0, so 7 is the eighth and last valid one.
    EXPECT_FALSE(card->IsChannelInvalid(7));
    EXPECT_TRUE(card->IsChannelInvalid(8));
    EXPECT_TRUE(card->IsChannelValid(0));
    const uint32_t inputs = card->GetFeatureValue(2038);
    // The test for more than 0 guards the subtraction: with no inputs, the unsigned inputs - 1
    // would wrap to 0xFFFFFFFF.
    EXPECT_FALSE(inputs > 0 && card->IsSDIInputInvalid(inputs - 1));
    EXPECT_TRUE(card->IsSDIInputInvalid(inputs));
}

TEST_F(CardFeatures, WholeRegisterReadsNeedAPointer) {
    const uint64_t from = SimLogCount();
    // A null pointer is refused before the driver is asked, as the unchanged log shows.
    EXPECT_FALSE(card->ReadStatusRegister(nullptr));
    EXPECT_TRUE(SimLogSince(from).empty());
    SimPoke(459, 0x1234);
    uint32_t value = 0;
    ASSERT_TRUE(card->ReadInput78StatusRegister(&value));
    EXPECT_EQ(0x1234u, value);
}

TEST(CQRX4CardClosed, FrameCountIsTheTablesCount) {
    CQRX4Card closed;
    // A closed card has no device ID to look up, so its frame count is what the table gives for
    // the not-found ID, which need not be 0.
    EXPECT_EQ(QRX4DeviceFrameCount(DEVICE_ID_NOTFOUND), closed.GetNumberOfFrames());
    EXPECT_FALSE(closed.HasAudioMixer());
    EXPECT_FALSE(closed.IsQmxIVProduct());
}

}  // namespace
