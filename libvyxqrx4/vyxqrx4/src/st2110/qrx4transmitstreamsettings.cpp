/*
 * Gives both links and the shared stream fields fixed starting values; the constructor calls it,
 * so a new record holds no indeterminate numbers.
 */
#include "vyxqrx4/src/st2110/qrx4transmitstreamsettings.h"

void QRX4TransmitStreamSettings::Reset() {
    for (int link = 0; link < 2; ++link) {
        remoteIP[link].clear();
        localPort[link] = 0;
        remotePort[link] = 0;
    }
    payloadType = 0;
    tos = 100;
    ttl = 64;
    ssrc = 1000;
    channel = 0;
    videoFormat = 0;
    videoSamples = 0;
    numAudioChannels = 0;
    firstAudioChannel = 0;
    audioPktInterval = 1;
}
