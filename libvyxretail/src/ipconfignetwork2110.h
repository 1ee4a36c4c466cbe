#ifndef LIBVYXRETAIL_SRC_IPCONFIGNETWORK2110_H
#define LIBVYXRETAIL_SRC_IPCONFIGNETWORK2110_H

#include "libvyxretail/src/ipconfig2110record.h"

// The network record: only the receive match mask means something here, the other 269
// bytes are the agent's and are carried unchanged.
class IpConfigNetwork2110 : public IpConfig2110Record {
public:
    static const uint32_t kReceiveMatchMaskOffset = 259;
    // The match bits a set mask bit may switch off; 0x01 and bits 7-31 do nothing.
    static const uint32_t kSwitchableMatchBits = 0x7E;

    IpConfigNetwork2110() : IpConfig2110Record(kIpConfigNetwork2110) {}

    uint32_t receiveMatchMask() const { return word(kReceiveMatchMaskOffset); }
    void setReceiveMatchMask(uint32_t mask) { setWord(kReceiveMatchMaskOffset, mask); }
    // matchFlags with the switched-off criteria cleared.
    uint32_t applyMatchMask(uint32_t matchFlags) const
    {
        return matchFlags & ~(receiveMatchMask() & kSwitchableMatchBits);
    }
};

#endif
