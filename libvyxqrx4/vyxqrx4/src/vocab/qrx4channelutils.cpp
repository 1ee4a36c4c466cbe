/*
 * Turns channel, audio, timecode, reference, HDMI, mixer and conversion enum values into text, and
 * maps channels, input sources, audio rates and frame size codes to related values. Texts take one
 * of two routes: names with a running number are built by arithmetic, the others come from
 * QRX4TextPair::Pick and a constant table. The mapping functions index small constant arrays
 * behind a bounds check or compare against enum values. No state changes between calls, so they
 * need no order. What must stay in step is the order of each array and the numbering of its enum,
 * because the arrays hold no keys.
 */
#include "vyxqrx4/src/vocab/qrx4channelutils.h"

#include "vyxqrx4/src/vocab/qrx4textpair.h"

#include <iterator>

namespace {

// An entry holds two strings and no enum value, so only its position ties it to a QRX4TCIndex. The
// order looks irregular for that reason: SDI1 to SDI4 sit at positions 1 to 4, but SDI5 comes
// after the LTC entries, at position 9. Sorting the rows or inserting one in the middle would
// shift the texts of all later values.
const QRX4TextPair kTCIndexTexts[] = {
    {"QRX4_TCINDEX_DEFAULT", "DEFAULT"},
    {"QRX4_TCINDEX_SDI1", "SDI1-VITC"},
    {"QRX4_TCINDEX_SDI2", "SDI2-VITC"},
    {"QRX4_TCINDEX_SDI3", "SDI3-VITC"},
    {"QRX4_TCINDEX_SDI4", "SDI4-VITC"},
    {"QRX4_TCINDEX_SDI1_LTC", "SDI1-LTC"},
    {"QRX4_TCINDEX_SDI2_LTC", "SDI2-LTC"},
    {"QRX4_TCINDEX_LTC1", "LTC1"},
    {"QRX4_TCINDEX_LTC2", "LTC2"},
    {"QRX4_TCINDEX_SDI5", "SDI5-VITC"},
    {"QRX4_TCINDEX_SDI6", "SDI6-VITC"},
    {"QRX4_TCINDEX_SDI7", "SDI7-VITC"},
    {"QRX4_TCINDEX_SDI8", "SDI8-VITC"},
    {"QRX4_TCINDEX_SDI3_LTC", "SDI3-LTC"},
    {"QRX4_TCINDEX_SDI4_LTC", "SDI4-LTC"},
    {"QRX4_TCINDEX_SDI5_LTC", "SDI5-LTC"},
    {"QRX4_TCINDEX_SDI6_LTC", "SDI6-LTC"},
    {"QRX4_TCINDEX_SDI7_LTC", "SDI7-LTC"},
    {"QRX4_TCINDEX_SDI8_LTC", "SDI8-LTC"},
    {"QRX4_TCINDEX_SDI1_2", "SDI1-VITC2"},
    {"QRX4_TCINDEX_SDI2_2", "SDI2-VITC2"},
    {"QRX4_TCINDEX_SDI3_2", "SDI3-VITC2"},
    {"QRX4_TCINDEX_SDI4_2", "SDI4-VITC2"},
    {"QRX4_TCINDEX_SDI5_2", "SDI5-VITC2"},
    {"QRX4_TCINDEX_SDI6_2", "SDI6-VITC2"},
    {"QRX4_TCINDEX_SDI7_2", "SDI7-VITC2"},
    {"QRX4_TCINDEX_SDI8_2", "SDI8-VITC2"},
    {"QRX4_TCINDEX_INVALID", ""},
};

// Inputs of one kind are not adjacent: SDI In 2 is at position 2 and SDI In 3 at 6, HDMI In 1 at 5
// and HDMI In 2 at 16. A new source has to go where its enum value falls, not next to its
// relatives.
const QRX4TextPair kReferenceSourceTexts[] = {
    {"QRX4_REFERENCE_EXTERNAL", "Reference In"},
    {"QRX4_REFERENCE_INPUT1", "SDI In 1"},
    {"QRX4_REFERENCE_INPUT2", "SDI In 2"},
    {"QRX4_REFERENCE_FREERUN", "Free Run"},
    {"QRX4_REFERENCE_ANALOG_INPUT1", "Analog In"},
    {"QRX4_REFERENCE_HDMI_INPUT1", "HDMI In 1"},
    {"QRX4_REFERENCE_INPUT3", "SDI In 3"},
    {"QRX4_REFERENCE_INPUT4", "SDI In 4"},
    {"QRX4_REFERENCE_INPUT5", "SDI In 5"},
    {"QRX4_REFERENCE_INPUT6", "SDI In 6"},
    {"QRX4_REFERENCE_INPUT7", "SDI In 7"},
    {"QRX4_REFERENCE_INPUT8", "SDI In 8"},
    {"QRX4_REFERENCE_SFP1_PTP", "SFP 1 PTP"},
    {"QRX4_REFERENCE_SFP1_PCR", "SFP 1 PCR"},
    {"QRX4_REFERENCE_SFP2_PTP", "SFP 2 PTP"},
    {"QRX4_REFERENCE_SFP2_PCR", "SFP 2 PCR"},
    {"QRX4_REFERENCE_HDMI_INPUT2", "HDMI In 2"},
    {"QRX4_REFERENCE_HDMI_INPUT3", "HDMI In 3"},
    {"QRX4_REFERENCE_HDMI_INPUT4", "HDMI In 4"},
};

const QRX4TextPair kAudioFormatTexts[] = {
    {"QRX4_AUDIO_FORMAT_LPCM", "LPCM"},
    {"QRX4_AUDIO_FORMAT_DOLBY", "Dolby"},
};

const QRX4TextPair kAudioRateTexts[] = {
    {"QRX4_AUDIO_48K", "48 kHz"},
    {"QRX4_AUDIO_96K", "96 kHz"},
    {"QRX4_AUDIO_192K", "192 kHz"},
    {"QRX4_AUDIO_RATE_INVALID", "???"},
};

const QRX4TextPair kHDMIAudioChannelsTexts[] = {
    {"QRX4_HDMIAudio2Channels", "2-chl"},
    {"QRX4_HDMIAudio8Channels", "8-chl"},
};

const QRX4TextPair kHDMIBitDepthTexts[] = {
    {"QRX4_HDMI8Bit", "8-bit"},
    {"QRX4_HDMI10Bit", "10-bit"},
    {"QRX4_HDMI12Bit", "12-bit"},
};

const QRX4TextPair kHDMIColorSpaceTexts[] = {
    {"QRX4_HDMIColorSpaceAuto", "Auto"},
    {"QRX4_HDMIColorSpaceRGB", "RGB"},
    {"QRX4_HDMIColorSpaceYCbCr", "YCbCr"},
};

const QRX4TextPair kHDMIProtocolTexts[] = {
    {"QRX4_HDMIProtocolHDMI", "HDMI"},
    {"QRX4_HDMIProtocolDVI", "DVI"},
};

const QRX4TextPair kHDMIRangeTexts[] = {
    {"QRX4_HDMIRangeSMPTE", "SMPTE"},
    {"QRX4_HDMIRangeFull", "Full"},
};

// The last row pairs a full identifier with an empty short label, so compact output cannot tell
// the invalid mode from a value that has no text.
const QRX4TextPair kMixerModeTexts[] = {
    {"QRX4MIXERMODE_FOREGROUND_ON", "FGOn"},
    {"QRX4MIXERMODE_MIX", "Mix"},
    {"QRX4MIXERMODE_SPLIT", "Split"},
    {"QRX4MIXERMODE_FOREGROUND_OFF", "FGOff"},
    {"QRX4MIXERMODE_INVALID", ""},
};

const QRX4TextPair kMixerInputControlTexts[] = {
    {"QRX4MIXERINPUTCONTROL_FULLRASTER", "FullRaster"},
    {"QRX4MIXERINPUTCONTROL_SHAPED", "Shaped"},
    {"QRX4MIXERINPUTCONTROL_UNSHAPED", "Unshaped"},
    {"QRX4MIXERINPUTCONTROL_INVALID", ""},
};

const QRX4TextPair kDownConvertModeTexts[] = {
    {"QRX4_DownConvertLetterbox", "Letterbox"},
    {"QRX4_DownConvertCrop", "Cropped"},
    {"QRX4_DownConvertAnamorphic", "Anamorphic"},
    {"QRX4_DownConvert14x9", "Zoomed 14\u00D79"},
};

const QRX4TextPair kUpConvertModeTexts[] = {
    {"QRX4_UpConvertAnamorphic", "Anamorphic"},
    {"QRX4_UpConvertPillarbox4x3", "4\u00D73 Pillar Box"},
    {"QRX4_UpConvertZoom14x9", "Zoomed 14\u00D79"},
    {"QRX4_UpConvertZoomLetterbox", "Zoomed Letterbox"},
    {"QRX4_UpConvertZoomWide", "Zoomed Wide"},
};

// Short labels are unique only within a table: "Letterbox" is also a down-convert label. Use the
// identifier text where the kind of conversion must be clear.
const QRX4TextPair kIsoConvertModeTexts[] = {
    {"QRX4_IsoLetterBox", "Letterbox"},
    {"QRX4_IsoHCrop", "Horiz Cropped"},
    {"QRX4_IsoPillarBox", "Pillar Box"},
    {"QRX4_IsoVCrop", "Vert Cropped"},
    {"QRX4_Iso14x9", "14\u00D79"},
    {"QRX4_IsoPassThrough", "Pass-Through"},
};

const QRX4TextPair kVideoLimitingTexts[] = {
    {"QRX4_VIDEOLIMITING_LEGALSDI", "LegalSDI"},
    {"QRX4_VIDEOLIMITING_OFF", "Off"},
    {"QRX4_VIDEOLIMITING_LEGALBROADCAST", "LegalBroadcast"},
    {"QRX4_VIDEOLIMITING_INVALID", ""},
};

const QRX4TextPair kRegisterWriteModeTexts[] = {
    {"QRX4_REGWRITE_SYNCTOFIELD", "Sync To Field"},
    {"QRX4_REGWRITE_SYNCTOFRAME", "Sync To Frame"},
    {"QRX4_REGWRITE_IMMEDIATE", "Immediate"},
};

const QRX4TextPair kAncRegionTexts[] = {
    {"QRX4_AncRgn_Field1", "AncF1"},
    {"QRX4_AncRgn_Field2", "AncF2"},
    {"QRX4_AncRgn_MonField1", "MonAncF1"},
    {"QRX4_AncRgn_MonField2", "MonAncF2"},
};

// The timecode indexes of one channel's SDI connector. They are listed rather than computed
// because the index values have no fixed step from channel to channel.
struct ChannelTimecode {
    QRX4TCIndex vitc;
    QRX4TCIndex vitc2;
    QRX4TCIndex ltc;
};

// Indexed by the zero-based channel number, so channel 2 reads the third row and gets the SDI3
// set. The functions that read it compare the channel with a literal 8, which must change together
// with the number of rows.
const ChannelTimecode kChannelTimecodes[8] = {
    {QRX4_TCINDEX_SDI1, QRX4_TCINDEX_SDI1_2, QRX4_TCINDEX_SDI1_LTC},
    {QRX4_TCINDEX_SDI2, QRX4_TCINDEX_SDI2_2, QRX4_TCINDEX_SDI2_LTC},
    {QRX4_TCINDEX_SDI3, QRX4_TCINDEX_SDI3_2, QRX4_TCINDEX_SDI3_LTC},
    {QRX4_TCINDEX_SDI4, QRX4_TCINDEX_SDI4_2, QRX4_TCINDEX_SDI4_LTC},
    {QRX4_TCINDEX_SDI5, QRX4_TCINDEX_SDI5_2, QRX4_TCINDEX_SDI5_LTC},
    {QRX4_TCINDEX_SDI6, QRX4_TCINDEX_SDI6_2, QRX4_TCINDEX_SDI6_LTC},
    {QRX4_TCINDEX_SDI7, QRX4_TCINDEX_SDI7_2, QRX4_TCINDEX_SDI7_LTC},
    {QRX4_TCINDEX_SDI8, QRX4_TCINDEX_SDI8_2, QRX4_TCINDEX_SDI8_LTC},
};

// The position is the zero-based channel number: channel 0 gives IN1 and channel 7 gives IN8. As
// no arithmetic is done on the crosspoint enum, its values need not be consecutive.
const QRX4ChannelCrosspoint kInputCrosspoints[8] = {
    QRX4_CHANNELXPT_IN1, QRX4_CHANNELXPT_IN2, QRX4_CHANNELXPT_IN3, QRX4_CHANNELXPT_IN4,
    QRX4_CHANNELXPT_IN5, QRX4_CHANNELXPT_IN6, QRX4_CHANNELXPT_IN7, QRX4_CHANNELXPT_IN8,
};

const QRX4ChannelCrosspoint kOutputCrosspoints[8] = {
    QRX4_CHANNELXPT_OUT1, QRX4_CHANNELXPT_OUT2, QRX4_CHANNELXPT_OUT3, QRX4_CHANNELXPT_OUT4,
    QRX4_CHANNELXPT_OUT5, QRX4_CHANNELXPT_OUT6, QRX4_CHANNELXPT_OUT7, QRX4_CHANNELXPT_OUT8,
};

// The position is the input source value: 0 is analog, 1 to 4 are HDMI and 5 to 12 are SDI, so
// source 7 gives QRX4_REFERENCE_INPUT3. Adding a fixed offset would not work, since the reference
// values follow a different order.
const QRX4ReferenceSource kInputReferences[13] = {
    QRX4_REFERENCE_ANALOG_INPUT1, QRX4_REFERENCE_HDMI_INPUT1, QRX4_REFERENCE_HDMI_INPUT2,
    QRX4_REFERENCE_HDMI_INPUT3,   QRX4_REFERENCE_HDMI_INPUT4, QRX4_REFERENCE_INPUT1,
    QRX4_REFERENCE_INPUT2,        QRX4_REFERENCE_INPUT3,      QRX4_REFERENCE_INPUT4,
    QRX4_REFERENCE_INPUT5,        QRX4_REFERENCE_INPUT6,      QRX4_REFERENCE_INPUT7,
    QRX4_REFERENCE_INPUT8,
};

// Sizes in MiB, indexed by frame size code. They do not rise with the code: codes 0 to 3 go from 2
// to 16, then code 4 drops back to 6. Comparing two codes therefore says nothing about which frame
// is larger.
const uint32_t kFramesizeMiB[16] = {2, 4, 8, 16, 6, 10, 12, 14, 18, 20, 22, 24, 26, 28, 30, 32};

}  // namespace

// Values count from 0 and names from 1, hence the added 1: value 0 gives "Ch1" or "QRX4_CHANNEL1".
std::string QRX4ChannelToString(QRX4Channel value, bool compact) {
    if (value < QRX4_CHANNEL_INVALID) {
        const std::string n = std::to_string(value + 1);
        return compact ? "Ch" + n : "QRX4_CHANNEL" + n;
    }
    // Only the exact invalid value gets a text; anything above it falls through to the empty
    // string.
    if (value == QRX4_CHANNEL_INVALID)
        return compact ? "n/a" : "QRX4_CHANNEL_INVALID";
    return std::string();
}

// Unlike the channel text, every value from QRX4_AUDIOSYSTEM_INVALID upwards gets the invalid
// text, so the result is never empty. Value 3 gives "AudSys4" or "QRX4_AUDIOSYSTEM_4".
std::string QRX4AudioSystemToString(QRX4AudioSystem value, bool compact) {
    if (value < QRX4_AUDIOSYSTEM_INVALID) {
        const std::string n = std::to_string(value + 1);
        return compact ? "AudSys" + n : "QRX4_AUDIOSYSTEM_" + n;
    }
    return compact ? "NoAudio" : "QRX4_AUDIOSYSTEM_INVALID";
}

// Pair n covers audio channels 2n+1 and 2n+2, counted from 1: value 3 gives "7-8" or
// "QRX4_AudioChannel7_8". Invalid values leave before the arithmetic, and their compact text is
// empty.
std::string QRX4AudioChannelPairToString(QRX4AudioChannelPair value, bool compact) {
    if (value >= QRX4_AUDIO_CHANNEL_PAIR_INVALID)
        return compact ? std::string() : "QRX4_AUDIO_CHANNEL_PAIR_INVALID";
    const std::string first = std::to_string(2 * value + 1);
    const std::string last = std::to_string(2 * value + 2);
    return compact ? first + "-" + last : "QRX4_AudioChannel" + first + "_" + last;
}

// Works like the pair text with a step of four: value 1 gives "5-8" or "QRX4_AudioChannel5_8".
std::string QRX4AudioChannelQuadToString(QRX4AudioChannelQuad value, bool compact) {
    if (value >= QRX4_AUDIO_CHANNEL_QUAD_INVALID)
        return compact ? std::string() : "QRX4_AUDIO_CHANNEL_QUAD_INVALID";
    const std::string first = std::to_string(4 * value + 1);
    const std::string last = std::to_string(4 * value + 4);
    return compact ? first + "-" + last : "QRX4_AudioChannel" + first + "_" + last;
}

// Here and in the other table lookups, std::size takes the length from the array itself, so a new
// row needs no separate count. The array is named twice in the call, and both names must be the
// same, or the length would not fit the table.
std::string QRX4AudioFormatToString(QRX4AudioFormat value, bool compact) {
    return QRX4TextPair::Pick(kAudioFormatTexts, static_cast<uint32_t>(std::size(kAudioFormatTexts)), value, compact);
}

std::string QRX4AudioRateToString(QRX4AudioRate value, bool compact) {
    return QRX4TextPair::Pick(kAudioRateTexts, static_cast<uint32_t>(std::size(kAudioRateTexts)), value, compact);
}

std::string QRX4TCIndexToString(QRX4TCIndex value, bool compact) {
    return QRX4TextPair::Pick(kTCIndexTexts, static_cast<uint32_t>(std::size(kTCIndexTexts)), value, compact);
}

std::string QRX4ReferenceSourceToString(QRX4ReferenceSource value, bool compact) {
    return QRX4TextPair::Pick(kReferenceSourceTexts, static_cast<uint32_t>(std::size(kReferenceSourceTexts)), value, compact);
}

std::string QRX4HDMIAudioChannelsToString(QRX4HDMIAudioChannels value, bool compact) {
    return QRX4TextPair::Pick(kHDMIAudioChannelsTexts, static_cast<uint32_t>(std::size(kHDMIAudioChannelsTexts)), value, compact);
}

std::string QRX4HDMIBitDepthToString(QRX4HDMIBitDepth value, bool compact) {
    return QRX4TextPair::Pick(kHDMIBitDepthTexts, static_cast<uint32_t>(std::size(kHDMIBitDepthTexts)), value, compact);
}

std::string QRX4HDMIColorSpaceToString(QRX4HDMIColorSpace value, bool compact) {
    return QRX4TextPair::Pick(kHDMIColorSpaceTexts, static_cast<uint32_t>(std::size(kHDMIColorSpaceTexts)), value, compact);
}

std::string QRX4HDMIProtocolToString(QRX4HDMIProtocol value, bool compact) {
    return QRX4TextPair::Pick(kHDMIProtocolTexts, static_cast<uint32_t>(std::size(kHDMIProtocolTexts)), value, compact);
}

std::string QRX4HDMIRangeToString(QRX4HDMIRange value, bool compact) {
    return QRX4TextPair::Pick(kHDMIRangeTexts, static_cast<uint32_t>(std::size(kHDMIRangeTexts)), value, compact);
}

std::string QRX4MixerModeToString(QRX4MixerMode value, bool compact) {
    return QRX4TextPair::Pick(kMixerModeTexts, static_cast<uint32_t>(std::size(kMixerModeTexts)), value, compact);
}

std::string QRX4MixerInputControlToString(QRX4MixerInputControl value, bool compact) {
    return QRX4TextPair::Pick(kMixerInputControlTexts, static_cast<uint32_t>(std::size(kMixerInputControlTexts)), value, compact);
}

std::string QRX4DownConvertModeToString(QRX4DownConvertMode value, bool compact) {
    return QRX4TextPair::Pick(kDownConvertModeTexts, static_cast<uint32_t>(std::size(kDownConvertModeTexts)), value, compact);
}

std::string QRX4UpConvertModeToString(QRX4UpConvertMode value, bool compact) {
    return QRX4TextPair::Pick(kUpConvertModeTexts, static_cast<uint32_t>(std::size(kUpConvertModeTexts)), value, compact);
}

std::string QRX4IsoConvertModeToString(QRX4IsoConvertMode value, bool compact) {
    return QRX4TextPair::Pick(kIsoConvertModeTexts, static_cast<uint32_t>(std::size(kIsoConvertModeTexts)), value, compact);
}

std::string QRX4VideoLimitingToString(QRX4VideoLimiting value, bool compact) {
    return QRX4TextPair::Pick(kVideoLimitingTexts, static_cast<uint32_t>(std::size(kVideoLimitingTexts)), value, compact);
}

std::string QRX4RegisterWriteModeToString(QRX4RegisterWriteMode value, bool compact) {
    return QRX4TextPair::Pick(kRegisterWriteModeTexts, static_cast<uint32_t>(std::size(kRegisterWriteModeTexts)), value, compact);
}

std::string QRX4AncRegionToString(QRX4AncRegion value, bool compact) {
    // The combined region has no row in kAncRegionTexts, which lists the four single regions, so
    // it must be answered before the lookup.
    if (value == QRX4_AncRgn_All)
        return compact ? "AncAll" : "QRX4_AncRgn_All";
    return QRX4TextPair::Pick(kAncRegionTexts, static_cast<uint32_t>(std::size(kAncRegionTexts)), value, compact);
}

// The invalid rate also ends in the default branch, so a caller that divides by the result has to
// check for 0 first.
double QRX4AudioRateToSampleRate(QRX4AudioRate value) {
    switch (value) {
    case QRX4_AUDIO_48K: return 48000.0;
    case QRX4_AUDIO_96K: return 96000.0;
    case QRX4_AUDIO_192K: return 192000.0;
    default: return 0.0;
    }
}

QRX4ChannelCrosspoint QRX4ChannelToInputChannelCrosspoint(QRX4Channel channel) {
    // The literal 8 is the length of the array; the test keeps larger channel values from reading
    // past its end.
    return channel < 8 ? kInputCrosspoints[channel] : QRX4_CHANNELXPT_INVALID;
}

QRX4ChannelCrosspoint QRX4ChannelToOutputChannelCrosspoint(QRX4Channel channel) {
    return channel < 8 ? kOutputCrosspoints[channel] : QRX4_CHANNELXPT_INVALID;
}

// Channel 4 gives the SDI5 VITC index by default, its VITC2 index with vitc2 set, and its LTC
// index whenever ltc is set, whatever vitc2 says.
QRX4TCIndex QRX4ChannelToTimecodeIndex(QRX4Channel channel, bool ltc, bool vitc2) {
    if (channel >= 8)
        return QRX4_TCINDEX_INVALID;
    const ChannelTimecode& tc = kChannelTimecodes[channel];
    if (ltc)
        return tc.ltc;
    return vitc2 ? tc.vitc2 : tc.vitc;
}

std::set<QRX4TCIndex> QRX4ChannelToTimecodeIndexes(QRX4Channel channel) {
    if (channel >= 8)
        return {};
    const ChannelTimecode& tc = kChannelTimecodes[channel];
    // A std::set sorts its elements, so iteration follows the numeric index values and not the
    // order written here.
    return {tc.vitc, tc.vitc2, tc.ltc};
}

QRX4ReferenceSource QRX4InputSourceToReferenceSource(QRX4InputSource source) {
    // 13 is the length of kInputReferences, one entry for each of the 1 analog, 4 HDMI and 8 SDI
    // inputs.
    return source < 13 ? kInputReferences[source] : QRX4_REFERENCE_INVALID;
}

// Classifies by range, relying on the source order analog, HDMI, SDI that kInputReferences also
// uses. The tests must stay in this order: an HDMI source would pass the SDI comparison too, and
// analog would pass the HDMI one.
QRX4AudioSource QRX4InputSourceToAudioSource(QRX4InputSource source) {
    if (source == QRX4_INPUTSOURCE_ANALOG1)
        return QRX4_AUDIO_SOURCE_ANALOG;
    if (source <= QRX4_INPUTSOURCE_HDMI4)
        return QRX4_AUDIO_SOURCE_HDMI;
    if (source <= QRX4_INPUTSOURCE_SDI8)
        return QRX4_AUDIO_SOURCE_EMBEDDED;
    return QRX4_AUDIO_SOURCE_INVALID;
}

// Code 4 gives 6 * 1048576 = 6291456 bytes. The largest entry, 32 MiB, is 33554432 bytes, so the
// product fits in 32 bits.
uint32_t QRX4FramesizeToByteCount(QRX4Framesize code) {
    return code < 16 ? kFramesizeMiB[code] * 1048576u : 0;
}
