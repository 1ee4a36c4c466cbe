#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/card/cardfixture.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/driver/qrx4bitfileinfo.h"
#include "vyxqrx4/src/driver/qrx4bytebuffer.h"

namespace {

typedef OpenCardTest CardIdentity;

// Register 54 holds the first four serial characters, lowest byte first.
uint32_t Chars(const char* four) {
    return uint32_t(uint8_t(four[0])) | (uint32_t(uint8_t(four[1])) << 8) | (uint32_t(uint8_t(four[2])) << 16) |
           (uint32_t(uint8_t(four[3])) << 24);
}

struct SerialCase {
    const char* name;
    const char* deviceId;
    uint32_t low, high;
    const char* want;
    bool ok;
};
const SerialCase kSerialCases[] = {
    {"evip_gets_prefix_6", "0x10710851", Chars("1234"), Chars("5678"), "612345678", true},
    {"ovraip_no_prefix", "0x10646706", Chars("1234"), Chars("5678"), "12345678", true},
    {"short_serial_ends_at_zero", "0x10710851", Chars("AB-1"), 0, "6AB-1", true},
    {"unprintable_has_no_prefix", "0x10710851", Chars("12\x80" "4"), Chars("5678"), "INVALID?", false},
    {"dot_is_unprintable", "0x10710851", Chars("12.4"), Chars("5678"), "INVALID?", false},
};

class CardSerial : public SimCardTest, public ::testing::WithParamInterface<SerialCase> {};

TEST_P(CardSerial, TextFromRegisters54And55) {
    ConfigureCards({std::string("\"deviceId\": \"") + GetParam().deviceId + "\""});
    CQRX4Card card(0);
    ASSERT_TRUE(card.IsOpen());
    SimPoke(54, GetParam().low);
    SimPoke(55, GetParam().high);
    std::string text;
    EXPECT_EQ(GetParam().ok, card.GetSerialNumberString(text));
    EXPECT_EQ(GetParam().want, text);
    EXPECT_EQ((uint64_t(GetParam().high) << 32) | GetParam().low, card.GetSerialNumber());
}

INSTANTIATE_TEST_SUITE_P(CQRX4Card, CardSerial, ::testing::ValuesIn(kSerialCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(CardIdentity, DescriptionNamesModelSerialHostAndIndex) {
    const std::string model = QRX4DeviceIDToString(QRX4DeviceID(0x10710851), false);
    EXPECT_EQ(model + " '61A234567' on 'localhost' at index 0", card->GetDescription());
    std::string name;
    ASSERT_TRUE(card->GetDisplayName(name));
    EXPECT_EQ(model + " - 0", name);
}

TEST_F(CardIdentity, DescriptionWithoutAValidSerialHasNoQuotedPart) {
    SimPoke(54, 0x00000080);
    const std::string model = QRX4DeviceIDToString(QRX4DeviceID(0x10710851), false);
    EXPECT_EQ(model + " on 'localhost' at index 0", card->GetDescription());
}

TEST(CQRX4CardClosed, EmptyAnswers) {
    CQRX4Card closed;
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_EQ("", closed.GetDescription());
    EXPECT_EQ(0u, closed.GetBreakoutBoxType());
    EXPECT_FALSE(closed.IsFeatureSupported(91));
    EXPECT_EQ(0u, closed.GetFeatureValue(2038));
    EXPECT_TRUE(closed.GetSupportedItems(6).empty());
}

struct VersionCase {
    const char* name;
    uint32_t raw;
    const char* want;
};
const VersionCase kVersionCases[] = {
    {"release", 0x04410129, "17.1.0.297"},
    {"build_type_b", 0x44410129, "17.1.0b297"},
    {"build_type_a", 0x84410129, "17.1.0a297"},
    {"build_type_d", 0xC4410129, "17.1.0d297"},
};

class CardDriverVersion : public OpenCardTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(CardDriverVersion, TextFromRegister10000) {
    SimPoke(10000, GetParam().raw);
    std::string text;
    EXPECT_TRUE(card->GetDriverVersionString(text));
    EXPECT_EQ(GetParam().want, text);
}

INSTANTIATE_TEST_SUITE_P(CQRX4Card, CardDriverVersion, ::testing::ValuesIn(kVersionCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(CardIdentity, DriverVersionZeroFailsAndGivesNoText) {
    SimPoke(10000, 0);
    uint16_t major = 9, minor = 9, point = 9, build = 9;
    EXPECT_FALSE(card->GetDriverVersionComponents(major, minor, point, build));
    EXPECT_EQ(0, major + minor + point + build);
    std::string text = "old";
    EXPECT_FALSE(card->GetDriverVersionString(text));
    EXPECT_EQ("", text);
}

TEST_F(CardIdentity, FirmwareRevisionAndStatusVersion) {
    SimPoke(48, 0x0000AB12);
    SimPoke(21, 0xFFFFFFF5);
    EXPECT_EQ(0xAB, card->GetFirmwareRevisionNumber());
    std::string text;
    card->GetFirmwareRevisionString(text);
    EXPECT_EQ("ab", text);
    EXPECT_EQ(5, card->GetStatusVersion());
    FailReads(48);
    card->GetFirmwareRevisionString(text);
    EXPECT_EQ("ffff", text);
}

TEST_F(SimCardTest, BlankSpecifierOpensByIndex) {
    ConfigureEvIP();
    CQRX4Card card(0, " \t\r\n ");
    EXPECT_TRUE(card.IsOpen());
}

TEST_F(SimCardTest, ConstructorCachesFrameBufferSizeFromChannelOne) {
    ConfigureEvIP();
    CQRX4Card card(0);
    ASSERT_TRUE(card.IsOpen());
    EXPECT_EQ(card.GetFrameBufferSizeFor(QRX4_FG_1920x1080, QRX4_FBF_10BIT_YCBCR), card.GetFrameBufferSize());
    EXPECT_EQ(card.GetFrameCountFor(QRX4_FG_1920x1080, QRX4_FBF_10BIT_YCBCR), card.GetNumFrameBuffers());
}

// A card object whose device ID the tables do not know, as a newer card's would be.
class UnknownModelCard : public CQRX4Card {
public:
    UnknownModelCard() : CQRX4Card(0) {}
    void PretendUnknown() { _boardID = QRX4DeviceID(0x10FFFF00); }
};

uint32_t CountCode(uint64_t from, uint32_t code) {
    uint32_t n = 0;
    for (const QRX4SimLogEntry& e : SimLogSince(from))
        n += e.code == code ? 1 : 0;
    return n;
}

TEST_F(CardIdentity, KnownModelBitfileRecordComesFromTheFlashNotTheDriver) {
    const uint64_t from = SimLogCount();
    QRX4BitFileInfo info;
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_TRUE(card->DriverGetBitFileInformation(info, 0));
    EXPECT_EQ(0u, CountCode(from, kCodeBitfileInfo));
    EXPECT_EQ(1108u, info.structSize);
    EXPECT_EQ(52u, info.projectNumber);
    // The simulated flash has no header to parse: empty texts, the name ".bit".
    EXPECT_STREQ(".bit", info.designName);
    EXPECT_STREQ("", info.dateText);
    EXPECT_EQ(0u, info.programStreamLength);
    EXPECT_EQ(0u, info.zero2);
    for (uint8_t b : info.reserved)
        ASSERT_EQ(0, b);
}

TEST_F(SimCardTest, UnknownModelAsksTheDriverForItsBitfileRecord) {
    ConfigureEvIP();
    UnknownModelCard card;
    ASSERT_TRUE(card.IsOpen());
    card.PretendUnknown();
    const uint64_t from = SimLogCount();
    QRX4BitFileInfo info;
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_TRUE(card.DriverGetBitFileInformation(info, 0));
    const std::vector<QRX4SimLogEntry> log = SimLogSince(from);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(kCodeBitfileInfo, log[0].code);
    EXPECT_EQ(1136u, log[0].inLength);
    EXPECT_EQ(17u, LoggedU32(log[0], 16));
    EXPECT_EQ(1u, LoggedU32(log[0], 20));
    EXPECT_EQ(0u, LoggedU32(log[0], 24 + 8));  // the record goes out zeroed
    EXPECT_EQ(1108u, info.structSize);        // the driver's answer came back
}

TEST_F(CardIdentity, FailedBitfileRequestLeavesTheRecordAlone) {
    UnknownModelCard unknown;
    ASSERT_TRUE(unknown.IsOpen());
    unknown.PretendUnknown();
    SimFaults([](QRX4SimFaults& f) { f.refusedCodes |= 1u << 17; });
    QRX4BitFileInfo info;
    std::memset(&info, 0xEE, sizeof info);
    EXPECT_FALSE(unknown.DriverGetBitFileInformation(info, 0));
    EXPECT_EQ(0xEEEEEEEEu, info.structSize);
}

TEST_F(CardIdentity, BuildDateOnlyForTheInstalledBitfile) {
    std::string text;
    EXPECT_FALSE(card->GetBitfileBuildDateString(text, 1));
    EXPECT_EQ("Unavailable", text);
    EXPECT_TRUE(card->GetBitfileBuildDateString(text, 0));
    EXPECT_EQ(" at ", text);  // the simulated flash header gives no date or time
}

TEST_F(CardIdentity, BuildInformationIsAlwaysZeroAndFails) {
    uint8_t info[2048];
    std::memset(info, 0xEE, sizeof info);
    EXPECT_FALSE(card->DriverGetBuildInformation(info));
    for (uint8_t b : info)
        ASSERT_EQ(0, b);
}

TEST_F(CardIdentity, AudioPlaybackModeOnlyOnASuccessfulRead) {
    ASSERT_TRUE(card->SetAudioPlaybackMode(3));
    uint32_t mode = 0;
    ASSERT_TRUE(card->GetAudioPlaybackMode(&mode));
    EXPECT_EQ(3u, mode);
    FailReads(10003);
    mode = 7;
    EXPECT_FALSE(card->GetAudioPlaybackMode(&mode));
    EXPECT_EQ(7u, mode);
    EXPECT_FALSE(card->GetAudioPlaybackMode(nullptr));
}

TEST(CQRX4CardClosed, WritingTheBitfileRecordFails) {
    CQRX4Card closed;
    QRX4BitFileInfo info;
    std::memset(&info, 0, sizeof info);
    EXPECT_FALSE(closed.DriverSetBitFileInformation(info));
}

TEST_F(CardIdentity, RefusedBitstreamWriteCountsTheAttemptOnly) {
    RefuseRecord("btst");
    SimPoke(10643, 0x00020001);
    uint8_t data[16] = {};
    EXPECT_FALSE(card->BitstreamWrite(QRX4ByteBuffer(data, sizeof data), false, false));
    EXPECT_EQ(0x00030001u, SimPeek(10643));
    std::vector<uint32_t> words = {1, 2};
    EXPECT_FALSE(card->BitstreamStatus(words));
    EXPECT_TRUE(words.empty());
}

}  // namespace
