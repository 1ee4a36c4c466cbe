// The driver's stream channels and stream buffers: one tagged command each,
// answered with the stream state the driver leaves in the message.

#include "vyxqrx4/src/card/qrx4card.h"

#include "vyxqrx4/src/driver/records/qrx4streambuffermessage.h"
#include "vyxqrx4/src/driver/records/qrx4streamchannelmessage.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

namespace {

// Returned in place of a stream state when the request itself fails, so callers get both outcomes
// through one number.
const uint32_t kRequestFailed = 10;

}  // namespace

// The state is taken from the message only after the request succeeds. The operations below differ
// in the single flag bit they pass, from 1 to 64, and in whose message they use.
uint32_t CQRX4Card::StreamChannelCommand(uint32_t channel, uint32_t flags, QRX4StreamChannelMessage& inOutMessage) {
    return StreamChannelRequest(channel, flags, inOutMessage) ? inOutMessage.streamState : kRequestFailed;
}

// Buffer counterpart of StreamChannelCommand, with the same failure value. Its flags go out in a
// different request, so a 2 here is unrelated to a 2 there.
uint32_t CQRX4Card::StreamBufferCommand(uint32_t channel, const QRX4ByteBuffer& buffer, uint64_t value,
                                        uint32_t flags, QRX4StreamBufferMessage& inOutMessage) {
    return StreamBufferRequest(channel, buffer, value, flags, inOutMessage) ? inOutMessage.streamState
                                                                             : kRequestFailed;
}

// The message is local, so the caller learns the state and nothing else of the reply.
uint32_t CQRX4Card::StreamChannelOp1(uint32_t channel) {
    QRX4StreamChannelMessage message;
    return StreamChannelCommand(channel, 1, message);
}

uint32_t CQRX4Card::StreamChannelOp2(uint32_t channel) {
    QRX4StreamChannelMessage message;
    return StreamChannelCommand(channel, 2, message);
}

// From here on the caller owns the message and can read the rest of the reply from it.
uint32_t CQRX4Card::StreamChannelOp4(uint32_t channel, QRX4StreamChannelMessage& inOutMessage) {
    return StreamChannelCommand(channel, 4, inOutMessage);
}

uint32_t CQRX4Card::StreamChannelOp8(uint32_t channel, QRX4StreamChannelMessage& inOutMessage) {
    return StreamChannelCommand(channel, 8, inOutMessage);
}

uint32_t CQRX4Card::StreamChannelOp16(uint32_t channel, QRX4StreamChannelMessage& inOutMessage) {
    return StreamChannelCommand(channel, 16, inOutMessage);
}

uint32_t CQRX4Card::StreamChannelOp32(uint32_t channel, QRX4StreamChannelMessage& inOutMessage) {
    return StreamChannelCommand(channel, 32, inOutMessage);
}

uint32_t CQRX4Card::StreamChannelOp64(uint32_t channel, QRX4StreamChannelMessage& inOutMessage) {
    return StreamChannelCommand(channel, 64, inOutMessage);
}

// The one buffer operation that passes on both a caller's buffer and a value.
uint32_t CQRX4Card::StreamBufferOp2(uint32_t channel, const QRX4ByteBuffer& buffer, uint64_t value,
                                    QRX4StreamBufferMessage& inOutMessage) {
    return StreamBufferCommand(channel, buffer, value, 2, inOutMessage);
}

// Needs neither buffer nor value, so an empty buffer and 0 fill their places.
uint32_t CQRX4Card::StreamBufferOp4(uint32_t channel, QRX4StreamBufferMessage& inOutMessage) {
    const QRX4ByteBuffer empty;
    return StreamBufferCommand(channel, empty, 0, 4, inOutMessage);
}

// Passes the value but an empty buffer.
uint32_t CQRX4Card::StreamBufferOp8(uint32_t channel, uint64_t value, QRX4StreamBufferMessage& inOutMessage) {
    const QRX4ByteBuffer empty;
    return StreamBufferCommand(channel, empty, value, 8, inOutMessage);
}
