/*
 * Checks the two steps of reading a DNS TXT record with tables of cases. DnsTxtRecord::split cuts
 * wire data into its length-prefixed strings, and DnsTxtRecord::read picks the priority, versions
 * and protocol out of such a list. The read cases are handed ready lists, so a fault in split does
 * not show up there. Each table row runs as its own test, named after the row's first field.
 */
#include "nmos/dnstxtrecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase
{
    const char* name;
    std::string data;  // TXT record data as on the wire
    QList<QByteArray> want;
};

// A literal is broken after a hex escape when the text goes on with a hex digit, since "\x09api"
// would be read as one longer escape. Rows holding a zero byte pass their length, as the string
// would otherwise end there: 11 is 1+5 for pri=1, 1 for the zero and 1+3 for a=b.
const SplitCase kSplitCases[] = {
    {"empty", "", {}},
    {"single_zero_byte", std::string("\0", 1), {}},
    {"one_string", "\x09" "api_ver=v", {"api_ver=v"}},
    {"two_strings", "\x05pri=1\x0e" "api_proto=http", {"pri=1", "api_proto=http"}},
    {"length_past_the_end", "\x06pri=1", {}},
    {"second_length_past_the_end", "\x05pri=1\x7f" "api", {"pri=1"}},
    {"length_byte_last", "\x05pri=1\x04", {"pri=1"}},
    {"zero_length_string_ends_the_list", std::string("\x05pri=1\0\x03" "a=b", 11), {"pri=1"}},
    {"high_length_byte_is_unsigned", "\xff" "ab", {}},
};

class DnsTxtSplit : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(DnsTxtSplit, KeepsTheWholeStringsBeforeTheFirstBadOne)
{
    const SplitCase& c = GetParam();
    // Exactly sized, no trailing NUL: ASan catches a read past the end.
    std::vector<char> buf(c.data.begin(), c.data.end());
    EXPECT_EQ(c.want, DnsTxtRecord::split(buf.data(), int(buf.size())));
}

INSTANTIATE_TEST_SUITE_P(Discovery, DnsTxtSplit, ::testing::ValuesIn(kSplitCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct ReadCase
{
    const char* name;
    QList<QByteArray> strings;
    // Counts the strings that matched, not the distinct keys: pri twice plus api_proto gives 3
    // with no version read.
    int keys;
    // 200 is expected when no pri key was read. A pri that is not a number from 0 to 65535 gives 0
    // instead, and the record stays usable.
    int priority;
    int version;
    const char* protocol;
    bool usable;
};

const ReadCase kReadCases[] = {
    {"all_three", {"api_proto=http", "api_ver=v1.2,v1.3", "pri=10"}, 3, 10, 13, "http", true},
    {"v12_only", {"pri=5", "api_ver=v1.2", "api_proto=http"}, 3, 5, 12, "http", true},
    {"none", {}, 0, 200, 0, "", false},
    {"keys_without_equals", {"pri", "api_ver", "api_proto"}, 0, 200, 0, "", false},
    {"empty_strings", {"", "", ""}, 0, 200, 0, "", false},
    {"empty_values", {"pri=", "api_ver=", "api_proto="}, 3, 0, 0, "", false},
    {"priority_not_a_number", {"pri=ten", "api_ver=v1.3", "api_proto=http"}, 3, 0, 13, "http", true},
    {"priority_over_16_bits", {"pri=65536", "api_ver=v1.3", "api_proto=http"}, 3, 0, 13, "http", true},
    {"negative_priority", {"pri=-1", "api_ver=v1.3", "api_proto=http"}, 3, 0, 13, "http", true},
    {"priority_200_is_none", {"pri=200", "api_ver=v1.3", "api_proto=http"}, 3, 200, 13, "http", false},
    {"other_keys_not_counted", {"api_auth=false", "pri=1", "api_ver=v1.3", "api_proto=http"}, 3, 1, 13, "http", true},
    {"key_twice_counts_twice", {"pri=1", "pri=2", "api_proto=http"}, 3, 2, 0, "http", false},
    {"https", {"pri=1", "api_ver=v1.3", "api_proto=https"}, 3, 1, 13, "https", false},
    {"upper_case_key", {"PRI=1", "api_ver=v1.3", "api_proto=http"}, 2, 200, 13, "http", false},
    {"key_is_only_a_prefix", {"prio=1", "api_version=v1.3", "api_protocol=http"}, 0, 200, 0, "", false},
};

class DnsTxtRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(DnsTxtRead, TakesTheThreeKeys)
{
    const ReadCase& c = GetParam();
    const DnsTxtRecord t = DnsTxtRecord::read(c.strings);
    EXPECT_EQ(c.keys, t.keys);
    EXPECT_EQ(c.priority, t.priority);
    EXPECT_EQ(c.version, t.version);
    EXPECT_EQ(QString(c.protocol), t.protocol);
    EXPECT_EQ(c.usable, t.usable());
}

INSTANTIATE_TEST_SUITE_P(Discovery, DnsTxtRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
