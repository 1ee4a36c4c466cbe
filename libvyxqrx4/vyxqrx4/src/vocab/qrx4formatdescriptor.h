#ifndef VYXQRX4_SRC_VOCAB_QRX4FORMATDESCRIPTOR_H
#define VYXQRX4_SRC_VOCAB_QRX4FORMATDESCRIPTOR_H

#include "vyxqrx4/src/vocab/qrx4videodefines.h"

#include <cstdint>
#include <iosfwd>
#include <string>

// How one frame of a standard or video format, in a pixel format and VANC
// mode, lies in card memory. A plain value; an input it does not know leaves
// the default (invalid) descriptor.
class QRX4FormatDescriptor {
public:
    QRX4FormatDescriptor();
    // One plane, bytesPerRow[0] = 4 x wordsPerLine.
    QRX4FormatDescriptor(uint32_t numLines, uint32_t numPixels, uint32_t numWords, uint32_t firstActive = 0);
    // Refuses a planar pixel format with tall or taller VANC.
    QRX4FormatDescriptor(QRX4Standard std, QRX4FrameBufferFormat fbf, QRX4VANCMode vanc = QRX4_VANCMODE_OFF);
    // Builds planar formats with VANC too (the taller raster).
    QRX4FormatDescriptor(QRX4VideoFormat vf, QRX4FrameBufferFormat fbf, QRX4VANCMode vanc = QRX4_VANCMODE_OFF);

    bool IsValid() const;
    bool IsPlanar() const;
    bool Is2Kx1080() const;
    // Component order of a plane ("YCbCr", "Y", "CbCr" ...); empty when unnamed.
    std::string GetPlaneComponentName(uint16_t plane) const;

    // Address of a row of a plane; null when the line or plane is out of range
    // or frameBase is null. For the chroma planes of 4:2:0 formats the caller
    // passes the chroma row.
    const void* GetRowAddress(const void* frameBase, uint32_t lineOffset, uint16_t plane = 0) const;
    void* GetWriteableRowAddress(void* frameBase, uint32_t lineOffset, uint16_t plane = 0) const;

    // lineOffset is set to -1 first; true when the SMPTE line lies in the buffer.
    bool GetLineOffsetFromSMPTELine(uint32_t smpteLine, int32_t& lineOffset) const;
    // Outputs are set to 0 and false first.
    bool GetSMPTELineNumber(uint32_t lineOffset, uint32_t& smpteLine, bool& isField2) const;

    // One line, no line end.
    std::ostream& Print(std::ostream& out, bool detailed = false) const;

    uint32_t lines;
    uint32_t pixelsPerLine;
    uint32_t wordsPerLine;     // of the first plane, as the raster table gives it
    uint32_t firstActiveLine;  // VANC lines above the picture
    QRX4Standard standard;
    QRX4VideoFormat videoFormat;  // 0 when built from a standard
    QRX4FrameBufferFormat pixelFormat;
    QRX4VANCMode vancMode;
    uint32_t bytesPerRow[4];
    uint16_t numPlanes;
    QRX4FrameGeometry frameGeometry;  // including the VANC lines
    uint8_t lumaBits;
    uint8_t chromaBits;
    uint8_t alphaBits;

private:
    void BuildFromStandard(QRX4Standard std, QRX4FrameBufferFormat fbf, QRX4VANCMode vanc,
                           QRX4FrameGeometry baseGeometry);
    bool SetUpPlanes();
    uint32_t PlaneOffset(uint16_t plane) const;
    uint32_t PlaneBytes(uint16_t plane) const;
};

#endif
