#ifndef VYXQRX4_SRC_VOCAB_QRX4SMPTELINENUMBER_H
#define VYXQRX4_SRC_VOCAB_QRX4SMPTELINENUMBER_H

#include "vyxqrx4/src/vocab/qrx4videodefines.h"

#include <cstdint>

// First SMPTE line of each field of a standard (VANC off) and the last lines.
class QRX4SmpteLineNumber {
public:
    explicit QRX4SmpteLineNumber(QRX4Standard std = QRX4_STANDARD_INVALID);

    // Last SMPTE line of field 0 or 1 of the frame, in frame order (525 begins
    // with field 2); 0 when no bound applies or for any other field value.
    uint32_t GetLastLine(uint32_t field = 0) const;

    // Per-standard table lookups shared with the format descriptor; zeros for
    // a standard above 15 or a VANC mode above 2.
    static uint32_t FirstLine(QRX4Standard std, QRX4VANCMode vanc, bool field2);
    static uint32_t LastLine(QRX4Standard std, bool field2);

    uint32_t firstLineField1;
    uint32_t firstLineField2;
    bool field1IsFirst;  // false only for 525
    QRX4Standard standard;
};

#endif
