#ifndef VYXQRX4_SRC_VOCAB_QRX4VIDEOPROCDEFINES_H
#define VYXQRX4_SRC_VOCAB_QRX4VIDEOPROCDEFINES_H

#include <cstdint>

// A flat-matte colour in 10-bit video levels; y keeps its black level of 64.
struct QRX4YCbCrColor {
    uint16_t cb = 0;
    uint16_t y = 0;
    uint16_t cr = 0;
};

// The analog output types: each names a pair of fields of the analog output
// control register. 10 and 13 share their pair with 9 and 12.
enum QRX4AnalogOutputType : uint32_t {
    QRX4_AnalogOutputType0 = 0,
    QRX4_AnalogOutputTypeLast = 14,
    QRX4_AnalogOutputTypeInvalid = 15,
};

// The value a converter-mode read gives when the standards match no mode.
const uint32_t kQRX4ConversionModeUnmatched = 37;

#endif
