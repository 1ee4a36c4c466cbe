/*
 * Exercises the store against real SQLite files in a temporary folder, checking both what the
 * access object returns and what plain SQL finds in the file. The fixture helpers open a new
 * access object for every call, so a value that is stored and then found has travelled through the
 * file and not through memory. A row is addressed by key, device name and device number; numbers,
 * bools and strings go as text into one table, blobs into another. Several tests write rows by SQL
 * first, to cover content the access object would not produce itself.
 */
#include "vyxbase/persistence/vyxpersistencedbimpl.h"

#include "tests/base/storetestdb.h"
#include "tests/base/storetestenv.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The SQL in the duplicate and text-reading tests spells this name out again, so a change here
// must be made there too, or those rows are no longer found.
const char* const kDevice = "Ovra IP 25G";

class PersistenceDB : public ::testing::Test {
protected:
    // Must stay declared before path, whose initializer calls it; members are initialized in
    // declaration order.
    TempFolder dir;
    std::string path = dir.file("store");

    // Uses the fixed device name, so tests vary only key, type and number. The size matters for
    // blobs; the other types are stored with 0.
    bool store(const std::string& key, VYXPersistenceType type, const void* value, int32_t size,
               const std::string& number)
    {
        VYXPersistenceDBImpl access(path);
        return access.StoreValue(key, type, value, size, kDevice, number);
    }
    // The capacity is the room in bytes behind value for a blob; reads of the other types pass 0.
    bool find(const std::string& key, VYXPersistenceType type, void* value, int32_t capacity,
              const std::string& number)
    {
        VYXPersistenceDBImpl access(path);
        return access.FindValue(key, type, value, capacity, kDevice, number);
    }
};

TEST_F(PersistenceDB, FreshFileHasExactlyTheTwoTablesAndNoLog)
{
    {
        VYXPersistenceDBImpl access(path);
        ASSERT_TRUE(access.IsUsable());
        EXPECT_EQ(0, access.OpenResult());
    }
    // SQLite keeps the text of each CREATE statement, so even a changed space or column width
    // fails here. Ordering by rowid gives the order of creation, with the text table first.
    const SqlRows schema = sqlQuery(path, "SELECT sql FROM sqlite_master ORDER BY rowid");
    ASSERT_EQ(2u, schema.size());
    EXPECT_EQ("CREATE TABLE persistence(id INTEGER, name CHAR(255), value CHAR(64), dev_name "
              "CHAR(64), dev_num CHAR(64), PRIMARY KEY(id))",
              schema[0][0]);
    EXPECT_EQ("CREATE TABLE persistenceBlobs(id INTEGER, name CHAR(255), value BLOB, dev_name "
              "CHAR(64), dev_num CHAR(64), PRIMARY KEY(id))",
              schema[1][0]);

    // A write has to happen before looking for side files, since creating the tables alone would
    // not show what an ordinary store leaves behind.
    const int32_t v = 7;
    ASSERT_TRUE(store("k", VYX_PersistenceType_Int, &v, 0, "A"));
    EXPECT_FALSE(pathExists(path + "-wal"));
    EXPECT_FALSE(pathExists(path + "-shm"));
    EXPECT_FALSE(pathExists(path + "-journal"));
    // WAL mode is recorded in the database file, so this separate connection would report "wal" if
    // the store had switched to it.
    EXPECT_EQ("delete", sqlQuery(path, "PRAGMA journal_mode")[0][0]);

    // A second access object finds the tables and changes nothing.
    const std::string before = readTextFile(path);
    { VYXPersistenceDBImpl again(path); ASSERT_TRUE(again.IsUsable()); }
    // Compares the whole file byte for byte; a needless write transaction would already show,
    // because SQLite counts changes in the file header.
    EXPECT_EQ(before, readTextFile(path));
}

TEST_F(PersistenceDB, StoringTheSameTripleKeepsOneRowAndItsId)
{
    const int32_t first = 1, second = 2, other = 3;
    ASSERT_TRUE(store("Video Format", VYX_PersistenceType_Int, &first, 0, "A"));
    // This second row makes the id check below meaningful. With ids 1 and 2 in use, deleting and
    // reinserting the first row would give it id 3; without this row it would get 1 again and look
    // untouched.
    ASSERT_TRUE(store("Other", VYX_PersistenceType_Int, &other, 0, "A"));
    const SqlRows before = sqlQuery(path, "SELECT id FROM persistence WHERE name='Video Format'");
    ASSERT_EQ(1u, before.size());
    ASSERT_TRUE(store("Video Format", VYX_PersistenceType_Int, &second, 0, "A"));
    const SqlRows after =
        sqlQuery(path, "SELECT id, value FROM persistence WHERE name='Video Format'");
    ASSERT_EQ(1u, after.size());
    EXPECT_EQ(before[0][0], after[0][0]);
    EXPECT_EQ("2", after[0][1]);
    EXPECT_EQ(2u, sqlQuery(path, "SELECT id FROM persistence").size());

    // The replacement is shorter on purpose: length() must drop from 3 to 2, so no tail of the old
    // blob may remain.
    const unsigned char blob1[] = {1, 2, 3}, blob2[] = {4, 5};
    ASSERT_TRUE(store("B", VYX_PersistenceType_Blob, blob1, 3, "A"));
    const SqlRows blobBefore = sqlQuery(path, "SELECT id FROM persistenceBlobs");
    ASSERT_TRUE(store("B", VYX_PersistenceType_Blob, blob2, 2, "A"));
    const SqlRows blobAfter = sqlQuery(path, "SELECT id, length(value) FROM persistenceBlobs");
    ASSERT_EQ(1u, blobAfter.size());
    EXPECT_EQ(blobBefore[0][0], blobAfter[0][0]);
    EXPECT_EQ("2", blobAfter[0][1]);
}

// Rows another program wrote twice for one triple are both replaced in place.
TEST_F(PersistenceDB, DuplicateRowsAreAllReplaced)
{
    { VYXPersistenceDBImpl access(path); }
    // The schema has no unique constraint on the triple, so SQLite accepts both rows. The ids 5
    // and 9 are given explicitly to be recognizable afterwards.
    ASSERT_TRUE(sqlExec(path, "INSERT INTO persistence VALUES (5, 'k', 'x', 'Ovra IP 25G', 'A');"
                              "INSERT INTO persistence VALUES (9, 'k', 'y', 'Ovra IP 25G', 'A');"));
    const std::string value = "z";
    ASSERT_TRUE(store("k", VYX_PersistenceType_String, &value, 0, "A"));
    const SqlRows rows = sqlQuery(path, "SELECT id, value FROM persistence ORDER BY id");
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ((std::vector<std::string>{"5", "z"}), rows[0]);
    EXPECT_EQ((std::vector<std::string>{"9", "z"}), rows[1]);
}

TEST_F(PersistenceDB, DeviceNumberFallsBackWithinTheType)
{
    const int32_t a = 10, b = 20, otherType = 30;
    ASSERT_TRUE(store("Video Format", VYX_PersistenceType_Int, &a, 0, "A"));
    {
        // Calls the access object directly because the store helper cannot use another device
        // name.
        VYXPersistenceDBImpl access(path);
        ASSERT_TRUE(access.StoreValue("Only Other", VYX_PersistenceType_Int, &otherType, 0,
                                      "Ev IP", "B"));
    }
    int32_t got = -1;
    // Number B has no row for this key yet, so the lookup settles for the row of number A on the
    // same device name and yields 10.
    ASSERT_TRUE(find("Video Format", VYX_PersistenceType_Int, &got, 0, "B"));
    EXPECT_EQ(10, got);
    got = -1;
    // Key and number match here but the device name differs, so nothing is found, and the caller's
    // -1 must survive the failed lookup.
    EXPECT_FALSE(find("Only Other", VYX_PersistenceType_Int, &got, 0, "B"));
    EXPECT_EQ(-1, got);

    // Once B has its own row the exact match wins. Reading A afterwards still gives 10, which
    // shows that this store added a row and did not overwrite the one B had been falling back to.
    ASSERT_TRUE(store("Video Format", VYX_PersistenceType_Int, &b, 0, "B"));
    ASSERT_TRUE(find("Video Format", VYX_PersistenceType_Int, &got, 0, "B"));
    EXPECT_EQ(20, got);
    ASSERT_TRUE(find("Video Format", VYX_PersistenceType_Int, &got, 0, "A"));
    EXPECT_EQ(10, got);
}

// What each type writes into the value column.
TEST_F(PersistenceDB, ValuesAreStoredAsText)
{
    // Written as a difference because 2147483648 does not fit an int, so its negation would not be
    // an int constant.
    const int32_t negative = -2147483647 - 1;
    // Bytes instead of bools, since a bool object cannot properly hold 2. Only the byte 1 is
    // written as "1"; 2 becomes "0".
    const unsigned char boolTwo = 2, boolOne = 1;
    const double pi = 3.14, half = -0.5;
    // Holds a two-byte UTF-8 character, quotes and a complete SQL statement. Pasted into the SQL
    // text, the first quote would end the literal early; the value must come back unchanged.
    const std::string text = "caf\xc3\xa9 'quoted'; DROP TABLE persistence";
    const struct {
        const char* key;
        VYXPersistenceType type;
        // For the string type this points to a std::string, not to its characters.
        const void* value;
        const char* want;
    } kCases[] = {
        {"int", VYX_PersistenceType_Int, &negative, "-2147483648"},
        {"bool_byte_two", VYX_PersistenceType_Bool, &boolTwo, "0"},
        {"bool_byte_one", VYX_PersistenceType_Bool, &boolOne, "1"},
        {"double_pi", VYX_PersistenceType_Double, &pi, "3.140000"},
        {"double_half", VYX_PersistenceType_Double, &half, "-0.500000"},
        {"string", VYX_PersistenceType_String, &text, text.c_str()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(store(c.key, c.type, c.value, 0, "A"));
        const SqlRows rows =
            sqlQuery(path, std::string("SELECT value FROM persistence WHERE name='") + c.key + "'");
        ASSERT_EQ(1u, rows.size());
        EXPECT_EQ(c.want, rows[0][0]);
    }
    // Still two tables, so the DROP TABLE inside the string was kept as data.
    EXPECT_EQ(2u, sqlQuery(path, "SELECT name FROM sqlite_master").size());

    // Type values outside the enumeration, on either side, are refused and leave no row in the
    // text table.
    const int32_t anything = 1;
    EXPECT_FALSE(store("bad", VYXPersistenceType(5), &anything, 0, "A"));
    EXPECT_FALSE(store("bad", VYXPersistenceType(-1), &anything, 0, "A"));
    EXPECT_TRUE(sqlQuery(path, "SELECT id FROM persistence WHERE name='bad'").empty());
}

// What each type reads back from texts another program may have written.
TEST_F(PersistenceDB, TextsAreReadLikeTheCLibrary)
{
    { VYXPersistenceDBImpl access(path); }
    ASSERT_TRUE(sqlExec(path, "INSERT INTO persistence (name, value, dev_name, dev_num) VALUES"
                              "('i1', '  -42abc', 'Ovra IP 25G', 'A'),"
                              "('i2', 'abc', 'Ovra IP 25G', 'A'),"
                              "('b1', '1', 'Ovra IP 25G', 'A'),"
                              "('b2', '2', 'Ovra IP 25G', 'A'),"
                              "('b3', ' 01', 'Ovra IP 25G', 'A'),"
                              "('d1', '2.5e1xyz', 'Ovra IP 25G', 'A'),"
                              "('d2', 'x', 'Ovra IP 25G', 'A'),"
                              "('n', NULL, 'Ovra IP 25G', 'A');"));
    // Leading blanks are skipped and reading stops at the first character that does not fit, so "
    // -42abc" gives -42. Text without a number and NULL count as found with value 0; the 99 set
    // beforehand proves that the 0 was written.
    const struct {
        const char* key;
        int32_t wantInt;
    } kInts[] = {{"i1", -42}, {"i2", 0}, {"n", 0}};
    for (const auto& c : kInts) {
        SCOPED_TRACE(c.key);
        int32_t got = 99;
        ASSERT_TRUE(find(c.key, VYX_PersistenceType_Int, &got, 0, "A"));
        EXPECT_EQ(c.wantInt, got);
    }
    // The text is read as a number and compared with 1: " 01" is true, "2" is false, matching the
    // rule used when storing.
    const struct {
        const char* key;
        bool want;
    } kBools[] = {{"b1", true}, {"b2", false}, {"b3", true}, {"n", false}};
    for (const auto& c : kBools) {
        SCOPED_TRACE(c.key);
        bool got = !c.want;
        ASSERT_TRUE(find(c.key, VYX_PersistenceType_Bool, &got, 0, "A"));
        EXPECT_EQ(c.want, got);
    }
    double d = 0;
    ASSERT_TRUE(find("d1", VYX_PersistenceType_Double, &d, 0, "A"));
    EXPECT_DOUBLE_EQ(25.0, d);
    // The variable still holds 25 from the previous read, so 0 shows it was overwritten.
    ASSERT_TRUE(find("d2", VYX_PersistenceType_Double, &d, 0, "A"));
    EXPECT_DOUBLE_EQ(0.0, d);
    std::string s = "old";
    ASSERT_TRUE(find("n", VYX_PersistenceType_String, &s, 0, "A"));
    EXPECT_EQ("", s);
    ASSERT_TRUE(find("i1", VYX_PersistenceType_String, &s, 0, "A"));
    EXPECT_EQ("  -42abc", s);
}

// A decimal comma locale must not change the file format: other programs read "3.140000".
TEST_F(PersistenceDB, DoublesIgnoreTheProcessLocale)
{
    TempFolder locales;
    const std::string build = "localedef -i de_DE -f UTF-8 '" + locales.path()
                              + "/de_DE.UTF-8' >/dev/null 2>&1";
    (void)std::system(build.c_str());
    // Has to be set before setlocale, which searches this folder for the locale just built.
    ScopedEnv locpath("LOCPATH", locales.path().c_str());
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no decimal-comma locale can be built here";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    // Kept in a variable, like the two results below, because a failing ASSERT returns at once and
    // would leave the comma locale active for later tests in this process.
    const bool comma = std::string(probe) == "0,5";

    const double pi = 3.14;
    const bool stored = store("d", VYX_PersistenceType_Double, &pi, 0, "A");
    double got = 0;
    const bool found = find("d", VYX_PersistenceType_Double, &got, 0, "A");
    std::setlocale(LC_ALL, "C");

    ASSERT_TRUE(comma) << "the built locale does not use a decimal comma";
    ASSERT_TRUE(stored);
    // A locale-bound writer would give "3,140000", and a locale-bound reader would stop at the
    // point and return 3.
    EXPECT_EQ("3.140000", sqlQuery(path, "SELECT value FROM persistence WHERE name='d'")[0][0]);
    ASSERT_TRUE(found);
    EXPECT_DOUBLE_EQ(3.14, got);
}

TEST_F(PersistenceDB, BlobsMustFitAndHoldBytes)
{
    // The zero bytes at positions 0 and 3 catch any handling that treats the blob as a C string.
    const unsigned char ten[10] = {0, 1, 2, 0, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(store("ten", VYX_PersistenceType_Blob, ten, 10, "A"));

    unsigned char small[8];
    std::memset(small, 0xAA, sizeof small);
    // Ten bytes do not fit into eight: the read must fail as a whole, without copying a part.
    EXPECT_FALSE(find("ten", VYX_PersistenceType_Blob, small, 8, "A"));
    for (unsigned char byte : small)
        ASSERT_EQ(0xAA, byte);

    // Exactly sized: ASan sees a copy past the end.
    std::unique_ptr<unsigned char[]> exact(new unsigned char[10]);
    ASSERT_TRUE(find("ten", VYX_PersistenceType_Blob, exact.get(), 10, "A"));
    EXPECT_EQ(0, std::memcmp(ten, exact.get(), 10));

    // An empty blob is stored as a value of length 0, not as NULL, yet finding it reports failure
    // and leaves the buffer alone, just as for a missing key.
    ASSERT_TRUE(store("empty", VYX_PersistenceType_Blob, ten, 0, "A"));
    EXPECT_EQ("0", sqlQuery(path, "SELECT length(value) FROM persistenceBlobs WHERE name='empty'")[0][0]);
    std::memset(small, 0xAA, sizeof small);
    EXPECT_FALSE(find("empty", VYX_PersistenceType_Blob, small, 8, "A"));
    EXPECT_EQ(0xAA, small[0]);

    // Blobs and texts live in their own tables.
    int32_t asInt = 5;
    EXPECT_FALSE(find("ten", VYX_PersistenceType_Int, &asInt, 0, "A"));
    EXPECT_FALSE(store("neg", VYX_PersistenceType_Blob, ten, -1, "A"));
}

TEST_F(PersistenceDB, UnusableFileFailsEveryOperation)
{
    const std::string missingFolder = dir.file("no/such/folder/store");
    VYXPersistenceDBImpl access(missingFolder);
    EXPECT_FALSE(access.IsUsable());
    // 14 is SQLITE_CANTOPEN: SQLite creates a missing file but not the folders above it.
    EXPECT_EQ(14, access.OpenResult());
    const int32_t v = 1;
    int32_t got = 0;
    EXPECT_FALSE(access.StoreValue("k", VYX_PersistenceType_Int, &v, 0, kDevice, "A"));
    EXPECT_FALSE(access.FindValue("k", VYX_PersistenceType_Int, &got, 0, kDevice, "A"));

    writeTextFile(path, "this is a text file, not a database\n");
    VYXPersistenceDBImpl text(path);
    EXPECT_FALSE(text.IsUsable());
    // 26 is SQLITE_NOTADB. SQLite reads the header only on first use, so this code comes from work
    // done after the open call itself. The foreign file must keep its content.
    EXPECT_EQ(26, text.OpenResult());
    EXPECT_EQ("this is a text file, not a database\n", readTextFile(path));
}

} // namespace
