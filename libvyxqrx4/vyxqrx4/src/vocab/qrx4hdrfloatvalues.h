#ifndef VYXQRX4_SRC_VOCAB_QRX4HDRFLOATVALUES_H
#define VYXQRX4_SRC_VOCAB_QRX4HDRFLOATVALUES_H

#include <cstdint>

// HDR mastering metadata in physical units: chromaticities 0 to 1, luminances
// in cd/m2.
struct QRX4HDRFloatValues {
    float greenPrimaryX = 0;
    float greenPrimaryY = 0;
    float bluePrimaryX = 0;
    float bluePrimaryY = 0;
    float redPrimaryX = 0;
    float redPrimaryY = 0;
    float whitePointX = 0;
    float whitePointY = 0;
    uint16_t maxMasteringLuminance = 0;
    float minMasteringLuminance = 0;  // 0 to 6.5535
    uint16_t maxContentLightLevel = 0;
    uint16_t maxFrameAverageLightLevel = 0;
    uint8_t electroOpticalTransferFunction = 0;  // 2 = SMPTE ST 2084
    uint8_t constantLuminance = 0;
};

#endif
