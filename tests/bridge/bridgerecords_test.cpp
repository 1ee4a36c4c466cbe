// The bridge's records of one stream kind, chosen by the node's format number, against a
// temporary user store: each format reads and writes its own records and SDP keys, and no other.

#include "apps/vyxnmos/bridgerecords.h"

#include "libvyxretail/src/r2prefs.h"
#include "r2prefsfixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// One row is a format number with the keys and exact byte sizes expected for it. The sizes seed
// the store and also bound the reads back, so they must equal what the records' size() gives.
struct FormatCase {
    const char* name;
    int format;
    const char* receiveKey;
    uint32_t receiveSize;
    const char* transmitKey;
    uint32_t transmitSize;
    const char* isSdpKey;  // entry 1, stream 5, link 1
    const char* sdpKey;
};

const FormatCase kFormatCases[] = {
    {"video", 1, "Ip Config Receive Video 2110v5", 772, "Ip Config Transmit Video 2110v5", 516,
     "Ip Config Receive Is SDP Video 2110v5 ch 1 st 5 fsp 1", "Ip Config Receive SDP Video 2110v5 ch 1 st 5 fsp 1"},
    {"audio", 2, "Ip Config Receive Audio 2110v5", 804, "Ip Config Transmit Audio 2110v5", 564,
     "Ip Config Receive Is SDP Audio 2110v5 ch 1 st 5 fsp 1", "Ip Config Receive SDP Audio 2110v5 ch 1 st 5 fsp 1"},
    {"anc", 3, "Ip Config Receive Anc 2110v5", 756, "Ip Config Transmit Anc 2110v5", 500,
     "Ip Config Receive Is SDP Anc 2110v5 ch 1 st 5 fsp 1", "Ip Config Receive SDP Anc 2110v5 ch 1 st 5 fsp 1"},
    // A number the node does not use falls to audio.
    {"unknown_is_audio", 0, "Ip Config Receive Audio 2110v5", 804, "Ip Config Transmit Audio 2110v5", 564,
     "Ip Config Receive Is SDP Audio 2110v5 ch 1 st 5 fsp 1", "Ip Config Receive SDP Audio 2110v5 ch 1 st 5 fsp 1"},
};

// Receive keys stand before transmit keys. storedRecordKeys keeps this order, and the first test's
// expected list {receiveKey, transmitKey} relies on it.
const char* const kAllRecordKeys[] = {
    "Ip Config Receive Video 2110v5",  "Ip Config Receive Audio 2110v5",  "Ip Config Receive Anc 2110v5",
    "Ip Config Transmit Video 2110v5", "Ip Config Transmit Audio 2110v5", "Ip Config Transmit Anc 2110v5",
};

// The standard fixes mt19937's sequence for a given seed, so each run gets the same bytes.
// Different seeds keep the receive and transmit contents apart.
std::string randomBytes(uint32_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes)
        b = char(random());
    return bytes;
}

std::string bytesOf(const IpConfig2110Record& record)
{
    // The explicit length keeps zero bytes inside the record from cutting the copy short.
    return std::string(reinterpret_cast<const char*>(record.bytes()), record.size());
}

class BridgeRecordsFormat : public R2PrefsFixture, public ::testing::WithParamInterface<FormatCase> {
protected:
    void SetUp() override
    {
        R2PrefsFixture::SetUp();
        prefs.SetPreferencePath(false);
    }
    // The record keys the store holds.
    std::vector<std::string> storedRecordKeys()
    {
        std::vector<std::string> keys;
        Db db = userStore();
        for (const char* key : kAllRecordKeys) {
            std::string bytes;
            // The 1024 limit lies above the largest record in the table, 804 bytes, so one limit
            // serves all six keys.
            if (db.getBlob(key, bytes, 1024))
                keys.push_back(key);
        }
        return keys;
    }
    R2Prefs prefs;
};

TEST_P(BridgeRecordsFormat, ReadsAndWritesOnlyItsOwnRecords)
{
    const FormatCase& c = GetParam();
    const std::string receive = randomBytes(c.receiveSize, 1);
    const std::string transmit = randomBytes(c.transmitSize, 2);
    // Both records are put straight into the store, so the reads below are checked against bytes
    // that BridgeRecords did not write itself.
    userStore().setBlob(c.receiveKey, receive.data(), c.receiveSize);
    userStore().setBlob(c.transmitKey, transmit.data(), c.transmitSize);

    BridgeRecords records(prefs, c.format);
    IpConfigReceive2110& rx = records.readReceive();
    EXPECT_EQ(receive, bytesOf(rx));
    IpConfigStream2110Record& tx = records.readTransmit();
    EXPECT_EQ(transmit, bytesOf(tx));

    // rx and tx are references, and the write calls take no record, so these edits must reach what
    // gets written. They also make the records differ from the seeded bytes; otherwise the
    // comparisons below would pass even if nothing was written.
    rx.setValue(2, IpConfig2110Field::DestPort, 5004, 1);
    tx.setValue(3, IpConfig2110Field::DestPort, 5006, 0);
    EXPECT_TRUE(records.writeReceive());
    EXPECT_TRUE(records.writeTransmit());
    std::string stored;
    ASSERT_TRUE(userStore().getBlob(c.receiveKey, stored, c.receiveSize));
    EXPECT_EQ(bytesOf(rx), stored);
    ASSERT_TRUE(userStore().getBlob(c.transmitKey, stored, c.transmitSize));
    EXPECT_EQ(bytesOf(tx), stored);
    // Nothing went under another kind's key.
    EXPECT_EQ(std::vector<std::string>({c.receiveKey, c.transmitKey}), storedRecordKeys());
}

TEST_P(BridgeRecordsFormat, KeepsTheSdpKeysOfItsKind)
{
    const FormatCase& c = GetParam();
    BridgeRecords records(prefs, c.format);
    // The arguments 1, 5, 1 are the entry, stream and link, and end up in the key as "ch 1 st 5
    // fsp 1".
    EXPECT_TRUE(records.setIsSdp(1, 5, 1, true));
    EXPECT_TRUE(records.setSdpPath("/run/rx.sdp", 1, 5, 1));
    int32_t flag = 0;
    ASSERT_TRUE(userStore().getInt(c.isSdpKey, flag));
    EXPECT_EQ(1, flag);
    std::string stored;
    // The path has 11 characters and is stored with its closing zero, hence 12 bytes. The expected
    // string needs its length given too, or it would stop before that zero.
    ASSERT_TRUE(userStore().getBlob(c.sdpKey, stored, 12));
    EXPECT_EQ(std::string("/run/rx.sdp\0", 12), stored);

    // Read back from what another writer left under the kind's keys.
    userStore().setInt(c.isSdpKey, 0);
    // Both values now differ from what this object set above, so an answer remembered from the
    // setters would fail.
    userStore().setText(c.sdpKey, "other.sdp");
    EXPECT_FALSE(records.isSdp(1, 5, 1));
    std::string path;
    EXPECT_TRUE(records.sdpPath(path, 1, 5, 1));
    EXPECT_EQ("other.sdp", path);
}

// Each row runs both tests, with its name as the suffix, as in ".../video". GoogleTest wants these
// names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bridge, BridgeRecordsFormat, ::testing::ValuesIn(kFormatCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
