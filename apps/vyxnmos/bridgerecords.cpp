/*
 * Routes record and SDP calls to the one stream kind picked at construction, so callers need no
 * switch on the format. The read calls fill a member record and return a reference to it, the
 * caller edits that, and the write calls store it. The keep calls fill the same member, so a later
 * read on the same object replaces the kept record before a put-back can use it.
 */
#include "bridgerecords.h"

#include <cstring>

#include "libvyxretail/src/r2prefs.h"

namespace {
enum { kVideo = 1, kAnc = 3 };

// Any other format number is audio, as the node has always taken it.
R2PrefsStreamKind streamKind(int format)
{
    return format == kVideo ? kR2PrefsVideo : format == kAnc ? kR2PrefsAnc : kR2PrefsAudio;
}
}  // namespace

BridgeRecords::BridgeRecords(R2Prefs& prefs, int format) : mPrefs(prefs), mFormat(format), mKind(streamKind(format))
{
    // Both arrays are indexed by the stream kind, so their order must match the enumerators:
    // video, audio, ancillary.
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

void BridgeRecords::keepReceive()
{
    keep(*mRx);
}

void BridgeRecords::keepTransmit()
{
    keep(*mTx);
}

void BridgeRecords::keep(IpConfig2110Record& record)
{
    // The card is asked only when the store read failed and a card is open; otherwise the record
    // stays as the first read left it.
    if (!mPrefs.GetIpConfig2110(record, false) && mPrefs.IsCardOpen())
        (void)mPrefs.GetIpConfig2110(record, true);
}

bool BridgeRecords::putBackReceive()
{
    (void)mPrefs.SetIpConfig2110(*mRx);
    // A second object supplies a scratch record of the same kind, so reading back does not
    // overwrite the kept record it is compared with.
    BridgeRecords now(mPrefs, mFormat);
    return holds(*now.mRx, *mRx);
}

bool BridgeRecords::putBackTransmit()
{
    (void)mPrefs.SetIpConfig2110(*mTx);
    BridgeRecords now(mPrefs, mFormat);
    return holds(*now.mTx, *mTx);
}

// A store that cannot be read took no write either: it holds what it held.
bool BridgeRecords::holds(IpConfig2110Record& scratch, const IpConfig2110Record& want)
{
    // Compares the raw bytes over the wanted record's size; the scratch record has the same type,
    // so both are equally long.
    const auto same = [&] { return std::memcmp(scratch.bytes(), want.bytes(), want.size()) == 0; };
    if (mPrefs.GetIpConfig2110(scratch, false) && !same())
        return false;
    // Without an open card the store check alone decides; with one, a failed card read counts as
    // not holding the record.
    return !mPrefs.IsCardOpen() || (mPrefs.GetIpConfig2110(scratch, true) && same());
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
