#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4CHANNELP2PSTRUCT_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4CHANNELP2PSTRUCT_H

#include <cstdint>

// A peer-to-peer transfer's handle, 32 bytes: a target request fills the four
// answer fields, later transfer requests hand them back to the driver.
struct CHANNEL_P2P_STRUCT {
    uint32_t p2pSize;       // must be 32
    uint32_t notSent;       // cleared in target mode, never sent
    uint64_t videoBusAddress;
    uint64_t messageBusAddress;
    uint32_t videoBusSize;
    uint32_t messageData;
};

static_assert(sizeof(CHANNEL_P2P_STRUCT) == 32, "peer-to-peer record is 32 bytes");

#endif
