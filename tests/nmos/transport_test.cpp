/*
 * Exercises Transport, the object behind a sender's or receiver's staged and active connection
 * parameters, against a fake card. Most tests set the card's legs, build transports by resource
 * id, push a PATCH body through parsePatch and compare toJson or single legs with expected text.
 * Activation is tested with two transports of one resource: the staged one takes the patch, then
 * activateFrom copies it to the active one and resolves "auto" values. The card state in env is
 * shared by all transports of a test, so the order of card changes, patches and activations
 * decides the result. The TaiString and SdpReader tests need no card and call parsers directly.
 */
#include "nmos/transport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "nmos/receiver.h"
#include "nmos/resource.h"
#include "nmos/sender.h"
#include "tests/nmos/support/fakehw.h"
#include "tests/nmos/webapitestenv.h"

namespace {

// Compared as a whole string, so it also pins the format: compact JSON with the members in
// alphabetical order, as QJsonObject keeps them. A receiver's unset multicast_ip and source_ip are
// null, while its port and interface_ip are "auto".
const char kFreshReceiver1[] =
    R"({"activation":{"activation_time":null,"mode":null,"requested_time":null},"master_enable":true,)"
    R"("sender_id":null,"transport_file":{"data":null,"type":null},"transport_params":[)"
    R"({"destination_port":"auto","interface_ip":"auto","multicast_ip":null,"rtp_enabled":true,"source_ip":null}]})";
// A sender renders no transport_file member, and its unset addresses and ports are all "auto",
// with no null in the leg. The leg-dropping test further down reuses this text to show that a
// refreshed transport looks like a new one.
const char kFreshSender1[] =
    R"({"activation":{"activation_time":null,"mode":null,"requested_time":null},"master_enable":true,)"
    R"("receiver_id":null,"transport_params":[)"
    R"({"destination_ip":"auto","destination_port":"auto","rtp_enabled":true,"source_ip":"auto","source_port":"auto"}]})";

// The connection address stands at session level and there is no source-filter line. The only hint
// of a source is the origin line, which parseSdp reports but a receiver's leg must not take over.
const char kSingleSdp[] =
    "v=0\no=- 1 1 IN IP4 10.0.0.5\ns=x\nc=IN IP4 239.0.0.1/64\nt=0 0\nm=video 5004 RTP/AVP 96\n";
// Each section has its own address, port and source filter, and all of them differ between the
// two. If a reader mixed up the sections or read one twice, at least one compared value would be
// wrong.
const char kDupSdp[] =
    "v=0\no=- 1 1 IN IP4 10.0.0.5\ns=x\nt=0 0\na=group:DUP 1 2\n"
    "m=video 5004 RTP/AVP 96\nc=IN IP4 239.0.0.1/64\na=source-filter: incl IN IP4 239.0.0.1 10.0.0.5\na=mid:1\n"
    "m=video 5006 RTP/AVP 96\nc=IN IP4 239.0.1.1/64\na=source-filter: incl IN IP4 239.0.1.1 10.0.1.5\na=mid:2\n";

// The card's leg configuration used by most tests: both legs set, so a test
// picks single or dual path by the enable flags.
void setCardLegs(WebApiTestEnv& env, int format, bool leg0, bool leg1)
{
    // The four texts are source address, source port, destination address and destination port. No
    // value is shared with the other leg, so a resolved value shows which leg it came from: 5010
    // is leg 0 and 5011 is leg 1.
    env.setLeg(0, 1, format, 0, "192.168.10.5", "5000", "239.10.0.1", "5010", leg0);
    env.setLeg(0, 1, format, 1, "192.168.11.5", "5001", "239.11.0.1", "5011", leg1);
}

// Gives each test a fresh card environment with one video sender, tx-1, and one video receiver,
// rx-1. Tests reach these resources through transports built by id.
class TransportTest : public ::testing::Test {
protected:
    // make() hands Transport nothing but an id, so the ids given here must stay the same as those
    // the tests ask for. Both resources exist before a test body sets the card's legs, so later
    // leg changes must reach them through the card.
    void SetUp() override
    {
        sender = new Sender(QStringLiteral("Video Sender"), QStringLiteral("tx-1"), ResourceFormat::Video,
                            QStringLiteral("dev"), QStringLiteral("flow"), 1, 0, env.hw());
        receiver = new Receiver(QStringLiteral("Video Receiver"), QStringLiteral("rx-1"), ResourceFormat::Video,
                                QStringLiteral("dev"), 1, 0, env.hw());
    }
    // The fixture never deletes sender and receiver itself. deleteAll is the one cleanup, and it
    // also has to cover tx-2, which activatedDualSender creates without keeping a pointer.
    void TearDown() override { Resource::deleteAll(); }

    // The transport gets owner as its parent, so no test deletes what it makes. The children go
    // with the fixture, which is after TearDown, so a transport is destroyed when the resources
    // are already gone.
    Transport* make(const char* id) { return new Transport(env.hw(), QString::fromLatin1(id), &owner); }
    // Sender tx-2, whose constraints list two legs, staged with `body`; its active transport.
    Transport* activatedDualSender(const char* body)
    {
        // This has to come before the sender is constructed: tx-2 must see both paths enabled for
        // its constraints to list two legs.
        env.fake()->setDualPath(0, 1, true, true);
        new Sender(QStringLiteral("Dual Sender"), QStringLiteral("tx-2"), ResourceFormat::Video, QStringLiteral("dev"),
                   QStringLiteral("flow"), 1, 0, env.hw());
        Transport* staged = make("tx-2");
        // The active transport is built before the patch and never sees it directly. Whatever it
        // shows afterwards came through activateFrom.
        Transport* active = make("tx-2");
        bool activation = false;
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions return without a value and
        // so cannot be used in a function that returns a pointer.
        EXPECT_TRUE(staged->parsePatch(QString::fromUtf8(body), &activation));
        active->activateFrom(staged);
        return active;
    }
    // Returns the rendering after the patch whether it was accepted or not, so a caller can
    // compare it with an earlier one to prove that a refusal changed nothing. Pass `ok` to learn
    // the result; without it the result is dropped.
    static QString patched(Transport* t, const char* body, bool* ok = nullptr)
    {
        bool activation = false;
        const bool result = t->parsePatch(QString::fromUtf8(body), &activation);
        if (ok)
            *ok = result;
        return t->toJson();
    }

    // Declared before owner, so it is destroyed after it: members go in reverse order, and the
    // transports under owner were given env's hardware object.
    WebApiTestEnv env;
    QObject owner;
    Sender* sender = nullptr;
    Receiver* receiver = nullptr;
};

// The same two resources are rendered under both card setups. Turning on leg 1 gives the sender a
// second entry in transport_params, while the receiver's text must not change by a single
// character.
TEST_F(TransportTest, FreshRenderingsFollowTheCardsLegCount)
{
    setCardLegs(env, 1, true, false);
    EXPECT_EQ(QString::fromLatin1(kFreshReceiver1), make("rx-1")->toJson());
    EXPECT_EQ(QString::fromLatin1(kFreshSender1), make("tx-1")->toJson());
    setCardLegs(env, 1, true, true);
    // A receiver keeps the one leg of its constraints and bindings.
    EXPECT_EQ(QString::fromLatin1(kFreshReceiver1), make("rx-1")->toJson());
    // Built after leg 1 was enabled, so it starts as dual path. No refreshFromCard is needed for a
    // new transport.
    Transport* dual = make("tx-1");
    EXPECT_TRUE(dual->isDualPath());
    EXPECT_EQ(2, QJsonDocument::fromJson(dual->toJson().toUtf8()).object().value("transport_params").toArray().size());
}

// One port value and its expected fate. The null in `rendered` doubles as the "refused" flag, so a
// row needs no separate result field.
struct PortCase {
    const char* name;
    const char* portJson;    // value given in the PATCH
    const char* rendered;    // how source_port renders afterwards; null: refused
};
// A port is a whole number or "auto": texts, null and fractions are refused,
// never taken as 0.
const PortCase kSenderPorts[] = {
    {"auto_stays_text", R"("auto")", R"("source_port":"auto")"},
    {"number", "6000", R"("source_port":6000)"},
    // Within 0-65535 but outside the constraints' 5000-50000.
    {"zero", "0", nullptr},
    {"max", "65535", nullptr},
    {"constraints_lowest", "5000", R"("source_port":5000)"},
    {"constraints_highest", "50000", R"("source_port":50000)"},
    {"text_number", R"("5004")", nullptr},
    {"text_not_number", R"("abc")", nullptr},
    {"empty_text", R"("")", nullptr},
    {"null", "null", nullptr},
    {"fraction", "5004.5", nullptr},
    {"negative", "-1", nullptr},
    {"above_16_bits", "65536", nullptr},
};

// Beyond the rendered value, this checks that a refusal leaves the transport as it was and
// explains itself through patchError.
TEST_F(TransportTest, SenderPortsRenderAsNumbersOrAuto)
{
    setCardLegs(env, 1, true, false);
    for (const PortCase& c : kSenderPorts) {
        SCOPED_TRACE(c.name);
        // A new transport for each row. With a shared one, a port accepted earlier, such as 6000,
        // would still be staged when the next row takes its `before` text.
        Transport* t = make("tx-1");
        const QString before = t->toJson();
        bool ok = false;
        // portJson is inserted as raw JSON, so a text value must carry its own quotes. That is how
        // "5004" in quotes (refused) and a bare 5000 (accepted) can both be expressed.
        const QString body = QStringLiteral(R"({"transport_params":[{"source_port":%1}]})").arg(c.portJson);
        const QString json = patched(t, body.toUtf8().constData(), &ok);
        EXPECT_EQ(c.rendered != nullptr, ok);
        if (c.rendered) {
            EXPECT_TRUE(json.contains(QLatin1String(c.rendered))) << json.toStdString();
        } else {
            EXPECT_EQ(before, json);
            // The message must start with the path of the offending member, including the leg's
            // index, so a client can tell which leg and which field was refused.
            EXPECT_TRUE(t->patchError().startsWith(QLatin1String("transport_params[0].source_port: ")))
                << t->patchError().toStdString();
        }
    }
}

// Null is judged per field and per direction: source_ip refuses it on a sender but takes it on a
// receiver. Comparing whole renderings shows that neither a refused null nor an accepted one
// alters anything here.
TEST_F(TransportTest, NullAddressesAreRefusedWhereTheSchemaHasNoNull)
{
    setCardLegs(env, 1, true, false);
    Transport* tx = make("tx-1");
    const QString txBefore = tx->toJson();
    // Starts as true so that the first EXPECT_FALSE can only pass if the patch result was really
    // written to it.
    bool ok = true;
    EXPECT_EQ(txBefore, patched(tx, R"({"transport_params":[{"source_ip":null}]})", &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(txBefore, patched(tx, R"({"transport_params":[{"destination_ip":null}]})", &ok));
    EXPECT_FALSE(ok);
    Transport* rx = make("rx-1");
    const QString rxBefore = rx->toJson();
    EXPECT_EQ(rxBefore, patched(rx, R"({"transport_params":[{"interface_ip":null}]})", &ok));
    EXPECT_FALSE(ok);
    // A receiver's source and multicast addresses take null (and keep their value).
    EXPECT_EQ(rxBefore, patched(rx, R"({"transport_params":[{"multicast_ip":null,"source_ip":null}]})", &ok));
    EXPECT_TRUE(ok);
}

// One PATCH body with its expected result. `ok` and `activation` are independent: the flag is
// expected true for each row whose body has an activation member, even if the patch is refused, as
// in activation_number. A null `contains` is used for accepted bodies too, when they change
// nothing, as empty_object does.
struct PatchCase {
    const char* name;
    const char* body;
    bool ok;
    bool activation;
    const char* contains;  // a piece of the staged rendering afterwards; null: unchanged
};
// The expected pieces rely on compact, sorted output: destination_port comes first in a receiver's
// leg, so `{"destination_port":5004,` matches the start of the leg. Rows that pair a good member
// with a bad one, such as second_leg_wrong, prove that a patch is applied as a whole or not at
// all: the valid multicast_ip of the first leg must not stay behind.
const PatchCase kReceiverPatches[] = {
    {"master_enable_only", R"({"master_enable":false})", true, false, R"("master_enable":false,)"},
    {"empty_object", "{}", true, false, nullptr},
    {"sender_id", R"({"sender_id":"0b1c2d3e-4f50-4a6b-8c7d-9e0f1a2b3c4d"})", true, false, R"("sender_id":"0b1c2d3e-4f50-4a6b-8c7d-9e0f1a2b3c4d")"},
    {"sender_id_not_uuid", R"({"sender_id":"abc"})", false, false, nullptr},
    {"sender_id_null", R"({"sender_id":null})", true, false, R"("sender_id":null)"},
    {"port_number", R"({"transport_params":[{"destination_port":5004}]})", true, false, R"({"destination_port":5004,)"},
    {"port_empty_text", R"({"transport_params":[{"destination_port":""}]})", false, false, nullptr},
    {"port_null", R"({"transport_params":[{"destination_port":null}]})", false, false, nullptr},
    {"port_max", R"({"transport_params":[{"destination_port":50000}]})", true, false, R"({"destination_port":50000,)"},
    {"port_past_constraints", R"({"transport_params":[{"destination_port":50001}]})", false, false, nullptr},
    {"source_ip_empty", R"({"transport_params":[{"source_ip":""}]})", false, false, nullptr},
    {"multicast_ip", R"({"transport_params":[{"multicast_ip":"239.1.2.3"}]})", true, false, R"("multicast_ip":"239.1.2.3")"},
    {"second_leg_past_constraints", R"({"transport_params":[{},{"destination_port":7}]})", false, false, nullptr},
    {"third_leg", R"({"transport_params":[{},{},{"destination_port":7}]})", false, false, nullptr},
    // Null is a value IS-05 allows for these addresses and ids: never refused.
    {"multicast_ip_null_kept", R"({"transport_params":[{"multicast_ip":null,"source_ip":null}]})", true, false, nullptr},
    {"interface_ip_null", R"({"transport_params":[{"interface_ip":null}]})", false, false, nullptr},
    {"interface_ip_auto", R"({"transport_params":[{"interface_ip":"auto"}]})", true, false, nullptr},
    {"activation_flag", R"({"activation":{"mode":null}})", true, true, nullptr},
    // Rejected bodies change nothing, not even their recognised members.
    {"unknown_member", R"({"master_enable":false,"foo":1})", false, false, nullptr},
    {"not_json", "master_enable=false", false, false, nullptr},
    {"json_array", "[]", false, false, nullptr},
    {"port_above_16_bits", R"({"master_enable":false,"transport_params":[{"destination_port":70000}]})", false, false, nullptr},
    {"port_negative", R"({"transport_params":[{"destination_port":-1}]})", false, false, nullptr},
    {"port_text_above_16_bits", R"({"transport_params":[{"destination_port":"65536"}]})", false, false, nullptr},
    // Regression: a text too long to read slipped through as "not a number".
    {"port_text_past_64_bits", R"({"transport_params":[{"destination_port":"99999999999999999999"}]})", false, false, nullptr},
    {"port_text_long_negative", R"({"transport_params":[{"destination_port":"-99999999999999999999"}]})", false, false, nullptr},
    {"port_text_leading_zeros", R"({"transport_params":[{"destination_port":"0000000000000000005004"}]})", false, false, nullptr},
    // Regression: a wrong JSON type was converted (a text master_enable
    // disabled the stream, a number activation read as empty) and answered 200.
    {"master_enable_text", R"({"master_enable":"yes"})", false, false, nullptr},
    {"master_enable_null", R"({"master_enable":null})", false, false, nullptr},
    {"rtp_enabled_number", R"({"transport_params":[{"rtp_enabled":1}]})", false, false, nullptr},
    {"activation_number", R"({"master_enable":false,"activation":5})", false, true, nullptr},
    {"activation_null", R"({"activation":null})", false, true, nullptr},
    {"transport_params_object", R"({"transport_params":{}})", false, false, nullptr},
    {"leg_not_object", R"({"transport_params":[5]})", false, false, nullptr},
    {"second_leg_wrong", R"({"transport_params":[{"multicast_ip":"239.1.2.3"},{"rtp_enabled":"no"}]})", false, false, nullptr},
    {"sender_id_number", R"({"sender_id":5})", false, false, nullptr},
    {"source_ip_number", R"({"transport_params":[{"source_ip":10}]})", false, false, nullptr},
    {"multicast_ip_array", R"({"transport_params":[{"multicast_ip":["239.1.2.3"]}]})", false, false, nullptr},
    {"interface_ip_bool", R"({"transport_params":[{"interface_ip":true}]})", false, false, nullptr},
    {"bad_requested_time", R"({"master_enable":false,"activation":{"mode":"activate_scheduled_absolute","requested_time":"12"}})", false, true, nullptr},
};

// Adds the parameter to the existing fixture, so each row runs as its own test with its own card,
// resources and cleanup.
class ReceiverPatch : public TransportTest, public ::testing::WithParamInterface<PatchCase> {};

// Checks three things for each row: the return value, the activation flag and the rendering. The
// flag and the rendering are checked for refused bodies as well.
TEST_P(ReceiverPatch, AppliesOrRejectsWhole)
{
    const PatchCase& c = GetParam();
    setCardLegs(env, 1, true, false);
    Transport* t = make("rx-1");
    const QString before = t->toJson();
    // Starts as true, the opposite of what most rows expect, so those rows fail if parsePatch
    // leaves the flag unwritten.
    bool activation = true;
    EXPECT_EQ(c.ok, t->parsePatch(QString::fromUtf8(c.body), &activation));
    EXPECT_EQ(c.activation, activation);
    const QString after = t->toJson();
    if (c.contains) {
        EXPECT_TRUE(after.contains(QString::fromUtf8(c.contains))) << after.toStdString();
    } else {
        EXPECT_EQ(before, after);
    }
}

// The row's name becomes part of the test's name. GoogleTest needs it to be unique within the
// table and made of letters, digits and underscores, so keep to that when adding a row.
INSTANTIATE_TEST_SUITE_P(Transport, ReceiverPatch, ::testing::ValuesIn(kReceiverPatches),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(TransportTest, SenderRefusesWrongTypesButTakesNullAndAuto)
{
    setCardLegs(env, 1, true, false);
    Transport* t = make("tx-1");
    const QString before = t->toJson();
    const char* const refused[] = {
        R"({"receiver_id":{}})",
        R"({"transport_params":[{"destination_ip":239}]})",
        R"({"transport_params":[{"source_ip":false}]})",
        R"({"receiver_id":"r1","transport_params":[{"rtp_enabled":"true"}]})",
        R"({"transport_params":[{"source_ip":null}]})",
        R"({"transport_params":[{"source_ip":"10.0.0.9"}]})",
        R"({"receiver_id":"r1"})",
    };
    // One transport serves all the refused bodies. This works because each of them must leave it
    // unchanged, so `before` stays valid through the loop, and the last patch then shows that it
    // still accepts a good body.
    bool activation = false;
    for (const char* body : refused) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(t->parsePatch(QString::fromUtf8(body), &activation));
        EXPECT_EQ(before, t->toJson());
    }
    EXPECT_TRUE(t->parsePatch(
        R"({"receiver_id":null,"transport_params":[{"destination_ip":"auto","source_ip":"10.0.0.1"}]})", &activation));
    // The text stops after source_ip without closing the leg, because source_port follows it in
    // the rendering.
    EXPECT_TRUE(t->toJson().contains(
        R"({"destination_ip":"auto","destination_port":"auto","rtp_enabled":true,"source_ip":"10.0.0.1")"));
}

// A sender has no transport_file to set, so the member is refused, and the valid master_enable
// next to it must not be applied either.
TEST_F(TransportTest, SenderRejectsTransportFileAndUnknownMembersWhole)
{
    setCardLegs(env, 1, true, false);
    Transport* t = make("tx-1");
    const QString before = t->toJson();
    bool activation = false;
    EXPECT_FALSE(t->parsePatch(R"({"master_enable":false,"transport_file":{"data":"v=0","type":"application/sdp"}})",
                               &activation));
    EXPECT_EQ(before, t->toJson());
    EXPECT_TRUE(t->parsePatch(R"({"receiver_id":"0b1c2d3e-4f50-4a6b-8c7d-9e0f1a2b3c4d","master_enable":false})", &activation));
    // The two members can be matched as one piece because master_enable and receiver_id are
    // neighbours in the sorted output, whatever their order in the body.
    EXPECT_TRUE(t->toJson().contains(R"("master_enable":false,"receiver_id":"0b1c2d3e-4f50-4a6b-8c7d-9e0f1a2b3c4d")"));
}

// leg(1) can be read even though this receiver renders one leg, so a value spilled into it would
// show here but not in toJson.
TEST_F(TransportTest, OneLegOfTransportParamsChangesOnlyLegZero)
{
    setCardLegs(env, 1, true, true);
    Transport* t = make("rx-1");
    bool activation = false;
    ASSERT_TRUE(t->parsePatch(R"({"transport_params":[{"multicast_ip":"239.9.9.9"}]})", &activation));
    EXPECT_EQ(OptText(QStringLiteral("239.9.9.9")), t->leg(0).multicast_ip);
    EXPECT_EQ(OptText(), t->leg(1).multicast_ip);
}

// A time is written as seconds, a colon and nanoseconds. `ns` is compared for accepted texts only,
// so the 0 in refused rows says nothing about the output.
struct TaiCase {
    const char* name;
    const char* text;
    bool ok;
    uint64_t ns;
};
// The part after the colon is a count of nanoseconds and not a decimal fraction: 1000:5 is 1000 *
// 1000000000 + 5 = 1000000000005. In total_past_64_bits both parts are acceptable alone, but
// together they make 18446744073709551616, one more than 64 bits can hold, so the sum needs its
// own check.
const TaiCase kTai[] = {
    {"zero", "0:0", true, 0},
    {"plain", "1000:5", true, 1000000000005ull},
    {"leading_zeros", "5:000000001", true, 5000000001ull},
    {"past_2038", "4294967296:0", true, 4294967296000000000ull},
    {"ns_max", "1:999999999", true, 1999999999ull},
    {"no_colon", "1000", false, 0},
    {"no_ns", "1000:", false, 0},
    {"no_seconds", ":5", false, 0},
    {"negative", "-1:0", false, 0},
    {"plus_sign", "+1:0", false, 0},
    {"ns_too_big", "1:1000000000", false, 0},
    {"three_parts", "1:2:3", false, 0},
    {"letters", "a:b", false, 0},
    {"space", " 1:0", false, 0},
    {"seconds_past_64_bits", "18446744073709551616:0", false, 0},
    {"total_past_64_bits", "18446744073:709551616", false, 0},
    {"empty", "", false, 0},
};

TEST(TaiString, ReadsOnlyWellFormedTimes)
{
    for (const TaiCase& c : kTai) {
        SCOPED_TRACE(c.name);
        // No row expects 77, so an accepted text whose result was never written is caught, even in
        // the row that expects 0.
        uint64_t ns = 77;
        EXPECT_EQ(c.ok, taiStringToNs(QString::fromLatin1(c.text), &ns));
        if (c.ok) {
            EXPECT_EQ(c.ns, ns);
        }
    }
}

// The card reads 1000.5 s and the request is 5 s, so activation falls at 1005.5 s, shown as
// 1005:500000000. The due time is worked out when the patch is parsed, so the card time must be
// set before it.
TEST_F(TransportTest, RelativeActivationIsDueAtCardTimePlusRequest)
{
    setCardLegs(env, 1, true, false);
    env.setTimeNs(1000500000000ull);  // 1000:500000000
    Transport* t = make("rx-1");
    bool activation = false;
    ASSERT_TRUE(t->parsePatch(
        R"({"activation":{"mode":"activate_scheduled_relative","requested_time":"5:0"}})", &activation));
    EXPECT_TRUE(activation);
    EXPECT_EQ(1005500000000ull, t->getActivationNs());
    EXPECT_EQ(OptText(QStringLiteral("1005:500000000")), t->activationTime());
    // One nanosecond early is not due, and the exact time is. The comparison must therefore
    // include equality.
    env.setTimeNs(1005499999999ull);
    EXPECT_FALSE(t->isDue());
    env.setTimeNs(1005500000000ull);
    EXPECT_TRUE(t->isDue());
}

// The requested time is used as it stands, without adding the card's time. It reads 1000:5 both as
// the request and as the activation time.
TEST_F(TransportTest, AbsoluteActivationTakesTheRequestedTime)
{
    setCardLegs(env, 1, true, false);
    env.setTimeNs(0);
    Transport* t = make("tx-1");
    bool activation = false;
    ASSERT_TRUE(t->parsePatch(
        R"({"activation":{"mode":"activate_scheduled_absolute","requested_time":"1000:5"}})", &activation));
    EXPECT_EQ(1000000000005ull, t->getActivationNs());
    EXPECT_EQ(OptText(QStringLiteral("1000:5")), t->activationTime());
    EXPECT_FALSE(t->isDue());
    env.setTimeNs(1000000000005ull);
    EXPECT_TRUE(t->isDue());
}

// Regression: a null mode left the cancelled activation's time in staged.
TEST_F(TransportTest, NullModeDropsAPendingActivationAndItsTime)
{
    // The first patch leaves an activation waiting for 9 s and the second takes it back. Both go
    // to the same transport, because what is checked is that nothing of the first survives.
    setCardLegs(env, 1, true, false);
    Transport* t = make("rx-1");
    bool activation = false;
    ASSERT_TRUE(t->parsePatch(
        R"({"activation":{"mode":"activate_scheduled_absolute","requested_time":"9:0"}})", &activation));
    ASSERT_TRUE(t->parsePatch(R"({"activation":{"mode":null}})", &activation));
    EXPECT_EQ(OptText(), t->mode());
    EXPECT_EQ(OptText(), t->requestedTime());
    // Zero here means that nothing is pending. Compared simply with the card's time it would count
    // as long past, so isDue must rule this case out for a cancelled activation not to run.
    EXPECT_EQ(0u, t->getActivationNs());
    EXPECT_EQ(OptText(), t->activationTime());
    EXPECT_FALSE(t->isDue());
}

// An immediate activation takes the card's time as its activation time: 42000000007 ns becomes
// 42:7. The requested_time sent along with it is accepted but must not appear on the active side.
TEST_F(TransportTest, ImmediateActivationStampsBothAndNeverCopiesRequestedTime)
{
    setCardLegs(env, 1, true, false);
    env.setTimeNs(42000000007ull);
    Transport* staged = make("rx-1");
    Transport* active = make("rx-1");
    bool activation = false;
    ASSERT_TRUE(staged->parsePatch(
        R"({"activation":{"mode":"activate_immediate","requested_time":"1:0"}})", &activation));
    // isDue speaks for scheduled activations only. An immediate one never becomes due, so the
    // caller has to run activateFrom itself after the patch.
    EXPECT_FALSE(staged->isDue());
    active->activateFrom(staged);
    // activateFrom also writes to its argument: the staged transport receives the activation time
    // together with the active one.
    EXPECT_EQ(OptText(QStringLiteral("42:7")), staged->activationTime());
    EXPECT_TRUE(active->toJson().startsWith(
        R"({"activation":{"activation_time":"42:7","mode":"activate_immediate","requested_time":null})"));
}

// Regression: the active transport showed requested_time null after a
// scheduled activation, so a controller could not tell its request had run.
TEST_F(TransportTest, ScheduledActivationKeepsTheRequestedTimeOnTheActiveSide)
{
    setCardLegs(env, 1, true, false);
    env.setTimeNs(1000000000000ull);
    // With the card at 1000 s, the relative request 2:500 gives 1002:500, while the absolute
    // request 1003:0 is kept as it is.
    const struct {
        const char* mode;
        const char* requested;
        const char* activationTime;
    } cases[] = {
        {"activate_scheduled_relative", "2:500", "1002:500"},
        {"activate_scheduled_absolute", "1003:0", "1003:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Transport* staged = make("tx-1");
        Transport* active = make("tx-1");
        bool activation = false;
        ASSERT_TRUE(staged->parsePatch(
            QStringLiteral(R"({"activation":{"mode":"%1","requested_time":"%2"}})").arg(c.mode, c.requested),
            &activation));
        // Staged only: the active side shows nothing of it before it runs.
        EXPECT_EQ(OptText(), active->requestedTime());
        // The card's time is still 1000 s, before either activation time. activateFrom does not
        // wait or refuse, so checking isDue first is up to the caller.
        active->activateFrom(staged);
        EXPECT_TRUE(active->toJson().startsWith(QStringLiteral(
            R"({"activation":{"activation_time":"%1","mode":"%2","requested_time":"%3"})")
                                                    .arg(c.activationTime, c.mode, c.requested)))
            << active->toJson().toStdString();
        // A later immediate activation has no requested time.
        ASSERT_TRUE(staged->parsePatch(R"({"activation":{"mode":"activate_immediate"}})", &activation));
        // The active transport still holds the requested time of the scheduled run. The second
        // activation has to clear it and not merely leave it untouched.
        active->activateFrom(staged);
        EXPECT_EQ(OptText(), active->requestedTime());
    }
}

// A receiver's "auto" interface_ip becomes the address of the card port for that leg. Its "auto"
// destination_port becomes 5004 on both legs, not the 5010 and 5011 of the card's leg setup.
TEST_F(TransportTest, ReceiverActivationResolvesAutoAgainstTheCardPort)
{
    setCardLegs(env, 1, true, true);
    env.setSfpAddress(0, 1, 1, 0, "192.168.100.10");
    env.setSfpAddress(0, 1, 1, 1, "192.168.101.10");
    Transport* staged = make("rx-1");
    Transport* active = make("rx-1");
    active->activateFrom(staged);
    EXPECT_EQ(OptText(QStringLiteral("192.168.100.10")), active->leg(0).interface_ip);
    EXPECT_EQ(OptText(QStringLiteral("192.168.101.10")), active->leg(1).interface_ip);
    EXPECT_EQ(OptText(QStringLiteral("5004")), active->leg(0).destination_port);
    EXPECT_EQ(OptText(QStringLiteral("5004")), active->leg(1).destination_port);
}

TEST_F(TransportTest, SenderActivationFeedsExplicitValuesToTheCache)
{
    setCardLegs(env, 1, true, true);
    // Leg 0 names its destination and the empty object leaves leg 1 on "auto", so one activation
    // covers both ways a value can be resolved.
    Transport* active = activatedDualSender(R"({"transport_params":[{"destination_ip":"239.1.1.1"},{}]})");
    EXPECT_EQ(OptText(QStringLiteral("239.1.1.1")), active->leg(0).destination_ip);
    EXPECT_EQ(QStringLiteral("239.1.1.1"), active->cardDestinationIp(0));
    // "auto" takes the card's values.
    EXPECT_EQ(OptText(QStringLiteral("239.11.0.1")), active->leg(1).destination_ip);
    EXPECT_EQ(OptText(QStringLiteral("192.168.11.5")), active->leg(1).source_ip);
    EXPECT_EQ(OptText(QStringLiteral("5011")), active->leg(1).destination_port);
    EXPECT_EQ(OptText(QStringLiteral("5001")), active->leg(1).source_port);
}

// Regression: where a failed put-back left link 1 off, a two-leg activation the constraints
// allowed reached the card with its second leg dropped, and was answered as taken.
TEST_F(TransportTest, SenderActivationCarriesBothLegsTheConstraintsList)
{
    // Leaves leg 0 disabled at first. The helper then enables both paths before it creates tx-2,
    // so the activation starts from a card with two legs.
    setCardLegs(env, 1, false, true);
    Transport* active =
        activatedDualSender(R"({"transport_params":[{"destination_ip":"239.1.1.1"},{"destination_ip":"239.2.2.2"}]})");
    // Reads the rendering and not leg(), because leg(1) can be read even where a single leg is
    // shown and so would not reveal a dropped one.
    const QJsonArray legs =
        QJsonDocument::fromJson(active->toJson().toUtf8()).object().value(QStringLiteral("transport_params")).toArray();
    ASSERT_EQ(2, legs.size()) << active->toJson().toStdString();
    EXPECT_EQ(QJsonValue(QStringLiteral("239.1.1.1")), legs[0].toObject().value(QStringLiteral("destination_ip")));
    EXPECT_EQ(QJsonValue(QStringLiteral("239.2.2.2")), legs[1].toObject().value(QStringLiteral("destination_ip")));
}

TEST_F(TransportTest, SinglePathSenderOnLegOneResolvesFromCacheOne)
{
    setCardLegs(env, 1, false, true);
    Transport* staged = make("tx-1");
    Transport* active = make("tx-1");
    active->activateFrom(staged);
    EXPECT_EQ(OptText(QStringLiteral("239.11.0.1")), active->leg(0).destination_ip);
    EXPECT_EQ(OptText(QStringLiteral("192.168.11.5")), active->leg(0).source_ip);
}

// A named change to the card, applied once the transport has its SDP cached.
struct RefreshCase {
    const char* name;
    std::function<void(WebApiTestEnv&)> change;
};

// Each row runs the same sequence: cache an SDP, refresh with nothing changed, change the card,
// refresh again. The first refresh must return false and keep the SDP, the second must return true
// and drop it, as the text would no longer match the card.
TEST_F(TransportTest, RefreshReportsEveryCardChangeAndDropsTheSdp)
{
    // channel_count changes an audio setting although tx-1 is a video sender, and it still has to
    // be reported as a change.
    const RefreshCase cases[] = {
        {"destination_port", [](WebApiTestEnv& e) { e.setLeg(0, 1, 1, 0, "192.168.10.5", "5000", "239.10.0.1", "6010", true); }},
        {"leg_enable", [](WebApiTestEnv& e) { e.setLeg(0, 1, 1, 1, "192.168.11.5", "5001", "239.11.0.1", "5011", false); }},
        {"channel_count", [](WebApiTestEnv& e) { e.setAudioChannels(0, 1, 16); }},
        {"video_format", [](WebApiTestEnv& e) { e.setVideoFormat(0, 1, 2); }},
    };
    for (const RefreshCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous row's change. Otherwise the leg switched off by leg_enable or the
        // altered format would still be there for the rows after it.
        env.resetCard();
        setCardLegs(env, 1, true, true);
        Transport* t = make("tx-1");
        // Called for its side effect: it builds the sender's SDP and stores it, and the return
        // value is not needed.
        t->getTransportFile();
        ASSERT_TRUE(t->hasSenderSdp());
        EXPECT_FALSE(t->refreshFromCard());
        EXPECT_TRUE(t->hasSenderSdp());
        c.change(env);
        EXPECT_TRUE(t->refreshFromCard());
        EXPECT_FALSE(t->hasSenderSdp());
    }
}

// An existing transport must follow the card from two legs to one through refreshFromCard. Its
// rendering then has to equal that of a new single-leg sender, with nothing left of leg 1.
TEST_F(TransportTest, DisablingALegDropsItFromTheRendering)
{
    setCardLegs(env, 1, true, true);
    Transport* t = make("tx-1");
    ASSERT_EQ(2, QJsonDocument::fromJson(t->toJson().toUtf8()).object().value("transport_params").toArray().size());
    setCardLegs(env, 1, true, false);
    EXPECT_TRUE(t->refreshFromCard());
    EXPECT_FALSE(t->isDualPath());
    EXPECT_EQ(QString::fromLatin1(kFreshSender1), t->toJson());
}

TEST_F(TransportTest, AReceiverStaysOneLegWhenTheCardEnablesBoth)
{
    // Regression: a receiver rendered two legs where its constraints had one.
    setCardLegs(env, 1, true, false);
    // Built while one leg is enabled, so the switch to two legs reaches it through refreshFromCard
    // and not at construction. The refresh result is not checked, only that the rendering stays
    // the same.
    Transport* t = make("rx-1");
    setCardLegs(env, 1, true, true);
    t->refreshFromCard();
    EXPECT_FALSE(t->isDualPath());
    EXPECT_EQ(QString::fromLatin1(kFreshReceiver1), t->toJson());
}

// ---- SDP readers ----

struct SdpCase {
    const char* name;
    const char* sdp;
    // Says nothing about the outputs. A refused text may already have filled some of them, and an
    // accepted one may leave some unwritten, so a caller has to look at both.
    bool ok;
    const char* source;       // null: not written
    const char* destination;
    const char* port;
};
// The reader works through the lines in order and writes as it goes. In
// text_media_refused_after_origin the source and destination are already written when the media
// line causes the refusal. In connection_before_origin_ignored the address comes too early and is
// skipped, yet the text as a whole is accepted.
const SdpCase kSdp[] = {
    {"single_stream", kSingleSdp, true, "10.0.0.5", "239.0.0.1", "5004"},
    {"crlf_lines", "v=0\r\no=- 1 1 IN IP4 10.0.0.5\r\ns=x\r\nc=IN IP4 239.0.0.1/64\r\nt=0 0\r\nm=video 5004 RTP/AVP 96\r\n",
     true, "10.0.0.5", "239.0.0.1", "5004"},
    {"media_level_connection", "v=0\no=- 1 1 IN IP4 10.0.0.5\ns=x\nt=0 0\nm=video 5004 RTP/AVP 96\nc=IN IP4 239.0.0.2/64\n",
     true, "10.0.0.5", "239.0.0.2", "5004"},
    {"connection_before_origin_ignored", "v=0\nc=IN IP4 239.0.0.9/64\no=- 1 1 IN IP4 10.0.0.5\nm=video 5004 RTP/AVP 96\n",
     true, "10.0.0.5", nullptr, "5004"},
    {"audio_only", "v=0\no=- 1 1 IN IP4 10.0.0.6\nc=IN IP4 239.0.0.3/32\nm=audio 5008 RTP/AVP 97\n",
     true, "10.0.0.6", "239.0.0.3", "5008"},
    {"text_media_refused_after_origin", "v=0\no=- 1 1 IN IP4 10.0.0.7\nc=IN IP4 239.0.0.4/32\nm=text 5008 RTP/AVP 97\n",
     false, "10.0.0.7", "239.0.0.4", nullptr},
    {"no_version_line", "o=- 1 1 IN IP4 10.0.0.5\nm=video 5004 RTP/AVP 96\n", false, nullptr, nullptr, nullptr},
    {"no_origin", "v=0\nm=video 5004 RTP/AVP 96\n", false, nullptr, nullptr, nullptr},
    {"ip6_origin_not_taken", "v=0\no=- 1 1 IN IP6 ::1\nm=video 5004 RTP/AVP 96\n", true, nullptr, nullptr, "5004"},
    {"empty", "", false, nullptr, nullptr, nullptr},
};

TEST(SdpReader, SingleStreamWritesOnlyWhatItFinds)
{
    for (const SdpCase& c : kSdp) {
        SCOPED_TRACE(c.name);
        // Exactly sized copy: ASan sees a read past the end.
        const QString sdp = QString::fromUtf8(QByteArray(c.sdp, int(strlen(c.sdp))));
        // New strings for each row, so a value that the reader does not write stays null and
        // cannot be left over from the row before.
        QString source, destination, port;
        EXPECT_EQ(c.ok, Transport::parseSdp(sdp, &source, &destination, &port));
        EXPECT_EQ(c.source ? QString::fromLatin1(c.source) : QString(), source);
        EXPECT_EQ(c.destination ? QString::fromLatin1(c.destination) : QString(), destination);
        EXPECT_EQ(c.port ? QString::fromLatin1(c.port) : QString(), port);
    }
}

// The three lists run in parallel: entry 0 of each belongs to the first media section and entry 1
// to the second.
TEST(SdpReader, DupGroupGivesOneEntryPerSection)
{
    EXPECT_TRUE(Transport::isDupGroup(QString::fromLatin1(kDupSdp)));
    QStringList sources, destinations, ports;
    ASSERT_TRUE(Transport::parseDupSdp(QString::fromLatin1(kDupSdp), &sources, &destinations, &ports));
    EXPECT_EQ(QStringList({"10.0.0.5", "10.0.1.5"}), sources);
    EXPECT_EQ(QStringList({"239.0.0.1", "239.0.1.1"}), destinations);
    EXPECT_EQ(QStringList({"5004", "5006"}), ports);

    const QString noFilter = QStringLiteral(
        "v=0\na=group:DUP 1 2\nm=video 5004 RTP/AVP 96\nc=IN IP4 239.0.0.1/64\nm=video 5006 RTP/AVP 96\n"
        "c=IN IP4 239.0.1.1/64\n");
    // Emptied so that results of the first call cannot take part in the next comparison, whether
    // the reader appends or replaces.
    sources.clear();
    destinations.clear();
    ports.clear();
    ASSERT_TRUE(Transport::parseDupSdp(noFilter, &sources, &destinations, &ports));
    EXPECT_EQ(QStringList({"0.0.0.0", "0.0.0.0"}), sources);

    // The group line announces three sections but only two follow, so the text must be refused and
    // not give short lists.
    const QString tooFew = QStringLiteral("v=0\na=group:DUP 1 2 3\nm=video 5004 RTP/AVP 96\nm=video 5006 RTP/AVP 96\n");
    EXPECT_FALSE(Transport::parseDupSdp(tooFew, &sources, &destinations, &ports));
}

// Other group types also list two ids, so counting ids is not enough: the word after "group:"
// decides.
TEST(SdpReader, OnlyDupSemanticsIsATwoStreamGroup)
{
    EXPECT_FALSE(Transport::isDupGroup(QStringLiteral("v=0\na=group:LS 1 2\nm=video 5004 RTP/AVP 96\n")));
    EXPECT_FALSE(Transport::isDupGroup(QStringLiteral("v=0\na=group:MULTI-2SI 1 2\nm=video 5004 RTP/AVP 96\n")));
    EXPECT_FALSE(Transport::isDupGroup(QStringLiteral("a=group:DUP 1 2\n")));  // no v= line
}

TEST(SdpReader, Ipv4TextIsFourDottedParts)
{
    // Only the shape is checked, four parts between three dots. Letters pass, and so does "...",
    // whose four parts are empty, so a true result does not mean that the text is a usable
    // address.
    const std::pair<const char*, bool> cases[] = {
        {"1.2.3.4", true}, {"a.b.c.d", true}, {"1.2.3", false}, {"", false}, {"1.2.3.4.5", false}, {"...", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(c.second, Transport::isIpv4Text(QString::fromLatin1(c.first)));
    }
}

// A transport file inside a patch writes to the staged legs at once, before any activation. The
// "/64" after the address in the c= line is not part of the value taken.
TEST_F(TransportTest, TransportFileFeedsTheReceiverLegs)
{
    setCardLegs(env, 1, true, true);
    Transport* t = make("rx-1");
    QJsonObject file{{"data", QString::fromLatin1(kSingleSdp)}, {"type", "application/sdp"}};
    bool activation = false;
    ASSERT_TRUE(t->parsePatchJson(QJsonObject{{"transport_file", file}}, &activation));
    // No source filter: any source, whatever the origin line names.
    EXPECT_EQ(OptText(), t->leg(0).source_ip);
    EXPECT_EQ(OptText(QStringLiteral("239.0.0.1")), t->leg(0).multicast_ip);
    EXPECT_EQ(OptText(QStringLiteral("5004")), t->leg(0).destination_port);

    // Regression: a sender's two-leg SDP put its second section into the
    // receiver; the one leg takes the first section.
    Transport* dup = make("rx-1");
    // Only the text is replaced and the type stays. The new transport keeps the single-stream
    // values of the first patch out of this check.
    file["data"] = QString::fromLatin1(kDupSdp);
    ASSERT_TRUE(dup->parsePatchJson(QJsonObject{{"transport_file", file}}, &activation));
    EXPECT_EQ(OptText(QStringLiteral("10.0.0.5")), dup->leg(0).source_ip);
    EXPECT_EQ(OptText(QStringLiteral("239.0.0.1")), dup->leg(0).multicast_ip);
    EXPECT_EQ(OptText(QStringLiteral("5004")), dup->leg(0).destination_port);
    EXPECT_EQ(1, QJsonDocument::fromJson(dup->toJson().toUtf8()).object().value("transport_params").toArray().size());
}

TEST_F(TransportTest, ShortDupListsLeaveTheSecondLegAlone)
{
    // A group line announcing one section yields one entry per list: leg 1
    // must not be read from past the lists' end.
    setCardLegs(env, 1, true, true);
    Transport* t = make("rx-1");
    const QString sdp = QStringLiteral("v=0\na=group:DUP 1\nm=video 5004 RTP/AVP 96\nc=IN IP4 239.0.0.1/64\n");
    bool activation = false;
    // The patch is still accepted. Leg 0 takes the one section, and leg 1 keeps its initial
    // values, null and "auto".
    ASSERT_TRUE(t->parsePatchJson(
        QJsonObject{{"transport_file", QJsonObject{{"data", sdp}, {"type", "application/sdp"}}}}, &activation));
    EXPECT_EQ(OptText(QStringLiteral("239.0.0.1")), t->leg(0).multicast_ip);
    EXPECT_EQ(OptText(), t->leg(1).multicast_ip);
    EXPECT_EQ(OptText(QStringLiteral("auto")), t->leg(1).destination_port);
}

// setTransportFile and a transport_file in a patch act differently. Here the SDP's values go to
// the cached card values and the text is stored, but leg 0 keeps its null multicast_ip.
TEST_F(TransportTest, StoredSdpUpdatesTheCacheNotTheLegs)
{
    setCardLegs(env, 1, true, true);
    Transport* rx = make("rx-1");
    rx->setTransportFile(QString::fromLatin1(kDupSdp));
    EXPECT_EQ(QString::fromLatin1(kDupSdp), rx->getTransportFile());
    EXPECT_EQ(QStringLiteral("10.0.0.5"), rx->cardSourceIp(0));
    EXPECT_EQ(QStringLiteral("239.0.0.1"), rx->cardDestinationIp(0));
    EXPECT_EQ(QStringLiteral("5004"), rx->cardDestinationPort(0));
    EXPECT_EQ(OptText(), rx->leg(0).multicast_ip);
    // In a raw string the backslash and n are two characters, which is how JSON writes the line
    // break inside the stored SDP.
    EXPECT_TRUE(rx->toJson().contains(R"("transport_file":{"data":"v=0\n)"));
    EXPECT_TRUE(rx->toJson().contains(R"(","type":"application/sdp"})"));

    Transport* other = make("rx-1");
    bool activation = false;
    // The type is wrong, so the patch is refused. The activation that follows shows that the
    // refused text was not kept in the staged transport, where it could have reached the active
    // one.
    EXPECT_FALSE(other->parsePatch(R"({"transport_file":{"data":"v=0","type":"text/plain"}})", &activation));
    Transport* active = make("rx-1");
    active->activateFrom(other);
    EXPECT_EQ(QString(), active->getTransportFile());
}

TEST_F(TransportTest, SenderSdpIsCachedUntilActivation)
{
    setCardLegs(env, 1, true, false);
    Transport* staged = make("tx-1");
    Transport* active = make("tx-1");
    const QString first = active->getTransportFile();
    ASSERT_TRUE(first.startsWith(QLatin1String("v=0\n")));
    EXPECT_TRUE(first.contains(QLatin1String("m=video 5010 ")));
    EXPECT_TRUE(first.contains(QLatin1String("c=IN IP4 239.10.0.1/64")));
    EXPECT_EQ(first, active->getTransportFile());
    bool activation = false;
    ASSERT_TRUE(staged->parsePatch(R"({"transport_params":[{"destination_port":6100}]})", &activation));
    active->activateFrom(staged);
    // Checked before the next getTransportFile, because that call would build and store a new SDP.
    EXPECT_FALSE(active->hasSenderSdp());
    EXPECT_TRUE(active->getTransportFile().contains(QLatin1String("m=video 6100 ")));
}

struct CardReceiveCase {
    const char* name;
    // The first two entries stay empty in all rows. The other three show up in the rendering as
    // multicast_ip, destination_port and rtp_enabled.
    FakeHW::StreamParams card;
    const char* leg;  // the active rendering's one leg, as the card left it
};
const CardReceiveCase kCardReceive[] = {
    {"activated_direct", {{}, {}, "239.10.5.5", "23456", true},
     R"({"destination_port":23456,"interface_ip":"192.168.10.5","multicast_ip":"239.10.5.5","rtp_enabled":true,"source_ip":null})"},
    {"links_off", {{}, {}, "239.10.5.5", "23456", false},
     R"({"destination_port":23456,"interface_ip":"192.168.10.5","multicast_ip":"239.10.5.5","rtp_enabled":false,"source_ip":null})"},
    // Nothing set on the card: no address to show, and port 0 is no port.
    {"never_set", {{}, {}, "0.0.0.0", "0", false},
     R"({"destination_port":5004,"interface_ip":"192.168.10.5","multicast_ip":null,"rtp_enabled":false,"source_ip":null})"},
};

TEST_F(TransportTest, AfterARestartTheActiveReceiverShowsWhatTheCardReceives)
{
    // Regression: after a restart /active showed port 5004 and no address
    // while the card still received the activated stream.
    env.fake()->setSfpAddress(0, 0, QStringLiteral("192.168.10.5"));
    for (const CardReceiveCase& c : kCardReceive) {
        SCOPED_TRACE(c.name);
        // Replaces the receive parameters of the previous row. The transports are new for each row
        // too, so no row depends on an earlier one.
        env.fake()->setReceiveParams(0, 1, 1, c.card);
        Transport* staged = make("rx-1");
        Transport* active = make("rx-1");
        const QString stagedBefore = staged->toJson();
        // The order matters: the activation first resolves "auto" to defaults, then
        // takeCardReceive puts the card's values over them. The other way round, the defaults
        // would hide what the card is receiving.
        active->activateFrom(staged);
        active->takeCardReceive();
        const QJsonArray legs =
            QJsonDocument::fromJson(active->toJson().toUtf8()).object().value("transport_params").toArray();
        ASSERT_EQ(1, legs.size());
        // The leg is written out again as compact JSON, so the comparison covers each member and
        // would also catch an extra one.
        EXPECT_EQ(QString::fromLatin1(c.leg), QString::fromUtf8(QJsonDocument(legs[0].toObject()).toJson(QJsonDocument::Compact)));
        // The staged parameters and the subscription stay as they were.
        EXPECT_EQ(stagedBefore, staged->toJson());
        EXPECT_EQ(QString(), active->getSenderId());
    }
}

// No receive parameters are set on the fake card here, so takeCardReceive has nothing to take
// over. The values resolved by the activation must then stay and not be cleared.
TEST_F(TransportTest, ACardThatCannotTellLeavesTheActiveReceiverResolved)
{
    Transport* staged = make("rx-1");
    Transport* active = make("rx-1");
    active->activateFrom(staged);
    const QString before = active->toJson();
    active->takeCardReceive();
    EXPECT_EQ(before, active->toJson());
}

}  // namespace
