// Golden JSON of every resource kind of one card, and the same texts checked
// against the IS-04 schemas.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "nmos/resource.h"
#include "tests/nmos/support/onecard.h"
#include "tests/nmos/support/schemavalidator.h"

namespace {

using onecard::Golden;

// The parameter comes in through WithParamInterface because OneCardFixture is already a gtest
// fixture; TestWithParam would add a second testing::Test base. The fixture's resources are in
// place before a test body looks one up by the golden's id.
class GoldenJson : public OneCardFixture, public ::testing::WithParamInterface<Golden> {};

TEST_P(GoldenJson, IsCompactSortedAndExact)
{
    const Golden& g = GetParam();
    Resource* r = Resource::findById(QString::fromLatin1(g.id));
    // An ASSERT, not an EXPECT, because the next steps dereference r; a golden whose id the
    // fixture does not create stops here.
    ASSERT_NE(nullptr, r);
    // An apiVersion of 0 means that one text holds for both API versions, so it is compared twice.
    // A golden with apiVersion 12 is compared with toJsonText(12) alone, and the round for 13 is
    // skipped.
    for (int v : {12, 13}) {
        if (g.apiVersion != 0 && g.apiVersion != v)
            continue;
        SCOPED_TRACE(v);
        // The texts are compared byte for byte, so a changed key order, an added space or a number
        // written another way fails even where the JSON means the same.
        EXPECT_EQ(std::string(g.json), r->toJsonText(v).toStdString());
    }
}

TEST_P(GoldenJson, RegistrationBodyWrapsItWithTheKindWord)
{
    const Golden& g = GetParam();
    Resource* r = Resource::findById(QString::fromLatin1(g.id));
    ASSERT_NE(nullptr, r);
    // A golden that holds for both versions is wrapped as 13; one tied to version 12 or 13 is
    // wrapped as that version, since its text matches no other.
    const int v = g.apiVersion ? g.apiVersion : 13;
    const std::string word = Resource::kindWord(r->getType()).toStdString();
    // The golden goes in unchanged, so the body must embed the same bytes that toJsonText gives.
    // "data" stands before "type", which keeps the outer keys sorted as well.
    EXPECT_EQ("{\"data\":" + std::string(g.json) + ",\"type\":\"" + word + "\"}",
              r->registrationBody(v).toStdString());
}

TEST_P(GoldenJson, ValidatesAgainstTheSchemas)
{
    const Golden& g = GetParam();
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(g.json));
    // A golden that does not parse gives a null document, which is no object. Stopping here keeps
    // that apart from a schema error.
    ASSERT_TRUE(doc.isObject());
    SchemaValidator validator(QStringLiteral(NMOS_SCHEMA_DIR));
    // Comparing with an empty list, rather than asking isEmpty(), makes gtest print the
    // validator's messages on failure.
    EXPECT_EQ(QStringList(), validator.validate(doc.object(), QString::fromLatin1(g.schema)));
    // The kind's umbrella schema too, where the golden named a narrower one.
    const QString kind = QString::fromLatin1(g.schema).section(QLatin1Char('_'), 0, 0).remove(QStringLiteral(".json"));
    // The kind is the part before the first underscore: "flow_x.json" gives "flow" and then
    // "flow.json". A name without an underscore comes through whole, loses its ".json" and gets it
    // back, so the same schema is simply checked twice.
    EXPECT_EQ(QStringList(), validator.validate(doc.object(), kind + QStringLiteral(".json")));
}

INSTANTIATE_TEST_SUITE_P(Nmos, GoldenJson, ::testing::ValuesIn(onecard::kGoldens, onecard::kGoldens + onecard::kGoldenCount),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The validator must catch the faults the goldens guard against; otherwise a
// green schema check proves nothing.
struct BrokenCase {
    // Becomes the last part of the gtest name, so it may hold letters, digits and underscores, and
    // no two cases may share one.
    const char* name;
    const char* schema;
    const char* json;
};
// The test accepts any error, so a case proves its point only if its text is right apart from the
// one fault in its name. For instance, the gmid of ptp_clock_gmid_22_chars lacks the last digit of
// the 23 characters that eight hyphenated pairs take, and node_port_out_of_range uses 70000 where
// a port ends at 65535.
const BrokenCase kBroken[] = {
    {"receiver_id_empty_text", "sender.json",
     "{\"id\":\"7cf39a80-1db3-311d-93a6-2321078cfc10\",\"version\":\"1:0\",\"label\":\"\",\"description\":\"\","
     "\"tags\":{},\"flow_id\":\"f10e0000-0000-3000-8000-000000000001\",\"transport\":\"urn:x-nmos:transport:rtp.mcast\","
     "\"device_id\":\"b763b789-baf8-3fd5-be04-90a6d25bf698\",\"manifest_href\":\"http://a:1/sdp/x\","
     "\"interface_bindings\":[],\"subscription\":{\"receiver_id\":\"\",\"active\":false}}"},
    {"version_without_colon", "device.json",
     "{\"id\":\"b763b789-baf8-3fd5-be04-90a6d25bf698\",\"version\":\"1500000000\",\"label\":\"\",\"description\":\"\","
     "\"tags\":{},\"type\":\"urn:x-nmos:device:pipeline\",\"node_id\":\"559d549a-37a2-3b0f-803a-bb31f63403c4\","
     "\"senders\":[],\"receivers\":[],\"controls\":[]}"},
    {"id_with_braces", "device.json",
     "{\"id\":\"{b763b789-baf8-3fd5-be04-90a6d25bf698}\",\"version\":\"1:0\",\"label\":\"\",\"description\":\"\","
     "\"tags\":{},\"type\":\"urn:x-nmos:device:pipeline\",\"node_id\":\"559d549a-37a2-3b0f-803a-bb31f63403c4\","
     "\"senders\":[],\"receivers\":[],\"controls\":[]}"},
    {"internal_clock_with_gmid", "clock_internal.json",
     "{\"name\":\"clk0\",\"ref_type\":\"internal\",\"gmid\":\"00-11-22-ff-fe-33-44-55\"}"},
    {"ptp_clock_gmid_22_chars", "clock_ptp.json",
     "{\"name\":\"clk0\",\"ref_type\":\"ptp\",\"traceable\":true,\"version\":\"IEEE1588-2008\","
     "\"gmid\":\"00-11-22-ff-fe-33-44-5\",\"locked\":true}"},
    {"audio_source_without_channels", "source.json",
     "{\"id\":\"5a1e0000-0000-3000-8000-000000000002\",\"version\":\"1:0\",\"label\":\"\",\"description\":\"\","
     "\"tags\":{},\"caps\":{},\"device_id\":\"b763b789-baf8-3fd5-be04-90a6d25bf698\",\"parents\":[],"
     "\"clock_name\":\"clk0\",\"format\":\"urn:x-nmos:format:audio\",\"channels\":[]}"},
    {"video_flow_string_width", "flow.json",
     "{\"id\":\"f10e0000-0000-3000-8000-000000000001\",\"version\":\"1:0\",\"label\":\"\",\"description\":\"\","
     "\"tags\":{},\"source_id\":\"5a1e0000-0000-3000-8000-000000000001\","
     "\"device_id\":\"b763b789-baf8-3fd5-be04-90a6d25bf698\",\"parents\":[],\"format\":\"urn:x-nmos:format:video\","
     "\"frame_width\":\"1920\",\"frame_height\":1080,\"colorspace\":\"BT709\",\"media_type\":\"video/raw\","
     "\"components\":[]}"},
    {"node_port_out_of_range", "node.json",
     "{\"id\":\"559d549a-37a2-3b0f-803a-bb31f63403c4\",\"version\":\"1:0\",\"label\":\"\",\"description\":\"\","
     "\"tags\":{},\"href\":\"http://a:1\",\"caps\":{},\"services\":[],\"clocks\":[],\"interfaces\":[],"
     "\"api\":{\"versions\":[\"v1.3\"],\"endpoints\":[{\"host\":\"a\",\"port\":70000,\"protocol\":\"http\"}]}}"},
    {"receiver_audio_format_video_caps", "receiver.json",
     "{\"id\":\"7ec00000-0000-3000-8000-000000000001\",\"version\":\"1:0\",\"label\":\"\",\"description\":\"\","
     "\"tags\":{},\"device_id\":\"b763b789-baf8-3fd5-be04-90a6d25bf698\","
     "\"transport\":\"urn:x-nmos:transport:rtp.mcast\",\"interface_bindings\":[],"
     "\"subscription\":{\"sender_id\":null,\"active\":false},\"format\":\"urn:x-nmos:format:audio\","
     "\"caps\":{\"media_types\":[\"video/raw\"]}}"},
};

// Needs no card fixture: the texts are constants and no Resource is involved.
class SchemaRejects : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(SchemaRejects, TheBrokenResource)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(GetParam().json));
    // Without this check a typing error in the text would give an empty object, which could be
    // rejected for its missing keys and so pass for the wrong reason.
    ASSERT_TRUE(doc.isObject());
    SchemaValidator validator(QStringLiteral(NMOS_SCHEMA_DIR));
    // Only the presence of an error is tested, not its wording or number.
    EXPECT_FALSE(validator.validate(doc.object(), QString::fromLatin1(GetParam().schema)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Nmos, SchemaRejects, ::testing::ValuesIn(kBroken),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(SchemaValidator, MissingSchemaFileIsAnError)
{
    SchemaValidator validator(QStringLiteral(NMOS_SCHEMA_DIR));
    // The tests above read an empty list as a pass, so a schema that cannot be found has to
    // produce an error; otherwise a wrong directory would turn them all green.
    EXPECT_FALSE(validator.validate(QJsonObject(), QStringLiteral("no_such_schema.json")).isEmpty());
}

}  // namespace
