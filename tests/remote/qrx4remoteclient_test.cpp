// Remote clients from a signed plug-in: creation through the loader, the
// parameters the plug-in gets, its use count, and a card opened by a remote
// specifier: connection, the device-ID read that decides the open, the
// order of calls at close, and the plug-in kept loaded while the card holds
// its client.

#include "vyxqrx4/src/plugins/qrx4rpcclientapi.h"

#include "tests/remote/pluginsigning.h"
#include "tests/remote/remotelogtest.h"
#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/card/qrx4supportedvaluesets.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/plugins/qrx4nubaccess.h"
#include "vyxqrx4/src/plugins/qrx4remoteplugin.h"
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

using pluginsigning::Signer;
typedef std::vector<std::string>* (*CallsFunction)();

std::string Hex(const void* address) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    return text;
}

class RemoteClient : public RemoteLogTest {
protected:
    RemoteClient() : RemoteLogTest(true) {}

    // The plug-in that "qrx4nub" finds by itself: "nub" in the folder the
    // firmware folder names. Made once per process: the path stays loaded.
    static const std::string& SchemePlugin() {
        static const std::string path = [] {
            pluginsigning::Plugin plugin;
            pluginsigning::MakePlugin(pluginsigning::ProcessFolder(), "nub", Signer::Trusted,
                                      pluginsigning::GoodRegistration(), plugin);
            return plugin.library;
        }();
        return path;
    }
    // The calls the plug-in's clients got since the last look.
    std::vector<std::string> takeCalls(const std::string& path) {
        CountedPluginRef plugin;
        if (!PluginRegistry::instance()->pluginForPath(path, plugin))
            return {};
        std::string error;
        auto calls = reinterpret_cast<CallsFunction>(plugin->getSymbolAddress("TestNubCalls", error));
        if (!calls)
            return {};
        std::vector<std::string> taken;
        taken.swap(*calls());
        return taken;
    }
};

TEST_F(RemoteClient, ComesFromTheValidatedPluginWithItsParameters) {
    const std::string folder = pluginsigning::NewFolder();
    pluginsigning::Plugin plugin;
    ASSERT_TRUE(pluginsigning::MakePlugin(folder, "nub", Signer::Trusted, pluginsigning::GoodRegistration(), plugin));
    ParamMap params;
    params.Insert("Scheme", "qrx4nub");
    params.Insert("Host", "box");
    params.Insert("PluginsPath", folder);
    params.Insert("serial number", "00:00");
    CountedPluginRef held;
    std::unique_ptr<QRX4RPCClientAPI> client(QRX4RPCClientAPI::CreateClient(params, held));
    ASSERT_TRUE(client);
    ASSERT_TRUE(held.holdsObject());
    EXPECT_EQ(plugin.library, held->path());
    EXPECT_EQ(1, loggedStarting("QRX4RPCClientAPI::CreateClient: 'CreateClient' created client instance " +
                                Hex(client.get())));

    // The plug-in got the map after the loader's work.
    const ParamMap got = client->GetConnectParams();
    EXPECT_EQ("box", got.GetValue("Host"));
    EXPECT_EQ(plugin.library, got.GetValue("PluginPath"));
    EXPECT_EQ(plugin.signature, got.GetValue("PluginSigPath"));
    EXPECT_EQ("Nub Remote Device", got.GetValue("LongName"));
    std::string serial = pluginsigning::kSignerSerial;
    EXPECT_EQ(VYXToUpper(serial), got.GetValue("serial number"));
    EXPECT_EQ(got, params);

    // Its client counts itself in the registry's slot for the path.
    EXPECT_EQ(1, PluginRegistry::instance()->useCountForPath(plugin.library));
    client.reset();
    EXPECT_EQ(0, PluginRegistry::instance()->useCountForPath(plugin.library));
}

TEST_F(RemoteClient, MissingPluginGivesNoClientAndNoReportOfItsOwn) {
    ParamMap params;
    params.Insert("Scheme", "qrx4nub");
    params.Insert("PluginsPath", pluginsigning::NewFolder());
    CountedPluginRef held;
    EXPECT_EQ(nullptr, QRX4RPCClientAPI::CreateClient(params, held));
    EXPECT_FALSE(held.holdsObject());
    EXPECT_EQ(1, loggedStarting("QRX4PluginLoader::validate: Plugin file '"));
    EXPECT_EQ(1, loggedStarting("QRX4PluginLoader::getFunctionAddress: 'CreateClient': '"));
    EXPECT_EQ(0, loggedStarting("QRX4RPCClientAPI::CreateClient"));
}

TEST_F(RemoteClient, CardOpensByItsSchemeAndClosesInOrder) {
    const std::string path = SchemePlugin();
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(std::string("qrx4nub://box:80/c1")));
    EXPECT_TRUE(card.IsRemote());
    EXPECT_EQ(0x10646706, int32_t(card.GetDeviceID()));
    EXPECT_EQ("testnub client", card.GetDescription());
    EXPECT_EQ("Nub Remote Device", card.GetConnectParams().GetValue("LongName"));
    const std::vector<std::string> opened = takeCalls(path);
    ASSERT_GE(opened.size(), 2u);
    EXPECT_EQ("IsConnected", opened[0]);
    EXPECT_EQ("QRX4Connect", opened[1]);  // it said it was not connected
    EXPECT_TRUE(card.Close());
    EXPECT_EQ((std::vector<std::string>{"Print", "QRX4Disconnect", "Print", "destructor"}), takeCalls(path));
    EXPECT_FALSE(card.IsRemote());
    EXPECT_FALSE(card.IsOpen());
}

TEST_F(RemoteClient, DeviceIdZeroLeavesTheCardNotOpen) {
    const std::string path = SchemePlugin();
    CQRX4WinDriverInterface card;
    EXPECT_FALSE(card.Open(std::string("qrx4nub://box?boardid=0")));
    EXPECT_FALSE(card.IsOpen());
    EXPECT_TRUE(card.IsRemote());  // the client stays held until the next open or close
    takeCalls(path);
    EXPECT_TRUE(card.Close());
    EXPECT_EQ(std::vector<std::string>{"destructor"}, takeCalls(path));
}

TEST_F(RemoteClient, CardKeepsThePluginLoadedWhileItHoldsTheClient) {
    const std::string path = SchemePlugin();
    const std::string freed = "QRX4Plugin::~QRX4Plugin: Dynamic/shared library '" + path + "' (";
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(std::string("qrx4nub://box")));
    // As the monitor would on a count it saw fall to 0: the registry lets go.
    ASSERT_TRUE(PluginRegistry::instance()->unloadPlugin(path));
    EXPECT_EQ(0, loggedStarting(freed));
    EXPECT_EQ("testnub", card.GetRemoteClientText());  // the client's code is still mapped
    EXPECT_TRUE(card.Close());
    EXPECT_EQ(1, loggedStarting(freed));
}

// Reloaded after the registry let go, a plug-in whose library stayed mapped
// (it cannot be unloaded) was refused: its descriptor name led nowhere.
TEST_F(RemoteClient, CardOpensAgainAfterTheRegistryUnloadedThePlugin) {
    const std::string path = SchemePlugin();
    for (int open = 0; open < 3; ++open) {
        SCOPED_TRACE(open);
        {
            CQRX4WinDriverInterface card;
            ASSERT_TRUE(card.Open(std::string("qrx4nub://box"))) << VYXJoinStrings(logged(), "\n");
            EXPECT_EQ("Nub Remote Device", card.GetConnectParams().GetValue("LongName"));
            EXPECT_TRUE(card.Close());
        }
        // As the monitor does once it sees the count at 0 (unless it was first).
        PluginRegistry::instance()->unloadPlugin(path);
        CountedPluginRef held;
        ASSERT_FALSE(PluginRegistry::instance()->pluginForPath(path, held));
    }
}

bool Has(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST_F(RemoteClient, InterruptWaitGoesToTheClientWithBothArguments) {
    const std::string path = SchemePlugin();
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(std::string("qrx4nub://box?interrupts=3")));
    takeCalls(path);
    EXPECT_TRUE(card.WaitForInterrupt(3, 250));
    EXPECT_FALSE(card.WaitForInterrupt(5, 40));  // the client's no is the answer
    EXPECT_EQ((std::vector<std::string>{"WaitForInterrupt 3 250", "WaitForInterrupt 5 40"}), takeCalls(path));
    // The base itself, as any transport's remote branch reaches it.
    CQRX4DriverInterface& base = card;
    EXPECT_TRUE(base.CQRX4DriverInterface::WaitForInterrupt(3, 7));
    EXPECT_EQ(std::vector<std::string>{"WaitForInterrupt 3 7"}, takeCalls(path));
    EXPECT_TRUE(card.Close());
    takeCalls(path);
    EXPECT_FALSE(card.WaitForInterrupt(3, 1));  // no client, no wait
    EXPECT_TRUE(takeCalls(path).empty());
}

// The Ovra IP card's tables: ST 2110 and IP yes, HEVC no, 26 unanswered.
const char kFeatureCard[] = "qrx4nub://box?boardid=0x10646706&bool=26_1.81_0.200_1&numeric=2045_7.2039_0.3000_9";

TEST_F(RemoteClient, ClientAnswersBooleanFeaturesBeforeTheTables) {
    const std::string path = SchemePlugin();
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(std::string(kFeatureCard)));
    takeCalls(path);
    bool value = false;
    EXPECT_TRUE(card.GetBoolFeature(26, value));  // the tables know no answer
    EXPECT_TRUE(value);
    EXPECT_FALSE(card.IsFeatureSupported(81));    // the client's no beats the tables' yes
    EXPECT_TRUE(card.IsFeatureSupported(200));    // past the tables' numbers
    // Refused: the tables answer, whatever the client left in its out value.
    EXPECT_TRUE(card.IsFeatureSupported(91));
    EXPECT_FALSE(card.IsFeatureSupported(74));
    EXPECT_FALSE(card.GetBoolFeature(119, value));
    EXPECT_FALSE(value);
    const std::vector<std::string> calls = takeCalls(path);
    for (uint32_t f : {26u, 81u, 200u, 91u, 74u, 119u})
        EXPECT_TRUE(Has(calls, "GetBoolFeature " + std::to_string(f))) << f;
    // A register-answered feature is the card's register, not the client's word.
    EXPECT_FALSE(card.GetBoolFeature(84, value));  // the client reads no register 267
    EXPECT_FALSE(Has(takeCalls(path), "GetBoolFeature 84"));
}

TEST_F(RemoteClient, ClientAnswersNumericFeaturesBeforeTheTables) {
    const std::string path = SchemePlugin();
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(std::string(kFeatureCard)));
    const QRX4DeviceID id = QRX4DeviceID(0x10646706);
    ASSERT_NE(0u, QRX4DeviceSDIVideoOutputCount(id));
    takeCalls(path);
    uint32_t value = 1;
    EXPECT_TRUE(card.GetNumericFeature(2045, value));  // the tables leave 2045 out
    EXPECT_EQ(7u, value);
    EXPECT_EQ(0u, card.GetFeatureValue(2039));
    EXPECT_EQ(9u, card.GetFeatureValue(3000));
    EXPECT_EQ(QRX4DeviceMaxAudioChannels(id), card.GetFeatureValue(2005));  // refused: the tables
    EXPECT_FALSE(card.GetNumericFeature(2050, value));
    EXPECT_EQ(0u, value);  // not the client's scribble
    // A rule over numeric features takes the client's numbers: no SDI
    // output, no HDMI or analog output from the tables of this card.
    EXPECT_EQ(QRX4DeviceHDMIVideoOutputCount(id) + QRX4DeviceAnalogVideoOutputCount(id) != 0,
              card.IsFeatureSupported(38));
    const std::vector<std::string> calls = takeCalls(path);
    for (uint32_t f : {2045u, 2039u, 3000u, 2005u, 2050u})
        EXPECT_TRUE(Has(calls, "GetNumericFeature " + std::to_string(f))) << f;
    EXPECT_FALSE(card.GetNumericFeature(2044, value));  // register-answered: asked of register 267 only
    EXPECT_FALSE(Has(takeCalls(path), "GetNumericFeature 2044"));
}

TEST_F(RemoteClient, ClientAnswersSupportedItemsBeforeTheTables) {
    const std::string path = SchemePlugin();
    CQRX4Card card(0, "qrx4nub://box?boardid=0x10646706&items=6_1-2-3.16_5.9_");
    ASSERT_TRUE(card.IsOpen());
    takeCalls(path);
    EXPECT_EQ((std::set<uint32_t>{1, 2, 3}), card.GetSupportedItems(6));
    EXPECT_TRUE(card.IsSupportedKind16(5));  // no local list, but the remote device has one
    EXPECT_FALSE(card.IsSupportedKind16(6));
    EXPECT_TRUE(card.GetSupportedItems(9).empty());  // an answered empty set
    QRX4ValueSet pixelFormats;
    QRX4GetSupportedPixelFormats(QRX4DeviceID(0x10646706), pixelFormats);
    ASSERT_FALSE(pixelFormats.empty());
    EXPECT_EQ(pixelFormats, card.GetSupportedItems(2));  // refused: the tables, without the scribble
    EXPECT_TRUE(card.GetSupportedItems(5).empty());
    const std::vector<std::string> calls = takeCalls(path);
    for (uint32_t k : {6u, 16u, 9u, 2u, 5u})
        EXPECT_TRUE(Has(calls, "GetSupportedItems " + std::to_string(k))) << k;
    EXPECT_TRUE(card.Close());
    takeCalls(path);
    EXPECT_TRUE(card.GetSupportedItems(6).empty());  // closed: nothing asked
    EXPECT_TRUE(takeCalls(path).empty());
}

struct FramesCase {
    const char* name;
    const char* query;
    uint32_t want;  // 0: the device table's count
};
// 2 GB of frame memory and 4 audio systems, as the client reports them.
const FramesCase kFramesCases[] = {
    {"per_output_12g_reserves_four_frames_per_system", "boardid=0x10646706&bool=49_1.79_1", 256 - 16},
    {"model_0x10920600_reserves_six_more", "boardid=0x10920600&bool=49_1.79_1", 256 - 16 - 6},
    {"model_0x10798420_reserves_six_more", "boardid=0x10798420&bool=49_1.79_1", 256 - 16 - 6},
    {"one_frame_per_system_without_79", "boardid=0x10646706&bool=49_1.79_0", 256 - 4},
    {"without_49_the_table", "boardid=0x10646706&bool=49_0.79_1", 0},
};

TEST_F(RemoteClient, NumberOfFramesFromTheReportedMemory) {
    const std::string path = SchemePlugin();
    for (const FramesCase& c : kFramesCases) {
        SCOPED_TRACE(c.name);
        CQRX4Card card(0, std::string("qrx4nub://box?") + c.query + "&numeric=2000_0x80000000.2019_4");
        ASSERT_TRUE(card.IsOpen());
        const uint32_t want = c.want ? c.want : QRX4DeviceFrameCount(card.GetDeviceID());
        EXPECT_EQ(want, card.GetNumberOfFrames());
    }
    takeCalls(path);
}

struct OutputCase {
    const char* name;
    const char* widgets;
    std::vector<uint32_t> invalid;  // of outputs 0 to 5
};
const OutputCase kOutputCases[] = {
    {"monitor_output_makes_4_valid", "14_60", {2, 3, 5}},
    {"without_it_4_is_invalid", "14_59-61", {2, 3, 4, 5}},
};

TEST_F(RemoteClient, SdiOutputFourIsTheMonitorOutput) {
    const std::string path = SchemePlugin();
    for (const OutputCase& c : kOutputCases) {
        SCOPED_TRACE(c.name);
        CQRX4Card card(0, std::string("qrx4nub://box?numeric=2039_2&items=") + c.widgets);
        ASSERT_TRUE(card.IsOpen());
        std::vector<uint32_t> invalid;
        for (uint32_t output = 0; output <= 5; ++output)
            if (card.IsSDIOutputInvalid(output))
                invalid.push_back(output);
        EXPECT_EQ(c.invalid, invalid);
        // Compared as 16 bits: 0x10004 is output 4.
        EXPECT_EQ(card.IsSDIOutputInvalid(4), card.IsSDIOutputInvalid(0x10004));
    }
    takeCalls(path);
}

}  // namespace
