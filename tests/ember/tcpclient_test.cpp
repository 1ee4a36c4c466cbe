/*
 * Tests a provider's connection from the wire up: exact reply bytes, frames cut and joined by the
 * stream, Glow messages spread over packages, malformed input, and clients that come and go. Peers
 * connect to the fixture's node, send hand-made or encoded frames and compare what comes back.
 * Where silence is expected, barrier() goes last: its keep-alive answer shows that the input
 * before it has been handled, so a missing reply is really missing.
 */
#include "ember/tcpclient.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTest>

#include "ember/s101encoder.h"
#include "ember/tcpserver.h"
#include "nmos/nmos.h"
#include "tests/ember/support/embernode.h"
#include "tests/nmos/support/fakehw.h"

using glowtext::getDirectory;
using glowtext::hex;
using glowtext::unhex;

namespace {

// The answer to a directory request at the root, used where the point is that a message was
// decoded at all.
const std::vector<std::string> kRootReply = {"node 1 \"Device\""};

class EmberConnection : public EmberNodeTest {};

TEST_F(EmberConnection, KeepAliveAnsweredWithExactBytes)
{
    auto peer = connectPeer();
    ASSERT_TRUE(peer->barrier());
    // FE and FF frame the message 00 0E 02 01. The checksum stands behind it, its first byte FC
    // escaped as FD DC, since DC xor 20 gives FC.
    EXPECT_EQ("FE 00 0E 02 01 FD DC CE FF", hex(peer->received()));
}

TEST_F(EmberConnection, RootReplyBytes)
{
    auto peer = connectPeer();
    // The consumer's usual first request, as it goes on the wire.
    peer->sendRaw(EmberPeer::packageFrame(unhex("60 0B 6B 09 A0 07 62 05 A0 03 02 01 20")));
    ASSERT_TRUE(peer->waitForReplies(1));
    // Node 1 under [0] of the root collection inside APPLICATION 0, its
    // contents a SET of identifier and description.
    const std::string payload = "60 23 6B 21 A0 1F 63 1D A0 03 02 01 01 A1 16 31 14 A0 08 0C 06 44 65 76 69 63 65 A1 08 "
                                "0C 06 44 65 76 69 63 65";
    // Collected messages hold no framing or checksum, so the expected bytes are the nine header
    // bytes and the payload. Each length covers what it encloses: 21 hex is 33 bytes, and the two
    // bytes 6B 21 in front make the 35, or 23 hex, after 60.
    EXPECT_EQ("00 0E 00 01 C0 01 02 32 02 " + payload, hex(peer->messages().at(0)));
}

// Frames longer than one socket read (100 bytes), several in one write.
TEST_F(EmberConnection, StreamOverSeveralReadsDecodedWhole)
{
    auto peer = connectPeer();
    std::vector<uint8_t> stream;
    for (int i = 0; i < 3; ++i) {
        // Three requests in one message bring three replies, so the three frames bring nine.
        const auto frame = EmberPeer::packageFrame(glowtext::encode(
            {getDirectory({1, 7, 9, 10}, false), getDirectory({1, 8}, true), getDirectory({}, false)}));
        stream.insert(stream.end(), frame.begin(), frame.end());
        const auto keepAlive = EmberPeer::keepAliveRequestFrame();
        stream.insert(stream.end(), keepAlive.begin(), keepAlive.end());
    }
    // Guards the premise of the test: a shorter stream might fit in too few reads to cut any
    // frame.
    ASSERT_GE(stream.size(), 250u);
    peer->sendRaw(stream);
    ASSERT_TRUE(peer->waitForReplies(9));
    ASSERT_TRUE(peer->barrier());
    EXPECT_EQ(9u, peer->glowReplyCount());
    EXPECT_EQ(13u, peer->messages().size());  // 9 replies, 3 + 1 keep-alive answers
}

TEST_F(EmberConnection, GlowMessageSplitOverTwoPackagesAnsweredOnce)
{
    auto peer = connectPeer();
    const auto payload = glowtext::encode({getDirectory({}, false)});
    // Cuts the payload at each position that leaves both parts non-empty. Flag 0x80 marks the
    // first package of a message and 0x40 the last; a message in one package has both, 0xC0.
    for (size_t split = 1; split < payload.size(); ++split) {
        SCOPED_TRACE(split);
        const size_t before = peer->glowReplyCount();
        peer->sendRaw(EmberPeer::packageFrame({payload.begin(), payload.begin() + long(split)}, 0x80));
        ASSERT_TRUE(peer->barrier());
        // The first part alone must not be answered, however much of the tree it holds.
        EXPECT_EQ(before, peer->glowReplyCount());
        peer->sendRaw(EmberPeer::packageFrame({payload.begin() + long(split), payload.end()}, 0x40));
        ASSERT_TRUE(peer->barrier());
        ASSERT_EQ(before + 1, peer->glowReplyCount());
        EXPECT_EQ(kRootReply, peer->replies().back());
    }
    // No cut may be logged as a decoding error, not even one inside a tag or length.
    EXPECT_EQ(0, connectionLogLines());
}

TEST_F(EmberConnection, PartialElementDroppedAtLastPackage)
{
    auto peer = connectPeer();
    const auto payload = glowtext::encode({getDirectory({}, false)});
    // The flags 0xC0 say that the message ends here, although its tree does not. If the unfinished
    // element were kept, the next payload would be read as its continuation and the good request
    // would go unanswered.
    peer->sendRaw(EmberPeer::packageFrame({payload.begin(), payload.begin() + 5}, 0xC0));
    peer->sendRaw(EmberPeer::packageFrame(payload, 0xC0));
    ASSERT_TRUE(peer->barrier());
    ASSERT_EQ(1u, peer->glowReplyCount());
    EXPECT_EQ(kRootReply, peer->replies().at(0));
    // An unfinished tree is dropped without a log line, unlike the malformed ones in the next
    // test.
    EXPECT_EQ(0, connectionLogLines());
}

TEST_F(EmberConnection, BadBerLogsOneLineAndKeepsTheConnection)
{
    auto peer = connectPeer();
    const auto good = glowtext::encode({getDirectory({}, false)});
    struct Bad {
        const char* name;
        std::vector<uint8_t> payload;
    };
    // The first two payloads differ from the good one in a single length byte, so nothing else can
    // cause the refusal.
    std::vector<uint8_t> reservedLength = good;
    reservedLength[3] = 0xFF;  // inside the collection's header
    std::vector<uint8_t> overrun = good;
    overrun[5] = 0x7F;  // [0] longer than the collection around it
    // The third case puts 02 01 05, a bare INTEGER 5, in front of a well-formed request, which
    // must then go unanswered too.
    const Bad bad[] = {
        {"reserved_length_octet", reservedLength},
        {"child_longer_than_parent", overrun},
        {"primitive_element", unhex("02 01 05 60 0B 6B 09 A0 07 62 05 A0 03 02 01 20")},
    };
    int lines = 0;
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        const size_t before = peer->glowReplyCount();
        peer->sendRaw(EmberPeer::packageFrame(b.payload));
        ASSERT_TRUE(peer->barrier());
        EXPECT_EQ(before, peer->glowReplyCount());
        // The log is not cleared between cases, so the expected count grows by exactly one with
        // each bad payload.
        EXPECT_EQ(++lines, connectionLogLines());
        // The next message is decoded afresh.
        peer->sendRaw(EmberPeer::packageFrame(good));
        ASSERT_TRUE(peer->waitForReplies(before + 1));
        EXPECT_EQ(kRootReply, peer->replies().back());
    }
    // Three bad messages in a row must not make the provider hang up.
    EXPECT_TRUE(peer->connected());
}

TEST_F(EmberConnection, BadBerInAnEarlierPackageDropsTheWholeMessage)
{
    auto peer = connectPeer();
    const auto good = glowtext::encode({getDirectory({}, false)});
    // The first package already breaks the message. The second holds a whole good request but
    // belongs to the same message, so it must be dropped as well; the third is a message of its
    // own and brings the one reply.
    peer->sendRaw(EmberPeer::packageFrame(unhex("60 FF"), 0x80));
    peer->sendRaw(EmberPeer::packageFrame(good, 0x40));
    peer->sendRaw(EmberPeer::packageFrame(good, 0xC0));
    ASSERT_TRUE(peer->barrier());
    EXPECT_EQ(1u, peer->glowReplyCount());
    EXPECT_EQ(1, connectionLogLines());
}

TEST_F(EmberConnection, UniversalRootLogsNotApplicationType)
{
    auto peer = connectPeer();
    // This is well-formed BER, a SEQUENCE holding INTEGER 5, but its root tag is universal. It
    // takes a different refusal from bad BER, so the text of the log line is checked as well as
    // the count.
    peer->sendRaw(EmberPeer::packageFrame(unhex("30 03 02 01 05")));
    ASSERT_TRUE(peer->barrier());
    EXPECT_EQ(0u, peer->glowReplyCount());
    ASSERT_EQ(1, connectionLogLines());
    bool found = false;
    for (const auto& m : hw->loggedMessages())
        found = found || m.msg == QLatin1String("not application type");
    EXPECT_TRUE(found);
}

TEST_F(EmberConnection, OtherMessagesIgnoredSilently)
{
    auto peer = connectPeer();
    const std::vector<std::vector<uint8_t>> messages = {
        {0x00, 0x0F, 0x00, 0x01, 0xC0, 0x01, 0x02, 0x32, 0x02},  // not EmBER
        {0x00, 0x0E, 0x05, 0x01},                                // unknown command
        {0x00, 0x0E, 0x02, 0x01},                                // a keep-alive response
        {0x00},                                                  // too short for a type
        {0x00, 0x0E},                                            // too short for a command
        {0x00, 0x0E, 0x00, 0x01, 0xC0},                          // too short for the byte count
        {0x00, 0x0E, 0x00, 0x01, 0xC0, 0x01, 0x09, 0x32},        // byte count past the end
        {0x00, 0x0E, 0x00, 0x01, 0xC0, 0x01, 0x00},              // an empty package
    };
    for (const auto& m : messages) {
        // The encoder gives each message a valid frame and checksum, so it is the contents that
        // must be ignored, not a broken frame.
        S101Encoder e;
        for (uint8_t b : m)
            e.append(b);
        e.finish();
        peer->sendRaw(e.frame());
    }
    ASSERT_TRUE(peer->barrier());
    EXPECT_EQ(1u, peer->messages().size());  // the barrier's own answer
    EXPECT_EQ(0, connectionLogLines());
}

TEST_F(EmberConnection, TwoConsumersServedIndependently)
{
    auto a = connectPeer();
    auto b = connectPeer();
    const auto frame = EmberPeer::packageFrame(glowtext::encode({getDirectory({}, false)}));
    const size_t half = frame.size() / 2;
    // Each connection keeps its own frame state: half a frame on one does
    // not disturb the other, and is completed by its own second half.
    a->sendRaw({frame.begin(), frame.begin() + long(half)});
    b->sendRaw(frame);
    // This reply arrives while the other connection still has half a frame open.
    ASSERT_TRUE(b->waitForReplies(1));
    a->sendRaw({frame.begin() + long(half), frame.end()});
    ASSERT_TRUE(a->waitForReplies(1));
    EXPECT_EQ(kRootReply, a->replies().at(0));
    EXPECT_EQ(kRootReply, b->replies().at(0));
}

TEST_F(EmberConnection, DisconnectedClientLeavesAndServerKeepsAccepting)
{
    TcpServer* server = nmos->emberServerForTest();
    {
        auto peer = connectPeer();
        // A client can be connected before the server has accepted it in the event loop; the
        // answer proves that it has, so the count below can be relied on.
        ASSERT_TRUE(peer->barrier());
        EXPECT_EQ(1, server->clientCount());
        peer->socket.disconnectFromHost();
        // The server learns of the close through the event loop, so the count is polled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->clientCount() == 0; }, 5000));
    }
    auto next = connectPeer();
    ASSERT_TRUE(next->barrier());
    // A count of 2 here would mean that the first client was never removed.
    EXPECT_EQ(1, server->clientCount());
}

TEST_F(EmberConnection, StoppingTheProviderClosesEveryConnection)
{
    auto a = connectPeer();
    auto b = connectPeer();
    // Both answers are needed before the server is certain to count two clients.
    ASSERT_TRUE(a->barrier());
    ASSERT_TRUE(b->barrier());
    ASSERT_EQ(2, nmos->emberServerForTest()->clientCount());
    nmos->setEmberSwitchForTest(false);
    // The server is gone as soon as the switch returns, while the peers see their connections
    // close once the event loop has run.
    EXPECT_EQ(nullptr, nmos->emberServerForTest());
    EXPECT_TRUE(a->waitForDisconnect());
    EXPECT_TRUE(b->waitForDisconnect());
}

// Matches the whole text of a message, not a part of it, after delivering log lines that are still
// queued.
bool logged(FakeHW* hw, const char* text)
{
    QCoreApplication::sendPostedEvents();
    for (const auto& m : hw->loggedMessages()) {
        if (m.msg == QLatin1String(text))
            return true;
    }
    return false;
}

TEST_F(EmberConnection, SwitchStartsAndStopsTheProvider)
{
    EXPECT_TRUE(logged(hw, "starting Ember"));
    nmos->setEmberSwitchForTest(false);
    EXPECT_TRUE(logged(hw, "stopping Ember"));
    EXPECT_EQ(nullptr, nmos->emberServerForTest());
    // Off from construction: only the switch starts it.
    Nmos fresh(nullptr, hw, nullptr);
    fresh.setHttpEndpoint(0, QStringLiteral("127.0.0.1"));
    // With an address set but the switch never turned on, this call must not create a server.
    fresh.startStopEmber();
    EXPECT_EQ(nullptr, fresh.emberServerForTest());
}

TEST_F(EmberConnection, ConnectAndDisconnectNameThePeerAndWhoIsLeft)
{
    TcpServer* server = nmos->emberServerForTest();
    auto peer = connectPeer();
    ASSERT_TRUE(peer->barrier());
    // The client's local port is the one the server sees as remote. The text is built before
    // disconnecting, because the socket no longer reports the port afterwards.
    const QByteArray connected =
        QStringLiteral("Ember+ client connected from 127.0.0.1 port %1").arg(peer->socket.localPort()).toUtf8();
    EXPECT_TRUE(logged(hw, connected.constData()));
    peer->socket.disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->clientCount() == 0; }, 5000));
    // The number counts the clients left after this one has been removed.
    EXPECT_TRUE(logged(hw, "Ember+ client disconnected, 0 still connected"));
}

TEST_F(EmberConnection, FailedListenIsLogged)
{
    // Keeps a free port occupied for the whole test, so that the second server's attempt to listen
    // on it fails.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    TcpServer server(nullptr, nmos.get(), taken.serverPort(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_FALSE(server.isListening());
    QCoreApplication::sendPostedEvents();
    bool found = false;
    // Compares just the beginning, as the port number differs from run to run.
    for (const auto& m : hw->loggedMessages())
        found = found || m.msg.startsWith(QLatin1String("Ember+ cannot listen on 127.0.0.1 port"));
    EXPECT_TRUE(found);
}

}  // namespace
