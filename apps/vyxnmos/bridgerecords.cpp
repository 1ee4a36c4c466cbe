#include "bridgerecords.h"

#include "libvyxretail/src/r2prefs.h"

namespace {
enum { kVideo = 1, kAnc = 3 };

// Any other format number is audio, as the node has always taken it.
R2PrefsStreamKind streamKind(int format)
{
    return format == kVideo ? kR2PrefsVideo : format == kAnc ? kR2PrefsAnc : kR2PrefsAudio;
}
}  // namespace

BridgeRecords::BridgeRecords(R2Prefs& prefs, int format) : mPrefs(prefs), mKind(streamKind(format))
{
    IpConfigReceive2110* const receive[kR2PrefsStreamKinds] = {&mRxVideo, &mRxAudio, &mRxAnc};
    IpConfigStream2110Record* const transmit[kR2PrefsStreamKinds] = {&mTxVideo, &mTxAudio, &mTxAnc};
    mRx = receive[mKind];
    mTx = transmit[mKind];
}

// A record the store lacks reads as the settings' image, which is what the bridge works from.
IpConfigReceive2110& BridgeRecords::readReceive()
{
    (void)mPrefs.GetIpConfig2110(*mRx, false);
    return *mRx;
}

bool BridgeRecords::writeReceive()
{
    return mPrefs.SetIpConfig2110(*mRx);
}

IpConfigStream2110Record& BridgeRecords::readTransmit()
{
    (void)mPrefs.GetIpConfig2110(*mTx, false);
    return *mTx;
}

bool BridgeRecords::writeTransmit()
{
    return mPrefs.SetIpConfig2110(*mTx);
}

bool BridgeRecords::setIsSdp(int entry, int stream, int link, bool value)
{
    return mPrefs.SetIpConfigReceiveIsSdp2110(mKind, entry, stream, link, value);
}

bool BridgeRecords::isSdp(int entry, int stream, int link)
{
    return mPrefs.GetIpConfigReceiveIsSdp2110(mKind, entry, stream, link);
}

bool BridgeRecords::setSdpPath(const std::string& path, int entry, int stream, int link)
{
    return mPrefs.SetIpConfigReceiveSdp2110(mKind, path, entry, stream, link);
}

bool BridgeRecords::sdpPath(std::string& path, int entry, int stream, int link)
{
    return mPrefs.GetIpConfigReceiveSdp2110(mKind, path, entry, stream, link);
}
