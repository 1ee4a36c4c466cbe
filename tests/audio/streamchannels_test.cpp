// Stream channel and stream buffer commands: the flag each sends, the stream
// state the driver answers, and 10 for a refused request.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/audio/audiofixture.h"
#include "vyxqrx4/src/driver/records/qrx4streambuffermessage.h"
#include "vyxqrx4/src/driver/records/qrx4streamchannelmessage.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

namespace {

class StreamChannels : public AudioTest {};

// One command of the table: the flag it is expected to send, and a call with one signature for all
// seven, so the tests can loop over them.
struct ChannelCase {
    const char* name;
    uint32_t flags;
    std::function<uint32_t(CQRX4Card&, uint32_t, QRX4StreamChannelMessage&)> call;
};

// Each row's flag equals the number in its method name. Op1 and op2 drop the message argument, and
// the flags >= 4 check below relies on exactly those two rows being under 4.
const ChannelCase kChannelCases[] = {
    {"op1", 1, [](CQRX4Card& c, uint32_t ch, QRX4StreamChannelMessage&) { return c.StreamChannelOp1(ch); }},
    {"op2", 2, [](CQRX4Card& c, uint32_t ch, QRX4StreamChannelMessage&) { return c.StreamChannelOp2(ch); }},
    {"op4", 4, [](CQRX4Card& c, uint32_t ch, QRX4StreamChannelMessage& m) { return c.StreamChannelOp4(ch, m); }},
    {"op8", 8, [](CQRX4Card& c, uint32_t ch, QRX4StreamChannelMessage& m) { return c.StreamChannelOp8(ch, m); }},
    {"op16", 16, [](CQRX4Card& c, uint32_t ch, QRX4StreamChannelMessage& m) { return c.StreamChannelOp16(ch, m); }},
    {"op32", 32, [](CQRX4Card& c, uint32_t ch, QRX4StreamChannelMessage& m) { return c.StreamChannelOp32(ch, m); }},
    {"op64", 64, [](CQRX4Card& c, uint32_t ch, QRX4StreamChannelMessage& m) { return c.StreamChannelOp64(ch, m); }},
};

TEST_F(StreamChannels, EachChannelCommandAnswersTheDriversStreamState) {
    for (const ChannelCase& c : kChannelCases) {
        SCOPED_TRACE(c.name);
        // A fresh record for each row, so fields filled by the previous command cannot satisfy the
        // checks.
        QRX4StreamChannelMessage message;
        const uint32_t channel = 5;
        EXPECT_EQ(Streams::StreamState(channel, c.flags), c.call(*card, channel, message));
        // Op1 and op2 never see the message, so its fields say nothing about them.
        if (c.flags >= 4) {  // the caller's record keeps the answer
            EXPECT_EQ(channel, message.channel);
            EXPECT_EQ(c.flags, message.flags);
            EXPECT_EQ(Streams::StreamState(channel, c.flags), message.streamState);
        }
    }
}

TEST_F(StreamChannels, RefusedMessagesAnswerTen) {
    // Both record kinds are refused up front, because the test goes on from the channel commands
    // to a buffer command.
    RefuseRecord("stch");
    RefuseRecord("stbu");
    for (const ChannelCase& c : kChannelCases) {
        SCOPED_TRACE(c.name);
        QRX4StreamChannelMessage message;
        EXPECT_EQ(10u, c.call(*card, 1, message));
    }
    QRX4StreamBufferMessage message;
    EXPECT_EQ(10u, card->StreamBufferOp4(1, message));
    // This card is only constructed, never opened here, and must answer the same 10 as a refused
    // request.
    CQRX4Card closed;
    EXPECT_EQ(10u, closed.StreamChannelOp1(1));
}

TEST_F(StreamChannels, BufferCommandViewsTheCallersMemoryAndCarriesTheValue) {
    // The known fill lets the last check notice a write to any byte of the caller's memory.
    std::vector<uint8_t> memory(4096, 0x5A);
    QRX4ByteBuffer view(memory.data(), memory.size());
    QRX4StreamBufferMessage message;
    // All eight bytes of the value differ, so a cut to 32 bits or swapped halves would fail the
    // comparison below.
    EXPECT_EQ(Streams::StreamState(3, 2), card->StreamBufferOp2(3, view, 0x1122334455667788ull, message));
    const Streams::StreamBuffer seen = Streams::LastStreamBuffer(0);
    EXPECT_EQ(uint64_t(reinterpret_cast<uintptr_t>(memory.data())), seen.pointer);
    EXPECT_EQ(4096u, seen.byteCount);
    EXPECT_EQ(0x1122334455667788ull, seen.value);
    EXPECT_EQ(2u, seen.flags);
    // The view still points at the caller's memory, which stays the caller's.
    EXPECT_EQ(memory.data(), view.GetHostPointer());
    // Equal addresses show that the message refers to the caller's memory and holds no copy of the
    // bytes.
    EXPECT_EQ(memory.data(), message.buffer.GetHostPointer());
    EXPECT_EQ(std::vector<uint8_t>(4096, 0x5A), memory);
}

TEST_F(StreamChannels, BufferCommandsWithoutACallerBufferSendAnEmptyOne) {
    struct Case {
        const char* name;
        uint32_t flags;
        uint64_t value;
        std::function<uint32_t(QRX4StreamBufferMessage&)> call;
    };
    const Case cases[] = {
        {"op4", 4, 0, [&](QRX4StreamBufferMessage& m) { return card->StreamBufferOp4(2, m); }},
        {"op8", 8, 77, [&](QRX4StreamBufferMessage& m) { return card->StreamBufferOp8(2, 77, m); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRX4StreamBufferMessage message;
        // Neither row expects this value. Op4 takes no value argument, so it has to replace the
        // leftover with 0, and op8 with 77.
        message.value = 0xDEAD;
        EXPECT_EQ(Streams::StreamState(2, c.flags), c.call(message));
        // Index 0 is read after each command, so the second row relies on it giving op8's record
        // and not op4's.
        const Streams::StreamBuffer seen = Streams::LastStreamBuffer(0);
        EXPECT_EQ(0u, seen.pointer);
        EXPECT_EQ(0u, seen.byteCount);
        EXPECT_EQ(c.value, seen.value);
        EXPECT_EQ(c.flags, seen.flags);
    }
}

}  // namespace
