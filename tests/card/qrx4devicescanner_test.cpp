/*
 * Checks the device scanner against simulated cards: which cards it lists, what it records for
 * them and how it opens one from the list. A scan goes up from index 0 and ends at the first index
 * that does not open. CopyDeviceInfo hands out one record and can scan anew first, while the
 * OpenBy methods pick a card by serial number, device ID or name and open it in the caller's
 * object. Cards must be configured before the scanner is built, because the list otherwise shows
 * the earlier state.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/card/cardfixture.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/card/qrx4devicescanner.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"

namespace {

const char* const kEvIP = "\"deviceId\": \"0x10710851\", \"serial\": \"1A234567\"";
// A device ID that the card class refuses to open, though the simulator presents the card.
const char* const kUnsupported = "\"deviceId\": \"0x12345678\", \"serial\": \"2B000000\"";

std::string EvIPName() { return QRX4DeviceIDToString(QRX4DeviceID(0x10710851), false); }

// The serial number as the card's registers hold it, lowest byte first.
uint64_t SerialOf(const char* text) {
    // Works from the last character down, so the first one ends in the lowest byte: "1A234567"
    // gives 0x3736353433324131. The text must have at least eight characters.
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | uint8_t(text[i]);
    return v;
}

typedef SimCardTest DeviceScanner;

TEST_F(DeviceScanner, RecordsTheSupportedCardAndStopsAtTheUnopenable) {
    ConfigureCards({kEvIP, kUnsupported});
    CQRX4DeviceScanner scanner;
    ASSERT_EQ(1u, scanner.DeviceCount());
    QRX4ScannedDevice d;
    ASSERT_TRUE(scanner.CopyDeviceInfo(0, d));
    EXPECT_EQ(QRX4DeviceID(0x10710851), d.deviceID);
    EXPECT_EQ(0u, d.deviceIndex);
    EXPECT_EQ(EvIPName() + " - 0", d.name);
    EXPECT_EQ(SerialOf("1A234567"), d.serialNumber);
    EXPECT_TRUE(d.isIPDevice);
    EXPECT_EQ(QRX4DeviceSDIVideoInputCount(QRX4DeviceID(0x10710851)), d.numVidInputs);
    // The unopenable card at index 1 has no record at all, not an empty one.
    EXPECT_FALSE(scanner.CopyDeviceInfo(1, d));
}

// The order of the cards matters: the supported card is the same as in the test above, but behind
// a failed index it cannot be found.
TEST_F(DeviceScanner, FailedIndexEndsTheScanEvenWithCardsAfterIt) {
    ConfigureCards({kUnsupported, kEvIP});
    CQRX4DeviceScanner scanner;
    EXPECT_EQ(0u, scanner.DeviceCount());
    // The card at index 1 was never opened.
    EXPECT_EQ(0u, SimLogCount(1));
}

TEST_F(DeviceScanner, NoCardGivesAnEmptyList) {
    // Makes sure that no card is configured, whatever ran before.
    QRX4SimDriver::Instance().Unconfigure();
    CQRX4DeviceScanner scanner;
    EXPECT_EQ(0u, scanner.DeviceCount());
    QRX4ScannedDevice d;
    EXPECT_FALSE(scanner.CopyDeviceInfo(0, d));
}

TEST_F(DeviceScanner, TwoCardsOfOneModelAreNumbered) {
    ConfigureCards({kEvIP, "\"deviceId\": \"0x10710851\", \"serial\": \"1A999999\""});
    CQRX4DeviceScanner scanner;
    ASSERT_EQ(2u, scanner.DeviceCount());
    QRX4ScannedDevice first, second;
    ASSERT_TRUE(scanner.CopyDeviceInfo(0, first));
    ASSERT_TRUE(scanner.CopyDeviceInfo(1, second));
    EXPECT_EQ(EvIPName() + " - 0", first.name);
    EXPECT_EQ(EvIPName() + " - 1", second.name);

    CQRX4Card card;
    ASSERT_TRUE(scanner.OpenBySerial(SerialOf("1A999999"), card));
    EXPECT_EQ(1u, card.GetDeviceIndex());
    // The object is still open on index 1 here. A search that finds nothing closes it, so a caller
    // cannot go on working with the earlier card by mistake.
    EXPECT_FALSE(scanner.OpenBySerial(SerialOf("00000000"), card));
    EXPECT_FALSE(card.IsOpen());
    // Both cards match this ID, and the lowest index wins.
    ASSERT_TRUE(scanner.OpenByDeviceID(QRX4DeviceID(0x10710851), card));
    EXPECT_EQ(0u, card.GetDeviceIndex());
    EXPECT_FALSE(scanner.OpenByDeviceID(QRX4DeviceID(0x10646706), card));
}

TEST_F(DeviceScanner, RescanReplacesTheList) {
    ConfigureCards({kEvIP, kEvIP});
    CQRX4DeviceScanner scanner;
    ASSERT_EQ(2u, scanner.DeviceCount());
    ConfigureCards({kEvIP});
    QRX4ScannedDevice d;
    // The third argument asks for a new scan before the copy. The list then has one entry instead
    // of two, so the old records are replaced and not added to.
    EXPECT_TRUE(scanner.CopyDeviceInfo(0, d, true));
    EXPECT_EQ(1u, scanner.DeviceCount());
}

struct NameCase {
    const char* name;
    const char* search;
    bool opens;
};
// The search ignores case and accepts part of a name: "EVIP" finds "EvIP-s2110 - 0". "Ev4KPlus"
// does not occur in the retail name "Bervo QmxIV", so that match needs its own rule. An empty text
// is part of any name and takes index 0.
const NameCase kNameCases[] = {
    {"plain_model_any_case", "EVIP", true},
    {"ev4kplus_finds_the_retail_name", "Ev4KPlus", true},
    {"empty_matches_the_first", "", true},
    {"unknown", "Ovra5", false},
};

class ScannerOpenByName : public SimCardTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ScannerOpenByName, OpensTheFirstMatch) {
    // The product bit (register 267 bit 19) gives the model its retail name.
    ConfigureCards({kEvIP, "\"deviceId\": \"0x10710800\", \"registers\": {\"267\": 524288}"});
    CQRX4DeviceScanner scanner;
    ASSERT_EQ(2u, scanner.DeviceCount());
    QRX4ScannedDevice retail;
    ASSERT_TRUE(scanner.CopyDeviceInfo(1, retail));
    // Proves that the list holds the retail name; with the plain name there, the "Ev4KPlus" row
    // would pass by ordinary text search.
    ASSERT_EQ(QRX4DeviceIDToString(QRX4DeviceID(0x10710800), true) + " - 1", retail.name);

    CQRX4Card card;
    EXPECT_EQ(GetParam().opens, scanner.OpenByName(GetParam().search, card));
    // On a failed search the object stays closed.
    EXPECT_EQ(GetParam().opens, card.IsOpen());
    if (GetParam().opens) {
        EXPECT_EQ(std::string(GetParam().search) == "Ev4KPlus" ? 1u : 0u, card.GetDeviceIndex());
    }
}

INSTANTIATE_TEST_SUITE_P(CQRX4DeviceScanner, ScannerOpenByName, ::testing::ValuesIn(kNameCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(DeviceScanner, NameWithABlankIsRefusedWithoutAScan) {
    ConfigureCards({kEvIP});
    CQRX4DeviceScanner scanner(false);
    CQRX4Card card;
    // Taken after the scanner is built, so any request found below must come from OpenByName
    // itself.
    const uint64_t from = SimLogCount();
    EXPECT_FALSE(scanner.OpenByName("EvIP s2110", card));
    EXPECT_TRUE(SimLogSince(from).empty());
}

TEST_F(DeviceScanner, AudioListsOnlyForCardsWithAudioSystems) {
    QRX4DeviceID withAudio = DEVICE_ID_NOTFOUND;
    for (QRX4DeviceID id : {QRX4DeviceID(0x10710851), QRX4DeviceID(0x10646706), QRX4DeviceID(0x10710800)})
        if (withAudio == DEVICE_ID_NOTFOUND && QRX4DeviceAudioSystemCount(id) != 0)
            withAudio = id;
    // The lists below would be empty for a model without audio systems, so the test needs one of
    // the three to have some.
    ASSERT_NE(DEVICE_ID_NOTFOUND, withAudio);
    char id[16];
    std::snprintf(id, sizeof id, "0x%08X", uint32_t(withAudio));
    // 2097152 is 1 << 21, the bit of register 24 that adds the second input source to the list.
    ConfigureCards({std::string("\"deviceId\": \"") + id + "\", \"registers\": {\"24\": 2097152}"});
    CQRX4DeviceScanner scanner;
    QRX4ScannedDevice d;
    ASSERT_TRUE(scanner.CopyDeviceInfo(0, d));
    EXPECT_EQ(QRX4DeviceAudioSystemCount(withAudio), d.numAudioSystems);
    ASSERT_FALSE(d.audioSampleRates.empty());
    EXPECT_EQ(48000u, d.audioSampleRates[0]);
    EXPECT_EQ(std::vector<uint32_t>{32}, d.audioBitsPerSample);
    // Stops the test before the two entries are read if the list is too short.
    ASSERT_GE(d.audioInSources.size(), 2u);
    EXPECT_EQ(0x69736469u, d.audioInSources[0]);  // 'isdi'
    EXPECT_EQ(0x69616573u, d.audioInSources[1]);  // 'iaes': register 24 bit 21
    EXPECT_EQ(std::vector<uint32_t>{0x6F757420}, d.audioOutDestinations);
}

// Takes one member of each sort (ID, text, list, array element, flag). The ID goes back to the
// not-found value, so a reset record does not look like a real model.
TEST(QRX4ScannedDevice, ResetEmptiesTheRecord) {
    QRX4ScannedDevice d;
    d.deviceID = QRX4DeviceID(0x10710851);
    d.name = "x";
    d.audioSampleRates.push_back(48000);
    d.audioCounts[3] = 4;
    d.feature34 = true;
    d.Reset();
    EXPECT_EQ(DEVICE_ID_NOTFOUND, d.deviceID);
    EXPECT_TRUE(d.name.empty());
    EXPECT_TRUE(d.audioSampleRates.empty());
    EXPECT_EQ(0, d.audioCounts[3]);
    EXPECT_FALSE(d.feature34);
}

}  // namespace
