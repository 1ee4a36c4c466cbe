#ifndef VYXQRX4_SRC_VOCAB_QRX4ROWPACKING_H
#define VYXQRX4_SRC_VOCAB_QRX4ROWPACKING_H

#include <cstdint>
#include <vector>

class QRX4ByteBuffer;
class QRX4FormatDescriptor;

// One 10-bit YCbCr (QRX4_FBF_10BIT_YCBCR) frame-buffer line to and from 16-bit
// samples, three per little-endian 32-bit word. Both refuse (false) a buffer
// without memory or too short for the line, an invalid descriptor, another
// pixel format or a line outside the frame.

// Unpacks every word of the line: 3 x wordsPerLine samples. Clears samples first.
bool QRX4UnpackLine10BitYUV(std::vector<uint16_t>& samples, const QRX4ByteBuffer& frame,
                            const QRX4FormatDescriptor& desc, uint16_t lineOffset);

// Packs whole groups of 12 samples (needs at least 12); words after the last
// complete group keep their contents. Samples are masked to 10 bits.
bool QRX4PackLine10BitYUV(const std::vector<uint16_t>& samples, QRX4ByteBuffer& frame,
                          const QRX4FormatDescriptor& desc, uint16_t lineOffset);

#endif
