#pragma once
// S101 frames out of a received byte stream: escaping frames (FE ... FF with
// a CRC) and length-prefixed frames (F8).

#include <cstddef>
#include <cstdint>
#include <vector>

// Special bytes of the framing.
namespace s101 {
constexpr uint8_t kBeginOfFrame = 0xFE;
constexpr uint8_t kEndOfFrame = 0xFF;
constexpr uint8_t kEscape = 0xFD;
constexpr uint8_t kBeginLengthFrame = 0xF8;
constexpr uint8_t kEscapeXor = 0x20;
// Register after the CRC has run over a message and its own two bytes.
constexpr uint16_t kCrcResidue = 0xF0B8;
// A frame's message may not be longer; a longer one is dropped whole.
constexpr size_t kMaxFrameBytes = 4u << 20;

// One CRC-16/X-25 step (reflected 0x1021), register starting at 0xFFFF.
uint16_t crcStep(uint16_t crc, uint8_t byte);
}  // namespace s101

class S101Decoder {
public:
    // Called with the message bytes [first, last), valid during the call only.
    using Callback = void (*)(const uint8_t* first, const uint8_t* last, void* context);

    enum State : int32_t {
        Idle = 0,
        InEscapingFrame = 1,
        InLengthFrame = 2,
        // A frame past kMaxFrameBytes, read to its end and dropped.
        DroppingEscapingFrame = 3,
        DroppingLengthFrame = 4
    };

    S101Decoder();

    // Feeds one received byte; calls `callback` before returning when the
    // byte completes a message.
    void read(uint8_t byte, Callback callback, void* context);
    State state() const { return state_; }

private:
    void reset(State next);

    std::vector<uint8_t> buffer_;
    bool escape_ = false;
    State state_ = Idle;
    uint16_t crc_ = 0xFFFF;
    uint64_t length_ = 0;
    uint64_t lengthCount_ = 0;
    uint64_t dropLeft_ = 0;  // message bytes of a dropped length frame still to come
};
