#ifndef VYXQRX4_SRC_VOCAB_QRX4CSCDEFINES_H
#define VYXQRX4_SRC_VOCAB_QRX4CSCDEFINES_H

#include <cstdint>

// The colour-space converter's matrix (bit 30 of its first coefficient register).
enum QRX4ColorSpaceMatrixType : uint32_t {
    QRX4_Rec709Matrix = 0,
    QRX4_Rec601Matrix = 1,
};

// The conversion method of an enhanced converter; 0 is no method (a failed read).
enum QRX4ColorSpaceMethod : uint32_t {
    QRX4_CSC_METHOD_NONE = 0,
    QRX4_CSC_METHOD_ORIGINAL = 1,
    QRX4_CSC_METHOD_ENHANCED = 2,
    // Set on the first converter of a group of four; it then holds for the group.
    QRX4_CSC_METHOD_ENHANCED_GROUP = 3,
};

// Coefficients 1 to 10 of a converter in this order, as raw field values.
struct QRX4ColorSpaceCustomCoefficients {
    uint32_t coefficients[10] = {};
};

#endif
