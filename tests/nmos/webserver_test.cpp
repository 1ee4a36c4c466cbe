/*
 * Drives the node's HTTP API over real connections and compares statuses, headers and bodies,
 * often byte for byte with texts read from the same node. A table of routes runs through one
 * parameterised test, where expand() turns placeholders into ids and current node texts; the other
 * WebApi tests cover activation, refusals, kept answers and logging. They share one node per
 * suite, held in static members, so a change made by one test is still there for those after it.
 * The last two tests build an environment and a node of their own.
 */
#include "nmos/webserver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "applog/applog.h"

#include "nmos/nmos.h"
#include "nmos/resource.h"
#include "tests/nmos/harness/fakecard.h"
#include "tests/nmos/support/fakehw.h"
#include "tests/nmos/webapinode.h"
#include "tests/nmos/webapitestenv.h"
#include "tests/nmos/webtestclient.h"

namespace {

// Compared as a whole list, so a missing, additional or reordered header fails the test. SDP
// answers carry the same names as JSON ones; only the value of Content-Type differs.
const QList<QByteArray> kJsonHeaders = {"Cache-Control",
                                        "Access-Control-Allow-Origin",
                                        "Access-Control-Allow-Methods",
                                        "Access-Control-Allow-Headers",
                                        "Access-Control-Max-Age",
                                        "Content-Type"};
// An OPTIONS answer has neither Cache-Control nor Content-Type, as it brings no body to cache or
// describe.
const QList<QByteArray> kCorsHeaders = {"Access-Control-Allow-Origin", "Access-Control-Allow-Methods",
                                        "Access-Control-Allow-Headers", "Access-Control-Max-Age"};

// Expected body kinds: the handler's JSON (body + "\n"), SDP (as is), the
// server's own HTML 404, or an OPTIONS answer without a body.
enum class Kind { Json, Sdp, Server404, Cors };

// One request and the answer it must get. The path, the request body and the expected text all go
// through expand(), so each may hold placeholders. The expected text is read only for Json and Sdp
// rows; Server404 rows leave it null and are recognised by the server's own page instead. The name
// becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct RouteCase {
    const char* name;
    const char* method;
    const char* path;      // {tx0}, {rx0} stand for ids
    const char* body;      // request body or null
    int status;
    Kind kind;
    const char* expected;  // response body without the JSON line feed; {...} placeholders
};

// The rows run against one shared node, and the PATCH, POST and PUT rows leave their changes in
// it. That is why bodies that depend on state are written as placeholders such as {staged:rx0} and
// not as literal text: a row then holds whatever the rows before it did, also when it is run
// alone. Literal bodies are kept for listings and errors, whose bytes do not depend on the card.
const RouteCase kRoutes[] = {
    // API root
    {"root", "GET", "/x-nmos", nullptr, 200, Kind::Json, R"(["node/","connection/"])"},
    {"root_slash", "GET", "/x-nmos/", nullptr, 200, Kind::Json, R"(["node/","connection/"])"},
    {"root_two_slashes", "GET", "/x-nmos//", nullptr, 200, Kind::Json, R"(["node/","connection/"])"},
    {"root_three_slashes", "GET", "/x-nmos///", nullptr, 404, Kind::Server404, nullptr},
    {"root_unknown", "GET", "/x-nmos/foo", nullptr, 404, Kind::Server404, nullptr},
    {"root_post", "POST", "/x-nmos", "", 404, Kind::Server404, nullptr},
    // Connection API listings and versions
    {"conn", "GET", "/x-nmos/connection", nullptr, 200, Kind::Json, R"(["v1.0/","v1.1/"])"},
    {"conn_slash", "GET", "/x-nmos/connection/", nullptr, 200, Kind::Json, R"(["v1.0/","v1.1/"])"},
    {"conn_any_lone_version", "GET", "/x-nmos/connection/v2.0", nullptr, 200, Kind::Json, R"(["bulk/","single/"])"},
    {"conn_bad_version", "GET", "/x-nmos/connection/v2.0/single", nullptr, 404, Kind::Json,
     R"({"code":404,"debug":null,"error":"not supported"})"},
    {"conn_single", "GET", "/x-nmos/connection/v1.0/single", nullptr, 200, Kind::Json, R"(["senders/","receivers/"])"},
    {"conn_bulk", "GET", "/x-nmos/connection/v1.1/bulk/", nullptr, 200, Kind::Json, R"(["senders/","receivers/"])"},
    {"conn_bulk_get", "GET", "/x-nmos/connection/v1.0/bulk/senders", nullptr, 405, Kind::Json,
     R"({"code":405,"debug":null,"error":"not supported"})"},
    {"conn_senders", "GET", "/x-nmos/connection/v1.1/single/senders/", nullptr, 200, Kind::Json, "{senderlist}"},
    {"conn_receivers", "GET", "/x-nmos/connection/v1.0/single/receivers", nullptr, 200, Kind::Json, "{receiverlist}"},
    {"conn_receiver_v10", "GET", "/x-nmos/connection/v1.0/single/receivers/{rx0}", nullptr, 200, Kind::Json,
     R"(["constraints/","staged/","active/"])"},
    {"conn_receiver_v11", "GET", "/x-nmos/connection/v1.1/single/receivers/{rx0}/", nullptr, 200, Kind::Json,
     R"(["constraints/","staged/","active/","transporttype/"])"},
    {"conn_sender_v10", "GET", "/x-nmos/connection/v1.0/single/senders/{tx0}/", nullptr, 200, Kind::Json,
     R"(["constraints/","staged/","active/","transportfile/"])"},
    {"conn_sender_v11", "GET", "/x-nmos/connection/v1.1/single/senders/{tx0}", nullptr, 200, Kind::Json,
     R"(["constraints/","staged/","active/","transportfile/","transporttype/"])"},
    {"conn_sender_type", "GET", "/x-nmos/connection/v1.0/single/senders/{tx0}/transporttype", nullptr, 200,
     Kind::Json, R"("urn:x-nmos:transport:rtp")"},
    {"conn_receiver_type", "GET", "/x-nmos/connection/v1.1/single/receivers/{rx0}/transporttype", nullptr, 200,
     Kind::Json, R"("urn:x-nmos:transport:rtp")"},
    {"conn_receiver_staged", "GET", "/x-nmos/connection/v1.1/single/receivers/{rx0}/staged", nullptr, 200,
     Kind::Json, "{staged:rx0}"},
    {"conn_receiver_active", "GET", "/x-nmos/connection/v1.1/single/receivers/{rx0}/active/", nullptr, 200,
     Kind::Json, "{active:rx0}"},
    {"conn_sender_staged", "GET", "/x-nmos/connection/v1.0/single/senders/{tx0}/staged", nullptr, 200, Kind::Json,
     "{staged:tx0}"},
    {"conn_sender_active", "GET", "/x-nmos/connection/v1.0/single/senders/{tx1}/active/", nullptr, 200, Kind::Json,
     "{active:tx1}"},
    {"conn_bulk_receivers_get", "GET", "/x-nmos/connection/v1.1/bulk/receivers/", nullptr, 405, Kind::Json,
     R"({"code":405,"debug":null,"error":"not supported"})"},
    {"conn_sender_constraints", "GET", "/x-nmos/connection/v1.1/single/senders/{tx0}/constraints", nullptr, 200,
     Kind::Json, "{constraints:tx0}"},
    {"conn_receiver_constraints", "GET", "/x-nmos/connection/v1.1/single/receivers/{rx0}/constraints", nullptr, 200,
     Kind::Json, "{constraints:rx0}"},
    {"conn_sender_file", "GET", "/x-nmos/connection/v1.1/single/senders/{tx0}/transportfile", nullptr, 200,
     Kind::Sdp, "{sdp:tx0}"},
    {"conn_receiver_file", "GET", "/x-nmos/connection/v1.1/single/receivers/{rx0}/transportfile", nullptr, 404,
     Kind::Json, R"({"code":404,"debug":null,"error":"not supported"})"},
    {"conn_wrong_kind_id", "GET", "/x-nmos/connection/v1.1/single/senders/{rx0}/staged", nullptr, 404, Kind::Json,
     R"({"code":404,"debug":null,"error":"not supported"})"},
    {"conn_two_trailing_slashes", "GET", "/x-nmos/connection/v1.1/single/senders/{tx0}/staged//", nullptr, 404,
     Kind::Json, R"({"code":404,"debug":null,"error":"not supported"})"},
    {"conn_put", "PUT", "/x-nmos/connection/v1.1/single/senders/{tx0}/staged", "{}", 404, Kind::Server404, nullptr},
    {"conn_delete", "DELETE", "/x-nmos/connection/v1.1/single/senders", nullptr, 404, Kind::Server404, nullptr},
    {"conn_options", "OPTIONS", "/x-nmos/connection/v1.1/single/senders", nullptr, 200, Kind::Cors, ""},
    // Connection API writes
    {"patch_receiver_empty", "PATCH", "/x-nmos/connection/v1.1/single/receivers/{rx0}/staged", "{}", 200,
     Kind::Json, "{staged:rx0}"},
    {"patch_receiver_not_json", "PATCH", "/x-nmos/connection/v1.1/single/receivers/{rx0}/staged", "nonsense", 400,
     Kind::Json, R"({"code":400,"debug":"body: not JSON at byte 1","error":"bad parameters"})"},
    {"patch_sender_unknown_member", "PATCH", "/x-nmos/connection/v1.0/single/senders/{tx0}/staged",
     R"({"transport_file":{}})", 400, Kind::Json,
     R"({"code":400,"debug":"transport_file: not a member of a sender's staged parameters","error":"bad parameters"})"},
    {"patch_sender_scheduled", "PATCH", "/x-nmos/connection/v1.1/single/senders/{tx1}/staged",
     R"({"activation":{"mode":"activate_scheduled_absolute","requested_time":"9999:0"}})", 202, Kind::Json,
     "{staged:tx1}"},
    {"patch_percent_kept", "PATCH", "/x-nmos/connection/v1.1/single/receivers/{rx1}/staged",
     R"({"transport_file":{"type":"application/sdp","data":"v=0\no=- 1 1 IN IP4 10.0.0.5\ns=%s%d%n\nt=0 0\n)"
     R"(m=video 5004 RTP/AVP 96\nc=IN IP4 239.0.0.1/64\n"}})", 200, Kind::Json, "{staged:rx1}"},
    {"patch_long_version", "PATCH", "/x-nmos/connection/v1.10/single/receivers/{rx0}/staged", "{}", 404,
     Kind::Server404, nullptr},
    {"patch_unknown_id", "PATCH", "/x-nmos/connection/v1.1/single/receivers/{tx0}/staged", "{}", 404,
     Kind::Server404, nullptr},
    {"bulk_not_array", "POST", "/x-nmos/connection/v1.1/bulk/senders", R"({"id":"x"})", 400, Kind::Json,
     R"({"code":400,"debug":"body: not a JSON array","error":"bad parameters"})"},
    {"bulk_receivers", "POST", "/x-nmos/connection/v1.1/bulk/receivers",
     R"([{"id":"{rx2}","params":{"master_enable":false}},{"id":"{tx0}","params":{}}])", 200, Kind::Json,
     R"([{"code":200,"id":"{rx2}"},{"code":404,"id":"{tx0}"}])"},
    {"bulk_other_path", "POST", "/x-nmos/connection/v1.1/bulk/flows", "[]", 404, Kind::Server404, nullptr},
    // Node API
    {"node", "GET", "/x-nmos/node", nullptr, 200, Kind::Json, R"(["v1.2/","v1.3/"])"},
    {"node_version", "GET", "/x-nmos/node/v1.3/", nullptr, 200, Kind::Json,
     R"(["self/","sources/","flows/","devices/","senders/","receivers/"])"},
    {"node_bad_lone_version", "GET", "/x-nmos/node/v1.4", nullptr, 404, Kind::Json,
     R"({"code":404,"debug":null,"error":"not supported"})"},
    {"node_bad_version", "GET", "/x-nmos/node/v1.4/self", nullptr, 404, Kind::Json,
     R"({"code":404,"debug":null,"error":"not supported"})"},
    {"node_self_12", "GET", "/x-nmos/node/v1.2/self", nullptr, 200, Kind::Json, "{json12:node}"},
    {"node_self_13", "GET", "/x-nmos/node/v1.3/self/", nullptr, 200, Kind::Json, "{json13:node}"},
    {"node_senders", "GET", "/x-nmos/node/v1.3/senders/", nullptr, 200, Kind::Json, "{list13:senders}"},
    {"node_receivers", "GET", "/x-nmos/node/v1.2/receivers", nullptr, 200, Kind::Json, "{list12:receivers}"},
    {"node_one_sender", "GET", "/x-nmos/node/v1.3/senders/{tx1}", nullptr, 200, Kind::Json, "{json13:tx1}"},
    {"node_one_receiver", "GET", "/x-nmos/node/v1.2/receivers/{rx1}/", nullptr, 200, Kind::Json, "{json12:rx1}"},
    {"node_devices", "GET", "/x-nmos/node/v1.3/devices", nullptr, 200, Kind::Json, "{list13:devices}"},
    {"node_one_device", "GET", "/x-nmos/node/v1.2/devices/{dev0}", nullptr, 200, Kind::Json, "{json12:dev0}"},
    {"node_flows", "GET", "/x-nmos/node/v1.2/flows/", nullptr, 200, Kind::Json, "{list12:flows}"},
    {"node_one_flow", "GET", "/x-nmos/node/v1.3/flows/{flow1}", nullptr, 200, Kind::Json, "{json13:flow1}"},
    {"node_sources", "GET", "/x-nmos/node/v1.3/sources", nullptr, 200, Kind::Json, "{list13:sources}"},
    {"node_one_source", "GET", "/x-nmos/node/v1.2/sources/{src2}", nullptr, 200, Kind::Json, "{json12:src2}"},
    {"node_flow_as_source", "GET", "/x-nmos/node/v1.3/sources/{flow1}", nullptr, 404, Kind::Json,
     R"({"code":404,"debug":null,"error":"not supported"})"},
    {"node_device_wrong_id", "GET", "/x-nmos/node/v1.3/devices/{tx0}", nullptr, 404, Kind::Json,
     R"({"code":404,"debug":null,"error":"not supported"})"},
    {"node_get_target", "GET", "/x-nmos/node/v1.3/receivers/{rx0}/target", nullptr, 404, Kind::Json,
     R"({"code":404,"debug":null,"error":"not supported"})"},
    {"node_head", "HEAD", "/x-nmos/node/v1.3/self", nullptr, 404, Kind::Server404, nullptr},
    {"node_put_target", "PUT", "/x-nmos/node/v1.2/receivers/{rx0}/target",
     R"({"id": "2f0a6d8e-1c2b-4b7a-9d3e-5f6a7b8c9d0e", "label": "%s x"})", 202, Kind::Json,
     R"({"id": "2f0a6d8e-1c2b-4b7a-9d3e-5f6a7b8c9d0e", "label": "%s x"})"},
    {"node_put_sender_target", "PUT", "/x-nmos/node/v1.2/senders/{tx0}/target", "{}", 404, Kind::Server404, nullptr},
    {"node_options", "OPTIONS", "/x-nmos/node/v1.3/self", nullptr, 200, Kind::Cors, ""},
    // SDP files
    {"sdp", "GET", "/sdp/{tx0}", nullptr, 200, Kind::Sdp, "{sdp:tx0}"},
    {"sdp_trailing_slash", "GET", "/sdp/{tx1}/", nullptr, 200, Kind::Sdp, "{sdp:tx1}"},
    {"sdp_bare", "GET", "/sdp", nullptr, 404, Kind::Server404, nullptr},
    {"sdp_receiver", "GET", "/sdp/{rx0}", nullptr, 404, Kind::Server404, nullptr},
    // Regression: any byte after "/sdp" stood for the slash.
    {"sdp_other_separator", "GET", "/sdpX{tx0}", nullptr, 404, Kind::Server404, nullptr},
    {"sdp_dash_separator", "GET", "/sdp-{tx0}", nullptr, 404, Kind::Server404, nullptr},
    {"other_path", "GET", "/index.html", nullptr, 404, Kind::Server404, nullptr},
    {"other_options", "OPTIONS", "/anything", nullptr, 200, Kind::Cors, ""},
};

class WebApi : public ::testing::TestWithParam<RouteCase> {
protected:
    // googletest counts the table's tests as suite Nmos/WebApi and the TEST_F ones as suite
    // WebApi, so this runs once for each of them. The two suites therefore do not share a node,
    // and what the table's rows change is gone when the TEST_F tests start.
    static void SetUpTestSuite()
    {
        node = new WebApiNode(2, true);
        env = node->env();
        nmos = node->nmos();
    }
    static void TearDownTestSuite()
    {
        // Only the node is owned here: env and nmos are plain pointers into it and dangle from
        // this line on, hence the clearing. Its destructor also deletes the resources, so that the
        // next suite starts without those of this one.
        delete node;
        node = nullptr;
        nmos = nullptr;
        env = nullptr;
    }

    static QString idList(const QStringList& ids)
    {
        // Builds the listing by hand, without spaces and with a slash after each id: ids a and b
        // give ["a/","b/"], and no ids give [].
        QStringList quoted;
        for (const QString& id : ids)
            quoted.append(QLatin1Char('"') + id + QStringLiteral("/\""));
        return QLatin1Char('[') + quoted.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    static QString resourceList(const QStringList& ids, int version)
    {
        // Joins the single resources' texts with bare commas, so a list answer must hold each
        // resource exactly as its own path shows it. The version is 12 for the v1.2 paths and 13
        // for v1.3.
        QStringList parts;
        for (const QString& id : ids)
            parts.append(nmos->getResourceJson(id, version));
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }

    // Fills in ids and the node's current texts.
    static QByteArray expand(const char* text)
    {
        // A placeholder has one of two forms. {tx0} has a key alone and becomes that id;
        // {staged:rx0} has a key naming a text and an argument naming the resource, and becomes
        // that text. Since the node is asked on each call, the result depends on when expand() is
        // called, and the tests use this: a path is expanded before its request, an expected body
        // after it.
        QString s = QString::fromUtf8(text);
        const QStringList tx = nmos->getSenderIds();
        const QStringList rx = nmos->getReceiverIds();
        QHash<QString, QString> ids;
        // Only the first three of each kind have a placeholder. value() gives an empty string for
        // an index past the end, so with fewer resources the placeholder turns into nothing and
        // the request misses its path; it does not crash.
        for (int i = 0; i < 3; ++i) {
            ids.insert(QStringLiteral("tx%1").arg(i), tx.value(i));
            ids.insert(QStringLiteral("rx%1").arg(i), rx.value(i));
        }
        // Stored among the ids so that {json12:node} and {json13:node} find it by the same lookup
        // as any other resource.
        ids.insert(QStringLiteral("node"), nmos->getNodeId());
        for (int i = 0; i < 3; ++i) {
            ids.insert(QStringLiteral("dev%1").arg(i), nmos->getDeviceIds().value(i));
            ids.insert(QStringLiteral("flow%1").arg(i), nmos->getFlowIds().value(i));
            ids.insert(QStringLiteral("src%1").arg(i), nmos->getSourceIds().value(i));
        }
        // Arguments of the list12 and list13 keys: these name a kind and not a single resource, so
        // they have a table apart from ids.
        const QHash<QString, QStringList> kinds = {{QStringLiteral("senders"), tx},
                                                   {QStringLiteral("receivers"), rx},
                                                   {QStringLiteral("devices"), nmos->getDeviceIds()},
                                                   {QStringLiteral("flows"), nmos->getFlowIds()},
                                                   {QStringLiteral("sources"), nmos->getSourceIds()}};
        // The brace must be followed directly by lower-case letters or digits, and closed right
        // after the key or its argument. Ordinary JSON in the table is thus left alone: in
        // {"code":404} a quote follows the brace, and {} has no key at all. In "{rx2}" the quotes
        // stand outside the braces, so the id is filled in between them.
        static const QRegularExpression placeholder(QStringLiteral("\\{([a-z0-9]+)(?::([a-z0-9]+))?\\}"));
        QString out;
        int pos = 0;
        auto it = placeholder.globalMatch(s);
        while (it.hasNext()) {
            const auto m = it.next();
            // Copies the text between the last match and this one, then moves past the match. For
            // /sdp/{tx0}/ the match spans 5 to 10: the first five characters are copied, the id is
            // added, and the closing slash is left for the copy after the loop.
            out += s.mid(pos, m.capturedStart() - pos);
            pos = m.capturedEnd();
            const QString key = m.captured(1);
            // Empty for a key without an argument, and for list keys, whose argument is looked up
            // in kinds instead.
            const QString id = ids.value(m.captured(2));
            // The argument must be absent as well: a known id followed by a colon part is no id
            // placeholder and falls through to the comparisons below.
            if (ids.contains(key) && m.captured(2).isEmpty())
                out += ids.value(key);
            else if (key == QLatin1String("senderlist"))
                out += idList(tx);
            else if (key == QLatin1String("receiverlist"))
                out += idList(rx);
            else if (key == QLatin1String("staged"))
                out += nmos->getStagedTransport(id);
            else if (key == QLatin1String("active"))
                out += nmos->getActiveTransport(id);
            else if (key == QLatin1String("constraints"))
                out += nmos->getConstraints(id);
            else if (key == QLatin1String("sdp"))
                out += nmos->getTransportFile(id);
            else if (key == QLatin1String("json12"))
                out += nmos->getResourceJson(id, 12);
            else if (key == QLatin1String("json13"))
                out += nmos->getResourceJson(id, 13);
            else if (key == QLatin1String("list13"))
                out += resourceList(kinds.value(m.captured(2)), 13);
            else if (key == QLatin1String("list12"))
                out += resourceList(kinds.value(m.captured(2)), 12);
            else
                out += m.captured(0);  // JSON text that only looks like a placeholder
        }
        // The rest after the last match, or the whole text when nothing matched.
        out += s.mid(pos);
        return out.toUtf8();
    }

    static WebResponse exchange(const QByteArray& request) { return node->exchange(request); }

    // Static because googletest makes a new fixture object for each test, while the node is built
    // once per suite. They are set before the suite's first test and cleared after its last.
    static WebApiNode* node;
    static WebApiTestEnv* env;
    static Nmos* nmos;
};
WebApiNode* WebApi::node = nullptr;
WebApiTestEnv* WebApi::env = nullptr;
Nmos* WebApi::nmos = nullptr;

TEST_P(WebApi, AnswersWithExactBytes)
{
    const RouteCase& c = GetParam();
    const QByteArray body = c.body ? expand(c.body) : QByteArray();
    // The path is expanded before the request goes out. Its ids must be real by then, or the row
    // would test an unknown resource instead of the one it names.
    const WebResponse r = exchange(webRequest(c.method, expand(c.path), c.body ? body : QByteArray()));
    ASSERT_TRUE(r.ok) << r.raw.toStdString();
    EXPECT_EQ(c.status, r.status) << r.raw.toStdString();
    EXPECT_EQ(QByteArray("Kestrin/2.71 (Win32; E21)"), r.header("Server"));
    switch (c.kind) {
    case Kind::Json:
    case Kind::Sdp:
        EXPECT_EQ(kJsonHeaders, r.handlerHeaderNames());
        EXPECT_EQ(QByteArray("no-cache"), r.header("Cache-Control"));
        EXPECT_EQ(QByteArray("*"), r.header("Access-Control-Allow-Origin"));
        EXPECT_EQ(QByteArray("GET, PUT, POST, HEAD, OPTIONS, PATCH, DELETE"), r.header("Access-Control-Allow-Methods"));
        EXPECT_EQ(QByteArray("Content-Type, Accept"), r.header("Access-Control-Allow-Headers"));
        EXPECT_EQ(QByteArray("3600"), r.header("Access-Control-Max-Age"));
        if (c.kind == Kind::Json) {
            EXPECT_EQ(QByteArray("application/json"), r.header("Content-Type"));
            // Expanded only now, after the answer: for a PATCH row, {staged:rx0} is the state the
            // request left behind, not the one it found. The line feed is the handler's, added
            // after the JSON, and is not part of the node's text.
            EXPECT_EQ(expand(c.expected) + '\n', r.body);
        } else {
            EXPECT_EQ(QByteArray("application/sdp"), r.header("Content-Type"));
            const QByteArray sdp = expand(c.expected);
            // Without this the next comparison would also pass if the node had no file for the
            // sender and both sides were empty. SDP is sent as it is, with no line feed added.
            EXPECT_TRUE(sdp.startsWith("v=0\n"));
            EXPECT_EQ(sdp, r.body);
        }
        break;
    case Kind::Cors:
        EXPECT_EQ(kCorsHeaders, r.handlerHeaderNames());
        EXPECT_TRUE(r.body.isEmpty());
        break;
    case Kind::Server404:
        // An answer to HEAD never has a body in HTTP, so the page's title cannot be looked for and
        // only its absence is checked.
        if (QByteArray(c.method) == "HEAD") {
            EXPECT_TRUE(r.body.isEmpty());
        } else {
            EXPECT_TRUE(r.body.contains("<title>404 Not Found</title>")) << r.body.toStdString();
        }
        // Tells the server's own 404 from one made by the handler: the latter is JSON and carries
        // the cross-origin headers, this one must not.
        EXPECT_FALSE(r.handlerHeaderNames().contains("Access-Control-Allow-Origin"));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Nmos, WebApi, ::testing::ValuesIn(kRoutes),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(WebApi, ImmediatePatchOverHttpActivatesWithinTheRequest)
{
    // The TEST_F tests that change a sender or receiver pick it by index, here 3, so that they
    // seldom meet on the same one. An index past the end would give an empty id and a path that
    // matches no receiver, which the status check below would catch.
    const QString rx = nmos->getReceiverIds().value(3);
    const QByteArray path = "/x-nmos/connection/v1.1/single/receivers/" + rx.toUtf8() + "/staged";
    const WebResponse r = exchange(webRequest(
        "PATCH", path, R"({"master_enable":false,"activation":{"mode":"activate_immediate"}})"));
    ASSERT_EQ(200, r.status) << r.raw.toStdString();
    // The answer still names the mode, although the staged parameters have been cleared by the
    // time they are read below. The body can therefore not be compared with getStagedTransport(),
    // as the other PATCH answers are.
    EXPECT_TRUE(r.body.contains(R"("mode":"activate_immediate")"));
    // Read straight after the exchange, without serving further events: the activation has to be
    // finished when the answer arrives, not at some later tick.
    EXPECT_TRUE(nmos->getActiveTransport(rx).contains(R"("master_enable":false)"));
    EXPECT_TRUE(nmos->getStagedTransport(rx).startsWith(
        R"({"activation":{"activation_time":null,"mode":null,"requested_time":null})"));
}

TEST_F(WebApi, ScheduledPatchOverHttpActivatesWithinOneTick)
{
    const QString tx = nmos->getSenderIds().value(4);
    // The fake clock is set to 5000 s, and the patch asks for 5000:500000000, seconds and
    // nanoseconds, which is 5000.5 s. It must be set before the request, since the requested time
    // only lies ahead in relation to this clock.
    env->setTimeNs(5000000000000ull);
    const QByteArray path = "/x-nmos/connection/v1.1/single/senders/" + tx.toUtf8() + "/staged";
    const WebResponse r = exchange(webRequest(
        "PATCH", path,
        R"({"master_enable":false,"activation":{"mode":"activate_scheduled_absolute","requested_time":"5000:500000000"}})"));
    // 202 and not 200: the request is accepted, but its activation is still to come.
    ASSERT_EQ(202, r.status) << r.raw.toStdString();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 250);
    // The fake clock is still half a second short of the requested time, so however much real time
    // has passed the sender must remain enabled.
    EXPECT_TRUE(nmos->getActiveTransport(tx).contains(R"("master_enable":true)"));
    // Exactly the requested time, 5000.5 s in nanoseconds: an activation is due when the clock
    // reaches it, not only once it has gone past.
    env->setTimeNs(5000500000000ull);
    // The work tick runs every 100 ms: give it two.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    // Two clocks are at work. The fake one decides whether the activation is due, but the tick
    // that looks at it is a real timer, so real time has to pass too. processEvents() returns as
    // soon as nothing is pending, hence the loop up to the deadline.
    while (std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(nmos->getActiveTransport(tx).contains(R"("master_enable":false)"));
}

// Regression: members of the wrong JSON type were converted and answered
// 200 ("master_enable":"yes" disabled the sender). Each must be refused whole.
TEST_F(WebApi, WrongJsonTypesAreRefusedAndChangeNothing)
{
    // Each body is well-formed JSON with one member of the wrong type. Two of them put a valid
    // change first: sender_activation_number also sets master_enable, and the second-leg case
    // gives leg 0 a new destination. They show that a refusal is all or nothing, and that the good
    // part is not applied before the bad one is found.
    const struct {
        const char* name;
        bool sender;
        const char* body;
    } cases[] = {
        {"sender_master_enable_text", true, R"({"master_enable":"yes"})"},
        {"receiver_master_enable_number", false, R"({"master_enable":0})"},
        {"sender_activation_number", true, R"({"master_enable":false,"activation":5})"},
        {"receiver_activation_text", false, R"({"activation":"activate_immediate"})"},
        {"sender_transport_params_object", true, R"({"transport_params":{}})"},
        {"receiver_transport_params_null", false, R"({"transport_params":null})"},
        {"sender_leg_number", true, R"({"transport_params":[5]})"},
        {"sender_second_leg_rtp_enabled_text", true,
         R"({"transport_params":[{"destination_ip":"239.9.9.9"},{"rtp_enabled":"true"}]})"},
        {"receiver_rtp_enabled_null", false, R"({"transport_params":[{"rtp_enabled":null}]})"},
        {"sender_destination_ip_number", true, R"({"transport_params":[{"destination_ip":239}]})"},
        {"sender_source_ip_array", true, R"({"transport_params":[{"source_ip":["10.0.0.1"]}]})"},
        {"receiver_interface_ip_object", false, R"({"transport_params":[{"interface_ip":{}}]})"},
        {"receiver_multicast_ip_number", false, R"({"transport_params":[{"multicast_ip":1}]})"},
        {"receiver_source_ip_bool", false, R"({"transport_params":[{"source_ip":true}]})"},
        {"receiver_sender_id_number", false, R"({"sender_id":1})"},
        {"sender_receiver_id_object", true, R"({"receiver_id":{}})"},
    };
    const QByteArray tx = "/x-nmos/connection/v1.1/single/senders/" + nmos->getSenderIds().value(5).toUtf8();
    const QByteArray rx = "/x-nmos/connection/v1.1/single/receivers/" + nmos->getReceiverIds().value(5).toUtf8();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = (c.sender ? tx : rx) + "/staged";
        // Read anew for each case, so that a case is measured against the state just before it and
        // one failure does not spread to the rows that follow.
        const WebResponse before = exchange(webRequest("GET", path));
        ASSERT_EQ(200, before.status);
        const WebResponse r = exchange(webRequest("PATCH", path, c.body));
        EXPECT_EQ(400, r.status) << r.raw.toStdString();
        const QJsonObject error = QJsonDocument::fromJson(r.body).object();
        EXPECT_EQ(400, error.value("code").toInt());
        EXPECT_EQ(QStringLiteral("bad parameters"), error.value("error").toString());
        // Only asks that the client is told something about the cause; the wording is left free
        // here.
        EXPECT_FALSE(error.value("debug").toString().isEmpty()) << r.body.toStdString();
        // The whole staged text is compared, so a change to any member shows, not just to the one
        // that was sent with a wrong type.
        EXPECT_EQ(before.body, exchange(webRequest("GET", path)).body);
    }
    // Null and "auto" stay values a controller may send where IS-05 has them.
    const QByteArray txNulls =
        R"({"receiver_id":null,"transport_params":[{"destination_ip":"auto","source_ip":"auto"}]})";
    const QByteArray rxNulls =
        R"({"sender_id":null,"transport_params":[{"interface_ip":"auto","multicast_ip":null,"source_ip":null}]})";
    // These go to the same sender and receiver as the refused bodies and must be accepted. They
    // come after the loop because they do change the staged parameters.
    EXPECT_EQ(200, exchange(webRequest("PATCH", tx + "/staged", txNulls)).status);
    EXPECT_EQ(200, exchange(webRequest("PATCH", rx + "/staged", rxNulls)).status);
}

TEST_F(WebApi, HttpOneZeroSenderPatchGetsALengthOrAClose)
{
    const QString tx = nmos->getSenderIds().value(2);
    // Written out by hand for its HTTP/1.0 request line; the length of 2 is that of the body {}.
    // HTTP/1.0 knows no chunked coding, so a client can find the end of the answer only by a
    // Content-Length or by the connection closing.
    const QByteArray request = "PATCH /x-nmos/connection/v1.0/single/senders/" + tx.toUtf8() +
                               "/staged HTTP/1.0\r\nContent-Length: 2\r\n\r\n{}";
    const WebResponse r = exchange(request);
    ASSERT_TRUE(r.ok) << r.raw.toStdString();
    EXPECT_EQ(200, r.status);
    // The empty patch changes nothing, so the staged text read after the request is also the one
    // the answer was made from.
    EXPECT_EQ(nmos->getStagedTransport(tx).toUtf8() + '\n', r.body);
}

// Regression: a client that waits for "100 Continue" before its body (as HTTP/1.1 clients do)
// was never sent one, and its PATCH was answered 400 once the body pace ran out.
TEST_F(WebApi, ExpectContinueIsAnsweredBeforeTheBodyOnlyWhenTheBodyIsWanted)
{
    const QByteArray rx = "/x-nmos/connection/v1.1/single/receivers/" + nmos->getReceiverIds().value(2).toUtf8();
    const QByteArray body = R"({"master_enable":false})";
    // The declared length is a field of its own because it need not match the body: too_large
    // announces 5000000 bytes while the body has 23, so its 413 has to be decided from the head.
    // The refusals for the unknown receiver and the unknown expectation must likewise come without
    // a 100 before them. The HTTP/1.0 row is answered normally, as the expectation has no meaning
    // in that version and is ignored.
    const struct {
        const char* name;
        QByteArray path;
        const char* version;
        const char* expect;
        QByteArray length;
        bool continues;  // a 100 comes, then the body is sent; otherwise it is sent with the head
        int status;
    } cases[] = {
        {"waits_for_the_100", rx + "/staged", "HTTP/1.1", "100-continue", QByteArray::number(body.size()), true, 200},
        {"unknown_receiver", rx + "x/staged", "HTTP/1.1", "100-continue", QByteArray::number(body.size()), false, 404},
        {"too_large", rx + "/staged", "HTTP/1.1", "100-continue", "5000000", false, 413},
        {"other_expectation", rx + "/staged", "HTTP/1.1", "something", QByteArray::number(body.size()), false, 417},
        {"http10", rx + "/staged", "HTTP/1.0", "100-continue", QByteArray::number(body.size()), false, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray head = "PATCH " + c.path + ' ' + c.version +
                                "\r\nConnection: close\r\nContent-Type: application/json\r\nExpect: " + c.expect +
                                "\r\nContent-Length: " + c.length + "\r\n\r\n";
        const bool http10 = QByteArray(c.version) == "HTTP/1.0";
        WebResponse r;
        QByteArray interim;
        // Read here and captured by value, so that the callback works on bytes and a port number
        // alone and does not touch the node while this thread is serving its events.
        const int port = nmos->httpPort();
        runWhileServingEvents([&] {
            // An HTTP/1.0 client sends its body at once: its first answer must be the final one.
            r = http10 ? webExchange(port, head + body) : webExchangeAfterContinue(port, head, body, &interim);
        });
        // Compared as exact bytes, blank line included: an interim answer is a status line and an
        // empty header block, and the final answer follows on the same connection. For rows that
        // get no 100 nothing may have been collected.
        EXPECT_EQ(c.continues ? QByteArray("HTTP/1.1 100 Continue\r\n\r\n") : QByteArray(), interim);
        EXPECT_EQ(c.status, r.status) << r.raw.toStdString();
    }
    // The body did reach the receiver: the first and last rows were answered 200, and both carry
    // the same change.
    EXPECT_TRUE(nmos->getStagedTransport(nmos->getReceiverIds().value(2)).contains(R"("master_enable":false)"));
}

// The answers keep their rendered texts: each change must show in the very
// next answer, never an older rendering. Every case first reads its answers so
// that they are kept, then changes the node, over HTTP or through the card.
// The fake's clock stands still here: the version text alone would not tell
// the old rendering from the new.
TEST_F(WebApi, ChangesShowInTheNextGet)
{
    // Expands the body as well as the path, so a patch can name another resource, as in
    // "receiver_id":"{rx1}". A patch that is not answered 200 is reported here, before the answers
    // are compared.
    const auto patch = [](const char* path, const char* body) {
        const WebResponse r = exchange(webRequest("PATCH", expand(path), expand(body)));
        EXPECT_EQ(200, r.status) << r.raw.toStdString();
    };
    FakeHW* fake = env->fake();
    // Kept for the end of the test, where the card gets its own label back.
    const QString label = fake->getDeviceLabel(0);
    // Each case pairs one change with the paths whose answers it must alter. The cases run in
    // order on the same node and are not undone in between, so a later one starts from what the
    // earlier ones left: rx0 is activated with the port staged by the first case.
    const struct {
        const char* name;
        std::function<void()> change;
        std::vector<std::pair<const char*, const char*>> answers;  // path, expected body
    } cases[] = {
        {"staged_patch",
         [&] {
             patch("/x-nmos/connection/v1.1/single/receivers/{rx0}/staged",
                   R"({"transport_params":[{"destination_port":5123}]})");
         },
         {{"/x-nmos/connection/v1.1/single/receivers/{rx0}/staged", "{staged:rx0}"}}},
        {"sender_activation",
         [&] {
             patch("/x-nmos/connection/v1.1/single/senders/{tx0}/staged",
                   R"({"master_enable":true,"receiver_id":"{rx1}","activation":{"mode":"activate_immediate"}})");
         },
         {{"/x-nmos/connection/v1.1/single/senders/{tx0}/active", "{active:tx0}"},
          {"/x-nmos/node/v1.3/senders/", "{list13:senders}"},
          {"/x-nmos/node/v1.2/senders/{tx0}", "{json12:tx0}"}}},
        {"receiver_activation",
         [&] {
             patch("/x-nmos/connection/v1.0/single/receivers/{rx0}/staged",
                   R"({"sender_id":"{tx1}","activation":{"mode":"activate_immediate"}})");
         },
         {{"/x-nmos/connection/v1.0/single/receivers/{rx0}/active", "{active:rx0}"},
          {"/x-nmos/connection/v1.0/single/receivers/{rx0}/staged", "{staged:rx0}"},
          {"/x-nmos/node/v1.3/receivers/", "{list13:receivers}"}}},
        {"card_video_format",
         [&] {
             // Setting the fake's format does not pass through the node; updateResources() then
             // has it take in the card's state. The other card cases follow the same two steps.
             env->setVideoFormat(0, 1, QRX4_FORMAT_720p50);
             nmos->updateResources(0);
         },
         {{"/x-nmos/node/v1.3/flows/", "{list13:flows}"},
          {"/x-nmos/node/v1.2/flows/", "{list12:flows}"},
          {"/x-nmos/node/v1.3/sources/{src0}", "{json13:src0}"}}},
        {"card_label",
         [&] {
             fake->setDeviceLabel(0, QStringLiteral("Studio B"));
             nmos->updateResources(0);
         },
         {{"/x-nmos/node/v1.3/devices/", "{list13:devices}"},
          {"/x-nmos/node/v1.3/receivers/{rx1}", "{json13:rx1}"},
          {"/x-nmos/node/v1.2/senders/", "{list12:senders}"}}},
        {"card_leg_off",
         [&] {
             // Repeats the call that restores the leg at the end of the test, apart from the last
             // argument, so that only the enabled flag is switched between the two.
             env->setLeg(0, 1, 1, 1, "", "5011", "239.1.1.1", "5011", false);
             nmos->updateResources(0);
         },
         {{"/x-nmos/connection/v1.1/single/senders/{tx0}/active", "{active:tx0}"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> before;
        // This read does two jobs: it makes the server render and keep the answer, and it records
        // the old text for the comparison below. Without it the change would be followed by a
        // first rendering, which can never be stale.
        for (const auto& answer : c.answers)
            before.append(exchange(webRequest("GET", expand(answer.first))).body);
        c.change();
        for (int i = 0; i < int(c.answers.size()); ++i) {
            SCOPED_TRACE(c.answers[i].first);
            const QByteArray now = exchange(webRequest("GET", expand(c.answers[i].first))).body;
            // The expected text is asked of the node after the change, so this finds an HTTP
            // answer that lags behind the node.
            EXPECT_EQ(expand(c.answers[i].second) + '\n', now);
            // Needed beside the comparison above: if the change had no effect, or the node's own
            // text were stale as well, both sides would be equal and wrong. Each change must
            // therefore alter every answer listed for it.
            EXPECT_NE(before[i], now);
        }
    }
    // Puts the card back for the tests that share this node, with one updateResources() at the end
    // to take in all three settings. What was patched over HTTP stays, but it was done to tx0 and
    // rx0, which no other TEST_F test picks.
    env->resetCard();
    fake->setDeviceLabel(0, label);
    env->setLeg(0, 1, 1, 1, "", "5011", "239.1.1.1", "5011", true);
    nmos->updateResources(0);
}

// A request logs only the kinds that are on; its lines read as they always
// did, the JSON shown indented.
TEST_F(WebApi, RequestLogLinesOnlyWhenTheirKindIsOn)
{
    const QByteArray path = "/x-nmos/node/v1.3/senders/";
    // Collects the messages logged so far from source files with this ending; lines from other
    // parts of the node would make the comparison depend on timing.
    const auto handlerLines = [] {
        // Log messages reach the fake as queued events, so they have to be delivered before the
        // list is read.
        QCoreApplication::processEvents();
        QStringList lines;
        for (const FakeHW::LoggedMessage& m : env->fake()->loggedMessages()) {
            if (m.file.endsWith(QLatin1String("requesthandler.cpp")))
                lines.append(m.msg);
        }
        return lines;
    };
    // The fake keeps the messages of earlier tests too, so this list is the baseline for both
    // halves of the test.
    const QStringList earlier = handlerLines();
    AppLog::setOn(AppLog::Debug, false);
    EXPECT_EQ(200, exchange(webRequest("GET", path)).status);
    // Comparing the whole list shows that the request added no line at all while Debug was off.
    EXPECT_EQ(earlier, handlerLines());

    AppLog::setOn(AppLog::Debug, true);
    const WebResponse r = exchange(webRequest("GET", path));
    ASSERT_EQ(200, r.status);
    // The first request added nothing, so whatever lies beyond the baseline belongs to the second
    // one.
    const QStringList lines = handlerLines().mid(earlier.size());
    // Parsing the answer drops its closing line feed, and Qt's writer then gives the indented form
    // that the log line has to show.
    const QString indented = QString::fromUtf8(QJsonDocument::fromJson(r.body).toJson(QJsonDocument::Indented));
    EXPECT_EQ(QStringList({QStringLiteral("Node Request Handler GET: /x-nmos/node/v1.3/senders/"),
                           QStringLiteral("response: ") + indented}),
              lines);
}

// Regression: a body cut short (its peer gone, or dropped for its pace) was used as far as it
// had come, and a part that parsed was applied as if it were the whole request.
TEST_F(WebApi, ABodyThatDidNotArriveWholeIsNeverActedOn)
{
    const QByteArray tx = "/x-nmos/connection/v1.1/single/senders/" + nmos->getSenderIds().value(1).toUtf8();
    const QByteArray rx = "/x-nmos/connection/v1.1/single/receivers/" + nmos->getReceiverIds().value(1).toUtf8();
    // Would disable the sender or receiver and activate at once if it were obeyed, so acting on it
    // would show in the active parameters without waiting for a tick.
    const QByteArray patch = R"({"master_enable":false,"activation":{"mode":"activate_immediate"}})";
    const QByteArray bulk = R"([{"id":")" + nmos->getSenderIds().value(1).toUtf8() +
                            R"(","params":{"master_enable":false,"activation":{"mode":"activate_immediate"}}}])";
    // Each body is complete JSON by itself, so parsing it cannot tell that bytes are missing; only
    // the declared length can. The watched path is the one where the request would take effect:
    // the active parameters and not the staged ones that the PATCH is addressed to.
    const struct {
        const char* name;
        const char* method;
        QByteArray path;
        QByteArray body;
        QByteArray watched;  // what must not change
    } cases[] = {
        {"sender_patch", "PATCH", tx + "/staged", patch, tx + "/active"},
        {"receiver_patch", "PATCH", rx + "/staged", patch, rx + "/active"},
        {"bulk_senders", "POST", "/x-nmos/connection/v1.1/bulk/senders", bulk, tx + "/active"},
        {"target", "PUT", "/x-nmos/node/v1.3/receivers/" + nmos->getReceiverIds().value(1).toUtf8() + "/target",
         R"({})", rx + "/active"},
    };
    // The sender and receiver are used by more than one case, so the watched answer is read again
    // before each request.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WebResponse before = exchange(webRequest("GET", c.watched));
        ASSERT_EQ(200, before.status);
        // The length promises 100 bytes more than ever come.
        const QByteArray request = QByteArray(c.method) + ' ' + c.path + " HTTP/1.1\r\nConnection: close\r\n" +
                                   "Content-Type: application/json\r\nContent-Length: " +
                                   QByteArray::number(c.body.size() + 100) + "\r\n\r\n" + c.body;
        WebResponse r;
        const int port = nmos->httpPort();
        runWhileServingEvents([&] { r = webExchange(port, request, 30000, true); });
        EXPECT_EQ(400, r.status) << r.raw.toStdString();
        // The status alone would not do: a body refused for its content is answered 400 too. The
        // text ties the refusal to the missing bytes.
        EXPECT_TRUE(r.body.contains("did not arrive whole")) << r.body.toStdString();
        EXPECT_EQ(before.body, exchange(webRequest("GET", c.watched)).body);
    }
}

// Regression: the target echo went through UTF-8 and replaced non-ASCII text.
TEST_F(WebApi, TargetEchoKeepsTheBytesAsReceived)
{
    const QString rx = nmos->getReceiverIds().value(1);
    // The two bytes c3 a9 are é in UTF-8, spelled as escapes so that the test does not depend on
    // how this source is encoded. A hex escape takes in every hex digit that follows it, so the
    // next character must not be one; here it is the closing quote.
    const QByteArray body("{\"id\":\"2f0a6d8e-1c2b-4b7a-9d3e-5f6a7b8c9d0e\",\"label\":\"caf\xc3\xa9\"}");
    const WebResponse r =
        exchange(webRequest("PUT", "/x-nmos/node/v1.3/receivers/" + rx.toUtf8() + "/target", body));
    ASSERT_EQ(202, r.status) << r.raw.toStdString();
    // Compared as bytes, without going through QString, which could hide a replaced character by
    // converting both sides alike. The line feed is the only addition.
    EXPECT_EQ(body + '\n', r.body);
}

// Regression: [], null, "x", an id of 100,000 characters or an object as id were answered 202
// and stored as the receiver's subscription.
TEST_F(WebApi, ATargetBodyIsCheckedBeforeItIsAnswered)
{
    const QString rx = nmos->getReceiverIds().value(1);
    const QByteArray id = "2f0a6d8e-1c2b-4b7a-9d3e-5f6a7b8c9d0e";
    // The id must be a UUID in the plain lower-case form: braces and capitals are refused, though
    // QUuid would parse both. An object without members is valid and ends the subscription, while
    // one that has other members but no id is refused. The debug text is compared as a prefix, so
    // a message may go on after the part given here.
    const struct {
        const char* name;
        QByteArray body;
        const char* debug;  // start of the debug; null: 202
    } cases[] = {
        {"unsubscribe", "{}", nullptr},
        {"sender", R"({"id":")" + id + R"(","manifest_href":"http://192.0.2.1:1/sdp","label":"x"})", nullptr},
        {"sender_without_manifest", R"({"id":")" + id + R"("})", nullptr},
        {"array", "[]", "the body must be an object"},
        {"null", "null", "the body must be an object"},
        {"text", R"("x")", "the body must be an object"},
        {"empty", "", ""},
        {"not_utf8", "{\"id\":\"\xff\"}", ""},
        {"repeated_member", R"({"id":{},"id":{}})", ""},
        {"no_id", R"({"manifest_href":"http://192.0.2.1/sdp"})", "id: must be a UUID text"},
        {"id_object", R"({"id":{}})", "id: must be a UUID text"},
        // Long, yet within the largest body a client may send.
        {"id_long", "{\"id\":\"" + QByteArray(60000, 'a') + "\"}", "id: must be a UUID text"},
        {"id_braces", R"({"id":"{2f0a6d8e-1c2b-4b7a-9d3e-5f6a7b8c9d0e}"})", "id: must be a UUID text"},
        {"id_capitals", R"({"id":"2F0A6D8E-1C2B-4B7A-9D3E-5F6A7B8C9D0E"})", "id: must be a UUID text"},
        {"manifest_null", R"({"id":")" + id + R"(","manifest_href":null})", "manifest_href: must be a URL text"},
        {"manifest_file", R"({"id":")" + id + R"(","manifest_href":"file:///etc/hosts"})",
         "manifest_href: not an http URL"},
        {"manifest_https", R"({"id":")" + id + R"(","manifest_href":"https://192.0.2.1/sdp"})",
         "manifest_href: https is not fetched, only http"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The receiver's Node API resource is where its subscription shows, so this is the text
        // that a refused target must leave as it was.
        const QByteArray before = exchange(webRequest("GET", "/x-nmos/node/v1.3/receivers/" + rx.toUtf8())).body;
        const WebResponse r =
            exchange(webRequest("PUT", "/x-nmos/node/v1.3/receivers/" + rx.toUtf8() + "/target", c.body));
        // Accepted bodies are echoed with a line feed. They may change the subscription, so the
        // comparison with the earlier resource is skipped for them.
        if (!c.debug) {
            EXPECT_EQ(202, r.status) << r.raw.toStdString();
            EXPECT_EQ(c.body + '\n', r.body);
            continue;
        }
        EXPECT_EQ(400, r.status) << r.raw.toStdString();
        const QJsonObject answer = QJsonDocument::fromJson(r.body).object();
        EXPECT_EQ(400, answer.value("code").toInt());
        EXPECT_TRUE(answer.value("debug").toString().startsWith(QLatin1String(c.debug)))
            << answer.value("debug").toString().toStdString();
        EXPECT_EQ(before, exchange(webRequest("GET", "/x-nmos/node/v1.3/receivers/" + rx.toUtf8())).body);
    }
}

}  // namespace

namespace {

// A node whose card has no streams: the lists are two brackets, not an error.
TEST(WebApiEmptyNode, ListsWithoutStreamsAreEmptyArrays)
{
    // Declared before the node, so that it is destroyed after it: the node holds a pointer to the
    // environment's card. No createResources() call follows, which leaves the lists empty.
    WebApiTestEnv env;
    Nmos nmos(nullptr, env.hw(), nullptr);
    nmos.setHttpEndpoint(0, QStringLiteral("127.0.0.1"));
    nmos.init(1);
    const int port = nmos.httpPort();
    // Port 0 was asked for, which lets the system choose one; a 0 here means that no server is
    // listening, and the requests below could not work.
    ASSERT_NE(0, port);
    const char* const paths[] = {"/x-nmos/connection/v1.1/single/senders", "/x-nmos/connection/v1.0/single/receivers/",
                                 "/x-nmos/node/v1.3/senders", "/x-nmos/node/v1.2/devices/"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        WebResponse r;
        runWhileServingEvents([&] { r = webExchange(port, webRequest("GET", path)); });
        EXPECT_EQ(200, r.status);
        EXPECT_EQ(QByteArray("[]\n"), r.body);
    }
    // The node object lives until the end of the scope, so it is disabled before the resources are
    // deleted under it.
    nmos.enable(false);
    Resource::deleteAll();
}

TEST(WebServerLifecycle, SecondStopDoesNothingAndPortIsFreedForAnotherStart)
{
    WebApiTestEnv env;
    Nmos nmos(nullptr, env.hw(), nullptr);
    // The node is not initialised in this test: it only serves as the server's argument, and start
    // and stop are called directly on the server.
    WebServer server(&nmos);
    ASSERT_TRUE(server.start("host1", 0, "127.0.0.1"));
    // Has to be read while the server runs, because port() falls back to 0 once it is stopped and
    // the number is needed again below.
    const int port = server.port();
    EXPECT_NE(0, port);
    server.stop();
    EXPECT_EQ(0, server.port());
    server.stop();
    EXPECT_EQ(0, server.port());
    WebServer again(&nmos);
    // Asks for the very number the first server had. This start can succeed only if stop() gave up
    // the listening socket, as the first server object still exists at this point.
    EXPECT_TRUE(again.start("host1", quint16(port), "127.0.0.1"));
    again.stop();
}

}  // namespace
