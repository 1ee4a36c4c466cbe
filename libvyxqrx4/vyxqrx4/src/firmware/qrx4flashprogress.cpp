/*
 * Supplies the default progress listener, which ignores each step and answers true.
 */
#include "vyxqrx4/src/firmware/qrx4flashprogress.h"

CQRX4FlashProgress::~CQRX4FlashProgress() {}

bool CQRX4FlashProgress::Progress(uint32_t, uint32_t, uint32_t) { return true; }

CQRX4FlashProgress& CQRX4FlashProgress::Default() {
    static CQRX4FlashProgress instance;
    return instance;
}
