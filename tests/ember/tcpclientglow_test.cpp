/*
 * Tests what the provider answers to Glow requests and what a write does to the node. ask() sends
 * requests as one message, waits for the peer's barrier and returns the replies to that message as
 * lines of text. The tables hold expected lines with placeholders, because ids and SDP exist only
 * once a node runs; the tests fill them in from the node or from the written text. Writes are also
 * checked behind the protocol, in the SDP calls the fake card recorded and in the receiver's
 * transport file.
 */
#include "ember/tcpclient.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "nmos/nmos.h"
#include "tests/ember/support/embernode.h"
#include "tests/nmos/support/fakehw.h"

using glowtext::getDirectory;
using glowtext::Request;
using glowtext::writeInteger;
using glowtext::writeString;

namespace {

using Reply = std::vector<std::string>;

// Goes on behind the inserted text, so a placeholder inside a value is not expanded again. `from`
// must not be empty, as an empty string is found everywhere and the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Placeholders in expected lines, filled from the node: $VS/$AS the first
// video and first non-video sender's id, $VSDP/$ASDP their SDP.
class EmberTree : public EmberNodeTest {
protected:
    std::string fill(std::string line) const
    {
        const QStringList senders = nmos->getSenderIds();
        // Video senders are created first, so the first id is a video sender whenever the node has
        // one.
        const QString video = senders.value(0);
        QString audio;
        // Audio senders are created before anc senders, so the first id that is not video belongs
        // to an audio sender.
        for (const QString& id : senders) {
            if (!nmos->isVideo(id)) {
                audio = id;
                break;
            }
        }
        // The longer names must come first. $VS is also the beginning of $VSDP, so replacing it
        // earlier would turn $VSDP into the sender's id followed by "DP".
        const std::pair<const char*, QString> values[] = {
            {"$VSDP", nmos->getTransportFile(video)},
            {"$ASDP", nmos->getTransportFile(audio)},
            {"$VS", video},
            {"$AS", audio},
        };
        for (const auto& v : values)
            line = replaceAll(line, v.first, v.second.toStdString());
        return line;
    }
    std::vector<Reply> fill(const std::vector<Reply>& replies) const
    {
        std::vector<Reply> out;
        for (const Reply& r : replies) {
            Reply filled;
            for (const std::string& line : r)
                filled.push_back(fill(line));
            out.push_back(filled);
        }
        return out;
    }
    // Sends the requests in one message and returns the replies they got.
    std::vector<Reply> ask(EmberPeer& peer, const std::vector<Request>& requests)
    {
        // Replies pile up over the life of the peer; those after this index belong to the new
        // message. Answers to anything sent earlier must already be in.
        const size_t before = peer.replies().size();
        peer.sendRequests(requests);
        // Without the barrier an empty result could mean that the replies are still on their way,
        // and the tests that expect no reply would prove nothing.
        EXPECT_TRUE(peer.barrier());
        const auto all = peer.replies();
        return std::vector<Reply>(all.begin() + long(before), all.end());
    }
};

// A nested answer starts with the nodes that lead to the children, without contents, here just
// "node 1". Type 3 is a string and access 1 is read-only, while the SDP parameters further down
// have access 3, read and write.
const Reply kIdentityNested = {
    "node 1",
    "param 1.2 \"Hardware Name\" type=3 access=1 value=\"OVRA IP\"",
    "param 1.3 \"Software Version\" type=3 access=1 value=\"1.1\"",
    "param 1.4 \"Serial Number\" type=3 access=1 value=\"SN0042\"",
    "param 1.5 \"Device Name\" type=3 access=1 value=\"host1\"",
    "param 1.6 \"TROV Version\" type=3 access=1 value=\"1.1\"",
    "node 1.7 \"Transmitters\"",
    "node 1.8 \"Receivers\"",
};
// A qualified answer leaves out the nodes above and gives each child its full path.
const Reply kGroupQualified = {"qnode 1.7.9.10 \"Video 1\"", "qnode 1.7.9.11 \"Audio 1\""};

// `want` holds one entry per reply, so an empty list means that no reply may come at all, not an
// empty one.
struct DirectoryCase {
    const char* name;
    std::vector<Request> requests;
    std::vector<Reply> want;
};

// Most elements are asked for in both forms, as the nested and the qualified answer differ in
// shape. Path 5.5.9 is answered like 1.7.9, with 1.7.9 in the lines, because the lookup goes by
// the last number. The cases at the end expect silence: an unknown number, the number of a
// parameter, or a command other than 32.
const DirectoryCase kDirectoryCases[] = {
    {"root", {getDirectory({}, false)}, {{"node 1 \"Device\""}}},
    {"device_nested", {getDirectory({1}, false)}, {kIdentityNested}},
    {"device_qualified",
     {getDirectory({1}, true)},
     {{"qparam 1.2 \"Hardware Name\" type=3 access=1 value=\"OVRA IP\"",
       "qparam 1.3 \"Software Version\" type=3 access=1 value=\"1.1\"",
       "qparam 1.4 \"Serial Number\" type=3 access=1 value=\"SN0042\"",
       "qparam 1.5 \"Device Name\" type=3 access=1 value=\"host1\"",
       "qparam 1.6 \"TROV Version\" type=3 access=1 value=\"1.1\"", "qnode 1.7 \"Transmitters\"",
       "qnode 1.8 \"Receivers\""}}},
    {"transmitters_nested", {getDirectory({1, 7}, false)}, {{"node 1", "node 1.7", "node 1.7.9 \"Group 1\""}}},
    {"transmitters_qualified", {getDirectory({1, 7}, true)}, {{"qnode 1.7.9 \"Group 1\""}}},
    {"group_nested",
     {getDirectory({1, 7, 9}, false)},
     {{"node 1", "node 1.7", "node 1.7.9", "node 1.7.9.10 \"Video 1\"", "node 1.7.9.11 \"Audio 1\""}}},
    {"group_qualified", {getDirectory({1, 7, 9}, true)}, {kGroupQualified}},
    {"only_the_last_number_counts", {getDirectory({5, 5, 9}, true)}, {kGroupQualified}},
    {"receivers_nested", {getDirectory({1, 8}, false)}, {{"node 1", "node 1.8"}}},
    {"receivers_qualified", {getDirectory({1, 8}, true)}, {{"qnode 1.8"}}},
    {"video_nested",
     {getDirectory({1, 7, 9, 10}, false)},
     {{"node 1", "node 1.7", "node 1.7.9", "node 1.7.9.10",
       "param 1.7.9.10.12 \"SDP\" type=3 access=3 value=\"$VSDP\"",
       "param 1.7.9.10.13 \"GUID\" type=3 access=1 value=\"$VS\""}}},
    {"audio_qualified",
     {getDirectory({1, 7, 9, 11}, true)},
     {{"qparam 1.7.9.11.14 \"SDP\" type=3 access=3 value=\"$ASDP\"",
       "qparam 1.7.9.11.15 \"GUID\" type=3 access=1 value=\"$AS\""}}},
    {"two_requests_answered_in_order",
     {getDirectory({1, 8}, false), getDirectory({}, false)},
     {{"node 1", "node 1.8"}, {"node 1 \"Device\""}}},
    // The flag is set by the first qualified element and holds for the read.
    {"qualified_then_nested_in_one_read",
     {getDirectory({1, 8}, true), getDirectory({1, 8}, false)},
     {{"qnode 1.8"}, {"qnode 1.8"}}},
    {"unknown_number", {getDirectory({1, 99}, false)}, {}},
    {"parameter_number", {getDirectory({1, 2}, true)}, {}},
    {"sdp_parameter_number", {getDirectory({1, 7, 9, 10, 12}, true)}, {}},
    {"subscribe_command", {[] {
         // Differs from device_nested in the command alone, so the missing answer is due to that
         // number.
         Request r = getDirectory({1}, false);
         r.command = 30;
         return r;
     }()},
     {}},
    {"root_invoke_command", {[] {
         // An empty path puts the command directly into the root collection, so this covers an
         // unsupported command outside any node.
         Request r = getDirectory({}, false);
         r.command = 33;
         return r;
     }()},
     {}},
};

class EmberDirectory : public EmberTree, public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(EmberDirectory, AnswersFromTheTree)
{
    auto peer = connectPeer();
    // The placeholders are filled here because the table is built before there is a node to take
    // the values from.
    EXPECT_EQ(fill(GetParam().want), ask(*peer, GetParam().requests));
}

// The case name becomes part of the test name, so it must be unique in the table and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ember, EmberDirectory, ::testing::ValuesIn(kDirectoryCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(EmberTree, QualifiedFlagClearedByTheNextRead)
{
    auto peer = connectPeer();
    // ask() returns after the barrier, so the second request arrives in a later read. Sent
    // together with the first, it would get the qualified form, as
    // qualified_then_nested_in_one_read shows.
    EXPECT_EQ(std::vector<Reply>{{"qnode 1.8"}}, ask(*peer, {getDirectory({1, 8}, true)}));
    EXPECT_EQ(std::vector<Reply>({{"node 1", "node 1.8"}}), ask(*peer, {getDirectory({1, 8}, false)}));
}

TEST_F(EmberTree, EachConnectionHasItsOwnQualifiedFlag)
{
    auto a = connectPeer();
    auto b = connectPeer();
    // The first peer's nested request is answered in qualified form because a qualified one
    // precedes it in the same message. The second peer sends the same nested request and must get
    // the nested form.
    a->sendRequests({getDirectory({1, 8}, true), getDirectory({1, 8}, false)});
    b->sendRequests({getDirectory({1, 8}, false)});
    ASSERT_TRUE(a->barrier());
    ASSERT_TRUE(b->barrier());
    EXPECT_EQ(std::vector<Reply>({{"qnode 1.8"}, {"qnode 1.8"}}), a->replies());
    EXPECT_EQ(std::vector<Reply>({{"node 1", "node 1.8"}}), b->replies());
}

TEST_F(EmberTree, NoVideoSenderGivesEmptyValues)
{
    // Replaces the node from SetUp, so the peer has to connect afterwards, to the new provider's
    // port.
    startNode(0);
    auto peer = connectPeer();
    // The two parameters stay in the tree without a video sender; just their values become empty.
    EXPECT_EQ(std::vector<Reply>({{"qparam 1.7.9.10.12 \"SDP\" type=3 access=3 value=\"\"",
                                   "qparam 1.7.9.10.13 \"GUID\" type=3 access=1 value=\"\""}}),
              ask(*peer, {getDirectory({1, 7, 9, 10}, true)}));
}

// One write, the kind of receiver it must reach and the single reply it must get.
struct WriteCase {
    const char* name;
    Request request;
    int format;  // the receiver kind the SDP must reach: 1 video, 2 audio
    Reply want;  // $SDP: the written text
};

// One SDP of each receiver kind, as a receiver of that kind takes it whole; a non-ASCII name.
const char* const kSdp = "v=0\no=- 1 1 IN IP4 192.168.100.1\ns=\xC3\xA4 stream\nt=0 0\n"
                         "m=video 5004 RTP/AVP 96\nc=IN IP4 239.1.1.1/64\na=rtpmap:96 raw/90000\n";
const char* const kAudioSdp = "v=0\no=- 1 1 IN IP4 192.168.100.1\ns=\xC3\xA4 stream\nt=0 0\n"
                              "m=audio 5004 RTP/AVP 97\nc=IN IP4 239.1.1.2/64\na=rtpmap:97 L24/48000/2\n";

// The first two cases write below 1.7, the transmitters, yet the answer names the parameter below
// 1.8, the receivers. In these cases number 12 leads to the video receiver and 16 to the audio
// receiver.
const WriteCase kWriteCases[] = {
    {"video_via_transmitters_nested",
     writeString({1, 7, 9, 10, 12}, kSdp, false),
     1,
     {"node 1", "node 1.8", "node 1.8.9", "node 1.8.9.10", "param 1.8.9.10.12 \"SDP\" type=3 access=3 value=\"$SDP\""}},
    {"video_via_transmitters_qualified",
     writeString({1, 7, 9, 10, 12}, kSdp, true),
     1,
     {"qparam 1.8.9.10.12 \"SDP\" type=3 access=3 value=\"$SDP\""}},
    {"audio_qualified",
     writeString({1, 8, 9, 11, 16}, kAudioSdp, true),
     2,
     {"qparam 1.8.9.11.16 \"SDP\" type=3 access=3 value=\"$SDP\""}},
    {"audio_nested",
     writeString({1, 8, 9, 11, 16}, kAudioSdp, false),
     2,
     {"node 1", "node 1.8", "node 1.8.9", "node 1.8.9.11", "param 1.8.9.11.16 \"SDP\" type=3 access=3 value=\"$SDP\""}},
};

class EmberWrite : public EmberTree, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(EmberWrite, ReachesTheFirstReceiverOfItsKind)
{
    const WriteCase& c = GetParam();
    QString receiver;
    for (const QString& id : nmos->getReceiverIds()) {
        // For format 2 this picks the first receiver that is not video, which is an audio one
        // because those are created before the anc receivers.
        if (nmos->isVideo(id) == (c.format == 1)) {
            receiver = id;
            break;
        }
    }
    auto peer = connectPeer();
    const auto replies = ask(*peer, {c.request});
    const char* const written = c.format == 1 ? kSdp : kAudioSdp;
    // The name contains the UTF-8 bytes C3 A4, so the text must be converted as UTF-8 to equal
    // what the node and the card hold.
    const QString sdp = QString::fromUtf8(written);
    const auto calls = hw->sdpCalls();
    // Exactly one call: the second receiver of the same kind must be left alone. It also guards
    // the access to calls[0].
    ASSERT_EQ(1, calls.size());
    EXPECT_EQ(c.format, calls[0].format);
    EXPECT_EQ(receiver, calls[0].id);
    EXPECT_EQ(sdp, calls[0].sdp);
    EXPECT_EQ(sdp, nmos->getTransportFile(receiver));
    Reply want;
    // The reply has to carry the written text byte for byte, line breaks and non-ASCII characters
    // included.
    for (const std::string& line : c.want)
        want.push_back(replaceAll(line, "$SDP", written));
    EXPECT_EQ(std::vector<Reply>{want}, replies);
}

INSTANTIATE_TEST_SUITE_P(Ember, EmberWrite, ::testing::ValuesIn(kWriteCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Regression: a consumer's SDP went into the receiver's transport file and on to the card
// whatever it held, past the checks an IS-05 PATCH of it gets.
TEST_F(EmberTree, ASdpWriteAPatchWouldRefuseChangesNothingAndAnswersTheStandingValue)
{
    const std::string head = "v=0\no=- 1 1 IN IP4 192.168.100.1\ns=x\nt=0 0\n";
    const struct {
        const char* name;
        std::string sdp;
        const char* why;
    } refused[] = {
        {"port_99999", head + "m=video 99999 RTP/AVP 96\nc=IN IP4 239.1.1.1/64\n",
         "transport_file.data: line 5: media port \"99999\" is not a port number 1-65535"},
        {"address_300", head + "m=video 5004 RTP/AVP 96\nc=IN IP4 300.300.300.300/64\n",
         "transport_file.data: connection address: \"300.300.300.300\" is not an IPv4 address"},
        {"not_sdp", "root:x:0:0:root:/root:/bin/sh\n", "transport_file.data: not an SDP: line 1 is not \"v=0\""},
    };
    QString receiver;
    for (const QString& id : nmos->getReceiverIds()) {
        if (nmos->isVideo(id)) {
            receiver = id;
            break;
        }
    }
    auto peer = connectPeer();
    // A good SDP goes in first, so that there is a standing value which a refused write could
    // damage.
    ask(*peer, {writeString({1, 8, 9, 10, 12}, kSdp, true)});
    ASSERT_EQ(QString::fromUtf8(kSdp), nmos->getTransportFile(receiver));
    // Taken after the good write, to show that a refusal leaves the active transport as it was
    // too.
    const QByteArray active = nmos->activeTransportBytes(receiver);
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty record, as the checks below expect no SDP call and
        // exactly one error line.
        hw->clearCalls();
        const auto replies = ask(*peer, {writeString({1, 8, 9, 10, 12}, c.sdp, true)});
        // The answer repeats the value that still holds, not the one sent, so the consumer can see
        // that its write had no effect.
        EXPECT_EQ(std::vector<Reply>({{replaceAll("qparam 1.8.9.10.12 \"SDP\" type=3 access=3 value=\"$SDP\"", "$SDP",
                                                  kSdp)}}),
                  replies);
        EXPECT_EQ(QString::fromUtf8(kSdp), nmos->getTransportFile(receiver));
        EXPECT_EQ(active, nmos->activeTransportBytes(receiver));
        EXPECT_TRUE(hw->sdpCalls().isEmpty());
        QCoreApplication::sendPostedEvents();
        QStringList errors;
        // Picks out the error lines, so that other log output does not disturb the comparison.
        for (const auto& m : hw->loggedMessages()) {
            if (m.msg.startsWith(QLatin1String("Error: ")))
                errors << m.msg;
        }
        // The line must name the receiver and give the reason, and there must be no second one.
        EXPECT_EQ(QStringList{QStringLiteral("Error: receiver %1: Ember+ SDP write refused: %2")
                                  .arg(receiver, QLatin1String(c.why))},
                  errors);
    }
}

TEST_F(EmberTree, WritesOfOtherNumbersOrTypesIgnored)
{
    // The strings go to numbers that take no write: 14, the SDP of an audio sender, 13, a GUID,
    // and 2, an identity value. The integers go to 12 and 16, which do take a write, but of a
    // string.
    const struct {
        const char* name;
        Request request;
    } ignored[] = {
        {"string_to_sender_sdp_14", writeString({1, 7, 9, 11, 14}, "v=0", true)},
        {"string_to_guid", writeString({1, 7, 9, 10, 13}, "x", false)},
        {"string_to_identity", writeString({1, 2}, "x", true)},
        {"integer_to_12", writeInteger({1, 7, 9, 10, 12}, 5, true)},
        {"integer_to_16", writeInteger({1, 8, 9, 11, 16}, 5, false)},
    };
    auto peer = connectPeer();
    for (const auto& c : ignored) {
        SCOPED_TRACE(c.name);
        // These writes get no reply at all, unlike a refused SDP, which is answered with the
        // standing value.
        EXPECT_TRUE(ask(*peer, {c.request}).empty());
    }
    EXPECT_TRUE(hw->sdpCalls().isEmpty());
}

TEST_F(EmberTree, WriteWithoutReceiverAppliesNothingAndAnswersEmpty)
{
    // The node keeps its audio and anc receivers, so the test also shows that a video SDP is not
    // passed on to one of them.
    startNode(2, 0);
    auto peer = connectPeer();
    // The parameter is answered even so, with an empty value and not with the "v=0" that was sent.
    EXPECT_EQ(std::vector<Reply>({{"qparam 1.8.9.10.12 \"SDP\" type=3 access=3 value=\"\""}}),
              ask(*peer, {writeString({1, 8, 9, 10, 12}, "v=0", true)}));
    EXPECT_TRUE(hw->sdpCalls().isEmpty());
}

}  // namespace
