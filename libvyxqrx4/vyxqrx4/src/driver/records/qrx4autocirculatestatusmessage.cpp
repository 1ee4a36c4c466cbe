/*
 * Builds the status record and resets it for reuse. The audio system resets to 8, not 0, because 0
 * is a real system. Clear also drops the channel, so set it again before the next request.
 */
#include "vyxqrx4/src/driver/records/qrx4autocirculatestatusmessage.h"

QRX4AutoCirculateStatusMessage::QRX4AutoCirculateStatusMessage(uint32_t channel)
    : header(kQRX4TypeStatus, sizeof(QRX4AutoCirculateStatusMessage)), channelSpec(channel), state(0),
      startFrame(0), endFrame(0), driverWord(0), alignment(0), driverWide(), driverNarrow(),
      audioSystem(kNoAudioSystem), trailer(), endPadding(0) {}

void QRX4AutoCirculateStatusMessage::Clear() {
    channelSpec = kNoChannel;
    state = 0;
    startFrame = 0;
    endFrame = 0;
    driverWord = 0;
    for (uint64_t& w : driverWide)
        w = 0;
    for (uint32_t& w : driverNarrow)
        w = 0;
    audioSystem = kNoAudioSystem;
}
