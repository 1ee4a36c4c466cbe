#include "bridgerecords.h"

#include "libvyxretail/src/r2prefs.h"

namespace {
enum { kVideo = 1, kAnc = 3 };
}  // namespace

IpConfigReceive2110& BridgeRecords::readReceive()
{
    if (mFormat == kVideo) {
        mPrefs.GetIpConfigReceiveVideo2110(mRxVideo, false);
        return mRxVideo;
    }
    if (mFormat == kAnc) {
        mPrefs.GetIpConfigReceiveAnc2110(mRxAnc, false);
        return mRxAnc;
    }
    mPrefs.GetIpConfigReceiveAudio2110(mRxAudio, false);
    return mRxAudio;
}

bool BridgeRecords::writeReceive()
{
    if (mFormat == kVideo)
        return mPrefs.SetIpConfigReceiveVideo2110(mRxVideo);
    if (mFormat == kAnc)
        return mPrefs.SetIpConfigReceiveAnc2110(mRxAnc);
    return mPrefs.SetIpConfigReceiveAudio2110(mRxAudio);
}

IpConfigStream2110Record& BridgeRecords::readTransmit()
{
    if (mFormat == kVideo) {
        mPrefs.GetIpConfigTransmitVideo2110(mTxVideo, false);
        return mTxVideo;
    }
    if (mFormat == kAnc) {
        mPrefs.GetIpConfigTransmitAnc2110(mTxAnc, false);
        return mTxAnc;
    }
    mPrefs.GetIpConfigTransmitAudio2110(mTxAudio, false);
    return mTxAudio;
}

bool BridgeRecords::writeTransmit()
{
    if (mFormat == kVideo)
        return mPrefs.SetIpConfigTransmitVideo2110(mTxVideo);
    if (mFormat == kAnc)
        return mPrefs.SetIpConfigTransmitAnc2110(mTxAnc);
    return mPrefs.SetIpConfigTransmitAudio2110(mTxAudio);
}

bool BridgeRecords::setIsSdp(int entry, int stream, int link, bool value)
{
    if (mFormat == kVideo)
        return mPrefs.SetIpConfigReceiveIsSdpVideo2110(entry, stream, link, value);
    if (mFormat == kAnc)
        return mPrefs.SetIpConfigReceiveIsSdpAnc2110(entry, stream, link, value);
    return mPrefs.SetIpConfigReceiveIsSdpAudio2110(entry, stream, link, value);
}

bool BridgeRecords::isSdp(int entry, int stream, int link)
{
    if (mFormat == kVideo)
        return mPrefs.GetIpConfigReceiveIsSdpVideo2110(entry, stream, link);
    if (mFormat == kAnc)
        return mPrefs.GetIpConfigReceiveIsSdpAnc2110(entry, stream, link);
    return mPrefs.GetIpConfigReceiveIsSdpAudio2110(entry, stream, link);
}

bool BridgeRecords::setSdpPath(const std::string& path, int entry, int stream, int link)
{
    if (mFormat == kVideo)
        return mPrefs.SetIpConfigReceiveSdpVideo2110(path, entry, stream, link);
    if (mFormat == kAnc)
        return mPrefs.SetIpConfigReceiveSdpAnc2110(path, entry, stream, link);
    return mPrefs.SetIpConfigReceiveSdpAudio2110(path, entry, stream, link);
}

bool BridgeRecords::sdpPath(std::string& path, int entry, int stream, int link)
{
    if (mFormat == kVideo)
        return mPrefs.GetIpConfigReceiveSdpVideo2110(path, entry, stream, link);
    if (mFormat == kAnc)
        return mPrefs.GetIpConfigReceiveSdpAnc2110(path, entry, stream, link);
    return mPrefs.GetIpConfigReceiveSdpAudio2110(path, entry, stream, link);
}
