#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4HDMIOUTPUTSTATUS_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4HDMIOUTPUTSTATUS_H

#include <cstdint>
#include <iosfwd>

// The HDMI output status register decoded into its fields.
struct QRX4HDMIOutputStatus {
    bool enabled;
    bool is420;
    uint32_t colorSpace;     // QRX4HDMIColorSpace
    uint32_t rgbRange;       // QRX4HDMIRange
    uint32_t protocol;       // QRX4HDMIProtocol
    uint32_t videoStandard;  // QRX4Standard
    uint32_t frameRate;      // QRX4FrameRate
    uint32_t bitDepth;       // QRX4HDMIBitDepth
    uint32_t audioFormat;    // QRX4AudioFormat
    uint32_t audioRate;      // QRX4AudioRate
    uint32_t audioChannels;  // QRX4HDMIAudioChannels

    QRX4HDMIOutputStatus() { Clear(); }
    void Clear();
    // A frame-rate field of 0 means the output is off: nothing else is read.
    bool SetFromRegister(uint32_t value);
    // Labelled lines, the last without a line break.
    std::ostream& Print(std::ostream& stream) const;
};

#endif
