// Device specifiers: local forms, remote URLs and the error texts, and the
// parameter map they are read into.

#include "vyxqrx4/src/plugins/devicelocatorparser.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Feeds device specifiers to DeviceLocatorParser and compares the first error and the printed
// results with a table, then reads accessors, descriptions and query pairs for single specifiers.
// A parser gets its text in the constructor and needs no further call before Errors(), Results()
// or the accessors are read. The remaining tests drive ParamMap directly: what Insert accepts, how
// Deserialize treats good and bad lines, both printed forms, and merging with AddFrom. They share
// no state, as each test builds its own parser or map.
struct SpecCase {
    const char* name;
    std::string specifier;
    std::string error;    // first error text, empty when none
    // Entries stand in key order, whatever order the parser found them in.
    std::string results;  // compact form of the results
};

const SpecCase kSpecs[] = {
    {"empty", "", "", ""},
    {"bare_index", "2", "", "DeviceIndex=2 Scheme=qrx4local"},
    {"local_scheme_index", "qrx4local://2", "", "DeviceIndex=2 Scheme=qrx4local"},
    {"text_after_local_token_ignored", "2abc", "", "DeviceIndex=2 Scheme=qrx4local"},
    {"leading_zeros_collapse", "007", "", "DeviceIndex=07 Scheme=qrx4local"},
    {"seven_digits_index", "1234567", "Device index out of range: 1234567", "DeviceIndex=1234567 Scheme=qrx4local"},
    {"largest_index", "65535", "", "DeviceIndex=65535 Scheme=qrx4local"},
    {"index_past_16_bits", "65536", "Device index out of range: 65536", "DeviceIndex=65536 Scheme=qrx4local"},
    {"zeros_before_largest_index", "0065535", "", "DeviceIndex=065535 Scheme=qrx4local"},
    {"eight_digits_serial", "12345678", "", "DeviceSerial=12345678 Scheme=qrx4local"},
    {"nine_digits_serial", "123456789", "", "DeviceSerial=123456789 Scheme=qrx4local"},
    {"ten_digits_index", "1234567890", "Device index out of range: 1234567890",
     "DeviceIndex=1234567890 Scheme=qrx4local"},
    {"device_id_any_case", "0x10646706", "", "DeviceID=0X10646706 Scheme=qrx4local"},
    {"device_id_upper", "0X10646706", "", "DeviceID=0X10646706 Scheme=qrx4local"},
    {"unsupported_id_reads_as_index_0", "0x12345678", "", "DeviceIndex=0 Scheme=qrx4local"},
    {"serial_with_underscore", "1A_34567", "Illegal serial number character '_' (0x5F)",
     "DeviceSerial=1A_34567 Scheme=qrx4local"},
    {"hex_serial_decoded", "0x4142434431323334", "", "DeviceSerial=ABCD1234 Scheme=qrx4local"},
    {"hex_serial_with_nul", "0x4142434400323334", "Illegal serial number character '?' (0x00)",
     std::string("DeviceSerial=ABCD") + '\0' + "234 Scheme=qrx4local"},
    {"model_any_case", "EV4kPLUS", "", "DeviceModel=ev4kplus Scheme=qrx4local"},
    {"model_before_serial", "OVRA4UFC", "", "DeviceModel=ovra4ufc Scheme=qrx4local"},
    {"model_behind_local_scheme", "qrx4local://pelkor22", "", "DeviceModel=pelkor22 Scheme=qrx4local"},
    {"capital_scheme_reads_as_serial", "QRX4NUBX://host", "", "DeviceSerial=QRX4NUBX Scheme=qrx4local"},
    {"digits_before_scheme_read_as_index", "12://host", "", "DeviceIndex=12 Scheme=qrx4local"},
    {"local_scheme_alone", "qrx4local://", "Invalid local device specification", ""},
    {"unknown_word", "nosuchcard", "Invalid local device specification", ""},
    {"unsupported_scheme", "ftp://host", "Unsupported scheme 'ftp'", ""},
    {"remote_all_parts", "qrx4nub://10.0.0.5:80/cards/c1?mode=fast&id=2x", "",
     "Host=10.0.0.5 Port=80 Query=?mode=fast&id=2x ResourcePath=/cards/c1 Scheme=qrx4nub"},
    {"remote_port_without_digits", "qrx4nub://box:", "Bad host address or port number", ""},
    {"remote_one_letter_host", "qrx4nub://b", "Bad host address or port number", ""},
    {"remote_short_label_passed_over", "qrx4nub://ab.c:80", "", "Host=ab Port=80 Scheme=qrx4nub"},
    {"remote_digits_first_host", "qrx4nub://1ab", "Extra character(s) at 11", "Host=1 Scheme=qrx4nub"},
    {"remote_path_ends_at_dot", "qrx4nub://box/cards.x", "Extra character(s) at 19",
     "Host=box ResourcePath=/cards Scheme=qrx4nub"},
    {"remote_short_segment", "qrx4nub://box/p", "", "Host=box ResourcePath=/ Scheme=qrx4nub"},
    {"remote_short_query_key", "qrx4nub://box?a=1", "Extra character(s) at 13", "Host=box Scheme=qrx4nub"},
    {"remote_double_ampersand", "qrx4nub://box?ab=1&&cd=2", "Extra character(s) at 18",
     "Host=box Query=?ab=1 Scheme=qrx4nub"},
    {"longer_scheme_is_remote", "qrx4localx://box", "", "Host=box Scheme=qrx4localx"},
};

class Specifier : public ::testing::TestWithParam<SpecCase> {};
TEST_P(Specifier, ParsesAsWritten) {
    const SpecCase& c = GetParam();
    DeviceLocatorParser parser(c.specifier);
    // front() on an empty container is undefined, so a parse without errors is turned into an
    // empty string first.
    EXPECT_EQ(c.error, parser.Errors().empty() ? std::string() : parser.Errors().front());
    // The comparison above sees just the first error; this catches a second one.
    EXPECT_LE(parser.Errors().size(), 1u);
    std::ostringstream results;
    // The flag true picks the one-line form with key=value pairs; false would print the aligned
    // table.
    parser.Results().Print(results, true);
    EXPECT_EQ(c.results, results.str());
}
// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(DeviceLocatorParser, Specifier, ::testing::ValuesIn(kSpecs),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(DeviceLocatorParser, DeviceIdDescription) {
    DeviceLocatorParser parser("0x10646706");
    ASSERT_TRUE(parser.Errors().empty());
    EXPECT_EQ(0x10646706u, parser.DeviceID());
    EXPECT_TRUE(parser.IsLocalScheme());
    // The description gives the ID in decimal: 0x10646706 is 275015430.
    EXPECT_EQ("local device ID '275015430'", parser.InfoString());
}

TEST(DeviceLocatorParser, AccessorsAndDescriptions) {
    DeviceLocatorParser index("007");
    // The results keep the text "07" for this specifier, while the accessor gives the number.
    EXPECT_EQ(7u, index.DeviceIndex());
    // A specifier that names an index has no serial, which reads as 0.
    EXPECT_EQ(0u, index.DeviceSerial());
    EXPECT_EQ("local device 7", index.InfoString());

    DeviceLocatorParser serial("0x4142434431323334");
    // The text decodes to "ABCD1234", so 'A' (0x41) ends up as the lowest byte and '4' (0x34) as
    // the highest.
    EXPECT_EQ(0x3433323144434241ull, serial.DeviceSerial());  // first character in the lowest byte

    DeviceLocatorParser remote("qrx4nub://box:80/cards/c1?mode=fast");
    EXPECT_FALSE(remote.IsLocalScheme());
    // Parts follow in a fixed order, and the port is the one value without quotes. The query keeps
    // its question mark here, though its pairs are looked up without it.
    EXPECT_EQ("device 'qrx4nub' host 'box' port 80 resource '/cards/c1' query '?mode=fast'", remote.InfoString());
    EXPECT_EQ("fast", remote.QueryPairs().GetValue("mode"));

    DeviceLocatorParser none("");
    // With no text there is no scheme either, so an empty specifier is not local, and the numeric
    // accessor below falls back to 0.
    EXPECT_FALSE(none.IsLocalScheme());
    EXPECT_EQ("device", none.InfoString());
    EXPECT_EQ(0u, none.DeviceID());
}

TEST(DeviceLocatorParser, QueryKeepsTheLaterValueOfAKey) {
    DeviceLocatorParser parser("qrx4nub://box?ab=1&ab=2");
    ASSERT_TRUE(parser.Errors().empty());
    // The pairs are a map, so the second "ab" replaces the first, while the Query entry below
    // keeps the text as written with both.
    EXPECT_EQ("2", parser.QueryPairs().GetValue("ab"));
    EXPECT_EQ("?ab=1&ab=2", parser.Results().GetValue("Query"));
}

TEST(DeviceLocatorParser, LocalSchemeIsExactlyQrx4OrQrx4local) {
    for (const char* scheme : {"qrx4", "qrx4local"}) {
        SCOPED_TRACE(scheme);
        // "box" works as a host name but is no index, serial or model, so the outcome shows which
        // way the rest of the specifier was read.
        DeviceLocatorParser parser(std::string(scheme) + "://box");
        if (std::string(scheme) == "qrx4") {
            // "qrx4" is remote in form (host read) but local by its scheme test.
            EXPECT_TRUE(parser.IsLocalScheme());
        } else {
            EXPECT_EQ("Invalid local device specification", parser.Errors().front());
        }
    }
}

TEST(ParamMap, InsertRefusesWhatTheTextFormCannotHold) {
    ParamMap map;
    // The text form is lines of key, tab and value, so a tab or line feed inside either part would
    // be read back as a separator. An empty key is refused as well.
    EXPECT_FALSE(map.Insert("", "v"));
    EXPECT_FALSE(map.Insert("k", "a\tb"));
    EXPECT_FALSE(map.Insert("k\n", "v"));
    // A refused Insert leaves nothing behind.
    EXPECT_TRUE(map.empty());
    // An empty value is legal, and HasKey tells such an entry from a missing one.
    EXPECT_TRUE(map.Insert("k", ""));
    EXPECT_TRUE(map.HasKey("k"));
    EXPECT_EQ("", map.GetValue("k"));
    // Inserting a key that exists replaces its value and still returns true.
    EXPECT_TRUE(map.Insert("k", "second"));
    EXPECT_EQ("second", map.GetValue("k"));
    EXPECT_FALSE(map.HasKey("K"));
}

struct TextCase {
    const char* name;
    std::string text;
    // What Deserialize returns. False does not mean an empty map, as lines read before the bad one
    // may stay.
    bool good;
    std::string compact;
};
// A line needs exactly one tab and a key before it. In "k\tv\n" the final line feed starts
// another, empty line: the call returns false, but k=v from the first line is kept. Line feeds
// therefore go between lines, not after the last.
const TextCase kTexts[] = {
    {"one_pair", "k\tv", true, "k=v"},
    {"trailing_line_feed", "k\tv\n", false, "k=v"},
    {"empty", "", false, ""},
    {"two_tabs", "k\ta\tb", false, ""},
    {"leading_tab", "\tv", false, ""},
    {"empty_value", "k\t", true, "k="},
    {"later_line_wins", "k\t1\nk\t2", true, "k=2"},
};
class ParamMapText : public ::testing::TestWithParam<TextCase> {};
TEST_P(ParamMapText, Deserializes) {
    ParamMap map;
    EXPECT_EQ(GetParam().good, map.Deserialize(GetParam().text));
    std::ostringstream s;
    // Streaming a map gives the same compact form as Print with true.
    s << map;
    EXPECT_EQ(GetParam().compact, s.str());
}
INSTANTIATE_TEST_SUITE_P(ParamMap, ParamMapText, ::testing::ValuesIn(kTexts),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(ParamMap, PrintedForms) {
    ParamMap map;
    std::ostringstream empty;
    map.Print(empty, false);
    EXPECT_EQ("0 entries", empty.str());
    map.Insert("Host", "box");
    map.Insert("Scheme", "nub1");
    std::ostringstream table;
    map.Print(table, false);
    // Keys are right-aligned to the longest one. The rule above has six dashes for "Scheme", three
    // blanks for " : " and four dashes for "nub1", and no line feed ends the table.
    EXPECT_EQ("------   ----\n  Host : box\nScheme : nub1", table.str());
    map.Insert("Name", "two words");
    std::ostringstream compact;
    map.Print(compact, true);
    // A value with a blank is quoted so that the pairs can still be told apart. Name was inserted
    // last but prints in key order.
    EXPECT_EQ("Host=box Name='two words' Scheme=nub1", compact.str());
}

TEST(ParamMap, AddFromKeepsExistingValues) {
    ParamMap a, b;
    a.Insert("k1", "a");
    b.Insert("k1", "b");
    b.Insert("k2", "b");
    // The count covers entries really added: k1 exists in the target and is passed over, so only
    // k2 counts.
    EXPECT_EQ(1u, a.AddFrom(b));
    EXPECT_EQ("a", a.GetValue("k1"));
    EXPECT_EQ("b", a.GetValue("k2"));
    EXPECT_EQ(0u, a.AddFrom(ParamMap()));
}

}  // namespace
