#pragma once
// Builds one escaping S101 frame: FE, the escaped message and CRC, FF.

#include <cstdint>
#include <vector>

class S101Encoder {
public:
    void append(uint8_t byte);
    // Closes the frame; a second call does nothing.
    void finish();
    const std::vector<uint8_t>& frame() const { return frame_; }

    // One EmBER packet (first and last package, Glow DTD 2.50) around
    // `payload`: the whole message in one frame.
    static std::vector<uint8_t> emberPacket(const std::vector<uint8_t>& payload);
    // The frame of a keep-alive response.
    static std::vector<uint8_t> keepAliveResponse();

private:
    std::vector<uint8_t> frame_;
    bool finished_ = false;
    uint16_t crc_ = 0xFFFF;
};

// Appends `byte` to `out`, escaped when it is 0xF8 or above.
void s101Escape(std::vector<uint8_t>& out, uint8_t byte);
