/*
 * Unpacks one 32-bit HDMI output status word into separate fields and prints them as labelled
 * text. SetFromRegister goes through Clear first, so an output that is off shows invalid values
 * and not those of an earlier read. Print works from the stored fields alone.
 */
#include "vyxqrx4/src/driver/records/qrx4hdmioutputstatus.h"

#include <ostream>

#include "vyxqrx4/src/vocab/qrx4channelutils.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

void QRX4HDMIOutputStatus::Clear() {
    enabled = false;
    is420 = false;
    colorSpace = QRX4_HDMIColorSpaceInvalid;
    rgbRange = QRX4_HDMIRangeInvalid;
    protocol = QRX4_HDMIProtocolInvalid;
    videoStandard = QRX4_STANDARD_INVALID;
    frameRate = QRX4_FRAMERATE_UNKNOWN;
    bitDepth = QRX4_HDMIBitDepthInvalid;
    audioFormat = QRX4_AUDIO_FORMAT_INVALID;
    audioRate = QRX4_AUDIO_RATE_INVALID;
    audioChannels = QRX4_HDMIAudioInvalid;
}

bool QRX4HDMIOutputStatus::SetFromRegister(uint32_t value) {
    Clear();
    // With a zero rate the remaining fields keep what Clear gave them, and the call still counts
    // as a success.
    frameRate = (value >> 4) & 0xF;
    if (frameRate == 0)
        return true;
    enabled = true;
    // Worked example: 0x1A34 has frame rate 3, video standard 4 and bit depth field 10; bit 12 is
    // set, so the color space is RGB, while bits 13 to 15 are clear.
    is420 = (value >> 14) & 1;
    colorSpace = ((value >> 12) & 1) ? QRX4_HDMIColorSpaceRGB : QRX4_HDMIColorSpaceYCbCr;
    rgbRange = (value >> 13) & 1;
    protocol = (value >> 15) & 1;
    videoStandard = value & 0xF;
    bitDepth = (value >> 8) & 0xF;
    audioFormat = (value >> 16) & 0xF;
    audioRate = (value >> 20) & 0xF;
    audioChannels = (value >> 24) & 0xF;
    return true;
}

std::ostream& QRX4HDMIOutputStatus::Print(std::ostream& stream) const {
    stream << "Enabled: " << (enabled ? "Y" : "N") << '\n';
    if (enabled) {
        stream << "Is 4:2:0: " << (is420 ? "Y" : "N") << '\n';
        stream << "Color Space: " << QRX4HDMIColorSpaceToString(QRX4HDMIColorSpace(colorSpace), true) << '\n';
    }
    // The range is stored for YCbCr too, but shown only with RGB.
    if (colorSpace == QRX4_HDMIColorSpaceRGB)
        stream << "RGB Range: " << QRX4HDMIRangeToString(QRX4HDMIRange(rgbRange), true) << '\n';
    // These lines are printed for a disabled output as well, from the values Clear left.
    stream << "Protocol: " << QRX4HDMIProtocolToString(QRX4HDMIProtocol(protocol), true) << '\n'
           << "Video Standard: " << QRX4StandardToString(QRX4Standard(videoStandard), true) << '\n'
           << "Frame Rate: " << QRX4FrameRateToString(QRX4FrameRate(frameRate), true) << '\n'
           << "Bit Depth: " << QRX4HDMIBitDepthToString(QRX4HDMIBitDepth(bitDepth), true) << '\n'
           << "Audio Format: " << QRX4AudioFormatToString(QRX4AudioFormat(audioFormat), true) << '\n'
           << "Audio Rate: " << QRX4AudioRateToString(QRX4AudioRate(audioRate), true) << '\n'
           << "Audio Channels: " << QRX4HDMIAudioChannelsToString(QRX4HDMIAudioChannels(audioChannels), true);
    return stream;
}
