// Remote clients from a signed plug-in: creation through the loader, the
// parameters the plug-in gets, its use count, and a card opened by a remote
// specifier: connection, the device-ID read that decides the open, the
// order of calls at close, and the plug-in kept loaded while the card holds
// its client.

#include "vyxqrx4/src/plugins/qrx4rpcclientapi.h"

#include "tests/remote/pluginsigning.h"
#include "tests/remote/remotelogtest.h"
#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/plugins/qrx4nubaccess.h"
#include "vyxqrx4/src/plugins/qrx4remoteplugin.h"
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

}  // namespace
