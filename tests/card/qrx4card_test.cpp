/*
 * Runs a CQRX4Card against the in-process simulated driver and checks the identity texts, version
 * numbers, bitfile records and plain register getters it gives. A test first sets register values
 * with SimPoke, then calls a getter and compares the text or number with the wanted one. Requests
 * are made to fail through the fault helpers, which shows what a failed read or refused record
 * leaves in the caller's variables. Where it matters how an answer was reached, the test notes the
 * log position just before the call and looks at the requests logged after it. The tests of a
 * closed card need no simulator.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/card/cardfixture.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/driver/qrx4bitfileinfo.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

namespace {

typedef OpenCardTest CardIdentity;

// Register 54 holds the first four serial characters, lowest byte first.
uint32_t Chars(const char* four) {
    // The cast to uint8_t comes before the widening because char may be signed: 0x80 would
    // otherwise extend to 0xFFFFFF80 and spoil the bytes above it. Chars("1234") gives 0x34333231.
    return uint32_t(uint8_t(four[0])) | (uint32_t(uint8_t(four[1])) << 8) | (uint32_t(uint8_t(four[2])) << 16) |
           (uint32_t(uint8_t(four[3])) << 24);
}

// One serial number as two register words, with the text and the result wanted from the text
// getter.
struct SerialCase {
    // Becomes part of the test's name, so it must be unique in its table and hold letters, digits
    // and underscores alone, as GoogleTest demands.
    const char* name;
    const char* deviceId;
    uint32_t low, high;
    const char* want;
    bool ok;
};
// The literal "12\x80" "4" is split because a hex escape takes in every hex digit that follows;
// written as one it would read \x804. A zero byte ends the text early, so low word "AB-1" with
// high word 0 gives four characters after the prefix. One bad character replaces the whole text
// with "INVALID?", prefix included.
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
    // The registers change after the card has opened, so the getters must read them at the time of
    // the call and not keep a serial number from the opening.
    SimPoke(54, GetParam().low);
    SimPoke(55, GetParam().high);
    std::string text;
    EXPECT_EQ(GetParam().ok, card.GetSerialNumberString(text));
    EXPECT_EQ(GetParam().want, text);
    // The number is the raw 64 bits with register 55 on top, even in the rows where the text is
    // invalid. "1234" and "5678" make 0x3837363534333231, without the model's prefix digit.
    EXPECT_EQ((uint64_t(GetParam().high) << 32) | GetParam().low, card.GetSerialNumber());
}

INSTANTIATE_TEST_SUITE_P(CQRX4Card, CardSerial, ::testing::ValuesIn(kSerialCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The simulated serial "1A234567" appears with the EvIP's prefix 6. The display name leaves out
// serial and host and keeps the index.
TEST_F(CardIdentity, DescriptionNamesModelSerialHostAndIndex) {
    const std::string model = QRX4DeviceIDToString(QRX4DeviceID(0x10710851), false);
    EXPECT_EQ(model + " '61A234567' on 'localhost' at index 0", card->GetDescription());
    std::string name;
    ASSERT_TRUE(card->GetDisplayName(name));
    EXPECT_EQ(model + " - 0", name);
}

TEST_F(CardIdentity, DescriptionWithoutAValidSerialHasNoQuotedPart) {
    // The lowest byte is the first serial character, and 0x80 is not printable, so the serial text
    // fails. The description then drops the quoted part rather than showing "INVALID?".
    SimPoke(54, 0x00000080);
    const std::string model = QRX4DeviceIDToString(QRX4DeviceID(0x10710851), false);
    EXPECT_EQ(model + " on 'localhost' at index 0", card->GetDescription());
}

// A card that was never opened answers with empty texts, zeros and empty sets.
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
// The top two bits choose the mark before the build number: 0 a dot, 1 "b", 2 "a", 3 "d". In
// 0x44410129 they are 01, hence "b". The low part 0x129 is build 297, and 0x04410129 >> 22 is
// major version 17.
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

// A register value of 0 counts as no version at all, not as version 0.0.0.0.
TEST_F(CardIdentity, DriverVersionZeroFailsAndGivesNoText) {
    SimPoke(10000, 0);
    uint16_t major = 9, minor = 9, point = 9, build = 9;
    EXPECT_FALSE(card->GetDriverVersionComponents(major, minor, point, build));
    // The four values are unsigned and promoted to int, so their sum is 0 only if each of them was
    // overwritten with 0.
    EXPECT_EQ(0, major + minor + point + build);
    std::string text = "old";
    EXPECT_FALSE(card->GetDriverVersionString(text));
    EXPECT_EQ("", text);
}

// The revision is the second byte of register 48: 0xAB12 gives 0xAB. The status version is the low
// end of register 21, where the set upper bits must be masked off to leave 5.
TEST_F(CardIdentity, FirmwareRevisionAndStatusVersion) {
    SimPoke(48, 0x0000AB12);
    SimPoke(21, 0xFFFFFFF5);
    EXPECT_EQ(0xAB, card->GetFirmwareRevisionNumber());
    std::string text;
    card->GetFirmwareRevisionString(text);
    EXPECT_EQ("ab", text);
    EXPECT_EQ(5, card->GetStatusVersion());
    // A failed read shows up in the text itself, as "ffff" where a good read gives two digits
    // here.
    FailReads(48);
    card->GetFirmwareRevisionString(text);
    EXPECT_EQ("ffff", text);
}

// A specifier made up of nothing but blanks, tabs and line ends counts as none, so the index
// decides which card opens.
TEST_F(SimCardTest, BlankSpecifierOpensByIndex) {
    ConfigureEvIP();
    CQRX4Card card(0, " \t\r\n ");
    EXPECT_TRUE(card.IsOpen());
}

TEST_F(SimCardTest, ConstructorCachesFrameBufferSizeFromChannelOne) {
    ConfigureEvIP();
    CQRX4Card card(0);
    ASSERT_TRUE(card.IsOpen());
    // The expected values are those of 1920x1080 in 10-bit YCbCr, so the test depends on the
    // simulator's starting registers giving that frame size.
    EXPECT_EQ(card.GetFrameBufferSizeFor(QRX4_FG_1920x1080, QRX4_FBF_10BIT_YCBCR), card.GetFrameBufferSize());
    EXPECT_EQ(card.GetFrameCountFor(QRX4_FG_1920x1080, QRX4_FBF_10BIT_YCBCR), card.GetNumFrameBuffers());
}

// A card object whose device ID the tables do not know, as a newer card's would be.
class UnknownModelCard : public CQRX4Card {
public:
    UnknownModelCard() : CQRX4Card(0) {}
    // Must be called after opening: the constructor needs the real device ID, and the later calls
    // then look up the replaced one.
    void PretendUnknown() { _boardID = QRX4DeviceID(0x10FFFF00); }
};

// Counts the requests with one code after a log position. The log is a ring, so entries older than
// its capacity are not counted; take the position right before the call under test.
uint32_t CountCode(uint64_t from, uint32_t code) {
    uint32_t n = 0;
    for (const QRX4SimLogEntry& e : SimLogSince(from))
        n += e.code == code ? 1 : 0;
    return n;
}

TEST_F(CardIdentity, KnownModelBitfileRecordComesFromTheFlashNotTheDriver) {
    const uint64_t from = SimLogCount();
    QRX4BitFileInfo info;
    // The 0xEE filling makes a field that the call leaves alone differ from the zeros expected
    // below.
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_TRUE(card->DriverGetBitFileInformation(info, 0));
    EXPECT_EQ(0u, CountCode(from, kCodeBitfileInfo));
    EXPECT_EQ(1108u, info.structSize);
    // 52 is the type that the information text names "EvIP 2110", so the number fits the card's
    // model even without a flash header.
    EXPECT_EQ(52u, info.projectNumber);
    // This card simulates no flash (no chip ID): no header, empty texts, the name ".bit".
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
    // Taken after the opening, whose own requests would otherwise break the count of exactly one.
    const uint64_t from = SimLogCount();
    QRX4BitFileInfo info;
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_TRUE(card.DriverGetBitFileInformation(info, 0));
    const std::vector<QRX4SimLogEntry> log = SimLogSince(from);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(kCodeBitfileInfo, log[0].code);
    // The record starts 24 bytes into the request. 24 and the record's 1108 make 1132, and the
    // request is 4 bytes longer than that.
    EXPECT_EQ(1136u, log[0].inLength);
    EXPECT_EQ(17u, LoggedU32(log[0], 16));
    EXPECT_EQ(1u, LoggedU32(log[0], 20));
    // The caller's 0xEE bytes must not reach the driver; this samples the word at offset 8 of the
    // record.
    EXPECT_EQ(0u, LoggedU32(log[0], 24 + 8));  // the record goes out zeroed
    EXPECT_EQ(1108u, info.structSize);        // the driver's answer came back
}

TEST_F(CardIdentity, FailedBitfileRequestLeavesTheRecordAlone) {
    // A second object on index 0, beside the fixture's own card; both are open on the same
    // simulated card.
    UnknownModelCard unknown;
    ASSERT_TRUE(unknown.IsOpen());
    unknown.PretendUnknown();
    // Bit 17 refuses the bitfile request, whose code 0x221844 lies 17 steps of 4 above 0x221800.
    SimFaults([](QRX4SimFaults& f) { f.refusedCodes |= 1u << 17; });
    QRX4BitFileInfo info;
    std::memset(&info, 0xEE, sizeof info);
    EXPECT_FALSE(unknown.DriverGetBitFileInformation(info, 0));
    EXPECT_EQ(0xEEEEEEEEu, info.structSize);
}

// Index 0 succeeds even when date and time are empty, which leaves just the " at " between them.
// Any failure has to be told from the result, since both cases give some text.
TEST_F(CardIdentity, BuildDateOnlyForTheInstalledBitfile) {
    std::string text;
    EXPECT_FALSE(card->GetBitfileBuildDateString(text, 1));
    EXPECT_EQ("Unavailable", text);
    EXPECT_TRUE(card->GetBitfileBuildDateString(text, 0));
    EXPECT_EQ(" at ", text);  // no flash simulated: no date or time
}

// The method takes no size, so the caller's buffer must be large enough for what it clears. All
// 2048 bytes are zeroed although the result is false.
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
    // A value unlike the stored 3 shows that a failed read neither clears nor refreshes the
    // caller's variable.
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
    // Register 10643 keeps two counts: the upper half goes up with the attempt, from 2 to 3, and
    // the lower half stays at 1 because the write was refused.
    SimPoke(10643, 0x00020001);
    uint8_t data[16] = {};
    EXPECT_FALSE(card->BitstreamWrite(QRX4ByteBuffer(data, sizeof data), false, false));
    EXPECT_EQ(0x00030001u, SimPeek(10643));
    std::vector<uint32_t> words = {1, 2};
    // The same refused record type carries the status request. The failure empties the caller's
    // list instead of leaving the old words 1 and 2 in it.
    EXPECT_FALSE(card->BitstreamStatus(words));
    EXPECT_TRUE(words.empty());
}

const uint32_t kRegGlobalControl2 = 267;
const uint32_t kProductBit = 1u << 19;  // boolean feature 105

struct ModelNameCase {
    const char* name;
    const char* deviceId;
    bool productBit;
    const char* model;
};
const ModelNameCase kModelNameCases[] = {
    {"ev4k_plus_with_the_product_bit_is_retail", "0x10710800", true, "Bervo QmxIV"},
    {"ev4k_plus_without_it_is_plain", "0x10710800", false, "Ev4KPlus"},
    {"only_that_model_takes_the_retail_form", "0x10710851", true, "EvIP-s2110"},
};

// Based on the fixture that does not open a card by itself, because each row brings its own model.
class CardModelName : public CardObjectTest, public ::testing::WithParamInterface<ModelNameCase> {};

// The product bit alone is not enough: the EvIP row has it set and keeps its plain name. The
// display name is the same text with the index added.
TEST_P(CardModelName, RetailFormFollowsTheProductBit) {
    ConfigureCards({std::string("\"deviceId\": \"") + GetParam().deviceId + "\""});
    OpenCard();
    SimPoke(kRegGlobalControl2, GetParam().productBit ? kProductBit : 0);
    std::string text;
    ASSERT_TRUE(card->GetModelName(text));
    EXPECT_EQ(GetParam().model, text);
    ASSERT_TRUE(card->GetDisplayName(text));
    EXPECT_EQ(std::string(GetParam().model) + " - 0", text);
    ASSERT_TRUE(card->GetModelNameText(text));
    EXPECT_NE("Bervo QmxIV", text);  // always the plain form
}

INSTANTIATE_TEST_SUITE_P(CQRX4Card, CardModelName, ::testing::ValuesIn(kModelNameCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct InfoStringCase {
    const char* name;
    uint32_t type;
    bool productBit;
    const char* want;
};
const InfoStringCase kInfoStringCases[] = {
    {"ev4k_plus_type_with_product_bit", 50, true, "2024/05/06 12:34:56 QmxIV"},
    {"ev4k_plus_type_without_it", 50, false, "2024/05/06 12:34:56 Ev4K Plus"},
    {"other_type_with_product_bit", 52, true, "2024/05/06 12:34:56 EvIP 2110"},
    {"unknown_type", 48, false, "2024/05/06 12:34:56 (bad bitfile type)"},
};

// The card is an EvIP in each row. The type name follows the record's project number, while the
// product bit is read from the card, so type 50 changes from "Ev4K Plus" to "QmxIV" with register
// 267.
class CardBitfileInfoString : public OpenCardTest, public ::testing::WithParamInterface<InfoStringCase> {};

TEST_P(CardBitfileInfoString, DateTimeAndTypeName) {
    SimPoke(kRegGlobalControl2, GetParam().productBit ? kProductBit : 0);
    QRX4BitFileInfo info;
    std::memset(&info, 0, sizeof info);
    std::strcpy(info.dateText, "2024/05/06");
    std::strcpy(info.timeText, "12:34:56");
    info.projectNumber = GetParam().type;
    std::string text;
    ASSERT_TRUE(card->GetBitfileInfoString(text, info));
    EXPECT_EQ(GetParam().want, text);
}

INSTANTIATE_TEST_SUITE_P(CQRX4Card, CardBitfileInfoString, ::testing::ValuesIn(kInfoStringCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// OVRA 5 has a fail-safe bitfile (feature 94); the EvIP has none.
TEST_F(CardObjectTest, FailSafeBitfileIsBit4OfRegister63) {
    ConfigureCards({"\"deviceId\": \"0x10798400\""});
    OpenCard();
    bool loaded = false;
    SimPoke(63, 0x10);
    ASSERT_TRUE(card->IsFailSafeBitfileLoaded(loaded));
    EXPECT_TRUE(loaded);
    // 0xEF sets all of the low byte except bit 4, so a test for "not zero" would wrongly report
    // the fail-safe bitfile.
    SimPoke(63, 0xEF);
    ASSERT_TRUE(card->IsFailSafeBitfileLoaded(loaded));
    EXPECT_FALSE(loaded);
    // The bit is set again and the variable starts as true, so the false below can come from
    // neither the register nor an untouched variable.
    SimPoke(63, 0x10);
    FailReads(63);
    loaded = true;
    EXPECT_FALSE(card->IsFailSafeBitfileLoaded(loaded));
    EXPECT_FALSE(loaded);  // cleared first
}

// The feature is checked before the register: bit 4 is set, yet the call fails, clears the result
// and never reads register 63.
TEST_F(CardIdentity, NoFailSafeBitfileWithoutItsFeature) {
    SimPoke(63, 0x10);
    const uint64_t from = SimLogCount();
    bool loaded = true;
    EXPECT_FALSE(card->IsFailSafeBitfileLoaded(loaded));
    EXPECT_FALSE(loaded);
    for (const std::string& access : DescribeSince(from))
        EXPECT_NE("R 63", access);
}

TEST_F(CardIdentity, RawSerialWordsAndTheirFailedReads) {
    SimPoke(54, 0x31323334);
    SimPoke(55, 0xFFFFFFFF);
    EXPECT_EQ(0x31323334u, card->GetSerialNumberLow());
    EXPECT_EQ(0xFFFFFFFFu, card->GetSerialNumberHigh());
    FailReads(55);
    EXPECT_EQ(0u, card->GetSerialNumberHigh());
    // With the high word unreadable its half counts as 0, and the number is the low word alone. A
    // caller cannot tell this from a card whose register 55 really holds 0.
    EXPECT_EQ(0x31323334u, card->GetSerialNumber());
    // Faults add up, so register 55 still fails here too.
    FailReads(54);
    EXPECT_EQ(0u, card->GetSerialNumberLow());
}

TEST_F(CardIdentity, PciDeviceIdFromItsVirtualRegister) {
    ExpectWholeRegisterGetter(10371, 60172, [this](uint32_t& id) { return card->GetPCIDeviceID(id); });
}

TEST_F(CardIdentity, ProcAmpRestoreIsOneWriteOfZero) {
    SimPoke(10054, 5);
    const uint64_t from = SimLogCount();
    ASSERT_TRUE(card->RestoreHardwareProcAmpRegisters());
    // Comparing the whole list shows that there is one plain write, with no read of the old value
    // 5 before it.
    EXPECT_EQ(std::vector<std::string>{"W 10054=0"}, DescribeSince(from));
    FailWrites(10054);
    EXPECT_FALSE(card->RestoreHardwareProcAmpRegisters());
    CQRX4Card closed;
    EXPECT_FALSE(closed.RestoreHardwareProcAmpRegisters());
}

}  // namespace
