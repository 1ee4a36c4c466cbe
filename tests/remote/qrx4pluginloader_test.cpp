// The plug-in loader before validation: URL query entries and switches,
// base names and folders from the scheme and the firmware folder, what it
// writes into the caller's parameters, its counters and its refusals.

#include "vyxqrx4/src/plugins/qrx4pluginloader.h"

#include "tests/remote/pluginsigning.h"
#include "tests/remote/remotelogtest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using Entries = std::map<std::string, std::string>;

// Runs QRX4PluginLoader on small parameter maps and checks the entries it leaves in them, the
// reports it logs and the results of ParseQueryParams. The loader takes the caller's map by
// reference and does its work in the constructor, so many tests build it in an inner scope and
// look at the map once it is destroyed. The folder /x/plugins is expected to have no plug-in,
// which ends validation at the missing file and leaves nothing loaded. AsEntries and Params go
// between ParamMap and a plain std::map for comparing and building.
const Entries& AsEntries(const ParamMap& map) {
    return map;
}

ParamMap Params(const Entries& entries) {
    ParamMap params;
    // Insert's result is not looked at, so an entry it refuses, such as one with an empty key,
    // would just be absent.
    for (const auto& entry : entries)
        params.Insert(entry.first, entry.second);
    return params;
}

typedef RemoteLogTest LoaderTest;

struct QueryCase {
    const char* name;
    std::string query;
    Entries want;
    std::vector<std::string> logs;  // after "QRX4PluginLoader::ParseQueryParams: "
    // Texts that must not appear, for cases that change a value without reporting it.
    std::vector<std::string> notLogged;
};

// Keys are lower-cased but not decoded, values are decoded but keep their case: "Key%41=1" gives
// key%41, "a=x%41y" gives xAy. The replacement report is written from the raw value, so it shows
// x%41 where the entry becomes xA. An empty piece between two ampersands is reported as '' = ''
// yet adds no entry.
const QueryCase kQueryCases[] = {
    {"switches_in_any_case", "?stdout&ShowParams", {{"stdout", ""}, {"showparams", ""}},
     {"'stdout' = ''", "'showparams' = ''"}, {}},
    {"without_question_mark", "stdout&ShowParams", {{"stdout", ""}, {"showparams", ""}}, {}, {}},
    {"repeat_replaces", "a=1&a=2", {{"a", "2"}}, {"Param 'a' value '1' to be replaced with '2'", "'a' = '2'"}, {}},
    {"values_decoded", "a=x%41y&b=b+c", {{"a", "xAy"}, {"b", "bc"}}, {"'a' = 'xAy'"}, {}},
    {"replacement_shown_undecoded", "a=1&a=x%41", {{"a", "xA"}}, {"Param 'a' value '1' to be replaced with 'x%41'"}, {}},
    {"empty_key_skipped", "=x", {}, {"Empty key ''"}, {}},
    {"empty_piece", "a=1&&b=2", {{"a", "1"}, {"b", "2"}}, {"'' = ''"}, {}},
    {"bare_key_clears_quietly", "a=1&a", {{"a", ""}}, {"'a' = ''"}, {"Param 'a' value '1' to be replaced with ''"}},
    {"second_equals_dropped", "a=1=2", {{"a", "1"}}, {}, {}},
    {"keys_lower_cased_not_decoded", "Key%41=1", {{"key%41", "1"}}, {}, {}},
    {"empty_query", "", {}, {"'' = ''"}, {}},
};

// WithParamInterface adds just the parameter; TestWithParam would bring a second Test base beside
// the one LoaderTest has.
class QueryParse : public LoaderTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(QueryParse, GivesEntriesAndReports) {
    const QueryCase& c = GetParam();
    ParamMap query;
    // True means that a Query entry exists, even an empty one as in the empty_query case.
    ASSERT_TRUE(QRX4PluginLoader::ParseQueryParams(Params({{"Query", c.query}}), query));
    EXPECT_EQ(c.want, AsEntries(query));
    for (const std::string& text : c.logs)
        EXPECT_EQ(1, loggedCount("QRX4PluginLoader::ParseQueryParams: " + text)) << text;
    for (const std::string& text : c.notLogged)
        EXPECT_EQ(0, loggedCount("QRX4PluginLoader::ParseQueryParams: " + text)) << text;
}

INSTANTIATE_TEST_SUITE_P(Loader, QueryParse, ::testing::ValuesIn(kQueryCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(LoaderTest, NoQueryLeavesTheOutMapAlone) {
    ParamMap query = Params({{"kept", "1"}});
    // Without a Query entry the call returns false and does not clear the map it was given.
    EXPECT_FALSE(QRX4PluginLoader::ParseQueryParams(Params({{"Scheme", "qrx4nub"}}), query));
    EXPECT_EQ((Entries{{"kept", "1"}}), AsEntries(query));
}

struct PathCase {
    const char* name;
    Entries params;
    std::string baseName;  // "" when no paths are set
    std::string report;    // "" when none is expected
};

// The base name is what follows "qrx4" at the start of the scheme, so "qrx4nub" gives "nub". A
// non-empty PluginBaseName comes first, which is why "http" passes in that case. Query keys arrive
// in lower case and map keys are case-sensitive, so "scheme" and "pluginbasename" never meet
// Scheme and PluginBaseName. The bare prefix leaves an empty name and fails without a report.
const PathCase kPathCases[] = {
    {"scheme_gives_base_name", {{"Scheme", "qrx4nub"}, {"PluginsPath", "/x/plugins"}}, "nub", ""},
    {"given_base_name_wins", {{"Scheme", "http"}, {"PluginBaseName", "abc"}, {"PluginsPath", "/x/plugins"}}, "abc", ""},
    {"empty_base_name_is_derived", {{"Scheme", "qrx4nub"}, {"PluginBaseName", ""}, {"PluginsPath", "/x/plugins"}},
     "nub", ""},
    {"query_cannot_change_scheme_or_base",
     {{"Scheme", "qrx4nub"}, {"Query", "scheme=qrx4bad&pluginbasename=bad"}, {"PluginsPath", "/x/plugins"}}, "nub",
     ""},
    {"prefix_later_in_scheme", {{"Scheme", "nubqrx4"}, {"PluginsPath", "/x/plugins"}}, "",
     "QRX4PluginLoader::getBaseNameFromScheme: Scheme 'nubqrx4' doesn't start with 'qrx4'"},
    {"no_scheme", {{"PluginsPath", "/x/plugins"}, {"Host", "box"}}, "",
     "QRX4PluginLoader::getBaseNameFromScheme: Missing scheme -- params: Host=box PluginsPath=/x/plugins"},
    {"bare_prefix_fails_quietly", {{"Scheme", "qrx4"}, {"PluginsPath", "/x/plugins"}}, "", ""},
};

class LoaderPaths : public LoaderTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(LoaderPaths, NameTheLibraryAndSignature) {
    const PathCase& c = GetParam();
    // A copy, because the loader writes into the map and the case's own entries are needed again
    // below.
    ParamMap params = Params(c.params);
    {
        QRX4PluginLoader loader(params);
        EXPECT_FALSE(loader.isValidated());
        EXPECT_FALSE(loader.plugin().holdsObject());
    }
    // Without a base name neither path is set, not even in part.
    if (c.baseName.empty()) {
        EXPECT_FALSE(params.HasKey("PluginPath"));
        EXPECT_FALSE(params.HasKey("PluginSigPath"));
    } else {
        EXPECT_EQ(c.baseName, params.GetValue("PluginBaseName"));
        EXPECT_EQ("/x/plugins/" + c.baseName + ".so", params.GetValue("PluginPath"));
        EXPECT_EQ("/x/plugins/" + c.baseName + ".sig", params.GetValue("PluginSigPath"));
        // Shows that the derived path is the one validation looked for.
        EXPECT_EQ(1, loggedCount("QRX4PluginLoader::validate: Plugin file '/x/plugins/" + c.baseName +
                                 ".so' missing"));
    }
    if (!c.report.empty()) {
        EXPECT_EQ(1, loggedCount(c.report));
    }
    // A loader without a base name must stop before validation, so no report from there may exist.
    if (c.baseName.empty()) {
        for (const std::string& text : logged())
            EXPECT_EQ(std::string::npos, text.find("QRX4PluginLoader::validate")) << text;
    }
    if (c.params.count("Query")) {
        EXPECT_EQ("qrx4nub", params.GetValue("Scheme"));
    }
}

INSTANTIATE_TEST_SUITE_P(Loader, LoaderPaths, ::testing::ValuesIn(kPathCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(LoaderTest, FirmwareFolderGivesThePluginsFolder) {
    // VYX_FIRMWARE_DIR is this process's "<folder>/Firmware/".
    const std::string folder = pluginsigning::ProcessFolder();
    // No PluginsPath is given, so the loader has to derive it from the firmware folder.
    ParamMap params = Params({{"Scheme", "qrx4nub"}});
    { QRX4PluginLoader loader(params); }
    EXPECT_EQ("nub", params.GetValue("PluginBaseName"));
    // Cutting "Firmware/" from "<folder>/Firmware/" leaves the separator in PluginsPath, and the
    // file paths below have it just once.
    EXPECT_EQ(folder + "/", params.GetValue("PluginsPath"));
    EXPECT_EQ(folder + "/nub.so", params.GetValue("PluginPath"));
    EXPECT_EQ(folder + "/nub.sig", params.GetValue("PluginSigPath"));
    EXPECT_EQ(1, loggedCount("QRX4PluginLoader::getPluginsFolder: VYX firmware path is '" + folder + "/Firmware/'"));
}

TEST_F(LoaderTest, GivenFolderWithSeparatorIsUsedUnchanged) {
    ParamMap params = Params({{"Scheme", "qrx4nub"}, {"PluginsPath", "/x/plugins/"}});
    { QRX4PluginLoader loader(params); }
    // The separator is added without a look at the folder's last character. POSIX treats the
    // doubled one as a single separator, so the path names the same file.
    EXPECT_EQ("/x/plugins//nub.so", params.GetValue("PluginPath"));
    EXPECT_EQ("/x/plugins//nub.sig", params.GetValue("PluginSigPath"));
}

TEST_F(LoaderTest, FirmwareFolderIsCutAtItsFirstFirmwarePart) {
    struct Cut {
        const char* firmware;
        bool result;
        const char* folder;
        const char* pluginsPath;
    };
    // Only the first "Firmware/" is taken out, with its case respected: "/x/Firmware/y/" becomes
    // "/x/y/". PluginsPath keeps the final separator, while the returned folder is without it.
    const Cut cuts[] = {
        {"/opt/vyx/Firmware/", true, "/opt/vyx", "/opt/vyx/"},
        {"/x/Firmware/y/", true, "/x/y", "/x/y/"},
        {"/x/Firmware/Firmware/", true, "/x/Firmware", "/x/Firmware/"},
        {"/opt/firmware/", false, "", nullptr},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.firmware);
        // The given folder keeps the constructor away from the firmware path, so the reports
        // counted below come from the direct calls.
        ParamMap params = Params({{"PluginBaseName", "nub"}, {"PluginsPath", "/given"}});
        QRX4PluginLoader loader(params);
        // Erased after construction, so that finding the key later proves the call set it. The
        // loader still refers to this map, which must outlive it.
        params.erase("PluginsPath");
        // A leftover value shows that a failing call empties the string instead of leaving it
        // alone.
        std::string folder = "stale";
        EXPECT_EQ(cut.result, loader.getPluginsFolderFrom(cut.firmware, folder));
        EXPECT_EQ(cut.folder, folder);
        EXPECT_EQ(cut.pluginsPath != nullptr, params.HasKey("PluginsPath"));
        if (cut.pluginsPath) {
            EXPECT_EQ(cut.pluginsPath, params.GetValue("PluginsPath"));
        }
    }
    EXPECT_EQ(1, loggedCount("QRX4PluginLoader::getPluginsFolder: VYX firmware path is '/opt/firmware/'"));
    EXPECT_EQ(1, loggedCount("QRX4PluginLoader::getPluginsFolder: '/opt/firmware/' doesn't end with 'Firmware/'"));
}

TEST_F(LoaderTest, QueryEntriesJoinTheParametersWithoutReplacingThem) {
    ParamMap params = Params({{"Scheme", "qrx4nub"},
                              {"PluginsPath", "/x/plugins"},
                              {"mode", "slow"},
                              {"Query", "mode=fast&extra=1"},
                              {"serial number", "00:11"}});
    { QRX4PluginLoader loader(params); }
    // The caller's value stays when the query has the same key; keys that are new, such as extra,
    // are added.
    EXPECT_EQ("slow", params.GetValue("mode"));
    EXPECT_EQ("1", params.GetValue("extra"));
    // The caller's serial is gone: only the certificate's may stand there.
    EXPECT_FALSE(params.HasKey("serial number"));
}

TEST_F(LoaderTest, SwitchesCopyReportsAndListParameters) {
    ParamMap params =
        Params({{"Scheme", "qrx4nub"}, {"PluginsPath", "/x/plugins"}, {"Query", "?stdout&ShowParams"}});
    // Capture starts before the loader exists and ends after its scope, since the destructor
    // reports too.
    testing::internal::CaptureStdout();
    { QRX4PluginLoader loader(params); }
    const std::string out = testing::internal::GetCapturedStdout();
    // The first text names the scheme and the last the base name, because the base name is derived
    // only after the creation report.
    for (const char* text : {"## INFO: QRX4PluginLoader::QRX4PluginLoader: Loader created for 'qrx4nub', ",
                             "## NOTE: Original params for '/x/plugins/nub.so':\n",
                             "## ERROR: QRX4PluginLoader::validate: Plugin file '/x/plugins/nub.so' missing\n",
                             "## NOTE: Final params for '/x/plugins/nub.so':\n",
                             "## INFO: QRX4PluginLoader::~QRX4PluginLoader: Loader destroyed for 'nub', "})
        EXPECT_NE(std::string::npos, out.find(text)) << text << "\n" << out;
    // The original listing has no derived paths; the final one has.
    const size_t original = out.find("Original params"), final = out.find("Final params");
    // The difference is used as a length below, so the order has to hold before going on.
    ASSERT_LT(original, final);
    EXPECT_EQ(std::string::npos, out.substr(original, final - original).find("PluginSigPath"));
    EXPECT_NE(std::string::npos, out.substr(final).find("PluginSigPath : /x/plugins/nub.sig"));

    // The switches belong to one loader's parameters: a second loader without them must print
    // nothing, even after one that had them.
    params = Params({{"Scheme", "qrx4nub"}, {"PluginsPath", "/x/plugins"}});
    testing::internal::CaptureStdout();
    { QRX4PluginLoader loader(params); }
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

TEST_F(LoaderTest, ReportsCountLoadersCreatedAndDestroyed) {
    // The counters run for the whole process and other tests raise them, so the expected numbers
    // are relative to these.
    const int32_t created = QRX4PluginLoader::createdCount(), destroyed = QRX4PluginLoader::destroyedCount();
    auto counts = [](int32_t c, int32_t d) {
        return ", " + std::to_string(c) + " created, " + std::to_string(d) + " destroyed";
    };
    // Each loader is destroyed at the end of its round, before the next is made. The second
    // creation therefore reports created + 2 but destroyed + 1.
    for (int i = 0; i < 2; ++i) {
        ParamMap params = Params({{"Scheme", "qrx4nub"}, {"PluginsPath", "/x/plugins"}});
        QRX4PluginLoader loader(params);
    }
    const std::string made = "QRX4PluginLoader::QRX4PluginLoader: Loader created for 'qrx4nub'";
    const std::string gone = "QRX4PluginLoader::~QRX4PluginLoader: Loader destroyed for 'nub'";
    EXPECT_EQ(1, loggedCount(made + counts(created + 1, destroyed)));
    EXPECT_EQ(1, loggedCount(gone + counts(created + 1, destroyed + 1)));
    EXPECT_EQ(1, loggedCount(made + counts(created + 2, destroyed + 1)));
    EXPECT_EQ(1, loggedCount(gone + counts(created + 2, destroyed + 2)));
}

TEST_F(LoaderTest, NoExportFromAPluginThatIsNotLoaded) {
    ParamMap params = Params({{"Scheme", "qrx4nub"}, {"PluginsPath", "/x/plugins"}});
    QRX4PluginLoader loader(params);
    // The library file is missing, so there is nothing to look the name up in: the call gives null
    // and logs why.
    EXPECT_EQ(nullptr, loader.getFunctionAddress("CreateClient"));
    EXPECT_EQ(1, loggedCount("QRX4PluginLoader::getFunctionAddress: 'CreateClient': '/x/plugins/nub.so' not loaded"));
}

// In a child process: the flag, once set, stays set for the process.
TEST_F(LoaderTest, OnlyTheCallersKeySetsRegistryEcho) {
    // This style starts the test program anew for the child, so the flag there is not inherited
    // from tests run earlier.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 1 means the query's key set the flag or did not reach the parameters, 2 that the
    // caller's own key failed to set it. The order matters: the query is tried first, while the
    // flag is still clear. The value "0" counts as set too, since the key's presence decides. The
    // bare scheme gives no base name, so both loaders stop before validation.
    EXPECT_EXIT(
        {
            ParamMap params = Params({{"Scheme", "qrx4"}, {"Query", "debugregistry"}});
            { QRX4PluginLoader loader(params); }
            if (PluginRegistry::debugEcho || !params.HasKey("debugregistry"))
                std::exit(1);
            params = Params({{"Scheme", "qrx4"}, {"debugregistry", "0"}});
            { QRX4PluginLoader loader(params); }
            std::exit(PluginRegistry::debugEcho ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
