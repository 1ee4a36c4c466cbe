#ifndef VYXQRX4_SRC_ST2110_QRX4SDPRATE_H
#define VYXQRX4_SRC_ST2110_QRX4SDPRATE_H

#include <string>

#include "vyxqrx4/src/vocab/qrx4videodefines.h"

// The "exactframerate=" text of a frame rate ("25", "30000/1001"); "00" for a
// rate without one. Both SDP writers (the card's and the node's) use it.
std::string QRX4FrameRateToSdpRate(QRX4FrameRate rate);

#endif
