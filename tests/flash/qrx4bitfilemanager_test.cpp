// The bitfile manager over synthetic bitfiles in a temporary folder: adding
// and refusing, the version rule, the flag masks and the read-once cache.

#include "vyxqrx4/src/firmware/qrx4bitfilemanager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/flash/flashfixture.h"

namespace {

// The tag word after the sync pattern tells the bitstreams apart.
uint32_t TagOf(const QRX4ByteBuffer& buffer) {
    const uint8_t* p = static_cast<const uint8_t*>(buffer.GetHostPointer());
    // The sync pattern ends at byte 24 and the tag takes 24 to 27, so 28 bytes are needed. Zero
    // doubles as the answer for no bitstream, so the tests use tags other than 0.
    if (!p || buffer.GetByteCount() < 28)
        return 0;
    // The tag is stored high byte first: 00 00 00 07 reads as 7.
    return (uint32_t(p[24]) << 24) | (uint32_t(p[25]) << 16) | (uint32_t(p[26]) << 8) | p[27];
}

// Holds a fresh folder and manager for each test. Make writes a bitfile without adding it, and
// Fetch turns a lookup into a tag, so a test can tell which file was served.
class BitfileManager : public ::testing::Test {
protected:
    // A bitfile of the compatible family's first design whose UserID and
    // marks are given; its bitstream carries tag.
    std::string Make(const std::string& name, uint32_t userID, const std::string& marks, uint32_t tag) {
        BitSpec spec;
        // The marks are appended as given, so they must bring their own leading semicolon.
        spec.design = "ovra5;UserID=" + Hex8(userID) + marks;
        spec.program = SyncProgram(tag, 600);
        return folder.Write(name, BitBytes(spec));
    }
    uint32_t Fetch(uint32_t design, uint32_t version, uint32_t bitfile, uint32_t bitfileVersion, uint32_t mask) {
        // A new buffer for each lookup keeps an earlier bitstream from being mistaken for the
        // current answer.
        QRX4ByteBuffer buffer;
        if (!manager.GetBitStream(buffer, design, version, bitfile, bitfileVersion, mask))
            return 0;
        return TagOf(buffer);
    }

    TempFolder folder;
    CQRX4BitfileManager manager;
};

TEST_F(BitfileManager, EmptyManagerFindsNothing) {
    FirmwareLog log;
    // 0xFF as the bitfile version asks for the highest one present; the mask 6 accepts partial (2)
    // and clear (4) files.
    EXPECT_EQ(0u, Fetch(1, 0, 0, 0xFF, 6));
    EXPECT_EQ(1, log.Count("CQRX4BitfileManager::GetBitStream: No bitstream found for designID=0x00000001 "
                           "designVers=0x00000000 bitfileID=0x00000000 bitfileVers=0x000000FF"));
}

TEST_F(BitfileManager, AddedRecordCarriesTheHeaderIdentity) {
    const std::string path = Make("a.bit", 0x01020304, ";PARTIAL=TRUE", 1);
    FirmwareLog log;
    ASSERT_TRUE(manager.AddFile(path));
    ASSERT_EQ(1u, manager.GetNumBitfiles());
    const BitfileRecord& r = manager.GetBitfileInfoList()[0];
    EXPECT_EQ(path, r.path);
    EXPECT_EQ("ovra5", r.designName);
    // The four bytes of 0x01020304 arrive as design, design version, bitfile and bitfile version,
    // in that order.
    EXPECT_EQ(1u, r.designID);
    EXPECT_EQ(2u, r.designVersion);
    EXPECT_EQ(3u, r.bitfileID);
    EXPECT_EQ(4u, r.bitfileVersion);
    EXPECT_EQ(uint32_t(CQRX4BitfileManager::kFlagPartial), r.flags);
    EXPECT_EQ(QRX4DeviceID(0x10798403), r.deviceID);
    EXPECT_EQ(1, log.Count("CQRX4BitfileManager::AddFile: Bitfile '" + path + "' successfully added to bitfile manager"));
}

TEST_F(BitfileManager, HighestVersionOnlyOnRequest) {
    // Added in the order 2, 4, 1, so the highest version is neither the first nor the last record.
    ASSERT_TRUE(manager.AddFile(Make("v2.bit", 0x01000302, ";PARTIAL=TRUE", 2)));
    ASSERT_TRUE(manager.AddFile(Make("v4.bit", 0x01000304, ";PARTIAL=TRUE", 4)));
    ASSERT_TRUE(manager.AddFile(Make("v1.bit", 0x01000301, ";PARTIAL=TRUE", 1)));
    EXPECT_EQ(4u, Fetch(1, 0, 3, 0xFF, 2));
    EXPECT_EQ(4u, Fetch(1, 0, 3, 4, 2));
    EXPECT_EQ(1u, Fetch(1, 0, 3, 1, 2));
    EXPECT_EQ(0u, Fetch(1, 0, 3, 3, 2));  // a specific version never falls back
    // The 0xFF wildcard covers the bitfile version alone; design version 1 has no record and finds
    // nothing.
    EXPECT_EQ(0u, Fetch(1, 1, 3, 0xFF, 2));
}

// On equal identity the earlier record wins, both for the exact version and for the highest one. A
// later file replaces the choice only if its version is greater.
TEST_F(BitfileManager, SameIdentityTwiceServesTheFirstAdded) {
    ASSERT_TRUE(manager.AddFile(Make("first.bit", 0x01000302, ";CLEAR=TRUE", 10)));
    ASSERT_TRUE(manager.AddFile(Make("second.bit", 0x01000302, ";CLEAR=TRUE", 20)));
    EXPECT_EQ(10u, Fetch(1, 0, 3, 2, 4));
    EXPECT_EQ(10u, Fetch(1, 0, 3, 0xFF, 4));
}

TEST_F(BitfileManager, FlagMaskSelectsTheKind) {
    ASSERT_TRUE(manager.AddFile(Make("clear.bit", 0x01000001, ";CLEAR=TRUE;PARTIAL=TRUE", 4)));
    ASSERT_TRUE(manager.AddFile(Make("partial.bit", 0x01000002, ";PARTIAL=TRUE", 2)));
    ASSERT_TRUE(manager.AddFile(Make("tandem.bit", 0x01000003, ";PARTIAL=TRUE;TANDEM=TRUE", 1)));
    // A record gets one kind: clear wins over partial here, and tandem wins over partial in the
    // third file.
    EXPECT_EQ(uint32_t(CQRX4BitfileManager::kFlagClear), manager.GetBitfileInfoList()[0].flags);
    EXPECT_EQ(uint32_t(CQRX4BitfileManager::kFlagTandem), manager.GetBitfileInfoList()[2].flags);
    // The mask bits are tandem 1, partial 2 and clear 4. Mask 6 admits the clear file, version 1,
    // and the partial one, version 2, and the higher version wins, giving tag 2.
    struct {
        uint32_t mask, want;
    } const cases[] = {{4, 4}, {2, 2}, {6, 2}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(c.want, Fetch(1, 0, 0, 0xFF, c.mask));
    }
    EXPECT_EQ(0u, Fetch(1, 0, 0, 3, 2));  // the tandem file is no partial one
}

// These headers parse well; the refusal comes from the range checks on the identity. Without a
// UserID the design ID is 0, which is invalid, while 0 is allowed in the other three parts. 255 is
// refused in all four, and as a bitfile version it would clash with the request for the highest. A
// file without marks has no kind for a mask to select.
TEST_F(BitfileManager, RefusesIdentitiesOutOfRange) {
    struct {
        const char* name;
        std::string design;
        std::string message;  // after "CQRX4BitfileManager::AddFile: "
    } const cases[] = {
        {"no_user_id", "ovra5;PARTIAL=TRUE", "Invalid design ID 0x00000000"},
        {"design_id_255", "ovra5;UserID=0xFF000000;PARTIAL=TRUE", "Invalid design ID 0x000000FF"},
        {"design_version_255", "ovra5;UserID=0x01FF0000;PARTIAL=TRUE", "Invalid design version 0x000000FF"},
        {"bitfile_id_255", "ovra5;UserID=0x0100FF00;PARTIAL=TRUE", "Invalid bitfile ID 0x000000FF"},
        {"bitfile_version_255", "ovra5;UserID=0x010000FF;PARTIAL=TRUE", "Invalid bitfile version 0x000000FF"},
        {"no_marks", "ovra5;UserID=0x01000000", "No flags set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BitSpec spec;
        spec.design = c.design;
        const std::string path = folder.Write(std::string(c.name) + ".bit", BitBytes(spec));
        // Created anew for each case, so the count covers that case's refusal alone.
        FirmwareLog log;
        EXPECT_FALSE(manager.AddFile(path));
        EXPECT_EQ(1, log.Count("CQRX4BitfileManager::AddFile: " + c.message + " for bitfile '" + path + "'"));
    }
    EXPECT_EQ(0u, manager.GetNumBitfiles());
    // Zero design version, bitfile ID and bitfile version are fine.
    EXPECT_TRUE(manager.AddFile(Make("zeros.bit", 0x01000000, ";PARTIAL=TRUE", 1)));
}

TEST_F(BitfileManager, MissingAndUnreadableFilesAreRefused) {
    FirmwareLog log;
    const std::string missing = folder.File("none.bit");
    EXPECT_FALSE(manager.AddFile(missing));
    EXPECT_EQ(1, log.Count("CQRX4BitfileManager::AddFile: Bitfile path '" + missing + "' not found"));
    // 600 bytes are enough for the initial read, so this file fails on its header. The message
    // differs from the one for a missing path.
    const std::string junk = folder.WriteText("junk.bit", std::string(600, 'x'));
    EXPECT_FALSE(manager.AddFile(junk));
    EXPECT_EQ(1, log.Count("CQRX4BitfileManager::AddFile: Bitfile '" + junk + "' failed to open"));
    EXPECT_EQ(0u, manager.GetNumBitfiles());
}

TEST_F(BitfileManager, FolderAddsEveryBitfileAndCountsThem) {
    Make("a.bit", 0x01000001, ";PARTIAL=TRUE", 1);
    Make("b.bit", 0x01000002, ";PARTIAL=TRUE", 2);
    Make("c.txt", 0x01000003, ";PARTIAL=TRUE", 3);
    // A file that cannot be opened is skipped and does not fail the whole folder.
    folder.WriteText("refused.bit", std::string(600, 'x'));
    const std::string same = Make("same.bit", 0x01000004, ";CLEAR=TRUE", 4);
    // Added before the folder is read, so that AddDirectory meets a path the manager already
    // holds.
    ASSERT_TRUE(manager.AddFile(same));
    FirmwareLog log;
    char before[4096], after[4096];
    ASSERT_TRUE(::getcwd(before, sizeof before));
    // Takes a.bit, b.bit and same.bit, three files; c.txt lacks the extension and refused.bit does
    // not parse. With the record added before, that makes four.
    ASSERT_TRUE(manager.AddDirectory(folder.Path()));
    ASSERT_TRUE(::getcwd(after, sizeof after));
    EXPECT_STREQ(before, after);  // other threads resolve relative paths meanwhile
    EXPECT_EQ(4u, manager.GetNumBitfiles());  // the same path again gives a second record
    EXPECT_EQ(1, log.Count("CQRX4BitfileManager::AddDirectory: 3 bitfile(s) added from directory '" + folder.Path() +
                           "'"));
}

TEST_F(BitfileManager, FolderWithoutBitfilesFails) {
    FirmwareLog log;
    folder.WriteText("readme.txt", "none here");
    // A folder that exists but holds no bitfile is a failure too, logged differently from a folder
    // that is missing.
    EXPECT_FALSE(manager.AddDirectory(folder.Path()));
    EXPECT_EQ(1, log.Count("CQRX4BitfileManager::AddDirectory: ReadDirectory '" + folder.Path() + "' failed"));
    const std::string missing = folder.File("nowhere");
    EXPECT_FALSE(manager.AddDirectory(missing));
    EXPECT_EQ(1, log.Count("CQRX4BitfileManager::AddDirectory: Bitfile directory '" + missing + "' not found"));
}

TEST_F(BitfileManager, BitstreamIsReadOnceAndServedFromMemory) {
    const std::string path = Make("p.bit", 0x01000301, ";PARTIAL=TRUE", 7);
    ASSERT_TRUE(manager.AddFile(path));
    FirmwareLog log;
    EXPECT_EQ(7u, Fetch(1, 0, 3, 1, 2));
    // With the file gone, the second lookup can succeed only from memory.
    ASSERT_EQ(0, std::remove(path.c_str()));
    EXPECT_EQ(7u, Fetch(1, 0, 3, 1, 2));
    int cached = 0;
    // Compares the first 42 characters, the length of the literal, because the rest of the message
    // varies.
    for (const std::string& t : log.Texts())
        cached += t.compare(0, 42, "CQRX4BitfileManager::ReadBitstream: Cached") == 0;
    EXPECT_EQ(1, cached);
}

TEST_F(BitfileManager, FailedReadLeavesNoTrace) {
    const std::string path = Make("p.bit", 0x01000301, ";PARTIAL=TRUE", 7);
    ASSERT_TRUE(manager.AddFile(path));
    // The record stays after the file is removed: AddFile needed the header, and the bitstream is
    // read at the first lookup.
    ASSERT_EQ(0, std::remove(path.c_str()));
    FirmwareLog log;
    EXPECT_EQ(0u, Fetch(1, 0, 3, 1, 2));
    EXPECT_EQ(1, log.Count("CQRX4BitfileManager::ReadBitstream: Bitfile '" + path + "' failed to open"));
    // Written to the same path without another AddFile. Tag 8 shows that the failed read was not
    // cached and that the old record is still usable.
    Make("p.bit", 0x01000301, ";PARTIAL=TRUE", 8);
    EXPECT_EQ(8u, Fetch(1, 0, 3, 1, 2));
}

TEST_F(BitfileManager, ClearReportsRecordsAndCacheEntries) {
    {
        FirmwareLog log;
        // Clearing an empty manager logs nothing.
        manager.Clear();
        EXPECT_TRUE(log.Texts().empty());
    }
    ASSERT_TRUE(manager.AddFile(Make("a.bit", 0x01000001, ";PARTIAL=TRUE", 1)));
    ASSERT_TRUE(manager.AddFile(Make("b.bit", 0x01000002, ";PARTIAL=TRUE", 2)));
    // Asks for version 2 alone, yet the message below counts two cached bitstreams: a lookup may
    // fill the cache for more records than the one it returns.
    ASSERT_EQ(2u, Fetch(1, 0, 0, 2, 2));
    FirmwareLog log;
    manager.Clear();
    EXPECT_EQ(1, log.Count("CQRX4BitfileManager::Clear: 2 bitfile(s), 2 cached bitstream(s) cleared"));
    EXPECT_EQ(0u, manager.GetNumBitfiles());
    // The files are still on disk, so finding nothing proves that both the records and the cache
    // were dropped.
    EXPECT_EQ(0u, Fetch(1, 0, 0, 2, 2));
}

}  // namespace
