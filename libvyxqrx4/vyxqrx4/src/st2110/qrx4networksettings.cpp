/*
 * Sets a link's addresses back to zero, their initial state.
 */
#include "vyxqrx4/src/st2110/qrx4networksettings.h"

void QRX4NetworkSettings::Reset() {
    ipAddress = 0;
    subnetMask = 0;
    gateway = 0;
}
