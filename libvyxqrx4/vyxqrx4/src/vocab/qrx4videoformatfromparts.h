#ifndef VYXQRX4_SRC_VOCAB_QRX4VIDEOFORMATFROMPARTS_H
#define VYXQRX4_SRC_VOCAB_QRX4VIDEOFORMATFROMPARTS_H

#include "vyxqrx4/src/vocab/qrx4videodefines.h"

#include <cstdint>

// Combines a channel's register fields into one video format. quadMode non-zero
// picks the square-division family for the quad geometries. Writes 0 to
// *format first; false for a null pointer (nothing written) or a combination
// that has no format. The progressive group at 120/119.88 answers true with
// format 0 on every geometry but 4x2048x1080, as the card's software always has.
bool QRX4VideoFormatFromParts(QRX4VideoFormat* format, QRX4FrameRate rate, QRX4FrameGeometry geometry,
                              QRX4Standard standard, uint32_t linkBMode, uint8_t progressivePicture,
                              uint8_t quadMode);

#endif
