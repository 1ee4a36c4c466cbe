/*
 * Finds a card's shared state through the driver; the pointer stays null if the callback never
 * runs.
 */
#include "vyxqrx4/src/linux/sim/qrx4simsidetable.h"

#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/linux/sim/qrx4simdriver.h"

QRX4SimCardState* QRX4SimStateOf(uint32_t card) {
    QRX4SimCardState* state = nullptr;
    QRX4SimDriver::Instance().WithCard(card, [&](QRX4SimCard& c) { state = c.State(); });
    return state;
}
