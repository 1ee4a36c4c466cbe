// The device-settings store against temporary user and machine-wide databases and a simulated
// card: composed keys, size limits, the read-only machine-wide mode, the card's virtual data and
// refresh register, and the repair of a damaged database as the debug log tells it.

#include "libvyxretail/src/r2prefs.h"

#include "r2prefsfixture.h"
#include "tests/base/debugviewer.h"
#include "tests/driver/simfixture.h"

#include "vyxbase/vyxdebug.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

// Tests the settings store from outside: values go in through its methods and are read back from
// the database file, the simulated card's registers or the card's virtual data. SetPreferencePath
// chooses the user's database (false) or the machine-wide one (true), and binding a card changes
// the device under which keys are kept. Loaded settings are a separate copy that serves as the
// source of fallback values. Log tests read the store's notices from the shared debug log,
// skipping what earlier tests wrote.
const uint32_t kRefreshRegister = 10189;
const uint32_t kDefaultFormatRegister = 10273;

// The same seed gives the same bytes on every run, since the standard fixes this generator's
// output; a failure can be repeated.
std::vector<uint8_t> randomBytes(uint32_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

// Copies the record's whole image, so that two records can be compared byte for byte, including
// parts no accessor names.
std::vector<uint8_t> bytesOf(const IpConfig2110Record& record)
{
    return std::vector<uint8_t>(record.bytes(), record.bytes() + record.size());
}

// Reads straight from the simulated card, past the store, to show what really arrived there. The
// bytes are copied inside the callback, so nothing refers to the card afterwards.
std::vector<uint8_t> simVirtualData(uint32_t tag)
{
    std::vector<uint8_t> out;
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& c) { c.GetVirtualData(tag, out); });
    return out;
}

using R2PrefsTest = R2PrefsFixture;

TEST_F(R2PrefsTest, UnboundStoreUsesThePlaceholderDevice)
{
    R2Prefs prefs;
    EXPECT_EQ("com.vyx.Device", prefs.appId());
    // The index is -1 only before a card was ever bound; releasing one leaves 0 instead.
    EXPECT_EQ(-1, prefs.deviceIndex());
    EXPECT_EQ(0, int(prefs.deviceId()));
    EXPECT_FALSE(prefs.IsCardOpen());

    prefs.SetPreferencePath(false);
    EXPECT_EQ("com.vyx.devicesettings", prefs.appId());
    EXPECT_EQ("Unknown", prefs.deviceType());
    EXPECT_EQ("00000000", prefs.deviceNumber());
    // A fresh home gets its store folder, so the first write can make the database.
    EXPECT_TRUE(pathExists(userDir));
    // The value is then read through a separate database handle, which shows that it reached the
    // file and not just the object.
    prefs.SetInt("Video Format", 9);
    int32_t v = 0;
    EXPECT_TRUE(userStore().getInt("Video Format", v));
    EXPECT_EQ(9, v);
}

// A store folder others can write is refused, so the one made for a fresh home is the user's
// alone even under a umask that lets the group write.
TEST_F(R2PrefsTest, AStoreFolderMadeForAFreshHomeIsTheUsersAlone)
{
    // With this umask a folder created with ordinary permissions would come out as 0775, so the
    // 0700 below needs stricter creation.
    const mode_t old = umask(002);
    R2Prefs prefs;
    prefs.SetPreferencePath(false);
    // The umask belongs to the process, so it is put back before any assertion can end the test
    // early.
    umask(old);
    // The parents are checked too: a folder is only as private as the ones above it.
    for (const std::string& made : {userDir, dir.path() + "/home/.config/", dir.path() + "/home/"}) {
        struct stat st;
        ASSERT_EQ(0, stat(made.c_str(), &st)) << made;
        EXPECT_EQ(0700u, st.st_mode & 0777u) << made;
    }
    // Shows that the store accepts the folder it has just made when it comes to write.
    EXPECT_TRUE(prefs.SetInt("Video Format", 9)) << prefs.lastError();
    int32_t v = 0;
    EXPECT_TRUE(userStore().getInt("Video Format", v));
    EXPECT_EQ(9, v);
}

struct KeyCase {
    const char* name;
    R2PrefsStreamKind kind;
    int entry, stream, link;
    const char* isSdpKey;
    const char* sdpKey;
};

// The numbers go into the key without padding: entry 3, stream 11 and link 0 give "ch 3 st 11 fsp
// 0". The flag and the text have keys that differ only by "Is".
const KeyCase kKeyCases[] = {
    {"video", kR2PrefsVideo, 0, 0, 0, "Ip Config Receive Is SDP Video 2110v5 ch 0 st 0 fsp 0",
     "Ip Config Receive SDP Video 2110v5 ch 0 st 0 fsp 0"},
    {"audio", kR2PrefsAudio, 2, 5, 1, "Ip Config Receive Is SDP Audio 2110v5 ch 2 st 5 fsp 1",
     "Ip Config Receive SDP Audio 2110v5 ch 2 st 5 fsp 1"},
    {"anc", kR2PrefsAnc, 3, 11, 0, "Ip Config Receive Is SDP Anc 2110v5 ch 3 st 11 fsp 0",
     "Ip Config Receive SDP Anc 2110v5 ch 3 st 11 fsp 0"},
    {"two_digit_stream", kR2PrefsVideo, 1, 12, 1, "Ip Config Receive Is SDP Video 2110v5 ch 1 st 12 fsp 1",
     "Ip Config Receive SDP Video 2110v5 ch 1 st 12 fsp 1"},
};

// Each stream kind has its own set of store methods, so these helpers choose by kind and let one
// test body cover them all. A mix-up between kinds would show as a missing key, because the
// expected keys name the kind.
class R2PrefsKeys : public R2PrefsFixture, public ::testing::WithParamInterface<KeyCase> {
protected:
    void setIsSdp(R2Prefs& p, const KeyCase& c, bool v)
    {
        if (c.kind == kR2PrefsVideo)
            p.SetIpConfigReceiveIsSdpVideo2110(c.entry, c.stream, c.link, v);
        else if (c.kind == kR2PrefsAudio)
            p.SetIpConfigReceiveIsSdpAudio2110(c.entry, c.stream, c.link, v);
        else
            p.SetIpConfigReceiveIsSdpAnc2110(c.entry, c.stream, c.link, v);
    }
    bool getIsSdp(R2Prefs& p, const KeyCase& c)
    {
        return c.kind == kR2PrefsVideo   ? p.GetIpConfigReceiveIsSdpVideo2110(c.entry, c.stream, c.link)
               : c.kind == kR2PrefsAudio ? p.GetIpConfigReceiveIsSdpAudio2110(c.entry, c.stream, c.link)
                                         : p.GetIpConfigReceiveIsSdpAnc2110(c.entry, c.stream, c.link);
    }
    void setSdp(R2Prefs& p, const KeyCase& c, const std::string& t)
    {
        if (c.kind == kR2PrefsVideo)
            p.SetIpConfigReceiveSdpVideo2110(t, c.entry, c.stream, c.link);
        else if (c.kind == kR2PrefsAudio)
            p.SetIpConfigReceiveSdpAudio2110(t, c.entry, c.stream, c.link);
        else
            p.SetIpConfigReceiveSdpAnc2110(t, c.entry, c.stream, c.link);
    }
    bool getSdp(R2Prefs& p, const KeyCase& c, std::string& t)
    {
        return c.kind == kR2PrefsVideo   ? p.GetIpConfigReceiveSdpVideo2110(t, c.entry, c.stream, c.link)
               : c.kind == kR2PrefsAudio ? p.GetIpConfigReceiveSdpAudio2110(t, c.entry, c.stream, c.link)
                                         : p.GetIpConfigReceiveSdpAnc2110(t, c.entry, c.stream, c.link);
    }
};

TEST_P(R2PrefsKeys, ReceivedSdpKeysAreComposedInPlainDecimal)
{
    const KeyCase& c = GetParam();
    R2Prefs prefs;
    prefs.SetPreferencePath(false);
    // A flag that was never written reads as false.
    EXPECT_FALSE(getIsSdp(prefs, c));
    setIsSdp(prefs, c, true);
    setSdp(prefs, c, "/home/op/.config/VYX/receiver.sdp");

    // This handle stays open while the store writes again below, and must see the later value too.
    Db db = userStore();
    int32_t flag = 0;
    ASSERT_TRUE(db.getInt(c.isSdpKey, flag));
    EXPECT_EQ(1, flag);
    std::string stored;
    ASSERT_TRUE(db.getBlob(c.sdpKey, stored, 35));
    EXPECT_EQ(std::string("/home/op/.config/VYX/receiver.sdp\0", 35), stored);

    EXPECT_TRUE(getIsSdp(prefs, c));
    std::string text;
    EXPECT_TRUE(getSdp(prefs, c, text));
    EXPECT_EQ("/home/op/.config/VYX/receiver.sdp", text);
    // Clearing the flag stores a 0 under the same key; it does not remove the entry.
    setIsSdp(prefs, c, false);
    ASSERT_TRUE(db.getInt(c.isSdpKey, flag));
    EXPECT_EQ(0, flag);
}

INSTANTIATE_TEST_SUITE_P(R2Prefs, R2PrefsKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(R2PrefsTest, SdpTextLimits)
{
    // The load leaves the last video SDP key's text as the default of every video SDP read.
    systemStore().setText("Ip Config Receive SDP Video 2110v5 ch 3 st 0 fsp 1", "default.sdp");
    R2Prefs prefs;
    prefs.loadAll();
    ASSERT_EQ("default.sdp", prefs.settings().sdp[kR2PrefsVideo]);

    struct Case {
        const char* name;
        size_t length;
        bool found;
    };
    // The limit is 4096 bytes with the closing zero: 4095 characters plus one fit, 4096 plus one
    // do not. Empty text is stored as a single zero byte and still counts as found.
    const Case cases[] = {{"fits_with_its_zero", 4095, true}, {"one_too_long", 4096, false},
                          {"oversized", 5000, false}, {"empty", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text(c.length, 'v');
        // Uses entry 1, while the default came from the key of entry 3, so the two texts cannot be
        // confused.
        prefs.SetIpConfigReceiveSdpVideo2110(text, 1, 0, 0);
        // Stored whole, with its zero, however long.
        std::string stored;
        ASSERT_TRUE(userStore().getBlob("Ip Config Receive SDP Video 2110v5 ch 1 st 0 fsp 0", stored,
                                        uint32_t(c.length + 1)));
        EXPECT_EQ(text + '\0', stored);
        // The old content must be replaced in either outcome: by the stored text, or by the loaded
        // default when the read returns false.
        std::string back = "stale";
        EXPECT_EQ(c.found, prefs.GetIpConfigReceiveSdpVideo2110(back, 1, 0, 0));
        EXPECT_EQ(c.found ? text : std::string("default.sdp"), back);
    }
}

TEST_F(R2PrefsTest, OversizedBlobIsNotCopiedTruncated)
{
    R2Prefs prefs;
    prefs.SetPreferencePath(false);
    const std::vector<uint8_t> big = randomBytes(16, 1);
    prefs.SetBlob("k", big.data(), 16);
    // The filler shows which bytes were touched. A 16-byte value does not fit in 8, so the read
    // fails, the 4 fallback bytes are copied and the last 4 keep 0xEE.
    std::vector<uint8_t> out(8, 0xEE);
    const uint8_t fallback[4] = {1, 2, 3, 4};
    EXPECT_FALSE(prefs.GetBlob("k", out.data(), 8, fallback, 4));
    EXPECT_EQ(std::vector<uint8_t>({1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE}), out);
}

TEST_F(R2PrefsTest, RecordsRoundTripThroughTheStoreByteForByte)
{
    R2Prefs prefs;
    prefs.SetPreferencePath(false);
    IpConfigTransmitAnc2110 written;
    // Random content fills the parts that no setter reaches, so a store that saved fields one by
    // one would lose something here.
    const std::vector<uint8_t> random = randomBytes(written.size(), 7);
    std::copy(random.begin(), random.end(), written.bytes());
    written.setValue(2, IpConfig2110Field::DestPort, 5004, 1);
    prefs.SetIpConfigTransmitAnc2110(written);

    IpConfigTransmitAnc2110 read;
    EXPECT_TRUE(prefs.GetIpConfigTransmitAnc2110(read));
    EXPECT_EQ(bytesOf(written), bytesOf(read));
    std::string stored;
    // The whole record is one value of 500 bytes under one key.
    ASSERT_TRUE(userStore().getBlob("Ip Config Transmit Anc 2110v5", stored, 500));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.bytes()), 500), stored);

    // Absent: false, with the settings record's (all-zero) image.
    IpConfigReceiveAudio2110 missing;
    // Puts non-zero bytes in first, so the zeros expected below must have been written by the
    // failed read.
    std::copy(random.begin(), random.begin() + 100, missing.bytes());
    EXPECT_FALSE(prefs.GetIpConfigReceiveAudio2110(missing));
    EXPECT_EQ(std::vector<uint8_t>(804, 0), bytesOf(missing));
}

class R2PrefsCard : public R2PrefsFixture {
protected:
    void SetUp() override
    {
        R2PrefsFixture::SetUp();
        ConfigureOneCard();
    }
    // A store bound to the simulated card, not owning it.
    void bind(R2Prefs& prefs) { bind(prefs, card); }
    static void bind(R2Prefs& prefs, CQRX4Card& to)
    {
        // The last argument leaves ownership with the caller. The card must therefore outlive the
        // store: the fixture's card does, as each store is local to a test body.
        prefs.SetCard(&to, QRX4DeviceID(0x10646706), 0, false);
        ASSERT_TRUE(prefs.IsCardOpen());
    }
    CQRX4Card card;
};

TEST_F(R2PrefsCard, MachineWideModeDropsWritesButStillFeedsTheCard)
{
    R2Prefs prefs;
    bind(prefs);
    // Type and number name the device's own section of the store; they are taken now to find the
    // user's record at the end.
    const std::string type = prefs.deviceType();
    const std::string number = prefs.deviceNumber();
    prefs.SetPreferencePath(true);
    ASSERT_TRUE(prefs.usesSystemStore());

    IpConfigReceiveVideo2110 video;
    video.setAddressOf(0, IpConfig2110Field::DestAddress, 0, "239.0.0.1");
    IpConfigTransmitAudio2110 audio;
    audio.setValue(1, IpConfig2110Field::DestPort, 5006, 0);
    // Going machine-wide blocks the database only. These two records still reach the card, while
    // the plain values after them have nowhere else to go.
    prefs.SetIpConfigReceiveVideo2110(video);
    prefs.SetIpConfigTransmitAudio2110(audio);
    prefs.SetInt("Video Format", 7);
    prefs.SetBlob("blob", "ab", 2);
    prefs.SetIpConfigReceiveIsSdpAnc2110(0, 8, 0, true);
    prefs.SetIpConfigReceiveSdpAnc2110("x.sdp", 0, 8, 0);

    // Neither file may appear: a dropped write must not create the machine-wide database, nor fall
    // through to the user's.
    EXPECT_FALSE(pathExists(systemDb()));
    EXPECT_FALSE(pathExists(userDb()));
    EXPECT_EQ(bytesOf(video), simVirtualData(0x72763133));
    EXPECT_EQ(bytesOf(audio), simVirtualData(0x74613133));

    // Back on the user's database the same writes land there.
    prefs.SetPreferencePath(false);
    prefs.SetIpConfigReceiveVideo2110(video);
    std::string stored;
    EXPECT_TRUE(userStore(type, number).getBlob("Ip Config Receive Video 2110v5", stored, 772));
}

TEST_F(R2PrefsCard, RecordsFromTheCardOnlyWhenAsked)
{
    R2Prefs prefs;
    bind(prefs);
    // 273 bytes is the full size of the network record, so the card's data replaces the whole
    // image.
    const std::vector<uint8_t> onCard = randomBytes(273, 3);
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& c) { c.SetVirtualData(0x6E743133, onCard.data(), 273); });

    IpConfigNetwork2110 network;
    // With true the card's record is returned although the store has none; the same read with
    // false fails, which shows that the card's data was not saved on the way.
    EXPECT_TRUE(prefs.GetIpConfigNetwork2110(network, true));
    EXPECT_EQ(onCard, bytesOf(network));
    // Not asked: the store, which has none.
    EXPECT_FALSE(prefs.GetIpConfigNetwork2110(network, false));
    EXPECT_EQ(std::vector<uint8_t>(273, 0), bytesOf(network));

    // The driver refusing the record: false with the settings record's image.
    SimFaults([](QRX4SimFaults& f) {
        f.refusedTypes[0] = FourCC("vdat");
        f.refusedTypeCount = 1;
    });
    // Fills the record with the card's bytes again, so that the zeros after the refused read
    // cannot be left over from before.
    std::copy(onCard.begin(), onCard.end(), network.bytes());
    EXPECT_FALSE(prefs.GetIpConfigNetwork2110(network, true));
    EXPECT_EQ(std::vector<uint8_t>(273, 0), bytesOf(network));
}

TEST_F(R2PrefsCard, StreamRefreshSetsBitStreamMod32)
{
    struct Case {
        const char* name;
        uint32_t before;
        uint32_t stream;
        bool failRead;
        uint32_t after;
    };
    // The bit is the stream number modulo 32, added to what the register holds: 35 gives bit 3, or
    // 0x8, and stream 2 on 0x100 gives 0x104. When the read fails the old value counts as 0, so
    // stream 31 leaves 0x80000000 alone and the earlier 0x100 is gone.
    const Case cases[] = {{"stream_35_is_bit_3", 0, 35, false, 0x8},
                          {"keeps_other_bits", 0x100, 2, false, 0x104},
                          {"failed_read_counts_as_0", 0x100, 31, true, 0x80000000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigureOneCard();
        SimPoke(kRefreshRegister, c.before);
        if (c.failRead)
            SimFaults([](QRX4SimFaults& f) {
                f.failReadRegs[0] = kRefreshRegister;
                f.failReadCount = 1;
            });
        // Declared before the store so that it is destroyed after it, because the store does not
        // own it.
        CQRX4Card fresh;
        R2Prefs prefs;
        bind(prefs, fresh);
        prefs.RequestStreamRefresh(c.stream);
        EXPECT_EQ(c.after, SimPeek(kRefreshRegister));
    }
}

TEST_F(R2PrefsTest, StreamRefreshWithoutACardDoesNothing)
{
    R2Prefs prefs;
    // With no card the request returns false and gives its reason in lastError.
    EXPECT_FALSE(prefs.RequestStreamRefresh(3));
    EXPECT_EQ("no card is open for the stream refresh", prefs.lastError());
}

TEST_F(R2PrefsCard, VideoFormatFallsBackToTheLoadedWord)
{
    R2Prefs prefs;
    bind(prefs);
    prefs.loadAll();
    // This word comes from the load and is what the two reads below fall back to. Later writes
    // with SetInt don't change it.
    ASSERT_EQ(2, prefs.settings().general[R2PrefsSettings::kVideoFormatWord]);
    // An unknown format number is supported by no device.
    prefs.SetInt("Video Format", 0x7FFFFF);
    EXPECT_EQ(2, int(prefs.GetVideoFormat(false)));
    // The same unusable number goes into the card's register, so the read that is asked to use the
    // card has to fall back as well.
    SimPoke(kDefaultFormatRegister, 0x7FFFFF);
    EXPECT_EQ(2, int(prefs.GetVideoFormat(true)));
}

TEST_F(R2PrefsTest, VideoFormatWithoutACardIsTheStoredOne)
{
    R2Prefs prefs;
    prefs.SetPreferencePath(false);
    EXPECT_EQ(0, int(prefs.GetVideoFormat()));
    prefs.SetInt("Video Format", 0x7FFFFF);
    // Without a card there is no device to check the number against, so the stored value is
    // returned as it is, even when the card was asked for.
    EXPECT_EQ(0x7FFFFF, int(prefs.GetVideoFormat(true)));
    EXPECT_EQ(0x7FFFFF, int(prefs.GetCurrentVideoFormat(true)));
}

TEST_F(R2PrefsCard, LoadReadsTheCardsOwnKeysAndDefaults)
{
    R2Prefs prefs;
    bind(prefs);
    EXPECT_EQ(QRX4DeviceIDToString(QRX4DeviceID(0x10646706), true), prefs.deviceType());
    EXPECT_NE("00000000", prefs.deviceNumber());
    // Stored under the bound device's type and number, so the load must pick it up. The next value
    // is under another device and must be ignored, which leaves the format at its default of 2.
    systemStore(prefs.deviceType(), prefs.deviceNumber()).setInt("Tab Choice", 3);
    systemStore().setInt("Video Format", 9); // another device's value
    prefs.loadAll();
    EXPECT_EQ(3, prefs.settings().general[2]);
    EXPECT_EQ(2, prefs.settings().general[3]);
    // Defaults that depend on the bound device and on the card's answer to feature 105.
    EXPECT_EQ(QRX4DeviceCanPlayout(QRX4DeviceID(0x10646706)) ? 4 : 1, prefs.settings().general[9]);
    const int32_t quadSwap = card.IsFeatureSupported(105) ? 1 : 0;
    EXPECT_EQ(quadSwap, prefs.settings().general[99]);
    EXPECT_EQ(quadSwap, prefs.settings().general[100]);
}

TEST_F(R2PrefsCard, ReleasingACardItDoesNotOwnLeavesItAlive)
{
    R2Prefs prefs;
    bind(prefs);
    prefs.ReleaseCard();
    EXPECT_EQ(0, int(prefs.deviceId()));
    EXPECT_EQ("com.vyx.Device", prefs.appId());
    EXPECT_EQ(0, prefs.deviceIndex());
    // The store was bound without ownership, so releasing must forget the card but not close it.
    EXPECT_TRUE(card.IsOpen());
}

// The store's notices under the generic service unit, read back as a log viewer reads them.
class R2PrefsLog : public R2PrefsFixture {
protected:
    void SetUp() override
    {
        R2PrefsFixture::SetUp();
        ASSERT_TRUE(viewer.ok());
        // The units are switched on through the viewer before any store is used, so that its
        // notices are recorded in the log.
        viewer.addClient();
        viewer.setUnit(VYX_DebugUnit_ServiceGeneric, 1);
        viewer.setUnit(VYX_DebugUnit_Persistence, 1);
        // The log outlives a test: what earlier tests of this process wrote is not this one's.
        for (uint32_t slot = 0; slot < 4096; ++slot)
            mFirstSequence = std::max(mFirstSequence, viewer.slotU64(slot, debugview::kMsgSequence) + 1);
    }
    void TearDown() override { VYXDebug::Close(false); }

    // Collects this test's messages that come from the generic service unit and begin with the
    // prefix. They are returned in slot order, which the tests rely on when they index the result.
    // Each must also have severity 5.
    std::vector<std::string> notices(const std::string& prefix = "VYXAgent: R2Prefs::SetPreferencePath: ")
    {
        std::vector<std::string> out;
        for (uint32_t slot = 0; slot < 4096; ++slot) {
            const std::string text = viewer.slotText(slot, debugview::kMsgText);
            if (viewer.slotU64(slot, debugview::kMsgSequence) >= mFirstSequence
                && viewer.slotU32(slot, debugview::kMsgUnit) == VYX_DebugUnit_ServiceGeneric
                && text.compare(0, prefix.size(), prefix) == 0) {
                EXPECT_EQ(5u, viewer.slotU32(slot, debugview::kMsgSeverity)) << text;
                out.push_back(text);
            }
        }
        return out;
    }
    // Plain text in place of a database, which the store reports as error 26. The content is
    // recognisable, so a test can tell whether the file was kept intact.
    void writeDamagedDb() { writeTextFile(userDb(), "Video Format=7\nnot a database\n"); }
    // The backup's name is the database path plus the local time to the second: one made at
    // 14:07:09 ends in "_140709". The same moment must be formatted here as in the store, so
    // callers try a range of seconds.
    std::string backupName(time_t t) const
    {
        struct tm local;
        localtime_r(&t, &local);
        char text[64];
        std::strftime(text, sizeof text, "_%Y_%m_%d_%H%M%S", &local);
        return userDb() + text;
    }

    debugview::Viewer viewer;
    uint64_t mFirstSequence = 1;  // empty slots have sequence 0
};

TEST_F(R2PrefsLog, FirstUseReportsTheMissingFileAndTouchesNothing)
{
    R2Prefs prefs;
    prefs.SetPreferencePath(false);
    const std::vector<std::string> got = notices();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ("VYXAgent: R2Prefs::SetPreferencePath: persistence db err: -1 'db file does not exist', "
              "path: '" + userDb() + "'",
              got[0]);
    // Checking for the file must not create it; that is left to the first write.
    EXPECT_FALSE(pathExists(userDb()));
    // The machine-wide database is never checked.
    R2Prefs machine;
    machine.SetPreferencePath(true);
    // Still the one notice from the user's database, so the machine-wide path added none.
    EXPECT_EQ(1u, notices().size());
}

TEST_F(R2PrefsLog, DamagedDatabaseIsMovedAside)
{
    ASSERT_TRUE(makeFolders(userDir));
    writeDamagedDb();
    // The two times enclose the call, as the exact second used for the backup's name is not known
    // from outside.
    const time_t before = std::time(nullptr);
    R2Prefs prefs;
    prefs.SetPreferencePath(false);
    const time_t after = std::time(nullptr);

    const std::vector<std::string> got = notices();
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ("VYXAgent: R2Prefs::SetPreferencePath: persistence db err: 26 'file is not a database', "
              "path: '" + userDb() + "'",
              got[0]);
    EXPECT_EQ("VYXAgent: R2Prefs::SetPreferencePath: persistence db err: removing old file to repair db",
              got[1]);
    EXPECT_FALSE(pathExists(userDb()));
    std::string backup;
    for (time_t t = before; t <= after; ++t)
        if (pathExists(backupName(t)))
            backup = backupName(t);
    ASSERT_FALSE(backup.empty());
    // The damaged file was moved with its content unchanged, not emptied or rewritten.
    EXPECT_EQ("Video Format=7\nnot a database\n", readTextFile(backup));
    // The next write starts a fresh database.
    prefs.SetInt("Video Format", 9);
    EXPECT_EQ(9, prefs.GetInt("Video Format", 0));
}

// Regression: a backup that could not be made fell back to deleting the damaged file.
TEST_F(R2PrefsLog, FailedBackupKeepsTheFile)
{
    ASSERT_TRUE(makeFolders(userDir));
    writeDamagedDb();
    const time_t now = std::time(nullptr);
    // Blocks each name the backup could take during the next minute. A file cannot be renamed onto
    // a folder, and the entry inside keeps the folder from being removed as an empty one.
    for (time_t t = now; t <= now + 60; ++t) {
        ASSERT_TRUE(makeFolders(backupName(t)));
        writeTextFile(backupName(t) + "/in-the-way", "x");
    }
    R2Prefs prefs;
    prefs.SetPreferencePath(false);
    EXPECT_EQ("Video Format=7\nnot a database\n", readTextFile(userDb()));
    const std::vector<std::string> got = notices();
    // The third notice follows the damage report and the repair attempt, and tells where the file
    // still is.
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ("VYXAgent: R2Prefs::SetPreferencePath: persistence db err: backup failed, file kept at '"
                  + userDb() + "'",
              got[2]);
    // Reads use the defaults, as for any damaged database.
    EXPECT_EQ(5, prefs.GetInt("Video Format", 5));
}

} // namespace
