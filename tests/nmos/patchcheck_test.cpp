/*
 * Checks which request bodies the node's connection API takes and which it refuses, at two levels.
 * The first part calls PatchCheck directly with raw bytes and address texts. The second sends
 * PATCH and bulk POST requests to a node over a fake card, shared by the tests of a suite, and
 * compares its staged or active answer and the number of writes to the card before and after. A
 * refused body must change neither. Expected texts are mostly the start of a reason, or a piece of
 * the staged answer, so rewording a reason or reordering the answer's members breaks them.
 */
#include "nmos/patchcheck.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include "nmos/nmos.h"
#include "tests/nmos/support/fakehw.h"
#include "tests/nmos/webapinode.h"
#include "tests/nmos/webapitestenv.h"

namespace {

// One body for bodyError and the verdict expected of it. The reason must not be null: the test
// reads its first character to tell a passing row from a refused one.
struct BodyCase {
    // Becomes the last part of the test's name through the generator at the instantiation. It must
    // be unique within the table and hold letters, digits and underscores alone, or GoogleTest
    // stops the run.
    const char* name;
    // A QByteArray made from a plain literal ends at the first NUL, so a row that needs a NUL byte
    // must pass the length as well. The type, rather than const char*, lets the nesting rows join
    // two runs of brackets.
    QByteArray body;
    const char* why;  // start of the reason; "" passes
};
const BodyCase kBodies[] = {
    {"object", R"({"a":{"b":[1,2.5e-3,-0,true,false,null,"x"]}})", ""},
    {"array_of_objects_may_repeat_across", R"([{"id":1},{"id":2}])", ""},
    {"same_name_in_nested_objects", R"({"a":{"a":{"a":1}}})", ""},
    {"escapes", R"({"t":"\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00"})", ""},
    {"utf8_text", "{\"t\":\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"}", ""},
    {"white_space_around", " \t\r\n{}\n", ""},
    {"empty", "", "body: empty"},
    {"repeated_member", R"({"master_enable":true,"master_enable":false})", "body: member \"master_enable\" repeated"},
    // Regression: the repeated member whose value is an object or array leaked in Qt's reader.
    {"repeated_object_member", R"({"activation":{},"activation":{"mode":null}})", "body: member \"activation\" repeated"},
    {"repeated_array_member", R"({"transport_params":[],"transport_params":[{}]})",
     "body: member \"transport_params\" repeated"},
    {"repeated_deep", R"({"transport_params":[{"a":1,"b":2,"a":3}]})", "body: member \"a\" repeated"},
    {"repeated_by_escape", R"({"a":1,"\u0061":2})", "body: member \"a\" repeated"},
    {"invalid_utf8_byte", "{\"t\":\"\xff\"}", "body: not valid UTF-8 at byte 6"},
    {"overlong_slash", "{\"t\":\"\xc0\xaf\"}", "body: not valid UTF-8"},
    {"overlong_three_bytes", "{\"t\":\"\xe0\x80\xaf\"}", "body: not valid UTF-8"},
    {"utf8_surrogate", "{\"t\":\"\xed\xa0\x80\"}", "body: not valid UTF-8"},
    {"past_10ffff", "{\"t\":\"\xf4\x90\x80\x80\"}", "body: not valid UTF-8"},
    {"truncated_sequence", "{\"t\":\"\xe2\x82", "body: not valid UTF-8"},
    {"lone_high_surrogate_escape", R"({"t":"\ud800"})", "body: lone surrogate escape"},
    {"lone_low_surrogate_escape", R"({"t":"\udc00x"})", "body: lone surrogate escape"},
    {"control_character", "{\"t\":\"a\nb\"}", "body: control character"},
    {"bad_escape", R"({"t":"\x"})", "body: bad escape"},
    {"unterminated", R"({"t":"abc)", "body: unterminated text"},
    {"trailing_comma", R"({"a":1,})", "body: not JSON"},
    {"leading_zero", R"({"a":01})", "body: not JSON at byte 6"},
    {"text_after", R"({} {})", "body: text after the JSON value"},
    {"bare_word", "nonsense", "body: not JSON at byte 1"},
    {"too_deep", QByteArray(65, '[') + QByteArray(65, ']'), "body: nested deeper than 64 levels"},
    {"deep_enough", QByteArray(64, '[') + QByteArray(64, ']'), ""},
};

// Adds nothing to TestWithParam. These bodies go straight to bodyError, so the cases run without
// the node that StageCheck has to start.
class BodyCheck : public ::testing::TestWithParam<BodyCase> {};

// Both directions matter. A check that lets too much through hands Qt's reader what it must not
// see, and one that is too strict turns away valid requests, such as two array elements that each
// have an "id".
TEST_P(BodyCheck, RefusesWhatQtsReaderMustNotSee)
{
    const BodyCase& c = GetParam();
    // Exactly sized, no NUL after it: ASan sees a read past the end.
    const std::unique_ptr<char[]> copy(new char[size_t(c.body.size()) + 1]);
    std::copy(c.body.begin(), c.body.end(), copy.get());
    // fromRawData wraps the bytes without copying them, so the array must stay alive until
    // bodyError has returned. The unique_ptr frees it at the end of the test, also when an
    // expectation below fails.
    const QString why = PatchCheck::bodyError(QByteArray::fromRawData(copy.get(), c.body.size()));
    if (!*c.why) {
        // A null and an empty QString compare equal, so either form of "no reason" passes. With
        // EXPECT_EQ a failure prints the reason that should not have been there.
        EXPECT_EQ(QString(), why);
    } else {
        // Compares the start alone, so a row can leave out details that follow. "body: not valid
        // UTF-8" accepts whatever position comes after it, while invalid_utf8_byte also pins byte
        // 6. An empty result, meaning the body was taken, fails here too.
        EXPECT_TRUE(why.startsWith(QString::fromUtf8(c.why))) << why.toStdString();
    }
}

// Names each case after its row instead of its index, so adding a row in the middle leaves the
// names of the others alone. A case is then called, for example,
// PatchCheck/BodyCheck.RefusesWhatQtsReaderMustNotSee/too_deep.
INSTANTIATE_TEST_SUITE_P(PatchCheck, BodyCheck, ::testing::ValuesIn(kBodies),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PatchCheck, Ipv4AddressIsFourDecimalsUpTo255)
{
    for (const char* good : {"0.0.0.0", "239.1.2.3", "255.255.255.255", "10.0.0.1"})
        EXPECT_TRUE(PatchCheck::isIpv4Address(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", "999.1.1.1", "256.1.1.1", "1.2.3", "1.2.3.4.5", "1..2.3", "01.2.3.4", "1.2.3.a",
                            "a.b.c.d", " 1.2.3.4", "1.2.3.4/32", "::1", "-1.2.3.4", "1.2.3.1000"})
        EXPECT_FALSE(PatchCheck::isIpv4Address(QString::fromLatin1(bad))) << bad;
}

// PATCHes over HTTP to a node over the fake card. Sender and receiver 0 are
// on a dual-path stream (two legs in their constraints), 1 on a single-path one.
struct StageCase {
    // Follows the same naming rules as in BodyCase. The two tables may share a name, as they do
    // with repeated_member, because each table feeds a suite of its own.
    const char* name;
    // Two letters and one digit, of which stagedPath reads the first letter and the digit. The
    // rows also use rx3 and rx5: their expected reasons show rx1 as a video receiver, rx3 as an
    // audio one and rx5 as an ancillary data one, so a row about a format must pick its index
    // accordingly.
    const char* target;  // "tx0", "tx1", "rx0", "rx1"
    // Sent as the PATCH body as it stands. For a refused row whose reason does not start with
    // "body:", the same bytes are also pasted in as the "params" value of a bulk entry, so there
    // they must form a complete JSON value.
    QByteArray body;
    // A text starting with "body:" also ends the row after the PATCH and skips the bulk part.
    const char* member;  // refused: the start of the debug text; null: taken
    // Searched for as raw bytes in the answer, so it must match the compact form with members in
    // name order. The character after a number matters: "destination_port":5000 followed by a
    // comma cannot be found in an answer that says 50000, whereas without the comma it would be.
    const char* shows;   // taken: a piece of the staged GET afterwards (or null)
};

const char kSdpHead[] = "v=0\\no=- 1 1 IN IP4 10.0.0.5\\ns=x\\nt=0 0\\n";

QByteArray sdpBody(const char* media)
{
    // Starts with a QByteArray so that each + joins bytes; two plain literals or char pointers
    // cannot be added in C++.
    return QByteArray(R"({"transport_file":{"type":"application/sdp","data":")") + kSdpHead + media +
           R"("},"activation":{"mode":"activate_immediate"}})";
}

const StageCase kStages[] = {
    // Senders: what the schema allows, and the card's IPv4.
    {"sender_destination_ip_999", "tx0",
     R"({"transport_params":[{"destination_ip":"999.1.1.1"}],"activation":{"mode":"activate_immediate"}})",
     "transport_params[0].destination_ip: not an IPv4 address", nullptr},
    {"sender_destination_ip_ipv6", "tx0", R"({"transport_params":[{"destination_ip":"ff0e::101"}]})",
     "transport_params[0].destination_ip: an IPv6 address", nullptr},
    {"sender_source_ip_ipv6", "tx0", R"({"transport_params":[{},{"source_ip":"fe80::1"}]})",
     "transport_params[1].source_ip: an IPv6 address", nullptr},
    {"sender_source_ip_null", "tx0", R"({"transport_params":[{"source_ip":null}]})",
     "transport_params[0].source_ip: null", nullptr},
    {"sender_destination_ip_empty", "tx0", R"({"transport_params":[{"destination_ip":""}]})",
     "transport_params[0].destination_ip: not an IPv4 address", nullptr},
    {"sender_destination_port_text", "tx0",
     R"({"transport_params":[{"destination_port":"abc"}],"activation":{"mode":"activate_immediate"}})",
     "transport_params[0].destination_port: must be a whole number", nullptr},
    {"sender_destination_port_decimal_text", "tx0", R"({"transport_params":[{"destination_port":"5004"}]})",
     "transport_params[0].destination_port: must be a whole number", nullptr},
    {"sender_destination_port_fraction", "tx0", R"({"transport_params":[{"destination_port":5005.5}]})",
     "transport_params[0].destination_port: not a whole number", nullptr},
    {"sender_destination_port_0", "tx0", R"({"transport_params":[{"destination_port":0}]})",
     "transport_params[0].destination_port: 0 is outside 1-65535", nullptr},
    {"sender_destination_port_65536", "tx0", R"({"transport_params":[{"destination_port":65536}]})",
     "transport_params[0].destination_port: 65536 is outside 1-65535", nullptr},
    {"sender_source_port_65536", "tx0", R"({"transport_params":[{"source_port":65536}]})",
     "transport_params[0].source_port: 65536 is outside 0-65535", nullptr},
    {"sender_source_port_negative", "tx0", R"({"transport_params":[{"source_port":-1}]})",
     "transport_params[0].source_port: -1 is outside 0-65535", nullptr},
    {"sender_port_null", "tx0", R"({"transport_params":[{"source_port":null}]})",
     "transport_params[0].source_port: must be a whole number", nullptr},
    {"sender_three_legs", "tx0", R"({"transport_params":[{},{},{}],"activation":{"mode":"activate_immediate"}})",
     "transport_params: 3 legs, but the constraints list 2", nullptr},
    {"sender_two_legs_on_one", "tx1", R"({"transport_params":[{},{}]})",
     "transport_params: 2 legs, but the constraints list 1", nullptr},
    {"sender_leg_multicast_ip", "tx0", R"({"transport_params":[{"multicast_ip":"239.1.1.1"}]})",
     "transport_params[0].multicast_ip: not a parameter of a sender leg", nullptr},
    {"sender_fec_unlisted", "tx0", R"({"transport_params":[{"fec_enabled":false}]})",
     "transport_params[0].fec_enabled: not among the parameters", nullptr},
    {"sender_rtcp_unlisted", "tx0", R"({"transport_params":[{"rtcp_enabled":false}]})",
     "transport_params[0].rtcp_enabled: not among the parameters", nullptr},
    {"sender_ext_at_top", "tx0", R"({"ext_note":"x"})", "ext_note: not a member", nullptr},
    {"sender_unknown_member", "tx0", R"({"master_enable":false,"bogus":1})", "bogus: not a member", nullptr},
    {"sender_transport_file", "tx0", R"({"transport_file":{"data":null,"type":null}})",
     "transport_file: not a member of a sender's", nullptr},
    {"sender_mode_bogus", "tx0", R"({"activation":{"mode":"bogus"}})", "activation.mode: must be", nullptr},
    {"sender_requested_time_no_colon", "tx0",
     R"({"activation":{"mode":"activate_scheduled_absolute","requested_time":"5"}})",
     "activation.requested_time: must be a seconds:nanoseconds text", nullptr},
    {"sender_requested_time_negative", "tx0",
     R"({"activation":{"mode":"activate_scheduled_relative","requested_time":"-5:0"}})",
     "activation.requested_time: must be", nullptr},
    {"sender_requested_time_ns_past_second", "tx0",
     R"({"activation":{"mode":"activate_scheduled_absolute","requested_time":"5:1000000000"}})",
     "activation.requested_time: not a time the card can schedule", nullptr},
    {"sender_activation_unknown", "tx0", R"({"activation":{"mode":null,"when":"now"}})",
     "activation.when: not a member of activation", nullptr},
    {"sender_receiver_id_number", "tx0", R"({"receiver_id":5})", "receiver_id: must be a lower-case UUID or null", nullptr},
    // Receivers.
    {"receiver_destination_ip", "rx0", R"({"transport_params":[{"destination_ip":"239.1.1.1"}]})",
     "transport_params[0].destination_ip: not a parameter of a receiver leg", nullptr},
    {"receiver_multicast_ip_auto", "rx0", R"({"transport_params":[{"multicast_ip":"auto"}]})",
     "transport_params[0].multicast_ip: \"auto\" is not allowed here", nullptr},
    {"receiver_source_ip_auto", "rx0", R"({"transport_params":[{"source_ip":"auto"}]})",
     "transport_params[0].source_ip: \"auto\" is not allowed here", nullptr},
    {"receiver_interface_ip_null", "rx0", R"({"transport_params":[{"interface_ip":null}]})",
     "transport_params[0].interface_ip: null is not allowed here", nullptr},
    {"receiver_multicast_ip_ipv6", "rx0",
     R"({"transport_params":[{"multicast_ip":"ff02::1"}],"activation":{"mode":"activate_immediate"}})",
     "transport_params[0].multicast_ip: an IPv6 address", nullptr},
    {"receiver_destination_port_0", "rx0", R"({"transport_params":[{"destination_port":0}]})",
     "transport_params[0].destination_port: 0 is outside 1-65535", nullptr},
    {"receiver_destination_port_65536", "rx0", R"({"transport_params":[{"destination_port":65536}]})",
     "transport_params[0].destination_port: 65536 is outside 1-65535", nullptr},
    {"receiver_destination_port_null", "rx0", R"({"transport_params":[{"destination_port":null}]})",
     "transport_params[0].destination_port: must be a whole number", nullptr},
    {"receiver_rtp_enabled_text", "rx0", R"({"transport_params":[{"rtp_enabled":"yes"}]})",
     "transport_params[0].rtp_enabled: must be true or false", nullptr},
    {"receiver_two_legs_on_one", "rx1", R"({"transport_params":[{},{"destination_port":5004}]})",
     "transport_params: 2 legs, but the constraints list 1", nullptr},
    {"receiver_transport_file_member", "rx0", R"({"transport_file":{"data":null,"kind":"sdp"}})",
     "transport_file.kind: not a member of transport_file", nullptr},
    {"receiver_transport_file_data_number", "rx0", R"({"transport_file":{"data":5}})",
     "transport_file.data: must be a text or null", nullptr},
    {"receiver_sdp_port_0", "rx0", sdpBody("m=video 0 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\n"),
     "transport_file.data: line 5: media port \"0\"", nullptr},
    {"receiver_sdp_port_negative", "rx0", sdpBody("m=video -1 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\n"),
     "transport_file.data: line 5: media port \"-1\"", nullptr},
    {"receiver_sdp_port_65536", "rx0", sdpBody("m=video 65536 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\n"),
     "transport_file.data: line 5: media port \"65536\"", nullptr},
    {"receiver_sdp_port_70000_second_leg", "rx0",
     sdpBody("a=group:DUP 1 2\\nm=video 5004 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\n"
             "m=video 70000 RTP/AVP 96\\nc=IN IP4 239.0.1.1/64\\n"),
     "transport_file.data: line 8: media port \"70000\"", nullptr},
    {"receiver_sdp_ipv6_connection", "rx0", sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP6 ff0e::101\\n"),
     "transport_file.data: connection address: an IPv6 address", nullptr},
    // Regression: any text was taken as a receiver's SDP and shown in /active.
    {"receiver_sdp_not_sdp", "rx0",
     R"({"transport_file":{"type":"application/sdp","data":"root:x:0:0\nsecret"},"activation":{"mode":"activate_immediate"}})",
     "transport_file.data: not an SDP: line 1 is not \"v=0\"", nullptr},
    {"receiver_sdp_untyped_line", "rx0", sdpBody("m=video 5004 RTP/AVP 96\\nsecret text\\n"),
     "transport_file.data: not an SDP: line 6 is not a \"<letter>=<value>\" line", nullptr},
    // Outside the constraints the node serves, or what the card cannot take.
    {"sender_destination_ip_any", "tx0",
     R"({"transport_params":[{"destination_ip":"0.0.0.0"}],"activation":{"mode":"activate_immediate"}})",
     "transport_params[0].destination_ip: 0.0.0.0 is no unicast or multicast address", nullptr},
    {"sender_destination_ip_broadcast", "tx1", R"({"transport_params":[{"destination_ip":"255.255.255.255"}]})",
     "transport_params[0].destination_ip: 255.255.255.255 is no unicast", nullptr},
    {"sender_source_ip_outside_enum", "tx1",
     R"({"transport_params":[{"source_ip":"10.0.0.9"}],"activation":{"mode":"activate_immediate"}})",
     "transport_params[0].source_ip: \"10.0.0.9\" is not among the values the constraints allow: \"192.168.100.10\"",
     nullptr},
    {"sender_source_ip_other_legs_value", "tx0", R"({"transport_params":[{},{"source_ip":"192.168.100.10"}]})",
     "transport_params[1].source_ip: \"192.168.100.10\" is not among the values the constraints allow: \"192.168.101.10\"",
     nullptr},
    {"sender_destination_port_4999", "tx0", R"({"transport_params":[{"destination_port":4999}]})",
     "transport_params[0].destination_port: 4999 is outside the 5000-50000 the constraints allow", nullptr},
    {"sender_destination_port_50001", "tx1", R"({"transport_params":[{"destination_port":50001}]})",
     "transport_params[0].destination_port: 50001 is outside the 5000-50000", nullptr},
    {"sender_source_port_0", "tx0", R"({"transport_params":[{"source_port":0}]})",
     "transport_params[0].source_port: 0 is outside the 5000-50000", nullptr},
    {"sender_receiver_id_not_uuid", "tx0", R"({"receiver_id":"not-a-uuid"})",
     "receiver_id: must be a lower-case UUID or null", nullptr},
    {"sender_receiver_id_upper_case", "tx0", R"({"receiver_id":"0B1C2D3E-4F50-4A6B-8C7D-9E0F1A2B3C4D"})",
     "receiver_id: must be a lower-case UUID", nullptr},
    {"sender_scheduled_without_time", "tx0", R"({"activation":{"mode":"activate_scheduled_absolute"}})",
     "activation.requested_time: a scheduled activation needs", nullptr},
    {"sender_relative_null_time", "tx1",
     R"({"activation":{"mode":"activate_scheduled_relative","requested_time":null}})",
     "activation.requested_time: a scheduled activation needs", nullptr},
    {"sender_mode_null_with_time", "tx0", R"({"activation":{"mode":null,"requested_time":"5:0"}})",
     "activation.requested_time: must be null or absent when the mode is null", nullptr},
    // Regression: a sender_id that is no UUID went into the IS-04 subscription, and a registry
    // that checks what it receives refused the receiver.
    {"receiver_sender_id_not_uuid", "rx1",
     R"({"sender_id":"not-a-uuid","master_enable":true,"activation":{"mode":"activate_immediate"}})",
     "sender_id: must be a lower-case UUID or null", nullptr},
    {"receiver_sender_id_newline", "rx1", R"({"sender_id":"0b1c2d3e-4f50-4a6b-8c7d-9e0f1a2b3c4d\n"})",
     "sender_id: must be a lower-case UUID", nullptr},
    {"receiver_destination_port_4000", "rx1",
     R"({"transport_params":[{"destination_port":4000}],"activation":{"mode":"activate_immediate"}})",
     "transport_params[0].destination_port: 4000 is outside the 5000-50000 the constraints allow", nullptr},
    {"receiver_destination_port_60000", "rx1", R"({"transport_params":[{"destination_port":60000}]})",
     "transport_params[0].destination_port: 60000 is outside the 5000-50000", nullptr},
    {"receiver_interface_ip_outside_enum", "rx1",
     R"({"transport_params":[{"interface_ip":"192.168.99.1"}],"activation":{"mode":"activate_immediate"}})",
     "transport_params[0].interface_ip: \"192.168.99.1\" is not among the values the constraints allow: \"192.168.100.10\"",
     nullptr},
    {"receiver_interface_ip_other_leg", "rx0", R"({"transport_params":[{"interface_ip":"192.168.101.10"}]})",
     "transport_params[0].interface_ip: \"192.168.101.10\" is not among", nullptr},
    {"receiver_scheduled_without_time", "rx1", R"({"activation":{"mode":"activate_scheduled_relative"}})",
     "activation.requested_time: a scheduled activation needs", nullptr},
    {"receiver_audio_sdp_to_video", "rx1", sdpBody("m=audio 5004 RTP/AVP 97\\nc=IN IP4 239.0.0.1/64\\n"),
     "transport_file.data: line 5: \"audio\" media, but this is a video receiver", nullptr},
    {"receiver_video_sdp_to_audio", "rx3", sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\n"),
     "transport_file.data: line 5: \"video\" media, but this is an audio receiver", nullptr},
    {"receiver_video_sdp_to_anc", "rx5",
     sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\na=rtpmap:96 raw/90000\\n"),
     "transport_file.data: line 5: \"raw\" encoding, but this is an ancillary data receiver", nullptr},
    {"receiver_sdp_no_media", "rx1", sdpBody(""), "transport_file.data: no media section", nullptr},
    {"receiver_sdp_just_version", "rx1",
     R"({"transport_file":{"type":"application/sdp","data":"v=0"},"activation":{"mode":"activate_immediate"}})",
     "transport_file.data: no media section", nullptr},
    {"receiver_sdp_address_any", "rx1", sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP4 0.0.0.0/64\\n"),
     "transport_file.data: line 5: connection address 0.0.0.0 is no unicast or multicast address", nullptr},
    {"receiver_sdp_address_broadcast", "rx1", sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP4 255.255.255.255\\n"),
     "transport_file.data: line 5: connection address 255.255.255.255", nullptr},
    {"receiver_sdp_no_address", "rx1", sdpBody("m=video 5004 RTP/AVP 96\\n"),
     "transport_file.data: line 5: no connection address", nullptr},
    {"receiver_sdp_nul", "rx1", sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\u0000\\n"),
     "transport_file.data: line 6 holds control character 0x00", nullptr},
    {"receiver_sdp_lone_cr", "rx1", sdpBody("m=video 5004 RTP/AVP 96\\rc=IN IP4 239.0.0.1/64\\n"),
     "transport_file.data: line 5 holds control character 0x0d", nullptr},
    {"receiver_sdp_port_outside_constraints", "rx1", sdpBody("m=video 4000 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\n"),
     "transport_file.data: transport_params[0].destination_port: 4000 is outside the 5000-50000", nullptr},
    {"receiver_sdp_two_sections_ungrouped", "rx1",
     sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\nm=video 5006 RTP/AVP 96\\nc=IN IP4 239.0.0.2/64\\n"),
     "transport_file.data: 2 media sections, but the constraints list 1 legs", nullptr},
    {"receiver_sdp_excluding_filter", "rx1",
     sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\na=source-filter: excl IN IP4 239.0.0.1 10.5.5.5\\n"),
     "transport_file.data: line 5: an excluding source filter", nullptr},
    // Regression: what the connection address may not be was taken as a receiver's group and
    // source, in its transport parameters and in its SDP's source filter.
    {"receiver_multicast_ip_any", "rx1",
     R"({"transport_params":[{"multicast_ip":"0.0.0.0"}],"activation":{"mode":"activate_immediate"}})",
     "transport_params[0].multicast_ip: 0.0.0.0 is no unicast or multicast address", nullptr},
    {"receiver_multicast_ip_broadcast", "rx1", R"({"transport_params":[{"multicast_ip":"255.255.255.255"}]})",
     "transport_params[0].multicast_ip: 255.255.255.255 is no unicast", nullptr},
    {"receiver_source_ip_any", "rx1", R"({"transport_params":[{"source_ip":"0.0.0.0"}]})",
     "transport_params[0].source_ip: 0.0.0.0 is no unicast or multicast address", nullptr},
    {"receiver_source_ip_broadcast", "rx1", R"({"transport_params":[{"source_ip":"255.255.255.255"}]})",
     "transport_params[0].source_ip: 255.255.255.255 is no unicast", nullptr},
    {"receiver_sdp_filter_source_any", "rx1",
     sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\na=source-filter: incl IN IP4 239.0.0.1 0.0.0.0\\n"),
     "transport_file.data: line 5: source filter address 0.0.0.0 is no unicast or multicast address", nullptr},
    {"receiver_sdp_filter_source_broadcast", "rx1",
     sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\n"
             "a=source-filter: incl IN IP4 239.0.0.1 255.255.255.255\\n"),
     "transport_file.data: line 5: source filter address 255.255.255.255", nullptr},
    // Regression: a filter the card cannot hold whole was taken in part (the last line, the
    // first source, none of several sources, or one for another stream), and so was a media
    // line that is no RTP over UDP.
    {"receiver_sdp_two_filters", "rx1",
     sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\na=source-filter: incl IN IP4 239.0.0.1 10.5.5.5\\n"
             "a=source-filter: incl IN IP4 239.0.0.1 10.5.5.6\\n"),
     "transport_file.data: line 5: 2 source filters; the card filters on one source", nullptr},
    {"receiver_sdp_filter_two_sources", "rx1",
     sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\n"
             "a=source-filter: incl IN IP4 239.0.0.1 10.5.5.5 10.5.5.6\\n"),
     "transport_file.data: line 5: a source filter naming 2 sources", nullptr},
    {"receiver_sdp_filter_no_source", "rx1",
     sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\na=source-filter: incl IN IP4 239.0.0.1\\n"),
     "transport_file.data: line 5: a source filter naming 0 sources", nullptr},
    {"receiver_sdp_filter_other_stream", "rx1",
     sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\na=source-filter: incl IN IP4 239.9.9.9 10.5.5.5\\n"),
     "transport_file.data: line 5: a source filter for 239.9.9.9, not for the connection address 239.0.0.1", nullptr},
    {"receiver_sdp_filter_any_destination", "rx1",
     sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\na=source-filter: incl IN IP4 * 10.5.5.5\\n"),
     nullptr, "\"source_ip\":\"10.5.5.5\""},
    {"receiver_sdp_payload_type_128", "rx1", sdpBody("m=video 5004 RTP/AVP 128\\nc=IN IP4 239.0.0.1/64\\n"),
     "transport_file.data: line 5: RTP payload type \"128\" is not a number 0-127", nullptr},
    {"receiver_sdp_payload_type_text", "rx1", sdpBody("m=video 5004 RTP/AVP raw\\nc=IN IP4 239.0.0.1/64\\n"),
     "transport_file.data: line 5: RTP payload type \"raw\"", nullptr},
    {"receiver_sdp_no_payload_type", "rx1", sdpBody("m=video 5004 RTP/AVP\\nc=IN IP4 239.0.0.1/64\\n"),
     "transport_file.data: line 5: no RTP payload type", nullptr},
    {"receiver_sdp_over_tcp", "rx1", sdpBody("m=video 5004 TCP/RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\n"),
     "transport_file.data: line 5: transport \"TCP/RTP/AVP\" is not RTP/AVP", nullptr},
    // Regression: the check read the last connection line and the first rtpmap, the card the
    // first line and the rtpmap of the payload type.
    // Regression: addresses no stream can go to over the card's links were taken.
    {"sender_destination_ip_loopback", "tx0", R"({"transport_params":[{"destination_ip":"127.0.0.1"}]})",
     "transport_params[0].destination_ip: 127.0.0.1 is no unicast or multicast address", nullptr},
    {"sender_destination_ip_this_network", "tx0", R"({"transport_params":[{"destination_ip":"0.1.2.3"}]})",
     "transport_params[0].destination_ip: 0.1.2.3 is no unicast", nullptr},
    {"sender_destination_ip_control_block", "tx0", R"({"transport_params":[{"destination_ip":"224.0.0.1"}]})",
     "transport_params[0].destination_ip: 224.0.0.1 is no unicast", nullptr},
    {"sender_destination_ip_reserved", "tx1", R"({"transport_params":[{"destination_ip":"240.0.0.1"}]})",
     "transport_params[0].destination_ip: 240.0.0.1 is no unicast", nullptr},
    {"sender_destination_ip_edges", "tx0",
     R"({"transport_params":[{"destination_ip":"224.0.1.1"},{"destination_ip":"239.255.255.255"}]})", nullptr,
     "\"destination_ip\":\"239.255.255.255\""},
    {"receiver_multicast_ip_control_block", "rx1", R"({"transport_params":[{"multicast_ip":"224.0.0.251"}]})",
     "transport_params[0].multicast_ip: 224.0.0.251 is no unicast", nullptr},
    {"receiver_sdp_address_loopback", "rx1", sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP4 127.0.0.1\\n"),
     "transport_file.data: line 5: connection address 127.0.0.1 is no unicast", nullptr},
    // Regression: a port written with a fraction or an exponent was taken as the whole number.
    {"sender_destination_port_whole_fraction", "tx0", R"({"transport_params":[{"destination_port":5004.0}]})",
     "body: member \"destination_port\": 5004.0 is no whole number", nullptr},
    {"receiver_destination_port_exponent", "rx1", R"({"transport_params":[{"destination_port":1e4}]})",
     "body: member \"destination_port\": 1e4 is no whole number", nullptr},
    {"sender_ext_member_fraction", "tx0", R"({"transport_params":[{"ext_gain":0.5}]})", nullptr, nullptr},
    {"receiver_sdp_two_connection_lines", "rx1",
     sdpBody("m=video 5004 RTP/AVP 96\\nc=IN IP4 0.0.0.0/64\\nc=IN IP4 239.0.0.1/64\\n"),
     "transport_file.data: line 5: 2 connection lines; the card takes one address", nullptr},
    {"receiver_sdp_session_connection_replaced", "rx1",
     sdpBody("c=IN IP4 0.0.0.0\\nm=video 5004 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\n"), nullptr,
     "\"multicast_ip\":\"239.0.0.1\""},
    {"receiver_sdp_rtpmap_of_another_type", "rx1",
     sdpBody("m=video 5004 RTP/AVP 98\\nc=IN IP4 239.0.0.1/64\\na=rtpmap:97 raw/90000\\n"
             "a=rtpmap:98 smpte291/90000\\n"),
     "transport_file.data: line 5: \"smpte291\" encoding, but this is a video receiver", nullptr},
    {"receiver_dup_group_short_of_sections", "rx1",
     sdpBody("a=group:DUP 1 2\\nm=video 5004 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\n"),
     "transport_file.data: a two-path group naming more sections than the SDP has", nullptr},
    {"receiver_multi_stream_to_audio", "rx3",
     sdpBody("a=group:MULTI-2SI 1 2\\nm=audio 5004 RTP/AVP 97\\nc=IN IP4 239.0.0.1/64\\n"),
     "transport_file.data: a multi-stream group, which only a video receiver takes", nullptr},
    {"receiver_file_type_text", "rx1",
     R"({"transport_file":{"type":"text/plain","data":"v=0\no=- 1 1 IN IP4 10.0.0.5\nm=video 5004 RTP/AVP 96\nc=IN IP4 239.0.0.1\n"}})",
     "transport_file.type: \"text/plain\" is not application/sdp", nullptr},
    {"receiver_file_type_null", "rx1",
     R"({"transport_file":{"type":null,"data":"v=0\no=- 1 1 IN IP4 10.0.0.5\nm=video 5004 RTP/AVP 96\nc=IN IP4 239.0.0.1\n"}})",
     "transport_file.type: must be application/sdp when data is given", nullptr},
    // The body as a whole.
    {"repeated_member", "rx0", R"({"master_enable":false,"master_enable":true})",
     "body: member \"master_enable\" repeated", nullptr},
    {"repeated_object_member", "tx0", R"({"activation":{"mode":null},"activation":{"mode":null}})",
     "body: member \"activation\" repeated", nullptr},
    {"invalid_utf8_in_text", "rx0", "{\"sender_id\":\"a\xff\"}", "body: not valid UTF-8", nullptr},
    {"not_an_object", "rx0", "[]", "body: not a JSON object", nullptr},

    // The edges that pass, and go on as before.
    // The constraints' own edges.
    {"sender_destination_port_5000", "tx0", R"({"transport_params":[{"destination_port":5000}]})", nullptr,
     R"("destination_port":5000,)"},
    {"sender_destination_port_50000", "tx0", R"({"transport_params":[{"destination_port":50000}]})", nullptr,
     R"("destination_port":50000,)"},
    {"sender_source_port_5000", "tx0", R"({"transport_params":[{"source_port":5000}]})", nullptr,
     R"("source_port":5000})"},
    {"sender_source_port_50000", "tx0", R"({"transport_params":[{"source_port":50000}]})", nullptr,
     R"("source_port":50000})"},
    {"sender_source_ip_each_enum_value", "tx0",
     R"({"transport_params":[{"source_ip":"192.168.100.10"},{"source_ip":"192.168.101.10"}]})", nullptr,
     R"("source_ip":"192.168.101.10")"},
    {"sender_destination_ip_unicast", "tx1", R"({"transport_params":[{"destination_ip":"10.20.0.7"}]})", nullptr,
     R"("destination_ip":"10.20.0.7")"},
    {"sender_receiver_id_uuid", "tx1", R"({"receiver_id":"0b1c2d3e-4f50-4a6b-8c7d-9e0f1a2b3c4d"})", nullptr,
     R"("receiver_id":"0b1c2d3e-4f50-4a6b-8c7d-9e0f1a2b3c4d")"},
    {"sender_auto_everywhere", "tx0",
     R"({"transport_params":[{"destination_ip":"auto","source_ip":"auto","source_port":"auto","destination_port":"auto"}]})",
     nullptr, R"({"destination_ip":"auto","destination_port":"auto","rtp_enabled":true,"source_ip":"auto","source_port":"auto"})"},
    {"sender_two_legs", "tx0", R"({"transport_params":[{"destination_ip":"239.5.5.5"},{"destination_ip":"239.6.6.6"}]})",
     nullptr, R"("destination_ip":"239.6.6.6")"},
    {"sender_leg_ext", "tx0", R"({"transport_params":[{"ext_vendor":{"x":[1]},"destination_port":6000}]})", nullptr,
     R"("destination_port":6000,)"},
    {"sender_staged_activation_echoed", "tx0",
     R"({"activation":{"activation_time":null,"mode":null,"requested_time":null},"receiver_id":null})", nullptr,
     nullptr},
    {"receiver_destination_port_5000", "rx1", R"({"transport_params":[{"destination_port":5000}]})", nullptr,
     R"("destination_port":5000,)"},
    {"receiver_destination_port_50000", "rx1", R"({"transport_params":[{"destination_port":50000}]})", nullptr,
     R"("destination_port":50000,)"},
    {"receiver_interface_ip_enum_value", "rx1", R"({"transport_params":[{"interface_ip":"192.168.100.10"}]})", nullptr,
     R"("interface_ip":"192.168.100.10")"},
    {"receiver_sender_id_uuid", "rx1", R"({"sender_id":"0b1c2d3e-4f50-4a6b-8c7d-9e0f1a2b3c4d"})", nullptr,
     R"("sender_id":"0b1c2d3e-4f50-4a6b-8c7d-9e0f1a2b3c4d")"},
    {"receiver_nulls_and_auto", "rx1",
     R"({"sender_id":null,"transport_params":[{"interface_ip":"auto","multicast_ip":null,"source_ip":null,"destination_port":"auto"}]})",
     nullptr, nullptr},
    // Each format's SDP, at the constraints' edges; the source is the filter's, or none.
    {"receiver_video_sdp_port_50000", "rx1",
     sdpBody("m=video 50000 RTP/AVP 96\\nc=IN IP4 239.0.0.1/64\\na=rtpmap:96 raw/90000\\n"), nullptr,
     R"("destination_port":50000,"interface_ip":"auto","multicast_ip":"239.0.0.1","rtp_enabled":true,"source_ip":null)"},
    {"receiver_audio_sdp_port_5000", "rx3",
     sdpBody("m=audio 5000 RTP/AVP 97\\nc=IN IP4 239.0.0.2/64\\na=rtpmap:97 L24/48000/2\\n"), nullptr,
     R"("destination_port":5000,)"},
    {"receiver_anc_sdp", "rx5",
     sdpBody("m=video 5006 RTP/AVP 100\\nc=IN IP4 239.0.0.6/64\\na=rtpmap:100 smpte291/90000\\n"), nullptr,
     R"("multicast_ip":"239.0.0.6")"},
    {"receiver_sdp_source_filter", "rx1",
     sdpBody("m=video 5008 RTP/AVP 96\\nc=IN IP4 239.0.0.8/64\\na=source-filter: incl IN IP4 239.0.0.8 10.5.5.5\\n"),
     nullptr, R"("multicast_ip":"239.0.0.8","rtp_enabled":true,"source_ip":"10.5.5.5")"},
    {"receiver_sdp_unicast", "rx1", sdpBody("m=video 5008 RTP/AVP 96\\nc=IN IP4 192.168.100.10\\n"), nullptr,
     R"("multicast_ip":"192.168.100.10")"},
    // A receiver has one leg: a two-path group's first section fills it.
    {"receiver_dup_sdp_first_section", "rx0",
     sdpBody("a=group:DUP 1 2\\nm=video 5010 RTP/AVP 96\\nc=IN IP4 239.0.0.10/64\\n"
             "a=source-filter: incl IN IP4 239.0.0.10 10.6.0.1\\nm=video 5012 RTP/AVP 96\\nc=IN IP4 239.1.0.10/64\\n"),
     nullptr, R"("destination_port":5010,"interface_ip":"auto","multicast_ip":"239.0.0.10","rtp_enabled":true,"source_ip":"10.6.0.1")"},
    {"receiver_sdp_crlf_and_blank_lines", "rx1",
     R"({"transport_file":{"type":"application/sdp","data":"v=0\r\no=- 1 1 IN IP4 10.0.0.5\r\n\r\n)"
     R"(m=video 5010 RTP/AVP 96\r\nc=IN IP4 239.0.0.3/64\r\n\r\n"}})",
     nullptr, R"("destination_port":5010,)"},
    {"receiver_sdp_empty", "rx1", R"({"transport_file":{"type":"application/sdp","data":""}})", nullptr, nullptr},
};

// Holds one node for a whole suite. GoogleTest puts the table's cases in the suite
// PatchCheck/StageCheck and the TEST_F cases in StageCheck, so the set-up and tear-down run once
// for each, and what the table leaves staged does not reach the TEST_F cases. Within a suite the
// state carries over from test to test. The TEST_F cases must not call GetParam(), which has no
// value there.
class StageCheck : public ::testing::TestWithParam<StageCase> {
protected:
    // Runs before the first test of a suite, not before each test. A new test must therefore read
    // the state it compares with and not count on a fresh node.
    static void SetUpTestSuite()
    {
        // The fixture owns the node through this raw static pointer, and TearDownTestSuite deletes
        // it. The lambda prepares the fake card with the streams that the table's targets rely on.
        node = new WebApiNode(2, true, [](FakeHW* fake) {
            // Each of the three formats gets destination port 5004, which lies inside the
            // 5000-50000 that the table expects the constraints to allow.
            for (int format = 1; format <= 3; ++format) {
                FakeHW::StreamParams p;
                p.destinationPort = QStringLiteral("5004");
                fake->setStreamParams(0, 2, format, 1, p);
            }
            // Two calls that differ in their third argument alone. The table depends on the
            // two-path set-up: sender_three_legs expects the constraints of tx0 to list 2 legs,
            // while sender_two_legs_on_one expects tx1 to list 1.
            fake->setDualPath(0, 2, true, false);
            fake->setDualPath(0, 2, false, false);
        });
        // Both pointers are borrowed from the node: they are kept for short access in the tests
        // and must not be used once the node is deleted.
        env = node->env();
        nmos = node->nmos();
    }
    // Deletes the node alone and merely clears the two borrowed pointers. Clearing them makes a
    // late use fail on a null pointer instead of reading freed memory, and the same fixture may be
    // set up again for the next suite.
    static void TearDownTestSuite()
    {
        delete node;
        node = nullptr;
        nmos = nullptr;
        env = nullptr;
    }
    // Sends to the shared node, so a request made here changes what the later tests of the suite
    // see.
    static WebResponse exchange(const QByteArray& request) { return node->exchange(request); }
    // Turns a target such as "rx3" into the staged path of the fourth receiver. The ids are looked
    // up at each call because the node assigns them; the table can only name positions.
    static QByteArray stagedPath(const char* target)
    {
        const bool sender = target[0] == 't';
        // Takes a single digit, so the targets can reach index 0 to 9: '3' - '0' gives 3. value()
        // below returns an empty string for an index past the end of the list, and the path then
        // names no sender or receiver.
        const int index = target[2] - '0';
        const QString id = sender ? nmos->getSenderIds().value(index) : nmos->getReceiverIds().value(index);
        // The table's test splits this path at the slashes to get the id back, so a change in the
        // number of pieces before the id must be made there as well.
        return QByteArray("/x-nmos/connection/v1.1/single/") + (sender ? "senders/" : "receivers/") + id.toUtf8() +
               "/staged";
    }

    // Static because SetUpTestSuite and TearDownTestSuite are static and GoogleTest makes a new
    // fixture object for each test.
    static WebApiNode* node;
    static WebApiTestEnv* env;
    static Nmos* nmos;
};
// Static members that are not inline need a definition outside the class. They stay null until the
// set-up of a suite has run.
WebApiNode* StageCheck::node = nullptr;
WebApiTestEnv* StageCheck::env = nullptr;
Nmos* StageCheck::nmos = nullptr;

// For a taken row, checks the status and the piece of the staged answer it names. For a refused
// row, checks the reason, that nothing was staged and nothing reached the card, and then sends the
// same content once more as a bulk entry.
TEST_P(StageCheck, RefusedWholeWithTheMemberNamedOrTakenAsBefore)
{
    const StageCase& c = GetParam();
    const QByteArray path = stagedPath(c.target);
    const WebResponse before = exchange(webRequest("GET", path));
    // Asserted rather than expected: with a wrong path both GETs could bring back the same error
    // text, and the comparison for "unchanged" further down would pass without meaning anything.
    ASSERT_EQ(200, before.status);
    // The fake's list grows with the writes the node makes to the card, so an equal size
    // afterwards shows that a refused body did not get that far.
    const int sentBefore = env->fake()->hardwareParams().size();

    const WebResponse r = exchange(webRequest("PATCH", path, c.body));
    const WebResponse after = exchange(webRequest("GET", path));
    if (!c.member) {
        EXPECT_EQ(200, r.status) << r.body.toStdString();
        // Rows with neither text, such as sender_ext_member_fraction, ask for status 200 and
        // nothing more.
        if (c.shows) {
            EXPECT_TRUE(after.body.contains(c.shows)) << after.body.toStdString();
        }
        return;
    }
    EXPECT_EQ(400, r.status) << r.body.toStdString();
    // If the answer is not a JSON object, this yields an empty object, and the three expectations
    // below fail instead of crashing.
    const QJsonObject error = QJsonDocument::fromJson(r.body).object();
    EXPECT_EQ(400, error.value("code").toInt());
    EXPECT_EQ(QStringLiteral("bad parameters"), error.value("error").toString());
    EXPECT_TRUE(error.value("debug").toString().startsWith(QString::fromUtf8(c.member))) << r.body.toStdString();
    // The whole answer is compared, so a body with one good and one bad member must not leave the
    // good one behind. sender_unknown_member is such a row: it sends master_enable along with the
    // unknown "bogus".
    EXPECT_EQ(before.body, after.body);
    EXPECT_EQ(sentBefore, env->fake()->hardwareParams().size());

    // The same body as a bulk entry: refused alike, with the same reason.
    if (QByteArray(c.member).startsWith("body:"))
        return;
    const bool sender = c.target[0] == 't';
    // Splitting "/x-nmos/connection/v1.1/single/senders/<id>/staged" gives an empty piece 0 before
    // the first slash, then x-nmos 1, connection 2, v1.1 3, single 4, senders 5 and the id as
    // piece 6.
    const QString id = QString::fromUtf8(path.split('/').value(6));
    // The row's bytes go in unparsed as the value of "params". This is why reasons starting with
    // "body:" were left out above: they concern the request body as a whole, and inside a bulk
    // request they would refuse the whole POST, not one entry.
    const WebResponse bulk = exchange(webRequest(
        "POST", sender ? "/x-nmos/connection/v1.1/bulk/senders" : "/x-nmos/connection/v1.1/bulk/receivers",
        QByteArray(R"([{"id":")") + id.toUtf8() + R"(","params":)" + c.body + "}]"));
    // The bulk request as a whole answers 200 even though its one entry is refused; the refusal is
    // in the entry's own code.
    ASSERT_EQ(200, bulk.status) << bulk.body.toStdString();
    const QJsonObject entry = QJsonDocument::fromJson(bulk.body).array().at(0).toObject();
    EXPECT_EQ(400, entry.value("code").toInt()) << bulk.body.toStdString();
    // In a bulk entry the reason carries the path from the entry, so
    // "transport_params[0].destination_port: 0 is outside 1-65535" is expected as
    // "params.transport_params[0].destination_port: 0 is outside 1-65535".
    EXPECT_TRUE(entry.value("debug").toString().startsWith(QStringLiteral("params.") + QString::fromUtf8(c.member)))
        << bulk.body.toStdString();
    // Compared with the answer read before the PATCH, so the check here covers both requests
    // together.
    EXPECT_EQ(before.body, exchange(webRequest("GET", path)).body);
    EXPECT_EQ(sentBefore, env->fake()->hardwareParams().size());
}

INSTANTIATE_TEST_SUITE_P(PatchCheck, StageCheck, ::testing::ValuesIn(kStages),
                         [](const auto& p) { return std::string(p.param.name); });

// Entries are judged one by one: a bad port, a good entry and an entry without params share a
// request, and the refusals around the good entry do not stop it.
TEST_F(StageCheck, BulkRefusesEachBadElementWithItsReason)
{
    const QString tx0 = nmos->getSenderIds().value(0);
    const QString tx1 = nmos->getSenderIds().value(1);
    // %2 stands in two places, and arg(tx0, tx1) fills both in one pass. The body has three
    // entries, so the node needs at least three senders; with fewer, the limit on the number of
    // entries would refuse the request whole.
    const QByteArray body = QStringLiteral(R"([{"id":"%1","params":{"transport_params":[{"destination_port":65536}]}},)"
                                           R"({"id":"%2","params":{"master_enable":false}},)"
                                           R"({"id":"%2"}])")
                                .arg(tx0, tx1)
                                .toUtf8();
    const QByteArray tx0Path = stagedPath("tx0");
    const WebResponse before = exchange(webRequest("GET", tx0Path));
    const WebResponse r = exchange(webRequest("POST", "/x-nmos/connection/v1.1/bulk/senders", body));
    ASSERT_EQ(200, r.status);
    // Compared byte for byte, so the order of the entries, the members in name order, the spacing
    // and the final line end are all part of what is held. The second and third entries name the
    // same sender and still get separate results, 200 and 400.
    EXPECT_EQ(QStringLiteral(R"([{"code":400,"debug":"params.transport_params[0].destination_port: 65536 is outside )"
                             R"(1-65535","error":"bad parameters","id":"%1"},{"code":200,"id":"%2"},)"
                             R"({"code":400,"debug":"params: must be an object","error":"bad parameters","id":"%2"}])")
                  .arg(tx0, tx1)
                  .toUtf8() + '\n',
              r.body);
    // The refused entry must leave its sender as it was, although another entry of the same
    // request was taken.
    EXPECT_EQ(before.body, exchange(webRequest("GET", tx0Path)).body);

    // A repeated member refuses the bulk body whole, before any element.
    const WebResponse repeated = exchange(webRequest(
        "POST", "/x-nmos/connection/v1.1/bulk/senders",
        QStringLiteral(R"([{"id":"%1","params":{"master_enable":true},"params":{}}])").arg(tx1).toUtf8()));
    EXPECT_EQ(400, repeated.status);
    // Searched in the raw answer, not in parsed JSON, so the quotes around params appear with the
    // backslashes that JSON puts before them; the raw literal passes those through unchanged.
    EXPECT_TRUE(repeated.body.contains(R"("debug":"body: member \"params\" repeated)")) << repeated.body.toStdString();
}

// Regression: a requested_time was echoed with its leading zeros, and a cancel with a null
// mode left the old activation_time in staged.
TEST_F(StageCheck, RequestedTimeIsShownCanonicalAndANullModeClearsTheSchedule)
{
    const QByteArray path = stagedPath("tx1");
    // The seconds are 26 zeros and then ten digits, 36 in all, so a reader that limits the length
    // instead of the value would refuse them. 4000000000 seconds falls in the year 2096, so the
    // activation is still pending when the requests below look at it, and the number does not fit
    // a signed 32-bit integer. The nanoseconds 000000007 must come back as 7.
    const WebResponse scheduled = exchange(webRequest(
        "PATCH", path,
        QByteArray(R"({"activation":{"mode":"activate_scheduled_absolute","requested_time":")") +
            QByteArray(26, '0') + R"(4000000000:000000007"}})"));
    // 202 and not 200: the node has accepted the activation but not carried it out yet.
    ASSERT_EQ(202, scheduled.status) << scheduled.body.toStdString();
    const QJsonObject activation =
        QJsonDocument::fromJson(exchange(webRequest("GET", path)).body).object().value("activation").toObject();
    EXPECT_EQ(QStringLiteral("4000000000:7"), activation.value("requested_time").toString());
    // For an absolute schedule the activation time is the requested time itself, so both must read
    // the same canonical text.
    EXPECT_EQ(QStringLiteral("4000000000:7"), activation.value("activation_time").toString());

    // A null mode cancels the pending activation. It answers 200, as nothing is left waiting.
    const WebResponse cancelled = exchange(webRequest("PATCH", path, R"({"activation":{"mode":null}})"));
    ASSERT_EQ(200, cancelled.status) << cancelled.body.toStdString();
    // The three members are matched as one piece, which ties them to each other: a leftover time
    // beside a null mode would break the match. The cancel also leaves no schedule behind on a
    // node that the other tests of the suite use.
    EXPECT_TRUE(exchange(webRequest("GET", path))
                    .body.contains(R"("activation":{"activation_time":null,"mode":null,"requested_time":null})"));
}

// Regression: a bulk body of thousands of entries held the node's thread for a minute, writing
// the card once per entry, so the heartbeats stopped and the node expired from its registry.
TEST_F(StageCheck, BulkOfMoreEntriesThanTheNodeHasIsRefusedWhole)
{
    // Local to this test because the cases need the ids of the running node: the number of entries
    // is worked out from its lists, not written down here.
    struct Case {
        const char* name;
        bool senders;
        int extra;  // entries beyond the node's count of that kind
        // When set, each entry names the first id, which shows that the limit counts entries and
        // not distinct ids.
        bool sameId;
    };
    // Extra 0 and extra 1 sit on either side of the limit, so an off-by-one in the comparison
    // fails one of them.
    const Case cases[] = {
        {"senders_at_bound", true, 0, false},     {"senders_one_over", true, 1, false},
        {"receivers_at_bound", false, 0, false},  {"receivers_one_over", false, 1, false},
        {"receivers_repeated_id_at_bound", false, 0, true},
        {"receivers_repeated_id_one_over", false, 1, true},
        // Far over, yet within the largest body a client may send.
        {"senders_far_over", true, 300, false},
    };
    for (const Case& c : cases) {
        // The cases run in one loop of one test, so the name is added to each failure message to
        // tell which case broke.
        SCOPED_TRACE(c.name);
        const QStringList ids = c.senders ? nmos->getSenderIds() : nmos->getReceiverIds();
        // An empty list would make ids[0] invalid and i % ids.size() a division by zero, so the
        // test stops here.
        ASSERT_FALSE(ids.isEmpty());
        const int entries = ids.size() + c.extra;
        // Each entry a new port, activated at once: every one taken would reach the card.
        QByteArray body = "[";
        for (int i = 0; i < entries; ++i) {
            // The modulo wraps around once the entries outnumber the ids: with 6 ids and 7
            // entries, the last entry (i = 6) names ids[0] again. Each id is thus a real one, and
            // a refusal comes from the number of entries.
            const QString id = c.sameId ? ids[0] : ids[i % ids.size()];
            // %1 is the comma before each entry but the first, %2 the id and %3 the port. Ports
            // run from 7000 to 7999, inside the 5000-50000 of the constraints, so a port cannot be
            // the cause of a refusal, and they repeat only after 1000 entries. The three closing
            // braces end the activation, the params and the entry.
            body += QStringLiteral(R"(%1{"id":"%2","params":{"transport_params":[{"destination_port":%3}],)"
                                   R"("activation":{"mode":"activate_immediate"}}})")
                        .arg(i ? QStringLiteral(",") : QString(), id)
                        .arg(7000 + i % 1000)
                        .toUtf8();
        }
        body += "]";
        // Reads /active and not /staged, because the entries ask for immediate activation and one
        // that slipped through would show there.
        const QByteArray firstActive = QByteArray("/x-nmos/connection/v1.1/single/") +
                                       (c.senders ? "senders/" : "receivers/") + ids[0].toUtf8() + "/active";
        const WebResponse before = exchange(webRequest("GET", firstActive));
        const int sentBefore = env->fake()->hardwareParams().size();

        const WebResponse r = exchange(webRequest(
            "POST", c.senders ? "/x-nmos/connection/v1.1/bulk/senders" : "/x-nmos/connection/v1.1/bulk/receivers",
            body));
        // At the limit each entry must be taken: one result and one write to the card per entry,
        // also when the entries repeat an id. The writes are counted right after the answer, so
        // they have to be done by the time the node replies.
        if (c.extra == 0) {
            EXPECT_EQ(200, r.status) << r.body.toStdString();
            EXPECT_EQ(entries, QJsonDocument::fromJson(r.body).array().size());
            EXPECT_EQ(sentBefore + entries, env->fake()->hardwareParams().size());
            continue;
        }
        // The message is cut to 300 bytes, since a node that took the far-over body would answer
        // with hundreds of results.
        EXPECT_EQ(400, r.status) << r.body.left(300).toStdString();
        const QJsonObject error = QJsonDocument::fromJson(r.body).object();
        EXPECT_EQ(QStringLiteral("bad parameters"), error.value("error").toString());
        // Compared whole, not by its start. With 6 senders and one entry too many it reads "body:
        // 7 entries, more than the 6 senders of this node".
        EXPECT_EQ(QStringLiteral("body: %1 entries, more than the %2 %3 of this node")
                      .arg(entries)
                      .arg(ids.size())
                      .arg(c.senders ? QLatin1String("senders") : QLatin1String("receivers")),
                  error.value("debug").toString());
        // Checks the cost as well as the result: the count has to be checked before the first
        // entry is applied, as a refusal halfway through would already have written to the card.
        EXPECT_EQ(sentBefore, env->fake()->hardwareParams().size()) << "nothing reached the card";
        EXPECT_EQ(before.body, exchange(webRequest("GET", firstActive)).body);
    }
}

}  // namespace
