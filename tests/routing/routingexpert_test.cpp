/*
 * Checks the routing expert's name, widget and channel tables and the life of its shared instance.
 * The table tests build an expert of their own in the Tables fixture and compare sizes, single
 * keys and lookup results with fixed numbers. The shared instance is reached through GetInstance
 * and Release, which count references in a holder. Its first build is tested in child processes,
 * because an instance made by an earlier test would change the counts. Construction and
 * destruction are seen through the debug log, from which LifetimeLines picks the lines.
 */
#include "vyxqrx4/src/routing/qrx4routingexpert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/base/debugviewer.h"
#include "vyxbase/vyxdebug.h"

namespace {

// One instance of the test's own; the shared one stays untouched.
class Tables : public ::testing::Test {
protected:
    RoutingExpert expert;
};

// Exact sizes catch an entry lost or doubled in a table. Some numbers hang together: 3 SDI input
// types and 4 output types make the 7 of SDIWidgetTypes, and the 117 channel entries are one for
// each widget below QRX4_WIDGET_INVALID. The name maps are larger than their reverse (266 keys for
// 118 inputs) because several spellings lead to one crosspoint.
TEST_F(Tables, ContainersHoldTheEntryCountsOfTheTables) {
    const struct {
        const char* name;
        size_t size;
        size_t want;
    } kSizes[] = {
        {"StrToInputXptMap", expert.GetStrToInputXptMap().size(), 266},
        {"InputXptToStrMap", expert.GetInputXptToStrMap().size(), 118},
        {"InputXptToWidgetsMMap", expert.GetInputXptToWidgetsMMap().size(), 155},
        {"StrToOutputXptMap", expert.GetStrToOutputXptMap().size(), 410},
        {"OutputXptToStrMap", expert.GetOutputXptToStrMap().size(), 173},
        {"OutputXptToWidgetsMMap", expert.GetOutputXptToWidgetsMMap().size(), 195},
        {"WidgetToOutputXptsMMap", expert.GetWidgetToOutputXptsMMap().size(), 195},
        {"WidgetToInputXptsMMap", expert.GetWidgetToInputXptsMMap().size(), 155},
        {"WidgetToChannelMMap", expert.GetWidgetToChannelMMap().size(), 117},
        {"WidgetToWidgetTypeMMap", expert.GetWidgetToWidgetTypeMMap().size(), 117},
        {"RGBOnlyInputXpts", expert.GetRGBOnlyInputXpts().size(), 16},
        {"YUVOnlyInputXpts", expert.GetYUVOnlyInputXpts().size(), 35},
        {"KeyInputXpts", expert.GetKeyInputXpts().size(), 17},
        {"SDIWidgetTypes", expert.GetSDIWidgetTypes().size(), 7},
        {"SDI3GWidgetTypes", expert.GetSDI3GWidgetTypes().size(), 2},
        {"SDI12GWidgetTypes", expert.GetSDI12GWidgetTypes().size(), 2},
        {"SDIInWidgetTypes", expert.GetSDIInWidgetTypes().size(), 3},
        {"SDIOutWidgetTypes", expert.GetSDIOutWidgetTypes().size(), 4},
        {"DualLinkWidgetTypes", expert.GetDualLinkWidgetTypes().size(), 4},
        {"DualLinkInWidgetTypes", expert.GetDualLinkInWidgetTypes().size(), 2},
        {"DualLinkOutWidgetTypes", expert.GetDualLinkOutWidgetTypes().size(), 2},
        {"HDMIWidgetTypes", expert.GetHDMIWidgetTypes().size(), 10},
        {"HDMIInWidgetTypes", expert.GetHDMIInWidgetTypes().size(), 5},
        {"HDMIOutWidgetTypes", expert.GetHDMIOutWidgetTypes().size(), 5},
        {"AnalogWidgetTypes", expert.GetAnalogWidgetTypes().size(), 3},
    };
    for (const auto& c : kSizes)
        EXPECT_EQ(c.want, c.size) << c.name;
}

TEST_F(Tables, WidgetMapsAreTheCrosspointMapsSwappedWithOnePairPerWidget) {
    // Swapping key and value of each pair must give the other map exactly, repeated pairs
    // included, so an entry changed in one direction only fails here.
    RoutingExpert::WidgetToInputXpts inputs;
    for (const auto& pair : expert.GetInputXptToWidgetsMMap())
        inputs.emplace(pair.second, pair.first);
    EXPECT_EQ(inputs, expert.GetWidgetToInputXptsMMap());
    RoutingExpert::WidgetToOutputXpts outputs;
    for (const auto& pair : expert.GetOutputXptToWidgetsMMap())
        outputs.emplace(pair.second, pair.first);
    EXPECT_EQ(outputs, expert.GetWidgetToOutputXptsMMap());
    // The range includes QRX4_WIDGET_INVALID itself, for which no entry is wanted. One entry per
    // real widget is what lets code take find()->second without looking for further matches.
    for (uint32_t w = 0; w <= QRX4_WIDGET_INVALID; ++w) {
        const size_t want = w < QRX4_WIDGET_INVALID ? 1 : 0;
        EXPECT_EQ(want, expert.GetWidgetToChannelMMap().count(QRX4WidgetID(w))) << "widget " << w;
        EXPECT_EQ(want, expert.GetWidgetToWidgetTypeMMap().count(QRX4WidgetID(w))) << "widget " << w;
    }
    // Input 101 is listed twice by the second to fourth HDMI output versions.
    EXPECT_EQ(8u, expert.GetInputXptToWidgetsMMap().count(QRX4_XptHDMIOutInput));
}

// Three kinds of spelling lead to one number: the enum's name, a short name and aliases, such as
// conv, convert and converter for input 129. The maps do no case folding, so a caller has to
// lower-case its text first: FB1 finds nothing where fb1 gives 1.
TEST_F(Tables, NameMapsTakeLongShortAndAliasNamesInLowerCaseOnly) {
    const struct {
        const char* key;
        int32_t want;  // -1: no such key
    } kInputs[] = {
        {"fb1", 1},
        {"qrx4_xptframebuffer1input", 1},
        {"qrx4_xpthdmioutinput", 101},
        {"qrx4_xpthdmioutq1input", 101},
        {"conv", 129},
        {"convert", 129},
        {"converter", 129},
        {"qrx4_xptconversionmodinput", 129},
        {"csc8vid", 31},
        {"sdiout5ds2", 54},
        {"mixer4fgvid", 100},
        {"425mux4b", 116},
        {"hdmioutq4", 104},
        {"FB1", -1},
    }, kOutputs[] = {
        {"csc8", 93},
        {"csc8vidyuv", 93},
        {"csc8yuv", 93},
        {"qrx4_xptcsc8vidyuv", 93},
        {"convert", 6},
        {"converter", -1},
        {"sdiin8ds2", 76},
        {"hdmiin1q4rgb", 195},
        {"4kdcyuv", 68},
        {"425mux4brgb", 239},
        {"mlout2ds4", 47},
        {"black", 0},
    };
    for (const auto& c : kInputs) {
        const auto it = expert.GetStrToInputXptMap().find(c.key);
        EXPECT_EQ(c.want, it == expert.GetStrToInputXptMap().end() ? -1 : int32_t(it->second)) << c.key;
    }
    for (const auto& c : kOutputs) {
        const auto it = expert.GetStrToOutputXptMap().find(c.key);
        EXPECT_EQ(c.want, it == expert.GetStrToOutputXptMap().end() ? -1 : int32_t(it->second)) << c.key;
    }
    // The reverse maps keep one name for each number, in mixed case. It cannot be derived from the
    // enum's name: QRX4_XptFrameSync1Input is WZ1, and QRX4_XptDuallinkOut1DS2 is DLOut1DS.
    EXPECT_EQ("WZ1", expert.GetInputXptToStrMap().at(QRX4_XptFrameSync1Input));
    EXPECT_EQ("HDMIOutQ1", expert.GetInputXptToStrMap().at(QRX4_XptHDMIOutInput));
    EXPECT_EQ("FB1", expert.GetOutputXptToStrMap().at(QRX4_XptFrameBuffer1YUV));
    EXPECT_EQ("DLOut1DS", expert.GetOutputXptToStrMap().at(QRX4_XptDuallinkOut1DS2));
    EXPECT_EQ("425Mux3bYUV", expert.GetOutputXptToStrMap().at(QRX4_Xpt425Mux3BYUV));
}

TEST_F(Tables, OutputsWithNamesNeedNotHaveWidgetsNorTheOtherWayRound) {
    for (uint32_t o : {0u, 4u, 12u, 34u})
        EXPECT_EQ(0u, expert.GetOutputXptToWidgetsMMap().count(QRX4OutputCrosspointID(o))) << o;
    for (uint32_t o : {29u, 35u, 149u, 155u}) {
        EXPECT_NE(0u, expert.GetOutputXptToWidgetsMMap().count(QRX4OutputCrosspointID(o))) << o;
        EXPECT_EQ(0u, expert.GetOutputXptToStrMap().count(QRX4OutputCrosspointID(o))) << o;
    }
    for (const auto& named : expert.GetInputXptToStrMap())
        EXPECT_NE(0u, expert.GetInputXptToWidgetsMMap().count(named.first)) << named.first;
}

TEST_F(Tables, WidgetsWithoutCrosspointsStillHaveTypeAndChannel) {
    for (uint32_t w : {24u, 27u, 28u, 37u, 40u, 46u, 47u}) {
        EXPECT_EQ(0u, expert.GetWidgetToInputXptsMMap().count(QRX4WidgetID(w))) << w;
        EXPECT_EQ(0u, expert.GetWidgetToOutputXptsMMap().count(QRX4WidgetID(w))) << w;
        EXPECT_EQ(1u, expert.GetWidgetToWidgetTypeMMap().count(QRX4WidgetID(w))) << w;
    }
    // The digit in a widget's name is not its channel: the second converter is on channel 1 and
    // the first monitor output on channel 5.
    EXPECT_EQ(QRX4_CHANNEL1, expert.GetWidgetToChannelMMap().find(QRX4_WgtUpDownConverter2)->second);
    EXPECT_EQ(QRX4_CHANNEL5, expert.GetWidgetToChannelMMap().find(QRX4_WgtSDIMonOut1)->second);
}

// One query and its answer. The channel counts from 0, so 3 stands for channel 4, and a wanted
// widget of 117 is QRX4_WIDGET_INVALID, meaning no match.
struct ChannelTypeCase {
    const char* name;
    QRX4WidgetType type;
    uint32_t channel;
    uint32_t want;
};
const ChannelTypeCase kChannelTypeCases[] = {
    {"sdi_in_ch1", 4, 0, 10},
    {"sdi3g_in_ch1", 5, 0, 12},
    {"sdi12g_in_ch4", 35, 3, 101},
    {"frame_store_ch5", 0, 4, 88},
    {"monitor_out_ch5", 8, 4, 60},
    {"first_udc_wins", 21, 0, 36},
    {"no_sdi_out_on_ch5", 6, 4, 117},
    {"channel_8_is_none", 0, 8, 117},
    {"unknown_type", 43, 0, 117},
};
class WidgetForChannelAndType : public ::testing::TestWithParam<ChannelTypeCase> {};
TEST_P(WidgetForChannelAndType, IsTheLowestWidgetOfThatTypeOnTheChannel) {
    // This uses the shared instance, so the reference taken here is given back with Release below.
    // The counts in the death tests are not disturbed, as those run in processes of their own.
    RoutingExpertHolder* holder = RoutingExpert::GetInstance(true);
    ASSERT_TRUE(holder && holder->instance);
    EXPECT_EQ(GetParam().want,
              holder->instance->GetWidgetForChannelAndType(GetParam().type, QRX4Channel(GetParam().channel)));
    RoutingExpert::Release(holder);
}
INSTANTIATE_TEST_SUITE_P(RoutingExpert, WidgetForChannelAndType, ::testing::ValuesIn(kChannelTypeCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Tables, WidgetInputsReplaceWhatTheSetHeld) {
    QRX4InputCrosspointSet inputs{QRX4_XptLUT8Input};
    EXPECT_TRUE(expert.GetWidgetInputs(QRX4_WgtFrameBuffer1, inputs));
    EXPECT_EQ((QRX4InputCrosspointSet{QRX4_XptFrameBuffer1Input, QRX4_XptFrameBuffer1DS2Input}), inputs);
    EXPECT_TRUE(expert.GetWidgetInputs(QRX4_WgtHDMIOut1v2, inputs));
    // Input 101 is listed twice for this widget, but a set keeps it once.
    EXPECT_EQ((QRX4InputCrosspointSet{QRX4_XptHDMIOutInput, QRX4_XptHDMIOutQ2Input, QRX4_XptHDMIOutQ3Input,
                                      QRX4_XptHDMIOutQ4Input}),
              inputs);
    EXPECT_TRUE(expert.GetWidgetInputs(QRX4_WgtSDIMonOut1, inputs));
    EXPECT_EQ((QRX4InputCrosspointSet{QRX4_XptSDIOut5Input, QRX4_XptSDIOut5InputDS2}), inputs);
    // On the first pass the set still holds the monitor output's inputs, so finding it empty shows
    // that a failed lookup clears it too.
    for (QRX4WidgetID none : {QRX4_WgtDualLinkIn1, QRX4_WIDGET_INVALID}) {
        EXPECT_FALSE(expert.GetWidgetInputs(none, inputs)) << none;
        EXPECT_TRUE(inputs.empty());
    }
}

TEST_F(Tables, WidgetsForOutputAndOutputValidity) {
    QRX4WidgetSet widgets{QRX4_WgtLUT8};
    EXPECT_TRUE(expert.GetWidgetsForOutput(QRX4_XptSDIIn1, widgets));
    EXPECT_EQ((QRX4WidgetSet{QRX4_WgtSDIIn1, QRX4_Wgt3GSDIIn1, QRX4_Wgt12GSDIIn1}), widgets);
    EXPECT_TRUE(expert.GetWidgetsForOutput(QRX4_XptHDMIIn1, widgets));
    EXPECT_EQ((QRX4WidgetSet{QRX4_WgtHDMIIn1, QRX4_WgtHDMIIn1v2, QRX4_WgtHDMIIn1v3, QRX4_WgtHDMIIn1v4,
                             QRX4_WgtHDMIIn1v5}),
              widgets);
    EXPECT_FALSE(expert.GetWidgetsForOutput(QRX4_XptBlack, widgets));
    EXPECT_TRUE(widgets.empty());
    // Validity goes by widgets and not by names: black is in the name map but has no widget, so it
    // is not valid.
    EXPECT_FALSE(expert.IsOutputXptValid(QRX4_XptBlack));
    EXPECT_FALSE(expert.IsOutputXptValid(QRX4_XptLUT1YUV));
    EXPECT_TRUE(expert.IsOutputXptValid(QRX4_XptSDIIn1));
    EXPECT_TRUE(expert.IsOutputXptValid(QRX4_XptTestPatternYUV));
}

std::string AddressPrefix(const void* object) {
    char text[40];
    // Two characters for 0x, 16 zero-padded digits and two colons make 20, which with the final
    // zero fits the buffer of 40. The lifetime lines start with this text, so a line can be tied
    // to one instance.
    std::snprintf(text, sizeof text, "0x%016llx::", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(object)));
    return text;
}

// Both marks are required, so other messages of the class are left out. The lines are copies and
// stay usable after the log is closed.
std::vector<std::string> LifetimeLines(const debugview::Viewer& viewer) {
    std::vector<std::string> lines;
    for (const std::string& t : viewer.texts())
        if (t.find("RoutingExpert::") != std::string::npos && t.find(" extant, ") != std::string::npos)
            lines.push_back(t);
    return lines;
}

// A fresh child process has made no instance yet: the first reference builds
// one (1 extant, 1 total), two threads asking at once share its holder, and
// giving both back leaves the process's own reference.
TEST(RoutingExpertDeathTest, FirstUseBuildsOneInstanceThatTwoThreadsShare) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The child reports only through its exit code: 0 when all checks held, 1 when one failed and
    // 2 when the debug viewer was not ready.
    EXPECT_EXIT(
        {
            debugview::Viewer viewer;
            if (!viewer.ok())
                std::exit(2);
            viewer.addClient();
            viewer.setUnit(VYX_DebugUnit_RoutingGeneric, 1);
            RoutingExpertHolder* got[2];
            got[0] = got[1] = nullptr;
            int ready = 0;
            std::vector<std::thread> threads;
            for (int i = 0; i < 2; ++i)
                threads.emplace_back([&got, &ready, i] {
                    // Each thread counts itself in and spins until both have, so that the two
                    // GetInstance calls fall close together and compete for the first build.
                    __atomic_add_fetch(&ready, 1, __ATOMIC_SEQ_CST);
                    while (__atomic_load_n(&ready, __ATOMIC_SEQ_CST) < 2) {
                    }
                    // Each thread writes its own slot and the joins come before the reads, so got
                    // needs no lock. The holder's count is then 1 + 2 = 3, and drops to 1 after
                    // the two releases.
                    got[i] = RoutingExpert::GetInstance(true);
                });
            for (std::thread& t : threads)
                t.join();
            const std::vector<std::string> lines = LifetimeLines(viewer);
            bool ok = got[0] && got[0] == got[1] && got[0]->instance && got[0]->count == 3 && lines.size() == 1 &&
                      lines[0] == AddressPrefix(got[0]->instance) + "RoutingExpert::RoutingExpert: 1 extant, 1 total";
            RoutingExpert::Release(got[0]);
            RoutingExpert::Release(got[1]);
            ok = ok && got[0]->count == 1 && got[0]->instance;
            VYXDebug::Close(false);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RoutingExpertDeathTest, WithoutCreateNoInstanceIsBuilt) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Even without an instance a holder comes back and the call counts as a reference, 1 + 1 = 2.
    // A caller must therefore test holder->instance, and still call Release.
    EXPECT_EXIT(
        {
            RoutingExpertHolder* holder = RoutingExpert::GetInstance(false);
            const bool ok = holder && !holder->instance && holder->count == 2;
            RoutingExpert::Release(holder);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RoutingExpertLog, ConstructionAndDestructionLogTheCounts) {
    debugview::Viewer viewer;
    ASSERT_TRUE(viewer.ok());
    viewer.addClient();
    viewer.setUnit(VYX_DebugUnit_RoutingGeneric, 1);
    RoutingExpert* expert = new RoutingExpert;
    const std::string prefix = AddressPrefix(expert);
    delete expert;
    const std::vector<std::string> lines = LifetimeLines(viewer);
    VYXDebug::Close(false);
    ASSERT_EQ(2u, lines.size());
    // The shared instance may exist in this process: counts are relative to it.
    int extant = 0, total = 0;
    // Example: with a shared instance alive the first line may say 2 extant, 5 total; the second
    // must then say 1 extant, 5 total, as destruction lowers only the first number.
    ASSERT_EQ(2, std::sscanf(lines[0].c_str() + prefix.size(), "RoutingExpert::RoutingExpert: %d extant, %d total",
                             &extant, &total))
        << lines[0];
    EXPECT_EQ(prefix + "RoutingExpert::~RoutingExpert: " + std::to_string(extant - 1) + " extant, " +
                  std::to_string(total) + " total",
              lines[1]);
}

}  // namespace
