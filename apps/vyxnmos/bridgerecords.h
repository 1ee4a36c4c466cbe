#ifndef APPS_VYXNMOS_BRIDGERECORDS_H
#define APPS_VYXNMOS_BRIDGERECORDS_H

#include <string>

#include "libvyxretail/src/ipconfigreceive2110.h"
#include "libvyxretail/src/ipconfigtransmit2110.h"
#include "libvyxretail/src/r2prefssettings.h"

class R2Prefs;

// The device-settings records and received-SDP keys of one stream kind, chosen by the node's
// format number (1 video, 2 audio, 3 ancillary data), so the bridge handles the three kinds
// with one path. Reads always take the stored value, never the card's virtual data.
class BridgeRecords {
public:
    BridgeRecords(R2Prefs& prefs, int format);
    BridgeRecords(const BridgeRecords&) = delete;
    BridgeRecords& operator=(const BridgeRecords&) = delete;

    // The receive record of the format, read from the store.
    // The writes return false when the store or the card refused them; the store's lastError
    // says why.
    IpConfigReceive2110& readReceive();
    bool writeReceive();
    IpConfigStream2110Record& readTransmit();
    bool writeTransmit();

    // The record as a put-back writes it: the store's, or the card's copy when the store gives
    // none (a store that cannot be read).
    void keepReceive();
    void keepTransmit();
    // The record kept, written again after a refused write: true when the card's copy (which
    // the store writes first) and the store, where it can be read, then hold it.
    bool putBackReceive();
    bool putBackTransmit();

    bool setIsSdp(int entry, int stream, int link, bool isSdp);
    bool isSdp(int entry, int stream, int link);
    bool setSdpPath(const std::string& path, int entry, int stream, int link);
    bool sdpPath(std::string& path, int entry, int stream, int link);

private:
    void keep(IpConfig2110Record& record);
    bool holds(IpConfig2110Record& scratch, const IpConfig2110Record& want);

    R2Prefs& mPrefs;
    int mFormat;
    R2PrefsStreamKind mKind;
    IpConfigReceiveVideo2110 mRxVideo;
    IpConfigReceiveAudio2110 mRxAudio;
    IpConfigReceiveAnc2110 mRxAnc;
    IpConfigTransmitVideo2110 mTxVideo;
    IpConfigTransmitAudio2110 mTxAudio;
    IpConfigTransmitAnc2110 mTxAnc;
    // The format's two records among the six above.
    IpConfigReceive2110* mRx;
    IpConfigStream2110Record* mTx;
};

#endif
