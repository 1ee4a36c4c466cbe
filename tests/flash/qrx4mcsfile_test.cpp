// Intel-HEX flash images: records written with their checksums, the record
// walk, the package line, and the image a bitfile is inserted into.

#include "vyxqrx4/src/firmware/qrx4mcsfile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/flash/flashfixture.h"

namespace {

// Keeps the written image instead of printing it.
class CapturedImage : public CQRX4MCSfile {
public:
    // The image code hands over its output through this virtual call, one line at a time and
    // without a line end. So out holds the image in the order it was written, and an empty out
    // means that nothing was written.
    void WriteLine(const std::string& line) override { out.push_back(line); }
    std::vector<std::string> out;
};

// An independent reading of one record: its bytes, or empty when the line is
// no well-formed record with a correct checksum.
std::vector<uint8_t> RecordBytes(const std::string& line) {
    std::vector<uint8_t> bytes;
    // The shortest record is a colon and five bytes (count, two address bytes, type and checksum),
    // which makes 11 characters. A colon plus digit pairs has an odd length, so an even one means
    // that half a byte is missing.
    if (line.size() < 11 || line[0] != ':' || line.size() % 2 == 0)
        return {};
    for (size_t i = 1; i < line.size(); i += 2) {
        unsigned value = 0;
        if (std::sscanf(line.substr(i, 2).c_str(), "%2X", &value) != 1)
            return {};
        bytes.push_back(uint8_t(value));
    }
    // The checksum byte brings the sum of the whole record to 0 modulo 256. In ":020000040000FA"
    // the bytes 0x02, 0x04 and 0xFA add up to 0x100, which leaves 0 in the eight-bit sum.
    uint8_t sum = 0;
    for (uint8_t b : bytes)
        sum = uint8_t(sum + b);
    // Besides the data, bytes holds the count itself, two address bytes, the type and the
    // checksum, hence the 5. A correct sum alone would let through a line whose count disagrees
    // with its length.
    if (sum != 0 || bytes.size() != size_t(bytes[0]) + 5)
        return {};
    return bytes;
}

// The record line for data at an address, written here with its own checksum.
std::string Record(uint8_t type, uint16_t address, const std::vector<uint8_t>& data) {
    // The count is a single byte, so data may hold at most 255 bytes. The address goes high byte
    // first.
    std::vector<uint8_t> bytes = {uint8_t(data.size()), uint8_t(address >> 8), uint8_t(address), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (uint8_t b : bytes)
        sum = uint8_t(sum + b);
    // The negated sum brings the total back to 0. For Upper(0x01F4) the bytes 02, 04, 01 and F4
    // add up to 0xFB, so the checksum is 0x05 and the line ends in "01F405".
    bytes.push_back(uint8_t(-sum));
    std::string line = ":";
    char hex[3];
    for (uint8_t b : bytes) {
        // Two places and upper-case digits matter, because the result is compared as text with the
        // lines the image code writes.
        std::snprintf(hex, sizeof hex, "%02X", b);
        line += hex;
    }
    return line;
}

// A type 4 record sets the upper 16 bits of the addresses that follow. It carries them as two data
// bytes, high byte first, while its own address field is 0.
std::string Upper(uint16_t upper) { return Record(4, 0, {uint8_t(upper >> 8), uint8_t(upper)}); }

// Each byte is 3 more than the one before, modulo 256, so Bytes(4, 2) is 2, 5, 8, 11. The pattern
// repeats after 256 bytes, not sooner, which makes swapped or shifted neighbouring records show in
// a comparison.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 3);
    return b;
}

// Every written line is a valid record; data records are collected by
// linear address in file order.
struct Walk {
    explicit Walk(const std::vector<std::string>& lines) {
        // Data records ahead of the first type 4 record count as lying in segment 0.
        uint32_t upper = 0;
        for (const std::string& line : lines) {
            const std::vector<uint8_t> b = RecordBytes(line);
            if (b.empty()) {
                // A bad line is kept and the walk goes on, so a test that uses the records also
                // has to check that bad is empty.
                bad.push_back(line);
                continue;
            }
            // The upper half stays in force until the next type 4 record. Its two bytes sit behind
            // the count, the address and the type.
            if (b[3] == 4)
                upper = (uint32_t(b[4]) << 8) | b[5];
            // With upper 0x01F4 and the address bytes 00 10, the record is filed under 0x01F40010.
            // The iterators cut off the four leading bytes and the checksum and leave the data.
            if (b[3] == 0)
                records.push_back({(upper << 16) | (uint32_t(b[1]) << 8) | b[2],
                                   std::vector<uint8_t>(b.begin() + 4, b.end() - 1)});
        }
    }
    // Selection goes by the start address of a record, with last excluded, and a chosen record is
    // taken whole. Gaps are not filled and the file order is kept, so records written in the wrong
    // order show in the result.
    std::vector<uint8_t> DataFrom(uint32_t first, uint32_t last) const {
        std::vector<uint8_t> out;
        for (const auto& r : records)
            if (r.first >= first && r.first < last)
                out.insert(out.end(), r.second.begin(), r.second.end());
        return out;
    }
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> records;
    std::vector<std::string> bad;
};

// Forty bytes split into 16, 16 and 8, and the address record in front makes four lines. The last
// record is short rather than padded.
TEST(HexRecords, FortyBytesGiveThreeDataRecords) {
    CapturedImage image;
    const std::vector<uint8_t> bytes = Bytes(40, 1);
    image.WriteBitfileRecords(bytes.data(), bytes.size());
    ASSERT_EQ(4u, image.out.size());
    EXPECT_EQ(":020000040000FA", image.out[0]);
    EXPECT_EQ(Record(0, 0x0000, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16)), image.out[1]);
    EXPECT_EQ(Record(0, 0x0010, std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 32)), image.out[2]);
    EXPECT_EQ(Record(0, 0x0020, std::vector<uint8_t>(bytes.begin() + 32, bytes.end())), image.out[3]);
    EXPECT_TRUE(Walk(image.out).bad.empty());
}

TEST(HexRecords, SixtyFourKiBBoundaryStartsANewSegment) {
    // 65536 bytes are 4096 records of 16 bytes, 4097 lines with the address record. One byte more
    // needs a second address record and a one-byte data record, so 4099 lines. The smaller size
    // also shows that no address record is written for a segment that would stay empty.
    for (const size_t size : {size_t(65536), size_t(65537)}) {
        SCOPED_TRACE(size);
        CapturedImage image;
        const std::vector<uint8_t> bytes = Bytes(size, 9);
        image.WriteBitfileRecords(bytes.data(), bytes.size());
        const Walk walk(image.out);
        EXPECT_TRUE(walk.bad.empty());
        EXPECT_EQ(bytes, walk.DataFrom(0, 0x20000));
        int upperRecords = 0;
        // Nine characters cover the count 02, the address 0000 and the type 04, so a match marks
        // an address record whatever upper half it carries. The comparison adds 1 or 0.
        for (const std::string& line : image.out)
            upperRecords += line.compare(0, 9, ":02000004") == 0;
        EXPECT_EQ(size == 65536 ? 1 : 2, upperRecords);
        EXPECT_EQ(size == 65536 ? 4097u : 4099u, image.out.size());
        if (size == 65537) {
            // Index 4097 comes after the first address record and its 4096 data records. The
            // offset in the new segment starts again at 0.
            EXPECT_EQ(":020000040001F9", image.out[4097]);
            EXPECT_EQ(Record(0, 0, {bytes.back()}), image.out[4098]);
        }
    }
}

TEST(HexRecords, HeaderTextGoesTo01F4) {
    CapturedImage image;
    const std::string text = "PACKAGE_NUMBER 7 ab";  // with the line feed: 20 bytes
    image.SetHeaderText(text + "\n");
    image.WriteHeaderRecords();
    // The 20 bytes become records of 16 and 4 bytes at offsets 0 and 0x10, behind the address
    // record.
    ASSERT_EQ(3u, image.out.size());
    EXPECT_EQ(":0200000401F405", image.out[0]);
    const std::string all = text + "\n";
    EXPECT_EQ(Record(0, 0, std::vector<uint8_t>(all.begin(), all.begin() + 16)), image.out[1]);
    EXPECT_EQ(Record(0, 0x10, std::vector<uint8_t>(all.begin() + 16, all.end())), image.out[2]);

    // Without a header text not even the address record is written.
    CapturedImage empty;
    empty.WriteHeaderRecords();
    EXPECT_TRUE(empty.out.empty());
}

class HexImage : public ::testing::Test {
protected:
    // The result is the path of the written file. Cases in a loop write the default name anew; a
    // test that needs a second image beside the first passes another name.
    std::string WriteImage(const std::vector<std::string>& lines, const std::string& name = "image.mcs") {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\n";
        return folder.WriteText(name, text);
    }
    // A package line, an old bitfile segment, a header segment and two
    // segments from 0x0200 on.
    std::vector<std::string> Existing() const {
        // Tests pick these lines by index: 5 is the address record for 0x0200, 7 the second data
        // record behind it and 10 the end record. Adding or removing a line shifts what they
        // damage, cut off or compare.
        return {"PACKAGE_NUMBER 12 DATE 2020-01-31",
                Upper(0x0000),
                Record(0, 0, Bytes(16, 0x40)),
                Upper(0x01F4),
                Record(0, 0, {'o', 'l', 'd'}),
                Upper(0x0200),
                Record(0, 0, Bytes(16, 0x80)),
                Record(0, 0x10, Bytes(4, 0x90)),
                Upper(0x0201),
                Record(0, 0, Bytes(8, 0xA0)),
                ":00000001FF"};
    }
    TempFolder folder;
};

TEST_F(HexImage, InsertBitFileBuildsTheNewImage) {
    BitSpec spec;
    spec.program = SyncProgram(0, 65536);  // more than one segment
    const std::vector<uint8_t> bit = BitBytes(spec);
    const std::string bitPath = folder.Write("design.bit", bit);
    const std::string imagePath = WriteImage(Existing());
    CapturedImage image;
    ASSERT_TRUE(image.InsertBitFile(bitPath, imagePath, "PACKAGE_NUMBER 13 DATE 2024-05-06\n"))
        << image.GetErrorText();

    const Walk walk(image.out);
    EXPECT_TRUE(walk.bad.empty());
    // The first line is already the address record, so the package line of the old image is not
    // carried over.
    EXPECT_EQ(":020000040000FA", image.out.front());
    // Everything below 0x01F40000 must be the new bitfile. Any of the sixteen old bytes from
    // segment 0 would show here as extra data.
    EXPECT_EQ(bit, walk.DataFrom(0, 0x01F40000));
    // The upper limit is where segment 0x0200 begins, which keeps the copied records out of the
    // header text.
    const std::vector<uint8_t> header = walk.DataFrom(0x01F40000, 0x02000000);
    const std::string headerText(header.begin(), header.end());
    EXPECT_EQ(image.HeaderText(), headerText);
    EXPECT_EQ(0u, headerText.find("Generation Time: ")) << headerText;
    EXPECT_NE(std::string::npos, headerText.find("\n\tOriginal MCS Time: ")) << headerText;
    // The sought text has 36 characters: two line feeds, 33 for the package line and a closing
    // line feed. Finding it 36 from the end proves that the caller's text closes the header.
    EXPECT_EQ(headerText.size() - 36, headerText.rfind("\n\nPACKAGE_NUMBER 13 DATE 2024-05-06\n")) << headerText;
    // The old image's records from 0x0200 on follow unchanged, its end record last.
    const std::vector<std::string> old = Existing();
    // Six lines are the old indices 5 to 10, from the address record for 0x0200 to the end record.
    const std::vector<std::string> tail(image.out.end() - 6, image.out.end());
    EXPECT_EQ(std::vector<std::string>(old.begin() + 5, old.end()), tail);
    // The old header segment is replaced, not kept beside the new one, so its address record
    // occurs once.
    EXPECT_EQ(1, std::count(image.out.begin(), image.out.end(), std::string(":0200000401F405")));
}

TEST_F(HexImage, ImageMadeByInsertReadsBackItsDesign) {
    BitSpec spec;
    // The reader is expected to give the part before the semicolon as the design name.
    spec.design = "ovra5_8k;UserID=0x01000200";
    const std::string bitPath = folder.Write("design.bit", BitBytes(spec));
    CapturedImage writer;
    ASSERT_TRUE(writer.InsertBitFile(bitPath, WriteImage(Existing()), ""));
    // The inserted image starts with an address record, so a package line is put in front for the
    // reader to take its number and date from.
    std::vector<std::string> lines = {"PACKAGE_NUMBER 5 DATE 2024-06-01"};
    lines.insert(lines.end(), writer.out.begin(), writer.out.end());
    CQRX4MCSfile reader;
    ASSERT_TRUE(reader.Open(WriteImage(lines, "new.mcs")));
    EXPECT_EQ("ovra5_8k", reader.GetDesignName());
    EXPECT_EQ(spec.part, reader.GetPartName());
    EXPECT_EQ(spec.date, reader.GetBitfileDate());
    EXPECT_EQ(spec.time, reader.GetBitfileTime());
    EXPECT_EQ("PACKAGE_NUMBER 5", reader.GetPackageNumberText());
    EXPECT_EQ("2024-06-01", reader.GetPackageDateText());
}

// The missing 0x0200 segment used to show only after the bitfile and header
// were already out: a truncated image on the standard output.
TEST_F(HexImage, InsertWritesNothingWhenTheImageCannotBeCompleted) {
    const std::string bitPath = folder.Write("design.bit", BitBytes(BitSpec()));
    std::vector<std::string> damaged = Existing();
    // Either branch yields a digit that differs from the old one. The checksum becomes wrong while
    // length and digits stay valid, so no other reason can be reported.
    damaged[7].back() = damaged[7].back() == '0' ? '1' : '0';  // checksum of a record to be copied
    std::vector<std::string> noSegment = Existing();
    // This takes out index 5 up to, but not including, the end record. What is left is a properly
    // ended image that stops after its header segment.
    noSegment.erase(noSegment.begin() + 5, noSegment.end() - 1);
    struct {
        const char* name;
        std::vector<std::string> lines;
        std::string error;
    } const cases[] = {
        {"no_0200_segment", noSegment, "FindExtendedLinearAddressRecord failed"},
        {"damaged_record", damaged, "CQRX4MCSfile: bad record '" + damaged[7] + "' at line 8: checksum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedImage image;
        EXPECT_FALSE(image.InsertBitFile(bitPath, WriteImage(c.lines), "x"));
        EXPECT_EQ(0u, image.GetErrorText().find(c.error)) << image.GetErrorText();
        // Empty output shows that the old image was examined before the first new line went out.
        EXPECT_TRUE(image.out.empty());
    }
}

// A bitfile reaching into the header segment, or a header text longer than
// its segment, would overwrite part of the image with itself.
TEST_F(HexImage, InsertRefusesWhatDoesNotFitItsSegment) {
    const std::string imagePath = WriteImage(Existing());
    const std::string bigPath = folder.Write("big.bit", BitBytes(BitSpec()));
    // Stretching the file keeps its valid start. 0x01F40001 is 32768001 bytes, one more than the
    // 32768000 that lie below the header segment.
    ASSERT_EQ(0, ::truncate(bigPath.c_str(), 0x01F40001));  // sparse: nothing is written
    CapturedImage image;
    EXPECT_FALSE(image.InsertBitFile(bigPath, imagePath, ""));
    EXPECT_EQ("CQRX4MCSfile::InsertBitFile: Bitfile '" + bigPath + "' of 32768001 bytes does not fit below 0x01F40000",
              image.GetErrorText());
    const std::string bitPath = folder.Write("design.bit", BitBytes(BitSpec()));
    // These characters alone would just fill a segment of 65536 bytes; the generated text in front
    // of them pushes the total over it. The message is compared only up to the number, which
    // depends on that generated text.
    EXPECT_FALSE(image.InsertBitFile(bitPath, imagePath, std::string(65536, 'x')));
    EXPECT_EQ(0u, image.GetErrorText().find("CQRX4MCSfile::InsertBitFile: header text of ")) << image.GetErrorText();
    EXPECT_TRUE(image.out.empty());
}

TEST_F(HexImage, InsertReportsMissingFiles) {
    const std::string bitPath = folder.Write("design.bit", BitBytes(BitSpec()));
    const std::string imagePath = WriteImage(Existing());
    CapturedImage image;
    // Each call lacks one file while the other exists, so the message has to name the right one.
    // The second message replaces the first on the same object.
    EXPECT_FALSE(image.InsertBitFile(bitPath, folder.File("none.mcs"), ""));
    EXPECT_EQ("CQRX4MCSfile::InsertBitFile: mcsFile '" + folder.File("none.mcs") + "' not found", image.GetErrorText());
    EXPECT_FALSE(image.InsertBitFile(folder.File("none.bit"), imagePath, ""));
    EXPECT_EQ("CQRX4MCSfile::InsertBitFile: Bitfile '" + folder.File("none.bit") + "' not found",
              image.GetErrorText());
    EXPECT_TRUE(image.out.empty());
}

TEST_F(HexImage, FindsOnlyCheckedUpperCaseAddressRecords) {
    // For 0x0200 the bytes 02, 04 and 02 add up to 8, which makes F8 the right checksum. The
    // lower-case row has a correct checksum as well and is refused for its letters alone; the last
    // row is valid but stands for 0x0201.
    struct {
        const char* name;
        std::string line;
        uint16_t upper;
        bool found;
    } const cases[] = {
        {"exact", ":020000040200F8", 0x0200, true},
        {"wrong_checksum", ":020000040200F7", 0x0200, false},
        {"missing_checksum", ":020000040200", 0x0200, false},
        {"lower_case", ":0200000401f405", 0x01F4, false},
        {"other_upper", ":020000040201F7", 0x0200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQRX4MCSfile image;
        ASSERT_TRUE(image.Open(WriteImage({"text", c.line, ":00000001FF"})));
        EXPECT_EQ(c.found, image.FindExtendedLinearAddressRecord(c.upper));
        // A hit leaves the index at the matching line, here 1. A miss leaves it at 3, the number
        // of lines, one past the last.
        EXPECT_EQ(c.found ? 1u : 3u, image.FoundRecordIndex());
    }
}

TEST_F(HexImage, SegmentRunsFollowConsecutiveUppers) {
    const std::vector<std::string> lines = {"PACKAGE_NUMBER 1 DATE 2",
                                            Upper(0x0000),
                                            Record(0, 0x0100, Bytes(16, 1)),
                                            "a comment line",
                                            Record(0, 0x0110, Bytes(3, 2)),
                                            Upper(0x0001),
                                            Record(0, 0, Bytes(5, 3)),
                                            Upper(0x0003),
                                            Record(0, 0, Bytes(2, 4)),
                                            ":00000001FF"};
    CQRX4MCSfile image;
    ASSERT_TRUE(image.Open(WriteImage(lines)));
    std::vector<uint8_t> bytes;
    uint16_t first = 0;
    // The run takes in 16 + 3 + 5 bytes. The text line is passed over, and segment 0001 continues
    // 0000; 0003 is not the next after 0001 and ends the run.
    EXPECT_EQ(24u, image.ReadSegmentBytes(bytes, 0, first, false));
    // The offset of the first data record is returned, not the start of the segment. The empty
    // addresses before 0x0100 and after 0x0112 yield no bytes.
    EXPECT_EQ(0x0100, first);
    std::vector<uint8_t> want = Bytes(16, 1);
    for (const auto& part : {Bytes(3, 2), Bytes(5, 3)})
        want.insert(want.end(), part.begin(), part.end());
    EXPECT_EQ(want, bytes);
    EXPECT_EQ(7u, image.CurrentRecordIndex());  // left on the record for 0003

    std::vector<uint8_t> next;
    // With true as the last argument the call goes on from the record where the previous one
    // stopped: 0 is passed as upper, yet the two bytes of 0003 come back. It therefore depends on
    // the call before it.
    EXPECT_EQ(2u, image.ReadSegmentBytes(next, 0, first, true));
    EXPECT_EQ(Bytes(2, 4), next);
    std::vector<uint8_t> none;
    EXPECT_EQ(0u, image.ReadSegmentBytes(none, 0x0002, first, false));
}

// A damaged data record once read as zeros; now the walk reports it.
TEST_F(HexImage, DamagedRecordInARunIsReportedNotPadded) {
    // Cut to 13 characters, the first line still has whole pairs, 04 00 10 00 02 05; with the last
    // as checksum, one data byte stands against a count of 4. The column counts from 0 at the
    // colon. In the last row the bytes add up to 0x1E, which needs 0xE2.
    struct {
        const char* name;
        std::string line;
        std::string reason;
    } const cases[] = {
        {"short_line", Record(0, 0x10, Bytes(4, 2)).substr(0, 13), "byte count 4 does not match its 1 data bytes"},
        {"bad_digit", ":04001000G1020304E5", "not hexadecimal at column 9"},
        {"bad_checksum", ":0400100001020304E0", "checksum 0xE0, expected 0xE2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQRX4MCSfile image;
        ASSERT_TRUE(image.Open(WriteImage({Upper(0), Record(0, 0, Bytes(16, 1)), c.line, ":00000001FF"})));
        // The preset 9 shows that a failed read leaves the caller's buffer alone, although the
        // 16-byte record before the damaged one was good.
        std::vector<uint8_t> bytes = {9};
        uint16_t first = 0;
        EXPECT_EQ(0u, image.ReadSegmentBytes(bytes, 0, first, false));
        EXPECT_EQ(std::vector<uint8_t>{9}, bytes);
        EXPECT_EQ("CQRX4MCSfile: bad record '" + c.line + "' at line 3: " + c.reason, image.GetErrorText());
    }
}

TEST_F(HexImage, RecordKindsOfTheCurrentLine) {
    CQRX4MCSfile image;
    ASSERT_TRUE(image.Open(WriteImage({Upper(0x1234)})));
    ASSERT_TRUE(image.FindExtendedLinearAddressRecord(0x1234));
    std::vector<uint8_t> bytes;
    uint16_t first = 0;
    image.ReadSegmentBytes(bytes, 0x1234, first, false);  // walks past the only line
    // The preset values reveal whether a call without a current record writes to its argument.
    QRX4HexRecordInfo record = {7, 7, HexRecordData};
    EXPECT_FALSE(image.GetCurrentRecord(record));
    EXPECT_EQ(7, record.byteCount);

    // The walk stops on the first line after the address record that is no
    // data record; a data record is read and the walk runs to the end.
    struct {
        std::string line;
        QRX4HexRecordKind kind;
        uint16_t address;
    } const cases[] = {
        {Record(0, 0x0042, {1, 2}), HexRecordData, 0x0042},
        {":00000001FF", HexRecordEndOfFile, 0},
        {Record(2, 0, {0x10, 0x00}), HexRecordExtendedSegmentAddress, 0},
        {Upper(0x01F4), HexRecordExtendedLinearAddress, 0x01F4},
        {Record(5, 0, {1, 2, 3, 4}), HexRecordOther, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CQRX4MCSfile one;
        ASSERT_TRUE(one.Open(WriteImage({Upper(0), c.line})));
        std::vector<uint8_t> data;
        first = 0;
        QRX4HexRecordInfo info = {};
        // Here the data record is consumed and the walk ends behind the last line, so there is no
        // current record whose kind could be compared. The offset returned by the read is checked
        // instead.
        if (c.kind == HexRecordData) {
            EXPECT_EQ(2u, one.ReadSegmentBytes(data, 0, first, false));
            EXPECT_EQ(c.address, first);
            EXPECT_FALSE(one.GetCurrentRecord(info));
            continue;
        }
        // The other kinds give no data and stay current. That includes the address record for
        // 0x01F4, which does not continue segment 0.
        EXPECT_EQ(0u, one.ReadSegmentBytes(data, 0, first, false));
        ASSERT_TRUE(one.GetCurrentRecord(info));
        EXPECT_EQ(c.kind, info.recordKind);
        EXPECT_EQ(c.address, info.address);
    }
}

TEST_F(HexImage, PackageLineTexts) {
    // The number text is what stands before DATE and the date text what follows it. Without the
    // word DATE both are empty, and with DATE in front the whole rest of the line becomes the
    // date.
    struct {
        const char* line;
        const char* number;
        const char* date;
    } const cases[] = {
        {"PACKAGE_NUMBER 12 DATE 2020-01-31", "PACKAGE_NUMBER 12", "2020-01-31"},
        {"PACKAGE_NUMBER 12", "", ""},
        {"DATE 2020-01-31 PACKAGE_NUMBER 12", "", "2020-01-31 PACKAGE_NUMBER 12"},
        {"PACKAGE_NUMBER 3 DATE", "PACKAGE_NUMBER 3", ""},
        {":020000040000FA", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CQRX4MCSfile image;
        ASSERT_TRUE(image.OpenForInfo(WriteImage({c.line, Upper(0x0200)})));
        EXPECT_EQ(c.number, image.GetPackageNumberText());
        EXPECT_EQ(c.date, image.GetPackageDateText());
    }
}

TEST_F(HexImage, LimitedReadEndsWithAnEndRecord) {
    std::vector<std::string> lines;
    // Ten full records at offsets 0x00 to 0x90, with no end record among them.
    for (int i = 0; i < 10; ++i)
        lines.push_back(Record(0, uint16_t(16 * i), Bytes(16, uint8_t(i))));
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";  // line ends of another host are not part of the lines
    const std::string path = folder.WriteText("crlf.mcs", text);
    CQRX4MCSfile image;
    ASSERT_TRUE(image.OpenForInfo(path));
    // The eleventh line is the end record added after the ten lines of the file.
    ASSERT_EQ(11u, image.Lines().size());
    EXPECT_EQ(":00000001FF", image.Lines().back());
    EXPECT_EQ(lines[3], image.Lines()[3]);
    EXPECT_EQ(0u, image.ReadLines(0));  // OpenForInfo keeps no file size
    // The second read replaces the lines and adds no end record, so the count is back to 10.
    EXPECT_EQ(10u, image.Lines().size());
    image.Close();
    // After Close nothing can be read, and the lines of the earlier read are dropped rather than
    // kept.
    EXPECT_EQ(0u, image.ReadLines(0));
    EXPECT_TRUE(image.Lines().empty());
}

TEST_F(HexImage, OpenReportsMissingFileByResultOnly) {
    CQRX4MCSfile image;
    EXPECT_FALSE(image.Open(folder.File("none.mcs")));
    EXPECT_FALSE(image.OpenForInfo(folder.File("none.mcs")));
    // Both open calls leave the error text empty, whereas InsertBitFile sets a message for a
    // missing image.
    EXPECT_EQ("", image.GetErrorText());
}

}  // namespace
