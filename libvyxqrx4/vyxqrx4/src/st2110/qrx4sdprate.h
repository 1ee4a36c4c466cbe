#ifndef VYXQRX4_SRC_ST2110_QRX4SDPRATE_H
#define VYXQRX4_SRC_ST2110_QRX4SDPRATE_H

#include <cstdint>
#include <string>

#include "vyxqrx4/src/vocab/qrx4videodefines.h"

// The "exactframerate=" text of a frame rate ("25", "30000/1001"); "00" for a
// rate without one. Both SDP writers (the card's and the node's) use it.
std::string QRX4FrameRateToSdpRate(QRX4FrameRate rate);

// The channel groups of an audio stream's "channel-order=SMPTE2110.(...)":
// one "SGRP" per four channels, then "ST" for two and "M" for one left over,
// so the groups add up to the count ("SGRP,ST" for 6); empty for 0.
std::string QRX4SdpChannelGroups(uint32_t channels);

#endif
