#ifndef VYXQRX4_SRC_VOCAB_QRX4VIDEOUTILS_H
#define VYXQRX4_SRC_VOCAB_QRX4VIDEOUTILS_H

#include "vyxqrx4/src/vocab/qrx4videodefines.h"

#include <cstdint>
#include <set>
#include <string>

// Texts of the video enumerations. With compact set: the short label for logs
// and user interfaces; clear: the enumerator's identifier text. Values without
// text give an empty string.
std::string QRX4StandardToString(QRX4Standard value, bool compact = false);
std::string QRX4FrameGeometryToString(QRX4FrameGeometry value, bool compact = false);
std::string QRX4FrameRateToString(QRX4FrameRate value, bool compact = false);
std::string QRX4FrameBufferFormatToString(QRX4FrameBufferFormat value, bool compact = false);
std::string QRX4VANCModeToString(QRX4VANCMode value, bool compact = false);
// Display name. The flag reads differently here: set, the five interlaced
// formats are named by frame rate ("1080i25") instead of field rate. Values
// without a name give "Unknown".
std::string QRX4VideoFormatToString(QRX4VideoFormat value, bool useFrameRate = false);

// Rate times 100 (2997 for 29.97); 0 for unknown and out-of-table values.
uint32_t QRX4FrameRateTimes100(QRX4FrameRate value);

// The SDK's validity test: 1-414 outside the reserved gaps. 216-249 and 272-299
// pass it yet have no name and no properties.
bool QRX4IsValidVideoFormat(QRX4VideoFormat value);

// Properties of a video format; unknown formats give the invalid standard (16),
// geometry (20) and rate (0).
QRX4Standard QRX4VideoFormatToStandard(QRX4VideoFormat value);
QRX4FrameGeometry QRX4VideoFormatToFrameGeometry(QRX4VideoFormat value);
QRX4FrameRate QRX4VideoFormatToFrameRate(QRX4VideoFormat value);
// False only for the interlaced 1080, 525 and 625 formats (0 included: true).
bool QRX4VideoFormatIsProgressivePicture(QRX4VideoFormat value);
// Segmented frame (PsF); the 2Kx1556 "sf" formats are not in the set.
bool QRX4VideoFormatIsPsF(QRX4VideoFormat value);
// The level-B 3G-SDI mappings.
bool QRX4VideoFormatIsLevelB(QRX4VideoFormat value);
// True for 1, 4, 6 and 8-13; the format search counts every other value as interlaced.
bool QRX4StandardIsProgressive(QRX4Standard value);

// Four-times counterpart of an HD or 2K format: squareDivision clear gives the
// 200-271 family, set the 80-109/300-307 family. UHD and 4K formats of the
// 200-271 family map to UHD2 and 8K whatever the flag. Others come back unchanged.
QRX4VideoFormat QRX4VideoFormatToQuadFormat(QRX4VideoFormat value, bool squareDivision);

// First format (ascending) with these properties, 0 when none has them.
QRX4VideoFormat QRX4FindVideoFormat(QRX4FrameRate rate, uint16_t activeLines, uint16_t pixelsPerLine,
                                    bool interlaced, bool levelB, bool psf);

QRX4FrameGeometry QRX4StandardToFrameGeometry(QRX4Standard value);
QRX4FrameGeometry QRX4FrameGeometryWithoutVanc(QRX4FrameGeometry value);
// A VANC mode above 2 or a geometry above 19 gives 20.
QRX4FrameGeometry QRX4FrameGeometryForVancMode(QRX4FrameGeometry value, QRX4VANCMode mode);
// The geometry and its VANC variants; empty for the invalid geometry.
std::set<QRX4FrameGeometry> QRX4FrameGeometryFamily(QRX4FrameGeometry value);
QRX4FrameGeometry QRX4FrameGeometryToQuadGeometry(QRX4FrameGeometry value);
QRX4FrameGeometry QRX4QuadGeometryToQuarterGeometry(QRX4FrameGeometry value);
QRX4Standard QRX4StandardToQuadStandard(QRX4Standard value, bool is4096Wide);
QRX4Standard QRX4QuadStandardToQuarterStandard(QRX4Standard value);
// Input status line-count code to standard; unknown codes give 16.
QRX4Standard QRX4ScanGeometryToStandard(uint8_t scanGeometry, bool progressive);

// Fixed formats of the up/down converter; unused modes give 0.
QRX4VideoFormat QRX4ConversionModeToInputFormat(QRX4ConversionMode mode);
QRX4VideoFormat QRX4ConversionModeToOutputFormat(QRX4ConversionMode mode);

#endif
