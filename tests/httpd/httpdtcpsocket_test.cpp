/*
 * Exercises HttpdTcpSocket over real descriptors, mostly through a SocketPair whose server side is
 * the socket under test and whose peer end plays the client. Most tests that read call
 * enableEvents() before the first timed read, then check both the result code and what is left for
 * the next call. The stop and listen tests build their own listeners, because they need a stop
 * signal shared with an attached socket or a real loopback port. Timing checks use a steady clock
 * with wide margins, so they tell a wrong waiting rule from a slow machine.
 */
#include "httpd/httpdtcpsocket.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "tests/httpd/httpdtestsupport.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(HttpdTcpSocketLine, LongLineComesBackOverSeveralReads)
{
    SocketPair pair;
    // 2002 bytes in all. The first read fills 1023 places and leaves one for the terminator; the
    // second returns the other 979, which are 977 letters plus CR LF.
    std::string line = std::string(2000, 'x') + "\r\n";
    pair.send(line);
    ASSERT_EQ(kHttpdOk, pair.socket->enableEvents());
    char buffer[1024];
    ASSERT_TRUE(pair.socket->readLine(buffer, sizeof buffer, 1000));
    EXPECT_EQ(1023u, std::strlen(buffer));
    // The overflow flag is what tells a piece cut off by a full buffer from a finished line, since
    // readLine returns true for both.
    EXPECT_TRUE(pair.socket->lineOverflowed());
    ASSERT_TRUE(pair.socket->readLine(buffer, sizeof buffer, 1000));
    EXPECT_EQ(line.substr(1023), buffer);
    EXPECT_FALSE(pair.socket->lineOverflowed());
}

TEST(HttpdTcpSocketLine, NeverReadsPastTheLineFeed)
{
    SocketPair pair;
    pair.send("one\ntwo\r\nrest");
    ASSERT_EQ(kHttpdOk, pair.socket->enableEvents());
    char buffer[64];
    ASSERT_TRUE(pair.socket->readLine(buffer, sizeof buffer, 1000));
    EXPECT_STREQ("one\n", buffer);
    ASSERT_TRUE(pair.socket->readLine(buffer, sizeof buffer, 1000));
    EXPECT_STREQ("two\r\n", buffer);
    char rest[4];
    // The four bytes behind the second line feed must still be there for a binary read, as a
    // request body is after its headers.
    EXPECT_EQ(kHttpdOk, pair.socket->readExactly(rest, 4, 1));
    EXPECT_EQ("rest", std::string(rest, 4));
}

TEST(HttpdTcpSocketLine, BudgetCoversTheWholeLineEvenWhenBytesTrickle)
{
    // Scaled down: one byte every 200 ms against a 500 ms budget.
    SocketPair pair;
    // Each gap is shorter than the budget, so a time-out restarted by every byte would never
    // expire and the line would succeed. Only one deadline for the whole call makes this read
    // fail.
    pair.trickle("abcdefghij\n", 200);
    ASSERT_EQ(kHttpdOk, pair.socket->enableEvents());
    char buffer[64];
    auto start = Clock::now();
    EXPECT_FALSE(pair.socket->readLine(buffer, sizeof buffer, 500));
    auto elapsed = Clock::now() - start;
    // 50 ms below the budget, to allow for coarse timers.
    EXPECT_GE(elapsed, std::chrono::milliseconds(450));
    // Well before the whole line (2.2 s) could arrive, with room for a loaded machine.
    EXPECT_LT(elapsed, std::chrono::milliseconds(1800));
}

TEST(HttpdTcpSocketLine, PeerCloseEndsTheLineWithWhatArrived)
{
    SocketPair pair;
    pair.send("partial");
    pair.closePeer();
    ASSERT_EQ(kHttpdOk, pair.socket->enableEvents());
    char buffer[64];
    // End of stream counts as the end of a line if bytes were collected, so a true result does not
    // prove that a line feed came. With nothing collected, the next call fails.
    ASSERT_TRUE(pair.socket->readLine(buffer, sizeof buffer, 1000));
    EXPECT_STREQ("partial", buffer);
    EXPECT_FALSE(pair.socket->readLine(buffer, sizeof buffer, 1000));
}

TEST(HttpdTcpSocketLine, KickedSocketFailsAtOnceFromThenOn)
{
    SocketPair pair;
    ASSERT_EQ(kHttpdOk, pair.socket->enableEvents());
    // The delay gives readLine time to block, so the abort has to wake a waiting call. Until
    // join() the checks are EXPECT: an ASSERT would leave the test with a joinable thread, and its
    // destructor would end the process.
    std::thread kicker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pair.socket->signalAbort();
    });
    char buffer[64];
    auto start = Clock::now();
    EXPECT_FALSE(pair.socket->readLine(buffer, sizeof buffer, 5000));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    kicker.join();
    pair.send("late\n");
    // Input is waiting now, yet the read must fail: an abort is permanent and goes before data.
    EXPECT_FALSE(pair.socket->readLine(buffer, sizeof buffer, 5000));
}

TEST(HttpdTcpSocketRead, StopExtraEventAndPeerClose)
{
    HttpdTcpSocket listener;
    static const char* const kOptions[] = {"bind:127.0.0.1", nullptr};
    ASSERT_TRUE(listener.open());
    ASSERT_TRUE(listener.listen(0, kOptions));
    int fds[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    HttpdTcpSocket socket;
    // Attaching with the listener is what lets listener.signalStop() reach this socket further
    // down.
    ASSERT_TRUE(socket.attach(&listener, fds[0]));
    ASSERT_EQ(kHttpdOk, socket.enableEvents());
    char buffer[16];

    // The length carries the capacity in and the byte count out, so it is set again before each
    // read.
    size_t length = sizeof buffer;
    EXPECT_EQ(kHttpdTimeout, socket.read(buffer, &length, 1));

    // An eventfd created with count 1 is readable from the start, so the extra event is already
    // pending when the read begins. It is reported with the same code as a time-out.
    int extra = eventfd(1, EFD_CLOEXEC);
    length = sizeof buffer;
    EXPECT_EQ(kHttpdTimeout, socket.read(buffer, &length, 5, extra));
    ::close(extra);

    ASSERT_EQ(3, ::send(fds[1], "abc", 3, 0));
    length = sizeof buffer;
    EXPECT_EQ(kHttpdOk, socket.read(buffer, &length, 1));
    EXPECT_EQ(3u, length);

    ASSERT_TRUE(listener.signalStop());
    length = sizeof buffer;
    EXPECT_EQ(kHttpdStopped, socket.read(buffer, &length, 5));

    ::close(fds[1]);
    HttpdTcpSocket other;
    int fds2[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds2));
    ASSERT_TRUE(other.attach(nullptr, fds2[0]));
    ASSERT_EQ(kHttpdOk, other.enableEvents());
    ::close(fds2[1]);
    length = sizeof buffer;
    // A closed peer is an error for read(), not a successful read of zero bytes.
    EXPECT_EQ(kHttpdIoError, other.read(buffer, &length, 1));
}

TEST(HttpdTcpSocketListen, BindOptionAndLocalAddress)
{
    struct Case {
        const char* name;
        const char* option;
        const char* wantAddress;
    } cases[] = {
        {"any_reads_as_loopback", nullptr, "127.0.0.1"},
        {"bind_loopback", "bind:127.0.0.1", "127.0.0.1"},
        {"last_bind_wins", "bind:127.0.0.2", "127.0.0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* options[3] = {nullptr, nullptr, nullptr};
        // The first entry must lose to the second: if it were used, the address check below could
        // not pass. The third stays null and ends the list.
        if (c.option) {
            options[0] = "bind:10.255.255.1";
            options[1] = c.option;
        }
        HttpdTcpSocket listener;
        ASSERT_TRUE(listener.open());
        ASSERT_TRUE(listener.listen(0, c.option ? options : nullptr));
        // The address is in network byte order, as inet_ntop and connect take it here without
        // conversion.
        uint32_t address = 0;
        uint16_t port = 0;
        ASSERT_EQ(kHttpdOk, listener.localAddress(&address, &port));
        char text[16];
        inet_ntop(AF_INET, &address, text, sizeof text);
        EXPECT_STREQ(c.wantAddress, text);
        // Port 0 asks the system for a free port, and localAddress must report the one chosen.
        EXPECT_NE(0, port);

        HttpdTcpSocket client;
        ASSERT_TRUE(client.open());
        // Connecting before accept() works on one thread because the kernel completes the
        // handshake into the listen queue.
        EXPECT_TRUE(client.connect(address, port));
        int accepted = -1;
        uint32_t peer = 0;
        ASSERT_TRUE(listener.accept(&accepted, &peer));
        ::close(accepted);
    }
}

TEST(HttpdTcpSocketWrite, PeerGoneGivesIoErrorNotSignal)
{
    SocketPair pair;
    pair.closePeer();
    std::string big(1 << 20, 'x');
    // Sending to a closed stream raises SIGPIPE by default, which would kill the whole test
    // process before any result could be compared.
    EXPECT_EQ(kHttpdIoError, pair.socket->write(big.size(), big.data()));
}

// Nothing of a corked answer may reach the peer early, and nothing may be
// reordered when a large write passes the held bytes.
TEST(HttpdTcpSocketCork, HoldsWritesUntilUncorkInOrder)
{
    SocketPair pair;
    pair.socket->cork();
    ASSERT_EQ(kHttpdOk, pair.socket->write(4, "head"));
    ASSERT_EQ(kHttpdOk, pair.socket->write(2, "\r\n"));
    char probe[8];
    // -1 means that nothing is there yet; 0 would mean end of stream.
    EXPECT_EQ(-1, ::recv(pair.peer, probe, sizeof probe, MSG_DONTWAIT));
    std::string big = std::string(HttpdTcpSocket::kOutputBytes + 100, 'b');
    // More than the output buffer can hold, so the six bytes held so far have to leave ahead of
    // it. Nobody reads until received() runs, so the kernel's buffer must take everything written
    // here.
    ASSERT_EQ(kHttpdOk, pair.socket->write(big.size(), big.data()));
    ASSERT_EQ(kHttpdOk, pair.socket->write(4, "tail"));
    ASSERT_EQ(kHttpdOk, pair.socket->uncork());
    ASSERT_EQ(kHttpdOk, pair.socket->write(4, "open"));  // uncorked: straight out
    // Gives received() an end of stream, so it need not wait out its time-out.
    pair.socket->shutdownOutput();
    EXPECT_EQ("head\r\n" + big + "tailopen", pair.received());
}

// A peer that waits for an interim answer before it sends the body must get
// it although the answer is corked.
TEST(HttpdTcpSocketCork, AReadThatWaitsSendsWhatIsHeldFirst)
{
    SocketPair pair;
    std::thread peer([&] {
        pollfd p = {pair.peer, POLLIN, 0};
        char got[32];
        // Answers only when all 7 bytes of "interim" arrive. If they stayed corked, no body would
        // be sent and readExactly would fail.
        if (::poll(&p, 1, 3000) == 1 && ::recv(pair.peer, got, sizeof got, 0) == 7)
            ::send(pair.peer, "body", 4, 0);
    });
    ASSERT_EQ(kHttpdOk, pair.socket->enableEvents());
    pair.socket->cork();
    ASSERT_EQ(kHttpdOk, pair.socket->write(7, "interim"));
    char buffer[16];
    EXPECT_EQ(kHttpdOk, pair.socket->readExactly(buffer, 4, 5));
    EXPECT_EQ("body", std::string(buffer, 4));
    peer.join();
}

TEST(HttpdTcpSocketClose, GracefulCloseDrainsAndEnds)
{
    SocketPair pair;
    // Input left unread matters here: closing a stream socket in that state can reset the
    // connection instead of ending it in order.
    pair.send("unread bytes");
    pair.socket->gracefulClose();
    EXPECT_EQ(-1, pair.socket->fd());
    EXPECT_EQ("", pair.received(1000));
}

} // namespace
