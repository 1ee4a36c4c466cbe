/*
 * Builds escaped frames that S101Decoder can read back. append opens the frame on its first byte
 * and feeds the CRC, and finish adds the CRC and the end byte, so at least one append must come
 * before finish. The two static builders run that sequence over a fixed header, with or without a
 * payload.
 */
#include "ember/s101encoder.h"

#include "ember/s101decoder.h"

namespace {

// slot, EmBER message type, command, version
constexpr uint8_t kEmberPacketHeader[] = {0x00, 0x0E, 0x00, 0x01,
                                          // flags (first + last package), Glow DTD, two application bytes: 2.50
                                          0xC0, 0x01, 0x02, 0x32, 0x02};
constexpr uint8_t kKeepAliveResponse[] = {0x00, 0x0E, 0x02, 0x01};

}  // namespace

void s101Escape(std::vector<uint8_t>& out, uint8_t byte)
{
    if (byte >= s101::kBeginLengthFrame) {
        out.push_back(s101::kEscape);
        // 0xFE goes out as FD DE; the flipped bit brings the byte below 0xF8, so it cannot pass
        // for a framing byte.
        out.push_back(uint8_t(byte ^ s101::kEscapeXor));
    } else {
        out.push_back(byte);
    }
}

void S101Encoder::append(uint8_t byte)
{
    if (frame_.empty()) {
        crc_ = 0xFFFF;
        frame_.push_back(s101::kBeginOfFrame);
    }
    // The CRC covers the plain byte, since the receiver checks it after removing the escapes.
    crc_ = s101::crcStep(crc_, byte);
    s101Escape(frame_, byte);
}

void S101Encoder::finish()
{
    if (finished_)
        return;
    // The CRC is sent complemented and low byte first, which is what brings the receiver's
    // register to kCrcResidue.
    const uint16_t crc = uint16_t(~crc_);
    s101Escape(frame_, uint8_t(crc & 0xFF));
    s101Escape(frame_, uint8_t(crc >> 8));
    frame_.push_back(s101::kEndOfFrame);
    finished_ = true;
}

std::vector<uint8_t> S101Encoder::emberPacket(const std::vector<uint8_t>& payload)
{
    S101Encoder e;
    for (uint8_t b : kEmberPacketHeader)
        e.append(b);
    for (uint8_t b : payload)
        e.append(b);
    e.finish();
    return e.frame_;
}

std::vector<uint8_t> S101Encoder::keepAliveResponse()
{
    S101Encoder e;
    for (uint8_t b : kKeepAliveResponse)
        e.append(b);
    e.finish();
    return e.frame_;
}
