#ifndef VYXQRX4_SRC_VOCAB_QRX4HDRREGISTERVALUES_H
#define VYXQRX4_SRC_VOCAB_QRX4HDRREGISTERVALUES_H

#include <cstdint>

// HDR mastering metadata in the units of the HDMI HDR registers:
// chromaticities in 0.00002 (0 to 50000), minimum luminance in 0.0001 cd/m2,
// maximum luminance in cd/m2.
struct QRX4HDRRegisterValues {
    uint16_t greenPrimaryX = 0;
    uint16_t greenPrimaryY = 0;
    uint16_t bluePrimaryX = 0;
    uint16_t bluePrimaryY = 0;
    uint16_t redPrimaryX = 0;
    uint16_t redPrimaryY = 0;
    uint16_t whitePointX = 0;
    uint16_t whitePointY = 0;
    uint16_t maxMasteringLuminance = 0;
    uint16_t minMasteringLuminance = 0;
    uint16_t maxContentLightLevel = 0;
    uint16_t maxFrameAverageLightLevel = 0;
    uint8_t electroOpticalTransferFunction = 0;
    uint8_t constantLuminance = 0;
};

#endif
