/*
 * Checks that makeResourceUuid() derives a stable id from a name made of its two texts, a number
 * in decimal and a trailing text, joined without separators. Known ids pin the exact result, and
 * the other tests cover the UUID layout, the joining and the encoding. Ids are chained, a parent's
 * id being the first part of its child's name, so a change to the derivation changes the ids of
 * all descendants too.
 */
#include "nmos/resourceid.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace {

// Here a, b and n are the parts of the name in order and want is the resulting id. In the table,
// each row after the first uses the previous row's want as its a.
struct IdCase {
    const char* name;
    const char* a;
    const char* b;
    int n;
    const char* want;
};

// The node, card 0's device and its first video sender, chained.
const IdCase kChain[] = {
    {"node_of_host1", "host1", "node", 0, "559d549a-37a2-3b0f-803a-bb31f63403c4"},
    {"device0", "559d549a-37a2-3b0f-803a-bb31f63403c4", "device", 0, "b763b789-baf8-3fd5-be04-90a6d25bf698"},
    {"txvideo0", "b763b789-baf8-3fd5-be04-90a6d25bf698", "txvideo", 0, "7cf39a80-1db3-311d-93a6-2321078cfc10"},
};

class ResourceIdExample : public ::testing::TestWithParam<IdCase> {};

TEST_P(ResourceIdExample, GivesTheKnownId)
{
    const IdCase& c = GetParam();
    // The trailing text is empty in these cases, so the first name hashed is "host1node0".
    EXPECT_EQ(QString::fromLatin1(c.want),
              makeResourceUuid(QString::fromLatin1(c.a), QString::fromLatin1(c.b), c.n, QString()));
}

// The row's name becomes the test's suffix, so a failure shows which link of the chain broke.
INSTANTIATE_TEST_SUITE_P(Nmos, ResourceIdExample, ::testing::ValuesIn(kChain),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(ResourceId, HasVersionThreeAndTheVariantBitsForManyNames)
{
    for (int n = 0; n < 200; ++n) {
        const QString id = makeResourceUuid(QStringLiteral("host"), QStringLiteral("rxaudio"), n, QString());
        SCOPED_TRACE(id.toStdString());
        // 32 hex digits and 4 hyphens, at positions 8, 13, 18 and 23.
        ASSERT_EQ(36, id.size());
        // Position 14 opens the third group and holds the version digit.
        EXPECT_EQ(QLatin1Char('3'), id.at(14));
        // Position 19 opens the fourth group. Its top two bits must be 10, which leaves the digits
        // 8, 9, a and b.
        EXPECT_TRUE(QStringLiteral("89ab").contains(id.at(19)));
        EXPECT_EQ(id.toLower(), id);
        EXPECT_FALSE(id.startsWith(QLatin1Char('{')));
    }
}

TEST(ResourceId, NumberIsWrittenInDecimalWithoutPadding)
{
    // "txvideo" + 12 must be the name "txvideo12", whatever the split.
    EXPECT_EQ(makeResourceUuid(QStringLiteral("d"), QStringLiteral("txvideo1"), 2, QString()),
              makeResourceUuid(QStringLiteral("d"), QStringLiteral("txvideo"), 12, QString()));
    // Guards the other way: 1 and 10 are different names and must not share an id.
    EXPECT_NE(makeResourceUuid(QStringLiteral("d"), QStringLiteral("txvideo"), 1, QString()),
              makeResourceUuid(QStringLiteral("d"), QStringLiteral("txvideo"), 10, QString()));
}

// The bytes c3 bc are one character in UTF-8. The host name must be hashed as those two bytes, so
// a conversion to Latin-1 on the way would change the ids of hosts with such names.
TEST(ResourceId, HashesEveryUtf8ByteOfTheName)
{
    // "h\u00fcstnode0" over its UTF-8 bytes; over Latin-1 it would give
    // 30ae1ca5-be2c-3337-9caf-f3fb574e9363.
    EXPECT_EQ(QStringLiteral("945d1f7d-8eb2-3713-a0d7-4a58582b071b"),
              makeResourceUuid(QString::fromUtf8("h\xc3\xbcst"), QStringLiteral("node"), 0, QString()));
}

TEST(ResourceId, IsNotQtsNamespaceForm)
{
    // The namespace form hashes a namespace id before the name: other ids.
    const QString id = makeResourceUuid(QStringLiteral("host1"), QStringLiteral("node"), 0, QString());
    // Written without braces to match the form of makeResourceUuid(), so the comparison is about
    // the digits and not the punctuation.
    const QString v5 = QUuid::createUuidV5(QUuid(), QStringLiteral("host1node0")).toString(QUuid::WithoutBraces);
    EXPECT_NE(v5, id);
}

TEST(ResourceId, TrailingTextIsPartOfTheName)
{
    // Both calls spell "host1node0". Since nothing marks where one part ends, callers must choose
    // parts that cannot run together into the same name.
    EXPECT_EQ(makeResourceUuid(QStringLiteral("host1"), QStringLiteral("node"), 0, QString()),
              makeResourceUuid(QStringLiteral("host"), QStringLiteral("1node"), 0, QString()));
    // The trailing text comes after the number: "host1node0x" against "host1node0".
    EXPECT_NE(makeResourceUuid(QStringLiteral("host1"), QStringLiteral("node"), 0, QStringLiteral("x")),
              makeResourceUuid(QStringLiteral("host1"), QStringLiteral("node"), 0, QString()));
}

}  // namespace
