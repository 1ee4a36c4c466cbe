#ifndef VYXQRX4_SRC_REGISTERS_QRX4INPUTDETECTION_H
#define VYXQRX4_SRC_REGISTERS_QRX4INPUTDETECTION_H

#include <cstdint>

#include "vyxqrx4/src/vocab/qrx4videodefines.h"

// The format an input reports as rate, standard and scan-geometry code (8:
// 2048 wide); squareDivision picks the square-division family of the
// four-times formats. 0 when nothing matches.
QRX4VideoFormat QRX4VideoFormatFromRateAndStandard(QRX4FrameRate rate, QRX4Standard standard, bool levelB,
                                                   uint8_t scanGeometry, bool psf, bool squareDivision);
// The same with the standard the scan geometry and progressive bit give, in
// the square-division family.
QRX4VideoFormat QRX4VideoFormatFromScanGeometry(QRX4FrameRate rate, uint8_t scanGeometry, bool progressive,
                                                bool levelB, bool psf);

#endif
