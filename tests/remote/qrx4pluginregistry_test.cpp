// The plug-in registry: loads counted once per path, the monitor's rise,
// fall and unload notices as the test plug-in's use count moves, reloads
// and the plug-in list.

#include "vyxqrx4/src/plugins/qrx4nubaccess.h"
#include "vyxqrx4/src/plugins/qrx4remoteplugin.h"

#include "tests/base/debugviewer.h"
#include "vyxbase/vyxdebug.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Signature the tests assume for the TestNubAcquire and TestNubRelease exports. Both are given the
// address of a plug-in's use-count slot. Their return value is ignored here: the tests learn of a
// change from the monitor's notices.
typedef int32_t (*CountFunction)(int32_t*);

// Spells an address as the registry's messages do: 0x and sixteen upper-case digits padded with
// zeros, so 0x7f12ab becomes 0x00000000007F12AB. Those 18 characters and the closing null fit the
// 24 of the buffer. The expected texts are built from this, so width and case must stay in step
// with the registry.
std::string Hex(const void* address) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    return text;
}

// The same library under a path text of its own, so each test has a
// registration no other test in this process touches.
std::string NubPath(int variant) {
    // Puts "./" before the file name as many times as variant says: with 2, /build/nub.so becomes
    // /build/././nub.so. The file system sees one file, the registry two different keys. A new
    // test must take a variant that no other test in the process uses, or it inherits that test's
    // rows and counts.
    std::string path = QRX4_TEST_NUB_PATH;
    const size_t slash = path.rfind('/');
    std::string dots;
    for (int i = 0; i < variant; ++i)
        dots += "./";
    return path.substr(0, slash + 1) + dots + path.substr(slash + 1);
}

class Registry : public ::testing::Test {
protected:
    // The viewer is new for each test, while the registry is one object for the whole process, so
    // registrations outlive the test that made them. The viewer is attached and the plug-in unit
    // switched on before a test body runs, so that its load messages are caught.
    void SetUp() override {
        ASSERT_TRUE(viewer.ok());
        viewer.addClient();
        viewer.setUnit(VYX_DebugUnit_Plugins, 1);
        registry = PluginRegistry::instance();
        ASSERT_NE(nullptr, registry);
    }

    std::string Monitor(const std::string& path, const char* how, int from, int to) const {
        return "PluginRegistry " + Hex(registry) + ": Plugin '" + path + "' utilization " + how + " from " +
               std::to_string(from) + " to " + std::to_string(to);
    }
    std::string Unloaded(const std::string& path) const {
        return "PluginRegistry::unloadPlugin: " + Hex(registry) + ": '" + path + "' unloaded";
    }
    // The monitor scans on its own timer; wait for its notice.
    bool WaitLogged(const std::string& text) const {
        // The steady clock keeps the 20 second limit independent of changes to the system time. A
        // notice that came before the call counts too, so waiting a second time for the same text
        // returns at once and proves nothing new.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (viewer.count(text) == 0) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Drops the loader's error text and gives null for a missing export. The address is good only
    // while some reference keeps the library mapped, so the caller must hold plugin for as long as
    // it uses the function.
    CountFunction Export(const CountedPluginRef& plugin, const char* name) const {
        std::string error;
        return reinterpret_cast<CountFunction>(plugin->getSymbolAddress(name, error));
    }
    // Picks the rows of one path from the list, whose rows read path, tab, count, tab, state. The
    // comparison takes in the tab, so a longer path that merely begins with this one is not
    // matched. A path that was unloaded and loaded again has more than one row.
    std::vector<std::string> ListLines(const std::string& path) {
        std::vector<std::string> lines;
        for (const std::string& line : registry->pluginList())
            if (line.compare(0, path.size() + 1, path + "\t") == 0)
                lines.push_back(line);
        return lines;
    }

    debugview::Viewer viewer;
    // Borrowed from PluginRegistry::instance(); the fixture never deletes it.
    PluginRegistry* registry = nullptr;
};

TEST_F(Registry, EmptyPathIsRefusedSilently) {
    // Only load texts count: the shared monitor may still report on plug-ins
    // of tests that ran before in this process.
    const auto loadTexts = [this] {
        size_t n = 0;
        for (const std::string& text : viewer.texts())
            n += text.find("PluginRegistry::loadPlugin") != std::string::npos;
        return n;
    };
    CountedPluginRef plugin;
    const size_t before = loadTexts();
    // An empty path must fail without a trace: the return value is false, the reference stays
    // empty and the number of load texts is the same before and after.
    EXPECT_FALSE(registry->loadPlugin("", "", plugin, false));
    EXPECT_FALSE(plugin.holdsObject());
    EXPECT_EQ(before, loadTexts());
    EXPECT_FALSE(registry->unloadPlugin(""));
}

TEST_F(Registry, SecondLoadSharesTheLoadedLibrary) {
    const std::string path = NubPath(1);
    CountedPluginRef first, second;
    ASSERT_TRUE(registry->loadPlugin(path, "", first, false));
    ASSERT_TRUE(registry->loadPlugin(path, "", second, false));
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(1, viewer.count("PluginRegistry::loadPlugin: " + Hex(registry) + ": Dynamic/shared library '" + path +
                              "' loaded"));
    // The count in the row is that of the use-count slot, not of references: two are held here and
    // it still reads 0.
    EXPECT_EQ(std::vector<std::string>{path + "\t0\tloaded"}, ListLines(path));
    std::string error;
    EXPECT_NE(nullptr, first->getSymbolAddress("GetRegistrationInfo", error));
    EXPECT_EQ("", error);
    EXPECT_EQ(nullptr, first->getSymbolAddress("NoSuchExport", error));
    // The loader's own wording differs between systems, so the test fixes the registry's prefix at
    // position 0 and then asks just that something follows it.
    EXPECT_EQ(0u, error.find("'dlsym' failed for 'NoSuchExport': ")) << error;
    EXPECT_GT(error.size(), std::string("'dlsym' failed for 'NoSuchExport': ").size());
}

TEST_F(Registry, CountUpAndDownUnloadsThenReloadTakesANewSlot) {
    const std::string path = NubPath(2);
    CountedPluginRef plugin;
    ASSERT_TRUE(registry->loadPlugin(path, "", plugin, false));
    int32_t* slot = registry->useCountSlotForPath(path);
    ASSERT_NE(nullptr, slot);
    CountFunction acquire = Export(plugin, "TestNubAcquire");
    CountFunction release = Export(plugin, "TestNubRelease");
    ASSERT_TRUE(acquire && release);

    acquire(slot);
    // The monitor compares counts from one scan to the next. Releasing before it has seen the 1
    // could make 0, 1, 0 look like no change at all, and then neither the fall nor the unload
    // would be reported.
    ASSERT_TRUE(WaitLogged(Monitor(path, "increased", 0, 1)));
    release(slot);
    ASSERT_TRUE(WaitLogged(Monitor(path, "decreased", 1, 0)));
    ASSERT_TRUE(WaitLogged(Unloaded(path)));
    // Unloading keeps the row and replaces its state with "---", which is why the path is still
    // known when it is loaded again below.
    EXPECT_EQ(std::vector<std::string>{path + "\t0\t---"}, ListLines(path));
    CountedPluginRef none;
    EXPECT_FALSE(registry->pluginForPath(path, none));
    // The test still holds the plug-in, so the library stays mapped.
    EXPECT_TRUE(plugin->isLoaded());
    EXPECT_NE(nullptr, Export(plugin, "TestNubRelease"));
    // Gives up the last reference the test holds, so the load that follows starts from a path that
    // is registered but has no plug-in.
    plugin.reset();

    CountedPluginRef again;
    ASSERT_TRUE(registry->loadPlugin(path, "", again, false));
    EXPECT_EQ(1, viewer.count("PluginRegistry::loadPlugin: " + Hex(registry) + ": '" + path +
                              "': 'pluginForPath' returned false, but 'hasPath' returned true, count=0"));
    EXPECT_EQ((std::vector<std::string>{path + "\t0\tloaded", path + "\t0\tloaded"}), ListLines(path));
    // The reload added a second row, yet the slot handed out for the path is still the first one.
    // Code that kept the old address therefore goes on counting in the right place.
    EXPECT_EQ(slot, registry->useCountSlotForPath(path));
}

TEST_F(Registry, LiveClientsKeepThePluginLoaded) {
    const std::string path = NubPath(7);
    CountedPluginRef plugin;
    ASSERT_TRUE(registry->loadPlugin(path, "", plugin, false));
    std::string error;
    auto registration =
        reinterpret_cast<QRX4GetRegistrationInfoFunction>(plugin->getSymbolAddress(kQRX4GetRegistrationInfoExport, error));
    auto create = reinterpret_cast<QRX4CreateClientFunction>(plugin->getSymbolAddress(kQRX4CreateClientExport, error));
    ASSERT_TRUE(registration && create) << error;
    ParamMap info;
    ASSERT_TRUE(registration(kQRX4PluginHostVersion, info));
    EXPECT_EQ("testnub", info.GetValue("Name"));

    int32_t* slot = registry->useCountSlotForPath(path);
    ParamMap params;
    params.Insert("Host", "box");
    // Each step waits for the monitor, so it sees every count.
    std::unique_ptr<QRX4RPCClientAPI> first(create(slot, params, kQRX4PluginHostVersion));
    ASSERT_TRUE(first);
    EXPECT_EQ("box", first->GetConnectParams().GetValue("Host"));
    ASSERT_TRUE(WaitLogged(Monitor(path, "increased", 0, 1)));
    std::unique_ptr<QRX4RPCClientAPI> second(create(slot, params, kQRX4PluginHostVersion));
    ASSERT_TRUE(second);
    EXPECT_EQ(2, registry->useCountForPath(path));
    ASSERT_TRUE(WaitLogged(Monitor(path, "increased", 1, 2)));
    first.reset();
    ASSERT_TRUE(WaitLogged(Monitor(path, "decreased", 2, 1)));
    // With one client left the count is 1 and the registry must still know the plug-in. The
    // reference taken to check this is dropped again before the last client goes.
    CountedPluginRef held;
    EXPECT_TRUE(registry->pluginForPath(path, held));
    held.reset();
    second.reset();
    ASSERT_TRUE(WaitLogged(Unloaded(path)));
    EXPECT_EQ(std::vector<std::string>{path + "\t0\t---"}, ListLines(path));
}

TEST_F(Registry, FallToAnythingButZeroKeepsTheLibrary) {
    struct Step {
        const char* name;
        int32_t start;  // count the monitor sees first
        int32_t delta;  // then added to the slot
        const char* how;
    };
    // The monitor judges the direction on unsigned values: -1 is read as 4294967295, which is more
    // than 0, so that step is reported as "increased" though the text prints -1. Neither step ends
    // at 0, so neither may unload.
    const Step steps[] = {
        {"two_to_one", 2, -1, "decreased"},
        {"zero_to_minus_one_compares_unsigned", 0, -1, "increased"},
    };
    int variant = 3;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::string path = NubPath(variant++);
        CountedPluginRef plugin;
        ASSERT_TRUE(registry->loadPlugin(path, "", plugin, false));
        int32_t* slot = registry->useCountSlotForPath(path);
        CountFunction acquire = Export(plugin, "TestNubAcquire");
        CountFunction release = Export(plugin, "TestNubRelease");
        // Climbs one at a time and waits at every count, so the monitor's last known value is
        // exactly start. For a start of 2 it logs 0 to 1, then 1 to 2; a start of 0 skips the
        // loop.
        for (int32_t i = 0; i < step.start; ++i) {
            acquire(slot);
            ASSERT_TRUE(WaitLogged(Monitor(path, "increased", i, i + 1)));
        }
        for (int32_t i = 0; i > step.delta; --i)
            release(slot);
        const int32_t end = step.start + step.delta;
        ASSERT_TRUE(WaitLogged(Monitor(path, step.how, step.start, end)));
        CountedPluginRef held;
        EXPECT_TRUE(registry->pluginForPath(path, held));
        EXPECT_EQ(std::vector<std::string>{path + "\t" + std::to_string(end) + "\tloaded"}, ListLines(path));
        EXPECT_EQ(0, viewer.count(Unloaded(path)));
    }
}

TEST_F(Registry, UnloadFreesTheLibraryWhenTheLastHolderGoes) {
    const std::string path = NubPath(5);
    CountedPluginRef plugin;
    ASSERT_TRUE(registry->loadPlugin(path, "", plugin, false));
    // Ends at the bracket because the text goes on with details the test can't foretell;
    // freedCount compares just this beginning.
    const std::string freed = "QRX4Plugin::~QRX4Plugin: Dynamic/shared library '" + path + "' (";
    auto freedCount = [&] {
        int n = 0;
        for (const std::string& text : viewer.texts())
            n += text.compare(0, freed.size(), freed) == 0;
        return n;
    };
    // Unloading makes the registry give up its own reference. The library is freed with the last
    // reference, which the test still holds, so the notice appears after plugin.reset() and not
    // before.
    EXPECT_TRUE(registry->unloadPlugin(path));
    EXPECT_EQ(1, viewer.count(Unloaded(path)));
    EXPECT_EQ(0, freedCount());
    plugin.reset();
    EXPECT_EQ(1, freedCount());

    EXPECT_FALSE(registry->unloadPlugin(path));
    EXPECT_EQ(1, viewer.count("PluginRegistry::unloadPlugin: " + Hex(registry) + ": '" + path +
                              "' requested to unload, but not loaded"));
}

TEST_F(Registry, MissingLibraryFailsWithTheLoaderText) {
    const std::string path = NubPath(6) + ".missing";
    CountedPluginRef plugin;
    EXPECT_FALSE(registry->loadPlugin(path, "", plugin, false));
    EXPECT_FALSE(plugin.holdsObject());
    // A failed load must leave no registration behind: the path is unknown, has no use-count slot
    // and takes no room in the table.
    size_t index = 0;
    EXPECT_FALSE(registry->hasPath(path, index));
    EXPECT_EQ(nullptr, registry->useCountSlotForPath(path));
    bool logged = false;
    const std::string head = "PluginRegistry::loadPlugin: Unable to open '" + path + "': ";
    for (const std::string& text : viewer.texts())
        logged |= text.compare(0, head.size(), head) == 0 && text.size() > head.size();
    EXPECT_TRUE(logged);
}

// In a child process of its own, so the other tests keep their slots.
TEST_F(Registry, LoadIsRefusedWhenEverySlotIsTaken) {
    // The threadsafe style starts the test program anew for the child instead of going on from a
    // fork, which matters because the monitor may be running in a thread of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Fills the table from the rows already present up to kSlotCount, then tries one path more.
    // Variants from 100 up never meet the 99 used for that last path. The exit code tells which
    // step failed: 1 a load that should fit, 2 the extra load accepted, 3 a trace of it left
    // behind, 4 the message missing or repeated.
    EXPECT_EXIT(
        {
            size_t registered = 0;
            for (const std::string& line : registry->pluginList())
                registered += !line.empty();
            CountedPluginRef plugin;
            for (size_t i = registered; i < PluginRegistry::kSlotCount; ++i)
                if (!registry->loadPlugin(NubPath(int(100 + i)), "", plugin, false))
                    std::exit(1);
            const std::string last = NubPath(99);
            if (registry->loadPlugin(last, "", plugin, false) || plugin.holdsObject())
                std::exit(2);
            size_t index = 0;
            if (registry->hasPath(last, index) || registry->useCountSlotForPath(last) != nullptr)
                std::exit(3);
            if (viewer.count("PluginRegistry::loadPlugin: " + Hex(registry) + ": '" + last +
                             "': all 256 use-count slots are taken") != 1)
                std::exit(4);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// The lines of text that name path.
std::vector<std::string> LinesNaming(const std::string& text, const std::string& path) {
    // Takes finished lines only: text after the last line feed is dropped. Looking for the path
    // with its quotes keeps out a path that merely contains this one.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
        const std::string line = text.substr(start, end - start);
        if (line.find("'" + path + "'") != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

// What the registry and its plug-in objects write to standard output as the
// echo switch and the load's flag say; 0 when it was as it should be.
int EchoRun(PluginRegistry* registry) {
    const std::string quiet = NubPath(9), path = NubPath(10);
    const std::string at = Hex(registry);
    CountedPluginRef plugin;
    testing::internal::CaptureStdout();
    // Without the switch the registry writes nothing there; the plug-in
    // object echoes its own notices by the load's flag.
    const bool loaded = registry->loadPlugin(quiet, "", plugin, true);
    PluginRegistry::debugEcho = true;
    // The load's flag is false, so the plug-in object stays silent and just the registry's own
    // "loaded" and "unloaded" lines appear.
    const bool reloaded = registry->loadPlugin(path, "", plugin, false) && registry->unloadPlugin(path);
    const bool unloadedTwice = registry->unloadPlugin(path);
    plugin.reset();  // frees the library, echoing nothing
    const bool again = registry->loadPlugin(path, "", plugin, true);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::vector<std::string> quietLines = LinesNaming(out, quiet);
    const std::vector<std::string> lines = LinesNaming(out, path);
    const std::string plugin1 = "## NOTE: QRX4Plugin::QRX4Plugin: Dynamic/shared library '" + quiet + "' (0x";
    const std::string plugin2 = "## NOTE: QRX4Plugin::QRX4Plugin: Dynamic/shared library '" + path + "' (0x";
    // Listed in the order of the calls above. The last load gives three lines: the warning about
    // the known path, the plug-in object's notice, now that its flag is true, and the registry's
    // "loaded".
    const std::vector<std::string> want = {
        "## NOTE: PluginRegistry::loadPlugin: " + at + ": Dynamic/shared library '" + path + "' loaded",
        "## NOTE: PluginRegistry::unloadPlugin: " + at + ": '" + path + "' unloaded",
        "## ERROR: PluginRegistry::unloadPlugin: " + at + ": '" + path + "' requested to unload, but not loaded",
        "## WARNING: PluginRegistry::loadPlugin: " + at + ": '" + path +
            "': 'pluginForPath' returned false, but 'hasPath' returned true, count=0",
        "",  // the plug-in object's own notice, checked by its start
        "## NOTE: PluginRegistry::loadPlugin: " + at + ": Dynamic/shared library '" + path + "' loaded",
    };
    bool ok = loaded && reloaded && !unloadedTwice && again && quietLines.size() == 1 &&
              quietLines[0].compare(0, plugin1.size(), plugin1) == 0 && lines.size() == want.size();
    // An empty entry stands for a line with an address in it that can't be known beforehand, so
    // its start is compared; the others must match in full.
    for (size_t i = 0; ok && i < want.size(); ++i)
        ok = want[i].empty() ? lines[i].compare(0, plugin2.size(), plugin2) == 0 : lines[i] == want[i];
    if (!ok)
        std::fprintf(stderr, "standard output was:\n%s", out.c_str());
    return ok ? 0 : 1;
}

// In a child process of its own: nothing clears the echo switch once set.
TEST_F(Registry, EchoWritesTheRegistrysMessagesToStandardOutput) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(EchoRun(registry)), testing::ExitedWithCode(0), "");
}

}  // namespace
