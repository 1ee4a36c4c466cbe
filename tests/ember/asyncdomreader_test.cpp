/*
 * Feeds BER bytes, written as hex text, to a streaming reader and checks the trees it yields or
 * the exception it throws. One table pairs encodings with the text their trees must describe to,
 * another lists malformed or oversized input. Each row of either table becomes its own named test.
 * The remaining tests cover a multi-byte tag number, limits too large to write out as hex, and a
 * reset in mid-element. Each test body builds its own reader, so nothing carries over between
 * cases.
 */
#include "libember/asyncdomreader.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "libember/glowelements.h"
#include "tests/ember/support/glowtext.h"

using namespace libember;
using glowtext::unhex;

namespace {

std::vector<std::string> describeAll(const std::string& hexBytes)
{
    glowtext::TreeReader reader;
    reader.feed(unhex(hexBytes));
    std::vector<std::string> out;
    for (const auto& root : reader.roots) {
        const auto lines = glowtext::describe(*root);
        out.insert(out.end(), lines.begin(), lines.end());
        // The marker closes each root, so two roots of one line each differ from one root of two
        // lines.
        out.push_back("--");
    }
    return out;
}

struct ReadCase {
    const char* name;
    const char* bytes;
    std::vector<std::string> want;
};

// In the first row 60 0B announces 11 content bytes, 6B 09 nine, A0 07 seven, 62 05 five and A0 03
// three, ending in the integer 02 01 20, which is 32. With the indefinite length 80, each of the
// five open elements needs its own 00 00 at the end.
const ReadCase kReadCases[] = {
    {"definite_short", "60 0B 6B 09 A0 07 62 05 A0 03 02 01 20", {"command 32", "--"}},
    {"indefinite_throughout", "60 80 6B 80 A0 80 62 80 A0 80 02 01 20 00 00 00 00 00 00 00 00 00 00",
     {"command 32", "--"}},
    {"long_form_lengths", "60 81 11 6B 82 00 0D A0 84 00 00 00 07 62 05 A0 03 02 01 20", {"command 32", "--"}},
    {"two_roots_back_to_back", "60 0B 6B 09 A0 07 62 05 A0 03 02 01 20 60 0B 6B 09 A0 07 62 05 A0 03 02 01 1E",
     {"command 32", "--", "command 30", "--"}},
    // Node 1 holding Parameter 2 with contents (identifier, value) and a
    // two-byte tag number [200] the reader keeps but nobody asks for.
    {"nested_with_contents_and_high_tag",
     "60 80 6B 80 A0 80 63 80 A0 03 02 01 01 A2 80 64 80 A0 80 61 80 A0 03 02 01 02 A1 80 31 80"
     " A0 05 0C 03 61 62 63 A2 03 02 01 07 BF 81 48 03 02 01 00"
     " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
     {"node 1", "param 1.2 \"abc\" value=7", "--"}},
    // A Matrix (APPLICATION 13) is read past; the command after it counts.
    {"unknown_application_type_skipped",
     "60 80 6B 80 A0 80 6D 80 A0 03 02 01 05 A1 80 31 80 A0 02 0C 00 00 00 00 00 00 00 00 00"
     " A0 07 62 05 A0 03 02 01 20 00 00 00 00",
     {"type13", "command 32", "--"}},
};

class BerRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BerRead, DecodesTheTree)
{
    EXPECT_EQ(GetParam().want, describeAll(GetParam().bytes));
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Ember, BerRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(BerRead, HighTagNumberIsKept)
{
    // BF announces a tag number in the following octets, seven bits each: 81 48 gives 1 * 128 + 72
    // = 200.
    glowtext::TreeReader reader;
    reader.feed(unhex("60 0A 6B 08 BF 81 48 04 0C 02 68 69"));
    ASSERT_EQ(1u, reader.roots.size());
    const auto* root = static_cast<const dom::Container*>(reader.roots[0].get());
    const dom::Leaf* leaf = root->findLeaf(ber::contextTag(200));
    ASSERT_NE(nullptr, leaf);
    EXPECT_EQ("hi", leaf->value().bytes);
}

// The bytes are a std::string here because one row is built at run time.
struct BadCase {
    const char* name;
    std::string bytes;
};

// Each A0 80 opens one more indefinite element and none is closed, so the count of levels is the
// depth reached.
std::string deeplyNested(int levels)
{
    std::string s;
    for (int i = 0; i < levels; ++i)
        s += "A0 80 ";
    return s;
}

// In child_longer_than_parent, 60 03 leaves one byte after the header 6B 05, which claims five.
// The two over_bound rows carry no content bytes, so the announced length alone must cause the
// throw.
const BadCase kBadCases[] = {
    {"primitive_element", "02 01 05"},
    {"reserved_length_octet", "60 FF"},
    {"nine_length_octets", "60 89 00 00 00 00 00 00 00 00 01"},
    {"indefinite_primitive", "60 80 02 80"},
    {"child_longer_than_parent", "60 03 6B 05 A0 03 02 01 01"},
    {"element_without_value", "60 00"},
    {"two_values_in_one_element", "60 06 02 01 01 02 01 02"},
    {"end_of_contents_in_definite", "60 04 6B 02 00 00"},
    {"end_of_contents_at_top", "00 00"},
    {"tag_number_too_large", "7F 8F FF FF FF 7F 00"},
    {"empty_integer", "60 0A 6B 08 A0 06 62 04 A0 02 02 00"},
    {"primitive_directly_in_collection", "60 05 6B 03 02 01 01"},
    {"application_primitive_value", "60 03 41 01 00"},
    {"boolean_two_octets", "60 04 01 02 00 00"},
    {"oid_open_subidentifier", "60 03 0D 01 81"},
    {"nested_too_deep", deeplyNested(int(dom::AsyncDomReader::kMaxDepth) + 1)},
    {"value_over_bound", "60 84 00 20 00 10 0C 84 00 20 00 06"},
    {"length_over_bound", "60 84 01 00 00 01"},
};

class BerReject : public ::testing::TestWithParam<BadCase> {};

TEST_P(BerReject, ThrowsThenIgnoresUntilReset)
{
    glowtext::TreeReader reader;
    EXPECT_THROW(reader.feed(unhex(GetParam().bytes)), std::runtime_error);
    // Failed: a good element is ignored until the reader is reset.
    const auto good = unhex("60 0B 6B 09 A0 07 62 05 A0 03 02 01 20");
    // This call must not throw either; an exception here would fail the test.
    reader.feed(good);
    EXPECT_TRUE(reader.roots.empty());
    reader.reset();
    reader.feed(good);
    EXPECT_EQ(1u, reader.roots.size());
}

INSTANTIATE_TEST_SUITE_P(Ember, BerReject, ::testing::ValuesIn(kBadCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Bounds that take many bytes to reach: element count and total size.
TEST(BerBounds, ElementCountAndTotalSize)
{
    struct Flood {
        const char* name;
        std::vector<uint8_t> child;  // repeated inside one indefinite collection
        size_t copies;
    };
    // The inner header takes 5 bytes and the string 0x100000, hence the outer length 0x100005;
    // with its own 6 header bytes one copy is 1,048,587 bytes.
    std::vector<uint8_t> bigString = {0xA0, 0x84, 0x00, 0x10, 0x00, 0x05, 0x0C, 0x83, 0x10, 0x00, 0x00};
    bigString.resize(bigString.size() + 0x100000, 'x');
    // The division rounds down, so one copy more is sure to pass the byte limit.
    const Flood floods[] = {
        {"elements", {0xA0, 0x02, 0x05, 0x00}, dom::AsyncDomReader::kMaxElements + 1},
        {"bytes", bigString, size_t(dom::AsyncDomReader::kMaxElementBytes / bigString.size()) + 1},
    };
    for (const Flood& f : floods) {
        SCOPED_TRACE(f.name);
        glowtext::TreeReader reader;
        // The collection is left open, so all copies add up within one root element.
        reader.feed(unhex("60 80 6B 80"));
        bool threw = false;
        try {
            for (size_t i = 0; i < f.copies && !threw; ++i)
                reader.feed(f.child);
        } catch (const std::runtime_error&) {
            threw = true;
        }
        EXPECT_TRUE(threw);
    }
}

// The same bytes give the same tree whatever the reader was fed before:
// a reset in the middle of an element starts afresh.
TEST(BerRead, ResetDropsPartialElement)
{
    glowtext::TreeReader reader;
    // The input stops after the tag 62; without the reset, the next 60 would be read as its
    // length.
    reader.feed(unhex("60 80 6B 80 A0 80 62"));
    reader.reset();
    reader.feed(unhex("60 0B 6B 09 A0 07 62 05 A0 03 02 01 20"));
    ASSERT_EQ(1u, reader.roots.size());
    EXPECT_EQ(std::vector<std::string>{"command 32"}, glowtext::describe(*reader.roots[0]));
}

}  // namespace
