/*
 * Checks that the handler's own indenter turns compact JSON into the very bytes of Qt's indented
 * writer, and that the log text built from it carries the indented form, or the body itself where
 * there is nothing to indent.
 */
#include "nmos/webrequesthandler.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

struct IndentCase {
    const char* name;
    const char* json;  // any JSON text; Qt's compact form of it is indented
};

const IndentCase kIndentCases[] = {
    {"empty_object", "{}"},
    {"empty_array", "[]"},
    {"nested_empties", R"({"a":{},"b":[],"c":[{},[]],"d":{"e":{}}})"},
    {"array_of_objects", R"([{"id":"x","n":1},{"id":"y","n":2}])"},
    {"scalars", R"({"f":-1.5e+20,"i":0,"n":null,"t":true,"u":false,"z":5004})"},
    {"quotes_and_backslashes", R"({"a\"b":"c\\d\"","e":"\\"})"},
    {"brackets_inside_strings", R"({"s":"{[,:]}","t":["}","]",",",":"]})"},
    {"control_characters", R"({"s":"line\nnext\ttab\u0001"})"},
    {"non_ascii", R"({"label":"caf\u00e9 \u2713"})"},
    {"deep", R"([[[[{"a":[1,[2,{"b":{}}]]}]]]])"},
    {"error_body", R"({"code":404,"debug":null,"error":"not supported"})"},
    {"id_list", R"(["node/","connection/"])"},
};

class IndentedCompact : public ::testing::TestWithParam<IndentCase> {};

TEST_P(IndentedCompact, IsWhatQtsIndentedWriterMakes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(GetParam().json);
    // Invalid text parses to a null document, so a typo in the table stops here.
    ASSERT_FALSE(doc.isNull());
    const QByteArray compact = doc.toJson(QJsonDocument::Compact);
    const QByteArray want = doc.toJson(QJsonDocument::Indented);
    EXPECT_EQ(want, WebRequestHandler::indentedCompact(compact));
    EXPECT_EQ(QStringLiteral("response: ") + QString::fromUtf8(want),
              WebRequestHandler::responseText("response: %1", compact));
}

INSTANTIATE_TEST_SUITE_P(Nmos, IndentedCompact, ::testing::ValuesIn(kIndentCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Answers that are no JSON object or array are shown as they are.
TEST(ResponseText, OtherBodiesAsTheyAre)
{
    // The quoted URN is valid JSON, but a bare string is neither object nor array, so it too must
    // come back unindented.
    const char* const bodies[] = {"v=0\no=- 1 0 IN IP4 192.168.100.10\n", "\"urn:x-nmos:transport:rtp\"", ""};
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        EXPECT_TRUE(WebRequestHandler::indentedCompact(body).isEmpty());
        EXPECT_EQ(QStringLiteral("Response: ") + QString::fromUtf8(body),
                  WebRequestHandler::responseText("Response: %1", body));
    }
}

}  // namespace
