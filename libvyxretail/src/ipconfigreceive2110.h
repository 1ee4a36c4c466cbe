#ifndef LIBVYXRETAIL_SRC_IPCONFIGRECEIVE2110_H
#define LIBVYXRETAIL_SRC_IPCONFIGRECEIVE2110_H

#include "libvyxretail/src/ipconfigstream2110record.h"

struct QRX4ReceiveStreamSettings;

// A receive record (video, audio or ancillary data).
class IpConfigReceive2110 : public IpConfigStream2110Record {
public:
    // The first link whose enable word is non-zero; link 0 (link 1) when neither is. Its index
    // forms the " fsp " part of the receiver's SDP keys.
    int activeLink(int entry) const;
    // Takes a parsed SDP's settings into entry 0-3: the one address and port pair goes to
    // every enabled link (a disabled link keeps its own), then the stream identity and the
    // kind's own fields. Stream, link enables and reserved bytes stay as they are.
    void fillFrom(int entry, const QRX4ReceiveStreamSettings& settings);

protected:
    explicit IpConfigReceive2110(IpConfig2110RecordKind kind) : IpConfigStream2110Record(kind) {}
};

class IpConfigReceiveVideo2110 : public IpConfigReceive2110 {
public:
    IpConfigReceiveVideo2110() : IpConfigReceive2110(kIpConfigReceiveVideo2110) {}
};

class IpConfigReceiveAudio2110 : public IpConfigReceive2110 {
public:
    IpConfigReceiveAudio2110() : IpConfigReceive2110(kIpConfigReceiveAudio2110) {}
};

class IpConfigReceiveAnc2110 : public IpConfigReceive2110 {
public:
    IpConfigReceiveAnc2110() : IpConfigReceive2110(kIpConfigReceiveAnc2110) {}
};

#endif
