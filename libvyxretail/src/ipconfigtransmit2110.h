/*
 * Three transmit records that only hand their kind to the stream base, which takes size and field
 * offsets from it; fields absent from the transmit layouts, such as the source address, fail the
 * base's assertions.
 */
#ifndef LIBVYXRETAIL_SRC_IPCONFIGTRANSMIT2110_H
#define LIBVYXRETAIL_SRC_IPCONFIGTRANSMIT2110_H

#include "libvyxretail/src/ipconfigstream2110record.h"

// Transmit records: destination address and port and the link enables per entry.
class IpConfigTransmitVideo2110 : public IpConfigStream2110Record {
public:
    IpConfigTransmitVideo2110() : IpConfigStream2110Record(kIpConfigTransmitVideo2110) {}
};

class IpConfigTransmitAudio2110 : public IpConfigStream2110Record {
public:
    // Starts as 564 zero bytes, so every link enable reads 0 until set.
    IpConfigTransmitAudio2110() : IpConfigStream2110Record(kIpConfigTransmitAudio2110) {}
};

class IpConfigTransmitAnc2110 : public IpConfigStream2110Record {
public:
    IpConfigTransmitAnc2110() : IpConfigStream2110Record(kIpConfigTransmitAnc2110) {}
};

#endif
