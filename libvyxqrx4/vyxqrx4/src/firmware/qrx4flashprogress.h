#ifndef VYXQRX4_SRC_FIRMWARE_QRX4FLASHPROGRESS_H
#define VYXQRX4_SRC_FIRMWARE_QRX4FLASHPROGRESS_H

#include <cstdint>

// Told of every step of a flash run, beside the progress registers: the
// phase (as in the flash-state register), how many units are done and how
// many the phase has.
class CQRX4FlashProgress {
public:
    virtual ~CQRX4FlashProgress();
    virtual bool Progress(uint32_t state, uint32_t done, uint32_t size);

    // The process's instance, which does nothing.
    static CQRX4FlashProgress& Default();
};

#endif
