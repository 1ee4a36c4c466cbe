/*
 * Restores a receive stream's defaults; the constructor calls it too, so no field starts out
 * uninitialised.
 */
#include "vyxqrx4/src/st2110/qrx4receivestreamsettings.h"

void QRX4ReceiveStreamSettings::Reset() {
    matchFlags = 0;
    sourceIP.clear();
    destIP.clear();
    sourcePort = 0;
    destPort = 0;
    ssrc = 1000;
    extraWord = 1;
    payloadType = 0;
    videoFormat = 0;
    videoSamples = 0;
    numAudioChannels = 2;
    audioPktInterval = 1;
}
