/*
 * Feeds fixed byte streams through a socket pair into the chunked and raw receivers, then checks
 * the bytes handed out and the result that ends the read. The table cases share one loop, which
 * reads until more() turns false or a read fails, and asks failure() only when no read reported an
 * error. Events are enabled on the socket before a receiver is built on it. The remaining tests
 * cover exact reads across chunks, and line and delimiter reads.
 */
#include "httpd/httpdchunkedreceiver.h"

#include <gtest/gtest.h>
#include <string>

#include "httpd/httpdmemory.h"
#include "httpd/httpdrawreceiver.h"
#include "httpd/httpdtcpsocket.h"
#include "tests/httpd/httpdtestsupport.h"

namespace {

struct ChunkCase {
    const char* name;
    std::string input;
    HttpdResult want;
    // Bytes delivered before the end or the failure, so a failing case can still expect some:
    // "2\r\nabXY" yields "ab" and then kHttpdInvalid.
    std::string body;
};

const ChunkCase kChunkCases[] = {
    {"five_then_zero", "5\r\nhello\r\n0\r\n\r\n", kHttpdOk, "hello"},
    {"uppercase_hex_and_extension", "A;name=v\r\n0123456789\r\n0\r\n\r\n", kHttpdOk, "0123456789"},
    {"size_line_of_20_characters", "00000000000000000005\r\nhello\r\n0\r\n\r\n", kHttpdLimit, ""},
    {"chunk_not_followed_by_crlf", "2\r\nabXY0\r\n\r\n", kHttpdInvalid, "ab"},
    {"size_beyond_32_bits", "100000000\r\nx", kHttpdInvalid, ""},
    {"no_hex_digits", "zz\r\nhello\r\n0\r\n\r\n", kHttpdInvalid, ""},
    {"trailer_not_accepted", "1\r\na\r\n0\r\nX: 1\r\n\r\n", kHttpdInvalid, "a"},
    {"cut_inside_chunk", "5\r\nhel", kHttpdIoError, "hel"},
};

class ChunkedReceiver : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(ChunkedReceiver, ReadsTheBodyOrFails)
{
    SocketPair pair;
    pair.send(GetParam().input);
    pair.closePeer();
    ASSERT_EQ(kHttpdOk, pair.socket->enableEvents());
    HttpdChunkedReceiver r(pair.socket);
    std::string body;
    HttpdResult result = kHttpdOk;
    while (r.more(1)) {
        char buffer[3];  // small reads cross chunk edges
        size_t n = sizeof buffer;
        result = r.read(buffer, &n, 1);
        if (result != kHttpdOk)
            break;
        body.append(buffer, n);
    }
    // more() also returns false after an error, so a loop that ended without a failed read still
    // has to ask failure().
    if (result == kHttpdOk)
        result = r.failure();
    EXPECT_EQ(GetParam().want, result);
    EXPECT_EQ(GetParam().body, body);
    if (result == kHttpdOk) {
        EXPECT_EQ(HttpdChunkedReceiver::kDone, r.chunkState());
    }
}

INSTANTIATE_TEST_SUITE_P(Httpd, ChunkedReceiver, ::testing::ValuesIn(kChunkCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(ChunkedReceiverExactly, SpansChunks)
{
    SocketPair pair;
    pair.send("3\r\nabc\r\n4\r\ndefg\r\n0\r\n\r\n");
    ASSERT_EQ(kHttpdOk, pair.socket->enableEvents());
    HttpdChunkedReceiver r(pair.socket);
    char out[7];
    // Seven bytes are the 3 of the first chunk plus the 4 of the second, so one call has to pass
    // the size line between them.
    ASSERT_EQ(kHttpdOk, r.readExactly(out, 7, 1));
    EXPECT_EQ("abcdefg", std::string(out, 7));
    EXPECT_FALSE(r.more(1));
    size_t n = 1;
    // Reading past the last chunk is an error, not a successful read of zero bytes.
    EXPECT_EQ(kHttpdIoError, r.read(out, &n, 1));
}

TEST(ReceiverLines, BodyLinesAndDelimiters)
{
    SocketPair pair;
    std::string body = "first\r\n\nthird;rest";
    pair.send(body);
    ASSERT_EQ(kHttpdOk, pair.socket->enableEvents());
    HttpdRawReceiver r(pair.socket, true, body.size());
    char* line = httpdReadBodyLine(&r, 1);
    ASSERT_NE(nullptr, line);
    EXPECT_STREQ("first", line);
    httpdFree(line);
    char buffer[8];
    EXPECT_EQ(kHttpdEmptyLine, r.readLine(buffer, sizeof buffer, 1));
    char* until = nullptr;
    size_t size = 0;
    ASSERT_TRUE(r.readUntil(';', &until, &size, 1));
    EXPECT_STREQ("third", until);
    ASSERT_TRUE(r.readUntil(';', &until, &size, 1));
    EXPECT_STREQ("rest", until);  // ends with the body
    httpdFree(until);
}

TEST(ReceiverLines, LineThatFillsTheBufferIsALimit)
{
    SocketPair pair;
    pair.send("0123456789\n");
    ASSERT_EQ(kHttpdOk, pair.socket->enableEvents());
    HttpdRawReceiver r(pair.socket, true, 11);
    char buffer[5];
    EXPECT_EQ(kHttpdLimit, r.readLine(buffer, sizeof buffer, 1));
    // Five bytes hold four characters and the NUL.
    EXPECT_STREQ("0123", buffer);
}

} // namespace
