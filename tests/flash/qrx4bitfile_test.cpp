// The bitfile reader over synthetic .bit files: header decoding with its
// exact error texts, the design text's identity and marks, and the two
// stream reads.

#include "vyxqrx4/src/firmware/qrx4bitfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/flash/flashfixture.h"

namespace {

// Builds bitfiles from a default BitSpec with one detail changed, parses them from memory or opens
// them from a temporary folder, and compares the decoded fields or the exact error text. The
// parser answers with an empty string on success, and the same text stays readable through
// GetLastError. Header errors and design texts are table-driven, while the file tests cover the
// program and whole-file streams. Those streams need a successful Open first, since a header
// parsed from memory has no file behind it.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text cannot loop forever.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Parses an exactly sized copy, so that ASan sees any read past the end.
std::string ParseBytes(CQRX4Bitfile& bitfile, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> exact(bytes);
    return bitfile.ParseHeaderFromBuffer(exact.empty() ? nullptr : exact.data(), uint32_t(exact.size()));
}

// The bytes come from a function, so a buffer is built when its test runs and not while the table
// is set up.
struct HeaderErrorCase {
    const char* name;
    std::function<std::vector<uint8_t>()> bytes;
    std::string error;  // "{size}" stands for the buffer's length
};

// The other fields keep their valid defaults, so an error can come from the design text alone. The
// two helpers below do the same for date and time.
BitSpec WithDesign(const std::string& design) {
    BitSpec s;
    s.design = design;
    return s;
}
BitSpec WithDate(const std::string& date) {
    BitSpec s;
    s.date = date;
    return s;
}
BitSpec WithTime(const std::string& time) {
    BitSpec s;
    s.time = time;
    return s;
}

// Returns the program bytes as well as the header. BitHeader is the one that stops where the
// program begins.
std::vector<uint8_t> Header(const BitSpec& spec) { return BitBytes(spec); }

// Offset of the first program byte.
uint32_t ProgramOffsetFor(const BitSpec& spec) { return uint32_t(BitHeader(spec).size()); }

// The offsets follow from the layout: 13 preamble bytes, key a at 13, its 2-byte length at 14 and
// the design at 16. The default design segment takes 24 bytes, so key b is at 40 and its length at
// 41. The 14-character part name and its NUL run from 43 to 57, which puts key c at 58. Checks run
// in file order, so a case reports the first fault met.
const HeaderErrorCase kHeaderErrors[] = {
    {"short_buffer", [] { return std::vector<uint8_t>{0x00, 0x09, 0x0F}; }, "Failed, byte mismatch in first 13 bytes"},
    {"preamble_byte_changed",
     [] {
         // Changes one byte inside the 13-byte preamble; the text does not say which byte
         // differed.
         auto b = Header(BitSpec());
         b[5] = 0x0E;
         return b;
     },
     "Failed, byte mismatch in first 13 bytes"},
    {"preamble_only",
     [] {
         // Exactly the preamble remains, so the first key would lie at offset 13, one past the
         // last byte.
         auto b = BitHeader(BitSpec());
         b.resize(13);
         return b;
     },
     "Failed, offset 13 is past end, length=13"},
    {"key_a_wrong",
     [] {
         // The x, 0x78, stands where key a, 0x61, is expected.
         BitSpec s;
         s.keys = "xbcde";
         return Header(s);
     },
     "Failed at byte offset 13, expected 0x61, instead got 0x78"},
    {"key_c_wrong",
     [] {
         // Keys are compared with their case: C is 0x43 and c is 0x63. Keys a and b must have been
         // accepted to get as far as offset 58.
         BitSpec s;
         s.keys = "abCde";
         return Header(s);
     },
     "Failed at byte offset 58, expected 0x63, instead got 0x43"},
    {"length_cut_short",
     [] {
         // Bytes 0 to 14 remain, so one of the two length bytes at 14 and 15 is missing.
         auto b = Header(BitSpec());
         b.resize(15);
         return b;
     },
     "Failed fetching 2-byte segment starting at offset 14 from 15-byte header"},
    {"design_length_zero",
     [] {
         // Without the terminator an empty design has length 0; with its NUL it would be 1. The
         // segment fetch itself refuses a length of zero.
         BitSpec s;
         s.design.clear();
         s.terminate = false;
         return Header(s);
     },
     "Failed fetching 0-byte segment starting at offset 16 from {size}-byte header"},
    {"part_past_end",
     [] {
         // The part name needs bytes 43 to 57, but the buffer ends after 45. The length field is
         // intact, so the error names the full 15 bytes.
         auto b = Header(BitSpec());
         b.resize(46);
         return b;
     },
     "Failed fetching 15-byte segment starting at offset 43 from 46-byte header"},
    {"design_seven_chars", [] { return Header(WithDesign("abcdefg")); }, "Raw design 'abcdefg' < 8 chars"},
    {"design_starts_with_semicolon", [] { return Header(WithDesign(";UserID=0x01020304")); },
     "Bad design name in ';UserID=0x01020304', offset=16, headerLength={size}"},
    {"design_starts_with_dash", [] { return Header(WithDesign("-design;x=1")); },
     "Bad design name in '-design;x=1', offset=16, headerLength={size}"},
    {"user_id_two_digits", [] { return Header(WithDesign("name;UserID=12")); },
     "UserID '12' length=2 is too small"},
    {"user_id_prefix_only", [] { return Header(WithDesign("name;UserID=0x")); },
     "UserID '0x' length=2 is too small"},
    {"user_id_bad_digit", [] { return Header(WithDesign("name;UserID=12g4")); },
     "Bad hex digit 'g' (0x0067) in UserID '12g4'"},
    {"user_id_two_equals", [] { return Header(WithDesign("name;UserID=1=2")); },
     "UserID 'userid=1=2' has 2 '=' chars"},
    {"user_id_twice_even_when_equal", [] { return Header(WithDesign("name;UserID=0x0102;userid=0x0102")); },
     "Raw design 'name;UserID=0x0102;userid=0x0102' has multiple 'UserID' params: 'userid=0x0102', "
     "'userid=0x0102', ..."},
    {"date_with_dashes", [] { return Header(WithDate("2019-12-31")); }, "Expected '/' at 4 in '2019-12-31'"},
    {"date_with_letter", [] { return Header(WithDate("20a9/12/31")); }, "Expected digit at 2 in '20a9/12/31'"},
    {"date_nine_chars", [] { return Header(WithDate("2019/12/3")); },
     "10-byte date expected, instead got 9-char '2019/12/3'"},
    {"time_five_chars", [] { return Header(WithTime("12:30")); }, "8-byte time expected, instead got 5-char '12:30'"},
    {"time_with_dots", [] { return Header(WithTime("12:30.00")); }, "Expected ':' at 5 in '12:30.00'"},
    {"program_length_zero",
     [] {
         // Forces the length field to zero; the program bytes need not be missing for the parser
         // to refuse.
         BitSpec s;
         s.programLength = 0;
         return Header(s);
     },
     "Non-zero program size expected"},
    {"header_ends_at_program",
     [] { return BitHeader(BitSpec()); },
     "Failed, offset {size} is past end, length={size}"},
    {"sync_missing",
     [] {
         // The search runs through 40 filler bytes to the end of the buffer, so the reported
         // offset equals the buffer's length.
         BitSpec s;
         s.program = std::vector<uint8_t>(40, 0xFF);
         return Header(s);
     },
     "Failed at byte offset {size}, missing signature"},
    {"sync_cut_by_buffer_end",
     [] {
         auto b = Header(BitSpec());
         // Keeps 16 lead bytes and 7 of the 8 sync bytes. A pattern that is cut off must not
         // match, nor be read past the end.
         b.resize(ProgramOffsetFor(BitSpec()) + 16 + 7);
         return b;
     },
     "Failed at byte offset {size}, missing signature"},
    {"sync_at_1000",
     [] {
         BitSpec s;
         // Puts the pattern 1000 bytes into the program, one place too far: the search gives up
         // there, although the pattern is in the buffer. The test with 999 below is the accepted
         // neighbour.
         s.program = SyncProgram(0, 16, 1000);
         for (size_t i = 0; i < 1000; ++i)
             s.program[i] = 0x20;
         return Header(s);
     },
     "Failed at byte offset {end1000}, missing signature"},
};

class BitfileHeaderError : public ::testing::TestWithParam<HeaderErrorCase> {};

TEST_P(BitfileHeaderError, FailsWithItsText) {
    const std::vector<uint8_t> bytes = GetParam().bytes();
    // The placeholders are filled in here, because the sizes depend on the generated header.
    std::string want = Replace(GetParam().error, "{size}", std::to_string(bytes.size()));
    // The default spec serves for the offset, since that case changes the program and not the
    // header's length.
    want = Replace(want, "{end1000}", std::to_string(ProgramOffsetFor(BitSpec()) + 1000));
    CQRX4Bitfile bitfile;
    EXPECT_EQ(want, ParseBytes(bitfile, bytes));
    EXPECT_EQ(want, bitfile.GetLastError());
    // Holds even for the missing sync pattern, where the length field had been read before the
    // failure.
    EXPECT_EQ(0u, bitfile.GetProgramStreamLength());
}

INSTANTIATE_TEST_SUITE_P(Flash, BitfileHeaderError, ::testing::ValuesIn(kHeaderErrors),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct DesignCase {
    const char* name;
    std::string design;
    std::string designName;
    uint32_t userID;
};

// The key is matched without regard to case, but it must follow the semicolon directly. Nine hex
// digits exceed 32 bits and saturate to 0xFFFFFFFF instead of wrapping. The value needs at least
// three characters counting the prefix, so 0x1 passes while 12 and 0x are refused in the error
// table. The name ends at the first semicolon or dash.
const DesignCase kDesigns[] = {
    {"user_id_fields", "name;UserID=0x01020304", "name", 0x01020304},
    {"lower_case_key_all_ones", "name;userid=FFFFFFFF", "name", 0xFFFFFFFF},
    {"saturates", "name;UserID=0x123456789", "name", 0xFFFFFFFF},
    {"one_digit_after_prefix", "name;UserID=0x1", "name", 1},
    {"space_before_key_is_no_param", "name; UserID=0x0102", "name", 0},
    {"name_ends_at_dash", "my-design;x=1", "my", 0},
    {"no_params", "ovra5_oe2_design", "ovra5_oe2_design", 0},
};

class BitfileDesign : public ::testing::TestWithParam<DesignCase> {};

TEST_P(BitfileDesign, GivesNameAndIdentity) {
    CQRX4Bitfile bitfile;
    ASSERT_EQ("", ParseBytes(bitfile, Header(WithDesign(GetParam().design))));
    EXPECT_EQ(GetParam().designName, bitfile.GetDesignName());
    const uint32_t id = GetParam().userID;
    EXPECT_EQ(id, bitfile.GetUserID());
    // The user ID splits into four bytes from the top: 0x01020304 is design 1, design version 2,
    // bitfile 3 and bitfile version 4.
    EXPECT_EQ(id >> 24, bitfile.GetDesignID());
    EXPECT_EQ((id >> 16) & 0xFF, bitfile.GetDesignVersion());
    EXPECT_EQ((id >> 8) & 0xFF, bitfile.GetBitfileID());
    EXPECT_EQ(id & 0xFF, bitfile.GetBitfileVersion());
}

INSTANTIATE_TEST_SUITE_P(Flash, BitfileDesign, ::testing::ValuesIn(kDesigns),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(BitfileHeader, DecodesEveryFieldAndTheProgramPosition) {
    BitSpec spec;
    spec.program = SyncProgram(0, 100, 0);  // the sync pattern right at the first program byte
    CQRX4Bitfile bitfile;
    ASSERT_EQ("", ParseBytes(bitfile, BitBytes(spec)));
    EXPECT_EQ("2024/05/06", bitfile.GetDate());
    EXPECT_EQ("12:34:56", bitfile.GetTime());
    EXPECT_EQ("xc7k160tffg676", bitfile.GetPartName());
    // The header's length field must match the real program size.
    EXPECT_EQ(ProgramOf(spec).size(), bitfile.GetProgramStreamLength());
    // The parser is run directly as well, because the program's offset is checked on it and not
    // through the bitfile object.
    QRX4BitfileHeaderParser parser;
    // Needs a name and not a temporary: the byte buffer refers to this memory while the parser
    // reads it.
    std::vector<uint8_t> bytes = BitBytes(spec);
    std::ostringstream errors;
    ASSERT_TRUE(parser.ParseHeader(QRX4ByteBuffer(bytes.data(), bytes.size()), errors)) << errors.str();
    EXPECT_EQ(int32_t(BitHeader(spec).size()), parser.programOffset);
    EXPECT_TRUE(parser.hasProgram);
}

TEST(BitfileHeader, SyncJustInsideTheSearchIsFound) {
    BitSpec spec;
    // The pattern starts 999 bytes into the program, the last start that the search still accepts.
    spec.program = SyncProgram(0, 16, 999);
    // The bytes ahead of the pattern are 0x20, which shows that the search passes over ordinary
    // bytes.
    for (size_t i = 0; i < 999; ++i)
        spec.program[i] = 0x20;
    CQRX4Bitfile bitfile;
    EXPECT_EQ("", ParseBytes(bitfile, BitBytes(spec)));
}

TEST(BitfileHeader, DateSegmentWithItsNulIsAccepted) {
    CQRX4Bitfile bitfile;
    ASSERT_EQ("", ParseBytes(bitfile, Header(WithDate("2019/12/31"))));  // 11 bytes with the NUL
    EXPECT_EQ("2019/12/31", bitfile.GetDate());
}

// Fields are stored as they are decoded: design and date come before the bad time and stay set. A
// caller must therefore go by the returned text and not by whether a field is filled.
TEST(BitfileHeader, FieldsBeforeAFailureKeepTheirValues) {
    CQRX4Bitfile bitfile;
    EXPECT_NE("", ParseBytes(bitfile, Header(WithTime("1234"))));
    EXPECT_EQ("ovra5", bitfile.GetDesignName());
    EXPECT_EQ("2024/05/06", bitfile.GetDate());
    EXPECT_EQ("", bitfile.GetTime());
}

// A mark is searched for as plain text, so it counts even when joined to the name without a
// semicolon. Unlike the UserID key, it must be in capitals.
TEST(BitfileHeader, MarksAreFoundAnywhereAndOnlyInCapitals) {
    struct {
        const char* design;
        bool tandem, partial, clear, compressed;
    } const cases[] = {
        {"name;TANDEM=TRUE", true, false, false, false},
        {"name;x=1;PARTIAL=TRUE;CLEAR=TRUE", false, true, true, false},
        {"nameCOMPRESS=TRUE", false, false, false, true},
        {"name;tandem=true", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.design);
        CQRX4Bitfile bitfile;
        ASSERT_EQ("", ParseBytes(bitfile, Header(WithDesign(c.design))));
        EXPECT_EQ(c.tandem, bitfile.IsTandem());
        EXPECT_EQ(c.partial, bitfile.IsPartial());
        EXPECT_EQ(c.clear, bitfile.IsClear());
        EXPECT_EQ(c.compressed, bitfile.IsCompressed());
    }
}

// The files live in a folder owned by the fixture, so tests do not see each other's bitfiles.
class BitfileFile : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(BitfileFile, OpenReadsHeaderAndBothStreams) {
    BitSpec spec;
    const std::vector<uint8_t> bytes = BitBytes(spec);
    const std::string path = folder.Write("design.bit", bytes);
    CQRX4Bitfile bitfile;
    ASSERT_TRUE(bitfile.Open(path)) << bitfile.GetLastError();
    EXPECT_EQ("", bitfile.GetLastError());
    EXPECT_EQ(bytes.size(), bitfile.GetFileStreamLength());

    const std::vector<uint8_t> program = ProgramOf(spec);
    // An unallocated buffer is sized by the call to exactly the program's length.
    QRX4ByteBuffer empty;
    ASSERT_EQ(program.size(), bitfile.GetProgramByteStream(empty)) << bitfile.GetLastError();
    EXPECT_EQ(program.size(), empty.GetByteCount());
    EXPECT_EQ(0, std::memcmp(program.data(), empty.GetHostPointer(), program.size()));

    // A buffer that is already large enough is used as it is and keeps its size. The returned
    // length, not the buffer's size, tells how many bytes are valid.
    QRX4ByteBuffer larger(uint32_t(program.size() + 100));
    ASSERT_EQ(program.size(), bitfile.GetProgramByteStream(larger));
    EXPECT_EQ(program.size() + 100, larger.GetByteCount());

    // The whole-file stream includes the header, so it is compared with the bytes as written.
    QRX4ByteBuffer whole;
    ASSERT_EQ(bytes.size(), bitfile.GetFileByteStream(whole)) << bitfile.GetLastError();
    EXPECT_EQ(0, std::memcmp(bytes.data(), whole.GetHostPointer(), bytes.size()));
}

TEST_F(BitfileFile, CallerMemoryTooSmallIsLeftAlone) {
    const std::string path = folder.Write("design.bit", BitBytes(BitSpec()));
    CQRX4Bitfile bitfile;
    ASSERT_TRUE(bitfile.Open(path));
    uint8_t memory[4] = {1, 2, 3, 4};
    // The buffer wraps memory of the caller, which cannot be grown. Both reads must refuse and
    // leave pointer, size and contents unchanged, where an empty buffer would have been allocated.
    QRX4ByteBuffer view(memory, sizeof memory);
    const uint32_t length = bitfile.GetProgramStreamLength();
    EXPECT_EQ(0u, bitfile.GetProgramByteStream(view));
    EXPECT_EQ("Provided buffer size 4 < " + std::to_string(length) + " prog bytes", bitfile.GetLastError());
    EXPECT_EQ(0u, bitfile.GetFileByteStream(view));
    EXPECT_EQ("Provided buffer size 4 < " + std::to_string(bitfile.GetFileStreamLength()), bitfile.GetLastError());
    EXPECT_EQ(4u, view.GetByteCount());
    EXPECT_EQ(memory, view.GetHostPointer());
    EXPECT_EQ(3, memory[2]);
}

TEST_F(BitfileFile, OpenFailuresSayWhy) {
    CQRX4Bitfile bitfile;
    const std::string missing = folder.File("missing.bit");
    EXPECT_FALSE(bitfile.Open(missing));
    EXPECT_EQ("Unable to open bitfile '" + missing + "'", bitfile.GetLastError());

    std::vector<uint8_t> shortFile = BitBytes(BitSpec());
    // At 511 bytes the file exists but is too short for the initial read, so Open reports a read
    // failure and no header error.
    shortFile.resize(511);
    const std::string shortPath = folder.Write("short.bit", shortFile);
    EXPECT_FALSE(bitfile.Open(shortPath));
    EXPECT_EQ("Read failure in bitfile '" + shortPath + "'", bitfile.GetLastError());
    // The failed Open must not leave a file length behind for the stream calls to rely on.
    EXPECT_EQ(0u, bitfile.GetFileStreamLength());

    // A failed object opens again.
    EXPECT_TRUE(bitfile.Open(folder.Write("good.bit", BitBytes(BitSpec()))));
    // A successful Open also clears the error left by the failures before it.
    EXPECT_EQ("", bitfile.GetLastError());
}

TEST_F(BitfileFile, HeaderErrorOfAFileIsItsLastError) {
    const std::string path = folder.Write("bad.bit", BitBytes(WithDate("2019-12-31")));
    CQRX4Bitfile bitfile;
    EXPECT_FALSE(bitfile.Open(path));
    // Open passes the parser's text on unchanged, without adding the file's path.
    EXPECT_EQ("Expected '/' at 4 in '2019-12-31'", bitfile.GetLastError());
    QRX4ByteBuffer buffer;
    // Although the file exists, a failed Open leaves no program stream to fetch.
    EXPECT_EQ(0u, bitfile.GetProgramByteStream(buffer));
}

TEST_F(BitfileFile, HeaderFromMemoryHasNoStreams) {
    BitSpec spec;
    CQRX4Bitfile bitfile;
    ASSERT_EQ("", ParseBytes(bitfile, BitBytes(spec)));
    const uint32_t offset = ProgramOffsetFor(spec);
    char hex[16];
    // The message shows the offset in both forms, with eight upper-case hex digits.
    std::snprintf(hex, sizeof hex, "0x%08X", offset);
    QRX4ByteBuffer buffer;
    EXPECT_EQ(0u, bitfile.GetProgramByteStream(buffer));
    // The header gave a program length, so the call gets as far as the seek, which fails for want
    // of an open file. The buffer must still be unallocated afterwards.
    EXPECT_EQ(std::string("Seek failed to offset ") + hex + " (" + std::to_string(offset) + ")",
              bitfile.GetLastError());
    EXPECT_FALSE(buffer.IsAllocated());
    EXPECT_EQ(0u, bitfile.GetFileByteStream(buffer));
    EXPECT_EQ("fileStreamLength is zero", bitfile.GetLastError());
}

// A damaged program length must not allocate for, or read past, the file.
TEST_F(BitfileFile, ProgramLengthBeyondTheFileIsRefusedBeforeAllocating) {
    BitSpec spec;
    const size_t real = ProgramOf(spec).size();
    // The true length is the control case and one more byte is the smallest excess. 0xFFFFFFF0 is
    // close to the 32-bit limit: added to a header offset above 15 it would wrap to a small sum
    // and pass a careless comparison.
    for (const int64_t length : {int64_t(real), int64_t(real) + 1, int64_t(0xFFFFFFF0)}) {
        SCOPED_TRACE(length);
        spec.programLength = length;
        const std::string path = folder.Write("long.bit", BitBytes(spec));
        CQRX4Bitfile bitfile;
        // Open accepts a length that is too large; the refusal comes when the program stream is
        // fetched.
        ASSERT_TRUE(bitfile.Open(path)) << bitfile.GetLastError();
        QRX4ByteBuffer buffer;
        const uint32_t got = bitfile.GetProgramByteStream(buffer);
        if (length == int64_t(real)) {
            EXPECT_EQ(real, got);
            continue;
        }
        EXPECT_EQ(0u, got);
        EXPECT_FALSE(buffer.IsAllocated());
        EXPECT_NE(std::string::npos, bitfile.GetLastError().find("exceeds file length")) << bitfile.GetLastError();
    }
}

TEST_F(BitfileFile, ErrorsReachTheDebugLog) {
    FirmwareLog log;
    ASSERT_TRUE(log.ok());
    CQRX4Bitfile bitfile;
    ParseBytes(bitfile, Header(WithDesign("abcdefg")));
    // The same text is logged twice, once by the parser with its prefix and once bare. Count does
    // not match text inside a longer message, or the second check would find two.
    EXPECT_EQ(1, log.Count("QRX4BitfileHeaderParser::ParseHeader: Raw design 'abcdefg' < 8 chars"));
    EXPECT_EQ(1, log.Count("Raw design 'abcdefg' < 8 chars"));
}

TEST(BitfileLastError, AppendAddsALineAndAnEmptyTextClears) {
    CQRX4Bitfile bitfile;
    bitfile.SetLastError("one", true);
    // Appending puts a newline between the texts, and not before the first one.
    bitfile.SetLastError("two", true);
    EXPECT_EQ("one\ntwo", bitfile.GetLastError());
    // An empty text clears the stored error even though append is requested.
    bitfile.SetLastError("", true);
    EXPECT_EQ("", bitfile.GetLastError());
}

}  // namespace
