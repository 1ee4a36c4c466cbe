/*
 * A byte-at-a-time state machine that recovers messages from both S101 framings and hands each to
 * the callback. Start bytes choose the framing while idle, and other bytes there are ignored.
 * State, CRC and buffer carry over between calls, so a frame may arrive split over many reads.
 * Oversized frames are still followed to their end, so that their content is not taken for new
 * frames.
 */
#include "ember/s101decoder.h"

namespace s101 {

namespace {

struct CrcTable {
    uint16_t entries[256];
    CrcTable()
    {
        for (int i = 0; i < 256; ++i) {
            uint16_t v = uint16_t(i);
            // Eight shift steps of the reflected polynomial, worked out once per byte value so
            // that crcStep needs a single lookup.
            for (int bit = 0; bit < 8; ++bit)
                v = (v & 1) ? uint16_t((v >> 1) ^ 0x8408) : uint16_t(v >> 1);
            entries[i] = v;
        }
    }
};

const CrcTable kCrcTable;

}  // namespace

uint16_t crcStep(uint16_t crc, uint8_t byte)
{
    return uint16_t((crc >> 8) ^ kCrcTable.entries[(crc ^ byte) & 0xFF]);
}

}  // namespace s101

S101Decoder::S101Decoder()
{
    reset(Idle);
}

void S101Decoder::reset(State next)
{
    buffer_.clear();
    escape_ = false;
    crc_ = 0xFFFF;
    length_ = 0;
    lengthCount_ = 0;
    dropLeft_ = 0;
    state_ = next;
}

void S101Decoder::read(uint8_t b, Callback callback, void* context)
{
    switch (state_) {
    case Idle:
        if (b == s101::kBeginOfFrame)
            reset(InEscapingFrame);
        else if (b == s101::kBeginLengthFrame)
            reset(InLengthFrame);
        break;
    case InEscapingFrame:
    case DroppingEscapingFrame:
        if (b == s101::kEscape) {
            escape_ = true;
        } else if (b == s101::kBeginOfFrame) {
            // An unescaped start byte never occurs inside a frame, so it means the previous one
            // was cut off; decoding starts over with the new one.
            reset(InEscapingFrame);
        } else if (b == s101::kEndOfFrame) {
            // The CRC has run over its own two bytes too, so a good frame ends at the fixed
            // residue; those two bytes are then cut from the message.
            if (state_ == InEscapingFrame && crc_ == s101::kCrcResidue && buffer_.size() >= 2)
                callback(buffer_.data(), buffer_.data() + buffer_.size() - 2, context);
            reset(Idle);
        } else if (state_ == InEscapingFrame) {
            if (escape_) {
                // Undoes the escape: FD DE stands for the byte FE.
                b ^= s101::kEscapeXor;
                escape_ = false;
            }
            // The message plus its two CRC bytes.
            if (buffer_.size() >= s101::kMaxFrameBytes + 2) {
                reset(DroppingEscapingFrame);
                break;
            }
            buffer_.push_back(b);
            crc_ = s101::crcStep(crc_, b);
        } else {
            escape_ = false;
        }
        break;
    case InLengthFrame:
        buffer_.push_back(b);
        if (buffer_.size() == 1)
            lengthCount_ = b & 7;
        // The low three bits of the first byte give the number of length bytes, which follow high
        // byte first: 02 01 00 means a 256-byte message.
        if (buffer_.size() == lengthCount_ + 1) {
            length_ = 0;
            for (size_t i = 1; i <= lengthCount_; ++i)
                length_ = length_ << 8 | buffer_[i];
            if (length_ > s101::kMaxFrameBytes) {
                // reset clears length_, so the count is saved first and put back as the bytes left
                // to skip.
                const uint64_t left = length_;
                reset(DroppingLengthFrame);
                dropLeft_ = left;
                break;
            }
        }
        if (buffer_.size() > lengthCount_ && buffer_.size() == 1 + lengthCount_ + length_) {
            const uint8_t* first = buffer_.data() + 1 + lengthCount_;
            callback(first, buffer_.data() + buffer_.size(), context);
            reset(Idle);
        }
        break;
    case DroppingLengthFrame:
        if (--dropLeft_ == 0)
            reset(Idle);
        break;
    }
}
