// Loading every device-settings key once from the machine-wide database: the defaults, what a
// stored value turns into, and the received-SDP loop where the last key read wins.

#include "libvyxretail/src/r2prefs.h"

#include "r2prefsfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Where a value lands in the settings record.
struct Slot {
    const char* name;
    std::function<int32_t(const R2PrefsSettings&)> read;
};

// Makes a Slot for one word of general. The word is captured by value because the lambda is called
// after this function has returned; name is kept as a pointer, so it has to be a literal or live
// as long.
Slot general(int word, const char* name)
{
    return {name, [word](const R2PrefsSettings& s) { return s.general[word]; }};
}

struct DefaultCase {
    Slot slot;
    int32_t want;
};

// No database anywhere and no card.
const std::vector<DefaultCase>& defaultCases()
{
    // The first two rows cover one key that is read twice with different defaults: when it is
    // absent, word 0 becomes 1 and word 1 becomes 0.
    static const std::vector<DefaultCase> cases = {
        {general(0, "Everyframe Task Mode"), 1},
        {general(1, "Everyframe Task Mode, second read"), 0},
        {general(2, "Tab Choice"), 1},
        {general(3, "Video Format"), 2},
        {general(6, "TestPattern Choice"), 1},
        {general(9, "Default Video Output Mode, no device to play out"), 1},
        {general(10, "Secondary Video Format"), 2},
        {general(12, "SDI Output 1 v2"), 12},
        {general(18, "Analog Output"), 12},
        {general(24, "Audio Gain Disable"), 1},
        {general(26, "Analog Audio Level"), 1},
        {general(27, "Analog Audio Io Select"), 2},
        {general(28, "HDR Value type 0 index 0"), 0},
        {general(48, "Video DAC Mode"), 1},
        {general(53, "Analog Output Type"), 1},
        {general(54, "Analog Input Type"), 1},
        {general(63, "Gamma Mode"), 1},
        {general(64, "RGB Range Converter LUT"), 2},
        {general(73, "FrameBuffer1 RGB Range"), 1},
        {general(74, "FrameBuffer2 RGB Range"), 1},
        {general(76, "no key"), 0},
        {general(78, "DSK Audio Mode"), 1},
        {general(79, "Matte Color"), 0x20080200},
        {general(82, "User LUT Type"), 7},
        {general(83, "User LUT Gain Red"), 1},
        {general(85, "Reference Video Format"), 2},
        {general(98, "Use Progressive"), 1},
        {general(99, "SDI In Quad Swap, no card"), 0},
        {general(100, "SDI Out Quad Swap, no card"), 0},
        {general(101, "User LUT File Index"), 1},
        {general(102, "Follow Input Format Mode"), 1},
        {{"Audio Mixer Main Gain", [](const R2PrefsSettings& s) { return s.mixer[0]; }}, 0x10000},
        {{"Audio Mixer Main Enable", [](const R2PrefsSettings& s) { return s.mixer[3]; }}, 1},
        {{"Audio Mixer Aux1 Enable", [](const R2PrefsSettings& s) { return s.mixer[4]; }}, 0},
        {{"Audio Mixer Headphone Gain", [](const R2PrefsSettings& s) { return s.mixer[13]; }}, 0x18666},
        {{"Audio Encoder Headphone Enable", [](const R2PrefsSettings& s) { return s.mixer[17]; }}, 1},
        {{"IP 2022-7 Enable", [](const R2PrefsSettings& s) { return s.network[0]; }}, 0},
        {{"IP Network Path Diff", [](const R2PrefsSettings& s) { return s.network[1]; }}, 50},
        // The match words start at 4 in a new record; the load's default is 0.
        {{"IP Input 1 SFP1 Match", [](const R2PrefsSettings& s) { return s.legacyIp[1]; }}, 0},
        {{"IP Input 2 SFP1 Match", [](const R2PrefsSettings& s) { return s.legacyIp[16]; }}, 0},
        {{"IP Input 1 Playout Delay", [](const R2PrefsSettings& s) { return s.legacyIp[14]; }}, 50},
        {{"IP Input 2 Playout Delay", [](const R2PrefsSettings& s) { return s.legacyIp[29]; }}, 50},
        {{"IP Output 4 SFP2 Remote Port", [](const R2PrefsSettings& s) { return s.legacyIp[43]; }}, 0},
        {{"Is SDP video", [](const R2PrefsSettings& s) { return s.isSdp[kR2PrefsVideo]; }}, 0},
    };
    return cases;
}

using LoadAll = R2PrefsFixture;

// The record is checked before and after the load, so a default supplied by loadAll can be told
// from a value the constructor left: legacyIp[1] goes from 4 to 0 and general[3] from 0 to 2.
TEST_F(LoadAll, DefaultsWithoutAnyDatabase)
{
    R2Prefs prefs;
    // A new record, before the load.
    EXPECT_EQ(4, prefs.settings().legacyIp[1]);
    EXPECT_EQ(0, prefs.settings().general[3]);
    prefs.loadAll();
    for (const DefaultCase& c : defaultCases()) {
        SCOPED_TRACE(c.slot.name);
        EXPECT_EQ(c.want, c.slot.read(prefs.settings()));
    }
    for (int k = 0; k < kIpConfig2110RecordKinds; ++k) {
        const IpConfig2110Record& image = prefs.settings().image(IpConfig2110RecordKind(k));
        // Without a stored record an image is zero over its whole size. Copying both sides into
        // vectors compares each byte and lets a failure print them.
        EXPECT_EQ(std::vector<uint8_t>(image.size(), 0), std::vector<uint8_t>(image.bytes(), image.bytes() + image.size()));
    }
    for (int k = 0; k < kR2PrefsStreamKinds; ++k) {
        EXPECT_EQ("", prefs.settings().sdp[k]);
        EXPECT_EQ("", prefs.settings().url[k]);
    }
    // Nothing was written anywhere, and the store now works on the user's database.
    EXPECT_FALSE(pathExists(systemDb()));
    EXPECT_FALSE(pathExists(userDb()));
    EXPECT_FALSE(prefs.usesSystemStore());
}

// One value to write and the word it has to reach. store gets its Db from the test, so the table
// can be built before any fixture exists.
struct StoredCase {
    const char* name;
    std::function<void(R2PrefsFixture::Db&)> store;
    Slot slot;
    int32_t want;
};

const std::vector<StoredCase>& storedCases()
{
    using Db = R2PrefsFixture::Db;
    static const std::vector<StoredCase> cases = {
        {"task_mode_fills_both_words", [](Db& db) { db.setInt("Everyframe Task Mode", 5); },
         general(0, "word 0"), 5},
        {"task_mode_second_word", [](Db& db) { db.setInt("Everyframe Task Mode", 5); },
         general(1, "word 1"), 5},
        {"video_format", [](Db& db) { db.setInt("Video Format", 9); }, general(3, "Video Format"), 9},
        {"gain_truncated_up", [](Db& db) { db.setDouble("User LUT Gain Red", 2.75); },
         general(83, "gain"), 2},
        {"gain_truncated_toward_zero", [](Db& db) { db.setDouble("User LUT Gain Red", -1.5); },
         general(83, "gain"), -1},
        {"input_config_word_71", [](Db& db) { db.setInt("SDI Input Config", 3); },
         general(71, "SDI Input Config"), 3},
        {"output_config_word_72", [](Db& db) { db.setInt("SDI Output Config", 4); },
         general(72, "SDI Output Config"), 4},
        {"hdr_value_type_14", [](Db& db) { db.setInt("HDR Value type 14 index 0", 6); },
         general(42, "HDR Value type 14"), 6},
        {"quad_swap", [](Db& db) { db.setInt("SDI Out Quad Swap", 1); }, general(100, "SDI Out Quad Swap"), 1},
        {"mixer", [](Db& db) { db.setInt("Audio Mixer Headphone Gain", 1); },
         {"mixer 13", [](const R2PrefsSettings& s) { return s.mixer[13]; }}, 1},
        {"network", [](Db& db) { db.setInt("IP Network Path Diff", 20); },
         {"network 1", [](const R2PrefsSettings& s) { return s.network[1]; }}, 20},
        {"legacy", [](Db& db) { db.setInt("IP Input 2 Playout Delay", 70); },
         {"legacy 29", [](const R2PrefsSettings& s) { return s.legacyIp[29]; }}, 70},
        {"legacy_output", [](Db& db) { db.setInt("IP Output 3 SFP2 Remote IP", 0x0A000001); },
         {"legacy 35", [](const R2PrefsSettings& s) { return s.legacyIp[35]; }}, 0x0A000001},
        {"is_sdp_last_key", [](Db& db) { db.setInt("Ip Config Receive Is SDP Audio 2110v5 ch 3 st 7 fsp 1", 1); },
         {"Is SDP audio", [](const R2PrefsSettings& s) { return s.isSdp[kR2PrefsAudio]; }}, 1},
        {"is_sdp_earlier_key_lost", [](Db& db) { db.setInt("Ip Config Receive Is SDP Audio 2110v5 ch 3 st 7 fsp 0", 1); },
         {"Is SDP audio", [](const R2PrefsSettings& s) { return s.isSdp[kR2PrefsAudio]; }}, 0},
    };
    return cases;
}

// WithParamInterface rather than TestWithParam, because the fixture already derives from
// ::testing::Test and a second Test base would make the class ambiguous.
class LoadAllStored : public R2PrefsFixture, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(LoadAllStored, TakesTheMachineWideValue)
{
    // The value goes under the no-card type and number, as the R2Prefs here is given no device. It
    // has to be stored before loadAll runs.
    Db db = systemStore();
    GetParam().store(db);
    R2Prefs prefs;
    prefs.loadAll();
    EXPECT_EQ(GetParam().want, GetParam().slot.read(prefs.settings()));
}

// The row name becomes part of the test name, so it may hold only letters, digits and underscores
// and has to be unique in the table.
INSTANTIATE_TEST_SUITE_P(LoadAll, LoadAllStored, ::testing::ValuesIn(storedCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// The receive keys stored for one kind, and the SDP text left after the load. An empty want means
// that the final key was absent and cleared what earlier keys had given.
struct SdpLoopCase {
    const char* name;
    R2PrefsStreamKind kind;
    std::vector<const char*> keys; // each stored with the text "<n>.sdp", n its position
    const char* want;
};

// The final key has ch 3 and fsp 1 for each kind, with st 0 for video, 7 for audio and 11 for anc.
// In video_last_key position 0 stores "0.sdp" and position 1, the final key, stores "1.sdp", so
// "1.sdp" remains; with the first key alone the result is empty. anc_second_last_key differs from
// the final key in fsp only and is still lost.
const SdpLoopCase kSdpLoop[] = {
    {"video_last_key", kR2PrefsVideo, {"ch 0 st 0 fsp 0", "ch 3 st 0 fsp 1"}, "1.sdp"},
    {"video_only_first", kR2PrefsVideo, {"ch 0 st 0 fsp 0"}, ""},
    {"audio_last_key", kR2PrefsAudio, {"ch 3 st 7 fsp 1"}, "0.sdp"},
    {"audio_wrong_stream", kR2PrefsAudio, {"ch 3 st 0 fsp 1"}, ""},
    {"anc_last_key", kR2PrefsAnc, {"ch 0 st 8 fsp 0", "ch 3 st 11 fsp 1"}, "1.sdp"},
    {"anc_only_first", kR2PrefsAnc, {"ch 0 st 8 fsp 0"}, ""},
    {"anc_second_last_key", kR2PrefsAnc, {"ch 3 st 11 fsp 0"}, ""},
};

class LoadAllSdp : public R2PrefsFixture, public ::testing::WithParamInterface<SdpLoopCase> {};

TEST_P(LoadAllSdp, LastKeyOfTheKindWins)
{
    const SdpLoopCase& c = GetParam();
    // Indexed by c.kind, so the order has to match the values of R2PrefsStreamKind.
    const char* kinds[] = {"Video", "Audio", "Anc"};
    Db db = systemStore();
    for (size_t i = 0; i < c.keys.size(); ++i) {
        const std::string n = std::to_string(i);
        // For audio_last_key this makes "Ip Config Receive SDP Audio 2110v5 ch 3 st 7 fsp 1". A
        // key spelled differently from the one the load asks for would count as absent.
        db.setText(std::string("Ip Config Receive SDP ") + kinds[c.kind] + " 2110v5 " + c.keys[i], n + ".sdp");
        db.setText(std::string("Ip Config Receive URL ") + kinds[c.kind] + " 2110v5 " + c.keys[i], "http://" + n);
    }
    R2Prefs prefs;
    prefs.loadAll();
    EXPECT_EQ(std::string(c.want), prefs.settings().sdp[c.kind]);
    // The first character of want is the position digit, so "1.sdp" expects the URL stored for
    // position 1. This works for up to ten keys in a row of the table.
    const std::string wantUrl = *c.want ? "http://" + std::string(c.want).substr(0, 1) : "";
    EXPECT_EQ(wantUrl, prefs.settings().url[c.kind]);
    for (int k = 0; k < kR2PrefsStreamKinds; ++k)
        if (k != c.kind) {
            EXPECT_EQ("", prefs.settings().sdp[k]) << k;
        }
}

INSTANTIATE_TEST_SUITE_P(LoadAll, LoadAllSdp, ::testing::ValuesIn(kSdpLoop),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LoadAll, StoredRecordReplacesTheImage)
{
    IpConfigTransmitVideo2110 stored;
    // Gives 1, 8, 15 and so on, wrapping from 253 to 4. Neighbouring bytes differ and the pattern
    // repeats only after 256, so a shifted or partial copy shows up.
    for (uint32_t i = 0; i < stored.size(); ++i)
        stored.bytes()[i] = uint8_t(i * 7 + 1);
    // The temporary Db ends with this statement, before the load reads the same database.
    systemStore().setBlob("Ip Config Transmit Video 2110v5", stored.bytes(), stored.size());
    R2Prefs prefs;
    prefs.loadAll();
    const IpConfig2110Record& image = prefs.settings().image(kIpConfigTransmitVideo2110);
    EXPECT_EQ(std::vector<uint8_t>(stored.bytes(), stored.bytes() + stored.size()),
              std::vector<uint8_t>(image.bytes(), image.bytes() + image.size()));
    // The image is the default of later reads, which the user's database does not have.
    IpConfigTransmitVideo2110 read;
    // The result tells whether a stored record was found, so it is false although read gets filled
    // from the image.
    EXPECT_FALSE(prefs.GetIpConfigTransmitVideo2110(read));
    EXPECT_EQ(std::vector<uint8_t>(stored.bytes(), stored.bytes() + stored.size()),
              std::vector<uint8_t>(read.bytes(), read.bytes() + read.size()));
}

TEST_F(LoadAll, ReadsOnlyTheMachineWideDatabaseAndOnlyOnce)
{
    ASSERT_TRUE(makeFolders(userDir));
    userStore().setInt("Video Format", 9);
    Db machine = systemStore();
    machine.setInt("Tab Choice", 4);
    R2Prefs prefs;
    prefs.loadAll();
    // Still the default 2: the 9 in the user's database played no part in the load.
    EXPECT_EQ(2, prefs.settings().general[3]);
    EXPECT_EQ(4, prefs.settings().general[2]);
    // Later reads go to the user's database.
    EXPECT_EQ(9, prefs.GetInt("Video Format", 0));

    machine.setInt("Tab Choice", 8);
    prefs.loadAll();
    // A second pass over the machine-wide database would turn this word to 8, and one over the
    // user's would reset it to the default 1. Staying at 4 shows that the second call leaves it
    // alone.
    EXPECT_EQ(4, prefs.settings().general[2]);
    EXPECT_FALSE(prefs.usesSystemStore());
}

} // namespace
