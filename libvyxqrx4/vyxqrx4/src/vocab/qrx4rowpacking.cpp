/*
 * Converts one frame-buffer line between 32-bit words of three 10-bit samples and a vector of
 * 16-bit samples. Both directions pass LineFits before they take the row address from the
 * descriptor and walk the line; no state is kept between calls. Unpacking is sized by
 * wordsPerLine, packing by pixelsPerLine and the samples supplied.
 */
#include "vyxqrx4/src/vocab/qrx4rowpacking.h"

#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"
#include "vyxqrx4/src/vocab/qrx4formatdescriptor.h"

namespace {

// Checks shared by both directions: a frame with memory that holds the whole
// line, a valid 10-bit YCbCr descriptor and a line inside it.
bool LineFits(const QRX4ByteBuffer& frame, const QRX4FormatDescriptor& desc, uint16_t lineOffset) {
    if (frame.fHostPtr == 0 || frame.fByteCount == 0)
        return false;
    if (!desc.IsValid() || lineOffset >= desc.lines || desc.pixelFormat != QRX4_FBF_10BIT_YCBCR)
        return false;
    return uint64_t(frame.fByteCount) >= (uint64_t(lineOffset) + 1) * desc.bytesPerRow[0];
}

}  // namespace

bool QRX4UnpackLine10BitYUV(std::vector<uint16_t>& samples, const QRX4ByteBuffer& frame,
                            const QRX4FormatDescriptor& desc, uint16_t lineOffset) {
    samples.clear();
    if (!LineFits(frame, desc, lineOffset) || desc.pixelsPerLine < 6)
        return false;
    const uint8_t* row = static_cast<const uint8_t*>(
        desc.GetRowAddress(reinterpret_cast<const void*>(static_cast<uintptr_t>(frame.fHostPtr)), lineOffset, 0));
    if (row == nullptr)
        return false;
    samples.reserve(3 * size_t(desc.wordsPerLine));
    for (uint32_t w = 0; w < desc.wordsPerLine; ++w) {
        const uint8_t* p = row + 4 * size_t(w);
        const uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        samples.push_back(uint16_t(word & 0x3FF));
        samples.push_back(uint16_t((word >> 10) & 0x3FF));
        samples.push_back(uint16_t((word >> 20) & 0x3FF));
    }
    return true;
}

bool QRX4PackLine10BitYUV(const std::vector<uint16_t>& samples, QRX4ByteBuffer& frame,
                          const QRX4FormatDescriptor& desc, uint16_t lineOffset) {
    if (samples.size() < 12 || !LineFits(frame, desc, lineOffset))
        return false;
    uint8_t* row = static_cast<uint8_t*>(desc.GetWriteableRowAddress(frame.GetHostPointer(0, false), lineOffset, 0));
    if (row == nullptr)
        return false;
    // Two samples per pixel, so a group of 12 covers 6 pixels in four words (16 bytes); 1920
    // pixels give 3840 samples and 320 groups.
    const size_t lineSamples = 2 * size_t(desc.pixelsPerLine);
    for (size_t g = 0; 12 * g < lineSamples && 12 * g + 11 < samples.size(); ++g) {
        for (size_t k = 0; k < 4; ++k) {
            const size_t s = 12 * g + 3 * k;
            // Masked: a sample above 10 bits would spill into its neighbours.
            const uint32_t word = uint32_t(samples[s] & 0x3FF) | uint32_t(samples[s + 1] & 0x3FF) << 10
                                | uint32_t(samples[s + 2] & 0x3FF) << 20;
            uint8_t* p = row + 4 * (4 * g + k);
            // Written byte by byte so the order does not depend on the host: samples 1, 2, 3 make
            // 0x00300801, stored as 01 08 30 00.
            p[0] = uint8_t(word);
            p[1] = uint8_t(word >> 8);
            p[2] = uint8_t(word >> 16);
            p[3] = uint8_t(word >> 24);
        }
    }
    return true;
}
