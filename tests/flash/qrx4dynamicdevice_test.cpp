// Dynamic partial-bitstream loading on a simulated card of the compatible
// family, with bitfiles of the process's bitfile manager.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/card/cardfixture.h"
#include "tests/flash/flashfixture.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/firmware/qrx4bitfilemanager.h"
#include "vyxqrx4/src/linux/sim/qrx4simbitstream.h"

namespace {

const uint32_t kBaseDevice = 0x10798400;
const uint32_t kVRegBaseFirmwareDeviceID = 10640;
// The high half counts writes tried and the low half writes that succeeded. A full load leaves
// 0x00020002, a refused partial 0x00020001 and a refused clear 0x00010000.
const uint32_t kVRegDynFirmwareUpdateCounts = 10643;
const uint32_t kRegFirmwareUserID = 195;
// Byte offset of the flags word inside the logged message record.
const uint32_t kBitstreamFlagsAt = 56;
const uint32_t kBitstreamAuxTagAt = 24;  // the tag word after dummy and sync in the logged stream bytes

// The flags of the bitstream writes logged after from, with the tag word
// each stream carried.
struct LoggedWrite {
    // Bit 0 marks a write. The clear stream goes out with 0x7 and the partial with 0x5, so bit 1
    // tells them apart.
    uint32_t flags;
    // Stays 0 when the log kept too few stream bytes to reach the tag.
    uint32_t tag;
    bool ok;
};
// Refused writes are returned too, with ok false, so the size of the result is the number of
// attempts.
std::vector<LoggedWrite> BitstreamWritesSince(uint64_t from) {
    std::vector<LoggedWrite> out;
    for (const QRX4SimLogEntry& e : SimLogSince(from)) {
        // The entry code is tested first, so the word at offset 4 is read as a tag only in message
        // entries.
        if (e.code != kCodeMessage || LoggedU32(e, 4) != FourCC("btst"))
            continue;
        const uint32_t flags = LoggedU32(e, kBitstreamFlagsAt);
        // Control requests travel under the same btst tag without bit 0 and are left out here.
        if (!(flags & 1))
            continue;
        uint32_t tag = 0;
        // The tag fills bytes 24 to 27, so at least 28 must have been copied. It is put together
        // most significant byte first: C1 EA 00 00 gives 0xC1EA0000.
        if (e.auxCopied >= kBitstreamAuxTagAt + 4)
            for (uint32_t i = 0; i < 4; ++i)
                tag = (tag << 8) | e.aux[kBitstreamAuxTagAt + i];
        out.push_back(LoggedWrite{flags, tag, e.result != 0});
    }
    return out;
}

class DynamicDevice : public SimCardTest {
protected:
    // A card running the family's base design: status word 3 names design 1
    // version 0, register 195 the clear bitfile's User ID.
    void SetUp() override {
        // The bitfile manager belongs to the whole process, so bitfiles added by an earlier test
        // would otherwise show up in this one.
        CQRX4BitfileManager::ProcessManager().Clear();
        Configure("0x01000000", "0x01000000");
    }
    void TearDown() override {
        // The card object goes first, while the manager's bitfiles and the base fixture's setup
        // are still in place.
        card.reset();
        CQRX4BitfileManager::ProcessManager().Clear();
        SimCardTest::TearDown();
    }
    // Tests call this again to replace the card from SetUp. The old card object is dropped before
    // the simulated cards are set up anew, and the new one opens only afterwards, so it sees the
    // new registers.
    void Configure(const std::string& word3, const std::string& userID) {
        card.reset();
        ConfigureCards({"\"deviceId\": \"" + Hex8(kBaseDevice) + "\", \"serial\": \"5A234567\", \"registers\": {\"" +
                        Hex8(QRX4SimBitstream::kRegStatusWords + 3) + "\": \"" + word3 + "\", \"" +
                        std::to_string(kRegFirmwareUserID) + "\": \"" + userID + "\", \"" +
                        std::to_string(kVRegBaseFirmwareDeviceID) + "\": \"" + Hex8(kBaseDevice) + "\"}"});
        card.reset(new CQRX4Card(0));
        ASSERT_TRUE(card->IsOpen());
    }
    // Adds a bitfile of the family's design to the process's manager.
    void Add(const std::string& name, const std::string& designName, uint32_t userID, const char* mark, uint32_t tag) {
        BitSpec spec;
        spec.design = designName + ";UserID=" + Hex8(userID) + ";" + mark;
        spec.program = SyncProgram(tag, 600);
        ASSERT_TRUE(card->AddDynamicBitfile(folder.Write(name, BitBytes(spec))));
    }
    // All three files belong to design 1 version 0, the running one. Bitfile IDs 3 and 4 map to
    // 0x10798403 and 0x10798404, and the partial streams carry those same values as tags.
    void AddClearAndPartials() {
        Add("clear.bit", "ovra5", 0x01000000, "CLEAR=TRUE", 0xC1EA0000);
        Add("p3.bit", "ovra5_2x4k", 0x01000300, "PARTIAL=TRUE", 0x10798403);
        Add("p4.bit", "ovra5_3dlut", 0x01000400, "PARTIAL=TRUE", 0x10798404);
    }

    TempFolder folder;
    std::unique_ptr<CQRX4Card> card;
};

TEST_F(DynamicDevice, LoadWritesClearThenPartialAndTheCardBecomesTheDevice) {
    AddClearAndPartials();
    EXPECT_TRUE(card->IsDynamicDevice());
    EXPECT_FALSE(card->IsDynamicFirmwareLoaded());
    EXPECT_EQ(QRX4DeviceID(kBaseDevice), card->GetBaseFirmwareDeviceID());
    EXPECT_EQ((std::vector<QRX4DeviceID>{QRX4DeviceID(0x10798403), QRX4DeviceID(0x10798404)}),
              card->GetDynamicDeviceList());
    EXPECT_TRUE(card->CanLoadDynamicDevice(QRX4DeviceID(0x10798403)));
    EXPECT_FALSE(card->CanLoadDynamicDevice(QRX4DeviceID(0x10798405)));
    ASSERT_EQ(0u, SimPeek(kVRegDynFirmwareUpdateCounts));

    std::string name;
    // Fetched before the load, because the expected log line starts with the name the card had
    // before it changed device.
    card->GetDisplayName(name);
    FirmwareLog log;
    const uint64_t from = SimLogCount();
    ASSERT_TRUE(card->LoadDynamicDevice(QRX4DeviceID(0x10798403)));

    const std::vector<LoggedWrite> writes = BitstreamWritesSince(from);
    ASSERT_EQ(2u, writes.size());
    // The order matters: the simulated card refuses a partial stream that no clear stream came
    // before.
    EXPECT_EQ(0x7u, writes[0].flags);
    EXPECT_EQ(0xC1EA0000u, writes[0].tag);
    EXPECT_EQ(0x5u, writes[1].flags);
    EXPECT_EQ(0x10798403u, writes[1].tag);
    EXPECT_EQ(0x00020002u, SimPeek(kVRegDynFirmwareUpdateCounts));
    EXPECT_TRUE(card->IsDynamicFirmwareLoaded());
    EXPECT_EQ(QRX4DeviceID(0x10798403), card->GetDeviceID());
    EXPECT_EQ(1, log.Count("CQRX4Card::LoadDynamicDevice: " + name + " dynamically changed to '" +
                           QRX4DeviceIDToString(QRX4DeviceID(0x10798403), false) + "' (0x10798403)"));
}

TEST_F(DynamicDevice, CardWithoutBitstreamVersionIsNotDynamic) {
    // A zero status word 3 alone switches the feature off. The User ID register still names design
    // 1 and matching bitfiles are added next, so neither of them can be the cause of the refusals.
    Configure("0", "0x01000000");
    AddClearAndPartials();
    EXPECT_FALSE(card->IsDynamicDevice());
    EXPECT_FALSE(card->IsDynamicFirmwareLoaded());
    const uint64_t from = SimLogCount();
    EXPECT_EQ(DEVICE_ID_NOTFOUND, card->GetBaseFirmwareDeviceID());
    // The base device register holds a valid ID here, so the answer must come from the version
    // check without reading it.
    for (const std::string& request : DescribeSince(from))
        EXPECT_NE("R 10640", request);
    EXPECT_TRUE(card->GetDynamicDeviceIDs().empty());
    std::string name;
    card->GetDisplayName(name);
    FirmwareLog log;
    EXPECT_FALSE(card->LoadDynamicDevice(QRX4DeviceID(0x10798403)));
    EXPECT_EQ(1, log.Count("CQRX4Card::LoadDynamicDevice: Bitstream version is zero for " + name));
    EXPECT_TRUE(BitstreamWritesSince(from).empty());
}

TEST_F(DynamicDevice, WithoutAClearBitfileNothingCanLoad) {
    Add("p3.bit", "ovra5_2x4k", 0x01000300, "PARTIAL=TRUE", 0x10798403);
    // The partial bitfile fits the running design, yet its device is not offered, because a load
    // would need the clear stream first.
    EXPECT_TRUE(card->GetDynamicDeviceIDs().empty());
    std::string name;
    card->GetDisplayName(name);
    FirmwareLog log;
    const uint64_t from = SimLogCount();
    EXPECT_FALSE(card->LoadDynamicDevice(QRX4DeviceID(0x10798403)));
    EXPECT_EQ(1, log.Count("CQRX4Card::LoadDynamicDevice: GetBitStream 'clear' failed for " + name));
    EXPECT_TRUE(BitstreamWritesSince(from).empty());
}

TEST_F(DynamicDevice, DeviceSetHoldsEachMappedDeviceOnce) {
    // The clear bitfile adds no device of its own: 0x10798400 is absent from the expected set.
    Add("clear.bit", "ovra5", 0x01000000, "CLEAR=TRUE", 1);
    // User IDs ending in 0301 and 0302 are versions 1 and 2 of bitfile 3, so both map to
    // 0x10798403 and count once.
    Add("p3a.bit", "ovra5_2x4k", 0x01000301, "PARTIAL=TRUE", 2);
    Add("p3b.bit", "ovra5_2x4k", 0x01000302, "PARTIAL=TRUE", 3);
    // Bitfile ID 6 is not in design 1's table: no device, and never -1.
    Add("p6.bit", "ovra5", 0x01000600, "PARTIAL=TRUE", 4);
    // Another design version is not the running one.
    Add("v1.bit", "ovra5_3dlut", 0x01010400, "PARTIAL=TRUE", 5);
    EXPECT_EQ((std::set<QRX4DeviceID>{QRX4DeviceID(0x10798403)}), card->GetDynamicDeviceIDs());
}

TEST_F(DynamicDevice, LoadTakesTheHighestPartialVersion) {
    Add("clear.bit", "ovra5", 0x01000000, "CLEAR=TRUE", 1);
    Add("p3a.bit", "ovra5_2x4k", 0x01000301, "PARTIAL=TRUE", 0x10798403);
    // The tag differs from p3a's only to show which file was sent. Both files stand for device
    // 0x10798403, and version 2 wins over version 1.
    Add("p3b.bit", "ovra5_2x4k", 0x01000302, "PARTIAL=TRUE", 0x10798413);
    const uint64_t from = SimLogCount();
    ASSERT_TRUE(card->LoadDynamicDevice(QRX4DeviceID(0x10798403)));
    const std::vector<LoggedWrite> writes = BitstreamWritesSince(from);
    ASSERT_EQ(2u, writes.size());
    EXPECT_EQ(0x10798413u, writes[1].tag);
}

// Without a User ID the status word's design is used with the current
// device's bitfile ID and the highest clear version.
TEST_F(DynamicDevice, WithoutUserIDTheBitstreamVersionNamesTheDesign) {
    // Status word 3 now reads design 1 version 3. The current device 0x10798400 has bitfile ID 0,
    // so the clear bitfiles looked for have User IDs of the form 0x010300vv.
    Configure("0x01030000", "0");
    Add("clear1.bit", "ovra5", 0x01030001, "CLEAR=TRUE", 0xC1EA0001);
    Add("clear2.bit", "ovra5", 0x01030002, "CLEAR=TRUE", 0xC1EA0002);
    // This one has the highest bitfile version, 3, but belongs to design version 0. Choosing by
    // bitfile version alone would send its stream.
    Add("other.bit", "ovra5", 0x01000003, "CLEAR=TRUE", 0xC1EA0003);
    Add("p4.bit", "ovra5_3dlut", 0x01030400, "PARTIAL=TRUE", 0x10798404);
    EXPECT_EQ((std::set<QRX4DeviceID>{QRX4DeviceID(0x10798404)}), card->GetDynamicDeviceIDs());
    const uint64_t from = SimLogCount();
    ASSERT_TRUE(card->LoadDynamicDevice(QRX4DeviceID(0x10798404)));
    const std::vector<LoggedWrite> writes = BitstreamWritesSince(from);
    ASSERT_EQ(2u, writes.size());
    EXPECT_EQ(0xC1EA0002u, writes[0].tag);
}

TEST_F(DynamicDevice, FailedPartialWriteLeavesTheClearOneCounted) {
    AddClearAndPartials();
    // The value picks the write to be refused: 2 lets the clear stream through and stops the
    // partial, while 1 stops the clear.
    SimPoke(QRX4SimBitstream::kRegRefuse, 2);
    std::string name;
    card->GetDisplayName(name);
    FirmwareLog log;
    EXPECT_FALSE(card->LoadDynamicDevice(QRX4DeviceID(0x10798403)));
    EXPECT_EQ(1, log.Count("CQRX4Card::LoadDynamicDevice: BitstreamWrite failed writing 'partial' bitstream for " +
                           name));
    EXPECT_EQ(0x00020001u, SimPeek(kVRegDynFirmwareUpdateCounts));
    // The refused partial stream leaves the device ID at the base device although the clear one
    // was accepted.
    EXPECT_EQ(QRX4DeviceID(kBaseDevice), card->GetDeviceID());
}

TEST_F(DynamicDevice, FailedClearWriteStopsBeforeThePartial) {
    AddClearAndPartials();
    SimPoke(QRX4SimBitstream::kRegRefuse, 1);
    const uint64_t from = SimLogCount();
    EXPECT_FALSE(card->LoadDynamicDevice(QRX4DeviceID(0x10798403)));
    // The single entry is the refused clear write itself, so the partial stream was never sent.
    EXPECT_EQ(1u, BitstreamWritesSince(from).size());
    EXPECT_EQ(0x00010000u, SimPeek(kVRegDynFirmwareUpdateCounts));
}

// An ID outside the running design's table would ask for bitfile ID 0 and
// load the base device's partial bitstream.
TEST_F(DynamicDevice, IDsThatDoNotMapBackAreRefusedBeforeAnyWrite) {
    AddClearAndPartials();
    // This bitfile is the bait: a load that trusted bitfile ID 0 for a foreign device would find
    // it and write it.
    Add("p0.bit", "ovra5", 0x01000000, "PARTIAL=TRUE", 0x10798400);
    // 0x10922401 belongs to design 3, and 0x10646706 yields bitfile ID 0, which under design 1
    // leads to 0x10798400 and not back to itself.
    for (const int64_t id : {int64_t(-1), int64_t(0x10922401), int64_t(0x10646706)}) {
        SCOPED_TRACE(id);
        FirmwareLog log;
        const uint64_t from = SimLogCount();
        EXPECT_FALSE(card->LoadDynamicDevice(QRX4DeviceID(id)));
        EXPECT_TRUE(BitstreamWritesSince(from).empty());
        EXPECT_TRUE(log.HasPrefix("CQRX4Card::LoadDynamicDevice: Device ID " + Hex8(uint32_t(id)) +
                                  " has no partial design under design ID 1"));
    }
    // Still zero after three requests: a refused ID does not even count as an attempt.
    EXPECT_EQ(0u, SimPeek(kVRegDynFirmwareUpdateCounts));
}

TEST_F(DynamicDevice, ClosedCardAnswersNothing) {
    CQRX4Card closed;
    FirmwareLog log;
    EXPECT_FALSE(closed.IsDynamicDevice());
    EXPECT_EQ(DEVICE_ID_NOTFOUND, closed.GetBaseFirmwareDeviceID());
    EXPECT_TRUE(closed.GetDynamicDeviceList().empty());
    // Starts at 7 to show that a failed call sets the output to 0 and does not leave the caller's
    // value.
    uint32_t userID = 7;
    EXPECT_FALSE(closed.GetRunningFirmwareUserID(userID));
    EXPECT_EQ(0u, userID);
    EXPECT_FALSE(closed.LoadDynamicDevice(QRX4DeviceID(0x10798403)));
    EXPECT_EQ(1, log.Count("CQRX4Card::LoadDynamicDevice: Device not open"));
}

// The simulated card's side: a partial stream needs a clear one first, and
// a forced reload brings the base firmware back.
TEST_F(DynamicDevice, SimulatedCardOrdersStreamsAndReloads) {
    QRX4ByteBuffer partial;
    const std::vector<uint8_t> bytes = SyncProgram(0x10798404, 32);
    partial.Allocate(bytes.size());
    std::memcpy(partial.GetHostPointer(), bytes.data(), bytes.size());
    // No clear stream has been written yet, so the card turns the partial one down.
    EXPECT_FALSE(card->BitstreamWrite(partial, false, true));
    QRX4ByteBuffer noSync(64);
    EXPECT_FALSE(card->BitstreamWrite(noSync, true, true));
    // The same bytes now pass as the clear stream: the call's argument decides the role, not the
    // content.
    EXPECT_TRUE(card->BitstreamWrite(partial, true, true));
    EXPECT_TRUE(card->BitstreamWrite(partial, false, true));
    // The tag word in the stream is what names the new device to the simulated card.
    EXPECT_EQ(QRX4DeviceID(0x10798404), card->GetDeviceID());
    std::vector<uint32_t> words;
    ASSERT_TRUE(card->BitstreamStatus(words));
    ASSERT_EQ(6u, words.size());
    // Loading a partial stream does not alter the design and version in status word 3, so the card
    // can still match further bitfiles.
    EXPECT_EQ(0x01000000u, words[3]);

    bool canReload = false;
    ASSERT_TRUE(card->CanForceReload(canReload));
    ASSERT_TRUE(canReload);
    ASSERT_TRUE(card->SetForceReload(true));
    EXPECT_EQ(QRX4DeviceID(kBaseDevice), card->GetDeviceID());
    EXPECT_EQ(0u, SimPeek(63) & 0x100);
}

}  // namespace
